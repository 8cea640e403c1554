// The distribution page's outputs: "current.xml" rewritten with a 60-row results table (the
// run-information page rebuilt and replaced whole) beside the results view's own XML text and
// one plain write of the same bytes; one tick of the page's output lines beside the five detail
// texts formatted into fixed buffers. On a result-manager client fed by a scripted module 5.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QWidget>

#include "Libraries/DistributionPage/DatafeedComm.h"
#include "Libraries/DistributionPage/Page/DistributionPage.h"
#include "Libraries/Online/RDSServerTable.h"
#include "bench/BenchSupport.h"
#include "bench/QtBench.h"
#include "console/controls/Profile.h"
#include "framework/data/BaseRun.h"
#include "framework/kernel/Parameters.h"
#include "framework/views/RMComm.h"
#include "framework/views/TTView.h"
#include "tests/feeds/ScriptedResultManager.h"
#include "tests/support/BoundModule.h"
#include "tests/support/Files.h"
#include "tests/support/KernelTestHost.h"
#include "tests/support/TempFolder.h"

namespace ravelo::test {
namespace {

using bench::CReport;
using bench::EBetter;
using bench::NowNs;

constexpr uint32_t kEventId = 0x80000001;
// The data set in main, the UniqueID parameter in RunView and the GetRun call in XmlRound have to
// agree on this id.
constexpr uint32_t kRunId = 0x40000001;
// XmlRound takes this row count as proof that the results view is filled. It also looks for the
// literal "Driver 60", and the report names say 60 rows, so change those along with it.
constexpr int kRows = 60;
constexpr int kRewrites = 200;

const std::vector<SViewColumn> kRunInfoColumns = {
    {"lgHeader_Run", kCellString}, {"lgHeader_Flag", kCellString}, {"lgHeader_FlagSpecial", kCellInteger}};
// The names must match the keys of the cells built in ResultRows.
const std::vector<SViewColumn> kResultColumns = {{"lgHeader_Pos", kCellInteger},
                                                 {"lgHeader_No", kCellString},
                                                 {"lgHeader_Name", kCellString},
                                                 {"lgHeader_Laps", kCellInteger},
                                                 {"lgHeader_LastPitLap", kCellString}};

std::vector<SViewRow> ResultRows()
{
    // Row ids and positions run from 1 to 60. Laps fall by one every third row through integer
    // division: 40 for row 1, 39 for row 3, 20 for row 60. The ampersand in each name has to be
    // escaped in XML, so writing the text involves more than copying.
    std::vector<SViewRow> rows;
    for (int i = 1; i <= kRows; ++i)
        rows.push_back({static_cast<uint32_t>(i),
                        {{"lgHeader_Pos", int64_t{i}},
                         {"lgHeader_No", std::to_string(100 + i)},
                         {"lgHeader_Name", "Driver " + std::to_string(i) + " & Co"},
                         {"lgHeader_Laps", int64_t{40 - i / 3}},
                         {"lgHeader_LastPitLap", std::to_string(i % 9)}}});
    return rows;
}

// The result may be null, which XmlRound checks before it touches either view.
CTTView* RunView(CRMComm& comm, const char* name)
{
    CParameters parameters;
    parameters.SetUInt("UniqueID", kRunId);
    parameters.SetInt("DoNotShowDoublePositions", 1);
    return comm.GetView(name, false, parameters, 0);
}

// Runs the work count times and returns the mean in microseconds: 200 calls in 30,000,000 ns are
// 30,000 us, or 150 us each. The count must be above zero. The index is passed on so that the work
// can vary from call to call.
template <typename F>
double MicrosEach(int count, F&& work)
{
    const auto start = NowNs();
    for (int i = 0; i < count; ++i)
        work(i);
    return (NowNs() - start) / 1e3 / count;
}

// Builds both pages afresh, links them, gives them the run and lets the scripted manager answer,
// then times the rewrite and its two baselines. The position in the name list matters: page 0 is
// the run information, page 1 the results.
void XmlRound(CReport& report, CRMComm& comm, CScriptedResultManager& rm, const TempFolder& folder)
{
    std::vector<std::unique_ptr<CRDSServerTable>> pages;
    for (const char* name : {"lgView_RunInfo", "lgView_Results"}) {
        pages.push_back(std::make_unique<CRDSServerTable>(&comm, name));
        pages.back()->SetFolder(folder.Path());
        pages.back()->Enable(true);
    }
    // The link is a raw pointer; both pages stay owned by the vector until the function returns.
    pages[0]->SetLinkedTable(pages[1].get());
    CBaseRun* run = comm.GetRun(kRunId);
    for (auto& page : pages)
        page->SetRun(run);
    // Nothing is pumped after the two RunView calls below, so the 60 rows tested there must be
    // present as soon as the views are returned.
    rm.Pump();
    CTTView* runInfo = RunView(comm, "lgView_RunInfo");
    CTTView* results = RunView(comm, "lgView_Results");
    if (runInfo == nullptr || results == nullptr || results->GetRowCount() != kRows) {
        std::fprintf(stderr, "the views did not open\n");
        return;
    }
    // Calling the notification handler directly with the run-information view makes each turn one
    // rewrite, with no message delivery in the figure.
    const double rewrite = MicrosEach(kRewrites, [&](int) { pages[0]->OnNotifyData(0, runInfo); });
    // Read once, after the timed loop, so the plain write below handles exactly the bytes the last
    // rewrite left.
    const std::string page = ReadWholeFile(folder.File("current.xml"));
    size_t xmlBytes = 0;
    const double toXml = MicrosEach(kRewrites, [&](int) { xmlBytes += results->ToXml().size(); });
    // A name of its own keeps the plain writes away from current.xml.
    const std::string plain = folder.File("plain.xml");
    const double write = MicrosEach(kRewrites, [&](int) {
        FILE* file = std::fopen(plain.c_str(), "wb");
        std::fwrite(page.data(), 1, page.size(), file);
        std::fclose(file);
    });
    report.Add("current.xml rewrite, 60 result rows", "us", EBetter::kLower, "results view ToXml", rewrite, toXml);
    report.Add("current.xml rewrite, 60 result rows", "us", EBetter::kLower, "one plain write of the page", rewrite,
               write);
    // Driver 60 is in the last row, so finding it shows that the table reached the page to its
    // end. Testing xmlBytes also gives the ToXml loop a result that is used.
    if (page.find("Driver 60") == std::string::npos || xmlBytes == 0)
        std::fprintf(stderr, "unexpected page of %zu bytes\n", page.size());
}

void TickRound(CReport& report, CDistributionPage& page, const std::string& folder)
{
    constexpr int kTicks = 2000;
    const double tick = MicrosEach(kTicks, [&](int) { page.RefreshOutputs(); });
    std::string sink;
    const double fixed = MicrosEach(kTicks, [&](int i) {
        char line[1024];
        // The port alternates between 50000 and 50001, so the first line differs from one tick to
        // the next.
        std::snprintf(line, 256, "%s: %s ( %s - %s: %d )", "Host", "timing-server", "127.0.0.1", "Port", 50000 + i % 2);
        // Assigning here and appending below leaves the five texts of one tick in sink, so it does
        // not grow over the 2,000 ticks.
        sink = line;
        std::snprintf(line, 256, "%s: %s ( %s - %s: %d )", "Host", "timing-server", "127.0.0.1", "Port", 50003);
        sink += line;
        // The limit of 64 cuts long folders: after "Path: " at most 57 characters of the path
        // remain, plus the terminating zero.
        std::snprintf(line, 64, "%s: %s", "Path", folder.c_str());
        sink += line;
        std::snprintf(line, 64, "%s", "Status: Idle");
        sink += line;
        std::snprintf(line, 1024, "%s, %s %s", "Status: Enabled", "Event:", "Sim");
        sink += line;
    });
    report.Add("RefreshOutputs tick, five lines", "us", EBetter::kLower, "five snprintf into fixed buffers", tick,
               fixed);
    if (sink.empty())
        std::fprintf(stderr, "no texts\n");
}

}  // namespace
}  // namespace ravelo::test

