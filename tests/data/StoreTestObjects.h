/*
 * Test entities read themselves from messages and report to the store they were built with, while
 * a callback and a set of observers turn what the store tells them into text. An entity added
 * singly notifies its subject with action 1 and a modified one with action 2; during a full data
 * set the entities stay silent. Every line ends up in the one list behind StoreLog, which nothing
 * here empties, so a test that compares sequences has to clear it first. FullDataSetLog supplies
 * the sequence to compare with after a full load. TestDataComm ties the five entity classes to the
 * loader template.
 */
#pragma once
// Small concrete entities for the data store's typed loader, a data callback
// and observers on every subject of a store. All of them write what reaches
// them into one log, in the order it happens, so that a test (or a program
// that prints the log) sees the store's calls and notifications in sequence.
//
// Log lines:
//   callback:<name>[ <argument>]            a CDataCallback operation
//   <kind> <action> <id or -> <lo> <hi>     a subject notification
//   <kind> <id> got <type> ctx <lo> <hi> rest <hex>   a message for one object
//   commit <kind> <id> <ctx1> <ctx2>        an object asked to commit its children

#include <cstdint>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/data/BaseChampionship.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseField.h"
#include "framework/data/BaseMerge.h"
#include "framework/data/BaseNotification.h"
#include "framework/data/BaseRange.h"
#include "framework/data/BaseRun.h"
#include "framework/data/BaseSection.h"
#include "framework/data/BaseTimeline.h"
#include "framework/data/BaseTrack.h"
#include "framework/data/BaseTrackRecord.h"
#include "framework/data/BaseTxTranslation.h"
#include "framework/data/Data.h"
#include "framework/data/DataCallback.h"
#include "framework/data/DataComm.h"
#include "framework/data/DataMessages.h"
#include "framework/kernel/Message.h"

namespace ravelo::test {

// The list is returned by reference, so a caller can clear it as well as read it. Because the
// function is inline, its static is one object shared by every source file that includes this
// header. Appending is not synchronised, so the lines must come from one thread at a time.
inline std::vector<std::string>& StoreLog()
{
    static std::vector<std::string> log;
    return log;
}

inline void Note(const std::string& line) { StoreLog().push_back(line); }

// Ten characters and the terminator fit the buffer. 33 gives 0x00000021, and a signed -1 converts
// to 0xFFFFFFFF.
inline std::string HexId(uint32_t id)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", id);
    return text;
}

inline std::string HexBytes(const uint8_t* data, uint32_t n)
{
    std::string out;
    // Room for two digits and the terminator; the bytes 0x0A 0xFF come out as "0aff", and a length
    // of 0 gives an empty string.
    char byte[4];
    for (uint32_t i = 0; i < n; ++i) {
        std::snprintf(byte, sizeof byte, "%02x", data[i]);
        out += byte;
    }
    return out;
}

// What a message still holds after the reader's position.
inline std::string Rest(const CMessage& message)
{
    // The message is const and its position stays where it is, so the bytes shown here can still
    // be read afterwards.
    return HexBytes(message.GetData() + message.GetPosition(), message.GetRemaining());
}

// Must run before the object's Serialize, which consumes the body; called later, the part after
// "rest" would be missing what was already read. With nothing left unread the line ends in "rest"
// and a blank.
inline std::string Got(const char* kind, uint32_t id, const CMessage& message)
{
    return std::string(kind) + " " + HexId(id) + " got " + std::to_string(message.GetType()) + " ctx " +
           std::to_string(ContextLow(message)) + " " + std::to_string(ContextHigh(message)) + " rest " + Rest(message);
}

inline void NoteCommit(const char* kind, uint32_t id, int ctx1, int ctx2)
{
    Note(std::string("commit ") + kind + " " + HexId(id) + " " + std::to_string(ctx1) + " " + std::to_string(ctx2));
}

// Reads one child (id first, of type TId) into a map of the owner; a failed
// read keeps nothing, an id already held is replaced.
template <class TId, class TChild>
void ReadChild(CObjectMap<uint32_t, TChild>& map, CMessage& message, TId TChild::*idField)
{
    // The width of the id read follows from the member's type TId, so the member passed as idField
    // also decides how many bytes are taken from the message.
    TId id = 0;
    message.Read(id);
    // The unique_ptr owns the child until the read is known to be good; the early return below
    // destroys it and leaves the map as it was.
    auto child = std::make_unique<TChild>();
    child.get()->*idField = id;
    child->Serialize(message, true);
    if (message.IsReadFailed())
        return;
    // Ownership passes to the map here. SetAt hands back the object previously stored under the
    // id, which is deleted; for a new id that is null and the delete does nothing.
    delete map.SetAt(id, child.release());
}

