/*
 * Paints a push button from its own state. Setters and event handlers store that state; paintEvent
 * then has DrawItem compose face, frame, image and caption in a memory bitmap and copies the
 * result to the screen in one step. DrawItem takes the pressed state from Qt and from the latch or
 * check flag, and IsActive combines it with hover to pick colours and images. Pictures and icons
 * exclude each other: loading either kind first releases both.
 */
#include "console/controls/ZTLButton.h"

#include <QEnterEvent>
#include <QPainter>

#include "console/controls/DC.h"
#include "console/controls/ZTLBitmapDC.h"
#include "console/resources/Resources.h"

namespace ravelo {

namespace {

// The reference's 32-bit arithmetic carried across channels; per channel keeps the shades apart.
COLORREF Shade(COLORREF c, int delta)
{
    // Limits each channel to 0..255, so 240 plus 0x28 (40) becomes 255, not 280, while 240 minus
    // 0x50 (80) becomes 160.
    auto clamp = [](int v) { return v < 0 ? 0 : v > 255 ? 255 : v; };
    return RGB(clamp(GetRValue(c) + delta), clamp(GetGValue(c) + delta), clamp(GetBValue(c) + delta));
}

}  // namespace

CZTLButton::CZTLButton(QWidget* parent) : CUTF8Button(parent)
{
    // Slots 0 and 1 are face and text while hovered or pressed, 2 and 3 face and text otherwise;
    // DrawFace and DrawItem index them that way.
    m_stateColors = {GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNTEXT), GetSysColor(COLOR_BTNFACE),
                     GetSysColor(COLOR_BTNTEXT)};
    setAttribute(Qt::WA_Hover);
}

CZTLButton::~CZTLButton() = default;

int CZTLButton::SetColor(unsigned char index, COLORREF color, bool repaint)
{
    if (index > 3)
        return 3;
    m_stateColors[index] = color;
    if (repaint)
        update();
    return 0;
}

void CZTLButton::SetFlat(bool flat)
{
    m_bFlat = flat;
    update();
}

void CZTLButton::SetCheck(bool latched)
{
    m_bLatched = latched;
    update();
}

void CZTLButton::ReleasePictures()
{
    for (auto& png : m_statePngs)
        png.reset();
    for (auto& icon : m_stateIcons)
        icon = QImage();
}

int CZTLButton::SetPngs(unsigned activePngId, unsigned normalPngId)
{
    return SetPngData(activePngId != 0 ? LoadResourceBytes(EResourceKind::kPng, activePngId) : QByteArray(),
                      normalPngId != 0 ? LoadResourceBytes(EResourceKind::kPng, normalPngId) : QByteArray());
}

int CZTLButton::SetPngData(const QByteArray& active, const QByteArray& normal)
{
    ReleasePictures();
    if (!active.isEmpty()) {
        m_statePngs[0] = std::make_unique<CZTLPng>();
        m_statePngs[0]->ReadPng(active);
        // The active picture is decoded a second time so that fading the disabled copy leaves slot
        // 0 untouched.
        m_statePngs[2] = std::make_unique<CZTLPng>();
        m_statePngs[2]->ReadPng(active);
        CZTLPng& faded = *m_statePngs[2];
        // The cast truncates: alpha 255 becomes 102 and 128 becomes 51.
        for (int y = 0; y < faded.m_nHeight; ++y)
            for (int x = 0; x < faded.m_nWidth; ++x)
                faded.SetAlpha(x, y, static_cast<unsigned char>(faded.GetAlpha(x, y) / 2.5));
    }
    if (!normal.isEmpty()) {
        m_statePngs[1] = std::make_unique<CZTLPng>();
        m_statePngs[1]->ReadPng(normal);
    }
    return 0;
}

int CZTLButton::SetIcons(unsigned activeIconId, unsigned normalIconId)
{
    return SetIconData(activeIconId != 0 ? LoadResourceBytes(EResourceKind::kIcon, activeIconId) : QByteArray(),
                       normalIconId != 0 ? LoadResourceBytes(EResourceKind::kIcon, normalIconId) : QByteArray());
}

int CZTLButton::SetIconData(const QByteArray& active, const QByteArray& normal)
{
    ReleasePictures();
    const std::array<const QByteArray*, 2> bytes = {&active, &normal};
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i]->isEmpty())
            continue;
        m_stateIcons[i] = QImage::fromData(*bytes[i]).convertToFormat(QImage::Format_ARGB32);
        // Undecodable bytes give a null image, which stays null through the conversion. The
        // release also drops an active icon already loaded when the normal one fails.
        if (m_stateIcons[i].isNull()) {
            ReleasePictures();
            return 1;
        }
    }
    repaint();
    return 0;
}

