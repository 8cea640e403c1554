#pragma once
// The client of the appliance's track-model module (0x13, protocol 0x1000008) for one appliance
// context: the module's life cycle, one subscribed system setup, the six kinds' tables requested
// on demand, the user's rights, finds with one-entry caches, and its observers (in registration
// order, each replayed the complete lists when it registers).
//
// Threads: the thread that pumps the SDK object; nothing is locked.

#include <cstdint>
#include <map>
#include <memory>
#include <type_traits>
#include <vector>

#include "sdk/objects/MessageSink.h"
#include "sdk/objects/SetupRequest.h"
#include "sdk/trackmodel/TMContainers.h"

namespace quelto {

class CMessage;

class CTMComm final : public CTMCommObserver {
public:
    static constexpr uint32_t kStarted = 0x130001;
    static constexpr uint32_t kStopped = 0x130002;
    static constexpr uint32_t kReset = 0x130003;
    static constexpr uint32_t kSubscribeSetup = 0x130004;
    static constexpr uint16_t kLevelUnknown = 100;

    // Kinds 1 to 6 (object kinds 10 to 15 of the C interface).
    enum EKind : uint32_t { kSectors = 1, kSegments, kSequences, kSequenceSegments, kTrackSolutions, kGroups };
    enum EAccess : uint32_t { kRead = 0, kInsert, kUpdate, kDelete };

    // context takes what the client sends (null: nothing is sent).
    explicit CTMComm(CMessageSink* context);
    ~CTMComm() override;

    // Takes the message over.
    int OnMessage(CMessage* message);
    void Reset(bool forget);
    void HandleModuleStopped();
    void SetUserLevel(uint32_t level) { m_userLevel = static_cast<uint16_t>(level); }

    // A setup asked for while a subscription is out is subscribed once the reply names another.
    void SubscribeSystemSetup(uint32_t setupId);
    bool RequestObjectData(bool on, uint32_t kind);
    bool IsAllowed(uint32_t kind, uint32_t access) const;
    bool IsAvailable(uint32_t kind) const;

    CTMSector* FindSector(uint32_t id);
    CTMSequence* FindSequence(uint32_t id);
    CTMTrackSolution* FindTrackSolution(uint32_t id);
    CTMSegment* FindSegment(uint32_t id) const { return m_segments.Find(id); }
    CTMSequenceSegment* FindSequenceSegment(uint32_t id) const { return m_sequenceSegments.Find(id); }
    CTMTrackSolutionGroup* FindTrackSolutionGroup(uint32_t id) const { return m_groups.Find(id); }
    CTMSequenceSegment* FindSequenceSegmentOf(uint32_t trackSolutionId, uint32_t segmentId) const
    {
        return m_sequenceSegments.FindSequenceSegmentOf(trackSolutionId, segmentId);
    }

    // -- edits: each needs a subscribed setup and the user's right (one log line otherwise) ------
    // An id of -1 leaves the choice to the appliance and is never compared with the held data.
    CTMModifySector* InsertSector(uint32_t trackSolutionId, uint32_t id)
    {
        return Insert(m_sectors, kSectors, trackSolutionId, id);
    }
    CTMModifySegment* InsertSegment(uint32_t id) { return Insert(m_segments, kSegments, kNoSetup, id); }
    CTMModifySequence* InsertSequence(uint32_t trackSolutionId, uint32_t id)
    {
        return Insert(m_sequences, kSequences, trackSolutionId, id);
    }
    CTMModifySequenceSegment* InsertSequenceSegment(uint32_t trackSolutionId, uint32_t id)
    {
        return Insert(m_sequenceSegments, kSequenceSegments, trackSolutionId, id);
    }
    CTMModifyTrackSolution* InsertTrackSolution(uint32_t id)
    {
        return Insert(m_trackSolutions, kTrackSolutions, kNoSetup, id);
    }
    CTMModifyTrackSolutionGroup* InsertTrackSolutionGroup(uint32_t id)
    {
        return Insert(m_groups, kGroups, kNoSetup, id);
    }

    // One update handle per object: a second update returns the open one.
    CTMModifySector* UpdateSector(uint32_t id) { return Update(m_sectors, kSectors, id); }
    CTMModifySegment* UpdateSegment(uint32_t id) { return Update(m_segments, kSegments, id); }
    CTMModifySequence* UpdateSequence(uint32_t id) { return Update(m_sequences, kSequences, id); }
    CTMModifySequenceSegment* UpdateSequenceSegment(uint32_t id)
    {
        return Update(m_sequenceSegments, kSequenceSegments, id);
    }
    CTMModifyTrackSolution* UpdateTrackSolution(uint32_t id) { return Update(m_trackSolutions, kTrackSolutions, id); }
    CTMModifyTrackSolutionGroup* UpdateTrackSolutionGroup(uint32_t id) { return Update(m_groups, kGroups, id); }

