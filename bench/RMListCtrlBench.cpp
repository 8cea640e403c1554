// The view-bound list of the console, each figure beside its baseline from the same round:
//   a 5,000-row view taking 200 row messages a second for 10 s (a simulated clock moves 5 ms per
//   message): the list's full refreshes a second and the cost of one message with the list
//   attached  -  beside the same messages applied to the same view with an observer that does
//   nothing;
//   restoring a 100-key selection over 5,000 rows  -  beside one pass of the same rows through a
//   hash set of the keys.
//
//   RMListCtrlBench [--rounds N]

#include <cstdlib>
#include <string>
#include <unordered_set>
#include <vector>

#include <QApplication>

#include "bench/BenchSupport.h"
#include "bench/QtBench.h"
#include "console/controls/UITheme.h"
#include "console/widgets/RMListCtrl.h"
#include "framework/views/RMComm.h"
#include "tests/support/BoundModule.h"
#include "tests/support/KernelTestHost.h"
#include "tests/views/ViewTestSupport.h"

namespace ravelo::test {
namespace {

using bench::CReport;
using bench::EBetter;
using bench::NowNs;

constexpr int kRows = 5000;
constexpr int kMessages = 2000;  // 10 s at 200 a second
constexpr uint64_t kSpacingMs = 5;

const CViewWriter& Writer()
{
    static const CViewWriter writer({{"lgHeader_Pos", kCellDWord, "Pos"},
                                     {"lgHeader_No", kCellString, "No"},
                                     {"lgHeader_Name", kCellString, "Name"},
                                     {"lgHeader_Laps", kCellDWord, "Laps"}});
    return writer;
}

// The texts stand in the order of Writer()'s columns, so Row(8, 8, 1) reads 8, 8, Competitor 8, 1.
// A column added there needs its text here at the same place.
SRowDef Row(uint32_t id, uint32_t pos, int laps)
{
    return {id, 0, {std::to_string(pos), std::to_string(id), "Competitor " + std::to_string(id), std::to_string(laps)}};
}

// A passing each: the competitor's row changes with one lap more.
std::vector<std::vector<uint8_t>> Messages()
{
    std::vector<std::vector<uint8_t>> messages;
    for (int i = 0; i < kMessages; ++i) {
        // 7 and 5000 share no factor, so the 2000 messages touch 2000 different rows scattered
        // over the view: i = 0 gives id 1, i = 1 gives 8, i = 715 gives 6. As i stays below kRows,
        // i / kRows is 0 and each message writes laps 1 over the 0 from AllRows(), which is a real
        // change.
        const uint32_t id = static_cast<uint32_t>(i * 7 % kRows + 1);
        messages.push_back(Writer().Rows({}, {Row(id, id, 1 + i / kRows)}));
    }
    return messages;
}

std::vector<SRowDef> AllRows()
{
    std::vector<SRowDef> rows;
    for (uint32_t id = 1; id <= kRows; ++id)
        rows.push_back(Row(id, id, 0));
    return rows;
}

class CNothing : public CTTViewObserver {
public:
    void OnViewUpdate(int, CTTView&) override {}
};

double ApplyAll(CTTView& view, const std::vector<std::vector<uint8_t>>& messages, uint64_t& now)
{
    const int64_t start = NowNs();
    for (const std::vector<uint8_t>& bytes : messages) {
        // The clock moves before the message is applied, because the list reads this same variable
        // through its tick clock. Without the step no simulated time would pass between messages.
        now += kSpacingMs;
        SBytes message(bytes);
        view.ApplyChangedRows(message.buffer);
    }
    // Nanoseconds / 1e3 / messages gives microseconds per message. Wrapping the bytes in SBytes
    // lies inside the measured time, for the list and for the baseline alike.
    return (NowNs() - start) / 1e3 / static_cast<double>(messages.size());
}

void UpdateRound(CReport& report, CRMComm& comm, const std::vector<std::vector<uint8_t>>& messages)
{
    // The list's tick clock holds this variable by reference, so it is declared before the list
    // and outlives it.
    uint64_t now = 1000;
    CRMListCtrl list;
    list.SetComm(nullptr, &comm);
    list.SetTickClock([&now] { return now; });
    list.resize(1200, 800);
    list.show();
    for (const char* key : {"lgHeader_Pos", "lgHeader_No", "lgHeader_Name", "lgHeader_Laps"})
        list.ShowViewColumn(key);
    list.OpenViewWithParameters("lgView_Results", 1, nullptr, 0);
    CTTView& view = *list.GetOpenView();
    Writer().ApplyLayout(view);
    Writer().ApplyWhole(view, {}, AllRows());
    // Read after the layout and the whole rows are in, so that refreshes caused by loading are
    // left out of the rate.
    const int before = list.GetRefreshCount();
    const double ours = ApplyAll(view, messages, now);
    // 2000 * 5 / 1000.0 is 10 simulated seconds, so 40 refreshes would read as 4 a second. The
    // real time spent plays no part.
    const double perSecond = (list.GetRefreshCount() - before) / (kMessages * kSpacingMs / 1000.0);
    list.CloseView();

    CTTView bare("lgView_Results", 99, true, 0, false, CParameters());
    CNothing nothing;
    nothing.AttachView(&bare);
    Writer().ApplyLayout(bare);
    Writer().ApplyWhole(bare, {}, AllRows());
    // Nothing on the bare view reads a clock; ApplyAll() only needs a counter to move.
    uint64_t unused = 0;
    const double baseline = ApplyAll(bare, messages, unused);
    nothing.DetachView(&bare);
    report.Add("one row message, 5000-row view with the list", "us", EBetter::kLower, "the same view, no list", ours,
               baseline);
    report.Add("full refreshes a second at 200 messages a second", "1/s", EBetter::kLower, "the limit", perSecond,
               1000.0 / static_cast<double>(CRMListCtrl::kRefreshSpacingMs));
}

void SelectionRound(CReport& report, CRMComm& comm)
{
    CRMListCtrl list;
    list.SetComm(nullptr, &comm);
    list.OpenViewWithParameters("lgView_Results", 1, nullptr, 0);
    CTTView& view = *list.GetOpenView();
    Writer().ApplyLayout(view);
    Writer().ApplyWhole(view, {}, AllRows());
    // A step of 5000 / 100 = 50 selects the items 0, 50, up to 4950, which is 100 rows spread over
    // the whole list.
    for (int item = 0; item < kRows; item += kRows / 100)
        list.SetItemState(item, LVIS_SELECTED, LVIS_SELECTED);
    // Called by hand after the selecting and before the first clearing: each RestoreSelection()
    // below has to bring back these 100 rows although SelectAll(false) has just dropped them.
    list.OnViewChanging(2, view);
    constexpr int kRepeats = 50;
    int64_t spent = 0;
    for (int i = 0; i < kRepeats; ++i) {
        // Clearing comes before the clock is read, so only the restoring is measured, and each
        // repeat starts from an empty selection.
        list.SelectAll(false);
        const int64_t start = NowNs();
        list.RestoreSelection();
        spent += NowNs() - start;
    }
    const double ours = spent / 1e3 / kRepeats;
    // Taken after the last restore, so the baseline looks up the same keys that the list has just
    // brought back.
    const std::unordered_set<uint32_t> keys = list.GetSelectedRowKeys();
    std::vector<uint8_t> marks(kRows);
    const int64_t start = NowNs();
    for (int i = 0; i < kRepeats; ++i) {
        const std::vector<CTTViewRow*>& rows = view.GetOrderedRows();
        for (size_t r = 0; r < rows.size(); ++r)
            marks[r] = keys.count(rows[r]->GetId()) != 0 ? 1 : 0;
    }
    const double baseline = (NowNs() - start) / 1e3 / kRepeats;
    // A restore that brought back nothing would look very fast, so a wrong count ends the
    // benchmark before the figure is reported.
    if (list.GetSelectedCount() != 100)
        std::abort();
    report.Add("restore 100 selected keys on 5000 rows", "us", EBetter::kLower, "one hash-set pass over the rows", ours,
               baseline);
    list.CloseView();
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
    ravelo::test::OwnerModule module;
    ravelo::test::SentMessages sent;
    sent.Bind(module, 0x38, 77, ravelo::test::kTestComputer);
    ravelo::CRMComm comm(&module, 1);
    // Built once, ahead of the rounds, so that writing the messages is in no figure and each round
    // applies the same bytes.
    const auto messages = ravelo::test::Messages();
    ravelo::bench::CReport report("The view-bound list");
    for (int r = 0; r < rounds; ++r) {
        ravelo::test::UpdateRound(report, comm, messages);
        ravelo::test::SelectionRound(report, comm);
    }
    report.Print();
    return 0;
}
