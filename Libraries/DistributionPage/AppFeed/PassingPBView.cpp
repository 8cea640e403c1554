/*
 * Gathers passings into a list and writes them into one protobuf envelope. The other entry points
 * end in the BuildPassing that takes plain pointers, which skips null entries and filters by kind
 * before FillPassing copies the values.
 */
#include "Libraries/DistributionPage/AppFeed/PassingPBView.h"

#include "framework/data/BasePassing.h"
#include "framework/data/Run.h"

namespace ravelo {

namespace {

bool IsLeftOut(const CBasePassing& passing)
{
    return passing.GetKind() == CBasePassing::kKindFlag || passing.GetKind() == CBasePassing::kKindDropped;
}

}  // namespace

PassingPBView::PassingPBView(CDMComm* decoders) : BasePBView(nullptr, ""), m_decoders(decoders) {}

std::vector<uint8_t> PassingPBView::BuildPassing(const std::vector<const CBasePassing*>& passings, CRun* run)
{
    // The view is created even when no passing survives the filter, so the result then holds an
    // empty view rather than nothing.
    RaveloViews::View envelope;
    RaveloViewPassing::PassingView* view = envelope.mutable_passing_view();
    if (run != nullptr)
        view->set_run_id(run->m_id);
    for (const CBasePassing* passing : passings)
        if (passing != nullptr && !IsLeftOut(*passing))
            FillPassing(*passing, view->add_passings());
    return Serialize(envelope);
}

std::vector<uint8_t> PassingPBView::BuildPassing(CObjectVector<CBasePassing>& passings, CRun* run)
{
    std::vector<const CBasePassing*> list;
    list.reserve(static_cast<size_t>(passings.GetCount()));
    for (int i = 0; i < passings.GetCount(); ++i)
        list.push_back(passings.GetAt(static_cast<unsigned>(i)));
    return BuildPassing(list, run);
}

std::vector<uint8_t> PassingPBView::BuildPassings(CRun* run)
{
    std::vector<const CBasePassing*> list;
    if (run != nullptr) {
        list.reserve(static_cast<size_t>(run->GetPassingCount()));
        // The run itself keeps the position of this walk, so nothing else may step through its
        // passings until the loop ends.
        for (CBasePassing* p = run->GetFirstPassing(); p != nullptr; p = run->GetNextPassing())
            list.push_back(p);
    }
    return BuildPassing(list, run);
}

void PassingPBView::FillPassing(const CBasePassing& passing, RaveloViewPassing::Passing* out)
{
    using namespace RaveloBaseEnums;
    out->set_passing_id(passing.m_id);
    // The scale is reversed: level 0 becomes quality 3 and level 3 becomes quality 0.
    out->set_passing_quality(static_cast<PassingQuality>(3 - passing.GetCalculatedLevel()));
    // Deleted wins when both bits are set; with neither, the state stays unset.
    if ((passing.m_bits & CBasePassing::kBitDeleted) != 0)
        out->set_passing_state(PS_DELETED);
    else if ((passing.m_bits & CBasePassing::kBitInvalid) != 0)
        out->set_passing_state(PS_INVALID);
    // Drops the two low bits of the kind: 3 becomes type 0, 8 becomes type 2.
    out->set_passing_type(static_cast<PassingType>(passing.GetKind() >> 2));
    out->set_time_of_day(passing.m_timeOfDay);
    out->set_timeline_id(passing.m_timelineId);
    out->set_transponder_number(passing.GetTransponder());
    out->set_hits(passing.m_hits);
    out->set_strength(passing.m_strength);
    out->set_noise(passing.m_noise);
    out->set_competitor_id(passing.m_competitorId);
    out->set_has_low_battery((passing.m_calculatedBits & 1u) != 0);
}

}  // namespace ravelo
