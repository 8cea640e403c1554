// The console's merge definition with 51 items (each with a filter, class filters with three
// values): reading its text, building it, and both, beside the baseline of the XML class parsing
// the same text alone. A plain program; medians of 101 rounds of 100 repetitions.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "Libraries/Wizards/MergeDefinition.h"
#include "framework/kernel/XmlDocument.h"

namespace {

using namespace ravelo;
using Clock = std::chrono::steady_clock;

// Odd, so the median is a real sample, the one at index 50 after sorting.
constexpr int kRounds = 101;
constexpr int kRepeats = 100;

double Median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

// Times a block of 100 calls per sample and divides by 100, so the cost of reading the clock is
// spread over the block. A block of 1,500 us gives 15 us per call.
template <class Work>
double MedianMicros(Work work)
{
    std::vector<double> samples;
    for (int round = 0; round < kRounds; ++round) {
        const auto start = Clock::now();
        for (int i = 0; i < kRepeats; ++i)
            work();
        samples.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count() / kRepeats);
    }
    return Median(samples);
}

// Makes the one text that all four measurements share.
std::string FullText()
{
    CMergeDefinition definition;
    for (uint32_t i = 0; i < CMergeDefinition::kMaxItems; ++i) {
        CMergeSelectedItem* item = definition.AddItem(0x40000100 + i);
        // Filter kinds go round 1, 2, 3: item 0 gets 1, item 4 gets 2. Only items of the class
        // kind receive the list of values.
        item->m_filter = static_cast<int32_t>(i % 3 + 1);
        item->m_min = 1;
        item->m_max = 10;
        if (item->m_filter == CMergeSelectedItem::kFilterClass)
            item->m_values = {"Pro", "Am", "Junior"};
    }
    definition.SetMethod(CMergeDefinition::kMethodSum);
    definition.SetDuplicate(3);
    definition.SetBestX(5);
    definition.m_requirement = CMergeDefinition::kRequirePosition;
    definition.m_positionLimit = 30;
    return definition.BuildText();
}

}  // namespace

int main()
{
    const std::string text = FullText();
    // Filled once outside the timing, so that the build figure holds no parsing.
    CMergeDefinition built;
    built.Parse(text);
    // Each measured call adds something from its result, and the sum is printed, so the compiler
    // cannot drop the work.
    size_t sink = 0;
    // Creating and destroying the document belongs to the time, as it does for the definition in
    // the read and read-then-build figures.
    const double parse = MedianMicros([&] {
        CXmlDocument document;
        document.SetDocumentUtf8(text);
        sink += static_cast<size_t>(document.IsValid());
    });
    const double read = MedianMicros([&] {
        CMergeDefinition definition;
        definition.Parse(text);
        sink += static_cast<size_t>(definition.GetItemCount());
    });
    const double build = MedianMicros([&] { sink += built.BuildText().size(); });
    const double both = MedianMicros([&] {
        CMergeDefinition definition;
        definition.Parse(text);
        sink += definition.BuildText().size();
    });
    // Only the last digit of the sum is shown, as its value has no meaning.
    std::printf("merge definition, 51 items, %zu bytes (sink %zu)\n", text.size(), sink % 10);
    std::printf("baseline XML parse alone   %9.2f us\n", parse);
    // The ratio is against the plain XML parse: 30 us beside 20 us prints 1.50x.
    std::printf("read (Parse)               %9.2f us  %5.2fx\n", read, read / parse);
    std::printf("build (BuildText)          %9.2f us  %5.2fx\n", build, build / parse);
    std::printf("read then build            %9.2f us  %5.2fx\n", both, both / parse);
    return 0;
}
