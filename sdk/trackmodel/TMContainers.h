#pragma once
// The track-model client's six tables, each an instance of the table templates with the module's
// ids and names, reporting to the client's slot of its kind. The sequence-segment table also keeps
// a snapshot of what it held at its last report, which point look-ups search.
//
// Threads: the thread that pumps the SDK object; nothing is locked.

#include <cstdint>
#include <vector>

#include "sdk/objects/ModifyContainer.h"
#include "sdk/objects/NotifyingContainer.h"
#include "sdk/trackmodel/TMCommObserver.h"

namespace quelto {

inline constexpr uint16_t kTMModule = 0x13;
inline constexpr uint32_t kTMVersion = 0x1000008;

template <class T, class TModify, auto Slot>
class CTMContainer : public CNotifyingContainer<CModifyContainer<uint32_t, T, TModify>, CTMCommObserver, Slot> {
public:
    using CNotifyingContainer<CModifyContainer<uint32_t, T, TModify>, CTMCommObserver, Slot>::CNotifyingContainer;

    // The module's addressing once it has started (a null sink: none).
    void SetModuleAddress(CMessageSink* sink, uint32_t connectionId)
    {
        this->SetConnection(sink, connectionId, 0, kTMVersion, kTMModule);
    }
};

class CSectorContainer final : public CTMContainer<CTMSector, CTMModifySector, &CTMCommObserver::OnSectorsChanged> {
public:
    static constexpr uint32_t kBaseId = 0x130012;
    explicit CSectorContainer(CTMCommObserver& client) : CTMContainer(client, kBaseId, "sector") {}
};

class CSegmentContainer final : public CTMContainer<CTMSegment, CTMModifySegment, &CTMCommObserver::OnSegmentsChanged> {
public:
    static constexpr uint32_t kBaseId = 0x13001A;
    explicit CSegmentContainer(CTMCommObserver& client) : CTMContainer(client, kBaseId, "segment") {}
};

class CSequenceContainer final
    : public CTMContainer<CTMSequence, CTMModifySequence, &CTMCommObserver::OnSequencesChanged> {
public:
    static constexpr uint32_t kBaseId = 0x13000A;
    explicit CSequenceContainer(CTMCommObserver& client) : CTMContainer(client, kBaseId, "sequence") {}
};

class CSequenceSegmentContainer final
    : public CTMContainer<CTMSequenceSegment, CTMModifySequenceSegment, &CTMCommObserver::OnSequenceSegmentsChanged> {
public:
    static constexpr uint32_t kBaseId = 0x13000E;
    explicit CSequenceSegmentContainer(CTMCommObserver& client) : CTMContainer(client, kBaseId, "sequence-segment") {}

    // The snapshot follows the table before the client hears of a change, so a deleted sequence
    // segment is never found.
    void NotifyChanges(uint32_t kind, uint32_t requestId) override;
    // The first held sequence segment of the track solution that uses the segment; null before the
    // full list is there.
    CTMSequenceSegment* FindSequenceSegmentOf(uint32_t trackSolutionId, uint32_t segmentId) const;

private:
    std::vector<CTMSequenceSegment*> m_snapshot;
};

class CTrackSolutionContainer final
    : public CTMContainer<CTMTrackSolution, CTMModifyTrackSolution, &CTMCommObserver::OnTrackSolutionsChanged> {
public:
    static constexpr uint32_t kBaseId = 0x130006;
    explicit CTrackSolutionContainer(CTMCommObserver& client) : CTMContainer(client, kBaseId, "track-solution") {}
};

class CTrackSolutionGroupContainer final : public CTMContainer<CTMTrackSolutionGroup, CTMModifyTrackSolutionGroup,
                                                               &CTMCommObserver::OnTrackSolutionGroupsChanged> {
public:
    static constexpr uint32_t kBaseId = 0x130016;
    explicit CTrackSolutionGroupContainer(CTMCommObserver& client)
        : CTMContainer(client, kBaseId, "track-solution group")
    {
    }
};

}  // namespace quelto
