// The points wizard's assignment, beside its baseline from the same round:
//   the points of a 2,000-row results view in 10 class groups (positions counted within each
//   group in view order, every row's change copy and the commits)  -  beside a plain loop that
//   gives each row its table points by a change copy and one commit.
//
//   PointsBench [--rounds N]

#include <string>
#include <vector>

#include "Libraries/ResultPage/Points.h"
#include "bench/BenchSupport.h"
#include "bench/SyntheticDataSet.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/DataMessages.h"
#include "framework/data/ModifyCompetitor.h"
#include "framework/data/PointsScheme.h"
#include "framework/data/Run.h"
#include "framework/views/RMComm.h"
#include "framework/views/RMMessages.h"
#include "framework/views/TTView.h"
#include "tests/support/BoundModule.h"
#include "tests/support/KernelTestHost.h"
#include "tests/views/ViewTestSupport.h"

namespace ravelo::test {
namespace {

using bench::CReport;
using bench::EBetter;
using bench::NowNs;

// Load announces the manager under this id, stamps it on each message it delivers and builds the
// data set for it, so all three uses must agree.
constexpr int64_t kManager = 0x0000AA0000BB00CCll;
constexpr uint32_t kRun = CBaseRun::kRunIdBit;
constexpr int kRows = 2000;
constexpr int kClasses = 10;

struct SHolder : CCompetitorsObserver {};

// Consecutive rows cycle through the classes: k = 0 and k = 10 both give "Class 0". Each class
// gets 200 of the 2,000 rows, and row k stands at place k / 10, counted from zero, within its
// class.
std::string ClassOf(int k) { return "Class " + std::to_string(k % kClasses); }

// Plays the manager's side into comm: module announced, host subscription, full data set, then the
// run's competitors. The order counts, as GetRun(kRun) is asked for only once the data set has
// been delivered.
void Load(CRMComm& comm, SHolder& holder)
{
    comm.OnModuleChanged(RESULT_MANAGER_MODULE, 5100, kManager, 1);
    // Writing leaves the message positioned at its end, so it is rewound before comm reads it.
    auto deliver = [&comm](CMessage& m) {
        m.SetSource(RESULT_MANAGER_MODULE, 5100, kManager);
        m.Rewind();
        comm.OnMessage(m);
    };
    CMessage subscribe(DATA_SUBSCRIBE, 0x38, 77, kTestComputer);
    subscribe.WriteText("rm-host");
    deliver(subscribe);
    std::unique_ptr<CMessage> set = SyntheticFullDataSet(1, 1, 1, kManager);
    deliver(*set);
    holder.AttachSubject(comm.GetRun(kRun));
    CMessage run(RUN_SUBSCRIBE, 0x38, 77, kTestComputer);
    run.Write(kRun);
    // The count goes ahead of the competitors and must equal the number of passes of the loop
    // below.
    run.Write(static_cast<uint32_t>(kRows));
    for (int k = 0; k < kRows; ++k) {
        CBaseCompetitor c;
        c.m_id = static_cast<uint32_t>(k + 1);
        c.m_number = std::to_string(k + 1);
        c.m_class = ClassOf(k);
        // k = 0, 97, 194 and so on up to 1940 get status 6, which makes 21 rows; the others get 0.
        c.m_status = static_cast<uint8_t>(k % 97 == 0 ? 6 : 0);
        c.Serialize(run, false);
    }
    run.Write(uint32_t{0});
    deliver(run);
}

// The results view: the rows in place order, every row classified.
void Fill(CTTView& view)
{
    const CViewWriter writer({{"lgHeader_Pos", kCellDWord, "Pos"},
                              {"lgHeader_No", kCellString, "No"},
                              {"lgHeader_Class", kCellString, "Class"}});
    std::vector<SRowDef> rows;
    // The row ids repeat the m_id values from Load (k + 1). Round hands them to ModifyCompetitor,
    // so the two numberings have to stay in step.
    for (int k = 0; k < kRows; ++k)
        rows.push_back({static_cast<uint32_t>(k + 1), 1, {std::to_string(k + 1), std::to_string(k + 1), ClassOf(k)}});
    writer.ApplyLayout(view);
    writer.ApplyWhole(view, {}, rows);
}

void Round(CReport& report, CRMComm& comm)
{
    CPointsScheme scheme;
    std::vector<double> table;
    // One entry for each place in a class: 200 values, from 999 for position 1 down to 800 for
    // position 200.
    for (int position = 1; position <= kRows / kClasses; ++position)
        table.push_back(1000.0 - position);
    scheme.SetPositionPoints(table);
    CPoints points(kRun);
    points.SetComm(&comm);
    CTTView view("lgView_Results", 7, true, 0, false, CParameters());
    points.AttachView(&view);
    Fill(view);
    constexpr int kRepeats = 20;
    std::vector<std::string> keys;
    for (int k = 0; k < kClasses; ++k)
        keys.push_back(ClassOf(k));
    std::vector<double> ours;
    std::vector<double> baseline;
    for (int i = 0; i < kRepeats; ++i) {
        int64_t start = NowNs();
        for (const std::string& key : keys)
            points.AssignPoints(view, key, scheme);
        ours.push_back((NowNs() - start) / 1e3);

        start = NowNs();
        int position = 0;
        for (const CTTViewRow* row : view.GetOrderedRows()) {
            // The position moves on only when a copy comes back. Ten rows share an entry: rows 0
            // to 9 take table[0] = 999 and row 1999 takes table[199] = 800. More than 2,000 rows
            // would run past the table.
            if (CModifyCompetitor* copy = comm.ModifyCompetitor(kRun, row->GetId()))
                copy->m_points = table[static_cast<size_t>(position++ / kClasses)];
        }
        comm.Commit(0, 0);
        baseline.push_back((NowNs() - start) / 1e3);
    }
    // Locals are destroyed in reverse order, view before points, so the two are parted while both
    // still exist.
    points.DetachView(&view);
    for (size_t i = 0; i < ours.size(); ++i)
        report.Add("points of 2000 rows in 10 class groups", "us", EBetter::kLower,
                   "a plain loop of table points and commit", ours[i], baseline[i]);
}

}  // namespace
}  // namespace ravelo::test

int main(int argc, char** argv)
{
    const ravelo::bench::SArguments arguments(argc, argv);
    ravelo::test::TestEnvironment environment;
    ravelo::test::OwnerModule module;
    ravelo::test::SentMessages sent;
    // Bound with the same 0x38, 77 and kTestComputer that Load puts into its subscribe messages,
    // and before comm is made on the module.
    sent.Bind(module, 0x38, 77, ravelo::test::kTestComputer);
    ravelo::CRMComm comm(&module, 1);
    ravelo::test::SHolder holder;
    // Loaded once: the rounds share this run, while each makes its own view and points object.
    ravelo::test::Load(comm, holder);
    ravelo::bench::CReport report("The points wizard's assignment");
    for (int r = 0; r < arguments.rounds; ++r)
        ravelo::test::Round(report, comm);
    report.Print();
    return 0;
}
