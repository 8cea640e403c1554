/*
 * Turns the lap rows of a result table into a short rolling list of line crossings, each with its
 * gap to the crossing shown before it. UpdateRows changes the rows and notes what came and went in
 * m_newRows and m_removedRows; OnLapsChanged then sends the two lists and empties them. Rows taken
 * out stay alive in m_removedRows until their removal message has been made. A row is filled as it
 * is added, while its lap row is still valid, and the time of day it keeps serves the next gap.
 */
#include "server/views/AtTheLineView.h"

#include <algorithm>

#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseDataCommInterface.h"
#include "framework/data/DataLanguageTexts.h"
#include "framework/kernel/TimeTexts.h"
#include "framework/views/TTViewCell.h"
#include "server/results/LapRow.h"
#include "server/results/ResultRow.h"
#include "server/results/ResultTable.h"
#include "server/views/ColumnTable.h"

namespace ravelo {

namespace {

constexpr unsigned kCompetitorFields = 3;
constexpr uint32_t kStatusFlag = 0x10;
constexpr uint8_t kAttributeNormal = 15;
constexpr uint8_t kAttributeNew = 16;
constexpr uint8_t kAttributePersonalBest = 3;
constexpr uint8_t kAttributeRunBest = 4;

// clang-format off
constexpr SColumn kLapColumns[] = {
    {"lgHeader_LastTm",  kCellZTLTime, 85, 1, true},
    {"lgHeader_LastSpd", kCellMDouble, 80, 1, false},
    {"lgHeader_Laps",    kCellInteger, 40, 1, true},
};
// These columns and the lap columns above match the order in which FillCells writes its cells.
constexpr SColumn kResultColumns[] = {
    {"lgHeader_TotalTm",     kCellZTLTime, 75, 1, false},
    {"lgHeader_Pos",         kCellDWord,   45, 1, true},
    {"lgHeader_PosInClass",  kCellDWord,   45, 1, false},
    {"lgHeader_TimeOfDay",   kCellZTLTime, 75, 1, false},
    {"lgHeader_PreviousGap", kCellZTLTime, 75, 1, true},
};
// clang-format on

// Decimals as the time texts take them: 255 is the default of one.
uint32_t TextDecimals(int decimals) { return decimals < 0 || decimals > 9 ? 1u : static_cast<uint32_t>(decimals); }

}  // namespace

// --- View ------------------------------------------------------------------------------

bool CAtTheLineView::IsShown(const CLapRow& lap)
{
    const CResultRow* row = lap.GetResultRow();
    const CBaseCompetitor* competitor = row != nullptr ? row->GetCompetitor() : nullptr;
    // A result row without a competitor is treated like no result row at all and has to pass the
    // finish-flag test below.
    if (competitor != nullptr)
        return !competitor->IsHidden() && (lap.GetStatus() & CLapRow::kStatusDeleted) == 0;
    return (lap.GetStatus() & kStatusFlag) != 0 && lap.GetSpecial() == CLapRow::kSpecialFinish;
}

bool CAtTheLineView::Build()
{
    if (!CBaseResultView::Build())
        return false;
    m_rowLimit = kRowLimit;
    AddCompetitorLeadColumns();
    AddFieldColumns(kCompetitorFields);
    AddColumnGroup("lgLabel_Lap_Columns");
    AddColumns(*this, kLapColumns);
    AddColumnGroup("lgLabel_Result_Columns");
    AddColumns(*this, kResultColumns);
    AddTrackSectionColumns();
    // While the table is still building no rows are made here; a later laps notification brings
    // them.
    if (!GetResultTable()->IsBuilding()) {
        UpdateRows(kRowsAll);
        // Rows made during Build are not announced as changes. Left in the list, they would go out
        // again with the next laps notification.
        m_newRows.clear();
        m_removedRows.clear();
    }
    return true;
}

// The previous time is passed by reference and moved on after each row, which chains the gaps:
// crossings at 100, 103 and 107 s give no gap, 3 s and 4 s.
void CAtTheLineView::AddCrossing(CLapRow& lap, std::optional<int64_t>& previousTimeOfDay)
{
    auto row = std::make_unique<CAtTheLineViewRow>(*this, lap, previousTimeOfDay);
    row->FillCells(m_data);
    previousTimeOfDay = lap.GetTimeOfDay();
    m_newRows.push_back(AddRow(std::move(row)));
}

void CAtTheLineView::UpdateRows(int action)
{
    const CResultTable& table = *GetResultTable();
    if (action == kRowsAll) {
        // The old rows are moved, not destroyed, because the removal message still has to be made
        // from them.
        for (auto& row : ClearRows())
            m_removedRows.push_back(std::move(row));
        const std::vector<CLapRow*>& laps = table.GetLapRows();
        // With 100 lap rows the loop starts at index 70. The size test keeps the unsigned
        // subtraction from wrapping on a short list.
        const size_t start = laps.size() > static_cast<size_t>(m_rowLimit) ? laps.size() - m_rowLimit : 0;
        std::optional<int64_t> previous;
        for (size_t i = start; i < laps.size(); ++i)
            if (laps[i] != nullptr && IsShown(*laps[i]))
                AddCrossing(*laps[i], previous);
        return;
    }
    if (action != kRowsAdded)
        return;
    std::optional<int64_t> previous;
    // The newest row already in the view supplies the time for the first gap, from its own copy,
    // so its lap row need not exist any more.
    if (!GetRows().empty())
        previous = static_cast<const CAtTheLineViewRow&>(*GetRows().back()).GetTimeOfDay();
    std::vector<CLapRow*> shown;
    for (CLapRow* lap : table.GetNewLapRows())
        if (lap != nullptr && IsShown(*lap))
            shown.push_back(lap);
    // Rows only for the crossings that stay shown: a large batch would make rows that leave
    // again at once, and removals of rows no client had. The first gap is still measured from
    // the crossing before it.
    const size_t limit = static_cast<size_t>(std::max(m_rowLimit, 0));
    // With a limit of 30 and 35 shown crossings, 5 are skipped, the gap base becomes shown[4] and
    // rows are made for 5 to 34.
    const size_t skipped = shown.size() > limit ? shown.size() - limit : 0;
    if (skipped > 0)
        previous = shown[skipped - 1]->GetTimeOfDay();
    for (size_t i = skipped; i < shown.size(); ++i)
        AddCrossing(*shown[i], previous);
    while (static_cast<int>(GetRows().size()) > m_rowLimit) {
        CBaseViewRow* oldest = GetRows().front().get();
        // A removed row is destroyed after sending, so its pointer must not stay among the new
        // rows.
        std::erase(m_newRows, oldest);
        m_removedRows.push_back(RemoveRow(oldest));
    }
}

void CAtTheLineView::OnLapsChanged(int action, CResultsSubject*, int, int)
{
    UpdateRows(action);
    // Removals go out before additions. The message is made from plain pointers, so the rows are
    // released only after it.
    if (!m_removedRows.empty()) {
        std::vector<const CBaseViewRow*> removed;
        for (const auto& row : m_removedRows)
            removed.push_back(row.get());
        SendToClients(CreateRowsMessage(kRowsRemoved, removed, nullptr));
        m_removedRows.clear();
    }
    // A rebuild is sent even when it leaves no rows, so that clients receive the empty set; other
    // actions without new rows send nothing more.
    if (action != kRowsAll && m_newRows.empty())
        return;
    // After a rebuild m_newRows holds the whole set, so the same list serves both kinds of
    // message.
    SendToClients(CreateRowsMessage(action == kRowsAll ? kRowsAll : kRowsAdded, m_newRows, nullptr));
    m_newRows.clear();
}

// --- Row -------------------------------------------------------------------------------

CAtTheLineViewRow::CAtTheLineViewRow(CBaseResultView& view, CLapRow& lap, std::optional<int64_t> previousTimeOfDay)
    : CBaseResultViewRow(lap.GetPassingId(), view, lap.GetResultRow()),
      m_lap(&lap),
      m_timeOfDay(lap.GetTimeOfDay()),
      m_previousTimeOfDay(previousTimeOfDay)
{
}

void CAtTheLineViewRow::FillCells(CBaseDataCommInterface& data)
{
    const CLapRow& lap = *m_lap;
    const CResultRow* r = lap.GetResultRow();
    const CBaseCompetitor* c = r != nullptr ? r->GetCompetitor() : nullptr;
    Clear();
    static const CBaseCompetitor kNobody;
    // Without a competitor an empty one supplies the texts, so the row still has all its leading
    // cells.
    const CBaseCompetitor& shown = c != nullptr ? *c : kNobody;
    WriteStringCell(shown.m_number, kAttributeNew);
    WriteStringCell(shown.m_firstName, kAttributeNew);
    WriteStringCell(shown.m_lastName, kAttributeNew);
    WriteStringCell(c != nullptr ? c->GetDriverDisplayName(255) : std::string(), kAttributeNew);
    WriteStringCell(shown.m_class, kAttributeNew);
    // The count comes from the data store and not from the competitor, which gives rows with and
    // without one the same number of cells.
    const int fields = data.GetFieldCount(kCompetitorFields);
    for (int i = 0; i < fields; ++i)
        WriteStringCell(c != nullptr ? c->GetAdditionalField(i) : std::string(), kAttributeNew);

    const CBaseResultView& view = GetView();
    if (r != nullptr) {
        uint8_t lapAttribute = 0;
        // A lap without a time is nobody's best, even for a competitor without a best lap yet.
        if (lap.GetLapTime() != CLapRow::kNoTime && lap.GetLapTime() == r->GetBestLapTime())
            lapAttribute = r->GetPosition(1) == 1 ? kAttributeRunBest : kAttributePersonalBest;
        WriteTimeCell(lap.GetLapTime(), lapAttribute, kDefaultDecimals);
        WriteDoubleCell(lap.GetSpeed(), kAttributeNew);
        WriteIntegerCell(lap.GetLapCount(), kAttributeNew);
        WriteTimeCell(lap.GetRaceTime(), 0, kDefaultDecimals);
        const int kind = view.GetListKind();
        const int position = r->GetPosition(kind);
        WriteIntegerCell(position, 0, std::to_string(position).c_str());
        // Kinds 0 and 2 read the class position from list 2, the others from list 3, so a view in
        // kind 1 asks for position 3's list.
        const int classPosition = r->GetPosition(kind == 0 || kind == 2 ? 2 : 3);
        WriteIntegerCell(classPosition, 0, std::to_string(classPosition).c_str());
    } else {
        // A crossing without a result row shows "FLAG" as its lap time. The blank cells after it
        // keep the race time and time of day in their columns.
        WriteTimeCell(0, kAttributeNew, kDefaultDecimals, "FLAG");
        WriteDoubleCell(0.0, kAttributeNew, "");
        WriteIntegerCell(0, kAttributeNew, "");
        WriteTimeCell(lap.GetRaceTime(), 0, kDefaultDecimals);
        WriteDWordCell(0, 0, "");
        WriteDWordCell(0, 0, "");
    }
    WriteTimeCell(lap.GetTimeOfDay(), 0, kDefaultDecimals);

    // The first crossing and rows without a result row get an empty gap. A flag row still counts
    // as the previous crossing for the row after it, since AddCrossing moves the time on
    // regardless.
    if (m_previousTimeOfDay.has_value() && r != nullptr) {
        const int64_t gap = m_timeOfDay - *m_previousTimeOfDay;
        const int decimals = view.GetSetting(CBaseResultView::kDiffGapDecimals);
        std::string gapText;
        if ((lap.GetStatus() & CLapRow::kStatusPit) != 0) {
            // The label replaces only the text; the cell's value remains the measured gap.
            gapText = TranslateDataText("lgLabel_Pit");
        } else {
            // A decimals setting outside 0 to 9 gives the text one decimal, while the cell below
            // receives the setting itself as a byte: 255 stays 255.
            char buffer[kNumberTextSize] = {};
            FormatTime(buffer, sizeof buffer, gap, true, TextDecimals(decimals), true);
            // In total seconds the text is the magnitude: a late crossing keeps its sign.
            gapText = gap < 0 ? "-" + std::string(buffer) : std::string(buffer);
        }
        WriteTimeCell(gap, kAttributeNormal, static_cast<uint8_t>(decimals), gapText.c_str());
    } else {
        WriteTimeCell(0, kAttributeNormal, 1, "");
    }
    // Written last because Build adds the track section columns last.
    FillTrackSectionCells(m_lap, kAttributeNew, kAttributeNormal);
}

}  // namespace ravelo