    bool DeleteSector(uint32_t id) { return Delete(m_sectors, kSectors, id); }
    bool DeleteSegment(uint32_t id) { return Delete(m_segments, kSegments, id); }
    bool DeleteSequence(uint32_t id) { return Delete(m_sequences, kSequences, id); }
    bool DeleteSequenceSegment(uint32_t id) { return Delete(m_sequenceSegments, kSequenceSegments, id); }
    bool DeleteTrackSolution(uint32_t id) { return Delete(m_trackSolutions, kTrackSolutions, id); }
    bool DeleteTrackSolutionGroup(uint32_t id) { return Delete(m_groups, kGroups, id); }

    // The open insert or update handle behind a record handed out; delete handles are never found.
    CTMModifySector* GetModifySector(const ZEV::CModifySector* record)
    {
        return GetModify(m_sectors, kSectors, record);
    }
    CTMModifySegment* GetModifySegment(const ZEV::CModifySegment* record)
    {
        return GetModify(m_segments, kSegments, record);
    }
    CTMModifySequence* GetModifySequence(const ZEV::CModifySequence* record)
    {
        return GetModify(m_sequences, kSequences, record);
    }
    CTMModifySequenceSegment* GetModifySequenceSegment(const ZEV::CModifySequenceSegment* record)
    {
        return GetModify(m_sequenceSegments, kSequenceSegments, record);
    }
    CTMModifyTrackSolution* GetModifyTrackSolution(const ZEV::CModifyTrackSolution* record)
    {
        return GetModify(m_trackSolutions, kTrackSolutions, record);
    }
    CTMModifyTrackSolutionGroup* GetModifyTrackSolutionGroup(const ZEV::CModifyTrackSolutionGroup* record)
    {
        return GetModify(m_groups, kGroups, record);
    }

    // Sends every open handle, groups, track solutions, sequences, segments, sequence segments,
    // then sectors. Without a context nothing is sent, the edits stay pending and the result is
    // false.
    bool CommitChanges(uint32_t requestId);
    void RollbackChanges();

    // -- routes: derived from the held data in the notification slots ---------------------------
    bool SequenceOrderLess(const CTMSequenceSegment* a, const CTMSequenceSegment* b);
    bool PreferredSequenceLess(const CTMSequenceSegment* a, const CTMSequenceSegment* b, uint32_t preferred);
    static bool SectorOrderLess(const CTMSector* a, const CTMSector* b);
    void RebuildIndexes();
    void SelectTrackSolution(uint32_t trackSolutionId);
    // The sequence-segment ids from entry to exit loop: every route with allRoutes, else the
    // first found, preferring at a branch the sequence being followed.
    void FindRoute(uint32_t trackSolutionId, uint32_t entryLoop, uint32_t exitLoop, bool allRoutes,
                   std::vector<uint32_t>& out);
    void ComputeSectorRoutes(uint32_t trackSolutionId);
    void ComputeAllRoutes();
    bool IsDataComplete() const;

    // A sequence segment as the route searches order it: its place in sequence order, and its
    // sequence's presence and weight with its order (0 without a sequence).
    struct SRoutePart {
        CTMSequenceSegment* part;
        size_t rank;
        bool hasSequence;
        int32_t weight;
        uint32_t order;
    };

    bool AddObserver(CTMCommObserver* observer);
    bool RemoveObserver(CTMCommObserver* observer);

    CSectorContainer& Sectors() { return m_sectors; }
    CSegmentContainer& Segments() { return m_segments; }
    CSequenceContainer& Sequences() { return m_sequences; }
    CSequenceSegmentContainer& SequenceSegments() { return m_sequenceSegments; }
    CTrackSolutionContainer& TrackSolutions() { return m_trackSolutions; }
    CTrackSolutionGroupContainer& Groups() { return m_groups; }
    uint32_t GetSetupId() const { return m_setupId; }
    bool IsSubscribePending() const { return m_setupRequest.IsPending(); }
    uint32_t GetModuleConnectionId() const { return m_moduleConnectionId; }
    uint16_t GetUserLevel() const { return m_userLevel; }

