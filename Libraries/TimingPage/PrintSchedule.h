#pragma once
// When the timing console prints the results by itself during a long race: every so many leader
// laps or every so many minutes of race time, on the chosen printer. The two intervals live in
// the profile; the printer choice lasts while the console runs. GUI thread only.

#include <cstdint>
#include <string>

#include "Libraries/Printing/PageSetup.h"

namespace ravelo {

class CPrintSchedule {
public:
    static constexpr const char* kSection = "PrintScheduler";
    static constexpr int kMinimumInterval = 5;
    static constexpr int kMaximumLaps = 1000;
    static constexpr int kMaximumMinutes = 1440;

    // The intervals from the profile.
    CPrintSchedule();
    void Save() const;

    static int GetMinimumInterval() { return kMinimumInterval; }
    static int GetMaximumLaps() { return kMaximumLaps; }
    static int GetMaximumMinutes() { return kMaximumMinutes; }

    int32_t m_printOnLaps = 0;
    int32_t m_printOnTime = 0;
    // The chosen printer's settings (orientation and paper) and name.
    SPrinterSettings m_printerSettings;
    std::string m_printerName;
    int32_t m_lapsInterval = 10;
    int32_t m_minutesInterval = 30;
};

}  // namespace ravelo
