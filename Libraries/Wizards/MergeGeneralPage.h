#pragma once
// The full merge wizard's method page (name, merge method, direction, tie solver, calculation
// method) and its requirement page (qualification requirement with its values, the field that
// identifies one competitor across the sources, how many results count). Both write into the
// wizard's definition on Next and never commit. GUI thread only.

#include <string>

#include "Libraries/Wizards/MergeDefinition.h"
#include "console/controls/ZTLWizardDialog.h"

namespace ravelo {

class CRMComm;

class CMergeGeneralPage : public CZTLWizardPageCallback {
public:
    static constexpr unsigned kTemplateId = 16114;
    static constexpr int kNameId = 16171;
    static constexpr int kMethodId = 16188;
    static constexpr int kInvertId = 16160;
    static constexpr int kTieSolverId = 16158;
    static constexpr int kTieSolverLabelId = 12110;
    static constexpr int kCalculationId = 16157;

    CMergeGeneralPage(CRMComm* comm, CMergeDefinition& definition, QWidget* parent);

    bool OnInitDialog() override;
    void Activate(bool active) override;
    bool Validate() override;
    bool CanGoBack() override { return true; }
    bool CanGoNext() override;
    bool CanCancel() override { return true; }
    std::string GetTitle() override;
    std::string GetSubtitle() override;

    void OnMergeMethodChanged();

private:
    void FillCalculationMethods();
    void StoreMethod(int entry);

    CRMComm* m_pRMComm;
    CMergeDefinition& m_definition;
};

class CMergeRequirementPage : public CZTLWizardPageCallback {
public:
    static constexpr unsigned kTemplateId = 16115;
    static constexpr int kRequirementId = 16172;
    static constexpr int kFirstLabelId = 16166;
    static constexpr int kFirstId = 16173;
    static constexpr int kSecondLabelId = 16187;
    static constexpr int kSecondId = 16186;
    static constexpr int kDropNotQualifiedId = 16170;
    static constexpr int kUniqueId = 16169;
    static constexpr int kUniqueLabelId = 12112;
    static constexpr int kValidLabelId = 16155;
    static constexpr int kValidId = 16154;
    static constexpr int kCountLabelId = 16174;

    CMergeRequirementPage(CRMComm* comm, CMergeDefinition& definition, QWidget* parent);

    bool OnInitDialog() override;
    void Activate(bool active) override;
    bool Validate() override;
    bool CanGoBack() override { return true; }
    bool CanGoNext() override;
    bool CanCancel() override { return true; }
    std::string GetTitle() override;
    std::string GetSubtitle() override;

    void OnRequirementChanged();

private:
    void FillRequirements();
    void ShowRequirementControls();
    void ShowValidCount();

    CRMComm* m_pRMComm;
    CMergeDefinition& m_definition;
};

}  // namespace ravelo
