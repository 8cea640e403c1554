#include "server/views/UnrelatedTxView.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "framework/data/BaseDataCommInterface.h"
#include "framework/data/BaseTimeline.h"
#include "framework/data/BaseTrack.h"
#include "framework/data/BaseTxTranslation.h"
#include "framework/data/Track.h"
#include "framework/kernel/IdentifierTexts.h"
#include "framework/views/TTViewCell.h"
#include "server/results/ResultTable.h"

namespace ravelo {

namespace {

// The transponder texts are made in a buffer of this size; a longer translation does not fit and
// leaves the text empty.
constexpr size_t kTransponderTextSize = 16;

}  // namespace

// --- View ------------------------------------------------------------------------------

bool CUnrelatedTxView::Build()
{
    if (!CBaseResultView::Build())
        return false;
    AddColumnGroup("lgLabel_General_Columns");
    AddColumn(kCellDWord, "lgHeader_Car_Transponders", 100, 1, false, false);
    AddColumn(kCellZTLTime, "lgHeader_TimeOfDay", 100, 1, false, false);
    AddColumn(kCellInteger, "lgHeader_Passing_Count", 60, 1, false, false);
    AddColumn(kCellString, "lgHeader_Timeline", 100, 0, false, false);
    if (GetResultTable()->IsBuilding())
        return true;
    UpdateRows(kRowsAll);
    m_changes.Clear();
    return true;
}

void CUnrelatedTxView::AddTransponderRow(const CUnrelatedTx& transponder)
{
    CBaseViewRow* row = AddRow(std::make_unique<CUnrelatedTxRow>(transponder, *GetResultTable()));
    row->FillCells(m_data);
    m_changes.added.push_back(row);
}

void CUnrelatedTxView::UpdateRows(int action)
{
    const CResultTable& table = *GetResultTable();
    if (action == kRowsAll) {
        std::vector<std::unique_ptr<CBaseViewRow>> old = ClearRows();
        std::map<uint32_t, size_t> byId;
        for (size_t i = 0; i < old.size(); ++i)
            byId[old[i]->GetId()] = i;
        for (const auto& [number, transponder] : table.GetUnrelated()) {
            auto row = std::make_unique<CUnrelatedTxRow>(*transponder, table);
            row->FillCells(m_data);
            const auto kept = byId.find(row->GetId());
            if (kept != byId.end()) {
                old[kept->second].reset();
                byId.erase(kept);
                m_changes.changed.push_back(AddRow(std::move(row)));
            } else {
                m_changes.added.push_back(AddRow(std::move(row)));
            }
        }
        // The transponders that are no longer unrelated.
        for (auto& row : old)
            if (row != nullptr)
                m_changes.removed.push_back(std::move(row));
        return;
    }
    if (action != kRowsAdded && action != kRowsChanged)
        return;
    for (const auto& [number, transponder] : table.GetUnrelated()) {
        auto* row = static_cast<CUnrelatedTxRow*>(FindRow(number));
        if (row == nullptr) {
            AddTransponderRow(*transponder);
            continue;
        }
        row->SetObject(*transponder);
        row->FillCells(m_data);
        m_changes.changed.push_back(row);
    }
}

// The first complete row set lists every row of the view: a subscriber drops the rows a complete
// set leaves out and ignores later changes to rows it does not hold. It goes also when it holds
// no row: a subscriber that opened the view while the table was building has had none yet.
void CUnrelatedTxView::OnUnrelatedChanged(int action, CResultsSubject*, int, int)
{
    UpdateRows(action);
    if (action == kRowsAll && !m_sentOnce) {
        SendAllRowsToClients();
        m_changes.Clear();
        m_sentOnce = true;
        return;
    }
    m_changes.Send(*this, {kRowsRemoved, kRowsAdded, kRowsChanged});
}

// --- Row -------------------------------------------------------------------------------

CUnrelatedTxRow::CUnrelatedTxRow(const CUnrelatedTx& transponder, const CResultTable& table)
    : CObjectViewRow<const CUnrelatedTx>(transponder.m_transponder, transponder), m_table(table)
{
}

void CUnrelatedTxRow::FillCells(CBaseDataCommInterface& data)
{
    const CUnrelatedTx& t = GetObject();
    Clear();
    char text[kTransponderTextSize] = {};
    if (const CBaseTxTranslation* translation = data.GetTxTranslation(t.m_transponder)) {
        if (translation->m_text.size() < kTransponderTextSize)
            translation->m_text.copy(text, translation->m_text.size());
    } else {
        FormatTransponderNumber(text, sizeof text, t.m_transponder);
    }
    WriteDWordCell(t.m_transponder, 0, text);
    WriteTimeCell(t.m_timeOfDay, 0, kDefaultDecimals);
    WriteIntegerCell(static_cast<int32_t>(t.m_count), 0);
    const CBaseTrack* track = m_table.GetRunTrack();
    const CBaseTimeline* timeline = track != nullptr ? track->GetTimeline(t.m_timelineId) : nullptr;
    WriteStringCell(timeline != nullptr ? timeline->m_name : std::string("??"), 0);
}

}  // namespace ravelo
