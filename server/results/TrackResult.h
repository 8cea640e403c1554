#pragma once

#include <cstdint>

namespace ravelo {

class CBasePassing;
class CLapRow;
class CResultRow;

// One stint: from going out on track to the lap that ends in the pit lane or at the finish.
// Open between Open and Close; a closed stint is never reopened. Owned by the result row;
// result manager's thread only.
class CTrackResult {
public:
    static constexpr int64_t kNoTime = 0x7FFFFFFFFFFFFFFF;

    explicit CTrackResult(CResultRow* row) : m_row(row) {}

    void Open(CLapRow* lapRow, const CBasePassing* passing);
    // The stint time: end passing's time of day minus the start time (GetTime).
    void Close(CLapRow* lapRow, const CBasePassing* passing);
    bool IsClosed() const { return m_endPassing != nullptr; }

    // When the stint started: the race start for a stint begun at lap 0 (or lap 1 when the run
    // counts the first passing), else the start passing's time of day; kNoTime without one.
    int64_t GetTime() const;
    uint8_t GetDriver() const;
    uint16_t GetStartLapCount() const;
    uint16_t GetEndLapCount() const;
    int64_t GetEndTime() const;
    int64_t GetStintTime() const { return m_stintTime; }

private:
    CResultRow* m_row;
    const CBasePassing* m_startPassing = nullptr;  // not owned
    const CBasePassing* m_endPassing = nullptr;    // not owned
    CLapRow* m_startLapRow = nullptr;              // not owned
    CLapRow* m_endLapRow = nullptr;                // not owned
    int64_t m_stintTime = kNoTime;
};

}  // namespace ravelo
