/*
 * Routes the log and client-session messages of one event-data handle into two containers and
 * passes their changes on to a single observer. The handle gives itself to both containers at
 * construction, so changes come back through its own OnClientSessionsChanged and OnLogsChanged
 * before they reach the registered observer. Connect supplies the addressing, Configure the range
 * and filter; Resubscribe does nothing until Configure has enabled the handle. The busy flag, set
 * from outside through SetBusy, guards the calls that empty the containers.
 */
#include "sdk/appliance/AMEventData.h"

#include <cstdlib>

namespace quelto {

CAMEventDataObserver::~CAMEventDataObserver()
{
    // An observer may die while registered; removing it here keeps the handle from calling a
    // destroyed object.
    if (m_registeredAt != nullptr)
        m_registeredAt->RemoveObserver(this);
}

CAMEventData::CAMEventData(uint32_t eventDataId, CMessageSink* sink)
    : m_id(eventDataId), m_sink(sink), m_sessions(*this), m_logs(*this)
{
    m_sessions.Clear(false);
    m_logs.Clear(false);
}

CAMEventData::~CAMEventData()
{
    CheckNotBusy();
    m_sessions.Clear(false);
    m_logs.Clear(false);
    // The observer can outlive the handle; with its back pointer cleared, its destructor will not
    // call RemoveObserver on a handle that is gone.
    if (m_observer != nullptr)
        m_observer->m_registeredAt = nullptr;
    m_observer = nullptr;
}

void CAMEventData::CheckNotBusy() const
{
    if (!m_busy)
        return;
    WriteSdkLog(
        "[SDK] Attempt to clear event-data handle while handling notifications in message-queue. This is a client "
        "programming error. Aborting...\n");
    std::abort();
}

void CAMEventData::Configure(int64_t begin, int64_t end, const CParameters& parameters)
{
    // Unlike in Connect and Clear, a call made during a notification is dropped without a log line
    // or an abort.
    if (m_busy)
        return;
    m_sessions.Clear(true);
    m_logs.Clear(true);
    m_begin = begin;
    m_end = end;
    m_parameters = parameters;
    m_enabled = true;
    m_sessions.SetRequestWindow(begin, end, parameters);
    m_logs.SetRequestWindow(begin, end, parameters);
    Resubscribe();
}

void CAMEventData::Connect(CMessageSink* sink, uint32_t connectionId, uint32_t peerVersion)
{
    CheckNotBusy();
    m_sink = sink;
    m_sessions.Clear(true);
    m_logs.Clear(true);
    // A peer at 0x100000C is treated as 0x100000A; one at 0x1000005 keeps its own version.
    const uint32_t version = peerVersion < kHighestVersion ? peerVersion : kHighestVersion;
    m_sessions.Configure(sink, connectionId, m_id, version);
    m_logs.Configure(sink, connectionId, m_id, version);
}

void CAMEventData::Resubscribe()
{
    if (!m_enabled)
        return;
    m_sessions.Resubscribe();
    m_logs.Resubscribe();
}

void CAMEventData::Clear(bool forget)
{
    CheckNotBusy();
    m_sessions.Clear(forget);
    m_logs.Clear(forget);
}

void CAMEventData::Unsubscribe(bool connected)
{
    // Only wanted lists are stopped; the second argument is false without a connection or when the
    // handle was never configured.
    if (m_sessions.IsWanted())
        m_sessions.Subscribe(false, connected && m_enabled);
    if (m_logs.IsWanted())
        m_logs.Subscribe(false, connected && m_enabled);
}

bool CAMEventData::SubscribeLogs(bool on, bool connected) { return m_logs.Subscribe(on, connected && m_enabled); }

bool CAMEventData::SubscribeClientSessions(bool on, bool connected)
{
    return m_sessions.Subscribe(on, connected && m_enabled);
}

void CAMEventData::Dispatch(CMessage& message)
{
    switch (message.GetId()) {
    case 0x100020:
        m_logs.OnFullLoad(message);
        break;
    case 0x100021:
        m_logs.OnItemsAdded(message);
        break;
    case 0x100022:
        m_logs.OnItemsChanged(message);
        break;
    case 0x100023:
        m_logs.OnItemsRemoved(message);
        break;
    case 0x100025:
        m_sessions.OnFullLoad(message);
        break;
    case 0x100026:
        m_sessions.OnItemsAdded(message);
        break;
    case 0x100027:
        m_sessions.OnItemsChanged(message);
        break;
    case 0x100028:
        m_sessions.OnItemsRemoved(message);
        break;
    default:
        // 0x100024, between the two ranges, also ends here: it is logged and changes neither list.
        WriteSdkLog("Message 0x%08X not implemented (0x%04X -> 0x%04X)!\r\n", message.GetId(),
                    message.GetSourceModule(), message.GetDestinationModule());
        break;
    }
}

bool CAMEventData::AddObserver(CAMEventDataObserver* observer)
{
    // One entry: a second observer is refused rather than replacing the first.
    if (observer == nullptr || observer == m_observer || m_observer != nullptr)
        return false;
    m_observer = observer;
    observer->m_registeredAt = this;
    // The registration is already in place when the replay starts, so a callback made from it can
    // call RemoveObserver with effect.
    m_sessions.ReplayTo(*observer);
    m_logs.ReplayTo(*observer);
    return true;
}

bool CAMEventData::RemoveObserver(CAMEventDataObserver* observer)
{
    if (observer == nullptr || observer != m_observer)
        return false;
    m_observer = nullptr;
    observer->m_registeredAt = nullptr;
    return true;
}

void CAMEventData::OnClientSessionsChanged(uint32_t kind, uint32_t requestId,
                                           const CCursorVector<CAMClientSession>& sessions)
{
    if (m_observer != nullptr)
        m_observer->OnClientSessionsChanged(kind, requestId, sessions);
}

void CAMEventData::OnLogsChanged(uint32_t kind, uint32_t requestId, const CCursorVector<CLog>& logs)
{
    if (m_observer != nullptr)
        m_observer->OnLogsChanged(kind, requestId, logs);
}

}  // namespace quelto
