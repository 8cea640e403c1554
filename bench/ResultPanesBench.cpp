// The results console's panes, each figure beside its baseline from the same round:
//   the search of a 2,000-row result list, one keystroke at a time ("c" to "competitor 1999"):
//   the list's text filter over its shown columns and the item count again  -  beside a plain
//   case-blind substring scan over the same cell texts;
//   a drag move in a 500-row merge (the last row onto the first): the position plan  -  beside
//   rotating a plain array of the positions.
//
//   ResultPanesBench [--rounds N]

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

#include <QApplication>

#include "Libraries/ResultPage/MergeRowEdits.h"
#include "bench/BenchSupport.h"
#include "bench/QtBench.h"
#include "bench/ResultClient.h"
#include "console/controls/UITheme.h"
#include "console/widgets/RMListCtrl.h"
#include "framework/views/RMComm.h"
#include "framework/views/TTViewCell.h"
#include "framework/views/TTViewRow.h"
#include "tests/support/KernelTestHost.h"
#include "tests/views/ViewTestSupport.h"

namespace ravelo::test {
namespace {

using bench::CReport;
using bench::EBetter;
using bench::NowNs;

// Times two interactive jobs of the results console and reports each next to a plain baseline
// measured in the same round. main sets up the application, the theme and one client, then runs
// SearchRound and MoveRound once per round into a shared report that is printed at the end. The
// search drives a real list control whose view Writer fills directly with AllRows; the move only
// calls the position planner. A round with a wrong outcome aborts the program, so no report comes
// from it.
constexpr int kRows = 2000;
constexpr int kMergeRows = 500;
const char* const kKeys[] = {"lgHeader_Pos", "lgHeader_No", "lgHeader_Name", "lgHeader_Laps"};

const CViewWriter& Writer()
{
    static const CViewWriter writer({{"lgHeader_Pos", kCellDWord, "Pos"},
                                     {"lgHeader_No", kCellString, "No"},
                                     {"lgHeader_Name", kCellString, "Name"},
                                     {"lgHeader_Laps", kCellDWord, "Laps"}});
    return writer;
}

// Texts follow the column order of Writer: position, number, name, laps. With ids up to 2000, only
// row 1999 contains "competitor 1999" when case is ignored, which both count checks in SearchRound
// rely on.
std::vector<SRowDef> AllRows()
{
    std::vector<SRowDef> rows;
    for (uint32_t id = 1; id <= kRows; ++id)
        rows.push_back({id, 0, {std::to_string(id), std::to_string(id), "Competitor " + std::to_string(id), "12"}});
    return rows;
}

std::string Upper(std::string text)
{
    // toupper is undefined for negative values other than EOF, so each char goes through unsigned
    // char first.
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

void SearchRound(CReport& report, CRMComm& comm)
{
    CRMListCtrl list;
    list.SetComm(nullptr, &comm);
    list.resize(1200, 800);
    list.show();
    for (const char* key : kKeys)
        list.ShowViewColumn(key);
    list.OpenViewWithParameters("lgView_Results", 1, nullptr, 0);
    CTTView& view = *list.GetOpenView();
    Writer().ApplyLayout(view);
    Writer().ApplyWhole(view, {}, AllRows());
    const std::string typed = "competitor 1999";
    int64_t spent = 0;
    for (size_t n = 1; n <= typed.size(); ++n) {
        const std::vector<std::string> keys(std::begin(kKeys), std::end(kKeys));
        // The same prefix goes to each of the four columns. Only a name cell can hold the full
        // text, so the expected single hit means that a match in one column is enough.
        const std::vector<std::string> texts(keys.size(), typed.substr(0, n));
        // The clock starts after the argument vectors are built, leaving their allocation out of
        // the figure.
        const int64_t start = NowNs();
        list.Reload();
        list.RequeryView(keys, texts, 1, 1);
        spent += NowNs() - start;
    }
    if (list.GetItemCount() != 1)
        std::abort();
    const double ours = spent / 1e6 / static_cast<double>(typed.size());
    list.CloseView();

    std::vector<std::vector<std::string>> cells;
    for (const SRowDef& row : AllRows())
        cells.push_back(row.texts);
    int found = 0;
    const int64_t start = NowNs();
    for (size_t n = 1; n <= typed.size(); ++n) {
        const std::string needle = Upper(typed.substr(0, n));
        found = 0;
        // any_of stops at the first hit: for "c" a row costs three upper-cased copies (position,
        // number, name) and the laps cell is not reached.
        for (const std::vector<std::string>& row : cells)
            found += std::any_of(row.begin(), row.end(), [&](const std::string& cell) {
                return Upper(cell).find(needle) != std::string::npos;
            });
    }
    const double baseline = (NowNs() - start) / 1e6 / static_cast<double>(typed.size());
    if (found != 1)
        std::abort();
    report.Add("search keystroke, 2000-row list", "ms", EBetter::kLower, "plain substring scan of the cells", ours,
               baseline);
}

void MoveRound(CReport& report)
{
    std::vector<SMergeRowState> rows;
    for (uint32_t i = 1; i <= kMergeRows; ++i)
        rows.push_back({i, static_cast<uint16_t>(i), i <= 10});
    constexpr int kRepeats = 200;
    size_t changed = 0;
    int64_t start = NowNs();
    for (int r = 0; r < kRepeats; ++r)
        changed += MoveToPosition(rows, kMergeRows, 1, 10).size();
    const double ours = (NowNs() - start) / 1e3 / kRepeats;
    std::vector<uint16_t> positions(kMergeRows);
    start = NowNs();
    for (int r = 0; r < kRepeats; ++r) {
        // Refilled on each pass, because rotating the previous result would put 499 in front the
        // second time. The refill counts towards the baseline.
        std::iota(positions.begin(), positions.end(), uint16_t{1});
        std::rotate(positions.begin(), positions.end() - 1, positions.end());
        changed += positions.front() == kMergeRows ? 0 : 1;
    }
    const double baseline = (NowNs() - start) / 1e3 / kRepeats;
    // Each plan must hold 500 changes, the moved row and the 499 it pushes down, giving 200 × 500
    // = 100,000; a correct rotation adds 0. Using both results here also keeps the loops from
    // being optimised away.
    if (changed != static_cast<size_t>(kRepeats) * kMergeRows)
        std::abort();
    report.Add("drag move, 500-row merge", "us", EBetter::kLower, "rotating a plain position array", ours, baseline);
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
    ravelo::test::CResultClient client;
    ravelo::bench::CReport report("The results console's panes");
    for (int r = 0; r < rounds; ++r) {
        ravelo::test::SearchRound(report, client.Comm());
        ravelo::test::MoveRound(report);
    }
    report.Print();
    return 0;
}
