/*
 * Shows one row of a shared practice ranking view as name, lap count and last lap time. Serialize
 * loads the settings and then opens the view through OpenView, since the row count is a parameter
 * of that view. From then on OnViewUpdate copies the chosen row's cells into plain strings, and
 * Draw paints from those strings without touching the view. An empty row colour is the shared sign
 * that there is nothing to draw. The view pointer must be dropped when the view goes, which
 * OnViewDeleted does.
 */
#include "Libraries/ResultMonitor/ResultPractice.h"

#include <cstdlib>

#include "Libraries/ResultMonitor/ResultTheme.h"
#include "console/controls/DC.h"
#include "framework/kernel/TimeTexts.h"
#include "framework/kernel/XmlDocument.h"
#include "framework/views/RMComm.h"
#include "framework/views/TTView.h"

namespace ravelo {

namespace {

// Both limits are in microseconds.
constexpr int64_t kTenMinutes = 600000000;
constexpr int64_t kOneMinute = 60000000;

int ReadInt(const CXmlDocument& document, const char* name)
{
    return std::atoi(document.GetAttributeText(name).c_str());
}

}  // namespace

// The number of decimals depends on the length: 59,900,000 microseconds is formatted with one,
// 60,000,000 with none, and 600,000,000 gives "--".
std::string PracticeLapTime(int64_t micros)
{
    if (micros >= kTenMinutes)
        return "--";
    char buffer[32];
    FormatTime(buffer, sizeof buffer, micros, true, micros < kOneMinute ? 1 : 0, false);
    return buffer;
}

CResultPractice::CResultPractice(CResultTheme* theme, CRMComm* comm, QObject* window)
    : CResultControl(window, theme, comm, kLineIcon)
{
}

CResultPractice::~CResultPractice()
{
    // The control is an observer of the view, so it has to be detached before it is destroyed, or
    // the view would go on notifying a dead object.
    if (m_pView != nullptr)
        DetachView(m_pView);
}

void CResultPractice::OpenView()
{
    if (m_pView != nullptr) {
        // The pointer is cleared before detaching, so a notification that arrives meanwhile no
        // longer matches the control's view and is not taken for a live one.
        CTTView* old = m_pView;
        m_pView = nullptr;
        DetachView(old);
    }
    if (m_pComm == nullptr)
        return;
    CParameters parameters;
    parameters.SetInt("rowcount", m_nRowCount);
    m_pView = m_pComm->GetView("lgView_PracticeTop", false, parameters, 0);
    if (m_pView != nullptr) {
        // m_pView is already set at this point, as OnViewOpened ignores a view that is not the
        // control's own. The direct call looks up the columns at once instead of waiting for a
        // notification.
        AttachView(m_pView);
        OnViewOpened(*m_pView);
    }
}

void CResultPractice::OnViewOpened(CTTView& view)
{
    if (&view != m_pView)
        return;
    m_nameColumn = view.FindColumnIndex("lgHeader_DisplayName");
    m_lastTimeColumn = view.FindColumnIndex("lgHeader_LastTm");
    m_lapsColumn = view.FindColumnIndex("lgHeader_Laps");
    m_colorColumn = view.FindColumnIndex("lgHeader_Color");
}

void CResultPractice::OnViewDeleted(CTTView& view)
{
    // After this the destructor and OpenView find null and do not detach from a view that is gone.
    if (&view == m_pView)
        m_pView = nullptr;
}

void CResultPractice::Clear()
{
    m_nameText.clear();
    m_lapsText.clear();
    m_lapTimeText.clear();
    // The empty colour, not the empty texts, is what makes Draw paint nothing.
    m_rowColor.clear();
}

void CResultPractice::OnViewUpdate(int, CTTView& view)
{
    const auto& rows = view.GetOrderedRows();
    // The row number counts from 0, so with 10 rows 9 is the last that shows. The default of -1
    // and a ranking that is still too short both end in a blank control.
    if (&view != m_pView || m_nRowNumber < 0 || m_nRowNumber >= static_cast<int32_t>(rows.size())) {
        Clear();
        return;
    }
    // The columns may have come after the view was attached.
    OnViewOpened(view);
    const CTTViewRow& row = *rows[static_cast<size_t>(m_nRowNumber)];
    const auto text = [&](int column) {
        // A negative column stands for one that was not found and gives a null cell, so each
        // reader below needs its own fallback.
        const CTTViewCell* cell = column >= 0 ? row.GetCell(column) : nullptr;
        return cell;
    };
    const CTTViewCell* color = text(m_colorColumn);
    m_rowColor = color != nullptr ? color->GetText() : "";
    // A row without a colour of its own takes the configured name background. If that is empty
    // too, the control stays blank.
    if (m_rowColor.empty())
        m_rowColor = m_nameBkColor;
    const CTTViewCell* name = text(m_nameColumn);
    m_nameText = name != nullptr ? name->GetText() : "";
    const CTTViewCell* laps = text(m_lapsColumn);
    // Only the last two digits are kept: 123 laps show as "23". A missing cell shows "0".
    m_lapsText = std::to_string(laps != nullptr ? laps->GetInt() % 100 : 0);
    const CTTViewCell* time = text(m_lastTimeColumn);
    m_lapTimeText = PracticeLapTime(time != nullptr ? time->GetInt64() : 0);
    Invalidate();
}

void CResultPractice::Draw(CDC* dc, const QRect& rect)
{
    if (m_rowColor.empty())
        return;
    dc->SetBkMode(TRANSPARENT);
    const int border = m_nBorderWidth;
    QRect area = rect;
    if (m_nType != 0) {
        m_pTheme->FillBackground(dc, area, m_rowColor);
        area.adjust(border, border, -border, -border);
        const int width = area.width();
        // The two widths are percentages of the inner width, and the name gets the rest. For a
        // rectangle from x 0 to 209 with border 5 and widths 20 and 30, the inner area is 5 to
        // 204, laps is 40 and lapTime 60, so nameRight is 105. The name covers 5 to 104, the laps
        // 110 to 144 and the time 150 to 204; the 5-pixel gaps keep the row colour filled before.
        const double percent = width / 100.0;
        const int laps = static_cast<int>(percent * m_nLapsWidth);
        const int lapTime = static_cast<int>(percent * m_nLapTimeWidth);
        const int nameRight = area.left() + width - lapTime - laps;
        // A QRect built from two points includes both corners, hence the -1 on the right edges.
        const QRect nameArea(QPoint(area.left(), area.top()), QPoint(nameRight - 1, area.bottom()));
        const QRect lapsArea(QPoint(nameRight + border, area.top()), QPoint(nameRight + laps - 1, area.bottom()));
        const QRect timeArea(QPoint(nameRight + laps + border, area.top()), QPoint(area.right(), area.bottom()));
        m_pTheme->DrawText(dc, nameArea, m_nameFont, "rgb(0, 0, 0)", m_rowColor, DT_VCENTER | DT_END_ELLIPSIS,
                           m_nameText);
        m_pTheme->DrawText(dc, lapsArea, m_lapsFont, m_lapsFgColor, m_lapsBkColor, DT_CENTER | DT_VCENTER, m_lapsText);
        m_pTheme->DrawText(dc, timeArea, m_timeFont, m_lapTimeFgColor, m_lapTimeBkColor, DT_CENTER | DT_VCENTER,
                           m_lapTimeText);
        return;
    }
    const COLORREF frame = m_pTheme->ResolveColor(m_rowColor);
    // Draws the border as nested one-pixel frames, shrinking the area each time. The size test
    // ends the loop when the border is thicker than the control has room for.
    for (int i = 0; i < border && area.width() > 0 && area.height() > 0; ++i) {
        dc->FrameRect(area, frame);
        area.adjust(1, 1, -1, -1);
    }
    // The name takes the top third, and the laps and time share what is left. At height 100 that
    // is 33 and 67, so the rounding remainder goes to the lower part.
    const int third = area.height() / 3;
    const QRect nameArea(area.left(), area.top(), area.width(), third);
    const QRect lapsArea(area.left(), area.top() + third, area.width() / 3, area.height() - third);
    const QRect timeArea(QPoint(lapsArea.right() + 1, lapsArea.top()), area.bottomRight());
    m_pTheme->DrawText(dc, nameArea, m_nameFont, m_nameFgColor, m_rowColor, 0, m_nameText);
    m_pTheme->DrawText(dc, lapsArea, m_lapsFont, m_lapsFgColor, m_lapsBkColor, DT_CENTER | DT_VCENTER, m_lapsText);
    m_pTheme->DrawText(dc, timeArea, m_timeFont, m_lapTimeFgColor, m_lapTimeBkColor, DT_CENTER | DT_VCENTER,
                       m_lapTimeText);
}

void CResultPractice::Serialize(CXmlDocument& document, bool load)
{
    CResultControl::Serialize(document, load);
    if (!load) {
        document.SetAttributeInt("rownumber", m_nRowNumber);
        document.SetAttributeInt("rowcount", m_nRowCount);
        document.SetAttributeText("namefont", m_nameFont);
        document.SetAttributeText("lapsfont", m_lapsFont);
        document.SetAttributeText("timefont", m_timeFont);
        document.SetAttributeInt("lapwidth", m_nLapsWidth);
        document.SetAttributeInt("laptimewidth", m_nLapTimeWidth);
        document.SetAttributeInt("borderwidth", m_nBorderWidth);
        document.SetAttributeText("namebkcolor", m_nameBkColor);
        document.SetAttributeText("namefgcolor", m_nameFgColor);
        document.SetAttributeText("lapsbkcolor", m_lapsBkColor);
        document.SetAttributeText("lapsfgcolor", m_lapsFgColor);
        document.SetAttributeText("laptimebkcolor", m_lapTimeBkColor);
        document.SetAttributeText("laptimefgcolor", m_lapTimeFgColor);
        document.SetAttributeInt("type", m_nType);
        return;
    }
    m_nRowNumber = ReadInt(document, "rownumber");
    m_nRowCount = ReadInt(document, "rowcount");
    // A count of 100 is kept, while 101 falls back to 10 rather than being cut to 100.
    if (m_nRowCount > kMaxRowCount)
        m_nRowCount = kDefaultRowCount;
    m_nameFont = document.GetAttributeText("namefont");
    m_lapsFont = document.GetAttributeText("lapsfont");
    m_timeFont = document.GetAttributeText("timefont");
    // These two widths keep their present value when the attribute is missing. The other numbers
    // read as 0 then, which means the first row, no border and the stacked layout.
    if (!document.GetAttributeText("lapwidth").empty())
        m_nLapsWidth = ReadInt(document, "lapwidth");
    if (!document.GetAttributeText("laptimewidth").empty())
        m_nLapTimeWidth = ReadInt(document, "laptimewidth");
    m_nBorderWidth = ReadInt(document, "borderwidth");
    m_nameBkColor = document.GetAttributeText("namebkcolor");
    m_nameFgColor = document.GetAttributeText("namefgcolor");
    m_lapsBkColor = document.GetAttributeText("lapsbkcolor");
    m_lapsFgColor = document.GetAttributeText("lapsfgcolor");
    m_lapTimeBkColor = document.GetAttributeText("laptimebkcolor");
    m_lapTimeFgColor = document.GetAttributeText("laptimefgcolor");
    m_nType = static_cast<uint8_t>(ReadInt(document, "type"));
    // Must come last, as it asks for the view with the row count just read. Loading again detaches
    // the earlier view first.
    OpenView();
}

}  // namespace ravelo
