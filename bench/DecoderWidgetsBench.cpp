// The decoder widgets' periodic work, offscreen: the decoder list's 2000 ms cycle over 500
// decoders (re-sort by the timeline column, then a repaint of the visible rows) beside std::sort
// of the same ids by the same keys; SyncItems of a 64-timeline box with 4 decoders on each beside
// std::sort of the same items by their sort keys; the passing list taking 500 batches of 200
// passings (10 s at 50 batches a second, fed back to back) with a paint after each, early and late
// batches apart and the peak memory it adds once at its cap, beside a std::deque taking and
// trimming the same copies. A plain program.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <sys/resource.h>

#include <deque>

#include <QApplication>
#include <QImage>

#include "Libraries/DecoderPage/widgets/DMDecoderListCtrl.h"
#include "Libraries/DecoderPage/widgets/DMPassingListCtrl.h"
#include "Libraries/DecoderPage/widgets/DMTimelineListBox.h"
#include "Libraries/DecoderPage/widgets/DecoderRules.h"
#include "bench/BenchSupport.h"
#include "bench/QtBench.h"
#include "framework/kernel/DebugPrint.h"
#include "framework/views/DMMessages.h"
#include "tests/decoderwidgets/DecoderSpecs.h"
#include "tests/support/BoundModule.h"
#include "tests/support/KernelTestHost.h"

