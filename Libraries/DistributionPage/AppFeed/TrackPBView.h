#pragma once
// The builder of the tracks view: a TrackViewRow per row; removed rows become one DeleteTrack
// (sent also when it is empty).
//
// Thread: that of its base (BasePBView.h).

#include <cstdint>
#include <vector>

#include "Libraries/DistributionPage/AppFeed/BasePBView.h"

namespace ravelo {

class TrackPBView : public BasePBView {
public:
    static constexpr const char* kViewName = "lgView_Tracks";

    explicit TrackPBView(CRMComm* client);

    std::vector<uint8_t> Build() override;
    std::vector<uint8_t> BuildDelete() override;
};

}  // namespace ravelo
