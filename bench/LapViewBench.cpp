// Lap views of the result-manager client: reading a full list of 50,000 rows
// (0x8000), 10,000 new rows in time order and 1,000 out of order (0x8001).
// Each beside a baseline doing the same work by the simplest direct means:
// plain structs read field by field into a std::map, a vector of the timed
// ones and std::sort; new rows inserted at their lower bound in a vector kept
// in time order, the rows behind them copied out as the changed ones.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "framework/kernel/BaseModule.h"
#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/IdentifierTexts.h"
#include "framework/kernel/Message.h"
#include "framework/views/RMComm.h"
#include "framework/views/RMMessages.h"

namespace {

using namespace ravelo;

// WriteBody's callers put this number in front of every message, and each CRMLapView here is
// created with it, so the messages and the view they go to name the same run.
constexpr uint32_t kRun = 0x40000005;
constexpr int64_t kNoTime = SRMLapRowFields::kNoTime;
constexpr uint32_t kAllRows = 50000;
constexpr uint32_t kInOrder = 10000;
constexpr uint32_t kOutOfOrder = 1000;

class SilentModule : public CBaseModule {
public:
    SilentModule()
    {
        // Takes ownership of whatever the module sends and reports success, so nothing is routed
        // and each message is freed at once.
        KernelSendMessage = [](CMessage* m) {
            delete m;
            return true;
        };
    }
    CMessage* HandleMessage(CMessage*) override { return nullptr; }
    void SendToClients(CMessage* msg, bool) override { delete msg; }
};

// A client whose lap view of kRun is made directly: the benchmark has no
// data set, so rows stay unlinked and get their transponder text.
struct SClient {
    SClient() { SetDebugPrintQuiet(true); }
    // Must stay declared before comm: members are initialised in declaration order, and comm is
    // handed the module's address.
    SilentModule module;
    CRMComm comm{&module, 1};
};

// Writes one row without its key, which the callers write first. The order and the spelled-out
// integer types must match ReadPlain field for field, 90 bytes in all; one value of another width
// would shift everything read after it, in this row and in the rows behind it.
void WriteBody(CTTBuffer& m, uint32_t transponder, int64_t time)
{
    m.Write(uint32_t{0xFFFFFFFF}).Write(transponder).Write(uint8_t{255}).Write(uint32_t{0}).Write(uint32_t{255});
    m.Write(uint32_t{0}).Write(uint16_t{1}).Write(uint16_t{0});
    m.Write(int64_t{60000000}).Write(time).Write(kNoTime).Write(kNoTime).Write(kNoTime);
    m.Write(kNoTime).Write(kNoTime).Write(uint32_t{0}).Write(uint16_t{7}).Write(uint16_t{80}).Write(uint8_t{9});
}

// Time of row i of the full list: shuffled, every 20th untimed.
std::vector<int64_t> ListTimes()
{
    std::vector<int64_t> times(kAllRows);
    // Before the shuffle row 0 is untimed, row 1 has 1000 and row 49,999 has 49,999,000. That
    // leaves 2,500 untimed rows and 47,500 with distinct times.
    for (uint32_t i = 0; i < kAllRows; ++i)
        times[i] = i % 20 == 0 ? kNoTime : int64_t{i} * 1000;
    // The fixed seed gives the view and the baseline the same order, so both sort the same input.
    std::shuffle(times.begin(), times.end(), std::mt19937(7));
    return times;
}

std::unique_ptr<CMessage> AllRowsMessage()
{
    auto m = std::make_unique<CMessage>(RM_LAPVIEW_ALL_ROWS, 0, 0, 0);
    // The header is the run and the row count; after it come key and body for each row. The
    // baseline trusts this count for its loop, so it must equal the number of rows written below.
    m->Write(kRun).Write(kAllRows);
    const std::vector<int64_t> times = ListTimes();
    for (uint32_t i = 0; i < kAllRows; ++i) {
        m->Write(i);
        WriteBody(*m, 1000 + i, times[i]);
    }
    return m;
}

// Builds one message per time, with a key but no row count. Keys run on from firstKey, so a second
// batch for the same view has to start behind the first: 0 to 9,999, then 10,000 to 10,999.
// Transponders start at 2000 in either batch and do repeat.
std::vector<std::unique_ptr<CMessage>> NewRowMessages(uint32_t firstKey, const std::vector<int64_t>& times)
{
    std::vector<std::unique_ptr<CMessage>> messages;
    for (size_t i = 0; i < times.size(); ++i) {
        auto m = std::make_unique<CMessage>(RM_LAPVIEW_NEW_ROW, 0, 0, 0);
        m->Write(kRun).Write(static_cast<uint32_t>(firstKey + i));
        WriteBody(*m, static_cast<uint32_t>(2000 + i), times[i]);
        messages.push_back(std::move(m));
    }
    return messages;
}

std::vector<int64_t> InOrderTimes()
{
    std::vector<int64_t> times(kInOrder);
    // Strictly rising from 1000 to 10,000,000, so each new row belongs at the end and no earlier
    // row changes place.
    for (uint32_t i = 0; i < kInOrder; ++i)
        times[i] = int64_t{i + 1} * 1000;
    return times;
}

// Each earlier than the latest, somewhere in the last tenth of the list.
std::vector<int64_t> OutOfOrderTimes()
{
    std::mt19937 random(11);
    // From 9,000,000 to 9,999,999, just under the last in-order time of 10,000,000.
    std::uniform_int_distribution<int64_t> pick(int64_t{kInOrder} * 900, int64_t{kInOrder} * 1000 - 1);
    std::vector<int64_t> times(kOutOfOrder);
    // Setting the lowest bit makes the time odd, so it never equals an in-order time, which is a
    // multiple of 1000. The upper bound is odd already, so the result stays in range.
    for (int64_t& t : times)
        t = pick(random) | 1;
    return times;
}

void Deliver(CRMLapView& view, CMessage& message)
{
    // The same messages are delivered again in every iteration, so reading has to restart at the
    // front. The run is then taken off here, and OnMessage gets the message positioned behind it.
    message.Rewind();
    uint32_t run = 0;
    message.Read(run);
    view.OnMessage(message.GetType(), message);
}

// --- The baseline: plain structs, read as directly as possible ----------------

struct SPlainRow {
    uint32_t key, competitor, transponder, backup, spare, flags, marker;
    uint8_t driver, noise;
    uint16_t laps, lead, hits, strength;
    int64_t lapTime, time, backupTime, elapsed, photocell, a, b;
    std::string text;
};

// Reads what WriteBody wrote, in the same order; the caller has already read the key. The mask
// keeps the low 29 bits, which leaves the transponders used here (at most 50,999) unchanged.
void ReadPlain(CTTBuffer& m, SPlainRow& r)
{
    m.Read(r.competitor).Read(r.transponder).Read(r.driver).Read(r.backup).Read(r.spare).Read(r.flags);
    m.Read(r.laps).Read(r.lead).Read(r.lapTime).Read(r.time).Read(r.backupTime).Read(r.elapsed);
    m.Read(r.photocell).Read(r.a).Read(r.b).Read(r.marker).Read(r.hits).Read(r.strength).Read(r.noise);
    char text[32];
    r.text = FormatTransponderNumber(text, sizeof text, r.transponder & 0x1FFFFFFF);
}

struct SPlainView {
    // Owns the rows. Each is allocated on its own, so the pointers in ordered stay valid while the
    // map grows.
    std::map<uint32_t, std::unique_ptr<SPlainRow>> rows;
    std::vector<SPlainRow*> ordered;
};

// A new row goes in front of every row with the same or a later time; those
// are the rows reported as changed.
void ReadNewPlain(SPlainView& view, CMessage& m, std::vector<SPlainRow*>& later)
{
    m.Rewind();
    uint32_t run = 0;
    auto row = std::make_unique<SPlainRow>();
    m.Read(run).Read(row->key);
    ReadPlain(m, *row);
    // Taken before the move below, which leaves row empty. Keys within a view must be distinct:
    // only then does the map surely keep the row that raw points to.
    SPlainRow* raw = row.get();
    view.rows.emplace(raw->key, std::move(row));
    // With the 10,000 in-order rows present, a time of 9,500,501 finds 9,501,000 at index 9,500,
    // so 500 rows count as later.
    const auto at = std::lower_bound(view.ordered.begin(), view.ordered.end(), raw->time,
                                     [](const SPlainRow* r, int64_t t) { return r->time < t; });
    // Copied before the insert, which invalidates the iterator and would put the new row among the
    // later ones. assign drops what the previous call left.
    later.assign(at, view.ordered.end());
    view.ordered.insert(at, raw);
}

// --- Benchmarks --------------------------------------------------------------------

void BM_LapViewReadAllRows(benchmark::State& state)
{
    SClient client;
    std::unique_ptr<CMessage> message = AllRowsMessage();
    for (auto _ : state) {
        // A fresh view per iteration, so making and destroying it is part of the measured time, as
        // it is in the baseline.
        CRMLapView view(kRun, 0, client.comm.GetRMData());
        Deliver(view, *message);
        benchmark::DoNotOptimize(view.GetOrderedRows().data());
    }
    // The rate multiplies the rows by the iterations and divides by the time: 20 ms per iteration
    // would show as 2,500,000 rows/s.
    state.counters["rows_per_s"] = benchmark::Counter(double{kAllRows}, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_LapViewReadAllRows)->Unit(benchmark::kMillisecond);

void BM_LapViewReadAllRowsBaseline(benchmark::State& state)
{
    std::unique_ptr<CMessage> message = AllRowsMessage();
    for (auto _ : state) {
        SPlainView view;
        message->Rewind();
        uint32_t run = 0;
        uint32_t count = 0;
        message->Read(run).Read(count);
        // Enough for every row, so the vector never reallocates; the untimed rows leave some of it
        // unused.
        view.ordered.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            auto row = std::make_unique<SPlainRow>();
            message->Read(row->key);
            ReadPlain(*message, *row);
            // Untimed rows go into the map only. The pointer has to be stored before the move into
            // the map empties row.
            if (row->time != kNoTime)
                view.ordered.push_back(row.get());
            view.rows.emplace(row->key, std::move(row));
        }
        // Sorting once after reading is enough, and as the times are distinct, the unstable sort
        // still gives one definite order.
        std::sort(view.ordered.begin(), view.ordered.end(),
                  [](const SPlainRow* a, const SPlainRow* b) { return a->time < b->time; });
        benchmark::DoNotOptimize(view.ordered.data());
    }
    state.counters["rows_per_s"] = benchmark::Counter(double{kAllRows}, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_LapViewReadAllRowsBaseline)->Unit(benchmark::kMillisecond);

void BM_LapViewNewRowsInOrder(benchmark::State& state)
{
    SClient client;
    // Built once outside the loop, so that only reading is measured, not writing the messages.
    const auto messages = NewRowMessages(0, InOrderTimes());
    for (auto _ : state) {
        CRMLapView view(kRun, 0, client.comm.GetRMData());
        for (const auto& m : messages)
            Deliver(view, *m);
        benchmark::DoNotOptimize(view.GetOrderedRows().data());
    }
    state.counters["rows_per_s"] = benchmark::Counter(double{kInOrder}, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_LapViewNewRowsInOrder)->Unit(benchmark::kMillisecond);

void BM_LapViewNewRowsInOrderBaseline(benchmark::State& state)
{
    const auto messages = NewRowMessages(0, InOrderTimes());
    for (auto _ : state) {
        SPlainView view;
        // Stays empty throughout this benchmark, as no row arrives ahead of a later one.
        std::vector<SPlainRow*> later;
        for (const auto& m : messages)
            ReadNewPlain(view, *m, later);
        benchmark::DoNotOptimize(view.ordered.data());
    }
    state.counters["rows_per_s"] = benchmark::Counter(double{kInOrder}, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_LapViewNewRowsInOrderBaseline)->Unit(benchmark::kMillisecond);

// 1,000 rows that each go in front of later ones, into a view of 10,000.
void BM_LapViewNewRowsOutOfOrder(benchmark::State& state)
{
    SClient client;
    const auto first = NewRowMessages(0, InOrderTimes());
    // Keys start at kInOrder so that they don't meet those of the first batch.
    const auto late = NewRowMessages(kInOrder, OutOfOrderTimes());
    for (auto _ : state) {
        // Filling the view with the first 10,000 rows is left out of the time; each iteration
        // needs a new one, since the late rows change it.
        state.PauseTiming();
        auto view = std::make_unique<CRMLapView>(kRun, 0, client.comm.GetRMData());
        for (const auto& m : first)
            Deliver(*view, *m);
        state.ResumeTiming();
        for (const auto& m : late)
            Deliver(*view, *m);
        benchmark::DoNotOptimize(view->GetOrderedRows().data());
        state.PauseTiming();
        // The view is on the heap so that it can be destroyed here, while timing is paused.
        view.reset();
        state.ResumeTiming();
    }
    // Counts the late rows only, matching the part that is timed.
    state.counters["rows_per_s"] =
        benchmark::Counter(double{kOutOfOrder}, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_LapViewNewRowsOutOfOrder)->Unit(benchmark::kMillisecond);

void BM_LapViewNewRowsOutOfOrderBaseline(benchmark::State& state)
{
    const auto first = NewRowMessages(0, InOrderTimes());
    const auto late = NewRowMessages(kInOrder, OutOfOrderTimes());
    for (auto _ : state) {
        state.PauseTiming();
        auto view = std::make_unique<SPlainView>();
        // Reused for all late rows, so its storage grows a few times at first and is then mostly
        // just refilled.
        std::vector<SPlainRow*> later;
        for (const auto& m : first)
            ReadNewPlain(*view, *m, later);
        state.ResumeTiming();
        for (const auto& m : late)
            ReadNewPlain(*view, *m, later);
        benchmark::DoNotOptimize(view->ordered.data());
        state.PauseTiming();
        // Frees the rows outside the timed part, as the benchmark of the real view does.
        view.reset();
        state.ResumeTiming();
    }
    state.counters["rows_per_s"] =
        benchmark::Counter(double{kOutOfOrder}, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_LapViewNewRowsOutOfOrderBaseline)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
