// A result row taking its competitor's passings on a track of 3 timelines (a lap counter and
// two splits) and 6 sections (the lap, three sectors, two halves), as the result table hands
// them over:
// - the time per passing of CResultRow::AddPassing, beside the baseline of the same lap, race
//   and section arithmetic done directly on plain arrays;
// - the heap bytes per lap row, beside the baseline of the 94-byte lap-view record in a vector.
// A plain program: "ResultRowBench [--rounds N]" prints one line per figure.

#include <malloc.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "ResultBenchSupport.h"
#include "SyntheticDataSet.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BasePassing.h"
#include "framework/data/BaseRun.h"
#include "framework/data/BaseTrack.h"
#include "framework/data/Data.h"
#include "framework/data/DataMessages.h"
#include "framework/data/Track.h"
#include "framework/data/TrackDefinition.h"
#include "framework/kernel/ModuleContainer.h"
#include "server/results/LapRow.h"
#include "server/results/ResultManager.h"
#include "server/results/ResultRow.h"
#include "server/results/ResultTable.h"
#include "tests/support/KernelTestHost.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace ravelo;
using namespace ravelo::test;
using namespace ravelo::bench;

// Measures what one competitor's result row costs in time per passing and in heap per lap row,
// each against a bare imitation. CBenchWorld hands messages straight to a result manager until it
// holds a race with its track, then lends out the table, timelines, competitor and data that a
// CResultRow is built on, so it has to outlive the rows. MakePassings produces one fixed sequence
// that main feeds to both AddPassing and BarePassing. Every round starts with fresh rows.
constexpr int64_t kStart = 10 * 3600 * kSecond;
constexpr uint32_t kGreen = 1u << 16;
constexpr int kLaps = 2000;
constexpr std::array<uint32_t, 3> kTimelines = {kTimelineStartFinish, kTimelineIntermediate1, kTimelineIntermediate2};

class CBenchWorld {
public:
    CBenchWorld() : m_shared("bench-rows"), m_manager(m_shared.Path())
    {
        m_manager.SetContainer(&m_container);
        m_manager.SetModuleId(CResultManager::kModuleId);
        // Takes ownership of each outgoing message, frees it and reports success. It is set before
        // OnInitialize so that anything sent from there on ends here.
        m_manager.KernelSendMessage = [](CMessage* m) {
            delete m;
            return true;
        };
        m_manager.OnInitialize();
        m_manager.OnModuleChanged(4, 1, kTestComputer, 1);
        Deliver(DATA_SUBSCRIBE, [](CMessage& m) { m.WriteText("dm-host"); });
        const std::unique_ptr<CMessage> empty = SyntheticFullDataSet(0, 0, 0, kTestComputer);
        empty->Rewind();
        delete m_manager.HandleMessage(empty.get());
        CBaseRun run;
        run.m_id = kRaceRun;
        run.m_eventId = kRaceEvent;
        SendRaceTrack(kRaceTrack, kRaceEvent, run, [this](uint16_t type, auto fill) { Deliver(type, fill); });
        Deliver(SETTING_ADD, [](CMessage& m) { m.WriteText(kTransponderUsageModeKey).WriteText("0"); });
        m_table = dynamic_cast<CResultTable*>(m_manager.GetData()->GetRun(kRaceRun));
        m_competitor.m_id = 7;
        m_competitor.m_transponders = {1001};
    }

    // Builds the message on the stack, lets fill write its body, then rewinds it so that the
    // handler reads from the start. HandleMessage leaves the message with the caller but hands
    // over its return value, hence the delete.
    template <class TFill>
    void Deliver(uint16_t type, TFill fill)
    {
        CMessage m(type, CResultManager::kModuleId, 0, 0);
        m.SetSource(4, 1, kTestComputer);
        fill(m);
        m.Rewind();
        delete m_manager.HandleMessage(&m);
    }

    CResultTable* Table() const { return m_table; }
    CTimeline* Timeline(uint32_t id) const
    {
        return dynamic_cast<CTimeline*>(m_table->GetRunTrack()->FindTimeline(id));
    }
    CBaseCompetitor& Competitor() { return m_competitor; }
    CData& Data() { return *m_manager.GetData(); }

private:
    // Declared first so that the environment exists before the folder and the manager; m_shared in
    // turn must precede m_manager, whose constructor takes its path.
    TestEnvironment m_environment{CPackage::kProgramServer};
    TempFolder m_shared;
    CResultManager m_manager;
    CModuleContainer m_container{CResultManager::kModuleId, 77, kTestComputer, nullptr, nullptr};
    CResultTable* m_table = nullptr;
    CBaseCompetitor m_competitor;
};

// The passings of kLaps laps of 90 s (30 s a split), with a little spread.
std::vector<std::unique_ptr<CBasePassing>> MakePassings()
{
    // Laps 0 to 2000 give three passings each, except that the last stops after the start line:
    // 2000 × 3 + 1 = 6001. That closing crossing completes lap 2000.
    std::vector<std::unique_ptr<CBasePassing>> passings;
    int64_t t = kStart;
    uint32_t id = 1;
    for (int lap = 0; lap <= kLaps; ++lap) {
        for (size_t i = 0; i < kTimelines.size(); ++i) {
            auto p = std::make_unique<CBasePassing>(id++);
            p->m_timelineId = kTimelines[i];
            p->SetTime(t);
            p->m_transponder = 1001;
            p->m_driver = 0;
            passings.push_back(std::move(p));
            // id has already been raised, so the first gap is 30 s plus 2 × 1000 µs, or 2 ms; the
            // spread cycles through 0 to 6 ms.
            t += 30 * kSecond + (id % 7) * 1000;
            if (lap == kLaps)
                break;
        }
    }
    return passings;
}

