// The line-up list and the unrelated-transponder window, each figure beside its baseline from the
// same round: both line-up schemes for 60 competitors after 200 laps (12,000 lap rows)  -  beside
// sorting the same 60 competitors by position; with 100 transponders pending, one "keep
// unrelated" OK until the next transponder shows  -  beside setting the two texts it shows.
//
//   LineupBench [--rounds N]

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QLabel>

#include "Libraries/TimingPage/LineupListCtrl.h"
#include "Libraries/TimingPage/UnrelatedDialog.h"
#include "bench/BenchSupport.h"
#include "bench/QtBench.h"
#include "bench/ResultClient.h"
#include "console/controls/UITheme.h"
#include "framework/data/BaseRun.h"
#include "framework/views/RMComm.h"
#include "framework/views/RMMessages.h"
#include "framework/views/TTView.h"
#include "tests/feeds/LapRowServerBody.h"
#include "tests/views/ViewTestSupport.h"

namespace ravelo::test {
namespace {

using bench::CReport;
using bench::EBetter;
using bench::NowNs;

// Each round drives the real list and dialog through their views and times only the step that
// yields the result, with the setup done before the clock starts. The main function delivers the
// 12,000 lap rows once, and an observer stays attached to that lap view while the rounds share it.
// Both round functions abort on a wrong count, so no figure comes from a line-up or dialog that
// did not do its work. They also put the list and dialog back at the end, because the next round
// starts them again on the same run.
constexpr uint32_t kRun = 0x40000005;  // a run of the golden data set
constexpr int kCompetitors = 60;
constexpr int kLaps = 200;
constexpr int kPending = 100;
constexpr int64_t kSecond = 1000000;

double Micros(int64_t start) { return (NowNs() - start) / 1e3; }

// Competitor 31 at lap 200 has 199 laps with the lead at 200 and passes at 200 * 60 + 31 = 12,031
// seconds, so within a lap the competitors pass in the order of their ids.
SRMLapRowFields Passing(int competitor, int lap)
{
    SRMLapRowFields f;
    f.m_competitorId = static_cast<uint32_t>(competitor);
    f.m_transponder = 1000u + static_cast<uint32_t>(competitor);
    // The back half of the field a lap down.
    const int laps = competitor > kCompetitors / 2 ? lap - 1 : lap;
    f.m_lapCount = static_cast<uint16_t>(laps);
    f.m_lead = static_cast<uint16_t>(lap);
    f.m_passingTime = (static_cast<int64_t>(lap) * 60 + competitor) * kSecond;
    return f;
}

// The same 60 competitors by position, as plainly as it goes.
double SortBaseline()
{
    std::vector<std::pair<int, uint32_t>> rows;
    // 37 and 60 share no factor, so the 60 competitors get the positions 1 to 60 once each, in
    // scattered order: competitor 60 gets 1, competitor 1 gets 38.
    for (int c = kCompetitors; c >= 1; --c)
        rows.emplace_back((c * 37) % kCompetitors + 1, static_cast<uint32_t>(c));
    const int64_t start = NowNs();
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const double took = Micros(start);
    // Position 1 must now be in front; the check also makes use of the sorted result.
    if (rows.front().first != 1)
        std::abort();
    return took;
}

void LineupRound(CReport& report, CResultClient& client, CLineupListCtrl& list)
{
    CBaseRun* run = client.Comm().GetRun(kRun);
    // Track order: the lap view's 12,000 rows walked for the order at lap 200 and the present one.
    list.StartTrackOrder(run, kLaps);
    int64_t start = NowNs();
    // The timer's handler is called directly, so the figure holds the walk over the rows and no
    // waiting for a timer.
    list.OnTrackOrderTimer();
    const double trackOrder = Micros(start);
    if (list.GetEntries().size() != static_cast<size_t>(kCompetitors))
        std::abort();
    report.Add("track-order line-up, 60 competitors, 12,000 rows", "us", EBetter::kLower,
               "sorting 60 competitors by position", trackOrder, SortBaseline());

    // Race results: the results of lap 200 as the view serves them.
    static const CViewWriter results({{"lgHeader_Pos", kCellInteger}, {"lgHeader_Laps", kCellInteger}});
    std::vector<SRowDef> rows;
    // Cells follow the column order of the layout, position then laps: competitor 31 gets position
    // 8 (31 * 37 = 1147, remainder 7, plus 1) and 199 laps.
    for (int c = 1; c <= kCompetitors; ++c)
        rows.push_back({static_cast<uint32_t>(c),
                        0,
                        {std::to_string((c * 37) % kCompetitors + 1), std::to_string(Passing(c, kLaps).m_lapCount)}});
    list.StartRaceResult(run, kLaps);
    if (list.GetResultsView() == nullptr)
        std::abort();
    // The layout goes in before the clock starts; only the arrival of the rows and the line-up
    // built from them are timed.
    results.ApplyLayout(*list.GetResultsView());
    start = NowNs();
    results.ApplyWhole(*list.GetResultsView(), {}, rows);
    const double raceResult = Micros(start);
    if (list.GetEntries().size() != static_cast<size_t>(kCompetitors))
        std::abort();
    report.Add("race-result line-up, 60 competitors", "us", EBetter::kLower, "sorting 60 competitors by position",
               raceResult, SortBaseline());
    // Leaves the race-result scheme, so that the next round can begin with the track order again.
    list.Reset();
}

// Plays one operator decision: 100 transponders arrive, the first is kept as unrelated and the
// dialog moves on. The view gets an empty whole first, so the transponders then reach the dialog
// as added rows.
void UnrelatedRound(CReport& report, CResultClient& client, CUnrelatedDialog& dialog)
{
    static const CViewWriter unrelated({{"lgHeader_Car_Transponders", kCellDWord}, {"lgHeader_Timeline", kCellString}});
    dialog.SetRun(client.Comm().GetRun(kRun));
    unrelated.ApplyLayout(*dialog.GetUnrelatedView());
    unrelated.ApplyWhole(*dialog.GetUnrelatedView(), {}, {});
    std::vector<SRowDef> rows;
    for (int t = 0; t < kPending; ++t)
        rows.push_back({static_cast<uint32_t>(50000 + t), 0, {std::to_string(50000 + t), "Finish"}});
    unrelated.ApplyAdded(*dialog.GetUnrelatedView(), {}, rows);
    dialog.SelectAction(CUnrelatedDialog::kKeepUnrelated);
    // Events still queued from filling the dialog are handled here, so they do not fall into the
    // timed OK.
    QApplication::processEvents();
    const int64_t start = NowNs();
    dialog.OnOK();
    const double ok = Micros(start);
    // One OK must settle exactly one transponder, leaving 99 of 100.
    if (dialog.GetPending().size() != static_cast<size_t>(kPending - 1))
        std::abort();
    QLabel transponder;
    QLabel timeline;
    const int64_t plain = NowNs();
    // 50001 is the second of the added rows, the one after the 50000 just settled.
    transponder.setText(QStringLiteral("50001"));
    timeline.setText(QStringLiteral("Finish"));
    report.Add("keep-unrelated OK to the next shown, 100 pending", "us", EBetter::kLower, "setting the two shown texts",
               ok, Micros(plain));
    // Closes the dialog's work with 99 transponders still pending, so the next round's SetRun
    // starts afresh.
    dialog.OnCancel();
    dialog.ClearRun();
}

}  // namespace
}  // namespace ravelo::test

