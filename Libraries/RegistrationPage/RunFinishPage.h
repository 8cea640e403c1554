#pragma once
// The run dialog's auto finish: the finish method offered for the run type, with its race time
// and laps, the countdown switch and single-competitor qualifying. GUI thread only.

#include "Libraries/RegistrationPage/RunDialog.h"

namespace ravelo {

class CRunFinishPage : public RunPage {
public:
    static constexpr unsigned kTemplateId = 11433;
    static constexpr int kMethodId = 11280;
    static constexpr int kTimeLabelId = 11272;
    static constexpr int kTimeId = 11275;
    static constexpr int kTimeNoteId = 11271;
    static constexpr int kConjunctionId = 11269;
    static constexpr int kLapsLabelId = 11270;
    static constexpr int kLapsId = 11273;
    static constexpr int kLapsSpinId = 11274;
    static constexpr int kCountdownId = 16295;
    static constexpr int kSingleCompetitor = 0x100;

    CRunFinishPage(IRunDialog& dialog, std::string title);

    bool OnInitDialog() override;
    void Load() override;
    void Save(CModifyRun& entry) override;
    void OnRunTypeChanged(int type) override;
    QWidget* FindInvalid() override;

    void FillFinishMethods(int type);
    void UpdateControls();
    int GetMethodValue() const;
    int GetLaps() const;
    bool LapsAreValid() const;
};

}  // namespace ravelo
