/*
 * Serialises the runs view for the app feed, as a RunView of the present rows or as a DeleteRun
 * listing the ids of removed ones. Build takes most fields from the row's columns, then looks the
 * run up in the client data by the id just read, for settings that it takes from the run object.
 * BuildDelete needs no rows, only the ids the base class reports as removed.
 */
#include "Libraries/DistributionPage/AppFeed/RunPBView.h"

#include "RaveloViewRun.pb.h"
#include "framework/data/BaseRun.h"
#include "framework/views/RMComm.h"
#include "framework/views/TTViewRow.h"

namespace ravelo {

namespace {

constexpr uint32_t kRunFields = 2;

}  // namespace

RunPBView::RunPBView(CRMComm* client) : BasePBView(client, kViewName) {}

std::vector<uint8_t> RunPBView::Build()
{
    RaveloViews::View envelope;
    RaveloViewRun::RunView* view = envelope.mutable_run_view();
    for (const CTTViewRow* row = GetFirstRow(); row != nullptr; row = GetNextRow()) {
        RaveloViewRun::RunViewRow* out = view->add_run_view_row();
        // Turns a numeric column into a bool: zero is false, other values are true. It refers to
        // the current row, so it is made anew in each pass.
        const auto flag = [&](const char* key) { return GetValueUInt(*row, key) != 0; };
        out->set_unique_id(GetValueUInt(*row, "lgHeader_UniqueID"));
        out->set_event_id(GetValueUInt(*row, "lgHeader_EventID"));
        if (auto text = GetValueString(*row, "lgHeader_Name"))
            out->set_name(std::move(*text));
        if (auto text = GetValueString(*row, "lgHeader_Preamble"))
            out->set_short_name(std::move(*text));
        out->set_is_running(flag("lgHeader_IsRunning"));
        out->set_has_data(flag("lgHeader_HasData"));
        out->set_type(static_cast<RaveloBaseEnums::RunType>(GetValueUInt(*row, "lgHeader_Type")));
        out->set_count_first_passing(flag("lgHeader_Count_First_Passing"));
        out->set_count_during_yellow(flag("lgHeader_Count_During_Yellow"));
        out->set_count_during_red(flag("lgHeader_Count_During_Red"));
        out->set_has_staggered_start(flag("lgHeader_Staggered_Start"));
        out->set_start_on_green(flag("lgHeader_Start_On_Green"));
        out->set_minimum_lap_time(GetValueInt64(*row, "lgHeader_Minimum_Laptime"));
        out->set_date_time(static_cast<uint32_t>(GetValueInt(*row, "lgHeader_DateTime")));
        out->set_auto_finish_laps(GetValueUInt(*row, "lgHeader_RaceDistance"));
        out->set_auto_finish_time(GetValueInt64(*row, "lgHeader_RaceTime"));
        // Uses the unique id set above, so that line has to come first. Without a client, or when
        // the client has no run with this id, the row is still sent, but with no finish method and
        // no ignored timelines.
        if (const CBaseRun* run = GetClient() != nullptr ? GetClient()->GetRun(out->unique_id()) : nullptr) {
            out->set_auto_finish_method(static_cast<RaveloBaseEnums::AutoFinishMethod>(run->m_finishMethod));
            for (uint32_t timeline : run->GetIgnoredTimelines())
                out->add_ignored_timeline_id(timeline);
        }
        FillAdditionalFields(*row, kRunFields, out->mutable_additional_field());
        // Both columns say the opposite of their fields.
        out->set_should_stop_race_clock_under_red(!flag("lgHeader_Count_Time_During_Red"));
        // A column value of 1 sends the lookup as disabled, 0 as enabled.
        out->set_is_group_competitor_lookup_enabled(!flag("lgHeader_Ignore_Group_Competitor"));
        out->set_count_all_section_times(flag("lgHeader_Count_All_Section_Times"));
    }
    return Serialize(envelope);
}

std::vector<uint8_t> RunPBView::BuildDelete()
{
    RaveloViews::View envelope;
    RaveloViewRun::DeleteRun* notice = envelope.mutable_delete_run_message();
    // With no removed ids the notice is still serialised, with an empty list.
    for (uint32_t id : RemovedRowIds())
        notice->add_unique_id(id);
    return Serialize(envelope);
}

}  // namespace ravelo
