/*
 * Serialises section times for the app feed, either one new result or the whole list a lap view
 * holds. Both ways fill their rows through FillRow, so live changes and snapshots carry the same
 * fields. The run supplies the view's run id and, through its track, the length unit; it may be
 * null.
 */
#include "Libraries/DistributionPage/AppFeed/SectionTimePBView.h"

#include <bit>

#include "framework/data/BaseTrack.h"
#include "framework/data/Run.h"
#include "framework/views/RMLapView.h"
#include "framework/views/RMLapViewRow.h"

namespace ravelo {

SectionTimePBView::SectionTimePBView() : BasePBView(nullptr, "") {}

std::vector<uint8_t> SectionTimePBView::BuildSectionTime(CRun* run, const CRMSectionResult& result)
{
    RaveloViews::View envelope;
    RaveloViewSectionTime::SectionTimeView* view = envelope.mutable_section_time_view();
    if (run != nullptr)
        view->set_run_id(run->m_id);
    FillRow(run, result, view->add_section_times_view_row());
    return Serialize(envelope);
}

std::vector<uint8_t> SectionTimePBView::BuildSectionTimes(CRun* run, CRMLapView* lapView)
{
    RaveloViews::View envelope;
    RaveloViewSectionTime::SectionTimeView* view = envelope.mutable_section_time_view();
    // Without a lap view the message is still a SectionTimeView, but with neither run id nor rows.
    if (lapView != nullptr) {
        if (run != nullptr)
            view->set_run_id(run->m_id);
        for (const auto& result : lapView->GetSectionResults())
            FillRow(run, *result, view->add_section_times_view_row());
    }
    return Serialize(envelope);
}

void SectionTimePBView::FillRow(CRun* run, const CRMSectionResult& result,
                                RaveloViewSectionTime::SectionTimeViewRow* out)
{
    // The ids, shorts and times of a result are known by position only, so these indexes must
    // match the order in which the result was filled.
    out->set_unique_id(result.m_ids[0]);
    out->set_competitor_id(result.m_ids[1]);
    out->set_section_id(result.m_ids[2]);
    out->set_section_time(result.m_time);
    // The result manager sends the speed as the bits of a double.
    out->set_section_speed(std::bit_cast<double>(result.m_value));
    out->set_lap(result.m_shorts[0]);
    out->set_leader_lap(result.m_shorts[1]);
    out->set_elapsed_time(result.m_times[0]);
    out->set_entry_time(result.m_times[1]);
    out->set_exit_time(result.m_times[2]);
    const CBaseTrack* track = run != nullptr ? run->GetTrack() : nullptr;
    // The unit is set for miles only; with kilometres, no run or no track the field keeps its
    // default.
    if (track != nullptr && track->IsMiles())
        out->set_length_unit(RaveloBaseEnums::LU_MILE);
}

}  // namespace ravelo
