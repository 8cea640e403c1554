#pragma once
// Drives the report engine for the reports of one run or merge: opens engine jobs, picks the
// report project in "AdvancedPrinting", hands the engine the data provider, runs the designer,
// and serves the designer's live-preview requests with one preview job at a time on a print
// thread of its own.
//
// Threads: made, run and destroyed on the window thread; the design job and the designer's
// notifications run there. The print thread ("print preview") runs one preview job and ends;
// it reads only the copy of the views taken on the window thread by the start request. The
// observer is owned here and outlives every job.

#include <condition_variable>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "Libraries/Printing/PrintDataCopy.h"
#include "Libraries/Printing/ReportEngine.h"
#include "framework/kernel/ThreadCheck.h"

class QWidget;

namespace ravelo {

class PrintViewConnection;
class RaveloPrintViewObserver;

// The designer's request with notification 66.
struct SDesignerPrintJob {
    // The preview's project file; its preview job deletes it when it closes.
    const char16_t* projectFile = nullptr;
    int32_t function = 0;
    QWidget* previewWindow = nullptr;
};

class PrintManager {
public:
    static constexpr int kPreviewJob = 2;
    static constexpr int kDesignJob = 3;

    struct SProviderRelease {
        void operator()(PrintViewConnection* provider) const;
    };
    struct SJobRecord {
        std::unique_ptr<PrintViewConnection, SProviderRelease> provider;
        int kind = 1;
        int32_t job = 0;
        QWidget* parent = nullptr;
        std::u16string projectFile;
        // The views' texts for a preview job; a design job reads the observer's views.
        std::shared_ptr<const SPrintDataCopy> data;
    };

    struct CPM {
        // An auto-reset event: each wait consumes one signal.
        class CThreadEvent {
        public:
            void Signal();
            void Wait();
            void Reset();

        private:
            std::mutex m_lock;  // guards m_signalled
            std::condition_variable m_changed;
            bool m_signalled = false;
        };
        // The current print thread; starting one joins the one before.
        class CThread {
        public:
            ~CThread() { Join(); }
            template <typename Body>
            void Start(Body body)
            {
                Join();
                m_thread = std::thread(std::move(body));
            }
            void Join()
            {
                if (m_thread.joinable())
                    m_thread.join();
            }

        private:
            std::thread m_thread;
        };
    };

    // The report projects by report kind, relative to the common application-data folder.
    static std::string ProjectFileOf(int reportKind);

    PrintManager(std::unique_ptr<RaveloPrintViewObserver> observer, CReportEngine& engine);
    virtual ~PrintManager();
    PrintManager(const PrintManager&) = delete;
    PrintManager& operator=(const PrintManager&) = delete;

    // A design record on the observer's views (kind 3, the parent owns the engine's boxes).
    std::unique_ptr<SJobRecord> MakeDesignRecord(QWidget* parent);
    int32_t OpenJob(std::unique_ptr<SJobRecord> record);
    void Run(int32_t job);

    virtual void DefineData(SJobRecord& record, bool withTables);
    virtual void PrepareJob(int32_t job);
    virtual bool RunJob(int32_t job);
    virtual void CloseJob(int32_t job);
    virtual intptr_t OnNotification(int32_t message, intptr_t parameter);
    virtual intptr_t OnDesignerPrintJob(const SDesignerPrintJob& request);

    static intptr_t NotificationCallback(int32_t message, intptr_t parameter, intptr_t user);

    RaveloPrintViewObserver& GetObserver() const { return *m_observer; }
    std::u16string GetRememberedProjectFile() const;
    size_t GetJobCount() const;

private:
    SJobRecord* Find(int32_t job) const;
    // Closes an older record of the kind, opens the engine job and picks the project file.
    int32_t Open(std::unique_ptr<SJobRecord> record);
    void SelectProjectFile(SJobRecord& record);
    void ThreadBody(std::shared_ptr<const SPrintDataCopy> data);
    void WaitAndStop();
    int32_t CurrentPreviewJob() const;

    std::unique_ptr<RaveloPrintViewObserver> m_observer;
    CReportEngine& m_engine;
    intptr_t m_selfWord = 0;
    CPM::CThreadEvent m_threadEvent;
    mutable std::mutex m_threadLock;  // guards m_busy, m_previewActive, m_currentPreviewJob
    bool m_busy = false;
    bool m_previewActive = false;
    int32_t m_currentPreviewJob = 0;
    // Set by the start request before its thread starts; read by that thread.
    std::u16string m_requestedProjectFile;
    QWidget* m_previewWindow = nullptr;
    mutable std::mutex m_jobsLock;  // guards m_jobs and m_rememberedProjectFile
    // Records do not move: the design job's stays valid while preview records come and go.
    std::list<std::unique_ptr<SJobRecord>> m_jobs;
    std::u16string m_rememberedProjectFile;
    std::mutex m_jobOpenLock;  // held around LlJobOpen
    [[no_unique_address]] CThreadCheck m_windowThread;
    // Last member: joined first, while everything the thread uses still exists.
    CPM::CThread m_thread;
};

}  // namespace ravelo
