/*
 * Shows a run's competitors as a wrapping grid of boxes that re-sorts itself while the run goes
 * on. SetRun attaches to the run and its results view; Update then adds or removes boxes, and
 * OnViewUpdate hands them their rows and starts the re-sort timer. Sort, Layout and ScrollTo work
 * in that order: Layout places the boxes in content coordinates, then ScrollTo shifts them by
 * m_offset and finds the range m_first to m_end that is painted. m_boxes owns the boxes; m_boxMap
 * and m_hovered only point to them.
 */
#include "console/widgets/RMCompetitorChart.h"

#include <algorithm>
#include <limits>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>

#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/DC.h"
#include "console/controls/Profile.h"
#include "console/controls/UTF8Controls.h"
#include "console/controls/ZTLMemoryDC.h"
#include "console/controls/ZTLMenu.h"
#include "console/resources/Resources.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseCompetitorContainer.h"
#include "framework/data/BaseRun.h"
#include "framework/kernel/Parameters.h"
#include "framework/views/RMComm.h"
#include "framework/views/TTView.h"
#include "framework/views/TTViewRow.h"

namespace ravelo {

namespace {

constexpr int kBoxHeight = 30;
constexpr int kMenuBase = 30000;
constexpr const char* kColumnKeys[5] = {"lgHeader_Marker", "lgHeader_Pos", "lgHeader_TimeOfDay", "lgHeader_LastTm",
                                        "lgHeader_RMFlags"};

}  // namespace

CRMCompetitorChart::CRMCompetitorChart(QWidget* parent) : CRMBaseChart(parent)
{
    setObjectName(kClassName);
    for (QCursor& cursor : m_cursors)
        cursor = QCursor(Qt::ArrowCursor);
    // Both timers repeat until stopped. The lap bars move on four times a second; the re-sort
    // timer waits for the first change in the view.
    m_lapBarTimer.setInterval(250);
    m_resortTimer.setInterval(100);
    connect(&m_lapBarTimer, &QTimer::timeout, this, [this] { OnTimer(kLapBarTimer); });
    connect(&m_resortTimer, &QTimer::timeout, this, [this] { OnTimer(kResortTimer); });
    m_tooltipTimer.setSingleShot(true);
    m_tooltipTimer.setInterval(5000);
    connect(&m_tooltipTimer, &QTimer::timeout, this, [this] { HideTooltip(); });
}

CRMCompetitorChart::~CRMCompetitorChart()
{
    AppProfile().WriteProfileInt("Rezoze", "SortMethod", m_sortMethod);
    HideTooltip();
    if (m_run != nullptr)
        DetachSubject(m_run);
    if (m_view != nullptr)
        DetachView(m_view);
    ClearBoxes();
}

void CRMCompetitorChart::LoadResources(unsigned normal, unsigned dragging, unsigned overBox, unsigned pressing,
                                       unsigned markerBitmap, unsigned statusBitmap)
{
    // The mouse handlers pick by slot: 0 with no box under the pointer, 1 while dragging, 2 over a
    // box, 3 while a box is pressed.
    m_cursors[0] = CursorOf(normal);
    m_cursors[1] = CursorOf(dragging);
    m_cursors[2] = CursorOf(overBox);
    m_cursors[3] = CursorOf(pressing);
    m_markerIcons.Create(LoadResourceImage(EResourceKind::kBitmap, markerBitmap), 16, 0xFF00FF);
    m_statusIcons.Create(LoadResourceImage(EResourceKind::kBitmap, statusBitmap), 16, 0xFF00FF);
}

void CRMCompetitorChart::SetComm(CRMComm* comm)
{
    m_comm = comm;
    // The destructor writes the method back under the same key.
    m_sortMethod = AppProfile().GetProfileInt("Rezoze", "SortMethod", m_sortMethod);
}

// Expects an empty chart: nothing here detaches an earlier run or drops its boxes, so ClearRun has
// to come first when another run is shown. An unknown run leaves m_run null and starts nothing.
void CRMCompetitorChart::SetRun(uint32_t runId)
{
    m_run = m_comm != nullptr ? m_comm->GetRun(runId) : nullptr;
    if (m_run == nullptr)
        return;
    AttachSubject(m_run);
    CParameters parameters;
    parameters.SetUInt("UniqueID", runId);
    // The view comes before the competitors because AddCompetitor looks up the row of a new box in
    // m_view.
    m_view = m_comm->GetView("lgView_Results", false, parameters, 0);
    if (m_view != nullptr)
        AttachView(m_view);
    if (CBaseCompetitorContainer* container = m_run->GetCompetitorContainer()) {
        for (CBaseCompetitor* c = container->GetFirst(); c != nullptr; c = container->GetNext())
            AddCompetitor(c, false);
    }
    Sort();
    Layout();
    ScrollTo(0);
    viewport()->update();
    m_lapBarTimer.start();
}

void CRMCompetitorChart::ClearRun()
{
    if (m_run != nullptr)
        DetachSubject(m_run);
    if (m_view != nullptr)
        DetachView(m_view);
    m_view = nullptr;
    // Hiding a bar can trigger resizeEvent, which lays out and scrolls; with the boxes gone by
    // then it works on an empty list.
    ClearBoxes();
    ShowBar(Qt::Horizontal, false);
    ShowBar(Qt::Vertical, false);
    viewport()->update();
    m_run = nullptr;
    m_lapBarTimer.stop();
    m_resortTimer.stop();
}

CRMCompetitorBox* CRMCompetitorChart::FindBox(uint32_t competitorId) const
{
    const auto found = m_boxMap.find(competitorId);
    return found != m_boxMap.end() ? found->second : nullptr;
}

// The deleted flag decides first: a deleted competitor gets no new box and loses an existing one.
// The caller has to run Layout and ScrollTo afterwards, as a new box has no place yet.
void CRMCompetitorChart::AddCompetitor(const CBaseCompetitor* competitor, bool sort)
{
    const bool deleted = (competitor->m_flags & 0x1u) != 0;
    CRMCompetitorBox* box = FindBox(competitor->m_id);
    if (box == nullptr) {
        if (deleted)
            return;
        auto owned = std::make_unique<CRMCompetitorBox>();
        owned->Init(this, competitor);
        box = owned.get();
        m_boxes.push_back(std::move(owned));
        m_boxMap[competitor->m_id] = box;
        if (m_view != nullptr)
            box->SetRow(m_view->FindRow(competitor->m_id));
    } else if (deleted) {
        RemoveCompetitor(competitor);
        return;
    } else {
        // The container may hand a new record for the same competitor.
        box->Init(this, competitor);
    }
    if (sort)
        Sort();
}

void CRMCompetitorChart::RemoveCompetitor(const CBaseCompetitor* competitor)
{
    CRMCompetitorBox* box = FindBox(competitor->m_id);
    if (box == nullptr)
        return;
    // The raw pointers are dropped first, since the erase from m_boxes destroys the box.
    if (box == m_hovered)
        m_hovered = nullptr;
    m_boxMap.erase(competitor->m_id);
    m_boxes.erase(std::find_if(m_boxes.begin(), m_boxes.end(), [box](const auto& each) { return each.get() == box; }));
    // A paint may come before the next ScrollTo, and paintEvent indexes m_boxes by this range
    // without a check of its own.
    m_first = std::min(m_first, static_cast<int>(m_boxes.size()));
    m_end = std::min(m_end, static_cast<int>(m_boxes.size()));
}

void CRMCompetitorChart::ClearBoxes()
{
    m_boxes.clear();
    m_boxMap.clear();
    m_first = 0;
    m_end = 0;
    m_offset = 0;
    m_contentHeight = 0;
    m_hovered = nullptr;
}

// Joins the digits and skips other characters: "A12" and "1-2" both give 12, and a number without
// digits gives 0.
uint64_t CRMCompetitorChart::NumberValue(const std::string& number)
{
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    uint64_t value = 0;
    for (char c : number) {
        if (c < '0' || c > '9')
            continue;
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        // The test comes before the multiplication, so the value stops at kMax instead of wrapping
        // round, and further digits leave it there.
        value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
    }
    return value;
}

// Ties end at the competitor id, so different competitors do not compare as equal and the order is
// fixed although std::sort is not stable.
bool CRMCompetitorChart::Precedes(const CRMCompetitorBox& a, const CRMCompetitorBox& b) const
{
    const auto byNumber = [](const CRMCompetitorBox& x, const CRMCompetitorBox& y) {
        const uint64_t vx = NumberValue(x.GetCompetitor()->GetNumber());
        const uint64_t vy = NumberValue(y.GetCompetitor()->GetNumber());
        if (vx != vy)
            return vx < vy;
        return x.GetCompetitor()->m_id < y.GetCompetitor()->m_id;
    };
    const auto byPosition = [&](const CRMCompetitorBox& x, const CRMCompetitorBox& y) {
        const int px = x.GetPosition();
        const int py = y.GetPosition();
        return px != py ? px < py : byNumber(x, y);
    };
    switch (m_sortMethod) {
    case kByNumber:
        return byNumber(a, b);
    case kByResult:
        return byPosition(a, b);
    default:
        break;
    }
    const bool dueA = a.IsDue(false);
    const bool dueB = b.IsDue(false);
    // For the time-based methods due competitors come first, ordered by time, and the rest follow
    // by position. By last time, the one who passed longest ago leads.
    if (dueA != dueB)
        return dueA;
    if (!dueA)
        return byPosition(a, b);
    const int64_t ta = m_sortMethod == kByExpectedTime ? a.GetExpectedTime() : a.GetLastTime();
    const int64_t tb = m_sortMethod == kByExpectedTime ? b.GetExpectedTime() : b.GetLastTime();
    return ta != tb ? ta < tb : byNumber(a, b);
}

void CRMCompetitorChart::Sort()
{
    // A method outside the known range, which the profile could hold, leaves the order as it is.
    if (m_sortMethod < kByNumber || m_sortMethod > kByResult)
        return;
    std::sort(m_boxes.begin(), m_boxes.end(), [this](const auto& a, const auto& b) { return Precedes(*a, *b); });
    if (m_sortMethod == kByTrackPosition)
        TurnBehindLeader();
}

// Needs the order Sort has just made, with the due boxes in front. The due boxes from the leader
// on move to the start and those before the leader follow: A B L C, then D who is not due, becomes
// L C A B D. A leader who is not due changes nothing.
void CRMCompetitorChart::TurnBehindLeader()
{
    if (m_view == nullptr || m_view->GetOrderedRows().empty())
        return;
    const CRMCompetitorBox* leader = FindBox(m_view->GetOrderedRows().front()->GetId());
    if (leader == nullptr)
        return;
    const auto place =
        std::find_if(m_boxes.begin(), m_boxes.end(), [leader](const auto& b) { return b.get() == leader; });
    auto end = place;
    while (end != m_boxes.end() && (*end)->IsDue(false))
        ++end;
    if (place == m_boxes.begin() || end == place)
        return;
    std::rotate(m_boxes.begin(), place, end);
}

// With a client width of 400 the boxes are 120 wide and start at 1, 122 and 243; after the third,
// 400 < 243 + 240 + 1 starts a new row. SetRect also resets the visible place, so ScrollTo has to
// follow.
void CRMCompetitorChart::Layout()
{
    const int w = std::min(120, m_clientWidth - 2);
    int x = 1;
    int y = 1;
    for (const auto& box : m_boxes) {
        box->SetRect({x, y, x + w, y + kBoxHeight});
        if (m_clientWidth < x + 2 * w + 1) {
            x = 1;
            y += kBoxHeight;
        } else {
            x += w + 1;
        }
    }
    m_contentHeight = y + 31;
}

void CRMCompetitorChart::ScrollTo(int offset)
{
    // With content 500 and client height 300, an offset of 250 is cut to 200. Content shorter than
    // the window gives a negative offset, which the next step turns into 0.
    if (offset + m_clientHeight > m_contentHeight)
        offset = m_contentHeight - m_clientHeight;
    m_offset = std::max(0, offset);
    // The range starts empty at the end of the list. The first box that is at least partly visible
    // sets m_first, and each visible one moves m_end past itself.
    m_first = m_end = static_cast<int>(m_boxes.size());
    for (size_t i = 0; i < m_boxes.size(); ++i) {
        CRMCompetitorBox& box = *m_boxes[i];
        box.Scroll(-m_offset);
        const SChartRect& v = box.GetVisibleRect();
        if (v.bottom > 0 && v.top < m_clientHeight) {
            if (m_first == static_cast<int>(m_boxes.size()))
                m_first = static_cast<int>(i);
            m_end = static_cast<int>(i) + 1;
        }
    }
    if (m_boxes.empty() && m_offset >= m_contentHeight)
        return;
    if (m_contentHeight > 0) {
        QScrollBar* bar = Bar(Qt::Vertical);
        // Blocked signals keep QAbstractScrollArea from taking this for a scroll of its own.
        // Offset 200 of 500 sets the bar to 1600.
        const QSignalBlocker block(bar);
        bar->setValue(static_cast<int>(static_cast<double>(m_offset) / m_contentHeight * kScrollRange));
    }
    // Showing or hiding the bar changes the viewport width and can run resizeEvent, and with it
    // Layout and ScrollTo, so this comes last.
    UpdateScrollBar();
}

void CRMCompetitorChart::UpdateScrollBar()
{
    if (m_clientHeight < m_contentHeight) {
        // Client height 300 of 500 gives a page of 2400, so a bar at 1600 ends exactly at 4000.
        const int page = static_cast<int>(static_cast<double>(m_clientHeight) / m_contentHeight * kScrollRange);
        ShowBar(Qt::Vertical, true, std::max(1, page));
    } else {
        ShowBar(Qt::Vertical, false);
    }
}

void CRMCompetitorChart::OnScrollCommand(int code, int thumb)
{
    QScrollBar* bar = Bar(Qt::Vertical);
    const int position = ScrollPosition(code, bar->value(), bar->pageStep(), thumb);
    ScrollTo(static_cast<int>(static_cast<double>(position) / kScrollRange * m_contentHeight));
    viewport()->update();
    const QSignalBlocker block(bar);
    // ScrollTo has set the bar from whole pixels. With content 500 one line step is 0.125 pixel,
    // which is cut to 0 and would put the bar back at 0; keeping the exact position lets eight
    // steps add up to one pixel.
    bar->setValue(position);
}

void CRMCompetitorChart::OnScroll(Qt::Orientation orientation, int code, int thumb)
{
    if (orientation == Qt::Vertical)
        OnScrollCommand(code, thumb);
}

bool CRMCompetitorChart::IsTimerRunning(int id) const
{
    return id == kLapBarTimer ? m_lapBarTimer.isActive() : id == kResortTimer && m_resortTimer.isActive();
}

void CRMCompetitorChart::OnTimer(int id)
{
    if (id == kLapBarTimer) {
        // The lap bars alone, straight onto the window.
        for (int i = m_first; i < m_end; ++i)
            viewport()->update(QRect(QPoint(m_boxes[static_cast<size_t>(i)]->GetVisibleRect().left,
                                            m_boxes[static_cast<size_t>(i)]->GetVisibleRect().bottom - 9),
                                     QPoint(m_boxes[static_cast<size_t>(i)]->GetVisibleRect().right - 1,
                                            m_boxes[static_cast<size_t>(i)]->GetVisibleRect().bottom - 3)));
    } else if (id == kResortTimer) {
        // Layout follows the sorted list and ScrollTo the new places, so the order counts. Passing
        // m_offset keeps the view where the user left it.
        Sort();
        Layout();
        ScrollTo(m_offset);
        viewport()->update();
    }
}

void CRMCompetitorChart::OnMenuCommand(int command)
{
    // Command 30002 selects method 2. The boxes move at the next Sort, not here.
    if (command >= kMenuBase)
        m_sortMethod = command - kMenuBase;
}

// --- Observers -------------------------------------------------------------------------------

void CRMCompetitorChart::Update(int action, CCompetitorsSubject*, int, int)
{
    if (action < 1 || action > 3 || m_run == nullptr)
        return;
    CBaseCompetitorContainer* container = m_run->GetCompetitorContainer();
    if (container != nullptr) {
        // Action 3 reads the deleted list, 1 and 2 the changed one; AddCompetitor still tests the
        // deleted flag of each record.
        CObjectVector<CBaseCompetitor>& list = action == 3 ? container->GetDeleted() : container->GetChanged();
        for (int i = 0; i < list.GetCount(); ++i) {
            const CBaseCompetitor* competitor = list.GetAt(static_cast<unsigned>(i));
            if (action == 3)
                RemoveCompetitor(competitor);
            else
                AddCompetitor(competitor, true);
        }
    }
    Layout();
    ScrollTo(m_offset);
    viewport()->update();
}

void CRMCompetitorChart::SubjectGone(CCompetitorsSubject*)
{
    // The subject is ending, so it is not detached here, only forgotten; the view is still alive
    // and is detached.
    m_run = nullptr;
    if (m_view != nullptr)
        DetachView(m_view);
    m_view = nullptr;
    ClearBoxes();
    m_lapBarTimer.stop();
    m_resortTimer.stop();
    viewport()->update();
}

void CRMCompetitorChart::OnViewOpened(CTTView& view)
{
    // TurnBehindLeader takes the first ordered row as the leader and so relies on this sort
    // column.
    view.SetSortColumn("lgHeader_Pos", true);
    for (int i = 0; i < 5; ++i)
        m_columns[i] = view.FindColumnIndex(kColumnKeys[i]);
}

void CRMCompetitorChart::OnViewUpdate(int code, CTTView& view)
{
    if (code == CTTView::kNotifyWholeRowSet) {
        // A refill ends the old rows without listing them: no box keeps one.
        for (const auto& box : m_boxes)
            box->SetRow(nullptr);
        for (CTTViewRow* row : view.GetOrderedRows())
            if (CRMCompetitorBox* box = FindBox(row->GetId()))
                box->SetRow(row);
    }
    if (code == CTTView::kNotifyRowsAdded || code == CTTView::kNotifyRowsChanged) {
        for (CTTViewRow* row : view.GetChangedRows())
            if (CRMCompetitorBox* box = FindBox(row->GetId()))
                box->SetRow(row);
    }
    if (code >= CTTView::kNotifyWholeRowSet && code <= CTTView::kNotifyRowsChanged) {
        // Starting a running timer restarts its 100 ms, so a burst of closer changes is sorted
        // once at its end. The timer then keeps firing, which also moves competitors who stop
        // being due without a new passing.
        m_resortTimer.start();
        return;
    }
    if (code == CTTView::kNotifyRowsRemoved) {
        // The box stays without a row, since competitors leave the chart through the run's notices
        // and not through the view's.
        for (const auto& row : view.GetRemovedRows())
            if (CRMCompetitorBox* box = FindBox(row->GetId()))
                box->SetRow(nullptr);
    }
}

void CRMCompetitorChart::OnViewDeleted(CTTView& view)
{
    if (&view != m_view)
        return;
    for (const auto& box : m_boxes)
        box->SetRow(nullptr);
    // Dropped without DetachView, because the view itself is ending.
    m_view = nullptr;
}

// --- Painting, size, mouse -------------------------------------------------------------------

void CRMCompetitorChart::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    CUTF8DC target(&painter);
    const QRect clip = event->rect();
    // Locals end in reverse order, so dc goes before the target and the painter it is built on.
    CZTLMemoryDC dc(&target, clip);
    // The viewport is marked opaque, so Qt does not clear it and the gaps between the boxes are
    // filled here.
    dc.FillSolidRect(clip, GetSysColor(COLOR_BTNFACE));
    // The right and bottom of a QRect lie inside it, those of SChartRect outside, hence the + 1.
    const SChartRect clipBox{clip.left(), clip.top(), clip.right() + 1, clip.bottom() + 1};
    for (int i = m_first; i < m_end; ++i) {
        const CRMCompetitorBox& box = *m_boxes[static_cast<size_t>(i)];
        if (box.GetVisibleRect().Intersects(clipBox))
            box.Paint(dc);
    }
}

