/*
 * Collects passings into rows by transponder and grades their readings.
 * CTransponderAnalysis::AddPassing filters a passing and hands it to its row, and RebuildVisible
 * then picks the rows to show by asking each for a bad reading. Adding passings or changing the
 * measure, thresholds or show-all flag does not refresh the visible list, so RebuildVisible has to
 * follow.
 */
#include "Libraries/DecoderPage/diagnostics/DMTransponderRow.h"

#include <algorithm>

#include "framework/data/BaseTimeline.h"
#include "framework/data/BaseTrack.h"

namespace ravelo {

namespace {

constexpr COLORREF kPureGreen = RGB(0, 255, 0);
constexpr COLORREF kPureRed = RGB(255, 0, 0);
constexpr int kNoiseGreen = 60;
constexpr int kNoiseMid = 50;
constexpr int kNoiseRed = 40;

int Byte(double value) { return static_cast<int>(value) & 0xFF; }

// With 50 and 150 the middle is 100: 75 gives (255, 127, 0), 100 yellow, 125 (127, 255, 0), and
// 150 pure green. The equality tests prevent a division by zero when the limits are equal or one
// apart.
COLORREF Grade(int v, int lo, int hi)
{
    const int mid = lo + (hi - lo) / 2;
    if (v > mid) {
        if (v > hi || hi == mid)
            return kPureGreen;
        return RGB(Byte(255.0 - static_cast<double>(v - mid) / (hi - mid) * 255.0), 255, 0);
    }
    if (v < lo || mid == lo)
        return kPureRed;
    return RGB(255, Byte(255.0 - static_cast<double>(mid - v) * 255.0 / (mid - lo)), 0);
}

}  // namespace

int MeasureValue(const CBasePassing& p, int measure)
{
    // Subtracting as int lets noise above the strength give a negative value.
    if (measure == kMeasureStrengthNoise)
        return static_cast<int>(p.m_strength) - static_cast<int>(p.m_noise);
    return measure == kMeasureHits ? p.m_hits : p.m_strength;
}

COLORREF GetQualityColor(const CBasePassing& p, int measure, const SAnalysisThresholds& t)
{
    const int v = MeasureValue(p, measure);
    if (measure == kMeasureStrength)
        return Grade(v, t.minStrength, t.maxStrength);
    if (measure == kMeasureHits)
        return Grade(v, t.minHits, t.maxHits);
    // Same ramp with fixed limits: 55 gives 5 / 10 * 255 = 127.5, hence red 127 with full green.
    if (v > kNoiseMid)
        return v > kNoiseGreen ? kPureGreen : RGB(Byte(255.0 - (v - kNoiseMid) / 10.0 * 255.0), 255, 0);
    return v < kNoiseRed ? kPureRed : RGB(255, Byte(255.0 - (kNoiseMid - v) * 255.0 / 10.0), 0);
}

bool IsBadReading(const CBasePassing& p, int measure, const SAnalysisThresholds& t)
{
    const int v = MeasureValue(p, measure);
    if (measure == kMeasureStrengthNoise)
        return v < kNoiseGreen;
    return v < (measure == kMeasureHits ? t.maxHits : t.maxStrength);
}

std::vector<const CBaseTimeline*> AnalysisTimelines(CBaseTrack& track)
{
    std::vector<const CBaseTimeline*> timelines;
    // The track itself keeps the position of this walk, so do not start another walk of it inside
    // the loop.
    for (const CBaseTimeline* t = track.GetFirstTimeline(); t != nullptr; t = track.GetNextTimeline())
        timelines.push_back(t);
    // Stable, so timelines with equal order numbers keep the track's order.
    std::stable_sort(timelines.begin(), timelines.end(), [](const CBaseTimeline* a, const CBaseTimeline* b) {
        const bool aPit = (a->m_flags & CBaseTimeline::kFlagInPit) != 0;
        const bool bPit = (b->m_flags & CBaseTimeline::kFlagInPit) != 0;
        return aPit != bPit ? !aPit : a->m_order < b->m_order;
    });
    return timelines;
}

void CDMTransponderRow::AddPassing(const CBasePassing& passing, bool overwrite)
{
    // operator[] creates an empty slot, which is filled at once; HasBadReading relies on no slot
    // staying null.
    std::unique_ptr<CBasePassing>& held = m_passings[passing.m_timelineId];
    if (!held)
        held = std::make_unique<CBasePassing>(passing);
    else if (overwrite)
        *held = passing;
    // Set even when the held copy was kept.
    m_lastTimeline = passing.m_timelineId;
}

const CBasePassing* CDMTransponderRow::GetPassing(uint32_t timelineId) const
{
    const auto found = m_passings.find(timelineId);
    return found != m_passings.end() ? found->second.get() : nullptr;
}

const CBasePassing* CDMTransponderRow::GetFirstPassing() const
{
    return m_passings.empty() ? nullptr : m_passings.begin()->second.get();
}

bool CDMTransponderRow::HasBadReading(int measure, const SAnalysisThresholds& thresholds) const
{
    return std::any_of(m_passings.begin(), m_passings.end(),
                       [&](const auto& held) { return IsBadReading(*held.second, measure, thresholds); });
}

// The first two containers point into m_rows, so they are emptied before the rows are destroyed.
// Start time and settings stay.
void CTransponderAnalysis::Clear()
{
    m_visible.clear();
    m_byTransponder.clear();
    m_rows.clear();
}

bool CTransponderAnalysis::AddPassing(const CBasePassing& p)
{
    if (p.GetKind() != CBasePassing::kKindTransponder || p.m_timeOfDay < m_startTime)
        return false;
    const uint32_t transponder = p.GetTransponder();
    CDMTransponderRow*& row = m_byTransponder[transponder];
    if (row == nullptr) {
        // Keeps m_rows sorted: 200 goes between 100 and 300. Insertion moves the owning pointers,
        // not the rows, so the addresses in the map and in m_visible stay valid.
        const auto at = std::lower_bound(m_rows.begin(), m_rows.end(), transponder,
                                         [](const auto& r, uint32_t number) { return r->m_transponder < number; });
        row = m_rows.insert(at, std::make_unique<CDMTransponderRow>(transponder))->get();
    }
    row->AddPassing(p, m_startTime == 0);
    return true;
}

void CTransponderAnalysis::RebuildVisible()
{
    m_visible.clear();
    for (const std::unique_ptr<CDMTransponderRow>& row : m_rows)
        if (m_showAll || row->HasBadReading(m_measure, m_thresholds))
            m_visible.push_back(row.get());
}

}  // namespace ravelo
