/*
 * Draws PNG pictures with captions as Qt widgets. CZTLStatic and CZTLLink paint through
 * PaintOverParent, which copies the parent's background into a memory bitmap, lets Paint add the
 * picture and caption, and puts the result on the widget in one go. CZTLHoverLink shares the work
 * with its parent: the parent calls DrawOnParent for the idle picture, and the link paints itself
 * only while hovered or given a background colour of its own. Leaving the hover state must
 * therefore repaint the parent too.
 */
#include "console/controls/ZTLStatic.h"

#include <QMouseEvent>
#include <QPainter>

#include "console/controls/DC.h"
#include "console/controls/ZTLBitmapDC.h"

namespace ravelo {

namespace {

constexpr COLORREF kDefault = static_cast<COLORREF>(-1);

// The parent draws its background again below the control.
void InvalidateParentUnder(QWidget* control)
{
    if (QWidget* parent = control->parentWidget())
        parent->update(control->geometry());
    control->update();
}

// Paints through a memory context over the parent's background, so that blended pictures show it.
template <typename Paint>
void PaintOverParent(QWidget* control, Paint&& paint)
{
    CZTLBitmapDC memory(control->width(), control->height(), nullptr, GetSysColor(COLOR_BTNFACE));
    // The parent alone, without its children: this control is one of them.
    if (QWidget* parent = control->parentWidget()) {
        QImage below(control->size(), QImage::Format_RGB32);
        below.fill(ToQColor(GetSysColor(COLOR_BTNFACE)));
        // The source region is in the parent's coordinates and lands at the image's origin: for a
        // control at (40, 30) the parent's pixel (40, 30) becomes (0, 0). Without DrawChildren the
        // call cannot come back into this control's own painting.
        parent->render(&below, QPoint(), QRegion(control->geometry()), QWidget::DrawWindowBackground);
        memory.GetPainter()->drawImage(0, 0, below);
    }
    paint(&memory);
    QPainter painter(control);
    painter.drawImage(0, 0, memory.RestoreBitmap());
}

}  // namespace

// Draws in text1 first, then in textTop one pixel up and to the left, so that text1 shows as a
// shadow. For a client at (0, 0) the passes start at (11, 4) and (10, 3). Equal colours, which
// both controls here pass, need only the first.
void PaintCaption(CDC* dc, const QRect& client, const QString& text, const QFont* font, COLORREF text1,
                  COLORREF textTop, bool centred)
{
    dc->SetBkMode(TRANSPARENT);
    if (font != nullptr)
        dc->SelectFont(*font);
    QRect area = client.adjusted(10, 3, 0, 0).translated(1, 1);
    // DT_NOPREFIX draws an ampersand as it is instead of underlining the letter after it.
    const unsigned format = DT_NOPREFIX | (centred ? DT_SINGLELINE | DT_VCENTER : DT_WORDBREAK);
    dc->SetTextColor(text1);
    dc->DrawText(text, area, format);
    if (textTop != text1) {
        QRect top = area.translated(-1, -1);
        dc->SetTextColor(textTop);
        dc->DrawText(text, top, format);
    }
}

// m_crTextTop is initialised from m_crText, so it must stay declared after it in the class.
CZTLStatic::CZTLStatic(QWidget* parent)
    : CUTF8Static(parent),
      m_crBackground(GetSysColor(COLOR_BTNFACE)),
      m_crText(GetSysColor(COLOR_BTNTEXT)),
      m_crTextTop(m_crText)
{
}

void CZTLStatic::SetPng(unsigned pngId)
{
    m_pPng = std::make_unique<CZTLPng>();
    // A picture that fails to load is dropped, so the null test in paintEvent is enough to choose
    // the painting.
    if (!m_pPng->LoadFromResource(pngId))
        m_pPng.reset();
}

void CZTLStatic::SetTextColor(COLORREF color)
{
    m_crText = m_crTextTop = color == kDefault ? GetSysColor(COLOR_BTNTEXT) : color;
    update();
}

void CZTLStatic::SetBkColor(COLORREF color)
{
    m_crBackground = color == kDefault ? GetSysColor(COLOR_BTNFACE) : color;
    // Stays set from here on, even for the default colour: paintEvent no longer hands over to the
    // base class.
    m_bBackgroundSet = true;
    update();
}

void CZTLStatic::SetWindowTextUTF8(const char* text)
{
    // With updates off, the base class's change of text causes no paint of its own; the request
    // below covers parent and control together.
    setUpdatesEnabled(false);
    CUTF8Static::SetWindowTextUTF8(text);
    setUpdatesEnabled(true);
    InvalidateParentUnder(this);
}

// The caption is drawn only once SetBkColor has been called; before that a picture appears alone.
void CZTLStatic::Paint(CDC* dc)
{
    const QRect client = rect();
    if (m_bBackgroundSet) {
        if (m_pPng) {
            m_pPng->Draw(dc, 0, 0);
            PaintCaption(dc, client, text(), m_pFont, m_crText, m_crTextTop, m_bCentred);
        } else {
            // A swatch: the colour alone.
            dc->FillSolidRect(client, m_crBackground);
        }
        return;
    }
    if (m_pPng)
        m_pPng->Draw(dc, 0, 0);
}

void CZTLStatic::paintEvent(QPaintEvent* event)
{
    if (!m_pPng && !m_bBackgroundSet) {
        CUTF8Static::paintEvent(event);
        return;
    }
    PaintOverParent(this, [this](CDC* dc) { Paint(dc); });
}

CZTLLink::CZTLLink(QWidget* parent)
    : CUTF8Link(parent),
      m_crBackground(GetSysColor(COLOR_BTNFACE)),
      m_crText(GetSysColor(COLOR_BTNTEXT)),
      m_crTextTop(m_crText)
{
    setCursor(Qt::PointingHandCursor);
}

void CZTLLink::SetPng(unsigned pngId)
{
    m_pPng = std::make_unique<CZTLPng>();
    if (!m_pPng->LoadFromResource(pngId))
        m_pPng.reset();
}

void CZTLLink::SetTextColor(COLORREF color)
{
    m_crText = m_crTextTop = color == kDefault ? GetSysColor(COLOR_BTNTEXT) : color;
    update();
}

void CZTLLink::SetBkColor(COLORREF color)
{
    m_crBackground = color == kDefault ? GetSysColor(COLOR_BTNFACE) : color;
    update();
}

void CZTLLink::SetWindowTextUTF8(const char* text)
{
    setUpdatesEnabled(false);
    // Null becomes the empty string. The text is kept here for Paint and GetText and is not passed
    // to the base class.
    m_strText = text != nullptr ? text : "";
    setUpdatesEnabled(true);
    InvalidateParentUnder(this);
}

void CZTLLink::Paint(CDC* dc)
{
    if (!m_pPng)
        return;
    if (m_bStretchPng)
        m_pPng->Draw(dc, 0, 0, width(), height());
    else
        m_pPng->Draw(dc, 0, 0);
    PaintCaption(dc, rect(), Utf8ToQString(m_strText), m_pFont, m_crText, m_crTextTop, m_bCentred);
}

void CZTLLink::paintEvent(QPaintEvent*)
{
    if (!m_pPng)
        return;
    PaintOverParent(this, [this](CDC* dc) { Paint(dc); });
}

CZTLHoverLink::CZTLHoverLink(QWidget* parent) : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
    setMouseTracking(true);
}

