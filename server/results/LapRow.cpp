/*
 * Turns passings into lap rows and lap rows into view records. For a lap, the passing and the
 * previous row give the status word, the matrix turns that into the action word, and the action
 * bits then decide how race time and lap count go on, so each row builds on the finished values of
 * the one before. Passings per timeline and section results share one slot array, usually lent by
 * the owning result row. Pack and Read are the two ends of the same record layout.
 */
#include "server/results/LapRow.h"

#include <algorithm>

#include "framework/data/BasePassing.h"
#include "framework/data/BaseRun.h"
#include "framework/data/BaseTimeline.h"
#include "framework/data/Track.h"
#include "framework/kernel/LittleEndian.h"
#include "framework/kernel/TTBuffer.h"
#include "server/results/ResultRow.h"
#include "server/results/ResultTable.h"
#include "server/results/TheMatrix.h"

namespace ravelo {

namespace {

constexpr uint8_t kPassingBit6 = 0x40;
// Lap times are in microseconds, so speeds come out as track length units per hour.
constexpr double kMicrosPerHour = 3.6e9;

// True for the finish row too, so that the row following it becomes one after the finish.
bool IsAfterFinish(uint32_t special)
{
    return special == CLapRow::kSpecialFinish || special == CLapRow::kSpecialAfterFinish;
}

}  // namespace

// A long race holds a lap row per lap: a field that grows it past a multiple of 8 bytes costs 8.
static_assert(sizeof(CLapRow) == 128);

CLapRow::CLapRow() : m_ownsSlots(false), m_hasRow(false) {}

CLapRow::CLapRow(CResultRow* row, CResultTable* table) : m_ownsSlots(false), m_hasRow(row != nullptr)
{
    if (row != nullptr) {
        m_owner.row = row;
        m_competitorId = row->GetCompetitorId();
        // An owner row's table replaces the one passed in.
        table = row->GetTable();
    } else {
        m_owner.table = table;
    }
    CTrack* track = table != nullptr ? table->GetRunTrack() : nullptr;
    if (track == nullptr)
        return;
    // The counts are kept in 16 bits, so they are limited before the cast.
    m_passingSlots = static_cast<uint16_t>(std::clamp(track->GetTimelineCount(), 0, 0xFFFF));
    m_sectionSlots = static_cast<uint16_t>(std::clamp(track->m_courseSections.GetCount(), 0, 0xFFFF));
    const size_t slots = SlotCount(m_passingSlots, m_sectionSlots);
    if (slots > 0) {
        m_slots = row != nullptr ? row->TakeLapSlots(slots) : nullptr;
        // The row may have no slots to lend; the lap row then allocates its own and must free
        // them.
        if (m_slots == nullptr) {
            m_slots = new USlot[slots];
            m_ownsSlots = true;
        }
        // Neither source is relied on for cleared slots. With 5 timelines and 3 sections there are
        // 5 + (3 + 1) / 2 = 7 slots: 0 to 4 hold passings, 5 and 6 hold section pairs.
        for (size_t i = 0; i < m_passingSlots; ++i)
            m_slots[i].passing = nullptr;
        for (size_t i = m_passingSlots; i < slots; ++i)
            m_slots[i].sections[0] = m_slots[i].sections[1] = 0;
    }
}

CLapRow::~CLapRow()
{
    if (m_ownsSlots)
        delete[] m_slots;
}

bool CLapRow::IsPhotocell() const
{
    const uint32_t kind = GetKind();
    return kind == 1 || kind == 2 || kind == 6;
}
bool CLapRow::IsTimed() const { return (m_action & CTheMatrix::kTimed) != 0; }
bool CLapRow::CountsLap() const { return (m_action & CTheMatrix::kCountsLap) != 0; }
bool CLapRow::IsValidForBest() const { return (m_action & CTheMatrix::kValidForBest) != 0; }
bool CLapRow::CountsPitStop() const { return (m_action & CTheMatrix::kCountsPitStop) != 0; }

// m_hasRow tells which pointer the union holds and must be tested before either is read.
CResultTable* CLapRow::GetTable() const { return m_hasRow ? m_owner.row->GetTable() : m_owner.table; }

const CTheMatrix* CLapRow::GetMatrix() const
{
    if (m_hasRow)
        return m_owner.row->GetMatrix();
    return m_owner.table != nullptr ? m_owner.table->GetMatrix() : nullptr;
}

bool CLapRow::CountsFirstPassing() const
{
    const CResultTable* table = GetTable();
    const uint32_t flags = table != nullptr ? table->m_flags : 0;
    return (flags & CBaseRun::kFlagCountFirstLap) != 0 && (flags & CBaseRun::kFlagFirstLapFromGreen) == 0;
}

// The order of the steps matters: status before the action lookup, action before race time and lap
// count, and those before the finish tests that compare them. A finish set after the lookup
// changes the status word alone, not the action word. Values that cannot be worked out keep what
// the row held, which in a new row is the reset value.
void CLapRow::SetLapPassing(const CBasePassing* p, const CLapRow* previous, uint32_t word, const CLapRow* lastTimed)
{
    CResultTable* table = GetTable();
    const uint32_t runFlags = table != nullptr ? table->m_flags : 0;
    const uint8_t finishMethod = table != nullptr ? table->m_finishMethod : CBaseRun::kFinishNone;
    const uint16_t raceDistance = table != nullptr ? table->m_raceDistance : CBaseRun::kNoDistance;
    const int64_t raceTime = table != nullptr ? table->m_raceTime : kNoTime;
    const int64_t minimumLapTime = table != nullptr ? table->m_minimumLapTime : kNoTime;

    m_passingId = p->m_id;
    m_timeOfDay = p->m_timeOfDay;
    m_timeOffset = static_cast<int32_t>(p->m_offsetTime);
    m_rtcTime = p->m_rtcTime;
    m_utcTime = p->m_utcTime;
    m_transponder = p->GetTransponder();
    m_driver = p->m_driver;
    m_timelineId = p->m_timelineId;
    m_hits = p->m_hits;
    m_strength = p->m_strength;
    m_noise = p->m_noise;
    // A manual passing leaves its decoder id in the second transponder field.
    if (p->GetKind() == CBasePassing::kKindManual)
        m_secondTransponder = p->m_decoderId;

    // The calculated bits start at status bit 8, so calculated bit 3 becomes the pit bit: 0x08 <<
    // 8 = 0x800. The flag type and special tested below must already be in this word.
    m_status = word | (p->m_calculatedBits << 8) | p->m_bits;
    const bool bit6 = (p->m_bits & kPassingBit6) != 0;
    // These marks come from comparing with the row before; a competitor's first row gets none of
    // them.
    if (previous != nullptr) {
        if (p->m_driver != previous->m_driver)
            m_status |= kStatusDriverChanged;
        if (GetSpecial() == kSpecialFinish && IsAfterFinish(previous->GetSpecial()))
            SetSpecial(kSpecialAfterFinish);
        // With an individual finish the state carries on from row to row: after a finish (2) comes
        // 3, and after 3 again 3, whatever the calculation word says.
        if ((finishMethod == CBaseRun::kFinishIndividualOnLaps || finishMethod == CBaseRun::kFinishIndividualOnTime) &&
            IsAfterFinish(previous->GetSpecial()))
            SetSpecial(kSpecialAfterFinish);
        // With a minimum of 20 s, a passing 15 s after the previous one is marked.
        if (previous->m_timeOfDay != kNoTime && minimumLapTime != kNoTime &&
            m_timeOfDay - previous->m_timeOfDay < minimumLapTime)
            m_status |= kStatusNotNormal;
        if (GetFlagType() == kFlagRed) {
            if ((runFlags & CBaseRun::kFlagDeletePassingsDuringRed) != 0)
                m_status |= kStatusDeleted;
            else if (!bit6)
                m_status |= kStatusNotNormal;
        }
        if (m_transponder != previous->m_transponder && !bit6 && table != nullptr &&
            IsTransponderUsageManual(table->GetDataStore()))
            m_status |= kStatusNotNormal;
    }

    // A row without competitor gets no action from the matrix and so counts for nothing by it.
    const CTheMatrix* matrix = m_competitorId != kNoId ? GetMatrix() : nullptr;
    if (matrix != nullptr)
        m_action = matrix->GetAction(m_status, previous != nullptr ? previous->m_status : CTheMatrix::kNoPreviousRow);
    // The run's red-flag options only add to the matrix's action. A passing that is itself deleted
    // gains nothing from them.
    if (GetFlagType() == kFlagRed && (p->m_bits & CBasePassing::kBitDeleted) == 0) {
        if ((runFlags & CBaseRun::kFlagLapsDuringRed) != 0)
            m_action |= CTheMatrix::kCountsLap;
        if ((runFlags & CBaseRun::kFlagTimeDuringRed) != 0)
            m_action |= CTheMatrix::kTimed;
        if ((runFlags & CBaseRun::kFlagPitStopsDuringRed) != 0)
            m_action |= CTheMatrix::kCountsPitStop;
    }

    // Race time goes on from the last timed row by the time between the two, each corrected by its
    // own offset. From 100 s at 500 s without offset, a passing at 560 s with an offset of 1 s
    // gives 100 + 561 - 500 = 161 s. An untimed row repeats the previous row's value, so the race
    // clock stands still over it.
    if (lastTimed != nullptr) {
        if (IsTimed()) {
            if (lastTimed->m_raceTime != kNoTime && m_timeOfDay != kNoTime && lastTimed->m_timeOfDay != kNoTime)
                m_raceTime = lastTimed->m_raceTime + (m_timeOfDay + m_timeOffset) -
                             (lastTimed->m_timeOfDay + lastTimed->m_timeOffset);
        } else if (previous != nullptr) {
            m_raceTime = previous->m_raceTime;
        }
    }

    // Without a table the limit is the largest 64-bit value, which no race time exceeds.
    if (finishMethod == CBaseRun::kFinishIndividualOnTime && m_raceTime != kNoTime && m_raceTime > raceTime &&
        GetSpecial() != kSpecialAfterFinish)
        SetSpecial(kSpecialFinish);

    if (previous != nullptr) {
        m_lapCount = previous->m_lapCount;
        if (CountsLap()) {
            // A counting lap that began on a row with flag type 0 raises the count only when the
            // first passing counts.
            if (previous->GetFlagType() != 0 || CountsFirstPassing())
                ++m_lapCount;
            // Equality within the counting branch marks the row that reaches the distance, not
            // later ones.
            if ((runFlags & CBaseRun::kFlagStartStaggered) != 0 && (runFlags & 0x80) == 0 && m_lapCount == raceDistance)
                SetSpecial(kSpecialFinish);
        }
        // Lap time is the plain difference of the times of day; the offsets enter race time only.
        if (previous->m_timeOfDay != kNoTime && m_timeOfDay != kNoTime)
            m_lapTime = m_timeOfDay - previous->m_timeOfDay;
        if (m_lapTime != kNoTime && m_lapTime > 0) {
            const CTrack* track = table != nullptr ? table->GetRunTrack() : nullptr;
            const double length = track != nullptr ? track->GetLength() : 0.0;
            // A length of 5 in 90 s: 90000000 / 3.6e9 = 0.025 hours, a speed of 200. Without a
            // track the length is 0 and so is the speed.
            m_speed = length / (static_cast<double>(m_lapTime) / kMicrosPerHour);
        }
        // A passing handled before the lap it closes gives a lap of no length: no best, no average.
        if (m_lapTime != kNoTime && m_lapTime <= 0)
            m_action &= ~static_cast<uint32_t>(CTheMatrix::kValidForBest);
    } else {
        // With no row before it, the row starts the count at 1 if the first passing counts and a
        // flag is in force, else at 0.
        m_lapCount = CountsFirstPassing() && GetFlagType() != 0 ? 1 : 0;
    }

    // Comes last because it needs the final lap count. Rows already after the finish keep that
    // state.
    if (finishMethod == CBaseRun::kFinishIndividualOnLaps && raceDistance != CBaseRun::kNoDistance &&
        m_lapCount >= raceDistance && GetSpecial() != kSpecialAfterFinish)
        SetSpecial(kSpecialFinish);
}

void CLapRow::SetFlagPassing(const CBasePassing* flag, const CLapRow* previousFlag, const CLapRow* lastTimed)
{
    const CResultTable* table = GetTable();
    const uint32_t runFlags = table != nullptr ? table->m_flags : 0;
    m_passingId = flag->m_id;
    m_timeOfDay = flag->m_timeOfDay;
    m_rtcTime = flag->m_rtcTime;
    m_utcTime = flag->m_utcTime;
    // In a flag passing the calculated bits start at bit 16: the low three are the flag type, the
    // next three the special. 0x14 is type 4 (red) with special 2 (finish).
    m_status = (flag->m_calculatedBits << 16) | flag->m_bits;
    const uint32_t special = GetSpecial();
    // A special flag other than one after the finish does not change the flag in force, so the
    // type of the previous flag is carried over.
    if (special != 0 && special != kSpecialAfterFinish && previousFlag != nullptr)
        m_status = (m_status & ~(7u << 16)) | (previousFlag->GetFlagType() << 16);
    const uint32_t type = GetFlagType();
    // Other types and deleted flags leave the action word as it was, 0 in a new row.
    if ((flag->m_bits & CBasePassing::kBitDeleted) == 0 && type >= 1 && type <= 4) {
        if (type != kFlagRed || (runFlags & CBaseRun::kFlagTimeDuringRed) != 0)
            m_action = CTheMatrix::kTimed;
        else
            m_action = 0;
    }
    if (lastTimed != nullptr && lastTimed->m_raceTime != kNoTime) {
        // Holds when the time since the last timed row cannot be worked out: that row's race time
        // without its offset. Otherwise, from 100 s at 500 s with an offset of 1 s, a flag at 530
        // s gets 100 + 530 - 501 = 129 s.
        m_raceTime = lastTimed->m_raceTime - lastTimed->m_timeOffset;
        if (lastTimed->IsTimed() && m_timeOfDay != kNoTime && lastTimed->m_timeOfDay != kNoTime)
            m_raceTime = lastTimed->m_raceTime + (m_timeOfDay + m_timeOffset) -
                         (lastTimed->m_timeOfDay + lastTimed->m_timeOffset);
    }
}

void CLapRow::SetUnassignedPassing(const CBasePassing* p, uint32_t word)
{
    m_passingId = p->m_id;
    // The time goes into the photocell field; time of day stays unset, so code that tests for
    // kNoTime does not measure a lap from this row.
    m_photocellTime = p->m_timeOfDay;
    m_timelineId = p->m_timelineId;
    m_noise = p->m_noise;
    m_rtcTime = p->m_rtcTime;
    m_utcTime = p->m_utcTime;
    m_status = word | p->m_bits;
}

void CLapRow::StorePassing(const CBaseTimeline* timeline, CBasePassing* passing)
{
    // An order beyond the slots made for the track is ignored; a later passing at the same
    // timeline replaces the earlier.
    if (timeline != nullptr && timeline->m_order < m_passingSlots)
        m_slots[timeline->m_order].passing = passing;
}

void CLapRow::MergePassing(const CBasePassing* passing)
{
    m_secondPassingTime = passing->m_timeOfDay;
    m_secondTransponder = passing->GetTransponder();
}

void CLapRow::SetSectionResult(int trackIndex, uint32_t place)
{
    if (m_hasRow && trackIndex >= 0 && trackIndex < GetSectionSlotCount()) {
        const auto i = static_cast<size_t>(trackIndex);
        // With 5 passing slots, track index 3 goes to slot 5 + 1 = 6, second half. The place is
        // stored plus one because 0 means empty: place 0 is held as 1.
        m_slots[m_passingSlots + i / 2].sections[i % 2] = place + 1;
    }
}

BaseSectionResult* CLapRow::GetSectionResult(int index) const
{
    if (!m_hasRow || index < 0 || index >= GetSectionSlotCount())
        return nullptr;
    const auto i = static_cast<size_t>(index);
    const uint32_t held = m_slots[m_passingSlots + i / 2].sections[i % 2];
    // The place is looked up in the owner row at every call, so it must still name the same result
    // there.
    return held != 0 ? m_owner.row->GetSectionResult(static_cast<int>(held - 1)) : nullptr;
}

CBasePassing* CLapRow::GetPassing(int order) const
{
    return order >= 0 && order < GetPassingSlotCount() ? m_slots[static_cast<size_t>(order)].passing : nullptr;
}

int64_t CLapRow::GetPassingTime(int order) const
{
    const CBasePassing* passing = GetPassing(order);
    return passing != nullptr ? passing->m_timeOfDay : kNoTime;
}

void CLapRow::Write(CTTBuffer& buffer) const
{
    CPackedRecord<kRecordSize> record;
    Pack(record);
    buffer.WriteRaw(record.Bytes(), kRecordSize);
}

void CLapRow::Pack(CPackedRecord<kRecordSize>& record) const
{
    // The order and widths are the wire format and add up to 94 bytes; Read must follow them from
    // the third field on. Speed and action word are not sent.
    record.Put<uint32_t>(m_passingId).Put<uint32_t>(m_competitorId).Put<uint32_t>(m_transponder);
    record.Put<uint8_t>(m_driver).Put<uint32_t>(m_secondTransponder).Put<uint32_t>(m_timelineId);
    record.Put<uint32_t>(m_status).Put<uint16_t>(m_lapCount).Put<uint16_t>(m_leaderLap).Put<int64_t>(m_lapTime);
    record.Put<int64_t>(m_timeOfDay).Put<int64_t>(m_secondPassingTime).Put<int64_t>(m_raceTime);
    record.Put<int64_t>(m_photocellTime).Put<int64_t>(m_rtcTime).Put<int64_t>(m_utcTime);
    record.Put<uint32_t>(static_cast<uint32_t>(m_timeOffset)).Put<uint16_t>(m_hits).Put<uint16_t>(m_strength);
    record.Put<uint8_t>(m_noise);
}

// The caller must have taken the passing and competitor ids already, which leaves 86 bytes. The
// action word and speed keep their old values, so IsTimed and the like say nothing about the
// record read.
void CLapRow::Read(CTTBuffer& buffer)
{
    // Fields are taken only when the whole record was there.
    uint32_t transponder = 0, second = 0, timeline = 0, status = 0, offset = 0;
    uint8_t driver = 0, noise = 0;
    uint16_t laps = 0, leader = 0, hits = 0, strength = 0;
    int64_t lapTime = 0, timeOfDay = 0, secondTime = 0, raceTime = 0, photocell = 0, rtc = 0, utc = 0;
    buffer.Read(transponder).Read(driver).Read(second).Read(timeline).Read(status).Read(laps).Read(leader);
    buffer.Read(lapTime).Read(timeOfDay).Read(secondTime).Read(raceTime).Read(photocell).Read(rtc).Read(utc);
    buffer.Read(offset).Read(hits).Read(strength).Read(noise);
    if (buffer.IsReadFailed())
        return;
    m_transponder = transponder;
    m_driver = driver;
    m_secondTransponder = second;
    m_timelineId = timeline;
    m_status = status;
    m_lapCount = laps;
    m_leaderLap = leader;
    m_lapTime = lapTime;
    m_timeOfDay = timeOfDay;
    m_secondPassingTime = secondTime;
    m_raceTime = raceTime;
    m_photocellTime = photocell;
    m_rtcTime = rtc;
    m_utcTime = utc;
    // Sent as unsigned; the cast brings the sign back, 0xFFFFFFFF becoming -1.
    m_timeOffset = static_cast<int32_t>(offset);
    m_hits = hits;
    m_strength = strength;
    m_noise = noise;
}

}  // namespace ravelo
