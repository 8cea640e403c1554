// RaveloTrackSim: races simulated competitors headless and prints every passing they produce.
//
//   RaveloTrackSim [--track oval|road|multiloop|FILE] [--competitors N] [--laps N]
//                  [--retire PERCENT] [--pitstops N] [--factor F] [--seed N]
//                  [--photocells] [--fake-clock] [--seconds N]
//                  [--server [ADDRESS:]KERNELPORT [--wait SECONDS]]
//
// With --fake-clock the timers run on a clock that moves only from timer to timer, so a fixed
// seed prints the same passings every run. The race ends when every competitor has finished or
// retired, or after --seconds of race time.
//
// Without --server the passings go into a stand-in run 1 of this process. With --server the
// program is a console kernel whose simulator module holds the result-manager and decoder-manager
// clients: it links to the RaveloServer at that kernel port (address 127.0.0.1 unless given),
// waits up to --wait seconds (10) for the result manager's data set, races, and sends the
// passings into the active run; no passing is built while no run is active. It writes
// "linked", "result manager <host>|none", "active run 0x...|none" before the race; each
// passing line follows a "run 0x..." line of the run it went into.
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Libraries/DecoderPage/TCompetitor.h"
#include "Libraries/DecoderPage/TSClock.h"
#include "Libraries/DecoderPage/TSCompetitor.h"
#include "Libraries/DecoderPage/TSCore.h"
#include "Libraries/DecoderPage/TSDecoderManagerSink.h"
#include "Libraries/DecoderPage/TSPassingSink.h"
#include "Libraries/DecoderPage/TSProfile.h"
#include "Libraries/DecoderPage/TSResultManagerSink.h"
#include "Libraries/DecoderPage/TrackSimulatorModel.h"
#include "framework/data/BaseRun.h"
#include "framework/data/ModifyPassing.h"
#include "framework/kernel/BaseModule.h"
#include "framework/kernel/KernelMessages.h"
#include "framework/kernel/KernelObserver.h"
#include "framework/kernel/KernelThread.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/ModuleContainer.h"
#include "framework/kernel/ModuleDescriptor.h"
#include "framework/kernel/ProductPackage.h"
#include "framework/views/DMComm.h"
#include "framework/views/DMMessages.h"
#include "framework/views/RMComm.h"
#include "framework/views/RMMessages.h"
#include "framework/views/TTView.h"
#include "framework/views/TTViewCell.h"
#include "framework/views/TTViewObserver.h"
#include "framework/views/TTViewRow.h"
#include "platform/SteadyClock.h"
#include "platform/UdpSocket.h"

namespace ravelo {
namespace {

constexpr uint16_t kSimulatorModule = 0x205;
// The data manager runs on every RaveloServer: once it is known, the server's module list is.
constexpr uint16_t kDataManagerModule = 4;

// Prints each passing as it is committed. With a result side the passings are its own and go on
// there; without one they go into a stand-in run 1.
class CPrintingSink : public CTSPassingSink {
public:
    explicit CPrintingSink(CTSPassingSink* forward) : m_forward(forward) {}

    std::optional<uint32_t> GetActiveRunId() const override
    {
        return m_forward != nullptr ? m_forward->GetActiveRunId() : std::optional<uint32_t>(1);
    }
    CModifyPassing* NewPassing() override
    {
        CModifyPassing* passing = nullptr;
        if (m_forward != nullptr) {
            passing = m_forward->NewPassing();
        } else {
            m_own.push_back(std::make_unique<CModifyPassing>());
            passing = m_own.back().get();
        }
        if (passing != nullptr)
            m_pending.push_back(passing);
        return passing;
    }
    void CommitPassings(uint32_t context1, uint32_t context2) override
    {
        // What a commit without an active run drops is not printed; a commit into another run
        // than the last one says so first.
        const std::optional<uint32_t> run = GetActiveRunId();
        if (run && !m_pending.empty() && run != m_lastRun) {
            std::printf("run 0x%08X\n", *run);
            m_lastRun = run;
        }
        if (run)
            for (const CModifyPassing* p : m_pending)
                std::printf("passing %lld %u %u 0x%04X %u %u\n", static_cast<long long>(p->m_timeOfDay),
                            p->m_transponder, p->m_decoderId, p->m_timelineId, p->m_hits, p->m_strength);
        m_pending.clear();
        if (m_forward != nullptr)
            m_forward->CommitPassings(context1, context2);
        m_own.clear();
    }
    void RequestManualPassing() override
    {
        ++m_manualRequests;
        if (m_forward != nullptr)
            m_forward->RequestManualPassing();
    }

