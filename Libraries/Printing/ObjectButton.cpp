/*
 * Gives draw objects small buttons and drop-down lists that take the mouse as Qt widgets, while
 * DrawIcon paints their pictures into a context the caller supplies. Mouse events update the
 * pressed state and invalidate the owner, so the next DrawIcon picks the matching picture. The
 * list also reports opening and selection to its owner, and its rectangle switches between a
 * narrow closed form and a wide open one in showPopup and hidePopup.
 */
#include "Libraries/Printing/ObjectButton.h"

#include <QAbstractItemView>
#include <QMouseEvent>
#include <QPainter>

#include "Libraries/Printing/DrawObject.h"
#include "Libraries/Printing/MainWnd.h"
#include "console/controls/DC.h"
#include "console/resources/Resources.h"

namespace ravelo {

void DrawControlPicture(CDC* dc, const QImage& picture, QPoint position)
{
    if (dc == nullptr || dc->GetPainter() == nullptr || picture.isNull())
        return;
    dc->GetPainter()->drawImage(QRect(position, QSize(16, 16)), picture);
}

CObjectButton::CObjectButton(QWidget* parent) : CUTF8Button(parent)
{
    setFlat(true);
    setFocusPolicy(Qt::NoFocus);
}

void CObjectButton::SetOwner(CDrawObject* owner) { m_owner = owner; }

void CObjectButton::LoadBitmaps(unsigned normalId, unsigned pressedId)
{
    m_normal = LoadResourceImage(EResourceKind::kBitmap, normalId);
    m_pressedPicture = LoadResourceImage(EResourceKind::kBitmap, pressedId);
}

void CObjectButton::SetHint(const std::string& text)
{
    m_hint = Utf8ToQString(text.c_str());
    setToolTip(m_hint);
}

// Pressed and toggled cancel out: an untoggled button shows the pressed picture while held, a
// toggled one shows it at rest and the normal one while held.
void CObjectButton::DrawIcon(CDC* dc) const
{
    DrawControlPicture(dc, (m_pressed != 0) != (m_toggled != 0) ? m_pressedPicture : m_normal, m_position);
}

void CObjectButton::mousePressEvent(QMouseEvent* event)
{
    m_pressed = 1;
    if (m_owner != nullptr)
        m_owner->Invalidate(0);
    CUTF8Button::mousePressEvent(event);
}

void CObjectButton::mouseReleaseEvent(QMouseEvent* event)
{
    // Cleared before the base class runs, because Qt emits clicked from its release handling and a
    // slot then already sees IsPressed() as false.
    m_pressed = 0;
    if (m_owner != nullptr)
        m_owner->Invalidate(0);
    CUTF8Button::mouseReleaseEvent(event);
}

void CObjectButton::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressed != 0 && m_owner != nullptr)
        m_owner->Invalidate(0);
    CUTF8Button::mouseMoveEvent(event);
}

void CObjectButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A fast second click counts as a click of its own.
    QMouseEvent press(QEvent::MouseButtonPress, event->position(), event->globalPosition(), Qt::LeftButton,
                      Qt::LeftButton, event->modifiers());
    mousePressEvent(&press);
    CUTF8Button::mouseDoubleClickEvent(event);
}

CObjectCombo::CObjectCombo(CMainWnd* window, QWidget* parent) : CUTF8ComboBox(parent), m_window(window)
{
    setFocusPolicy(Qt::NoFocus);
    m_itemFont = QFont(QStringLiteral("Arial"));
    m_itemFont.setPixelSize(13);
    // Qt emits activated only for a choice by the user, so setCurrentIndex in showPopup does not
    // come back here as a selection.
    connect(this, qOverload<int>(&QComboBox::activated), this, [this](int index) { OnSelected(index); });
}

void CObjectCombo::SetOwner(CDrawObject* owner) { m_owner = owner; }

void CObjectCombo::LoadBitmaps(unsigned normalId, unsigned pressedId)
{
    m_normal = LoadResourceImage(EResourceKind::kBitmap, normalId);
    m_pressedPicture = LoadResourceImage(EResourceKind::kBitmap, pressedId);
    m_loaded = !m_normal.isNull() && !m_pressedPicture.isNull();
}

void CObjectCombo::SetHint(const std::string& text)
{
    m_hint = Utf8ToQString(text.c_str());
    setToolTip(m_hint);
}

