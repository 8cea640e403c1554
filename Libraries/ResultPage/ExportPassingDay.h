#pragma once
// The day passings export: every passing of every run that started on one local calendar day, in
// one CSV file, written run by run as each run's passings arrive from the server. Qt-free.
//
// Thread: the console's GUI thread, like the client whose data it observes.

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "framework/data/Subjects.h"

namespace ravelo {

class CBasePassing;
class CRMComm;
class CRun;

class ExportPassingDay {
public:
    enum EState { kIdle = 0, kExporting = 1, kFinished = 2 };
    static constexpr const char* kHeader =
        "Run,ID,Timeline,Transponder,Time of Day,Hits,Strength,Noise,RTC,UTC,Date\r\n";

    ExportPassingDay();
    // Stops observing; a file still being written keeps the lines written so far.
    ~ExportPassingDay();
    ExportPassingDay(const ExportPassingDay&) = delete;
    ExportPassingDay& operator=(const ExportPassingDay&) = delete;

    void SetComm(CRMComm* comm) { m_pComm = comm; }
    void SetPath(const std::string& path) { m_path = path; }
    // The start of a local calendar day, seconds since 1970.
    void SetDay(int64_t day) { m_day = day; }
    int GetState() const { return m_state; }

    // Opens the file and exports the runs of the day; false (idle, nothing written) when the file
    // cannot be opened. A write that fails on the way (a full disk) ends the export idle again,
    // with TakeWriteFailure true once.
    bool Start();
    // Ends a running export where it is, idle: the lines written so far stay, and passings that
    // arrive later are not written.
    void Stop();
    bool TakeWriteFailure();

    // The start of the local calendar day of the seconds.
    static int64_t DayOf(int64_t seconds);
    // One line of the file: the run's name quoted when it holds a comma, a quote or a line break.
    static std::string Line(const std::string& runName, const CBasePassing& passing);

private:
    // Observes one run's passings and hands their delivery back with the run.
    struct SWatch : public CPassingsObserver {
        SWatch(ExportPassingDay& owner, uint32_t runId) : owner(owner), runId(runId) {}
        void Update(int action, CObjectVector<CBasePassing>*, int, int) override { owner.OnPassings(runId, action); }
        ExportPassingDay& owner;
        uint32_t runId;
    };

    void ExportCurrent();
    void OnPassings(uint32_t runId, int action);
    void WriteRun(CRun& run);
    void Finish();
    void Fail();
    void DetachWatches();

    CRMComm* m_pComm = nullptr;  // not owned
    std::string m_path;
    std::ofstream m_file;
    int64_t m_day = -1;
    int m_state = kIdle;
    bool m_writeFailed = false;
    std::vector<uint32_t> m_runs;
    size_t m_current = 0;
    std::vector<std::unique_ptr<SWatch>> m_watches;
};

}  // namespace ravelo
