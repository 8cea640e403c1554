/*
 * Shows the passings of one run as a virtual list: the rows stay in the lap view, and text,
 * picture and colours are worked out when a cell is drawn. SetRun attaches to the run's lap view
 * and to a results view; notices from the first change the rows shown, those from the second
 * repaint lap times whose colour depends on best lap or place. A competitor filter puts a vector
 * of row pointers in front, and GetRow hides which source is in use. Commands commit changed
 * copies or send an event through the decoder connection; they never edit the shown rows.
 */
#include "Libraries/TimingPage/LapViewListCtrl.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unordered_set>

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include "Libraries/TimingPage/TimingManager.h"
#include "Libraries/TimingPage/TimingMenu.h"
#include "Libraries/Wizards/ExportPassingDialog.h"
#include "console/controls/ColumnWidth.h"
#include "console/controls/UITheme.h"
#include "console/controls/ZTLMenu.h"
#include "console/resources/Resources.h"
#include "console/shell/DialogLib.h"
#include "console/widgets/FlagColors.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseRun.h"
#include "framework/data/BaseTrack.h"
#include "framework/data/BaseTxTranslation.h"
#include "framework/data/CompetitorContainer.h"
#include "framework/data/ModifyCompetitor.h"
#include "framework/data/Run.h"
#include "framework/kernel/IdentifierTexts.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/Package.h"
#include "framework/kernel/Parameters.h"
#include "framework/kernel/TimeTexts.h"
#include "framework/views/DMComm.h"
#include "framework/views/RMComm.h"
#include "framework/views/TTView.h"
#include "framework/views/TTViewCell.h"
#include "framework/views/TTViewRow.h"
#include "platform/MessageBox.h"

