#pragma once
// One competitor of the competitor chart: when the competitor is expected at the line (the last
// passing plus the last lap, 20 % more after a pit lap), whether it is still due (less than half
// a lap late), its box with number, icons and the lap bar that fills while the lap runs, and its
// tooltip. Times are times of day on the package clock (GetCurrentTimeMicros).
//
// Thread: the GUI thread only.
#include <cstdint>
#include <string>

#include "console/widgets/RMBaseChart.h"

namespace ravelo {

class CBaseCompetitor;
class CDC;
class CRMCompetitorChart;
class CTTViewRow;

class CRMCompetitorBox {
public:
    static constexpr int64_t kNoTime = 0x7FFFFFFFFFFFFFFF;

    // What the lap bar shows at a time: nothing, or a fill fraction in a theme colour.
    struct SLapBar {
        bool drawn = false;
        double fraction = 0.0;
        uint32_t color = 0x10000501;
    };

    void Init(CRMCompetitorChart* chart, const CBaseCompetitor* competitor);
    void SetRow(const CTTViewRow* row);
    void SetRect(const SChartRect& rect);
    void Scroll(int dy);
    void ComputeExpected();
    int GetPosition() const;
    int GetMarker() const;
    bool IsDue(bool considerNew) const;
    SLapBar GetLapBar(int64_t now) const;
    void Paint(CDC& dc) const;
    void PaintLapBar(CDC& dc) const;
    std::string GetTooltip() const;

    const CBaseCompetitor* GetCompetitor() const { return m_competitor; }
    const CTTViewRow* GetRow() const { return m_row; }
    const SChartRect& GetRect() const { return m_layout; }
    const SChartRect& GetVisibleRect() const { return m_visible; }
    bool IsInPit() const { return m_inPit; }
    int64_t GetExpectedTime() const { return m_expected; }
    int64_t GetLastTime() const { return m_last; }
    // The status icon of the last passing; -1 none.
    int GetStatusIcon() const;
    // The mark word of the last passing; -1 none.
    int64_t GetMarkWord() const;
    int64_t GetTimeOfDay() const;

private:
    int64_t Int64Cell(int column) const;
    int IntCell(int column, int none) const;

    CRMCompetitorChart* m_chart = nullptr;
    const CBaseCompetitor* m_competitor = nullptr;
    const CTTViewRow* m_row = nullptr;
    SChartRect m_layout;
    SChartRect m_visible;
    bool m_inPit = false;
    int64_t m_expected = kNoTime;
    int64_t m_last = kNoTime;
};

}  // namespace ravelo
