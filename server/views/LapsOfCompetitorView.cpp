/*
 * Lists the laps of the chosen competitors as text cells, in a plain form and in an extended form
 * that groups them into driver blocks. In both, RebuildRows goes through ForEachListedRow, which
 * empties the view and captions each competitor, then walks the lap rows, adds a view row per
 * listed lap and sends the whole list at the end. The two FillCells overrides are empty, so the
 * rebuild must call the specific fill methods itself, while the lap rows are at hand.
 */
#include "server/views/LapsOfCompetitorView.h"

#include <optional>
#include <string>
#include <vector>

#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseSection.h"
#include "framework/data/DataLanguageTexts.h"
#include "framework/data/Track.h"
#include "framework/kernel/TextConversion.h"
#include "framework/kernel/TimeTexts.h"
#include "framework/views/TTViewCell.h"
#include "server/results/LapRow.h"
#include "server/results/ResultRow.h"
#include "server/results/ResultTable.h"
#include "server/results/SectionResult.h"

namespace ravelo {

namespace {

// The extended view also uses this value as its "no driver yet" mark when it opens and closes
// driver blocks.
constexpr uint8_t kFullName = 255;
constexpr uint8_t kDriverText = 12;
constexpr int kTextSize = 64;

// A display setting as text decimals: the default time decimals (and anything outside 0..4) is one.
int TextDecimals(int decimals) { return decimals >= 0 && decimals <= 4 ? decimals : 1; }

// FormatTime, compact.
std::string TimeText(int64_t time, int decimals)
{
    char text[kTextSize] = {};
    FormatTime(text, sizeof text, time, true, static_cast<uint32_t>(TextDecimals(decimals)), false);
    return text;
}

// FormatTimeDiff with the plus sign, compact, 3 decimals; 0 gives an empty text.
std::string DiffText(int64_t difference)
{
    char text[kTextSize] = {};
    FormatTimeDiff(text, sizeof text, difference, true, true, 3);
    return text;
}

std::string LapText(const CLapRow& lap)
{
    // Lap 7 reads "p7" when its pit bit is set and "7" otherwise.
    return FormatText((lap.GetStatus() & CLapRow::kStatusPit) != 0 ? "p%d" : "%d", lap.GetLapCount());
}

// Null is accepted because the first listed lap of a competitor has no previous one.
bool HasLapTime(const CLapRow* lap) { return lap != nullptr && lap->GetLapTime() != CLapRow::kNoTime; }

// The lap time and the two differences of a lap-list row, as texts.
struct SLapTexts {
    std::string lapTime;
    uint8_t lapTimeMark = 0;
    std::string toBest;
    std::string toPrevious;
};

SLapTexts LapTexts(const CLapRow& lap, const CLapRow* previous, int64_t best)
{
    SLapTexts texts;
    texts.lapTime = TimeText(lap.GetLapTime(), 1);
    // The comparison is by value, so two laps that equal the best time both carry the mark.
    texts.lapTimeMark = lap.GetLapTime() == best ? CResultRow::kMarkPersonalBest : 0;
    // Both differences stay empty unless both of their times exist, since kNoTime must not enter
    // the subtraction. With a lap of 61.5 s, a best of 61.0 s and a previous lap of 62.0 s, they
    // are plus 0.5 s and minus 0.5 s; the best lap itself has difference 0 and so an empty text.
    if (HasLapTime(&lap) && best != CLapRow::kNoTime)
        texts.toBest = DiffText(lap.GetLapTime() - best);
    if (HasLapTime(&lap) && HasLapTime(previous))
        texts.toPrevious = DiffText(lap.GetLapTime() - previous->GetLapTime());
    return texts;
}

std::string Caption(const CBaseCompetitor& competitor)
{
    return "(" + competitor.GetNumber() + ") " + competitor.GetDriverDisplayName(kFullName);
}

// The listed rows with the key of each, after the previous rows and info texts are emptied
// (also when the table has no rows in the view's list); always true.
template <class F>
bool ForEachListedRow(CBaseResultView& view, const SCompetitorFilter& filter, F call)
{
    const std::optional<std::vector<CResultRow*>> rows = LapListRows(view, filter);
    // A table without rows empties the view: its laps are gone with them.
    view.DeleteAllRows();
    view.ClearInfoTexts();
    if (!rows)
        return true;
    uint32_t key = kFirstLapGroupKey;
    for (CResultRow* row : *rows) {
        if (row->GetCompetitor() == nullptr)
            continue;
        // The caption is stored under the key that the callback then sets as the value of the rows
        // it adds, which ties those rows to their competitor.
        view.SetInfoText(static_cast<int32_t>(key), Caption(*row->GetCompetitor()));
        call(*row, key);
        // Only rows with a competitor use up a key, so the third captioned one gets
        // kFirstLapGroupKey + 4.
        key += 2;
    }
    return true;
}

// Lap count 0 is left out even when the lap passes IsCountedLap.
bool IsListedLap(const CLapRow& lap) { return IsCountedLap(lap) && lap.GetLapCount() != 0; }

}  // namespace

// --- Laps of a competitor ----------------------------------------------------------------------

CLapsOfCompetitorViewRow::CLapsOfCompetitorViewRow(CBaseResultView& view, CLapRow& lap)
    : CBaseResultViewRow(lap.GetPassingId(), view, lap.GetResultRow()), m_lap(&lap)
{
}

// The cells stay as FillLapCells wrote them: the differences need the previous lap and the best
// time, which this signature does not carry.
void CLapsOfCompetitorViewRow::FillCells(CBaseDataCommInterface&) {}

void CLapsOfCompetitorViewRow::FillLapCells(const CLapRow* previous, int64_t best)
{
    // The fill works once per row. The pointer is dropped at its end, so a second call returns
    // here and leaves the cells untouched.
    if (m_lap == nullptr)
        return;
    CLapRow& lap = *m_lap;
    const SLapTexts texts = LapTexts(lap, previous, best);
    Clear();
    WriteStringCell(LapText(lap), 0);
    WriteStringCell(texts.lapTime, texts.lapTimeMark);
    WriteStringCell(texts.toBest, 0);
    WriteStringCell(texts.toPrevious, 0);
    WriteStringCell(TimeText(lap.GetTimeOfDay(), 1), 0);
    FillTrackSectionCells(&lap, kOwnMark, kOwnMark);
    // The view row lives on after the rebuild, while a full recalculation frees the table's lap
    // rows, so the pointer must not be kept.
    m_lap = nullptr;
}

bool CLapsOfCompetitorView::Build()
{
    if (!CBaseResultView::Build())
        return false;
    FollowLapsByRebuild();
    m_filter = SCompetitorFilter::Read(GetParameters());
    for (const auto& [key, width] :
         {std::pair{"lgHeader_Lap", 40u}, std::pair{"lgHeader_Laptime", 60u}, std::pair{"lgHeader_Diff", 60u},
          std::pair{"lgHeader_Gap", 60u}, std::pair{"lgHeader_TimeOfDay", 80u}})
        AddColumn(kCellString, key, width, 1, false, false);
    // The section columns come after the five fixed ones, in the order in which FillLapCells
    // writes its cells.
    AddTrackSectionColumns();
    if (!GetResultTable()->IsBuilding())
        RebuildRows();
    return true;
}

void CLapsOfCompetitorView::OnResultsChanged(int action, CResultsSubject*, int, int)
{
    if (action == 0)
        RebuildRows();
}

void CLapsOfCompetitorView::RebuildRows()
{
    const bool rebuilt = ForEachListedRow(*this, m_filter, [this](CResultRow& row, uint32_t key) {
        // Starts at null for each competitor, so a first lap is not compared with the last lap of
        // the competitor before.
        const CLapRow* previous = nullptr;
        for (int i = 0; i < row.GetLapRowCount(); ++i) {
            CLapRow* lap = row.GetLapRow(i);
            if (!IsListedLap(*lap))
                continue;
            auto viewRow = std::make_unique<CLapsOfCompetitorViewRow>(*this, *lap);
            viewRow->FillLapCells(previous, row.GetBestLapTime());
            viewRow->SetValue(key);
            AddRow(std::move(viewRow));
            // Moves on only at listed laps: when a lap row is skipped, the next difference is
            // taken against the last lap shown.
            previous = lap;
        }
    });
    if (rebuilt)
        SendAllRowsToClients();
}

// --- Extended laps of a competitor -------------------------------------------------------------

CLapsOfCompetitorViewExRow::CLapsOfCompetitorViewExRow(uint32_t id, CBaseResultView& view, const CLapRow* lap)
    : CBaseViewRow(id, view.GetParameters()), m_view(view), m_lap(lap)
{
}

void CLapsOfCompetitorViewExRow::FillCells(CBaseDataCommInterface&) {}

void CLapsOfCompetitorViewExRow::FillLapCells(const CLapRow* previous, int64_t best)
{
    if (m_lap == nullptr)
        return;
    const CLapRow& lap = *m_lap;
    const SLapTexts texts = LapTexts(lap, previous, best);
    Clear();
    WriteStringCell(LapText(lap), 0);
    // Fills the narrow space column, which driver rows use for their text.
    WriteStringCell(std::string(), 0);
    WriteStringCell(texts.lapTime, texts.lapTimeMark);
    WriteStringCell(texts.toBest, 0);
    WriteStringCell(texts.toPrevious, 0);
    WriteStringCell(TimeText(lap.GetTimeOfDay(), 1), 0);
    WriteStringCell(FormatText("%f", lap.GetSpeed()), 0);
    WriteStringCell(GetFlagName(lap.GetFlagType()), 0);
    FillSectionTextCells(lap);
    m_lap = nullptr;
}

void CLapsOfCompetitorViewExRow::FillDriverHeaderCells(const CBaseCompetitor& competitor, uint8_t driver)
{
    // Writes the same eight leading cells as a lap row: an empty one, the driver's name in the
    // space column and six more empty ones. A different number would shift the section cells out
    // of their columns.
    Clear();
    WriteStringCell(std::string(), 0);
    WriteStringCell(competitor.GetDriverName(driver), kDriverText);
    for (int i = 0; i < 6; ++i)
        WriteStringCell(std::string(), 0);
    FillEmptySectionCells();
}

void CLapsOfCompetitorViewExRow::FillDriverBestCells(const CBaseCompetitor&, uint8_t, const CLapRow* driverBest)
{
    Clear();
    WriteStringCell(std::string(), 0);
    // Without a best lap the row shows the translated label and the colon with no time after them.
    const std::string time = driverBest != nullptr ? TimeText(driverBest->GetLapTime(), 1) : std::string();
    WriteStringCell(TranslateDataText("lgHeader_BestTm") + ": " + time, kDriverText);
    for (int i = 0; i < 6; ++i)
        WriteStringCell(std::string(), 0);
    FillEmptySectionCells();
}

void CLapsOfCompetitorViewExRow::FillEmptyCells()
{
    Clear();
    for (int i = 0; i < 8; ++i)
        WriteStringCell(std::string(), 0);
    FillEmptySectionCells();
}

void CLapsOfCompetitorViewExRow::FillEmptySectionCells()
{
    // Mirrors FillSectionTextCells: for each section the speed cell comes first, then the time
    // cell, under the same two conditions. The two methods must change together, or block rows and
    // lap rows will differ in width.
    for (const CBaseSection* section : m_view.GetTrackIndexSections()) {
        if (CBaseResultView::IsSpeedSection(*section))
            WriteStringCell(std::string(), 0);
        if (CBaseResultView::HasTimeColumn(*section))
            WriteStringCell(std::string(), 0);
    }
}

void CLapsOfCompetitorViewExRow::FillSectionTextCells(const CLapRow& lap)
{
    const std::vector<CBaseSection*> sections = m_view.GetTrackIndexSections();
    for (size_t i = 0; i < sections.size(); ++i) {
        const CBaseSection& section = *sections[i];
        // The result is looked up by the section's position in the track index list, not by its
        // m_order.
        const BaseSectionResult* result = lap.GetSectionResult(static_cast<int>(i));
        const bool stopped = result != nullptr && result->m_stopped != 0;
        if (CBaseResultView::IsSpeedSection(section)) {
            // The inner FormatText builds the format for the outer one: a setting of 2 gives
            // "%0.2f", and a setting outside 0 to 4 gives "%0.1f".
            std::string speed;
            if (stopped)
                speed = "STOP";
            else if (result != nullptr)
                speed = FormatText(
                    FormatText("%%0.%df", TextDecimals(m_view.GetSetting(CBaseResultView::kSpeedDecimals))).c_str(),
                    result->Speed());
            // The cell is written even when there is no result, so the cells after it keep their
            // columns.
            WriteStringCell(speed, 0);
        }
        if (CBaseResultView::HasTimeColumn(section)) {
            std::string time;
            if (stopped)
                time = "STOP";
            else if (result != nullptr)
                time = TimeText(result->Time(), m_view.GetSetting(CBaseResultView::kSectionDecimals));
            WriteStringCell(time, 0);
        }
    }
}

bool CLapsOfCompetitorViewEx::Build()
{
    if (!CBaseResultView::Build())
        return false;
    FollowLapsByRebuild();
    m_filter = SCompetitorFilter::Read(GetParameters());
    AddColumn(kCellString, "lgHeader_Lap", 40, 1, false, false);
    AddColumn(kCellString, "lgHeader_Space", 10, 0, false, true, "");
    for (const auto& [key, width] :
         {std::pair{"lgHeader_Laptime", 60u}, std::pair{"lgHeader_Diff", 60u}, std::pair{"lgHeader_Gap", 60u},
          std::pair{"lgHeader_TimeOfDay", 80u}, std::pair{"lgHeader_Speed", 70u}, std::pair{"lgHeader_Flag", 70u}})
        AddColumn(kCellString, key, width, 1, false, false);
    AddSectionTextColumns();
    if (!GetResultTable()->IsBuilding())
        RebuildRows();
    return true;
}

void CLapsOfCompetitorViewEx::AddSectionTextColumns()
{
    AddColumnGroup("lgLabel_Track_Section_Columns");
    for (const CBaseSection* section : GetTrackIndexSections()) {
        const std::string name = section->GetShortName();
        // The key comes from the section's order and the caption from its short name: order 3
        // gives "lgHeader_Sec_3", and "lgHeader_Sec_Tm_3" for the added time column.
        AddColumn(kCellString, FormatText("lgHeader_Sec_%d", section->m_order), 55, 1, false, false, name.c_str());
        if (CBaseResultView::IsSpeedSection(*section) && (section->m_flags & CBaseSection::kFlagWithTrack) != 0) {
            const std::string caption = name + " " + TranslateDataText("lgHeader_Tm");
            AddColumn(kCellString, FormatText("lgHeader_Sec_Tm_%d", section->m_order), 55, 1, false, false,
                      caption.c_str());
        }
    }
}

void CLapsOfCompetitorViewEx::OnResultsChanged(int action, CResultsSubject*, int, int)
{
    if (action == 0)
        RebuildRows();
}

void CLapsOfCompetitorViewEx::RebuildRows()
{
    // Row ids are a running number across all competitors, because header, best time and empty
    // rows have no passing id to use.
    uint32_t n = 0;
    const bool rebuilt = ForEachListedRow(*this, m_filter, [&](CResultRow& row, uint32_t key) {
        const CBaseCompetitor& competitor = *row.GetCompetitor();
        // The view takes ownership of the row, and the returned pointer is used to fill it
        // straight away. Rows thus enter the view without cells and must be filled before the list
        // is sent at the end.
        auto add = [&](const CLapRow* lap) {
            auto viewRow = std::make_unique<CLapsOfCompetitorViewExRow>(n++, *this, lap);
            viewRow->SetValue(key);
            return static_cast<CLapsOfCompetitorViewExRow*>(AddRow(std::move(viewRow)));
        };
        // A competitor without lap rows keeps the caption but gets no block.
        if (row.GetLapRowCount() == 0)
            return;
        uint8_t driver = kFullName;
        const CLapRow* driverBest = nullptr;
        const CLapRow* previous = nullptr;
        // Reads driver and driverBest by reference, so it must run before the next block's driver
        // is stored. It clears driverBest, so each block finds its own best lap.
        auto closeBlock = [&] {
            add(nullptr)->FillDriverBestCells(competitor, driver, driverBest);
            add(nullptr)->FillEmptyCells();
            driverBest = nullptr;
        };
        for (int i = 0; i < row.GetLapRowCount(); ++i) {
            const CLapRow* lap = row.GetLapRow(i);
            if (!IsListedLap(*lap))
                continue;
            // A block is a run of successive laps by one driver: the drivers 0, 0, 1, 0 make three
            // blocks, and driver 0 gets two, each with its own best time.
            if (lap->GetDriver() != driver) {
                if (driver != kFullName)
                    closeBlock();
                add(nullptr)->FillDriverHeaderCells(competitor, lap->GetDriver());
                driver = lap->GetDriver();
            }
            // The strict comparison keeps the earlier lap when two times are equal.
            if (driverBest == nullptr || lap->GetLapTime() < driverBest->GetLapTime())
                driverBest = lap;
            // The mark and the first difference use the best time of the competitor's row, not
            // that of the block, and previous carries over a change of driver.
            add(lap)->FillLapCells(previous, row.GetBestLapTime());
            previous = lap;
        }
        // Blocks inside the loop are closed by a change of driver; nothing follows the last one,
        // so it is closed here.
        closeBlock();
    });
    if (rebuilt)
        SendAllRowsToClients();
}

}  // namespace ravelo
