#pragma once
// The run-file wizards of the registration console: the export writes the selected event's groups,
// runs and competitors to a file, the import applies a file to the selected event. The create page
// chooses the file and sends the request; the finish page waits for the server's answer. A file
// that cannot be written and an answer that does not come are reported. GUI thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Libraries/Wizards/RunExport.h"
#include "console/controls/ZTLWizardDialog.h"

class QLineEdit;

namespace ravelo {

// The file page both wizards share: a file name and Browse (a save or an open dialog).
class CRunFileCreatePage : public CZTLWizardPageCallback {
public:
    static constexpr unsigned kTemplateId = 14674;
    static constexpr int kPathId = 1001;
    static constexpr int kBrowseId = 1002;

    CRunFileCreatePage(bool open, QWidget* parent) : CZTLWizardPageCallback(kTemplateId, parent), m_open(open) {}

    bool OnInitDialog() override;
    void Activate(bool) override {}
    bool CanGoBack() override { return true; }
    // Next once a file is named.
    bool CanGoNext() override;
    bool CanCancel() override { return true; }
    void OnBrowse();
    std::string GetPath() const;

private:
    bool m_open;
    QLineEdit* m_path = nullptr;
};

// The page that waits for the answer: Finish once it came; a failed write goes back to the file
// page, no answer within the time cancels the wizard, each with a message.
class CRunFileFinishPage : public CZTLWizardPageCallback {
public:
    static constexpr unsigned kTemplateId = 14675;

    CRunFileFinishPage(std::function<ERunFileState()> state, QWidget* parent)
        : CZTLWizardPageCallback(kTemplateId, parent), m_state(std::move(state))
    {
    }

    void Activate(bool) override {}
    bool CanGoBack() override { return false; }
    bool CanGoNext() override { return m_state() == ERunFileState::kDone; }
    bool CanCancel() override { return false; }
    bool IsFinish() override { return true; }
    bool AutoAdvance() override;

private:
    std::function<ERunFileState()> m_state;
};

class CExportRunCreatePage : public CRunFileCreatePage {
public:
    CExportRunCreatePage(CRunExport& job, QWidget* parent) : CRunFileCreatePage(false, parent), m_job(job) {}
    // Sends the export request.
    bool Validate() override;
    std::string GetTitle() override;
    std::string GetSubtitle() override;

private:
    CRunExport& m_job;
};

class CExportRunFinishPage : public CRunFileFinishPage {
public:
    CExportRunFinishPage(CRunExport& job, QWidget* parent)
        : CRunFileFinishPage([&job] { return job.GetState(); }, parent)
    {
    }
    std::string GetTitle() override;
    std::string GetSubtitle() override;
};

class CImportRunCreatePage : public CRunFileCreatePage {
public:
    CImportRunCreatePage(CRunImport& job, QWidget* parent) : CRunFileCreatePage(true, parent), m_job(job) {}
    // Reads the file and sends it; "Error reading the file" (and the page stays) when it is no
    // run file.
    bool Validate() override;
    std::string GetTitle() override;
    std::string GetSubtitle() override;

private:
    CRunImport& m_job;
};

class CImportRunFinishPage : public CRunFileFinishPage {
public:
    CImportRunFinishPage(CRunImport& job, QWidget* parent)
        : CRunFileFinishPage([&job] { return job.GetState(); }, parent)
    {
    }
    std::string GetTitle() override;
    std::string GetSubtitle() override;
};

class CExportRunDialog : public CZTLWizardDialog {
public:
    CExportRunDialog(CRMComm* comm, uint32_t eventId) : CZTLWizardDialog(nullptr), m_job(comm, eventId) {}
    CRunExport& GetJob() { return m_job; }
    CExportRunCreatePage* GetCreatePage() const { return m_create; }
    CExportRunFinishPage* GetFinishPage() const { return m_finish; }

protected:
    void CreatePages() override;

private:
    CRunExport m_job;
    CExportRunCreatePage* m_create = nullptr;  // owned by the wizard frame
    CExportRunFinishPage* m_finish = nullptr;
};

class CImportRunDialog : public CZTLWizardDialog {
public:
    CImportRunDialog(CRMComm* comm, uint32_t eventId) : CZTLWizardDialog(nullptr), m_job(comm, eventId) {}
    CRunImport& GetJob() { return m_job; }
    CImportRunCreatePage* GetCreatePage() const { return m_create; }
    CImportRunFinishPage* GetFinishPage() const { return m_finish; }

protected:
    void CreatePages() override;

private:
    CRunImport m_job;
    CImportRunCreatePage* m_create = nullptr;  // owned by the wizard frame
    CImportRunFinishPage* m_finish = nullptr;
};

// The dialog library's run export and import (EDialogKind::kExportRun, kImportRun): the event of
// the request's id.
void RegisterRunFileDialogs();

}  // namespace ravelo
