// The championship standings, each figure beside its baseline from the same round:
//   Calculate of a season of 10 rounds x 200 competitors x 2 results, and of 30 x 500 x 3  -
//   beside summing each competitor's points in a hash map keyed by number and sorting by total.
//
//   ChampionshipBench [--rounds N]

#include <algorithm>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Libraries/ResultPage/championship/Championship.h"
#include "bench/BenchSupport.h"
#include "bench/ChampionshipSeason.h"

namespace ravelo::Championship {
namespace {

using bench::CReport;
using bench::EBetter;
using bench::NowNs;

double Baseline(CChampionship& c)
{
    const int64_t start = NowNs();
    std::unordered_map<std::string, double> totals;
    for (CRound* round = c.GetFirstRound(); round != nullptr; round = c.GetNextRound())
        for (const auto& record : round->Competitors().Items())
            for (const auto& row : record->Rows().Items())
                totals[record->no + "\t" + record->classname] += row->points;
    std::vector<std::pair<std::string, double>> order(totals.begin(), totals.end());
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return (NowNs() - start) / 1e6;
}

void Round(CReport& report, int rounds, int competitors, int results, const std::string& name)
{
    CChampionship c = Season(rounds, competitors, results);
    const int64_t start = NowNs();
    c.Calculate();
    const double ours = (NowNs() - start) / 1e6;
    report.Add(name, "ms", EBetter::kLower, "hash-map totals and a sort", ours, Baseline(c));
}

}  // namespace
}  // namespace ravelo::Championship

int main(int argc, char** argv)
{
    const ravelo::bench::SArguments arguments(argc, argv);
    ravelo::bench::CReport report("The championship standings");
    for (int r = 0; r < arguments.rounds; ++r) {
        ravelo::Championship::Round(report, 10, 200, 2, "Calculate 10 x 200 x 2");
        ravelo::Championship::Round(report, 10, 400, 2, "Calculate 10 x 400 x 2");
        ravelo::Championship::Round(report, 30, 500, 3, "Calculate 30 x 500 x 3");
    }
    report.Print();
    return 0;
}
