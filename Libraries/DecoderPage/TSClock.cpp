/*
 * Time comes from the package, or from the steady clock while g_pPackage is null. The tick count
 * wraps after about 49.7 days.
 */
#include "Libraries/DecoderPage/TSClock.h"

#include "framework/kernel/Package.h"
#include "platform/SteadyClock.h"

namespace ravelo {

uint64_t CTSPackageClock::Now()
{
    if (g_pPackage != nullptr)
        return static_cast<uint64_t>(g_pPackage->GetCurrentTime());
    return static_cast<uint64_t>(platform::SteadyMicroseconds());
}

uint32_t CTSPackageClock::TickCount() { return static_cast<uint32_t>(platform::SteadyMicroseconds() / 1000); }

}  // namespace ravelo
