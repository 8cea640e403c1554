#pragma once
// The console's mirrors of the three feeds of RaveloServer's data-feed module: CFeedComm holds
// the settings every feed has and the feed's last queue status; CScoreboardComm, CMultiloopComm
// and CRISComm add their own settings and message types. Setters change only the mirror;
// SendSettings sends it. Everything travels through the owning CDatafeedComm, which sends
// nothing while the module is not available.
//
// GUI thread, with the owning CDatafeedComm.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace ravelo {

class CDatafeedComm;
class CMessage;
class CTTBuffer;

class CFeedComm {
public:
    // One entry of a queue status: the feed's own queue or one TCP client.
    struct QueueInfo_t {
        std::string m_text;   // the client's description; empty for the feed's own entry
        uint32_t m_key = 0;   // the feed's own key or the client's socket handle
        int32_t m_owner = 0;  // the feed's key for its own entry, -1 for a client
        uint32_t m_value = 0;
        uint32_t m_address = 0;  // IPv4, as received
        uint32_t m_handle = 0;
        uint32_t m_waiting = 0;  // bytes waiting to be sent
        uint32_t m_sent = 0;     // bytes sent in total
        uint32_t m_rate = 0;     // bits per second
        bool m_seen = false;
    };

    CFeedComm(CDatafeedComm* proxy, uint32_t tcpPort) : m_proxy(proxy), m_tcpPort(tcpPort) {}
    virtual ~CFeedComm() = default;
    CFeedComm(const CFeedComm&) = delete;
    CFeedComm& operator=(const CFeedComm&) = delete;

    // The base settings, then the kind's own.
    virtual void ReadSettings(CTTBuffer& message);
    // A message of the type to the module with the base settings; none while not available.
    virtual std::unique_ptr<CMessage> NewSettingsMessage(uint16_t type);
    virtual void ReadExtraSettings(CTTBuffer& message) = 0;
    // False while not available.
    virtual bool SendSettings() = 0;
    virtual bool RequestSettings() = 0;

    // Entries keep their identity (and a client its description, value and address) across
    // status messages; entries the new status lacks are removed.
    void ReadQueueStatus(CTTBuffer& message);
    const QueueInfo_t* FindEntry(uint32_t key) const;
    const QueueInfo_t* GetFirstEntry();
    const QueueInfo_t* GetNextEntry();
    size_t GetEntryCount() const { return m_entries.size(); }
    uint32_t GetClientCount() const { return m_clientCount; }

    uint32_t GetEnable() const { return m_enable; }
    void SetEnable(uint32_t value) { m_enable = value; }
    uint32_t GetSerialPort() const { return m_serialPort; }
    void SetSerialPort(uint32_t value) { m_serialPort = value; }
    uint32_t GetBaudRate() const { return m_baudRate; }
    void SetBaudRate(uint32_t value) { m_baudRate = value; }
    uint8_t GetParity() const { return m_parity; }
    void SetParity(uint8_t value) { m_parity = value; }
    uint8_t GetDataBits() const { return m_dataBits; }
    void SetDataBits(uint8_t value) { m_dataBits = value; }
    uint8_t GetStopBits() const { return m_stopBits; }
    void SetStopBits(uint8_t value) { m_stopBits = value; }
    uint32_t GetTcpPort() const { return m_tcpPort; }
    void SetTcpPort(uint32_t value) { m_tcpPort = value; }
    const std::string& GetVersionInformation() const { return m_versionInformation; }
    void SetVersionInformation(const std::string& text) { m_versionInformation = text; }

protected:
    CDatafeedComm* m_proxy;

private:
    uint32_t m_enable = 0;
    uint32_t m_serialPort = 0;
    uint32_t m_baudRate = 9600;
    uint8_t m_parity = 0;
    uint8_t m_dataBits = 8;
    uint8_t m_stopBits = 1;
    uint32_t m_tcpPort;
    std::string m_versionInformation;
    uint32_t m_clientCount = 0;
    std::map<uint32_t, QueueInfo_t> m_entries;
    std::map<uint32_t, QueueInfo_t>::const_iterator m_cursor;
};

class CScoreboardComm : public CFeedComm {
public:
    static constexpr uint32_t kNoRun = 0xFFFFFFFF;

    explicit CScoreboardComm(CDatafeedComm* proxy) : CFeedComm(proxy, 50000) {}

    void ReadExtraSettings(CTTBuffer& message) override;
    bool SendSettings() override;
    bool RequestSettings() override;
    // 532 with the run, kNoRun for none.
    bool SelectRun(uint32_t runId);
    // 533.
    bool Reset();

