#pragma once

#include <cstdint>

#include "framework/data/BasePassing.h"
#include "framework/kernel/LittleEndian.h"

namespace ravelo {

class CLapRow;
class CSection;
class CTTBuffer;

// The time of a competitor through one track section, entry passing to exit passing, with its
// speed and the position of the exit within the lap or race. Open from its entry until an exit
// passing closes it; entering again first restarts it. Created and owned by the result row, which
// knows the competitor: the result does not hold it.
//
// Not polymorphic, and packed to 4 bytes: a long race holds hundreds of thousands of them, each a
// record read in turn, and the word after the three pointers and the time would cost 8 with its
// padding.
//
// Lives on the result manager's thread, no lock.
#pragma pack(push, 4)
class BaseSectionResult {
public:
    static constexpr int64_t kNoTime = 0x7FFFFFFFFFFFFFFF;
    static constexpr uint32_t kRecordSize = 56;
    static constexpr uint32_t kNoLap = 0xFFFFFF;

    explicit BaseSectionResult(const CSection* section) : m_section(section) {}
    BaseSectionResult(const BaseSectionResult&) = delete;
    BaseSectionResult& operator=(const BaseSectionResult&) = delete;

    // Time and speed from the two passings; the relative time from the lap row's race time a and
    // time of day b: the exit's race time when the lap row is timed, else a.
    void Calculate(int64_t lapRaceTime, int64_t lapTimeOfDay, bool lapTimed);
    // An open, not stopped result whose section has a stop time-out that now has passed.
    bool IsStopTimeoutExceeded(int64_t now) const;
    // kNoTime without entry; the time when closed; else the running time up to now, which is
    // read from the package clock and handed out.
    int64_t GetTime(int64_t& now) const;
    // An exit passing not earlier than the entry.
    bool CanClose(const CBasePassing* passing) const;

    // The 56-byte record (messages 0x8006 and 0x8007) of the owner's competitor; the lap row is
    // the one m_lapIndex names in the owner's lap rows (CResultRow::GetLapRowOf), or null.
    void Write(CTTBuffer& buffer, uint32_t competitorId, const CLapRow* lapRow) const;
    // The same record put into a fresh packed record, for a list written many at a time.
    void Pack(CPackedRecord<kRecordSize>& record, uint32_t competitorId, const CLapRow* lapRow) const;
    // Asks the cache for what Write reads besides the result: its passings and lap row lie apart.
    void Prefetch(const CLapRow* lapRow) const;

    // Both follow from the passings and the section once closed, so neither is held: a long race
    // holds hundreds of thousands of results. kNoTime / 0 while open.
    int64_t Time() const
    {
        return m_startPassing != nullptr && m_endPassing != nullptr
                   ? m_endPassing->m_timeOfDay - m_startPassing->m_timeOfDay
                   : kNoTime;
    }
    double Speed() const;

    const CSection* GetSection() const { return m_section; }
    bool IsClosed() const { return m_endPassing != nullptr; }

    const CSection* m_section;
    const CBasePassing* m_startPassing = nullptr;  // not owned
    const CBasePassing* m_endPassing = nullptr;    // not owned
    int64_t m_relativeTime = kNoTime;
    // The row's last lap row at the close, by its place among the row's lap rows.
    uint32_t m_lapIndex : 24 = kNoLap;
    uint32_t m_mark : 7 = 0;  // 16 new, 3 personal best, 4 run best, 15 normal
    uint32_t m_stopped : 1 = 0;

protected:
    ~BaseSectionResult() = default;
};
#pragma pack(pop)

// The result a row creates and owns.
class CSectionResult : public BaseSectionResult {
public:
    using BaseSectionResult::BaseSectionResult;
};

}  // namespace ravelo
