#include "server/results/MergeTable.h"

#include <algorithm>
#include <cstdio>

#include "framework/data/BaseCompetitorContainer.h"
#include "framework/data/BaseMergeRow.h"
#include "framework/data/BaseRun.h"
#include "framework/data/Data.h"
#include "framework/data/ModifyMerge.h"
#include "framework/kernel/BaseModule.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/TextConversion.h"
#include "framework/kernel/XmlDocument.h"
#include "server/results/ResultManager.h"
#include "server/results/ResultRow.h"
#include "server/results/ResultTable.h"

namespace ravelo {

namespace {

constexpr uint8_t kCompetitorDeleted = 0x01;

// Statuses 3 to 7 do not count, except in a points merge.
bool ResultCounts(uint8_t status, uint8_t mergeType)
{
    return mergeType == CMergeTable::kPoints || status < 3 || status > 7;
}

// The rows a merge takes from a run's table, in the table's order: the result order for a race,
// the best-lap order otherwise.
std::vector<CResultRow*> OrderedRows(CResultTable& table, bool raceOrder)
{
    const CResultTable::RowList* rows = table.GetResultRows(raceOrder ? 0 : 1);
    return rows != nullptr ? *rows : std::vector<CResultRow*>{};
}

// A table that is still building tells its observers with action 0 when it is done.
bool StillBuilding(const CResultTable& table) { return table.IsBuilding(); }

void FillCell(CBaseMergeCell& cell, const CResultRow& row, uint32_t runId, uint16_t position, uint8_t mergeType)
{
    const CBaseCompetitor& competitor = *row.GetCompetitor();
    cell.m_runId = runId;
    cell.m_competitorId = competitor.m_id;
    cell.m_position = position;
    cell.m_bestLapTime = row.GetBestLapTime();
    cell.m_bestLapNumber = static_cast<uint16_t>(row.GetBestLapNumber());
    cell.m_bestLapSpeed = row.GetBestLapSpeed();
    cell.m_secondBestLapTime = row.GetSecondBestLapTime();
    cell.m_secondBestLapNumber = static_cast<uint16_t>(row.GetSecondBestLapNumber());
    cell.m_secondBestLapSpeed = row.GetSecondBestLapSpeed();
    cell.m_laps = static_cast<uint16_t>(row.GetLaps());
    cell.m_totalTime = row.GetTotalTime();
    cell.m_points = competitor.m_points + competitor.m_correctionPoints;
    if (!ResultCounts(competitor.m_status, mergeType))
        cell.m_text = CResultRow::GetStatusLabel(competitor.m_status, 1);
}

// The competitor's identity and its result fields: CopyFrom leaves out the id, the status and
// the points.
void AssignCompetitor(CModifyMergeRow& row, const CBaseCompetitor& competitor)
{
    row.CopyFrom(competitor, true);
    row.m_id = competitor.m_id;
    row.m_status = competitor.m_status;
    row.m_points = competitor.m_points;
    row.m_correctionPoints = competitor.m_correctionPoints;
}

}  // namespace

CMergeTable::CMergeTable(CBaseModule* module, CData* data)
    : CRMMerge(module, data), m_runsObserver(*this), m_definition(std::make_unique<CXmlDocument>())
{
}

CMergeTable::~CMergeTable() = default;

void CMergeTable::Rebuild()
{
    m_rowsToAdd.RemoveAll();
    m_rowsToModify.RemoveAll();
    m_sourceIds.clear();
    std::string xml;
    m_parameters.GetString("XML", xml);
    m_definition->SetDocumentUtf8(xml);
    if (!m_definition->FindElement(u"MERGE")) {
        // The merge keeps its request (bit 1); the log says why nothing comes.
        char text[128];
        std::snprintf(text, sizeof text, "Merge 0x%08X is not calculated: its definition has no MERGE element.",
                      static_cast<unsigned>(m_id));
        if (m_module != nullptr)
            m_module->WriteLog("resultmanager", text, 10, m_id);
        return;
    }
    m_definition->EnterElement();
    m_mergesOnly = true;
    CollectSources();
}

void CMergeTable::CollectSources()
{
    while (m_definition->FindElement(u"RESULTS")) {
        uint32_t id = 0;
        if (std::sscanf(m_definition->GetAttributeText("id").c_str(), "%X", &id) != 1)
            id = 0;
        m_sourceIds.push_back(id);
        if ((id & kMergeIdBit) != 0) {
            AddMergeSource(id);
            continue;
        }
        m_mergesOnly = false;
        CBaseRun* run = m_data->GetRun(id);
        auto* table = dynamic_cast<CResultTable*>(run);
        if (table == nullptr || run->IsDeleted())
            continue;
        // Through the table's own AddObserver, which builds a table nobody watched yet.
        table->AddObserver(&m_runsObserver);
        // The table's rebuild notification collects its rows and resumes through 0x8030.
        if (StillBuilding(*table))
            return;
        m_notifyOnCollect = false;
        OnResultsUpdate(0, table, 0, 0);
        m_notifyOnCollect = true;
        // Collected: a later rebuild of the run must not append its rows again.
        table->RemoveObserver(&m_runsObserver);
    }
    Calculate();
    CommitResult();
}

void CMergeTable::OnResultsUpdate(int action, CResultsSubject* subject, int /*ctx1*/, int /*ctx2*/)
{
    auto* table = dynamic_cast<CResultTable*>(subject);
    if (action != 0 || table == nullptr)
        return;
    MergeRows rows;
    uint16_t position = 0;
    for (CResultRow* result : OrderedRows(*table, table->GetType() == CBaseRun::kTypeRace)) {
        ++position;
        CBaseCompetitor* competitor = result->GetCompetitor();
        if (competitor == nullptr || (competitor->m_flags & kCompetitorDeleted) != 0)
            continue;
        auto row = std::make_unique<CModifyMergeRow>();
        AssignCompetitor(*row, *competitor);
        FillCell(*row->AddModifyCell(), *result, table->m_id, position, m_kind);
        row->m_position = position;
        *row->GetModifyTotal() = *CellsOf(*row).front();
        rows.push_back(std::move(row));
    }
    FilterCurrentElement(rows);
    AppendPending(rows);
    if (!m_notifyOnCollect)
        return;
    // The run id, not the table: the run may be gone by the time the message is handled.
    auto message = std::make_unique<CMessage>(kResumeCollection, CResultManager::kModuleId, 0, 0);
    message->SetSource(CResultManager::kModuleId, 0, 0);
    message->Write(m_id).Write(static_cast<uint64_t>(table->m_id));
    if (m_module != nullptr)
        m_module->PostToSelf(message.release());
}

void CMergeTable::OnResumeCollection(CMessage& message)
{
    uint64_t runId = 0;
    message.Read(runId);
    if (message.IsReadFailed())
        return;
    if (auto* table = dynamic_cast<CResultTable*>(m_data->GetRun(static_cast<uint32_t>(runId))))
        table->RemoveObserver(&m_runsObserver);
    CollectSources();
}

void CMergeTable::AddMergeSource(uint32_t mergeId)
{
    auto* source = dynamic_cast<CMerge*>(m_data->GetMerge(mergeId));
    if (source == nullptr)
        return;
    m_mergesObserver.AttachSubject(source);
    const int count = source->GetRowCount();
    const auto ownPoints = [](CBaseMergeRow* row) { return row->m_points + row->m_correctionPoints; };
    std::vector<CBaseMergeRow*> stored;
    for (CBaseMergeRow* row = source->GetFirstRow(); row != nullptr; row = source->GetNextRow())
        stored.push_back(row);
    // A row's own points are a total only in a merge of merges (SumOfPoints): rows collected from
    // runs carry the points of one run.
    const bool ofMerges = !source->m_runIds.empty() && std::all_of(source->m_runIds.begin(), source->m_runIds.end(),
                                                                   [](uint32_t id) { return (id & kMergeIdBit) != 0; });
    const bool totalPoints =
        !ofMerges || count < 2 || (ownPoints(stored.front()) == 0 && ownPoints(stored.back()) == 0);
    MergeRows rows;
    for (CBaseMergeRow* from : stored) {
        auto row = std::make_unique<CModifyMergeRow>();
        AssignCompetitor(*row, *from);
        CModifyMergeCell& cell = *row->AddModifyCell();
        cell = *from->GetTotal();
        cell.m_extra = 0;
        if (!totalPoints)
            cell.m_points = ownPoints(from);
        cell.m_runId = mergeId;
        *row->GetModifyTotal() = cell;
        row->m_position = from->m_position;
        rows.push_back(std::move(row));
    }
    FilterCurrentElement(rows);
    AppendPending(rows);
    m_mergesObserver.DetachSubject(source);
}

void CMergeTable::FilterCurrentElement(MergeRows& rows)
{
    if (!m_definition->EnterElement())
        return;
    if (std::optional<std::string> description = ApplyFilters(*m_definition, m_data, rows))
        m_parameters.SetString("NotQualifiedDescription", *description);
    m_definition->LeaveElement();
}

void CMergeTable::AppendPending(MergeRows& rows)
{
    for (auto& row : rows)
        m_rowsToAdd.Add(row.release());
    rows.clear();
}

void CMergeTable::Calculate()
{
    MergeRows rows;
    for (CModifyMergeRow* row = m_rowsToAdd.GetFirst(); row != nullptr; row = m_rowsToAdd.GetNext())
        rows.emplace_back(row);
    m_rowsToAdd.Clear();
    m_definition->FindElement(u"COLLECTOR");
    const SCollectorOptions options = SCollectorOptions::Read(*m_definition);
    CombineDuplicates(options.duplicate, rows, m_kind);
    CalculateTotals(m_kind, options, rows, m_mergesOnly);
    Rank(m_kind, options, rows, m_sourceIds);
    CalculateGaps(m_kind, rows);
    FilterCurrentElement(rows);
    if (options.method == SCollectorOptions::kNoMethod || options.method == SCollectorOptions::kMax) {
        for (auto& row : rows) {
            const CBaseMergeCell& total = *row->GetModifyTotal();
            CBaseRun* run = m_data->GetRun(total.m_runId);
            CBaseCompetitorContainer* competitors = run != nullptr ? run->GetCompetitorContainer() : nullptr;
            // Identity and texts only: the status and points are the calculation's, whoever
            // follows the run that gave the total.
            if (CBaseCompetitor* competitor =
                    competitors != nullptr ? competitors->GetCompetitor(total.m_competitorId) : nullptr) {
                row->CopyFrom(*competitor, true);
                row->m_id = competitor->m_id;
            }
        }
    }
    AppendPending(rows);
}

void CMergeTable::CommitResult()
{
    // The data manager stores rows only of a merge that somebody follows: the merge follows
    // itself while the result goes out (86 before, 87 after, on the same link).
    m_mergesObserver.AttachSubject(this);
    CModifyMerge* copy = m_data->ModifyMerge(this);
    if (copy != nullptr) {
        copy->m_flags = static_cast<uint8_t>((copy->m_flags & ~kFlagRecalculate) | kFlagCalculated);
        copy->m_runIds = m_sourceIds;
    }
    m_data->Commit(0, 0);
    m_mergesObserver.DetachSubject(this);
}

}  // namespace ravelo
