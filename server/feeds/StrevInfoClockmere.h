#pragma once
// The run-information writer of the scoreboard feed in legacy mode: the
// records of CStrevInfoBase with the idle flag record "9999", "59:59:59",
// "None  ", warm-up and finish shown as "Green ", and "0" where the base
// writes 9999 laps to go.
//
// Thread: the data-feed module's thread, as its base.

#include "server/feeds/StrevInfoBase.h"

namespace ravelo {

class CStrevInfoClockmere : public CStrevInfoBase {
public:
    using CStrevInfoBase::CStrevInfoBase;

    bool IsLegacyMode() const override { return true; }

protected:
    std::string DefaultLapsToGo() const override { return "9999"; }
    std::string DefaultTimeToGo() const override { return "59:59:59"; }
    std::string DefaultFlagName() const override { return "None  "; }
    std::string FlagName(char letter) const override;
    std::string FormatLapsToGo(int32_t value) const override;
};

}  // namespace ravelo
