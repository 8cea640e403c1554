#include "Libraries/DistributionPage/AppFeed/ResultPBView.h"

#include <cstdio>

#include "Libraries/DistributionPage/AppFeed/AppFeedLanguageTexts.h"
#include "framework/data/BaseSection.h"
#include "framework/data/BaseTrack.h"
#include "framework/data/Run.h"
#include "framework/views/ConversionHelper.h"
#include "framework/views/RMComm.h"
#include "framework/views/TTViewRow.h"

namespace ravelo {

namespace {

using Row = RaveloViewResults::ResultViewRow;

constexpr uint8_t kSpeedSection = CBaseSection::kFlagSpeedTrap | CBaseSection::kFlagWithTrack;

// "%s_%d" of the prefix and the number, as every numbered column key is made.
std::string NumberedKey(const char* prefix, int number)
{
    char key[128];
    std::snprintf(key, sizeof key, "%s_%d", prefix, number);
    return key;
}

}  // namespace

ResultPBView::ResultPBView(CRMComm* client) : BasePBView(client, kViewName) {}

ResultPBView::SMarker ResultPBView::MarkerIndicators(uint32_t marker)
{
    using namespace RaveloBaseEnums;
    SMarker m;
    switch (marker) {
    case 1:
        m.state = STI_IN_CURRENT_LAP;
        break;
    case 2:
        m.state = STI_MISSED_ONE_LAP;
        break;
    case 3:
        m.state = STI_MISSED_SEVERAL_LAPS;
        break;
    case 4:
        m.position = PNI_BETTER_RANKING;
        break;
    case 5:
        m.position = PNI_WORSE_RANKING;
        break;
    case 7:
        m.pit = PTI_IN_PIT;
        break;
    case 8:
        m.state = STI_DNS;
        break;
    case 9:
        m.state = STI_DNF;
        break;
    case 10:
        m.state = STI_DQ;
        break;
    case 11:
        m.pit = PTI_ENTERED_PIT;
        break;
    case 12:
        m.pit = PTI_EXITED_PIT;
        break;
    case 13:
        m.state = STI_GARAGE;
        break;
    default:
        break;
    }
    return m;
}

RaveloBaseEnums::TimeIndicator ResultPBView::GetTimeIndicator(const CTTViewRow& row, std::string_view key)
{
    switch (GetValueAttribute(row, key)) {
    case kAttributePersonalBest:
        return RaveloBaseEnums::TEI_PERSONAL_BEST;
    case kAttributeOverallBest:
        return RaveloBaseEnums::TEI_OVERALL_BEST;
    case kAttributeBetter:
        return RaveloBaseEnums::TEI_BETTER;
    default:
        return RaveloBaseEnums::TEI_NONE;
    }
}

RaveloBaseEnums::DiffIndicator ResultPBView::GetDiffIndicator(const CTTViewRow& row, std::string_view key)
{
    switch (GetValueAttribute(row, key)) {
    case kAttributeBetter:
        return RaveloBaseEnums::DFI_BETTER;
    case kAttributeWorse:
        return RaveloBaseEnums::DFI_WORSE;
    default:
        return RaveloBaseEnums::DFI_NONE;
    }
}

std::vector<uint8_t> ResultPBView::Build()
{
    RaveloViews::View envelope;
    auto* view = new RaveloViewResults::ResultView();
    envelope.set_allocated_result_view(view);
    view->set_run_id(GetRun() != nullptr ? GetRun()->m_id : 0);
    for (const CTTViewRow* row = GetFirstRow(); row != nullptr; row = GetNextRow()) {
        if (row->GetId() != CTTViewRow::kNoId)
            FillRow(*row, view->add_result_view_row());
    }
    return Serialize(envelope);
}

void ResultPBView::FillRow(const CTTViewRow& row, Row* out)
{
    const SMarker marker = MarkerIndicators(GetValueUInt(row, "lgHeader_Marker"));
    const auto diff = SplitLapsAndTime(GetValueInt64(row, "lgHeader_Diff"));
    const auto gap = SplitLapsAndTime(GetValueInt64(row, "lgHeader_Gap"));
    const auto gapBehind = SplitLapsAndTime(GetValueInt64(row, "lgHeader_GapBehind"));
    out->set_row_id(row.GetId());
    out->set_position_indicator(marker.position);
    out->set_position(GetValueUInt(row, "lgHeader_Pos"));
    out->set_position_in_class(GetValueUInt(row, "lgHeader_PosInClass"));
    FillCompetitorInformation(row, out->mutable_competitor(), true);
    FillBestTimes(row, out);
    out->set_last_lap_time_indicator(GetTimeIndicator(row, "lgHeader_LastTm"));
    out->set_last_lap_time(GetValueInt64(row, "lgHeader_LastTm"));
    out->set_second_last_lap_time(GetValueInt64(row, "lgHeader_2ndLastTm"));
    out->set_third_last_lap_time(GetValueInt64(row, "lgHeader_3thLastTm"));
    out->set_average_lap_time(GetValueInt64(row, "lgHeader_AvgTm"));
    out->set_last_speed(GetValueDouble(row, "lgHeader_LastSpd"));
    out->set_pace(GetValueInt64(row, "lgHeader_Pace"));
    out->set_lap(static_cast<int32_t>(GetValueUInt(row, "lgHeader_Laps")));
    out->set_elapsed_time(GetValueInt64(row, "lgHeader_TotalTm"));
    out->set_total_distance(GetValueDouble(row, "lgHeader_TotalDistance"));
    out->set_average_speed(GetValueDouble(row, "lgHeader_AvgSpeed"));
    out->set_diff_indicator(GetDiffIndicator(row, "lgHeader_Diff"));
    out->set_diff_laps(diff.first);
    out->set_diff_time(diff.second);
    out->set_gap_indicator(GetDiffIndicator(row, "lgHeader_Gap"));
    out->set_gap_laps(gap.first);
    out->set_gap_time(gap.second);
    out->set_gap_behind_indicator(GetDiffIndicator(row, "lgHeader_GapBehind"));
    out->set_gap_behind_laps(gapBehind.first);
    out->set_gap_behind_time(gapBehind.second);
    if (std::unique_ptr<std::string> text = GetValueString(row, "lgHeader_NumberBehind"))
        out->set_allocated_number_behind(text.release());
    out->set_time_of_day(GetValueInt64(row, "lgHeader_TimeOfDay"));
    out->set_last_passing_timeline(GetValueUInt(row, "lgHeader_LastPassingTimeline"));
    out->set_last_passing_time(GetValueInt64(row, "lgHeader_LastPassingTime"));
    out->set_diff_last_lap_time(GetValueInt64(row, "lgHeader_LastTmDiff"));
    out->set_diff_personal_best_indicator(GetDiffIndicator(row, "lgHeader_PersBestDiff"));
    out->set_diff_personal_best(GetValueInt64(row, "lgHeader_PersBestDiff"));
    out->set_laps_led(GetValueUInt(row, "lgHeader_LapsLed"));
    out->set_has_passings(GetValueUInt(row, "lgHeader_HasPassings") != 0);
    out->set_has_manuals(GetValueUInt(row, "lgHeader_HasManuals") != 0);
    out->set_has_penalties(GetValueUInt(row, "lgHeader_HasPenalties") != 0);
    out->set_is_finished(GetValueUInt(row, "lgHeader_IsFinished") != 0);
    out->set_finish_time_correction(GetValueInt64(row, "lgHeader_Finish_Correction"));
    FillPitInfo(row, out);
    FillSections(row, out);
    FillBestSections(row, out);
    if (GetClient() != nullptr && IsDriverIdMode(GetClient()))
        FillDriverInfo(row, out);
    out->set_state_indicator(marker.state);
    out->set_pit_indicator(marker.pit);
    out->set_total_time_correction(GetValueInt64(row, "lgobsHeader_TotalTimeCorrection"));
    out->set_best_lap_time_correction(GetValueInt64(row, "lgobsHeader_BestLapTimeCorrection"));
    out->set_laps_correction(static_cast<int32_t>(GetValueUInt(row, "lgobsHeader_LapsCorrection")));
    out->set_points_correction(GetValueDouble(row, "lgobsHeader_PointsCorrection"));
    out->set_position_correction(static_cast<int32_t>(GetValueUInt(row, "lgobsHeader_PositionCorrection")));
}

void ResultPBView::FillBestTimes(const CTTViewRow& row, Row* out)
{
    RaveloBaseMessages::BestTimes* best = out->mutable_best_times();
    best->set_best_lap_time(GetValueInt64(row, "lgHeader_BestTm"));
    best->set_best_speed(GetValueDouble(row, "lgHeader_BestSpd"));
    best->set_best_in_lap(GetValueInt(row, "lgHeader_In_Lap"));
    best->set_best_time_of_day(GetValueInt64(row, "lgHeader_BestTOD"));
    best->set_second_best_time(GetValueInt64(row, "lgHeader_2nd_Best"));
    best->set_second_best_speed(GetValueDouble(row, "lgHeader_2nd_Spd"));
    best->set_second_best_in_lap(GetValueInt(row, "lgHeader_2nd_Lap"));
}

void ResultPBView::FillPitInfo(const CTTViewRow& row, Row* out)
{
    RaveloBaseMessages::PitInfo* pit = out->mutable_pit_info();
    pit->set_no_pits_stops(GetValueUInt(row, "lgHeader_NoPitsStops"));
    pit->set_last_pit_lap(GetValueInt(row, "lgHeader_LastPitLap"));
    pit->set_laps_since_pit(GetValueInt(row, "lgHeader_SincePit"));
    pit->set_stint_time(GetValueInt64(row, "lgHeader_StintTime"));
    pit->set_total_stint_time(GetValueInt64(row, "lgHeader_TotalStintTime"));
}

void ResultPBView::FillDriverInfo(const CTTViewRow& row, Row* out)
{
    const std::string driver = ValidText(TranslateAppFeedText("lgHeader_Driver"), "the driver text");
    for (int i = 0; i < kDriverEntries; ++i) {
        RaveloBaseMessages::DriverInfo* entry = out->add_driver_info();
        char name[128];
        std::snprintf(name, sizeof name, "%s %d", driver.c_str(), i + 1);
        entry->set_name(ValidText(name, "a driver's name"));
        entry->set_best_lap_time(GetValueInt64(row, NumberedKey("lgHeader_Driver_BestTm", i)));
        entry->set_best_in_lap(GetValueInt(row, NumberedKey("lgHeader_Driver_Best_In_Lap", i)));
        entry->set_laps(GetValueInt(row, NumberedKey("lgHeader_Driver_Laps", i)));
    }
}

void ResultPBView::FillSections(const CTTViewRow& row, Row* out)
{
    FillSectionList(row, "lgHeader_Sec", out->mutable_section());
}

void ResultPBView::FillBestSections(const CTTViewRow& row, Row* out)
{
    FillSectionList(row, "lgHeader_SecBest", out->mutable_best_section());
}

void ResultPBView::FillSectionList(const CTTViewRow& row, const char* prefix,
                                   google::protobuf::RepeatedPtrField<RaveloBaseMessages::Section>* list)
{
    CBaseTrack* track = GetRun() != nullptr ? GetRun()->GetTrack() : nullptr;
    if (track == nullptr)
        return;
    for (CBaseSection* section = track->GetFirstSection(); section != nullptr; section = track->GetNextSection()) {
        RaveloBaseMessages::Section* entry = list->Add();
        char name[128];
        std::snprintf(name, sizeof name, "%s", section->m_shortName.c_str());
        entry->set_name(ValidText(name, "a section's short name"));
        const std::string key = NumberedKey(prefix, section->m_order);
        if ((section->m_flags & kSpeedSection) != 0)
            entry->set_speed(GetValueDouble(row, key));
        else
            entry->set_time(GetValueInt64(row, key));
        entry->set_section_indicator(GetTimeIndicator(row, key));
    }
}

}  // namespace ravelo
