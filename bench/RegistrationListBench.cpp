// The registration view's competitor list: 100 database competitors dropped on a run of 20 in a
// group, until its one commit (duplicate and transponder checks, the start positions and the
// group's copies)  -  beside 100 plain new competitors filled from the database and committed.
// The competitor database window on 5,000 database competitors: one keystroke of a search as
// the operator types it (the search box's change to the filtered rows and the count label)  -
// beside a plain case-insensitive scan of the same cell texts for the same text.
//
//   RegistrationListBench [--rounds N]

#include <QApplication>

#include <strings.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Libraries/RegistrationPage/DatabaseCompetitorListCtrl.h"
#include "Libraries/RegistrationPage/EventRunCompetitorListCtrl.h"
#include "Libraries/RegistrationPage/NewCompetitorDatabaseDialog.h"
#include "bench/BenchSupport.h"
#include "bench/ConsoleDataFeed.h"
#include "bench/QtBench.h"
#include "console/controls/UITheme.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/DataMessages.h"
#include "framework/data/Event.h"
#include "framework/data/ModifyCompetitor.h"
#include "framework/data/Run.h"
#include "framework/kernel/KernelMessages.h"
#include "framework/kernel/Languages.h"
#include "framework/views/RMComm.h"
#include "framework/views/RMMessages.h"
#include "tests/support/BoundModule.h"
#include "tests/support/GlobalGuards.h"
#include "tests/support/KernelTestHost.h"
#include "tests/views/ViewTestSupport.h"

