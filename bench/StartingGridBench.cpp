// The starting-grid creator placing a grid from a qualifying result of 500 rows (sandbagging on,
// every competitor new in the target), through to the change sets sent, beside the baseline of
// copying the same 500 competitors row by row. A plain program; medians of 101 rounds.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Libraries/Wizards/StartingGridCreator.h"
#include "bench/BenchSupport.h"
#include "bench/ConsoleDataFeed.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/DataMessages.h"
#include "framework/views/RMMessages.h"
#include "framework/views/TTView.h"
#include "tests/support/BoundModule.h"
#include "tests/views/ViewTestSupport.h"

namespace {

using namespace ravelo;
using Clock = std::chrono::steady_clock;

// Odd, so the sorted samples have a middle one, the 51st, and a few slow rounds do not move the
// median.
constexpr int kRounds = 101;
constexpr int kRows = 500;
constexpr uint32_t kTarget = 0x40000000;
// Must name a run that LoadFullSet puts in the store, because Prepare dereferences GetRun(kSource)
// without testing it.
constexpr uint32_t kSource = 0x40000001;

struct SHolder : CCompetitorsObserver {};

// The source run made a qualifying run, and both runs' lists held: the target empty.
void Prepare(CRMComm& comm, std::vector<std::unique_ptr<SHolder>>& holders)
{
    bench::LoadFullSet(comm, 2);
    // The message carries a whole serialized run, so fields not set here go out with their
    // defaults; the event id is copied from the stored run to keep the run in its event.
    CBaseRun run;
    run.m_id = kSource;
    run.m_eventId = comm.GetRun(kSource)->m_eventId;
    run.m_type = CBaseRun::kTypeQualifying;
    bench::Deliver(comm, RUN_MODIFY, [&](CMessage& m) { run.Serialize(m, false); });
    bench::Deliver(comm, SETTING_ADD, [](CMessage& m) { m.WriteText("Enable Sandbagging").WriteText("1"); });
    bench::Deliver(comm, SETTING_ADD, [](CMessage& m) { m.WriteText("Sandbagging Time").WriteText("2000000"); });
    // Both runs go through the same message form; a count of 0 gives the target a list that is
    // delivered but empty, so none of the source's competitors is in it yet.
    for (const auto& [id, count] : {std::pair{kTarget, 0}, std::pair{kSource, kRows}}) {
        holders.push_back(std::make_unique<SHolder>());
        holders.back()->AttachSubject(comm.GetRun(id));
        bench::Deliver(comm, RUN_SUBSCRIBE, [id, count](CMessage& m) {
            m.Write(id);
            bench::WriteCompetitors(m, count, "REG", 10000);
            m.Write(uint32_t{0});
        });
    }
}

// The result view of the source, filled with its 500 rows in reverse order of position.
CTTView* FillView(CRMComm& comm, test::CRecordingObserver& holder)
{
    CParameters parameters;
    // The run id goes in as decimal text: 0x40000001 becomes "1073741825".
    parameters.SetString("UniqueID", std::to_string(kSource));
    parameters.SetString("SortType", "1");
    CTTView* view = comm.GetView("lgView_Results", false, parameters, 0);
    holder.AttachView(view);
    // The same writer produces the layout and the rows, so each row's cells must follow this
    // column order: position, then best time.
    const test::CViewWriter writer({{"lgHeader_Pos", kCellDWord}, {"lgHeader_BestTm", kCellZTLTime}});
    std::vector<test::SRowDef> rows;
    // Row ids run from 0 to 499 and are later used as competitor ids in the source run. For k = 0
    // the position is 500 and the time 60000000; for k = 499 they are 1 and 60000499.
    for (int k = 0; k < kRows; ++k) {
        const auto position = static_cast<uint16_t>(kRows - k);
        rows.push_back(
            {static_cast<uint32_t>(k), 1, {std::to_string(position), std::to_string(60000000 + k)}, position});
    }
    // The columns are delivered before the rows that fill them.
    const std::vector<uint8_t> layout = writer.Layout();
    bench::Deliver(comm, RM_VIEW_SUBSCRIBE, [&](CMessage& m) {
        m.Write(view->GetId()).WriteRaw(layout.data(), static_cast<uint32_t>(layout.size()));
    });
    const std::vector<uint8_t> body = writer.Rows({}, rows);
    bench::Deliver(comm, RM_VIEW_WHOLE, [&](CMessage& m) {
        m.Write(view->GetId()).WriteRaw(body.data(), static_cast<uint32_t>(body.size()));
    });
    view->SetSortColumn("lgHeader_Pos", true);
    return view;
}

}  // namespace

int main()
{
    test::TestEnvironment environment;
    test::OwnerModule module;
    test::SentMessages sent;
    sent.Bind(module, 0x38, 77, test::kTestComputer);
    CRMComm comm(&module, 1);
    // Declared after comm, so these observers are destroyed before the store they are attached to;
    // the same holds for the view's holder below.
    std::vector<std::unique_ptr<SHolder>> holders;
    Prepare(comm, holders);
    test::CRecordingObserver holder;
    CTTView* view = FillView(comm, holder);
    size_t sink = 0;
    std::vector<double> copies;
    std::vector<double> grids;
    for (int round = 0; round < kRounds; ++round) {
        auto start = Clock::now();
        // Constructing the 500 empty competitors counts towards the baseline, but destroying them
        // does not, as they live until the round ends.
        std::vector<CBaseCompetitor> copied(kRows);
        size_t i = 0;
        // The index advances for rows whose competitor is found, and the view's 500 rows keep it
        // within the vector.
        for (const CTTViewRow* row : view->GetOrderedRows())
            if (const CBaseCompetitor* c = comm.GetCompetitor(kSource, row->GetId()))
                copied[i++].CopyFrom(*c, true);
        copies.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        sink += i;

        // Cleared before the clock starts, so the message count read below belongs to this round
        // alone.
        sent.Clear();
        start = Clock::now();
        CStartingGridCreator creator;
        creator.Init(&comm);
        creator.SetTarget(kTarget);
        creator.SetSource(kSource);
        creator.Create();
        grids.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        // Using both results keeps the work observable. With every row found, the copies add 101 x
        // 500 = 50500, so the printed last digit comes from the message counts.
        sink += creator.IsDone() ? sent.Messages().size() : 1000;
    }
    const double copy = bench::Median(copies);
    const double grid = bench::Median(grids);
    std::printf("starting grid from a %d-row qualifying result (sink %zu)\n", kRows, sink % 10);
    std::printf("baseline copying the rows' competitors %9.1f us\n", copy);
    std::printf("OnResult, placed and sent              %9.1f us  %6.1fx\n", grid, grid / copy);
    return 0;
}
