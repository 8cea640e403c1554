/*
 * Builds an editable line-up for one run and lap, either from a results view or from the crossings
 * in the lap view. Both Start calls empty the list first and then wait: the results way goes on
 * when its view reports an update, the track way when a 50 ms timer fires. Either way the entries
 * end up sorted and are announced through Built, and track positions are then worked out from the
 * present order, which the lap view's notifications keep up to date. Drawing reads the entries
 * through CellText and CellBackground, and dragging or the menu reorders that same vector.
 */
#include "Libraries/TimingPage/LineupListCtrl.h"

#include <algorithm>

#include <QContextMenuEvent>
#include <QFontMetrics>

#include "console/controls/ColumnWidth.h"
#include "console/controls/ZTLMenu.h"
#include "console/resources/Resources.h"
#include "console/shell/DialogLib.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseCompetitorContainer.h"
#include "framework/data/BaseRun.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/Parameters.h"
#include "framework/views/RMComm.h"
#include "framework/views/RMLapViewRow.h"
#include "framework/views/TTView.h"
#include "framework/views/TTViewCell.h"
#include "framework/views/TTViewRow.h"

namespace ravelo {

namespace {

// Held by m_runId while no run is chosen; competitor lookups and the lap view attachment then do
// nothing.
constexpr uint32_t kNoRun = 0xFFFFFFFF;
// Stored as an entry's laps when the results view has no laps column or the row has no such cell.
constexpr uint16_t kNoLaps = 0xFFFF;
// A COLORREF keeps red in its lowest byte, so 0x27B154 is red 0x54, green 0xB1, blue 0x27: a
// green. By the same reading kOffPlace is a red.
constexpr COLORREF kOnPlace = 0x27B154;
constexpr COLORREF kOffPlace = 0x3232DE;
constexpr COLORREF kLeadLap = 0xFFFFFF;
constexpr COLORREF kLapped = 0xC0C0C0;
// Values of GetFlagColour whose crossings are left out when an order is built from the whole lap
// view.
constexpr uint32_t kNotCountingYellow = 3;
constexpr uint32_t kRed = 4;

// Without a language table the key itself is shown.
std::string Text(const std::string& key) { return g_pLanguages != nullptr ? g_pLanguages->Translate(key) : key; }

// The key names the column's content and is what CellText and CellBackground switch on. It stays
// the same when the operator moves columns; the width is only a minimum.
struct SColumn {
    unsigned long key;
    const char* caption;
    int width;
};
constexpr SColumn kColumns[] = {{0, "lgHeader_Lineup", 40},        {1, "lgHeader_No", 50},   {2, "lgHeader_Name", 120},
                                {3, "lgHeader_CurrentLineup", 40}, {4, "lgHeader_Laps", 50}, {5, "lgHeader_Diff", 50}};

// Decides who may stand in the line-up: an unknown competitor or one with a status above 1 is left
// out.
bool Takes(const CBaseCompetitor* c) { return c != nullptr && c->m_status <= 1; }

}  // namespace

CLineupListCtrl::CLineupListCtrl(QWidget* parent) : CZTLListCtrl(parent)
{
    // Single shot, so that one start leads to at most one build.
    m_trackOrderTimer.setSingleShot(true);
    m_trackOrderTimer.setInterval(50);
    m_presentOrderTimer.setSingleShot(true);
    m_presentOrderTimer.setInterval(50);
    QObject::connect(&m_trackOrderTimer, &QTimer::timeout, this, [this] { OnTrackOrderTimer(); });
    // In the results way the lap view is attached only here, after the entries have been built.
    QObject::connect(&m_presentOrderTimer, &QTimer::timeout, this, [this] {
        AttachRunLapView();
        BuildPresentOrder();
    });
    // Virtual: the entries are served, not copied.
    SetOwnerData(true);
    SetDragEnabled(true);
    SetDropEnabled(true);
}

CLineupListCtrl::~CLineupListCtrl()
{
    // Both pointers are set to null when their view goes first, so only views that still exist are
    // detached.
    if (m_pResultsView != nullptr)
        DetachView(m_pResultsView);
    if (m_pLapView != nullptr)
        DetachLapView(m_pLapView);
}

void CLineupListCtrl::Init(CRMComm* comm)
{
    m_pRMComm = comm;
    // A column is at least as wide as its caption.
    const QFontMetrics metrics(font());
    for (const SColumn& column : kColumns) {
        const std::string caption = Text(column.caption);
        DefineColumn(column.key, caption, column.caption, std::string(), 0,
                     CaptionFittingWidth(metrics, caption, column.width), true);
    }
    // The operator's order and widths of "LineupList", else every column.
    LoadColumnSettings(kListName);
    SetEmptyMarkup(QString::fromStdString(Text("lgLabel_ThereAreNoItemsToView")));
    const QImage pictures = LoadResourceImage(EResourceKind::kBitmap, kBitmap);
    // If the bitmap cannot be loaded the list works without pictures.
    if (!pictures.isNull() && m_images.Create(pictures, 16, 0xFF00FF))
        SetImageList(&m_images, LVSIL_SMALL);
}

void CLineupListCtrl::Reset()
{
    // The timers stop first, so that a build still pending for the earlier run cannot fill the
    // emptied list. The comm pointer and the columns stay, which lets a Start call follow without
    // another Init.
    m_trackOrderTimer.stop();
    m_presentOrderTimer.stop();
    if (m_pResultsView != nullptr)
        DetachView(m_pResultsView);
    if (m_pLapView != nullptr)
        DetachLapView(m_pLapView);
    m_pResultsView = nullptr;
    m_pLapView = nullptr;
    m_runId = kNoRun;
    m_entries.clear();
    m_presentOrder.clear();
    m_dragged = -1;
    m_bBuilt = false;
    m_bTrackPositions = false;
    SetItemCount(0);
    viewport()->update();
}

void CLineupListCtrl::Status(const std::string& key, bool blink)
{
    if (m_onStatus)
        m_onStatus(key, blink);
}

void CLineupListCtrl::StartRaceResult(CBaseRun* run, int lap)
{
    Status("lgLabel_Creating_Lineup_on_RaceResult", true);
    Reset();
    if (run == nullptr || m_pRMComm == nullptr)
        return;
    CParameters parameters;
    parameters.SetUInt("UniqueID", run->m_id);
    parameters.SetInt("LeadLap", lap);
    // The run id must be in place before the view reports, because BuildFromResults looks every
    // row's competitor up by it. Reset has just cleared it, so it cannot be set any earlier.
    m_lap = lap;
    m_runId = run->m_id;
    m_bTrackPositions = true;
    // The pointer is stored before attaching, since the view callbacks ignore any view other than
    // m_pResultsView.
    m_pResultsView = m_pRMComm->GetView("lgView_ResultsOfLap", true, parameters, 0);
    AttachView(m_pResultsView);
}

void CLineupListCtrl::StartTrackOrder(CBaseRun* run, int lap)
{
    Status("lgLabel_Creating_Lineup_on_TrackOrder", true);
    Reset();
    if (run == nullptr || m_pRMComm == nullptr)
        return;
    // Only the request is noted here; OnTrackOrderTimer does the work.
    m_bTrackPositions = true;
    m_runId = run->m_id;
    m_lap = lap;
    m_trackOrderTimer.start();
}

void CLineupListCtrl::OnTrackOrderTimer()
{
    // The step can also be called directly; stopping the timer keeps a pending one from building a
    // second time.
    m_trackOrderTimer.stop();
    // The lap view comes first because BuildOrderAtLap reads its rows. The present order comes
    // last because AssignTrackPositions takes the first sorted entry as the leader.
    AttachRunLapView();
    BuildOrderAtLap();
    SortEntries();
    Built();
    if (m_bTrackPositions)
        BuildPresentOrder();
}

void CLineupListCtrl::AttachRunLapView()
{
    // Both ways of building may ask for the lap view. It is attached once and kept until Reset or
    // SubjectGone clears the pointer.
    if (m_pLapView != nullptr || m_pRMComm == nullptr || m_runId == kNoRun)
        return;
    m_pLapView = m_pRMComm->GetLapView(m_runId, 0);
    AttachLapView(m_pLapView);
}

const CBaseCompetitor* CLineupListCtrl::RunCompetitor(uint32_t id) const
{
    return m_pRMComm != nullptr && m_runId != kNoRun ? m_pRMComm->GetCompetitor(m_runId, id) : nullptr;
}

// Leaves out deleted rows, flag rows and rows whose competitor is hidden or no longer found. The
// flag colour is not looked at here; the callers test it themselves.
bool CLineupListCtrl::Counts(const CRMLapViewRow& row) const
{
    if ((row.m_flags & CRMLapViewRow::kFlagDeleted) != 0 || row.GetKind() == CRMLapViewRow::kKindFlag)
        return false;
    const CBaseCompetitor* c = RunCompetitor(row.m_competitorId);
    return c != nullptr && !c->IsHidden();
}

void CLineupListCtrl::Follow(std::vector<uint32_t>& order, uint32_t competitorId)
{
    // Erasing first keeps each id in the order once: with 5, 7, 9 a new crossing of 5 gives 7, 9,
    // 5.
    std::erase(order, competitorId);
    order.push_back(competitorId);
}

void CLineupListCtrl::OnViewOpened(CTTView& view)
{
    if (&view != m_pResultsView)
        return;
    // Looked up once per opening; BuildFromResults treats a negative index as a column that is not
    // there.
    m_lapsColumn = view.FindColumnIndex("lgHeader_Laps");
    m_positionColumn = view.FindColumnIndex("lgHeader_Pos");
    // The first row taken must be the leader's, because its laps become the reference for all the
    // others.
    view.SetSortColumn("lgHeader_Pos", true);
    m_bBuilt = false;
}

void CLineupListCtrl::OnViewDeleted(CTTView& view)
{
    // Forgetting the view here keeps Reset and the destructor from detaching one that is gone.
    if (&view == m_pResultsView)
        m_pResultsView = nullptr;
}

void CLineupListCtrl::OnViewUpdate(int, CTTView& view)
{
    if (&view != m_pResultsView)
        return;
    // After the first build an update only repaints. Building again would clear the entries and
    // with them the operator's moves.
    if (m_bBuilt) {
        viewport()->update();
        return;
    }
    BuildFromResults(view);
    Built();
    if (m_bTrackPositions)
        m_presentOrderTimer.start();
}

void CLineupListCtrl::BuildFromResults(CTTView& view)
{
    m_entries.clear();
    for (const CTTViewRow* row : view.GetOrderedRows()) {
        const CBaseCompetitor* c = RunCompetitor(row->GetId());
        if (!Takes(c))
            continue;
        auto entry = std::make_unique<lineup_info>();
        entry->m_competitorId = row->GetId();
        const CTTViewCell* laps = m_lapsColumn >= 0 ? row->GetCell(m_lapsColumn) : nullptr;
        const CTTViewCell* position = m_positionColumn >= 0 ? row->GetCell(m_positionColumn) : nullptr;
        entry->m_laps = laps != nullptr ? static_cast<uint16_t>(laps->GetInt()) : kNoLaps;
        // The first entry refers to its own laps and later ones copy that value. With a leader at
        // 20 laps, a competitor at 19 keeps 20 as reference and shows -1.
        entry->m_referenceLaps = m_entries.empty() ? entry->m_laps : m_entries.front()->m_referenceLaps;
        entry->m_lineupPosition = position != nullptr ? position->GetInt() : -1;
        m_entries.push_back(std::move(entry));
    }
    SortEntries();
}

void CLineupListCtrl::SortEntries()
{
    // The sort is stable, so entries with equal positions keep the order they were added in, such
    // as those left at -1 for want of a position cell.
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](const auto& a, const auto& b) { return a->m_lineupPosition < b->m_lineupPosition; });
}

