/*
 * Tracks a mirror manager connection, its system-setup subscription and the latest settings and
 * status records, and tells observers about changes. OnMessage dispatches by message id. At most
 * one subscription request is outstanding: SubscribeSystemSetup parks a later wish in
 * m_wantedSetupId, and HandleSubscribed sends it once the reply is in. Reset drops the connection,
 * the subscription state and both records.
 */
#include "sdk/trackmodel/MMComm.h"

#include "sdk/core/Message.h"
#include "sdk/core/SdkLog.h"

namespace quelto {

CMMCommObserver::~CMMCommObserver()
{
    if (m_comm != nullptr)
        m_comm->RemoveObserver(this);
    m_comm = nullptr;
}

CMMComm::CMMComm(CMessageSink* sink) : m_sink(sink) {}

CMMComm::~CMMComm()
{
    // Observers hear nothing of the teardown; the next line only unhooks them.
    Reset(false);
    m_observers.Clear([](CMMCommObserver& observer) { observer.m_comm = nullptr; });
}

void CMMComm::OnMessage(CMessage* received)
{
    std::unique_ptr<CMessage> message(received);
    message->Rewind();
    switch (message->GetId()) {
    case kGreeting:
        // Must come before the id is stored, because Reset sets it to none. Records, a pending
        // request and a parked wish from the earlier connection go too.
        Reset(false);
        m_connectionId = message->GetSourceAddress();
        m_observers.ForEach([](CMMCommObserver& o) { o.OnReady(); });
        break;
    case kStopped:
        Reset(true);
        break;
    case kRestarted:
        m_connectionId = message->GetSourceAddress();
        m_observers.ForEach([](CMMCommObserver& o) { o.OnRestart(); });
        Reset(true);
        break;
    case kSubscribeSetup:
        HandleSubscribed(*message);
        break;
    case kSettings:
    case kSettingsChanged:
        // Kind 0 marks the settings message, 2 a change to them; the status messages below follow
        // the same scheme.
        HandleSettings(*message, message->GetId() == kSettings ? 0 : 2);
        break;
    case kStatus:
    case kStatusChanged:
        HandleStatus(*message, message->GetId() == kStatus ? 0 : 2);
        break;
    default:
        break;
    }
}

void CMMComm::HandleSubscribed(CMessage& message)
{
    uint32_t setupId = kNone;
    message.Read(setupId);
    // Cleared before the observers run, so a callback that subscribes to another setup sends its
    // request at once instead of parking it.
    m_subscriptionPending = false;
    if (message.IsReadFailed()) {
        WriteSdkLog("[SDK] The mirror manager's system-setup reply holds no id; it is dropped.\n");
    } else {
        m_subscribedSetupId = setupId;
        m_observers.ForEach([&](CMMCommObserver& o) { o.OnSystemSetupSubscribed(setupId); });
    }
    // Taken out before the call, which may park it again if a callback has just started a request.
    // Example: with 5 pending, wishes for 7 and then 9 leave 9, and the reply for 5 sends 9. A
    // parked 5 would send nothing, being subscribed already.
    const uint32_t wanted = m_wantedSetupId;
    m_wantedSetupId = kNone;
    if (wanted != kNone && wanted != m_subscribedSetupId)
        SubscribeSystemSetup(wanted);
}

namespace {

// Reads the record in place, or a first one that is kept only when it fits its body.
template <class Record>
Record* ReadRecord(std::unique_ptr<Record>& held, CMessage& message, const char* what)
{
    // A new record is allocated only when none is held. If that first read fails, it is freed on
    // return and held stays null; later messages reuse the held object, so its address stays the
    // same until Reset.
    std::unique_ptr<Record> fresh = held == nullptr ? std::make_unique<Record>() : nullptr;
    Record& record = fresh != nullptr ? *fresh : *held;
    record.Serialize(message, true);
    if (message.IsReadFailed()) {
        WriteSdkLog("[SDK] The mirror %s (message %08X) does not fit its body; it is dropped.\n", what,
                    message.GetId());
        return nullptr;
    }
    if (fresh != nullptr)
        held = std::move(fresh);
    return held.get();
}

}  // namespace

void CMMComm::HandleSettings(CMessage& message, uint32_t kind)
{
    const CMirrorSettings* settings = ReadRecord(m_settings, message, "settings");
    if (settings == nullptr)
        return;
    const uint32_t requestId = message.GetRequestId();
    m_observers.ForEach([&](CMMCommObserver& o) { o.OnMirrorSettingsChanged(kind, requestId, *settings); });
}

void CMMComm::HandleStatus(CMessage& message, uint32_t kind)
{
    const CMirrorStatus* status = ReadRecord(m_status, message, "status");
    if (status == nullptr)
        return;
    const uint32_t requestId = message.GetRequestId();
    m_observers.ForEach([&](CMMCommObserver& o) { o.OnMirrorStatusChanged(kind, requestId, *status); });
}

void CMMComm::SubscribeSystemSetup(uint32_t setupId)
{
    // Only the newest wish is kept; it replaces one parked before.
    if (m_subscriptionPending) {
        m_wantedSetupId = setupId;
        return;
    }
    if (setupId == m_subscribedSetupId)
        return;
    // No setup counts as subscribed until the reply names one, so after an unreadable reply the
    // same id can be requested again.
    m_subscribedSetupId = kNone;
    m_subscriptionPending = true;
    auto message = std::make_unique<CMessage>(kSubscribeSetup, kModule, m_connectionId, kVersion);
    message->Write(setupId);
    if (m_sink != nullptr)
        m_sink->SendMessage(message.release());
}

void CMMComm::Reset(bool notify)
{
    // Observers are called before anything is cleared, so the records still exist during OnReset
    // and are destroyed below.
    if (notify)
        m_observers.ForEach([](CMMCommObserver& o) { o.OnReset(); });
    m_connectionId = kNone;
    m_subscribedSetupId = kNone;
    m_subscriptionPending = false;
    m_wantedSetupId = kNone;
    m_settings.reset();
    m_status.reset();
}

bool CMMComm::AddObserver(CMMCommObserver* observer)
{
    if (observer == nullptr || observer->m_comm != nullptr)
        return false;
    if (!m_observers.Add(observer)) {
        WriteSdkLog("[SDK] The mirror manager's observer table is full.\n");
        return false;
    }
    observer->m_comm = this;
    return true;
}

bool CMMComm::RemoveObserver(CMMCommObserver* observer)
{
    if (!m_observers.Remove(observer))
        return false;
    observer->m_comm = nullptr;
    return true;
}

}  // namespace quelto
