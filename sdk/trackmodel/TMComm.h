#pragma once
// The client of the appliance's track-model module (0x13, protocol 0x1000008) for one appliance
// context: the module's life cycle, one subscribed system setup, the six kinds' tables requested
// on demand, the user's rights, finds with one-entry caches, and its observers (in registration
// order, each replayed the complete lists when it registers).
//
// Threads: the thread that pumps the SDK object; nothing is locked.

#include <cstdint>
#include <memory>
#include <vector>

#include "sdk/objects/MessageSink.h"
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

    bool AddObserver(CTMCommObserver* observer);
    bool RemoveObserver(CTMCommObserver* observer);

    CSectorContainer& Sectors() { return m_sectors; }
    CSegmentContainer& Segments() { return m_segments; }
    CSequenceContainer& Sequences() { return m_sequences; }
    CSequenceSegmentContainer& SequenceSegments() { return m_sequenceSegments; }
    CTrackSolutionContainer& TrackSolutions() { return m_trackSolutions; }
    CTrackSolutionGroupContainer& Groups() { return m_groups; }
    uint32_t GetSetupId() const { return m_setupId; }
    bool IsSubscribePending() const { return m_subscribePending; }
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
    bool m_subscribePending = false;
    uint32_t m_pendingSetup = kNoSetup;
    uint32_t m_laterSetup = kNoSetup;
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
};

}  // namespace quelto
