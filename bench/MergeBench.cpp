// A merge of 10 sources x 100 competitors for each merge type and collector method: the time of
// the calculation (combining rows of one competitor, totals, ranking, positions, gaps) and the
// share of combining, beside the baseline of the same grouping, sums and sort over plain structs
// with a hash map. A plain program; one line per type and method, medians of 21 rounds.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/kernel/XmlDocument.h"
#include "server/results/MergeTable.h"

namespace {

using namespace ravelo;
using Clock = std::chrono::steady_clock;

// Together 1,000 input rows: each competitor number appears once per source, ten times in all.
constexpr int kSources = 10;
constexpr int kCompetitors = 100;
// Odd, so that the median is one measured sample, the eleventh of 21 after sorting.
constexpr int kRounds = 21;

double Micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// Works on its own copy, so the caller's samples keep their order. The vector must not be empty.
double Median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

// Repeatable spread values from 60,000,000 to 64,999,999, the same in every run. Source 1,
// competitor 1, salt 1 gives 7919 + 104729 + 1 = 112649, so 60,112,649. The salt keeps the
// different times of one cell apart.
int64_t Value(int source, int competitor, int salt)
{
    return 60000000 + ((source * 7919 + competitor * 104729 + salt) % 5000000);
}

// Builds the merge's input anew, one row with one cell for each source and competitor. The
// formulas for best lap, laps, total time and points are repeated in main for the baseline; change
// both together or the two sides no longer calculate the same data.
MergeRows Collected()
{
    MergeRows rows;
    for (int s = 0; s < kSources; ++s) {
        for (int c = 0; c < kCompetitors; ++c) {
            auto row = std::make_unique<CModifyMergeRow>();
            row->m_id = static_cast<uint32_t>(c);
            row->m_number = std::to_string(c);
            CModifyMergeCell& cell = *row->AddModifyCell();
            cell.m_runId = static_cast<uint32_t>(0x40000000 + s);
            cell.m_competitorId = static_cast<uint32_t>(c);
            cell.m_position = static_cast<uint16_t>(c + 1);
            cell.m_bestLapTime = Value(s, c, 1);
            // The added 5,000,000 exceeds the whole spread of Value, so the second best lap is
            // slower than the best one in every cell.
            cell.m_secondBestLapTime = Value(s, c, 2) + 5000000;
            cell.m_bestLapNumber = static_cast<uint16_t>(1 + c % 9);
            cell.m_laps = static_cast<uint16_t>(20 + (s + c) % 5);
            cell.m_totalTime = Value(s, c, 3) * 20;
            // Whole points from 0 to 25: source 1, competitor 1 gives 48 % 26 = 22.
            cell.m_points = static_cast<double>((s * 31 + c * 17) % 26);
            *row->GetModifyTotal() = cell;
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

struct SPlain {
    uint32_t competitor;
    int64_t best;
    int laps;
    // Needs 64 bits: one total is at least 1,200,000,000 and ten of them are added up.
    int64_t total;
    double points;
};

// Group by competitor number, sum laps, times and points, keep the best lap, sort.
double Baseline(const std::vector<SPlain>& cells, std::string& sink)
{
    const auto start = Clock::now();
    std::unordered_map<std::string, SPlain> byKey;
    for (const SPlain& cell : cells) {
        // The first cell of a competitor is stored whole, so it must skip the additions below or
        // it would count twice.
        auto [it, inserted] = byKey.try_emplace(std::to_string(cell.competitor), cell);
        if (inserted)
            continue;
        it->second.best = std::min(it->second.best, cell.best);
        it->second.laps += cell.laps;
        it->second.total += cell.total;
        it->second.points += cell.points;
    }
    std::vector<SPlain> rows;
    for (auto& [key, value] : byKey)
        rows.push_back(value);
    std::sort(rows.begin(), rows.end(), [](const SPlain& a, const SPlain& b) {
        // Most points first. The competitor number settles ties, so the order does not depend on
        // the hash map's. The sums are whole numbers, which a double holds exactly, so the
        // comparison for equality is reliable.
        return a.points != b.points ? a.points > b.points : a.competitor < b.competitor;
    });
    const double took = Micros(Clock::now() - start);
    // Using the result keeps the compiler from dropping the work; it is done after the time is
    // taken.
    sink += std::to_string(rows.front().competitor);
    return took;
}

}  // namespace

int main()
{
    // Built once, since Baseline only reads it, unlike the merge rows, which are made again for
    // each round.
    std::vector<SPlain> plain;
    for (int s = 0; s < kSources; ++s)
        for (int c = 0; c < kCompetitors; ++c)
            plain.push_back({static_cast<uint32_t>(c), Value(s, c, 1), 20 + (s + c) % 5, Value(s, c, 3) * 20,
                             static_cast<double>((s * 31 + c * 17) % 26)});
    // The same run ids that Collected writes into its cells.
    std::vector<uint32_t> sources;
    for (int s = 0; s < kSources; ++s)
        sources.push_back(static_cast<uint32_t>(0x40000000 + s));
    // Indexed by the type, which starts at 1, so the first entry is never printed.
    const char* typeNames[] = {"", "practice", "race", "points"};
    const char* methods[] = {"", "max", "avg", "sum", "team"};
    std::string sink;
    std::printf("%-9s %-6s %12s %12s %7s %12s %7s\n", "type", "method", "merge_us", "combine_us", "share",
                "baseline_us", "ratio");
    for (uint8_t type = 1; type <= 3; ++type) {
        for (const char* method : methods) {
            CXmlDocument document;
            // For "max" the text becomes <COLLECTOR duplicate="no" method="max" bestx="8"/>; the
            // empty method leaves an empty attribute and is printed as "none".
            document.SetDocumentUtf8(std::string(R"(<COLLECTOR duplicate="no" method=")") + method +
                                     R"(" bestx="8"/>)");
            document.FindElement(u"COLLECTOR");
            const SCollectorOptions options = SCollectorOptions::Read(document);
            std::vector<double> total;
            std::vector<double> combine;
            std::vector<double> baseline;
            for (int round = 0; round < kRounds; ++round) {
                // Made before the clock starts, because the calculation changes the rows and a
                // second pass over them would start from combined data.
                MergeRows rows = Collected();
                const auto start = Clock::now();
                CMergeTable::CombineDuplicates(options.duplicate, rows, type);
                const auto combined = Clock::now();
                CMergeTable::CalculateTotals(type, options, rows, false);
                CMergeTable::Rank(type, options, rows, sources);
                CMergeTable::CalculateGaps(type, rows);
                const auto end = Clock::now();
                // The total spans all four calls, combining included, so the share below is a part
                // of it.
                total.push_back(Micros(end - start));
                combine.push_back(Micros(combined - start));
                sink += rows.front()->m_number;
                baseline.push_back(Baseline(plain, sink));
            }
            const double t = Median(total);
            const double c = Median(combine);
            const double b = Median(baseline);
            // With medians of 800 us in total, 200 us for combining and 100 us for the baseline,
            // the line shows a share of 25.0% and a ratio of 8.0x.
            std::printf("%-9s %-6s %12.1f %12.1f %6.1f%% %12.1f %6.1fx\n", typeNames[type], *method ? method : "none",
                        t, c, 100.0 * c / t, b, t / b);
        }
    }
    // Printing the length makes the collected results count as used; stderr keeps it out of the
    // table.
    std::fprintf(stderr, "%zu\n", sink.size());
    return 0;
}