    uint32_t GetCameraFeed() const { return m_cameraFeed; }
    void SetCameraFeed(uint32_t value) { m_cameraFeed = value; }
    uint32_t GetSendQualifyResults() const { return m_sendQualify; }
    void SetSendQualifyResults(uint32_t value) { m_sendQualify = value; }
    uint32_t GetSendRaceResults() const { return m_sendRace; }
    void SetSendRaceResults(uint32_t value) { m_sendRace = value; }
    uint32_t GetNumberOfLines() const { return m_lines; }
    void SetNumberOfLines(uint32_t value) { m_lines = value; }
    bool GetLegacyMode() const { return m_legacy; }
    void SetLegacyMode(bool value) { m_legacy = value; }
    bool GetAutoRefresh() const { return m_autoRefresh; }
    void SetAutoRefresh(bool value) { m_autoRefresh = value; }
    uint32_t GetAutoRefreshInterval() const { return m_autoRefreshInterval; }
    void SetAutoRefreshInterval(uint32_t value) { m_autoRefreshInterval = value; }

private:
    uint32_t m_cameraFeed = 0;
    uint32_t m_sendQualify = 0;
    uint32_t m_sendRace = 0;
    uint32_t m_lines = 0xFFFF;
    bool m_legacy = false;
    bool m_autoRefresh = false;
    uint32_t m_autoRefreshInterval = 0xFFFFFFFF;
};

class CMultiloopComm : public CFeedComm {
public:
    static constexpr int kRecordKinds = 10;
    // The record kinds in the order their repeat rates travel.
    static constexpr int kWireOrder[kRecordKinds] = {0, 4, 9, 3, 1, 6, 8, 2, 7, 5};

    explicit CMultiloopComm(CDatafeedComm* proxy) : CMultiloopComm(proxy, 50003, 545, 546) {}

    void ReadExtraSettings(CTTBuffer& message) override;
    bool SendSettings() override;
    bool RequestSettings() override;
    // 547.
    bool RequestDefaultRepeatRates();
    // The ten defaults in wire order, replacing those held.
    void ReadDefaultRepeatRates(CTTBuffer& message);

    // A kind outside 0 to 9 raises out-of-range.
    uint32_t GetRepeatRate(int kind) const { return m_repeatRates.at(kind); }
    void SetRepeatRate(int kind, uint32_t seconds) { m_repeatRates[kind] = seconds; }
    // 0 before the defaults arrived (HasDefaultRepeatRates), so that no dialog button can end
    // the console.
    uint32_t GetDefaultRepeatRate(int kind) const;
    bool HasDefaultRepeatRates() const { return !m_defaultRepeatRates.empty(); }

    const std::string& GetStartOfRecord() const { return m_startOfRecord; }
    void SetStartOfRecord(const std::string& text) { m_startOfRecord = text; }
    const std::string& GetRecordSeparator() const { return m_separator; }
    void SetRecordSeparator(const std::string& text) { m_separator = text; }
    uint32_t GetUseDefaultSeparator() const { return m_useDefaultSeparator; }
    void SetUseDefaultSeparator(uint32_t value) { m_useDefaultSeparator = value; }
    uint32_t GetUseMilliseconds() const { return m_useMilliseconds; }
    void SetUseMilliseconds(uint32_t value) { m_useMilliseconds = value; }
    uint32_t GetEventDrivenRepetitions() const { return m_eventDriven; }
    void SetEventDrivenRepetitions(uint32_t value) { m_eventDriven = value; }
    uint32_t GetSendDriverIdName() const { return m_sendDriverIdName; }
    void SetSendDriverIdName(uint32_t value) { m_sendDriverIdName = value; }
    const std::string& GetDefaultVersionInformation() const { return m_defaultVersionInformation; }
    const std::string& GetDefaultStartOfRecord() const { return m_defaultStartOfRecord; }
    const std::string& GetThirdText() const { return m_thirdText; }

protected:
    CMultiloopComm(CDatafeedComm* proxy, uint32_t tcpPort, uint16_t requestType, uint16_t applyType);

private:
    const uint16_t m_requestType;
    const uint16_t m_applyType;
    std::string m_startOfRecord;
    std::string m_separator;
    uint32_t m_useDefaultSeparator = 1;
    uint32_t m_useMilliseconds = 1;
    uint32_t m_eventDriven = 0;
    uint32_t m_sendDriverIdName = 0;
    std::string m_defaultVersionInformation;
    std::string m_defaultStartOfRecord;
    std::string m_thirdText;
    std::map<int, uint32_t> m_repeatRates;
    std::map<int, uint32_t> m_defaultRepeatRates;
};

class CRISComm : public CMultiloopComm {
public:
    explicit CRISComm(CDatafeedComm* proxy) : CMultiloopComm(proxy, 51000, 577, 578) {}
};

}  // namespace ravelo
