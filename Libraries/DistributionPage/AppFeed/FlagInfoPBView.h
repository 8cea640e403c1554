#pragma once
// The builder of the flag view of the connected run: a FlagTiming per row.
//
// Thread: that of its base (BasePBView.h).

#include <cstdint>
#include <vector>

#include "Libraries/DistributionPage/AppFeed/BasePBView.h"
#include "RaveloBaseEnums.pb.h"

namespace ravelo {

class FlagInfoPBView : public BasePBView {
public:
    static constexpr const char* kViewName = "lgView_FlagInfo";

    explicit FlagInfoPBView(CRMComm* client);

    std::vector<uint8_t> Build() override;

    // Bits 19 to 21 of a flag word: 1 to 3 as they are, anything else normal.
    static RaveloBaseEnums::FlagStateSpecial SpecialFlagOf(uint32_t flags);
};

}  // namespace ravelo
