// The live result table of a race on the benchmark's thread, fed as module 4 feeds it, on a
// track of 3 timelines and 6 sections:
// - RecalculateAll of a 24-hour race (60 competitors, about 400,000 passings): its time as the
//   server runs it, on the table its last calculation filled (emptying it is its first step);
//   the heap its lap rows and section results hold after it and its peak (the lap list to the
//   clients included), measured from rows without room of their own; beside the baseline of the
//   same passings sorted and counted into plain per-competitor arrays with a 94-byte record per
//   lap;
// - one new passing (113 of module 4) with 50, 200 and 800 competitors and 5 lap-view clients:
//   µs per passing, and the messages and bytes handed to the kernel, beside the baseline of the
//   same step done directly: the competitor's lap in plain arrays, an insertion step in a
//   sorted vector and the 94-byte record copied to each client.
// The package clock is the benchmark's own, at the time of the passings fed: the race runs
// however long the machine has been up. A table that did not race (rows or laps missing) fails
// the program.
// A plain program: "ResultTableBench [--rounds N] [--only recalculate|passing|passing50|passing200|passing800]"
// (passingN: one passing at that many competitors only, for a profile).

#include <malloc.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "ResultBenchSupport.h"
#include "SyntheticDataSet.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseCompetitorContainer.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BasePassing.h"
#include "framework/data/BaseRun.h"
#include "framework/data/BaseTrack.h"
#include "framework/data/Data.h"
#include "framework/data/DataMessages.h"
#include "framework/data/TrackDefinition.h"
#include "framework/kernel/ModuleContainer.h"
#include "framework/views/RMMessages.h"
#include "server/results/LapRow.h"
#include "server/results/ResultManager.h"
#include "server/results/ResultRow.h"
#include "server/results/ResultTable.h"
#include "tests/support/KernelTestHost.h"
#include "tests/support/ManualClock.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace ravelo;
using namespace ravelo::test;
using namespace ravelo::bench;

constexpr int64_t kStart = 1 * 3600 * kSecond;
constexpr int64_t kClientComputer = 0x0000AA0000BB00CCll;
constexpr int kLapViewClients = 5;
constexpr std::array<uint32_t, 3> kTimelines = {kTimelineStartFinish, kTimelineIntermediate1, kTimelineIntermediate2};

size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

struct SPassing {
    int64_t time;
    uint32_t competitor;
    uint8_t timeline;  // index into kTimelines
    uint32_t id;
};

// Competitor c (1-based) laps in lapTime + c × 37 ms, its timelines a third of a lap apart,
// from a common start; the passings of all in time order, ids counting up from firstId.
std::vector<SPassing> RacePassings(int competitors, int64_t lapTime, int64_t until, uint32_t firstId)
{
    std::vector<SPassing> passings;
    for (int c = 1; c <= competitors; ++c) {
        const int64_t lap = lapTime + c * 37000;
        for (int64_t t = kStart + c * 100000, i = 0; t < until; t += lap / 3, ++i)
            passings.push_back({t, static_cast<uint32_t>(c), static_cast<uint8_t>(i % 3), 0});
    }
    std::stable_sort(passings.begin(), passings.end(),
                     [](const SPassing& a, const SPassing& b) { return a.time < b.time; });
    for (SPassing& p : passings)
        p.id = firstId++;
    return passings;
}

