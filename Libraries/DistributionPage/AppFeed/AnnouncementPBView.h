#pragma once
// The builder of the announcements view of the connected run: an AnnouncementViewRow per row
// (separator rows left out), its type from the run's announcement.
//
// Thread: that of its base (BasePBView.h).

#include <cstdint>
#include <vector>

#include "Libraries/DistributionPage/AppFeed/BasePBView.h"

namespace ravelo {

class AnnouncementPBView : public BasePBView {
public:
    static constexpr const char* kViewName = "lgView_Announcements";

    explicit AnnouncementPBView(CRMComm* client);

    std::vector<uint8_t> Build() override;
};

}  // namespace ravelo
