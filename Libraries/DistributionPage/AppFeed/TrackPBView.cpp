/*
 * Builds two envelopes from what the base holds of the tracks view. Build walks the current rows
 * and maps their columns, looked up by name, to a TrackViewRow each, while BuildDelete lists the
 * ids that RemovedRowIds gives. Both results leave through Serialize.
 */
#include "Libraries/DistributionPage/AppFeed/TrackPBView.h"

#include "RaveloViewTrack.pb.h"
#include "framework/views/TTViewRow.h"

namespace ravelo {

TrackPBView::TrackPBView(CRMComm* client) : BasePBView(client, kViewName) {}

std::vector<uint8_t> TrackPBView::Build()
{
    RaveloViews::View envelope;
    RaveloViewTrack::TrackView* view = envelope.mutable_track_view();
    for (const CTTViewRow* row = GetFirstRow(); row != nullptr; row = GetNextRow()) {
        RaveloViewTrack::TrackViewRow* out = view->add_track_view_row();
        out->set_unique_id(GetValueUInt(*row, "lgHeader_UniqueID"));
        // A text column without a value leaves its field unset, whereas the numeric fields are set
        // for every row.
        if (auto text = GetValueString(*row, "lgHeader_Name"))
            out->set_name(std::move(*text));
        if (auto text = GetValueString(*row, "lgHeader_Venue"))
            out->set_short_name(std::move(*text));
        out->set_length(GetValueDouble(*row, "lgHeader_Length"));
        // The column's number is taken as the enum's value, so the two numberings have to agree.
        out->set_length_unit(static_cast<RaveloBaseEnums::LengthUnit>(GetValueUInt(*row, "lgHeader_UseMiles")));
        out->set_no_of_decimals(GetValueUInt(*row, "lgHeader_No_Of_Decimals"));
        out->set_photocell_separation(GetValueUInt(*row, "lgHeader_Photo_Sep"));
        out->set_photocell_timeout(GetValueUInt(*row, "lgHeader_Photo_TimeOut"));
        out->set_is_active(GetValueUInt(*row, "lgHeader_Is_Active") != 0);
    }
    return Serialize(envelope);
}

std::vector<uint8_t> TrackPBView::BuildDelete()
{
    RaveloViews::View envelope;
    RaveloViewTrack::DeleteTrack* notice = envelope.mutable_delete_track_message();
    for (uint32_t id : RemovedRowIds())
        notice->add_unique_id(id);
    return Serialize(envelope);
}

}  // namespace ravelo
