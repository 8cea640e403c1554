// Dragging rows between lists: the source draws the drag image, tells the lists under the cursor
// that the drag passes over or leaves them, and tells the one under the release point of the
// drop. The source holds the mouse (Qt's grab of the pressed button) for the whole drag.

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QWindow>

#include "console/controls/UTF8Controls.h"
#include "console/controls/ZTLListCtrl.h"
#include "console/controls/ZTLTreeCtrl.h"

namespace ravelo {

namespace {

// The drag's cursor, over the application's own while a drag is under way.
bool& DragCursorSet()
{
    static bool set = false;
    return set;
}

}  // namespace

void SetDragCursor(Qt::CursorShape shape)
{
    if (DragCursorSet()) {
        QApplication::changeOverrideCursor(QCursor(shape));
    } else {
        QApplication::setOverrideCursor(QCursor(shape));
        DragCursorSet() = true;
    }
}

void RestoreCursor()
{
    if (DragCursorSet()) {
        QApplication::restoreOverrideCursor();
        DragCursorSet() = false;
    }
}

namespace {

// The widget under a screen point in the program's windows, the drag image left out.
QWidget* WidgetAt(const QPoint& screenPoint)
{
    const QWidget* dragWindow = CImageList::DragWindow();
    auto widgetOf = [dragWindow](const QWindow* candidate) -> QWidget* {
        if (candidate == nullptr || !candidate->isVisible() ||
            (candidate->flags() & Qt::WindowTransparentForInput) != 0)
            return nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget != dragWindow && widget->windowHandle() == candidate && widget->isVisible())
                return widget;
        }
        return nullptr;
    };
    // The desktop knows the stacking order; where it names the drag image, the windows are
    // searched from the last one shown.
    QWidget* window = widgetOf(QGuiApplication::topLevelAt(screenPoint));
    const QList<QWindow*> windows = QGuiApplication::topLevelWindows();
    for (auto it = windows.crbegin(); it != windows.crend() && window == nullptr; ++it) {
        if ((*it)->geometry().contains(screenPoint))
            window = widgetOf(*it);
    }
    if (window == nullptr)
        return nullptr;
    QWidget* at = window->childAt(window->mapFromGlobal(screenPoint));
    return at != nullptr ? at : window;
}

}  // namespace

bool IsProgramWindowAt(const QPoint& screenPoint) { return WidgetAt(screenPoint) != nullptr; }

QWidget* FindDropTargetAt(const QPoint& screenPoint)
{
    if (CZTLListCtrl* list = FindListAt(screenPoint))
        return list;
    for (QWidget* at = WidgetAt(screenPoint); at != nullptr; at = at->isWindow() ? nullptr : at->parentWidget())
        if (auto* tree = dynamic_cast<CZTLTreeCtrl*>(at))
            return tree;
    return nullptr;
}

CZTLListCtrl* FindListAt(const QPoint& screenPoint)
{
    QWidget* at = WidgetAt(screenPoint);
    for (; at != nullptr; at = at->isWindow() ? nullptr : at->parentWidget()) {
        if (auto* list = dynamic_cast<CZTLListCtrl*>(at)) {
            // The header is a window of its own in the list: no target.
            const QHeaderView* header = list->GetHeaderCtrl();
            if (header->isVisible() && header->rect().contains(header->mapFromGlobal(screenPoint)))
                return nullptr;
            return list;
        }
    }
    return nullptr;
}

int CZTLListCtrl::OnBeginDrag(int)
{
    m_hLastDragTarget = nullptr;
    m_strDragText.clear();
    return 1;
}

void CZTLListCtrl::CreateDragImage()
{
    const int height = GetItemRect(0).height();
    QImage band(kDragImageWidth, height, QImage::Format_RGB32);
    band.fill(QColor(1, 1, 1));
    {
        QPainter painter(&band);
        painter.setFont(font());
        // Black, the transparent colour: the text shows as a cut-out of the band.
        painter.setPen(QColor(0, 0, 0));
        painter.drawText(QRect(0, 0, kDragImageWidth, height), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         Utf8ToQString(m_strDragText));
    }
    auto image = std::make_unique<CImageList>();
    if (image->Create(band, kDragImageWidth, RGB(0, 0, 0)))
        m_pDragImage = std::move(image);
}

void CZTLListCtrl::NotifyBeginDrag(int item, const QPoint& screenPoint) { OnLvnBeginDrag(item, screenPoint); }

void CZTLListCtrl::OnLvnBeginDrag(int item, const QPoint& screenPoint)
{
    if (m_bDragEnabled == 0 || OnBeginDrag(item) == 0)
        return;
    m_pDragImage.reset();
    CreateDragImage();
    if (m_pDragImage && m_pDragImage->BeginDrag(0, QPoint(2, 12)))
        CImageList::DragEnter(screenPoint);
    m_bDragging = 1;
    m_nDropHighlight = -1;
    SetDragCursor(Qt::ArrowCursor);
}

