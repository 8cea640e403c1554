#include "console/controls/ZTLTreeCtrl.h"

#include <QApplication>
#include <QFontDatabase>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include "console/controls/Colors.h"
#include "console/controls/ImageList.h"
#include "console/controls/UTF8Controls.h"
#include "console/controls/ZTLListCtrl.h"

namespace ravelo {

namespace {

constexpr int DRAG_WIDTH = 200;
constexpr int DRAG_HEIGHT = 14;

}  // namespace

CZTLTreeCtrl::CZTLTreeCtrl(QWidget* parent)
    : QTreeWidget(parent), m_font(QFontDatabase::systemFont(QFontDatabase::GeneralFont))
{
    m_font.setBold(false);
    setHeaderHidden(true);
    setDragEnabled(false);
}

CZTLTreeCtrl::~CZTLTreeCtrl()
{
    if (m_bDragging)
        EndDrag();
}

bool CZTLTreeCtrl::CanDrag(QTreeWidgetItem*)
{
    m_strDragText.clear();
    return true;
}

void CZTLTreeCtrl::CreateDragImage()
{
    QImage band(DRAG_WIDTH, DRAG_HEIGHT, QImage::Format_RGB32);
    band.fill(QColor(0, 0, 192));
    {
        QPainter painter(&band);
        painter.setFont(m_font);
        // The context's defaults: black text on an opaque white background.
        const QString text = Utf8ToQString(m_strDragText);
        const QRect bounds = painter.boundingRect(band.rect(), Qt::AlignLeft | Qt::AlignVCenter, text);
        painter.fillRect(bounds, Qt::white);
        painter.setPen(Qt::black);
        painter.drawText(band.rect(), Qt::AlignLeft | Qt::AlignVCenter, text);
    }
    auto image = std::make_unique<CImageList>();
    if (image->Create(band, DRAG_WIDTH, RGB(0, 0, 0)))
        m_pDragImage = std::move(image);
}

void CZTLTreeCtrl::BeginDrag(QTreeWidgetItem* item, const QPoint& screenPoint)
{
    if (!m_bDragEnabled || !CanDrag(item))
        return;
    m_pDragImage.reset();
    CreateDragImage();
    if (m_pDragImage && m_pDragImage->BeginDrag(0, QPoint(2, 12)))
        CImageList::DragEnter(screenPoint);
    m_bDragging = true;
    m_pDropItem = nullptr;
    SetDragCursor(Qt::ArrowCursor);
}

void CZTLTreeCtrl::SetDropHighlight(QTreeWidgetItem* item)
{
    if (m_pDropItem != nullptr)
        m_pDropItem->setData(0, Qt::BackgroundRole, QVariant());
    if (item != nullptr)
        item->setData(0, Qt::BackgroundRole, ToQColor(GetSysColor(COLOR_HIGHLIGHT)));
    m_pDropItem = item;
    viewport()->repaint();
}

bool CZTLTreeCtrl::OnDragOver(QWidget*, int x, int y)
{
    if (!m_bDropEnabled) {
        SetDragCursor(Qt::ForbiddenCursor);
        return false;
    }
    QTreeWidgetItem* item = itemAt(viewport()->mapFromGlobal(QPoint(x, y)));
    if (item == m_pDropItem)
        return false;
    CImageList::DragShowNolock(false);
    SetDropHighlight(item);
    CImageList::DragShowNolock(true);
    SetDragCursor(Qt::ArrowCursor);
    return true;
}

void CZTLTreeCtrl::OnDragLeave(QWidget*, int, int)
{
    if (m_bDropEnabled)
        SetDropHighlight(nullptr);
}

void CZTLTreeCtrl::OnDrop(QWidget*)
{
    if (m_bDropEnabled)
        SetDropHighlight(nullptr);
}

void CZTLTreeCtrl::EndDrag()
{
    m_bDragging = false;
    CImageList::DragLeave();
    CImageList::EndDrag();
    RestoreCursor();
}

void CZTLTreeCtrl::mousePressEvent(QMouseEvent* event)
{
    if (m_bDragging)
        return;  // the right button's press of a cancel
    if (event->button() == Qt::LeftButton) {
        m_pPressItem = itemAt(event->position().toPoint());
        m_pressPoint = event->position().toPoint();
    }
    QTreeWidget::mousePressEvent(event);
}

void CZTLTreeCtrl::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (!m_bDragging) {
        if ((event->buttons() & Qt::LeftButton) != 0 && m_pPressItem != nullptr &&
            (point - m_pressPoint).manhattanLength() >= QApplication::startDragDistance()) {
            QTreeWidgetItem* item = m_pPressItem;
            m_pPressItem = nullptr;
            BeginDrag(item, viewport()->mapToGlobal(m_pressPoint));
        }
        if (!m_bDragging)
            QTreeWidget::mouseMoveEvent(event);
        return;
    }
    const QPoint screen = viewport()->mapToGlobal(point);
    CImageList::DragMove(screen);
    SetDragCursor(Qt::ArrowCursor);
    if (QWidget* target = FindDropTargetAt(screen)) {
        if (target != this)
            OnDragLeave(this, screen.x(), screen.y());
        DragOverTarget(target, this, screen);
    } else if (IsProgramWindowAt(screen)) {
        SetDropHighlight(nullptr);
    }
}

void CZTLTreeCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    m_pPressItem = nullptr;
    if (!m_bDragging) {
        QTreeWidget::mouseReleaseEvent(event);
        return;
    }
    const QPoint screen = viewport()->mapToGlobal(event->position().toPoint());
    if (event->button() == Qt::RightButton) {
        EndDrag();
        SetDropHighlight(nullptr);
        if (QWidget* target = FindDropTargetAt(screen); target != nullptr && target != this)
            DragLeaveTarget(target, this, screen);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    EndDrag();
    QWidget* target = FindDropTargetAt(screen);
    if (auto* tree = dynamic_cast<CZTLTreeCtrl*>(target)) {
        tree->OnDrop(this);
    } else if (auto* list = dynamic_cast<CZTLListCtrl*>(target)) {
        for (int row = 0; row < list->GetItemCount(); ++row)
            if (list->GetItemState(row, LVIS_DROPHILITED) != 0)
                list->SetItemState(row, 0, LVIS_DROPHILITED);
        list->OnDrop(this);
    }
}

}  // namespace ravelo
