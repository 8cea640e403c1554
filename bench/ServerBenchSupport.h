#pragma once
// What the whole-server benchmarks share: RaveloServer started on a private data folder on the
// loopback, a console of this process linked to it that sets a race of numbered competitors up
// through module 5, and the console's latency module. The module stamps every message of module
// 5 as it arrives and takes two delays of each 113 it sends: to the relay of the passings back
// to it (it follows the run's passings), and to the first view update that shows the
// competitor's new lap in any of its open views. CLOCK_MONOTONIC stamps both ends.

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "bench/BenchSupport.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/DataMessages.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/Parameters.h"
#include "framework/views/RMMessages.h"
#include "framework/views/TTView.h"
#include "framework/views/TTViewCell.h"
#include "framework/views/TTViewObserver.h"
#include "framework/views/TTViewRow.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestPorts.h"
#include "tests/support/WaitUntil.h"
#include "tests/views/RaceSetupModule.h"

namespace ravelo::bench {

using namespace std::chrono_literals;

inline constexpr int kBenchCompetitors = 200;
inline constexpr uint16_t kBenchModule = 0x38;

// The ten views a race screen keeps open on the run: the five results views, run info, the
// crossings at the line, lap times, lap chart and the leader.
inline const char* const kRunViews[] = {"lgView_Results",
                                        "lgView_RaceResults",
                                        "lgView_RaceResultsByClass",
                                        "lgView_QualifyResults",
                                        "lgView_QualifyResultsByClass",
                                        "lgView_RunInfo",
                                        "lgView_AtTheLine",
                                        "lgView_LapTimes",
                                        "lgView_Lapchart",
                                        "lgView_LeaderInfo"};

// The CPU seconds (user and system, every thread) a process has used, from /proc; 0 unknown.
// CPU seconds (user and system) in a /proc stat file of a process or a thread; 0 when unreadable.
inline double CpuSecondsInStat(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "r");
    if (f == nullptr)
        return 0;
    char text[1024] = {};
    const size_t n = std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    text[n] = '\0';
    // The fields after the command's closing parenthesis: state is field 3, utime 14, stime 15.
    const char* at = std::strrchr(text, ')');
    if (at == nullptr)
        return 0;
    unsigned long long utime = 0, stime = 0;
    if (std::sscanf(at + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime, &stime) != 2)
        return 0;
    return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

inline double ProcessCpuSecondsOf(pid_t pid) { return CpuSecondsInStat("/proc/" + std::to_string(pid) + "/stat"); }

// CPU seconds of the process's threads of that name ("module 5"); 0 when there is none.
inline double ThreadCpuSecondsOf(pid_t pid, const std::string& name)
{
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code error;
    double seconds = 0;
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream comm(task.path() / "comm");
        std::string line;
        if (std::getline(comm, line) && line == name)
            seconds += CpuSecondsInStat((task.path() / "stat").string());
    }
    return seconds;
}

// Microseconds of n appends of a 60-byte passing record to a new file in the folder, each
// followed by fdatasync, as module 4 stores every 113's passings: what the disk adds to a relay.
inline std::vector<int64_t> AppendSyncDelays(const std::string& folder, int n)
{
    std::vector<int64_t> delays;
    const std::string path = folder + "/sync-probe.data";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
        std::fprintf(stderr, "no disk sync probe in %s: %s\n", folder.c_str(), std::strerror(errno));
        return delays;
    }
    const char record[60] = {};
    for (int i = 0; i < n; ++i) {
        const int64_t start = NowNs();
        if (::pwrite(fd, record, sizeof record, static_cast<off_t>(i) * 60) != static_cast<ssize_t>(sizeof record) ||
            ::fdatasync(fd) != 0) {
            std::fprintf(stderr, "the disk sync probe failed: %s\n", std::strerror(errno));
            break;
        }
        delays.push_back(NowNs() - start);
    }
    ::close(fd);
    ::unlink(path.c_str());
    return delays;
}

// The delays of the 113s sent, in nanoseconds: to the relay, to the view update.
struct SDelays {
    std::vector<int64_t> relay;
    std::vector<int64_t> view;
    uint64_t unmatched = 0;  // lap rises whose crossing had no send time (should stay 0)
    // The measured crossings (number, lap) no view showed (should stay empty).
    std::set<std::pair<int, int>> unseen;
};

// The console's module: the race set-up, the views and the stamps. Everything but the atomics
// and the delays (under m_lock) belongs to the module's thread.
class LatencyModule : public test::RaceSetupModule {
public:
    LatencyModule() { Current() = this; }

    // The module of this process's console, made by its container.
    static LatencyModule*& Current()
    {
        static LatencyModule* module = nullptr;
        return module;
    }

