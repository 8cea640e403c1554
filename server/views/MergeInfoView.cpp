/*
 * Lists the sources of one merge as a label and a name each. Build finds the merge by its
 * parameter and makes the rows in the order of its run ids; each row then looks up its source by
 * its own row id, where a kind bit tells a merge from a run.
 */
#include "server/views/MergeInfoView.h"

#include <memory>
#include <string>

#include "framework/data/BaseDataCommInterface.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseMerge.h"
#include "framework/data/BaseRun.h"
#include "framework/kernel/Utf.h"
#include "framework/views/TTViewCell.h"

namespace ravelo {

namespace {

// "event - name"; the event part empty when the store has no such event.
std::string SourceName(CBaseDataCommInterface& data, uint32_t eventId, const std::string& name)
{
    const CBaseEvent* event = data.GetEvent(eventId);
    return (event != nullptr ? event->GetName() : std::string()) + " - " + name;
}

std::string Limited(std::string text, size_t limit)
{
    CutUtf8(text, limit);
    return text;
}

}  // namespace

bool CMergeInfoView::Build()
{
    // A missing parameter or an unknown merge ends the build before any column is added.
    uint32_t id = 0xFFFFFFFF;
    if (!GetParameters().GetUInt("UniqueID", id))
        return false;
    const CBaseMerge* merge = m_data.GetMerge(id);
    if (merge == nullptr)
        return false;
    AddColumn(kCellString, "lgHeader_ShortName", 5, 0, true, false);
    AddColumn(kCellString, "lgHeader_Name", 200, 0, true, false);
    int index = 0;
    for (uint32_t source : merge->m_runIds) {
        // The number runs on across both kinds: a run, a merge and a run are labelled R1., M2. and
        // R3.
        auto row = std::make_unique<CMergeInfoViewRow>(source, ++index);
        row->FillCells(m_data);
        AddRow(std::move(row));
    }
    return true;
}

void CMergeInfoViewRow::FillCells(CBaseDataCommInterface& data)
{
    Clear();
    const uint32_t id = GetId();
    std::string label;
    std::string name;
    // The merge bit is tested first, so an id with both bits set counts as a merge. The label is
    // set before the lookup and therefore stays when the source itself is not found.
    if ((id & CBaseMerge::kMergeIdBit) != 0) {
        label = "M" + std::to_string(m_index) + ".";
        if (const CBaseMerge* merge = data.GetMerge(id))
            name = SourceName(data, merge->m_eventId, merge->GetName());
    } else if ((id & CBaseRun::kRunIdBit) != 0) {
        label = "R" + std::to_string(m_index) + ".";
        if (const CBaseRun* run = data.GetRun(id))
            name = SourceName(data, run->GetEventId(), run->GetName());
    }
    WriteStringCell(Limited(std::move(label), kShortNameLimit), 0);
    WriteStringCell(Limited(std::move(name), kNameLimit), 0);
}

}  // namespace ravelo
