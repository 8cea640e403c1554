/*
 * Turns the rows of the connected events view into one protobuf envelope, and the ids of removed
 * rows into another. CProtoBufFeed picks between the two on a view update and sends the resulting
 * bytes.
 */
#include "Libraries/DistributionPage/AppFeed/EventPBView.h"

#include "RaveloViewEvent.pb.h"
#include "framework/views/TTViewRow.h"

namespace ravelo {

namespace {

constexpr uint32_t kEventFields = 1;

}  // namespace

EventPBView::EventPBView(CRMComm* client) : BasePBView(client, kViewName) {}

std::vector<uint8_t> EventPBView::Build()
{
    RaveloViews::View envelope;
    RaveloViewEvent::EventView* view = envelope.mutable_event_view();
    for (const CTTViewRow* row = GetFirstRow(); row != nullptr; row = GetNextRow()) {
        RaveloViewEvent::EventViewRow* out = view->add_event_view_row();
        out->set_unique_id(GetValueUInt(*row, "lgHeader_UniqueID"));
        out->set_track_id(GetValueUInt(*row, "lgHeader_TrackID"));
        out->set_parent_event_id(GetValueUInt(*row, "lgHeader_ParentEventID"));
        // The text is optional: without one the row still goes out, with its name field left
        // unset.
        if (auto text = GetValueString(*row, "lgHeader_Name"))
            out->set_name(std::move(*text));
        // The date cell's raw 32-bit value.
        out->set_date(static_cast<uint32_t>(GetValueInt(*row, "lgHeader_Date")));
        out->set_sport(static_cast<RaveloBaseEnums::SportType>(GetValueUInt(*row, "lgHeader_Sport")));
        FillAdditionalFields(*row, kEventFields, out->mutable_additional_field());
    }
    return Serialize(envelope);
}

// Works from RemovedRowIds, not from GetFirstRow and GetNextRow, and carries nothing but ids, one
// per removed row.
std::vector<uint8_t> EventPBView::BuildDelete()
{
    RaveloViews::View envelope;
    RaveloViewEvent::DeleteEvent* notice = envelope.mutable_delete_event_message();
    for (uint32_t id : RemovedRowIds())
        notice->add_unique_id(id);
    return Serialize(envelope);
}

}  // namespace ravelo
