#pragma once
// The sending end of one feed: it owns the feed's TCP server and serial
// port, keeps the feed's output settings under "<feed>/" in the module's
// settings, exchanges them with consoles as settings blocks, reports the
// outputs' status and hands every record to all outputs.
//
// Every operation runs on the feed's module thread; handing a record over
// only queues it, the server's and the serial port's threads write.

#include <cstdint>
#include <memory>
#include <string>

#include "server/feeds/DFSerialPort.h"
#include "server/feeds/TCPIPServer.h"

namespace ravelo {

class CBaseModule;
class CPackage;
class CTTBuffer;

// "<feed> feed <a.b.c>" and the program's credit.
std::string FeedVersionText(const CPackage& package, const std::string& feedName);

// The first part of every settings block.
struct SStreamSettings {
    uint32_t enable = 0;
    uint32_t comPort = 0;
    uint32_t baudRate = 9600;
    uint8_t parity = 0;
    uint8_t dataBits = 8;
    uint8_t stopBits = 0;
    uint32_t tcpPort = 0;
    std::string versionInfo;

    // Only the six line and enable values.
    bool SameOutputs(const SStreamSettings& other) const;
};

class COutputStream {
public:
    static constexpr int kClientLimit = 10;

    // Sets the built-in values; nothing is opened.
    COutputStream(CBaseModule& module, std::string section, std::string feedName, uint16_t tcpPort);
    // Closes the serial port and stops the server.
    virtual ~COutputStream();
    COutputStream(const COutputStream&) = delete;
    COutputStream& operator=(const COutputStream&) = delete;

    // The base reads its eight settings; derived streams then read theirs
    // and open.
    virtual void LoadSettings();
    virtual void SaveSettings();
    // Applies a console's settings block. A block that ends early changes
    // nothing (false, logged).
    virtual bool ReadSettings(CTTBuffer& in);
    virtual void WriteSettings(CTTBuffer& out);
    // The serial port's status, then the server's.
    virtual void WriteStatus(CTTBuffer& out);
    // Opens the serial port (when ComPort > 0) and starts the server, when
    // enabled.
    virtual void Open();
    // In Windows-1252 ('?' for what it lacks) between double quotes; an
    // inner double quote becomes ' and CR and LF blanks, so the text stays
    // one field.
    virtual std::string Quote(const std::string& text) const;
    // TCP clients, plus one while the serial port is open.
    virtual int GetConnectionCount();

    bool IsEnabled() const { return m_settings.enable != 0; }
    std::string GetDelimiterText() const { return m_terminator; }
    std::string GetFieldSeparator() const
    {
        return m_useDefRecordSeparator != 0 ? m_defaultSeparator : m_recordSeparator;
    }
    std::string GetStartOfRecord() const { return m_startOfRecord; }
    std::string GetVersionInfo() const { return m_settings.versionInfo; }
    const std::string& GetDefaultVersionInfo() const { return m_defaultVersionInfo; }
    const std::string& GetFeedName() const { return m_feedName; }
    const SStreamSettings& GetSettings() const { return m_settings; }
    void ClearSerialQueue();
    // True when the serial port has opened since the previous check; then
    // its waiting records are dropped and the caller resends everything.
    bool CheckConnections();
    // New TCP clients join: true when there are any, and until EndJoin every
    // record goes to them alone and not to the serial port. The server sends
    // a new client nothing before this, so the caller's resend in between is
    // its first read; the other clients get only what changes.
    bool BeginJoin();
    void EndJoin();
    bool IsJoining() const { return m_joining; }

    CTCPIPServer& GetServer() { return *m_server; }
    CDFSerialPort& GetSerialPort() { return *m_serial; }

protected:
    std::string Key(const char* name) const { return m_keyPrefix + name; }
    // The stream settings block; false when it ends early.
    static bool ReadStreamBlock(CTTBuffer& in, SStreamSettings& block);
    // The rules for the base part of a console's block.
    void ApplyStreamSettings(const SStreamSettings& block);
    void OpenSerial();
    void LogBadBlock();

    int GetInt(const char* name, int current);
    void SetInt(const char* name, uint32_t value);

    CBaseModule& m_module;
    std::string m_section;
    std::string m_feedName;
    std::string m_keyPrefix;
    SStreamSettings m_settings;
    std::string m_defaultVersionInfo;
    std::unique_ptr<CDFSerialPort> m_serial;
    std::unique_ptr<CTCPIPServer> m_server;
    bool m_serialWasOpen = false;
    bool m_joining = false;

    std::string m_recordSeparator;
    std::string m_defaultSeparator;
    std::string m_startOfRecord = "$";
    std::string m_defaultStartOfRecord = "$";
    std::string m_terminator = "\r\n";
    uint32_t m_useDefRecordSeparator = 1;
    // 28 bits are used.
    uint32_t m_sequence = 0;
};

}  // namespace ravelo
