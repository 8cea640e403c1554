// The upload package loading one run from the real RaveloServer: from Start until the package
// has the run's four result views (results, class results, lap times, lap chart) and has written
// its block, for a race of 30 competitors over 20 laps. Baseline in the same run: the same four
// views asked for directly by a plain client, until each has answered. A plain program: medians
// of each over interleaved rounds, and the ratio.

#include <QCoreApplication>

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Libraries/Online/UploadCallback.h"
#include "Libraries/Online/UploadPackage.h"
#include "bench/BenchSupport.h"
#include "framework/data/ModifyPassing.h"
#include "framework/views/FrameworkLanguageTables.h"
#include "framework/views/TTView.h"
#include "framework/views/TTViewObserver.h"
#include "tests/support/ServerProcess.h"
#include "tests/views/ClientConsole.h"
#include "tests/views/RaceSetupModule.h"

namespace ravelo::bench {
namespace {

using namespace ravelo::test;

// Together these give 30 x 20 = 600 passings in the one run that both ways load.
constexpr int kCompetitors = 30;
constexpr int kLaps = 20;
// Every round times each way once, so each median is taken over 15 loadings.
constexpr int kRounds = 15;

// The plain client's four views of the run, each counted once it has answered.
class DirectViews : public CTTViewObserver {
public:
    // Asks for all four views first and attaches afterwards. Index 0 is the results, 1 the class
    // results, 2 the lap times and 3 the lap chart; the row counts below rely on that order.
    DirectViews(CRMComm& comm, uint32_t runId)
    {
        // The first two share a name and differ only in their SortType parameter, 0 against 2.
        const char* names[] = {"lgView_Results", "lgView_Results", "lgView_LapTimes", "lgView_Lapchart"};
        for (int i = 0; i < 4; ++i) {
            CParameters parameters;
            parameters.SetUInt("UniqueID", runId);
            if (i < 2)
                parameters.SetUInt("SortType", i == 0 ? 0 : 2);
            else if (i == 3)
                parameters.SetUInt("SpecialLapchart", 1);
            m_views[i] = comm.GetView(names[i], i < 2, parameters, 0);
        }
        for (CTTView* view : m_views)
            AttachView(view);
        // A view that has already answered by now may send no further update, so the flags start
        // from each view's present state instead of waiting for OnViewUpdate alone.
        for (int i = 0; i < 4; ++i)
            m_answered[i] = !m_views[i]->IsWaiting();
    }
    // Only detaches: the views came from the comm and are not deleted here. Without this an update
    // could reach a destroyed observer.
    ~DirectViews() override
    {
        for (CTTView* view : m_views)
            DetachView(view);
    }
    bool AllAnswered() const { return m_answered[0] && m_answered[1] && m_answered[2] && m_answered[3]; }
    // Rows of the results and lap-times views, to show what was loaded.
    int ResultRows() const { return m_views[0]->GetRowCount(); }
    int LapRows() const { return m_views[2]->GetRowCount(); }
    // An update counts only once its view has stopped waiting, and a flag set here is not cleared
    // again, so later updates cannot undo AllAnswered.
    void OnViewUpdate(int, CTTView& view) override
    {
        for (int i = 0; i < 4; ++i)
            if (&view == m_views[i] && !view.IsWaiting())
                m_answered[i] = true;
    }

private:
    std::array<CTTView*, 4> m_views{};
    std::array<bool, 4> m_answered{};
};

// Commands: the race set-up, "laps" (every competitor's laps, then the run stopped), "package"
// and "direct" (one loading of the run each way, timed).
class BenchModule : public RaceSetupModule, public CUploadCallback {
public:
    void OnBuildStart(int) override {}
    void OnBuildProgress(int) override {}
    void OnBuildText(const std::string&) override {}
    // Ends the timing of a package loading. A direct loading has no such call and is ended by
    // Done() instead.
    void OnResultsLoaded() override { m_doneNs = NowNs() - m_started; }
    // Only prints: m_doneNs stays 0, so a failed loading shows up in main as a round that runs
    // into its 60 s limit.
    void OnBuildFailed(const std::string& error) override { std::fprintf(stderr, "%s\n", error.c_str()); }

