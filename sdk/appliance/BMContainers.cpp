#include "sdk/appliance/BMContainers.h"

#include <vector>

namespace quelto {

CBDLogContainer::~CBDLogContainer() { m_byTrigger.clear(); }

void CBDLogContainer::SetRequestTarget(CMessageSink* sink, uint32_t connectionId, uint32_t contextId)
{
    m_sink = sink;
    m_connectionId = connectionId;
    m_contextId = contextId;
}

bool CBDLogContainer::RequestLogs(uint32_t setupId, uint32_t triggerId)
{
    if (setupId == kUnsetId) {
        WriteSdkLog("[SDK] Not subscribed to a system-setup.\n");
        return false;
    }
    if (m_byTrigger.count(triggerId) != 0) {
        WriteSdkLog("[SDK] Beacon-log(s) already requested for trigger with ID: %d.\n", static_cast<int>(triggerId));
        return false;
    }
    auto message = std::make_unique<CMessage>(kRequest, kBMModule, m_connectionId, kBMVersion);
    message->SetRequestId(0);
    message->SetContextId(m_contextId);
    message->Write(setupId).Write(triggerId);
    if (m_sink != nullptr)
        m_sink->SendMessage(message.release());
    return true;
}

void CBDLogContainer::OnLogsReply(CMessage& message) { Apply(message, 0, true); }

void CBDLogContainer::OnLogsUpdate(CMessage& message) { Apply(message, 1, false); }

void CBDLogContainer::Apply(CMessage& message, uint32_t kind, bool onlyNew)
{
    struct SItem {
        uint32_t triggerId;
        uint32_t logId;
        std::unique_ptr<CBMBeaconLog> log;
    };
    message.Rewind();
    uint32_t count = 0;
    message.Read(count);
    std::vector<SItem> items;
    constexpr uint32_t kItemLeast = 12 + sizeof(kor_beaconlog) + 4;
    if (!message.IsReadFailed() && count <= message.GetRemaining() / kItemLeast) {
        items.reserve(count);
        for (uint32_t i = 0; i < count && !message.IsReadFailed(); ++i) {
            uint32_t setupId = 0;
            SItem item{};
            message.Read(setupId).Read(item.triggerId).Read(item.logId);
            item.log = std::make_unique<CBMBeaconLog>(setupId, item.logId);
            item.log->Serialize(message, true);
            items.push_back(std::move(item));
        }
    }
    if (message.IsReadFailed() || items.size() != count) {
        WriteSdkLog("[SDK] The beacon-log batch 0x%x does not hold its %u items; it is dropped.\n", message.GetId(),
                    count);
        return;
    }
    CCursorVector<CBMBeaconLog> listed;
    for (SItem& item : items) {
        SLogList& list = m_byTrigger[item.triggerId];
        auto [at, created] = list.logs.try_emplace(item.logId);
        if (created)
            at->second = std::move(item.log);
        else
            at->second->TakeContentOf(*item.log);
        if (created || !onlyNew)
            listed.Push(at->second.get());
    }
    if (kind == 1 || !listed.IsEmpty())
        m_owner.OnBeaconLogs(kind, message.GetRequestId(), listed);
}

void CBDLogContainer::Clear()
{
    m_owner.OnBeaconLogs(4, 0xFFFFFFFF, CCursorVector<CBMBeaconLog>());
    m_byTrigger.clear();
}

CBMBeaconLog* CBDLogContainer::FindLog(uint32_t triggerId, uint32_t logId) const
{
    auto list = m_byTrigger.find(triggerId);
    if (list == m_byTrigger.end())
        return nullptr;
    auto log = list->second.logs.find(logId);
    return log == list->second.logs.end() ? nullptr : log->second.get();
}

CBMBeaconLog* CBDLogContainer::GetFirstLog(uint32_t triggerId)
{
    auto list = m_byTrigger.find(triggerId);
    if (list == m_byTrigger.end() || list->second.logs.empty())
        return nullptr;
    list->second.cursor = list->second.logs.begin();
    return list->second.cursor->second.get();
}

CBMBeaconLog* CBDLogContainer::GetNextLog(uint32_t triggerId)
{
    auto list = m_byTrigger.find(triggerId);
    if (list == m_byTrigger.end() || list->second.cursor == list->second.logs.end())
        return nullptr;
    ++list->second.cursor;
    return list->second.cursor == list->second.logs.end() ? nullptr : list->second.cursor->second.get();
}

uint32_t CBDLogContainer::GetLogCount(uint32_t triggerId) const
{
    auto list = m_byTrigger.find(triggerId);
    return list == m_byTrigger.end() ? 0 : static_cast<uint32_t>(list->second.logs.size());
}

}  // namespace quelto
