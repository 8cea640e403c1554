/*
 * Serialises the run information view as one RunInfoView for the app feed. Most fields are copied
 * column by column in FillRow through short lambdas over the base class's getters. Three things do
 * not come from the row alone: the staggered start is read from the run's flags, the temperature
 * unit from the shared conversion helper, and the number and names of the best section times from
 * the run's track. The row and the track must therefore describe the same run, as the section
 * columns are found by counting the track's marked sections.
 */
#include "Libraries/DistributionPage/AppFeed/RunInfoPBView.h"

#include <cstdio>

#include "RaveloViewRunInfo.pb.h"
#include "framework/data/BaseSection.h"
#include "framework/data/BaseTrack.h"
#include "framework/data/Run.h"
#include "framework/views/ConversionHelper.h"
#include "framework/views/TTViewRow.h"

namespace ravelo {

namespace {

using Row = RaveloViewRunInfo::RunInfoViewRow;

// Tested against CRun::m_flags: flags of 0x41 give a staggered start, flags of 0x3F do not.
constexpr uint32_t kStaggeredStartBit = 0x40;

}  // namespace

RunInfoPBView::RunInfoPBView(CRMComm* client) : BasePBView(client, kViewName) {}

std::vector<uint8_t> RunInfoPBView::Build()
{
    RaveloViews::View envelope;
    // Asking for the mutable view already selects it in the envelope, so a view without rows is
    // still serialised as a RunInfoView, with an empty list.
    RaveloViewRunInfo::RunInfoView* view = envelope.mutable_runinfo_view();
    for (const CTTViewRow* row = GetFirstRow(); row != nullptr; row = GetNextRow())
        FillRow(*row, view->add_run_info_view_row());
    return Serialize(envelope);
}

void RunInfoPBView::FillRow(const CTTViewRow& row, Row* out)
{
    // Copies a text column into the field behind the pointer. If the column yields null the field
    // is left as it was, which for a newly added row means empty.
    const auto text = [&](const char* key, std::string* field) {
        if (std::unique_ptr<std::string> value = GetValueString(row, key))
            *field = std::move(*value);
    };
    const auto n = [&](const char* key) { return GetValueUInt(row, key); };
    const auto l = [&](const char* key) { return GetValueInt64(row, key); };
    const auto d = [&](const char* key) { return GetValueDouble(row, key); };
    out->set_run_id(n("lgHeader_RunID"));
    text("lgHeader_Run", out->mutable_run_name());
    text("lgHeader_Event", out->mutable_event_name());
    text("lgHeader_ParentEvent", out->mutable_parent_event_name());
    text("lgHeader_Track", out->mutable_track_name());
    out->set_track_length(d("lgHeader_Length"));
    // The column's number becomes the enum value unchanged, so the numbering of the column and
    // that of LengthUnit have to agree. The two flag fields below rely on the same match.
    out->set_length_unit(static_cast<RaveloBaseEnums::LengthUnit>(n("lgHeader_UseMiles")));
    out->set_date_time(static_cast<uint32_t>(GetValueInt(row, "lgHeader_DateTime")));
    out->set_time_of_day(l("lgHeader_TimeOfDay"));
    out->set_elapsed_time(l("lgHeader_ElapsedTime"));
    out->set_lead_change_count(n("lgHeader_LeadChangeCount"));
    out->set_leader_id(n("lgHeader_LeaderID"));
    text("lgHeader_LeaderNo", out->mutable_leader_no());
    text("lgHeader_Leader", out->mutable_leader_name());
    out->set_leader_start_lap(n("lgHeader_LeaderStartLap"));
    out->set_leader_start_time(l("lgHeader_LeaderStartTime"));
    out->set_leader_laps(n("lgHeader_Laps"));
    out->set_leader_average_speed(d("lgHeader_AvgSpeed"));
    out->set_leader_race_distance(d("lgHeader_RaceDistance"));
    // The margin is one cell holding laps and time together; first is the laps, second the time.
    const auto margin = SplitLapsAndTime(l("lgLabel_Margin_of_Victory"));
    out->set_margin_of_victory_time(margin.second);
    out->set_margin_of_victory_laps(margin.first);
    out->set_laps_to_go(n("lgHeader_LapsToGo"));
    out->set_time_to_go(l("lgHeader_TimeToGo"));
    out->set_best_laptime(l("lgHeader_Best_Laptime"));
    out->set_best_speed(d("lgHeader_BestSpd"));
    text("lgHeader_BestLapBy", out->mutable_best_laptime_competitor_name());
    out->set_best_lap(n("lgHeader_In_Lap"));
    out->set_flag(static_cast<RaveloBaseEnums::FlagState>(n("lgHeader_Flag")));
    out->set_flag_special(static_cast<RaveloBaseEnums::FlagStateSpecial>(n("lgHeader_FlagSpecial")));
    out->set_flag_lap(n("lgHeader_FlagLap"));
    out->set_flag_time(l("lgHeader_FlagTime"));
    out->set_start_time(l("lgHeader_StartTime"));
    out->set_green_time(l("lgHeader_GreenTime"));
    out->set_yellow_time(l("lgHeader_YellowTime"));
    out->set_red_time(l("lgHeader_RedTime"));
    out->set_green_laps(n("lgHeader_GreenLaps"));
    out->set_yellow_laps(n("lgHeader_YellowLaps"));
    out->set_yellow_count(n("lgHeader_YellowCount"));
    out->set_flag_count(n("lgHeader_FlagCount"));
    out->set_competitor_count(n("lgLabel_No_Competitors"));
    // The run may be null, and the field is then false.
    out->set_has_staggered_start(GetRun() != nullptr && (GetRun()->m_flags & kStaggeredStartBit) != 0);
    text("lgHeader_NotQualifiedDescription", out->mutable_qualification_description());
    out->set_qualification_time(l("lgHeader_NotQualifiedTime"));
    out->set_competitors_on_track(n("lgHeader_OnTrack"));
    out->set_competitors_in_pit(n("lgHeader_InPits"));
    out->set_competitors_stopped(n("lgHeader_Stopped"));
    out->set_track_temperature(d("lgHeader_TrackTemperature"));
    // FindInstance can return null. Celsius is sent then, and also for a unit other than 1.
    const CConversionHelper* units = CConversionHelper::FindInstance();
    out->set_temperature_unit(units != nullptr && units->GetTemperatureUnit() == 1 ? RaveloBaseEnums::TU_FAHRENHEIT
                                                                                   : RaveloBaseEnums::TU_CELSIUS);
    out->set_best_possible_laptime(l("lgHeader_BestPossibleLaptime"));
    FillBestSectionTimes(row, out);
    out->set_is_running(n("lgHeader_IsRunning") != 0);
}

void RunInfoPBView::FillBestSectionTimes(const CTTViewRow& row, Row* out)
{
    // A run without a track has no marked sections.
    CBaseTrack* track = GetRun() != nullptr ? GetRun()->GetTrack() : nullptr;
    if (track == nullptr)
        return;
    // Counts the marked sections met so far and not the sections of the track. If only the second
    // and fifth sections are marked, they get k = 1 and k = 2 and read lgHeader_Section1BestTime
    // and lgHeader_Section2BestTime.
    int k = 1;
    // GetNextBestLapSection takes no argument, so the track itself keeps the place of the walk;
    // the body must not start another such walk on the same track. k has to advance with each
    // section, or times would be sent under the wrong section's name.
    for (CBaseSection* section = track->GetFirstBestLapSection(); section != nullptr;
         section = track->GetNextBestLapSection(), ++k) {
        // Added before the columns are read, so a section without an abbreviation still gets its
        // entry, with name and time, and the entries stay in the order of the walk.
        RaveloBaseMessages::BestSectionTime* entry = out->add_best_section_times();
        char key[255];
        std::snprintf(key, sizeof key, "lgHeader_Section%dBestTLA", k);
        if (std::unique_ptr<std::string> value = GetValueString(row, key))
            entry->set_three_letter_abbreviation(std::move(*value));
        // The buffer is used again for the time column, so the abbreviation must have been read
        // before this line overwrites its key.
        std::snprintf(key, sizeof key, "lgHeader_Section%dBestTime", k);
        entry->set_time(GetValueInt64(row, key));
        entry->set_section_name(ValidText(section->m_name, "a section's name"));
    }
}

}  // namespace ravelo
