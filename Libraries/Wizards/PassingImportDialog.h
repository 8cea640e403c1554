#pragma once
// The passing-import wizard of the timing console: the files (general page), their reading on the
// worker thread (progress page), the passings found and the time window (select page), and the
// commit into the run (finish page). Finish on a run that is running, or while another run is
// active, says so and keeps the page. GUI thread only.

#include <cstdint>
#include <string>

#include "Libraries/Wizards/PassingImport.h"
#include "console/controls/ZTLListCtrl.h"
#include "console/controls/ZTLWizardDialog.h"

class QDateEdit;
class QLineEdit;
class QProgressBar;
class QTimeEdit;

namespace ravelo {

// The passings found, black inside the window and silver outside; never selected.
class CPassingImportListCtrl : public CZTLListCtrl {
public:
    explicit CPassingImportListCtrl(QWidget* parent = nullptr);
    void SetImport(const CPassingImport* import);
    int GetDispInfo(LVITEMW* item) const override;
    int OnCustomDrawSubItem(NMLVCUSTOMDRAW* draw) const override;
    // The cell text of a row and column (0 "#" to 6 strength).
    std::string CellText(int row, int column) const;

private:
    const CPassingImport* m_pImport = nullptr;
};

class CPassingImportGeneralPage : public CZTLWizardPageCallback {
public:
    static constexpr unsigned kTemplateId = 11427;
    static constexpr int kFilesId = 11430;
    static constexpr int kBrowseId = 11429;

    CPassingImportGeneralPage(CPassingImport& import, QWidget* parent);
    bool OnInitDialog() override;
    void Activate(bool) override {}
    // Starts the reading; without files the file dialog opens and the page stays.
    bool Validate() override;
    bool CanGoBack() override { return false; }
    bool CanGoNext() override { return true; }
    bool CanCancel() override { return true; }
    std::string GetTitle() override;
    std::string GetSubtitle() override;
    // Adds the chosen file to the list.
    void OnBrowse();

private:
    CPassingImport& m_import;
    QLineEdit* m_files = nullptr;
};

class CPassingImportProgressPage : public CZTLWizardPageCallback {
public:
    static constexpr unsigned kTemplateId = 11430;
    static constexpr int kProgressId = 1001;

    CPassingImportProgressPage(CPassingImport& import, QWidget* parent);
    bool OnInitDialog() override;
    void Activate(bool active) override;
    bool CanGoBack() override { return false; }
    bool CanGoNext() override { return false; }
    bool CanCancel() override { return false; }
    // On by itself once the worker is done.
    bool AutoAdvance() override;
    std::string GetTitle() override;
    std::string GetSubtitle() override;

private:
    CPassingImport& m_import;
    QProgressBar* m_progress = nullptr;
};

class CPassingImportSelectPage : public CZTLWizardPageCallback {
public:
    static constexpr unsigned kTemplateId = 11429;
    static constexpr int kListId = 12078;
    static constexpr int kStartDateId = 12081;
    static constexpr int kStartTimeId = 12083;
    static constexpr int kEndDateId = 12082;
    static constexpr int kEndTimeId = 12084;

    CPassingImportSelectPage(CPassingImport& import, QWidget* parent);
    bool OnInitDialog() override;
    void Activate(bool active) override;
    bool Validate() override;
    bool CanGoBack() override { return false; }
    bool CanGoNext() override { return true; }
    bool CanCancel() override { return true; }
    std::string GetTitle() override;
    std::string GetSubtitle() override;
    // The window from the pickers (local time, minutes) onto the package clock.
    void UpdateWindow();

private:
    CPassingImport& m_import;
    CPassingImportListCtrl* m_list = nullptr;
    QDateEdit* m_startDate = nullptr;
    QTimeEdit* m_startTime = nullptr;
    QDateEdit* m_endDate = nullptr;
    QTimeEdit* m_endTime = nullptr;
};

class CPassingImportFinishPage : public CZTLWizardPageCallback {
public:
    static constexpr unsigned kTemplateId = 11428;
    static constexpr int kTextId = 11437;

    CPassingImportFinishPage(CPassingImport& import, QWidget* parent);
    void Activate(bool) override {}
    // Commits; a running run or another active run is refused with a message.
    bool Validate() override;
    bool CanGoBack() override { return false; }
    bool CanGoNext() override { return true; }
    bool CanCancel() override { return true; }
    bool IsFinish() override { return true; }
    std::string GetTitle() override;
    std::string GetSubtitle() override;

private:
    CPassingImport& m_import;
};

class CPassingImportDialog : public CZTLWizardDialog {
public:
    CPassingImportDialog(CRMComm* comm, int, uint32_t runId);
    CPassingImport& GetImport() { return m_import; }
    CPassingImportGeneralPage* GetGeneralPage() const { return m_general; }
    CPassingImportSelectPage* GetSelectPage() const { return m_select; }
    CPassingImportFinishPage* GetFinishPage() const { return m_finish; }

protected:
    void CreatePages() override;

private:
    CPassingImport m_import;
    CPassingImportGeneralPage* m_general = nullptr;  // owned by the wizard frame
    CPassingImportSelectPage* m_select = nullptr;
    CPassingImportFinishPage* m_finish = nullptr;
};

// The dialog library's passing import (EDialogKind::kPassingImport) on the request's run.
void RegisterPassingImportDialogs();

}  // namespace ravelo
