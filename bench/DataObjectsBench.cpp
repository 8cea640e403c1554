// A run of the client data store taking its passings, beside a baseline of
// the same work by the simplest direct means in the same run:
//
// - BM_PassingsAnswer*: the answer to a run's request (message 112) with
//   10,000 passings, read into the run's passing list and told to 5
//   observers, each of which walks the list once. The baseline reads the
//   same bytes into a plain map and calls 5 functions that walk it.
// - BM_NewPassingsPaced*: new passings (message 113, one passing each) at
//   1,000 a second into a run that holds 10,000, with 5 observers that read
//   the passings announced. Reported: the handling time of one message at
//   the median, the 99th percentile and the worst ("p50_us", "p99_us",
//   "max_us"). The store path also feeds the store's own passing list, which
//   takes every run's new passings; the baseline keeps one map.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "SinkModule.h"
#include "framework/data/ClientDataComm.h"
#include "framework/data/DataMessages.h"
#include "framework/kernel/BaseModule.h"
#include "framework/kernel/Message.h"

namespace {

using namespace ravelo;

constexpr int64_t kRemote = 0x0000AA0000BB00CCll;
constexpr uint32_t kRun = 0x40000001;
constexpr uint32_t kLoaded = 10000;
constexpr int kObservers = 5;
constexpr int kPacedMessages = 3000;
constexpr auto kPace = std::chrono::microseconds(1000);

std::unique_ptr<CMessage> FromDataModule(uint16_t type)
{
    auto m = std::make_unique<CMessage>(type, 0x38, 0, 0);
    m->SetSource(4, 1, kRemote);
    return m;
}

void WritePassing(CTTBuffer& m, uint32_t id)
{
    CBasePassing p(id);
    p.m_transponder = 1000 + id % 50;
    p.m_timelineId = 0x0101;
    p.SetTime(36000000000LL + static_cast<int64_t>(id) * 1000);
    p.Serialize(m, false);
}

// Run id, count, then the passings first to first + count - 1.
std::unique_ptr<CMessage> PassingsMessage(uint16_t type, uint32_t first, uint32_t count)
{
    auto m = FromDataModule(type);
    m->Write(kRun).Write(count);
    for (uint32_t i = 0; i < count; ++i)
        WritePassing(*m, first + i);
    m->Rewind();
    return m;
}

std::unique_ptr<CMessage> Copy(const CMessage& source)
{
    auto m = FromDataModule(source.GetType());
    m->WriteRaw(source.GetData(), source.GetLength());
    m->Rewind();
    return m;
}

// A store that follows module 4 and holds one run.
struct SStore {
    SStore()
    {
        comm.GetData()->Open(4, CData::kDataManagerValue, 1);
        comm.GetData()->OnModuleChanged(4, 1, kRemote, 1);
        auto add = FromDataModule(RUN_ADD);
        CModifyRun record;
        record.m_id = kRun;
        record.Serialize(*add, false);
        add->Rewind();
        comm.OnMessage(*add);
        run = dynamic_cast<CRun*>(comm.GetData()->GetRun(kRun));
    }
    SinkModule module;
    CClientDataComm comm{&module, nullptr};
    CRun* run = nullptr;
};

// Walks the run's whole list on a full load, reads the announced passings
// otherwise.
class ReadingObserver : public CPassingsObserver {
public:
    explicit ReadingObserver(CRun& run) : m_run(run) {}
    void Update(int action, CObjectVector<CBasePassing>* passings, int, int) override
    {
        if (action == 0) {
            for (CBasePassing* p = m_run.GetFirstPassing(); p != nullptr; p = m_run.GetNextPassing())
                seen += p->m_transponder != 0;
        } else if (passings != nullptr) {
            for (int i = 0; i < passings->GetCount(); ++i)
                seen += passings->GetAt(static_cast<unsigned>(i))->m_transponder != 0;
        }
    }
    int64_t seen = 0;

private:
    CRun& m_run;
};

struct SObserved : SStore {
    SObserved()
    {
        for (int i = 0; i < kObservers; ++i) {
            observers.push_back(std::make_unique<ReadingObserver>(*run));
            LinkObserver(observers.back().get(), run);
        }
    }
    std::vector<std::unique_ptr<ReadingObserver>> observers;
};

// --- The baseline: a map and plain functions ----------------------------------------

using PlainPassings = std::map<uint32_t, CBasePassing>;

std::vector<std::function<void(const PlainPassings&, const std::vector<const CBasePassing*>*)>> PlainObservers(
    int64_t& seen)
{
    std::vector<std::function<void(const PlainPassings&, const std::vector<const CBasePassing*>*)>> out;
    for (int i = 0; i < kObservers; ++i) {
        out.emplace_back([&seen](const PlainPassings& all, const std::vector<const CBasePassing*>* added) {
            if (added == nullptr) {
                for (const auto& [id, p] : all)
                    seen += p.m_transponder != 0;
            } else {
                for (const CBasePassing* p : *added)
                    seen += p->m_transponder != 0;
            }
        });
    }
    return out;
}

// Reads a passing message after the run id into the map; the passings read.
std::vector<const CBasePassing*> ReadPlain(CMessage& m, PlainPassings& into)
{
    uint32_t run = 0;
    uint32_t count = 0;
    m.Read(run).Read(count);
    std::vector<const CBasePassing*> read;
    for (uint32_t i = 0; i < count && !m.IsReadFailed(); ++i) {
        uint32_t id = 0;
        m.Read(id);
        CBasePassing p(id);
        p.Serialize(m, true);
        p.UpdateTimeOfDay(false);
        auto [it, added] = into.insert_or_assign(id, p);
        read.push_back(&it->second);
    }
    return read;
}

// --- One full load ---------------------------------------------------------------------

void BM_PassingsAnswerIntoRun(benchmark::State& state)
{
    SObserved store;
    const std::unique_ptr<CMessage> answer = PassingsMessage(PASSINGS, 1, kLoaded);
    for (auto _ : state) {
        state.PauseTiming();
        store.run->ReleasePassings();
        store.run->RequestPassings();
        auto message = Copy(*answer);
        state.ResumeTiming();
        store.comm.OnMessage(*message);
    }
    if (store.run->GetPassingCount() != static_cast<int>(kLoaded) || store.observers[0]->seen == 0)
        state.SkipWithError("not loaded");
    state.counters["passings"] = kLoaded;
}
BENCHMARK(BM_PassingsAnswerIntoRun)->Unit(benchmark::kMillisecond);

void BM_PassingsAnswerPlain(benchmark::State& state)
{
    const std::unique_ptr<CMessage> answer = PassingsMessage(PASSINGS, 1, kLoaded);
    int64_t seen = 0;
    const auto observers = PlainObservers(seen);
    PlainPassings passings;
    for (auto _ : state) {
        state.PauseTiming();
        passings.clear();
        auto message = Copy(*answer);
        state.ResumeTiming();
        ReadPlain(*message, passings);
        for (const auto& observer : observers)
            observer(passings, nullptr);
    }
    benchmark::DoNotOptimize(seen);
    state.counters["passings"] = kLoaded;
}
BENCHMARK(BM_PassingsAnswerPlain)->Unit(benchmark::kMillisecond);

// --- New passings at 1,000 a second ------------------------------------------------------

// Handles kPacedMessages messages of one new passing each, one per kPace, and
// reports the handling times.
template <class Handle>
void Paced(benchmark::State& state, Handle handle)
{
    std::vector<std::unique_ptr<CMessage>> messages;
    for (int i = 0; i < kPacedMessages; ++i)
        messages.push_back(PassingsMessage(PASSINGS_ADDED, kLoaded + 1 + static_cast<uint32_t>(i), 1));
    std::vector<double> micros;
    micros.reserve(messages.size());
    for (auto _ : state) {
        auto next = std::chrono::steady_clock::now();
        for (auto& message : messages) {
            std::this_thread::sleep_until(next);
            next += kPace;
            const auto start = std::chrono::steady_clock::now();
            handle(*message);
            const auto end = std::chrono::steady_clock::now();
            micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        }
    }
    std::sort(micros.begin(), micros.end());
    state.counters["p50_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
    state.counters["max_us"] = micros.back();
}

void BM_NewPassingsPacedIntoRun(benchmark::State& state)
{
    SObserved store;
    store.run->RequestPassings();
    store.comm.OnMessage(*PassingsMessage(PASSINGS, 1, kLoaded));
    Paced(state, [&](CMessage& m) { store.comm.OnMessage(m); });
    if (store.run->GetPassingCount() != static_cast<int>(kLoaded) + kPacedMessages)
        state.SkipWithError("passings lost");
}
BENCHMARK(BM_NewPassingsPacedIntoRun)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_NewPassingsPacedPlain(benchmark::State& state)
{
    int64_t seen = 0;
    const auto observers = PlainObservers(seen);
    PlainPassings passings;
    ReadPlain(*PassingsMessage(PASSINGS, 1, kLoaded), passings);
    Paced(state, [&](CMessage& m) {
        const std::vector<const CBasePassing*> added = ReadPlain(m, passings);
        for (const auto& observer : observers)
            observer(passings, &added);
    });
    benchmark::DoNotOptimize(seen);
}
BENCHMARK(BM_NewPassingsPacedPlain)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
