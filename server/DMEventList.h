#pragma once

#include <cstdint>
#include <string>

#include "framework/kernel/ObjectMap.h"
#include "server/DMListFile.h"

namespace ravelo {

class CDataManager;
class CDMEvent;
class CDMFieldList;
class CMessage;
class CTTBuffer;

// The data manager's events and groups (events with a parent), stored in "Events.data", and the
// competitor database, the event 0x80000000 "Competitor Database", which holds the competitors
// kept between events (several of them may hold one transponder; every other event keeps its
// transponders unique). At most one event is active after any event message. A deleted event
// stays in the list and the full data set, and is left out of the file.
//
// Older files are converted: "EventSetup.dat" is read instead of "Events.data", and the
// competitor database is taken over from "Competitors.data" (or the older "CompetitorSetup.dat":
// u32 version, one event record, u32 count and the competitor records). Each is deleted only once
// what it held is stored: "Events.data" written and, for the competitor database, its value in
// the object store committed.
//
// Used only on the data manager's thread.
class CDMEventList {
public:
    static constexpr uint32_t kDatabaseId = 0x80000000;
    static constexpr const char* kDatabaseName = "Competitor Database";
    static constexpr uint32_t kFirstId = 0x80000001;

    explicit CDMEventList(CDataManager& manager);
    ~CDMEventList();
    CDMEventList(const CDMEventList&) = delete;
    CDMEventList& operator=(const CDMEventList&) = delete;

    // 49 add, 50 modify, 51 and 52 (subscriptions) and 98 to 100 (competitors) of one event; the
    // reply or null.
    CMessage* OnMessage(CMessage& request);
    // A field of kind 1 was added (every event appends an empty value) or deleted at an index.
    void OnFieldAdded();
    void OnFieldDeleted(int index);
    // A general field was added or deleted: the competitors of every loaded event follow.
    void AddFieldValue(const std::string& text);
    void RemoveFieldValue(int index);
    // Every stored record in memory before a general field goes (CDMStoredObject::LoadForChange).
    void LoadForFieldChange();

    // u32 count (deleted events and the competitor database included), each buffer form.
    void WriteAll(CTTBuffer& buffer) const;
    void Load();
    // Every event saves its stored value first (only when modified with onlyIfModified).
    void Save(bool onlyIfModified);
    // Keeps the next id in the object store (see CDMListFile::KeepNextId).
    void KeepNextId();
    // After the object store committed what Save wrote: an older file whose data are now stored
    // is deleted.
    void FinishConversions();
    void Clear();

    // Takes the event; one held under its id is deleted.
    void AddEvent(CDMEvent* event);
    // A new event (unique transponders) under the next id, broadcast as 49.
    CDMEvent* NewEvent(uint32_t parentId, const std::string& name);
    CDMEvent* FindEventByName(uint32_t parentId, const std::string& name) const;
    CDMEvent* Find(uint32_t id) const { return m_events.Lookup(id); }
    CDMEvent* GetDatabase() const { return Find(kDatabaseId); }
    // Flags the event and, recursively, its sub-events deleted (each of those broadcast as 50;
    // the event itself only with notify), then its runs and merges.
    void DeleteEvent(uint32_t id, bool notify);
    // Every event of the track, with notification.
    void DeleteTrackEvents(uint32_t trackId);
    // Every other active event loses its flag and is broadcast as 50.
    void SetActive(CDMEvent& event);
    // The event and all its parents exist and are not deleted, up to a root event.
    bool IsChainSound(uint32_t id) const;
    // Deletes an event whose parent chain reaches no top-level event, logged; the caller
    // broadcasts it.
    void MarkOrphan(CDMEvent& event);
    // Flags deleted, without a message, every event whose parent chain is not sound.
    void MarkOrphans();
    void RemoveClient(uint16_t moduleId, uint32_t kernelId, int64_t computerId);

    int GetCount() const { return m_events.GetCount(); }
    uint32_t GetNextId() const { return m_nextId; }
    bool IsModified() const { return m_modified; }
    // The walk of the lists in id order.
    CDMEvent* GetFirst(CObjectMap<uint32_t, CDMEvent>::Position& at) const { return m_events.GetFirst(at); }
    CDMEvent* GetNext(CObjectMap<uint32_t, CDMEvent>::Position& at) const { return m_events.GetNext(at); }

private:
    CMessage* OnAddEvent(CMessage& request);
    CMessage* OnModifyEvent(CMessage& request);
    CDMEvent* MakeEvent(bool uniqueTransponders);
    CDMEvent* MakeDatabase();
    void LoadCompetitorDatabase();
    // The competitor database that "EventSetup.dat" below 2.2 holds after its events, read into
    // the competitor database event (stored at the next save); false when cut short.
    bool ReadOldCompetitorDatabase(CTTBuffer& buffer, uint32_t version);
    CDMFieldList& EventFields();

    CDataManager& m_manager;
    uint32_t m_nextId = kFirstId;
    bool m_modified = false;
    CObjectMap<uint32_t, CDMEvent> m_events;  // owning
    CDMListFile m_file;
    CDMListFile m_databaseFile;
    // A competitor file taken over: deleted once "Events.data" is written and the database's
    // value stored.
    std::string m_takenOverPath;
    std::string m_takenOverCategory;
    std::string m_takenOverText;
    bool m_writtenSinceTakeOver = false;
};

}  // namespace ravelo
