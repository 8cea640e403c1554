#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "framework/kernel/ObjectMap.h"
#include "server/DMListFile.h"

namespace ravelo {

class CDataManager;
class CDMMerge;
class CMessage;
class CTTBuffer;

// The data manager's merges, stored in "Merges.data", with the one live merge (a merge whose
// live value is not 0), whose rows the timer clears every 5 s so that the result manager builds
// them anew. Merge ids carry bit 29. A deleted merge stays in the list and the full data set,
// and is left out of the file.
//
// Used only on the data manager's thread.
class CDMMergeList {
public:
    static constexpr uint32_t kFirstId = 0x20000000;
    static constexpr uint8_t kFlagLiveCleared = 0x02;
    static constexpr uint8_t kFlagHasResults = 0x04;

    explicit CDMMergeList(CDataManager& manager);
    ~CDMMergeList();
    CDMMergeList(const CDMMergeList&) = delete;
    CDMMergeList& operator=(const CDMMergeList&) = delete;

    // 81 add, 82 modify, 83 to 87 and 70 to 72 of one merge; the reply or null.
    CMessage* OnMessage(CMessage& request);
    // The timer's step: the live merge's rows are cleared and it is broadcast as 82.
    void OnTimer();
    // A general field was added or deleted: the rows of every loaded merge follow.
    void AddFieldValue(const std::string& text);
    void RemoveFieldValue(int index);
    // Every stored record in memory before a general field goes (CDMStoredObject::LoadForChange).
    void LoadForFieldChange();
    // Every merge of the event is flagged deleted and broadcast as 82.
    void DeleteEventMerges(uint32_t eventId);
    // Deletes a merge whose event's parent chain reaches no top-level event, logged.
    void MarkOrphan(CDMMerge& merge);
    // Flags deleted, without a message, every merge whose event is not kept (sound is the
    // event list's chain check).
    void MarkOrphans(const std::function<bool(uint32_t eventId)>& sound);
    void RemoveClient(uint16_t moduleId, uint32_t kernelId, int64_t computerId);

    // u32 count (deleted merges included), each buffer form.
    void WriteAll(CTTBuffer& buffer) const;
    void Load();
    void Save(bool onlyIfModified);
    // Keeps the next id in the object store (see CDMListFile::KeepNextId).
    void KeepNextId();
    void Clear();

    // Takes the merge; one held under its id is deleted.
    void AddMerge(CDMMerge* merge);
    CDMMerge* Find(uint32_t id) const { return m_merges.Lookup(id); }
    CDMMerge* GetLiveMerge() const { return m_live; }
    int GetCount() const { return m_merges.GetCount(); }
    uint32_t GetNextId() const { return m_nextId; }
    bool IsModified() const { return m_modified; }

private:
    CMessage* OnAddMerge(CMessage& request);
    CMessage* OnModifyMerge(CMessage& request);

    CDataManager& m_manager;
    uint32_t m_nextId = kFirstId;
    bool m_modified = false;
    CObjectMap<uint32_t, CDMMerge> m_merges;  // owning
    CDMMerge* m_live = nullptr;               // one of m_merges
    CDMListFile m_file;
};

}  // namespace ravelo
