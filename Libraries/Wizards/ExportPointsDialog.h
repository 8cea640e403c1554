#pragma once
// The points export wizard: the general page chooses the round's file, the finish page builds the
// round once the results have arrived and writes it. In text-only mode (the championship console's
// new round) only the finish page is shown, no file is written and the wizard closes by itself
// with the text. A write that fails, or results that do not arrive, are reported. GUI thread only.

#include <cstdint>
#include <string>

#include "Libraries/Wizards/ExportPoints.h"
#include "console/controls/ZTLWizardDialog.h"

class QLineEdit;

namespace ravelo {

class CExportPointsGeneralPage : public CZTLWizardPageCallback {
public:
    static constexpr unsigned kTemplateId = 14672;
    static constexpr int kPathId = 1001;
    static constexpr int kBrowseId = 1002;

    CExportPointsGeneralPage(CExportPoints& job, QWidget* parent);

    bool OnInitDialog() override;
    // Proposes "<event> - <name>.xml" in the last folder for a run or merge that exists.
    void Activate(bool active) override;
    // Takes the file; false (and the page stays) without one.
    bool Validate() override;
    bool CanGoBack() override { return true; }
    bool CanGoNext() override { return true; }
    bool CanCancel() override { return true; }
    std::string GetTitle() override;
    std::string GetSubtitle() override;
    void OnBrowse();

private:
    CExportPoints& m_job;
    std::string m_lastPath;
    QLineEdit* m_path = nullptr;
};

class CExportPointsFinishPage : public CZTLWizardPageCallback {
public:
    static constexpr unsigned kTemplateId = 14673;

    CExportPointsFinishPage(CExportPoints& job, QWidget* parent);

    // Showing the page starts the export.
    void Activate(bool active) override;
    bool CanGoBack() override { return false; }
    // Finish once the round is built (and written).
    bool CanGoNext() override { return m_job.IsDone(); }
    bool CanCancel() override { return false; }
    bool IsFinish() override { return true; }
    // Polled by the frame: in text-only mode the wizard closes once the text is there; a failed
    // write goes back to the file, results that never come cancel the wizard, each with a message.
    bool AutoAdvance() override;
    std::string GetTitle() override;
    std::string GetSubtitle() override;

private:
    CExportPoints& m_job;
};

class CExportPointsDialog : public CZTLWizardDialog {
public:
    CExportPointsDialog() : CZTLWizardDialog(nullptr) {}

    void SetComm(CRMComm* comm) { m_pComm = comm; }
    void SetId(uint32_t id) { m_job.SetId(id); }
    void SetTextOnly(bool textOnly) { m_job.SetTextOnly(textOnly); }
    CExportPoints& GetJob() { return m_job; }
    // The round built last; empty when none was.
    const std::string& GetText() const { return m_job.GetText(); }
    CExportPointsGeneralPage* GetGeneralPage() const { return m_general; }
    CExportPointsFinishPage* GetFinishPage() const { return m_finish; }

protected:
    void CreatePages() override;

private:
    CRMComm* m_pComm = nullptr;  // not owned
    CExportPoints m_job;
    CExportPointsGeneralPage* m_general = nullptr;  // owned by the wizard frame; null in text-only mode
    CExportPointsFinishPage* m_finish = nullptr;
};

// The dialog library's points export (EDialogKind::kExportPoints): the request's id; mode 1 is
// text-only and hands the round back as the result's text.
void RegisterExportPointsDialogs();

}  // namespace ravelo
