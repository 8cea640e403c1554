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
    if (low >= normal)
        return "lgobsMessageError_Threshold_Normal_Greater_Than_Low";
    if (critical >= low)
        return "lgobsMessageError_Threshold_Low_Greater_Than_Critical";
    return nullptr;
}

}  // namespace ravelo
