#pragma once
// Section results of a run's lap view as one SectionTimeView.
//
// Thread: that of its base (BasePBView.h).

#include <cstdint>
#include <vector>

#include "Libraries/DistributionPage/AppFeed/BasePBView.h"
#include "RaveloViewSectionTime.pb.h"

namespace ravelo {

class CRMLapView;
class CRMSectionResult;

class SectionTimePBView : public BasePBView {
public:
    SectionTimePBView();

    std::vector<uint8_t> BuildSectionTime(CRun* run, const CRMSectionResult& result);
    // Every result of the lap view in its order; the run id only with a lap view.
    std::vector<uint8_t> BuildSectionTimes(CRun* run, CRMLapView* view);
    static void FillRow(CRun* run, const CRMSectionResult& result, RaveloViewSectionTime::SectionTimeViewRow* out);
};

}  // namespace ravelo