    // Nanoseconds of the last loading; 0 while it runs.
    int64_t Done()
    {
        // The direct way is finished by polling: the first call that finds all four views answered
        // stamps the time, so its figure includes the wait for that call. In a package round
        // m_direct is null and this is passed over.
        if (m_doneNs == 0 && m_direct != nullptr && m_direct->AllAnswered())
            m_doneNs = NowNs() - m_started;
        return m_doneNs;
    }
    // Has text only while a direct loading is held; after a package round it is empty.
    std::string Loaded() const
    {
        return m_direct != nullptr ? std::to_string(m_direct->ResultRows()) + " result rows, " +
                                         std::to_string(m_direct->LapRows()) + " lap rows"
                                   : std::string();
    }
    // Must run before each loading. A time left in m_doneNs would make Done() report the previous
    // loading at once, and so would an old DirectViews whose views have all answered.
    void Reset()
    {
        m_package.reset();
        m_direct.reset();
        m_doneNs = 0;
    }

private:
    void Run(const std::string& line) override
    {
        // A helper that returns true ends the command here without the "done" note below; one that
        // returns false falls through to that note.
        if (RunSetupCommand(line) || (line == "timelines" && AddSimulatorTimelines()) ||
            (line == "competitors" && AddNumberedCompetitors(kCompetitors, true)) ||
            (line == "green" && GiveGreenFlag()))
            return;
        if (line == "laps") {
            // Laps are the outer loop so that the passings are made in rising time order: the
            // field spans 30 x 100'000 = 3'000'000, far less than the 60'000'000 of a lap.
            for (int lap = 1; lap <= kLaps; ++lap)
                for (int c = 1; c <= kCompetitors; ++c) {
                    CModifyPassing* p = RaceRun()->NewPassing();
                    p->m_timelineId = kTimelineStartFinish;
                    // Competitor 3 on lap 2 crosses at the green flag plus 2 x 60'000'000 + 3 x
                    // 100'000 = 120'300'000. Every lap after the first is exactly 60'000'000 long
                    // and the order never changes.
                    p->SetTime(kGreenFlagTime + lap * 60'000'000LL + c * 100'000LL);
                    // Competitors count from 1, so competitor 1 gets kFirstTransponder itself and
                    // competitor 30 gets kFirstTransponder + 29.
                    p->m_transponder = kFirstTransponder - 1 + static_cast<uint32_t>(c);
                    p->m_hits = 40;
                    p->m_strength = 90;
                }
            // One commit for all 600 passings, after both loops.
            RaceRun()->Commit(9, 0);
        } else if (line == "package") {
            // Creating the package, its Init and the selection of the event and run stay outside
            // the measured time; the clock is read just before Start, so even a callback made from
            // within Start finds m_started set.
            m_package = std::make_unique<CUploadPackage>();
            m_package->Init(this, m_comm.get(), nullptr);
            m_package->SelectEvent(Event()->m_id, false);
            m_package->SelectRun(Race()->m_id, true);
            m_started = NowNs();
            m_package->Start(this);
            return;
        } else if (line == "direct") {
            // The clock starts before the object is made because its constructor is what asks for
            // the views.
            m_started = NowNs();
            m_direct = std::make_unique<DirectViews>(*m_comm, Race()->m_id);
            return;
        }
        // main waits for this note after "green". The two loading commands return before it, as
        // their end is read from Done().
        Note("done " + line);
    }

    std::unique_ptr<CUploadPackage> m_package;
    std::unique_ptr<DirectViews> m_direct;
    int64_t m_started = 0;
    // 0 doubles as "still running", which is why main waits for a value above 0.
    int64_t m_doneNs = 0;
};

// Set when the console creates its module; main uses it to reach Reset(), Done() and Loaded(),
// which are not console commands.
BenchModule* g_module = nullptr;
CBaseModule* MakeModule() { return g_module = new BenchModule(); }

}  // namespace
}  // namespace ravelo::bench

int main(int argc, char** argv)
{
    using namespace ravelo;
    using namespace ravelo::bench;
    // Qt needs its application object before events can be processed in the loop below.
    QCoreApplication app(argc, argv);
    RegisterFrameworkLanguageTables();
    ServerEnvironment environment;
    std::unique_ptr<ChildProgram> server;
    // Two conditions: the server reports that it listens, and its kernel port then really accepts
    // a connection. The second is tried only if the first holds.
    if (StartServerListening(environment, server, "server", {}, {{"RAVELO_DEBUG_LOG", ""}}) !=
            ServerStart::kListening ||
        !WaitUntil([&] { return CanConnect(environment.kernelPort); }, kProgramWait)) {
        std::fprintf(stderr, "the server did not start: %s\n", server->Err().c_str());
        return 1;
    }
    SClientConsole console(0x38, &MakeModule, 1);
    if (!SetUpRace(console, environment.kernelPort)) {
        std::fprintf(stderr, "no race\n");
        return 1;
    }
    // The green flag is waited for on its own, so the laps are not sent before that command is
    // done.
    console.Command("green");
    if (!console.kernel.WaitFor("done green", kProgramWait)) {
        std::fprintf(stderr, "no race\n");
        return 1;
    }
    console.Command("laps");
    console.Command("stop");
    // The laps and the stop must both be through before the first round, or the rounds would load
    // a run that is still changing.
    if (!console.Settled()) {
        std::fprintf(stderr, "no laps\n");
        return 1;
    }
    std::vector<double> package;
    std::vector<double> direct;
    for (int round = 0; round < kRounds; ++round) {
        // Both ways run in every round, so a slow spell of the machine tends to touch both medians
        // and not just one.
        for (const char* how : {"package", "direct"}) {
            g_module->Reset();
            console.Command(how);
            int64_t ns = 0;
            if (!console.kernel.Host().RunUntil(
                    [&] {
                        // No Qt event loop is running here, so the condition itself pumps Qt's
                        // events on each check; anything that Qt queued for this thread would
                        // otherwise not be delivered.
                        QCoreApplication::processEvents();
                        // The assignment keeps the time for use after the wait. This call is also
                        // what ends a direct loading.
                        return (ns = g_module->Done()) > 0;
                    },
                    60s)) {
                std::fprintf(stderr, "%s round %d did not finish\n", how, round);
                return 1;
            }
            (std::string(how) == "package" ? package : direct).push_back(static_cast<double>(ns) / 1e6);
        }
    }
    // The last loading of the last round was a direct one and has not been reset yet, so its views
    // can still be counted.
    std::printf("  the direct client's views held %s\n", g_module->Loaded().c_str());
    for (size_t i = 0; i < package.size(); ++i)
        std::printf("  round %zu: package %.2f ms, direct %.2f ms\n", i, package[i], direct[i]);
    const double packageMs = Median(package);
    const double directMs = Median(direct);
    std::printf("one run of %d competitors x %d laps loaded from the real server, %d rounds (median ms)\n",
                kCompetitors, kLaps, kRounds);
    std::printf("  the upload package, until the run's block is written:    %.2f\n", packageMs);
    std::printf("  baseline: the same four views asked for by a plain client: %.2f\n", directMs);
    std::printf("  ratio: %.2f\n", directMs > 0 ? packageMs / directMs : 0.0);
    // Lets go of the package and detaches the direct views while the console and the server are
    // still there.
    g_module->Reset();
    server->Signal(SIGTERM);
    server->WaitExit(kProgramWait);
    return 0;
}