void CRMCompetitorChart::resizeEvent(QResizeEvent* event)
{
    CRMBaseChart::resizeEvent(event);
    const QSize size = viewport()->size();
    const bool widthChanged = size.width() != m_clientWidth;
    m_clientWidth = size.width();
    m_clientHeight = size.height();
    // A new width changes how many boxes fit in a row, a new height only the page. ScrollTo then
    // trims the offset and shifts the boxes that Layout has put back.
    if (widthChanged)
        Layout();
    else
        UpdateScrollBar();
    ScrollTo(m_offset);
}

void CRMCompetitorChart::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (m_dragging) {
        // The content follows the pointer: a move from y 100 to 90 at offset 50 gives 60. m_lastY
        // moves along, so each event adds only its own step.
        ScrollTo(m_lastY + m_offset - p.y());
        m_lastX = p.x();
        m_lastY = p.y();
        viewport()->update();
    } else {
        m_hovered = nullptr;
        for (const auto& box : m_boxes)
            if (box->GetVisibleRect().Contains(p.x(), p.y())) {
                m_hovered = box.get();
                break;
            }
        viewport()->setCursor(m_hovered != nullptr ? m_cursors[2] : m_cursors[0]);
    }
    UpdateTooltip();
}

void CRMCompetitorChart::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // m_hovered comes from the last mouse move. A press on a box waits for the release to become a
    // click and starts no drag.
    if (m_hovered != nullptr) {
        viewport()->setCursor(m_cursors[3]);
        return;
    }
    viewport()->setCursor(m_cursors[1]);
    m_dragging = true;
    m_lastX = event->position().toPoint().x();
    m_lastY = event->position().toPoint().y();
}