    uint64_t m_manualRequests = 0;

private:
    CTSPassingSink* m_forward;          // not owned; null: the stand-in run
    std::optional<uint32_t> m_lastRun;  // the run of the last printed commit
    std::vector<CModifyPassing*> m_pending;
    std::vector<std::unique_ptr<CModifyPassing>> m_own;
};

struct SOptions {
    std::string track = "multiloop";
    int competitors = 10;
    int laps = 20;
    int retire = 0;
    int pitStops = 0;
    double factor = 1.0;
    std::optional<uint64_t> seed;
    bool photocells = false;
    bool fakeClock = false;
    double seconds = 0;          // 0: until the race is over
    uint32_t serverAddress = 0;  // network order; 0: no server
    uint16_t serverPort = 0;
    double wait = 10;
    std::string resultsOf;  // a run's name: print the server's results of it instead of racing
};

// "[ADDRESS:]PORT", the address an IPv4 one, 127.0.0.1 when left out.
bool ParseServer(const std::string& text, SOptions& o)
{
    const size_t colon = text.rfind(':');
    const std::string address = colon == std::string::npos ? "127.0.0.1" : text.substr(0, colon);
    const std::string port = colon == std::string::npos ? text : text.substr(colon + 1);
    const std::optional<uint32_t> parsed = platform::ParseIpv4(address);
    if (!parsed)
        return false;
    char* end = nullptr;
    const unsigned long number = std::strtoul(port.c_str(), &end, 10);
    if (port.empty() || *end != '\0' || number == 0 || number > 65535)
        return false;
    o.serverAddress = *parsed;
    o.serverPort = static_cast<uint16_t>(number);
    return true;
}

constexpr const char kUsage[] =
    "usage: RaveloTrackSim [--track oval|road|multiloop|FILE] [--competitors N] [--laps N]\n"
    "                      [--retire PERCENT] [--pitstops N] [--factor F] [--seed N]\n"
    "                      [--photocells] [--fake-clock] [--seconds N]\n"
    "                      [--server [ADDRESS:]KERNELPORT [--wait SECONDS] [--results RUN]]\n"
    "Races simulated competitors and prints every passing they produce, one line each. With --server\n"
    "the passings go into the active run of the RaveloServer at that kernel port; --fake-clock runs\n"
    "the race on a clock that moves from timer to timer, so a seed gives the same passings every run.\n"
    "--results RUN races nothing: it prints the server's results view of the run of that name, a\n"
    "line \"run\" with the run's flags, a line \"columns\" of the column keys and a line \"row\" per\n"
    "row in position order, tab-separated.\n";

bool ParseOptions(int argc, char** argv, SOptions& o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        auto number = [&](auto& into) {
            if (value == nullptr)
                return false;
            into = static_cast<std::remove_reference_t<decltype(into)>>(std::strtod(value, nullptr));
            ++i;
            return true;
        };
        bool ok = true;
        if (a == "--photocells")
            o.photocells = true;
        else if (a == "--fake-clock")
            o.fakeClock = true;
        else if (a == "--track" && value != nullptr)
            o.track = argv[++i];
        else if (a == "--competitors")
            ok = number(o.competitors);
        else if (a == "--laps")
            ok = number(o.laps);
        else if (a == "--retire")
            ok = number(o.retire);
        else if (a == "--pitstops")
            ok = number(o.pitStops);
        else if (a == "--factor")
            ok = number(o.factor);
        else if (a == "--seconds")
            ok = number(o.seconds);
        else if (a == "--wait")
            ok = number(o.wait);
        else if (a == "--seed" && value != nullptr)
            o.seed = std::strtoull(argv[++i], nullptr, 10);
        else if (a == "--server" && value != nullptr)
            ok = ParseServer(argv[++i], o);
        else if (a == "--results" && value != nullptr)
            o.resultsOf = argv[++i];
        else
            ok = false;
        if (!ok) {
            std::fprintf(stderr, "RaveloTrackSim: unknown or incomplete option %s\n", a.c_str());
            return false;
        }
    }
    return true;
}

bool RaceOver(const CTSCore& core)
{
    if (!core.m_finished)
        return false;
    for (const std::unique_ptr<CTCompetitor>& c : core.m_competitors)
        if (c->m_state != CTCompetitor::kFinished && c->m_state != CTCompetitor::kRetired)
            return false;
    return true;
}

// Timers on the real clock: each falls due at its period; until then the thread waits in
// waitUntil (a steady time in microseconds), which handles the kernel's messages meanwhile.
void RunOnRealClock(CTrackSimulatorModel& sim, CTSCore& core, double seconds,
                    const std::function<void(int64_t)>& waitUntil)
{
    const int64_t start = platform::SteadyMicroseconds();
    int64_t nextTick = start + 100'000;
    int64_t nextFrame = start + sim.FramePeriod() * 1000;
    while (!RaceOver(core) && (seconds <= 0 || platform::SteadyMicroseconds() - start < seconds * 1e6)) {
        waitUntil(std::min(nextTick, nextFrame));
        if (nextTick <= nextFrame) {
            sim.OnTimer(CTrackSimulatorModel::kTimerPassings);
            nextTick += 100'000;
        } else {
            sim.OnTimer(CTrackSimulatorModel::kTimerFrame);
            nextFrame += sim.FramePeriod() * 1000;
        }
    }
}

void SleepUntil(int64_t due)
{
    const int64_t now = platform::SteadyMicroseconds();
    if (due > now)
        std::this_thread::sleep_for(std::chrono::microseconds(due - now));
}

// Races as the options say, the passings into forward (null: the stand-in run). On the fake
// clock idle runs after each timer; on the real clock waitUntil waits for the next one.
int Race(const SOptions& o, CTSPassingSink* forward, const std::function<void()>& idle,
         const std::function<void(int64_t)>& waitUntil)
{
    CPrintingSink sink(forward);
    CTSMemoryProfile profile;
    const char* section = CTSCore::kSection;
    profile.WriteProfileInt(section, "CompetitorCount", o.competitors);
    profile.WriteProfileInt(section, "LapCount", o.laps);
    profile.WriteProfileInt(section, "RetirePercentage", o.retire);
    profile.WriteProfileInt(section, "PitStopCount", o.pitStops);
    profile.WriteProfileInt(section, "UsePhotoCells", o.photocells ? 1 : 0);
    const char* const builtIn[] = {"oval", "road", "multiloop"};
    int trackType = -1;
    for (int t = 0; t < 3; ++t)
        if (o.track == builtIn[t])
            trackType = t;
    profile.WriteProfileInt(section, "TrackType", trackType >= 0 ? trackType : 3);

    CTSFakeClock fakeClock;
    CTSPackageClock realClock;
    CTSClock& clock = o.fakeClock ? static_cast<CTSClock&>(fakeClock) : realClock;
    CTSCore core(sink, profile, clock);
    core.SetFixedSeed(o.seed);
    core.ExtractBuiltInTracks();
    if (trackType < 0)
        core.TrackFileName(3) = o.track;
    CTrackSimulatorModel sim(core);
    sim.Open();
    if (core.m_mainPoints.empty()) {
        std::fprintf(stderr, "RaveloTrackSim: no track in %s\n", o.track.c_str());
        return 1;
    }
    // The page's buttons step from 0.25 to 4; the host takes any factor.
    if (o.factor > 0)
        core.m_timeScale = 1'000'000.0 / o.factor;
    std::printf("race seed %llu track %s competitors %d laps %d factor %.2f\n",
                static_cast<unsigned long long>(core.m_seed), o.track.c_str(), core.m_competitorCount, core.m_lapCount,
                sim.SpeedFactor());
    core.StartRace();
    if (o.fakeClock) {
        const uint64_t limit = o.seconds > 0 ? static_cast<uint64_t>(o.seconds * 1e6) : 24ull * 3600 * 1'000'000;
        sim.RunOnFakeClock(fakeClock, limit, [&] {
            if (idle)
                idle();
            return RaceOver(core);
        });
    } else {
        RunOnRealClock(sim, core, o.seconds, waitUntil);
    }
    // Records still waiting go out once their time has come, as the page's timer would send them.
    if (o.fakeClock && !core.m_delayedPassings.empty()) {
        fakeClock.Advance(1'000'000);
        core.SendDuePassings();
    }
    int position = 0;
    for (const CTCompetitor* c : core.m_standings) {
        const auto* k = static_cast<const CTSCompetitor*>(c);
        std::printf("standing %d %d laps %d time %lld state %d\n", ++position, k->m_number, k->m_laps,
                    static_cast<long long>(k->m_totalTime), k->m_state);
    }
    std::printf("sent %llu manual %llu\n", static_cast<unsigned long long>(core.m_sentCount),
                static_cast<unsigned long long>(sink.m_manualRequests));
    std::fflush(stdout);
    return 0;
}

// --- The console kernel ---------------------------------------------------------------------

// The simulator module: the two manager clients and the sink over them.
// Thread: the main thread (thread flag 1: the host handles its messages there), which is also
// the thread of the core and its timers, so the clients have one owner.
class CTrackSimModule : public CBaseModule {
public:
    CMessage* HandleMessage(CMessage* msg) override
    {
        if (msg->GetSourceModule() == RESULT_MANAGER_MODULE && m_resultManager)
            m_resultManager->OnMessage(*msg);
        else if (msg->GetSourceModule() == DECODER_MANAGER_MODULE && m_decoderManager)
            m_decoderManager->OnMessage(*msg);
        return nullptr;
    }
    void SendToClients(CMessage* msg, bool) override { delete msg; }
    void OnInitialize() override
    {
        m_resultManager = std::make_unique<CRMComm>(this, 1);
        m_decoderManager = std::make_unique<CDMComm>(this);
        m_results = std::make_unique<CTSResultManagerSink>(*m_resultManager);
        m_sink = std::make_unique<CTSDecoderManagerSink>(*m_results, *m_decoderManager);
    }
    void OnModuleChanged(uint16_t moduleId, uint32_t kernelId, int64_t computerId, uint32_t active) override
    {
        if (moduleId == RESULT_MANAGER_MODULE)
            m_resultManagerUp = active != 0;
        if (m_resultManager)
            m_resultManager->OnModuleChanged(moduleId, kernelId, computerId, active);
        if (m_decoderManager)
            m_decoderManager->OnModuleChanged(moduleId, kernelId, computerId, active);
    }
    void OnConnectionOpened(uint8_t, int64_t, uint32_t, uint32_t) override { m_linked = true; }