namespace ravelo {

namespace {

// Stands for a missing run, competitor or transponder alike, so the value 0 is not taken for a
// missing id.
constexpr uint32_t kNone = 0xFFFFFFFF;
constexpr int kCaptionRoom = 24;  // the header's padding and its sort mark
// Added to a background's theme id, this gives the id of the text colour that goes with it: 0x201
// has its text colour at 0x10000201.
constexpr uint32_t kText = 0x10000000;
constexpr uint32_t kBitLowBattery = 1u << 8;
constexpr uint32_t kBitNameMark = 1u << 22;
constexpr uint32_t kBitLowHits = 1u << 24;
constexpr uint32_t kBitCriticalHits = 1u << 25;
constexpr uint32_t kBitLowStrength = 1u << 30;
constexpr uint32_t kBitCriticalStrength = 1u << 31;
constexpr uint32_t kFinishOrStop = 1u << 20;
// Times are counted in microseconds, so an hour is 3,600 times 1,000,000. Dividing a lap time by
// this gives hours.
constexpr int64_t kHourMicros = 3600000000LL;

std::string Text(const std::string& key) { return g_pLanguages != nullptr ? g_pLanguages->Translate(key) : key; }

struct SColumn {
    // Identifies the column in CellText, CellColors and the sort, whatever its position on screen.
    unsigned long key;
    const char* caption;
    const char* english;  // this list's own English caption; other lists share the key with other texts
    int format;
    int width;
};

// In the order they are defined: key 15 between 8 and 9.
constexpr SColumn kColumns[] = {
    {0, "#", "#", LVCFMT_LEFT, 50},
    {1, "lgHeader_No", "No.", LVCFMT_RIGHT, 35},
    {2, "lgHeader_Name", "Name", LVCFMT_LEFT, 100},
    {3, "lgHeader_Laps", "Laps", LVCFMT_RIGHT, 40},
    {4, "lgHeader_Lead", "Lead", LVCFMT_RIGHT, 40},
    {5, "lgHeader_Laptime", "Lap Tm", LVCFMT_RIGHT, 70},
    {6, "lgHeader_Spd", "Spd", LVCFMT_RIGHT, 50},
    {7, "lgHeader_ElapsedTm", "Elapsed Tm", LVCFMT_RIGHT, 80},
    {8, "lgHeader_Passing_Time", "Passing Tm", LVCFMT_RIGHT, 80},
    {15, "lgHeader_Backup_PassingTime", "Backup Passing Tm", LVCFMT_RIGHT, 80},
    {9, "lgHeader_Hits", "Hits", LVCFMT_RIGHT, 50},
    {10, "lgHeader_Strength", "Strength", LVCFMT_RIGHT, 50},
    {11, "lgHeader_Noise", "Noise", LVCFMT_RIGHT, 50},
    {12, "lgHeader_PhTime", "Photocell Time", LVCFMT_RIGHT, 70},
    {13, "lgHeader_Car_Transponders", "Tx", LVCFMT_RIGHT, 70},
    {14, "lgHeader_Backup_Car_Transponders", "Backup Tx", LVCFMT_RIGHT, 70},
    {16, "lgHeader_Class", "Class", LVCFMT_LEFT, 70},
    {17, "lgHeader_Deleted", "Deleted", LVCFMT_LEFT, 70},
};

// A selected language's own text of the caption key, else the list's English caption.
std::string CaptionText(const SColumn& column)
{
    // Column 0 carries a bare sign where the others have a translation key, so it must not reach
    // Text.
    if (column.key == 0 || g_pLanguages == nullptr || g_pLanguages->GetLanguageId() == CLanguages::kEnglishId)
        return column.english;
    return Text(column.caption);
}

std::string Time(int64_t time, bool compact)
{
    // A missing time becomes an empty cell instead of a formatted marker value.
    if (time == SRMLapRowFields::kNoTime)
        return std::string();
    char buffer[64];
    FormatTime(buffer, sizeof buffer, time, compact, static_cast<uint32_t>(TimeDecimals[0].load()), false);
    return buffer;
}

bool HasLapTime(const CRMLapViewRow& row)
{
    // The no-value marker: -1 in the low word, 0x7FFFFFFF in the high word.
    return row.m_lapTime != static_cast<int64_t>(0x7FFFFFFFFFFFFFFFULL) && row.m_lapTime != SRMLapRowFields::kNoTime;
}

// The context menu, the Modify command and FullModify share this test of which row kinds can be
// given to a competitor, so they stay in agreement when a kind is added.
bool Assignable(const CRMLapViewRow& row)
{
    const uint32_t kind = row.GetKind();
    return kind == 1 || kind == 2 || kind == 3 || kind == 6;
}

bool IsFlagRow(const CRMLapViewRow& row) { return row.GetKind() == CRMLapViewRow::kKindFlag; }
bool IsDeleted(const CRMLapViewRow& row) { return (row.m_flags & CRMLapViewRow::kFlagDeleted) != 0; }
bool IsInvalid(const CRMLapViewRow& row) { return (row.m_flags & CRMLapViewRow::kFlagSecondMarker) != 0; }
// Bits 16 to 18 hold one number from 0 to 7, not three separate marks: flags of 0x00040000 give 4.
uint32_t FlagType(const CRMLapViewRow& row) { return (row.m_flags >> 16) & 7u; }
// Bits 19 to 21 form a second number from 0 to 7: flags of 0x00180000 give 3.
uint32_t SpecialFlag(const CRMLapViewRow& row) { return (row.m_flags >> 19) & 7u; }
// Such a row has its own picture in RowImage, and OnBeginDrag refuses to drag it.
bool IsMovedGreen(const CRMLapViewRow& row) { return FlagType(row) == 1 && row.m_timeA != row.m_timeB; }

}  // namespace

CLapViewListCtrl::CLapViewListCtrl(QWidget* parent) : CZTLListCtrl(parent)
{
    // With owner data the list holds only a row count and asks GetDispInfo for each cell, so any
    // change in the number of shown rows has to be passed on with SetItemCount.
    SetOwnerData(true);
    SetDragEnabled(true);
    SetDropEnabled(true);
}

CLapViewListCtrl::~CLapViewListCtrl()
{
    if (m_pResults != nullptr)
        DetachView(m_pResults);
}

// Call this before SetRun, which does no more than clear the list while m_pRMComm is null. The
// pointers are kept but not deleted here.
void CLapViewListCtrl::Init(CBaseModule* module, CRMComm* rmComm, CDMComm* dmComm, CTimingManager* manager)
{
    m_pModule = module;
    m_pRMComm = rmComm;
    m_pDMComm = dmComm;
    m_pManager = manager;
    m_finishLynx = std::make_unique<CFinishLynxLink>(module);
    const QImage rows = LoadResourceImage(EResourceKind::kBitmap, kRowBitmap);
    // The strip is cut into pictures 16 pixels wide, and RowImage returns positions in it. If it
    // can't be loaded, the list works without pictures.
    if (!rows.isNull() && m_imageList.Create(rows, 16, 0xFF00FF))
        SetImageList(&m_imageList, LVSIL_SMALL);
    m_strEmptyText = Text("lgLabel_ThereAreNoItemsToView");
    SetEmptyMarkup(QString::fromStdString(m_strEmptyText));
    // The widths suit a smaller font than the console's: a column is at least as wide as its caption
    // with room for the sort mark, so that no caption is cut.
    const QFontMetrics metrics(font());
    for (const SColumn& column : kColumns) {
        const std::string caption = CaptionText(column);
        DefineColumn(column.key, caption, column.caption, std::string(), column.format,
                     CaptionFittingWidth(metrics, caption, column.width, kCaptionRoom), true);
    }
    SetExtendedStyle(GetExtendedStyle() | kExtendedStyles | LVS_EX_INFOTIP);
    if (g_pUITheme != nullptr)
        SetBkColor(g_pUITheme->GetColor(kBackground));
}

// A null run just empties the list.
void CLapViewListCtrl::SetRun(CBaseRun* run)
{
    // Has to come first: it detaches from the old views while the members still point to them.
    ClearRun();
    if (run == nullptr || m_pRMComm == nullptr)
        return;
    m_runId = run->m_id;
    CParameters parameters;
    parameters.SetUInt("UniqueID", run->m_id);
    parameters.SetUInt("SortType", 1);
    // Supplies the best lap and the place for the lap time colours. If there is no such view, the
    // list still works and only those colours are missing.
    m_pResults = m_pRMComm->GetView("lgView_Results", false, parameters, 0);
    if (m_pResults != nullptr)
        AttachView(m_pResults);
    // Key 8 is the passing time. The header mark set here and the sort of the lap view below must
    // agree; ascending order puts the newest passing last, which OnLastPage and the scrolling to
    // the end rely on.
    SetSortColumn(8, true);
    m_pLapView = m_pRMComm->GetLapView(run->m_id);
    if (m_pLapView != nullptr) {
        m_pLapView->Sort(8, true);
        AttachLapView(m_pLapView);
    }
    if (run->GetTrack() != nullptr && run->GetTrack()->GetPhotocellTimeout() != 0)
        ShowColumn(12);
}

void CLapViewListCtrl::ClearRun()
{
    SetRedraw(false);
    // The count drops to zero before the views are let go, so that no repaint in between asks for
    // their rows.
    SetItemCount(0);
    SetRedraw(true);
    if (m_pLapView != nullptr)
        DetachLapView(m_pLapView);
    m_pLapView = nullptr;
    if (m_pResults != nullptr)
        DetachView(m_pResults);
    m_pResults = nullptr;
    m_runId = kNone;
    // The filter holds competitor ids of the old run and m_best its results, so neither may carry
    // over to the next run.
    m_filter.clear();
    m_filtered.clear();
    m_best.clear();
}

// An empty vector counts as no filter: ShownCount and GetRow test m_filter for emptiness, so the
// whole run is shown.
void CLapViewListCtrl::ShowPassingsOf(const std::vector<uint32_t>& competitors)
{
    m_filter = competitors;
    RebuildFilter();
}

void CLapViewListCtrl::ShowAllPassings()
{
    m_filter.clear();
    RebuildFilter();
}

// Searches the shown rows for the key. A passing hidden by the filter is not found, and then the
// current selection stays, since it is cleared only after a match.
void CLapViewListCtrl::SelectPassing(uint32_t rowId)
{
    for (int index = 0; index < ShownCount(); ++index) {
        const CRMLapViewRow* row = GetRow(index);
        if (row == nullptr || row->m_key != rowId)
            continue;
        SelectAll(false);
        SetItemState(index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        EnsureVisible(index);
        setFocus();
        return;
    }
}

void CLapViewListCtrl::ShowContextMenuAtCursor()
{
    CZTLMenu menu;
    if (!BuildContextMenu(menu))
        return;
    if (const unsigned command = CDialogLib::PopupMenuHandler()(menu); command != 0)
        OnCommand(command);
}

void CLapViewListCtrl::NotifyRClick() { ShowContextMenuAtCursor(); }

void CLapViewListCtrl::PrintPassings() { Print(); }

// The export wizard belongs to the event wizards, which the console does not register yet.
void CLapViewListCtrl::ExportPassings()
{
    if (m_runId == kNone)
        return;
    CExportPassingDialog wizard(m_pModule, m_pRMComm, this, m_runId);
    wizard.DoModal();
}

int CLapViewListCtrl::ShownCount() const
{
    // The test is on m_filter, not on m_filtered: a filter that matches nothing must give 0 rows,
    // not the whole run.
    if (!m_filter.empty())
        return static_cast<int>(m_filtered.size());
    return m_pLapView != nullptr ? static_cast<int>(m_pLapView->GetOrderedRows().size()) : 0;
}

// Turns a list index into a row of whichever source is shown. An index may be -1 from a search or
// out of date after rows went away, so anything out of range gives null, and callers have to test
// for it.
CRMLapViewRow* CLapViewListCtrl::GetRow(int index) const
{
    if (index < 0)
        return nullptr;
    if (!m_filter.empty())
        return index < static_cast<int>(m_filtered.size()) ? m_filtered[static_cast<size_t>(index)] : nullptr;
    if (m_pLapView == nullptr || index >= static_cast<int>(m_pLapView->GetOrderedRows().size()))
        return nullptr;
    return m_pLapView->GetOrderedRows()[static_cast<size_t>(index)];
}

int CLapViewListCtrl::GetRowKey(int row) const
{
    const CRMLapViewRow* found = GetRow(row);
    return found != nullptr ? static_cast<int>(found->m_key) : -1;
}

// Flag rows pass whatever the filter holds, so a competitor's laps are still seen between the
// flags of the run.
bool CLapViewListCtrl::PassesFilter(const CRMLapViewRow& row) const
{
    return IsFlagRow(row) || std::find(m_filter.begin(), m_filter.end(), row.m_competitorId) != m_filter.end();
}

// Walks the lap view in its present order, so the filtered rows are sorted the same way. The
// result is a snapshot of pointers and has to be built again after a sort or when rows are added.
void CLapViewListCtrl::RebuildFilter()
{
    m_filtered.clear();
    if (!m_filter.empty() && m_pLapView != nullptr)
        for (CRMLapViewRow* row : m_pLapView->GetOrderedRows())
            if (PassesFilter(*row))
                m_filtered.push_back(row);
    SetItemCount(ShownCount());
    viewport()->update();
}

bool CLapViewListCtrl::OnLastPage() const
{
    // Both divisions raise the row height to at least 1, so a height of 0 can't divide by zero,
    // and a very low window still counts as one row.
    const int perPage = std::max(1, viewport()->height() / std::max(1, GetRowHeight()));
    const int top = verticalScrollBar()->value() / std::max(1, GetRowHeight());
    // Leaves one row of slack at the end. With 100 rows and 20 to a page, top row 79 gives 98 < 99
    // and counts as the last page, though row 99 is still below the edge; top row 78 gives 98 < 98
    // and does not.
    return GetItemCount() - 2 < top + perPage;
}

// --- Lap view -------------------------------------------------------------------------------

void CLapViewListCtrl::OnLapViewLoaded(CRMLapView& view)
{
    // The same test opens each lap view handler: a notice from a view this list doesn't show must
    // not change its row count.
    if (&view != m_pLapView)
        return;
    if (!m_filter.empty())
        return RebuildFilter();
    SetItemCount(ShownCount());
    EnsureVisible(ShownCount() - 1);
    viewport()->update();
}

void CLapViewListCtrl::OnRowsAdded(CRMLapView& view, const std::vector<CRMLapViewRow*>& rows)
{
    if (&view != m_pLapView)
        return;
    if (!m_filter.empty()) {
        // The new rows may land anywhere in passing order: rebuild keeps the filtered rows in it.
        if (std::any_of(rows.begin(), rows.end(), [this](const CRMLapViewRow* row) { return PassesFilter(*row); }))
            RebuildFilter();
        return;
    }
    // Asked before the count grows, because OnLastPage reads GetItemCount. Asked afterwards,
    // several new rows at once would make a list that stood at its end look scrolled up, and it
    // would stop following.
    const bool follow = OnLastPage();
    SetItemCount(ShownCount(), false);
    // The rows from the first new one on moved down (their numbers with them); those above stay.
    RedrawItems(FirstIndexOf(rows), ShownCount() - 1);
    if (follow)
        EnsureVisible(ShownCount() - 1);
}

// Gives the lowest index among the given rows. If none is found it returns the size of the ordered
// rows, which leaves the caller an empty range to redraw.
int CLapViewListCtrl::FirstIndexOf(const std::vector<CRMLapViewRow*>& rows) const
{
    // New passings mostly come last: the search runs from the end and stops once all are found.
    const std::vector<CRMLapViewRow*>& ordered = m_pLapView->GetOrderedRows();
    // The set drops duplicates, so found can reach its size and end the loop. With new rows at 97
    // and 99 of 100, the loop visits 99, 98 and 97, returns 97 and never looks at the 97 rows
    // above.
    const std::unordered_set<const CRMLapViewRow*> wanted(rows.begin(), rows.end());
    size_t found = 0;
    int first = static_cast<int>(ordered.size());
    for (size_t index = ordered.size(); index-- > 0 && found < wanted.size();)
        if (wanted.count(ordered[index]) != 0) {
            first = static_cast<int>(index);
            ++found;
        }
    return first;
}

void CLapViewListCtrl::OnRowsChanged(CRMLapView& view, const std::vector<CRMLapViewRow*>&)
{
    if (&view != m_pLapView)
        return;
    // A changed row may have gained or lost its competitor, so whether it passes the filter is
    // decided afresh.
    if (!m_filter.empty())
        return RebuildFilter();
    viewport()->update();
}

void CLapViewListCtrl::OnRowsRemoved(CRMLapView& view, const std::vector<CRMLapViewRow*>& rows)
{
    if (&view != m_pLapView)
        return;
    // m_filtered holds plain pointers into the lap view, so removed rows are taken out before the
    // repaint below can ask for them. The order of the others doesn't change, so no full rebuild
    // is needed.
    if (!m_filter.empty())
        std::erase_if(m_filtered, [&rows](const CRMLapViewRow* row) {
            return std::find(rows.begin(), rows.end(), row) != rows.end();
        });
    SetItemCount(ShownCount());
    viewport()->update();
}

void CLapViewListCtrl::OnLapViewCleared(CRMLapView& view)
{
    if (&view != m_pLapView)
        return;
    // m_filter itself stays, so rows that arrive later are still limited to the chosen
    // competitors.
    m_filtered.clear();
    SetItemCount(0);
    viewport()->update();
}

// --- Results view ---------------------------------------------------------------------------

void CLapViewListCtrl::OnViewOpened(CTTView& view)
{
    if (&view != m_pResults)
        return;
    // The positions are kept for OnViewUpdate and CellColors. A negative one means that the column
    // is absent, which both test before they ask for a cell.
    m_numberColumn = view.FindColumnIndex("lgHeader_Car_RegNumber");
    m_bestColumn = view.FindColumnIndex("lgHeader_BestTm");
    m_posColumn = view.FindColumnIndex("lgHeader_Pos");
}

void CLapViewListCtrl::OnViewUpdate(int, CTTView& view)
{
    if (&view != m_pResults)
        return;
    // Covers an update that comes before the notice that the view was opened.
    if (m_numberColumn < 0)
        OnViewOpened(view);
    // The lap times drawn in a competitor's colours are those of competitors whose best lap or
    // place changed; only their rows on screen are drawn again.
    std::unordered_set<uint32_t> changed;
    for (const CTTViewRow* row : view.GetOrderedRows()) {
        const CTTViewCell* number = m_numberColumn >= 0 ? row->GetCell(m_numberColumn) : nullptr;
        if (number == nullptr)
            continue;
        const CTTViewCell* pos = m_posColumn >= 0 ? row->GetCell(m_posColumn) : nullptr;
        const CTTViewCell* best = m_bestColumn >= 0 ? row->GetCell(m_bestColumn) : nullptr;
        const SBest entry{pos != nullptr ? pos->GetInt() : 0, best != nullptr ? best->GetInt64() : 0};
        // An existing entry is left as it is and returned, so old and new values can be compared
        // before the old ones are overwritten. A number seen for the first time counts as changed.
        // If place 3 is stored and place 2 arrives with the same best lap, the entry is replaced
        // and the row's id joins the changed ones.
        auto [it, added] = m_best.try_emplace(number->GetText(), entry);
        if (added || it->second.position != entry.position || it->second.bestLap != entry.bestLap) {
            it->second = entry;
            changed.insert(row->GetId());
        }
    }
    if (changed.empty())
        return;
    // Covers the page on screen and a little beyond it for a partly visible row, cut off at the
    // last item, so the work doesn't grow with the length of the run.
    const int first = GetTopIndex();
    const int last = std::min(first + GetCountPerPage() + 1, GetItemCount() - 1);
    for (int item = first; item <= last; ++item) {
        const CRMLapViewRow* row = GetRow(item);
        const CBaseCompetitor* competitor = row != nullptr ? CompetitorOf(*row) : nullptr;
        if (competitor != nullptr && changed.count(competitor->m_id) != 0)
            RedrawItems(item, item);
    }
}

void CLapViewListCtrl::OnViewDeleted(CTTView& view)
{
    // The view is going away by itself; forgetting the pointer keeps ClearRun and the destructor
    // from detaching from it later.
    if (&view == m_pResults)
        m_pResults = nullptr;
}

// --- Cells ----------------------------------------------------------------------------------

unsigned long CLapViewListCtrl::GetColumnParam(int index) const
{
    // Position and key are different things: in the defined order, position 9 holds key 15, the
    // backup passing time. Code that handles cells must go through this lookup.
    return static_cast<unsigned long>(GetHeaderItemParam(index));
}

const CBaseCompetitor* CLapViewListCtrl::CompetitorOf(const CRMLapViewRow& row) const
{
    // The row's own pointer comes first; the lookup by id serves rows that carry only the id. Null
    // means that no competitor is assigned or that the run doesn't know the id, so callers have to
    // expect it.
    if (row.m_competitor != nullptr)
        return row.m_competitor;
    CRun* run = m_pLapView != nullptr ? m_pLapView->GetRun() : nullptr;
    if (run == nullptr || row.m_competitorId == kNone || run->GetCompetitors() == nullptr)
        return nullptr;
    return run->GetCompetitors()->GetCompetitor(row.m_competitorId);
}

std::string CLapViewListCtrl::TransponderText(uint32_t number) const
{
    // A translation set up for the number is shown in place of the number itself.
    if (m_pRMComm != nullptr)
        if (CBaseTxTranslation* translation = m_pRMComm->GetTxTranslation(number))
            return translation->GetText();
    char buffer[32];
    FormatTransponderNumber(buffer, sizeof buffer, number);
    return buffer;
}

std::string CLapViewListCtrl::CellText(const CRMLapViewRow& row, int index, unsigned long key) const
{
    char buffer[64];
    // A flag row fills only its number, text and two times; its other cells stay blank.
    if (IsFlagRow(row)) {
        switch (key) {
        case 0:
            std::snprintf(buffer, sizeof buffer, "%ld", static_cast<long>(index) + 1);
            return buffer;
        case 2:
            return row.m_text;
        case 7:
            return Time(row.m_elapsedTime, true);
        case 8:
            return Time(row.m_passingTime, false);
        default:
            return std::string();
        }
    }
    // Hits, strength and both transponder columns are filled only for rows of this kind; other
    // rows show nothing there, rather than a 0.
    const bool timed = row.GetKind() == CRMLapViewRow::kKindTransponder;
    const CBaseCompetitor* competitor = CompetitorOf(row);
    switch (key) {
    case 0:
        std::snprintf(buffer, sizeof buffer, "%ld", static_cast<long>(index) + 1);
        return buffer;
    case 1:
        return row.GetCompetitorNumber();
    case 2:
        return row.GetDriverName();
    case 3:
        // A passing marked as pit reads "P 12" where others read "12".
        std::snprintf(buffer, sizeof buffer, "%s%d", (row.m_flags & CRMLapViewRow::kFlagPit) != 0 ? "P " : "",
                      row.m_lapCount);
        return buffer;
    case 4:
        std::snprintf(buffer, sizeof buffer, "%d", row.m_lead);
        return buffer;
    case 5:
        return HasLapTime(row) ? Time(row.m_lapTime, true) : std::string();
    case 6: {
        CBaseRun* run = m_pRMComm != nullptr && m_runId != kNone ? m_pRMComm->GetRun(m_runId) : nullptr;
        const double length = run != nullptr && run->GetTrack() != nullptr ? run->GetTrack()->GetLength() : 0.0;
        // The speed is the track length divided by the lap time in hours. A length of 4.5 and a
        // lap time of 90,000,000 give 0.025 hours and the text 180.0. A length or lap time of zero
        // leaves the cell empty, so nothing is divided by zero.
        const double hours = static_cast<double>(row.m_lapTime) / static_cast<double>(kHourMicros);
        // A row without lap time shows no speed.
        if (length <= 0.0 || hours <= 0.0 || !HasLapTime(row))
            return std::string();
        std::snprintf(buffer, sizeof buffer, "%0.1lf", length / hours);
        return buffer;
    }
    case 7:
        return Time(row.m_elapsedTime, true);
    case 8:
        return Time(row.m_passingTime, false);
    case 9:
        if (!timed)
            return std::string();
        std::snprintf(buffer, sizeof buffer, "%d", row.m_hits);
        return buffer;
    case 10:
        if (!timed)
            return std::string();
        std::snprintf(buffer, sizeof buffer, "%d", row.m_strength);
        return buffer;
    case 11:
        std::snprintf(buffer, sizeof buffer, "%d", row.m_noise);
        return buffer;
    case 12:
        return Time(row.m_photocellTime, true);
    case 13:
        return timed ? TransponderText(row.GetTransponder()) : std::string();
    case 14:
        return timed ? TransponderText(row.GetBackupTransponder()) : std::string();
    case 15:
        return Time(row.m_backupPassingTime, true);
    case 16:
        return competitor != nullptr ? competitor->GetClass() : std::string();
    case 17:
        return IsDeleted(row) ? "Yes" : "No";
    default:
        return std::string();
    }
}

int CLapViewListCtrl::RowImage(const CRMLapViewRow& row) const
{
    if (IsFlagRow(row)) {
        // Tested before the deleted mark, so a moved green keeps picture 16 even when it is
        // deleted.
        if (IsMovedGreen(row))
            return 16;
        return IsDeleted(row) ? 4 : 0;
    }
    // The tests below run from the weakest to the strongest and the last match wins, so their
    // order is the ranking. A row with the low battery mark that is also deleted ends with 4, and
    // with a marker set as well it ends with 15.
    int image = 0;
    const uint32_t kind = row.GetKind();
    if (kind == CRMLapViewRow::kKindManual)
        image = 1;
    else if (kind == 1 || kind == 2 || kind == 6)
        image = 2;
    if (row.HasNoRegistration())
        image = 14;
    if ((row.m_flags & kBitLowBattery) != 0)
        image = 5;
    // An invalid manual row keeps the picture chosen so far.
    if (IsInvalid(row) && kind != CRMLapViewRow::kKindManual)
        image = 17;
    if (IsDeleted(row))
        image = 4;
    if (row.m_marker != 0)
        image = 15;
    return image;
}

int CLapViewListCtrl::GetDispInfo(LVITEMW* item) const
{
    // Returning 0 leaves the item as the caller passed it; 1 means that at least the text was
    // filled in.
    if ((item->mask & LVIF_TEXT) == 0 || item->iItem >= ShownCount())
        return 0;
    const CRMLapViewRow* row = GetRow(item->iItem);
    if (row == nullptr)
        return 0;
    const unsigned long key = GetColumnParam(item->iSubItem);
    item->pszText = QString::fromStdString(CellText(*row, item->iItem, key));
    if (key == 0) {
        item->iImage = RowImage(*row);
    } else if (key == 13 && row->GetKind() == CRMLapViewRow::kKindTransponder) {
        // The transponder cell gets a picture of its own. Masking with 3 keeps the index within
        // these entries: kind 0 gives picture 12, kind 3 gives picture 9.
        static constexpr int kQualityImage[4] = {12, 11, 10, 9};
        item->mask |= LVIF_IMAGE;
        item->iImage = kQualityImage[row->GetTransponderKind() & 3];
    }
    return 1;
}

// The run is fetched by id on each call, and a missing run reads as a mark that is not set. Code
// that negates the result has to allow for that.
bool CLapViewListCtrl::RunFlag(uint32_t flag) const
{
    CBaseRun* run = m_pRMComm != nullptr && m_runId != kNone ? m_pRMComm->GetRun(m_runId) : nullptr;
    return run != nullptr && (run->m_flags & flag) != 0;
}

// Lays down the colours of the whole row first and then lets the column replace them. Without a
// theme, an unselected cell keeps the colours the caller passed in.
void CLapViewListCtrl::CellColors(const CRMLapViewRow& row, bool selected, unsigned long key, COLORREF& background,
                                  COLORREF& text) const
{
    if (selected) {
        text = 0xFFFFFF;
        background = 0xFF9933;
        return;
    }
    if (g_pUITheme == nullptr)
        return;
    CBaseRun* run = m_pRMComm != nullptr && m_runId != kNone ? m_pRMComm->GetRun(m_runId) : nullptr;
    // In a race the rows of even lead laps take a second shade, so that each lead lap stands out
    // as a band: leads 4, 5 and 6 come out banded, plain and banded.
    const bool banded = run != nullptr && run->m_type == CBaseRun::kTypeRace && row.m_lead % 2 == 0;
    auto pair = [&](uint32_t id) {
        background = g_pUITheme->GetColor(id);
        text = g_pUITheme->GetColor(kText + id);
    };
    // A deleted row has one look in all its columns, so this returns before the flag and column
    // colours can replace it.
    if (IsDeleted(row))
        return pair(banded ? 0x206 : 0x202);
    const uint32_t type = FlagType(row);
    const uint32_t special = SpecialFlag(row);
    // A special value of 3 counts whatever the flag type is, while type 2 counts only as long as
    // the run doesn't have the 0x10 mark.
    const bool caution = type == 4 || type == 3 || special == 3 || (type == 2 && !RunFlag(0x10));
    pair(caution ? (banded ? 0x207 : 0x203) : (banded ? 0x205 : 0x201));
    // Each cell of a flag row is treated like the number column, so the flag colours fill the
    // entire row.
    if (IsFlagRow(row))
        key = 0;
    const uint32_t kind = row.GetKind();
    switch (key) {
    case 0:
        GetFlagColors(static_cast<int>(type), static_cast<int>(special), background, text);
        break;
    case 1:
        if ((row.m_flags & kBitLowBattery) != 0)
            pair(0x305);
        break;
    case 2:
        // The first match wins: a manual passing without registration is coloured as manual.
        if (kind == CRMLapViewRow::kKindManual)
            pair(banded ? 0x30B : 0x303);
        else if (row.HasNoRegistration())
            pair(banded ? 0x30A : 0x302);
        else if ((row.m_flags & kBitNameMark) != 0)
            pair(0x20B);
        break;
    case 3:
    case 4:
        if ((row.m_flags & CRMLapViewRow::kFlagPit) != 0)
            pair(0x107);
        break;
    case 5: {
        // Invalid laps and laps below the competitor's own minimum share one pair of colours, and
        // returning keeps them from being painted as a best lap. A minimum of 0 means that there
        // is none.
        if (IsInvalid(row))
            return pair(banded ? 0x208 : 0x204);
        const CBaseCompetitor* competitor = CompetitorOf(row);
        if (!HasLapTime(row) || competitor == nullptr)
            break;
        if (competitor->m_minimumLapTime > 0 && row.m_lapTime < competitor->m_minimumLapTime)
            return pair(banded ? 0x208 : 0x204);
        const CTTViewRow* result = m_pResults != nullptr ? m_pResults->FindRow(competitor->m_id) : nullptr;
        const CTTViewCell* best = result != nullptr && m_bestColumn >= 0 ? result->GetCell(m_bestColumn) : nullptr;
        // Both times are whole numbers, so an exact comparison is reliable. A lap equal to its
        // competitor's best gets 0x209, or 0x20A if that competitor is in place 1. OnViewUpdate
        // repaints these rows when either value changes.
        if (best != nullptr && best->GetInt64() == row.m_lapTime) {
            const CTTViewCell* pos = m_posColumn >= 0 ? result->GetCell(m_posColumn) : nullptr;
            pair(pos != nullptr && pos->GetInt() == 1 ? 0x20A : 0x209);
        }
        break;
    }
    case 9:
        if (kind != CRMLapViewRow::kKindTransponder)
            break;
        if ((row.m_flags & kBitCriticalHits) != 0) {
            text = g_pUITheme->GetColor(kText + 0x307);
            background = g_pUITheme->GetColor(0x306);
        } else if ((row.m_flags & kBitLowHits) != 0) {
            text = g_pUITheme->GetColor(kText + 0x306);
            background = g_pUITheme->GetColor(0x307);
        }
        break;
    case 10:
        // The critical mark is tested first, so a row that carries both marks shows as critical.
        if ((row.m_flags & kBitCriticalStrength) != 0)
            pair(0x309);
        else if ((row.m_flags & kBitLowStrength) != 0)
            pair(0x308);
        break;
    case 13:
        // Colours the numbers for which TransponderText shows a translation instead of the number.
        if (kind == CRMLapViewRow::kKindTransponder && m_pRMComm != nullptr &&
            m_pRMComm->GetTxTranslation(row.GetTransponder()) != nullptr)
            pair(banded ? 0x30C : 0x304);
        break;
    default:
        break;
    }
}

int CLapViewListCtrl::OnCustomDrawSubItem(NMLVCUSTOMDRAW* draw) const
{
    const int index = static_cast<int>(draw->dwItemSpec);
    const CRMLapViewRow* row = GetRow(index);
    if (row == nullptr)
        return 0;
    CellColors(*row, GetItemState(index, LVIS_SELECTED) != 0, GetColumnParam(draw->iSubItem), draw->clrTextBk,
               draw->clrText);
    return 1;
}

void CLapViewListCtrl::paintEvent(QPaintEvent* event)
{
    // PaintRows is a method of its own so that its painter is gone before m_painted runs, as Qt
    // allows one active painter on a widget at a time. Its early returns don't skip the callback
    // either.
    PaintRows(event);
    if (m_painted)
        m_painted();
}

void CLapViewListCtrl::PaintRows(QPaintEvent* event)
{
    CZTLListCtrl::paintEvent(event);
    CBaseRun* run = m_pRMComm != nullptr && m_runId != kNone ? m_pRMComm->GetRun(m_runId) : nullptr;
    if (run == nullptr || run->m_type != CBaseRun::kTypeRace || ShownCount() < 2)
        return;
    // A line where the lead lap changes, along the top of the lower row.
    QPainter painter(viewport());
    painter.setPen(ToQColor(kSeparatorColor));
    const int height = std::max(1, GetRowHeight());
    const int first = verticalScrollBar()->value() / height;
    const int last = std::min(ShownCount() - 1, first + viewport()->height() / height + 1);
    // Starts one below the top row, because each step compares a row with the one above it. Leads
    // of 5, 5 and 6 give one line, along the top of the third row.
    for (int index = first + 1; index <= last; ++index) {
        const CRMLapViewRow* above = GetRow(index - 1);
        const CRMLapViewRow* below = GetRow(index);
        if (above == nullptr || below == nullptr || above->m_lead == below->m_lead)
            continue;
        const int y = GetItemRect(index).top();
        painter.drawLine(20, y, viewport()->width(), y);
    }
}

void CLapViewListCtrl::ApplySort()
{
    // Only a stopped run sorts by the operator's column; a live run stays in passing order.
    if (m_pLapView == nullptr || !RunFlag(CBaseRun::kFlagHasResults) || RunFlag(CBaseRun::kFlagActive))
        return;
    bool ascending = true;
    const int column = GetSortColumn(&ascending);
    m_pLapView->Sort(column, ascending);
    // The lap view sorts its own rows; the filtered pointers would keep the old order without
    // this.
    if (!m_filter.empty())
        RebuildFilter();
    viewport()->update();
}

// --- Menu and commands ----------------------------------------------------------------------

CRMLapViewRow* CLapViewListCtrl::FirstSelected() const { return GetRow(GetNextSelectedItem(-1)); }

// The pointers belong to the lap view and are for use at once. Code that waits for an answer keeps
// the key and looks the row up again, as Unassign does.
std::vector<CRMLapViewRow*> CLapViewListCtrl::SelectedRows() const
{
    std::vector<CRMLapViewRow*> rows;
    for (int item = GetNextSelectedItem(-1); item >= 0; item = GetNextSelectedItem(item))
        if (CRMLapViewRow* row = GetRow(item))
            rows.push_back(row);
    return rows;
}

bool CLapViewListCtrl::BuildContextMenu(CZTLMenu& menu)
{
    // The commands of the switch entries are positions in this table, so it has to be emptied with
    // each new menu.
    m_switchTable.clear();
    const int selected = GetSelectedCount();
    if (selected == 0)
        return false;
    // For several rows both directions are offered, since their marks may differ.
    if (selected > 1) {
        AppendTimingMenuItem(menu, MF_STRING, kDelete, Text("lgMenu_Delete_Passings"), 5);
        AppendTimingMenuItem(menu, MF_STRING, kUndelete, Text("lgMenu_Undelete_Passings"), 19);
        AppendTimingMenuSeparator(menu);
        AppendTimingMenuItem(menu, MF_STRING, kInvalidate, Text("lgMenu_Invalidate_Passing"), 15);
        AppendTimingMenuItem(menu, MF_STRING, kValidate, Text("lgMenu_Validate_Passing"), 18);
        return true;
    }
    const CRMLapViewRow* row = FirstSelected();
    if (row == nullptr)
        return false;
    if (IsDeleted(*row))
        AppendTimingMenuItem(menu, MF_STRING, kUndelete, Text("lgMenu_Undelete_Passing"), 19);
    else
        AppendTimingMenuItem(menu, MF_STRING, kDelete, Text("lgMenu_Delete_Passing"), 5);
    if (!IsFlagRow(*row)) {
        if (IsInvalid(*row))
            AppendTimingMenuItem(menu, MF_STRING, kValidate, Text("lgMenu_Validate_Passing"), 18);
        else
            AppendTimingMenuItem(menu, MF_STRING, kInvalidate, Text("lgMenu_Invalidate_Passing"), 15);
    }
    if (RunFlag(CBaseRun::kFlagActive)) {
        AppendTimingMenuSeparator(menu);
        AppendTimingMenuItem(menu, MF_STRING, kInsertManual, Text("lgMenu_Insert_Manual"), 11);
    }
    const CBaseCompetitor* competitor = CompetitorOf(*row);
    // Both conditions matter: the id may be set while the run no longer knows the competitor, and
    // then the entries that need one must stay grey.
    const bool hasCompetitor = row->m_competitorId != kNone && competitor != nullptr;
    if (Assignable(*row)) {
        // Assign and Unassign are both listed, and the one that doesn't apply is grey.
        AppendTimingMenuItem(menu, hasCompetitor ? MF_GRAYED : MF_STRING, kAssign, Text("lgMenu_Assign_Passing"), 17);
        AppendTimingMenuItem(menu, hasCompetitor ? MF_STRING : MF_GRAYED, kUnassign, Text("lgMenu_Unassign_Passing"),
                             16);
    }
    AppendTimingMenuSeparator(menu);
    const unsigned registered = hasCompetitor && !competitor->GetRegistration().empty() ? MF_STRING : MF_GRAYED;
    char modify[256];
    std::snprintf(modify, sizeof modify, Text("lgMenu_Modify").c_str(), row->GetDriverName().c_str());
    AppendTimingMenuItem(menu, registered, kModify, modify, 1);
    AppendTimingMenuItem(menu, registered, kMakeUnrelated, Text("lgMenu_Make_Unrelated"), 6);
    CRun* run = m_pLapView != nullptr ? m_pLapView->GetRun() : nullptr;
    CCompetitorContainer* competitors = run != nullptr ? run->GetCompetitors() : nullptr;
    if (hasCompetitor && competitors != nullptr && competitors->GetCount() > 1) {
        std::vector<CBaseCompetitor*> others;
        // The selected row's own competitor and hidden ones are left out.
        for (CBaseCompetitor* other = competitors->GetFirst(); other != nullptr; other = competitors->GetNext())
            if (other->m_id != competitor->m_id && !other->IsHidden())
                others.push_back(other);
        // Sorts by the value of the number, so that 9 comes before 12, which a comparison of texts
        // would turn round. A number that doesn't start with a digit counts as 0 and comes first,
        // and equal values keep the container's order.
        std::stable_sort(others.begin(), others.end(), [](const CBaseCompetitor* a, const CBaseCompetitor* b) {
            return std::atoi(a->GetNumber().c_str()) < std::atoi(b->GetNumber().c_str());
        });
        CZTLMenu* popup = menu.AppendPopup(Text("lgMenu_Switch_Transponder_With").c_str(),
                                           TimingMenuPictures().isNull() ? nullptr : &TimingMenuPictures(), 4);
        for (const CBaseCompetitor* other : others) {
            // Competitors beyond the reserved range are left out, so that their commands can't run
            // into others.
            if (kFirstSwitch + m_switchTable.size() > kLastSwitch)
                break;
            std::string entry = other->GetNumber() + " " + other->GetDriverDisplayName(255);
            if (!other->m_transponders.empty())
                entry += "\t[" + TransponderText(other->m_transponders.front()) + "]";
            // The command is the place in m_switchTable: the third entry gets kFirstSwitch + 2,
            // and OnCommand reads m_switchTable[2]. The append here and the push_back below must
            // stay in step.
            popup->AppendItem(MF_STRING, kFirstSwitch + static_cast<unsigned>(m_switchTable.size()), entry.c_str());
            m_switchTable.push_back(other->m_id);
        }
    }
    AppendTimingMenuSeparator(menu);
    AppendTimingMenuItem(menu, hasCompetitor ? MF_STRING : MF_GRAYED, kShowPassingsOf, Text("lgMenu_Show_All_Passings"),
                         13);
    AppendTimingMenuSeparator(menu);
    AppendTimingMenuItem(menu, hasCompetitor ? MF_STRING : MF_GRAYED, kPassingInfo, Text("lgMenu_Show_Passing_Info"),
                         14);
    if (!IsFlagRow(*row)) {
        AppendTimingMenuSeparator(menu);
        AppendTimingMenuItem(menu, MF_STRING, kPassingPhoto, Text("lgMenu_Show_Passing_Photo"), 7);
        if (row->m_marker != 0)
            AppendTimingMenuItem(menu, MF_STRING, kClearCorrection, Text("lgMenu_Clear_Time_Correction"));
        AppendTimingMenuSeparator(menu);
        // The entry stays grey until a host is set in the parameters.
        const bool alKamel = m_pRMComm != nullptr && !m_pRMComm->GetParameter(kAlKamelHostKey).empty();
        AppendTimingMenuItem(menu, alKamel ? MF_STRING : MF_GRAYED, kAlKamelPhoto,
                             Text("lgMenu_Show_Al_Kamel_Passing_Photo"), 24);
        AppendTimingMenuSeparator(menu);
        AppendTimingMenuItem(menu, MF_STRING, kFinishLynxPhoto, Text("lgobsMenu_Show_FinishLynx_Photo"), 24);
    }
    return true;
}

void CLapViewListCtrl::OnCommand(unsigned command)
{
    // Null when nothing is selected. The cases test for it themselves, because the keyboard
    // reaches this method without the menu and its check of the selection.
    CRMLapViewRow* row = FirstSelected();
    switch (command) {
    case kDelete:
    case kUndelete:
    case kInvalidate:
    case kValidate:
        return ChangeMarks(command);
    case kAssign:
        if (row != nullptr && row->GetKind() != 0 && !IsFlagRow(*row) && row->m_competitorId == kNone &&
            m_pManager != nullptr)
            m_pManager->AssignPassing(row);
        SelectAll(false);
        return;
    case kUnassign:
        return Unassign();
    case kModify:
        if (row == nullptr || IsFlagRow(*row))
            return;
        // A passing without a competitor has nobody to edit, so Modify becomes an assignment.
        if (Assignable(*row) && row->m_competitorId == kNone) {
            if (m_pManager != nullptr)
                m_pManager->AssignPassing(row);
        } else if (m_pManager != nullptr) {
            m_pManager->EditCompetitor(CompetitorOf(*row), true);
        }
        SelectAll(false);
        return;
    case kSelectAll:
        SelectAll(true);
        return;
    case kShowPassingsOf:
        if (row == nullptr || IsFlagRow(*row) || row->m_competitorId == kNone)
            return;
        // Stored before the parent is called, so that its handler can already read whose passings
        // are wanted.
        m_rememberedCompetitor = row->m_competitorId;
        if (OnParentCommand)
            OnParentCommand(kShowPassingsOfParent);
        return;
    case kMakeUnrelated:
        return MakeUnrelated();
    case kClearCorrection:
        return ClearCorrection();
    case kInsertManual:
        // A live run that was never timed takes no manual passing.
        if (row == nullptr || m_pManager == nullptr ||
            (RunFlag(CBaseRun::kFlagActive) && !RunFlag(CBaseRun::kFlagHasResults)))
            return;
        // The new passing is placed one millisecond, 1000 microseconds, after the selected one, so
        // that it sorts behind it.
        m_pManager->OnInput(121, row->m_passingTime + 1000);
        return;
    case kPassingInfo:
        if (row != nullptr && m_pManager != nullptr)
            m_pManager->ShowPassingDetails(row, true);
        return;
    case kPassingPhoto:
        if (row != nullptr && m_pManager != nullptr)
            m_pManager->ShowPassing(row);
        return;
    case kAlKamelPhoto:
        if (row != nullptr)
            ShowAlKamelPhoto(*row);
        return;
    case kFinishLynxPhoto:
        if (row != nullptr)
            ShowFinishLynxPhoto(*row);
        return;
    default:
        // The first test has to come before the subtraction, which is unsigned and would wrap
        // round for a smaller command. A command past the end of the table does nothing.
        if (command >= kFirstSwitch && command - kFirstSwitch < m_switchTable.size())
            SwitchWith(m_switchTable[command - kFirstSwitch]);
        return;
    }
}

// A true result also means that m_pDMComm is set. SendManualEvent relies on this and uses the
// pointer without a test, so callers must ask here first.
bool CLapViewListCtrl::IsApplianceRule() const { return m_pDMComm != nullptr && m_pDMComm->AllowsApplianceChanges(); }

void CLapViewListCtrl::SendManualEvent(const CRMLapViewRow& row, int64_t time, uint32_t transponder, bool deleted,
                                       bool invalid)
{
    // The time is shifted by the time zone bias before it is sent. The mask keeps the low 29 bits
    // of the transponder: 0xE0000005 is sent as 5. The call carries both marks at once, so the
    // caller has to pass the one that doesn't change as well.
    m_pDMComm->UpdateManualEvent(time + GetTimeZoneBiasMicros(), row.GetBackupTransponder(), transponder & 0x1FFFFFFF,
                                 deleted ? 1 : 0, invalid ? 1 : 0,
                                 (row.m_flags & CRMLapViewRow::kFlagPit) != 0 ? 1 : 0);
}

void CLapViewListCtrl::ChangeMarks(unsigned command)
{
    if (m_pRMComm == nullptr)
        return;
    // Two questions decide the command: which mark is meant, and whether it is set or cleared.
    // kUndelete gives true and false, kInvalidate gives false and true.
    const bool marksDeleted = command == kDelete || command == kUndelete;
    const bool on = command == kDelete || command == kInvalidate;
    bool changed = false;
    for (CRMLapViewRow* row : SelectedRows()) {
        // A flag row can be deleted and restored, but not invalidated.
        if (!marksDeleted && IsFlagRow(*row))
            continue;
        // A manual passing with a backup transponder goes out as an event, provided the decoder
        // connection allows it. This path needs no commit and leaves changed alone; the mark that
        // isn't meant is sent with its present value.
        if (row->IsManual() && row->GetBackupTransponder() != 0 && IsApplianceRule()) {
            SendManualEvent(*row, row->m_passingTime, row->GetTransponder(), marksDeleted ? on : IsDeleted(*row),
                            marksDeleted ? IsInvalid(*row) : on);
            continue;
        }
        CRMModifyLapViewRow* copy = m_pRMComm->ModifyLapViewRow(m_runId, *row);
        if (copy == nullptr)
            continue;
        if (marksDeleted) {
            copy->SetDeleted(on);
        } else {
            copy->SetSecondMarker(on);
            copy->SetMarker6(true);
        }
        changed = true;
    }
    // One commit covers all the copies changed above. If each row went out as an event or gave no
    // copy, there is nothing to commit.
    if (changed)
        m_pRMComm->Commit(0, 0);
    SelectAll(false);
}

void CLapViewListCtrl::Unassign()
{
    CRMLapViewRow* row = FirstSelected();
    if (row == nullptr || IsFlagRow(*row) || row->GetKind() == 0 || row->m_competitorId == kNone ||
        m_pRMComm == nullptr)
        return;
    // The server resends the lap list while the question is open: the row is looked up again.
    const uint32_t runId = m_runId;
    // The key outlives the question box, while the row pointer may not.
    const uint32_t key = row->m_key;
    if (platform::ShowMessageBox(this, Text("lgMsgGeneral_Unassign_the_selected_passing"),
                                 Text("lgTitle_Confirm_Passing_Unassign"), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    const CRMLapView* view = m_pRMComm->FindLapView(runId);
    // If the list has moved to another run meanwhile, or the row has gone, the answer is dropped.
    row = view != nullptr && runId == m_runId ? view->FindRow(key) : nullptr;
    if (row == nullptr)
        return;
    if (row->IsManual() && row->GetBackupTransponder() != 0 && IsApplianceRule()) {
        SendManualEvent(*row, row->m_passingTime, 0, IsDeleted(*row), IsInvalid(*row));
    } else if (CRMModifyLapViewRow* copy = m_pRMComm->ModifyLapViewRow(m_runId, *row)) {
        // No transponder is written in two ways: the event above carries 0, the copy carries
        // kNone.
        copy->m_transponder = kNone;
        m_pRMComm->Commit(0, 0);
    }
    SelectAll(false);
}

void CLapViewListCtrl::MakeUnrelated()
{
    CRMLapViewRow* row = FirstSelected();
    if (row == nullptr || IsFlagRow(*row) || row->m_competitorId == kNone || m_pRMComm == nullptr)
        return;
    // Copies: the server resends the lap list while the question is open.
    const uint32_t runId = m_runId;
    const uint32_t competitorId = row->m_competitorId;
    const uint32_t transponder = row->GetTransponder();
    if (platform::ShowMessageBox(this, Text("lgMsgGeneral_Make_Unrelated"), Text("lgTitle_Confirm_Make_Unrelated"),
                                 MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // Applies to the run that was shown when the question was asked, even if the list has moved to
    // another one since.
    if (CModifyCompetitor* competitor = m_pRMComm->ModifyCompetitor(runId, competitorId)) {
        competitor->RemoveTransponder(transponder);
        m_pRMComm->Commit(0, 0);
    }
}

void CLapViewListCtrl::ClearCorrection()
{
    if (m_pRMComm == nullptr)
        return;
    bool changed = false;
    for (CRMLapViewRow* row : SelectedRows()) {
        // Rows without a correction are passed over, so a selection that has none leads to no
        // commit.
        if (row->m_marker == 0)
            continue;
        if (CRMModifyLapViewRow* copy = m_pRMComm->ModifyLapViewRow(m_runId, *row)) {
            copy->m_marker = 0;
            changed = true;
        }
    }
    if (changed)
        m_pRMComm->Commit(0, 0);
}

namespace {

void CopyCompetitorData(const CBaseCompetitor& from, CBaseCompetitor& to)
{
    to.m_number = from.m_number;
    to.m_class = from.m_class;
    to.m_registration = from.m_registration;
    // Makes room so that each index in the loop below exists in the target; a longer target keeps
    // its size.
    if (to.m_additional.size() < from.m_additional.size())
        to.m_additional.resize(from.m_additional.size());
    for (size_t k = 0; k < from.m_additional.size(); ++k)
        to.m_additional[k] = from.m_additional[k];
    to.m_firstName = from.m_firstName;
    to.m_lastName = from.m_lastName;
    to.m_points = from.m_points + from.m_correctionPoints;
    to.m_driverRegistration = from.m_driverRegistration;
}

}  // namespace

// Exchanges the persons rather than the transponders: both entries keep their id and transponders
// and swap number, class, names and registration. Each person thus ends up with the other's
// transponder.
void CLapViewListCtrl::SwitchWith(uint32_t otherId)
{
    CRMLapViewRow* row = FirstSelected();
    CRun* run = m_pLapView != nullptr ? m_pLapView->GetRun() : nullptr;
    if (row == nullptr || run == nullptr || run->GetCompetitors() == nullptr || m_pRMComm == nullptr)
        return;
    const CBaseCompetitor* a = run->GetCompetitors()->GetCompetitor(row->m_competitorId);
    const CBaseCompetitor* b = run->GetCompetitors()->GetCompetitor(otherId);
    if (a == nullptr || b == nullptr || a == b)
        return;
    // Both originals are read before either copy changes.
    const CBaseCompetitor aData = *a;
    const CBaseCompetitor bData = *b;
    CModifyCompetitor* aCopy = m_pRMComm->ModifyCompetitor(m_runId, a->m_id);
    CModifyCompetitor* bCopy = m_pRMComm->ModifyCompetitor(m_runId, b->m_id);
    // With only one copy at hand the same person would stand in both entries, so nothing is
    // written unless both exist.
    if (aCopy == nullptr || bCopy == nullptr)
        return;
    CopyCompetitorData(bData, *aCopy);
    CopyCompetitorData(aData, *bCopy);
    m_pRMComm->Commit(0, 0);
}

void CLapViewListCtrl::ShowAlKamelPhoto(const CRMLapViewRow& row)
{
    if (m_pRMComm == nullptr)
        return;
    // The last argument is how far the shown passing time lies from m_timeB, 0 when they are
    // equal.
    const std::string url = BuildAlKamelUrl(GetAlKamelUrlTemplate(), m_pRMComm->GetParameter(kAlKamelHostKey),
                                            row.m_timeB, row.m_flags, row.m_passingTime - row.m_timeB);
    OpenAlKamelUrl(url, m_pModule);
}

void CLapViewListCtrl::ShowFinishLynxPhoto(const CRMLapViewRow& row)
{
    if (m_pRMComm == nullptr || m_finishLynx == nullptr)
        return;
    // Host and port are read from the parameters for each photo, so a changed setting applies from
    // the next one on.
    m_finishLynx->Send(row.m_passingTime, m_pRMComm->GetParameter(kFinishLynxHostKey),
                       FinishLynxPort(m_pRMComm->GetParameter(kFinishLynxPortKey)));
}

// Answers both the Enter key and a double click, and picks the dialog that suits the row: flag,
// assignment, competitor or unrelated transponder.
void CLapViewListCtrl::FullModify()
{
    const int index = GetNextSelectedItem(-1);
    CRMLapViewRow* row = GetRow(index);
    if (row == nullptr || m_pManager == nullptr)
        return;
    if (IsFlagRow(*row)) {
        m_pManager->ShowFlagDialog(row);
        setFocus();
        return;
    }
    // Tested before the competitor is looked up, so an assignable row goes to the assignment even
    // if it already has a competitor. The Modify command differs here: it assigns only when there
    // is none.
    if (Assignable(*row)) {
        m_pManager->AssignPassing(row);
        return;
    }
    const CBaseCompetitor* competitor = CompetitorOf(*row);
    // Only a competitor with a registration can be edited; otherwise the row is handled by its
    // transponder alone.
    if (competitor != nullptr && !competitor->GetRegistration().empty())
        m_pManager->EditCompetitor(competitor, true);
    else
        m_pManager->ShowUnrelatedTransponder(row->GetTransponder());
}

void CLapViewListCtrl::keyPressEvent(QKeyEvent* event)
{
    const bool ctrl = (event->modifiers() & Qt::ControlModifier) != 0;
    // The keys handled here return without the base class, so its own handling of them doesn't run
    // as well.
    if (event->key() == Qt::Key_A && ctrl)
        return OnCommand(kSelectAll);
    if (event->key() == Qt::Key_Delete)
        return OnCommand(kDelete);
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return FullModify();
    CZTLListCtrl::keyPressEvent(event);
}

void CLapViewListCtrl::mouseDoubleClickEvent(QMouseEvent*) { FullModify(); }

void CLapViewListCtrl::OnLButtonUp(const QPoint& point)
{
    // Read before the base class handles the release, which may end the drag. Otherwise letting go
    // after a drag would look like a plain click and open the details.
    const bool wasDragging = IsDragging();
    CZTLListCtrl::OnLButtonUp(point);
    if (wasDragging || GetSelectedCount() > 1 || m_pManager == nullptr)
        return;
    if (CRMLapViewRow* row = GetRow(HitTest(point)))
        m_pManager->ShowPassingDetails(row, false);
}

// --- Dragging -------------------------------------------------------------------------------

int CLapViewListCtrl::OnBeginDrag(int item)
{
    const CRMLapViewRow* row = GetRow(item);
    // Returning 0 refuses the drag. Only manual passings and flags can be given another time, a
    // green that was already moved stays put, and nothing is dragged while the list is filtered.
    if (!m_filter.empty() || row == nullptr || (!row->IsManual() && !IsFlagRow(*row)) ||
        (IsFlagRow(*row) && IsMovedGreen(*row)))
        return 0;
    m_dragRow = item;
    return CZTLListCtrl::OnBeginDrag(item);
}

void CLapViewListCtrl::CreateDragImage()
{
    const CRMLapViewRow* row = GetRow(m_dragRow);
    unsigned bitmap = 14521;
    if (row != nullptr && IsFlagRow(*row)) {
        static constexpr unsigned kBySpecial[4] = {0, 14519, 14518, 14529};
        static constexpr unsigned kByType[5] = {14530, 14519, 14532, 14532, 14528};
        const uint32_t special = SpecialFlag(*row);
        // A special value from 1 to 3 decides the picture; otherwise the type does, with
        // everything above 4 treated as 4 to stay inside the table. Special 2 gives 14518; special
        // 0 with type 6 gives 14528.
        bitmap = special >= 1 && special <= 3 ? kBySpecial[special] : kByType[std::min(FlagType(*row), 4u)];
    }
    const QImage picture = LoadResourceImage(EResourceKind::kBitmap, bitmap);
    if (picture.isNull())
        return CZTLListCtrl::CreateDragImage();
    m_pDragImage = std::make_unique<CImageList>();
    // A picture that can't be turned into an image list is dropped, so that no half-made one is
    // left for the drag.
    if (!m_pDragImage->Create(picture.scaled(24, 24), 24, 0xFF00FF))
        m_pDragImage.reset();
}

void CLapViewListCtrl::OnDrop(QWidget* source)
{
    // Read before the base class runs, since its handling of the drop may clear the highlight.
    const int target = GetDropHighlight();
    CZTLListCtrl::OnDrop(source);
    if (source == this && target >= 0 && m_dragRow >= 0)
        DropRow(m_dragRow, target);
    // Reset after each drop, so that a later drop from another widget can't move a row dragged
    // earlier.
    m_dragRow = -1;
}

int64_t CLapViewListCtrl::DropTime(int64_t time, int64_t target)
{
    // The row lands one millisecond on the far side of the target, seen from where it came. A
    // passing at 5,000,000 dropped on 3,000,000 gets 2,999,000 and comes before it; one at
    // 1,000,000 gets 3,001,000 and comes after it. Equal times go before.
    return time >= target ? target - 1000 : target + 1000;
}

void CLapViewListCtrl::DropRow(int dragged, int target)
{
    CRMLapViewRow* row = GetRow(dragged);
    CRMLapViewRow* onto = GetRow(target);
    if (row == nullptr || onto == nullptr || row == onto || m_pRMComm == nullptr || ShownCount() == 0)
        return;
    // Only the time changes here; the rows are not reordered, as the place of a row follows from
    // its passing time.
    const int64_t time = DropTime(row->m_passingTime, onto->m_passingTime);
    if (row->IsManual() && row->GetBackupTransponder() != 0 && IsApplianceRule()) {
        SendManualEvent(*row, time, onto->GetTransponder(), IsDeleted(*row), IsInvalid(*row));
    } else if (CRMModifyLapViewRow* copy = m_pRMComm->ModifyLapViewRow(m_runId, *row)) {
        copy->m_passingTime = time;
        m_pRMComm->Commit(0, 0);
    }
    SelectAll(false);
    // In passing order the target index is where the dropped row will stand. Dragged from 6 onto
    // 3, it goes before row 3 and becomes row 3; dragged from 3 onto 6, it goes behind row 6 and,
    // with its old place gone, becomes row 6.
    SetItemState(target, LVIS_SELECTED, LVIS_SELECTED);
}

}  // namespace ravelo
