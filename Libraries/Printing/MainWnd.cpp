/*
 * Runs the designer window for print templates: mouse, keyboard and menu input selects, moves,
 * sizes, creates and deletes objects, and the same drawing path serves screen and printer. Input
 * arrives in window pixels, passes through ToLayout and acts on the workspace's current screen;
 * the window's own object list is drawn only when there is no workspace. The selection and the
 * table being edited in place are bare pointers, so they must be dropped before their object is
 * destroyed. Moves without a button record the handle under the mouse, which the next press and
 * drag rely on. The parent learns of changes through posted notices.
 */
#include "Libraries/Printing/MainWnd.h"

#include <algorithm>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "Libraries/Printing/Lapchart.h"
#include "Libraries/Printing/LapchartProperties.h"
#include "Libraries/Printing/Line.h"
#include "Libraries/Printing/LinePropDlg.h"
#include "Libraries/Printing/Picture.h"
#include "Libraries/Printing/PicturePropDlg.h"
#include "Libraries/Printing/StartingGrid.h"
#include "Libraries/Printing/StartingGridPropertiesDialog.h"
#include "Libraries/Printing/Table.h"
#include "Libraries/Printing/TableProperties.h"
#include "Libraries/Printing/Text.h"
#include "Libraries/Printing/TextPage.h"
#include "Libraries/Printing/Workspace.h"
#include "console/controls/DC.h"
#include "framework/kernel/Languages.h"
#include "platform/MessageBox.h"

namespace ravelo {

namespace {

// Without a language table the key itself is shown.
std::string Translate(const std::string& key) { return g_pLanguages != nullptr ? g_pLanguages->Translate(key) : key; }

bool InBands(const CResultScreen& screen, QPoint point)
{
    return PtInRect(screen.GetHeaderBand(), point) || PtInRect(screen.GetFooterBand(), point);
}

// Tables and starting grids: the objects that have continuations.
bool IsTableLike(const CDrawObject* object)
{
    return object->GetTypeCode() == CDrawObject::kTable || object->GetTypeCode() == CDrawObject::kStartingGrid;
}

// Opposite handles are four apart and share a cursor: even numbers are the corners, odd ones the
// sides.
Qt::CursorShape HandleCursor(int handle)
{
    switch (handle) {
    case 0:
    case 4:
        return Qt::SizeFDiagCursor;
    case 1:
    case 5:
        return Qt::SizeVerCursor;
    case 2:
    case 6:
        return Qt::SizeBDiagCursor;
    case 3:
    case 7:
        return Qt::SizeHorCursor;
    case CDrawObject::kHandleInside:
        return Qt::SizeAllCursor;
    default:
        return Qt::ArrowCursor;
    }
}

Qt::CursorShape TableCursor(int cursor)
{
    switch (cursor) {
    case CTable::kWestEastCursor:
        return Qt::SizeHorCursor;
    case CTable::kNorthSouthCursor:
        return Qt::SizeVerCursor;
    case CTable::kFourWayCursor:
        return Qt::SizeAllCursor;
    default:
        return Qt::ArrowCursor;
    }
}

}  // namespace

// The number is registered on the first call and kept, so sender and receiver compare the same
// type.
QEvent::Type CDesignerNotice::EventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

CMainWnd::CMainWnd(CRMComm* rmComm, QWidget* parent)
    : QWidget(parent), m_rmComm(rmComm), m_frameBitmaps(SSelectionFrameBitmaps::Load())
{
    // Moves must arrive without a button held, since MouseMove finds the handle under the pointer
    // before it is pressed.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setWindowTitle(QString::fromStdString(GetTitle()));
    connect(&m_selectionRedrawTimer, &QTimer::timeout, this, [this] { OnTimer(kSelectionRedrawTimer); });
    connect(&m_areaRedrawTimer, &QTimer::timeout, this, [this] { OnTimer(kAreaRedrawTimer); });
}

void CMainWnd::SetTimer(int id, int milliseconds, const QRect& area)
{
    if (id == kSelectionRedrawTimer) {
        m_selectionRedrawTimer.start(milliseconds);
    } else if (id == kAreaRedrawTimer) {
        // There is one area for this timer, so a second call replaces the area of the first.
        m_redrawArea = area;
        m_areaRedrawTimer.start(milliseconds);
    }
}

void CMainWnd::KillTimer(int id)
{
    if (id == kSelectionRedrawTimer)
        m_selectionRedrawTimer.stop();
    else if (id == kAreaRedrawTimer)
        m_areaRedrawTimer.stop();
}

void CMainWnd::OnTimer(int id)
{
    if (id == kSelectionRedrawTimer) {
        // The frame is refreshed for a single selected object and only while editing is allowed.
        if (CurrentScreen() != nullptr && IsEditingAllowed() && m_selection.size() == 1)
            InvalidateObject(*m_selection.front());
    } else if (id == kAreaRedrawTimer) {
        update(m_redrawArea);
    }
}

CMainWnd::CMainWnd(CBaseModule* mainModule, CWFComm* fileClient, CRMComm* rmComm, QWidget* parent)
    : CMainWnd(rmComm, parent)
{
    m_mainModule = mainModule;
    CreateWorkspace(mainModule, fileClient);
}

CMainWnd::~CMainWnd()
{
    // The order matters: the bare pointers go first, then the clipboard's objects, then the owners
    // of the placed objects. All of this happens while the window that the objects point to still
    // exists.
    m_selection.clear();
    m_clipboard.clear();
    m_workspace.reset();
    m_objects.clear();
}

std::string CMainWnd::GetTitle() const { return Translate("lgLabel_Resultviewer"); }

void CMainWnd::Notify(int message, int parameter)
{
    // Posted, not sent, so the parent reacts after the current input handler has returned. The
    // event queue takes ownership of the notice; without a parent none is made.
    if (parentWidget() != nullptr)
        QCoreApplication::postEvent(parentWidget(), new CDesignerNotice(message, parameter));
}

void CMainWnd::SetModified(bool modified)
{
    m_modified = modified ? 1 : 0;
    Notify(kModifiedChanged, m_modified);
}

void CMainWnd::SetZoom(double zoom)
{
    // The zoom counts layout units per window pixel, so a larger value shows more of the page.
    // InvalidateObject and paintEvent divide by it, so the lower limit must stay above zero.
    m_zoom = std::clamp(zoom, kMinimumZoom, kMaximumZoom);
    UpdateScrollRanges();
    update();
}

void CMainWnd::UpdateScrollRanges()
{
    m_scrollPage = QSize(static_cast<int>(width() * m_zoom), static_cast<int>(height() * m_zoom));
    // The position is applied again because a larger visible page lowers the furthest scroll
    // allowed.
    SetScrollPosition(m_scroll);
}

void CMainWnd::SetScrollPosition(QPoint scroll)
{
    // The furthest position is the one where the visible page ends at kScrollRange. A page larger
    // than the range gives 0 here, since std::clamp needs an upper bound that is not below the
    // lower one.
    const int maxX = std::max(0, kScrollRange - m_scrollPage.width());
    const int maxY = std::max(0, kScrollRange - m_scrollPage.height());
    m_scroll = QPoint(std::clamp(scroll.x(), 0, maxX), std::clamp(scroll.y(), 0, maxY));
    update();
}

QPoint CMainWnd::ToLayout(QPoint windowPoint) const
{
    // The scroll is kept in layout units and is therefore added after the scaling: pixel 100 at
    // zoom 1.5 with scroll 40 becomes 190.
    return QPoint(static_cast<int>(windowPoint.x() * m_zoom), static_cast<int>(windowPoint.y() * m_zoom)) + m_scroll;
}

CResultScreen* CMainWnd::CurrentScreen() const { return m_workspace ? m_workspace->GetCurrentScreen() : nullptr; }

CWorkspace* CMainWnd::CreateWorkspace(CBaseModule* mainModule, CWFComm* fileClient)
{
    // A second call returns the existing workspace and ignores its arguments.
    if (!m_workspace)
        m_workspace = std::make_unique<CWorkspace>(mainModule, fileClient, m_rmComm, this);
    return m_workspace.get();
}

// Places a continuation of a table at the point and gives it the table's owner link. The result is
// null for an object that is no table, for a generated table and when there is no workspace. The
// workspace owns the continuation; the caller gets a bare pointer.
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
    // Sent on each update, even if the number of screens stayed the same.
    Notify(kScreensChanged, 0);
}

