/*
 * Keeps a sorted list of cell rows in step with a result table and sends the differences to
 * clients. A table notification enters at OnResultsChanged; UpdateRows then makes, refills or
 * removes view rows, refills those whose place moved, sorts if needed, and sets values, title and
 * class groups, after which the queued changes go out. A row's cells are written as a fixed
 * sequence of pieces whose end offsets are kept, so a mere move can renew just the pieces that
 * depend on the place. Era counters remembered from the last walk or fill decide what may be
 * skipped. Build adds the columns in the order in which the pieces write their cells, so the two
 * must change together.
 */
#include "server/views/ResultView.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseDataCommInterface.h"
#include "framework/data/BasePassing.h"
#include "framework/data/BaseRun.h"
#include "framework/data/DataLanguageTexts.h"
#include "framework/data/Timeline.h"
#include "framework/data/Track.h"
#include "framework/kernel/TextConversion.h"
#include "framework/kernel/Utf.h"
#include "framework/views/TTViewCell.h"
#include "server/results/LapRow.h"
#include "server/results/ResultRow.h"
#include "server/results/ResultTable.h"

namespace ravelo {

namespace {

constexpr int64_t kNoTime = CResultTable::kNoTime;

// Attributes beyond the marks of the result row.
constexpr uint8_t kSlower = 6;
constexpr uint8_t kPositionKept = 20;

struct SColumn {
    uint8_t kind;
    const char* key;
    uint32_t width;
    uint8_t alignment;
    bool option;
};

// clang-format off
constexpr SColumn kGeneralColumns[] = {
    {kCellDWord, "lgHeader_Pos", 45, CBaseResultView::kAlignRight, true},
    {kCellDWord, "lgHeader_PosInClass", 45, CBaseResultView::kAlignRight, false},
    {kCellDWord, "lgHeader_Marker", 30, CBaseResultView::kAlignRight, false},
};
// Two pieces of WritePiece fill this group: kLastLap writes the first cell, kLap the other six. A
// column added here needs its cell at the same place there, or the cells after it shift.
constexpr SColumn kLapColumns[] = {
    {kCellZTLTime, "lgHeader_LastTm", 85, CBaseResultView::kAlignRight, true},
    {kCellMDouble, "lgHeader_LastSpd", 80, CBaseResultView::kAlignRight, false},
    {kCellInteger, "lgHeader_Laps", 40, CBaseResultView::kAlignRight, true},
    {kCellZTLTime, "lgHeader_2ndLastTm", 85, CBaseResultView::kAlignRight, false},
    {kCellZTLTime, "lgHeader_3thLastTm", 85, CBaseResultView::kAlignRight, false},
    {kCellZTLTime, "lgHeader_AvgTm", 80, CBaseResultView::kAlignLeft, false},
    {kCellZTLTime, "lgHeader_Pace", 80, CBaseResultView::kAlignRight, false},
};
// These cells are spread over several pieces: kLap writes the first three, then kDifferences,
// kCrossing and kBehind write theirs, and kOwn writes from the personal best difference on.
constexpr SColumn kResultColumns[] = {
    {kCellZTLTime, "lgHeader_TotalTm", 75, CBaseResultView::kAlignRight, true},
    {kCellMDouble, "lgHeader_TotalDistance", 75, CBaseResultView::kAlignRight, false},
    {kCellMDouble, "lgHeader_AvgSpeed", 150, CBaseResultView::kAlignRight, false},
    {kCellZTLDiff, "lgHeader_Diff", 60, CBaseResultView::kAlignRight, true},
    {kCellZTLDiff, "lgHeader_Gap", 60, CBaseResultView::kAlignRight, true},
    {kCellZTLDiff, "lgHeader_LastTmDiff", 60, CBaseResultView::kAlignRight, false},
    {kCellZTLTime, "lgHeader_TimeOfDay", 75, CBaseResultView::kAlignRight, false},
    {kCellDWord, "lgHeader_LastPassingTimeline", 60, CBaseResultView::kAlignLeft, false},
    {kCellZTLTime, "lgHeader_LastPassingTime", 60, CBaseResultView::kAlignLeft, false},
    {kCellZTLDiff, "lgHeader_GapBehind", 60, CBaseResultView::kAlignRight, false},
    {kCellString, "lgHeader_NumberBehind", 60, CBaseResultView::kAlignLeft, false},
    {kCellZTLDiff, "lgHeader_PersBestDiff", 60, CBaseResultView::kAlignRight, false},
    {kCellDWord, "lgHeader_RMFlags", 150, CBaseResultView::kAlignLeft, false},
    {kCellDWord, "lgHeader_LapsLed", 30, CBaseResultView::kAlignRight, false},
    {kCellDWord, "lgHeader_HasPassings", 60, CBaseResultView::kAlignLeft, false},
    {kCellDWord, "lgHeader_HasManuals", 60, CBaseResultView::kAlignLeft, false},
    {kCellDWord, "lgHeader_IsFinished", 60, CBaseResultView::kAlignLeft, false},
};
// The two correction times are declared as times and sent as differences: both forms are a
// 64-bit value, an attribute and a text.
constexpr SColumn kCorrectionColumns[] = {
    {kCellDWord, "lgHeader_HasPenalties", 60, CBaseResultView::kAlignLeft, false},
    {kCellZTLTime, "lgobsHeader_TotalTimeCorrection", 60, CBaseResultView::kAlignLeft, false},
    {kCellZTLTime, "lgobsHeader_BestLapTimeCorrection", 60, CBaseResultView::kAlignLeft, false},
    {kCellInteger, "lgobsHeader_LapsCorrection", 40, CBaseResultView::kAlignRight, false},
    {kCellMDouble, "lgobsHeader_PointsCorrection", 150, CBaseResultView::kAlignRight, false},
    {kCellInteger, "lgobsHeader_PositionCorrection", 40, CBaseResultView::kAlignRight, false},
};
// clang-format on

template <size_t N>
void AddColumns(CBaseResultView& view, const char* group, const SColumn (&columns)[N])
{
    view.AddColumnGroup(group);
    for (const SColumn& c : columns)
        view.AddColumn(c.kind, c.key, c.width, c.alignment, c.option, false);
}

// "%d", or an empty text for 0.
std::string CountText(int value) { return value == 0 ? std::string() : FormatText("%d", value); }

// Lets callers read competitor fields without a null test: a row without a competitor gets an
// empty default one. That object is static, so the returned reference stays valid after the call.
const CBaseCompetitor& CompetitorOf(const CResultRow& row)
{
    static const CBaseCompetitor kNone;
    return row.GetCompetitor() != nullptr ? *row.GetCompetitor() : kNone;
}

}  // namespace

// --- The view ------------------------------------------------------------------------------

bool CResultView::Build()
{
    // The base goes first; nothing of this view is set up when it fails.
    if (!CBaseResultView::Build())
        return false;
    m_groupByClass = (m_listKind == 2 || m_listKind == 3) && m_classFilter.empty();
    m_drivers = IsTransponderUsageDriverId(&m_data);
    const CParameters& parameters = GetParameters();
    m_classFilter.clear();
    parameters.GetString("ClassFilter", m_classFilter);
    int64_t showDnf = 0;
    // The member is overwritten only when the parameter can be read, so a missing parameter leaves
    // the value it had.
    if (parameters.GetInt64("ShowDNF", showDnf))
        m_showDnf = static_cast<int>(showDnf);
    int32_t liveDecimals = 0;
    if (parameters.GetInt("LiveSectionDecimals", liveDecimals))
        SetSetting(kLiveSectionDecimals, liveDecimals);
    // These two switches go by the presence of the parameter; its value is not read.
    m_showMarkerAlways = parameters.HasValue("ShowMarkerAlways");
    m_holdDoublePositions = parameters.HasValue("DoNotShowDoublePositions");

    // From here to the finish correction, the order of the calls is the order of the cells in a
    // row, from kGeneral to kFinish in WritePiece.
    AddColumns(*this, "lgLabel_General_Columns", kGeneralColumns);
    AddCompetitorColumns(true);
    AddLaptimeColumns();
    AddColumns(*this, "lgLabel_Lap_Columns", kLapColumns);
    AddColumns(*this, "lgLabel_Result_Columns", kResultColumns);
    AddColumns(*this, "lgobsLabel_Correction_Columns", kCorrectionColumns);
    AddPitColumns();
    AddSectionColumns();
    AddLiveSectionColumns();
    AddBestSectionColumns();
    // The rows copy this flag when they are made and write driver cells under the same condition.
    // It must therefore be settled before UpdateRows makes the first row.
    if (m_drivers)
        AddDriverColumns();
    AddColumn(kCellZTLTime, "lgHeader_Finish_Correction", 60, kAlignRight, false, false);

    // While the table is building, no rows are made here; they come with a later notification
    // through OnResultsChanged.
    if (!m_table->IsBuilding()) {
        UpdateRows(kRowsAll);
        // UpdateRows has queued every row it made as added. The first set is not a change to
        // report, so the queue is emptied.
        m_changes.Clear();
    }
    return true;
}

bool CResultView::IsListed(const CResultRow& row) const { return PassesFilter(row); }

// A linear search, used for the rows a notification hands over. RefillMovedRows, which may meet
// nearly all rows, searches a sorted copy instead.
bool CResultView::Holds(const std::vector<const CBaseViewRow*>& list, const CBaseViewRow* row)
{
    return std::find(list.begin(), list.end(), row) != list.end();
}

void CResultView::Remove(CBaseViewRow* row)
{
    // A row held back as new or changed goes out only as removed.
    auto drop = [row](std::vector<const CBaseViewRow*>& list) {
        list.erase(std::remove(list.begin(), list.end(), row), list.end());
    };
    drop(m_changes.added);
    drop(m_changes.changed);
    m_changes.Remove(*this, row);
}

// Brings the view rows in line with the table for one action: kRowsAll goes through the whole
// table, the others through the rows the table lists as changed. Changes are only queued in
// m_changes here; OnResultsChanged decides whether they are sent. The range test below counts on
// kRowsChanged lying between kRowsAdded and kRowsRemoved.
void CResultView::UpdateRows(int action)
{
    if (m_table == nullptr)
        return;
    std::vector<CResultRow*> source;
    if (action == kRowsAll) {
        // The rows are made anew, perhaps in other orders: the next walk compares from them.
        m_walkedTable = nullptr;
        // Without a remembered table, SetRowValuesAndTitle sets the value of every row again, not
        // just of the handed ones.
        m_valuedTable = nullptr;
        for (const auto& [id, row] : m_table->GetRows())
            source.push_back(row.get());
    } else if (action >= kRowsAdded && action <= kRowsRemoved) {
        for (const auto& [id, row] : m_table->GetChangedRows())
            source.push_back(row);
    }
    bool added = false;
    // Read once for the walk, when a row needs it: the table does not change during it.
    std::optional<uint64_t> bests;
    // Puts off the comparison of the section bests until a changed row asks for it, then gives all
    // further rows of this walk the same number.
    auto runBests = [&] {
        if (!bests)
            bests = RunBestsEra();
        return *bests;
    };
    // Collects the rows whose value and class group must be set again below, since a whole fill
    // resets the value to 1. It is a member, so its storage is reused between notifications.
    std::vector<CBaseViewRow*>& handed = m_handed;
    handed.clear();
    for (CResultRow* result : source) {
        auto* row = static_cast<CResultViewRow*>(FindRow(result->GetCompetitorId()));
        if (action == kRowsRemoved) {
            if (row != nullptr)
                Remove(row);
            continue;
        }
        const bool listed = IsListed(*result);
        if (row != nullptr) {
            // The view row is found by competitor id and pointed at the result row of this
            // notification before any use, as the table may have replaced the object behind the
            // same id.
            row->SetResultRow(result);
            if (!listed) {
                if (action == kRowsChanged)
                    Remove(row);
                else
                    handed.push_back(row);
                continue;
            }
            handed.push_back(row);
            // A changed row may get by with a partial refill; for the other actions the cells are
            // written whole.
            if (action == kRowsChanged)
                row->Refill(m_data, runBests());
            else
                row->FillCells(m_data);
            // The lists hold pointers to rows, so a row already queued as added or changed is not
            // entered a second time.
            if (action == kRowsChanged && !Holds(m_changes.added, row) && !Holds(m_changes.changed, row))
                m_changes.changed.push_back(row);
        } else if (listed) {
            row = static_cast<CResultViewRow*>(AddRow(std::make_unique<CResultViewRow>(*this, *result)));
            row->FillCells(m_data);
            handed.push_back(row);
            m_changes.added.push_back(row);
            added = true;
        }
    }
    // With no row added and none moved, the rows keep their order.
    if ((action != kRowsAdded && action != kRowsChanged) || RefillMovedRows() || added)
        SortRowsByPosition();
    else
        FlushSends();
    // The inner call runs first, as its result is an argument: it sets the values to 0 or 1, and
    // GroupByClass then adds the class group on top of them.
    GroupByClass(handed, SetRowValuesAndTitle(handed));
}

// Refills the rows whose place no longer matches the table, including rows the notification did
// not name: one competitor moving from fifth to second also shifts the former second, third and
// fourth. Returns false when neither order changed, which lets the caller skip the sort. It runs
// after the handed rows are refilled, so those are already in step and are passed over.
bool CResultView::RefillMovedRows()
{
    // No row's place in the view's orders changed since the last walk: all rows are in step.
    const int k = GetListKind();
    // A row shows its place in the view's list kind and in a second list, so both eras count.
    // Kinds 0 and 2 go with list 2, kinds 1 and 3 with list 3, the same pairing as in IsOutOfStep
    // and Place.
    const std::array<uint64_t, 2> eras = {m_table->GetPositionEra(k),
                                          m_table->GetPositionEra(k == 0 || k == 2 ? 2 : 3)};
    if (m_walkedTable == m_table && eras == m_walkedEras)
        return false;
    m_walkedTable = m_table;
    m_walkedEras = eras;
    // A passing in best-lap order can move nearly every row: the lists are not searched per row.
    // Each row is visited once, so only the rows queued before the walk can be met twice.
    thread_local std::vector<const CBaseViewRow*> queued;
    // A sorted copy serves the binary search below, and it stays unchanged while the loop appends
    // to m_changes.changed. The vector keeps its storage from one walk to the next.
    queued.assign(m_changes.added.begin(), m_changes.added.end());
    queued.insert(queued.end(), m_changes.changed.begin(), m_changes.changed.end());
    std::sort(queued.begin(), queued.end());
    // Read once for the walk: the table does not change during it.
    const uint64_t runBests = RunBestsEra();
    for (const auto& each : GetRows()) {
        auto* row = static_cast<CResultViewRow*>(each.get());
        // The null test must come first, as IsOutOfStep reads the result row without a check.
        if (row->GetResultRow() == nullptr || !row->IsOutOfStep())
            continue;
        row->RefillMoved(m_data, runBests);
        if (!std::binary_search(queued.begin(), queued.end(), row))
            m_changes.changed.push_back(row);
    }
    // True means that an order changed, even if no row had to be refilled here because the handed
    // rows were the ones that moved.
    return true;
}

// Sets the row value to 1 for classified and 0 for other rows, and builds the title. The result
// tells whether all rows were set: that wipes their class groups too, so GroupByClass must then go
// over all of them.
bool CResultView::SetRowValuesAndTitle(const std::vector<CBaseViewRow*>& handed)
{
    auto setValue = [](CBaseViewRow& row) {
        const auto* resultRow = static_cast<const CResultViewRow&>(row).GetResultRow();
        row.SetValue(resultRow != nullptr && resultRow->IsClassified() != 0 ? 1 : 0);
    };
    // A moved row keeps its value: only a change of the classification reaches rows not handed.
    const bool all = m_valuedTable != m_table || m_valuedEra != m_table->GetClassifiedEra();
    if (all) {
        for (const auto& row : GetRows())
            setValue(*row);
        m_valuedTable = m_table;
        m_valuedEra = m_table->GetClassifiedEra();
    } else {
        for (CBaseViewRow* row : handed)
            setValue(*row);
    }
    const std::string& caption = m_table->GetClassificationCaption();
    const std::string& detail = m_table->GetClassificationDetail();
    // The detail goes in brackets behind the caption, and the result is cut to kTitleLimit by a
    // UTF-8 aware function, so that a character is not split.
    m_title = detail.empty() ? caption : caption + " (" + detail + ")";
    CutUtf8(m_title, kTitleLimit);
    ClearInfoTexts();
    if (!m_title.empty())
        SetInfoText(0, m_title);
    return all;
}

// Gives each class two neighbouring numbers and two info texts. The second class has k = 2: text 4
// holds the title, text 5 the class name, and its rows get value 4 when not classified or 5 when
// classified. Rows of a class without a number keep 0 or 1.
void CResultView::GroupByClass(const std::vector<CBaseViewRow*>& handed, bool allValued)
{
    if (!m_groupByClass)
        return;
    std::map<std::string, int32_t> classes;
    ClearInfoTexts();
    int32_t k = 1;
    for (const auto& [name, rows] : m_table->GetClassResultMap(m_listKind)) {
        // The numbering ends at the first class without rows; classes after it in the map get no
        // number.
        if (rows == nullptr || rows->empty())
            break;
        if (const CBaseCompetitor* first = rows->front()->GetCompetitor()) {
            SetInfoText(2 * k, m_title);
            SetInfoText(2 * k + 1, first->m_class);
            classes[name] = 2 * k;
        }
        // Counts on even when the first row has no competitor, so such a class leaves its pair of
        // numbers unused.
        ++k;
    }
    // With the same classes and no other value set again, the rows not handed keep their groups.
    const bool all = allValued || classes != m_classes;
    m_classes = std::move(classes);
    auto group = [this](CBaseViewRow& row) {
        const CResultRow* result = static_cast<const CResultViewRow&>(row).GetResultRow();
        if (result == nullptr || result->GetCompetitor() == nullptr)
            return;
        const auto found = m_classes.find(result->GetCompetitor()->m_class);
        // The class number is even, so the lowest bit is free for the classified flag. Masking
        // with 1 keeps that flag and drops an old group, which makes it right to group the same
        // row again: value 5 moved to class number 2 becomes 3.
        if (found != m_classes.end())
            row.SetValue(static_cast<uint32_t>(found->second) + (row.GetValue() & 1u));
    };
    if (all) {
        for (const auto& row : GetRows())
            group(*row);
    } else {
        for (CBaseViewRow* row : handed)
            group(*row);
    }
}

void CResultView::OnResultsChanged(int action, CResultsSubject*, int, int)
{
    // The rows are updated even if the sending is held back below; what changed stays queued in
    // m_changes.
    UpdateRows(action);
    if (m_holdDoublePositions && action == kRowsChanged) {
        // The places must run 1, 2, 3 without doubles or holes in list order. With places 1, 2, 2,
        // 4 the third row has 2 where 3 is due, and nothing is sent this time.
        uint32_t k = 1;
        for (const auto& row : GetRows()) {
            if (row->GetPosition() != k++)
                return;  // out of step: the lists wait for the next notification
        }
    }
    if (action == kRowsAll) {
        // A rebuild replaces the client's rows: every row of the view goes, not only the new ones,
        // and an empty view says so too.
        if (GetClientCount() > 0)
            SendToClients(CreateRowsMessage(kRowsAll, AllRows(), nullptr));
        m_changes.Clear();
        return;
    }
    m_changes.Send(*this);
}

// Rows keep the list kind they were made with: without a new set they would go on showing the old
// order.
void CResultView::OnResultsSettingsChanged(int action, CResultsSubject* subject, int value1, int value2)
{
    // Taken before the base handles the change, as the kind may be another one afterwards.
    const int kind = GetListKind();
    CBaseResultView::OnResultsSettingsChanged(action, subject, value1, value2);
    if (GetListKind() == kind || GetResultTable() == nullptr || GetResultTable()->IsBuilding())
        return;
    // The queue holds pointers to the rows, so it is emptied before they are deleted.
    m_changes.Clear();
    DeleteAllRows();
    // Handled like a full rebuild: UpdateRows makes rows with the new list kind, and clients get
    // the whole set.
    OnResultsChanged(kRowsAll, subject, 0, 0);
}

// --- The row -------------------------------------------------------------------------------

CResultViewRow::CResultViewRow(CResultView& view, CResultRow& row)
    : CBaseResultViewRow(row.GetCompetitorId(), view.GetParameters(), view, &row),
      m_listKind(view.GetListKind()),
      m_showDnf(view.GetShowDnf()),
      m_drivers(view.IsShowDrivers()),
      m_showMarkerAlways(view.IsShowMarkerAlways())
{
}

// Compares the two places the cells were last written with, as set by WriteGeneralCells, with the
// ones the table gives now. Needs a result row.
bool CResultViewRow::IsOutOfStep() const
{
    const int r = m_listKind == 0 || m_listKind == 2 ? 2 : 3;
    return m_row->GetPosition(m_listKind) != GetPosition() || m_row->GetPosition(r) != m_classPosition;
}

// What the cells of the row depend on beyond the result row's own data: its place, its
// neighbours, the marker and the run's flag and state.
struct CResultViewRow::SPlace : SFilledPlace {
    int k = 0;
    int r = 2;
    uint16_t p = 0;
    uint16_t classPosition = 0;
    // The three neighbours stay null where there is none, for example nobody ahead of the first.
    // They serve one fill only: the row remembers just the SFilledPlace part, so no pointer to
    // another result row outlives the call.
    CResultRow* ahead = nullptr;
    CResultRow* behind = nullptr;
    CResultRow* leader = nullptr;
    CResultTable::RowList* classList = nullptr;
    std::string statusLabel;
};

// Gathers in one go what the pieces need from outside the row's own data, so that all of them work
// from the same state and RefillMoved can compare it with the state of the last fill.
CResultViewRow::SPlace CResultViewRow::Place() const
{
    SPlace place;
    CResultRow& row = *m_row;
    CResultTable& table = *row.GetTable();
    const CBaseCompetitor& competitor = CompetitorOf(row);
    const int k = m_listKind;
    const uint16_t p = row.GetPosition(k);
    const int r = k == 0 || k == 2 ? 2 : 3;
    place.k = k;
    place.r = r;
    place.p = p;
    place.classPosition = row.GetPosition(r);
    place.running = (table.m_flags & CBaseRun::kFlagActive) != 0;

    // Neighbours in the list kind.
    if (k == 2 || k == 3) {
        place.classList = table.GetClassResults(r, competitor.m_class);
        const CResultTable::RowList* classList = place.classList;
        if (classList != nullptr && !classList->empty()) {
            // Places count from 1 and the list from 0: the row at place p has index p - 1, the one
            // ahead p - 2, the one behind p. At place 3 of 5 these are indexes 1 and 3; at place
            // 5, index 5 is past the end and nobody is behind.
            const size_t size = classList->size();
            if (p > 1 && p - 2u < size)
                place.ahead = (*classList)[p - 2u];
            if (p < size)
                place.behind = (*classList)[p];
            place.leader = classList->front();
        }
    } else {
        if (p >= 2)
            place.ahead = table.GetResultRowAt(k, p - 1);
        place.behind = table.GetResultRowAt(k, p + 1);
        place.leader = table.GetResultRowAt(1, 1);
    }

    const CLapRow* flag = table.GetCurrentFlagRow();
    place.flagType = flag != nullptr ? flag->GetFlagType() : 0;
    place.flagLevel = flag != nullptr ? flag->GetSpecial() : 0;
    place.statusLabel = CResultRow::GetStatusLabel(competitor.m_status, 1);
    // A marker given by the competitor's status wins. Otherwise the row's state in this list kind
    // counts, until it has expired, unless the view shows markers permanently.
    uint8_t marker = CResultRow::GetStatusMarker(competitor.m_status);
    if (marker == 0)
        marker = row.IsMarkerExpired() != 0 && !m_showMarkerAlways ? 0 : row.GetState(k);
    place.marker = marker;
    place.classified = row.IsClassified() != 0;
    place.inPit = row.IsInPitState(nullptr);

    uint8_t a = 15;
    // Under a flag the attribute follows the lists: with list 2 it falls back to normal except for
    // markers 1 and 4 and the pit marks, with list 3 it tells classified from not classified
    // except on pit entry. A last lap that is the best of the run overrides both. Without a flag
    // it stays 15.
    if (place.flagType != 0) {
        uint8_t l = place.inPit ? row.GetRowMark() : CResultRow::kMarkNew;
        if (r == 2) {
            if (!(marker == 1 || marker == 4 || l == CResultRow::kMarkPitIn || l == CResultRow::kMarkPitOut))
                l = CResultRow::kMarkNormal;
        } else if (l != CResultRow::kMarkPitIn) {
            l = place.classified ? CResultRow::kMarkNew : CResultRow::kMarkNormal;
        }
        a = row.GetLastLapMark() == CResultRow::kMarkRunBest ? CResultRow::kMarkRunBest : l;
    }
    place.a = a;
    place.lastLapMark = row.GetLastLapMark();
    place.rowMark = row.GetRowMark();
    return place;
}

// Writes the whole row and remembers what it was written from: place, data era and run bests era.
// Without a result row the cells stay empty and the row counts as not filled, so a later refill
// writes it whole.
void CResultViewRow::FillCells(CBaseDataCommInterface& data)
{
    Clear();
    m_filled = false;
    if (m_row == nullptr)
        return;
    const SPlace place = Place();
    for (size_t piece = 0; piece < kPieces; ++piece) {
        WritePiece(static_cast<EPiece>(piece), place, data);
        // The offset where this piece ends, and so where the next begins. Pieces of 20 and 50
        // bytes give 20 and 70, from which RefillMoved finds the bytes of a single piece.
        m_cuts[piece] = GetLength();
    }
    m_filled = true;
    m_filledPlace = place;
    m_filledDataEra = m_row->GetDataEra();
    m_runBestsEra = static_cast<CResultView*>(m_view)->RunBestsEra();
}

// Returns a number that grows whenever the best time of any track section differs from the last
// call. A row thus compares one number instead of all the section times to learn whether its best
// section cells still hold.
uint64_t CResultView::RunBestsEra()
{
    thread_local std::vector<int64_t> times;
    times.clear();
    const size_t sections = m_table != nullptr ? GetTrackSectionCount() : 0;
    for (size_t i = 0; i < sections; ++i) {
        const BaseSectionResult* best = m_table->GetBestSectionResult(static_cast<int>(i));
        // A section without a best enters as kNoTime, so each time keeps the index of its section
        // and a first best counts as a change.
        times.push_back(best != nullptr ? best->Time() : kNoTime);
    }
    if (times != m_runBests) {
        m_runBests = times;
        ++m_runBestsEra;
    }
    return m_runBestsEra;
}

// Appends the cells of one piece at the buffer's current end. FillCells calls it for the row
// itself, RefillMoved for bytes past the row that are moved afterwards, so a piece must not depend
// on where it is written.
void CResultViewRow::WritePiece(EPiece piece, const SPlace& place, CBaseDataCommInterface& data)
{
    CResultRow& row = *m_row;
    CResultTable& table = *row.GetTable();
    const CBaseCompetitor& competitor = CompetitorOf(row);
    const int r = place.r;
    const uint8_t marker = place.marker;
    const uint8_t a = place.a;
    const int64_t last = row.GetLastLapTime();
    switch (piece) {
    case kGeneral:
        WriteGeneralCells(place);
        break;
    case kCompetitor:
        FillCompetitorCells(data, competitor, true, place.running ? row.GetDriver() : 255, a, IsNamesInUppercase(), 0);
        break;
    case kLaptimes:
        FillLaptimeCells(r == 2 ? a : (place.classified ? CResultRow::kMarkNew : CResultRow::kMarkNormal));
        break;
    case kLastLap:
        // Without a lap time the cell carries words: the retired text for marker 9 under a flag,
        // the competitor's grid comment while there is no flag, otherwise nothing.
        if (last == kNoTime) {
            std::string text;
            uint8_t attribute = a;
            if ((place.flagType != 0 || place.flagLevel != 0) && marker == 9) {
                text = TranslateDataText("lgLabel_Retired");
                attribute = CResultRow::kMarkNormal;
            } else if (place.flagType == 0 && place.flagLevel == 0) {
                text = competitor.m_gridComment;
            }
            WriteTimeCell(kNoTime, attribute, 3, text.c_str());
        } else if (marker == 9) {
            WriteTimeCell(last, CResultRow::kMarkNormal, 3, TranslateDataText("lgLabel_Retired").c_str());
        } else if (place.inPit) {
            // The time is kept and the text replaces its usual form, telling a car still in the
            // pits from one at the pit exit.
            WriteTimeCell(
                last, row.GetRowMark(), 3,
                TranslateDataText(marker == CResultRow::kStateAtPitOut ? "lgLabel_OUT" : "lgLabel_IN_PIT").c_str());
        } else {
            WriteTimeCell(last, row.GetLastLapMark(), kDefaultDecimals);
        }
        break;
    case kLap: {
        WriteDoubleCell(row.GetLastLapSpeed(), 0);
        WriteIntegerCell(row.GetLaps(), CResultRow::kMarkNew, row.GetLaps() == 0 ? "" : nullptr);
        WriteTimeCell(row.GetPreviousLapTime(), 0, kDefaultDecimals);
        WriteTimeCell(row.GetLapTimeBeforePrevious(), 0, kDefaultDecimals);
        WriteTimeCell(row.GetAverageLapTime(), 0, kDefaultDecimals);
        WriteTimeCell(row.GetLapPace(), 0, kDefaultDecimals);
        const int64_t total = row.GetTotalTime();
        WriteTimeCell(total, 0, kDefaultDecimals);
        // Distance and average speed.
        WriteDoubleCell(row.GetDistance(), 0);
        const CTrack* track = table.GetRunTrack();
        double averageSpeed = 0.0;
        // Laps times track length over hours, as 3.6e9 µs are one hour. Ten laps of length 4.5 in
        // 1.2e9 µs give 45 / 0.333 = 135. No time, a zero time or no track leaves 0 and avoids the
        // division.
        if (total != kNoTime && total != 0 && track != nullptr)
            averageSpeed = row.GetLaps() * track->GetLength() / (static_cast<double>(total) / 3.6e9);
        WriteDoubleCell(averageSpeed, 0);
        break;
    }
    case kDifferences:
        WriteDifferenceCells(place);
        break;
    case kCrossing: {
        WriteTimeCell(row.GetLastLineTime(), 0, kDefaultDecimals);
        if (const CTimeline* timeline = row.GetLastTimeline())
            WriteDWordCell(timeline->m_id, 0, timeline->GetName().c_str());
        else
            WriteDWordCell(0xFFFFFFFF, 0, "");
        const CBasePassing* passing = row.GetLastPassing();
        WriteTimeCell(passing != nullptr ? passing->m_timeOfDay : kNoTime, 0, kDefaultDecimals);
        break;
    }
    case kBehind:
        WriteBehindCells(place);
        break;
    case kOwn: {
        // Against the personal best.
        const uint8_t gapDecimals = m_view->GetCellDecimals(CBaseResultView::kDiffGapDecimals);
        const int64_t best = row.GetBestLapTime();
        const int64_t secondBest = row.GetSecondBestLapTime();
        // Normally the last lap minus the best: 62.2 s after a best of 61.0 s gives +1.2 s. If the
        // last lap equals the best, it is set against the second best instead: 61.0 s against 61.5
        // s gives -0.5 s, marked faster. A first lap with no second best gives 0.
        if (best == kNoTime || last == kNoTime)
            WriteDiffCell(kNoTime, 0, gapDecimals);
        else if (last != best || secondBest == kNoTime)
            WriteDiffCell(last - best, 0, gapDecimals);
        else
            WriteDiffCell(best - secondBest, CResultRow::kMarkFaster, gapDecimals);
        // Flags and counts.
        WriteDWordCell(row.GetLastLapStatus(), 0);
        WriteIntegerCell(row.GetLapsLed(), 0);
        WriteIntegerCell(row.GetLapRowCount() >= 2 ? 1 : 0, 0);
        WriteIntegerCell(row.GetManualPassings() != 0 || row.GetPhotocellPassings() != 0 ? 1 : 0, 0);
        WriteDWordCell(row.IsFinished() ? 1 : 0, 0);
        // Corrections. The entity's own flag is never set by an edit: a time or lap correction the
        // row counts marks it too.
        WriteDWordCell(competitor.m_hasCorrections != 0 || row.HasCorrections() != 0 ? 1u : 0u, 0);
        WriteDiffCell(row.GetTotalTimeCorrection(), 0, kDefaultDecimals);
        WriteDiffCell(row.GetBestLapCorrection(), 0, kDefaultDecimals);
        WriteIntegerCell(row.GetLapCorrection(), 0, CountText(row.GetLapCorrection()).c_str());
        WriteDoubleCell(competitor.m_correctionPoints, 0);
        WriteIntegerCell(competitor.m_correctionPosition, 0, CountText(competitor.m_correctionPosition).c_str());
        break;
    }
    case kPits:
        FillPitCells();
        break;
    case kSections:
        if (place.inPit && r == 2)
            FillSectionCellsWithPitLaps(kOwnMark, kOwnMark);
        else if (place.inPit && row.GetRowMark() == CResultRow::kMarkNormal)
            FillBestSectionCells(0, 0);
        else
            FillSectionCells(kOwnMark, kOwnMark);
        break;
    case kLiveSections:
        FillLiveSectionCells();
        break;
    case kBestSections:
        FillBestSectionCells(0, 0);
        break;
    case kDrivers:
        if (m_drivers)
            FillDriverCells();
        break;
    case kFinish:
    // kPieces is the count, not a piece; the loops stop before it, and the label is here so that
    // the switch names every value.
    case kPieces:
        // The finish correction.
        WriteTimeCell(row.GetFinishCorrection(), 0, kDefaultDecimals);
        break;
    }
}

// Writes both places and the marker, and stores the places in the row. IsOutOfStep compares
// against these stored places, so they must change together with the cells.
void CResultViewRow::WriteGeneralCells(const SPlace& place)
{
    const CResultRow& row = *m_row;
    const CResultTable& table = *row.GetTable();
    const CBaseCompetitor& competitor = CompetitorOf(row);
    const int k = place.k;
    const uint16_t p = place.p;
    SetPosition(p);
    // A provisional value: the view sets the classified flag and class group afterwards, and
    // RefillMoved puts the former value back.
    SetValue(1);
    const int classNumber = table.FindClassNumber(competitor.m_class);
    int group = k == 2 || k == 3 ? classNumber : 0;
    // Once the run is over and has results, classes are grouped by the place of their first row in
    // the overall list instead of by class number. A class whose best stands seventh overall gets
    // group 7.
    if (!place.running && (table.m_flags & CBaseRun::kFlagHasResults) != 0) {
        group = 0;
        if ((k == 2 || k == 3) && place.classList != nullptr && !place.classList->empty())
            group = place.classList->front()->GetPosition(table.GetType() == CBaseRun::kTypeRace ? 0 : 1);
    }
    const uint16_t classPosition = place.classPosition;
    m_classPosition = classPosition;
    std::string positionText = place.statusLabel;
    std::string classPositionText = place.statusLabel;
    // A status label takes the place of both numbers. A row that has no label and is not
    // classified shows an empty text, though its cell still carries the number.
    if (place.statusLabel.empty() && place.classified) {
        positionText = std::to_string(p);
        classPositionText = std::to_string(classPosition);
    }
    const uint8_t positionAttribute =
        place.marker == CResultRow::kStateGained && place.running ? CResultRow::kMarkFaster : kPositionKept;
    // The group fills the upper 16 bits and the place the lower 16, so the numbers sort by group
    // first: group 2, place 3 is 2 × 65536 + 3 = 131075.
    WriteIntegerCell(static_cast<int32_t>((static_cast<uint32_t>(group) << 16) | p), positionAttribute,
                     positionText.c_str());
    WriteIntegerCell(static_cast<int32_t>((static_cast<uint32_t>(classNumber) << 16) | classPosition), 0,
                     classPositionText.c_str());
    WriteIntegerCell(place.marker, 0);
}

// Chooses the attribute of a difference by the last laps, not by the size of the gap: it shows
// which of the two was quicker on the latest lap. With list 3, or without another row, it stays
// neutral.
uint8_t CResultViewRow::Compare(const SPlace& place, const CResultRow* other) const
{
    const uint8_t base = place.r == 2 ? CResultRow::kMarkNormal : CResultRow::kMarkNew;
    if (other == nullptr || place.r == 3)
        return base;
    const int64_t last = m_row->GetLastLapTime();
    const int64_t theirs = other->GetLastLapTime();
    if (theirs < last)
        return kSlower;
    if (last < theirs)
        return CResultRow::kMarkFaster;
    return base;
}

void CResultViewRow::WriteDifferenceCells(const SPlace& place)
{
    const CResultRow& row = *m_row;
    const int k = place.k;
    const uint8_t base = place.r == 2 ? CResultRow::kMarkNormal : CResultRow::kMarkNew;
    const uint8_t gapDecimals = m_view->GetCellDecimals(CBaseResultView::kDiffGapDecimals);
    const char* diffText = nullptr;
    // Declared outside the block because diffText points into it until the cell is written.
    std::string statusText;
    if (place.r == 2 && m_showDnf != 0) {
        const uint8_t marker = place.marker;
        const char* key = marker == 8    ? "lgLabel_DNS"
                          : marker == 9  ? "lgLabel_DNF"
                          : marker == 10 ? "lgLabel_DQ"
                                         : nullptr;
        if (key != nullptr) {
            statusText = TranslateDataText(key);
            diffText = statusText.c_str();
        }
    }
    WriteDiffCell(row.GetGapToLeader(k), Compare(place, place.leader), gapDecimals, diffText);
    WriteDiffCell(row.GetGapToAhead(k), Compare(place, place.ahead), gapDecimals);
    const int64_t last = row.GetLastLapTime();
    const int64_t previous = row.GetPreviousLapTime();
    // The difference to the previous lap also needs a best lap time; if any of the three is
    // missing, the cell is sent without a value.
    const bool lastDiffKnown = row.GetBestLapTime() != kNoTime && previous != kNoTime && last != kNoTime;
    WriteDiffCell(lastDiffKnown ? last - previous : kNoTime, base, gapDecimals);
}

void CResultViewRow::WriteBehindCells(const SPlace& place)
{
    const uint8_t gapDecimals = m_view->GetCellDecimals(CBaseResultView::kDiffGapDecimals);
    const CResultRow* behind = place.behind;
    WriteDiffCell(m_row->GetGapToBehind(place.k), Compare(place, behind), gapDecimals);
    WriteStringCell(
        behind != nullptr && behind->GetCompetitor() != nullptr ? behind->GetCompetitor()->m_number : std::string(), 0);
}

// Equal data eras mean that the result row's own data is what the cells were filled from, so at
// most the surroundings differ and the cheaper path is enough.
void CResultViewRow::Refill(CBaseDataCommInterface& data, uint64_t runBests)
{
    if (m_row != nullptr && m_row->GetDataEra() != m_filledDataEra)
        FillCells(data);
    else
        RefillMoved(data, runBests);  // which fills a row never filled whole
}

// Renews the cells that depend on place, neighbours, last lap marker or run bests and keeps the
// bytes of the others. It falls back to a whole fill when the row was never filled or when
// something else in SFilledPlace changed, such as the flag, the pit state or whether the run is
// active.
void CResultViewRow::RefillMoved(CBaseDataCommInterface& data, uint64_t runBests)
{
    if (m_row == nullptr || !m_filled) {
        FillCells(data);
        return;
    }
    const SPlace place = Place();
    // Moving changes neither the classified flag nor the class group the value carries, which
    // a fill would set as for a row handed anew.
    const uint32_t value = GetValue();
    // The kept cells depend on the place only through these; a moved row's marker (gained or
    // lost) changes on nearly every move and reaches only the last lap's cell beside its own.
    SFilledPlace filled = m_filledPlace;
    const bool markerChanged = filled.marker != place.marker;
    // Puts the new marker into the old state, so that the comparison below does not see a change
    // of the marker alone.
    filled.marker = place.marker;
    if (!(static_cast<const SFilledPlace&>(place) == filled)) {
        FillCells(data);
        SetValue(value);
        return;
    }
    // Made anew: what the place and the neighbours give, and the best sections when the run's
    // bests changed; kept: what the result row's own data gives, which changes only with a
    // notification of the table that fills the row whole (the running cells carry the clock they
    // were filled at, from which a client runs them on).
    const bool bestSections = place.inPit && place.r != 2 && m_row->GetRowMark() == CResultRow::kMarkNormal;
    const bool runBestsKept = runBests == m_runBestsEra;
    auto kept = [&](EPiece piece) {
        switch (piece) {
        case kGeneral:
        case kDifferences:
        case kBehind:
            return false;
        case kLastLap:
            return !markerChanged;
        case kSections:
            return !bestSections || runBestsKept;
        case kBestSections:
            return runBestsKept;
        default:
            return true;
        }
    };
    // The pieces made anew are written past the row's bytes first: of the same lengths as the old
    // ones, as they mostly are, they take their places and nothing else is copied.
    const uint32_t length = GetLength();
    // A copy, because m_cuts is overwritten piece by piece below while the old offsets are still
    // needed.
    const std::array<uint32_t, kPieces> cuts = m_cuts;
    std::array<uint32_t, kPieces> made{};  // where each new piece starts past the row
    std::array<uint32_t, kPieces> madeEnd{};
    bool sameLengths = true;
    // The qualified name reaches the buffer's write position; SetPosition as used in
    // WriteGeneralCells sets the row's place in the results.
    CTTBuffer::SetPosition(length);
    for (size_t piece = 0; piece < kPieces; ++piece) {
        if (kept(static_cast<EPiece>(piece)))
            continue;
        made[piece] = GetLength();
        WritePiece(static_cast<EPiece>(piece), place, data);
        madeEnd[piece] = GetLength();
        const uint32_t from = piece == 0 ? 0 : cuts[piece - 1];
        // One piece of another length is enough to shift everything behind it, and the row must
        // then be put together anew.
        sameLengths = sameLengths && madeEnd[piece] - made[piece] == cuts[piece] - from;
    }
    const uint32_t end = GetLength();
    // Fetched after the last write, so that it does not matter if the buffer moved while it grew.
    uint8_t* bytes = GetData();
    if (sameLengths) {
        for (size_t piece = 0; piece < kPieces; ++piece) {
            const uint32_t from = piece == 0 ? 0 : cuts[piece - 1];
            // Source and target cannot overlap: the new pieces lie past the old end of the row.
            // m_cuts stays right, as no length changed.
            if (!kept(static_cast<EPiece>(piece)))
                std::memcpy(bytes + from, bytes + made[piece], cuts[piece] - from);
        }
        Cut(length);
    } else {
        thread_local std::vector<uint8_t> old;
        // The bytes are copied out first because the row is written over them. If the first piece
        // grows from 20 to 24 bytes, all later pieces move by 4 and get new offsets in m_cuts.
        old.assign(bytes, bytes + end);
        Clear();
        for (size_t piece = 0; piece < kPieces; ++piece) {
            const bool keep = kept(static_cast<EPiece>(piece));
            const uint32_t from = keep ? (piece == 0 ? 0 : cuts[piece - 1]) : made[piece];
            const uint32_t to = keep ? cuts[piece] : madeEnd[piece];
            WriteRaw(old.data() + from, to - from);
            m_cuts[piece] = GetLength();
        }
    }
    // Writing the general piece has set the value to 1, so the classified flag and class group are
    // put back.
    SetValue(value);
    // m_filledDataEra is left alone on purpose: the kept pieces still show the data of the last
    // whole fill, and a later Refill must be able to notice that the data has moved on.
    m_filledPlace = place;
    m_runBestsEra = runBests;
}

}  // namespace ravelo