// The baseline: per passing the lap, race and section arithmetic on plain arrays.
struct SBareRow {
    std::array<int64_t, 3> lastAt{};
    // -1 means the line has not been crossed yet, so the first crossing starts a lap without
    // counting one.
    int64_t lastLine = -1;
    int64_t raceTime = 0;
    int64_t best = INT64_MAX;
    int laps = 0;
    double sectionSpeed = 0;
    std::vector<std::array<int64_t, 3>> lapRecords;
};

void BarePassing(SBareRow& row, size_t timeline, int64_t t)
{
    static constexpr int kSectionEnds[3][2] = {{0, 2}, {0, 1}, {1, 2}};  // entries of the sections ending here
    for (int entry : kSectionEnds[timeline]) {
        const int64_t time = t - row.lastAt[static_cast<size_t>(entry)];
        // With time in microseconds, dividing by 3.6e9 gives hours: 30 s is 1/120 h and adds
        // 120,000. The test keeps a zero gap from dividing by zero.
        row.sectionSpeed += time > 0 ? 1000.0 / (static_cast<double>(time) / 3.6e9) : 0.0;
    }
    // Stored only after the sections are measured, because a section may be entered at this same
    // timeline; stored earlier, entry 0 at timeline 0 would yield 0 instead of a full lap.
    row.lastAt[timeline] = t;
    if (timeline != 0)
        return;
    if (row.lastLine >= 0) {
        const int64_t lap = t - row.lastLine;
        row.raceTime += lap;
        row.best = std::min(row.best, lap);
        ++row.laps;
    }
    row.lastLine = t;
    row.lapRecords.push_back({t, row.raceTime, row.laps});
}

// uordblks counts blocks from the arenas and hblkhd those mapped on their own; a large vector can
// land in either, so both are needed.
size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

}  // namespace

int main(int argc, char** argv)
{
    const SArguments arguments(argc, argv);
    CBenchWorld world;
    const std::vector<std::unique_ptr<CBasePassing>> passings = MakePassings();
    // Looked up in advance, keeping the track search and the dynamic_cast out of the timed loop.
    std::vector<CTimeline*> timelines;
    for (const auto& p : passings)
        timelines.push_back(world.Timeline(p->m_timelineId));
    CReport report("Result row: " + std::to_string(passings.size()) + " passings, 3 timelines, 6 sections");
    long sink = 0;
    for (int round = 0; round < arguments.rounds; ++round) {
        // AddPassing.
        CResultRow row(world.Table(), &world.Competitor(), world.Table()->GetMatrix(), nullptr, &world.Data());
        row.SetCompetitor(&world.Competitor());
        row.Reset();
        CObjectVector<BaseSectionResult> newBest;
        int merged = 0;
        const int64_t began = NowNs();
        for (size_t i = 0; i < passings.size(); ++i)
            row.AddPassing(passings[i].get(), timelines[i], kGreen, &merged, &newBest);
        const double perPassing = static_cast<double>(NowNs() - began) / static_cast<double>(passings.size());
        sink += row.GetLaps();
        // Expects 2000 laps and 6 × 2000 + 3 = 12,003 section results. A mismatch is only printed,
        // and the figure is still added.
        if (row.GetLaps() != kLaps || row.GetSectionResultCount() != 6 * kLaps + 3)
            std::fprintf(stderr, "unexpected row: %d laps, %d section results\n", row.GetLaps(),
                         row.GetSectionResultCount());

        SBareRow bare;
        const int64_t bareBegan = NowNs();
        // i % 3 gives the timeline index because MakePassings repeats kTimelines in order from the
        // first passing to the last.
        for (size_t i = 0; i < passings.size(); ++i)
            BarePassing(bare, i % 3, passings[i]->m_timeOfDay);
        const double barePerPassing = static_cast<double>(NowNs() - bareBegan) / static_cast<double>(passings.size());
        sink += bare.laps;
        report.Add("AddPassing", "ns/passing", EBetter::kLower, "plain arithmetic", perPassing, barePerPassing);

        // Heap per lap row: the row's lap rows beside 94-byte records.
        const size_t before = HeapInUse();
        {
            // Built after the first reading, so heap taken by the constructor is spread over the
            // laps too. It must stay alive until withRecords is read, otherwise its freed memory
            // would lower the records' share.
            CResultRow rows(world.Table(), &world.Competitor(), world.Table()->GetMatrix(), nullptr, &world.Data());
            for (int i = 0; i < kLaps; ++i)
                rows.AddLapRow();
            const size_t withRows = HeapInUse();
            std::vector<std::array<uint8_t, CLapRow::kRecordSize>> records;
            for (int i = 0; i < kLaps; ++i)
                records.push_back({});
            const size_t withRecords = HeapInUse();
            report.Add("heap per lap row", "bytes", EBetter::kLower, "94-byte record in a vector",
                       static_cast<double>(withRows - before) / kLaps,
                       static_cast<double>(withRecords - withRows) / kLaps);
        }
    }
    report.Print();
    return sink == 0 ? 1 : 0;
}
