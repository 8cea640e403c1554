#pragma once
// The passing export wizard: the general page chooses the file, its format and the columns and
// writes the file on Next; the finish page offers to open it. The last folder, type and column
// choice are kept in the profile's section "Export". GUI thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "Libraries/Wizards/ExportPassing.h"
#include "console/controls/ZTLWizardDialog.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;

namespace ravelo {

class CExportPassingGeneralPage : public CZTLWizardPageCallback {
public:
    static constexpr unsigned kTemplateId = 14677;
    static constexpr int kPathId = 1001;
    static constexpr int kBrowseId = 1002;
    static constexpr int kCurrentId = 1003;
    static constexpr int kAllId = 1004;

    CExportPassingGeneralPage(CExportPassing& job, QWidget* parent);

    bool OnInitDialog() override;
    void Activate(bool active) override;
    // Writes the file; false (and the page stays) without a path or when it cannot be written.
    bool Validate() override;
    bool CanGoBack() override { return false; }
    bool CanGoNext() override { return true; }
    bool CanCancel() override { return true; }
    std::string GetTitle() override;
    std::string GetSubtitle() override;
    void OnBrowse();

private:
    CExportPassing& m_job;
    std::string m_lastPath;
    std::string m_lastType;
    QLineEdit* m_path = nullptr;
    QRadioButton* m_current = nullptr;
    QRadioButton* m_all = nullptr;
};

class CExportPassingFinishPage : public CZTLWizardPageCallback {
public:
    static constexpr unsigned kTemplateId = 14678;
    static constexpr int kOpenId = 1005;

    CExportPassingFinishPage(CExportPassing& job, QWidget* parent);

    void Activate(bool) override {}
    // Opens the written file when asked.
    bool Validate() override;
    bool CanGoBack() override { return true; }
    bool CanGoNext() override { return true; }
    bool CanCancel() override { return false; }
    bool IsFinish() override { return true; }
    std::string GetTitle() override;
    std::string GetSubtitle() override;

private:
    CExportPassing& m_job;
};

class CExportPassingDialog : public CZTLWizardDialog {
public:
    CExportPassingDialog(CBaseModule* module, CRMComm* comm, CZTLListCtrl* list, uint32_t ownerId);
    ~CExportPassingDialog() override;

    CExportPassing& GetJob() { return m_job; }
    CExportPassingGeneralPage* GetGeneralPage() const { return m_general; }
    CExportPassingFinishPage* GetFinishPage() const { return m_finish; }

protected:
    void CreatePages() override;

private:
    CBaseModule* m_pModule;
    CRMComm* m_pComm;
    CExportPassing m_job;
    CExportPassingGeneralPage* m_general = nullptr;  // owned by the wizard frame
    CExportPassingFinishPage* m_finish = nullptr;
};

}  // namespace ravelo