void CMainWnd::ComputePrinterScale(int printableWidth, int printableHeight, QSize pageSize)
{
    // A page side of zero keeps the previous scale of that axis instead of dividing by zero. A
    // printable width of 4800 on a page 800 wide gives a scale of 6.
    if (pageSize.width() > 0)
        m_printerScaleX = static_cast<double>(printableWidth) / pageSize.width();
    if (pageSize.height() > 0)
        m_printerScaleY = static_cast<double>(printableHeight) / pageSize.height();
}

QRect CMainWnd::ToPrinterRect(const QRect& rect) const
{
    // The page's offset in the layout is removed first. Each edge is scaled by itself, so boxes
    // that touch in the layout still touch on paper: at scale 1.5 the offsets 3 to 5 and 5 to 7
    // become 4 to 7 and 7 to 10.
    const int left = static_cast<int>((rect.x() - kPageLeft) * m_printerScaleX);
    const int right = static_cast<int>((RectRight(rect) - kPageLeft) * m_printerScaleX);
    const int top = static_cast<int>((rect.y() - kPageTop) * m_printerScaleY);
    const int bottom = static_cast<int>((RectBottom(rect) - kPageTop) * m_printerScaleY);
    return MakeRect(left, top, right, bottom);
}

CDrawObject* CMainWnd::AddObject(std::unique_ptr<CDrawObject> object)
{
    // The object borrows the window's frame bitmaps, so it must not outlive the window. The
    // pointer returned below stays valid when the list grows, because the list holds owning
    // pointers and not the objects themselves.
    object->SetFrameBitmaps(&m_frameBitmaps);
    m_objects.push_back(std::move(object));
    return m_objects.back().get();
}

void CMainWnd::StartInPlaceEdit(CTable* table)
{
    if (table == nullptr || !table->HasColumnView())
        return;
    // Selection and in-place editing exclude each other. Once m_inPlaceTable is set, the next left
    // press ends the edit instead of acting on an object.
    ClearSelection();
    table->HideControls();
    table->BeginInPlaceEdit();
    m_inPlaceTable = table;
}

void CMainWnd::EndInPlaceEdit()
{
    if (CTable* table = m_inPlaceTable) {
        // Cleared before the call, so that a nested call coming back from the table finds nothing
        // left to end.
        m_inPlaceTable = nullptr;
        table->EndInPlaceEdit();
    }
}

