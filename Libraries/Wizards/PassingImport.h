#pragma once
// The decoder passing-file import: reads files of R5 passing records on a worker thread, keeps the
// passings found, and adds those inside an inclusive time window to a run, framed by a green flag
// at the window's start and a closing flag at its end. Qt-free.
//
// Threads: made, configured, committed and destroyed on the GUI thread; StartReading hands the
// reading to one worker thread, which alone writes the passings, the file reports and the progress
// until IsBusy reads false (release by the worker, acquire by the reader).

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "framework/kernel/R5Parser.h"

namespace ravelo {

class CBasePassing;
class CR5Record;
class CRMComm;

// One passing read from a file: what a decoder file gives, held by value so that millions fit.
struct SImportedPassing {
    int64_t m_timeOfDay = 0;  // the UTC time when the record has one, else its RTC time
    uint32_t m_decoderId = 0;
    uint32_t m_decoderPassingId = 0;
    uint32_t m_transponder = 0;
    uint16_t m_hits = 0;
    uint16_t m_strength = 0;
};

class CPassingImport : public CR5Parser {
public:
    // Passings one import holds at most (a weekend of 24-hour races is about 1.2 million); the
    // file that would pass it is left out whole, and the files after it are not read.
    static constexpr size_t kMaxPassings = 4000000;
    static constexpr const char* kTooManyPassings = "Too many passings";
    // Bytes handed to the record parser at a time.
    static constexpr size_t kPieceBytes = 1024;
    // The record type of a passing and the tag of its decoder id.
    static constexpr uint16_t kPassingRecord = 1;
    static constexpr uint8_t kDecoderTag = 0x81;

    // What reading one file came to: the reason it was skipped ("Not found", "Permissions are
    // wrong", "Length is zero"; empty when read), the passings it gave, and the records that were
    // not good (cut, failing their check) or were repeats of passings already held.
    struct SFileReport {
        std::string path;
        std::string skipped;
        size_t passings = 0;
        size_t broken = 0;
        size_t repeated = 0;
    };
    enum class ECommit { kDone, kNoRun, kRunRunning, kOtherRunActive };

    CPassingImport();
    // Waits for the worker.
    ~CPassingImport() override;

    // The run the passings go to; asks for its passings, which the commit leaves out again.
    void SetTarget(CRMComm* comm, uint32_t runId);
    // Paths separated by ";".
    void SetFileList(const std::string& files) { m_files = files; }
    const std::string& GetFileList() const { return m_files; }

    void StartReading();
    bool IsBusy() const { return m_busy.load(std::memory_order_acquire); }
    // Part of the current file parsed, 0 to 1.
    double GetProgress() const { return m_progress.load(std::memory_order_relaxed); }
    // Read by the GUI thread once IsBusy is false.
    const std::vector<SImportedPassing>& GetPassings() const { return m_passings; }
    const std::vector<SFileReport>& GetReports() const { return m_reports; }
    // The first file left out for the passing limit; empty when every file could be held.
    std::string GetFirstFileOverLimit() const;
    // Before StartReading.
    void SetPassingLimit(size_t limit) { m_passingLimit = limit; }
    size_t GetPassingLimit() const { return m_passingLimit; }

    // Package-clock microseconds, both ends inside.
    void SetWindow(int64_t start, int64_t end);
    bool IsInWindow(const SImportedPassing& passing) const;
    int64_t GetWindowStart() const { return m_windowStart; }
    int64_t GetWindowEnd() const { return m_windowEnd; }

    // The flags and the passings inside the window that the run does not hold yet (by decoder id
    // and decoder passing id), with the run set running around them; refused, nothing sent, while
    // the run is running or another run is active.
    ECommit Commit();

protected:
    void OnRecord(uint32_t user) override;

private:
    void ReadFiles();
    void ReadFile(const std::string& path, SFileReport& report);
    void AddPassingRecord(uint32_t decoderId, CR5Record& record, SFileReport& report);

    CRMComm* m_pComm = nullptr;  // not owned
    uint32_t m_runId = 0xFFFFFFFF;
    std::string m_files;
    std::atomic<bool> m_busy{false};
    std::atomic<double> m_progress{0.0};
    int64_t m_windowStart = 0;
    int64_t m_windowEnd = 0;
    std::thread m_worker;
    size_t m_passingLimit = kMaxPassings;
    // Written by the worker while busy.
    std::vector<SImportedPassing> m_passings;
    std::vector<SFileReport> m_reports;
    std::unordered_set<uint64_t> m_held;  // decoder id and decoder passing id of the passings held
    bool m_overLimit = false;             // the file being read passed the limit
    SFileReport* m_pReport = nullptr;     // of the file being parsed
    size_t m_otherRecords = 0;            // good records of the file that give no passing
};

}  // namespace ravelo
