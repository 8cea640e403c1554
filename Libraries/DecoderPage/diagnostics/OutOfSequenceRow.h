#pragma once
// The out-of-sequence check without windows: a walk over a run's passings in the run's order that
// pairs every passing earlier than the one before it (within one timeline, one transponder or
// over all) with that one, and sums up the differences. COutOfSequenceDialog shows it. Any
// thread; the owner's.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "framework/data/BasePassing.h"

namespace ravelo {

class COutOfSequenceRow {
public:
    static constexpr int64_t kNoValue = 0x7FFFFFFFFFFFFFFF;
    // A copy: the run frees its passings when they are released or the run is reset.
    CBasePassing m_passing;
    int64_t m_difference;  // µs; kNoValue on the first row of a pair
};

class COutOfSequenceCheck {
public:
    static constexpr int64_t kSkipThreshold = 50000;  // µs
    static constexpr uint32_t kAll = 0xFFFFFFFFu;

    // Empties the rows. A transponder other than kAll takes its passings; with kAll the timeline's,
    // or with both kAll every passing.
    void Begin(uint32_t transponder, uint32_t timeline, bool skipSmall);
    // The next passing in the run's order.
    void Add(const CBasePassing& passing);

    const std::vector<COutOfSequenceRow>& GetRows() const { return m_rows; }
    // "Count/Avg/Max (#n)" in the translated words; the no-reversal text without rows.
    std::string GetSummary() const;

private:
    uint32_t m_transponder = kAll;
    uint32_t m_timeline = kAll;
    int64_t m_threshold = 0;
    double m_sum = 0;
    int64_t m_maximum = 0;
    size_t m_maximumIndex = 0;
    std::optional<CBasePassing> m_previous;
    std::vector<COutOfSequenceRow> m_rows;
};

}  // namespace ravelo