void CMainWnd::DeleteObject(CDrawObject* object)
{
    // The in-place table, the selection and the handle under the mouse are all reset before the
    // object goes, since none of them may refer to it afterwards.
    if (object == m_inPlaceTable)
        m_inPlaceTable = nullptr;
    m_selection.erase(std::remove(m_selection.begin(), m_selection.end(), object), m_selection.end());
    if (CResultScreen* screen = CurrentScreen())
        screen->m_handleUnderMouse = CDrawObject::kNoHandle;
    if (m_workspace) {
        CResultScreen* screen = m_workspace->GetCurrentScreen();
        // RemoveObject hands over ownership, which keeps the object alive until its area has been
        // invalidated; its bounds are needed for that.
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
    // Reached when there is no workspace or the object was not found through it. Here too the area
    // is invalidated before the erase, which destroys the object.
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
    // Membership in the list decides, not the object's own flag: MakeObjectOnScreen has already
    // set that flag on a new object, which must still be added here.
    if (std::find(m_selection.begin(), m_selection.end(), object) != m_selection.end())
        return;
    // An object can be refused without any sign to the caller, so a call to Select does not prove
    // that the object is selected.
    if (object->GetOrigin() > CDrawObject::kFooterOrigin || !object->EditableInHeaderFooter())
        return;
    object->SetSelected(true);
    m_selection.push_back(object);
    object->ShowControls();
    InvalidateObject(*object);
    // Selecting alone already counts as a modification of the template.
    m_modified = 1;
    Notify(kModifiedChanged, 1);
}

void CMainWnd::ClearSelection()
{
    // The objects' flags and the list must change together, or Draw and the mouse code would
    // disagree about what is selected.
    for (CDrawObject* object : m_selection) {
        object->SetSelected(false);
        InvalidateObject(*object);
    }
    m_selection.clear();
}

void CMainWnd::InvalidateObject(const CDrawObject& object)
{
    // This reverses ToLayout: the scroll is subtracted, then the result is divided by the zoom.
    // The extra units and pixels cover the frame and what truncation loses. Bounds at x 100, 50
    // wide, with scroll 20 and zoom 2, become pixel 38 with a width of 30.
    const QRect area = object.GetBounds().adjusted(-2, -2, 2, 2).translated(-m_scroll);
    update(QRect(static_cast<int>(area.x() / m_zoom) - 1, static_cast<int>(area.y() / m_zoom) - 1,
                 static_cast<int>(area.width() / m_zoom) + 3, static_cast<int>(area.height() / m_zoom) + 3));
}

void CMainWnd::SetRubberBand(const QRect& band)
{
    // The old and the new band are united so that an empty band also erases the one shown before.
    // If both are empty, nothing is redrawn.
    const QRect changed = m_rubberBand.united(band);
    m_rubberBand = band;
    if (!changed.isEmpty())
        update();
}

void CMainWnd::Draw(CDC* dc)
{
    const bool printing = IsPrinting(dc);
    if (!printing) {
        // The two extra units make up for the truncation, so no unpainted edge is left at the
        // right or bottom. Paper gets no background at all.
        const QSize visible(static_cast<int>(width() * m_zoom) + 2, static_cast<int>(height() * m_zoom) + 2);
        dc->FillSolidRect(QRect(m_scroll, visible.expandedTo(QSize(kScrollRange, kScrollRange))), kBackground);
    }
    if (m_workspace)
        m_workspace->DrawCurrentScreen(dc);
    else
        for (const auto& object : m_objects)
            object->Draw(dc, false, 1);
    // The rubber band belongs to the screen alone and is drawn last, over the objects.
    if (printing || m_rubberBand.isEmpty() || dc->GetPainter() == nullptr)
        return;
    QPainter* painter = dc->GetPainter();
    painter->save();
    painter->setPen(Qt::NoPen);
    // The frame is made of four hatched strips, each two units thick. Without a pen nothing is
    // drawn outside the band itself.
    painter->setBrush(QBrush(Qt::black, Qt::DiagCrossPattern));
    const QRect& r = m_rubberBand;
    painter->drawRect(QRect(r.x(), r.y(), r.width(), 2));
    painter->drawRect(QRect(r.x(), RectBottom(r) - 2, r.width(), 2));
    painter->drawRect(QRect(r.x(), r.y(), 2, r.height()));
    painter->drawRect(QRect(RectRight(r) - 2, r.y(), 2, r.height()));
    painter->restore();
}

void CMainWnd::paintEvent(QPaintEvent* event)
{
    // Through an off-screen picture of the area painted, its hatches aligned to 8 pixels.
    const QRect area = event->rect();
    QImage picture(area.size(), QImage::Format_RGB32);
    picture.fill(QColor(0x50, 0x50, 0x50));
    {
        // The block ends this painter before the picture is copied to the window.
        QPainter painter(&picture);
        // The hatch starts from the window's corner rather than the area's, so parts painted at
        // different times join without a seam. An area at x 13 shifts the pattern by -5.
        painter.setBrushOrigin(QPoint(-(area.x() % 8), -(area.y() % 8)));
        // Qt applies the transform stated last first: a layout point loses the scroll, is divided
        // by the zoom and is then moved to the area's corner. Another order would break the match
        // with ToLayout.
        painter.translate(-area.topLeft());
        painter.scale(1.0 / m_zoom, 1.0 / m_zoom);
        painter.translate(-m_scroll);
        CUTF8DC dc(&painter);
        Draw(&dc);
    }
    QPainter window(this);
    window.drawImage(area.topLeft(), picture);
}

void CMainWnd::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    UpdateScrollRanges();
}

