/*
 * Works out when a competitor should pass next and paints that state as a box. SetRow hands in the
 * view row and refreshes the times and the pit state through ComputeExpected; IsDue and GetLapBar
 * then measure the clock against them. SetRect fixes the place in the content and Scroll derives
 * the place on screen, which Paint uses. Cells are read through the chart's column index, and a
 * null chart, a null row or an absent column yields a "none" value. The box owns none of the
 * objects it points to.
 */
#include "console/widgets/RMCompetitorBox.h"

#include <cstdio>

#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/DC.h"
#include "console/controls/UITheme.h"
#include "console/controls/UTF8Controls.h"
#include "console/widgets/RMCompetitorChart.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/kernel/TimeTexts.h"
#include "framework/views/TTViewCell.h"
#include "framework/views/TTViewRow.h"

namespace ravelo {

namespace {

constexpr uint32_t kPitBit = 1u << 11;
constexpr uint32_t kLowBatteryBit = 1u << 8;
constexpr uint32_t kCriticalStrengthBit = 1u << 31;

// A QRect built from two points includes the second one, hence the - 1: left 0 and right 120 give
// a width of 120.
QRect ToQRect(int l, int t, int r, int b) { return QRect(QPoint(l, t), QPoint(r - 1, b - 1)); }

COLORREF Theme(uint32_t id) { return g_pUITheme != nullptr ? g_pUITheme->GetColor(id) : 0; }

// Bits 2 to 4 of the mark word: 0x0C gives 12 >> 2 = 3, a manual passing.
uint32_t KindOf(int64_t word) { return (static_cast<uint32_t>(word) >> 2) & 7u; }
// Bits 19 to 21 of the mark word: 0x100000 gives 2.
uint32_t SpecialOf(int64_t word) { return (static_cast<uint32_t>(word) >> 19) & 7u; }

}  // namespace

void CRMCompetitorBox::Init(CRMCompetitorChart* chart, const CBaseCompetitor* competitor)
{
    m_chart = chart;
    m_competitor = competitor;
}

void CRMCompetitorBox::SetRow(const CTTViewRow* row)
{
    m_row = row;
    ComputeExpected();
}

void CRMCompetitorBox::SetRect(const SChartRect& rect)
{
    m_layout = rect;
    m_visible = rect;
}

// Starts from the layout place each time, so repeated calls do not add up.
void CRMCompetitorBox::Scroll(int dy) { m_visible = m_layout.Moved(0, dy); }

int64_t CRMCompetitorBox::Int64Cell(int column) const
{
    const int index = m_chart != nullptr ? m_chart->GetColumnIndex(column) : -1;
    const CTTViewCell* cell = m_row != nullptr && index >= 0 ? m_row->GetCell(index) : nullptr;
    return cell != nullptr ? cell->GetInt64() : kNoTime;
}

int CRMCompetitorBox::IntCell(int column, int none) const
{
    const int index = m_chart != nullptr ? m_chart->GetColumnIndex(column) : -1;
    const CTTViewCell* cell = m_row != nullptr && index >= 0 ? m_row->GetCell(index) : nullptr;
    return cell != nullptr ? cell->GetInt() : none;
}

int64_t CRMCompetitorBox::GetTimeOfDay() const { return Int64Cell(CRMCompetitorChart::kTimeOfDay); }

// The cell is read as a signed int, so a word with bit 31 set comes out negative; readers cast it
// to uint32_t to get the bits back. The value -1 is kept for "no word".
int64_t CRMCompetitorBox::GetMarkWord() const
{
    return m_row != nullptr ? IntCell(CRMCompetitorChart::kRMFlags, -1) : -1;
}

void CRMCompetitorBox::ComputeExpected()
{
    // Without a row the earlier times stay in place; IsDue and GetTooltip test the row before they
    // use them.
    if (m_row == nullptr)
        return;
    const int64_t t = GetTimeOfDay();
    const int64_t lap = Int64Cell(CRMCompetitorChart::kLastTm);
    const int64_t word = GetMarkWord();
    const bool columnsMissing = m_chart == nullptr || m_chart->GetColumnIndex(CRMCompetitorChart::kTimeOfDay) < 0 ||
                                m_chart->GetColumnIndex(CRMCompetitorChart::kLastTm) < 0;
    if (columnsMissing) {
        m_inPit = false;
        m_expected = kNoTime;
        m_last = kNoTime;
        return;
    }
    const uint32_t special = word == -1 ? 0 : SpecialOf(word);
    if (t == kNoTime || lap == kNoTime || special == 2 || special == 3) {
        m_expected = kNoTime;
        return;
    }
    m_inPit = word != -1 && (static_cast<uint32_t>(word) & kPitBit) != 0;
    // A lap of 60 s that ends at 10:00:00 gives 10:01:00, or 10:01:12 with the pit share.
    const int64_t extra = m_inPit ? static_cast<int64_t>(0.2 * static_cast<double>(lap)) : 0;
    m_expected = t + lap + extra;
    m_last = t;
}

int CRMCompetitorBox::GetPosition() const { return m_row != nullptr ? IntCell(CRMCompetitorChart::kPos, -1) : -1; }

int CRMCompetitorBox::GetMarker() const { return m_row != nullptr ? IntCell(CRMCompetitorChart::kMarker, -1) : -1; }

bool CRMCompetitorBox::IsDue(bool considerNew) const
{
    if (m_row == nullptr)
        return false;
    const int marker = GetMarker();
    if (marker == 2 || marker == 3)
        return false;
    // A competitor who has passed but has no expected time counts as due here for markers 0, 1, 4
    // and 5. Paint asks this way; the lap bar and the chart's sorting do not.
    if (considerNew && GetTimeOfDay() != kNoTime && m_expected == kNoTime)
        return marker == 0 || marker == 1 || marker == 4 || marker == 5;
    if (m_expected == kNoTime)
        return false;
    // Last 100 and expected 160 keep the competitor due until just before 190.
    return GetCurrentTimeMicros() < m_expected + (m_expected - m_last) / 2;
}

CRMCompetitorBox::SLapBar CRMCompetitorBox::GetLapBar(int64_t now) const
{
    SLapBar bar;
    // Equal times would make the division below divide by zero.
    if (m_expected == kNoTime || m_expected == m_last)
        return bar;
    // With last 100 and expected 160, now 130 gives 0.5; 163 gives 1.05, still a full bar in the
    // normal colour; 175 gives 1.25, a full bar in 0x10000502.
    double x = static_cast<double>(now - m_last) / static_cast<double>(m_expected - m_last);
    x = x < 0 ? 0 : x;
    if (x > 1) {
        if (x < 1.1) {
            x = 1;
        } else if (x < 1.5) {
            bar.color = 0x10000502;
            x = 1;
        } else if (x < 2.0) {
            bar.color = 0x10000503;
            x = 1;
        } else {
            bar.color = 0x10000504;
            x = 0;
        }
    }
    bar.fraction = x;
    // IsDue reads the clock itself, so now sets the fill and the colour but not whether the bar is
    // drawn.
    bar.drawn = IsDue(false);
    return bar;
}

int CRMCompetitorBox::GetStatusIcon() const
{
    const int64_t word = GetMarkWord();
    if (word == -1)
        return -1;
    const uint32_t bits = static_cast<uint32_t>(word);
    int icon = -1;
    const uint32_t kind = KindOf(word);
    if (kind == 3)
        icon = 1;
    else if (kind == 1 || kind == 2 || kind == 6)
        icon = 2;
    // Warnings replace the icon of the passing kind, battery before signal: 0x10C is kind 3 with
    // the battery bit and gives 5, not 1.
    if ((bits & kLowBatteryBit) != 0)
        icon = 5;
    else if ((bits & kCriticalStrengthBit) != 0)
        icon = 6;
    return icon;
}

void CRMCompetitorBox::Paint(CDC& dc) const
{
    const SChartRect& r = m_visible;
    std::string text = m_competitor != nullptr ? m_competitor->GetNumber() : std::string();
    if (text.empty())
        text = "- ?? -";
    const bool leader = GetPosition() == 1;
    const COLORREF base = Theme(leader ? 0x501 : 0x500);
    const int status = GetStatusIcon();
    const bool due = IsDue(true);
    const COLORREF fill = !due ? Theme(0x502) : (m_inPit ? Theme(0x503) : base);
    dc.FillSolidRect(ToQRect(r.left, r.top, r.right, r.bottom), fill);
    dc.Draw3dRect(ToQRect(r.left, r.top, r.right, r.bottom), Theme(0x20000501), Theme(0x20000501));
    const QImage statusIcon = status >= 0 && m_chart != nullptr ? m_chart->GetStatusIcons().GetImage(status) : QImage();
    const bool hasStatus = !statusIcon.isNull();
    if (hasStatus)
        dc.GetPainter()->drawImage(r.left + 3, r.top + 4, statusIcon);
    const int marker = GetMarker();
    const QImage markerIcon = marker >= 0 && m_chart != nullptr ? m_chart->GetMarkerIcons().GetImage(marker) : QImage();
    const bool hasMarker = !markerIcon.isNull();
    if (hasMarker)
        dc.GetPainter()->drawImage(r.right - 20, r.top + 4, markerIcon);
    if (g_pUITheme != nullptr)
        dc.SelectFont(g_pUITheme->m_pFontBold);
    dc.SetBkMode(TRANSPARENT);
    // The pit and not-due fills take the place of the leader's background colour, so the text
    // takes that colour and the leader still stands out.
    dc.SetTextColor(leader && (m_inPit || !due) ? Theme(0x501) : Theme(0x10000500));
    QRect box = ToQRect(r.left + (hasStatus ? 20 : 4), r.top + 3, r.right - (hasMarker ? 20 : 2), r.bottom);
    const QString shown = QFontMetrics(dc.GetFont()).elidedText(Utf8ToQString(text), Qt::ElideRight, box.width());
    dc.DrawText(shown, box, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
    PaintLapBar(dc);
}

void CRMCompetitorBox::PaintLapBar(CDC& dc) const
{
    const SLapBar bar = GetLapBar(GetCurrentTimeMicros());
    if (!bar.drawn)
        return;
    const SChartRect& r = m_visible;
    // The chart's lap bar timer repaints just this strip, so a new height or place has to be
    // carried over to CRMCompetitorChart::OnTimer. A box 120 wide has a strip of 112, of which a
    // fraction of 0.5 fills 56.
    const SChartRect area{r.left + 4, r.bottom - 9, r.right - 4, r.bottom - 3};
    dc.FillSolidRect(ToQRect(area.left, area.top, area.right, area.bottom), Theme(0x504));
    const int filled = static_cast<int>(area.Width() * bar.fraction);
    if (filled > 0)
        dc.FillSolidRect(ToQRect(area.left, area.top, area.left + filled, area.bottom), Theme(bar.color));
    dc.Draw3dRect(ToQRect(area.left, area.top, area.right, area.bottom), Theme(0x20000502), Theme(0x20000502));
}

std::string CRMCompetitorBox::GetTooltip() const
{
    if (m_row == nullptr || m_competitor == nullptr)
        return std::string();
    std::string status;
    const int64_t word = GetMarkWord();
    if (word != -1) {
        const uint32_t kind = KindOf(word);
        if (kind == 1 || kind == 2)
            status = TranslateKey("lgLabel_PhotocellPassing");
        else if (kind == 3)
            status = TranslateKey("lgLabel_Manual_Passing");
        else if (kind == 6)
            status = TranslateKey("lgLabel_CameraPhotocellPassing");
        // A warning replaces the kind of passing, while the pit text below is added on a line of
        // its own.
        if ((static_cast<uint32_t>(word) & kLowBatteryBit) != 0)
            status = TranslateKey("lgLabel_Low_Battery");
        else if ((static_cast<uint32_t>(word) & kCriticalStrengthBit) != 0)
            status = TranslateKey("lgLabel_Low_Signal");
    }
    if (m_inPit) {
        if (!status.empty())
            status += "\r\n";
        status += TranslateKey("lgHeader_InPit");
    }
    // snprintf cuts a longer text at 511 bytes. The chart turns the tabs and line ends into HTML.
    char text[512];
    std::snprintf(text, sizeof text, "%s:\t%d\r\n%s:\t%s\r\n%s:\t%s\r\n\r\n%s\r\n",
                  TranslateKey("lgHeader_Pos").c_str(), GetPosition(), TranslateKey("lgLabel_No").c_str(),
                  m_competitor->GetNumber().c_str(), TranslateKey("lgLabel_Name").c_str(),
                  m_competitor->GetDriverDisplayName(255).c_str(), status.c_str());
    return text;
}

}  // namespace ravelo
