#pragma once

#include <cstdint>

#include "framework/kernel/LittleEndian.h"

namespace ravelo {

class BaseSectionResult;
class CBasePassing;
class CBaseTimeline;
class CResultRow;
class CResultTable;
class CTheMatrix;
class CTTBuffer;

// One lap of a competitor, or one flag, photocell, manual or unassigned passing of a run: the
// passing that ended it, its status and action words, lap count, lap, race and photocell times,
// speed, the passing at every timeline during the lap and the lap's closed section results.
// Its buffer form is the record of the lap-view protocol (94 bytes).
//
// Status word: bits 0-7 the passing's bits (bit 1 also set for a lap that does not count
// normally), bit 11 the pit bit, bits 16-18 the flag type (4 red), bits 19-21 the special
// (2 finish, 3 after the finish), bit 22 driver changed. Action word: see CTheMatrix.
//
// Owned by its result row (or by the table for rows without competitor); lives on the result
// manager's thread, no lock.
class CLapRow {
public:
    static constexpr int64_t kNoTime = 0x7FFFFFFFFFFFFFFF;
    static constexpr uint32_t kNoId = 0xFFFFFFFF;
    static constexpr uint32_t kRecordSize = 94;
    static constexpr uint32_t kStatusDeleted = 0x01;
    static constexpr uint32_t kStatusNotNormal = 0x02;
    static constexpr uint32_t kStatusPit = 0x800;
    static constexpr uint32_t kStatusDriverChanged = 1u << 22;
    static constexpr uint32_t kFlagRed = 4;
    static constexpr uint32_t kSpecialFinish = 2;
    static constexpr uint32_t kSpecialAfterFinish = 3;

    // The reset values; the two vectors sized from the run's track (empty without one). A row's
    // lap rows follow the row's table and action table, others the table's.
    CLapRow(CResultRow* row, CResultTable* table);
    // An empty row without owner, table or action table.
    CLapRow();
    ~CLapRow();
    CLapRow(const CLapRow&) = delete;
    CLapRow& operator=(const CLapRow&) = delete;

    // The passing that completes the lap, the competitor's previous lap row (or null), the
    // calculation word of the table and the last timed lap row (or null): status, action word,
    // race time, lap count, lap time and speed under the run's rules. A lap time of 0 or less
    // (a passing handled before the lap it closes) is never valid for best and gives speed 0.
    void SetLapPassing(const CBasePassing* passing, const CLapRow* previous, uint32_t word, const CLapRow* lastTimed);
    // The same for a flag row: the flag in force, whether it is timed, its race time.
    void SetFlagPassing(const CBasePassing* flag, const CLapRow* previousFlag, const CLapRow* lastTimed);
    // A photocell, manual or camera passing that the table holds without competitor.
    void SetUnassignedPassing(const CBasePassing* passing, uint32_t word);
    // The passing at a timeline during the lap, under the timeline's order.
    void StorePassing(const CBaseTimeline* timeline, CBasePassing* passing);
    // A second passing of the competitor taken into this row.
    void MergePassing(const CBasePassing* passing);
    // The owner row's section result at that place among its results (CResultRow::GetSectionResult);
    // only an index in range of a lap row with an owner is stored.
    void SetSectionResult(int trackIndex, uint32_t place);
    // Null / kNoTime out of range or when empty.
    BaseSectionResult* GetSectionResult(int index) const;
    int64_t GetPassingTime(int order) const;
    CBasePassing* GetPassing(int order) const;
    int GetPassingSlotCount() const { return m_passingSlots; }
    int GetSectionSlotCount() const { return m_sectionSlots; }

    int64_t GetRaceTime() const { return m_raceTime; }
    uint16_t GetLapCount() const { return m_lapCount; }
    void ClearRaceTime() { m_raceTime = 0; }
    static uint32_t GetRecordSize() { return kRecordSize; }

    // The lap-view record, fields 1 to 20.
    void Write(CTTBuffer& buffer) const;
    // The same record put into a fresh packed record, for a list written many at a time.
    void Pack(CPackedRecord<kRecordSize>& record) const;
    // Fields 3 to 20 (a client's row after its key); a short record changes nothing.
    void Read(CTTBuffer& buffer);