void CMainWnd::wheelEvent(QWheelEvent* event)
{
    // A usual wheel notch reports 120, which moves the page by 120 layout units at any zoom.
    // Turning the wheel forward scrolls up, and SetScrollPosition stops at the ends.
    SetScrollPosition(m_scroll - QPoint(0, event->angleDelta().y()));
    event->accept();
}

void CMainWnd::keyPressEvent(QKeyEvent* event)
{
    const bool control = (event->modifiers() & Qt::ControlModifier) != 0;
    int command = 0;
    if (control && event->key() == Qt::Key_C)
        command = kCmdCopy;
    else if (control && event->key() == Qt::Key_V)
        command = kCmdEditPaste;
    else if (control && event->key() == Qt::Key_X)
        command = kCmdEditCut;
    else if (control && event->key() == Qt::Key_P)
        command = kCmdStartShow;
    else if (event->key() == Qt::Key_Delete)
        command = kCmdDelete;
    // Zero means that the key has no command here; the base class then lets it travel on to the
    // parent.
    if (command == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    OnCommand(command);
    event->accept();
}

void CMainWnd::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = ToLayout(event->position().toPoint());
    if (event->button() == Qt::LeftButton) {
        LeftButtonDown(point);
    } else if (event->button() == Qt::RightButton && m_editingAllowed != 0 && !m_buttonDown) {
        std::unique_ptr<QMenu> menu = BuildContextMenu();
        // The menu is centred under the pointer by moving it left by half its width. Closing it
        // without a choice returns null. The menu must live until the command has been read from
        // its action.
        if (QAction* chosen = menu->exec(event->globalPosition().toPoint() - QPoint(menu->sizeHint().width() / 2, 0)))
            OnCommand(chosen->data().toInt());
    }
}

void CMainWnd::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint windowPoint = event->position().toPoint();
    // A repeated report of the same position is dropped, so that it causes no further hit test or
    // redraw.
    if (windowPoint == m_lastWindowPoint)
        return;
    m_lastWindowPoint = windowPoint;
    // A drag that leaves the window is held at its last pixel. The inner maximum keeps the upper
    // bound from falling below zero in an empty window.
    const QPoint clamped(std::clamp(windowPoint.x(), 0, std::max(0, width() - 1)),
                         std::clamp(windowPoint.y(), 0, std::max(0, height() - 1)));
    MouseMove(ToLayout(clamped), (event->buttons() & Qt::LeftButton) != 0);
}

void CMainWnd::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        LeftButtonUp(ToLayout(event->position().toPoint()));
}

void CMainWnd::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_editingAllowed != 0)
        Properties();
}

void CMainWnd::LeftButtonDown(QPoint point)
{
    // The press that closes an in-place edit does nothing else; selecting an object takes another
    // press.
    if (m_inPlaceTable != nullptr) {
        EndInPlaceEdit();
        return;
    }
    CResultScreen* screen = CurrentScreen();
    if (m_editingAllowed == 0 || screen == nullptr)
        return;
    m_buttonDown = true;
    screen->m_dragging = 1;
    bool hit = false;
    if (m_tool == kToolSelect) {
        CDrawObject* found = nullptr;
        // The search stops at the first hit, so the order given by First and Next decides which of
        // several overlapping objects is taken.
        for (CDrawObject* object = screen->First(); object != nullptr; object = screen->Next()) {
            object->UpdateBounds();
            if (PtInRect(object->GetRect(), point)) {
                found = object;
                break;
            }
        }
        auto* table = dynamic_cast<CTable*>(found);
        // A table with a column view opens for editing in place as long as it is not selected. One
        // that is already selected goes on below like any other object.
        if (table != nullptr && !table->IsSelected() && table->HasColumnView()) {
            StartInPlaceEdit(table);
            SetModified(true);
            return;
        }
        if (found != nullptr) {
            // An object that is already selected leaves the selection alone, so a group can be
            // dragged by one of its members. A hit outside the header and footer bands selects
            // nothing new, yet it also keeps the existing selection.
            if (!found->IsSelected() && InBands(*screen, point)) {
                ClearSelection();
                Select(found);
            }
            InvalidateObject(*found);
            hit = true;
        }
    } else if (InBands(*screen, point)) {
        if (CDrawObject* made = MakeObjectOnScreen(*screen, point)) {
            ClearSelection();
            Select(made);
            InvalidateObject(*made);
            // The new object moves from the screen to the workspace. Only ownership passes, so the
            // pointer in the selection stays valid. The owner link is read before the move and
            // written again after it, so that it keeps the screen's number.
            std::unique_ptr<CDrawObject> taken = screen->RemoveObject(made);
            const uint32_t owner = taken->GetOwnerLink();
            m_workspace->AddObject(std::move(taken));
            made->SetOwnerLink(owner);
        }
    }
    // A drawing tool serves a single press, even one outside the bands that made nothing.
    m_tool = kToolSelect;
    Notify(kToolReset, 0);
    if (m_selection.empty())
        m_anchor = point;
    // An object just made leaves hit at false, and the grabbed handle set by MakeObjectOnScreen is
    // what keeps it selected. A press on a resize handle keeps the selection in the same way.
    if (!hit && screen->m_handleGrabbed == 0 && m_draggingObjects == 0) {
        ClearSelection();
        update();
    }
    m_lastPoint = point;
}

