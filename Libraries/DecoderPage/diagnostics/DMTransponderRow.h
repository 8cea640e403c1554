#pragma once
// The transponder analysis without windows: one row per transponder that passed, holding a copy
// of its passing at each timeline, and the colour rule that grades a reading by strength,
// strength minus noise or hits against the operator's thresholds. CAnalyzeDialog shows it. Any
// thread; the owner's.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "console/controls/Colors.h"
#include "framework/data/BasePassing.h"

namespace ravelo {

class CBaseTrack;
class CBaseTimeline;

enum EAnalysisMeasure { kMeasureStrength = 0, kMeasureStrengthNoise = 1, kMeasureHits = 2 };

struct SAnalysisThresholds {
    int minStrength = 50;
    int maxStrength = 150;
    int minHits = 20;
    int maxHits = 40;
};

// The number a measure reads off a passing.
int MeasureValue(const CBasePassing& passing, int measure);
// Red through yellow to green; strength minus noise on its fixed scale 40..60.
COLORREF GetQualityColor(const CBasePassing& passing, int measure, const SAnalysisThresholds& thresholds);
// Below the maximum (60 for strength minus noise): with the maximum above the minimum, exactly the
// readings that are not pure green.
bool IsBadReading(const CBasePassing& passing, int measure, const SAnalysisThresholds& thresholds);
// The track's timelines as the analysis shows them: those outside the pit lane (flag 0x04) first,
// each group by ascending order number.
std::vector<const CBaseTimeline*> AnalysisTimelines(CBaseTrack& track);

class CDMTransponderRow {
public:
    explicit CDMTransponderRow(uint32_t transponder) : m_transponder(transponder) {}

    // Stores a copy for a timeline it has none for; replaces the one it has only with overwrite.
    void AddPassing(const CBasePassing& passing, bool overwrite);
    // Null when the transponder has not passed the timeline.
    const CBasePassing* GetPassing(uint32_t timelineId) const;
    // The passing at the lowest timeline id; null for none.
    const CBasePassing* GetFirstPassing() const;
    bool HasBadReading(int measure, const SAnalysisThresholds& thresholds) const;

    uint32_t m_transponder;
    int64_t m_lastTimeline = -1;
    std::map<uint32_t, std::unique_ptr<CBasePassing>> m_passings;  // owned copies by timeline id
};

// The rows of a run's passings: all of them sorted by transponder number, and those shown.
class CTransponderAnalysis {
public:
    void Clear();
    // A transponder passing at or after the start time goes into its row (made when new); false
    // for a passing that is skipped. Without a start time a cell keeps the latest passing, with
    // one the first at or after it.
    bool AddPassing(const CBasePassing& passing);
    // The shown rows: every row with show all, else those with a bad reading.
    void RebuildVisible();

    const std::vector<std::unique_ptr<CDMTransponderRow>>& GetRows() const { return m_rows; }
    const std::vector<CDMTransponderRow*>& GetVisibleRows() const { return m_visible; }

    int64_t m_startTime = 0;  // µs of the day, 0 = none
    int m_measure = kMeasureStrength;
    bool m_showAll = false;
    SAnalysisThresholds m_thresholds;

private:
    std::map<uint32_t, CDMTransponderRow*> m_byTransponder;
    std::vector<std::unique_ptr<CDMTransponderRow>> m_rows;  // by transponder number
    std::vector<CDMTransponderRow*> m_visible;
};

}  // namespace ravelo
