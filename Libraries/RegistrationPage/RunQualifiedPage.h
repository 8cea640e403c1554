#pragma once
// The run dialog's qualification criterion offered for the run type, with its value (a number,
// a lap time, or a percentage of the top X). GUI thread only.

#include "Libraries/RegistrationPage/RunDialog.h"

namespace ravelo {

class CRunQualifiedPage : public RunPage {
public:
    static constexpr unsigned kTemplateId = 11434;
    static constexpr int kCriterionId = 11287;
    static constexpr int kValueLabelId = 11279;
    static constexpr int kValueId = 11288;
    static constexpr int kLapTimeId = 11286;
    static constexpr int kTopLabelId = 11299;
    static constexpr int kTopId = 11298;
    // The top count sits above the thousands of the stored value.
    static constexpr double kTopFactor = 1000.0;

    CRunQualifiedPage(IRunDialog& dialog, std::string title);

    bool OnInitDialog() override;
    void Load() override;
    void Save(CModifyRun& entry) override;
    void OnRunTypeChanged(int type) override;
    QWidget* FindInvalid() override;

    void FillQualificationTypes(int type);
    void OnCriterionChanged();
    void UpdateControls();
    int GetCriterion() const;

private:
    int m_type = 0;
};

}  // namespace ravelo
