#pragma once
// The run dialog's timing rules: start method, how the first passing counts, the minimum lap
// time and the red-flag and group-copy switches. Every save logs the red-flag deletion setting.
// GUI thread only.

#include "Libraries/RegistrationPage/RunDialog.h"

namespace ravelo {

class CRunTimingPage : public RunPage {
public:
    static constexpr unsigned kTemplateId = 11432;
    static constexpr int kStartMethodId = 11294;
    static constexpr int kFirstPassingId = 11301;
    static constexpr int kMinimumLapId = 11283;
    static constexpr int kLapsRedId = 11302;
    static constexpr int kPitstopsRedId = 12155;
    static constexpr int kAllSectionsId = 11289;
    static constexpr int kStopClockRedId = 11277;
    static constexpr int kDeleteRedId = 11281;
    static constexpr int kNoCopyId = 11304;
    static constexpr int64_t kMaximumLap = 3599000000;

    CRunTimingPage(IRunDialog& dialog, CRMComm* comm, std::string title);

    bool OnInitDialog() override;
    void Load() override;
    void Save(CModifyRun& entry) override;
    // Two entries, a third ("from the green flag") only while the start is on the flag.
    void FillFirstPassingOptions();

private:
    CRMComm* m_pRMComm;
};

}  // namespace ravelo
