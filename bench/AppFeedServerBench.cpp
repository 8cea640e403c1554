// The app feed's snapshot and broadcast costs on the thread that calls them (the console's
// user-interface thread): the passings and lap times of a run with 5,000 passings and 3,000 laps
// built by PassingPBView and LaptimesPBView, beside the same messages filled and serialised
// straight from plain arrays; and one broadcast (SendToAll) of a 434-byte message to 10 loopback
// clients that read, beside appending the same frame to 10 plain byte vectors.

#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "Libraries/DistributionPage/AppFeed/LaptimesPBView.h"
#include "Libraries/DistributionPage/AppFeed/PassingPBView.h"
#include "Libraries/DistributionPage/RISTCPServer.h"
#include "RaveloViewLapTimes.pb.h"
#include "RaveloViewPassing.pb.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/BasePassing.h"
#include "framework/data/Run.h"
#include "framework/views/RMLapViewRow.h"
#include "tests/support/TestPorts.h"
#include "tests/support/WaitUntil.h"

namespace {

using namespace ravelo;
using namespace ravelo::test;

// Times four benchmarks in two pairs, each baseline doing comparable work without the view
// builders or the server. Both snapshot benchmarks draw on MakePassings and MakeLaps, so they
// serialise the same rows and their "bytes" counters can be compared. The broadcast benchmark
// depends on its order: observer added, server started, clients connected and counted, reader
// running, then the timed loop, with the reader joined before the server stops. Building the input
// and connecting the clients stay outside the timed loops.
constexpr size_t kPassings = 5000;
constexpr size_t kLaps = 3000;
constexpr int kClients = 10;

std::vector<CBasePassing> MakePassings()
{
    std::vector<CBasePassing> passings(kPassings);
    for (size_t i = 0; i < kPassings; ++i) {
        CBasePassing& p = passings[i];
        p.m_id = static_cast<uint32_t>(i);
        p.m_timeOfDay = 36000000000 + static_cast<int64_t>(i) * 731000;
        // Every third passing gets the first timeline: 1,667 of the 5,000, the other 3,333 the
        // second.
        p.m_timelineId = i % 3 == 0 ? 0x0101 : 0x0A01;
        // The same i % 40 picks the competitor below, so a transponder belongs to one competitor:
        // passing 45 has transponder 1006 and competitor 5.
        p.m_transponder = 1001 + static_cast<uint32_t>(i % 40);
        p.m_hits = 80;
        p.m_strength = 120;
        p.m_noise = 20;
        p.m_competitorId = static_cast<uint32_t>(i % 40);
    }
    return passings;
}

std::vector<CRMLapViewRow> MakeLaps()
{
    // Static because the returned rows keep a pointer to it; a local would leave them dangling.
    // All rows share this one competitor.
    static const CBaseCompetitor competitor;
    std::vector<CRMLapViewRow> rows(kLaps);
    for (size_t i = 0; i < kLaps; ++i) {
        CRMLapViewRow& r = rows[i];
        r.m_key = static_cast<uint32_t>(i);
        r.m_competitorId = static_cast<uint32_t>(i % 40);
        r.m_competitor = &competitor;
        r.m_transponder = 1001 + static_cast<uint32_t>(i % 40);
        // The baseline sends this field as the row's timeline id.
        r.m_spare = 0x0101;
        // Rows come in groups of 40, one per competitor: rows 0 to 39 are lap 0, and row 2999 is
        // lap 74.
        r.m_lapCount = static_cast<uint16_t>(i / 40);
        // The remainder by 97 shares no factor with the 40 competitors, so the 75 laps of one
        // competitor all have different times.
        r.m_lapTime = 61000000 + static_cast<int64_t>(i % 97) * 1000;
        r.m_passingTime = 36000000000 + static_cast<int64_t>(i) * 1500000;
        r.m_elapsedTime = static_cast<int64_t>(i) * 1500000;
    }
    return rows;
}

// The feed's snapshot of the run's passings and laps.
void BM_RunSnapshot(benchmark::State& state)
{
    const std::vector<CBasePassing> passings = MakePassings();
    std::vector<CRMLapViewRow> laps = MakeLaps();
    // The lists point into the two vectors above, which must neither grow nor go away while the
    // lists are in use.
    std::vector<const CBasePassing*> passingList;
    for (const CBasePassing& p : passings)
        passingList.push_back(&p);
    std::vector<CRMLapViewRow*> lapList;
    for (CRMLapViewRow& r : laps)
        lapList.push_back(&r);
    CRun* noRun = nullptr;
    size_t bytes = 0;
    // The lap builder sends nothing without a run: a stand-in run of the data model.
    CRun run(nullptr, nullptr);
    // The same run id as the baseline sets, so that the two lap messages agree in it.
    run.m_id = 0x40000001;
    for (auto _ : state) {
        std::vector<uint8_t> a = PassingPBView(nullptr).BuildPassing(passingList, noRun);
        std::vector<uint8_t> b = LaptimesPBView().BuildLapTime(&run, lapList);
        // Overwritten on each pass, so the counter shows the size of one snapshot and not a sum
        // over the iterations.
        bytes = a.size() + b.size();
        benchmark::DoNotOptimize(a.data());
        benchmark::DoNotOptimize(b.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

// The same two messages filled straight from the arrays.
void BM_RunSnapshotBaseline(benchmark::State& state)
{
    const std::vector<CBasePassing> passings = MakePassings();
    const std::vector<CRMLapViewRow> laps = MakeLaps();
    size_t bytes = 0;
    for (auto _ : state) {
        // Made anew in each iteration, so allocating and freeing the messages counts in the time,
        // as it does for the builders' vectors.
        RaveloViews::View first;
        auto* pv = first.mutable_passing_view();
        for (const CBasePassing& p : passings) {
            auto* out = pv->add_passings();
            out->set_passing_id(p.m_id);
            out->set_passing_quality(RaveloBaseEnums::PQ_HIGH);
            out->set_time_of_day(p.m_timeOfDay);
            out->set_timeline_id(p.m_timelineId);
            out->set_transponder_number(p.m_transponder);
            out->set_hits(p.m_hits);
            out->set_strength(p.m_strength);
            out->set_noise(p.m_noise);
            out->set_competitor_id(p.m_competitorId);
        }
        RaveloViews::View second;
        auto* lv = second.mutable_lap_times_view();
        lv->set_run_id(0x40000001);
        for (const CRMLapViewRow& r : laps) {
            auto* out = lv->add_lap_times_view_row();
            out->set_unique_id(r.m_key);
            out->set_competitor_id(r.m_competitorId);
            out->set_transponder(r.m_transponder);
            out->set_timeline_id(r.m_spare);
            out->set_lap(r.m_lapCount);
            out->set_laptime(static_cast<uint64_t>(r.m_lapTime));
            out->set_time_of_day(static_cast<uint64_t>(r.m_passingTime));
            out->set_elapsed_time(static_cast<uint64_t>(r.m_elapsedTime));
            out->set_photocell_time_of_day(static_cast<uint64_t>(r.m_photocellTime));
            out->set_driver_id(r.m_driverIndex);
        }
        std::string a = first.SerializeAsString();
        std::string b = second.SerializeAsString();
        bytes = a.size() + b.size();
        benchmark::DoNotOptimize(a.data());
        benchmark::DoNotOptimize(b.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

class Taking : public CRISObserver {
public:
    void OnNewClient(CRISSocket* client) override
    {
        client->SetAcceptData(true);
        client->SetReady(true);
        // Counted last: once BM_Broadcast reads 10 here, each of those clients has already had
        // both flags set. The counter is atomic because that function polls it while connections
        // are being taken.
        ++accepted;
    }
    std::atomic<int> accepted{0};
};

// One broadcast of a live change to 10 clients that read on a thread of their own.
void BM_Broadcast(benchmark::State& state)
{
    // Declared before the server, so it is destroyed after it and the server's observer pointer
    // stays valid.
    Taking taking;
    CRISTCPServer server(nullptr, "RIS", 10);
    server.AddObserver(&taking);
    server.SetAccepting(true);
    server.Start(0);
    // Started with port 0, so the port to connect to is known only once the server reports one.
    WaitUntil([&] { return server.GetListeningPort() != 0; });
    std::vector<ScopedFd> clients;
    for (int i = 0; i < kClients; ++i)
        clients.emplace_back(ConnectLoopback(server.GetListeningPort()));
    // Without this wait the first broadcasts could go to fewer than 10 clients.
    WaitUntil([&] { return taking.accepted.load() == kClients; });
    std::atomic<bool> reading{true};
    std::thread reader([&] {
        std::vector<pollfd> fds;
        for (const ScopedFd& c : clients)
            fds.push_back({c.Get(), POLLIN, 0});
        char buffer[65536];
        while (reading.load()) {
            // The 50 ms limit lets the thread look at the reading flag again even when no data
            // comes.
            if (::poll(fds.data(), fds.size(), 50) <= 0)
                continue;
            for (const pollfd& p : fds)
                if ((p.revents & POLLIN) != 0)
                    ::recv(p.fd, buffer, sizeof buffer, 0);
        }
    });
    const std::vector<uint8_t> message(434, 0x5A);
    for (auto _ : state)
        server.SendToAll(message);
    // Cleared before the join, which would otherwise never return. The thread uses this function's
    // locals by reference, so it must end before they do.
    reading.store(false);
    reader.join();
    server.Stop();
}

void BM_BroadcastBaseline(benchmark::State& state)
{
    std::vector<std::vector<uint8_t>> queues(kClients);
    const std::vector<uint8_t> message(434, 0x5A);
    for (auto _ : state) {
        for (std::vector<uint8_t>& q : queues) {
            const auto n = static_cast<uint32_t>(message.size());
            // The length goes first as four bytes, lowest first: 434 becomes B2 01 00 00, making a
            // frame of 438 bytes.
            for (int shift = 0; shift < 32; shift += 8)
                q.push_back(static_cast<uint8_t>(n >> shift));
            q.insert(q.end(), message.begin(), message.end());
            // Bounds the memory: the 2,395th frame takes a queue past 1 MiB and empties it.
            // clear() keeps the capacity, so later rounds append without reallocating.
            if (q.size() > (1u << 20))
                q.clear();
        }
        benchmark::DoNotOptimize(queues.data());
    }
}

BENCHMARK(BM_RunSnapshot)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunSnapshotBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Broadcast)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BroadcastBaseline)->Unit(benchmark::kMicrosecond);

}  // namespace

// Defines main, so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
