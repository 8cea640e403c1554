/*
 * Turns the module's data-feed messages into mirror fields and back. The base class handles the
 * fields common to the feeds and the derived classes append their own, so reader and writer must
 * keep their shared fields in one order. Outgoing messages start in the proxy, which returns none
 * while the module is unavailable; the send methods then report false. Queue status takes a
 * separate path: entries in a map are marked as they are read, unmarked ones are swept out, and
 * one cursor walks the rest.
 */
#include "Libraries/DistributionPage/FeedComm.h"

#include "Libraries/DistributionPage/DatafeedComm.h"
#include "framework/kernel/Message.h"

namespace ravelo {

void CFeedComm::ReadSettings(CTTBuffer& message)
{
    message.Read(m_enable).Read(m_serialPort).Read(m_baudRate).Read(m_parity).Read(m_dataBits).Read(m_stopBits);
    message.Read(m_tcpPort).ReadText(m_versionInformation);
    // The base fields must be consumed first: this virtual call expects the buffer to stand at the
    // first field of the derived feed.
    ReadExtraSettings(message);
}

std::unique_ptr<CMessage> CFeedComm::NewSettingsMessage(uint16_t type)
{
    std::unique_ptr<CMessage> message = m_proxy->NewMessage(type);
    if (message == nullptr)
        return nullptr;
    message->Write(m_enable).Write(m_serialPort).Write(m_baudRate).Write(m_parity).Write(m_dataBits);
    message->Write(m_stopBits).Write(m_tcpPort).WriteText(m_versionInformation);
    return message;
}

void CFeedComm::ReadQueueStatus(CTTBuffer& message)
{
    // Clears the marks of the last status; what is still unmarked after reading is removed below.
    for (auto& [key, entry] : m_entries)
        entry.m_seen = false;
    auto readCounters = [&message](QueueInfo_t& entry) {
        entry.m_seen = true;
        message.Read(entry.m_waiting).Read(entry.m_sent).Read(entry.m_rate);
    };
    uint32_t ownKey = 0;
    message.Read(ownKey);
    // An entry already held is left alone by try_emplace, so the identity is filled in only when
    // the key is new.
    auto [own, ownNew] = m_entries.try_emplace(ownKey);
    if (ownNew) {
        own->second.m_key = ownKey;
        own->second.m_handle = ownKey;
        own->second.m_owner = static_cast<int32_t>(ownKey);
    }
    readCounters(own->second);
    message.Read(m_clientCount);
    // The count bounds the loop; a status cut short ends it.
    for (uint32_t i = 0; i < m_clientCount && !message.IsReadFailed(); ++i) {
        QueueInfo_t client;
        client.m_owner = -1;
        message.ReadText(client.m_text).Read(client.m_value).Read(client.m_address).Read(client.m_key);
        client.m_handle = client.m_key;
        // For a key already held, the text, value and address just read are dropped and only the
        // counters change. With clients 5 and 8 held and 8 and 9 received, 8 keeps its text, 9 is
        // added and 5 is swept out.
        auto [at, added] = m_entries.try_emplace(client.m_key, client);
        readCounters(at->second);
    }
    std::erase_if(m_entries, [](const auto& item) { return !item.second.m_seen; });
    // The sweep may have erased the entry under the cursor, so a walk in progress ends here and
    // GetFirstEntry has to start a new one.
    m_cursor = m_entries.end();
}

const CFeedComm::QueueInfo_t* CFeedComm::FindEntry(uint32_t key) const
{
    const auto found = m_entries.find(key);
    return found != m_entries.end() ? &found->second : nullptr;
}

// The cursor belongs to the feed, not to the caller: a second walk begun before the first is
// finished disturbs it.
const CFeedComm::QueueInfo_t* CFeedComm::GetFirstEntry()
{
    m_cursor = m_entries.begin();
    return GetNextEntry();
}

const CFeedComm::QueueInfo_t* CFeedComm::GetNextEntry()
{
    if (m_cursor == m_entries.end())
        return nullptr;
    return &(m_cursor++)->second;
}

// --- Scoreboard -------------------------------------------------------------

void CScoreboardComm::ReadExtraSettings(CTTBuffer& message)
{
    message.Read(m_cameraFeed).Read(m_sendQualify).Read(m_sendRace).Read(m_lines).Read(m_legacy);
    message.Read(m_autoRefresh).Read(m_autoRefreshInterval);
}

bool CScoreboardComm::SendSettings()
{
    std::unique_ptr<CMessage> message = NewSettingsMessage(CDatafeedComm::kScoreboardApply);
    if (message == nullptr)
        return false;
    message->Write(m_cameraFeed).Write(m_sendQualify).Write(m_sendRace).Write(m_lines).Write(m_legacy);
    message->Write(m_autoRefresh).Write(m_autoRefreshInterval);
    m_proxy->Send(std::move(message));
    return true;
}

bool CScoreboardComm::RequestSettings() { return m_proxy->SendCommand(CDatafeedComm::kScoreboardSettings); }

bool CScoreboardComm::SelectRun(uint32_t runId)
{
    std::unique_ptr<CMessage> message = m_proxy->NewMessage(CDatafeedComm::kSelectRun);
    if (message == nullptr)
        return false;
    message->Write(runId);
    m_proxy->Send(std::move(message));
    return true;
}

bool CScoreboardComm::Reset() { return m_proxy->SendCommand(CDatafeedComm::kResetScoreboard); }

// --- Multiloop and RIS ------------------------------------------------------

CMultiloopComm::CMultiloopComm(CDatafeedComm* proxy, uint32_t tcpPort, uint16_t requestType, uint16_t applyType)
    : CFeedComm(proxy, tcpPort), m_requestType(requestType), m_applyType(applyType)
{
    // GetRepeatRate uses at(), which throws on a missing key, so the ten kinds must exist from the
    // start.
    for (int kind = 0; kind < kRecordKinds; ++kind)
        m_repeatRates[kind] = 0;
}

void CMultiloopComm::ReadExtraSettings(CTTBuffer& message)
{
    message.ReadText(m_startOfRecord).ReadText(m_separator);
    message.Read(m_useDefaultSeparator).Read(m_useMilliseconds).Read(m_eventDriven).Read(m_sendDriverIdName);
    message.ReadText(m_defaultVersionInformation).ReadText(m_defaultStartOfRecord).ReadText(m_thirdText);
    // Position on the wire is not the kind: the third value read belongs to kWireOrder[2], which
    // is kind 9.
    for (int kind : kWireOrder)
        message.Read(m_repeatRates[kind]);
}

bool CMultiloopComm::SendSettings()
{
    std::unique_ptr<CMessage> message = NewSettingsMessage(m_applyType);
    if (message == nullptr)
        return false;
    // The two default texts and m_thirdText, which ReadExtraSettings takes before the rates, are
    // not sent back, so the two layouts differ there.
    message->WriteText(m_startOfRecord).WriteText(m_separator);
    message->Write(m_useDefaultSeparator).Write(m_useMilliseconds).Write(m_eventDriven).Write(m_sendDriverIdName);
    for (int kind : kWireOrder)
        message->Write(m_repeatRates[kind]);
    m_proxy->Send(std::move(message));
    return true;
}

bool CMultiloopComm::RequestSettings() { return m_proxy->SendCommand(m_requestType); }

bool CMultiloopComm::RequestDefaultRepeatRates() { return m_proxy->SendCommand(CDatafeedComm::kRepeatRates); }

void CMultiloopComm::ReadDefaultRepeatRates(CTTBuffer& message)
{
    m_defaultRepeatRates.clear();
    for (int kind : kWireOrder)
        message.Read(m_defaultRepeatRates[kind]);
}

uint32_t CMultiloopComm::GetDefaultRepeatRate(int kind) const
{
    const auto found = m_defaultRepeatRates.find(kind);
    return found != m_defaultRepeatRates.end() ? found->second : 0;
}

}  // namespace ravelo