void CZTLButton::SetParentBackground(bool repaint)
{
    m_bParentBackground = true;
    // A null image is the request to render the parent anew, which DrawItem does on the next
    // paint.
    m_parentBackground = QImage();
    if (repaint)
        update();
}

void CZTLButton::SetTooltipText(const std::string& text, bool activate)
{
    m_tooltipText = Utf8ToQString(text);
    ShowTooltip(activate);
}

void CZTLButton::ShowTooltip(bool show)
{
    m_tooltipActive = show;
    setToolTip(show ? m_tooltipText : QString());
}

void CZTLButton::PreSubclassWindow(unsigned style)
{
    m_bDefaultButton = (style & 0x1) != 0;
    m_bCheckBoxStyle = (style & 0x2) != 0;
    // Call this once per button: a further call with bit 0x2 connects a second toggle, and two
    // toggles per click cancel out.
    if (m_bCheckBoxStyle)
        connect(this, &QAbstractButton::clicked, this, [this] {
            m_nChecked = m_nChecked ? 0 : 1;
            update();
        });
}

void CZTLButton::SetHover(bool hover)
{
    if (m_bHover == hover)
        return;
    m_bHover = hover;
    update();
}

void CZTLButton::enterEvent(QEnterEvent* event)
{
    CUTF8Button::enterEvent(event);
    // Hover starts only in an enabled button of the active window; leaving, losing focus, being
    // disabled or the window going inactive ends it.
    if (isEnabled() && window()->isActiveWindow())
        SetHover(true);
}

void CZTLButton::leaveEvent(QEvent* event)
{
    CUTF8Button::leaveEvent(event);
    SetHover(false);
}

void CZTLButton::focusOutEvent(QFocusEvent* event)
{
    CUTF8Button::focusOutEvent(event);
    SetHover(false);
}

void CZTLButton::changeEvent(QEvent* event)
{
    CUTF8Button::changeEvent(event);
    if ((event->type() == QEvent::EnabledChange && !isEnabled()) ||
        (event->type() == QEvent::ActivationChange && !window()->isActiveWindow()))
        SetHover(false);
    // The cached parent background was rendered in the old colours.
    if (event->type() == QEvent::PaletteChange)
        m_parentBackground = QImage();
}

void CZTLButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double click is one more press.
    mousePressEvent(event);
}

void CZTLButton::DrawFace(CDC* dc, const QRect& rect) { dc->FillSolidRect(rect, m_stateColors[IsActive() ? 0 : 2]); }

void CZTLButton::DrawFrame(CDC* dc, const QRect& rect)
{
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT);
    if (m_bPressed)
        dc->Draw3dRect(rect.adjusted(0, 0, 1, 1), shadow, light);
    else
        dc->Draw3dRect(rect, light, shadow);
}

