/*
 * Implements the shared behaviour of page objects: their stored rectangle, selection frame,
 * resizing and child controls. Positions are kept in layout units, and the scroll position is
 * subtracted only where a window coordinate is needed. Selecting an object shows its buttons and
 * lists, and the next Draw on screen places them through LayoutControls, which asks the derived
 * class for each position. The padded bounds are derived from the rectangle, so code that changes
 * the fields directly has to call UpdateBounds afterwards.
 */
#include "Libraries/Printing/DrawObject.h"

#include <algorithm>

#include <QPagedPaintDevice>
#include <QPainter>

#include "Libraries/Printing/MainWnd.h"
#include "Libraries/Printing/ObjectButton.h"
#include "console/controls/DC.h"
#include "console/controls/FontConversion.h"
#include "console/controls/UTF8Controls.h"
#include "console/resources/Resources.h"
#include "framework/kernel/TTBuffer.h"

namespace ravelo {

// The test is on the type of the painter's device, so a missing context or painter counts as
// screen.
bool IsPrinting(const CDC* dc)
{
    const QPainter* painter = dc != nullptr ? dc->GetPainter() : nullptr;
    return painter != nullptr && dynamic_cast<const QPagedPaintDevice*>(painter->device()) != nullptr;
}

SSelectionFrameBitmaps SSelectionFrameBitmaps::Load()
{
    return {LoadResourceImage(EResourceKind::kBitmap, kHorizontalId),
            LoadResourceImage(EResourceKind::kBitmap, kVerticalId)};
}

void CDrawObject::SLaterDeleter::operator()(QWidget* widget) const
{
    // Deletion waits for the event loop, so the widget is hidden now to vanish from the window at
    // once.
    widget->hide();
    widget->deleteLater();
}

CDrawObject::CDrawObject(CRMComm* rmComm, CMainWnd* window, int32_t typeCode, uint32_t origin)
    : m_rmComm(rmComm), m_window(window), m_typeCode(typeCode), m_origin(origin)
{
}

CDrawObject::~CDrawObject() = default;

// The two directions are not symmetrical. Storing writes the type code first, while reading starts
// at x, so the caller must already have consumed the code to know which object to create. Reading
// doesn't refresh m_bounds.
bool CDrawObject::Serialize(CTTBuffer& buffer, uint32_t version, bool storing)
{
    if (storing) {
        buffer.Write(static_cast<uint32_t>(m_typeCode)).Write(m_x).Write(m_y).Write(m_width).Write(m_height);
        buffer.Write(m_flag).Write(m_owner);
        return !buffer.IsWriteFailed();
    }
    buffer.Read(m_x).Read(m_y).Read(m_width).Read(m_height).Read(m_flag);
    // Only negative sizes are replaced; zero is kept as read.
    if (m_width < 0)
        m_width = 10;
    if (m_height < 0)
        m_height = 10;
    // Only records of versions 3 to 999 are read with an owner link; for others m_owner keeps its
    // value and the stream position stays before whatever follows.
    if (version >= 3 && version < 1000)
        buffer.Read(m_owner);
    return !buffer.IsReadFailed();
}

// The 4-unit margin covers the outer half of the handles: a rectangle at 10, 10 of 100 x 50 gets
// bounds at 6, 6 of 108 x 58.
void CDrawObject::UpdateBounds() { m_bounds = GetRect().adjusted(-4, -4, 4, 4); }

void CDrawObject::SetRect(int32_t x, int32_t y, int32_t width, int32_t height)
{
    m_x = x;
    m_y = y;
    m_width = width;
    m_height = height;
    UpdateBounds();
}

void CDrawObject::MoveTo(QPoint point)
{
    m_x = point.x();
    m_y = point.y();
    UpdateBounds();
}

void CDrawObject::SetSelected(bool selected)
{
    m_selected = selected;
    if (selected)
        ShowControls();
    else
        HideControls();
    UpdateBounds();
}

void CDrawObject::ScalePosition(float fx, float fy)
{
    // The factors are relative changes, not new scales: fx = 0.1 moves x from 100 to 110, and 0
    // leaves it alone. The size is not scaled.
    m_x += static_cast<int32_t>(static_cast<float>(m_x) * fx);
    m_y += static_cast<int32_t>(static_cast<float>(m_y) * fy);
    UpdateBounds();
}

// The hatch strips of a selected object start 5 units outside its rectangle, beyond the plain
// bounds, hence the second margin.
QRect CDrawObject::GetInvalidRect() const { return m_selected ? m_bounds.adjusted(-4, -4, 4, 4) : m_bounds; }

void CDrawObject::Invalidate()
{
    if (m_window != nullptr)
        m_window->update(GetInvalidRect().translated(-m_window->GetScrollPosition()));
}

QRect CDrawObject::HandleRect(int handle) const
{
    const int right = m_x + m_width;
    const int bottom = m_y + m_height;
    const int middleX = m_x + m_width / 2;
    const int middleY = m_y + m_height / 2;
    // Handles run clockwise from the bottom right corner: 0 bottom right, 1 bottom, 2 bottom left,
    // 3 left, 4 top left, 5 top, 6 top right, 7 right. The signs choose the far edge, the near
    // edge or the middle. ResizeByHandle relies on this numbering, and the index is not checked
    // here.
    static constexpr int kCentres[8][2] = {{1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}};
    const int cx = kCentres[handle][0] > 0 ? right : kCentres[handle][0] < 0 ? m_x : middleX;
    const int cy = kCentres[handle][1] > 0 ? bottom : kCentres[handle][1] < 0 ? m_y : middleY;
    return MakeRect(cx - 4, cy - 4, cx + 4, cy + 4);
}

int CDrawObject::HitTest(QPoint point) const
{
    // Handles come before the inside because half of each lies within the rectangle. On small
    // objects they overlap, and the lowest number wins.
    for (int handle = 0; handle < 8; ++handle)
        if (PtInRect(HandleRect(handle), point))
            return handle;
    return PtInRect(GetRect(), point) ? kHandleInside : kNoHandle;
}

void CDrawObject::ResizeByHandle(QPoint point, CDC*, int handle)
{
    if (handle == 0 || handle == 6 || handle == 7)
        m_width = point.x() - m_x;
    if (handle == 0 || handle == 1 || handle == 2)
        m_height = point.y() - m_y;
    // A left handle moves x and width together so that the right edge stays put. With x = 100 and
    // width = 50, dragging to 140 passes the limit of 136, so width becomes 14 and x becomes 136.
    if (handle == 2 || handle == 3 || handle == 4) {
        const int right = m_x + m_width;
        if (point.x() < right - kMinimumSize) {
            m_width = right - point.x();
            m_x = point.x();
        } else {
            m_width = kMinimumSize;
            m_x = right - kMinimumSize;
        }
    }
    // The same for the top handles, with the bottom edge fixed.
    if (handle == 4 || handle == 5 || handle == 6) {
        const int bottom = m_y + m_height;
        if (point.y() < bottom - kMinimumSize) {
            m_height = bottom - point.y();
            m_y = point.y();
        } else {
            m_height = kMinimumSize;
            m_y = bottom - kMinimumSize;
        }
    }
    // Limits the right and bottom handles, which set the size without a check above and may make
    // it negative when dragged past the opposite edge.
    m_width = std::max(m_width, kMinimumSize);
    m_height = std::max(m_height, kMinimumSize);
    UpdateBounds();
}

void CDrawObject::Draw(CDC* dc, bool, int)
{
    if (dc == nullptr || dc->GetPainter() == nullptr)
        return;
    QPainter* painter = dc->GetPainter();
    const bool printing = IsPrinting(dc);
    const bool framed = m_selected && m_frameBitmaps != nullptr;
    // On screen, objects under 15 units either way get a thin frame even when unselected, so that
    // they can still be seen. Shrinking the bounds by 3 puts it 1 unit outside the rectangle.
    if (!printing && (framed || m_width < 15 || m_height < 15))
        dc->FrameRect(m_bounds.adjusted(3, 3, -3, -3), RGB(0, 0, 0));
    if (!framed || printing)
        return;
    // Controls are placed only on this path, so a selected object without frame bitmaps doesn't
    // get them positioned by Draw.
    LayoutControls(dc);
    const QImage& horizontal = m_frameBitmaps->horizontal;
    const QImage& vertical = m_frameBitmaps->vertical;
    if (!horizontal.isNull()) {
        painter->drawImage(QRect(m_x - 5, m_y - 5, m_width + 10, 4), horizontal);
        painter->drawImage(QRect(m_x - 5, m_y + m_height + 1, m_width + 9, 4), horizontal.mirrored(true, false));
    }
    if (!vertical.isNull()) {
        painter->drawImage(QRect(m_x + m_width + 1, m_y - 4, 4, m_height + 8), vertical);
        painter->drawImage(QRect(m_x - 5, m_y - 4, 4, m_height + 8), vertical.mirrored(false, true));
    }
    // Drawn after the strips so that the squares lie on top of them.
    for (int handle = 0; handle < 8; ++handle) {
        const QRect square = HandleRect(handle);
        dc->FillSolidRect(square, RGB(255, 255, 255));
        dc->FrameRect(square, RGB(0, 0, 0));
    }
}

void CDrawObject::DrawOutline(CDC* dc)
{
    if (dc == nullptr || dc->GetPainter() == nullptr)
        return;
    const QPoint points[5] = {
        {m_x, m_y}, {m_x + m_width, m_y}, {m_x + m_width, m_y + m_height}, {m_x, m_y + m_height}, {m_x, m_y}};
    QPainter* painter = dc->GetPainter();
    painter->save();
    // Width 0 is a cosmetic pen, one pixel wide at any painter scale.
    painter->setPen(QPen(Qt::black, 0));
    painter->drawPolyline(points, 5);
    painter->restore();
}

void CDrawObject::OnListSelect(int, int)
{
    if (m_window != nullptr && QWidget::mouseGrabber() != nullptr)
        QWidget::mouseGrabber()->releaseMouse();
}

// Goes through the virtual OnListSelect, so a derived class that overrides it also receives
// finished edits, with index 0.
void CDrawObject::OnEditDone(int controlId) { OnListSelect(controlId, 0); }

void CDrawObject::HideControls()
{
    for (auto& button : m_buttons)
        button->hide();
    for (auto& list : m_lists)
        list->hide();
    for (auto& edit : m_edits)
        edit->hide();
}

// Edits are left out on purpose of the pairing with HideControls: deselecting hides them, but
// selecting again doesn't bring them back.
void CDrawObject::ShowControls()
{
    for (auto& button : m_buttons)
        button->show();
    for (auto& list : m_lists)
        list->show();
}

void CDrawObject::SetEditStyle(COLORREF textColour, COLORREF backColour, const LOGFONTW& font, const std::string& text,
                               int controlId)
{
    CUTF8Edit* edit = FindEdit(controlId);
    if (edit == nullptr)
        return;
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Text, ToQColor(textColour));
    palette.setColor(QPalette::Base, ToQColor(backColour));
    edit->setPalette(palette);
    edit->setFont(FontFromLogFont(font));
    edit->SetWindowTextUTF8(text.c_str());
}