    CMessage* HandleMessage(CMessage* msg) override
    {
        const bool fromResults = msg->GetSourceModule() == RESULT_MANAGER_MODULE;
        if (fromResults) {
            m_arrival = NowNs();
            if (msg->GetType() == PASSINGS_ADDED)
                TakeRelay(*msg);
        }
        test::RaceSetupModule::HandleMessage(msg);
        if (fromResults && !m_views.empty() && !m_viewsReady.load()) {
            // Every view has its first row set, and the results view its competitors (a table
            // that builds sends none at first).
            bool waiting = m_views.front()->GetRowCount() == 0;
            for (const CTTView* view : m_views)
                waiting = waiting || view->IsWaiting();
            if (!waiting)
                m_viewsReady = true;
        }
        if (fromResults && msg->GetType() == PASSINGS_ADDED)
            OnRelayed();
        return nullptr;
    }

    // The delays taken so far, handed over and forgotten.
    SDelays TakeDelays()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        SDelays taken = std::move(m_delays);
        m_delays = {};
        return taken;
    }
    // Whether every measured crossing so far has shown in a view.
    bool AllSeen()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_delays.unseen.empty();
    }

    // Passings of this module's 113s sent and relayed back by module 5; every passing of the
    // race relayed.
    std::atomic<uint64_t> m_sent{0};
    std::atomic<uint64_t> m_relayed{0};
    std::atomic<uint64_t> m_relayedAll{0};
    // Delays are taken of the 113s sent while this holds.
    std::atomic<bool> m_measuring{false};
    // Every view opened by "views" has its rows.
    std::atomic<bool> m_viewsReady{false};

protected:
    // Commands besides the race set-up ("timelines", "competitors" of kBenchCompetitors, "green";
    // "done <command>" for any other): "follow" (the race's passings followed, so their relays
    // come back), "views <copy>" (the ten views opened on the race, their "Copy" parameter the
    // number given, so each opening is its own view), "close" (the views closed).
    void Run(const std::string& line) override
    {
        if (line == "follow" && Race() != nullptr) {
            m_race = Race()->m_id;
            m_comm->RequestRunPassings(m_race);
            test::Note("done follow");
        } else if (line.rfind("views ", 0) == 0 && m_race != 0) {
            m_viewsReady = false;
            for (const char* name : kRunViews) {
                CParameters parameters;
                parameters.SetString("UniqueID", std::to_string(m_race));
                parameters.SetInt("Copy", std::atoi(line.c_str() + 6));
                CTTView* view = m_comm->GetView(name, false, parameters, 0);
                m_stamps.AttachView(view);
                m_views.push_back(view);
            }
        } else if (line == "close") {
            for (CTTView* view : m_views)
                m_stamps.DetachView(view);
            m_views.clear();
            m_viewsReady = false;
            test::Note("done close");
        } else if (!RunSetupCommand(line) && !(line == "timelines" && AddSimulatorTimelines()) &&
                   !(line == "competitors" && AddNumberedCompetitors(kBenchCompetitors)) &&
                   !(line == "green" && GiveGreenFlag())) {
            test::Note("done " + line);
        }
    }

    // After the relay of passings has been counted.
    virtual void OnRelayed() {}

    // A lap-counter crossing of the competitor on its lap (lap 0: the first, from the green flag)
    // into the next 113, 300 s a lap with the competitors 1 s apart so that every crossing keeps
    // time order; CommitCrossings sends them in one 113.
    void AddCrossing(int competitor, int64_t lap)
    {
        constexpr int64_t kSecondUs = 1'000'000;
        constexpr int64_t kLapUs = 300 * kSecondUs;
        CModifyPassing* p = m_comm->NewPassing();
        p->m_timelineId = kTimelineStartFinish;
        p->SetTime(test::kGreenFlagTime + lap * kLapUs + competitor * kSecondUs);
        p->m_transponder = test::kFirstTransponder - 1 + static_cast<uint32_t>(competitor);
        p->m_hits = 40;
        p->m_strength = 90;
        m_pendingNumbers.push_back(competitor);
    }
    void CommitCrossings()
    {
        const uint32_t count = static_cast<uint32_t>(m_pendingNumbers.size());
        Sending(NowNs(), m_pendingNumbers, count);
        m_comm->CommitPassings(0, 0);
        m_pendingNumbers.clear();
    }
    // Commands "warmup" (every competitor's first crossing in one 113) and "send" (the next
    // competitor's next crossing, one 113 each); false for another command.
    bool RunCrossingCommand(const std::string& line)
    {
        if (line == "warmup") {
            for (int c = 1; c <= kBenchCompetitors; ++c)
                AddCrossing(c, 0);
            CommitCrossings();
        } else if (line == "send") {
            const int c = 1 + static_cast<int>(m_step % kBenchCompetitors);
            AddCrossing(c, 1 + static_cast<int64_t>(m_step / kBenchCompetitors));
            ++m_step;
            CommitCrossings();
        } else {
            return false;
        }
        return true;
    }

    // A 113 with count passings is sent now (stamp: its NowNs just before the send), the numbers
    // of the competitors who crossed the lap counter in it, in order.
    void Sending(int64_t stamp, const std::vector<int>& lapNumbers, uint32_t count)
    {
        const bool measured = m_measuring.load();
        // A crossing sent while the views are not all filled would first show in an opening.
        const bool viewed = measured && m_viewsReady.load();
        std::lock_guard<std::mutex> lock(m_lock);
        for (int number : lapNumbers) {
            std::vector<SSend>& crossings = m_crossings[number];
            if (viewed)
                m_delays.unseen.insert({number, static_cast<int>(crossings.size())});
            crossings.push_back({stamp, viewed});
        }
        m_sent += count;
        m_batches.push_back({count, stamp, measured});
    }

    // The competitor number of a transponder of the race, or 0.
    static int NumberOf(uint32_t transponder)
    {
        const uint32_t t = transponder & kTransponderNumberMask;
        return t >= test::kFirstTransponder && t < test::kFirstTransponder + kBenchCompetitors
                   ? static_cast<int>(t - test::kFirstTransponder + 1)
                   : 0;
    }

    // The views "views" opened, the results view first.
    const std::vector<CTTView*>& Views() const { return m_views; }

    uint32_t m_race = 0;