// The children of a map whose ids the set does not hold are destroyed.
template <class T, class TId>
void DropUnlisted(CObjectMap<uint32_t, T>& map, const std::set<uint32_t>& listed, TId T::*idField)
{
    // Ids are collected first and removed in a second pass, so the map is not changed while it is
    // being walked. With children 1, 2 and 3 and a set holding 2, this list becomes 1 and 3; an
    // empty set removes every child.
    std::vector<uint32_t> gone;
    typename CObjectMap<uint32_t, T>::Position at;
    for (T* each = map.GetFirst(at); each != nullptr; each = map.GetNext(at))
        if (listed.count(each->*idField) == 0)
            gone.push_back(each->*idField);
    for (uint32_t id : gone) {
        // The object is deleted while its key still finds it, then the key goes. This relies on
        // each child being stored under the value of its own id field, as ReadChild does.
        delete map.Lookup(id);
        map.RemoveKey(id);
    }
}

// A track that owns timelines, sections and track records in maps by id. Changes to these children
// write no log line and send no notification from here; only adding or modifying the track itself
// does.
class TestTrack : public CBaseTrack {
public:
    // The module argument is ignored. The store pointer is not owned, so the store must outlive
    // the track.
    TestTrack(CBaseModule*, CData* data) : m_data(data) {}
    // Returns whether the track announced itself. In a full data set it returns false without
    // notifying, which is why FullDataSetLog has a single "tracks 0 -" line and none per track.
    bool ReadAdded(CMessage& message)
    {
        Serialize(message, true);
        if (message.GetType() == DATA_FULL_SET)
            return false;
        // The qualified name selects the track subject among the several subject bases of CData.
        // The notification follows Serialize, so observers see the track's new contents.
        m_data->CTracksSubject::Notify(1, this, ContextLow(message), ContextHigh(message));
        return true;
    }
    void ReadTimeline(CMessage& message) { ReadChild(m_timelinesById, message, &CBaseTimeline::m_id); }
    void ReadSection(CMessage& message)
    {
        // The id is read as a single byte and then stored in m_uniqueId, where ReadChild would
        // read a value of the member's own type. Section ids from messages therefore lie in 0 to
        // 255.
        uint8_t id = 0;
        message.Read(id);
        auto section = std::make_unique<CBaseSection>();
        section->m_uniqueId = id;
        section->Serialize(message, true);
        if (!message.IsReadFailed())
            delete m_sectionsById.SetAt(id, section.release());
    }
    void ReadTrackRecord(CMessage& message) { ReadChild(m_trackRecordsById, message, &CBaseTrackRecord::m_id); }
    // The sets name the children that stay, so an empty set clears the map it belongs to. The two
    // context values are ignored.
    void KeepChildren(const STrackChildIds& listed, int, int)
    {
        DropUnlisted(m_timelinesById, listed.timelines, &CBaseTimeline::m_id);
        DropUnlisted(m_sectionsById, listed.sections, &CBaseSection::m_uniqueId);
        DropUnlisted(m_trackRecordsById, listed.records, &CBaseTrackRecord::m_id);
    }
    // Each message is logged, but only TRACK_MODIFY changes the track and notifies. The log line
    // comes first, while the body is still unread, and so precedes the observers' line.
    void HandleMessage(CMessage& message)
    {
        Note(Got("track", m_id, message));
        if (message.GetType() == TRACK_MODIFY) {
            Serialize(message, true);
            m_data->CTracksSubject::Notify(2, this, ContextLow(message), ContextHigh(message));
        }
    }
    // Only records the request; the children are neither sent nor changed.
    void Commit(int ctx1, int ctx2) { NoteCommit("track", m_id, ctx1, ctx2); }

private:
    CData* m_data;
};

