#pragma once
// Passings of a run as one PassingView: state, kind, quality and the raw detection values.
// Passings of kinds 4 and 5 (flags and dropped detections) are left out.
//
// Thread: that of its base (BasePBView.h).

#include <cstdint>
#include <vector>

#include "Libraries/DistributionPage/AppFeed/BasePBView.h"
#include "RaveloViewPassing.pb.h"
#include "framework/kernel/ObjectVector.h"

namespace ravelo {

class CBasePassing;
class CDMComm;

class PassingPBView : public BasePBView {
public:
    explicit PassingPBView(CDMComm* decoders);

    // The passings of one notification in list order; the run id when a run is given.
    std::vector<uint8_t> BuildPassing(const std::vector<const CBasePassing*>& passings, CRun* run);
    std::vector<uint8_t> BuildPassing(CObjectVector<CBasePassing>& passings, CRun* run);
    // Every passing of the run in passing-id order; without a run a view with neither.
    std::vector<uint8_t> BuildPassings(CRun* run);
    static void FillPassing(const CBasePassing& passing, RaveloViewPassing::Passing* out);

private:
    [[maybe_unused]] CDMComm* m_decoders;  // kept, not read
};

}  // namespace ravelo