private:
    uint64_t m_step = 0;
    std::vector<int> m_pendingNumbers;
    struct SSend {
        int64_t stamp;
        bool measured;
    };
    struct SBatch {
        uint32_t remaining;  // passings not yet relayed
        int64_t stamp;
        bool measured;
    };

    // Tells the module of each view update.
    class Stamps : public CTTViewObserver {
    public:
        explicit Stamps(LatencyModule& module) : m_module(module) {}
        void OnViewUpdate(int code, CTTView& view) override { m_module.OnViewUpdate(code, view); }

    private:
        LatencyModule& m_module;
    };

    // Relays come back in the order of the 113s: each batch is in once its count has come back.
    // Passings relayed while none of this module's waits (the green flag) are not its own.
    void TakeRelay(CMessage& msg)
    {
        uint32_t run = 0, count = 0;
        msg.Read(run).Read(count);
        msg.Rewind();
        if (run != m_race || m_race == 0)
            return;
        m_relayedAll += count;
        std::lock_guard<std::mutex> lock(m_lock);
        while (count > 0 && !m_batches.empty()) {
            SBatch& front = m_batches.front();
            const uint32_t taken = std::min(count, front.remaining);
            front.remaining -= taken;
            count -= taken;
            m_relayed += taken;
            if (front.remaining > 0)
                break;
            if (front.measured)
                m_delays.relay.push_back(m_arrival - front.stamp);
            m_batches.pop_front();
        }
    }

    // A row showing a competitor's laps above the most seen so far brings those laps: lap L is
    // the competitor's crossing L (the first crossing starts lap 0).
    void OnViewUpdate(int code, CTTView& view)
    {
        if (code == CTTView::kNotifyRowsRemoved)
            return;
        const std::vector<CTTViewRow*>& rows =
            code == CTTView::kNotifyWholeRowSet ? view.GetOrderedRows() : view.GetChangedRows();
        for (const CTTViewRow* row : rows) {
            const CTTViewCell* number = view.GetCell(*row, "lgHeader_No");
            const CTTViewCell* laps = view.GetCell(*row, "lgHeader_Laps");
            if (number == nullptr || laps == nullptr || *laps->GetText() == '\0')
                continue;
            const int n = std::atoi(number->GetText());
            const int l = std::atoi(laps->GetText());
            auto seen = m_lapsSeen.try_emplace(n, -1).first;
            if (l <= seen->second)
                continue;
            const std::vector<SSend>& crossings = m_crossings[n];
            std::lock_guard<std::mutex> lock(m_lock);
            for (int lap = seen->second + 1; lap <= l; ++lap) {
                if (static_cast<size_t>(lap) >= crossings.size())
                    ++m_delays.unmatched;
                else if (crossings[static_cast<size_t>(lap)].measured && m_delays.unseen.erase({n, lap}) != 0)
                    m_delays.view.push_back(m_arrival - crossings[static_cast<size_t>(lap)].stamp);
            }
            seen->second = l;
        }
    }

    int64_t m_arrival = 0;  // the stamp of the message of module 5 being handled
    Stamps m_stamps{*this};
    std::vector<CTTView*> m_views;                  // opened by "views", owned by the client
    std::map<int, std::vector<SSend>> m_crossings;  // by number: its lap-counter crossings sent
    std::map<int, int> m_lapsSeen;                  // by number: the most laps a view showed
    std::mutex m_lock;                              // guards m_delays and m_batches
    std::deque<SBatch> m_batches;                   // sent, not yet relayed
    SDelays m_delays;
};