void CRMCompetitorChart::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        ShowContextMenu(event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    if (m_hovered != nullptr && !m_dragging) {
        // Qt takes ownership of a posted event, so it is made with new. The host gets it later
        // from the event loop, with the competitor id in wparam.
        if (parentWidget() != nullptr)
            QCoreApplication::postEvent(parentWidget(),
                                        new CChartMessageEvent(CChartMessageEvent::kShowCompetitorPassings,
                                                               m_hovered->GetCompetitor()->m_id, 0));
        viewport()->setCursor(m_cursors[2]);
        return;
    }
    viewport()->setCursor(m_cursors[0]);
    m_dragging = false;
}

void CRMCompetitorChart::wheelEvent(QWheelEvent* event)
{
    ScrollTo(m_offset + static_cast<int16_t>(event->angleDelta().y()));
    viewport()->update();
    // Passed on to the parent, as the default handling does; the bar must not scroll it again.
    event->ignore();
}

void CRMCompetitorChart::ShowContextMenu(const QPoint& point)
{
    CZTLMenu menu;
    const struct {
        int method;
        const char* key;
    } items[] = {{kByTrackPosition, "lgMenu_Sort_on_Track_Position"},
                 {kByResult, "lgMenu_Sort_on_Result"},
                 {kByNumber, "lgMenu_Sort_on_CarNumber"},
                 {kByExpectedTime, "lgMenu_Sort_on_ExpectedTime"}};
    for (const auto& item : items)
        menu.AppendItem(MF_STRING | (item.method == m_sortMethod ? MF_CHECKED : 0u),
                        static_cast<unsigned>(kMenuBase + item.method), TranslateKey(item.key).c_str());
    menu.OnCommand = [this](unsigned command) { OnMenuCommand(static_cast<int>(command)); };
    // exec returns once the menu has closed, so the local menu and its handler live long enough.
    menu.GetMenu()->exec(point);
}

