/*
 * Turns one feed's settings into a running TCP server and serial port. Settings arrive by two
 * paths: LoadSettings takes the module's stored values and leaves the opening to the derived
 * stream, while ReadSettings parses a console's block completely before ApplyStreamSettings
 * restarts only what the block affects. One enable value governs both outputs. The joining state
 * set by BeginJoin is shared with the Send methods of derived streams, which pass the serial port
 * by until EndJoin.
 */
#include "server/feeds/OutputStream.h"

#include <cstdio>

#include "framework/kernel/BaseModule.h"
#include "framework/kernel/Package.h"
#include "framework/kernel/TTBuffer.h"
#include "server/feeds/FeedText.h"

namespace ravelo {

namespace {

// The separator of the multiloop stream: the byte 0xA6.
const std::string kDefaultSeparator = "\xA6";

}  // namespace

std::string FeedVersionText(const CPackage& package, const std::string& feedName)
{
    // The version is packed into 32 bits: one byte, one byte, then 16 bits. For example 0x05020011
    // prints as 5.2.17.
    const uint32_t v = package.GetProductVersion();
    char version[40];
    std::snprintf(version, sizeof version, "%u.%u.%u", v >> 24, (v >> 16) & 0xFF, v & 0xFFFF);
    return feedName + " feed " + version + ", " + package.GetProductName() + "Server by " + package.GetCompanyName();
}

bool SStreamSettings::SameOutputs(const SStreamSettings& o) const
{
    // The TCP port and the version text are left out on purpose: ApplyStreamSettings handles the
    // port itself, and a new text alone must not reopen the outputs.
    return enable == o.enable && comPort == o.comPort && baudRate == o.baudRate && parity == o.parity &&
           dataBits == o.dataBits && stopBits == o.stopBits;
}

// m_keyPrefix is built from the member m_feedName, because the parameter has been moved from by
// then. This relies on m_feedName being declared before m_keyPrefix.
COutputStream::COutputStream(CBaseModule& module, std::string section, std::string feedName, uint16_t tcpPort)
    : m_module(module),
      m_section(std::move(section)),
      m_feedName(std::move(feedName)),
      m_keyPrefix(m_feedName + "/"),
      m_recordSeparator(kDefaultSeparator),
      m_defaultSeparator(kDefaultSeparator)
{
    m_settings.tcpPort = tcpPort;
    m_settings.versionInfo = FeedVersionText(*g_pPackage, m_feedName);
    // Kept apart from the current text so that SaveSettings can tell a custom text from the
    // built-in one.
    m_defaultVersionInfo = m_settings.versionInfo;
    const std::string name = "[" + m_feedName + "]";
    m_server = std::make_unique<CTCPIPServer>(&m_module, name, kClientLimit, 0);
    m_server->SetListenAddress(FeedListenAddress(m_module));
    // The feed admits a new client at its next tick, with a resend of everything.
    m_server->HoldNewClients(true);
    m_serial = std::make_unique<CDFSerialPort>(m_module, name);
}

COutputStream::~COutputStream()
{
    // The explicit resets fix the order: members are destroyed in reverse order of declaration,
    // which would take the server first.
    m_serial.reset();
    m_server.reset();
}

int COutputStream::GetInt(const char* name, int current)
{
    // Starts as the current value, so a read that leaves it untouched returns what was there
    // before.
    int value = current;
    m_module.GetSetting(Key(name), value, current);
    return value;
}

void COutputStream::SetInt(const char* name, uint32_t value)
{
    // Stored as a signed number: 0xFFFFFFFF is saved as -1, and the cast in LoadSettings turns it
    // back into the same bits.
    m_module.SetSetting(Key(name), static_cast<int>(value));
}

void COutputStream::LoadSettings()
{
    SStreamSettings& s = m_settings;
    // Falls back to 0 instead of the current value, so a feed without a stored setting stays off.
    s.enable = static_cast<uint32_t>(GetInt("Enable", 0));
    s.comPort = static_cast<uint32_t>(GetInt("ComPort", static_cast<int>(s.comPort)));
    s.baudRate = static_cast<uint32_t>(GetInt("Baudrate", static_cast<int>(s.baudRate)));
    m_module.GetSetting(Key("Parity"), s.parity, s.parity);
    m_module.GetSetting(Key("Databits"), s.dataBits, s.dataBits);
    m_module.GetSetting(Key("Stopbits"), s.stopBits, s.stopBits);
    s.tcpPort = static_cast<uint32_t>(GetInt("TCPIPPort", static_cast<int>(s.tcpPort)));
    // An empty stored text stands for the built-in one.
    std::string version;
    if (m_module.GetSetting(Key("VersionInfo"), version, s.versionInfo) && !version.empty())
        s.versionInfo = version;
}

void COutputStream::SaveSettings()
{
    const SStreamSettings& s = m_settings;
    SetInt("Enable", s.enable);
    SetInt("ComPort", s.comPort);
    SetInt("Baudrate", s.baudRate);
    m_module.SetSetting(Key("Parity"), s.parity);
    m_module.SetSetting(Key("Databits"), s.dataBits);
    m_module.SetSetting(Key("Stopbits"), s.stopBits);
    SetInt("TCPIPPort", s.tcpPort);
    // The built-in text is not stored, so that the next program version
    // shows its own; a text stored earlier is emptied.
    std::string stored;
    if (s.versionInfo != m_defaultVersionInfo)
        m_module.SetSetting(Key("VersionInfo"), s.versionInfo);
    else if (m_module.GetSetting(Key("VersionInfo"), stored, std::string()) && !stored.empty())
        m_module.SetSetting(Key("VersionInfo"), std::string());
}

bool COutputStream::ReadStreamBlock(CTTBuffer& in, SStreamSettings& b)
{
    // The field order is the block format and must match WriteSettings; derived streams read their
    // own fields after these.
    in.Read(b.enable).Read(b.comPort).Read(b.baudRate).Read(b.parity).Read(b.dataBits).Read(b.stopBits);
    in.Read(b.tcpPort).ReadText(b.versionInfo);
    // The port is later cast to 16 bits, where 65537 would silently become 1, so larger values
    // reject the block.
    return !in.IsReadFailed() && b.tcpPort <= 0xFFFF;
}

void COutputStream::LogBadBlock()
{
    m_module.WriteLog("settings", "[" + m_feedName + "] Settings block rejected: incomplete or out of range", 50, 0);
}

bool COutputStream::ReadSettings(CTTBuffer& in)
{
    SStreamSettings block;
    if (!ReadStreamBlock(in, block)) {
        LogBadBlock();
        return false;
    }
    ApplyStreamSettings(block);
    return true;
}

void COutputStream::ApplyStreamSettings(const SStreamSettings& block)
{
    SStreamSettings& s = m_settings;
    s.versionInfo = block.versionInfo;
    // For example, an enabled stream moves from port 50003 to 50004: the server stops, enable
    // becomes 0 and differs from the block's 1, so the code below reopens the serial port and
    // starts the server on 50004.
    if (block.tcpPort != s.tcpPort) {
        m_server->Stop();
        s.tcpPort = block.tcpPort;
        // The outputs then count as changed and open again below.
        s.enable = 0;
    }
    if (block.SameOutputs(s))
        return;
    m_serial->Close();
    s.enable = block.enable;
    s.comPort = block.comPort;
    s.baudRate = block.baudRate;
    s.parity = block.parity;
    s.dataBits = block.dataBits;
    s.stopBits = block.stopBits;
    // A server that is still running is left alone, so a new baud rate does not disconnect the TCP
    // clients.
    if (s.enable != 0) {
        OpenSerial();
        if (!m_server->IsRunning())
            m_server->Start(static_cast<uint16_t>(s.tcpPort));
    } else if (m_server->IsRunning()) {
        m_server->Stop();
    }
}

void COutputStream::WriteSettings(CTTBuffer& out)
{
    const SStreamSettings& s = m_settings;
    out.Write(s.enable).Write(s.comPort).Write(s.baudRate).Write(s.parity).Write(s.dataBits).Write(s.stopBits);
    out.Write(s.tcpPort).WriteText(s.versionInfo);
}

void COutputStream::WriteStatus(CTTBuffer& out)
{
    m_serial->WriteStatus(out);
    m_server->WriteStatus(out);
}

void COutputStream::OpenSerial()
{
    const SStreamSettings& s = m_settings;
    // The signed test also turns away a stored -1, which is held here as 0xFFFFFFFF.
    if (static_cast<int32_t>(s.comPort) <= 0)
        return;
    // The low part of the scoreboard stream's serial keys comes from this count; it starts again
    // with the newly opened line.
    m_sequence = 0;
    m_serial->Open(static_cast<int>(s.comPort), s.baudRate, s.parity, s.dataBits, s.stopBits);
}

void COutputStream::Open()
{
    if (m_settings.enable == 0)
        return;
    OpenSerial();
    m_server->Start(static_cast<uint16_t>(m_settings.tcpPort));
}

std::string COutputStream::Quote(const std::string& text) const
{
    // Inner quotes are replaced before the outer ones are added: A "B" C goes out as "A 'B' C".
    std::string field = text;
    for (char& c : field)
        if (c == '"')
            c = '\'';
    return "\"" + FeedFieldText(std::move(field), true) + "\"";
}

int COutputStream::GetConnectionCount()
{
    return static_cast<int>(m_server->GetClientCount()) + (m_serial->IsOpen() ? 1 : 0);
}

void COutputStream::ClearSerialQueue() { m_serial->ClearQueue(); }

bool COutputStream::CheckConnections()
{
    const bool open = m_serial->IsOpen();
    const bool opened = open && !m_serialWasOpen;
    // Updated on every call, so one opening is reported once, and a check that finds the port
    // closed makes the next opening count again.
    m_serialWasOpen = open;
    if (opened)
        m_serial->ClearQueue();
    return opened;
}

bool COutputStream::BeginJoin()
{
    // When the server has no one waiting this stays false, and sending goes on to all outputs as
    // usual.
    m_joining = m_server->BeginJoin();
    return m_joining;
}

void COutputStream::EndJoin()
{
    // Lets a caller end a join that never began without touching the server.
    if (!m_joining)
        return;
    m_server->EndJoin();
    m_joining = false;
}

}  // namespace ravelo
