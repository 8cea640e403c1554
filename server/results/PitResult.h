#pragma once

#include <cstdint>
#include <vector>

namespace ravelo {

class BaseSectionResult;
class CLapRow;
class CResultTable;

// One timed pit stop: the lap row at which it was counted and the results of the track's pit
// sections, by pit index. Owned by the result row; result manager's thread only.
class CPitResult {
public:
    static constexpr int64_t kNoTime = 0x7FFFFFFFFFFFFFFF;

    CPitResult(CLapRow* lapRow, CResultTable* table);
    virtual ~CPitResult() = default;

    // A result whose section has a pit index becomes the latest; the slot takes it when in range.
    void SetPitPassing(int pitIndex, BaseSectionResult* result);
    uint16_t GetLapCount() const;
    // The latest pit section's time; kNoTime without one.
    int64_t GetPitTime() const;
    BaseSectionResult* GetSectionResult(int index) const;
    BaseSectionResult* GetLatest() const { return m_latest; }
    CLapRow* GetLapRow() const { return m_lapRow; }
    int GetSlotCount() const { return static_cast<int>(m_sections.size()); }

private:
    CLapRow* m_lapRow;                           // not owned
    std::vector<BaseSectionResult*> m_sections;  // not owned
    BaseSectionResult* m_latest = nullptr;
};

}  // namespace ravelo
