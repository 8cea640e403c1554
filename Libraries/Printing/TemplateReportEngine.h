#pragma once
// The console's report engine. A report project is a print template: the designer edits the
// project's template shown on the rows the data provider offers, and a designer preview reads
// the provider's rows on the thread that drives its job and hands them, with the project's
// bytes, to the preview control, which lays them out as the template's pages on the window
// thread. A project that does not exist yet starts as a title and a table of the results (or of
// the first table the job declares).
//
// Not offered here (LL_ERR_NOT_OFFERED): printing to a printer or a file (a print start without
// the preview option 0x800) and the print options other than the page tests. LlPrint hands over
// the whole report at once, so it never asks to be called again.
//
// Threads: a job is opened, used and closed by the thread that drives it (the window thread,
// or the print thread of a designer preview); the job table is guarded. The designer, the
// project file dialog and the preview control are window-thread objects: off the window thread
// the project choice takes the proposed project, and the pages reach the control as a queued
// call.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <QDialog>
#include <QWidget>

#include "Libraries/Printing/ReportEngine.h"
#include "framework/views/TTViewObserver.h"

namespace ravelo {

class CMainWnd;
class CTTView;
class CWorkspace;

// One table of a report as the provider offered it: its view, field keys and row texts.
struct SReportTable {
    std::string viewName;
    std::vector<std::string> keys;
    std::vector<std::vector<std::string>> rows;
};

struct SReportData {
    std::vector<uint8_t> project;
    std::vector<SReportTable> tables;
};

// A template's pages on a report's data, in a designer window; its tables show text views of
// the report's tables, by view name.
class CReportSurface : public QWidget {
public:
    explicit CReportSurface(QWidget* parent = nullptr);
    ~CReportSurface() override;

    // Loads the project's template (a new one when it holds none) and binds its tables.
    void Show(std::shared_ptr<const SReportData> data);
    std::vector<uint8_t> GetProjectBytes() const;
    CMainWnd* GetWindow() const { return m_window; }
    CWorkspace* GetWorkspace() const;
    int GetPageCount() const;
    // The number of reports shown so far.
    int GetShownCount() const { return m_shown; }
    const std::vector<std::unique_ptr<CTTView>>& GetViews() const { return m_views; }

private:
    // Keeps the text views observed, so they hold their rows while tables come and go.
    class CHolder : public CTTViewObserver {
    public:
        void OnViewUpdate(int, CTTView&) override {}
    };

    CMainWnd* m_window;
    std::shared_ptr<const SReportData> m_data;
    // Declared after the window: its tables let go of the views before they are deleted.
    CHolder m_holder;
    std::vector<std::unique_ptr<CTTView>> m_views;
    int m_shown = 0;
};

// The engine's designer: the project's template to edit on the job's data, its preview beside
// it. Preview asks the job's owner for a designer preview (notification 66) of the template as
// edited, whose pages the page buttons move through; Save writes the project; closing ends a
// running preview first.
class CReportDesigner : public QDialog {
public:
    CReportDesigner(const QString& title, std::u16string project, std::shared_ptr<const SReportData> data,
                    LlNotificationCallback callback, intptr_t user, QWidget* parent);
    ~CReportDesigner() override;

    void RequestPreview();
    bool SaveProject();
    CReportSurface* GetSurface() const { return m_surface; }
    CReportSurface* GetPreview() const { return m_preview; }
    // The file the last preview request named.
    const std::u16string& GetPreviewFile() const { return m_previewFile; }

protected:
    void done(int result) override;

private:
    intptr_t Notify(int32_t function, const std::u16string& file);

    std::u16string m_project;
    LlNotificationCallback m_callback;
    intptr_t m_user;
    CReportSurface* m_surface;
    CReportSurface* m_preview;
    std::u16string m_previewFile;
};

class CTemplateReportEngine : public CReportEngine {
public:
    // A new project: a title and the first columns of the table (the standard result columns
    // when it has them).
    static std::vector<uint8_t> NewProjectFor(const SReportTable& table);
    // A text view of a report table (string cells), observed by the holder.
    static std::unique_ptr<CTTView> MakeTextView(const SReportTable& table, CTTViewObserver& holder);

    CTemplateReportEngine();
    ~CTemplateReportEngine() override;

    int32_t LlJobOpen(int32_t language) override;
    void LlJobClose(int32_t job) override;
    int32_t LlSetOption(int32_t job, int32_t option, intptr_t value) override;
    int32_t LlSelectFileDlgTitleExW(int32_t job, QWidget* parent, const std::u16string& title, int32_t type,
                                    std::u16string& path, int32_t bufferUnits, const void* reserved) override;
    int32_t LlDefineVariableStart(int32_t job) override;
    int32_t LlDefineFieldStart(int32_t job) override;
    int32_t LlSetNotificationCallback(int32_t job, LlNotificationCallback callback) override;
    int32_t LlDefineLayoutW(int32_t job, QWidget* parent, const std::u16string& title, int32_t type,
                            const std::u16string& project) override;
    int32_t LlAssociatePreviewControl(int32_t job, QWidget* preview, int32_t flags) override;
    int32_t LlPrintWithBoxStartW(int32_t job, int32_t type, const std::u16string& project, int32_t options,
                                 int32_t boxType, QWidget* parent, const std::u16string& title) override;
    int32_t LlPrint(int32_t job) override;
    int32_t LlPrintGetOption(int32_t job, int32_t index) override;
    int32_t LlPrintAbort(int32_t job) override;
    int32_t LlPrintEnd(int32_t job, int32_t pages) override;
    int32_t LlDbAddTableExW(int32_t job, const std::u16string& table, const std::u16string& displayName,
                            int32_t options) override;
    int32_t LlDefineVariableExtW(int32_t job, const std::u16string& name, const std::u16string& contents, int32_t type,
                                 const void* reserved) override;
    int32_t LlDefineFieldExtW(int32_t job, const std::u16string& name, const std::u16string& contents, int32_t type,
                              const void* reserved) override;

    size_t GetJobCount() const;

private:
    struct SJob;
    // Null for a handle no job has. A job's contents belong to the thread that drives it, but
    // for the abort, which the window thread may send while the print thread prints; a job
    // found stays while it is used, even when its thread closes it meanwhile.
    std::shared_ptr<SJob> Find(int32_t job) const;
    // Runs change on the job; LL_ERR_NOT_OFFERED for a handle no job has, else 0.
    int32_t OnJob(int32_t job, const std::function<void(SJob&)>& change);
    // The declared tables' rows, read through the job's data provider.
    SReportData Collect(SJob& job);

    mutable std::mutex m_lock;  // guards m_jobs and m_next
    std::map<int32_t, std::shared_ptr<SJob>> m_jobs;
    int32_t m_next = 1;
};

}  // namespace ravelo