    // The tables' reports, passed on to every observer.
    void OnSectorsChanged(uint32_t kind, uint32_t requestId, const CCursorVector<CTMSector>& list) override;
    void OnSegmentsChanged(uint32_t kind, uint32_t requestId, const CCursorVector<CTMSegment>& list) override;
    void OnSequencesChanged(uint32_t kind, uint32_t requestId, const CCursorVector<CTMSequence>& list) override;
    void OnSequenceSegmentsChanged(uint32_t kind, uint32_t requestId,
                                   const CCursorVector<CTMSequenceSegment>& list) override;
    void OnTrackSolutionsChanged(uint32_t kind, uint32_t requestId,
                                 const CCursorVector<CTMTrackSolution>& list) override;
    void OnTrackSolutionGroupsChanged(uint32_t kind, uint32_t requestId,
                                      const CCursorVector<CTMTrackSolutionGroup>& list) override;

private:
    // The checks in front of every edit; access 1 insert, 2 update, 3 delete.
    bool CheckEdit(uint32_t kind, uint32_t access, const char* what, const char* name) const;
    template <class Table>
    auto Insert(Table& table, uint32_t kind, uint32_t trackSolutionId, uint32_t id)
        -> decltype(table.Insert(0, 0, false))
    {
        using Handle = std::remove_pointer_t<decltype(table.Insert(0, 0, false))>;
        if (!CheckEdit(kind, kInsert, "insert", table.GetTypeName()))
            return static_cast<Handle*>(nullptr);
        Handle* handle = table.Insert(m_setupId, id, id != kUnsetId);
        if constexpr (requires { handle->m_block->tracksolutionid; })
            if (handle != nullptr)
                handle->m_block->tracksolutionid = trackSolutionId;
        return handle;
    }
    template <class Table>
    auto Update(Table& table, uint32_t kind, uint32_t id) -> decltype(table.Update(0))
    {
        using Handle = std::remove_pointer_t<decltype(table.Update(0))>;
        if (!CheckEdit(kind, kUpdate, "update", table.GetTypeName()))
            return static_cast<Handle*>(nullptr);
        return table.Update(id);
    }
    template <class Table>
    bool Delete(Table& table, uint32_t kind, uint32_t id)
    {
        return CheckEdit(kind, kDelete, "delete", table.GetTypeName()) && table.Delete(id);
    }
    template <class Table, class Record>
    auto GetModify(Table& table, uint32_t kind, const Record* record) -> decltype(table.GetModifyHandle(record))
    {
        using Handle = std::remove_pointer_t<decltype(table.GetModifyHandle(record))>;
        if (!CheckEdit(kind, kUpdate, "update", table.GetTypeName()))
            return static_cast<Handle*>(nullptr);
        return table.GetModifyHandle(record);
    }

    // From one sequence segment along single successors: the sequence segment where the walk
    // reached target or a branch (its ids appended to out), or null.
    CTMSequenceSegment* WalkRoute(uint32_t avoidLoop, uint32_t targetLoop, bool allRoutes, CTMSequenceSegment* start,
                                  std::vector<uint32_t>& out);
    const std::vector<SRoutePart>* SuccessorsOf(uint32_t loop) const;
    SRoutePart MakeRoutePart(CTMSequenceSegment* part, size_t rank);
    void ClearRoutes();
    // Rebuilds the indexes and recomputes the routes of the track solutions named.
    void RecomputeFor(std::vector<uint32_t> trackSolutionIds);

    void HandleModuleStarted(const CMessage& message);
    void HandleSystemSetupSubscribed(CMessage& message);
    void ClearSystemSetup();
    void SetModuleAddress();
    bool RouteBatch(CMessage& message);
    // Calls f on each table, in the order sectors, segments, sequences, sequence segments, track
    // solutions, groups.
    template <class F>
    void ForEachContainer(F&& f)
    {
        f(m_sectors);
        f(m_segments);
        f(m_sequences);
        f(m_sequenceSegments);
        f(m_trackSolutions);
        f(m_groups);
    }
    template <class T>
    void Forward(void (CTMCommObserver::*slot)(uint32_t, uint32_t, const CCursorVector<T>&), uint32_t kind,
                 uint32_t requestId, const CCursorVector<T>& list)
    {
        for (CTMCommObserver* observer : std::vector<CTMCommObserver*>(m_observers))
            (observer->*slot)(kind, requestId, list);
    }

    CMessageSink* m_context;
    uint32_t m_setupId = kNoSetup;
    CSetupRequest m_setupRequest;
    uint16_t m_userLevel = kLevelUnknown;
    uint32_t m_moduleConnectionId = 0xFFFFFFFF;
    CSectorContainer m_sectors;
    CSegmentContainer m_segments;
    CSequenceContainer m_sequences;
    CSequenceSegmentContainer m_sequenceSegments;
    CTrackSolutionContainer m_trackSolutions;
    CTrackSolutionGroupContainer m_groups;
    CTMSector* m_sectorCache = nullptr;
    CTMSequence* m_sequenceCache = nullptr;
    CTMTrackSolution* m_trackSolutionCache = nullptr;
    std::vector<CTMCommObserver*> m_observers;
    std::map<uint32_t, std::vector<CTMSequenceSegment*>> m_partsBySolution;
    std::map<uint32_t, std::vector<CTMSector*>> m_sectorsBySolution;
    std::map<uint32_t, std::vector<SRoutePart>> m_successors;  // of the selected solution
    uint32_t m_selectedSolution = kNoSetup;
};

}  // namespace quelto
