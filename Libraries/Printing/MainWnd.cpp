#include "Libraries/Printing/MainWnd.h"

#include <algorithm>

#include <QPainter>

#include "Libraries/Printing/Table.h"
#include "Libraries/Printing/Workspace.h"
#include "console/controls/DC.h"

namespace ravelo {

CMainWnd::CMainWnd(CRMComm* rmComm, QWidget* parent)
    : QWidget(parent), m_rmComm(rmComm), m_frameBitmaps(SSelectionFrameBitmaps::Load())
{
}

CMainWnd::~CMainWnd()
{
    m_selection.clear();
    m_workspace.reset();
    m_objects.clear();
}

CWorkspace* CMainWnd::CreateWorkspace(CBaseModule* mainModule, CWFComm* fileClient)
{
    if (!m_workspace)
        m_workspace = std::make_unique<CWorkspace>(mainModule, fileClient, m_rmComm, this);
    return m_workspace.get();
}

CDrawObject* CMainWnd::AddChildAt(CDrawObject* object, QPoint point)
{
    auto* table = dynamic_cast<CTable*>(object);
    if (table == nullptr || table->IsGenerated() || !m_workspace)
        return nullptr;
    std::unique_ptr<CTable> continuation = table->CreateContinuation();
    continuation->SetOwnerLink(table->GetOwnerLink());
    continuation->SetFrameBitmaps(&m_frameBitmaps);
    continuation->MoveTo(point);
    CTable* placed = continuation.get();
    m_workspace->GetObjects().insert(m_workspace->GetObjects().begin(), std::move(continuation));
    InvalidateObject(*placed);
    return placed;
}

void CMainWnd::UpdateScreens()
{
    if (!m_workspace)
        return;
    m_workspace->EnsureScreens();
    m_workspace->TrimScreens();
}

void CMainWnd::ComputePrinterScale(int printableWidth, int printableHeight, QSize pageSize)
{
    if (pageSize.width() > 0)
        m_printerScaleX = static_cast<double>(printableWidth) / pageSize.width();
    if (pageSize.height() > 0)
        m_printerScaleY = static_cast<double>(printableHeight) / pageSize.height();
}

QRect CMainWnd::ToPrinterRect(const QRect& rect) const
{
    const int left = static_cast<int>((rect.x() - kPageLeft) * m_printerScaleX);
    const int right = static_cast<int>((RectRight(rect) - kPageLeft) * m_printerScaleX);
    const int top = static_cast<int>((rect.y() - kPageTop) * m_printerScaleY);
    const int bottom = static_cast<int>((RectBottom(rect) - kPageTop) * m_printerScaleY);
    return MakeRect(left, top, right, bottom);
}

CDrawObject* CMainWnd::AddObject(std::unique_ptr<CDrawObject> object)
{
    object->SetFrameBitmaps(&m_frameBitmaps);
    m_objects.push_back(std::move(object));
    return m_objects.back().get();
}

void CMainWnd::DeleteObject(CDrawObject* object)
{
    m_selection.erase(std::remove(m_selection.begin(), m_selection.end(), object), m_selection.end());
    if (m_workspace) {
        CResultScreen* screen = m_workspace->GetCurrentScreen();
        std::unique_ptr<CDrawObject> taken =
            screen != nullptr ? screen->RemoveObject(object) : m_workspace->RemoveObject(object);
        if (taken) {
            InvalidateObject(*taken);
            taken.reset();
            UpdateScreens();
            setCursor(Qt::ArrowCursor);
            return;
        }
    }
    const auto found =
        std::find_if(m_objects.begin(), m_objects.end(), [object](const auto& o) { return o.get() == object; });
    if (found == m_objects.end())
        return;
    InvalidateObject(*object);
    m_objects.erase(found);
    setCursor(Qt::ArrowCursor);
}

void CMainWnd::Select(CDrawObject* object)
{
    if (std::find(m_selection.begin(), m_selection.end(), object) != m_selection.end())
        return;
    if (object->GetOrigin() > CDrawObject::kFooterOrigin || !object->EditableInHeaderFooter())
        return;
    object->SetSelected(true);
    m_selection.push_back(object);
    object->ShowControls();
    InvalidateObject(*object);
}

void CMainWnd::ClearSelection()
{
    for (CDrawObject* object : m_selection) {
        object->SetSelected(false);
        InvalidateObject(*object);
    }
    m_selection.clear();
}

void CMainWnd::InvalidateObject(const CDrawObject& object)
{
    update(object.GetBounds().adjusted(-2, -2, 2, 2).translated(-m_scroll));
}

void CMainWnd::Draw(CDC* dc)
{
    dc->FillSolidRect(rect(), RGB(255, 255, 255));
    if (m_workspace) {
        m_workspace->DrawCurrentScreen(dc);
        return;
    }
    for (const auto& object : m_objects)
        object->Draw(dc, false, 1);
}

void CMainWnd::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.translate(-m_scroll);
    CUTF8DC dc(&painter);
    Draw(&dc);
}

}  // namespace ravelo