void CZTLButton::DrawItem(CDC* dc)
{
    // Comes first because IsActive below depends on it. A check box stays pressed while m_nChecked
    // is set and ignores the latch; other buttons do the opposite.
    m_bPressed = m_bCheckBoxStyle ? (isDown() || m_nChecked != 0) : (isDown() || m_bLatched);
    m_bFocused = hasFocus();
    m_bDisabled = !isEnabled();
    const bool active = IsActive();
    // Image and caption are placed in item, the full area, while r shrinks inside the black frame,
    // so they do not shift when that frame appears.
    const QRect item = rect();
    QRect r = item;
    dc->SetBkMode(TRANSPARENT);
    // The black frame stays visible around the face of a pressed or default button.
    if (!m_bFlat && (m_bPressed || m_bDefaultButton || isDefault())) {
        dc->FrameRect(r, RGB(0, 0, 0));
        r.adjust(1, 1, -1, -1);
    }
    if (m_bParentBackground && parentWidget() != nullptr) {
        if (m_parentBackground.isNull()) {
            // The parent alone, without its children: this button is one of them.
            m_parentBackground = QImage(size(), QImage::Format_RGB32);
            m_parentBackground.fill(Qt::white);
            parentWidget()->render(&m_parentBackground, QPoint(), QRegion(geometry()), QWidget::DrawWindowBackground);
        }
        dc->GetPainter()->drawImage(0, 0, m_parentBackground);
    } else {
        DrawFace(dc, r);
    }
    if (!m_bFlat || active)
        DrawFrame(dc, r);

    const QString caption = text();
    QRect captionRect = item;
    // The image: an icon, or a picture; both are placed alike.
    const QImage* icon = nullptr;
    // Slot 1 is used only if it is filled and the button is idle; slot 0 serves otherwise. A check
    // box switches on its pressed state alone, so hovering does not change its image.
    if (!m_stateIcons[0].isNull())
        icon = !m_stateIcons[1].isNull() && !(m_bCheckBoxStyle ? m_bPressed : active) ? &m_stateIcons[1]
                                                                                      : &m_stateIcons[0];
    const CZTLPng* picture = nullptr;
    int index = -1;
    if (m_statePngs[0]) {
        // Slot 2 exists whenever slot 0 does, because SetPngData fills them together.
        if (m_bDisabled)
            index = 2;
        else if (m_statePngs[1] && !(m_bCheckBoxStyle ? m_bPressed : active))
            index = 1;
        else
            index = 0;
        picture = m_statePngs[index].get();
    }
    if (icon != nullptr || picture != nullptr) {
        const int w = icon != nullptr ? icon->width() : picture->m_nWidth;
        const int h = icon != nullptr ? icon->height() : picture->m_nHeight;
        int x = 0;
        // With a caption, a 16-pixel image in a 100-pixel button starts at x 3 and the caption
        // area at 19; without one the image is centred, at (100 - 16) / 2 = 42.
        if (!caption.isEmpty()) {
            x = item.left() + 3;
            captionRect.setLeft(captionRect.left() + w + 3);
        } else {
            x = item.left() + (item.width() - w) / 2;
        }
        int y = item.top() + (item.height() - h) / 2;
        if (m_bPressed && !m_bCheckBoxStyle) {
            ++x;
            ++y;
        }
        if (icon == nullptr)
            m_statePngs[index]->Draw(dc, x, y);
        else if (m_bDisabled)
            dc->DrawEmbossed(*icon, x, y);
        else
            dc->GetPainter()->drawImage(x, y, *icon);
    }
    if (!caption.isEmpty()) {
        if (m_bPressed && !m_bCheckBoxStyle)
            captionRect.translate(1, 1);
        dc->SelectFont(font());
        // The light copy goes down first, one pixel right and below, and the dark text over it,
        // which gives the engraved look; the reverse order would cover parts of the text.
        if (m_bDisabled) {
            QRect shifted = captionRect.translated(1, 1);
            dc->SetTextColor(GetSysColor(COLOR_BTNHIGHLIGHT));
            dc->DrawText(caption, shifted, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            dc->SetTextColor(GetSysColor(COLOR_BTNSHADOW));
        } else {
            dc->SetTextColor(m_stateColors[active ? 1 : 3]);
        }
        // DT_VCENTER works only on a single line, so text with line breaks is measured with
        // DT_CALCRECT and centred by hand: 26 pixels of text in a 40-pixel area start at 7.
        const unsigned lines = caption.contains(QLatin1Char('\n')) ? DT_CENTER : DT_CENTER | DT_VCENTER | DT_SINGLELINE;
        if (lines == DT_CENTER) {
            QRect measured = captionRect;
            dc->DrawText(caption, measured, DT_CENTER | DT_CALCRECT);
            measured.moveCenter(captionRect.center());
            dc->DrawText(caption, measured, DT_CENTER);
        } else {
            dc->DrawText(caption, captionRect, lines);
        }
    }
    if (!m_bFlat && (m_bDefaultButton || isDefault())) {
        const QRect outer = r.adjusted(1, 1, -1, -1);
        dc->Draw3dRect(outer, Shade(m_stateColors[0], 0x28), Shade(m_stateColors[0], -0x50));
        dc->FrameRect(outer.adjusted(1, 1, -1, -1), m_stateColors[0]);
    }
}

void CZTLButton::paintEvent(QPaintEvent*)
{
    // DrawItem selects the button's own font before writing the caption, so the bitmap needs no
    // reference context.
    CZTLBitmapDC memory(width(), height(), nullptr, m_stateColors[2]);
    DrawItem(&memory);
    QPainter painter(this);
    painter.drawImage(0, 0, memory.RestoreBitmap());
}

}  // namespace ravelo
