// The diagnostics page's work on a run of 200,000 passings, offscreen: the passing list's SetRun,
// the out-of-sequence check and the transponder analysis rebuilt, each beside one linear pass over
// the same passings (collecting their pointers, comparing each time with the one before, summing
// their strengths). A plain program.

#include <algorithm>
#include <cstdio>
#include <vector>

#include <QApplication>

#include "Libraries/DecoderPage/diagnostics/DMTransponderRow.h"
#include "Libraries/DecoderPage/diagnostics/OutOfSequenceRow.h"
#include "Libraries/DecoderPage/diagnostics/PassingListCtrl.h"
#include "bench/ConsoleDataFeed.h"
#include "bench/QtBench.h"
#include "framework/data/BasePassing.h"
#include "framework/data/BaseRange.h"
#include "framework/data/DataMessages.h"
#include "framework/data/Run.h"
#include "tests/support/BoundModule.h"
#include "tests/support/KernelTestHost.h"

namespace ravelo::test {
namespace {

using bench::CReport;
using bench::Deliver;
using bench::EBetter;
using bench::NowNs;

// The announced range, the passings and the lookup in LoadRun carry this one id; if one of them
// differed, the final GetRun would not give the run that was filled.
constexpr uint32_t kRunId = CBaseRun::kRunIdBit;
constexpr int kPassings = 200000;
// 200,000 passings over 200 transponders give 1,000 passings each, and Round expects the analysis
// to end with exactly this many rows.
constexpr uint32_t kTransponders = 200;

// The run's passings as the data module answers for them: every 97th comes 30 ms early.
CRun* LoadRun(CRMComm& comm)
{
    bench::LoadFullSet(comm, 2);
    // The range begins at 200, the number the first passing below is built with, so the two
    // literals have to change together.
    Deliver(comm, RANGE_ADD, [](CMessage& m) {
        CBaseRange open;
        open.m_begin = 200;
        open.m_end = -1;
        m.Write(kRunId);
        open.Serialize(m, false);
    });
    comm.RequestRunPassings(kRunId);
    Deliver(comm, PASSINGS, [](CMessage& m) {
        // The count goes ahead of the passings and must equal the number of loop turns, since the
        // reader has nothing else here to tell it where the list ends.
        m.Write(kRunId).Write(static_cast<uint32_t>(kPassings));
        for (int i = 0; i < kPassings; ++i) {
            CBasePassing p(static_cast<uint32_t>(200 + i));
            p.m_transponder = 1000 + static_cast<uint32_t>(i) % kTransponders;
            p.m_timelineId = static_cast<uint32_t>(i % 3 + 1);
            p.m_strength = static_cast<uint16_t>(40 + i % 150);
            p.m_hits = static_cast<uint16_t>(10 + i % 40);
            // Times are microseconds starting at 36,000 s, 10 ms apart. Passing 97 would be at
            // +970,000 but is written at +940,000, below passing 96 at +960,000, and passing 98 at
            // +980,000 is in order again. So each multiple of 97 after 0 makes one reversal, 2,061
            // in all.
            p.SetTime(int64_t{36000} * 1000000 + int64_t{i} * 10000 - (i % 97 == 0 ? 30000 : 0));
            p.Serialize(m, false);
        }
    });
    // Gives null both when the id is unknown and when the object found is not a CRun; main tests
    // for that before the first round.
    return dynamic_cast<CRun*>(comm.GetRun(kRunId));
}

template <typename F>
double Milliseconds(F&& work)
{
    const auto start = NowNs();
    work();
    return (NowNs() - start) / 1e6;
}

// The list, the check and the analysis are built anew in each round, so none starts with rows from
// the round before. Only the run is shared. GetNextPassing takes no argument, so the run itself
// holds the position of a walk: finish one walk before starting another.
void Round(CReport& report, CRMComm& comm, CRun& run)
{
    CPassingListCtrl list;
    list.Init(&comm);
    list.resize(1200, 800);
    std::vector<const CBasePassing*> pointers;
    const double bare = Milliseconds([&] {
        // The vector is new in each round, so this baseline includes its growth to 200,000
        // pointers.
        pointers.clear();
        for (CBasePassing* p = run.GetFirstPassing(); p != nullptr; p = run.GetNextPassing())
            pointers.push_back(p);
    });
    report.Add("passing list SetRun, 200,000 passings", "ms", EBetter::kLower, "one pass collecting pointers",
               Milliseconds([&] { list.SetRun(&run); }), bare);

    COutOfSequenceCheck check;
    size_t reversals = 0;
    const double compare = Milliseconds([&] {
        // Starting from the lowest value keeps the first passing, itself 30 ms early, from
        // counting as a reversal.
        int64_t previous = INT64_MIN;
        for (CBasePassing* p = run.GetFirstPassing(); p != nullptr; p = run.GetNextPassing()) {
            // The comparison is strict, so two equal times in a row are not a reversal.
            reversals += p->m_timeOfDay < previous ? 1 : 0;
            previous = p->m_timeOfDay;
        }
    });
    const double sequence = Milliseconds([&] {
        check.Begin(COutOfSequenceCheck::kAll, COutOfSequenceCheck::kAll, true);
        for (CBasePassing* p = run.GetFirstPassing(); p != nullptr; p = run.GetNextPassing())
            check.Add(*p);
    });
    report.Add("out-of-sequence recalculation, all passings", "ms", EBetter::kLower, "one pass comparing times",
               sequence, compare);

    CTransponderAnalysis analysis;
    // The sum is tested at the end of the round, which gives the loop a visible result; otherwise
    // an optimizer could drop it and the baseline would measure nothing.
    long long sum = 0;
    const double strengths = Milliseconds([&] {
        for (CBasePassing* p = run.GetFirstPassing(); p != nullptr; p = run.GetNextPassing())
            sum += p->m_strength;
    });
    const double rebuild = Milliseconds([&] {
        // Clearing, adding and the final rebuild are timed together, and the rows are counted only
        // after RebuildVisible.
        analysis.Clear();
        for (CBasePassing* p = run.GetFirstPassing(); p != nullptr; p = run.GetNextPassing())
            analysis.AddPassing(*p);
        analysis.RebuildVisible();
    });
    report.Add("transponder analysis rebuild", "ms", EBetter::kLower, "one pass summing strengths", rebuild, strengths);
    // The check is expected to hold two rows for each reversal, so 2,061 reversals mean 4,122
    // rows. A mismatch is printed to stderr, and the figures already added stay in the report.
    if (list.GetItemCount() != kPassings || check.GetRows().size() != 2 * reversals ||
        analysis.GetRows().size() != kTransponders || sum == 0)
        std::fprintf(stderr, "unexpected: rows %d pairs %zu of %zu transponders %zu\n", list.GetItemCount(),
                     check.GetRows().size() / 2, reversals, analysis.GetRows().size());
}

// Stands in as the module behind the CRMComm. Messages for clients go nowhere, and SendToClients
// deletes what it is handed because it owns the message at that point.
class Owner : public CBaseModule {
public:
    CMessage* HandleMessage(CMessage*) override { return nullptr; }
    void SendToClients(CMessage* msg, bool) override { delete msg; }
};

}  // namespace
}  // namespace ravelo::test

int main(int argc, char** argv)
{
    using namespace ravelo;
    using namespace ravelo::test;
    bench::SQtBench<> qt(argc, argv);
    Owner module;
    // Declaration order matters at exit: comm is destroyed before sent and before the module whose
    // address it was given.
    SentMessages sent;
    sent.Bind(module, 0x38, 77, kTestComputer);
    CRMComm comm(&module, 1);
    CRun* run = LoadRun(comm);
    // The null test comes first so that the count is read only from an existing run; the message
    // shows -1 when there is none.
    if (run == nullptr || run->GetPassingCount() != kPassings) {
        std::fprintf(stderr, "the run holds %d passings\n", run != nullptr ? run->GetPassingCount() : -1);
        return 1;
    }
    bench::CReport report("The diagnostics page on 200,000 passings");
    for (int r = 0; r < qt.arguments.rounds; ++r)
        Round(report, comm, *run);
    report.Print();
    return 0;
}