// An event follows the same pattern as TestTrack through the events subject, but has no child
// readers.
class TestEvent : public CBaseEvent {
public:
    TestEvent(CBaseModule*, CData* data) : m_data(data) {}
    bool ReadAdded(CMessage& message)
    {
        Serialize(message, true);
        if (message.GetType() == DATA_FULL_SET)
            return false;
        m_data->CEventsSubject::Notify(1, this, ContextLow(message), ContextHigh(message));
        return true;
    }
    void HandleMessage(CMessage& message)
    {
        Note(Got("event", m_id, message));
        if (message.GetType() == EVENT_MODIFY) {
            Serialize(message, true);
            m_data->CEventsSubject::Notify(2, this, ContextLow(message), ContextHigh(message));
        }
    }
    void Commit(int ctx1, int ctx2) { NoteCommit("event", m_id, ctx1, ctx2); }

private:
    CData* m_data;
};

// A run adds two things to the pattern of the other entities: it replaces its list of ranges from
// a buffer, and it becomes the store's active run when modified.
class TestRun : public CBaseRun {
public:
    TestRun(CBaseModule*, CData* data) : m_data(data) {}
    bool ReadAdded(CMessage& message)
    {
        Serialize(message, true);
        if (message.GetType() == DATA_FULL_SET)
            return false;
        m_data->CRunsSubject::Notify(1, this, ContextLow(message), ContextHigh(message));
        return true;
    }
    void ReadRanges(CTTBuffer& buffer)
    {
        // The old ranges go before anything is read, so the new list replaces them rather than
        // extending them, even when the read then fails.
        DeleteRanges();
        uint32_t count = 0;
        buffer.Read(count);
        // The failure check ends the loop early whatever the count claims. With a count of 3 and a
        // second range cut short, the first is kept, the second is destroyed by its unique_ptr and
        // the third is not tried.
        for (uint32_t i = 0; i < count && !buffer.IsReadFailed(); ++i) {
            auto range = std::make_unique<CBaseRange>();
            range->Serialize(buffer, true);
            if (!buffer.IsReadFailed())
                AddRange(range.release());
        }
    }
    // Empty, so calling it leaves no trace in the log.
    void ResolveOwners() {}
    void HandleMessage(CMessage& message)
    {
        Note(Got("run", m_id, message));
        if (message.GetType() == RUN_MODIFY) {
            Serialize(message, true);
            // Done after reading and before notifying, so observers that receive action 2 already
            // find this run active with its new contents.
            m_data->SetActiveRun(this);
            m_data->CRunsSubject::Notify(2, this, ContextLow(message), ContextHigh(message));
        }
    }
    void Commit(int ctx1, int ctx2) { NoteCommit("run", m_id, ctx1, ctx2); }

private:
    CData* m_data;
};

// A merge follows TestRun's pattern without ranges and without touching the store's active run.
class TestMerge : public CBaseMerge {
public:
    TestMerge(CBaseModule*, CData* data) : m_data(data) {}
    bool ReadAdded(CMessage& message)
    {
        Serialize(message, true);
        if (message.GetType() == DATA_FULL_SET)
            return false;
        m_data->CMergesSubject::Notify(1, this, ContextLow(message), ContextHigh(message));
        return true;
    }
    void ResolveOwners() {}
    void HandleMessage(CMessage& message)
    {
        Note(Got("merge", m_id, message));
        if (message.GetType() == MERGE_MODIFY) {
            Serialize(message, true);
            m_data->CMergesSubject::Notify(2, this, ContextLow(message), ContextHigh(message));
        }
    }
    void Commit(int ctx1, int ctx2) { NoteCommit("merge", m_id, ctx1, ctx2); }

private:
    CData* m_data;
};

// Unlike the other entities, this one has no HandleMessage or Commit; changes arrive through
// ReadModified.
class TestNotification : public CBaseNotification {
public:
    TestNotification(CBaseModule*, CData* data) : m_data(data) {}
    bool ReadAdded(CMessage& message)
    {
        Serialize(message, true);
        if (message.GetType() == DATA_FULL_SET)
            return false;
        m_data->CNotificationsSubject::Notify(1, this, ContextLow(message), ContextHigh(message));
        return true;
    }
    // Applies the message without looking at its type, so the caller must pass only modifications.
    // The line is logged before Serialize uses up the body.
    void ReadModified(CMessage& message)
    {
        Note(Got("notification", m_id, message));
        Serialize(message, true);
        m_data->CNotificationsSubject::Notify(2, this, ContextLow(message), ContextHigh(message));
    }

private:
    CData* m_data;
};

using TestDataComm = CDataComm<TestTrack, TestEvent, TestRun, TestMerge, TestNotification>;

