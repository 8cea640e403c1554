#pragma once
// The builder of the runs view: a RunViewRow per row, with the finish method and ignored
// timelines of the run the client data holds and the custom run fields; removed rows become
// one DeleteRun.
//
// Thread: that of its base (BasePBView.h).

#include <cstdint>
#include <vector>

#include "Libraries/DistributionPage/AppFeed/BasePBView.h"

namespace ravelo {

class RunPBView : public BasePBView {
public:
    static constexpr const char* kViewName = "lgView_Runs";

    explicit RunPBView(CRMComm* client);

    std::vector<uint8_t> Build() override;
    std::vector<uint8_t> BuildDelete() override;
};

}  // namespace ravelo
