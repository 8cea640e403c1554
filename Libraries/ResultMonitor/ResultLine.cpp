/*
 * Draws a coloured bar or, in its place, a picture of the run's flag. The flag options decide
 * whether the run-info view is opened at all; with the view closed or without rows, the bar falls
 * back to its own colour. Changes of the run, the options or the loaded settings all go through
 * OpenView, which drops the old view before it asks for a new one. View updates only request a
 * repaint, and the flag is read from the first row while drawing.
 */
#include "Libraries/ResultMonitor/ResultLine.h"

#include <cstdlib>

#include "Libraries/ResultMonitor/ResultTheme.h"
#include "framework/kernel/XmlDocument.h"
#include "framework/views/RMComm.h"
#include "framework/views/TTView.h"

namespace ravelo {

// The state decides first, and the flag counts only in state 0. Flag 2 in state 0 gives
// "flag_yellow", flag 2 in state 2 gives "flag_finish", and flag 5 in state 0 gives the fallback.
std::string FlagColorName(int32_t flag, int32_t state, const std::string& fallback)
{
    switch (state) {
    case 0: {
        static const char* const kFlags[] = {"flag_warmup", "flag_green", "flag_yellow", "flag_yellownc", "flag_red"};
        return flag >= 0 && flag < 5 ? kFlags[flag] : fallback;
    }
    case 1:
        return "flag_white";
    case 2:
        return "flag_finish";
    case 3:
        return "flag_stop";
    default:
        return fallback;
    }
}

CResultLine::CResultLine(CResultTheme* theme, CRMComm* comm, QObject* window)
    : CResultControl(window, theme, comm, kLineIcon), m_lineColor(ThemeDefault(theme, "linecolor"))
{
}

CResultLine::~CResultLine()
{
    // Ends the observation before the object goes, so the view keeps no pointer to a destroyed
    // line.
    if (m_pView != nullptr)
        DetachView(m_pView);
}

void CResultLine::OpenView()
{
    if (m_pView != nullptr) {
        CTTView* old = m_pView;
        // Cleared before detaching, so a callback that arrives meanwhile no longer matches m_pView
        // and is ignored.
        m_pView = nullptr;
        DetachView(old);
    }
    // With neither flag option set no view is needed, and the empty m_pView is what makes
    // GetLineColor return the plain line colour.
    if ((m_bUseFlagColor == 0 && m_bUseFlagImage == 0) || GetRunId() == -1 || m_pComm == nullptr)
        return;
    CParameters parameters;
    parameters.SetInt("UniqueID", GetRunId());
    m_pView = m_pComm->GetView("lgView_RunInfo", false, parameters, 0);
    if (m_pView != nullptr)
        AttachView(m_pView);
}

void CResultLine::OnViewUpdate(int, CTTView& view)
{
    if (&view == m_pView)
        Invalidate();
}

void CResultLine::OnViewDeleted(CTTView& view)
{
    // The view is going away by itself, so the pointer is only forgotten; a later detach would use
    // a dead view.
    if (&view == m_pView)
        m_pView = nullptr;
}

bool CResultLine::HasRow() const { return m_pView != nullptr && !m_pView->GetOrderedRows().empty(); }

int32_t CResultLine::FirstRowInt(const char* column) const
{
    // Callers must check HasRow first, as this dereferences the view and takes the front of its
    // rows.
    const CTTViewCell* cell = m_pView->GetCell(*m_pView->GetOrderedRows().front(), column);
    if (cell == nullptr)
        return 0;
    const int32_t value = cell->GetInt();
    // A zero may mean that the cell holds its number as text, so the text is parsed as well:
    // integer 0 with text "3" gives 3.
    return value != 0 ? value : std::atoi(cell->GetText());
}

std::string CResultLine::GetLineColor() const
{
    if (!HasRow())
        return m_lineColor;
    // A run that is not running shows the stop colour whatever its flag and state say.
    if (FirstRowInt("lgHeader_IsRunning") == 0)
        return "flag_stop";
    return FlagColorName(FirstRowInt("lgHeader_Flag"), FirstRowInt("lgHeader_FlagSpecial"), m_lineColor);
}

void CResultLine::Draw(CDC* dc, const QRect& rect)
{
    if (m_bUseFlagImage != 0) {
        if (!HasRow())
            return;
        const int32_t flag = FirstRowInt("lgHeader_Flag");
        const int32_t state = FirstRowInt("lgHeader_FlagSpecial");
        // Out-of-range values name no picture.
        if (flag < 0 || flag > 255 || state < 0 || state > 255)
            return;
        // The range check above matters for these casts: 256 would wrap to 0 and pick the picture
        // of another flag.
        if (CZTLPng* picture = m_pTheme->GetFlagPicture(static_cast<uint8_t>(flag), static_cast<uint8_t>(state)))
            picture->Draw(dc, rect.left(), rect.top(), -1, -1);
        return;
    }
    QRect band = rect;
    // A square counts as tall and gets its bar on the left. The intersection below clips a bar
    // thicker than the control: width 30 in a height of 20 fills 20.
    if (rect.width() > rect.height())
        band.setHeight(m_nLineWidth);
    else
        band.setWidth(m_nLineWidth);
    m_pTheme->FillBackground(dc, band.intersected(rect), GetLineColor());
}

void CResultLine::SizeToFlagPicture()
{
    if (m_bUseFlagImage == 0)
        return;
    // The size comes from the picture of flag 0 in state 0, whichever flag is shown later. Without
    // that picture the size stays as it was.
    if (const CZTLPng* picture = m_pTheme->GetFlagPicture(0, 0)) {
        m_width = std::to_string(picture->m_nWidth);
        m_height = std::to_string(picture->m_nHeight);
    }
}

void CResultLine::SetFlagOptions(bool useFlagColor, bool useFlagImage)
{
    // Both options are stored first because SizeToFlagPicture and OpenView read them.
    m_bUseFlagColor = useFlagColor ? 1 : 0;
    m_bUseFlagImage = useFlagImage ? 1 : 0;
    m_bShowHandles = !useFlagImage;
    SizeToFlagPicture();
    OpenView();
}

void CResultLine::Serialize(CXmlDocument& document, bool load)
{
    CResultControl::Serialize(document, load);
    if (!load) {
        document.SetAttributeText("color", m_lineColor);
        document.SetAttributeInt("line_width", m_nLineWidth);
        document.SetAttributeInt("use_flag_color", m_bUseFlagColor);
        document.SetAttributeInt("use_flag_image", m_bUseFlagImage);
        return;
    }
    m_lineColor = document.GetAttributeText("color");
    m_nLineWidth = std::atoi(document.GetAttributeText("line_width").c_str());
    if (m_nLineWidth <= 0)
        m_nLineWidth = kDefaultLineWidth;
    m_bUseFlagColor = std::atoi(document.GetAttributeText("use_flag_color").c_str());
    m_bUseFlagImage = std::atoi(document.GetAttributeText("use_flag_image").c_str());
    OpenView();
    m_bShowHandles = m_bUseFlagImage == 0;
    SizeToFlagPicture();
}

}  // namespace ravelo