void CLineupListCtrl::Built()
{
    // A virtual list asks for as many rows as it was told, so the count must follow each build.
    // Moving entries leaves it unchanged.
    SetItemCount(static_cast<int>(m_entries.size()));
    Status("lgLabel_Change_Lineup", false);
    m_bBuilt = true;
    viewport()->update();
}

// Takes the last counting crossing of each competitor up to the lap and numbers them: first those
// made in that lead lap, then the rest.
void CLineupListCtrl::BuildOrderAtLap()
{
    m_entries.clear();
    if (m_pLapView == nullptr)
        return;
    // Each competitor's last crossing up to the lap, in time order: copies, used right here.
    struct SCrossing {
        uint32_t competitorId;
        uint16_t lead;
        uint16_t laps;
    };
    std::vector<SCrossing> orderAtLap;
    for (const CRMLapViewRow* row : m_pLapView->GetOrderedRows()) {
        const uint32_t flag = row->GetFlagColour();
        if (row->m_lead > m_lap || !Counts(*row) || flag == kNotCountingYellow || flag == kRed)
            continue;
        // A later crossing replaces the earlier one and goes to the end, so the vector stays
        // ordered by last crossing.
        std::erase_if(orderAtLap, [row](const SCrossing& held) { return held.competitorId == row->m_competitorId; });
        orderAtLap.push_back({row->m_competitorId, row->m_lead, row->m_lapCount});
    }
    int position = 0;
    const auto add = [&](const SCrossing& crossing) {
        // The position is counted before the competitor is tested, so one who is left out still
        // uses up a place: if the second of three is refused, the others get 1 and 3.
        ++position;
        if (!Takes(RunCompetitor(crossing.competitorId)))
            return;
        auto entry = std::make_unique<lineup_info>();
        entry->m_competitorId = crossing.competitorId;
        entry->m_referenceLaps = crossing.lead;
        entry->m_laps = crossing.laps;
        entry->m_lineupPosition = position;
        m_entries.push_back(std::move(entry));
    };
    // Two passes put competitors who crossed in the wanted lead lap ahead of those last seen in an
    // earlier one. For lap 10, crossings A (lead 9), B (10), C (10) give B 1, C 2, A 3.
    for (const SCrossing& crossing : orderAtLap)
        if (crossing.lead == m_lap)
            add(crossing);
    for (const SCrossing& crossing : orderAtLap)
        if (crossing.lead != m_lap)
            add(crossing);
}