CDrawObject* CMainWnd::MakeObjectOnScreen(CResultScreen& screen, QPoint point)
{
    // The caller has checked that the point lies in one of the bands, so a point at or below the
    // header's bottom edge must be in the footer.
    const bool footer = point.y() >= RectBottom(screen.GetHeaderBand());
    const uint32_t origin = footer ? CDrawObject::kFooterOrigin : CDrawObject::kHeaderOrigin;
    // A tool that is neither line nor text makes a picture.
    const int32_t typeCode = m_tool == kToolLine   ? CDrawObject::kLine
                             : m_tool == kToolText ? CDrawObject::kText
                                                   : CDrawObject::kPicture;
    std::unique_ptr<CDrawObject> object = CWorkspace::CreateObject(
        typeCode, origin, m_mainModule, m_workspace != nullptr ? m_workspace->GetFileClient() : nullptr, m_rmComm, this,
        screen.m_pictureFolder);
    if (!object)
        return nullptr;
    CDrawObject* made = object.get();
    if (typeCode == CDrawObject::kPicture)
        made->SetDefaultPicture(screen.m_pictureFolder);
    screen.AddOwnObject(std::move(object));
    made->SetFrameBitmaps(&m_frameBitmaps);
    made->CreateControls();
    made->SetOwnerLink(static_cast<uint32_t>(screen.m_number));
    made->MoveTo(point);
    made->SetSelected(true);
    // Kept one unit inside the band the object belongs to.
    const QRect& band = footer ? screen.GetFooterBand() : screen.GetHeaderBand();
    // With the band ending at 600, an object that would reach 620 gets its corner at 599; a
    // smaller one keeps its own corner.
    const QPoint corner(std::min(RectRight(made->GetRect()), RectRight(band) - 1),
                        std::min(RectBottom(made->GetRect()), RectBottom(band) - 1));
    made->ResizeByHandle(corner, nullptr, 0);
    // The new object starts with handle 0 grabbed, so moving on with the button still held sizes
    // it at once.
    screen.m_handleGrabbed = 1;
    screen.m_handleUnderMouse = 0;
    made->ShowControls();
    return made;
}

const QRect& CMainWnd::NearerBand(const CResultScreen& screen, int y) const
{
    // The distance to the vertical centre of each band decides, and a tie goes to the footer. The
    // reference returned points into the screen and lasts no longer than it does.
    const int header = std::abs(y - screen.GetHeaderBand().center().y());
    const int footer = std::abs(y - screen.GetFooterBand().center().y());
    return header < footer ? screen.GetHeaderBand() : screen.GetFooterBand();
}

void CMainWnd::UpdateCursor(int handle) { setCursor(HandleCursor(handle)); }

// Works in steps: a grabbed handle resizes and ends the call; otherwise the pointer is tested
// against the selection; then, with the button held, the selection is dragged or the rubber band
// is stretched. The handle found here during a move without a button is the one that the following
// drag uses.
void CMainWnd::MouseMove(QPoint point, bool buttonDown)
{
    CResultScreen* screen = CurrentScreen();
    if (m_editingAllowed == 0 || screen == nullptr)
        return;
    UpdateCursor(screen->m_handleUnderMouse);
    if (m_printoutEditing == 0)
        return;
    // Outside the bands resizing and the rubber band pause, but a running drag of objects goes on,
    // so the objects can follow the pointer along the edge of their band.
    if (!InBands(*screen, point)) {
        setCursor(Qt::ArrowCursor);
        if (m_draggingObjects == 0)
            return;
    }
    if (screen->m_handleGrabbed != 0 && buttonDown && m_selection.size() == 1) {
        CDrawObject* object = m_selection.front();
        // Invalidated before and after the resize, because the old and the new area both need
        // painting.
        InvalidateObject(*object);
        object->ResizeByHandle(point, nullptr, screen->m_handleUnderMouse);
        InvalidateObject(*object);
        m_lastPoint = point;
        return;
    }
    if (m_tool == kToolSelect && m_draggingObjects == 0) {
        if (m_selection.size() == 1) {
            CDrawObject* selected = m_selection.front();
            const int handle = selected->HitTest(point);
            screen->m_handleUnderMouse = handle;
            // A point inside the object is a hit but no handle: it leads to moving, not to sizing.
            const bool onHandle = handle != CDrawObject::kNoHandle && handle != CDrawObject::kHandleInside;
            screen->m_handleGrabbed = onHandle ? 1 : 0;
            auto* table = dynamic_cast<CTable*>(selected);
            if (table != nullptr && !onHandle) {
                if (table->HoverAt(point, 0))
                    InvalidateObject(*table);
                // The table sizes in layout units; it draws nothing here.
                CDC dc(nullptr);
                const int cursor = table->TrackMouse(point, &dc, buttonDown);
                setCursor(TableCursor(cursor));
                InvalidateObject(*table);
                // With any cursor but the four-way one the move ends here, so no drag of objects
                // is begun from that spot.
                if (cursor != CTable::kFourWayCursor) {
                    m_lastPoint = point;
                    return;
                }
            }
        } else if (!m_selection.empty()) {
            // With several objects selected no handle is grabbed, so the group can be moved but
            // not sized. The loop ends at the first object that contains the point.
            int handle = CDrawObject::kNoHandle;
            for (CDrawObject* object : m_selection) {
                handle = object->HitTest(point);
                if (handle == CDrawObject::kHandleInside)
                    break;
            }
            screen->m_handleUnderMouse = handle;
        }
        UpdateCursor(screen->m_handleUnderMouse);
    }
    if (m_tool == kToolSelect && !m_selection.empty() && screen->m_handleGrabbed == 0 && buttonDown) {
        // The flag stays set until the button is released. While it is set, the hit test above is
        // skipped, so a fast pointer that leaves the object does not break the drag.
        m_draggingObjects = 1;
        DragSelection(*screen, point);
    } else if (m_tool == kToolSelect && buttonDown && m_selection.empty()) {
        // A band whose start lies outside the header and footer is not shown. The corners are put
        // in order for the rest, since a band pulled up or to the left would have a negative size.
        if (!InBands(*screen, m_anchor))
            SetRubberBand(QRect());
        else
            SetRubberBand(QRect(m_anchor, point).normalized());
    }
    m_lastPoint = point;
}

