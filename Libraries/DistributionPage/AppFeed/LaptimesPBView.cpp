/*
 * Converts lap rows handed in by the caller into one protobuf envelope; BuildLapTimes only
 * supplies the rows of a whole lap view to BuildLapTime, which does the work. Nothing is kept
 * between calls, so CProtoBufFeed makes a temporary builder for each message.
 */
#include "Libraries/DistributionPage/AppFeed/LaptimesPBView.h"

#include "Libraries/DistributionPage/AppFeed/FlagInfoPBView.h"
#include "framework/data/BaseTrack.h"
#include "framework/data/Run.h"
#include "framework/views/RMLapView.h"
#include "framework/views/RMLapViewRow.h"

namespace ravelo {

namespace {

constexpr uint32_t kKindFlag = 4;
constexpr uint32_t kKindManual = 3;
constexpr double kMicrosecondsPerHour = 3600000000.0;

}  // namespace

LaptimesPBView::LaptimesPBView() : BasePBView(nullptr, "") {}

double LaptimesPBView::SpeedOf(double length, int64_t lapTime)
{
    // A lap time of 0 (or a stray negative one) has no speed rather than an infinite one.
    if (lapTime <= 0)
        return 0.0;
    // The lap time is in microseconds: a length of 2.5 and a lap of 90,000,000 give 2.5 / 0.025, a
    // speed of 100.
    return length / (static_cast<double>(lapTime) / kMicrosecondsPerHour);
}

std::vector<uint8_t> LaptimesPBView::BuildLapTime(CRun* run, const std::vector<CRMLapViewRow*>& rows)
{
    if (run == nullptr)
        return {};
    using namespace RaveloBaseEnums;
    const CBaseTrack* track = run->GetTrack();
    // Without a track the length is 0, so the speeds come out as 0 and the unit as kilometres.
    const double length = track != nullptr ? track->GetLength() : 0.0;
    const LengthUnit unit = track != nullptr && track->IsMiles() ? LU_MILE : LU_KILOMETER;
    RaveloViews::View envelope;
    RaveloViewLapTimes::LapTimesView* view = envelope.mutable_lap_times_view();
    view->set_run_id(run->m_id);
    for (const CRMLapViewRow* row : rows) {
        if (row == nullptr || row->GetKind() == kKindFlag || row->m_competitor == nullptr)
            continue;
        RaveloViewLapTimes::LapTimesViewRow* out = view->add_lap_times_view_row();
        out->set_unique_id(row->m_key);
        out->set_competitor_id(row->m_competitorId);
        out->set_transponder(row->GetTransponder());
        out->set_timeline_id(row->m_spare);  // the timeline of the passing
        out->set_hits(row->m_hits);
        out->set_strength(row->m_strength);
        out->set_noise(row->m_noise);
        out->set_driver_id(row->m_driverIndex);
        out->set_lap(row->m_lapCount);
        out->set_lap_leader(row->m_lead);
        out->set_laptime(static_cast<uint64_t>(row->m_lapTime));
        out->set_speed(SpeedOf(length, row->m_lapTime));
        out->set_time_of_day(static_cast<uint64_t>(row->m_passingTime));
        out->set_elapsed_time(static_cast<uint64_t>(row->m_elapsedTime));
        out->set_photocell_time_of_day(static_cast<uint64_t>(row->m_photocellTime));
        out->set_length_unit(unit);
        // Flag, special flag and lap state share one word: 0x000A0002 gives flag 2, special flag 1
        // and an invalid lap. Bit 0 is tested before bit 1, so a row with both is sent as deleted;
        // with neither, the state stays unset.
        out->set_flag(static_cast<FlagState>((row->m_flags >> 16) & 7u));
        out->set_flag_special(FlagInfoPBView::SpecialFlagOf(row->m_flags));
        if ((row->m_flags & 1u) != 0)
            out->set_lap_state(LS_DELETED);
        else if ((row->m_flags & 2u) != 0)
            out->set_lap_state(LS_INVALID);
        out->set_is_manual_lap(row->GetKind() == kKindManual);
    }
    return Serialize(envelope);
}

std::vector<uint8_t> LaptimesPBView::BuildLapTimes(CRun* run, CRMLapView* view)
{
    // A missing lap view still yields a message with the run id and no rows.
    if (view == nullptr)
        return BuildLapTime(run, {});
    return BuildLapTime(run, view->GetOrderedRows());
}

}  // namespace ravelo