void CDrawObject::AddListItem(int controlId, const std::string& text)
{
    if (CObjectCombo* list = FindList(controlId))
        list->AddStringUTF8(text.c_str());
}

void CDrawObject::SelectListItem(int controlId, const std::string& text)
{
    CObjectCombo* list = FindList(controlId);
    if (list == nullptr)
        return;
    const int index = list->FindStringExactUTF8(-1, text.c_str());
    if (index >= 0) {
        list->SetCurSel(index);
        list->SetLastSelection(index);
    }
}

// The control id is stored as the widget's object name, which the Add methods set. The returned
// pointer stays owned by the object.
CObjectButton* CDrawObject::FindButton(int commandId) const
{
    for (const auto& button : m_buttons)
        if (button->objectName().toInt() == commandId)
            return button.get();
    return nullptr;
}

CObjectCombo* CDrawObject::FindList(int controlId) const
{
    for (const auto& list : m_lists)
        if (list->objectName().toInt() == controlId)
            return list.get();
    return nullptr;
}

CUTF8Edit* CDrawObject::FindEdit(int controlId) const
{
    for (const auto& edit : m_edits)
        if (edit->objectName().toInt() == controlId)
            return edit.get();
    return nullptr;
}

// The button has no size until LayoutControls places it. Duplicate ids are not refused here as
// they are in AddList; FindButton then returns the first.
void CDrawObject::AddButton(int normalBitmap, int pressedBitmap, int commandId, const std::string& hint)
{
    std::unique_ptr<CObjectButton, SLaterDeleter> button(new CObjectButton(m_window));
    button->setObjectName(QString::number(commandId));
    button->setGeometry(0, 0, 0, 0);
    button->SetOwner(this);
    button->LoadBitmaps(normalBitmap, pressedBitmap);
    button->SetHint(hint);
    // Queued: the command may delete this object and with it the button that was clicked.
    QObject::connect(
        button.get(), &QPushButton::clicked, button.get(), [this, commandId] { ExecuteCommand(commandId); },
        Qt::QueuedConnection);
    button->show();
    m_buttons.push_back(std::move(button));
}