    CTSPassingSink& Sink() { return *m_sink; }
    CRMComm& ResultManager() { return *m_resultManager; }

    bool m_linked = false;
    bool m_resultManagerUp = false;

private:
    std::unique_ptr<CRMComm> m_resultManager;
    std::unique_ptr<CDMComm> m_decoderManager;
    std::unique_ptr<CTSResultManagerSink> m_results;
    std::unique_ptr<CTSDecoderManagerSink> m_sink;
};

CTrackSimModule* g_module = nullptr;  // made by its container, on the main thread

CBaseModule* MakeModule()
{
    g_module = new CTrackSimModule();
    return g_module;
}

// The host side of the kernel on the main thread: its notifications, and the messages of the
// simulator module, which runs here (thread flag 1) with the core and the clients it drives.
class CHost : public CKernelObserver {
public:
    // Kernel thread and module containers' delivering threads.
    void Wake() override
    {
        std::lock_guard<std::mutex> lock(m_wakeLock);
        ++m_wakes;
        m_woken.notify_all();
    }
    void OnModuleMessages(uint16_t moduleId) override
    {
        if (m_kernel != nullptr)
            if (CModuleContainer* container = m_kernel->FindModule(moduleId))
                container->ProcessMessages(false);
    }
    void OnModuleInitialized(uint16_t) override { m_initialized = true; }
    void OnAllModulesStopped() override { m_stopped = true; }
    void OnKernelReady(int64_t) override { m_ready = true; }
    void Drain()
    {
        while (CMessage* n = Pop(false)) {
            Dispatch(n);
            delete n;
        }
    }
    // Handles notifications until done holds or the steady time due (microseconds) has come;
    // true when done.
    bool DrainUntil(const std::function<bool()>& done, int64_t due)
    {
        for (;;) {
            std::unique_lock<std::mutex> lock(m_wakeLock);
            const uint64_t seen = m_wakes;
            lock.unlock();
            Drain();
            if (done())
                return true;
            const int64_t now = platform::SteadyMicroseconds();
            if (now >= due)
                return false;
            lock.lock();
            m_woken.wait_for(lock, std::chrono::microseconds(due - now), [&] { return m_wakes != seen; });
        }
    }
    bool DrainFor(const std::function<bool()>& done, double seconds)
    {
        return DrainUntil(done, platform::SteadyMicroseconds() + static_cast<int64_t>(seconds * 1e6));
    }
    CKernelThread& Kernel() { return *static_cast<CKernelThread*>(m_kernel); }
    void ShutDown()
    {
        if (m_kernel == nullptr)
            return;
        Kernel().RequestShutdown(1);
        DrainFor([this] { return m_stopped; }, 5);
        delete m_kernel;
        m_kernel = nullptr;
    }

