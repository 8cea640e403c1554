#pragma once
// The day passings export wizard of the results console: the first page takes the file and the
// day and starts the export, and the wizard moves on by itself once the file is complete; the last
// page can open the file. A file that cannot be opened is reported and the first page stays.
// GUI thread only.

#include <string>

#include "Libraries/ResultPage/ExportPassingDay.h"
#include "console/controls/ZTLWizardDialog.h"

class QCheckBox;
class QDateEdit;
class QLineEdit;

namespace ravelo {

class ExportPassingDayGeneralPage : public CZTLWizardPageCallback {
public:
    static constexpr unsigned kTemplateId = 11201;
    static constexpr int kPathId = 11200;
    static constexpr int kBrowseId = 11198;
    static constexpr int kDayId = 11196;

    ExportPassingDayGeneralPage(ExportPassingDay& exporter, QWidget* parent);
    bool OnInitDialog() override;
    void Activate(bool) override {}
    // Starts the export and stays; the poll moves on once it is finished.
    bool Validate() override;
    bool CanGoBack() override { return true; }
    bool CanGoNext() override { return m_exporter.GetState() == ExportPassingDay::kIdle; }
    bool CanCancel() override { return true; }
    // Moves on once the export is finished; a failed write is told and the page stays.
    bool AutoAdvance() override;
    std::string GetTitle() override;
    std::string GetSubtitle() override;
    void OnBrowse();

private:
    ExportPassingDay& m_exporter;
    std::string m_lastFolder;
    QLineEdit* m_path = nullptr;
    QDateEdit* m_day = nullptr;
};

class ExportPassingDayFinishPage : public CZTLWizardPageCallback {
public:
    static constexpr unsigned kTemplateId = 11202;
    static constexpr int kOpenId = 11197;

    ExportPassingDayFinishPage(ExportPassingDay& exporter, const std::string& path, QWidget* parent);
    ~ExportPassingDayFinishPage() override;
    bool OnInitDialog() override;
    void Activate(bool) override {}
    bool Validate() override;
    bool CanGoBack() override { return false; }
    bool CanGoNext() override { return true; }
    bool CanCancel() override { return false; }
    bool IsFinish() override { return true; }
    std::string GetTitle() override;
    std::string GetSubtitle() override;

private:
    ExportPassingDay& m_exporter;
    const std::string& m_path;
    QCheckBox* m_open = nullptr;
};

class ExportPassingDayDialog : public CZTLWizardDialog {
public:
    ExportPassingDayDialog(CRMComm* comm, QWidget* parent = nullptr);
    ExportPassingDay& GetExporter() { return m_exporter; }
    ExportPassingDayGeneralPage* GetGeneralPage() const { return m_general; }
    ExportPassingDayFinishPage* GetFinishPage() const { return m_finish; }
    const std::string& GetPath() const { return m_path; }
    void SetPath(const std::string& path) { m_path = path; }

    // The export ends with the Cancel: the wizard's loop and the wizard outlive it, and passings
    // arriving meanwhile are not written.
    void OnCancel() override;

protected:
    void CreatePages() override;

private:
    ExportPassingDay m_exporter;
    std::string m_path;
    ExportPassingDayGeneralPage* m_general = nullptr;  // owned by the wizard frame
    ExportPassingDayFinishPage* m_finish = nullptr;
};

}  // namespace ravelo