// Ids are logged as they stand at the moment of the call, so an object announced before its id is
// read shows the value it was constructed with.
class LoggingCallback : public CDataCallback {
public:
    void OnSubscriptionRefused() override { Note("callback:OnSubscriptionRefused"); }
    void OnSubscribed() override { Note("callback:OnSubscribed"); }
    void OnDataReset() override { Note("callback:OnDataReset"); }
    void OnDataLoaded() override { Note("callback:OnDataLoaded"); }
    // The track's id is already set here.
    void OnTrackAdded(CBaseTrack* track) override { Note("callback:OnTrackAdded " + HexId(track->m_id)); }
    void OnTracksLoaded() override { Note("callback:OnTracksLoaded"); }
    // Events, runs and merges arrive before their ids are read.
    void OnEventAdded(CBaseEvent* event) override { Note("callback:OnEventAdded " + HexId(event->m_id)); }
    void OnEventsLoaded() override { Note("callback:OnEventsLoaded"); }
    void OnRunAdded(CBaseRun* run) override { Note("callback:OnRunAdded " + HexId(run->m_id)); }
    void OnRunsLoaded() override { Note("callback:OnRunsLoaded"); }
    // The run may be null, which is logged as "null"; the other run and merge callbacks here need
    // a real object.
    void OnActiveRunChanged(CBaseRun* run) override
    {
        Note("callback:OnActiveRunChanged " + (run ? HexId(run->m_id) : std::string("null")));
    }
    void OnRunPassingsCleared(CBaseRun* run) override { Note("callback:OnRunPassingsCleared " + HexId(run->m_id)); }
    void OnMergeAdded(CBaseMerge* merge) override { Note("callback:OnMergeAdded " + HexId(merge->m_id)); }
    void OnMergesLoaded() override { Note("callback:OnMergesLoaded"); }
    void OnFieldAdded(unsigned type, CBaseField* field) override
    {
        Note("callback:OnFieldAdded " + std::to_string(type) + " " + field->m_firstText);
    }
    void OnFieldModified(unsigned type, CBaseField* field) override
    {
        Note("callback:OnFieldModified " + std::to_string(type) + " " + field->m_firstText);
    }
    // A null field is accepted here, unlike in the added and modified callbacks.
    void OnFieldDeleted(unsigned type, CBaseField* field) override
    {
        Note("callback:OnFieldDeleted " + std::to_string(type) + " " + (field ? field->m_firstText : "null"));
    }
    void OnDataMessage8() override { Note("callback:OnDataMessage8"); }
    void OnBackupCreated() override { Note("callback:OnBackupCreated"); }
    void OnBackupValidated(unsigned result) override { Note("callback:OnBackupValidated " + std::to_string(result)); }
    void OnRunFileImported(unsigned eventId) override { Note("callback:OnRunFileImported " + HexId(eventId)); }
    // The xml is appended unchanged and stays within one log entry even if it contains line
    // breaks.
    void OnRunFileExported(unsigned eventId, const std::string& xml) override
    {
        Note("callback:OnRunFileExported " + HexId(eventId) + " " + xml);
    }
};