void CMainWnd::DragSelection(CResultScreen& screen, QPoint point)
{
    const QRect& band = NearerBand(screen, point.y());
    // An axis moves only if the previous position lay within the band on that axis, so objects do
    // not jump when the pointer returns from outside. With a band from 50 to 750, a move from 760
    // to 740 gives 0.
    const int dx = m_lastPoint.x() >= band.x() && m_lastPoint.x() < RectRight(band) ? point.x() - m_lastPoint.x() : 0;
    const int dy = m_lastPoint.y() >= band.y() && m_lastPoint.y() < RectBottom(band) ? point.y() - m_lastPoint.y() : 0;
    std::vector<CDrawObject*> moved;
    QRect together;
    for (CDrawObject* object : m_selection) {
        // Tables stay in place, and so do objects that do not touch the nearer band. A selection
        // spread over header and footer therefore moves only in the band near the pointer.
        if (object->GetTypeCode() == CDrawObject::kTable || !object->GetRect().intersects(band))
            continue;
        InvalidateObject(*object);
        object->MoveTo(QPoint(object->GetX() + dx, object->GetY() + dy));
        moved.push_back(object);
        together = together.united(object->GetRect());
    }
    // Held inside the band together; what is larger than the band is cut to it.
    int backX = 0;
    int backY = 0;
    // The correction comes from the rectangle around the whole group, so the distances inside the
    // group are kept: a group ending at 612 in a band ending at 600 moves back by 12. The left and
    // top edges are tested first and win when both sides stick out.
    if (together.x() < band.x())
        backX = band.x() - together.x();
    else if (RectRight(together) > RectRight(band))
        backX = RectRight(band) - RectRight(together);
    if (together.y() < band.y())
        backY = band.y() - together.y();
    else if (RectBottom(together) > RectBottom(band))
        backY = RectBottom(band) - RectBottom(together);
    for (CDrawObject* object : moved) {
        object->MoveTo(QPoint(object->GetX() + backX, object->GetY() + backY));
        // The cut comes after the move back, so it works on the final position.
        if (object->GetHeight() > band.height() || object->GetWidth() > band.width()) {
            const QRect cut = object->GetRect().intersected(band);
            object->SetRect(cut.x(), cut.y(), std::min(object->GetWidth(), band.width()),
                            std::min(object->GetHeight(), band.height()));
        }
        InvalidateObject(*object);
    }
}

void CMainWnd::LeftButtonUp(QPoint point)
{
    m_buttonDown = false;
    CResultScreen* screen = CurrentScreen();
    if (screen != nullptr) {
        // Reset before the tests below, so that the early return also leaves no handle grabbed.
        screen->m_dragging = 0;
        screen->m_handleGrabbed = 0;
        screen->m_handleUnderMouse = CDrawObject::kNoHandle;
    }
    if (screen != nullptr && !m_rubberBand.isEmpty() && m_draggingObjects == 0) {
        // The band counts only if both ends lie in a band. One end in the header and the other in
        // the footer would pass that test, so the height limit is what can turn such a band down.
        // The earlier selection then stays.
        if (!InBands(*screen, m_anchor) || !InBands(*screen, point) || m_rubberBand.height() > kRubberBandLimit) {
            SetRubberBand(QRect());
            return;
        }
        ClearSelection();
        for (CDrawObject* object = screen->First(); object != nullptr; object = screen->Next()) {
            // Touching the band is enough, an object need not lie inside it. Select applies its
            // own conditions, so a touched object may still stay unselected.
            if (!object->GetRect().intersects(m_rubberBand)) {
                object->SetSelected(false);
                InvalidateObject(*object);
            } else if (!object->IsSelected()) {
                Select(object);
                InvalidateObject(*object);
            }
        }
    }
    m_anchor = point;
    SetRubberBand(QRect());
    m_draggingObjects = 0;
    UpdateScreens();
}

