#pragma once

#include <cstdint>

namespace ravelo::datafeed {

// Message types of the data-feed module (module 32) and its consoles' proxy.
enum EMessage : uint16_t {
    kSubscribe = 512,
    kUnsubscribe = 513,
    kScoreboardStatus = 528,
    kScoreboardSettings = 529,
    kScoreboardApply = 530,
    kRunChanged = 531,
    kSelectRun = 532,
    kResetScoreboard = 533,
    kMultiloopStatus = 544,
    kMultiloopSettings = 545,
    kMultiloopApply = 546,
    kRepeatRates = 547,
    kRISStatus = 576,
    kRISSettings = 577,
    kRISApply = 578,
};

}  // namespace ravelo::datafeed
