// CData: the messages of the followed module and the list readers of the
// typed loader.

#include <functional>
#include <memory>
#include <set>
#include <type_traits>
#include <vector>

#include "framework/data/BaseChampionship.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseField.h"
#include "framework/data/BaseMerge.h"
#include "framework/data/BaseNotification.h"
#include "framework/data/BaseRun.h"
#include "framework/data/BaseTrack.h"
#include "framework/data/BaseTxTranslation.h"
#include "framework/data/Data.h"
#include "framework/data/DataCallback.h"
#include "framework/data/DataMessages.h"
#include "framework/data/DataObjects.h"
#include "framework/data/ObjectMessages.h"
#include "framework/data/PassingList.h"
#include "framework/kernel/BaseModule.h"
#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/Message.h"

namespace ravelo {

namespace {

// As the run id of a passing message this means that the passings belong to no run;
// OnPassingMessage then skips the run lookup and lets the store's own list read them.
constexpr uint32_t kNoRun = 0xFFFFFFFF;

// Hands the message to an object held under its type's modify number, so that
// an add for an id already held updates that object instead of making a
// second one.
class CTypeOverride {
public:
    // The old type is saved in the initialiser list, before the body replaces it. The destructor
    // puts it back, so the rest of a list, AddRun's later test for the full data set and the
    // failure trace all see the type that was received.
    CTypeOverride(CMessage& message, uint16_t type) : m_message(message), m_type(message.GetType())
    {
        message.SetType(type);
    }
    ~CTypeOverride() { m_message.SetType(m_type); }
    CTypeOverride(const CTypeOverride&) = delete;
    CTypeOverride& operator=(const CTypeOverride&) = delete;

private:
    CMessage& m_message;
    uint16_t m_type;
};

// An object the store holds reads an entry for its id in place: silently, as a new one would,
// within the full data set; else as its kind's modify message, which tells its observers.
template <class T>
void ReadHeldObject(CDataObjects& objects, T& held, uint16_t modifyType, CMessage& message)
{
    // The id has been read by the caller, so the object starts at its data on either path. A track
    // inside a TRACK_LIST (32) is handled as TRACK_MODIFY (34) and the message is 32 again
    // afterwards; inside the full data set the type stays 3.
    if (message.GetType() == DATA_FULL_SET) {
        objects.ReadAdded(held, message);
        return;
    }
    CTypeOverride modify(message, modifyType);
    // CDataObjects has no HandleMessage for notifications, so the branch must be chosen at compile
    // time; with a plain if the call below would not compile for them.
    if constexpr (std::is_same_v<T, CBaseNotification>)
        objects.ReadModified(held, message);
    else
        objects.HandleMessage(held, message);
}

// Reads one object (id first) into a scratch copy; when the read succeeds the
// object held under that id takes the data, or a new one enters the map. The
// object that holds the data, or null when the read failed.
template <class T>
T* ReadInto(CObjectMap<uint32_t, T>& map, CMessage& message)
{
    // Reading into a scratch object keeps a message that ends too early from leaving a held object
    // half changed.
    auto read = std::make_unique<T>();
    message.Read(read->m_id);
    read->Serialize(message, true);
    if (message.IsReadFailed())
        return nullptr;
    // The held object takes over the values and keeps its address, so pointers to it stay valid;
    // the scratch object is destroyed on return.
    if (T* held = map.Lookup(read->m_id)) {
        *held = *read;
        return held;
    }
    // The map gets the pointer before the unique_ptr lets go of it, so an exception from SetAt
    // does not leak the object.
    map.SetAt(read->m_id, read.get());
    return read.release();
}

}  // namespace

// clang-format off
const CData::SRoute CData::kRoutes[] = {
    {DATA_SUBSCRIBE, DATA_SUBSCRIBE, &CData::OnSubscriptionAccepted},
    {DATA_RELOAD, DATA_RELOAD, &CData::OnReload},
    {DATA_REFUSED, DATA_REFUSED, &CData::OnSubscriptionRefused},
    {DATA_BACKUP, DATA_BACKUP, &CData::OnBackupCreated},
    {DATA_BACKUP_VALIDATED, DATA_BACKUP_VALIDATED, &CData::OnBackupValidated},
    {DATA_MESSAGE_8, DATA_MESSAGE_8, &CData::OnDataMessage8},
    {FIELD_ADD, FIELD_ADD, &CData::OnFieldAdded},
    {FIELD_DELETE, FIELD_DELETE, &CData::OnFieldDeleted},
    {FIELD_MODIFY, FIELD_MODIFY, &CData::OnFieldModified},
    {TRACK_MODIFY, TRACK_LAST_CHILD_MESSAGE, &CData::OnTrackMessage},
    {EVENT_MODIFY, EVENT_UNSUBSCRIBE, &CData::OnEventMessage},
    {RUN_MODIFY, RANGE_DELETE, &CData::OnRunMessage},
    {RUN_SUBSCRIBE, RUN_UNSUBSCRIBE, &CData::OnRunMessage},
    {MERGE_MODIFY, MERGE_UNSUBSCRIBE, &CData::OnMergeMessage},
    {ANNOUNCEMENT_ADD, ANNOUNCEMENT_DELETE, &CData::OnAnnouncementMessage},
    {COMPETITOR_ADD, COMPETITOR_DELETE, &CData::OnCompetitorMessage},
    {PASSINGS, PASSINGS_CHANGED, &CData::OnPassingMessage},
    {TXTRANSLATION_ADD, TXTRANSLATION_ADD, &CData::OnTxTranslationAdded},
    {TXTRANSLATION_MODIFY, TXTRANSLATION_MODIFY, &CData::OnTxTranslationModified},
    {TXTRANSLATION_DELETE, TXTRANSLATION_DELETE, &CData::OnTxTranslationDeleted},
    {CHAMPIONSHIP_ADD, CHAMPIONSHIP_ADD, &CData::OnChampionshipAdded},
    {CHAMPIONSHIP_MODIFY, CHAMPIONSHIP_MODIFY, &CData::OnChampionshipModified},
    {CHAMPIONSHIP_DELETE, CHAMPIONSHIP_DELETE, &CData::OnChampionshipDeleted},
    {SETTING_ADD, SETTING_MODIFY, &CData::OnParameterSet},
    {SETTING_DELETE, SETTING_DELETE, &CData::OnParameterRemoved},
    {NOTIFICATION_MODIFY, NOTIFICATION_MODIFY, &CData::OnNotificationModified},
    {RUN_FILE_IMPORT, RUN_FILE_IMPORT, &CData::OnRunFileImported},
    {RUN_FILE_EXPORT, RUN_FILE_EXPORT, &CData::OnRunFileExported},
};
// clang-format on

bool CData::TraceReadFailure(const CMessage& message)
{
    // Reports a failure and repairs nothing; leaving out incomplete data is up to the handlers,
    // which test IsReadFailed themselves. The result tells whether there was a failure.
    if (!message.IsReadFailed())
        return false;
    DebugPrint("Data message %u from module 0x%04X could not be read whole\r\n",
               static_cast<unsigned>(message.GetType()), static_cast<unsigned>(message.GetSourceModule()));
    return true;
}

// Finds the handler for a message in kRoutes and traces a failed read after it. A type that no
// route covers is ignored. The full data set, the lists and the entity adds have no route, because
// the loader calls their readers directly.
void CData::OnMessage(CMessage& message)
{
    // A message of an instance no longer followed (still under way when the
    // store switched or reset) would mix its data into the new one's.
    if (!IsFromFollowed(message))
        return;
    const uint16_t type = message.GetType();
    // Both ends of a route belong to it and no two routes overlap, so the order of the table does
    // not matter. Type 67 falls into 66 to 69 and goes to OnRunMessage, 71 goes to
    // OnAnnouncementMessage, and 73 goes to OnRunMessage again, which is why runs have two rows. A
    // new route must keep clear of the others.
    for (const SRoute& route : kRoutes) {
        if (type >= route.first && type <= route.last) {
            (this->*route.handler)(message);
            TraceReadFailure(message);
            return;
        }
    }
}

// --- Subscription and direct answers -------------------------------------------

void CData::OnSubscriptionAccepted(CMessage& message)
{
    // The name is read into a local first: if that fails, the stored host name stays as it was,
    // the owner hears nothing and no data is requested.
    std::string host;
    message.ReadText(host);
    if (message.IsReadFailed())
        return;
    m_serverHostName = host;
    if (m_module != nullptr)
        m_module->SendWaitingMessage(0);
    if (m_callback != nullptr)
        m_callback->OnSubscribed();
    // The answer to this request is what fills the store, through ReadFullDataSet. m_subscribed
    // becomes 1 after it, so OnSubscribed above still runs with the earlier value.
    SendMessage(CreateMessage(DATA_FULL_SET));
    m_subscribed = 1;
}

void CData::OnReload(CMessage&) { Reset(true); }

void CData::OnSubscriptionRefused(CMessage&)
{
    if (m_callback != nullptr)
        m_callback->OnSubscriptionRefused();
}

void CData::OnBackupCreated(CMessage&)
{
    if (m_callback != nullptr)
        m_callback->OnBackupCreated();
}

void CData::OnBackupValidated(CMessage& message)
{
    uint32_t result = 0;
    message.Read(result);
    // A result that could not be read is not reported at all, so the owner does not mistake the
    // initial 0 for an answer. The two run file answers follow the same rule.
    if (!message.IsReadFailed() && m_callback != nullptr)
        m_callback->OnBackupValidated(result);
}

void CData::OnDataMessage8(CMessage&)
{
    if (m_callback != nullptr)
        m_callback->OnDataMessage8();
}

void CData::OnRunFileImported(CMessage& message)
{
    uint32_t eventId = 0;
    message.Read(eventId);
    if (!message.IsReadFailed() && m_callback != nullptr)
        m_callback->OnRunFileImported(eventId);
}

void CData::OnRunFileExported(CMessage& message)
{
    uint32_t eventId = 0;
    std::string xml;
    message.Read(eventId).ReadText(xml);
    if (!message.IsReadFailed() && m_callback != nullptr)
        m_callback->OnRunFileExported(eventId, xml);
}

// --- Fields -----------------------------------------------------------------------

void CData::OnFieldAdded(CMessage& message)
{
    uint32_t type = 0;
    message.Read(type);
    // The unique_ptr owns the field until the list takes it, so a failed read or a type without a
    // list drops it on return.
    auto field = std::make_unique<CBaseField>();
    field->Serialize(message, true);
    CObjectVector<CBaseField>* list = GetFieldList(type);
    if (message.IsReadFailed() || list == nullptr)
        return;
    CBaseField* added = field.release();
    list->Add(added);
    if (m_callback != nullptr)
        m_callback->OnFieldAdded(type, added);
}

void CData::OnFieldDeleted(CMessage& message)
{
    uint32_t type = 0;
    uint32_t index = 0;
    message.Read(type).Read(index);
    CObjectVector<CBaseField>* list = GetFieldList(type);
    if (message.IsReadFailed() || list == nullptr)
        return;
    // Takes the field over from the list, so that it is still alive for the callback and is
    // destroyed when this function returns. Remove must come before that, or the list would keep a
    // dangling pointer.
    std::unique_ptr<CBaseField> field(list->GetAt(index));
    if (field != nullptr)
        list->Remove(field.get());
    // Also reached when no field was found at the index; the owner then receives null.
    if (m_callback != nullptr)
        m_callback->OnFieldDeleted(type, field.get());
}

void CData::OnFieldModified(CMessage& message)
{
    uint32_t type = 0;
    uint32_t index = 0;
    message.Read(type).Read(index);
    // The message is read whole into a scratch field first, so a short message leaves the held
    // field unchanged. The assignment further down keeps the field's address.
    CBaseField scratch;
    scratch.Serialize(message, true);
    CBaseField* field = GetField(type, index);
    if (message.IsReadFailed() || field == nullptr)
        return;
    *field = scratch;
    if (m_callback != nullptr)
        m_callback->OnFieldModified(type, field);
}

// --- Messages for one object --------------------------------------------------------

void CData::OnTrackMessage(CMessage& message)
{
    // The routed types 34 to 43 all begin with the track's id, also those about a timeline,
    // section or record. The id is read here to find the track, and the track reads on from there.
    // A message for a track that the store does not hold is dropped. Events, runs and merges work
    // the same way below.
    uint32_t id = 0;
    message.Read(id);
    CBaseTrack* track = m_tracks.Lookup(id);
    if (!message.IsReadFailed() && track != nullptr && m_objects != nullptr)
        m_objects->HandleMessage(*track, message);
}

void CData::OnEventMessage(CMessage& message)
{
    uint32_t id = 0;
    message.Read(id);
    CBaseEvent* event = m_events.Lookup(id);
    if (!message.IsReadFailed() && event != nullptr && m_objects != nullptr)
        m_objects->HandleMessage(*event, message);
}

void CData::OnRunMessage(CMessage& message)
{
    uint32_t id = 0;
    message.Read(id);
    CBaseRun* run = m_runs.Lookup(id);
    if (!message.IsReadFailed() && run != nullptr && m_objects != nullptr)
        m_objects->HandleMessage(*run, message);
}

void CData::OnMergeMessage(CMessage& message)
{
    uint32_t id = 0;
    message.Read(id);
    CBaseMerge* merge = m_merges.Lookup(id);
    if (!message.IsReadFailed() && merge != nullptr && m_objects != nullptr)
        m_objects->HandleMessage(*merge, message);
}

void CData::OnAnnouncementMessage(CMessage& message)
{
    uint32_t owner = 0;
    message.Read(owner);
    if (message.IsReadFailed() || m_objects == nullptr)
        return;
    // The sender gives one id for the owner, and a bit in that id tells its kind, which decides
    // the map to search. An id with neither bit is dropped, as is an owner that the store does not
    // hold.
    if ((owner & CBaseMerge::kMergeIdBit) != 0) {
        if (CBaseMerge* merge = m_merges.Lookup(owner))
            m_objects->HandleMessage(*merge, message);
    } else if ((owner & CBaseRun::kRunIdBit) != 0) {
        if (CBaseRun* run = m_runs.Lookup(owner))
            m_objects->HandleMessage(*run, message);
    }
}

void CData::OnCompetitorMessage(CMessage& message)
{
    uint32_t owner = 0;
    message.Read(owner);
    if (message.IsReadFailed() || m_objects == nullptr)
        return;
    // As for announcements, but an event can be the owner too. The bits are tested in the order
    // event, run, merge, and the first match decides.
    if ((owner & CBaseEvent::kEventIdBit) != 0) {
        if (CBaseEvent* event = m_events.Lookup(owner))
            m_objects->HandleMessage(*event, message);
    } else if ((owner & CBaseRun::kRunIdBit) != 0) {
        if (CBaseRun* run = m_runs.Lookup(owner))
            m_objects->HandleMessage(*run, message);
    } else if ((owner & CBaseMerge::kMergeIdBit) != 0) {
        if (CBaseMerge* merge = m_merges.Lookup(owner))
            m_objects->HandleMessage(*merge, message);
    }
}

void CData::OnPassingMessage(CMessage& message)
{
    uint32_t runId = 0;
    message.Read(runId);
    if (message.IsReadFailed())
        return;
    // The run reads the passings first, from just behind the run id. The store's list needs the
    // same data, so the message is wound back afterwards and read a second time.
    if (runId != kNoRun && m_objects != nullptr) {
        if (CBaseRun* run = m_runs.Lookup(runId))
            m_objects->HandleMessage(*run, message);
    }
    // The run has moved the read position. Back at the start, the run id must be read over again
    // so that m_passings begins at the passings themselves.
    message.SetPosition(0);
    message.Read(runId);
    switch (message.GetType()) {
    case PASSINGS:
        // A list for one run is for that run alone; the store's list takes just the one that names
        // no run. Passings added (113) or changed (114) are different: they go to the run and to
        // the store's list as well.
        if (runId == kNoRun)
            m_passings->ReadNew(message);
        break;
    case PASSINGS_ADDED:
        m_passings->ReadNew(message);
        break;
    default:
        // The route lets through 112 to 114, so what arrives here is PASSINGS_CHANGED.
        m_passings->ReadChanged(message);
        break;
    }
}

void CData::OnNotificationModified(CMessage& message)
{
    uint32_t id = 0;
    message.Read(id);
    CBaseNotification* notification = m_notifications.Lookup(id);
    // The object reads its data through the loader, which knows its concrete class; an id that the
    // store does not hold is ignored, not created.
    if (!message.IsReadFailed() && notification != nullptr && m_objects != nullptr)
        m_objects->ReadModified(*notification, message);
}

// --- Translations and championships ---------------------------------------------------

CBaseTxTranslation* CData::ReadTxTranslation(CMessage& message) { return ReadInto(m_translations, message); }

CBaseChampionship* CData::ReadChampionship(CMessage& message) { return ReadInto(m_championships, message); }

void CData::OnTxTranslationAdded(CMessage& message)
{
    uint32_t id = 0;
    message.Read(id);
    // Has to be found out before the read: afterwards the id is held in either case, and ReadInto
    // does not tell whether it updated or added.
    const bool held = m_translations.Lookup(id) != nullptr;
    // ReadInto reads the id itself, so it must start from the beginning again.
    message.SetPosition(0);
    // Observers get 1 for a new object, 2 for a changed one, 3 for a removed one and 0 for a whole
    // list. An add for an id already held is therefore reported as 2. A failed read gives null and
    // no notification.
    if (CBaseTxTranslation* translation = ReadTxTranslation(message))
        CTxTranslationsSubject::Notify(held ? 2 : 1, translation, ContextLow(message), ContextHigh(message));
}

void CData::OnTxTranslationModified(CMessage& message)
{
    // Unlike an add, a change for an unknown id creates nothing. The data goes through a scratch
    // object, so the held translation changes completely or not at all.
    CBaseTxTranslation scratch;
    message.Read(scratch.m_id);
    scratch.Serialize(message, true);
    CBaseTxTranslation* translation = m_translations.Lookup(scratch.m_id);
    if (message.IsReadFailed() || translation == nullptr)
        return;
    *translation = scratch;
    CTxTranslationsSubject::Notify(2, translation, ContextLow(message), ContextHigh(message));
}

void CData::OnTxTranslationDeleted(CMessage& message)
{
    uint32_t id = 0;
    message.Read(id);
    // After a failed read the id cannot be relied on, so no lookup is made and nothing is removed.
    // Otherwise the unique_ptr now owns an object that is still in the map, which the RemoveKey
    // below puts right.
    std::unique_ptr<CBaseTxTranslation> translation(message.IsReadFailed() ? nullptr : m_translations.Lookup(id));
    if (translation == nullptr)
        return;
    // The key goes before observers are told: they no longer find the translation in the store,
    // yet the pointer they receive stays valid until this function returns.
    m_translations.RemoveKey(id);
    CTxTranslationsSubject::Notify(3, translation.get(), ContextLow(message), ContextHigh(message));
}

void CData::OnChampionshipAdded(CMessage& message)
{
    uint32_t id = 0;
    message.Read(id);
    // Same course as for translations: note whether the id is held, wind back, read, then report 2
    // or 1.
    const bool held = m_championships.Lookup(id) != nullptr;
    message.SetPosition(0);
    if (CBaseChampionship* championship = ReadChampionship(message))
        CChampionshipsSubject::Notify(held ? 2 : 1, championship, ContextLow(message), ContextHigh(message));
}

void CData::OnChampionshipModified(CMessage& message)
{
    CBaseChampionship scratch;
    message.Read(scratch.m_id);
    scratch.Serialize(message, true);
    // The lookup takes place after the whole read, and the held object is assigned to, not
    // replaced, so pointers to the championship stay valid.
    CBaseChampionship* championship = m_championships.Lookup(scratch.m_id);
    if (message.IsReadFailed() || championship == nullptr)
        return;
    *championship = scratch;
    CChampionshipsSubject::Notify(2, championship, ContextLow(message), ContextHigh(message));
}

void CData::OnChampionshipDeleted(CMessage& message)
{
    uint32_t id = 0;
    message.Read(id);
    std::unique_ptr<CBaseChampionship> championship(message.IsReadFailed() ? nullptr : m_championships.Lookup(id));
    if (championship == nullptr)
        return;
    // Removed from the map first and destroyed on return, after the observers have seen it.
    m_championships.RemoveKey(id);
    CChampionshipsSubject::Notify(3, championship.get(), ContextLow(message), ContextHigh(message));
}

// --- Settings ---------------------------------------------------------------------------

void CData::OnParameterSet(CMessage& message)
{
    std::string name;
    std::string value;
    message.ReadText(name).ReadText(value);
    if (message.IsReadFailed())
        return;
    // The value is stored before observers hear of it, so one that reads the setting at once gets
    // the new value. Here 1 or 2 follows from the message type, not from whether the name was
    // already known.
    m_parameters.SetString(name, value);
    CSettingSubject::Notify(message.GetType() == SETTING_ADD ? 1 : 2, name, ContextLow(message), ContextHigh(message));
}

void CData::OnParameterRemoved(CMessage& message)
{
    std::string name;
    message.ReadText(name);
    if (message.IsReadFailed())
        return;
    m_parameters.Remove(name);
    // Sent whether or not the name was set before; observers receive the name, not an object.
    CSettingSubject::Notify(3, name, ContextLow(message), ContextHigh(message));
}

// --- The full data set and the entity lists ------------------------------------------

CBaseTrack* CData::AddTrack(CMessage& message)
{
    uint32_t id = 0;
    message.Read(id);
    // The test stands before anything is created or changed, so a record that fails it leaves the
    // store as it was. The null result makes LoadTracks stop at this entry. The other Add
    // functions use it in the same way.
    if (!RecordIsWhole<CBaseTrack>(message))
        return nullptr;
    if (CBaseTrack* held = m_tracks.Lookup(id)) {
        ReadHeldObject(*m_objects, *held, TRACK_MODIFY, message);
        // The default track follows the template flag, which the read may have changed. If the
        // held track is no longer a template, the pointer is cleared only if it named this track;
        // if it names another one, it stays.
        if (held->IsTemplate())
            m_defaultTrack = held;
        else if (m_defaultTrack == held)
            m_defaultTrack = nullptr;
        return held;
    }
    // The unique_ptr holds the new track while the callback runs, before the map has it.
    std::unique_ptr<CBaseTrack> track(m_objects->CreateTrack());
    track->m_id = id;
    if (m_callback != nullptr)
        m_callback->OnTrackAdded(track.get());
    CBaseTrack* added = track.release();
    // The track enters the map before it reads its data, so that whatever ReadAdded sets off, such
    // as the notification for a single add, finds it in the store under its id.
    m_tracks.SetAt(id, added);
    m_objects->ReadAdded(*added, message);
    // The flag is part of the data, so it can be tested only after the read.
    if (added->IsTemplate())
        m_defaultTrack = added;
    return added;
}

CBaseEvent* CData::AddEvent(CMessage& message)
{
    uint32_t id = 0;
    message.Read(id);
    if (!RecordIsWhole<CBaseEvent>(message))
        return nullptr;
    // An event already held is read in place and keeps its address; OnEventAdded is not called for
    // it.
    if (CBaseEvent* held = m_events.Lookup(id)) {
        ReadHeldObject(*m_objects, *held, EVENT_MODIFY, message);
        return held;
    }
    std::unique_ptr<CBaseEvent> event(m_objects->CreateEvent());
    // The callback sees the event before its id is set.
    if (m_callback != nullptr)
        m_callback->OnEventAdded(event.get());
    event->m_id = id;
    CBaseEvent* added = event.release();
    // As with tracks, into the map first and then the read.
    m_events.SetAt(id, added);
    m_objects->ReadAdded(*added, message);
    return added;
}

CBaseRun* CData::AddRun(CMessage& message)
{
    uint32_t id = 0;
    message.Read(id);
    if (!RecordIsWhole<CBaseRun>(message))
        return nullptr;
    if (CBaseRun* held = m_runs.Lookup(id)) {
        ReadHeldObject(*m_objects, *held, RUN_MODIFY, message);
        // Same rule as for the default track: a run that has lost the template flag clears the
        // pointer only if it was the default itself.
        if (held->IsTemplate())
            m_defaultRun = held;
        else if (m_defaultRun == held)
            m_defaultRun = nullptr;
        // The modify message sets the active run itself; the full data set as for a new run.
        if (message.GetType() == DATA_FULL_SET) {
            // A run that is not active leaves the pointer alone unless it named this very run. If
            // run A is active and run B, read after it, is not, A stays the active run.
            if (held->IsActive())
                m_activeRun = held;
            else if (m_activeRun == held)
                m_activeRun = nullptr;
        }
        return held;
    }
    std::unique_ptr<CBaseRun> run(m_objects->CreateRun());
    if (m_callback != nullptr)
        m_callback->OnRunAdded(run.get());
    run->m_id = id;
    CBaseRun* added = run.release();
    m_runs.SetAt(id, added);
    m_objects->ReadAdded(*added, message);
    if (added->IsTemplate())
        m_defaultRun = added;
    // Tested after the read, since the state comes with the data. The pointer is set directly;
    // this function does not call OnActiveRunChanged.
    if (added->IsActive())
        m_activeRun = added;
    else if (m_activeRun == added)
        m_activeRun = nullptr;
    return added;
}

CBaseMerge* CData::AddMerge(CMessage& message)
{
    uint32_t id = 0;
    message.Read(id);
    if (!RecordIsWhole<CBaseMerge>(message))
        return nullptr;
    // A merge already held keeps its address and is updated; the store has no default or active
    // merge to bring up to date.
    if (CBaseMerge* held = m_merges.Lookup(id)) {
        ReadHeldObject(*m_objects, *held, MERGE_MODIFY, message);
        return held;
    }
    std::unique_ptr<CBaseMerge> merge(m_objects->CreateMerge());
    if (m_callback != nullptr)
        m_callback->OnMergeAdded(merge.get());
    merge->m_id = id;
    CBaseMerge* added = merge.release();
    m_merges.SetAt(id, added);
    m_objects->ReadAdded(*added, message);
    return added;
}

CBaseNotification* CData::AddNotification(CMessage& message)
{
    uint32_t id = 0;
    message.Read(id);
    if (!RecordIsWhole<CBaseNotification>(message))
        return nullptr;
    if (CBaseNotification* held = m_notifications.Lookup(id)) {
        ReadHeldObject(*m_objects, *held, NOTIFICATION_MODIFY, message);
        return held;
    }
    // The owner's callback has no operation for notifications, so the object goes straight into
    // the map and reads its data there.
    std::unique_ptr<CBaseNotification> notification(m_objects->CreateNotification());
    notification->m_id = id;
    CBaseNotification* added = notification.release();
    m_notifications.SetAt(id, added);
    m_objects->ReadAdded(*added, message);
    return added;
}

void CData::ReadAddedTrack(CMessage& message)
{
    // AddTrack uses m_objects without testing it, so the test belongs here. The list readers make
    // the same test for themselves, and the four functions below do as this one.
    if (m_objects != nullptr)
        AddTrack(message);
}

void CData::ReadAddedEvent(CMessage& message)
{
    if (m_objects != nullptr)
        AddEvent(message);
}

void CData::ReadAddedRun(CMessage& message)
{
    if (m_objects != nullptr)
        AddRun(message);
}

void CData::ReadAddedMerge(CMessage& message)
{
    if (m_objects != nullptr)
        AddMerge(message);
}

void CData::ReadAddedNotification(CMessage& message)
{
    if (m_objects != nullptr)
        AddNotification(message);
}

namespace {

// The id at the read position, which stays where it was.
template <class TId>
uint32_t PeekId(CMessage& message)
{
    // TId must be as wide as the id in the message: timelines and records use four bytes, sections
    // one. A wrong width would give a wrong id, although the position is restored either way.
    const uint32_t at = message.GetPosition();
    TId id = 0;
    message.Read(id);
    message.SetPosition(at);
    return id;
}

// After a list read whole: what the map holds under an id the list did not name leaves the
// map; settle lets the store drop what points at it, tell then hears of each while it still
// exists, and at the end they are destroyed.
template <class T, class TTell>
void RemoveUnlisted(CObjectMap<uint32_t, T>& map, const std::set<uint32_t>& listed, const std::function<void()>& settle,
                    TTell tell)
{
    // The ids are collected first because removing entries during the walk would disturb the
    // position it depends on. If the map holds 1, 2 and 3 and the list names 1 and 3, ids is just
    // 2. An empty list removes all objects.
    std::vector<uint32_t> ids;
    typename CObjectMap<uint32_t, T>::Position at;
    for (T* each = map.GetFirst(at); each != nullptr; each = map.GetNext(at))
        if (listed.count(each->m_id) == 0)
            ids.push_back(each->m_id);
    std::vector<std::unique_ptr<T>> gone;
    for (uint32_t id : ids) {
        // gone takes the object over before its key leaves the map, so it outlives the removal and
        // is destroyed when this function ends.
        gone.emplace_back(map.Lookup(id));
        map.RemoveKey(id);
    }
    // With nothing removed, neither settle nor tell is called; a caller that needs its pointers
    // looked up again in any case must do that itself, as LoadTracks does.
    if (gone.empty())
        return;
    // Must run before the first tell, so that no observer meets a store that still points at a
    // removed object. It is empty for merges and notifications, which is why it is tested.
    if (settle)
        settle();
    for (const std::unique_ptr<T>& object : gone)
        tell(object.get());
}

}  // namespace

// A list names every object the module holds. Those the store holds already read the list's
// data in place, as their modify message would, so that whoever keeps a pointer to one keeps
// a live object; only what the list no longer names is removed.
void CData::LoadTracks(CMessage& message)
{
    if (m_objects == nullptr)
        return;
    const int ctx1 = ContextLow(message);
    const int ctx2 = ContextHigh(message);
    std::set<uint32_t> listed;
    uint32_t count = 0;
    message.Read(count);
    // Declared outside the loop because it is needed afterwards: a break leaves it below count. If
    // the second of three tracks cannot be read, it stays at 1.
    uint32_t read = 0;
    for (; read < count && !message.IsReadFailed(); ++read) {
        CBaseTrack* track = AddTrack(message);
        if (track == nullptr)
            break;
        listed.insert(track->m_id);
        STrackChildIds children;
        uint32_t n = 0;
        message.Read(n);
        // The count comes from the message and may be larger than what follows; the failure test
        // ends the loop as soon as the data runs out.
        for (uint32_t k = 0; k < n && !message.IsReadFailed(); ++k) {
            // ReadTimeline reads the id itself and does not hand it back, so it is noted
            // beforehand without moving the position. Sections and records are handled alike.
            children.timelines.insert(PeekId<uint32_t>(message));
            m_objects->ReadTimeline(*track, message);
        }
        message.Read(n);
        for (uint32_t k = 0; k < n && !message.IsReadFailed(); ++k) {
            children.sections.insert(PeekId<uint8_t>(message));
            m_objects->ReadSection(*track, message);
        }
        message.Read(n);
        for (uint32_t k = 0; k < n && !message.IsReadFailed(); ++k) {
            children.records.insert(PeekId<uint32_t>(message));
            m_objects->ReadTrackRecord(*track, message);
        }
        // After a broken read the sets are incomplete, and KeepChildren would remove children that
        // the message had merely not reached.
        if (!message.IsReadFailed())
            m_objects->KeepChildren(*track, children, ctx1, ctx2);
    }
    // Both tests are needed: the first catches a break, the second a failure within the last
    // track, where read has still reached count. After an incomplete list the tracks read so far
    // keep their new data and none is removed.
    if (read == count && !message.IsReadFailed()) {
        auto settle = [this] {
            // Removed tracks are still alive here, so reading m_id through the pointer is valid.
            // If the lookup does not return the same pointer, the default track has left the map.
            if (m_defaultTrack != nullptr && m_tracks.Lookup(m_defaultTrack->m_id) != m_defaultTrack)
                m_defaultTrack = nullptr;
            ResolveOwners();
        };
        RemoveUnlisted(m_tracks, listed, settle,
                       [&](CBaseTrack* gone) { CTracksSubject::Notify(3, gone, ctx1, ctx2); });
    }
    // Needed even if nothing was removed: a run or merge whose track was not held before may find
    // it now. If tracks were removed, the settle step has already done this once, ahead of their
    // notifications.
    ResolveOwners();
    // The callback and the closing notification also come after a list that broke off, since part
    // of the tracks may have changed.
    if (m_callback != nullptr)
        m_callback->OnTracksLoaded();
    CTracksSubject::Notify(0, nullptr, ctx1, ctx2);
}

void CData::LoadEvents(CMessage& message)
{
    if (m_objects == nullptr)
        return;
    const int ctx1 = ContextLow(message);
    const int ctx2 = ContextHigh(message);
    std::set<uint32_t> listed;
    uint32_t count = 0;
    message.Read(count);
    uint32_t read = 0;
    for (; read < count && !message.IsReadFailed(); ++read) {
        CBaseEvent* event = AddEvent(message);
        if (event == nullptr)
            break;
        listed.insert(event->m_id);
    }
    // Events bring no children in the list, so one pass over the entries is enough. As with
    // tracks, removal requires a list read to its end; settle makes runs and merges let go of
    // removed events before observers hear of these.
    if (read == count && !message.IsReadFailed())
        RemoveUnlisted(
            m_events, listed, [this] { ResolveOwners(); },
            [&](CBaseEvent* gone) { CEventsSubject::Notify(3, gone, ctx1, ctx2); });
    // Runs and merges may refer to an event that has just arrived, so they look their owners up
    // again in any case.
    ResolveOwners();
    if (m_callback != nullptr)
        m_callback->OnEventsLoaded();
    CEventsSubject::Notify(0, nullptr, ctx1, ctx2);
}

void CData::LoadRuns(CMessage& message)
{
    if (m_objects == nullptr)
        return;
    const int ctx1 = ContextLow(message);
    const int ctx2 = ContextHigh(message);
    std::set<uint32_t> listed;
    uint32_t count = 0;
    message.Read(count);
    uint32_t read = 0;
    for (; read < count && !message.IsReadFailed(); ++read) {
        CBaseRun* run = AddRun(message);
        if (run == nullptr)
            break;
        listed.insert(run->m_id);
        // In a list each run's data is followed by its ranges. They must be read before the next
        // AddRun, which would otherwise take range data for a run id.
        m_objects->ReadRanges(*run, message);
    }
    if (read == count && !message.IsReadFailed()) {
        bool activeGone = false;
        auto settle = [&] {
            // The same test as for the default track: the pointer is kept only if the map still
            // holds this very run under its id.
            if (m_defaultRun != nullptr && m_runs.Lookup(m_defaultRun->m_id) != m_defaultRun)
                m_defaultRun = nullptr;
            if (m_activeRun != nullptr && m_runs.Lookup(m_activeRun->m_id) != m_activeRun) {
                m_activeRun = nullptr;
                // Only noted here, because settle runs before the observers are told and the owner
                // is to hear of it later.
                activeGone = true;
            }
        };
        RemoveUnlisted(m_runs, listed, settle, [&](CBaseRun* gone) { CRunsSubject::Notify(3, gone, ctx1, ctx2); });
        // Called after RemoveUnlisted has returned, so the store is settled, the observers know
        // and the removed runs are destroyed. If the active run is still listed, there is no call.
        if (activeGone && m_callback != nullptr)
            m_callback->OnActiveRunChanged(nullptr);
    }
    if (m_callback != nullptr)
        m_callback->OnRunsLoaded();
    CRunsSubject::Notify(0, nullptr, ctx1, ctx2);
}

void CData::LoadMerges(CMessage& message)
{
    if (m_objects == nullptr)
        return;
    const int ctx1 = ContextLow(message);
    const int ctx2 = ContextHigh(message);
    std::set<uint32_t> listed;
    uint32_t count = 0;
    message.Read(count);
    uint32_t read = 0;
    for (; read < count && !message.IsReadFailed(); ++read) {
        CBaseMerge* merge = AddMerge(message);
        if (merge == nullptr)
            break;
        listed.insert(merge->m_id);
    }
    // No settle step is passed, so the observers are told as soon as the unlisted merges have left
    // the map.
    if (read == count && !message.IsReadFailed())
        RemoveUnlisted(m_merges, listed, nullptr,
                       [&](CBaseMerge* gone) { CMergesSubject::Notify(3, gone, ctx1, ctx2); });
    if (m_callback != nullptr)
        m_callback->OnMergesLoaded();
    CMergesSubject::Notify(0, nullptr, ctx1, ctx2);
}

void CData::ReadNotifications(CMessage& message)
{
    // m_objects is not tested here although AddNotification needs it: ReadFullDataSet, which runs
    // this step, has made the test.
    const int ctx1 = ContextLow(message);
    const int ctx2 = ContextHigh(message);
    std::set<uint32_t> listed;
    uint32_t count = 0;
    message.Read(count);
    uint32_t read = 0;
    for (; read < count && !message.IsReadFailed(); ++read) {
        CBaseNotification* notification = AddNotification(message);
        if (notification == nullptr)
            break;
        listed.insert(notification->m_id);
    }
    // Same rule as for the other lists: what is not named goes only if the list was read to its
    // end.
    if (read == count && !message.IsReadFailed()) {
        RemoveUnlisted(m_notifications, listed, nullptr,
                       [&](CBaseNotification* gone) { CNotificationsSubject::Notify(3, gone, ctx1, ctx2); });
    }
    CNotificationsSubject::Notify(0, nullptr, ctx1, ctx2);
}

void CData::ResolveOwners()
{
    // Needs m_objects; LoadTracks and LoadEvents test it before they get here. Runs and merges are
    // the two kinds that keep an event and a track.
    CObjectMap<uint32_t, CBaseRun>::Position run;
    for (CBaseRun* each = m_runs.GetFirst(run); each != nullptr; each = m_runs.GetNext(run))
        m_objects->ResolveOwners(*each);
    CObjectMap<uint32_t, CBaseMerge>::Position merge;
    for (CBaseMerge* each = m_merges.GetFirst(merge); each != nullptr; each = m_merges.GetNext(merge))
        m_objects->ResolveOwners(*each);
}

void CData::ReadFields(CMessage& message)
{
    // The message holds one counted list for each entry of m_fields, in the same order, with no
    // type number in front.
    for (auto& list : m_fields) {
        uint32_t count = 0;
        message.Read(count);
        if (message.IsReadFailed())
            return;
        // Fields have no id to match them by, so the list is replaced, not updated in place. It is
        // emptied only once its count has been read; if a later field fails, those before it stay
        // and the following lists keep their old content.
        list.RemoveAll();
        for (uint32_t i = 0; i < count; ++i) {
            auto field = std::make_unique<CBaseField>();
            field->Serialize(message, true);
            if (message.IsReadFailed())
                return;
            list.Add(field.release());
        }
    }
}

void CData::ReadTxTranslations(CMessage& message)
{
    uint32_t count = 0;
    message.Read(count);
    for (uint32_t i = 0; i < count; ++i) {
        // Null means that the read failed, so the loop ends at once and does not run through the
        // rest of the count. Translations are updated or added here; none is removed.
        if (ReadTxTranslation(message) == nullptr)
            break;
    }
}

void CData::ReadChampionships(CMessage& message)
{
    uint32_t count = 0;
    message.Read(count);
    for (uint32_t i = 0; i < count; ++i) {
        // As with translations: a failed entry ends the loop, and the entries before it stay in
        // the store.
        if (ReadChampionship(message) == nullptr)
            break;
    }
    CChampionshipsSubject::Notify(0, nullptr, ContextLow(message), ContextHigh(message));
}

void CData::ReadParameters(CMessage& message)
{
    // The data manager writes the whole parameter-set form; its block count
    // ends the message unread.
    m_parameters.ReadPairs(message);
    // One notification for the whole set after the values are in place, and not one for each name.
    CSettingSubject::Notify(0, std::string(), ContextLow(message), ContextHigh(message));
}

void CData::ReadFullDataSet(CMessage& message)
{
    // Tested before the first step, since several steps use m_objects; without it nothing at all
    // is read.
    if (m_objects == nullptr)
        return;
    using Step = void (CData::*)(CMessage&);
    // The order is that of the message: each step starts where the one before stopped, so a step
    // cannot be moved, left out or added on its own. It also brings tracks and events into the
    // store before the runs and merges that refer to them.
    static constexpr Step kSteps[] = {
        &CData::ReadFields,        &CData::LoadTracks,        &CData::LoadEvents,
        &CData::LoadRuns,          &CData::LoadMerges,        &CData::ReadTxTranslations,
        &CData::ReadChampionships, &CData::ReadNotifications, &CData::ReadParameters,
    };
    for (Step step : kSteps) {
        (this->*step)(message);
        // A step that failed leaves the position somewhere inside its data, so the following steps
        // could not read anything meaningful. What was read up to then stays in the store, and
        // OnDataLoaded is not called.
        if (message.IsReadFailed())
            return;
    }
    if (m_callback != nullptr)
        m_callback->OnDataLoaded();
}

}  // namespace ravelo
