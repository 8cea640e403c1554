#pragma once
// The builder of the run information view of the connected run: a RunInfoViewRow per row,
// with the staggered start from the run's flags and the best times of the track's marked
// sections.
//
// Thread: that of its base (BasePBView.h).

#include <cstdint>
#include <vector>

#include "Libraries/DistributionPage/AppFeed/BasePBView.h"
#include "RaveloViewRunInfo.pb.h"

namespace ravelo {

class RunInfoPBView : public BasePBView {
public:
    static constexpr const char* kViewName = "lgView_RunInfo";

    explicit RunInfoPBView(CRMComm* client);

    std::vector<uint8_t> Build() override;

    void FillRow(const CTTViewRow& row, RaveloViewRunInfo::RunInfoViewRow* out);
    // The best times of the run track's sections that carry the best-time mark, numbered from 1.
    void FillBestSectionTimes(const CTTViewRow& row, RaveloViewRunInfo::RunInfoViewRow* out);
};

}  // namespace ravelo
