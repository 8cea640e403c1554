#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/data/AnnouncementContainerCallback.h"
#include "framework/data/BaseMergeRow.h"
#include "framework/data/Subjects.h"
#include "framework/kernel/ObjectMap.h"
#include "framework/kernel/ObjectVector.h"
#include "framework/kernel/Parameters.h"
#include "framework/kernel/TTObject.h"

namespace ravelo {

class CBaseAnnouncementContainer;
class CBaseEvent;
class CBaseTrack;
class CTTBuffer;

// The definition of a combined result over several runs of an event. The
// rows of its result are created and deleted by the concrete merge; the
// base only holds the lists.
class CBaseMerge : public CTTObject,
                   public CAnnouncementContainerCallback,
                   public CMergeRowsSubject,
                   public CAnnouncementsSubject {
public:
    static constexpr uint32_t kNoId = 0xFFFFFFFF;
    static constexpr uint32_t kMergeIdBit = 0x20000000;
    static constexpr uint8_t kFlagDeleted = 0x01;
    // Kinds.
    static constexpr uint8_t kKindNone = 0;
    static constexpr uint8_t kKindPractice = 1;
    static constexpr uint8_t kKindRace = 2;
    static constexpr uint8_t kKindPoints = 3;

    CBaseMerge();
    // Frees the lists; the rows belong to the concrete merge.
    ~CBaseMerge() override;
    CBaseMerge(const CBaseMerge&) = delete;
    // Copies id, flags, event id, name, kind, option, parameters and run
    // ids; rows, pointers and observers stay where they are.
    CBaseMerge& operator=(const CBaseMerge& other);

    uint32_t GetId() const { return m_id; }
    std::string GetName() const { return m_name; }
    bool IsDeleted() const { return (m_flags & kFlagDeleted) != 0; }

    // The run ids with the merge's own cursor; 0xFFFFFFFF when there is none left.
    uint32_t GetFirstRunId();
    uint32_t GetNextRunId();
    int GetRunCount() const { return static_cast<int>(m_runIds.size()); }

    CBaseMergeRow* FindRow(uint32_t rowId) const { return m_rowsById.Lookup(rowId); }
    // The parameter's text; empty when it is absent.
    std::string GetParameterString(const std::string& key) const;
    const CParameters& GetParameters() const { return m_parameters; }

    CBaseTrack* GetTrack() const { return m_track; }
    CBaseEvent* GetEvent() const { return m_event; }

    // A merge has no row form.
    void SerializeRow(CParameters& row, bool read, uint32_t mask) override {}
    // Buffer form; reading starts after the id, which the caller has read,
    // and replaces the run ids.
    void Serialize(CTTBuffer& buffer, bool read) override;

    uint32_t m_id = kNoId;
    uint8_t m_flags = 0;  // other bits carried unchanged
    uint32_t m_eventId = kNoId;
    std::string m_name;
    uint8_t m_kind = kKindNone;
    uint32_t m_option = 0;  // carried unchanged
    CParameters m_parameters;
    std::vector<uint32_t> m_runIds;

protected:
    CBaseTrack* m_track = nullptr;                          // resolved by the concrete merge, not owned
    CBaseEvent* m_event = nullptr;                          // likewise
    CBaseAnnouncementContainer* m_announcements = nullptr;  // deleted by the concrete merge
    CObjectMap<uint32_t, CBaseMergeRow> m_rowsById;
    CObjectVector<CBaseMergeRow> m_rows;         // arrival order
    CObjectVector<CBaseMergeRow> m_changedRows;  // of the message being handled
    CObjectVector<CBaseMergeRow> m_deletedRows;  // likewise
    size_t m_runCursor = 0;
};

}  // namespace ravelo
