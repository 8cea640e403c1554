// The client data store loading a full data set of 100 tracks (each with 4
// timelines, 3 sections and 2 track records), 1,000 events and 5,000 runs
// with 2 ranges each, as the data module sends it. Beside it, the baseline:
// the same bytes read by the entities' own buffer forms into plain maps, with
// no store, loader, callbacks or subjects. Each reports its time, its bytes
// per second and the peak of heap memory it held ("peak_MB").

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>

#include "SinkModule.h"
#include "SyntheticDataSet.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseRange.h"
#include "framework/data/BaseRun.h"
#include "framework/data/BaseSection.h"
#include "framework/data/BaseTimeline.h"
#include "framework/data/BaseTrack.h"
#include "framework/data/BaseTrackRecord.h"
#include "framework/kernel/BaseModule.h"
#include "framework/kernel/Message.h"
#include "tests/data/StoreTestObjects.h"

// --- Heap accounting ----------------------------------------------------------

namespace {
// Bytes held now, counted by usable block size. Both counters are constant-initialised, so they
// are valid even for allocations made by static constructors that run before main.
std::atomic<int64_t> g_heapNow{0};
std::atomic<int64_t> g_heapPeak{0};

// A request for 0 bytes becomes 1, because operator new must return a real pointer and malloc(0)
// may return null. The count uses the usable size, not n, so that Release can subtract the same
// amount without a stored size.
void* Allocate(size_t n)
{
    void* p = std::malloc(n == 0 ? 1 : n);
    if (p == nullptr)
        throw std::bad_alloc();
    // fetch_add returns the value before the addition, so the size is added once more to get the
    // new total.
    const int64_t now =
        g_heapNow.fetch_add(static_cast<int64_t>(malloc_usable_size(p))) + static_cast<int64_t>(malloc_usable_size(p));
    int64_t peak = g_heapPeak.load();
    // A failed exchange reloads peak, and the loop ends once the stored peak is at least now. With
    // now at 120 and a peak of 100 it stores 120; if another thread has stored 150 meanwhile, it
    // stops and leaves 150.
    while (now > peak && !g_heapPeak.compare_exchange_weak(peak, now)) {
    }
    return p;
}

// Null is accepted, as delete requires. The size has to be asked for before free, while the block
// is still valid.
void Release(void* p)
{
    if (p == nullptr)
        return;
    g_heapNow.fetch_sub(static_cast<int64_t>(malloc_usable_size(p)));
    std::free(p);
}
}  // namespace

