#pragma once

#include <cstdint>
#include <string>

#include "framework/kernel/FileHelpers.h"
#include "framework/kernel/ZTLMessageThread.h"

namespace ravelo {

class CKernelLogItem;
class CMessage;

// The server's logging service. Log items (ADD_LOG) are appended to one file
// per day, "<shared data>/Log/<yyyy-mm-dd>.log", whose every opening starts
// with nine header items; each written item is handed back to the kernel for
// the local modules (ADD_LOG) and the linked programs (ADD_LOG_REMOTE).
// Error reports (ADD_LOG_ERROR) are stored beside the day files, at most
// kReportsPerDay a day, and GET_LOG_HISTORY is answered from the current
// day's file. The day file reaches the disk once for every batch of items
// that came in together, not once a line.
//
// The file belongs to the service's thread. When it cannot be opened the
// failure goes to the debug output and the next item tries again, so a log
// folder that comes back (or a new day) loses only the items in between.
class CLoggingThread : public CZTLMessageThread {
public:
    // Items at most in a GET_LOG_HISTORY answer: the newest of the day.
    static constexpr size_t kHistoryMaximum = 1000;
    // Reports of one second beyond the first get "-1" ... in their name.
    static constexpr int kReportNamesPerSecond = 100;
    // Error report files stored in one day; later reports of the day are
    // dropped with one line.
    static constexpr int kReportsPerDay = 100;
    // The day file is synced once the queue is empty, and at the latest
    // after this many lines.
    static constexpr int kLinesPerSync = 1000;

    // kernel receives the broadcasts and the history answers; not owned.
    // Creates the log folder (an existing one is no error).
    explicit CLoggingThread(CZTLMessageQueue* kernel);
    ~CLoggingThread() override;

    // Service thread only (or while the thread is stopped). Appends the
    // item's line to the current day's file, opening that file first when
    // none is open or the day has changed; false when no file can be opened
    // or the line cannot be written.
    bool WriteItem(CKernelLogItem& item);

    // "<shared data>/Log/", with its trailing separator.
    const std::string& GetLogFolder() const { return m_logFolder; }

protected:
    void OnStart() override;
    void OnStop() override;
    // Handles every popped message, also those popped while the service
    // stops: an item that was queued before the stop is written, not lost.
    void Run() override;
    void HandleMessage(CMessage* msg) override;

private:
    // Closes an open file and opens the day's file of the package clock,
    // appending the header; false when it cannot be opened.
    bool OpenLogFile();
    void CloseLogFile();
    // The day file of the date of package time now.
    std::string DayFilePath(int64_t now) const;
    bool AppendLine(const CKernelLogItem& item);
    void WriteHeader();
    // Lines written since the last sync reach the disk.
    void SyncLogFile();
    // Counts a report of today; false when today's are used up.
    bool MayStoreReport();

    void AddLog(CMessage& msg);
    void AddLogError(CMessage& msg);
    void GetLogHistory(CMessage& msg);
    void Broadcast(CKernelLogItem& item);
    void PostToKernel(CMessage* msg);

    CZTLMessageQueue* m_kernel;
    int m_logFile = kInvalidFile;
    std::string m_logFolder;
    uint32_t m_day = 0;
    // The open failure is reported once until a file opens again.
    bool m_openFailureReported = false;
    int m_unsyncedLines = 0;
    uint32_t m_reportDay = 0;
    int m_reportsToday = 0;
};

}  // namespace ravelo