void CRMCompetitorChart::UpdateTooltip()
{
    if (m_hovered == nullptr) {
        HideTooltip();
        return;
    }
    // The shown text stays while it is shown.
    if (m_tooltipShown)
        return;
    m_tooltipText = m_hovered->GetTooltip();
    m_tooltipShown = true;
    // After 5 s HideTooltip clears the shown flag, and the next mouse move over a box fetches a
    // fresh text.
    m_tooltipTimer.start();
    // Escaping comes before the replacements; otherwise the inserted tags would show up as text.
    QString text = "<b>" + Utf8ToQString(TranslateKey("lgLabel_Competitor_Info")).toHtmlEscaped() + "</b><br>" +
                   Utf8ToQString(m_tooltipText).toHtmlEscaped().replace("\r\n", "<br>").replace("\t", "&nbsp;");
    const SChartRect& r = m_hovered->GetVisibleRect();
    QToolTip::showText(viewport()->mapToGlobal(QPoint(r.left, r.bottom)), text, viewport(),
                       QRect(0, 0, m_clientWidth, m_clientHeight), 5000);
}

void CRMCompetitorChart::HideTooltip()
{
    // QToolTip is shared by the whole application, so the text is hidden only when this chart has
    // put one up.
    if (m_tooltipShown)
        QToolTip::hideText();
    m_tooltipShown = false;
    m_tooltipTimer.stop();
}

}  // namespace ravelo