int main(int argc, char** argv)
{
    using namespace ravelo;
    using namespace ravelo::test;
    bench::SQtBench<> qt(argc, argv);
    OwnerModule module;
    SentMessages sent;
    sent.Bind(module, 0x38, 77, kTestComputer);
    CRMComm comm(&module, 1);
    CScriptedResultManager rm(comm, sent);
    // Both views are defined before rm.Connect, so the scripted side already holds their columns
    // and rows when the client connects.
    rm.DefineView("lgView_RunInfo", kRunInfoColumns,
                  {{1, {{"lgHeader_Run", std::string("Race")}, {"lgHeader_Flag", std::string("Flag 1")}}}});
    rm.DefineView("lgView_Results", kResultColumns, ResultRows());
    SDataSet set;
    set.events = {{kEventId, "Sim", "S"}};
    set.runs = {{kRunId, kEventId, "Race", "R", 2, CBaseRun::kFlagAlwaysSet | CBaseRun::kFlagActive}};
    rm.Connect(set);
    TempFolder folder("distributionbench");

    // The page without the app feed's listener and without module 32.
    AppProfile().SetPath("");
    AppProfile().WriteProfileInt("Modules\\Distribution", "ProBufFeedEnabled", 0);
    RegisterDistributionPage();
    CDatafeedComm datafeed(&module, 32);
    QWidget frame;
    frame.resize(1200, 700);
    // This one page serves all tick rounds, whereas XmlRound makes new tables in each round.
    auto page = std::make_unique<CDistributionPage>(&comm, &datafeed, nullptr);
    page->CreatePage(&frame);
    page->setGeometry(frame.rect());

    bench::CReport report("The distribution page's outputs");
    for (int r = 0; r < qt.arguments.rounds; ++r) {
        // The arguments can select one part, so neither round may rely on the other having run.
        if (qt.arguments.Runs("xml"))
            XmlRound(report, comm, rm, folder);
        if (qt.arguments.Runs("tick"))
            TickRound(report, *page, folder.Path());
    }
    report.Print();
    // The page goes while the frame, the datafeed and comm still exist. A Qt child widget leaves
    // its parent when destroyed, so the frame does not delete it a second time.
    page.reset();
    return 0;
}