void CDrawObject::AddList(int normalBitmap, int pressedBitmap, int controlId, const std::string& hint)
{
    // A repeated call keeps the existing list along with its items.
    if (FindList(controlId) != nullptr)
        return;
    std::unique_ptr<CObjectCombo, SLaterDeleter> list(new CObjectCombo(m_window, m_window));
    list->setObjectName(QString::number(controlId));
    list->setGeometry(0, 0, 16, 16);
    list->SetOwner(this);
    list->LoadBitmaps(normalBitmap, pressedBitmap);
    list->view()->setMinimumWidth(200);
    list->SetHint(hint);
    list->show();
    m_lists.push_back(std::move(list));
}

void CDrawObject::ClearList(int controlId)
{
    if (CObjectCombo* list = FindList(controlId))
        list->clear();
}

void CDrawObject::SetListColours(COLORREF backColour, COLORREF textColour, const LOGFONTW& font, int controlId)
{
    CObjectCombo* list = FindList(controlId);
    if (list == nullptr)
        return;
    LOGFONTW itemFont = font;
    // Height and width are fixed whatever font is passed in, so only its other attributes reach
    // the list.
    itemFont.lfHeight = 15;
    itemFont.lfWidth = 8;
    list->SetColours(backColour, textColour, FontFromLogFont(itemFont));
}