// Module 5 with the race: the competitors answered to its requests, what it sends counted.
class CRaceWorld {
public:
    explicit CRaceWorld(int competitors) : m_shared("bench-table"), m_manager(m_shared.Path())
    {
        m_manager.SetContainer(&m_container);
        m_manager.SetModuleId(CResultManager::kModuleId);
        m_manager.KernelSendMessage = [this](CMessage* m) {
            if (m->GetDestModule() == kClient) {
                ++messages;
                bytes += m->GetLength();
            }
            // The largest moments of a recalculation are its messages, alive until sent.
            if (sampleHeap)
                peakHeap = std::max(peakHeap, HeapInUse());
            delete m;
            return true;
        };
        m_manager.KernelSendRequest = [competitors](CMessage* m) -> CMessage* {
            std::unique_ptr<CMessage> request(m);
            request->Rewind();
            uint32_t id = 0;
            request->Read(id);
            auto* reply = new CMessage(request->GetType(), *request);
            reply->Write(id);
            if (request->GetType() != RUN_SUBSCRIBE) {
                reply->Write(uint32_t{0});
                return reply;
            }
            reply->Write(static_cast<uint32_t>(competitors));
            for (int c = 1; c <= competitors; ++c) {
                CBaseCompetitor competitor;
                competitor.m_id = static_cast<uint32_t>(c);
                competitor.m_number = std::to_string(c);
                competitor.m_transponders = {1000u + static_cast<uint32_t>(c)};
                competitor.Serialize(*reply, false);
            }
            reply->Write(uint32_t{0});
            return reply;
        };
        m_manager.OnInitialize();
        m_manager.OnModuleChanged(4, 1, kTestComputer, 1);
        Deliver(DATA_SUBSCRIBE, [](CMessage& m) { m.WriteText("dm-host"); });
        const std::unique_ptr<CMessage> empty = SyntheticFullDataSet(0, 0, 0, kTestComputer);
        empty->Rewind();
        delete m_manager.HandleMessage(empty.get());
        CBaseRun race;
        MakeActiveRace(race, kRaceRun, kRaceEvent);
        SendRaceTrack(kRaceTrack, kRaceEvent, race, [this](uint16_t type, auto fill) { Deliver(type, fill); });
        m_table = dynamic_cast<CResultTable*>(m_manager.GetData()->GetRun(kRaceRun));
    }

    template <class TFill>
    void Deliver(uint16_t type, TFill fill, uint16_t source = 4, uint32_t kernel = 1, int64_t computer = kTestComputer)
    {
        CMessage m(type, CResultManager::kModuleId, 0, 0);
        m.SetSource(source, kernel, computer);
        fill(m);
        m.Rewind();
        delete m_manager.HandleMessage(&m);
    }

    // A passing as module 4 writes it.
    static void WritePassing(CMessage& m, const SPassing& p)
    {
        CBasePassing passing(p.id);
        passing.m_timelineId = kTimelines[p.timeline];
        passing.SetTime(p.time);
        passing.m_transponder = 1000 + p.competitor;
        passing.m_competitorId = p.competitor;
        passing.m_driver = 0;
        passing.Serialize(m, false);
    }

    // The lap-view clients ask for the list; module 4 answers the passing request with the green
    // flag and the passings.
    void Build(const std::vector<SPassing>& passings)
    {
        for (int i = 0; i < kLapViewClients; ++i)
            Deliver(
                RM_LAPVIEW_ALL_ROWS, [](CMessage& m) { m.Write(kRaceRun); }, kClient, 9000 + static_cast<uint32_t>(i),
                kClientComputer);
        Deliver(PASSINGS, [&](CMessage& m) {
            m.Write(kRaceRun).Write(static_cast<uint32_t>(passings.size() + 1));
            CBasePassing green(0);
            green.m_bits = 16;
            green.m_calculatedBits = 1;
            green.m_timelineId = kTimelineStartFinish;
            green.SetTime(kStart);
            green.Serialize(m, false);
            for (const SPassing& p : passings)
                WritePassing(m, p);
        });
    }
    void Add(const SPassing& passing)
    {
        Deliver(PASSINGS_ADDED, [&](CMessage& m) {
            m.Write(kRaceRun).Write(uint32_t{1});
            WritePassing(m, passing);
        });
    }

    CResultTable& Table() { return *m_table; }
    long messages = 0;
    long bytes = 0;
    bool sampleHeap = false;
    size_t peakHeap = 0;

private:
    TestEnvironment m_environment{CPackage::kProgramServer};
    TempFolder m_shared;
    CResultManager m_manager;
    CModuleContainer m_container{CResultManager::kModuleId, 77, kTestComputer, nullptr, nullptr};
    CResultTable* m_table = nullptr;
};

// The baseline's competitor: the last time at each timeline, laps, race time, best lap.
struct SBareRow {
    uint32_t id = 0;
    std::array<int64_t, 3> lastAt{};
    int64_t lastLine = -1;
    int64_t raceTime = 0;
    int64_t best = INT64_MAX;
    int laps = 0;
    double sectionSpeed = 0;
};
using SRecord = std::array<uint8_t, CLapRow::kRecordSize>;

