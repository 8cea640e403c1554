/*
 * Checks and stores two groups of three descending levels, reaching the site parameters through
 * the read and write functions that the caller passes in.
 */
#include "Libraries/SetupPage/WarningLevels.h"

namespace ravelo {

int64_t ShownWarningLevel(int64_t stored, const WarningLevel& level)
{
    return stored == kNeverSetParameter ? level.resetValue : stored;
}

const char* CheckWarningLevelGroup(int64_t normal, int64_t low, int64_t critical)
{
    if (normal < 1 || low < 1 || critical < 1)
        return "lgobsMessageError_Threshold_Minimum";
    if (normal > kWarningLevelMaximum || low > kWarningLevelMaximum || critical > kWarningLevelMaximum)
        return "lgobsMessageError_Threshold_Maximum";
    // Equal values fail too: 12, 8, 4 passes this test, while 8, 8, 4 returns the normal-above-low
    // error.
    if (low >= normal)
        return "lgobsMessageError_Threshold_Normal_Greater_Than_Low";
    if (critical >= low)
        return "lgobsMessageError_Threshold_Low_Greater_Than_Critical";
    return nullptr;
}

WarningLevelSave SaveWarningLevels(const std::array<int64_t, 6>& values,
                                   const std::function<int64_t(const char* key)>& read,
                                   const std::function<void(const char* key, int64_t value)>& write)
{
    for (int group = 0; group < 2; ++group) {
        // Group 1 starts at index 3, so v[0] to v[2] are then the strength levels.
        const int64_t* v = values.data() + 3 * group;
        if (const char* error = CheckWarningLevelGroup(v[0], v[1], v[2]))
            return {error, group};
    }
    // A never-set parameter reads as INT64_MAX, which no value checked against 255 can equal, so
    // it gets written.
    for (size_t i = 0; i < kWarningLevels.size(); ++i)
        if (read(kWarningLevels[i].key) != values[i])
            write(kWarningLevels[i].key, values[i]);
    return {};
}

}  // namespace ravelo
