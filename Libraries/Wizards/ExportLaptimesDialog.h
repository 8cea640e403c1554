#pragma once
// The lap-times export wizard: the general page chooses the file and the extra columns and opens the
// run's lap view in the wizard's hidden list, which writes the file once the laps have arrived; the
// finish page offers to open it, and goes back to the file when it could not be written. The
// choices are kept in the profile's section "ExportLaptimes". GUI thread only.

#include <cstdint>
#include <string>

#include "Libraries/Wizards/ExportLaptimes.h"
#include "console/controls/ZTLWizardDialog.h"

class QCheckBox;
class QLineEdit;

namespace ravelo {

class CExportLaptimesGeneralPage : public CZTLWizardPageCallback {
public:
    static constexpr unsigned kTemplateId = 14676;
    static constexpr int kPathId = 1001;
    static constexpr int kBrowseId = 1002;
    static constexpr int kTransponderId = 1003;
    static constexpr int kSectionsId = 1004;

    CExportLaptimesGeneralPage(CExportLaptimes& list, QWidget* parent);
    bool OnInitDialog() override;
    void Activate(bool active) override;
    // Opens the lap view; false (the page stays) without a file.
    bool Validate() override;
    bool CanGoBack() override { return true; }
    bool CanGoNext() override { return true; }
    bool CanCancel() override { return true; }
    std::string GetTitle() override;
    std::string GetSubtitle() override;
    void OnBrowse();

private:
    CExportLaptimes& m_list;
    std::string m_lastPath;
    std::string m_lastType;
    QLineEdit* m_path = nullptr;
    QCheckBox* m_transponder = nullptr;
    QCheckBox* m_sections = nullptr;
};

class CExportLaptimesFinishPage : public CZTLWizardPageCallback {
public:
    static constexpr unsigned kTemplateId = 14669;
    static constexpr int kOpenId = 1005;

    CExportLaptimesFinishPage(CExportLaptimes& list, QWidget* parent);
    ~CExportLaptimesFinishPage() override;
    bool OnInitDialog() override;
    void Activate(bool) override {}
    bool Validate() override;
    bool CanGoBack() override { return false; }
    bool CanGoNext() override { return m_list.IsDone(); }
    bool CanCancel() override { return false; }
    bool IsFinish() override { return true; }
    // A file that could not be written: a message and back to the file.
    bool AutoAdvance() override;
    std::string GetTitle() override;
    std::string GetSubtitle() override;

private:
    CExportLaptimes& m_list;
    QCheckBox* m_open = nullptr;
};

class CExportLaptimesDialog : public CZTLWizardDialog {
public:
    CExportLaptimesDialog() : CZTLWizardDialog(nullptr) {}
    void SetComms(CBaseModule* module, CRMComm* comm)
    {
        m_pModule = module;
        m_pComm = comm;
    }
    void SetRunId(uint32_t runId) { m_runId = runId; }
    CExportLaptimes* GetList() const { return m_list; }
    CExportLaptimesGeneralPage* GetGeneralPage() const { return m_general; }
    CExportLaptimesFinishPage* GetFinishPage() const { return m_finish; }

protected:
    void CreatePages() override;

private:
    CBaseModule* m_pModule = nullptr;  // not owned
    CRMComm* m_pComm = nullptr;        // not owned
    uint32_t m_runId = 0xFFFFFFFF;
    CExportLaptimes* m_list = nullptr;  // hidden child of the wizard
    CExportLaptimesGeneralPage* m_general = nullptr;
    CExportLaptimesFinishPage* m_finish = nullptr;
};

// The dialog library's lap-times export (EDialogKind::kExportLaptimes) for the request's run.
void RegisterExportLaptimesDialogs();

}  // namespace ravelo
