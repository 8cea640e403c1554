/*
 * Extends the base stream with the multiloop settings and builds the serial key of each record.
 * LoadSettings reads the base part, then its own values, and opens the outputs last. ReadSettings
 * collects a console's whole block in local variables and changes the stream only when all of it
 * is valid. A changed separator leaves a flag behind, which the feed picks up later.
 */
#include "server/feeds/OutputStreamMLFeed.h"

#include "framework/kernel/BaseModule.h"
#include "framework/kernel/TTBuffer.h"

namespace ravelo {

namespace {

// By record index.
constexpr char kRateLetters[] = "HACEFIRSTV";
// In seconds, in step with the letters above: index 0 is H with 1, index 4 is F with 20, index 9
// is V with 60. Both lists must keep the same order.
constexpr std::array<uint32_t, COutputStreamMLFeed::kRateCount> kDefaultRates = {1, 60, 30, 15, 20, 30, 15, 30, 30, 60};

}  // namespace

COutputStreamMLFeed::COutputStreamMLFeed(CBaseModule& module, std::string section, std::string feedName,
                                         uint16_t tcpPort)
    : COutputStream(module, std::move(section), std::move(feedName), tcpPort), m_rates(kDefaultRates)
{
}

// The index must be below kRateCount, as it is not checked here. Index 4 gives "FRepeatRate".
std::string COutputStreamMLFeed::RateKey(size_t index) { return std::string(1, kRateLetters[index]) + "RepeatRate"; }

void COutputStreamMLFeed::ResetRepeatRates() { m_rates = kDefaultRates; }

void COutputStreamMLFeed::LoadSettings()
{
    COutputStream::LoadSettings();
    m_module.GetSetting(Key("StartOfRecord"), m_startOfRecord, m_startOfRecord);
    m_module.GetSetting(Key("RecordSeparator"), m_recordSeparator, m_recordSeparator);
    m_useDefRecordSeparator =
        static_cast<uint32_t>(GetInt("UseDefRecordSeparator", static_cast<int>(m_useDefRecordSeparator)));
    m_useMilliseconds = static_cast<uint32_t>(GetInt("UseMilliseconds", static_cast<int>(m_useMilliseconds)));
    m_sendEvents = static_cast<uint32_t>(GetInt("SendEvents", static_cast<int>(m_sendEvents)));
    m_sendDriverID = static_cast<uint32_t>(GetInt("SendDriverID", static_cast<int>(m_sendDriverID)));
    for (size_t index : kRateOrder)
        m_rates[index] = static_cast<uint32_t>(GetInt(RateKey(index).c_str(), static_cast<int>(m_rates[index])));
    // Comes last, so that no output runs before the separators and rates are loaded.
    Open();
}

void COutputStreamMLFeed::SaveSettings()
{
    COutputStream::SaveSettings();
    m_module.SetSetting(Key("StartOfRecord"), m_startOfRecord);
    m_module.SetSetting(Key("RecordSeparator"), m_recordSeparator);
    SetInt("UseDefRecordSeparator", m_useDefRecordSeparator);
    SetInt("UseMilliseconds", m_useMilliseconds);
    SetInt("SendEvents", m_sendEvents);
    SetInt("SendDriverID", m_sendDriverID);
    for (size_t index : kRateOrder)
        SetInt(RateKey(index).c_str(), m_rates[index]);
}

bool COutputStreamMLFeed::ReadSettings(CTTBuffer& in)
{
    SStreamSettings block;
    // The result is held until everything is parsed, so a single check covers both a bad base part
    // and a short remainder.
    const bool baseRead = ReadStreamBlock(in, block);
    std::string startOfRecord;
    std::string separator;
    uint32_t useDefault = 0;
    uint32_t useMilliseconds = 0;
    uint32_t sendEvents = 0;
    uint32_t sendDriverID = 0;
    std::array<uint32_t, kRateCount> rates{};
    in.ReadText(startOfRecord).ReadText(separator).Read(useDefault);
    in.Read(useMilliseconds).Read(sendEvents).Read(sendDriverID);
    // The block carries the rates in kRateOrder, not by index: the second value read belongs to
    // index 4.
    for (size_t index : kRateOrder)
        in.Read(rates[index]);
    if (!baseRead || in.IsReadFailed()) {
        LogBadBlock();
        return false;
    }
    // Must run before the separator test below, which then sees the new block's enable value.
    ApplyStreamSettings(block);
    m_startOfRecord = startOfRecord;
    m_useMilliseconds = useMilliseconds;
    m_sendEvents = sendEvents;
    m_sendDriverID = sendDriverID;
    m_rates = rates;
    if (useDefault != m_useDefRecordSeparator || separator != m_recordSeparator) {
        m_useDefRecordSeparator = useDefault;
        m_recordSeparator = separator;
        if (m_settings.enable != 0)
            m_separatorsChanged = 1;
    }
    return true;
}

void COutputStreamMLFeed::WriteSettings(CTTBuffer& out)
{
    COutputStream::WriteSettings(out);
    out.WriteText(m_startOfRecord).WriteText(m_recordSeparator);
    out.Write(m_useDefRecordSeparator).Write(m_useMilliseconds).Write(m_sendEvents).Write(m_sendDriverID);
    // The written block is not the mirror of the one ReadSettings takes: these three built-in
    // texts stand before the rates here, and a console's block does not carry them.
    out.WriteText(m_defaultVersionInfo).WriteText(m_defaultStartOfRecord).WriteText(m_defaultSeparator);
    WriteRepeatRates(out);
}

void COutputStreamMLFeed::WriteRepeatRates(CTTBuffer& out)
{
    for (size_t index : kRateOrder)
        out.Write(m_rates[index]);
}

void COutputStreamMLFeed::Send(uint32_t kind, uint32_t subkind, uint32_t id, uint32_t /*extra*/,
                               const std::string& text)
{
    if (m_settings.enable == 0)
        return;
    // Four bits of kind, eight of subkind, twenty of id: kind 2, subkind 3, id 5 give 0x20300005.
    // Higher bits are cut off, so ids 5 and 0x100005 share a key.
    const uint32_t key = ((kind & 15) << 28) | ((subkind & 255) << 20) | (id & 0xFFFFF);
    if (!m_joining)
        m_serial->QueueIfOpen(key, 0, text);
    m_server->SendToAll(text);
}

}  // namespace ravelo