void CObjectCombo::DrawIcon(CDC* dc) const
{
    DrawControlPicture(dc, m_pressed != 0 ? m_pressedPicture : m_normal, m_picturePosition);
}

void CObjectCombo::SetListRect(const QRect& rect)
{
    m_rect = rect;
    // Measured from the right edge: a right edge of 300 puts the picture at x 284, whatever the
    // width.
    m_picturePosition = QPoint(RectRight(rect) - 16, rect.y());
}

// Equal colours would make the items invisible, so black on white is shown instead; the stored
// colours stay as set.
COLORREF CObjectCombo::GetShownTextColour() const { return m_textColour == m_backColour ? RGB(0, 0, 0) : m_textColour; }

COLORREF CObjectCombo::GetShownBackColour() const
{
    return m_textColour == m_backColour ? RGB(255, 255, 255) : m_backColour;
}

void CObjectCombo::SetColours(COLORREF background, COLORREF text, const QFont& font)
{
    m_backColour = background;
    m_textColour = text;
    m_itemFont = font;
    QPalette palette = view()->palette();
    palette.setColor(QPalette::Base, ToQColor(GetShownBackColour()));
    palette.setColor(QPalette::Text, ToQColor(GetShownTextColour()));
    view()->setPalette(palette);
    view()->setFont(m_itemFont);
}

void CObjectCombo::showPopup()
{
    // The owner is told first, so what it changes in the items or the rectangle counts for this
    // opening. The object name carries the control's number.
    if (m_owner != nullptr)
        m_owner->OnListDropDown(objectName().toInt());
    // Narrower than 25 means the closed form. It grows leftwards to 200 wide, but not past the
    // owner's left: with right 500 and owner x 350, left is max(300, 350) = 350.
    if (m_rect.width() < 25) {
        const int left = std::max(RectRight(m_rect) - 200, m_owner != nullptr ? m_owner->GetX() : m_rect.x());
        m_rect = MakeRect(left, m_rect.y(), RectRight(m_rect), RectBottom(m_rect));
    }
    const QPoint scroll = m_window != nullptr ? m_window->GetScrollPosition() : QPoint();
    // The closed list stays one row high in Qt: the dropped items are a popup of their own.
    setGeometry(QRect(m_rect.topLeft() - scroll, QSize(m_rect.width(), 16)));
    view()->setMinimumWidth(200);
    m_droppedDown = 1;
    // An index outside the current items is skipped, leaving the combo's own current item.
    if (m_lastSelection >= 0 && m_lastSelection < count())
        setCurrentIndex(m_lastSelection);
    CUTF8ComboBox::showPopup();
}

void CObjectCombo::hidePopup()
{
    CUTF8ComboBox::hidePopup();
    m_droppedDown = 0;
    m_pressed = 0;
    // The right edge stays, so the picture position still fits, and a width of 16 makes the next
    // showPopup widen the rectangle again.
    m_rect = MakeRect(RectRight(m_rect) - 16, m_rect.y(), RectRight(m_rect), RectBottom(m_rect));
    const QPoint scroll = m_window != nullptr ? m_window->GetScrollPosition() : QPoint();
    setGeometry(QRect(m_rect.topLeft() - scroll, QSize(16, 16)));
}

void CObjectCombo::OnSelected(int index)
{
    m_lastSelection = index;
    // The local copy keeps the redraw on the object that got the selection, even if its handler
    // changes m_owner.
    CDrawObject* owner = m_owner;
    m_pressed = 0;
    if (owner != nullptr) {
        owner->OnListSelect(objectName().toInt(), index);
        owner->Invalidate(0);
    }
}

void CObjectCombo::mousePressEvent(QMouseEvent* event)
{
    m_pressed = 1;
    if (m_owner != nullptr)
        m_owner->Invalidate(0);
    CUTF8ComboBox::mousePressEvent(event);
}

void CObjectCombo::mouseReleaseEvent(QMouseEvent* event)
{
    // hidePopup and OnSelected clear the flag, so a release arriving after either is not passed to
    // the base class.
    if (m_pressed != 0)
        CUTF8ComboBox::mouseReleaseEvent(event);
    if (m_owner != nullptr)
        m_owner->Invalidate(0);
}

void CObjectCombo::mouseMoveEvent(QMouseEvent* event)
{
    if (m_droppedDown != 0 && m_owner != nullptr)
        m_owner->Invalidate(0);
    CUTF8ComboBox::mouseMoveEvent(event);
}

}  // namespace ravelo