// Reads the whole lap view again without a lap limit, so the order reflects the newest crossings
// and not those of the line-up's lap.
void CLineupListCtrl::BuildPresentOrder()
{
    m_presentOrder.clear();
    if (m_pLapView != nullptr)
        for (const CRMLapViewRow* row : m_pLapView->GetOrderedRows())
            if (Counts(*row) && row->GetFlagColour() != kNotCountingYellow && row->GetFlagColour() != kRed)
                Follow(m_presentOrder, row->m_competitorId);
    AssignTrackPositions();
}

void CLineupListCtrl::OnLapViewLoaded(CRMLapView& view)
{
    // Before the first build there are no entries to number, and the build brings its own present
    // order.
    if (&view == m_pLapView && m_bTrackPositions && m_bBuilt)
        BuildPresentOrder();
}

void CLineupListCtrl::OnRowsRemoved(CRMLapView& view, const std::vector<CRMLapViewRow*>&)
{
    // The removed rows are out of the view's order already.
    if (&view == m_pLapView && m_bTrackPositions && m_bBuilt)
        BuildPresentOrder();
}

void CLineupListCtrl::OnLapViewCleared(CRMLapView& view)
{
    // The entries keep the track positions last given until the leader appears in the order again.
    if (&view == m_pLapView)
        m_presentOrder.clear();
}

