#pragma once
// The console's one print preview: a print job names a template, which the preview loads through
// the file module, binds to the job's data and, once the header and footer templates and every
// view have arrived (or after 100 rounds of 100 ms), prints or writes as PDF at once or shows
// for paging, zooming, editing the printout's header and footer, fonts and saving.
//
// Threads: the window thread only.

#include <deque>
#include <memory>
#include <string>
#include <utility>

#include <QTimer>

#include "Libraries/Printing/PrintDocument.h"
#include "Libraries/Printing/Workspace.h"
#include "console/controls/ZTLDialog.h"

namespace ravelo {

class CBaseModule;
class CDialogLib;
class CMainWnd;
class CRMComm;
class CWFComm;

class CPrintPreviewDialog : public CZTLDialog, public CPrintDocumentCallback {
public:
    static constexpr unsigned kTemplateId = 17649;
    static constexpr int kFirst = 17524;
    static constexpr int kPrevious = 17531;
    static constexpr int kNext = 17535;
    static constexpr int kLast = 17538;
    static constexpr int kZoomIn = 17542;
    static constexpr int kZoomOut = 17544;
    static constexpr int kPageLabel = 17625;
    static constexpr int kEditToggle = 17694;
    static constexpr int kToolArrow = 17546;
    static constexpr int kToolLine = 17548;
    static constexpr int kToolText = 17550;
    static constexpr int kToolPicture = 17549;
    static constexpr int kToolTable = 17552;
    static constexpr int kToolLapChart = 17554;
    static constexpr int kFont = 17651;
    static constexpr int kUseOwnFont = 17692;
    static constexpr int kSave = 17695;
    static constexpr int kSaveAs = 17747;
    static constexpr int kHeaderFooter = 17714;
    static constexpr int kPrint = 42500;
    static constexpr int kSaveAsPdf = 17749;
    static constexpr int kGridSize = 17720;
    static constexpr int kGridEdit = 17723;
    static constexpr int kGridSpin = 17725;
    static constexpr int kWaitTimer = 1001;
    static constexpr int kWaitRounds = 100;
    static constexpr int kWaitPeriodMs = 100;
    static constexpr int kMaximumCopies = 99;
    static constexpr uint32_t kJapaneseLanguage = 1041;
    static constexpr const char* kFontSection = "Modules\\PrintPreview\\Font";

    CPrintPreviewDialog(CBaseModule* mainModule, CWFComm* fileClient, CRMComm* rmComm, QWidget* parent);
    ~CPrintPreviewDialog() override;

    bool OnInitDialog() override;
    void OnCancel() override;
    void OnDocumentLoaded(CPrintDocument* document) override;
    void OnDocumentFailed(CPrintDocument* document) override;

    // Queued behind the job being loaded, output or shown; otherwise the template is asked for.
    void PrintWithTemplate(const PrintJob& job, bool showPreview);
    // "Letter" for the paper codes 1 (Letter) and 5 (Legal), else "A4".
    static std::string PaperFolder(uint16_t paper);
    // The name asked of the file module for the job.
    static std::string TemplatePath(const PrintJob& job);

    void OnCommand(int id);
    CMainWnd* GetDesigner() const { return m_designer; }
    CWorkspace* GetWorkspace() const;
    const std::string& GetRequestedName() const { return m_requestedName; }
    int GetWaitCounter() const { return m_waitCounter; }
    bool IsWaiting() const { return m_waitTimer.isActive(); }
    // The number of outputs run (prints and PDFs).
    int GetOutputCount() const { return m_outputs; }
    // Jobs handed over and not yet started.
    int GetQueuedCount() const { return static_cast<int>(m_queue.size()); }

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnWaitTimer();
    void Output();
    void RefreshPageControls();
    void UpdateTools();
    void SetZoom(double zoom);
    void ToggleEdit();
    void ChooseFont();
    void UseOwnFont(bool use);
    void SaveTemplate();
    void SaveTemplateAs();
    void Finish();
    void LatchTool(int id);
    void StartJob(const PrintJob& job, bool showPreview);
    // The job is done with: the next queued one starts once the caller's stack has unwound.
    void EndJob();

    CBaseModule* m_mainModule;
    CWFComm* m_fileClient;
    CRMComm* m_rmComm;
    // A child widget: Qt deletes it with the dialog.
    CMainWnd* m_designer = nullptr;
    int m_showPreview = 1;
    int m_saveAsPdf = 0;
    std::string m_pdfFileName;
    std::string m_printerName;
    int m_copies = 1;
    SPrinterSettings m_printerSettings;
    int m_waitCounter = 10;
    int m_outputs = 0;
    std::string m_requestedName;
    // The document asked for; handed back through OnDocumentLoaded.
    std::unique_ptr<CPrintDocument> m_loading;
    QTimer m_waitTimer;
    bool m_busy = false;
    std::deque<std::pair<PrintJob, bool>> m_queue;
};

class CPrintPreview {
public:
    CPrintPreview() = default;
    virtual ~CPrintPreview();
    CPrintPreview(const CPrintPreview&) = delete;
    CPrintPreview& operator=(const CPrintPreview&) = delete;

    // The dialog, made modeless and hidden.
    void Create(CBaseModule* mainModule, CWFComm* fileClient, CRMComm* rmComm, QWidget* mainWindow = nullptr);
    void PrintWithTemplate(const PrintJob& job, bool showPreview);
    CPrintPreviewDialog* GetDialog() const { return m_dialog.get(); }

private:
    CWFComm* m_fileClient = nullptr;
    CRMComm* m_rmComm = nullptr;
    std::unique_ptr<CPrintPreviewDialog> m_dialog;
};

// The console's one print preview, which the dialog library keeps; made on first use with the
// library's module and clients.
CPrintPreview* ConsolePrintPreview(CDialogLib& library);

}  // namespace ravelo
