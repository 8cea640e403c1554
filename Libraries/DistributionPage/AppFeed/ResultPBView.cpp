/*
 * Turns the rows of the results view into the bytes of one ResultView for the app feed. Build
 * walks the rows with the base class's row cursor, hands those that have an id to FillRow and
 * serialises the envelope at the end. FillRow reads its cells by column key through the base's
 * typed getters, and leaves groups of fields such as best times, pit data and sections to the
 * base's Fill methods. Two kinds of cell need decoding first: the marker code, which
 * MarkerIndicators spreads over three indicators, and the gap columns, which SplitLapsAndTime cuts
 * into laps and time.
 */
#include "Libraries/DistributionPage/AppFeed/ResultPBView.h"

#include "framework/data/Run.h"
#include "framework/views/ConversionHelper.h"
#include "framework/views/RMComm.h"
#include "framework/views/TTViewRow.h"

namespace ravelo {

namespace {

using Row = RaveloViewResults::ResultViewRow;

}  // namespace

ResultPBView::ResultPBView(CRMComm* client) : BasePBView(client, kViewName) {}

// A marker is a single code, so at most one of the three indicators leaves its NONE default. Code
// 7, for example, sets the pit indicator to PTI_IN_PIT and leaves position and state at NONE.
// Codes without a case, such as 0, 6 or 14, give NONE for all three, so an unknown marker sends no
// indicator instead of failing.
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
    return TimeIndicatorOf(GetValueAttribute(row, key));
}

// The indicator comes from the attribute stored with the cell, not from the sign or size of its
// value. An attribute other than better or worse gives DFI_NONE.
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
    // The envelope owns the view from here on and frees it, so the raw pointer must not be deleted
    // here, nor used after the envelope is gone.
    envelope.set_allocated_result_view(view);
    // Without a current run the view goes out with run id 0.
    view->set_run_id(GetRun() != nullptr ? GetRun()->m_id : 0);
    for (const CTTViewRow* row = GetFirstRow(); row != nullptr; row = GetNextRow()) {
        // The id is tested before add_result_view_row, so a skipped row leaves no blank entry in
        // the message.
        if (row->GetId() != CTTViewRow::kNoId)
            FillRow(*row, view->add_result_view_row());
    }
    return Serialize(envelope);
}

void ResultPBView::FillRow(const CTTViewRow& row, Row* out)
{
    // Decoded once, as its three parts are used far apart: the position indicator near the top of
    // the row, the state and pit indicators after the driver entries.
    const SMarker marker = MarkerIndicators(GetValueUInt(row, "lgHeader_Marker"));
    // One 64-bit cell carries both laps and time. The split gives a pair, laps first and time
    // second, and the same order holds for the two gap columns below.
    const auto diff = SplitLapsAndTime(GetValueInt64(row, "lgHeader_Diff"));
    const auto gap = SplitLapsAndTime(GetValueInt64(row, "lgHeader_Gap"));
    const auto gapBehind = SplitLapsAndTime(GetValueInt64(row, "lgHeader_GapBehind"));
    out->set_row_id(row.GetId());
    out->set_position_indicator(marker.position);
    out->set_position(GetValueUInt(row, "lgHeader_Pos"));
    out->set_position_in_class(GetValueUInt(row, "lgHeader_PosInClass"));
    FillCompetitorInformation(row, out->mutable_competitor(), true);
    FillBestTimes(row, out);
    // The indicator and the time share one column: the first is read from the cell's attribute,
    // the second from its value.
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
    // GetValueString may give null, and the field then stays unset. Otherwise release() passes the
    // string to the message, which frees it; with get() both the message and the unique_ptr would
    // free it.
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
    // The client is tested first because IsDriverIdMode is asked about it; without a client, or
    // outside driver id mode, no driver entries are filled.
    if (GetClient() != nullptr && IsDriverIdMode(GetClient()))
        FillDriverInfo(row, out);
    out->set_state_indicator(marker.state);
    out->set_pit_indicator(marker.pit);
    out->set_total_time_correction(GetValueInt64(row, "lgobsHeader_TotalTimeCorrection"));
    out->set_best_lap_time_correction(GetValueInt64(row, "lgobsHeader_BestLapTimeCorrection"));
    // Read as unsigned and cast back, so that a negative correction keeps its sign: 4294967295
    // becomes -1. The position correction below works the same way.
    out->set_laps_correction(static_cast<int32_t>(GetValueUInt(row, "lgobsHeader_LapsCorrection")));
    out->set_points_correction(GetValueDouble(row, "lgobsHeader_PointsCorrection"));
    out->set_position_correction(static_cast<int32_t>(GetValueUInt(row, "lgobsHeader_PositionCorrection")));
}

}  // namespace ravelo