int CZTLListCtrl::HitTestScreen(int x, int y) const { return HitTest(viewport()->mapFromGlobal(QPoint(x, y))); }

void CZTLListCtrl::OnMouseMove(const QPoint& point, Qt::MouseButtons)
{
    if (m_bDragEnabled == 0 || m_bDragging == 0)
        return;
    const QPoint screen = viewport()->mapToGlobal(point);
    CImageList::DragMove(screen);
    QWidget* target = FindDropTargetAt(screen);
    // Over anything but a target that refuses, the cursor is the arrow.
    SetDragCursor(Qt::ArrowCursor);
    if (m_hLastDragTarget != nullptr && m_hLastDragTarget != target)
        DragLeaveTarget(m_hLastDragTarget.data(), this, screen);
    if (target != nullptr)
        DragOverTarget(target, this, screen);
    m_hLastDragTarget = target;
}

int CZTLListCtrl::OnDragOver(QWidget*, int x, int y)
{
    if (m_bDropEnabled == 0) {
        SetDragCursor(Qt::ForbiddenCursor);
        return 0;
    }
    const int row = HitTestScreen(x, y);
    if (row == m_nDropHighlight)
        return 0;
    CImageList::DragShowNolock(false);
    if (m_nDropHighlight >= 0)
        SetItemState(m_nDropHighlight, 0, LVIS_DROPHILITED);
    if (row >= 0)
        SetItemState(row, LVIS_DROPHILITED, LVIS_DROPHILITED);
    m_nDropHighlight = row;
    UpdateWindow();
    CImageList::DragShowNolock(true);
    SetDragCursor(Qt::ArrowCursor);
    return 1;
}

void CZTLListCtrl::RemoveDropHighlight()
{
    if (m_nDropHighlight >= 0)
        SetItemState(m_nDropHighlight, 0, LVIS_DROPHILITED);
    UpdateWindow();
    m_nDropHighlight = -1;
}

void CZTLListCtrl::OnDragLeave(QWidget*, int, int) { RemoveDropHighlight(); }

void CZTLListCtrl::OnDrop(QWidget*)
{
    if (m_bDropEnabled != 0)
        RemoveDropHighlight();
}

void CZTLListCtrl::OnLButtonUp(const QPoint& point)
{
    if (m_bDragEnabled == 0 || m_bDragging == 0)
        return;
    m_bDragging = 0;
    CImageList::DragLeave();
    CImageList::EndDrag();
    RestoreCursor();
    const QPoint screen = viewport()->mapToGlobal(point);
    m_hLastDragTarget = nullptr;
    if (auto* tree = dynamic_cast<CZTLTreeCtrl*>(FindDropTargetAt(screen))) {
        tree->OnDrop(this);
        return;
    }
    CZTLListCtrl* target = FindListAt(screen);
    if (target == nullptr)
        return;
    // The rows lose the highlight; m_nDropHighlight still names the drop row for OnDrop.
    for (int row = 0; row < target->GetItemCount(); ++row) {
        if (target->GetItemState(row, LVIS_DROPHILITED) != 0)
            target->SetItemState(row, 0, LVIS_DROPHILITED);
    }
    target->OnDrop(this);
}

void CZTLListCtrl::CancelDrag()
{
    if (m_bDragging == 0)
        return;
    m_bDragging = 0;
    CImageList::EndDrag();
    RestoreCursor();
    // The last list under the cursor gives up its highlight: no drop comes.
    if (m_hLastDragTarget != nullptr)
        DragLeaveTarget(m_hLastDragTarget.data(), this, QCursor::pos());
    m_hLastDragTarget = nullptr;
}

void CZTLListCtrl::OnRButtonUp(const QPoint&) { CancelDrag(); }

void DragOverTarget(QWidget* target, QWidget* source, const QPoint& screen)
{
    if (auto* list = dynamic_cast<CZTLListCtrl*>(target))
        list->OnDragOver(source, screen.x(), screen.y());
    else if (auto* tree = dynamic_cast<CZTLTreeCtrl*>(target))
        tree->OnDragOver(source, screen.x(), screen.y());
}

void DragLeaveTarget(QWidget* target, QWidget* source, const QPoint& screen)
{
    if (auto* list = dynamic_cast<CZTLListCtrl*>(target))
        list->OnDragLeave(source, screen.x(), screen.y());
    else if (auto* tree = dynamic_cast<CZTLTreeCtrl*>(target))
        tree->OnDragLeave(source, screen.x(), screen.y());
}

void CZTLListCtrl::NotifyRClick() { OnNmRClick(); }

void CZTLListCtrl::OnNmRClick() { CancelDrag(); }

}  // namespace ravelo
