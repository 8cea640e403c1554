#pragma once
// The result export wizard: the general page chooses the file and the columns and writes the file
// on Next; the finish page offers to open it. The last folder, type and column choices are kept
// in the profile's section "Export", the open choice under "ExportResults". GUI thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "Libraries/Wizards/ExportResult.h"
#include "console/controls/ZTLWizardDialog.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;
class QVBoxLayout;

namespace ravelo {

// What the export and import wizards share: the written file opened by the desktop ("Unable to open
// the exported file" when it cannot be); an information box of two language keys; the header
// picture and the title; a page's column starting with "Select a file" and the path with Browse.
void OpenExportedFile(QWidget* owner, const std::string& path);
void InformExport(QWidget* owner, const char* message, const char* title);
void SetExportWizardHeader(CZTLWizardDialog& wizard, const char* titleKey);
// The save-file dialog of an export: the types as (label key, extension), the one of the shown
// path's final extension preset (else the HTML one), the chosen type's extension appended unless the
// name ends in it; the path chosen, its folder (with the slash) in lastFolder, or empty when
// cancelled.
struct SExportType {
    const char* label;
    const char* extension;
};
std::string BrowseExportFile(QWidget* owner, const std::string& shown, const std::vector<SExportType>& types,
                             const char* titleKey, std::string& lastFolder);
// A finish page's one check box "lgButton_Open_File".
void BuildOpenFileColumn(CZTLDialog& dialog, int openId);
QVBoxLayout* BuildFileColumn(CZTLDialog& dialog, int pathId, int browseId,
                             const char* labelKey = "lgTitle_Select_a_File");

class CExportGeneralPage : public CZTLWizardPageCallback {
public:
    static constexpr unsigned kTemplateId = 14670;
    static constexpr int kPathId = 1001;
    static constexpr int kBrowseId = 1002;
    static constexpr int kCurrentId = 1003;
    static constexpr int kFixedId = 1004;
    static constexpr int kClassId = 1005;
    static constexpr int kPointsId = 1006;

    CExportGeneralPage(CRMComm* comm, CExportResult& job, QWidget* parent);

    bool OnInitDialog() override;
    // The fixed set's caption and a proposed file name for a run or a merge; for any other list
    // the column options are hidden.
    void Activate(bool active) override;
    // Writes the file; false (and the page stays) without a path or when it cannot be written.
    bool Validate() override;
    bool CanGoBack() override { return true; }
    bool CanGoNext() override { return true; }
    bool CanCancel() override { return true; }
    std::string GetTitle() override;
    std::string GetSubtitle() override;
    void OnBrowse();

private:
    void EnableOptions();

    CRMComm* m_pComm;
    CExportResult& m_job;
    std::string m_lastPath;
    std::string m_lastType;
    QLineEdit* m_path = nullptr;
    QRadioButton* m_current = nullptr;
    QRadioButton* m_fixed = nullptr;
    QCheckBox* m_class = nullptr;
    QCheckBox* m_points = nullptr;
};

class CExportFinishPage : public CZTLWizardPageCallback {
public:
    static constexpr unsigned kTemplateId = 14671;
    static constexpr int kOpenId = 1007;

    CExportFinishPage(CRMComm* comm, CExportResult& job, QWidget* parent);
    // Keeps the open choice in the profile.
    ~CExportFinishPage() override;

    bool OnInitDialog() override;
    void Activate(bool) override {}
    // Opens the written file when asked; closes either way.
    bool Validate() override;
    bool CanGoBack() override { return false; }
    bool CanGoNext() override { return true; }
    bool CanCancel() override { return false; }
    bool IsFinish() override { return true; }
    std::string GetTitle() override;
    std::string GetSubtitle() override;

private:
    CExportResult& m_job;
    QCheckBox* m_open = nullptr;
};

class CExportDialog : public CZTLWizardDialog {
public:
    CExportDialog() : CZTLWizardDialog(nullptr) {}

    void SetComms(CBaseModule* module, CRMComm* comm)
    {
        m_pModule = module;
        m_pComm = comm;
    }
    void SetList(uint32_t id, CRMListCtrl* list)
    {
        m_job.SetId(id);
        m_job.SetList(list);
    }
    CExportResult& GetJob() { return m_job; }
    CExportGeneralPage* GetGeneralPage() const { return m_general; }
    CExportFinishPage* GetFinishPage() const { return m_finish; }

protected:
    void CreatePages() override;

private:
    CBaseModule* m_pModule = nullptr;  // not owned
    CRMComm* m_pComm = nullptr;        // not owned
    CExportResult m_job;
    CExportGeneralPage* m_general = nullptr;  // owned by the wizard frame
    CExportFinishPage* m_finish = nullptr;
};

// The dialog library's result export (EDialogKind::kExport): the request's id and list.
void RegisterExportDialogs();

}  // namespace ravelo