std::unique_ptr<QMenu> CMainWnd::BuildContextMenu()
{
    auto menu = std::make_unique<QMenu>(this);
    const bool none = m_selection.empty();
    // Each entry carries its command number as data, which mousePressEvent passes to OnCommand,
    // and its untranslated key as object name. Without a selection the entry is disabled whatever
    // the caller asks for.
    auto add = [&](const char* key, int command, bool enabled) {
        QAction* action = menu->addAction(QString::fromStdString(Translate(key)));
        action->setObjectName(key);
        action->setData(command);
        action->setEnabled(enabled && !none);
        return action;
    };
    const bool generated = std::any_of(m_selection.begin(), m_selection.end(),
                                       [](const CDrawObject* o) { return IsTableLike(o) && o->IsGenerated(); });
    // A single generated table or starting grid in the selection reduces the menu to deletion for
    // the whole selection.
    if (generated) {
        add("lgMenu_Delete", kCmdDelete, true);
        return menu;
    }
    const bool tableLike = std::any_of(m_selection.begin(), m_selection.end(), IsTableLike);
    add("lgMenu_Cut", kCmdEditCut, true);
    add("lgMenu_Copy", kCmdCopy, true);
    if (tableLike)
        add("lgMenu_Copy_As_Child", kCmdCopyAsChild, true);
    add("lgMenu_Paste", kCmdEditPaste, !m_clipboard.empty());
    add("lgMenu_Delete", kCmdDelete, true);
    menu->addSeparator();
    add("lgMenu_Bring_to_Front", kCmdBringToFront, true);
    add("lgMenu_Send_To_Back", kCmdSendToBack, true);
    menu->addSeparator();
    add("lgMenu_Deselect", kCmdDeselect, true);
    menu->setDefaultAction(add("lgMenu_Properties", kCmdProperties, m_selection.size() == 1));
    return menu;
}

// Takes the object out of its list without destroying it: the caller becomes its owner. Callers
// must remove it from the selection themselves, as DeleteSelected and the cut command do
// beforehand.
std::unique_ptr<CDrawObject> CMainWnd::TakeOut(CDrawObject* object)
{
    if (CResultScreen* screen = CurrentScreen())
        return screen->RemoveObject(object);
    return m_workspace ? m_workspace->RemoveObject(object) : nullptr;
}

void CMainWnd::DeleteSelected()
{
    // The selection is copied and emptied first, so it never holds a destroyed object. Each object
    // lives to the end of its turn in the loop, long enough for its area to be invalidated.
    const std::vector<CDrawObject*> selected = m_selection;
    m_selection.clear();
    for (CDrawObject* object : selected)
        if (std::unique_ptr<CDrawObject> taken = TakeOut(object))
            InvalidateObject(*taken);
    if (CResultScreen* screen = CurrentScreen())
        screen->m_handleUnderMouse = CDrawObject::kNoHandle;
    UpdateScreens();
}

void CMainWnd::Paste()
{
    CResultScreen* screen = CurrentScreen();
    if (m_clipboard.empty() || screen == nullptr)
        return;
    ClearSelection();
    QPoint offset;
    bool first = true;
    // Walked backwards because each copy goes to the front of the list: from A, B, C the copies
    // are inserted as C, B, A and so end up in the order A, B, C.
    for (auto it = m_clipboard.rbegin(); it != m_clipboard.rend(); ++it) {
        const CDrawObject& source = **it;
        std::unique_ptr<CDrawObject> clone = source.Clone();
        if (!clone)
            continue;
        clone->SetOwnerLink(source.GetOwnerLink());
        clone->SetFrameBitmaps(&m_frameBitmaps);
        // The first copy made lands on the last pointer position and sets the offset for the
        // others, which keep their distances. With the pointer at (300, 200) and sources at (130,
        // 60) and then (100, 50), the second copy goes to (270, 190).
        if (first) {
            offset = m_lastPoint - QPoint(source.GetX(), source.GetY());
            first = false;
        }
        clone->MoveTo(QPoint(source.GetX(), source.GetY()) + offset);
        CDrawObject* placed = clone.get();
        m_workspace->GetObjects().insert(m_workspace->GetObjects().begin(), std::move(clone));
        Select(placed);
        const QRect& band = NearerBand(*screen, placed->GetBounds().center().y());
        const QPoint corner(std::min(RectRight(placed->GetRect()), RectRight(band) - 1),
                            std::min(RectBottom(placed->GetRect()), RectBottom(band) - 1));
        placed->ResizeByHandle(corner, nullptr, 0);
        // The copy was first sized to end inside the nearer band. If it still reaches past the
        // edge, it is moved back by the rest; otherwise both values are 0.
        const int overRight = std::max(0, RectRight(placed->GetRect()) - (RectRight(band) - 1));
        const int overBottom = std::max(0, RectBottom(placed->GetRect()) - (RectBottom(band) - 1));
        placed->MoveTo(QPoint(placed->GetX() - overRight, placed->GetY() - overBottom));
        InvalidateObject(*placed);
    }
}

void CMainWnd::CopyAsChild()
{
    // Generated tables and other objects in the selection are passed over. The continuation starts
    // at the table's right edge, at the same height.
    const std::vector<CDrawObject*> selected = m_selection;
    for (CDrawObject* object : selected)
        if (object->GetTypeCode() == CDrawObject::kTable && !object->IsGenerated())
            AddChildAt(object, QPoint(RectRight(object->GetRect()), object->GetY()));
}

void CMainWnd::Properties()
{
    if (m_selection.size() != 1)
        return;
    CDrawObject* object = m_selection.front();
    // The controls are hidden while the dialog is open and return however it is closed. The object
    // is used again afterwards, so a dialog must not delete it.
    object->HideControls();
    if (auto* text = dynamic_cast<CText*>(object))
        CTextPage(m_rmComm, this, text, this).DoModal();
    else if (auto* table = dynamic_cast<CTable*>(object))
        CTableProperties(m_rmComm, table, this).DoModal();
    else if (auto* line = dynamic_cast<CLine*>(object))
        CLinePropDlg(line, this).DoModal();
    else if (auto* picture = dynamic_cast<CPicture*>(object))
        CPicturePropDlg(picture, this, this).DoModal();
    else if (auto* chart = dynamic_cast<CLapchart*>(object))
        CLapchartProperties(m_rmComm, chart, this).DoModal();
    else if (auto* grid = dynamic_cast<CStartingGrid*>(object))
        CStartingGridPropertiesDialog(m_rmComm, grid, this).DoModal();
    object->ShowControls();
    InvalidateObject(*object);
}