// These replacements hold for the whole program, so library code that uses plain new is counted
// too. Direct malloc calls and over-aligned new do not pass through here.
void* operator new(size_t n) { return Allocate(n); }
void* operator new[](size_t n) { return Allocate(n); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
// The sized forms ignore the size they are given, since the usable size is what was added.
void operator delete(void* p, size_t) noexcept { Release(p); }
void operator delete[](void* p, size_t) noexcept { Release(p); }

namespace {

using namespace ravelo;
using namespace ravelo::test;

constexpr int kTracks = 100;
constexpr int kEvents = 1000;
constexpr int kRuns = 5000;
constexpr int64_t kRemote = 0x0000AA0000BB00CCll;

// Measures the heap held above the level at the start.
class PeakHeap {
public:
    // Pulls the shared peak down to the present level, so just one measurement can run at a time.
    // With 50 MB held at the start and a peak of 80 MB, Megabytes gives 30.
    PeakHeap() : m_base(g_heapNow.load()) { g_heapPeak.store(m_base); }
    double Megabytes() const { return static_cast<double>(g_heapPeak.load() - m_base) / (1024.0 * 1024.0); }

private:
    int64_t m_base;
};

// Built once, on the first call, and kept until the program ends. The benchmarks fetch it before
// they create a PeakHeap, so it is part of the base level and not of the peak.
const CMessage& FullDataSet()
{
    static const std::unique_ptr<CMessage> message = SyntheticFullDataSet(kTracks, kEvents, kRuns, kRemote);
    return *message;
}

// A copy to read from, so that every pass starts at the first byte.
std::unique_ptr<CMessage> Copy(const CMessage& source)
{
    auto m = std::make_unique<CMessage>(source.GetType(), 0x38, 0, 0);
    // Module 4, kernel 1 and kRemote are the values that BM_LoadIntoStore announces through
    // OnModuleChanged, so the message comes from the module the store was told about.
    m->SetSource(4, 1, kRemote);
    m->WriteRaw(source.GetData(), source.GetLength());
    m->Rewind();
    return m;
}

void BM_LoadIntoStore(benchmark::State& state)
{
    const CMessage& dataset = FullDataSet();
    SinkModule module;
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto message = Copy(dataset);
        auto comm = std::make_unique<TestDataComm>(&module, nullptr);
        // The store is opened and told of the data module before the data set arrives. Both steps
        // are outside the timing.
        comm->GetData()->Open(4, CData::kDataManagerValue, 1);
        comm->GetData()->OnModuleChanged(4, 1, kRemote, 1);
        // Created after the message copy and the empty store, so that the peak holds just what the
        // load itself adds.
        PeakHeap heap;
        state.ResumeTiming();
        comm->OnMessage(*message);
        state.PauseTiming();
        // Each pass overwrites the value, so the counter reports the last pass and not a mean.
        peak = heap.Megabytes();
        if (comm->GetData()->GetRunCount() != kRuns)
            state.SkipWithError("not loaded");
        // The store is destroyed while the timer is paused, so freeing 5,000 runs does not count
        // as loading.
        comm.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * dataset.GetLength());
    state.counters["peak_MB"] = peak;
}
BENCHMARK(BM_LoadIntoStore)->Unit(benchmark::kMillisecond);

// The baseline: the same bytes straight into maps of the base entities.
struct SPlainData {
    std::map<uint32_t, std::unique_ptr<CBaseTrack>> tracks;
    std::map<uint32_t, std::unique_ptr<CBaseEvent>> events;
    std::map<uint32_t, std::unique_ptr<CBaseRun>> runs;
    CParameters settings;
};

// The id stands ahead of the object, and the reading form of Serialize does not take it, so it is
// read and set here. Id is deduced from the member pointer, which makes the read as wide as the
// field. A repeated id replaces the earlier object.
template <class T, class Id>
void ReadPlain(CMessage& m, std::map<uint32_t, std::unique_ptr<T>>& into, Id T::*idField)
{
    Id id{};
    m.Read(id);
    auto object = std::make_unique<T>();
    object.get()->*idField = id;
    object->Serialize(m, true);
    into[id] = std::move(object);
}

// Has to follow the byte order of the data set exactly: four counts, tracks with their children,
// events, runs with their ranges, four more counts, settings. One value read too many or too few
// shifts everything after it.
void ReadPlainDataSet(CMessage& m, SPlainData& data)
{
    uint32_t count = 0;
    // Four counts are read with no entries after them, which keeps the position right only while
    // these lists are empty.
    for (int type = 0; type < 4; ++type)
        m.Read(count);
    m.Read(count);
    for (uint32_t t = 0; t < count; ++t) {
        uint32_t id = 0;
        m.Read(id);
        auto track = std::make_unique<CBaseTrack>();
        track->m_id = id;
        track->Serialize(m, true);
        uint32_t children = 0;
        m.Read(children);
        for (uint32_t k = 0; k < children; ++k) {
            uint32_t childId = 0;
            m.Read(childId);
            auto timeline = std::make_unique<CBaseTimeline>();
            timeline->m_id = childId;
            timeline->Serialize(m, true);
            // release hands the timeline over to the track's container; the unique_ptr covers it
            // just until then.
            track->m_timelinesById.SetAt(childId, timeline.release());
        }
        m.Read(children);
        for (uint32_t k = 0; k < children; ++k) {
            // A section id is a single byte, unlike the 32-bit ids around it. Reading four bytes
            // would put every later read three bytes off.
            uint8_t childId = 0;
            m.Read(childId);
            auto section = std::make_unique<CBaseSection>();
            section->m_uniqueId = childId;
            section->Serialize(m, true);
            track->m_sectionsById.SetAt(childId, section.release());
        }
        m.Read(children);
        for (uint32_t k = 0; k < children; ++k) {
            uint32_t childId = 0;
            m.Read(childId);
            auto record = std::make_unique<CBaseTrackRecord>();
            record->m_id = childId;
            record->Serialize(m, true);
            track->m_trackRecordsById.SetAt(childId, record.release());
        }
        data.tracks[id] = std::move(track);
    }
    m.Read(count);
    for (uint32_t e = 0; e < count; ++e)
        ReadPlain(m, data.events, &CBaseEvent::m_id);
    m.Read(count);
    for (uint32_t r = 0; r < count; ++r) {
        // Runs do not go through ReadPlain, because each is followed by its own ranges, which have
        // to be read before the next run starts.
        uint32_t id = 0;
        m.Read(id);
        auto run = std::make_unique<CBaseRun>();
        run->m_id = id;
        run->Serialize(m, true);
        uint32_t ranges = 0;
        m.Read(ranges);
        for (uint32_t k = 0; k < ranges; ++k) {
            // A range has no id ahead of it, so Serialize is called at once.
            auto range = std::make_unique<CBaseRange>();
            range->Serialize(m, true);
            run->AddRange(range.release());
        }
        data.runs[id] = std::move(run);
    }
    // Again four counts of lists that have to be empty; the settings begin right after them.
    for (int list = 0; list < 4; ++list)
        m.Read(count);
    data.settings.ReadPairs(m);
}

// Pauses, copies and measures at the same points as BM_LoadIntoStore, so the two times and peaks
// can be compared.
void BM_BaselinePlainMaps(benchmark::State& state)
{
    const CMessage& dataset = FullDataSet();
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto message = Copy(dataset);
        auto data = std::make_unique<SPlainData>();
        PeakHeap heap;
        state.ResumeTiming();
        ReadPlainDataSet(*message, *data);
        state.PauseTiming();
        peak = heap.Megabytes();
        // The run count alone would not show a read past the end in the lists or settings after
        // the runs, so the message's own failure flag is checked as well.
        if (data->runs.size() != kRuns || message->IsReadFailed())
            state.SkipWithError("not read");
        data.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * dataset.GetLength());
    state.counters["peak_MB"] = peak;
}
BENCHMARK(BM_BaselinePlainMaps)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
