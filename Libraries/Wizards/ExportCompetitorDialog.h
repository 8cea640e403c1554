#pragma once
// The competitor export wizard: the general page chooses the file, the create page which
// competitors (the list's rows, its selected rows, or the whole competitor database) and writes
// the file on Next, the finish page offers to open it. GUI thread only.

#include <cstdint>
#include <string>

#include "Libraries/Wizards/ExportCompetitor.h"
#include "console/controls/ZTLWizardDialog.h"
#include "framework/data/Subjects.h"

class QLineEdit;
class QRadioButton;

namespace ravelo {

class CZTLListCtrl;

class CExportCompetitorGeneralPage : public CZTLWizardPageCallback {
public:
    static constexpr unsigned kTemplateId = 16123;
    static constexpr int kPathId = 1001;
    static constexpr int kBrowseId = 1002;

    CExportCompetitorGeneralPage(CExportCompetitor& job, QWidget* parent);

    bool OnInitDialog() override;
    void Activate(bool) override {}
    // False (and the page stays) without a file.
    bool Validate() override;
    bool CanGoBack() override { return true; }
    bool CanGoNext() override { return true; }
    bool CanCancel() override { return true; }
    std::string GetTitle() override;
    std::string GetSubtitle() override;
    // The save dialog; the chosen filter's extension is added when the path lacks it.
    void OnBrowse();
    void SetPath(const std::string& path);

private:
    CExportCompetitor& m_job;
    QLineEdit* m_path = nullptr;
};

class CExportCompetitorCreatePage : public CZTLWizardPageCallback {
public:
    static constexpr unsigned kTemplateId = 16124;
    static constexpr int kAllId = 1003;
    static constexpr int kAllTextId = 1004;
    static constexpr int kSelectedId = 1005;
    static constexpr int kSelectedTextId = 1006;
    static constexpr int kDatabaseId = 1007;
    static constexpr int kDatabaseTextId = 1008;

    CExportCompetitorCreatePage(CExportCompetitor& job, const CZTLListCtrl* list, QWidget* parent);

    void Activate(bool active) override;
    // Writes the file; false (and the page stays) when it cannot be written.
    bool Validate() override;
    bool CanGoBack() override { return true; }
    bool CanGoNext() override { return true; }
    bool CanCancel() override { return true; }
    std::string GetTitle() override;
    std::string GetSubtitle() override;

private:
    CExportCompetitor& m_job;
    const CZTLListCtrl* m_pList;  // not owned; may be null
};

class CExportCompetitorFinishPage : public CZTLWizardPageCallback {
public:
    static constexpr unsigned kTemplateId = 16125;
    static constexpr int kOpenId = 1009;

    CExportCompetitorFinishPage(CExportCompetitor& job, QWidget* parent);

    void Activate(bool active) override;
    // Opens the written file when asked.
    bool Validate() override;
    bool CanGoBack() override { return false; }
    bool CanGoNext() override { return true; }
    bool CanCancel() override { return false; }
    bool IsFinish() override { return true; }
    std::string GetTitle() override;
    std::string GetSubtitle() override;

private:
    CExportCompetitor& m_job;
};

class CExportCompetitorDialog : public CZTLWizardDialog {
public:
    CExportCompetitorDialog(CRMComm* comm, uint32_t ownerId, const CZTLListCtrl* list);
    ~CExportCompetitorDialog() override;

    CExportCompetitor& GetJob() { return m_job; }
    CExportCompetitorGeneralPage* GetGeneralPage() const { return m_general; }
    CExportCompetitorCreatePage* GetCreatePage() const { return m_create; }
    CExportCompetitorFinishPage* GetFinishPage() const { return m_finish; }

protected:
    void CreatePages() override;

private:
    CExportCompetitor m_job;
    const CZTLListCtrl* m_pList;
    // Keeps the owner's competitors in the client while the wizard is open: the list's rows name
    // them by id.
    CCompetitorsObserver m_owned;
    CExportCompetitorGeneralPage* m_general = nullptr;  // owned by the wizard frame
    CExportCompetitorCreatePage* m_create = nullptr;
    CExportCompetitorFinishPage* m_finish = nullptr;
};

// The dialog library's competitor export (the request's object: the list, or none).
void RegisterCompetitorExportDialog();

}  // namespace ravelo
