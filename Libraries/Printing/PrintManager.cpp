/*
 * Takes engine jobs through opening, data definition, running and closing, for the designer on the
 * window thread and for its previews on a print thread. Both threads share the job list and the
 * remembered project path under one lock, and the preview state under another. While the designer
 * runs, the engine's notifications reach OnDesignerPrintJob, which starts, aborts or queries the
 * preview. One event reports both that a print thread has started and that it has finished, so
 * each start consumes the first signal before anything waits for the second.
 */
#include "Libraries/Printing/PrintManager.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "Libraries/Printing/PrintViewConnection.h"
#include "Libraries/Printing/RaveloPrintViewObserver.h"
#include "framework/kernel/Package.h"
#include "framework/kernel/TextConversion.h"
#include "platform/MessageBox.h"
#include "platform/ThreadName.h"

namespace ravelo {

namespace {

constexpr int32_t kProjectFileBufferUnits = 1024;
constexpr int32_t kProjectDialogType = 0x8000 | LL_PROJECT_LIST;

// The format must hold exactly one int conversion. Text beyond 127 characters is cut.
std::string Formatted(const char* format, int32_t result)
{
    char text[128];
    std::snprintf(text, sizeof text, format, static_cast<int>(result));
    return text;
}

}  // namespace

// Records give up their provider through Release, not delete. The body stands here because the
// header only forward-declares the provider's class.
void PrintManager::SProviderRelease::operator()(PrintViewConnection* provider) const { provider->Release(); }

void PrintManager::CPM::CThreadEvent::Signal()
{
    {
        // The flag stays set until a wait consumes it, so a signal sent before the wait is not
        // lost. Signals do not add up: two in a row release one wait.
        const std::lock_guard<std::mutex> lock(m_lock);
        m_signalled = true;
    }
    m_changed.notify_one();
}

void PrintManager::CPM::CThreadEvent::Wait()
{
    std::unique_lock<std::mutex> lock(m_lock);
    m_changed.wait(lock, [this] { return m_signalled; });
    m_signalled = false;
}

void PrintManager::CPM::CThreadEvent::Reset()
{
    const std::lock_guard<std::mutex> lock(m_lock);
    m_signalled = false;
}

std::string PrintManager::ProjectFileOf(int reportKind)
{
    switch (reportKind) {
    case RaveloPrintViewObserver::kRunResults:
        return "AdvancedPrinting/quelto-results.lst";
    case RaveloPrintViewObserver::kMergeRace:
        return "AdvancedPrinting/quelto-merge-race.lst";
    case RaveloPrintViewObserver::kMergePoints:
        return "AdvancedPrinting/quelto-merge-points.lst";
    case RaveloPrintViewObserver::kMergeQualify:
        return "AdvancedPrinting/quelto-merge-qualify.lst";
    default:
        // An unknown kind gives an empty name, which leaves SelectProjectFile with the bare folder
        // as its path.
        return {};
    }
}

PrintManager::PrintManager(std::unique_ptr<RaveloPrintViewObserver> observer, CReportEngine& engine)
    : m_observer(std::move(observer)), m_engine(engine)
{
}

PrintManager::~PrintManager()
{
    RAVELO_CHECK_THREAD(m_windowThread);
    // The print thread has to end first, since it closes its own job and still uses the list.
    WaitAndStop();
    std::list<std::unique_ptr<SJobRecord>> jobs;
    {
        const std::lock_guard<std::mutex> lock(m_jobsLock);
        jobs.swap(m_jobs);
    }
    // The records live on in the local list until the destructor returns, so the providers outlast
    // the closing of their jobs.
    for (const auto& record : jobs)
        m_engine.LlJobClose(record->job);
}

std::unique_ptr<PrintManager::SJobRecord> PrintManager::MakeDesignRecord(QWidget* parent)
{
    auto record = std::make_unique<SJobRecord>();
    // The provider reads the observer's live views, and the record's data stays null, which makes
    // DefineData turn to the observer as well.
    record->provider.reset(new PrintViewConnection(&m_engine, m_observer.get()));
    record->kind = kDesignJob;
    record->parent = parent;
    return record;
}

PrintManager::SJobRecord* PrintManager::Find(int32_t job) const
{
    // The lock covers the search only. The returned pointer stays valid until CloseJob removes
    // that record.
    const std::lock_guard<std::mutex> lock(m_jobsLock);
    const auto at = std::find_if(m_jobs.begin(), m_jobs.end(), [job](const auto& r) { return r->job == job; });
    return at != m_jobs.end() ? at->get() : nullptr;
}

std::u16string PrintManager::GetRememberedProjectFile() const
{
    const std::lock_guard<std::mutex> lock(m_jobsLock);
    return m_rememberedProjectFile;
}

size_t PrintManager::GetJobCount() const
{
    const std::lock_guard<std::mutex> lock(m_jobsLock);
    return m_jobs.size();
}

int32_t PrintManager::OpenJob(std::unique_ptr<SJobRecord> record)
{
    // The thread is checked here and not in Open, because the print thread calls Open directly.
    RAVELO_CHECK_THREAD(m_windowThread);
    return Open(std::move(record));
}

int32_t PrintManager::Open(std::unique_ptr<SJobRecord> record)
{
    // Only a job of the same kind is replaced, so a new preview leaves the running design job
    // open.
    int32_t older = 0;
    {
        const std::lock_guard<std::mutex> lock(m_jobsLock);
        for (const auto& r : m_jobs)
            if (r->kind == record->kind)
                older = r->job;
    }
    // This runs after the lock is released: CloseJob takes m_jobsLock itself, and the mutex is not
    // recursive.
    if (older != 0)
        CloseJob(older);
    {
        const std::lock_guard<std::mutex> lock(m_jobOpenLock);
        record->job = m_engine.LlJobOpen(-1);
    }
    const std::u16string remembered = GetRememberedProjectFile();
    if (!remembered.empty())
        record->projectFile = remembered;
    else
        SelectProjectFile(*record);
    record->provider->SetJob(record->job);
    const int32_t job = record->job;
    const std::lock_guard<std::mutex> lock(m_jobsLock);
    // Find knows the job only from here on, so everything above works on the record itself.
    m_jobs.push_back(std::move(record));
    return job;
}

void PrintManager::SelectProjectFile(SJobRecord& record)
{
    std::u16string path = Utf8StringToWide(g_pPackage->GetFolder(1) + ProjectFileOf(m_observer->GetReportKind()));
    // One unit of the buffer is left for the terminator: a path of 1500 units is cut to 1023.
    if (path.size() >= static_cast<size_t>(kProjectFileBufferUnits))
        path.resize(kProjectFileBufferUnits - 1);
    const int32_t result = m_engine.LlSelectFileDlgTitleExW(record.job, record.parent, u"", kProjectDialogType, path,
                                                            kProjectFileBufferUnits, nullptr);
    // A cancelled dialog passes silently, and other errors are shown. Either way nothing is
    // remembered, so the next job opened asks again.
    if (result < 0) {
        if (result != LL_ERR_USER_ABORTED)
            platform::ShowMessageBox(record.parent, Formatted("Error while opening file. (Error: %d)", result),
                                     "An error occurred", MB_ICONWARNING);
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(m_jobsLock);
        m_rememberedProjectFile = path;
    }
    record.projectFile = path;
}

void PrintManager::Run(int32_t job)
{
    // CloseJob follows whether or not RunJob succeeded, so a failed run leaves no record behind.
    PrepareJob(job);
    RunJob(job);
    CloseJob(job);
}

void PrintManager::DefineData(SJobRecord& record, bool withTables)
{
    // A preview record carries its own copy, which keeps the print thread away from the views that
    // the window thread may be changing.
    if (record.data != nullptr)
        record.data->Define(m_engine, record.job, withTables);
    else
        m_observer->DefineData(m_engine, record.job, withTables);
}

void PrintManager::PrepareJob(int32_t job)
{
    SJobRecord* record = Find(job);
    if (record == nullptr)
        return;
    if (record->kind == kPreviewJob) {
        {
            const std::lock_guard<std::mutex> lock(m_threadLock);
            m_previewActive = true;
            m_currentPreviewJob = job;
        }
        // This replaces the path that Open chose: a preview prints the file named by the
        // designer's request, not the remembered project.
        record->projectFile = m_requestedProjectFile;
        m_engine.LlAssociatePreviewControl(job, m_previewWindow, 1);
    }
    // The engine gets a raw pointer, which CloseJob clears before the provider is released.
    m_engine.LlSetOption(job, LL_OPTION_ILLDATAPROVIDER, reinterpret_cast<intptr_t>(record->provider.get()));
    m_engine.LlSetOption(job, LL_OPTION_SUPPORT_DELAYEDFIELDDEFINITION, 1);
    // The data is defined twice, first as variables and then as fields. Only the first pass
    // declares the tables.
    m_engine.LlDefineVariableStart(job);
    DefineData(*record, true);
    m_engine.LlDefineFieldStart(job);
    DefineData(*record, false);
}

bool PrintManager::RunJob(int32_t job)
{
    SJobRecord* record = Find(job);
    if (record == nullptr)
        return false;
    // NotificationCallback casts this value straight back to PrintManager*, so it has to be set as
    // exactly that type, and before the callback is installed.
    m_engine.LlSetOption(job, LL_OPTION_CALLBACKPARAMETER, reinterpret_cast<intptr_t>(this));
    m_engine.LlSetNotificationCallback(job, &PrintManager::NotificationCallback);
    if (record->kind == kDesignJob) {
        // The designer options receive the address of a member holding this pointer, not the
        // pointer itself. A member is used because the address must stay valid after this block.
        m_selfWord = reinterpret_cast<intptr_t>(this);
        const intptr_t self = reinterpret_cast<intptr_t>(&m_selfWord);
        m_engine.LlSetOption(job, LL_OPTION_DESIGNERPREVIEWPARAMETER, self);
        m_engine.LlSetOption(job, LL_OPTION_DESIGNEREXPORTPARAMETER, self);
        const int32_t result =
            m_engine.LlDefineLayoutW(job, record->parent, u"Designer", LL_PROJECT_LIST, record->projectFile);
        if (result < 0) {
            platform::ShowMessageBox(record->parent, Formatted("Error by calling LlDefineLayout. (Error: %d)", result),
                                     "List & Label Ravelo App", MB_ICONWARNING);
            return false;
        }
        m_engine.LlSetOption(job, LL_OPTION_DESIGNERPREVIEWPARAMETER, 0);
        m_engine.LlSetOption(job, LL_OPTION_DESIGNEREXPORTPARAMETER, 0);
        return true;
    }
    if (m_engine.LlPrintWithBoxStartW(job, LL_PROJECT_LIST, record->projectFile, 0x800, 0xff, nullptr, u"Printing...") <
        0)
        return false;
    int32_t result = m_engine.LlPrint(job);
    // Each repeat warning asks for another LlPrint. If the calls return repeat, repeat and 0, the
    // loop runs twice and the result is true.
    while (result == LL_WRN_REPEAT_DATA) {
        const int32_t next = m_engine.LlPrint(job);
        const int32_t last = m_engine.LlPrintGetOption(job, LL_PRNOPT_LASTPAGE);
        const int32_t index = m_engine.LlPrintGetOption(job, LL_PRNOPT_PAGEINDEX);
        // Once the page index passes the last page, say 3 after 2, the print is ended as a partial
        // preview and still counts as success.
        if (index > last) {
            m_engine.LlPrintSetOption(job, LL_PRNOPT_PARTIALPREVIEW, 1);
            m_engine.LlPrintAbort(job);
            m_engine.LlPrintEnd(job, 0);
            return true;
        }
        result = next;
    }
    m_engine.LlPrintEnd(job, 0);
    return result == 0;
}

void PrintManager::CloseJob(int32_t job)
{
    SJobRecord* record = Find(job);
    if (record == nullptr)
        return;
    if (record->kind == kPreviewJob) {
        // A failed removal is ignored, as the file belongs to this preview alone and closing must
        // go on.
        std::error_code ignored;
        if (!record->projectFile.empty())
            std::filesystem::remove(std::filesystem::path(WideStringToUtf8(record->projectFile)), ignored);
        m_engine.LlAssociatePreviewControl(job, nullptr, 1);
        const std::lock_guard<std::mutex> lock(m_threadLock);
        m_previewActive = false;
        m_currentPreviewJob = 0;
    }
    // The order matters: the engine drops the provider's address, then the record releases the
    // provider, then the job closes.
    m_engine.LlSetOption(job, LL_OPTION_ILLDATAPROVIDER, 0);
    std::unique_ptr<SJobRecord> closed;
    {
        const std::lock_guard<std::mutex> lock(m_jobsLock);
        const auto at =
            std::find_if(m_jobs.begin(), m_jobs.end(), [record](const auto& r) { return r.get() == record; });
        closed = std::move(*at);
        m_jobs.erase(at);
    }
    closed.reset();
    m_engine.LlJobClose(job);
}

intptr_t PrintManager::NotificationCallback(int32_t message, intptr_t parameter, intptr_t user)
{
    return reinterpret_cast<PrintManager*>(user)->OnNotification(message, parameter);
}

intptr_t PrintManager::OnNotification(int32_t message, intptr_t parameter)
{
    if (message != LL_NTFY_DESIGNERPRINTJOB || parameter == 0)
        return 0;
    return OnDesignerPrintJob(*reinterpret_cast<const SDesignerPrintJob*>(parameter));
}

intptr_t PrintManager::OnDesignerPrintJob(const SDesignerPrintJob& request)
{
    RAVELO_CHECK_THREAD(m_windowThread);
    switch (request.function) {
    case 1:
    case 5: {
        // The previous print thread must be gone before the next two members change, because it
        // reads them without a lock.
        WaitAndStop();
        m_requestedProjectFile = request.projectFile != nullptr ? request.projectFile : u"";
        m_previewWindow = request.previewWindow;
        // Taken here, on the window thread: the print thread reads only this copy.
        auto data = std::make_shared<const SPrintDataCopy>(SPrintDataCopy::Of(*m_observer));
        m_thread.Start([this, data] { ThreadBody(data); });
        // Waiting for the start signal ensures that m_busy has been set by the new thread before
        // the request returns, so a stop request right after it finds the preview.
        m_threadEvent.Wait();
        return 0;
    }
    case 2:
    case 6:
        // This only asks for the abort and returns at once, unlike functions 3 and 7, which also
        // wait for the thread's final signal.
        if (const int32_t job = CurrentPreviewJob(); job != 0)
            m_engine.LlPrintAbort(job);
        return 0;
    case 3:
    case 7: {
        bool busy = false;
        int32_t job = 0;
        {
            // The state is copied and the lock released before waiting, since the print thread
            // needs the same lock to clear m_busy. If it finishes in between, its signal is kept
            // and the wait returns at once.
            const std::lock_guard<std::mutex> lock(m_threadLock);
            busy = m_busy;
            job = m_currentPreviewJob;
        }
        if (!busy)
            return 0;
        if (job != 0)
            m_engine.LlPrintAbort(job);
        m_threadEvent.Wait();
        return 0;
    }
    case 4: {
        const std::lock_guard<std::mutex> lock(m_threadLock);
        return m_previewActive ? 2 : 0;
    }
    default:
        return 0;
    }
}

int32_t PrintManager::CurrentPreviewJob() const
{
    const std::lock_guard<std::mutex> lock(m_threadLock);
    return m_currentPreviewJob;
}

void PrintManager::ThreadBody(std::shared_ptr<const SPrintDataCopy> data)
{
    platform::SetCurrentThreadName("print preview");
    {
        const std::lock_guard<std::mutex> lock(m_threadLock);
        m_busy = true;
    }
    m_threadEvent.Signal();
    auto record = std::make_unique<SJobRecord>();
    // The provider takes its share of the copy before the pointer is moved into the record.
    record->provider.reset(new PrintViewConnection(&m_engine, data));
    record->kind = kPreviewJob;
    record->data = std::move(data);
    const int32_t job = Open(std::move(record));
    PrepareJob(job);
    RunJob(job);
    CloseJob(job);
    {
        // The flag is cleared before the signal, so whoever wakes up already sees the thread as
        // idle.
        const std::lock_guard<std::mutex> lock(m_threadLock);
        m_busy = false;
    }
    m_threadEvent.Signal();
}

void PrintManager::WaitAndStop()
{
    bool busy = false;
    {
        const std::lock_guard<std::mutex> lock(m_threadLock);
        busy = m_busy;
    }
    // Nothing is aborted here: a running preview is waited for until it ends. The wait is skipped
    // when the flag is already clear, and Join covers the thread's last steps.
    if (busy)
        m_threadEvent.Wait();
    {
        const std::lock_guard<std::mutex> lock(m_threadLock);
        m_busy = false;
        m_previewActive = false;
    }
    m_thread.Join();
    // No thread is left to signal: a signal nobody waited for would end the next wait early.
    m_threadEvent.Reset();
}

}  // namespace ravelo