void CLineupListCtrl::SubjectGone(CRMLapView* view)
{
    if (view != m_pLapView)
        return;
    // The view is going away, so it must not be detached later.
    m_pLapView = nullptr;
    m_presentOrder.clear();
}

void CLineupListCtrl::OnRowsAdded(CRMLapView&, const std::vector<CRMLapViewRow*>& rows)
{
    if (!m_bTrackPositions)
        return;
    for (const CRMLapViewRow* row : rows)
        if (Counts(*row) && row->GetFlagColour() != kNotCountingYellow) {
            // New crossings are added to the order at hand, in the sequence received, without
            // reading the whole view again.
            Follow(m_presentOrder, row->m_competitorId);
            AssignTrackPositions();
        }
}

// Numbers the entries round the track from the leader. With the order 4, 7, 2, 9 and leader 2 the
// positions are 2: 1, 9: 2, 4: 3, 7: 4.
void CLineupListCtrl::AssignTrackPositions()
{
    if (m_entries.empty())
        return;
    // The leader is whoever stands first now, so after a drag to the top the next numbering starts
    // from that competitor.
    const uint32_t leader = m_entries.front()->m_competitorId;
    const auto at = std::find(m_presentOrder.begin(), m_presentOrder.end(), leader);
    // Without a crossing of the leader there is no starting point, and the earlier positions stay.
    if (at == m_presentOrder.end())
        return;
    int next = 0;
    const auto give = [&](uint32_t competitorId) {
        for (auto& entry : m_entries)
            if (entry->m_competitorId == competitorId) {
                // The number rises only for an id found among the entries, so competitors outside
                // the line-up leave no gaps.
                entry->m_trackPosition = ++next;
                return;
            }
    };
    std::for_each(at, m_presentOrder.end(), give);
    std::for_each(m_presentOrder.begin(), at, give);
    viewport()->update();
}

