/*
 * Passes the event data of one time window to a C caller's callbacks. The constructor creates one
 * event-data client at each of the owner's AM, HM and BM, gives all three the same window and then
 * observes them. Subscribe and IsDataAvailable translate a kind number through kKinds into the
 * client and request that serve it. Batches and single records come back through the On...
 * methods, which look up the callback in m_callbacks, mostly by way of DeliverList or DeliverOne.
 * The handle must not be destroyed while it is notifying: ReleaseEventData ends the process in
 * that case.
 */
#include "sdk/api/KOREventDataObserver.h"

#include <cstdlib>
#include <vector>

#include "sdk/api/KORClient.h"
#include "sdk/core/SdkLog.h"

namespace quelto {

namespace {

// NONE marks a kind number that nothing serves; KindOf turns it into null.
enum class ESource { NONE, HM, BM };

// One row of kKinds, indexed by kind number. Kind 6, for example, is request 22 at the hardware
// manager, with lookup on and a loaded flag to report.
struct SKind {
    ESource source;
    uint32_t request;  // the hardware manager's request number or the beacon manager's kind
    // Handed to the client with the subscription options, also when unsubscribing.
    bool lookup;
    // When false, IsDataAvailable answers false without asking the client.
    bool loadedReported;
};

// By kind number: 9 and 12 are none; 7 and 17 never report their loaded flag.
constexpr SKind kKinds[CKOREventDataObserver::kLastKind + 1] = {
    {ESource::HM, 1, true, true},             // 0 CAN messages
    {ESource::HM, 9, false, true},            // 1 device status
    {ESource::HM, 15, false, true},           // 2 I/O events
    {ESource::HM, 17, false, true},           // 3 I/O status
    {ESource::HM, 19, false, true},           // 4 loop status
    {ESource::HM, 20, false, true},           // 5 loop triggers
    {ESource::HM, 22, true, true},            // 6 passings
    {ESource::HM, 29, false, false},          // 7 RF-transponder GPS info
    {ESource::HM, 31, false, true},           // 8 transponder status
    {ESource::NONE, 0, false, false},         // 9
    {ESource::BM, BM_STATUS, true, true},     // 10 beacon-download status
    {ESource::BM, BM_TRIGGERS, false, true},  // 11 beacon-download triggers
    {ESource::NONE, 0, false, false},         // 12
    {ESource::HM, 13, true, true},            // 13 driver info
    {ESource::HM, 21, true, true},            // 14 manual events
    {ESource::HM, 24, false, true},           // 15 passing triggers
    {ESource::HM, 32, true, true},            // 16 transponder activity
    {ESource::HM, 34, false, false},          // 17 RF-transponder speed info
};

// The range test must come first because it guards the index. Kind 17 gives its row, while 9 lies
// within the table but has no source and gives null.
const SKind* KindOf(uint32_t kind)
{
    if (kind > CKOREventDataObserver::kLastKind || kKinds[kind].source == ESource::NONE)
        return nullptr;
    return &kKinds[kind];
}

}  // namespace

CKOREventDataObserver::CKOREventDataObserver(CKORClientObserver* owner, int64_t begin, int64_t end,
                                             const CParameters& parameters, void* context)
    : m_owner(owner), m_begin(begin), m_end(end), m_parameters(parameters), m_context(context)
{
    // The owner must not be null. It is used here and again in ReleaseEventData, so it has to
    // outlive this object's clients.
    m_amEventData = owner->AM().CreateEventData();
    m_hmEventData = owner->HM().CreateEventData();
    m_bmEventData = owner->BM().CreateEventData();
    m_amEventData->Configure(m_begin, m_end, m_parameters);
    m_bmEventData->SetTimeRange(m_begin, m_end, m_parameters);
    m_hmEventData->SetTimeWindow(m_begin, m_end, m_parameters);
    // Observing starts only after all three clients have their window, so nothing raised while
    // they are being configured is delivered.
    m_amEventData->AddObserver(this);
    Attach(m_bmEventData);
    AttachEventData(m_hmEventData);
}

CKOREventDataObserver::~CKOREventDataObserver()
{
    // With the callbacks cleared first, whatever the managers report while their clients are being
    // deleted reaches no caller.
    Retire();
    ReleaseEventData();
}

// Unlike destruction, this may happen inside a callback: the object and its clients stay alive,
// and later deliveries find a null callback and stop.
void CKOREventDataObserver::Retire()
{
    CHandleTable::Remove(m_handle);
    m_callbacks.fill(nullptr);
}

// Marks a callback as running for as long as it is in scope. It counts instead of setting a flag
// because a callback can lead to another delivery: the count goes 1, 2, 1, 0, where a flag would
// already be cleared by the inner one.
class CKOREventDataObserver::CDelivering {
public:
    explicit CDelivering(CKOREventDataObserver& handle) : m_handle(handle) { ++m_handle.m_delivering; }
    ~CDelivering() { --m_handle.m_delivering; }
    CDelivering(const CDelivering&) = delete;
    CDelivering& operator=(const CDelivering&) = delete;

private:
    CKOREventDataObserver& m_handle;
};

// The clients are asked as well as the own count, because one of them may be in the middle of its
// dispatch while no callback of this handle is on the stack.
bool CKOREventDataObserver::IsNotifying() const
{
    return m_delivering > 0 || (m_amEventData != nullptr && m_amEventData->IsBusy()) ||
           (m_bmEventData != nullptr && m_bmEventData->IsNotifying()) ||
           (m_hmEventData != nullptr && m_hmEventData->m_dispatching);
}

void CKOREventDataObserver::ReleaseEventData()
{
    // Checked before anything is deleted. Going on would destroy clients whose methods are still
    // on the stack, and the callback would return into freed memory.
    if (IsNotifying()) {
        WriteSdkLog(
            "[SDK] Attempt to deallocate KOR event-data handle while handling notifications in message-queue. This is "
            "a client programming error. Aborting...\n");
        std::abort();
    }
    // Each manager cancels what its client asked for first; the destroyed clients forget us.
    if (m_amEventData != nullptr)
        m_owner->AM().DeleteEventData(m_amEventData->GetId());
    if (m_bmEventData != nullptr)
        m_owner->BM().DeleteEventData(m_bmEventData->GetId());
    if (m_hmEventData != nullptr)
        m_owner->HM().RemoveEventData(m_hmEventData->GetKey());
    // Asks the base classes what they still observe instead of using the member pointers, whose
    // clients are gone by now.
    DetachEventData(GetEventData());
    Detach(GetSubject());
    // With these null, Subscribe, IsDataAvailable, Commit and Rollback take their path for a
    // handle without clients.
    m_amEventData = nullptr;
    m_bmEventData = nullptr;
    m_hmEventData = nullptr;
}

// -- delivery --------------------------------------------------------------------------------------

template <class List, class Pass>
void CKOREventDataObserver::DeliverList(uint32_t slot, uint32_t kind, const List& list, Pass passes, bool callEmpty)
{
    using Record = std::remove_cvref_t<decltype((*list.begin())->m_block)>;
    using Callback = void (*)(kor_eventdata_handle*, uint32_t, const Record**, uint32_t, void*);
    // The slot holds an untyped pointer, cast here to a signature built from the list's record
    // type. A slot must therefore hold a callback of exactly that type; the compiler cannot check
    // it.
    auto callback = reinterpret_cast<Callback>(m_callbacks[slot]);
    if (callback == nullptr)
        return;
    // The caller gets pointers to the records inside the list, not copies, and the pointer array
    // itself is gone once the callback has returned.
    std::vector<const Record*> records;
    records.reserve(list.GetCount());
    for (const auto* object : list)
        if (passes(object->m_block))
            records.push_back(&object->m_block);
    // Judged after filtering: a batch whose records were all held back counts as empty. If it is
    // delivered all the same, the count is 0 and the array pointer may be null.
    if (records.empty() && !callEmpty)
        return;
    CDelivering delivering(*this);
    callback(GetHandle(), kind, records.data(), static_cast<uint32_t>(records.size()), m_context);
}

// Delivers a single current record. A null record still reaches the callback, as null; the
// decltype below only names the type and does not dereference the pointer.
template <class Object>
void CKOREventDataObserver::DeliverOne(uint32_t slot, uint32_t kind, Object* record)
{
    using Record = std::remove_reference_t<decltype(record->m_block)>;
    using Callback = void (*)(kor_eventdata_handle*, uint32_t, const Record*, void*);
    if (auto callback = reinterpret_cast<Callback>(m_callbacks[slot])) {
        CDelivering delivering(*this);
        callback(GetHandle(), kind, record == nullptr ? nullptr : &record->m_block, m_context);
    }
}

namespace {
constexpr auto kEvery = [](const auto&) { return true; };
// I/O events and I/O status records with this terminal id are withheld from the caller.
constexpr uint32_t kNoTerminal = 0xFFFFFFFF;
// CAN records with this flag are for users below level 20 only.
constexpr uint32_t kServiceFlag = 0x10;
// An exclusive bound: level 19 gets the flagged records, level 20 does not.
constexpr uint32_t kServiceBelow = 20;
}  // namespace

void CKOREventDataObserver::OnCANMessages(uint32_t kind, uint32_t, CCursorVector<CHMCANMessage>& list)
{
    // Without a hardware client the flagged records are held back. A record with flags 0x12 has
    // the 0x10 bit set, so level 20 does not see it and level 19 does; a batch left with no
    // records is not reported at all.
    const bool service = m_hmEventData != nullptr && m_hmEventData->GetUserLevel() < kServiceBelow;
    DeliverList(
        0, kind, list, [&](const kor_canmessage& m) { return service || (m.flags & kServiceFlag) == 0; }, false);
}

void CKOREventDataObserver::OnIOEvents(uint32_t kind, uint32_t, CCursorVector<CHMIOEvent>& list)
{
    // The argument kind is the notification's own number, passed on to the callback, whereas slot
    // 2 is the kind number from kKinds. An empty batch is reported unless this notification number
    // is 1.
    DeliverList(
        2, kind, list, [](const kor_ioevent& e) { return e.ioterminalid != kNoTerminal; }, kind != 1);
}

void CKOREventDataObserver::OnPassings(uint32_t kind, uint32_t, CCursorVector<CHMPassing>& list)
{
    // Delivered even when empty, so the caller hears of the batch with a count of 0. The batch
    // methods below do the same, except OnBeaconLogs.
    DeliverList(6, kind, list, kEvery, true);
}

void CKOREventDataObserver::OnRFTransponderGPSInfos(uint32_t kind, uint32_t,
                                                    CCursorVector<CHMRFTransponderGPSInfo>& list)
{
    DeliverList(7, kind, list, kEvery, true);
}

void CKOREventDataObserver::OnDriverInfos(uint32_t kind, uint32_t, CCursorVector<CHMDriverInfo>& list)
{
    DeliverList(13, kind, list, kEvery, true);
}

void CKOREventDataObserver::OnManualEvents(uint32_t kind, uint32_t, CCursorVector<CHMManualEvent>& list)
{
    DeliverList(14, kind, list, kEvery, true);
}

void CKOREventDataObserver::OnPassingTriggers(uint32_t kind, uint32_t, CCursorVector<CHMPassingTrigger>& list)
{
    DeliverList(15, kind, list, kEvery, true);
}

void CKOREventDataObserver::OnTransponderActivities(uint32_t kind, uint32_t, CCursorVector<CTransponderActivity>& list)
{
    DeliverList(16, kind, list, kEvery, true);
}

void CKOREventDataObserver::OnRFTransponderSpeedInfos(uint32_t kind, uint32_t,
                                                      CCursorVector<CHMRFTransponderSpeedInfo>& list)
{
    DeliverList(17, kind, list, kEvery, true);
}

void CKOREventDataObserver::OnBeaconDownloadStatus(uint32_t kind, uint32_t,
                                                   const CCursorVector<CBMBeaconDownloadStatus>& list)
{
    DeliverList(10, kind, list, kEvery, true);
}

void CKOREventDataObserver::OnBeaconDownloadTrigger(uint32_t kind, uint32_t,
                                                    const CCursorVector<CBMBeaconDownloadTrigger>& list)
{
    DeliverList(11, kind, list, kEvery, true);
}

// Once per log, with its readings; nothing for a batch without logs.
void CKOREventDataObserver::OnBeaconLogs(uint32_t kind, uint32_t, const CCursorVector<CBMBeaconLog>& list)
{
    using Callback =
        void (*)(kor_eventdata_handle*, uint32_t, const kor_beaconlog*, const kor_beacondata**, uint32_t, void*);
    // One guard spans the whole loop, so IsNotifying also holds between two callbacks and the list
    // cannot be released under the walk.
    CDelivering delivering(*this);
    for (CBMBeaconLog* log : list) {
        // Looked up for each log: a callback may release the appliance handle.
        auto callback = reinterpret_cast<Callback>(m_callbacks[kBeaconLogSlot]);
        if (callback == nullptr)
            return;
        std::vector<const kor_beacondata*> data;
        data.reserve(log->GetDataCount());
        // The log itself keeps the reading position, as GetNextData takes no argument. All
        // readings are therefore collected before the callback runs, and a log without readings is
        // delivered with a count of 0.
        for (CBMBeaconData* reading = log->GetHeadData(); reading != nullptr; reading = log->GetNextData())
            data.push_back(&reading->m_block);
        callback(GetHandle(), kind, &log->m_block, data.data(), static_cast<uint32_t>(data.size()), m_context);
    }
}

void CKOREventDataObserver::OnCurrentDeviceStatus(uint32_t kind, CHMDeviceStatus* record)
{
    DeliverOne(1, kind, record);
}

void CKOREventDataObserver::OnCurrentIOStatus(uint32_t kind, CHMIOStatus* record)
{
    // The null test must come first. A null record has no terminal id to filter on and is passed
    // on.
    if (record == nullptr || record->m_block.ioterminalid != kNoTerminal)
        DeliverOne(3, kind, record);
}

void CKOREventDataObserver::OnCurrentLoopStatus(uint32_t kind, CHMLoopStatus* record) { DeliverOne(4, kind, record); }

void CKOREventDataObserver::OnCurrentLoopTrigger(uint32_t kind, CHMLoopTrigger* record) { DeliverOne(5, kind, record); }

void CKOREventDataObserver::OnCurrentTransponderStatus(uint32_t kind, CHMTransponderStatus* record)
{
    DeliverOne(8, kind, record);
}

bool CKOREventDataObserver::Subscribe(uint32_t kind, bool on, uint32_t requestWord, bool caching)
{
    const SKind* entry = KindOf(kind);
    // A kind that nothing serves counts as success, so true does not prove that a subscription
    // exists.
    if (entry == nullptr || m_hmEventData == nullptr)
        return true;
    // Unsubscribing overrides the caller's word and caching choice, so the client does not keep
    // options from the earlier subscription.
    if (!on) {
        requestWord = 0;
        caching = false;
    }
    if (entry->source == ESource::BM) {
        // Options are set before subscribing, so they are already in place when the request is
        // made. Kind 11, for example, arrives here as BM_TRIGGERS with lookup off.
        m_bmEventData->SetOptions(entry->request, entry->lookup, caching, requestWord);
        return m_bmEventData->Subscribe(on, entry->request);
    }
    m_hmEventData->SetSubscriptionOptions(entry->request, entry->lookup, caching, requestWord);
    return m_hmEventData->Subscribe(on, entry->request);
}

// Kinds 0, 2, 6 and 16 are decided by the hardware client under its own request number, so kind 6
// is asked as 22. The other kinds can only be read.
bool CKOREventDataObserver::IsAllowed(uint32_t kind, uint32_t access) const
{
    if (access > CHMEventData::ACCESS_DELETE)
        return false;
    switch (kind) {
    case 0:
    case 2:
    case 6:
    case 16:
        return m_hmEventData != nullptr && m_hmEventData->IsAllowed(kKinds[kind].request, access);
    default:
        return access == CHMEventData::ACCESS_READ;
    }
}

bool CKOREventDataObserver::IsDataAvailable(uint32_t kind) const
{
    const SKind* entry = KindOf(kind);
    // Kinds 7 and 17 end here: false means that their state is not reported, not that data is
    // still on its way.
    if (entry == nullptr || !entry->loadedReported || m_hmEventData == nullptr)
        return false;
    CHMEventData& hm = *m_hmEventData;
    switch (kind) {
    case 0:
        return hm.CANMessages().IsAllDataReceived();
    case 1:
        return hm.DeviceStatuses().IsAllDataReceived();
    case 2:
        return hm.IOEvents().IsAllDataReceived();
    case 3:
        return hm.IOStatuses().IsAllDataReceived();
    case 4:
        return hm.LoopStatuses().IsAllDataReceived();
    case 5:
        return hm.LoopTriggers().IsAllDataReceived();
    case 6:
        return hm.Passings().IsAllDataReceived();
    case 8:
        return hm.TransponderStatuses().IsAllDataReceived();
    case 10:
        // Needs no null test of its own: the three clients are created and released together, so
        // the hardware client's test above covers this one.
        return m_bmEventData->Statuses().IsAllDataReceived();
    case 11:
        return m_bmEventData->Triggers().IsAllDataReceived();
    case 13:
        return hm.DriverInfos().IsAllDataReceived();
    case 14:
        return hm.ManualEvents().IsAllDataReceived();
    case 15:
        return hm.PassingTriggers().IsAllDataReceived();
    case 16:
        return hm.TransponderActivities().IsAllDataReceived();
    // Each row of kKinds with loadedReported set has a case above. A new row of that sort also
    // needs a case here, or it would read as never loaded.
    default:
        return false;
    }
}

void CKOREventDataObserver::Commit(uint32_t requestId)
{
    // Only the hardware client receives commits and rollbacks from this handle; the other two
    // clients are not involved.
    if (m_hmEventData != nullptr)
        m_hmEventData->CommitChanges(requestId);
}

void CKOREventDataObserver::Rollback()
{
    if (m_hmEventData != nullptr)
        m_hmEventData->DiscardChanges();
}

}  // namespace quelto
