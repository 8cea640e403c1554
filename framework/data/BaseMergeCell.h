#pragma once

#include <cstdint>
#include <string>

#include "framework/kernel/TTObject.h"

namespace ravelo {

class CParameters;
class CTTBuffer;

// One competitor's result in one run of a merge, or the competitor's totals
// over all runs (the total cell keeps the run id 0xFFFFFFFF).
class CBaseMergeCell : public CTTObject {
public:
    static constexpr uint32_t kNoId = 0xFFFFFFFF;
    static constexpr uint16_t kNone16 = 0xFFFF;
    static constexpr int64_t kNoTime = 0x7FFFFFFFFFFFFFFF;

    CBaseMergeCell();
    ~CBaseMergeCell() override;
    CBaseMergeCell(const CBaseMergeCell&) = default;
    CBaseMergeCell& operator=(const CBaseMergeCell&) = default;

    // A cell has no row form.
    void SerializeRow(CParameters& row, bool read, uint32_t mask) override {}
    // Buffer form, the same in both directions (a cell has no id of its own).
    void Serialize(CTTBuffer& buffer, bool read) override;
    // A cell of the stored layouts of versions up to 3.2.618 (0x0302026A), whose laps and lap
    // numbers are u32 (the low 16 bits kept) and which hold no competitor id; later versions are
    // read in the buffer form. The long form of the older rows' cell lists adds skipped texts,
    // the extra value, the text and skipped lists. Check the buffer's read flag after.
    void ReadOldRecord(CTTBuffer& buffer, uint32_t version, bool longForm);

    uint32_t m_runId = kNoId;
    uint32_t m_competitorId = kNoId;  // the competitor's entry in that run
    uint16_t m_position = kNone16;
    int64_t m_bestLapTime = kNoTime;
    uint16_t m_bestLapNumber = kNone16;
    int64_t m_secondBestLapTime = kNoTime;
    double m_bestLapSpeed = 0.0;
    uint16_t m_secondBestLapNumber = kNone16;
    double m_secondBestLapSpeed = 0.0;
    uint16_t m_laps = kNone16;
    int64_t m_totalTime = kNoTime;
    uint64_t m_extra = 0;  // carried unchanged
    double m_points = 0.0;
    std::string m_text;  // shown instead of zero points when not empty
};

}  // namespace ravelo