void CDrawObject::LayoutControls(CDC* dc)
{
    const QPoint scroll = m_window != nullptr ? m_window->GetScrollPosition() : QPoint();
    for (auto& button : m_buttons) {
        const QPoint position = GetButtonPosition(button->objectName().toInt());
        // Position 0, 0 is the base class's answer for a command without a place, so the button is
        // parked far outside the window instead of being hidden.
        if (position == QPoint(0, 0))
            button->setGeometry(10000, 10000, 16, 16);
        else
            button->setGeometry(QRect(position - scroll, QSize(16, 16)));
        button->SetPosition(position);
        button->DrawIcon(dc);
    }
    for (auto& list : m_lists) {
        // The rectangle is set before the picture position is asked for. An open list is not
        // moved, though its icon is still drawn.
        list->SetListRect(GetListRect(list->objectName().toInt()));
        if (!list->IsDroppedDown())
            list->move(list->GetPicturePosition() - scroll);
        list->DrawIcon(dc);
    }
    for (auto& edit : m_edits)
        edit->setGeometry(GetEditRect(edit->objectName().toInt()).translated(-scroll));
}

// The type code and window come from the clone's own constructor. Bounds, selection and controls
// are not copied, so the clone needs UpdateBounds. The frame bitmaps are shared by pointer and
// must outlive both objects.
void CDrawObject::CopyBaseTo(CDrawObject& clone) const
{
    clone.m_x = m_x;
    clone.m_y = m_y;
    clone.m_width = m_width;
    clone.m_height = m_height;
    clone.m_flag = m_flag;
    clone.m_owner = m_owner;
    clone.m_frameBitmaps = m_frameBitmaps;
    clone.m_origin = m_origin;
}

}  // namespace ravelo