// One passing on plain arrays: sections that end here, the lap and its record on the line.
bool BarePassing(SBareRow& row, size_t timeline, int64_t t, std::vector<SRecord>& records)
{
    static constexpr int kSectionEnds[3][2] = {{0, 2}, {0, 1}, {1, 2}};
    for (int entry : kSectionEnds[timeline]) {
        const int64_t time = t - row.lastAt[static_cast<size_t>(entry)];
        row.sectionSpeed += time > 0 ? 1000.0 / (static_cast<double>(time) / 3.6e9) : 0.0;
    }
    row.lastAt[timeline] = t;
    if (timeline != 0)
        return false;
    if (row.lastLine >= 0) {
        const int64_t lap = t - row.lastLine;
        row.raceTime += lap;
        row.best = std::min(row.best, lap);
        ++row.laps;
    }
    row.lastLine = t;
    SRecord record{};
    std::memcpy(record.data(), &t, sizeof t);
    std::memcpy(record.data() + 8, &row.raceTime, sizeof row.raceTime);
    records.push_back(record);
    return true;
}

bool Ahead(const SBareRow* a, const SBareRow* b)
{
    return a->laps != b->laps ? a->laps > b->laps : a->lastLine < b->lastLine;
}

// The table holds every competitor and the leader the laps of the race.
bool Raced(CResultTable& table, int competitors, int leaderLaps)
{
    if (table.GetRowCount() == competitors && table.GetLeaderLaps() >= leaderLaps)
        return true;
    std::fprintf(stderr, "the table did not race: %d rows, %d leader laps\n", table.GetRowCount(),
                 table.GetLeaderLaps());
    return false;
}

bool BenchRecalculate(CReport& report, int rounds)
{
    constexpr int kCompetitors = 60;
    // About 400,000 passings in 24 hours: 60 competitors, 3 timelines, laps of 39 s and more.
    const std::vector<SPassing> passings = RacePassings(kCompetitors, 39 * kSecond, kStart + 86400 * kSecond, 1);
    std::fprintf(stderr, "24-hour race: %zu passings\n", passings.size());
    ManualClock clock(passings.back().time + kSecond);
    CRaceWorld world(kCompetitors);
    world.Build(passings);
    CResultTable& table = world.Table();
    if (!Raced(table, kCompetitors, 2000))
        return false;
    long sink = 0;
    for (int round = 0; round < rounds; ++round) {
        // The heap: the rows made again, without the room a calculation leaves them.
        table.Clear(true);
        for (int c = 1; c <= kCompetitors; ++c)
            table.CreateRow(table.GetCompetitorContainer()->GetCompetitor(static_cast<uint32_t>(c)));
        const size_t emptied = HeapInUse();
        world.peakHeap = emptied;
        world.sampleHeap = true;
        table.RecalculateAll(true);
        world.sampleHeap = false;
        const size_t held = HeapInUse();
        // The time: again, on the table that calculation filled.
        const int64_t began = NowNs();
        table.RecalculateAll(true);
        const double seconds = static_cast<double>(NowNs() - began) / 1e9;
        const double heap = static_cast<double>(held - emptied) / 1e6;
        const double peak = static_cast<double>(std::max(world.peakHeap, held) - emptied) / 1e6;
        sink += table.GetLeaderLaps();

        // The baseline: the same passings sorted by time and counted into plain arrays.
        const size_t bareBefore = HeapInUse();
        const int64_t bareBegan = NowNs();
        std::vector<SPassing> sorted = passings;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const SPassing& a, const SPassing& b) { return a.time < b.time; });
        std::vector<SBareRow> rows(kCompetitors + 1);
        std::vector<SRecord> records;
        for (const SPassing& p : sorted)
            BarePassing(rows[p.competitor], p.timeline, p.time, records);
        std::vector<const SBareRow*> order;
        for (size_t i = 1; i < rows.size(); ++i)
            order.push_back(&rows[i]);
        std::stable_sort(order.begin(), order.end(), Ahead);
        const double bareSeconds = static_cast<double>(NowNs() - bareBegan) / 1e9;
        const double bareHeap = static_cast<double>(HeapInUse() - bareBefore) / 1e6;
        sink += order.front()->laps;
        report.Add("RecalculateAll, 24 h race", "s", EBetter::kLower, "sort and count on arrays", seconds, bareSeconds);
        report.Add("heap held after it", "MB", EBetter::kLower, "arrays and 94-byte records", heap, bareHeap);
        report.Add("peak heap during it", "MB", EBetter::kLower, "arrays and 94-byte records", peak, bareHeap);
    }
    if (sink == 0)
        std::fprintf(stderr, "nothing counted\n");
    return Raced(table, kCompetitors, 2000);
}

