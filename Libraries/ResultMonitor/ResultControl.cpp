/*
 * Turns the four geometry texts of a control into pixels, and builds painting, hit testing and
 * redraw requests on the result. GetRect evaluates the texts anew on each call, so a new pane size
 * takes effect without further work; SetPaneSize must have run before expressions that name the
 * pane give useful values. Mode, run and merge changes are stored first and then passed to virtual
 * hooks that derived controls override.
 */
#include "Libraries/ResultMonitor/ResultControl.h"

#include <algorithm>
#include <cstdlib>

#include <QCoreApplication>
#include <QPen>

#include "Libraries/ResultMonitor/ResultTexts.h"
#include "Libraries/ResultMonitor/ResultTheme.h"
#include "console/controls/DC.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/TextConversion.h"
#include "framework/kernel/XmlDocument.h"

namespace ravelo {

namespace {

// The search goes on behind the inserted number, so replaced text is not scanned again.
void Replace(std::u16string& text, std::u16string_view word, int32_t value)
{
    const std::u16string number = Utf8StringToWide(std::to_string(value));
    for (size_t at = text.find(word); at != std::u16string::npos; at = text.find(word, at + number.size()))
        text.replace(at, word.size(), number);
}

std::string Translate(const std::string& key) { return g_pLanguages != nullptr ? g_pLanguages->Translate(key) : key; }

}  // namespace

CResultControl::CResultControl(QObject* parent, CResultTheme* theme, CRMComm* comm, unsigned iconResource)
    : m_pParent(parent), m_pTheme(theme), m_pComm(comm), m_nIconResource(iconResource)
{
}

CResultControl::~CResultControl() = default;

// The longer word is tested first because "screenwidth" contains "width"; the heights work alike.
// With a pane 800 wide, "screenwidth/2 - 100" reaches EvaluateExpression as "800/2-100".
int32_t CResultControl::Evaluate(const std::string& expression) const
{
    std::u16string text = Utf8StringToWide(expression);
    if (text.find(u"screenwidth") != std::u16string::npos)
        Replace(text, u"screenwidth", m_nPaneWidth);
    else if (text.find(u"width") != std::u16string::npos)
        Replace(text, u"width", GetWidth());
    if (text.find(u"screenheight") != std::u16string::npos)
        Replace(text, u"screenheight", m_nPaneHeight);
    else if (text.find(u"height") != std::u16string::npos)
        Replace(text, u"height", GetHeight());
    if (text.find(u"xpos") != std::u16string::npos)
        Replace(text, u"xpos", GetX());
    if (text.find(u"ypos") != std::u16string::npos)
        Replace(text, u"ypos", GetY());
    text.erase(std::remove(text.begin(), text.end(), u' '), text.end());
    return EvaluateExpression(text);
}

// One flag per value stops endless recursion. For the width text "width/2", GetWidth calls
// Evaluate, which calls GetWidth again; that inner call returns 0, so "0/2" is evaluated.
int32_t CResultControl::Guarded(EGeometry which, const std::string& expression) const
{
    if (m_evaluating[which])
        return 0;
    m_evaluating[which] = true;
    const int32_t value = Evaluate(expression);
    m_evaluating[which] = false;
    return value;
}

int32_t CResultControl::GetWidth() const { return std::max(0, Guarded(kW, m_width)); }

int32_t CResultControl::GetHeight() const { return std::max(0, Guarded(kH, m_height)); }

int32_t CResultControl::GetX() const
{
    const int32_t x = std::max(0, Guarded(kX, m_xpos));
    // A control placed beyond the pane is pulled back to 5 pixels inside its edge: in a pane 800
    // wide, 900 becomes 795, while 800 stays.
    return x > m_nPaneWidth ? m_nPaneWidth - 5 : x;
}

int32_t CResultControl::GetY() const
{
    const int32_t y = std::max(0, Guarded(kY, m_ypos));
    return y > m_nPaneHeight ? m_nPaneHeight - 5 : y;
}

QRect CResultControl::GetRect() const { return QRect(GetX(), GetY(), GetWidth(), GetHeight()); }

void CResultControl::SetGeometry(int32_t x, int32_t y, int32_t w, int32_t h, int flags)
{
    // Kept values are evaluated here, before anything is stored, since one expression may depend
    // on another. They are then stored as plain numbers: in a pane 800 wide, a kept width of
    // "screenwidth" becomes "800".
    if (flags & kKeepSize) {
        w = GetWidth();
        h = GetHeight();
    }
    if (flags & kKeepPosition) {
        x = GetX();
        y = GetY();
    }
    // 64-bit sums: a refusal test must not overflow.
    if (int64_t{x} + w <= 4 || int64_t{y} + h <= 4 || w < 5 || h < 5 || (w < 20 && h < 20))
        return;
    // A text that reads as -1 is left as it is; other texts are replaced by the number.
    const auto store = [](std::string& text, int32_t value) {
        if (std::atoi(text.c_str()) != -1)
            text = std::to_string(value);
    };
    store(m_xpos, x);
    store(m_ypos, y);
    store(m_width, w);
    store(m_height, h);
}

void CResultControl::SetPaneSize(int32_t width, int32_t height)
{
    m_nPaneWidth = width;
    m_nPaneHeight = height;
}

void CResultControl::SetMode(uint8_t mode)
{
    if (mode == m_nMode)
        return;
    // The icon is loaded on the first switch to design mode and then kept. If loading fails, the
    // next switch tries again.
    if (mode == kModeDesign && m_nIconResource != 0 && !m_pDesignIcon) {
        auto icon = std::make_unique<CZTLPng>();
        if (icon->LoadFromResource(m_nIconResource))
            m_pDesignIcon = std::move(icon);
    }
    // Set before the hooks run, so they see the new mode. OnLeaveDesignMode also runs on a change
    // between two other modes, such as none to preview.
    m_nMode = mode;
    if (mode == kModeDesign)
        OnEnterDesignMode();
    else
        OnLeaveDesignMode();
}

void CResultControl::Activate(bool active)
{
    if (active)
        OnShow();
    else
        OnHide();
}

void CResultControl::SetRunId(int32_t id)
{
    m_nRunId = id;
    OnRunIdChanged(id);
}

void CResultControl::SetMergeId(int32_t id)
{
    m_nMergeId = id;
    OnMergeIdChanged(id);
}

int CResultControl::HitTest(const QPoint& point) const
{
    const QRect r = GetRect();
    const int left = r.x();
    const int top = r.y();
    // Computed from the width because QRect::right() is one less; the tests below exclude this
    // edge.
    const int right = r.x() + r.width();
    const int bottom = r.y() + r.height();
    if (IsResizable()) {
        const int cx = left + (right - left) / 2;
        const int cy = top + (bottom - top) / 2;
        struct SHandle {
            int code, x0, x1, y0, y1;
        };
        const SHandle handles[] = {
            {kHitBottomRight, right - 10, right, bottom - 10, bottom},
            {kHitBottom, cx - 5, cx + 5, bottom - 10, bottom},
            {kHitBottomLeft, left, left + 10, bottom - 10, bottom},
            {kHitLeft, left, left + 10, cy - 5, cy + 5},
            {kHitTopLeft, left, left + 10, top, top + 10},
            {kHitTop, cx - 5, cx + 5, top, top + 10},
            {kHitTopRight, right - 10, right, top, top + 10},
            {kHitRight, right - 10, right, cy - 5, cy + 5},
        };
        // The first match wins, which matters when zones overlap on a small control. On one 12 by
        // 30 at (0, 0), the point (5, 25) lies in both bottom corners and counts as bottom right.
        for (const SHandle& h : handles)
            if (point.x() >= h.x0 && point.x() < h.x1 && point.y() >= h.y0 && point.y() < h.y1)
                return h.code;
    }
    return point.x() >= left && point.x() < right && point.y() >= top && point.y() < bottom ? kHitInside : kHitNone;
}

void CResultControl::Paint(CDC* dc)
{
    const QRect rect = GetRect();
    Draw(dc, rect);
    if (m_nMode != kModeDesign)
        return;
    QPainter* painter = dc->GetPainter();
    painter->save();
    QPen pen(m_bSelected ? ToQColor(RGB(200, 200, 200)) : ToQColor(RGB(128, 128, 128)));
    pen.setWidth(1);
    pen.setStyle(m_bSelected ? Qt::DashLine : Qt::DotLine);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // The frame runs one pixel outside the control. For x 10 and width 100 its vertical lines fall
    // on columns 9 and 110, next to the control's 10 to 109.
    painter->drawRect(QRect(rect.x() - 1, rect.y() - 1, rect.width() + 1, rect.height() + 1));
    painter->restore();
    if (!m_bSelected || !m_bShowHandles)
        return;
    const int left = rect.x();
    const int top = rect.y();
    const int right = rect.x() + rect.width();
    const int bottom = rect.y() + rect.height();
    const int cx = left + rect.width() / 2;
    const int cy = top + rect.height() / 2;
    const QPoint corners[] = {{left, top},         {cx - 3, top},      {right - 6, top},     {left, cy - 3},
                              {right - 6, cy - 3}, {left, bottom - 6}, {cx - 3, bottom - 6}, {right - 6, bottom - 6}};
    for (const QPoint& at : corners)
        dc->FillSolidRect(QRect(at, QSize(6, 6)), RGB(200, 200, 200));
}

void CResultControl::DrawPlaceholder(const QRect& rect, CDC* dc)
{
    if (m_nMode != kModeDesign || m_pTheme == nullptr)
        return;
    const std::string text = Translate("lgLabel_DoubleClickForProperties");
    QRect measured = rect;
    m_pTheme->MeasureText(dc, measured, "", 0, text);
    const int cx = rect.x() + rect.width() / 2;
    const int cy = rect.y() + rect.height() / 2;
    // The 16 is half the 32 pixels reserved for the icon, so icon and text are centred as a pair.
    // In a rectangle 200 wide at x 0, a text 100 wide puts the icon at 34 and the text at 66,
    // ending at 166.
    int textLeft = std::max(rect.x(), cx - measured.width() / 2 - 16);
    if (m_pDesignIcon) {
        m_pDesignIcon->Draw(dc, textLeft, cy - 16);
        textLeft += 32;
    }
    const int top = cy - measured.height() / 2;
    const QRect area(textLeft, top, rect.x() + rect.width() - textLeft, measured.height());
    m_pTheme->DrawText(dc, area, m_pTheme->GetDefault("font"), m_pTheme->GetDefault("fontcolor"), "", 0, text);
}

void CResultControl::RunDialog(std::vector<EResultPage> pages)
{
    const auto& show = ResultDesigner().showProperties;
    if (!show)
        return;
    // After an accepted dialog the theme hook runs again, so the control can refresh what it
    // derives from its settings. The whole window is redrawn because the control may have moved
    // from its old place.
    if (show(m_pParent, *this, pages)) {
        OnThemeChanged(m_pTheme);
        InvalidateParent();
    }
}

void CResultControl::ShowProperties()
{
    std::vector<EResultPage> pages;
    AddPropertyPages(pages);
    pages.push_back(EResultPage::kPosition);
    RunDialog(std::move(pages));
}

void CResultControl::ShowSimpleProperties()
{
    std::vector<EResultPage> pages;
    AddSimplePropertyPages(pages);
    if (!pages.empty())
        RunDialog(std::move(pages));
}

void CResultControl::Invalidate()
{
    // The rectangle is the one at the time of posting. Qt's event queue takes ownership of the
    // event and deletes it.
    if (m_pParent != nullptr)
        QCoreApplication::postEvent(m_pParent, new CRedrawRectEvent(GetRect()));
}

void CResultControl::InvalidateParent()
{
    if (m_pParent != nullptr)
        QCoreApplication::postEvent(m_pParent, new CRedrawRectEvent(QRect()));
}

void CResultControl::Serialize(CXmlDocument& document, bool load)
{
    if (load) {
        m_xpos = document.GetAttributeText("xpos");
        m_ypos = document.GetAttributeText("ypos");
        m_width = document.GetAttributeText("width");
        m_height = document.GetAttributeText("height");
        return;
    }
    // The expressions are saved as text, not as pixels, so they still follow the pane after
    // loading. Derived classes such as CResultColor call this first and add their attributes to
    // the new element.
    document.AddElementUtf8(GetElementName(), "");
    document.SetAttributeText("xpos", m_xpos);
    document.SetAttributeText("ypos", m_ypos);
    document.SetAttributeText("width", m_width);
    document.SetAttributeText("height", m_height);
}

}  // namespace ravelo
