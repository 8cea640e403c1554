#pragma once
// The builder of the events view: an EventViewRow per row with the texts of the custom event
// fields; removed rows become one DeleteEvent.
//
// Thread: that of its base (BasePBView.h).

#include <cstdint>
#include <vector>

#include "Libraries/DistributionPage/AppFeed/BasePBView.h"

namespace ravelo {

class EventPBView : public BasePBView {
public:
    static constexpr const char* kViewName = "lgView_Events";

    explicit EventPBView(CRMComm* client);

    std::vector<uint8_t> Build() override;
    std::vector<uint8_t> BuildDelete() override;
};

}  // namespace ravelo
