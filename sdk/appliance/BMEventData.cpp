#include "sdk/appliance/BMEventData.h"

#include <cstdlib>
#include <memory>

namespace quelto {

CBMEventDataObserver::~CBMEventDataObserver()
{
    if (m_subject != nullptr)
        m_subject->RemoveObserver(this);
    m_subject = nullptr;
}

void CBMEventDataObserver::Attach(CBMEventData* eventData)
{
    if (m_subject == nullptr && eventData != nullptr)
        eventData->AddObserver(this);
}

void CBMEventDataObserver::Detach(CBMEventData* eventData)
{
    if (eventData != nullptr && eventData == m_subject)
        eventData->RemoveObserver(this);
}

void CBMEventDataObserver::OnSubjectGone(CBMEventData* eventData)
{
    if (eventData == m_subject)
        m_subject = nullptr;
}

CBMEventData::CBMEventData(uint32_t eventDataId, CMessageSink* sink) : m_id(eventDataId), m_sink(sink) { Clear(false); }

CBMEventData::~CBMEventData()
{
    Clear(false);
    if (m_observer != nullptr)
        m_observer->OnSubjectGone(this);
    m_observer = nullptr;
}

void CBMEventData::CheckNotNotifying() const
{
    if (!m_notifying)
        return;
    WriteSdkLog(
        "[SDK] Attempt to clear event-data handle while handling notifications in message-queue. This is a client "
        "programming error. Aborting...\n");
    std::abort();
}

void CBMEventData::SetConnection(uint32_t connectionId)
{
    m_status.SetRequestTarget(m_sink, connectionId, m_id);
    m_triggers.SetRequestTarget(m_sink, connectionId, m_id);
    m_logs.SetRequestTarget(m_sink, connectionId, m_id);
}

void CBMEventData::SetOptions(uint32_t kind, bool indexed, bool keepItems, uint32_t subscriptionValue)
{
    if (kind == BM_STATUS)
        m_status.SetOptions(indexed, keepItems, subscriptionValue);
    else if (kind == BM_TRIGGERS)
        m_triggers.SetOptions(indexed, keepItems, subscriptionValue);
}

bool CBMEventData::Subscribe(bool subscribe, uint32_t kind)
{
    if (kind == BM_STATUS) {
        m_status.SetRequestWindow(m_begin, m_end, m_parameters);
        m_status.SubscribeData(subscribe, m_windowSet, m_setupId);
        return true;
    }
    if (kind == BM_TRIGGERS) {
        m_triggers.SetRequestWindow(m_begin, m_end, m_parameters);
        m_triggers.SubscribeData(subscribe, m_windowSet, m_setupId);
        return true;
    }
    return false;
}

void CBMEventData::SetTimeRange(int64_t begin, int64_t end, const CParameters& parameters)
{
    if (m_notifying) {
        m_pendingBegin = begin;
        m_pendingEnd = end;
        m_pendingParameters = parameters;
        m_windowPending = true;
        return;
    }
    const uint32_t setupId = m_setupId;
    Clear(true);
    m_begin = begin;
    m_end = end;
    m_parameters = parameters;
    m_windowSet = true;
    m_status.SetRequestWindow(begin, end, parameters);
    m_triggers.SetRequestWindow(begin, end, parameters);
    if (setupId != kUnsetId)
        SwitchSystemSetup(setupId, true);
    m_windowPending = false;
    m_pendingBegin = m_pendingEnd = kOpenTime;
    m_pendingParameters.Reset();
}

void CBMEventData::SwitchSystemSetup(uint32_t setupId, bool subscribe)
{
    m_setupId = setupId;
    if (m_status.IsWanted())
        m_status.SubscribeData(subscribe, m_windowSet, setupId);
    if (m_triggers.IsWanted())
        m_triggers.SubscribeData(subscribe, m_windowSet, setupId);
}

int CBMEventData::OnMessage(CMessage* received)
{
    std::unique_ptr<CMessage> message(received);
    m_notifying = true;
    Dispatch(*message);
    const bool pending = m_windowPending;
    m_notifying = false;
    if (pending)
        SetTimeRange(m_pendingBegin, m_pendingEnd, CParameters(m_pendingParameters));
    return 0;
}

void CBMEventData::Dispatch(CMessage& message)
{
    const uint32_t id = message.GetId();
    if (id >= CBDStatusContainer::kBaseId && id <= CBDStatusContainer::kBaseId + 3)
        m_status.HandleBatch(message);
    else if (id == CBDTriggerContainer::kBaseId)
        m_triggers.OnFullLoad(message);
    else if (id == CBDTriggerContainer::kBaseId + 1)
        m_triggers.OnItemsAdded(message);
    else if (id == CBDTriggerContainer::kRemoved)
        m_triggers.OnItemsRemoved(message);
    else if (id == CBDLogContainer::kRequest)
        m_logs.OnLogsReply(message);
    else if (id == CBDLogContainer::kUpdate)
        m_logs.OnLogsUpdate(message);
    else
        WriteSdkLog("Message 0x%08X not implemented (0x%04X -> 0x%04X)!\r\n", id, message.GetSourceModule(),
                    message.GetDestinationModule());
}

void CBMEventData::Clear(bool forgetSetup)
{
    CheckNotNotifying();
    m_setupId = kUnsetId;
    m_status.Clear(forgetSetup);
    m_triggers.Clear(forgetSetup);
    m_logs.Clear();
}

bool CBMEventData::AddObserver(CBMEventDataObserver* observer)
{
    // One slot: a second observer is refused rather than replacing the first.
    if (observer == nullptr || observer == m_observer || m_observer != nullptr)
        return false;
    m_observer = observer;
    observer->m_subject = this;
    m_status.NotifyNewObserver(*observer);
    m_triggers.NotifyNewObserver(*observer);
    return true;
}

bool CBMEventData::RemoveObserver(CBMEventDataObserver* observer)
{
    if (observer == nullptr || observer != m_observer)
        return false;
    m_observer = nullptr;
    observer->m_subject = nullptr;
    return true;
}

void CBMEventData::OnBeaconDownloadStatus(uint32_t kind, uint32_t requestId,
                                          const CCursorVector<CBMBeaconDownloadStatus>& list)
{
    if (m_observer != nullptr)
        m_observer->OnBeaconDownloadStatus(kind, requestId, list);
}

void CBMEventData::OnBeaconDownloadTrigger(uint32_t kind, uint32_t requestId,
                                           const CCursorVector<CBMBeaconDownloadTrigger>& list)
{
    if (m_observer != nullptr)
        m_observer->OnBeaconDownloadTrigger(kind, requestId, list);
}

void CBMEventData::OnBeaconLogs(uint32_t kind, uint32_t requestId, const CCursorVector<CBMBeaconLog>& list)
{
    if (m_observer != nullptr)
        m_observer->OnBeaconLogs(kind, requestId, list);
}

}  // namespace quelto
