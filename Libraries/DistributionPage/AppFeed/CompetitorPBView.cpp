/*
 * Turns the rows of one competitor view into a list message or a delete message, both marked with
 * the owner id read from the view. Bit 30 of that id decides whether the list is a run's or an
 * event's. Build uses the rows selected in the base, while BuildDelete ignores that selection.
 */
#include "Libraries/DistributionPage/AppFeed/CompetitorPBView.h"

#include "RaveloViewCompetitor.pb.h"
#include "framework/views/TTView.h"
#include "framework/views/TTViewRow.h"

namespace ravelo {

CompetitorPBView::CompetitorPBView(CRMComm* client) : BasePBView(client, kViewName) {}

uint32_t CompetitorPBView::GetOwnerId() const
{
    return GetView() != nullptr ? static_cast<uint32_t>(GetView()->GetParameterInt64("UniqueID")) : 0xFFFFFFFFu;
}

std::vector<uint8_t> CompetitorPBView::Build()
{
    const uint32_t owner = GetOwnerId();
    const bool runList = (owner & kRunBit) != 0;
    RaveloViews::View envelope;
    RaveloViewCompetitor::CompetitorView* view = envelope.mutable_competitor_view();
    view->set_unique_id(owner);
    // Set before the rows, so that an empty list of a run says it is one.
    view->set_competitor_list_type(runList ? RaveloBaseEnums::CLT_RUN : RaveloBaseEnums::CLT_EVENT);
    // With no rows the envelope still holds the view block, so the bytes are not empty and an
    // empty list can be sent.
    for (const CTTViewRow* row = GetFirstRow(); row != nullptr; row = GetNextRow())
        FillCompetitorInformation(*row, view->add_competitors(), runList);
    return Serialize(envelope);
}

std::vector<uint8_t> CompetitorPBView::BuildDelete()
{
    const uint32_t owner = GetOwnerId();
    RaveloViews::View envelope;
    RaveloViewCompetitor::DeleteCompetitor* notice = envelope.mutable_delete_competitor_message();
    notice->set_unique_id(owner);
    notice->set_competitor_list_type((owner & kRunBit) != 0 ? RaveloBaseEnums::CLT_RUN : RaveloBaseEnums::CLT_EVENT);
    // The ordered rows must still be in the view at this point, so build the notice before
    // disconnecting.
    if (m_deleteAll && GetView() != nullptr) {
        for (const CTTViewRow* row : GetView()->GetOrderedRows())
            notice->add_competitor_id(row->GetId());
    } else {
        for (uint32_t id : RemovedRowIds())
            notice->add_competitor_id(id);
    }
    return Serialize(envelope);
}

}  // namespace ravelo