std::string CLineupListCtrl::CellText(int item, int column) const
{
    if (item < 0 || item >= static_cast<int>(m_entries.size()))
        return std::string();
    const lineup_info& e = *m_entries[static_cast<size_t>(item)];
    // A competitor deleted meanwhile shows no number or name.
    const CBaseCompetitor* competitor = column == 1 || column == 2 ? RunCompetitor(e.m_competitorId) : nullptr;
    switch (column) {
    case 0:
        // The row number comes from the index, so it is right again straight after a move.
        return std::to_string(item + 1);
    case 1:
        return competitor != nullptr ? competitor->m_number : std::string();
    case 2:
        return competitor != nullptr ? competitor->GetDriverDisplayName(255) : std::string();
    case 3:
        return e.m_trackPosition == 0 ? std::string("--") : std::to_string(e.m_trackPosition);
    case 4:
        return std::to_string(e.m_laps);
    case 5:
        // Signed, so 18 laps against a reference of 20 shows -2.
        return std::to_string(static_cast<int>(e.m_laps) - static_cast<int>(e.m_referenceLaps));
    default:
        return std::string();
    }
}

int CLineupListCtrl::GetDispInfo(LVITEMW* item) const
{
    if (item->iItem < 0 || item->iItem >= static_cast<int>(m_entries.size()))
        return 0;
    // The shown column index is turned into the column's key, as the operator may have changed the
    // order.
    const unsigned long column = GetColumnParam(item->iSubItem);
    item->pszText = QString::fromStdString(CellText(item->iItem, static_cast<int>(column)));
    if (column == 3) {
        const lineup_info& e = *m_entries[static_cast<size_t>(item->iItem)];
        item->mask |= LVIF_IMAGE;
        // Picture 1 is for a track position smaller than the line-up position, 0 for a larger one
        // and 2 for equal ones: track 2 against line-up 5 gives 1.
        item->iImage = e.m_trackPosition < e.m_lineupPosition ? 1 : e.m_trackPosition > e.m_lineupPosition ? 0 : 2;
    }
    return 1;
}

