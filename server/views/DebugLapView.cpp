/*
 * Shows one row per ended lap: fixed columns first, then columns made from the track's timelines
 * and sections. Build lays out the columns and, unless the table is still building, starts the
 * first fill through OnResultsChanged with action 0. That method notes the competitor ids, an
 * upper bound of rows and the track's counts; FillSlice then makes the rows from these notes, a
 * slice at a time. Cells are written without a column index, so the sequence in FillCells must
 * match the sequence of columns in Build.
 */
#include "server/views/DebugLapView.h"

#include <string>

#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseSection.h"
#include "framework/data/BaseTimeline.h"
#include "framework/data/DataLanguageTexts.h"
#include "framework/data/Track.h"
#include "framework/kernel/TextConversion.h"
#include "framework/views/TTViewCell.h"
#include "server/results/LapRow.h"
#include "server/results/ResultRow.h"
#include "server/results/ResultTable.h"
#include "server/results/SectionResult.h"
#include "server/views/ColumnTable.h"

namespace ravelo {

namespace {

// clang-format off
constexpr SColumn kLapColumns[] = {
    {"PassingID",  kCellDWord,   60, 1, true},
    {"No.",        kCellString,  40, 1, true},
    {"Lap",        kCellInteger, 40, 1, true},
    {"Lead",       kCellInteger, 40, 1, true},
    {"Tx TOD",     kCellZTLTime, 80, 1, true},
    {"Elap. Time", kCellZTLTime, 80, 1, true},
    {"Ph Time",    kCellZTLTime, 80, 1, true},
    {"Laptime",    kCellZTLTime, 70, 1, true},
    {"ID",         kCellString,  60, 1, false},
};
// clang-format on

// The key's translation as the caption; one that does not fit the caption buffer stays empty.
std::string Caption(const std::string& key)
{
    std::string text = TranslateDataText(key.c_str());
    // The strict comparison leaves one byte of the buffer free: 127 bytes still fit, 128 give an
    // empty caption.
    return text.size() < CDebugLapView::kCaptionSize ? text : std::string();
}

void AddKeyedColumn(CBaseView& view, uint8_t type, const std::string& key)
{
    view.AddColumn(type, key, 80, 1, false, false, Caption(key).c_str());
}

}  // namespace

// --- Row ---------------------------------------------------------------------------------

CDebugLapViewRow::CDebugLapViewRow(const CLapRow& lap, int timelineCount, int sectionCount, int64_t bestLapTime)
    : CBaseViewRow(lap.GetPassingId()),
      m_lap(&lap),
      m_timelineCount(timelineCount),
      m_sectionCount(sectionCount),
      m_bestLapTime(bestLapTime)
{
}

void CDebugLapViewRow::FillCells(CBaseDataCommInterface&)
{
    Clear();
    const CLapRow& lap = *m_lap;
    const CResultRow* row = lap.GetResultRow();
    // Both the result row and its competitor may be null; the number is then empty and the id cell
    // falls back to the lap's own competitor id.
    const CBaseCompetitor* competitor = row != nullptr ? row->GetCompetitor() : nullptr;
    WriteDWordCell(lap.GetPassingId(), 0);
    WriteStringCell(competitor != nullptr ? competitor->m_number : std::string(), 0);
    WriteIntegerCell(lap.GetLapCount(), 0);
    WriteIntegerCell(lap.GetLeaderLap(), 0);
    WriteTimeCell(lap.GetTimeOfDay(), 0, kDefaultDecimals);
    WriteTimeCell(lap.GetRaceTime(), 0, kDefaultDecimals);
    WriteTimeCell(lap.GetPhotocellTime(), 0, kDefaultDecimals);
    // The mark goes by equal time, so two laps that both match the best time are both marked.
    WriteTimeCell(lap.GetLapTime(), lap.GetLapTime() == m_bestLapTime ? kBestLap : 0, kDefaultDecimals);
    WriteStringCell(FormatText("0x%08X", competitor != nullptr ? competitor->m_id : lap.GetCompetitorId()), 0);
    for (int i = 0; i < m_timelineCount; ++i)
        WriteTimeCell(lap.GetPassingTime(i), 0, kDefaultDecimals);
    // All section times come before all speeds, as Build adds them: 2 timelines and 3 sections
    // give 9 + 2 + 3 + 3 = 17 cells.
    for (int i = 0; i < m_sectionCount; ++i) {
        const BaseSectionResult* result = lap.GetSectionResult(i);
        // A section without a result still gets its cell, otherwise the cells after it would shift
        // into the wrong columns.
        WriteTimeCell(result != nullptr ? result->Time() : CLapRow::kNoTime, 0, kDefaultDecimals);
    }
    for (int i = 0; i < m_sectionCount; ++i) {
        const BaseSectionResult* result = lap.GetSectionResult(i);
        WriteDoubleCell(result != nullptr ? result->Speed() : 0.0, 0);
    }
}

// --- View --------------------------------------------------------------------------------

bool CDebugLapView::Build()
{
    if (!CBaseResultView::Build())
        return false;
    FollowLapsByRebuild();
    AddColumns(*this, kLapColumns);
    if (CTrack* track = m_table->GetRunTrack()) {
        for (CBaseTimeline* t = track->GetFirstTimeline(); t != nullptr; t = track->GetNextTimeline())
            AddKeyedColumn(*this, kCellZTLTime, t->GetDisplayName(true));
        // The suffix keeps a section's time column key apart from its speed column key, which is
        // the bare section name.
        const std::string time = " " + TranslateDataText("lgHeader_Tm");
        for (CBaseSection* s = track->GetFirstSection(); s != nullptr; s = track->GetNextSection())
            AddKeyedColumn(*this, kCellZTLTime, s->m_name + time);
        for (CBaseSection* s = track->GetFirstSection(); s != nullptr; s = track->GetNextSection())
            AddKeyedColumn(*this, kCellMDouble, s->m_name);
    }
    if (!m_table->IsBuilding())
        OnResultsChanged(0, m_table, 0, 0);
    return true;
}

void CDebugLapView::OnResultsChanged(int action, CResultsSubject*, int, int)
{
    if (action != 0)
        return;
    const CResultTable::RowList* rows = m_table->GetResultRows(m_listKind);
    CTrack* track = m_table->GetRunTrack();
    if (rows == nullptr || rows->empty() || track == nullptr)
        return;
    m_fillCompetitors.clear();
    m_fillBound = 0;
    for (const CResultRow* row : *rows) {
        m_fillCompetitors.push_back(row->GetCompetitorId());
        // Counts laps not yet ended too, so the bound can exceed the rows made: 10 and 8 lap rows
        // give 18, but 16 rows if each competitor has one open lap.
        m_fillBound += static_cast<size_t>(row->GetLapRowCount());
    }
    m_fillTimelines = track->GetTimelineCount();
    m_fillSections = track->GetSectionCount();
    m_fillCompetitor = 0;
    m_fillLap = 0;
    StartFill();
}

bool CDebugLapView::FillSlice(CSlice& slice)
{
    // Competitor and lap index, never a pointer: between slices the table may free lap rows.
    for (; m_fillCompetitor < m_fillCompetitors.size(); ++m_fillCompetitor, m_fillLap = 0) {
        const CResultRow* row = m_table->GetRow(m_fillCompetitors[m_fillCompetitor]);
        if (row == nullptr)
            continue;
        for (; m_fillLap < row->GetLapRowCount(); ++m_fillLap) {
            // A lap not yet ended has no passing: its id would be every competitor's, and a client
            // keeps one row per id.
            const CLapRow& lap = *row->GetLapRow(m_fillLap);
            if (lap.GetPassingId() == CLapRow::kNoId)
                continue;
            auto lapRow =
                std::make_unique<CDebugLapViewRow>(lap, m_fillTimelines, m_fillSections, row->GetBestLapTime());
            // Filled at once, while the lap pointer inside the row is still valid.
            lapRow->FillCells(m_data);
            lapRow->Compact();
            AddRow(std::move(lapRow));
            if (slice.Done()) {
                // The return skips the loop's own increment; without this step the next slice
                // would make the same lap again. After lap index 4 it resumes at 5.
                ++m_fillLap;
                return false;
            }
        }
    }
    m_fillCompetitors.clear();
    return true;
}

}  // namespace ravelo