namespace ravelo::test {
namespace {

using bench::CReport;
using bench::Deliver;
using bench::EBetter;
using bench::LoadFullSet;
using bench::NowNs;
using bench::WriteCompetitors;

constexpr uint32_t kDatabase = 0x80000000;
constexpr uint32_t kGroup = 0x80000001;
constexpr uint32_t kRun = CBaseRun::kRunIdBit | 1;  // in the group
constexpr int kRuns = 4;
constexpr int kDropped = 100;

// Adds nothing to the observer. An instance only has to stay attached to an event or a run, and
// main() keeps the instances alive through all rounds.
struct SHolder : CCompetitorsObserver {};

// The full set comes first, because the events and the run must exist before a holder can attach
// to them. Each holder is attached before the subscription's answer with the competitors is
// delivered.
void Load(CRMComm& comm, std::vector<std::unique_ptr<SHolder>>& holders)
{
    LoadFullSet(comm, kRuns);
    for (uint32_t id : {kDatabase, kGroup}) {
        holders.push_back(std::make_unique<SHolder>());
        holders.back()->AttachSubject(comm.GetEvent(id));
        Deliver(comm, EVENT_SUBSCRIBE, [id](CMessage& m) {
            m.Write(id);
            // The database gets the 100 competitors that DropRound() drops. The group and the run
            // are filled with the same 20, as the arguments of the two REG calls agree.
            if (id == kDatabase)
                WriteCompetitors(m, kDropped, "DB", 20000);
            else
                WriteCompetitors(m, 20, "REG", 10000);
        });
    }
    holders.push_back(std::make_unique<SHolder>());
    holders.back()->AttachSubject(comm.GetRun(kRun));
    Deliver(comm, RUN_SUBSCRIBE, [](CMessage& m) {
        m.Write(kRun);
        WriteCompetitors(m, 20, "REG", 10000);
        m.Write(uint32_t{0});
    });
}

// Measures the list's whole drop, commit included, against the bare data calls for the same 100
// competitors. Both loops use the same keys and the same target run.
void DropRound(CReport& report, CRMComm& comm, CEventRunCompetitorListCtrl& list, SentMessages& sent)
{
    constexpr int kRepeats = 20;
    std::vector<uint32_t> keys;
    // The keys 0 to 99 must all exist in the database event that Load() filled, since the plain
    // loop below dereferences each competitor it looks up without a check.
    for (int k = 0; k < kDropped; ++k)
        keys.push_back(static_cast<uint32_t>(k));
    int64_t spent = 0;
    for (int i = 0; i < kRepeats; ++i) {
        // Emptied before every drop, outside the measured time, so that the count checked below
        // belongs to this drop alone. A repeat that sent nothing would end the benchmark instead
        // of lowering the average.
        sent.Clear();
        const int64_t start = NowNs();
        list.AddDatabaseCompetitors(keys);
        spent += NowNs() - start;
        // The run's and the group's change sets, each owner's commit one message.
        if (sent.Messages().size() != 2) {
            std::fprintf(stderr, "%zu messages sent by a drop\n", sent.Messages().size());
            std::abort();
        }
    }
    int64_t plain = 0;
    for (int i = 0; i < kRepeats; ++i) {
        const int64_t start = NowNs();
        for (uint32_t key : keys)
            comm.NewCompetitor(kRun)->CopyFrom(*comm.GetCompetitor(kDatabase, key), true);
        // One commit for all 100 competitors, inside the measured time, as the list's own commit
        // is.
        comm.Commit(0, 0);
        plain += NowNs() - start;
    }
    // Both figures are microseconds for a whole drop of 100, not for one competitor: the sum of 20
    // repeats / 1e3 / 20.
    report.Add("drop of 100 database competitors on a run, to its commit", "us", EBetter::kLower,
               "100 new competitors copied and committed", spent / 1e3 / kRepeats, plain / 1e3 / kRepeats);
}

constexpr int kSearched = 5000;

// The database view's columns as the server lays them out, all searched.
const CViewWriter& DatabaseWriter()
{
    // The order of these columns is the order of the texts in DatabaseRows(); the two have to
    // change together.
    static const CViewWriter writer({{"lgHeader_No", kCellString},
                                     {"lgHeader_First_Name", kCellString},
                                     {"lgHeader_Last_Name", kCellString},
                                     {"lgHeader_Name", kCellString},
                                     {"lgHeader_Class", kCellString},
                                     {"lgHeader_Car_RegNumber", kCellString},
                                     {"lgHeader_Driver_RegNumber", kCellString},
                                     {"lgHeader_Car_Transponders", kCellString},
                                     {"lgHeader_Label", kCellString}});
    return writer;
}

std::vector<SRowDef> DatabaseRows()
{
    const char* classes[] = {"Blue", "Green", "Red", "Junior", "Senior"};
    std::vector<SRowDef> rows;
    // Row 50 reads 50, First, McSearch50, First McSearch50, Blue, M50, M50D, 20050 and an empty
    // label. Every 50th row has the rare last name, 100 rows in all, while each row has a
    // registration number beginning with M.
    for (uint32_t k = 1; k <= kSearched; ++k) {
        const std::string number = std::to_string(k);
        const std::string last = (k % 50 == 0 ? "McSearch" : "Driver") + number;
        rows.push_back({k,
                        0,
                        {number, "First", last, "First " + last, classes[k % 5], "M" + number, "M" + number + "D",
                         std::to_string(20000 + k), ""}});
    }
    return rows;
}

// Rows in which any of the texts contains the text, without regard to case.
int PlainScan(const std::vector<SRowDef>& rows, const std::string& text)
{
    int found = 0;
    for (const SRowDef& row : rows)
        for (const std::string& cell : row.texts)
            if (::strcasestr(cell.c_str(), text.c_str()) != nullptr) {
                // A row counts once however many of its cells match, because the number is
                // compared with the rows shown in the window. For row 50 the text "mc" is in both
                // the last name and the full name.
                ++found;
                break;
            }
    return found;
}

void SearchRound(CReport& report, NewCompetitorDatabaseDialog& window, const std::vector<SRowDef>& rows)
{
    // The text narrows in steps: "m" matches all 5000 rows through the registration numbers, "mc"
    // to "mcsearch" match 100, and "mcsearch4" leaves 22, namely 400, 450 and the twenty from 4000
    // to 4950. So the average covers broad and narrow results.
    const std::string typed = "mcsearch4";
    auto* box = window.GetDlgItem<CUTF8Edit>(CCompetitorDatabaseDialog::kSearch);
    int64_t spent = 0;
    int64_t plain = 0;
    int keystrokes = 0;
    for (size_t length = 1; length <= typed.size(); ++length) {
        const std::string text = typed.substr(0, length);
        int64_t start = NowNs();
        // No events are processed between this call and the reading of the clock, so the filtering
        // has to happen within the text change itself. The count compared below would differ if it
        // came later.
        box->setText(QString::fromStdString(text));
        spent += NowNs() - start;
        start = NowNs();
        const int found = PlainScan(rows, text);
        plain += NowNs() - start;
        // The plain scan also serves as the expected result: both sides must find the same number
        // of rows at every keystroke, or the two times would not be for the same work.
        if (found != window.GetCompetitorList()->GetItemCount()) {
            std::fprintf(stderr, "\"%s\": %d rows shown, %d found\n", text.c_str(),
                         window.GetCompetitorList()->GetItemCount(), found);
            std::abort();
        }
        ++keystrokes;
    }
    // Leaves the box empty for the next round, whose first keystroke then starts from the
    // unfiltered rows again. The time for this is not counted.
    box->clear();
    report.Add("search as you type in 5,000 database competitors, per keystroke", "ms", EBetter::kLower,
               "a plain case-insensitive scan of the same texts", spent / 1e6 / keystrokes, plain / 1e6 / keystrokes);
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
    ravelo::CLanguages languages;
    languages.Init("/nonexistent/");
    ravelo::test::LanguagesGuard guard{&languages};
    ravelo::test::OwnerModule module;
    ravelo::test::SentMessages sent;
    sent.Bind(module, 0x38, 77, ravelo::test::kTestComputer);
    ravelo::CRMComm comm(&module, 1);
    // Declared after comm, so the holders are destroyed before the data they are attached to.
    std::vector<std::unique_ptr<ravelo::test::SHolder>> holders;
    ravelo::test::Load(comm, holders);
    ravelo::CEventRunCompetitorListCtrl list;
    list.Init(nullptr, &comm, nullptr);
    // Makes the run the list's owner, so the drops go to the same run that the plain loop fills.
    list.SetOwner(ravelo::test::kRun, std::string());
    ravelo::NewCompetitorDatabaseDialog window;
    window.Create();
    window.Init(nullptr, &comm);
    // The views must be opened before GetOpenView() below, whose result is dereferenced straight
    // away to take the layout and the rows.
    window.OpenDatabaseViews();
    // The same rows go to the window's view and to the plain scan, which is what lets
    // SearchRound() compare the counts.
    const std::vector<ravelo::test::SRowDef> rows = ravelo::test::DatabaseRows();
    ravelo::CTTView* view = window.GetCompetitorList()->GetOpenView();
    ravelo::test::DatabaseWriter().ApplyLayout(*view);
    ravelo::test::DatabaseWriter().ApplyWhole(*view, {}, rows);
    ravelo::bench::CReport report("The registration view's competitor list and the database window");
    for (int r = 0; r < rounds; ++r) {
        ravelo::test::DropRound(report, comm, list, sent);
        ravelo::test::SearchRound(report, window, rows);
    }
    report.Print();
    return 0;
}