bool CZTLHoverLink::SetPng(unsigned pngId)
{
    // The object is kept when loading fails, which is why DrawOnParent asks IsEmpty as well as
    // testing for null.
    if (!m_pPng)
        m_pPng = std::make_unique<CZTLPng>();
    return m_pPng->LoadFromResource(pngId);
}

void CZTLHoverLink::PaintOverSiblings(std::optional<COLORREF> background)
{
    if (m_ownBackground == background)
        return;
    m_ownBackground = background;
    if (background)
        raise();
    update();
}

void CZTLHoverLink::DrawOnParent(CDC* parentDc)
{
    if (m_bHover || m_ownBackground || !m_pPng || m_pPng->IsEmpty())
        return;
    const QRect r = geometry();
    // Centred by height: a link at top 10, 30 high, with a picture 20 high draws it at 15.
    // paintEvent uses the same offset, so the picture does not jump on hover.
    m_pPng->Draw(parentDc, r.left(), r.top() + (r.height() - m_pPng->m_nHeight) / 2);
}

void CZTLHoverLink::Refresh()
{
    if (QWidget* parent = parentWidget())
        parent->update(geometry());
}

void CZTLHoverLink::paintEvent(QPaintEvent*)
{
    if (!m_bHover && !m_ownBackground)
        return;
    // Reading m_ownBackground is valid here: when not hovered, the test above has let only a set
    // colour through.
    CZTLBitmapDC memory(width(), height(), nullptr, m_bHover ? m_crHover : *m_ownBackground);
    if (m_pPng)
        m_pPng->Draw(&memory, 0, (height() - m_pPng->m_nHeight) / 2);
    QPainter painter(this);
    painter.drawImage(0, 0, memory.RestoreBitmap());
}

void CZTLHoverLink::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    if (!m_bHover) {
        m_bHover = true;
        update();
    }
}

void CZTLHoverLink::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    // Cleared before the repaints, since DrawOnParent draws nothing while the link counts as
    // hovered.
    m_bHover = false;
    Refresh();
    update();
}

void CZTLLink::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && OnClick)
        OnClick();
}

void CZTLHoverLink::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && OnClick)
        OnClick();
}

}  // namespace ravelo