COLORREF CLineupListCtrl::CellBackground(int item, int column) const
{
    // The item must be a valid index; OnCustomDrawSubItem checks this before calling.
    const lineup_info& e = *m_entries[static_cast<size_t>(item)];
    // Number and name show whether the row matches the track: index 2, the third row, is green at
    // track position 3 and red at any other. With no track position they take the lap colour like
    // the other cells.
    if ((column == 1 || column == 2) && e.m_trackPosition != 0)
        return item + 1 == e.m_trackPosition ? kOnPlace : kOffPlace;
    return e.m_laps == e.m_referenceLaps ? kLeadLap : kLapped;
}

int CLineupListCtrl::OnCustomDrawSubItem(NMLVCUSTOMDRAW* draw) const
{
    const int item = static_cast<int>(draw->dwItemSpec);
    if (item < 0 || item >= static_cast<int>(m_entries.size()))
        return CZTLListCtrl::OnCustomDrawSubItem(draw);
    draw->clrTextBk = CellBackground(item, static_cast<int>(GetColumnParam(draw->iSubItem)));
    draw->clrText = 0;
    return 0;
}

int CLineupListCtrl::OnBeginDrag(int item)
{
    if (item < 0 || item >= static_cast<int>(m_entries.size()))
        return 0;
    // Remembered for OnDrop, which needs the index the drag began at.
    m_dragged = item;
    m_strDragText = CellText(item, 1) + " " + CellText(item, 2);
    SetItemState(item, 0, LVIS_SELECTED);
    return CZTLListCtrl::OnBeginDrag(item);
}

void CLineupListCtrl::OnDrop(QWidget* source)
{
    const int target = GetDropHighlight();
    // Only a drag that began in this list and ends on a row moves an entry. The index is forgotten
    // afterwards in every case, so it cannot serve a later drop.
    if (source == this && target >= 0 && m_dragged >= 0)
        MoveEntry(m_dragged, target);
    m_dragged = -1;
    CZTLListCtrl::OnDrop(source);
}

void CLineupListCtrl::MoveEntry(int from, int to)
{
    const int count = static_cast<int>(m_entries.size());
    if (from < 0 || from >= count || to < 0 || to >= count || from == to)
        return;
    std::unique_ptr<lineup_info> moved = std::move(m_entries[static_cast<size_t>(from)]);
    // The target counts in the list after the removal: with A B C D, moving 0 to 2 gives B C A D,
    // and 3 to 1 gives A D B C. The last index remains valid, as it is then the end of the
    // shortened vector.
    m_entries.erase(m_entries.begin() + from);
    moved->m_lineupPosition = to + 1;
    m_entries.insert(m_entries.begin() + to, std::move(moved));
    viewport()->update();
}

void CLineupListCtrl::SetToBack()
{
    const int selected = GetNextSelectedItem(-1);
    if (selected < 0 || selected >= static_cast<int>(m_entries.size()))
        return;
    // The entry is moved out before its slot is erased; erasing first would destroy it.
    std::unique_ptr<lineup_info> moved = std::move(m_entries[static_cast<size_t>(selected)]);
    m_entries.erase(m_entries.begin() + selected);
    m_entries.push_back(std::move(moved));
    viewport()->update();
}

void CLineupListCtrl::contextMenuEvent(QContextMenuEvent*)
{
    // The command works on one entry, so no menu opens for an empty or multiple selection.
    if (GetSelectedCount() != 1)
        return;
    CZTLMenu menu;
    menu.AppendItem(0, kSetToBack, Text("lgMenu_Set_to_Back").c_str());
    if (CDialogLib::PopupMenuHandler()(menu) == kSetToBack)
        SetToBack();
}

}  // namespace ravelo
