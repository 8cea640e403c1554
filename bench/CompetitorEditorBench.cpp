// The competitor editor, each figure beside its baseline from the same round:
//   saving a run competitor with "update in group" into a group of 20 unfinished runs (the change
//   copies of the group and the other runs made and committed)  -  beside one plain change copy
//   of the competitor and its commit;
//   one keystroke's transponder checks in a run of 500 competitors (the row's change handler and
//   the owner search of the three rows)  -  beside one scan of the 500 competitors' transponders.
//
//   CompetitorEditorBench [--rounds N]

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>

#include <cstdio>
#include <string>
#include <vector>

#include "Libraries/RegistrationPage/CarDriverDialog.h"
#include "bench/BenchSupport.h"
#include "bench/ConsoleDataFeed.h"
#include "bench/QtBench.h"
#include "console/controls/UITheme.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/CompetitorContainer.h"
#include "framework/data/DataMessages.h"
#include "framework/data/Event.h"
#include "framework/data/Run.h"
#include "framework/kernel/KernelMessages.h"
#include "framework/views/RMComm.h"
#include "framework/views/RMMessages.h"
#include "tests/support/BoundModule.h"
#include "tests/support/KernelTestHost.h"

namespace ravelo::test {
namespace {

using bench::CReport;
using bench::Deliver;
using bench::EBetter;
using bench::LoadFullSet;
using bench::NowNs;
using bench::WriteCompetitors;

constexpr uint32_t kGroup = 0x80000001;
constexpr int kRuns = 40;  // every second one in the group
constexpr int kBigRunCompetitors = 500;

struct SHolder : CCompetitorsObserver {};

// The group of 20 runs with 20 competitors each, and run 0x40000000 (of the database) with 500.
void Load(CRMComm& comm, std::vector<std::unique_ptr<SHolder>>& holders)
{
    LoadFullSet(comm, kRuns);
    for (uint32_t id : {0x80000000u, kGroup}) {
        holders.push_back(std::make_unique<SHolder>());
        holders.back()->AttachSubject(comm.GetEvent(id));
        Deliver(comm, EVENT_SUBSCRIBE, [id](CMessage& m) {
            m.Write(id);
            WriteCompetitors(m, 20, "REG", 10000);
        });
    }
    for (int r = 0; r < kRuns; ++r) {
        const uint32_t id = CBaseRun::kRunIdBit | static_cast<uint32_t>(r);
        holders.push_back(std::make_unique<SHolder>());
        holders.back()->AttachSubject(comm.GetRun(id));
        Deliver(comm, RUN_SUBSCRIBE, [id, r](CMessage& m) {
            m.Write(id);
            WriteCompetitors(m, r == 0 ? kBigRunCompetitors : 20, "REG", 10000);
            m.Write(uint32_t{0});
        });
    }
}

void SaveRound(CReport& report, CRMComm& comm, SentMessages& sent)
{
    constexpr int kRepeats = 50;
    const uint32_t run = CBaseRun::kRunIdBit | 1;  // in the group
    CCarDriverDialog editor;
    editor.SetComm(&comm);
    int64_t spent = 0;
    size_t copies = 0;
    for (int i = 0; i < kRepeats; ++i) {
        editor.QueueRunCompetitor(run, 3);
        if (i == 0)
            editor.Create();
        else
            editor.OnInitDialog();
        editor.GetDlgItem<QCheckBox>(CCarDriverDialog::kUpdateGroup)->setChecked(true);
        editor.GetDlgItem<QCheckBox>(CCarDriverDialog::kUpdateDatabase)->setChecked(false);
        editor.GetDlgItem<QLineEdit>(CCarDriverDialog::kFirstName)->setText(QString::number(i));
        sent.Clear();
        const int64_t start = NowNs();
        editor.SaveCurrent(false);
        spent += NowNs() - start;
        copies = sent.Messages().size();
        editor.OnCancel();
    }
    const double ours = spent / 1e3 / kRepeats;
    int64_t plain = 0;
    for (int i = 0; i < kRepeats; ++i) {
        const int64_t start = NowNs();
        comm.ModifyCompetitor(run, 3)->m_firstName = std::to_string(i);
        comm.Commit(0, 0);
        plain += NowNs() - start;
    }
    // The run's copy, the group's and one for each of the 19 other runs, each owner's commit a message.
    if (copies != 21) {
        std::fprintf(stderr, "%zu messages sent by a save\n", copies);
        std::abort();
    }
    report.Add("save with update into a group of 20 runs", "us", EBetter::kLower, "one change copy and commit", ours,
               plain / 1e3 / kRepeats);
}

void KeystrokeRound(CReport& report, CRMComm& comm)
{
    constexpr int kRepeats = 200;
    const uint32_t run = CBaseRun::kRunIdBit;
    CCarDriverDialog editor;
    editor.SetComm(&comm);
    editor.QueueNewRunCompetitor(run, "");
    editor.Create();
    auto* row = editor.GetDlgItem<QLineEdit>(CCarDriverDialog::kTransponder1);
    std::string holder;
    int64_t spent = 0;
    for (int i = 0; i < kRepeats; ++i) {
        const QString typed = QString::number(10000 + (i * 37) % kBigRunCompetitors);
        const int64_t start = NowNs();
        row->setText(typed);  // the row's change handler
        holder.clear();
        if (editor.FindTransponderOwner(holder) != 2)
            std::abort();
        spent += NowNs() - start;
    }
    const double ours = spent / 1e3 / kRepeats;
    auto* competitors = dynamic_cast<CRun*>(comm.GetRun(run))->GetCompetitors();
    int64_t plain = 0;
    int found = 0;
    for (int i = 0; i < kRepeats; ++i) {
        const uint32_t wanted = static_cast<uint32_t>(10000 + (i * 37) % kBigRunCompetitors);
        const int64_t start = NowNs();
        for (CBaseCompetitor* c = competitors->GetFirst(); c != nullptr; c = competitors->GetNext())
            for (const uint32_t t : c->m_transponders)
                found += t == wanted ? 1 : 0;
        plain += NowNs() - start;
    }
    if (found != kRepeats)
        std::abort();
    report.Add("transponder checks per keystroke, run of 500", "us", EBetter::kLower, "one scan of 500 competitors",
               ours, plain / 1e3 / kRepeats);
    editor.OnCancel();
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
    ravelo::test::OwnerModule module;
    ravelo::test::SentMessages sent;
    sent.Bind(module, 0x38, 77, ravelo::test::kTestComputer);
    ravelo::CRMComm comm(&module, 1);
    std::vector<std::unique_ptr<ravelo::test::SHolder>> holders;
    ravelo::test::Load(comm, holders);
    ravelo::bench::CReport report("The competitor editor");
    for (int r = 0; r < rounds; ++r) {
        ravelo::test::SaveRound(report, comm, sent);
        ravelo::test::KeystrokeRound(report, comm);
    }
    report.Print();
    return 0;
}
