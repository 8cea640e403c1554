#pragma once
// RaveloServer on a private data folder with a race of kCompetitors numbered competitors set up
// by a console of this process, which then sends lap-counter crossings through module 5 while
// Python consoles (hostile_clients.py) have the race's results view open: readers that take
// everything and stamp each row update, and consoles that never read. Shared by the test of the
// send budget and its benchmark.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "framework/data/ModifyPassing.h"
#include "framework/data/Run.h"
#include "framework/views/RMComm.h"
#include "tests/support/HostileClients.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestPorts.h"
#include "tests/support/WaitUntil.h"
#include "tests/views/ClientConsole.h"
#include "tests/views/RaceSetupModule.h"

namespace ravelo::test {

inline constexpr int kViewCompetitors = 2500;
inline constexpr uint16_t kCrossingModule = 0x38;

// The console's module: the race set-up with kViewCompetitors competitors, "follow" (the race's
// passings followed; notes "race <id>"), "green" and "send <n>" (the next n competitors'
// crossings in one 113, stamped). Lives on its module's thread; the stamps under their lock.
class CrossingsModule : public RaceSetupModule {
public:
    static CrossingsModule*& Current()
    {
        static CrossingsModule* module = nullptr;
        return module;
    }
    CrossingsModule() { Current() = this; }

    // CLOCK_MONOTONIC nanoseconds of each 113 sent, taken and forgotten.
    std::vector<int64_t> TakeStamps()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return std::exchange(m_stamps, {});
    }

protected:
    void Run(const std::string& line) override
    {
        if (line == "follow" && Race() != nullptr) {
            m_comm->RequestRunPassings(Race()->m_id);
            Note("race " + std::to_string(Race()->m_id));
        } else if (line.rfind("send ", 0) == 0 && RaceRun() != nullptr) {
            const int n = std::max(1, std::atoi(line.c_str() + 5));
            for (int i = 0; i < n; ++i, ++m_step) {
                const int competitor = 1 + static_cast<int>(m_step % kViewCompetitors);
                const int64_t lap = 1 + static_cast<int64_t>(m_step / kViewCompetitors);
                CModifyPassing* p = RaceRun()->NewPassing();
                p->m_timelineId = kTimelineStartFinish;
                // Laps of 300 s, the competitors 0.1 s apart: every crossing in time order.
                p->SetTime(kGreenFlagTime + lap * 300'000'000 + competitor * 100'000);
                p->m_transponder = kFirstTransponder - 1 + static_cast<uint32_t>(competitor);
                p->m_hits = 40;
                p->m_strength = 90;
            }
            {
                std::lock_guard<std::mutex> lock(m_lock);
                m_stamps.push_back(NowNs());
            }
            RaceRun()->Commit(0, 0);
        } else if (!RunSetupCommand(line) && !(line == "timelines" && AddSimulatorTimelines()) &&
                   !(line == "competitors" && AddNumberedCompetitors(kViewCompetitors)) &&
                   !(line == "green" && GiveGreenFlag())) {
            Note("done " + line);
        }
    }

private:
    static int64_t NowNs()
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    uint64_t m_step = 0;
    std::mutex m_lock;
    std::vector<int64_t> m_stamps;  // guarded by m_lock
};

inline CBaseModule* MakeCrossingsModule() { return new CrossingsModule(); }

// The server, the console with the race set up and followed, and its green flag given.
class ViewReadersScenario {
public:
    // extra: more variables of the server's environment.
    explicit ViewReadersScenario(const std::map<std::string, std::string>& extra = {})
        : m_console(kCrossingModule, &MakeCrossingsModule)
    {
        m_ready = StartServerListening(m_environment, m_server, "server", {}, ServerVariables(extra)) ==
                      ServerStart::kListening &&
                  WaitUntil([&] { return CanConnect(m_environment.kernelPort); }, 20s) &&
                  SetUpRace(m_console, m_environment.kernelPort) && Follow() && Step("green", "done green");
    }
    ~ViewReadersScenario()
    {
        m_server->Signal(SIGTERM);
        m_server->WaitExit(20s);
    }

    bool Ready() const { return m_ready; }
    pid_t ServerPid() const { return m_server->Pid(); }
    ServerEnvironment& Environment() { return m_environment; }
    ChildProgram& Server() { return *m_server; }
    std::string Port() const { return std::to_string(m_environment.kernelPort); }
    uint32_t RaceId() const { return m_race; }