int main(int argc, char** argv)
{
    ravelo::bench::SQtBench bench(argc, argv);
    const int rounds = bench.arguments.rounds;
    ravelo::test::TestEnvironment environment;
    ravelo::CUITheme theme;
    theme.Build();
    // Set before the list and dialog are built, and cleared only after the inner block has
    // destroyed them, while the theme itself still exists.
    ravelo::g_pUITheme = &theme;
    ravelo::test::CResultClient client;
    {
        ravelo::CLineupListCtrl list;
        list.Init(&client.Comm());
        ravelo::CUnrelatedDialog dialog;
        dialog.Initialize(nullptr, &client.Comm(), nullptr, nullptr, nullptr, nullptr);
        client.Comm().GetLapView(ravelo::test::kRun);
        ravelo::test::CNoLapObserver holder;
        // Attached before the competitors and rows are delivered and detached after the last
        // round, so the lap view has an observer throughout.
        holder.AttachLapView(client.Comm().GetLapView(ravelo::test::kRun));
        client.Competitors(ravelo::test::kRun, ravelo::test::kCompetitors);
        client.Deliver(ravelo::RM_LAPVIEW_ALL_ROWS, [](ravelo::CMessage& m) {
            using namespace ravelo::test;
            m.Write(kRun).Write(static_cast<uint32_t>(kCompetitors * kLaps));
            for (int lap = 1; lap <= kLaps; ++lap)
                for (int c = 1; c <= kCompetitors; ++c) {
                    // Row keys must differ: 60 competitors stay below the factor 1000, so lap 200
                    // of competitor 60 gets 200060 and no other row does.
                    m.Write(static_cast<uint32_t>(lap * 1000 + c));
                    WriteLapRowServerBody(m, Passing(c, lap));
                }
        });
        ravelo::bench::CReport report("Line-ups and unrelated transponders");
        for (int r = 0; r < rounds; ++r) {
            ravelo::test::LineupRound(report, client, list);
            ravelo::test::UnrelatedRound(report, client, dialog);
        }
        report.Print();
        holder.DetachLapView(client.Comm().GetLapView(ravelo::test::kRun));
    }
    ravelo::g_pUITheme = nullptr;
    return 0;
}
