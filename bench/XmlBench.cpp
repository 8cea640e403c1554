// XML documents: parsing a 10 MB document (from text and from a file), and
// building documents element by element the way the writers do, then saving.
// Bytes per second for the parses; elements per second for the builds.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "framework/kernel/TextConversion.h"
#include "framework/kernel/XmlDocument.h"

namespace {

using ravelo::CXmlDocument;

// About 10 MB of records in the style of the event files.
const std::string& TenMegabytes()
{
    // clang-format off
    static const std::string text = [] {
        std::string t = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<competitors>\r\n";
        for (int i = 0; t.size() < 10 * 1024 * 1024; ++i) {
            std::string n = std::to_string(i);
            t += "  <competitor no=\"" + n + "\" class=\"Open\" firstname=\"J\xC3\xBCrgen\" lastname=\"M&#252;ller-" +
                 n + "\" transponders=\"" + n + "1234\">\r\n    <note>lap &lt; 1:30 &amp; fast</note>\r\n"
                 "    <!-- entry " + n + " -->\r\n  </competitor>\r\n";
        }
        return t + "</competitors>\r\n";
    }();
    // clang-format on
    return text;
}

std::string TempPath(const char* name)
{
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir != nullptr ? dir : "/tmp") + "/ravelo-xmlbench-" + std::to_string(getpid()) + "-" + name;
}

void BM_ParseText(benchmark::State& state)
{
    const std::u16string text = ravelo::Utf8StringToWide(TenMegabytes());
    for (auto _ : state) {
        CXmlDocument d;
        bool valid = d.SetDocumentString(text);
        benchmark::DoNotOptimize(valid);
        if (!valid)
            state.SkipWithError("not valid");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(TenMegabytes().size()));
}
BENCHMARK(BM_ParseText)->Unit(benchmark::kMillisecond);

void BM_LoadFile(benchmark::State& state)
{
    const std::string path = TempPath("load.xml");
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(TenMegabytes().data(), 1, TenMegabytes().size(), f);
    std::fclose(f);
    const std::u16string widePath = ravelo::Utf8StringToWide(path);
    for (auto _ : state) {
        CXmlDocument d;
        bool valid = d.LoadFile(widePath.c_str());
        benchmark::DoNotOptimize(valid);
        if (!valid)
            state.SkipWithError("not valid");
    }
    std::remove(path.c_str());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(TenMegabytes().size()));
}
BENCHMARK(BM_LoadFile)->Unit(benchmark::kMillisecond);

// The writer's order: each new element behind the one before, with two attributes.
void BM_BuildAndSave(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const std::string path = TempPath("build.xml");
    const std::u16string widePath = ravelo::Utf8StringToWide(path);
    for (auto _ : state) {
        CXmlDocument d;
        d.InsertNode(CXmlDocument::kNodeProcessingInstruction, u"xml version=\"1.0\"", 0);
        d.AddElementUtf8("competitors", "");
        d.EnterElement();
        for (int i = 0; i < count; ++i) {
            d.AddElementUtf8("competitor", i % 4 == 0 ? "" : "note & text");
            d.SetAttributeInt("no", i);
            d.SetAttributeText("name", "M\xC3\xBCller");
        }
        d.LeaveElement();
        if (!d.SaveFile(widePath.c_str()))
            state.SkipWithError("not saved");
    }
    std::remove(path.c_str());
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_BuildAndSave)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Children inserted into each element of a list as it is being built.
void BM_BuildNested(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        CXmlDocument d;
        d.AddElementUtf8("run", "");
        d.EnterElement();
        for (int i = 0; i < count / 4; ++i) {
            d.AddElementUtf8("lap", "");
            for (int k = 0; k < 3; ++k)
                d.InsertElement(u"time", u"1:23.456", CXmlDocument::kInsertAsChild);
        }
        benchmark::DoNotOptimize(d.GetText().size());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_BuildNested)->Arg(100000)->Unit(benchmark::kMillisecond);

// The worst order: every new element goes right behind the first one, in front
// of all the others, so the text and every element behind move each time.
void BM_BuildAtFront(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        CXmlDocument d;
        d.SetDocument(u"<list>\r\n<first/>\r\n</list>\r\n");
        for (int i = 0; i < count; ++i) {
            d.FindElement(u"/list/first");
            d.InsertElement(u"item", u"value", 0);
        }
        benchmark::DoNotOptimize(d.GetText().size());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_BuildAtFront)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