namespace ravelo::test {
namespace {

using bench::CReport;
using bench::EBetter;
using bench::NowNs;

// The least a CDMComm needs as its module. SendToClients receives ownership of the message, so it
// has to delete it even though nothing is sent on.
class Owner : public CBaseModule {
public:
    CMessage* HandleMessage(CMessage*) override { return nullptr; }
    void SendToClients(CMessage* msg, bool) override { delete msg; }
};

constexpr uint32_t kManagerKernel = 4100;
constexpr int64_t kElsewhere = 0x0000AA0000BB00CCll;

// Hands the payload to comm as if the decoder manager had sent it, with the same kernel and
// address that Fill announces. The message is a local, written and then rewound so that comm reads
// from its first byte.
void Deliver(CDMComm& comm, uint16_t type, const std::string& payload)
{
    CMessage m(type, 0x38, 77, kTestComputer);
    m.SetSource(DECODER_MANAGER_MODULE, kManagerKernel, kElsewhere);
    m.WriteRaw(payload.data(), static_cast<uint32_t>(payload.size()));
    m.Rewind();
    comm.OnMessage(m);
}

// decoders decoders on timelines 1 .. timelines, shuffled addresses, every fifth one lost.
void Fill(CDMComm& comm, int decoders, int timelines)
{
    // The manager is announced first, then the registration is answered, and the list comes last,
    // so comm knows the sender before any data arrives.
    comm.OnModuleChanged(DECODER_MANAGER_MODULE, kManagerKernel, kElsewhere, 1);
    std::string reg(4, '\0');
    Deliver(comm, DM_REGISTER, reg);
    std::vector<CDMDecoder> list;
    for (int i = 0; i < decoders; ++i) {
        const uint32_t id = static_cast<uint32_t>(i + 1);
        // With 500 decoders on 64 timelines, i = 0 and i = 64 both land on timeline 1; the first
        // 52 timelines get 8 decoders and the others 7. 100 of the 500 are lost. The
        // multiplication wraps at 32 bits and scatters the addresses, so that they do not follow
        // the order of the ids.
        list.push_back(MakeDecoder({.id = id,
                                    .connected = i % 5 != 0,
                                    .port = 1000 + id,
                                    .timeline = static_cast<uint32_t>(i % timelines + 1),
                                    .name = "Decoder " + std::to_string(id),
                                    .ip = (id * 2654435761u) | 0x0A}));
    }
    Deliver(comm, DM_DECODER_LIST, DecoderListPayload(list, 1));
}

// Ids 1 to n, the same range Fill gives to its decoders. The baselines use GetTimeline's result
// directly, so each decoder's timeline has to be in the track.
std::vector<uint32_t> TimelineIds(int n)
{
    std::vector<uint32_t> ids;
    for (int i = 1; i <= n; ++i)
        ids.push_back(static_cast<uint32_t>(i));
    return ids;
}

// Both sides run 20 cycles and report the mean of one in milliseconds. The list is filled, given
// its track and sized before the clock starts.
void ListRound(CReport& report)
{
    Owner module;
    SentMessages sent;
    sent.Bind(module, 0x38, 77, kTestComputer);
    CDMComm comm(&module);
    Fill(comm, 500, 64);
    auto track = MakeTrack(TimelineIds(64));
    CDMDecoderListCtrl list;
    list.Initialize(&comm, 4, false);
    list.SetTrack(track.get());
    list.resize(900, 600);
    QImage target(900, 600, QImage::Format_RGB32);
    constexpr int kCycles = 20;
    int64_t start = NowNs();
    for (int i = 0; i < kCycles; ++i) {
        // Alternate the direction so every cycle really reorders.
        list.SetSortColumn(31, i % 2 == 0);
        // The timer handler is called directly, so no event loop runs and no 2000 ms pass. render
        // then paints into the image at once, which puts the repaint inside the measured time.
        list.OnTimer(CDMDecoderListCtrl::kTimerId);
        list.render(&target);
    }
    const double ours = (NowNs() - start) / 1e6 / kCycles;

    struct SKey {
        uint32_t id;
        bool connected;
        int order;
        uint32_t ip;
    };
    std::vector<SKey> keys;
    for (int i = 0; i < comm.GetDecoderCount(); ++i) {
        const CDMDecoder* d = comm.GetDecoderAt(i);
        // The keys are copied out before the timing, so the baseline pays for neither the decoder
        // nor the timeline lookup.
        keys.push_back({d->m_id, d->m_connected != 0, track->GetTimeline(d->m_timelineId)->m_order, d->m_ipAddress});
    }
    start = NowNs();
    for (int i = 0; i < kCycles; ++i) {
        const bool ascending = i % 2 == 0;
        // Rebuilt in each cycle, so that each sort starts from the order of the keys and not from
        // the result of the last one.
        std::vector<uint32_t> ids;
        for (const SKey& k : keys)
            ids.push_back(k.id);
        std::sort(ids.begin(), ids.end(), [&](uint32_t a, uint32_t b) {
            // Finds the key by id: id 1 is at keys[0]. This relies on comm giving the decoders in
            // the order of their ids, 1 to 500 without gaps, as Fill made them.
            const SKey& x = keys[a - 1];
            const SKey& y = keys[b - 1];
            if (x.connected != y.connected)
                return ascending ? x.connected : y.connected;
            if (x.order != y.order)
                return ascending ? x.order < y.order : x.order > y.order;
            return ascending ? x.ip < y.ip : x.ip > y.ip;
        });
    }
    const double bare = (NowNs() - start) / 1e6 / kCycles;
    report.Add("decoder list cycle, 500 decoders", "ms", EBetter::kLower, "std::sort of the ids", ours, bare);
}

void SyncRound(CReport& report)
{
    Owner module;
    SentMessages sent;
    sent.Bind(module, 0x38, 77, kTestComputer);
    CDMComm comm(&module);
    // 256 decoders over 64 timelines give exactly 4 on each.
    Fill(comm, 256, 64);
    auto track = MakeTrack(TimelineIds(64));
    CDMTimelineListBox box;
    box.Initialize(&comm, nullptr);
    box.SetTrack(track.get(), nullptr);
    constexpr int kSyncs = 50;
    int64_t start = NowNs();
    // Nothing changes in comm between the passes, so this is the cost of a sync with an unchanged
    // set of decoders, plus the sort.
    for (int i = 0; i < kSyncs; ++i) {
        box.SyncItems();
        box.SortItems();
    }
    const double ours = (NowNs() - start) / 1e3 / kSyncs;
    std::vector<int64_t> items;
    for (int i = 0; i < comm.GetDecoderCount(); ++i) {
        const CDMDecoder* d = comm.GetDecoderAt(i);
        items.push_back(DecoderTimelineItemSortKey(*d, track->GetTimeline(d->m_timelineId)));
    }
    std::vector<int64_t> copy(items.size());
    start = NowNs();
    for (int i = 0; i < kSyncs; ++i) {
        // std::sort works in place, so the unsorted keys are copied back first. Without this, each
        // pass after the first would sort keys already in order.
        std::copy(items.begin(), items.end(), copy.begin());
        std::sort(copy.begin(), copy.end());
    }
    const double bare = (NowNs() - start) / 1e3 / kSyncs;
    report.Add("SyncItems + sort, 64 timelines x 4", "us", EBetter::kLower, "std::sort of the sort keys", ours, bare);
}

// The process's high-water mark, in kilobytes on Linux. It never falls, so a difference of two
// readings shows growth beyond the earlier peak and not the memory held at that moment.
long PeakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void PassingRound(CReport& report)
{
    Owner module;
    SentMessages sent;
    sent.Bind(module, 0x38, 77, kTestComputer);
    CDMComm comm(&module);
    Fill(comm, 4, 4);
    CDMPassingListCtrl list;
    list.Init(&comm, true);
    list.resize(900, 600);
    QImage target(900, 600, QImage::Format_RGB32);
    constexpr int kBatches = 500;
    constexpr int kPerBatch = 200;
    constexpr int kEdge = 50;
    CObjectVector<CBasePassing> batch;
    for (int i = 0; i < kPerBatch; ++i) {
        auto* p = new CBasePassing(static_cast<uint32_t>(i + 1));
        p->m_transponder = 1000 + static_cast<uint32_t>(i);
        p->m_timelineId = static_cast<uint32_t>(i % 4 + 1);
        // Puts 4 or 2 into the bits from bit 18 up: 0x100000 for every third passing, starting
        // with the first, and 0x80000 for the others.
        p->m_calculatedBits = (i % 3 == 0 ? 4u : 2u) << 18;
        p->SetTime(36000LL * 1000000 + i * 1000);
        batch.Add(p);
    }
    std::vector<double> ours;
    long memoryAtCap = 0;
    for (int b = 0; b < kBatches; ++b) {
        const int64_t start = NowNs();
        // The same 200 passings are delivered each time, so making them costs nothing in the loop.
        // Their ids and times repeat from batch to batch.
        list.OnPassings(&batch);
        list.render(&target);
        ours.push_back((NowNs() - start) / 1e3);
        // Read after the batch with index 50, when 51 batches or 10,200 passings have gone in. The
        // growth counts from the cap as long as kMaxPassings is no larger than that.
        if (b == kEdge)
            memoryAtCap = PeakKilobytes();
    }
    const long oursGrowth = PeakKilobytes() - memoryAtCap;
    std::deque<CBasePassing> bare;
    std::vector<double> baseline;
    long bareAtCap = 0;
    for (int b = 0; b < kBatches; ++b) {
        const int64_t start = NowNs();
        for (int i = 0; i < batch.GetCount(); ++i)
            bare.push_back(*batch.GetAt(static_cast<unsigned>(i)));
        // Drops the oldest from the front until the deque is at the cap again, up to 200 for one
        // batch.
        while (bare.size() > CDMPassingListCtrl::kMaxPassings)
            bare.pop_front();
        baseline.push_back((NowNs() - start) / 1e3);
        if (b == kEdge)
            bareAtCap = PeakKilobytes();
    }
    const long bareGrowth = PeakKilobytes() - bareAtCap;
    // Takes the half-open range from .. to, which must not be empty. The vector is passed by value
    // and the part is a copy, so the samples keep their order for the next call. For 50 values it
    // gives part[25], the upper of the two middle ones.
    const auto median = [](std::vector<double> v, size_t from, size_t to) {
        std::vector<double> part(v.begin() + static_cast<std::ptrdiff_t>(from),
                                 v.begin() + static_cast<std::ptrdiff_t>(to));
        std::sort(part.begin(), part.end());
        return part[part.size() / 2];
    };
    report.Add("passing batch of 200 + paint, batches 1-50", "us", EBetter::kLower, "std::deque take and trim",
               median(ours, 0, kEdge), median(baseline, 0, kEdge));
    // Indices 450 to 499, when the list has long been taking batches, against 0 to 49 above.
    report.Add("passing batch of 200 + paint, last 50", "us", EBetter::kLower, "std::deque take and trim",
               median(ours, kBatches - kEdge, kBatches), median(baseline, kBatches - kEdge, kBatches));
    report.Add("peak memory added after the cap", "kB", EBetter::kLower, "std::deque take and trim",
               static_cast<double>(oursGrowth), static_cast<double>(bareGrowth));
}

}  // namespace
}  // namespace ravelo::test

// bench is created before any widget and supplies the number of rounds. Each round builds its
// widgets anew and adds its figures to the one report, which is printed after the last.
int main(int argc, char** argv)
{
    ravelo::bench::SQtBench bench(argc, argv);
    const int rounds = bench.arguments.rounds;
    ravelo::test::TestEnvironment environment;
    ravelo::bench::CReport report("The decoder widgets' periodic work");
    for (int r = 0; r < rounds; ++r) {
        ravelo::test::ListRound(report);
        ravelo::test::SyncRound(report);
        ravelo::test::PassingRound(report);
    }
    report.Print();
    return 0;
}
