/*
 * Writes the rows of the connected flag view, with times, lap counts and flag state, into one
 * protobuf envelope for CProtoBufFeed to send. The flag and its special variant are both unpacked
 * from the same word of a row.
 */
#include "Libraries/DistributionPage/AppFeed/FlagInfoPBView.h"

#include "RaveloViewFlag.pb.h"
#include "framework/data/Run.h"
#include "framework/views/TTViewRow.h"

namespace ravelo {

FlagInfoPBView::FlagInfoPBView(CRMComm* client) : BasePBView(client, kViewName) {}

// 0x00100000 shifted right by 19 is 2 and is passed on; 0x00280000 gives 5 and falls back to
// normal, so the cast sees only 1 to 3. LaptimesPBView uses it for lap rows too.
RaveloBaseEnums::FlagStateSpecial FlagInfoPBView::SpecialFlagOf(uint32_t flags)
{
    const uint32_t special = (flags >> 19) & 7u;
    return special >= 1 && special <= 3 ? static_cast<RaveloBaseEnums::FlagStateSpecial>(special)
                                        : RaveloBaseEnums::FSS_NORMAL;
}

std::vector<uint8_t> FlagInfoPBView::Build()
{
    RaveloViews::View envelope;
    RaveloViewFlag::FlagView* view = envelope.mutable_flag_view();
    // Run id 0 stands for no connected run.
    view->set_run_id(GetRun() != nullptr ? GetRun()->m_id : 0);
    for (const CTTViewRow* row = GetFirstRow(); row != nullptr; row = GetNextRow()) {
        RaveloViewFlag::FlagTiming* out = view->add_flag_timings();
        out->set_unique_id(row->GetId());
        out->set_flag_start_time(static_cast<uint64_t>(GetValueInt64(*row, "lgHeader_Begin")));
        out->set_flag_end_time(static_cast<uint64_t>(GetValueInt64(*row, "lgHeader_End")));
        out->set_flag_duration_time(static_cast<uint64_t>(GetValueInt64(*row, "lgHeader_TotalTm")));
        out->set_lap_leader(static_cast<uint32_t>(GetValueInt(*row, "lgHeader_LeadLap")));
        out->set_flag_duration_laps(static_cast<uint32_t>(GetValueInt(*row, "lgHeader_TotalLaps")));
        // A deleted flag row is still sent, marked as deleted.
        out->set_is_deleted(GetValueInt(*row, "lgHeader_Deleted") != 0);
        const uint32_t flags = GetValueUInt(*row, "lgHeader_RMFlags");
        out->set_flag(static_cast<RaveloBaseEnums::FlagState>((flags >> 16) & 7u));
        out->set_flag_special(SpecialFlagOf(flags));
    }
    return Serialize(envelope);
}

}  // namespace ravelo
