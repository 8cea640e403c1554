#pragma once
// The question before a run's timing stops, with the choice of the next scheduled run, which the
// run control then starts with a warm-up flag. Made modally for one stop; it follows no run, so
// its component operations do nothing. GUI thread only.

#include <cstdint>

#include "Libraries/TimingPage/TimingComponent.h"
#include "console/controls/ZTLDialog.h"

class QCheckBox;

namespace ravelo {

class CBaseRun;
class CRMComm;
class CRMRunComboBox;

class CStopRunDialog : public CZTLDialog, public CTimingComponent {
public:
    static constexpr unsigned kTemplateId = 14680;
    static constexpr int kPickerId = 14633;
    static constexpr int kSelectNextId = 14719;
    static constexpr int kPictureId = 14703;
    static constexpr int kQuestionId = 14598;
    static constexpr unsigned kPicture = 14562;
    static constexpr uint32_t kNoRun = 0xFFFFFFFF;

    CStopRunDialog(CRMComm* comm, const CBaseRun& run, QWidget* parent);
    ~CStopRunDialog() override;

    bool OnInitDialog() override;
    void OnOK() override;

    void SetRun(CBaseRun*) override {}
    void ClearRun() override {}

    // After OK: the run to start next, or kNoRun.
    uint32_t GetNextRun() const { return m_nextRun; }

private:
    void OnSelectNext();

    CRMComm* m_pComm;  // not owned
    uint32_t m_runId;
    uint32_t m_nextRun = kNoRun;
    CRMRunComboBox* m_picker = nullptr;
    QCheckBox* m_selectNext = nullptr;
};

}  // namespace ravelo
