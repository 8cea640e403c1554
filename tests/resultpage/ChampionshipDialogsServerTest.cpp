// The display dialog of one console on a real RaveloServer: "apply to all" changes every
// championship, and the console stores each one the dialog names, so that a second console (a
// child program) reads the new layout and footers of all of them, not only of the one the dialog
// was opened for.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "Libraries/ResultPage/championship/Championship.h"
#include "Libraries/ResultPage/championship/ChampionshipList.h"
#include "Libraries/ResultPage/dialogs/ChampionshipDisplayDialog.h"
#include "tests/resultpage/ChampionshipPeer.h"
#include "tests/resultpage/EnglishTexts.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestPorts.h"
#include "tests/views/ClientConsole.h"

namespace ravelo::test {
namespace {

using namespace std::chrono_literals;
using Championship::CChampionship;
using Championship::CChampionshipList;

constexpr uint16_t kConsoleModule = 0x38;

std::string JournalText()
{
    std::string all;
    for (const std::string& entry : TheJournal().Entries())
        all += entry + "\n";
    return all;
}

// The operator's console: "list <action> <name>" per list notice; "display <name>|<footer>|<all>"
// runs the display dialog for that championship as the operator answers it (event totals, the
// footer, "apply to all" when <all> is 1), stores every championship it changed and notes
// "displayed <count>".
class DisplayConsole : public RMClientModule, private CRMCommObserver, private Championship::CChampionshipListObserver {
public:
    ~DisplayConsole() override
    {
        m_list.reset();
        DetachComm(m_comm.get());
    }
    void OnInitialize() override
    {
        RMClientModule::OnInitialize();
        AttachComm(m_comm.get());
        m_list = std::make_unique<CChampionshipList>();
        m_list->AddObserver(this);
        m_list->SetComm(this, m_comm.get());
    }

private:
    void OnReady() override { TheJournal().Add("ready"); }
    void OnListChanged(int action, CChampionship* c) override
    {
        TheJournal().Add("list " + std::to_string(action) + " " + (c != nullptr ? c->name : "-"));
    }
    void Run(const std::string& line) override
    {
        if (line.rfind("display ", 0) != 0)
            return;
        const std::string fields = line.substr(8);
        const size_t bar = fields.find('|');
        const size_t last = fields.rfind('|');
        const std::string name = fields.substr(0, bar);
        const std::string footer = fields.substr(bar + 1, last - bar - 1);
        const bool all = fields.substr(last + 1) == "1";
        CChampionship* chosen = nullptr;
        for (CChampionship* c = m_list->GetFirst(); c != nullptr; c = m_list->GetNext())
            if (c->name == name)
                chosen = c;
        CChampionshipDisplayDialog dialog;
        dialog.SetContext(m_comm.get(), m_list.get(), chosen);
        WhenOpen<CChampionshipDisplayDialog>([footer, all](CChampionshipDisplayDialog* open) {
            open->GetDlgItem<QComboBox>(CChampionshipDisplayDialog::kLayout)->setCurrentIndex(0);
            open->GetDlgItem<QLineEdit>(CChampionshipDisplayDialog::kFooters[0])
                ->setText(QString::fromStdString(footer));
            open->GetDlgItem<QCheckBox>(CChampionshipDisplayDialog::kApplyToAll)->setChecked(all);
            open->OnOK();
        });
        if (dialog.DoModal() == IDOK)
            for (const int32_t id : dialog.GetChanged())
                if (CChampionship* c = m_list->FindById(id))
                    m_list->Save(*c);
        TheJournal().Add("displayed " + std::to_string(dialog.GetChanged().size()));
    }

    std::unique_ptr<CChampionshipList> m_list;
};

CBaseModule* MakeConsole() { return new DisplayConsole(); }

class ChampionshipDialogsServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QtTestApp();
        UseEnglishTexts();
        ASSERT_EQ(StartServerListening(environment, server, "server"), ServerStart::kListening) << server->Err();
        ASSERT_TRUE(WaitUntil([&] { return CanConnect(environment.kernelPort); }, kProgramWait)) << server->Err();
    }
    void TearDown() override
    {
        console.reset();
        other.reset();
        if (server) {
            EXPECT_TRUE(server->Signal(SIGTERM));
            EXPECT_EQ(server->WaitExit(kProgramWait), 0) << server->Err();
        }
    }

    ServerEnvironment environment;
    std::unique_ptr<ChildProgram> server;
    std::unique_ptr<SClientConsole> console;
    std::unique_ptr<PeerProcess> other;
};

TEST_F(ChampionshipDialogsServerTest, ApplyToAllStoresEveryChampionshipForTheOtherConsole)
{
    other = StartChampionshipConsole(environment.kernelPort);
    console = std::make_unique<SClientConsole>(kConsoleModule, &MakeConsole, 1);
    console->kernel.Kernel().OpenConnection(Loopback(), environment.kernelPort);
    ASSERT_TRUE(console->kernel.WaitFor("ready", kProgramWait)) << JournalText();
    for (const char* made : {"Cup|2024", "Trophy|2023"}) {
        other->Send(std::string("56 new ") + made);
        const std::string name = std::string(made).substr(0, std::string(made).find('|'));
        ASSERT_TRUE(console->kernel.WaitFor("list 1 " + name, kProgramWait)) << JournalText();
    }

    // Only the chosen one first, then all of them.
    console->Command("display Cup|Own footer|0");
    ASSERT_TRUE(console->kernel.WaitFor("displayed 1", kProgramWait)) << JournalText();
    ASSERT_TRUE(console->kernel.WaitFor("list 2 Cup", kProgramWait)) << JournalText();
    console->Command("display Cup|Season news|1");
    ASSERT_TRUE(console->kernel.WaitFor("displayed 2", kProgramWait)) << JournalText();
    ASSERT_TRUE(console->kernel.WaitFor("list 2 Trophy", kProgramWait)) << JournalText();

    // The other console has both changes once its notices are in.
    std::vector<std::string> shown;
    EXPECT_TRUE(WaitUntil(
        [&] {
            shown = ChampionshipsOf(*other);
            return shown.size() == 2 && shown[0].find("Season news") != std::string::npos &&
                   shown[1].find("Season news") != std::string::npos;
        },
        kProgramWait));
    ASSERT_EQ(shown.size(), 2u);
    for (const std::string& championship : shown) {
        EXPECT_NE(championship.find("<footer1>Season news</footer1>"), std::string::npos) << championship;
        EXPECT_NE(championship.find("viewmode=\"viewevent\""), std::string::npos) << championship;
    }
}

}  // namespace
}  // namespace ravelo::test
