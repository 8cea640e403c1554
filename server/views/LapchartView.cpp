/*
 * Turns laps stored per competitor into chart rows stored per lap count. RebuildRows resets the
 * reading state and starts the fill; FillSlice first lets ReadLaps sort the laps into
 * m_lapsByCount, then makes a row from each group that is not empty. Both phases can stop when the
 * slice is done and keep their position in members, so the next call goes on from there. The
 * competitor count fixed in Build is handed to each row, which cuts or pads its places to that
 * width.
 */
#include "server/views/LapchartView.h"

#include <algorithm>
#include <tuple>

#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseCompetitorContainer.h"
#include "framework/data/BasePassing.h"
#include "framework/data/DataLanguageTexts.h"
#include "framework/kernel/TextConversion.h"
#include "framework/views/TTViewCell.h"
#include "server/results/LapRow.h"
#include "server/results/ResultRow.h"
#include "server/results/ResultTable.h"

namespace ravelo {

namespace {

constexpr uint32_t kNone = 0xFFFFFFFF;
constexpr uint8_t kFullName = 255;

const CBaseCompetitor* CompetitorOf(const CLapRow* lap)
{
    const CResultRow* row = lap->GetResultRow();
    return row != nullptr ? row->GetCompetitor() : nullptr;
}

}  // namespace

// --- Row ----------------------------------------------------------------------------------------

CLapchartViewRow::SPlace CLapchartViewRow::PlaceOf(const CLapRow& lap)
{
    // A lap without a competitor keeps the defaults, id 0xFFFFFFFF and an empty number, but still
    // takes its place in the crossing order.
    SPlace place;
    if (const CBaseCompetitor* competitor = CompetitorOf(&lap)) {
        place.competitorId = competitor->m_id;
        place.number = competitor->GetNumber();
    }
    place.status = lap.GetStatus();
    // Laps behind travel as an unsigned cell: the difference as it wraps.
    place.lapsBehind = static_cast<uint32_t>(static_cast<int>(lap.GetLeaderLap()) - lap.GetLapCount());
    return place;
}

CLapchartViewRow::CLapchartViewRow(uint32_t id, int lapNumber, int competitorCount, std::vector<SPlace> places)
    : CBaseViewRow(id), m_lapNumber(lapNumber), m_competitorCount(competitorCount), m_places(std::move(places))
{
    // A competitor that joined after the columns were made has no place column: the row keeps to
    // the layout, whose cell count the clients read by.
    m_places.resize(std::min(m_places.size(), static_cast<size_t>(std::max(competitorCount, 0))));
}

uint8_t CLapchartViewRow::PlaceMark(uint32_t status)
{
    // The pit bit is tested first, so a pit lap that was also a manual passing gets kMarkPit.
    if ((status & CLapRow::kStatusPit) != 0)
        return kMarkPit;
    // The kind occupies bits 2 to 4 of the status word and is compared in place, without a shift.
    const bool manual = (status & 0x1Cu) == CBasePassing::kKindManual;
    return manual || (status & CLapRow::kStatusNotNormal) != 0 ? kMarkNotNormal : 0;
}

void CLapchartViewRow::FillCells(CBaseDataCommInterface&)
{
    Clear();
    // Yellow and not-counting yellow (flag types 2 and 3) are the periods a chart shows.
    const bool yellow = std::any_of(m_places.begin(), m_places.end(), [](const SPlace& place) {
        // The flag type sits in bits 16 to 18: a status of 0x00020000 gives 2, and one such place
        // is enough to mark the whole lap.
        const uint32_t flag = (place.status >> 16) & 7u;
        return flag == 2 || flag == 3;
    });
    WriteStringCell(std::string(), yellow ? kMarkYellow : 0);
    WriteIntegerCell(m_lapNumber, 0);
    for (const SPlace& place : m_places)
        WriteStringCell(place.number, PlaceMark(place.status));
    // Three places in a chart of five competitors leave two empty cells here, so the row matches
    // the columns made in Build.
    for (int i = static_cast<int>(m_places.size()); i < m_competitorCount; ++i)
        WriteStringCell(std::string(), 0);
}

void CLapchartViewRow::FillSpecialCells()
{
    // There is no leading text cell here, because Build leaves out the competitors column in the
    // special form; the lap number is the first cell.
    Clear();
    WriteIntegerCell(m_lapNumber, 0);
    for (const SPlace& place : m_places) {
        WriteDWordCell(place.competitorId, 0);
        WriteDWordCell(place.status, 0);
        WriteDWordCell(place.lapsBehind, 0);
    }
    for (int i = static_cast<int>(m_places.size()); i < m_competitorCount; ++i) {
        WriteDWordCell(kNone, 0);
        WriteDWordCell(kNone, 0);
        WriteIntegerCell(0, 0);
    }
}

// --- View ---------------------------------------------------------------------------------------

bool CLapchartView::Build()
{
    if (!CBaseResultView::Build())
        return false;
    FollowLapsByRebuild();
    m_competitorCount = 0;
    m_special = GetParameters().HasValue("SpecialLapchart");
    if (!m_special)
        AddColumn(kCellString, "lgHeader_Competitors", 35, 0, false, false);
    AddColumn(kCellDWord, "lgHeader_Lap", 35, 1, true, false);
    CResultTable* table = GetResultTable();
    if (CBaseCompetitorContainer* competitors = table->GetCompetitorContainer()) {
        for (CBaseCompetitor* c = competitors->GetFirst(); c != nullptr; c = competitors->GetNext()) {
            // ReadLaps passes over hidden competitors as well, so their laps never take a place
            // for which no column was made.
            if (c->IsHidden())
                continue;
            const int n = m_competitorCount;
            if (m_special) {
                for (const char* format : {"Res%d", "RM%d", "LBL%d"}) {
                    const std::string key = FormatText(format, n + 1);
                    AddColumn(kCellDWord, key, 30, 1, false, false, key.c_str());
                }
            } else {
                const std::string key = std::to_string(n);
                AddColumn(kCellString, key, 30, 1, false, false, key.c_str());
            }
            m_competitorCount = n + 1;
        }
    }
    // While the table is still building, the rows wait for the action 0 that OnResultsChanged
    // answers.
    if (!table->IsBuilding())
        RebuildRows();
    return true;
}

void CLapchartView::OnResultsChanged(int action, CResultsSubject*, int, int)
{
    if (action == 0)
        RebuildRows();
}

void CLapchartView::RebuildRows()
{
    StartReading();
    StartFill();
}

void CLapchartView::StartReading()
{
    CResultTable* table = GetResultTable();
    // Ids are collected instead of row pointers. ReadLaps looks each one up again when its turn
    // comes, so a competitor that left the table between slices is found as null and skipped.
    m_fillCompetitors.clear();
    for (const auto& [id, row] : table->GetRows())
        m_fillCompetitors.push_back(id);
    m_readCompetitor = 0;
    m_readLap = 0;
    // No lap count equals -1, so the first lap of a competitor is not taken for a repeat.
    m_lastLapCount = -1;
    m_readRecalculations = table->GetRecalculationCount();
    m_reading = true;
    m_lapsByCount.clear();
    m_nextLapCount = 0;
    m_nextId = 0;
    m_headerMade = false;
}

bool CLapchartView::ReadLaps(CSlice& slice)
{
    CResultTable* table = GetResultTable();
    // The place is competitor and lap index: a recalculation since the reading began freed the
    // lap rows read, so the reading starts over.
    if (table->GetRecalculationCount() != m_readRecalculations)
        StartReading();
    // The loop has no initialiser because the members hold the place where the previous slice
    // stopped. The lap index and the last lap count are reset only when the reading moves on to
    // another competitor.
    for (; m_readCompetitor < m_fillCompetitors.size(); ++m_readCompetitor, m_readLap = 0, m_lastLapCount = -1) {
        CResultRow* row = table->GetRow(m_fillCompetitors[m_readCompetitor]);
        if (row == nullptr || (row->GetCompetitor() != nullptr && row->GetCompetitor()->IsHidden()))
            continue;
        for (; m_readLap < row->GetLapRowCount(); ++m_readLap) {
            const CLapRow* lap = row->GetLapRow(m_readLap);
            // Warm-up laps stay off the chart; one lap row per lap and competitor.
            if (lap->GetFlagType() == 0 || lap->GetPassingId() == CLapRow::kNoId || !lap->CountsLap())
                continue;
            // Only neighbouring repeats are dropped: the counts 4, 4, 5 keep the first 4 and the
            // 5.
            if (m_lastLapCount == lap->GetLapCount())
                continue;
            m_lastLapCount = lap->GetLapCount();
            const size_t count = lap->GetLapCount();
            // The lap count is the index: count 7 with five groups present grows the vector to
            // eight. Groups that stay empty are passed over in FillSlice.
            if (count >= m_lapsByCount.size())
                m_lapsByCount.resize(count + 1);
            m_lapsByCount[count].push_back({lap->GetRaceTime(), lap->GetPassingId(), CLapchartViewRow::PlaceOf(*lap)});
            if (slice.Done()) {
                // The return bypasses the loop's own increment, so the index is moved past the lap
                // just kept.
                ++m_readLap;
                return false;
            }
        }
    }
    m_fillCompetitors.clear();
    m_reading = false;
    return true;
}

bool CLapchartView::FillSlice(CSlice& slice)
{
    // When the reading ends with time left in the slice, row making starts in the same call.
    if (m_reading && !ReadLaps(slice))
        return false;
    for (; m_nextLapCount < m_lapsByCount.size(); ++m_nextLapCount) {
        std::vector<SLap>& group = m_lapsByCount[m_nextLapCount];
        if (group.empty())
            continue;
        // The flag is set at the first group that is not empty, whether or not a header follows,
        // so the search for further laps runs once per fill.
        if (!m_headerMade) {
            m_headerMade = true;
            // The header names the first lap's crossers when more laps follow.
            const bool more = std::any_of(m_lapsByCount.begin() + static_cast<std::ptrdiff_t>(m_nextLapCount) + 1,
                                          m_lapsByCount.end(), [](const std::vector<SLap>& g) { return !g.empty(); });
            if (more && !m_special) {
                // The header pairs the group's index with the place column, so the group must be
                // in crossing order before AddHeaderRow reads it.
                std::sort(group.begin(), group.end(), [](const SLap& a, const SLap& b) {
                    return std::tie(a.raceTime, a.passingId) < std::tie(b.raceTime, b.passingId);
                });
                AddHeaderRow(group);
            }
        }
        AddLapRow(static_cast<int>(m_nextLapCount), group);
        // AddLapRow has already moved the places out; the swap also gives back the group's memory
        // while the rest of the chart is still being made.
        std::vector<SLap>().swap(group);
        if (slice.Done()) {
            ++m_nextLapCount;
            return false;
        }
    }
    m_lapsByCount.clear();
    return true;
}

void CLapchartView::AddHeaderRow(const std::vector<SLap>& group)
{
    auto header =
        std::make_unique<CLapchartViewRow>(m_nextId++, 0, m_competitorCount, std::vector<CLapchartViewRow::SPlace>{});
    header->WriteTextCell(TranslateDataText("lgHeader_Competitors").c_str(), 0);
    header->WriteIntegerCell(0, 0);
    CResultTable* table = GetResultTable();
    for (int i = 0; i < m_competitorCount; ++i) {
        // Column i names the competitor who crossed at place i. A column beyond the group, or a
        // competitor whose row is no longer in the table, shows "-".
        const CResultRow* row = i < static_cast<int>(group.size())
                                    ? table->GetRow(group[static_cast<size_t>(i)].place.competitorId)
                                    : nullptr;
        const CBaseCompetitor* competitor = row != nullptr ? row->GetCompetitor() : nullptr;
        if (competitor != nullptr)
            header->WriteStringCell(FormatText("%s (%s)", competitor->GetDriverDisplayName(kFullName).c_str(),
                                               competitor->m_number.c_str()),
                                    0);
        else
            header->WriteTextCell("-", 0);
    }
    AddRow(std::move(header));
}

void CLapchartView::AddLapRow(int lapCount, std::vector<SLap>& group)
{
    // By race time, equal times in passing order.
    std::sort(group.begin(), group.end(), [](const SLap& a, const SLap& b) {
        return std::tie(a.raceTime, a.passingId) < std::tie(b.raceTime, b.passingId);
    });
    std::vector<CLapchartViewRow::SPlace> places;
    places.reserve(group.size());
    for (SLap& lap : group)
        places.push_back(std::move(lap.place));
    // Row ids continue from the header: the first lap row has id 1 after a header row and id 0
    // without one.
    auto row = std::make_unique<CLapchartViewRow>(m_nextId++, lapCount, m_competitorCount, std::move(places));
    if (m_special)
        row->FillSpecialCells();
    else
        row->FillCells(m_data);
    AddRow(std::move(row));
}

}  // namespace ravelo
