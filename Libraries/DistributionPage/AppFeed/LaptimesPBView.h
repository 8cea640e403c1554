#pragma once
// Lap rows of a run's lap view as one LapTimesView, with the speed over the run track's
// length. Rows of kind 4 (flags) and rows without a competitor are left out.
//
// Thread: that of its base (BasePBView.h).

#include <cstdint>
#include <vector>

#include "Libraries/DistributionPage/AppFeed/BasePBView.h"
#include "RaveloViewLapTimes.pb.h"

namespace ravelo {

class CRMLapView;
class CRMLapViewRow;

class LaptimesPBView : public BasePBView {
public:
    LaptimesPBView();

    // Nothing without a run.
    std::vector<uint8_t> BuildLapTime(CRun* run, const std::vector<CRMLapViewRow*>& rows);
    // Every row of the lap view in its order.
    std::vector<uint8_t> BuildLapTimes(CRun* run, CRMLapView* view);
    // Length units per hour; 0 for a lap time that is not above 0.
    static double SpeedOf(double length, int64_t lapTime);
};

}  // namespace ravelo