// One observer on every subject of a store; attached for as long as it lives.
class StoreObservers : public CTracksObserver,
                       public CEventsObserver,
                       public CRunsObserver,
                       public CMergesObserver,
                       public CPassingsObserver,
                       public CTxTranslationsObserver,
                       public CChampionshipsObserver,
                       public CNotificationsObserver,
                       public CSettingObserver {
public:
    explicit StoreObservers(CData& data)
    {
        // The object has nine observer bases, so each cast names the one to be linked to its
        // subject in the store.
        LinkObserver(static_cast<CTracksObserver*>(this), &data);
        LinkObserver(static_cast<CEventsObserver*>(this), &data);
        LinkObserver(static_cast<CRunsObserver*>(this), &data);
        LinkObserver(static_cast<CMergesObserver*>(this), &data);
        LinkObserver(static_cast<CPassingsObserver*>(this), &data);
        LinkObserver(static_cast<CTxTranslationsObserver*>(this), &data);
        LinkObserver(static_cast<CChampionshipsObserver*>(this), &data);
        LinkObserver(static_cast<CSettingObserver*>(this), &data);
        // Notifications are attached through the subject's own AddObserver; the cast picks that
        // base of the store, and the pointer converts to its observer type.
        static_cast<CNotificationsSubject&>(data).AddObserver(this);
    }
    ~StoreObservers() override = default;

    // The type of the second parameter decides which overload a subject reaches. A null object is
    // written as "-", as in the action 0 lines that follow a full load.
    void Update(int action, CBaseTrack* track, int lo, int hi) override
    {
        Line("tracks", action, track ? HexId(track->m_id) : "-", lo, hi);
    }
    void Update(int action, CBaseEvent* event, int lo, int hi) override
    {
        Line("events", action, event ? HexId(event->m_id) : "-", lo, hi);
    }
    void Update(int action, CBaseRun* run, int lo, int hi) override
    {
        Line("runs", action, run ? HexId(run->m_id) : "-", lo, hi);
    }
    void Update(int action, CBaseMerge* merge, int lo, int hi) override
    {
        Line("merges", action, merge ? HexId(merge->m_id) : "-", lo, hi);
    }
    // A vector has no id of its own, so its element count is logged; an empty vector gives 0, a
    // null one "-".
    void Update(int action, CObjectVector<CBasePassing>* passings, int lo, int hi) override
    {
        Line("passings", action, passings ? std::to_string(passings->GetCount()) : "-", lo, hi);
    }
    void Update(int action, CBaseTxTranslation* translation, int lo, int hi) override
    {
        // The text belongs to the non-null branch, so a null translation leaves just "-".
        Line("translations", action, translation ? HexId(translation->m_id) + " " + translation->m_text : "-", lo, hi);
    }
    void Update(int action, CBaseChampionship* championship, int lo, int hi) override
    {
        Line("championships", action, championship ? HexId(championship->m_id) : "-", lo, hi);
    }
    void Update(int action, CBaseNotification* notification, int lo, int hi) override
    {
        Line("notifications", action, notification ? HexId(notification->m_id) : "-", lo, hi);
    }
    // The quotes keep an empty key visible, as in the "settings 0 ''" line of FullDataSetLog.
    void Update(int action, const std::string& key, int lo, int hi) override
    {
        Line("settings", action, "'" + key + "'", lo, hi);
    }

private:
    // Gives the subjects one common format: kind tracks, action 1, id 0x00000021 and context 5 and
    // 7 become "tracks 1 0x00000021 5 7".
    static void Line(const char* kind, int action, const std::string& what, int lo, int hi)
    {
        Note(std::string(kind) + " " + std::to_string(action) + " " + what + " " + std::to_string(lo) + " " +
             std::to_string(hi));
    }
};

// The log of a store that reads the golden full data set (dataset.bin) with
// the given context: callbacks and notifications in their order.
inline std::vector<std::string> FullDataSetLog(int lo, int hi)
{
    // Starts with a blank so it can be appended directly: 3 and 4 give "tracks 0 - 3 4". Callback
    // lines go without it, since callbacks receive no context.
    const std::string ctx = " " + std::to_string(lo) + " " + std::to_string(hi);
    // For tracks, events, runs and merges, each object's callback comes first, then the loaded
    // callback, then one notification without an object. Championships, notifications and settings
    // appear only as notifications, and OnDataLoaded closes the sequence. The ids 0x00000000 and
    // 0xFFFFFFFF are what the fields hold before reading, so a changed initial value in those base
    // classes changes this list too.
    return {
        // Tracks have their ids when announced; events, runs and merges not yet.
        "callback:OnTrackAdded 0x00000021",
        "callback:OnTrackAdded 0x00000022",
        "callback:OnTracksLoaded",
        "tracks 0 -" + ctx,
        "callback:OnEventAdded 0x00000000",
        "callback:OnEventAdded 0x00000000",
        "callback:OnEventAdded 0x00000000",
        "callback:OnEventsLoaded",
        "events 0 -" + ctx,
        "callback:OnRunAdded 0xFFFFFFFF",
        "callback:OnRunAdded 0xFFFFFFFF",
        "callback:OnRunsLoaded",
        "runs 0 -" + ctx,
        "callback:OnMergeAdded 0xFFFFFFFF",
        "callback:OnMergesLoaded",
        "merges 0 -" + ctx,
        // Translations are read without a word.
        "championships 0 -" + ctx,
        "notifications 0 -" + ctx,
        "settings 0 ''" + ctx,
        "callback:OnDataLoaded",
    };
}

}  // namespace ravelo::test
