/*
 * Shows the rows of a merge as a live table in one of three forms, for practice, race or points.
 * Build attaches to the merge and to the data store's merges, adds the columns and makes the rows.
 * Later reports go through UpdateRows, which adds and removes view rows, has OrderRows sort and
 * refill them all, and collects in m_changes what clients must be told. View rows find their merge
 * row by id through the view each time. The source list is copied when the columns are made, and a
 * different list in the merge leads to a new layout through FollowSources.
 */
#include "server/views/MergeResultsView.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>

#include "framework/data/BaseDataCommInterface.h"
#include "framework/data/BaseMerge.h"
#include "framework/data/BaseMergeCell.h"
#include "framework/data/BaseMergeRow.h"
#include "framework/data/BaseRun.h"
#include "framework/data/DataLanguageTexts.h"
#include "framework/data/Merge.h"
#include "framework/kernel/TimeTexts.h"
#include "framework/views/TTViewCell.h"
#include "server/results/ResultRow.h"
#include "server/views/ColumnTable.h"

namespace ravelo {

namespace {

// Goes both to AddFieldColumns and to GetFieldCount, so that the field columns and the field cells
// cover the same set.
constexpr unsigned kCompetitorFields = 3;
constexpr uint8_t kDecimals = CBaseViewRow::kDefaultDecimals;
constexpr int64_t kNoTime = CBaseMergeCell::kNoTime;

// clang-format off
constexpr SColumn kGeneralPractice[] = {
    {"lgHeader_Pos",        kCellDWord,   45, 1, true},
    {"lgHeader_PosInClass", kCellDWord,   45, 1, false},
    {"lgHeader_Appeared",   kCellInteger, 65, 1, false},
};
constexpr SColumn kGeneral[] = {
    {"lgHeader_Pos",        kCellDWord,   45, 1, true},
    {"lgHeader_PosInClass", kCellDWord,   40, 1, false},
    {"lgHeader_Appeared",   kCellInteger, 65, 1, false},
};
constexpr SColumn kCompetitorLead[] = {
    {"lgHeader_No",         kCellString, 40,  1, true},
    {"lgHeader_First_Name", kCellString, 60,  0, false},
    {"lgHeader_Last_Name",  kCellString, 100, 0, false},
    {"lgHeader_Name",       kCellString, 130, 0, true},
    {"lgHeader_Class",      kCellString, 80,  0, true},
};
// Apart from the lead columns because the points column goes between them, with a header that
// depends on the form.
constexpr SColumn kCompetitorMiddle[] = {
    {"lgHeader_Comment", kCellString, 100, 0, false},
    {"lgHeader_Marker",  kCellDWord,  30,  1, false},
};
// Apart from the middle columns because the additional field columns go in between, and their
// number is known only at run time.
constexpr SColumn kCompetitorTail[] = {
    {"lgHeader_Car_RegNumber",    kCellString,      60, 0, false},
    {"lgHeader_Car_Transponders", kCellTransponder, 60, 1, false},
};
constexpr SColumn kPracticeResults[] = {
    {"lgHeader_OverallBestTime",    kCellZTLTime, 100, 1, true},
    {"lgHeader_InSession",          kCellString,  100, 0, true},
    {"lgHeader_Diff",               kCellZTLDiff, 55,  1, true},
    {"lgHeader_Gap",                kCellZTLDiff, 55,  1, true},
    {"lgHeader_2ndOverallBestTime", kCellZTLTime, 100, 1, false},
    {"lgHeader_2ndInSession",       kCellString,  100, 0, false},
};
constexpr SColumn kRaceResults[] = {
    {"lgHeader_Laps",      kCellInteger, 65,  1, true},
    {"lgHeader_TotalTm",   kCellZTLTime, 95,  1, true},
    {"lgHeader_InSession", kCellString,  100, 0, false},
    {"lgHeader_Diff",      kCellZTLDiff, 65,  1, true},
    {"lgHeader_Gap",       kCellZTLDiff, 65,  1, true},
};
// Difference and gap are texts here, unlike in the other two forms, because they hold points and
// not times.
constexpr SColumn kPointsResults[] = {
    {"lgHeader_TotalPoints",     kCellString,  65,  1, true},
    {"lgHeader_Diff",            kCellString,  55,  1, true},
    {"lgHeader_Gap",             kCellString,  55,  1, true},
    {"lgHeader_Laps",            kCellInteger, 65,  1, false},
    {"lgHeader_TotalTm",         kCellZTLTime, 95,  1, false},
    {"lgHeader_OverallBestTime", kCellZTLTime, 100, 1, true},
};
// clang-format on

// A source column's time text: compact, default decimals.
std::string TimeText(int64_t time)
{
    char text[CBaseViewRow::kNumberTextSize] = {};
    FormatTime(text, sizeof text, time, true, 1, false);
    return text;
}

// The source name of the row's first cell that matches, or the fallback.
template <class F>
std::string FirstSourceName(CBaseDataCommInterface& data, const CBaseMergeRow& row, F matches, const char* fallback)
{
    // A copy of the list walks without moving the row's own cursor.
    CObjectVector<CBaseMergeCell> cells = row.GetCells();
    // The first match in cell order wins: if two sources share the value, the one whose cell comes
    // first is named.
    for (const CBaseMergeCell* cell = cells.GetFirst(); cell != nullptr; cell = cells.GetNext())
        if (matches(*cell))
            return CMergeResultsViewRow::GetSourceName(data, cell->m_runId);
    return fallback;
}

}  // namespace

// --- Rows ------------------------------------------------------------------------------

CBaseMergeRow* CMergeResultsViewRow::GetMergeRow() const
{
    // Null when the merge is gone or no longer has the row. RemoveOrphans uses this to find the
    // view rows to drop.
    CMerge* merge = m_view.GetMerge();
    return merge != nullptr ? merge->FindRow(GetId()) : nullptr;
}

const std::vector<uint32_t>& CMergeResultsViewRow::Sources() const { return m_view.GetSourceIds(); }

// Returns one place per source of the view, in column order, with null where the competitor has no
// cell. Sources 1, 2, 3 and cells for 3 and 1 give cell 1, null, cell 3. The callers write a cell
// for null too, which keeps later cells under their columns.
std::vector<const CBaseMergeCell*> CMergeResultsViewRow::SourceCells(const CBaseMergeRow& row) const
{
    const std::vector<uint32_t>& sources = Sources();
    std::vector<const CBaseMergeCell*> found(sources.size(), nullptr);
    // A copy of the list walks without moving the row's own cursor.
    CObjectVector<CBaseMergeCell> cells = row.GetCells();
    // The inner loop goes on after a match, so a source listed twice gets the cell in both places;
    // of two cells for one source the first is kept.
    for (const CBaseMergeCell* cell = cells.GetFirst(); cell != nullptr; cell = cells.GetNext())
        for (size_t i = 0; i < sources.size(); ++i)
            if (found[i] == nullptr && sources[i] == cell->m_runId)
                found[i] = cell;
    return found;
}

std::string CMergeResultsViewRow::GetSourceName(CBaseDataCommInterface& data, uint32_t sourceId)
{
    // Only the merge bit is tested; any other id is looked up as a run. A source that is not found
    // gives an empty name.
    if ((sourceId & CBaseMerge::kMergeIdBit) != 0) {
        const CBaseMerge* merge = data.GetMerge(sourceId);
        return merge != nullptr ? merge->GetName() : std::string();
    }
    const CBaseRun* run = data.GetRun(sourceId);
    return run != nullptr ? run->GetName() : std::string();
}

// Writes the general cells, then the competitor cells, then those of the form, in the order in
// which the columns were added. The class position and class mode must be set before, as OrderRows
// does.
void CMergeResultsViewRow::FillCells(CBaseDataCommInterface& data)
{
    Clear();
    CBaseMergeRow* row = GetMergeRow();
    // Leaves the row without cells when its merge row is gone.
    if (row == nullptr)
        return;
    SetPosition(row->m_position);
    SetValue(row->m_rowByte);
    // In class mode the first column shows the place in the class: an overall 7th who is 2nd in
    // class shows 2 and 2, otherwise 7 and 2.
    const uint32_t position = m_classMode ? static_cast<uint32_t>(m_classPosition) : row->m_position;
    // A status label takes the place of the number as the cell's text, while the cell's value
    // stays the position.
    std::string label = CResultRow::GetStatusLabel(row->m_status, 1);
    if (label.empty())
        label = std::to_string(static_cast<int32_t>(position));
    WriteDWordCell(position, 0, label.c_str());
    WriteDWordCell(static_cast<uint32_t>(m_classPosition), 0);
    WriteIntegerCell(row->GetCellCount(), 0);
    WriteMergeCompetitorCells(data, *row);
    FillOwnCells(data, *row);
}

// Must keep to the column order of AddMergeCompetitorColumns: lead, points, middle, additional
// fields, tail.
void CMergeResultsViewRow::WriteMergeCompetitorCells(CBaseDataCommInterface& data, const CBaseMergeRow& row)
{
    WriteStringCell(row.m_number, 0);
    WriteStringCell(row.m_firstName, 0);
    WriteStringCell(row.m_lastName, 0);
    WriteStringCell(row.GetDriverDisplayName(255), 0);
    WriteStringCell(row.m_class, 0);
    // The correction is added before formatting: 25 points with a correction of -3 are shown as
    // 22.
    WriteStringCell(FormatPoints(row.m_points + row.m_correctionPoints), 0);
    WriteStringCell(row.m_comment, 0);
    WriteDWordCell(CResultRow::GetStatusMarker(row.m_status), 0);
    const int fields = data.GetFieldCount(kCompetitorFields);
    for (int i = 0; i < fields; ++i)
        WriteStringCell(row.GetAdditionalField(i), 0);
    WriteStringCell(row.m_registration, 0);
    WriteTransponderListCell(data, row);
}

void CPracticeMergeRow::FillOwnCells(CBaseDataCommInterface& data, CBaseMergeRow& row)
{
    // The merge row must have its total cell by now; all three forms read it straight away.
    const CBaseMergeCell& total = *row.GetTotal();
    WriteTimeCell(total.m_bestLapTime, 0, kDecimals);
    // No reference to the source is read here: the session is found by comparing best times, and
    // "-" is shown if no cell has the same one.
    WriteStringCell(
        FirstSourceName(
            data, row, [&](const CBaseMergeCell& c) { return c.m_bestLapTime == total.m_bestLapTime; }, "-"),
        0);
    WriteDiffCell(row.m_gapToLeader, 0, kDecimals);
    WriteDiffCell(row.m_gapToPrevious, 0, kDecimals);
    WriteTimeCell(total.m_secondBestLapTime, 0, kDecimals);
    // The second best overall may be one source's best or another's second. With laps of 60.1 and
    // 60.5 in one source and a best of 60.3 in the other, a second of 60.3 is found as the other's
    // best; were that best 60.9, the second of 60.5 would be found as the first source's second.
    const int64_t second = total.m_secondBestLapTime;
    WriteStringCell(
        FirstSourceName(
            data, row,
            [&](const CBaseMergeCell& c) { return c.m_bestLapTime == second || c.m_secondBestLapTime == second; }, ""),
        0);
    // All best times come before all second bests, because the columns are added as two runs over
    // the sources.
    const std::vector<const CBaseMergeCell*> cells = SourceCells(row);
    for (const CBaseMergeCell* cell : cells)
        WriteStringCell(cell != nullptr ? TimeText(cell->m_bestLapTime) : std::string(), 0);
    for (const CBaseMergeCell* cell : cells)
        WriteStringCell(cell != nullptr ? TimeText(cell->m_secondBestLapTime) : std::string(), 0);
}

void CRaceMergeRow::FillOwnCells(CBaseDataCommInterface& data, CBaseMergeRow& row)
{
    const CBaseMergeCell& total = *row.GetTotal();
    WriteIntegerCell(total.m_laps, 0);
    WriteTimeCell(total.m_totalTime, 0, kDecimals);
    // Only the lap count is compared, not the time: if two sources both have the total's number of
    // laps, the first cell's source is named.
    WriteStringCell(FirstSourceName(
                        data, row, [&](const CBaseMergeCell& c) { return c.m_laps == total.m_laps; }, "-"),
                    0);
    WriteDiffCell(row.m_gapToLeader, 0, kDecimals);
    WriteDiffCell(row.m_gapToPrevious, 0, kDecimals);
    // With status 4 or 5 each source text is "-", even where the source has a cell. The total
    // times written after the texts don't look at this.
    const bool out = row.m_status == 4 || row.m_status == 5;
    const std::vector<const CBaseMergeCell*> cells = SourceCells(row);
    for (const CBaseMergeCell* cell : cells) {
        if (cell == nullptr || out) {
            WriteStringCell("-", 0);
            continue;
        }
        // Laps and time share one text, such as 12 laps followed by the time in brackets; snprintf
        // cuts a text that is too long for the buffer.
        char text[2 * CBaseViewRow::kNumberTextSize];
        std::snprintf(text, sizeof text, "%d  [%s]", cell->m_laps, TimeText(cell->m_totalTime).c_str());
        WriteStringCell(text, 0);
    }
    // The same times again as real time cells; a source without a cell gets kNoTime, so the number
    // of cells stays the same for each row.
    for (const CBaseMergeCell* cell : cells)
        WriteTimeCell(cell != nullptr ? cell->m_totalTime : kNoTime, 0, kDecimals);
}

void CPointsMergeRow::FillOwnCells(CBaseDataCommInterface&, CBaseMergeRow& row)
{
    const CBaseMergeCell& total = *row.GetTotal();
    WriteStringCell(FormatPoints(total.m_points), 0);
    // Both gaps have to be known: if one is kNoGap, both cells show "-".
    const bool gaps = row.m_gapToLeader != CBaseMergeRow::kNoGap && row.m_gapToPrevious != CBaseMergeRow::kNoGap;
    // In this form the gap fields count points, so they are formatted as points and not written as
    // time differences.
    WriteStringCell(gaps ? FormatPoints(static_cast<double>(row.m_gapToLeader)) : std::string("-"), 0);
    WriteStringCell(gaps ? FormatPoints(static_cast<double>(row.m_gapToPrevious)) : std::string("-"), 0);
    WriteIntegerCell(total.m_laps, 0);
    WriteTimeCell(total.m_totalTime, 0, kDecimals);
    WriteTimeCell(total.m_bestLapTime, 0, kDecimals);
    const std::vector<const CBaseMergeCell*> cells = SourceCells(row);
    for (const CBaseMergeCell* cell : cells) {
        // "--" means no cell for this source. A cell's own text is shown only with 0 points: a
        // text with 5 points shows the points, and 0 points without a text shows the zero.
        if (cell == nullptr)
            WriteStringCell("--", 0);
        else if (!cell->m_text.empty() && cell->m_points == 0)
            WriteStringCell(cell->m_text, 0);
        else
            WriteStringCell(FormatPoints(cell->m_points), 0);
    }
    for (const CBaseMergeCell* cell : cells)
        WriteTimeCell(cell != nullptr ? cell->m_totalTime : kNoTime, 0, kDecimals);
}

// --- The view --------------------------------------------------------------------------

CMergeResultsView::~CMergeResultsView()
{
    // Rows first: they read the merge while they exist.
    m_changes.Clear();
    // m_changes holds plain pointers to these rows, which is why it is emptied before they are
    // freed.
    DeleteAllRows();
}

bool CMergeResultsView::Build()
{
    uint32_t id = 0xFFFFFFFF;
    if (!GetParameters().GetUInt("UniqueID", id))
        return false;
    // The rows need the lookup and change lists of CMerge, so a merge of another class fails the
    // build just like an unknown id.
    CMerge* merge = dynamic_cast<CMerge*>(m_data.GetMerge(id));
    if (merge == nullptr)
        return false;
    m_mergeId = id;
    std::string ignored;
    // Whether the parameter can be read is what counts; its text is dropped.
    m_groupByClass = GetParameters().GetString("SortByClass", ignored);
    GetParameters().GetString("ClassFilter", m_classFilter);
    // A class filter turns on grouping by itself, so the one class shown also gets its info text.
    if (!m_classFilter.empty())
        m_groupByClass = true;
    CMergeRowsObserver::AttachSubject(merge);
    // Two subjects are followed: the merge for its rows, and the data store for changes to the
    // merge itself. Each has its own Update overload.
    m_data.CMergesSubject::AddObserver(this);
    // Kept for later: columns and row classes are both chosen by this copy, so they stay matched
    // even if the merge's own kind changes.
    m_mergeType = merge->m_kind;
    // Has to come before the rows, because it also sets m_sourceIds, which the rows read while
    // they are filled.
    AddMergeColumns();
    UpdateRows(kRowsAll);
    // The generator sends every row to the first client.
    m_changes.Clear();
    return true;
}

CMerge* CMergeResultsView::GetMerge() const
{
    // Looked up on each call instead of being kept as a pointer. After SubjectGone the id is
    // kNoMerge, and callers get null without asking the store.
    return m_mergeId != kNoMerge ? dynamic_cast<CMerge*>(m_data.GetMerge(m_mergeId)) : nullptr;
}

void CMergeResultsView::AddMergeColumns()
{
    const CMerge* merge = GetMerge();
    // A copy, so that both Update methods can compare it with the merge's current list. A kind
    // other than the three adds no columns, and CreateRow then makes no rows either.
    m_sourceIds = merge != nullptr ? merge->m_runIds : std::vector<uint32_t>();
    if (m_mergeType == CBaseMerge::kKindPractice)
        AddPracticeMergeColumns();
    else if (m_mergeType == CBaseMerge::kKindRace)
        AddRaceMergeColumns();
    else if (m_mergeType == CBaseMerge::kKindPoints)
        AddPointsMergeColumns();
}

// Starts again from nothing when the sources differ, as the number and the headings of the source
// columns depend on them. Pending changes go first because they point to rows about to be deleted,
// and the layout is sent before the rows so that clients know the columns the cells belong to.
void CMergeResultsView::FollowSources()
{
    m_changes.Clear();
    DeleteAllRows();
    m_classPositions.clear();
    m_classGroups.clear();
    ClearLayout();
    AddMergeColumns();
    UpdateRows(kRowsAll);
    // UpdateRows has noted each new row as added; as all rows are sent next, these notes would
    // only repeat them.
    m_changes.Clear();
    SendLayoutToClients();
    SendAllRowsToClients();
}

// The flag changes nothing but the header of the points column; the cells are written the same way
// in all three forms.
void CMergeResultsView::AddMergeCompetitorColumns(bool points)
{
    AddColumnGroup("lgLabel_Competitor_Columns");
    AddColumns(*this, kCompetitorLead);
    AddColumn(kCellString, points ? "lgHeader_ChampionshipPoints" : "lgHeader_Points", 50, 1, true, false);
    AddColumns(*this, kCompetitorMiddle);
    AddFieldColumns(kCompetitorFields);
    AddColumns(*this, kCompetitorTail);
}

// The order of these calls is the order of the cells in FillCells and then in
// CPracticeMergeRow::FillOwnCells. A column added here needs its cell at the same place there.
void CMergeResultsView::AddPracticeMergeColumns()
{
    AddColumnGroup("lgLabel_General_Columns");
    AddColumns(*this, kGeneralPractice);
    AddMergeCompetitorColumns(false);
    AddColumnGroup("lgLabel_Result_Columns");
    AddColumns(*this, kPracticeResults);
    AddMergeSourceColumns(kCellString, "Best", TranslateDataText("lgHeader_BestTm"), 70);
    AddMergeSourceColumns(kCellString, "2nd", TranslateDataText("lgHeader_2nd_Best"), 70);
}

void CMergeResultsView::AddRaceMergeColumns()
{
    AddColumnGroup("lgLabel_General_Columns");
    AddColumns(*this, kGeneral);
    AddMergeCompetitorColumns(false);
    AddColumnGroup("lgLabel_Result_Columns");
    AddColumns(*this, kRaceResults);
    // The columns without a prefix take the text with laps and time, or "-"; the "TT" columns take
    // the bare total time of the same sources.
    AddMergeSourceColumns(kCellString, "", "", 75);
    AddMergeSourceColumns(kCellZTLTime, "TT", TranslateDataText("lgHeader_TotalTm"), 95);
}

void CMergeResultsView::AddPointsMergeColumns()
{
    AddColumnGroup("lgLabel_General_Columns");
    AddColumns(*this, kGeneral);
    AddMergeCompetitorColumns(true);
    AddColumnGroup("lgLabel_Result_Columns");
    AddColumns(*this, kPointsResults);
    // Takes the points text of each source; the "TT" columns after it take the total times, as
    // CPointsMergeRow writes them.
    AddMergeSourceColumns(kCellString, "", "", 40);
    AddMergeSourceColumns(kCellZTLTime, "TT", TranslateDataText("lgHeader_TotalTm"), 95);
}

// Adds one column per source. The prefix keeps the keys of several runs over the same sources
// apart: the third source has the key lgHeader_RunName3 in one run and lgHeader_RunNameTT3 in the
// next.
void CMergeResultsView::AddMergeSourceColumns(uint8_t type, const char* prefix, const std::string& caption,
                                              uint32_t width)
{
    int n = 0;
    for (uint32_t source : m_sourceIds) {
        ++n;
        const std::string key = "lgHeader_RunName" + std::string(prefix) + std::to_string(n);
        const CBaseRun* run = (source & CBaseRun::kRunIdBit) != 0 ? m_data.GetRun(source) : nullptr;
        std::string text;
        // A run with a short name is headed by it. Any other source gets its letter and its number
        // among all sources, so a merge in second place is headed "M2. " and the caption.
        if (run != nullptr && !run->GetShortName().empty())
            text = run->GetShortName() + " " + caption;
        else
            text = ((source & CBaseMerge::kMergeIdBit) != 0 ? "M" : "R") + std::to_string(n) + ". " + caption;
        AddColumn(type, key, width, 1, false, false, text.c_str());
    }
}

void CMergeResultsView::Update(int action, CMergeRowsSubject*, int, int)
{
    const CMerge* merge = GetMerge();
    // Relies on the action constants being in order from kRowsAll to kRowsRemoved; values outside
    // that range are ignored.
    if (merge == nullptr || action < kRowsAll || action > kRowsRemoved)
        return;
    // Checked before the action itself: with other sources the cells no longer fit the columns,
    // and the new layout covers whatever the report was about.
    if (merge->m_runIds != m_sourceIds) {
        FollowSources();
        return;
    }
    UpdateRows(action);
    if (action == kRowsAll) {
        // All rows replace what a client holds: the removed ones need no message of their own.
        m_changes.Clear();
        if (GetClientCount() > 0)
            SendToClients(CreateRowsMessage(kRowsAll, AllRows(), nullptr));
        return;
    }
    // For the other actions only the collected additions, changes and removals go out.
    m_changes.Send(*this);
}

void CMergeResultsView::Update(int, CBaseMerge* merge, int, int)
{
    const CMerge* own = GetMerge();
    // The store reports on other merges too, so this keeps to its own. FollowSources copies the
    // new list, so if both Update methods report the same change, the second finds the lists equal
    // and does nothing.
    if (own != nullptr && merge == own && own->m_runIds != m_sourceIds)
        FollowSources();
}

void CMergeResultsView::SubjectGone(CMergeRowsSubject*)
{
    // Set first, so that GetMerge gives null from here on and nothing reaches the merge that is
    // going away. The message with all rows and an empty list then clears what clients show.
    m_mergeId = kNoMerge;
    m_changes.Clear();
    DeleteAllRows();
    if (GetClientCount() > 0)
        SendToClients(CreateRowsMessage(kRowsAll, {}, nullptr));
}

bool CMergeResultsView::Passes(const CBaseMergeRow& row) const
{
    return m_classFilter.empty() || row.m_class == m_classFilter;
}

CMergeResultsViewRow* CMergeResultsView::CreateRow(const CBaseMergeRow& row)
{
    std::unique_ptr<CMergeResultsViewRow> made;
    if (m_mergeType == CBaseMerge::kKindPractice)
        made = std::make_unique<CPracticeMergeRow>(row.m_rowId, *this);
    else if (m_mergeType == CBaseMerge::kKindRace)
        made = std::make_unique<CRaceMergeRow>(row.m_rowId, *this);
    else if (m_mergeType == CBaseMerge::kKindPoints)
        made = std::make_unique<CPointsMergeRow>(row.m_rowId, *this);
    if (made == nullptr)
        return nullptr;
    // Filled by the ordering pass that follows every creation.
    auto* added = static_cast<CMergeResultsViewRow*>(AddRow(std::move(made)));
    // The view owns the row; this list only points to it until the changes are sent or cleared.
    m_changes.added.push_back(added);
    return added;
}

void CMergeResultsView::RemoveOrphans()
{
    // Gathered first and removed afterwards, so that the removal doesn't change the list while it
    // is being walked.
    std::vector<CBaseViewRow*> gone;
    for (const auto& held : GetRows())
        if (static_cast<CMergeResultsViewRow*>(held.get())->GetMergeRow() == nullptr)
            gone.push_back(held.get());
    for (CBaseViewRow* row : gone)
        m_changes.Remove(*this, row);
}

// Brings the view rows in line with the merge and notes the differences in m_changes, but sends
// nothing; that is left to the caller. Even when rows were only removed, the rest is ordered
// again, since their class positions may move up.
void CMergeResultsView::UpdateRows(int action)
{
    CMerge* merge = GetMerge();
    if (merge == nullptr)
        return;
    RemoveOrphans();
    if (action != kRowsRemoved) {
        // Gathered before any view row is touched, because GetFirstRow and GetNextRow keep their
        // place in the merge and the steps after this call the merge again.
        std::vector<CBaseMergeRow*> walked;
        if (action == kRowsAll) {
            for (CBaseMergeRow* row = merge->GetFirstRow(); row != nullptr; row = merge->GetNextRow())
                walked.push_back(row);
        } else {
            CObjectVector<CBaseMergeRow>& changed = merge->GetChangedRows();
            for (int i = 0; i < changed.GetCount(); ++i)
                walked.push_back(changed.GetAt(static_cast<unsigned>(i)));
        }
        for (CBaseMergeRow* mergeRow : walked) {
            if (mergeRow == nullptr)
                continue;
            // A row not yet shown is made if it passes the filter. A shown row that no longer
            // passes, for instance after a change of class, is removed. One that still passes is
            // noted only for kRowsChanged, and the comparison further down finds the rest.
            CBaseViewRow* row = FindRow(mergeRow->m_rowId);
            const bool passes = Passes(*mergeRow);
            if (row == nullptr) {
                if (passes)
                    CreateRow(*mergeRow);
            } else if (!passes) {
                m_changes.Remove(*this, row);
            } else if (action == kRowsChanged) {
                m_changes.changed.push_back(row);
            }
        }
    }
    // Cells the ordering changes (class positions, a merge row updated in place) go out as changed.
    std::map<const CBaseViewRow*, std::vector<uint8_t>> before;
    // Keeps the bytes of each row as they are before the refill. Not needed for kRowsAll, where
    // all rows are sent anyway.
    if (action != kRowsAll) {
        for (const auto& held : GetRows()) {
            CTTBuffer bytes(64);
            held->WriteToBuffer(bytes);
            before[held.get()].assign(bytes.GetData(), bytes.GetData() + bytes.GetLength());
        }
    }
    OrderRows();
    const auto listed = [](const std::vector<const CBaseViewRow*>& list, const CBaseViewRow* row) {
        return std::find(list.begin(), list.end(), row) != list.end();
    };
    // Finds rows the merge did not report: if the first of a class is removed, those in places 2
    // and 3 become 1 and 2, their bytes differ, and they are sent as changed.
    for (const auto& [row, bytes] : before) {
        // Rows already noted are passed over, so that none is sent twice.
        if (listed(m_changes.added, row) || listed(m_changes.changed, row))
            continue;
        CTTBuffer now(64);
        row->WriteToBuffer(now);
        if (bytes != std::vector<uint8_t>(now.GetData(), now.GetData() + now.GetLength()))
            m_changes.changed.push_back(row);
    }
    // With grouping the info texts hold the class names that OrderRows has just set, so the
    // description is shown only without it. Clearing first also takes away a description that has
    // since become empty.
    if (!m_groupByClass) {
        ClearInfoTexts();
        const std::string description = merge->GetParameterString("NotQualifiedDescription");
        if (!description.empty())
            SetInfoText(0, description);
    }
}

// Takes all rows out of the view, sorts them by the merge's positions, refills them and puts them
// back. The row objects are moved and not made again, so the pointers in m_changes stay valid.
void CMergeResultsView::OrderRows()
{
    std::vector<std::unique_ptr<CBaseViewRow>> rows = ClearRows();
    const auto position = [](const std::unique_ptr<CBaseViewRow>& row) {
        const CBaseMergeRow* merged = static_cast<CMergeResultsViewRow*>(row.get())->GetMergeRow();
        return merged != nullptr ? merged->m_position : CBaseMergeRow::kNoPosition;
    };
    std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) {
        const uint16_t pa = position(a);
        const uint16_t pb = position(b);
        // Rows with equal positions, such as several with kNoPosition, are ordered by id, so
        // repeated passes give the same order.
        return pa != pb ? pa < pb : a->GetId() < b->GetId();
    });
    m_classPositions.clear();
    const bool classMode = !m_classFilter.empty() || m_groupByClass;
    for (auto& held : rows) {
        auto* row = static_cast<CMergeResultsViewRow*>(held.get());
        const CBaseMergeRow* merged = row->GetMergeRow();
        const std::string cls = merged != nullptr ? merged->m_class : std::string();
        // Counts within each class in overall order: the classes A, B, A, A, B get the places 1,
        // 1, 2, 3, 2.
        const auto entry = m_classPositions.find(cls);
        const int inClass = entry == m_classPositions.end() ? 1 : entry->second + 1;
        m_classPositions[cls] = inClass;
        row->SetClassPosition(inClass);
        row->SetClassMode(classMode);
        // Comes after the two setters because FillCells reads the class position and the class
        // mode.
        row->FillCells(m_data);
        AddRow(std::move(held));
    }
    if (!m_groupByClass)
        return;
    m_classGroups.clear();
    ClearInfoTexts();
    // Classes get the keys 1, 3, 5 and so on in the order in which they first appear, and the
    // class name is the info text under its key.
    int counter = 1;
    for (const auto& held : GetRows()) {
        const CBaseMergeRow* merged = static_cast<CMergeResultsViewRow*>(held.get())->GetMergeRow();
        const std::string cls = merged != nullptr ? merged->m_class : std::string();
        auto group = m_classGroups.find(cls);
        if (group == m_classGroups.end()) {
            group = m_classGroups.emplace(cls, counter).first;
            SetInfoText(counter, cls);
            counter += 2;
        }
        // Done in a second pass after the refill, because FillCells sets the value to the merge
        // row's own byte, which the group key has to replace.
        held->SetValue(static_cast<uint32_t>(group->second));
    }
}

}  // namespace ravelo