template <class TModule>
CBaseModule* MakeModule()
{
    return new TModule();
}

// RaveloServer on a private folder and this process's console linked to it with the race set
// up, started, its green flag given and its passings followed; Ready() false when a step failed.
class CServerRace {
public:
    explicit CServerRace(CBaseModule* (*factory)())
        // The debugger output dropped, as on a machine without a debugger: the tests' log file
        // of it would be part of every figure.
        : m_console(kBenchModule, factory)
    {
        m_ready = test::StartServerListening(m_environment, m_server, "server", {},
                                             {{"RAVELO_COMPUTER_ID", "0x0000123456789ABC"},
                                              {"RAVELO_DEBUG_LOG", ""}}) == test::ServerStart::kListening &&
                  test::WaitUntil([&] { return test::CanConnect(m_environment.kernelPort); }, 20s) &&
                  test::SetUpRace(m_console, m_environment.kernelPort) && Step("follow", "done follow") &&
                  Step("green", "done green") && WaitFor([&] { return Module().m_relayedAll.load() >= 1; }, 10s);
        if (!m_ready)
            std::fprintf(stderr, "the race was not set up; the server said:\n%s\n", m_server->Err().c_str());
    }
    ~CServerRace()
    {
        m_server->Signal(SIGTERM);
        m_server->WaitExit(20s);
    }

    bool Ready() const { return m_ready; }
    LatencyModule& Module() { return *LatencyModule::Current(); }
    void Command(const std::string& text) { m_console.Command(text); }
    bool Step(const std::string& command, const std::string& note)
    {
        Command(command);
        return m_console.kernel.WaitFor(note, 20s);
    }
    // Drains the console's host while waiting.
    bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout)
    {
        return m_console.kernel.Host().RunUntil(done, timeout);
    }
    // The ten views opened (their "Copy" parameter the number given) and filled.
    bool OpenViews(int copy)
    {
        Command("views " + std::to_string(copy));
        if (WaitFor([&] { return Module().m_viewsReady.load(); }, 60s))
            return true;
        std::fprintf(stderr, "the views did not fill\n");
        return false;
    }
    bool CloseViews() { return Step("close", "done close"); }
    double ServerCpuSeconds() const { return ProcessCpuSecondsOf(m_server->Pid()); }
    double ServerThreadCpuSeconds(const std::string& name) const { return ThreadCpuSecondsOf(m_server->Pid(), name); }
    const std::string& Folder() const { return m_environment.root; }

private:
    test::ServerEnvironment m_environment;
    std::unique_ptr<test::ChildProgram> m_server;
    test::SClientConsole m_console;
    bool m_ready = false;
};

// Microsecond percentiles of nanosecond delays.
inline double P50(const std::vector<int64_t>& ns) { return PercentileMicros(ns, 0.5); }
inline double P99(const std::vector<int64_t>& ns) { return PercentileMicros(ns, 0.99); }

// The benchmark and the servers it starts get a network of their own (a new network namespace
// with its loopback up), so that the fixed ports of a server (the practice feed's) never meet
// another program's; without the right to make one they stay on this machine's loopback. The
// kernel's discovery of the console stays on the loopback either way. Call before any thread
// starts.
inline void OwnNetwork()
{
    ::setenv("RAVELO_DISCOVERY_BROADCAST", "127.255.255.255", 1);
    if (::unshare(CLONE_NEWNET) != 0) {
        std::fprintf(stderr, "no network namespace (%s): the benchmark shares this machine's loopback\n",
                     std::strerror(errno));
        return;
    }
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    const bool up = fd >= 0 && ::ioctl(fd, SIOCGIFFLAGS, &request) == 0 &&
                    (request.ifr_flags |= IFF_UP, ::ioctl(fd, SIOCSIFFLAGS, &request) == 0);
    if (fd >= 0)
        ::close(fd);
    if (!up)
        std::fprintf(stderr, "the loopback of the benchmark's network did not come up: %s\n", std::strerror(errno));
}

}  // namespace ravelo::bench
