#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework/kernel/ObjectMap.h"
#include "server/DMListFile.h"

namespace ravelo {

class CDataManager;
class CDMFieldList;
class CDMRun;
class CMessage;
class CTTBuffer;

// The data manager's runs, stored in "Runs.data", with the template of new runs ("Def@ult Run
// Properties", no event) and the current run: the one started run, which opened a passing range
// at the passing count and is offered every new passing. Run ids carry bit 30. A deleted run
// stays in the list and the full data set, and is left out of the file.
//
// After a load and after 65 and 66 module 3 of this process hears with message 24 whether
// passings go on without a started run (1: no current run, or the current one was started).
//
// Used only on the data manager's thread.
class CDMRunList {
public:
    static constexpr uint32_t kFirstId = 0x40000000;
    static constexpr uint16_t kRunStateMessage = 24;
    static constexpr uint32_t kFlagStartedOnce = 0x200;
    static constexpr uint32_t kFlagResultsKept = 0x800;

    // runFields: the run-level custom fields; competitorFields: the general field list.
    CDMRunList(CDataManager& manager, CDMFieldList& runFields, const CDMFieldList* competitorFields);
    ~CDMRunList();
    CDMRunList(const CDMRunList&) = delete;
    CDMRunList& operator=(const CDMRunList&) = delete;

    // 65, 66, and 67 to 74, 98 to 100, 112, 115 of one run; the reply or null.
    CMessage* OnMessage(CMessage& request);
    void Load();
    void Save(bool onlyIfModified);
    // Keeps the next id in the object store (see CDMListFile::KeepNextId).
    void KeepNextId();
    void Clear();

    // Takes the run; one held under its id is deleted.
    void AddRun(CDMRun* run);
    void CreateDefaultRun();
    CDMRun* Find(uint32_t id) const { return m_runs.Lookup(id); }
    // A new run of the event with the template's settings, the name, the next id and the current
    // time; any stored value of that id is removed; broadcast as 65.
    CDMRun* NewRun(uint32_t eventId, const std::string& name);
    // The first run in id order that is not deleted, of the event, with exactly that name.
    CDMRun* FindRunByName(uint32_t eventId, const std::string& name) const;
    CDMRun* GetFirst(CObjectMap<uint32_t, CDMRun>::Position& at) const { return m_runs.GetFirst(at); }
    CDMRun* GetNext(CObjectMap<uint32_t, CDMRun>::Position& at) const { return m_runs.GetNext(at); }
    CDMRun* GetCurrentRun() const { return m_current; }
    CDMRun* GetTemplate() const { return m_template; }
    void FindRunsWithPassing(uint32_t passingId, std::vector<CDMRun*>& runs) const;
    int GetCount() const { return m_runs.GetCount(); }
    uint32_t GetNextId() const { return m_nextId; }
    bool IsModified() const { return m_modified; }
    // A run's ranges changed outside a runs-list message: written at the next save.
    void MarkModified() { m_modified = true; }

    // u32 count (deleted runs included), each buffer form and its ranges.
    void WriteAll(CTTBuffer& buffer) const;
    void SendRunState();
    // Every run of the event but the template is flagged deleted and broadcast as 66.
    void DeleteEventRuns(uint32_t eventId);
    // Flags deleted, without a message, every run of an event whose chain is not sound.
    void MarkOrphans(const std::function<bool(uint32_t eventId)>& sound);
    void RemoveClient(uint16_t moduleId, uint32_t kernelId, int64_t computerId);
    // A run field was added (deletedIndex -1) or deleted: every run's values follow.
    void OnRunFieldChanged(int deletedIndex);
    // A general field: the competitors of every loaded run follow.
    void AddFieldValue(const std::string& text);
    void RemoveFieldValue(int index);
    // Every stored record in memory before a general field goes (CDMStoredObject::LoadForChange).
    void LoadForFieldChange();
    // Each run whose event or track may have changed looks them up again.
    void ResolveAll();

private:
    CMessage* OnAddRun(CMessage& request);
    CMessage* OnModifyRun(CMessage& request);
    // The started run stops: its open range is closed at the last stored passing.
    void Stop(CDMRun& run);
    void Start(CDMRun& run);
    // A current run that changes while the server runs tells module 3 the active event setting.
    void SetCurrent(CDMRun* run);
    // Of an event whose parent chain reaches no top-level event (the template never is).
    bool IsOrphan(const CDMRun& run) const;
    // Takes back the event and the start a client gave the template (logged).
    void KeepTemplate(CDMRun& run);
    void LogRun(const char* category, const char* format, const CDMRun& run, const char* state, uint8_t priority);
    std::string EventName(const CDMRun& run) const;
    CDMRun* NewRun();

    CDataManager& m_manager;
    CDMFieldList& m_runFields;
    const CDMFieldList* m_competitorFields;
    uint32_t m_nextId = kFirstId;
    bool m_modified = false;
    CObjectMap<uint32_t, CDMRun> m_runs;  // owning
    CDMRun* m_template = nullptr;         // one of m_runs
    CDMRun* m_current = nullptr;          // one of m_runs
    CDMListFile m_file;
};

}  // namespace ravelo
