/*
 * Reads the two print intervals from the profile, falling back to 10 laps and 30 minutes, and
 * writes them back under the same two names.
 */
#include "Libraries/TimingPage/PrintSchedule.h"

#include "console/controls/Profile.h"

namespace ravelo {

CPrintSchedule::CPrintSchedule()
{
    m_lapsInterval = AppProfile().GetProfileInt(kSection, "PrintOnLapsCount", 10);
    m_minutesInterval = AppProfile().GetProfileInt(kSection, "PrintOnTimeCount", 30);
}

void CPrintSchedule::Save() const
{
    AppProfile().WriteProfileInt(kSection, "PrintOnLapsCount", m_lapsInterval);
    AppProfile().WriteProfileInt(kSection, "PrintOnTimeCount", m_minutesInterval);
}

}  // namespace ravelo