    uint32_t GetFlagType() const { return (m_status >> 16) & 7u; }
    uint32_t GetSpecial() const { return (m_status >> 19) & 7u; }
    void SetSpecial(uint32_t special) { m_status = (m_status & ~(7u << 19)) | ((special & 7u) << 19); }
    // The passing kind of the status word, bits 2 to 4 as a number (1, 2, 6 photocells).
    uint32_t GetKind() const { return (m_status >> 2) & 7u; }
    bool IsPhotocell() const;
    bool IsTimed() const;
    bool CountsLap() const;
    bool IsValidForBest() const;
    bool CountsPitStop() const;

    CResultRow* GetResultRow() const { return m_hasRow ? m_owner.row : nullptr; }
    // The owner row's table, else the one the row was made for.
    CResultTable* GetTable() const;
    uint32_t GetPassingId() const { return m_passingId; }
    uint32_t GetCompetitorId() const { return m_competitorId; }
    uint32_t GetTransponder() const { return m_transponder; }
    uint32_t GetSecondTransponder() const { return m_secondTransponder; }
    uint8_t GetDriver() const { return m_driver; }
    uint32_t GetTimelineId() const { return m_timelineId; }
    uint16_t GetLeaderLap() const { return m_leaderLap; }
    void SetLeaderLap(uint16_t lap) { m_leaderLap = lap; }
    int64_t GetLapTime() const { return m_lapTime; }
    double GetSpeed() const { return m_speed; }
    int64_t GetTimeOfDay() const { return m_timeOfDay; }
    int64_t GetSecondPassingTime() const { return m_secondPassingTime; }
    int64_t GetPhotocellTime() const { return m_photocellTime; }
    int32_t GetTimeOffset() const { return m_timeOffset; }
    uint32_t GetStatus() const { return m_status; }
    uint32_t GetAction() const { return m_action; }
    int GetMatchState() const { return m_matchState; }

    // Public like the entities' fields: the table, the passing queue and the views set them.
    // Widest first: a long race holds a row per lap, and padding would be a tenth of it.
    int64_t m_lapTime = kNoTime;
    double m_speed = 0.0;
    int64_t m_timeOfDay = kNoTime;
    int64_t m_secondPassingTime = kNoTime;
    int64_t m_raceTime = kNoTime;
    int64_t m_photocellTime = kNoTime;
    int64_t m_rtcTime = kNoTime;
    int64_t m_utcTime = kNoTime;
    uint32_t m_competitorId = kNoId;
    uint32_t m_passingId = kNoId;
    uint32_t m_transponder = 0;
    uint32_t m_secondTransponder = 0;
    uint32_t m_timelineId = 255;
    int32_t m_timeOffset = 0;
    uint32_t m_status = 0;
    uint32_t m_action = 0;
    uint16_t m_hits = 0xFFFF;
    uint16_t m_strength = 0xFFFF;
    uint16_t m_lapCount = 0;
    uint16_t m_leaderLap = 0;
    uint8_t m_driver = 255;
    uint8_t m_noise = 255;
    uint8_t m_matchState = 0;  // 0 none, 1 used for a pair, 2 or 3 waiting (the passing queue)

private:
    // Here rather than below, in the room the byte fields leave before the pointers.
    bool m_ownsSlots : 1 = false;  // else the owner row's
    bool m_hasRow : 1 = false;     // which of m_owner is held
    uint16_t m_passingSlots = 0;
    uint16_t m_sectionSlots = 0;

public:
    // A passing slot per timeline, then a section slot per track section, two to a slot, in one
    // run: a row's lap rows take theirs from the row (CResultRow::TakeLapSlots), a lap row without
    // owner allocates its own. A section slot holds its result's place among the owner's results
    // plus one (0: none); a long race holds a lap row per lap and a section slot per lap and section.
    union USlot {
        CBasePassing* passing;
        uint32_t sections[2];
    };
    static size_t SlotCount(size_t passingSlots, size_t sectionSlots) { return passingSlots + (sectionSlots + 1) / 2; }

private:
    bool CountsFirstPassing() const;
    // The owner row's action table, else the table's.
    const CTheMatrix* GetMatrix() const;

    // The owner row, which knows the table and the action table; a row without owner holds its
    // table instead. Neither owned.
    union UOwner {
        CResultRow* row;
        CResultTable* table;
    } m_owner{.table = nullptr};
    USlot* m_slots = nullptr;  // passings by timeline order, section results by track index; neither owned
};

}  // namespace ravelo