bool BenchPassing(CReport& report, int rounds, int only)
{
    constexpr int kPassings = 3000;
    for (int competitors : {50, 200, 800}) {
        if (only != 0 && competitors != only)
            continue;
        for (int round = 0; round < rounds; ++round) {
            // Ten minutes of laps of 60 s and more loaded, then the next passings one by one.
            const std::vector<SPassing> all = RacePassings(competitors, 60 * kSecond, kStart + 4200 * kSecond, 1);
            const auto split = std::find_if(all.begin(), all.end(),
                                            [](const SPassing& p) { return p.time >= kStart + 600 * kSecond; });
            const std::vector<SPassing> loaded(all.begin(), split);
            const std::vector<SPassing> next(split, split + std::min<std::ptrdiff_t>(kPassings, all.end() - split));
            ManualClock clock(loaded.back().time);
            CRaceWorld world(competitors);
            world.Build(loaded);
            if (!Raced(world.Table(), competitors, 5))
                return false;
            world.messages = 0;
            world.bytes = 0;
            const int64_t began = NowNs();
            for (const SPassing& p : next) {
                clock.Set(p.time);
                world.Add(p);
            }
            const double n = static_cast<double>(next.size());
            const double micros = static_cast<double>(NowNs() - began) / 1000.0 / n;
            const double messages = static_cast<double>(world.messages) / n;
            const double bytes = static_cast<double>(world.bytes) / n;

            // The baseline: the lap on plain arrays, an insertion step, the record to each client.
            std::vector<SBareRow> rows(static_cast<size_t>(competitors) + 1);
            std::vector<SBareRow*> order;
            for (size_t i = 1; i < rows.size(); ++i) {
                rows[i].id = static_cast<uint32_t>(i);
                order.push_back(&rows[i]);
            }
            std::vector<SRecord> records;
            std::vector<std::vector<SRecord>> sent(kLapViewClients);
            for (const SPassing& p : loaded)
                BarePassing(rows[p.competitor], p.timeline, p.time, records);
            std::stable_sort(order.begin(), order.end(), Ahead);
            long bareMessages = 0;
            const int64_t bareBegan = NowNs();
            for (const SPassing& p : next) {
                SBareRow& row = rows[p.competitor];
                if (!BarePassing(row, p.timeline, p.time, records))
                    continue;
                auto at = std::find(order.begin(), order.end(), &row);
                while (at != order.begin() && Ahead(*at, *(at - 1))) {
                    std::iter_swap(at, at - 1);
                    --at;
                }
                for (std::vector<SRecord>& client : sent) {
                    client.push_back(records.back());
                    ++bareMessages;
                }
            }
            const double bareMicros = static_cast<double>(NowNs() - bareBegan) / 1000.0 / n;
            const std::string size = std::to_string(competitors) + " competitors";
            report.Add("one passing, " + size, "us", EBetter::kLower, "arrays and an insertion step", micros,
                       bareMicros);
            report.Add("messages per passing, " + size, "messages", EBetter::kLower, "a record to each client",
                       messages, static_cast<double>(bareMessages) / n);
            report.Add("bytes per passing, " + size, "bytes", EBetter::kLower, "94-byte records to each client", bytes,
                       static_cast<double>(bareMessages) * CLapRow::kRecordSize / n);
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    const SArguments arguments(argc, argv);
    CReport report("Result table of a race: 3 timelines, 6 sections, 5 lap-view clients");
    bool raced = true;
    if (arguments.Runs("recalculate"))
        raced = BenchRecalculate(report, arguments.rounds) && raced;
    if (arguments.Runs("passing"))
        raced = BenchPassing(report, arguments.rounds, 0) && raced;
    for (const int competitors : {50, 200, 800})
        if (arguments.only == "passing" + std::to_string(competitors))
            raced = BenchPassing(report, arguments.rounds, competitors) && raced;
    report.Print();
    return raced ? 0 : 1;
}
