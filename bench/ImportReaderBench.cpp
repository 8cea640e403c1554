// The competitor import's reader: a 10,000-row file in CP1252 (a header of the 17 export columns,
// names with accents) read into rows, beside the same bytes split at the delimiter and the line
// ends into the same fields by the simplest direct means. Figures in rows per second.

#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

#include "Libraries/Wizards/ImportCompetitor.h"
#include "bench/CompetitorFileText.h"

namespace {

constexpr int kRows = 10000;

const std::string& File()
{
    static const std::string text = ravelo::bench::CompetitorFileText(kRows);
    return text;
}

void BM_ReadCompetitorText(benchmark::State& state)
{
    ravelo::CImportCompetitor import;
    import.m_source = ravelo::CImportCompetitor::kSourceAnsiFile;
    import.m_codePage = 1252;
    for (auto _ : state) {
        if (!import.ReadCompetitorText(File()) || import.Rows().size() != kRows + 1)
            state.SkipWithError("not read");
        benchmark::DoNotOptimize(import.Rows().data());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ReadCompetitorText)->Unit(benchmark::kMillisecond);

// Baseline: the bytes cut at ';' and LF into fields, CR dropped, no decoding or detection.
void BM_SplitAtDelimiter(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<std::vector<std::string>> rows;
        std::string_view text = File();
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string_view::npos)
                end = text.size();
            std::string_view line = text.substr(start, end - start);
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            std::vector<std::string>& fields = rows.emplace_back();
            for (size_t at = 0;;) {
                const size_t next = line.find(';', at);
                fields.emplace_back(
                    line.substr(at, next == std::string_view::npos ? std::string_view::npos : next - at));
                if (next == std::string_view::npos)
                    break;
                at = next + 1;
            }
            start = end + 1;
        }
        if (rows.size() != kRows + 1)
            state.SkipWithError("not split");
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_SplitAtDelimiter)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
