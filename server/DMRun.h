#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/data/BaseRun.h"
#include "framework/kernel/IdOrderedList.h"
#include "server/DMPassing.h"
#include "server/DMStoredObject.h"

namespace ravelo {

class CClientList;
class CDataManager;
class CDMAnnouncementContainer;
class CDMCompetitor;
class CDMCompetitorContainer;
class CDMEvent;
class CDMFieldList;
class CDMTrack;
class CMessage;
class CPenalty;
class CTTBuffer;

// The data manager's run. Its settings and passing ranges live in "Runs.data"; its competitors
// and announcements live in the object store under "run%X" and are in memory while clients
// follow the run (73/74) or its passings (112/115). While some client follows its passings the
// run holds them (read from the passing file by its ranges) and, as the current run, takes the
// new ones: it gives each a timeline, a competitor (adding one from its group chain when
// needed) and a driver.
//
// Record of "Runs.data": the buffer form from the id through the parameter set, u32 n + n
// range records, u32 n + n excluded timeline ids.
//
// Used only on the data manager's thread.
class CDMRun : public CBaseRun, public CDMStoredObject {
public:
    // The first version whose record this reader knows; older ones have layouts of their own.
    static constexpr uint32_t kFirstRecordVersion = 0x050D0000;
    static constexpr uint8_t kNoDriver = 255;

    // fields: the competitor field list (not owned; may be null).
    CDMRun(CDataManager& manager, const CDMFieldList* fields);
    ~CDMRun() override;

    using CBaseRun::GetId;

    // The template's settings and a copy of each of its ranges; not its parameter set.
    void CopyFrom(const CDMRun& other);
    // False for a record that runs past the end or a version this reader does not know. The
    // owner bits are set, the values fitted to runFields (when given), event and track resolved.
    bool Read(CTTBuffer& buffer, uint32_t version, const CDMFieldList* runFields);
    // The layouts below kFirstRecordVersion: old units, codings and ids converted; up to 3.2 the
    // competitors and announcements of the record are taken over as the run's children, to be
    // stored at the next save, and the qualification comes from the parameters.
    bool ReadOldRecord(CTTBuffer& buffer, uint32_t version, const CDMFieldList* runFields);
    // The texts of a record below 5.0.0 become UTF-8 (logged), and the competitors and
    // announcements stored under the run are read and written back at once in the current form.
    void ConvertToUtf8(uint32_t version);
    void Write(CTTBuffer& buffer) const;
    // u32 count and each range's buffer form.
    void WriteRanges(CTTBuffer& buffer) const;
    // The id, with its owner bit, also as the key of the stored value.
    void SetId(uint32_t id);
    void ResolveEventAndTrack();
    // Broadcasts 66 with the run's buffer form.
    void SendRunModified();

    // 67 to 74, 98 to 100, 112 and 115, the read position after the run id; the reply or null.
    CMessage* OnMessage(CMessage& message);
    // A departed module: its object and passing subscriptions go.
    void ForgetClient(uint16_t moduleId, uint32_t kernelId, int64_t computerId);

    // --- Ranges ---
    void OpenRange(uint32_t first);
    void CloseRange(uint32_t last);
    // A new range of records first to last (kOpen: open), told to every client (67).
    void AddNewRange(uint32_t first, uint32_t last);
    // Records first to next - 1 belong to no run: the open range ends before them and goes on
    // from next.
    void StepOverRecords(uint32_t first, uint32_t next);
    void ClearRanges(bool tellClients);
    void ClearPassings();

    // --- Passings ---
    // Takes a copy of a newly stored passing when clients follow the run's passings; the passing
    // then carries the run's timeline, competitor, driver and calculated bits. False otherwise.
    bool AddPassing(CDMPassing& passing);
    // The run's copy of a changed passing follows it.
    void ModifyPassing(CDMPassing& passing);
    // The run's competitor with the transponder number, or with allowAdding a copy of the one
    // its group chain holds (not the root event's); null otherwise.
    CDMCompetitor* FindOrAddCompetitor(uint32_t number, bool allowAdding);
    // Whether a passing is stored under the transponder usage mode: not in mode 1 when a decoder
    // passing's transponder is not the competitor's main one.
    static bool PassesTransponderUsage(int32_t mode, const CBasePassing& passing, uint32_t mainTransponder);
    // Every held passing names the competitor that holds its transponder now; 114 with those
    // that changed.
    void ReassignPassings();

    bool HasPassingClients() const { return m_passingClients != nullptr; }
    bool ArePassingsLoaded() const { return m_passingsLoaded; }
    int GetHeldPassingCount() const { return m_passings.GetCount(); }
    CDMPassing* GetHeldPassing(uint32_t id) const { return m_passings.Lookup(id); }
    // Null while not loaded.
    CDMCompetitorContainer* GetCompetitors() const;
    CDMAnnouncementContainer* GetAnnouncements() const;
    // Looked up anew at each call: events and tracks may be replaced by a load.
    CDMEvent* GetDMEvent() const;
    CDMTrack* GetDMTrack() const;

protected:
    void CreateChildren() override;
    void DeleteChildren() override;
    bool ReadChildren(CTTBuffer& value, uint32_t version) override;
    void WriteChildren(CTTBuffer& value) const override;

private:
    // The parts of the older layouts (DMRunOldRecord.cpp).
    void ReadLayoutHead(CTTBuffer& buffer, uint32_t& id, bool skipAfterId, bool wideFlags, bool finishMethod);
    void ReadTwoHead(CTTBuffer& buffer, uint32_t version, uint32_t& id);
    void ReadOneHead(CTTBuffer& buffer, uint32_t version, uint32_t& id);
    void ReadOldRanges(CTTBuffer& buffer, uint32_t version, bool skipAfterEach);
    void ApplyPenalty(const CPenalty& penalty);
    void QualificationFromParameters();

    CMessage* OnSubscribe(CMessage& message);
    CMessage* OnSubscribePassings(CMessage& message);
    void UnsubscribePassings(uint16_t moduleId, uint32_t kernelId, int64_t computerId);
    void OnAddRange(CMessage& message);
    void OnModifyRange(CMessage& message);
    void OnDeleteRange(CMessage& message);
    // 68 with the last range (there is one).
    void SendLastRangeModified();
    // Broadcasts a change of the ranges and marks the runs list for saving.
    void BroadcastRangeChange(const CMessage& broadcast);
    // The first active timeline of the course (or of the pit) that the run does not exclude.
    uint32_t FirstActiveTimeline(bool pit) const;
    // The run's timeline, competitor and calculated bits of a photocell or manual passing.
    void AssignOtherKind(CDMPassing& passing);
    void AssignKind3(CDMPassing& passing);
    // Takes the passing; false (the passing deleted) when it has no timeline the run can use.
    bool InsertPassing(CDMPassing* passing, bool allowAdding);
    // The driver by the passing's transponder and the competitor's drivers; true when it changed.
    static bool SetPassingDriver(CDMPassing& passing, const CDMCompetitor& competitor);

    CDataManager& m_manager;
    const CDMFieldList* m_fields;
    std::unique_ptr<CClientList> m_passingClients;
    CIdOrderedList<CDMPassing> m_passings;  // owning, by passing id
    bool m_passingsLoaded = false;
};

}  // namespace ravelo