    bool m_initialized = false;
    bool m_stopped = false;
    bool m_ready = false;

private:
    std::mutex m_wakeLock;  // guards m_wakes
    std::condition_variable m_woken;
    uint64_t m_wakes = 0;
};

// Counts the updates of a view, so that a reader can wait until it has settled, and notes its end
// (a lost data set deletes the views).
class CUpdateCounter : public CTTViewObserver {
public:
    void OnViewUpdate(int, CTTView&) override { ++m_updates; }
    void OnViewDeleted(CTTView&) override { m_gone = true; }
    uint64_t m_updates = 0;
    bool m_gone = false;
};

// The results view of the run of that name, once filled and a second without change: its column
// keys and its rows in position order, as the cells' texts.
int PrintResults(CHost& host, CRMComm& rm, const std::string& runName, double wait)
{
    // Kept by id: the data may replace its runs while the view fills.
    std::optional<uint32_t> runId;
    for (CBaseRun* r = rm.GetFirstRun(); r != nullptr && !runId; r = rm.GetNextRun())
        if (r->m_name == runName)
            runId = r->m_id;
    if (!runId) {
        std::fprintf(stderr, "RaveloTrackSim: no run %s\n", runName.c_str());
        return 1;
    }
    CParameters parameters;
    parameters.SetUInt("UniqueID", *runId);
    CTTView* view = rm.GetView("lgView_Results", false, parameters, 0);
    CUpdateCounter counter;
    counter.AttachView(view);
    view->SetSortColumn("lgHeader_Pos", true);
    if (!host.DrainFor([&] { return counter.m_gone || (!view->IsWaiting() && view->GetColumnCount() > 0); }, wait) ||
        counter.m_gone) {
        std::fprintf(stderr, "RaveloTrackSim: the results view of %s did not fill\n", runName.c_str());
        return 1;
    }
    for (uint64_t seen = ~0ull; seen != counter.m_updates && !counter.m_gone;) {
        seen = counter.m_updates;
        host.DrainFor([&] { return counter.m_gone; }, 1.0);
    }
    if (counter.m_gone) {
        std::fprintf(stderr, "RaveloTrackSim: the results view of %s went\n", runName.c_str());
        return 1;
    }
    view->Sort();
    if (const CBaseRun* now = rm.GetRun(*runId))
        std::printf("run %s flags 0x%08X\n", runName.c_str(), now->GetFlags());
    std::string line = "columns";
    for (int i = 0; i < view->GetColumnCount(); ++i)
        line += "\t" + view->GetColumn(i)->GetKey();
    std::printf("%s\n", line.c_str());
    for (const CTTViewRow* row : view->GetOrderedRows()) {
        line = "row";
        for (int i = 0; i < view->GetColumnCount(); ++i) {
            const CTTViewCell* cell = row->GetCell(i);
            line += std::string("\t") + (cell != nullptr ? cell->GetText() : "");
        }
        std::printf("%s\n", line.c_str());
    }
    std::fflush(stdout);
    return 0;
}

int RunLinked(const SOptions& o)
{
    std::signal(SIGPIPE, SIG_IGN);
    CProductPackage package;
    if (!package.InitNetwork()) {
        std::fprintf(stderr, "RaveloTrackSim: no network\n");
        return 1;
    }
    package.SetProgramType(CPackage::kProgramConsole);
    // The passings carry the time base this computer shares, as a decoder's passings do (the host
    // has no language texts for the product's own start-up).
    if (!package.CPackage::Init()) {
        std::fprintf(stderr, "RaveloTrackSim: no shared time base\n");
        return 1;
    }
    g_pPackage = &package;
    int result = 1;
    {
        CHost host;
        host.StartKernel();
        if (host.DrainFor([&] { return host.m_ready; }, 10)) {
            ModuleDescriptor d;
            d.moduleId = kSimulatorModule;
            std::snprintf(d.name, sizeof d.name, "TrackSim");
            d.threadFlag = 1;
            d.factory = &MakeModule;
            host.Kernel().AddModule(d);
            host.Kernel().StartModule(kSimulatorModule, true);
        }
        if (!host.DrainFor([&] { return host.m_initialized && g_module != nullptr; }, 10)) {
            std::fprintf(stderr, "RaveloTrackSim: the kernel did not start\n");
        } else {
            CTrackSimModule& module = *g_module;
            host.Kernel().OpenConnection(o.serverAddress, o.serverPort);
            if (!host.DrainFor([&] { return module.m_linked; }, o.wait)) {
                std::fprintf(stderr, "RaveloTrackSim: no link to the server at port %u\n", o.serverPort);
            } else {
                std::printf("linked\n");
                // The server's modules are told one by one: wait for the result manager itself.
                host.DrainFor([&] { return module.m_resultManagerUp; }, o.wait);
                // The data set tells the active run; a run made active later takes passings from then on.
                if (module.m_resultManagerUp)
                    host.DrainFor([&] { return module.ResultManager().GetDataComm().IsLoaded() != 0; }, o.wait);
                CRMComm& rm = module.ResultManager();
                std::printf("result manager %s\n",
                            rm.IsSubscribed() ? rm.GetRMData().GetData()->GetServerHostName().c_str() : "none");
                const CBaseRun* run = rm.GetActiveRun();
                char runText[16] = "none";
                if (run != nullptr)
                    std::snprintf(runText, sizeof runText, "0x%08X", run->m_id);
                std::printf("active run %s\n", runText);
                std::fflush(stdout);
                if (!o.resultsOf.empty())
                    result = PrintResults(host, rm, o.resultsOf, o.wait);
                else
                    result = Race(
                        o, &module.Sink(), [&host] { host.Drain(); },
                        [&host](int64_t due) { host.DrainUntil([] { return false; }, due); });
                // What the race committed last leaves before the link goes.
                host.DrainFor([] { return false; }, 0.2);
            }
        }
        host.ShutDown();
        g_module = nullptr;
    }
    g_pPackage = nullptr;
    return result;
}

}  // namespace
}  // namespace ravelo

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(ravelo::kUsage, stdout);
            return 0;
        }
    // A line per passing as it happens, also into a file or a pipe that another program follows.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    ravelo::SOptions options;
    if (!ravelo::ParseOptions(argc, argv, options)) {
        std::fputs(ravelo::kUsage, stderr);
        return 2;
    }
    if (options.serverPort != 0)
        return ravelo::RunLinked(options);
    return ravelo::Race(options, nullptr, {}, ravelo::SleepUntil);
}
