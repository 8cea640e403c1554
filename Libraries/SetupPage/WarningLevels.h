#pragma once
// The site's six signal-quality warning levels: their parameter keys, the reset values, what a
// never-set parameter shows, and the check of a group (normal above low above critical, 1 to 255).

#include <array>
#include <cstdint>
#include <functional>

namespace ravelo {

struct WarningLevel {
    const char* key;     // site parameter (64-bit)
    int64_t resetValue;  // the reset button's, and what a never-set parameter shows
};

// Hits normal, low, critical; strength normal, low, critical ("strenght_critical" as the site
// data has always spelled it).
inline constexpr std::array<WarningLevel, 6> kWarningLevels = {{
    {"hit_normal", 12},
    {"hit_low", 8},
    {"hit_critical", 4},
    {"strength_normal", 90},
    {"strength_low", 60},
    {"strenght_critical", 30},
}};

inline constexpr int64_t kWarningLevelMaximum = 255;
// What a 64-bit site parameter reads as when it was never written.
inline constexpr int64_t kNeverSetParameter = INT64_MAX;

// The value an edit shows for a stored parameter.
int64_t ShownWarningLevel(int64_t stored, const WarningLevel& level);

// The error key of a group, or nullptr when it is valid. The maximum's text takes 255 for "%d".
const char* CheckWarningLevelGroup(int64_t normal, int64_t low, int64_t critical);

struct WarningLevelSave {
    const char* error = nullptr;  // nullptr: saved
    int group = -1;               // the failing group: 0 hits, 1 strength
};
// The page's save: both groups are checked before either is written, then each of the six values
// that differs from its stored parameter is written (a never-set one always is).
WarningLevelSave SaveWarningLevels(const std::array<int64_t, 6>& values,
                                   const std::function<int64_t(const char* key)>& read,
                                   const std::function<void(const char* key, int64_t value)>& write);

}  // namespace ravelo