    // Python consoles with the race's results view open: "read-views" or "unread-views", their
    // links from the loopback addresses given in turn.
    std::unique_ptr<HostileClients> Consoles(const std::string& mode, int links,
                                             const std::string& sources = "127.0.0.1")
    {
        auto consoles = std::make_unique<HostileClients>(
            mode, std::vector<std::string>{"--port", Port(), "--links", std::to_string(links), "--race",
                                           std::to_string(m_race), "--sources", sources});
        if (consoles->WaitLine("READY", 60s).find("links=" + std::to_string(links)) == std::string::npos)
            return nullptr;
        return consoles;
    }

    // count 113s of perCommit crossings each, one every pace; their stamps.
    std::vector<int64_t> SendCrossings(int count, int perCommit, std::chrono::milliseconds pace)
    {
        auto next = std::chrono::steady_clock::now();
        for (int i = 0; i < count; ++i) {
            std::this_thread::sleep_until(next);
            m_console.Command("send " + std::to_string(perCommit));
            next += pace;
            m_console.kernel.Host().RunUntil([] { return false; }, 1ms);
        }
        // The last 113 reaches the module before the stamps are taken.
        m_console.Settled();
        return CrossingsModule::Current()->TakeStamps();
    }

    // The readers' row-update stamps, one list per reader ("RESULT <i> <ns> ..."), read once the
    // readers were told to end; a reader whose link closed has "closed" in its line.
    static std::vector<std::vector<int64_t>> ReaderStamps(HostileClients& readers, int links,
                                                          std::vector<bool>* closed = nullptr)
    {
        readers.Send("end");
        std::vector<std::vector<int64_t>> stamps;
        for (int i = 0; i < links; ++i) {
            std::istringstream line(readers.WaitLine("RESULT", 30s));
            std::string word;
            line >> word >> word;
            std::vector<int64_t>& own = stamps.emplace_back();
            bool wasClosed = false;
            while (line >> word) {
                if (word == "closed")
                    wasClosed = true;
                else
                    own.push_back(std::stoll(word));
            }
            if (closed != nullptr)
                closed->push_back(wasClosed);
        }
        return stamps;
    }

    // Nanoseconds from each 113 to the first row update a reader had after it, per reader; a
    // 113 after which a reader had none is left out.
    static std::vector<int64_t> Delays(const std::vector<int64_t>& sent,
                                       const std::vector<std::vector<int64_t>>& readers)
    {
        std::vector<int64_t> delays;
        for (const std::vector<int64_t>& arrivals : readers)
            for (const int64_t s : sent) {
                const auto first = std::lower_bound(arrivals.begin(), arrivals.end(), s);
                if (first != arrivals.end())
                    delays.push_back(*first - s);
            }
        return delays;
    }

    // One console's line of the "track-views" mode: "RESULT <i> <updates> <digest> [closed] <ns>...".
    struct STrackedConsole {
        int updates = 0;
        std::string digest;  // "<rows>:<hash>" of the rows it holds, "none" before its row set came
        bool closed = false;
        std::vector<int64_t> stamps;  // of its row updates
    };
    static STrackedConsole ReadTracked(const std::string& line)
    {
        STrackedConsole console;
        std::istringstream words(line);
        std::string word;
        words >> word >> word >> console.updates >> console.digest;
        while (words >> word) {
            if (word == "closed")
                console.closed = true;
            else
                console.stamps.push_back(std::stoll(word));
        }
        return console;
    }

private:
    // The debugger output dropped, as on a machine without a debugger.
    static std::map<std::string, std::string> ServerVariables(const std::map<std::string, std::string>& extra)
    {
        std::map<std::string, std::string> variables = MeasuredMemoryEnvironment();
        variables["RAVELO_DEBUG_LOG"] = "";
        variables.insert(extra.begin(), extra.end());
        return variables;
    }
    bool Step(const std::string& command, const std::string& note)
    {
        m_console.Command(command);
        return m_console.kernel.WaitFor(note, 20s);
    }
    bool Follow()
    {
        m_console.Command("follow");
        return m_console.kernel.Host().RunUntil(
            [&] {
                for (const std::string& entry : TheJournal().Entries())
                    if (entry.rfind("race ", 0) == 0)
                        m_race = static_cast<uint32_t>(std::stoul(entry.substr(5)));
                return m_race != 0;
            },
            20s);
    }

    ServerEnvironment m_environment;
    std::unique_ptr<ChildProgram> m_server;
    SClientConsole m_console;
    uint32_t m_race = 0;
    bool m_ready = false;
};

}  // namespace ravelo::test
