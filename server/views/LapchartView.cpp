#include "server/views/LapchartView.h"

#include <algorithm>
#include <tuple>

#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseCompetitorContainer.h"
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

CLapchartViewRow::CLapchartViewRow(uint32_t id, int lapNumber, int competitorCount,
                                   const std::vector<const CLapRow*>& lapRows)
    : CBaseViewRow(id), m_lapNumber(lapNumber), m_competitorCount(competitorCount)
{
    // A competitor that joined after the columns were made has no place column: the row keeps to
    // the layout, whose cell count the clients read by.
    const size_t places = std::min(lapRows.size(), static_cast<size_t>(std::max(competitorCount, 0)));
    m_places.reserve(places);
    for (size_t i = 0; i < places; ++i) {
        const CLapRow* lap = lapRows[i];
        SPlace place;
        if (const CBaseCompetitor* competitor = CompetitorOf(lap)) {
            place.competitorId = competitor->m_id;
            place.number = competitor->GetNumber();
        }
        place.status = lap->GetStatus();
        // Laps behind travel as an unsigned cell: the difference as it wraps.
        place.lapsBehind = static_cast<uint32_t>(static_cast<int>(lap->GetLeaderLap()) - lap->GetLapCount());
        m_places.push_back(std::move(place));
    }
}

void CLapchartViewRow::FillCells(CBaseDataCommInterface&)
{
    Clear();
    WriteStringCell(std::string(), 0);
    WriteIntegerCell(m_lapNumber, 0);
    for (const SPlace& place : m_places)
        WriteStringCell(place.number, 0);
    for (int i = static_cast<int>(m_places.size()); i < m_competitorCount; ++i)
        WriteStringCell(std::string(), 0);
}

void CLapchartViewRow::FillSpecialCells()
{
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
    m_competitorCount = 0;
    m_special = GetParameters().HasValue("SpecialLapchart");
    if (!m_special)
        AddColumn(kCellString, "lgHeader_Competitors", 35, 0, false, false);
    AddColumn(kCellDWord, "lgHeader_Lap", 35, 1, true, false);
    CResultTable* table = GetResultTable();
    if (CBaseCompetitorContainer* competitors = table->GetCompetitorContainer()) {
        for (CBaseCompetitor* c = competitors->GetFirst(); c != nullptr; c = competitors->GetNext()) {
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
    if (!table->IsBuilding())
        RebuildRows();
    return true;
}

void CLapchartView::OnResultsChanged(int action, CResultsSubject*, int, int)
{
    if (action == 0)
        RebuildRows();
}

std::vector<const CLapRow*> CLapchartView::CollectLaps() const
{
    // Sorted by keys copied out as the laps are walked: a long race's lap rows lie all over the
    // heap, and a sort that read them would miss the cache at every comparison.
    struct SKeyed {
        uint16_t lapCount;
        int64_t raceTime;
        uint32_t passingId;
        const CLapRow* lap;
    };
    std::vector<SKeyed> keyed;
    for (const auto& [id, row] : GetResultTable()->GetRows()) {
        const CBaseCompetitor* competitor = row->GetCompetitor();
        if (competitor != nullptr && competitor->IsHidden())
            continue;
        const CLapRow* previous = nullptr;
        for (int i = 0; i < row->GetLapRowCount(); ++i) {
            const CLapRow* lap = row->GetLapRow(i);
            // Warm-up laps stay off the chart; one lap row per lap and competitor.
            if (lap->GetFlagType() == 0 || lap->GetPassingId() == CLapRow::kNoId || !lap->CountsLap())
                continue;
            if (previous != nullptr && previous->GetLapCount() == lap->GetLapCount())
                continue;
            keyed.push_back({lap->GetLapCount(), lap->GetRaceTime(), lap->GetPassingId(), lap});
            previous = lap;
        }
    }
    // Lap by lap, each by race time, equal times in passing order.
    std::sort(keyed.begin(), keyed.end(), [](const SKeyed& a, const SKeyed& b) {
        return std::tie(a.lapCount, a.raceTime, a.passingId) < std::tie(b.lapCount, b.raceTime, b.passingId);
    });
    std::vector<const CLapRow*> laps;
    laps.reserve(keyed.size());
    for (const SKeyed& k : keyed)
        laps.push_back(k.lap);
    return laps;
}

void CLapchartView::AddHeaderRow(uint32_t id, const std::vector<const CLapRow*>& group)
{
    auto header = std::make_unique<CLapchartViewRow>(id, 0, m_competitorCount, std::vector<const CLapRow*>{});
    header->WriteTextCell(TranslateDataText("lgHeader_Competitors").c_str(), 0);
    header->WriteIntegerCell(0, 0);
    for (int i = 0; i < m_competitorCount; ++i) {
        const CBaseCompetitor* competitor =
            i < static_cast<int>(group.size()) ? CompetitorOf(group[static_cast<size_t>(i)]) : nullptr;
        if (competitor != nullptr)
            header->WriteStringCell(FormatText("%s (%s)", competitor->GetDriverDisplayName(kFullName).c_str(),
                                               competitor->m_number.c_str()),
                                    0);
        else
            header->WriteTextCell("-", 0);
    }
    AddRow(std::move(header));
}

void CLapchartView::RebuildRows()
{
    DeleteAllRows();
    const std::vector<const CLapRow*> laps = CollectLaps();
    uint32_t nextId = 0;
    bool headerMade = false;
    std::vector<const CLapRow*> group;
    auto closeGroup = [&](bool header) {
        if (header && !m_special)
            AddHeaderRow(nextId++, group);
        auto row = std::make_unique<CLapchartViewRow>(nextId++, group.front()->GetLapCount(), m_competitorCount, group);
        if (m_special)
            row->FillSpecialCells();
        else
            row->FillCells(m_data);
        AddRow(std::move(row));
        group.clear();
    };
    for (const CLapRow* lap : laps) {
        if (!group.empty() && lap->GetLapCount() > group.front()->GetLapCount()) {
            closeGroup(!headerMade);
            headerMade = true;
        }
        group.push_back(lap);
    }
    if (!group.empty())
        closeGroup(false);
    SendAllRowsToClients();
}

}  // namespace ravelo