void CMainWnd::MoveSelectionToWorkspace(bool toWorkspace)
{
    CResultScreen* screen = CurrentScreen();
    if (screen == nullptr)
        return;
    for (CDrawObject* object : m_selection) {
        // Asked anew for each object, because the moves in this loop change the list. An object
        // that is already on the wanted side is left alone.
        const auto& own = screen->GetOwnObjects();
        const bool isOwn = std::any_of(own.begin(), own.end(), [object](const auto& o) { return o.get() == object; });
        if (toWorkspace && isOwn) {
            const uint32_t owner = object->GetOwnerLink();
            m_workspace->AddObject(screen->RemoveObject(object));
            object->SetOwnerLink(owner);
        } else if (!toWorkspace && !isOwn) {
            if (std::unique_ptr<CDrawObject> taken = m_workspace->RemoveObject(object))
                screen->AddOwnObject(std::move(taken));
        }
    }
    update();
}

void CMainWnd::OnCommand(int commandId)
{
    CResultScreen* screen = CurrentScreen();
    switch (commandId) {
    case kCmdDeleteSelected:
        DeleteSelected();
        break;
    case kCmdDelete: {
        // A copy is walked because removal ends in DeleteObject for objects such as CLine, and
        // that erases from m_selection during the loop.
        const std::vector<CDrawObject*> selected = m_selection;
        for (CDrawObject* object : selected)
            object->RemoveFromDesigner();
        break;
    }
    case kCmdCopy:
        // The clipboard owns clones, so later changes to the originals do not reach it. An object
        // whose Clone gives null is left out.
        m_clipboard.clear();
        for (CDrawObject* object : m_selection)
            if (std::unique_ptr<CDrawObject> clone = object->Clone())
                m_clipboard.push_back(std::move(clone));
        break;
    case kCmdCut:
    case kCmdEditCut: {
        // Cutting moves the objects themselves into the clipboard. They leave the selection first
        // and lose their selected state and controls, since they are no longer on the page.
        m_clipboard.clear();
        const std::vector<CDrawObject*> selected = m_selection;
        m_selection.clear();
        for (CDrawObject* object : selected) {
            if (std::unique_ptr<CDrawObject> taken = TakeOut(object)) {
                InvalidateObject(*taken);
                taken->SetSelected(false);
                taken->HideControls();
                m_clipboard.push_back(std::move(taken));
            }
        }
        UpdateScreens();
        break;
    }
    case kCmdPaste:
    case kCmdEditPaste:
        Paste();
        break;
    case kCmdCopyAsChild:
        CopyAsChild();
        break;
    case kCmdBringToFront:
        if (screen != nullptr)
            for (auto it = m_selection.rbegin(); it != m_selection.rend(); ++it) {
                screen->BringToFront(*it);
                InvalidateObject(**it);
            }
        break;
    case kCmdSendToBack:
        if (screen != nullptr)
            for (CDrawObject* object : m_selection) {
                screen->SendToBack(object);
                InvalidateObject(*object);
            }
        break;
    case kCmdToWorkspace:
        MoveSelectionToWorkspace(true);
        break;
    case kCmdToScreen:
        MoveSelectionToWorkspace(false);
        break;
    case kCmdProperties:
        Properties();
        break;
    case kCmdDeselect:
        ClearSelection();
        break;
    case kCmdSave:
    case kCmdSaveAs:
        if (m_workspace)
            m_workspace->SaveTemplate("");
        break;
    case kCmdClearTemplate:
        if (m_workspace)
            m_workspace->ClearTemplate();
        break;
    case kCmdStartShow:
    case kCmdStartShowToo:
        StartShow();
        break;
    case kCmdStopShow:
        StopShow();
        break;
    default:
        break;
    }
}

bool CMainWnd::StartShow()
{
    if (!m_workspace || m_workspace->GetScreenCount() == 0)
        return false;
    const auto& screens = m_workspace->GetScreens();
    const auto enabled = std::find_if(screens.begin(), screens.end(), [](const auto& s) { return s->m_enabled != 0; });
    if (enabled == screens.end()) {
        platform::ShowMessageBox(this, Translate("lgMsgWarning_No_Enabled_Screens"), GetTitle(), MB_OK);
        return false;
    }
    // Screens are numbered from 1: an enabled screen at index 2 becomes number 3.
    m_workspace->SetCurrentScreen(static_cast<int>(enabled - screens.begin()) + 1);
    const int period = (*enabled)->m_showSeconds * 1000;
    // With a single screen or no period there is nothing to change to, so the timer stays off and
    // the screen just stands.
    if (screens.size() > 1 && period > 0)
        m_showTimer.start(period);
    // A disabled widget receives no mouse or key input, so the show cannot be ended from this
    // window's own handlers; StopShow has to be reached through a call from outside.
    m_editingAllowed = 0;
    setEnabled(false);
    ClearSelection();
    m_showRunning = true;
    return true;
}

// Turns editing on whatever its state was before the show, and does so even if no show was
// running.
void CMainWnd::StopShow()
{
    m_showTimer.stop();
    m_showRunning = false;
    m_editingAllowed = 1;
    update();
    setEnabled(true);
}

}  // namespace ravelo
