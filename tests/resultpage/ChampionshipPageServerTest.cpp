// The championship page of a console in this process on a real RaveloServer, beside a second
// console (a child program) that adds, changes and reads the championships: a championship made
// through the page shown as soon as its own notice comes (not another console's that comes first),
// a round from a points file, a tie moved up through the standings page's link in the browser, rounds
// edited and deleted, links that only cancel, the overview brought back by a change elsewhere, the
// export, and the page file gone with the page.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPrintDialog>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWebEnginePage>

#include "Libraries/ResultPage/championship/Championship.h"
#include "Libraries/ResultPage/championship/Round.h"
#include "Libraries/ResultPage/dialogs/ChampionshipDetailsDialog.h"
#include "Libraries/ResultPage/dialogs/NewRoundDialog.h"
#include "Libraries/ResultPage/dialogs/PrintChampionshipDialog.h"
#include "Libraries/ResultPage/dialogs/RoundDialog.h"
#include "Libraries/ResultPage/page/ChampionshipPage.h"
#include "console/controls/Profile.h"
#include "console/controls/UTF8ComboBoxEx.h"
#include "console/controls/ZTLListCtrl.h"
#include "console/controls/ZTLMenu.h"
#include "console/controls/ZTLTasksControl.h"
#include "console/shell/ConsoleLanguageTexts.h"
#include "console/shell/DialogLib.h"
#include "framework/data/BaseEvent.h"
#include "platform/MessageBox.h"
#include "tests/resultpage/ChampionshipPageSteps.h"
#include "tests/resultpage/ChampionshipPeer.h"
#include "tests/resultpage/EnglishTexts.h"
#include "tests/support/Command.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPorts.h"
#include "tests/views/ClientConsole.h"

namespace ravelo::test {
namespace {

using namespace std::chrono_literals;
using Championship::CChampionship;
using P = CChampionshipPage;

constexpr uint16_t kConsoleModule = 0x38;

// Two of three tied on points and places: the standings page offers the second a move up.
const char* const kTiedRound =
    "<round name=\"Spring &amp; Co\" date=\"01.05.\"><result id=\"1\" name=\"Final\" shortname=\"Fi\"/>"
    "<competitor no=\"1\" firstname=\"Ann\" lastname=\"Ash\" class=\"A\" position=\"1\">"
    "<resultrow id=\"1\" name=\"Final\" points=\"20\" position=\"1\"/></competitor>"
    "<competitor no=\"2\" firstname=\"Bo\" lastname=\"Berg\" class=\"A\" position=\"1\">"
    "<resultrow id=\"1\" name=\"Final\" points=\"20\" position=\"1\"/></competitor>"
    "<competitor no=\"3\" firstname=\"Cy\" lastname=\"Cole\" class=\"A\" position=\"3\">"
    "<resultrow id=\"1\" name=\"Final\" points=\"10\" position=\"3\"/></competitor></round>";

std::string JournalText()
{
    std::string all;
    for (const std::string& entry : TheJournal().Entries())
        all += entry + "\n";
    return all;
}

class ChampionshipPageServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QtTestApp();
        static const bool registered = [] {
            RegisterLanguageTable(ConsoleLanguageTable());  // the round question's caption
            return true;
        }();
        (void)registered;
        UseEnglishTexts();
        RegisterChampionshipPage();
        platform::SetMessageBoxHandler([this](const std::string& text, const std::string& caption, uint32_t type) {
            shown.push_back(caption + ": " + text);
            return (type & 0xF) == MB_YESNO ? answer : IDOK;
        });
        ASSERT_EQ(StartServerListening(environment, server, "server"), ServerStart::kListening) << server->Err();
        ASSERT_TRUE(WaitUntil([&] { return CanConnect(environment.kernelPort); }, kProgramWait)) << server->Err();
        other = StartChampionshipConsole(environment.kernelPort);
        console = std::make_unique<SClientConsole>(kConsoleModule, &ChampionshipClient::Make, 1);
        std::filesystem::create_directories(folder.Path() + "/Config");
        AppProfile().SetPath(folder.Path() + "/Config/Ravelo.ini");
        console->kernel.Kernel().OpenConnection(Loopback(), environment.kernelPort);
        ASSERT_TRUE(console->kernel.WaitFor("ready", kProgramWait)) << JournalText();
    }
    void TearDown() override
    {
        page.reset();
        frame.reset();
        platform::SetMessageBoxHandler({});
        CDialogLib::PopupMenuHandler() = {};
        AppProfile().SetPath("");
        console.reset();
        other.reset();
        if (server) {
            EXPECT_TRUE(server->Signal(SIGTERM));
            EXPECT_EQ(server->WaitExit(kProgramWait), 0) << server->Err();
        }
    }
    // The other console's record of the named championship, once it satisfies holds; the page
    // and its browser go on meanwhile.
    std::string OtherReads(const std::string& name, const std::function<bool(const std::string&)>& holds)
    {
        std::string found;
        Pump([&] { return !(found = RecordOf(*other, name, holds)).empty(); });
        return found;
    }
    bool Pump(const std::function<bool()>& done)
    {
        return console->kernel.Host().RunUntil(
            [&] {
                QCoreApplication::processEvents();
                return done();
            },
            kProgramWait);
    }
    // Once the browser has loaded the page file anew and shows text.
    bool Shows(const std::string& text)
    {
        return Pump([&] { return PageShows(*page, text); });
    }
    void OpenPage()
    {
        frame = std::make_unique<QWidget>();
        frame->resize(1400, 760);
        SPageServices services;
        services.module = ChampionshipClient::First();
        services.rmComm = ChampionshipClient::First()->Comm();
        page = std::make_unique<CChampionshipPage>(services);
        page->CreatePage(frame.get());
        page->setGeometry(frame->rect());
        frame->show();
        page->show();
    }
    // A command whose dialog the answer handles once open, the console's kernel served meanwhile.
    template <typename D>
    void RunModal(int command, std::function<void(D*)> answer)
    {
        QTimer pump;
        QObject::connect(&pump, &QTimer::timeout, [this] { console->kernel.Host().Drain(); });
        pump.start(5);
        WhenOpen<D>(std::move(answer));
        page->OnCommand(command);
    }
    CChampionship* Named(const std::string& name)
    {
        for (CChampionship* c = page->GetList()->GetFirst(); c != nullptr; c = page->GetList()->GetNext())
            if (c->name == name)
                return c;
        return nullptr;
    }
    // The page opened on the one championship the other console made ("<name>|<season>").
    void ShowMadeElsewhere(const std::string& nameAndSeason)
    {
        other->Send("56 new " + nameAndSeason);
        ASSERT_FALSE(other->TakeThrough("saved", std::chrono::seconds(30)).empty());
        OpenPage();
        ASSERT_TRUE(Pump([&] { return page->GetList()->GetCount() == 1; }));
        page->ShowChampionship(Named(nameAndSeason.substr(0, nameAndSeason.find('|'))));
    }
    void ClickLink(const std::string& href) { test::ClickLink(*page, href); }
    std::string PointsFile(const std::string& text)
    {
        const std::string path = folder.Path() + "/round.xml";
        std::ofstream(path) << text;
        return path;
    }

    ServerEnvironment environment;
    TempFolder folder;
    std::unique_ptr<ChildProgram> server;
    std::unique_ptr<PeerProcess> other;
    std::unique_ptr<SClientConsole> console;
    std::unique_ptr<QWidget> frame;
    std::unique_ptr<CChampionshipPage> page;
    std::vector<std::string> shown;
    int answer = IDYES;
};

TEST_F(ChampionshipPageServerTest, ChampionshipMadeOnThePageIsKeptThroughItsRoundsAndLinks)
{
    other->Send("56 new Trophy|2023");
    ASSERT_FALSE(other->TakeThrough("saved", 30s).empty());
    OpenPage();
    ASSERT_TRUE(Pump([&] { return page->GetList()->GetCount() == 1; }));
    ASSERT_TRUE(Shows("Trophy"));
    EXPECT_EQ(page->GetCurrent(), nullptr);
    EXPECT_FALSE(TaskEnabled(*page->GetTasks(), P::kEditChampionship));
    EXPECT_FALSE(SaveScreenshot(*frame, "championship_page_overview").empty());

    // While the details are open another console adds a championship; its notice comes before
    // that of the page's own, and the page shows its own.
    WhenOpen<CChampionshipDetailsDialog>([&](CChampionshipDetailsDialog* d) {
        other->Send("56 new Rival|2022");
        other->TakeThrough("saved", 30s);
        // The other console's save is acknowledged before this console hears of it.
        EXPECT_TRUE(Pump([&] { return page->GetList()->GetCount() == 2; }));
        d->GetDlgItem<QLineEdit>(CChampionshipDetailsDialog::kName)->setText("Cup");
        d->GetDlgItem<QLineEdit>(CChampionshipDetailsDialog::kSeason)->setText("2024");
        d->OnOK();
    });
    page->OnCommand(P::kNewChampionship);
    ASSERT_TRUE(Pump([&] { return page->GetList()->GetCount() == 3 && page->GetCurrent() != nullptr; }));
    EXPECT_EQ(page->GetCurrent()->name, "Cup");
    const int cupRow = page->GetSelector()->currentIndex();
    ASSERT_GE(cupRow, 0);
    EXPECT_EQ(page->GetSelector()->currentText(), "Cup");
    EXPECT_EQ(AppProfile().GetProfileInt(P::kProfileSection, P::kProfileKey, -1), page->GetCurrent()->entityId);
    // Seasons descending, each under its header row.
    std::vector<std::string> rows;
    for (int i = 0; i < page->GetSelector()->count(); ++i)
        rows.push_back(page->GetSelector()->itemText(i).toStdString());
    EXPECT_EQ(rows, (std::vector<std::string>{"2024", "Cup", "2023", "Trophy", "2022", "Rival"}));

    // A round from a points file, through the new-round dialog of the page's event.
    CBaseEvent event;
    event.m_id = 7;
    page->SelectEvent(&event);
    const std::string file = PointsFile(kTiedRound);
    RunModal<CNewRoundDialog>(P::kNewRound, [&](CNewRoundDialog* d) {
        d->GetDlgItem<QRadioButton>(CNewRoundDialog::kFromFile)->click();
        d->OnNext();
        d->GetDlgItem<QLineEdit>(CNewRoundDialog::kPath)->setText(QString::fromStdString(file));
        d->OnNext();
    });
    EXPECT_NE(OtherReads("Cup", [](const std::string& l) { return l.find("|1|") != std::string::npos; }), "");
    ASSERT_TRUE(Pump([&] { return page->GetRoundList()->GetItemCount() == 1; }));
    EXPECT_EQ(page->GetRoundList()->GetItemTextUTF8(0, 1), "Spring & Co");

    // Ties shown: the second of the tie moves up through its link in the browser.
    page->GetDisplayTies()->click();
    ASSERT_TRUE(Shows("Bo"));
    const std::string before = page->GetBrowser()->GetPlainText();
    EXPECT_LT(before.find("Ann"), before.find("Bo"));
    EXPECT_FALSE(SaveScreenshot(*frame, "championship_page_standings").empty());
    ClickLink("action=1&id=2");
    const std::string moved =
        OtherReads("Cup", [](const std::string& l) { return l.find("tiesolver") != std::string::npos; });
    EXPECT_TRUE(std::regex_search(moved, std::regex("lastname=\"Berg\"[^>]*tiesolver=\"1\""))) << moved;
    EXPECT_TRUE(std::regex_search(moved, std::regex("lastname=\"Ash\"[^>]*tiesolver=\"2\""))) << moved;
    ASSERT_TRUE(Pump([&] {
        const std::string text = page->GetBrowser()->GetPlainText();
        return text.find("Bo") != std::string::npos && text.find("Bo") < text.find("Ann");
    }));
    // The link was cancelled: the browser still shows the page file.
    EXPECT_EQ(page->GetBrowser()->url().toLocalFile().toStdString(), page->GetPageFile());

    // The round renamed in its dialog (name taken on OK), then deleted after the question.
    page->GetRoundList()->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    ASSERT_NE(page->GetSelectedRound(), nullptr);
    EXPECT_TRUE(TaskEnabled(*page->GetTasks(), P::kEditRound));
    RunModal<CRoundDialog>(P::kEditRound, [](CRoundDialog* d) {
        d->GetDlgItem<QLineEdit>(CRoundDialog::kName)->setText("Summer");
        d->OnOK();
    });
    EXPECT_NE(OtherReads("Cup", [](const std::string& l) { return l.find("name=\"Summer\"") != std::string::npos; }),
              "");
    ASSERT_TRUE(Pump([&] {
        return page->GetRoundList()->GetItemCount() == 1 && page->GetRoundList()->GetItemTextUTF8(0, 1) == "Summer";
    }));
    page->GetRoundList()->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    answer = IDNO;
    page->OnCommand(P::kDeleteRound);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown.back(), "Delete event: Delete the selected event result from the championship?");
    EXPECT_EQ(page->GetCurrent()->GetRoundCount(), 1);
    answer = IDYES;
    // Through the round list's menu, as the operator right-clicks it.
    CDialogLib::PopupMenuHandler() = [](CZTLMenu& menu) {
        return menu.GetMenuItemCount() == 3 ? static_cast<unsigned>(P::kDeleteRound) : 0u;
    };
    page->ShowRoundMenu();
    EXPECT_EQ(page->GetSelectedRound(), nullptr);
    EXPECT_NE(OtherReads("Cup", [](const std::string& l) { return l.find("|0|") != std::string::npos; }), "");

    // A change of another championship made elsewhere brings the overview back.
    other->Send("56 change Trophy|Trophy B");
    ASSERT_TRUE(Pump([&] { return page->GetCurrent() == nullptr; }));
    ASSERT_TRUE(Shows("Trophy B"));
    EXPECT_EQ(page->GetSelector()->currentIndex(), -1);
    EXPECT_FALSE(TaskEnabled(*page->GetTasks(), P::kEditChampionship));

    // The overview's link of a championship shows it.
    ClickLink("action=5&id=" + std::to_string(Named("Rival")->serial));
    ASSERT_TRUE(Pump([&] { return page->GetCurrent() == Named("Rival"); }));
    EXPECT_EQ(page->GetSelector()->currentText(), "Rival");
    EXPECT_TRUE(Shows("Rival"));

    // Deleted after its question: gone for the other console too, the overview shown.
    shown.clear();
    page->OnCommand(P::kDeleteChampionship);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "Delete a championship: Delete the championship 'Rival' with all its event results?");
    EXPECT_EQ(page->GetCurrent(), nullptr);
    ASSERT_TRUE(Pump([&] { return page->GetList()->GetCount() == 2; }));
    EXPECT_TRUE(Pump([&] {
        const std::vector<std::string> lines = ChampionshipsOf(*other);
        return lines.size() == 2 && std::none_of(lines.begin(), lines.end(),
                                                 [](const std::string& line) { return line.rfind("Rival|", 0) == 0; });
    }));
    EXPECT_TRUE(Shows("Trophy B"));
}

// Under an open dialog or question another console changes or deletes the championship: the
// change reads its rounds anew, and the round renamed in the open dialog is still the one stored;
// a championship deleted under the round's question or under its details leaves nothing to change.
TEST_F(ChampionshipPageServerTest, RoundDialogQuestionAndDetailsOutliveAChangeOrDeletionElsewhere)
{
    ShowMadeElsewhere("Cup|2024");
    if (HasFatalFailure())
        return;
    ASSERT_EQ(page->GetRoundList()->GetItemCount(), 1);
    page->GetRoundList()->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    ASSERT_NE(page->GetSelectedRound(), nullptr);
    RunModal<CRoundDialog>(P::kEditRound, [&](CRoundDialog* d) {
        other->Send("56 change Cup|Cup B");
        other->TakeThrough("saved", 30s);
        EXPECT_TRUE(Pump([&] { return page->GetCurrent() != nullptr && page->GetCurrent()->name == "Cup B"; }));
        d->GetDlgItem<QLineEdit>(CRoundDialog::kName)->setText("Summer");
        d->OnOK();
    });
    const std::string stored = OtherReads("Cup B", [](const std::string& l) {
        return l.find("|2|") != std::string::npos && l.find("name=\"Summer\"") != std::string::npos;
    });
    EXPECT_NE(stored, "");
    EXPECT_NE(stored.find("name=\"Round 2\""), std::string::npos) << stored;

    ASSERT_TRUE(Pump([&] { return page->GetRoundList()->GetItemCount() == 2; }));
    page->GetRoundList()->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    platform::SetMessageBoxHandler([&](const std::string&, const std::string&, uint32_t) {
        other->Send("56 delete Cup B");
        other->TakeThrough("delete", 30s);
        Pump([&] { return page->GetList()->GetCount() == 0; });
        return IDYES;
    });
    page->OnCommand(P::kDeleteRound);
    EXPECT_EQ(page->GetList()->GetCount(), 0);
    EXPECT_EQ(page->GetCurrent(), nullptr);
    EXPECT_EQ(page->GetSelectedRound(), nullptr);

    other->Send("56 new Trophy|2025");
    ASSERT_FALSE(other->TakeThrough("saved", 30s).empty());
    ASSERT_TRUE(Pump([&] { return page->GetList()->GetCount() == 1; }));
    page->ShowChampionship(Named("Trophy"));
    RunModal<CChampionshipDetailsDialog>(P::kEditChampionship, [&](CChampionshipDetailsDialog* d) {
        d->GetDlgItem<QLineEdit>(CChampionshipDetailsDialog::kName)->setText("Renamed");
        other->Send("56 delete Trophy");
        other->TakeThrough("delete", 30s);
        EXPECT_TRUE(Pump([&] { return page->GetList()->GetCount() == 0; }));
        d->OnOK();
    });
    EXPECT_EQ(page->GetCurrent(), nullptr);
    EXPECT_TRUE(ChampionshipsOf(*other).empty());
}

// The round dialog acts on what is stored when it closes, not on what it opened with: while it is
// open another console renames the round; Cancel stores nothing, and OK with only the date changed
// keeps the other console's name.
TEST_F(ChampionshipPageServerTest, TheRoundDialogStoresOnlyWhatTheOperatorChanged)
{
    ShowMadeElsewhere("Cup|2024");
    if (HasFatalFailure())
        return;
    const struct {
        const char* renamed;
        bool ok;
        const char* date;
    } cases[] = {
        {"Elsewhere", false, "01.05."},
        {"Again", true, "31.05."},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Pump([&] { return page->GetRoundList()->GetItemCount() == 1; }));
        page->GetRoundList()->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
        ASSERT_NE(page->GetSelectedRound(), nullptr);
        RunModal<CRoundDialog>(P::kEditRound, [&](CRoundDialog* d) {
            other->Send(std::string("56 rename Cup|1|") + c.renamed);
            other->TakeThrough("saved", 30s);
            EXPECT_TRUE(Pump([&] {
                return page->GetCurrent() != nullptr && page->GetCurrent()->GetRoundCount() == 1 &&
                       page->GetCurrent()->GetRound(0)->name == c.renamed;
            }));
            if (c.ok) {
                d->GetDlgItem<QLineEdit>(CRoundDialog::kDate)->setText("31.05.");
                d->OnOK();
            } else {
                d->OnCancel();
            }
        });
        ASSERT_NE(page->GetCurrent(), nullptr);
        EXPECT_EQ(page->GetCurrent()->GetRound(0)->name, c.renamed);
        const std::string stored = OtherReads("Cup", [&](const std::string& l) {
            return l.find(std::string("name=\"") + c.renamed + "\"") != std::string::npos &&
                   l.find(std::string("date=\"") + c.date + "\"") != std::string::npos;
        });
        EXPECT_NE(stored, "") << c.renamed;
    }
}

// Another console deletes the first of three rounds under the question or the round dialog opened on
// the second: the command still finds the second ("Round 2") by what it holds, not by its place:
// delete removes it and leaves "Round 3"; OK renames it and leaves "Round 3" as it was.
TEST_F(ChampionshipPageServerTest, RoundCommandsFindTheirRoundAfterAnEarlierOneIsDeletedElsewhere)
{
    for (const bool deleting : {true, false}) {
        SCOPED_TRACE(deleting ? "delete" : "edit");
        ShowMadeElsewhere("Cup|2024");
        if (HasFatalFailure())
            return;
        for (const char* change : {"56 change Cup|Cup", "56 change Cup|Cup"}) {
            other->Send(change);
            ASSERT_FALSE(other->TakeThrough("saved", 30s).empty());
        }
        ASSERT_TRUE(Pump([&] { return page->GetRoundList()->GetItemCount() == 3; }));
        page->GetRoundList()->SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
        ASSERT_NE(page->GetSelectedRound(), nullptr);
        ASSERT_EQ(page->GetSelectedRound()->name, "Round 2");
        const auto dropFirst = [&] {
            other->Send("56 drop Cup|1");
            other->TakeThrough("saved", 30s);
            EXPECT_TRUE(
                Pump([&] { return page->GetCurrent() != nullptr && page->GetCurrent()->GetRoundCount() == 2; }));
        };
        std::string expected;
        if (deleting) {
            platform::SetMessageBoxHandler([&](const std::string&, const std::string&, uint32_t) {
                dropFirst();
                return IDYES;
            });
            page->OnCommand(P::kDeleteRound);
            platform::SetMessageBoxHandler({});
            expected = "|1|";
        } else {
            RunModal<CRoundDialog>(P::kEditRound, [&](CRoundDialog* d) {
                dropFirst();
                d->GetDlgItem<QLineEdit>(CRoundDialog::kName)->setText("Second");
                d->OnOK();
            });
            expected = "|2|";
        }
        const std::string stored = OtherReads("Cup", [&](const std::string& l) {
            return l.find(expected) != std::string::npos &&
                   (deleting || l.find("name=\"Second\"") != std::string::npos);
        });
        EXPECT_NE(stored.find("name=\"Round 3\" importdate"), std::string::npos) << stored;
        EXPECT_EQ(stored.find("name=\"Round 2\""), std::string::npos) << stored;
        EXPECT_EQ(stored.find("name=\"Round 1\""), std::string::npos) << stored;
        other->Send("56 delete Cup");
        other->TakeThrough("delete", 30s);
        ASSERT_TRUE(Pump([&] { return page->GetList()->GetCount() == 0; }));
        page.reset();
        frame.reset();
    }
}

// The new-round wizard builds its round while another console changes the championship (read
// anew: a new object) or deletes it: the round goes to the championship found after the wizard,
// and one deleted meanwhile gets nothing.
TEST_F(ChampionshipPageServerTest, TheNewRoundWizardAddsToTheChampionshipFoundAfterIt)
{
    ShowMadeElsewhere("Cup|2024");
    if (HasFatalFailure())
        return;
    CBaseEvent event;
    event.m_id = 7;
    page->SelectEvent(&event);
    const std::string file = PointsFile(kTiedRound);
    const auto fromFile = [&](CNewRoundDialog* d) {
        d->GetDlgItem<QRadioButton>(CNewRoundDialog::kFromFile)->click();
        d->OnNext();
        d->GetDlgItem<QLineEdit>(CNewRoundDialog::kPath)->setText(QString::fromStdString(file));
    };
    RunModal<CNewRoundDialog>(P::kNewRound, [&](CNewRoundDialog* d) {
        fromFile(d);
        other->Send("56 change Cup|Cup B");
        other->TakeThrough("saved", 30s);
        EXPECT_TRUE(Pump([&] { return page->GetCurrent() != nullptr && page->GetCurrent()->name == "Cup B"; }));
        d->OnNext();
    });
    const std::string stored = OtherReads("Cup B", [](const std::string& l) {
        return l.find("|3|") != std::string::npos && l.find("Spring &amp; Co") != std::string::npos;
    });
    // The change elsewhere brought a second round; the wizard's comes after it.
    EXPECT_NE(stored.find("name=\"Round 2\""), std::string::npos) << stored;
    ASSERT_TRUE(Pump([&] { return page->GetRoundList()->GetItemCount() == 3; }));
    EXPECT_EQ(page->GetCurrent()->GetRound(2)->name, "Spring & Co");
    EXPECT_EQ(page->GetCurrent()->GetRound(2)->index, 3);

    RunModal<CNewRoundDialog>(P::kNewRound, [&](CNewRoundDialog* d) {
        fromFile(d);
        other->Send("56 delete Cup B");
        other->TakeThrough("delete", 30s);
        EXPECT_TRUE(Pump([&] { return page->GetList()->GetCount() == 0; }));
        d->OnNext();
    });
    EXPECT_EQ(page->GetCurrent(), nullptr);
    EXPECT_EQ(page->GetList()->GetCount(), 0);
    EXPECT_TRUE(ChampionshipsOf(*other).empty());
}

TEST_F(ChampionshipPageServerTest, LinksOfNoEffectOnlyCancelAndTheSeasonRowShowsTheOverview)
{
    other->Send("56 new Trophy|2023");
    ASSERT_FALSE(other->TakeThrough("saved", 30s).empty());
    OpenPage();
    ASSERT_TRUE(Pump([&] { return page->GetList()->GetCount() == 1; }));
    CChampionship* trophy = Named("Trophy");
    page->FillChampionshipSelector(trophy);
    page->ShowChampionship(trophy);
    ASSERT_TRUE(Shows("Trophy"));
    const std::string base = "file://" + page->GetPageFile();
    const struct {
        std::string url;
        bool follow;
        bool stays;  // the championship stays shown
    } cases[] = {
        {base + "?action=99&id=1", false, true}, {base + "?action=1&id=0", false, true},
        {base + "?action=5", false, true},       {base + "?action=5&id=0", false, true},
        {base + "?action=5&id=77", false, true}, {"https://127.0.0.1/page.html", true, true},
        {base + "?action=8", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(page->OnBeforeNavigate2(c.url), c.follow) << c.url;
        EXPECT_EQ(page->GetCurrent() == trophy, c.stays) << c.url;
        EXPECT_EQ(page->GetList()->GetCount(), 1) << c.url;
    }
    // Action 3 opens the new round of the shown championship for the page's event; Cancel adds none.
    page->ShowChampionship(trophy);
    CBaseEvent event;
    event.m_id = 7;
    page->SelectEvent(&event);
    bool asked = false;
    WhenOpen<CNewRoundDialog>([&](CNewRoundDialog* d) {
        asked = true;
        d->OnCancel();
    });
    EXPECT_FALSE(page->OnBeforeNavigate2(base + "?action=3"));
    EXPECT_TRUE(asked);
    EXPECT_EQ(trophy->GetRoundCount(), 1);
    // Action 7 opens the details of a new championship; Cancel makes none.
    WhenOpen<CChampionshipDetailsDialog>([](CChampionshipDetailsDialog* d) { d->OnCancel(); });
    EXPECT_FALSE(page->OnBeforeNavigate2(base + "?action=7"));

    // The season's header row shows the overview and leaves nothing selected.
    page->FillChampionshipSelector(trophy);
    page->ShowChampionship(trophy);
    page->GetSelector()->setCurrentIndex(0);
    page->GetSelector()->activated(0);
    EXPECT_EQ(page->GetCurrent(), nullptr);
    EXPECT_EQ(page->GetSelector()->currentIndex(), -1);
    ASSERT_TRUE(Shows("Trophy"));
}

TEST_F(ChampionshipPageServerTest, ProfileExportAndThePageFile)
{
    other->Send("56 new Trophy|2023");
    ASSERT_FALSE(other->TakeThrough("saved", 30s).empty());
    // A championship that is gone leaves the overview; the one stored is shown again.
    AppProfile().WriteProfileInt(P::kProfileSection, P::kProfileKey, 4242);
    OpenPage();
    ASSERT_TRUE(Pump([&] { return page->GetList()->GetCount() == 1; }));
    EXPECT_EQ(page->GetCurrent(), nullptr);
    const std::string pageFile = page->GetPageFile();
    EXPECT_TRUE(std::filesystem::exists(pageFile));
    EXPECT_EQ(pageFile.substr(pageFile.size() - 5), ".HTML");
    page.reset();
    EXPECT_FALSE(std::filesystem::exists(pageFile));
    frame.reset();

    const int32_t trophyId = [&] {
        OpenPage();
        Pump([&] { return page->GetList()->GetCount() == 1; });
        return Named("Trophy")->entityId;
    }();
    page.reset();
    frame.reset();
    AppProfile().WriteProfileInt(P::kProfileSection, P::kProfileKey, trophyId);
    OpenPage();
    ASSERT_TRUE(Pump([&] { return page->GetCurrent() != nullptr; }));
    EXPECT_EQ(page->GetCurrent()->name, "Trophy");
    EXPECT_EQ(page->GetSelector()->currentText(), "Trophy");

    const struct {
        const char* chosen;
        const char* written;
    } names[] = {{"standings.HTML", "standings.HTML.html"}, {"standings.html", "standings.html"}, {"st", "st.html"}};
    for (const auto& n : names)
        EXPECT_EQ(P::ExportPath(n.chosen, 1), n.written);
    const std::string path = folder.Path() + "/standings.HTML";
    WhenOpen<QFileDialog>([&](QFileDialog* d) { ChooseFile(d, path); });
    page->OnCommand(P::kExport);
    std::ifstream in(path + ".html");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("Trophy"), std::string::npos);
    EXPECT_EQ(text.str().find("action="), std::string::npos);
    EXPECT_TRUE(shown.empty());
    // A file that cannot be written is told.
    WhenOpen<QFileDialog>([&](QFileDialog* d) { ChooseFile(d, "/proc/standings.html"); });
    page->OnCommand(P::kExport);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("The file could not be written"), std::string::npos) << shown[0];
    EXPECT_NE(shown[0].find("/proc/standings.html"), std::string::npos) << shown[0];
}

// The print task's dialog with both championships ticked prints them through the printer dialog,
// here into a PDF file that pdftotext reads.
TEST_F(ChampionshipPageServerTest, PrintTaskPrintsTheTickedChampionships)
{
    std::string output;
    if (RunCommand("command -v pdftotext", output) != 0)
        GTEST_SKIP() << "poppler-utils missing";
    for (const char* made : {"Trophy|2023", "Cup|2024"}) {
        other->Send(std::string("56 new ") + made);
        ASSERT_FALSE(other->TakeThrough("saved", 30s).empty());
    }
    OpenPage();
    ASSERT_TRUE(Pump([&] { return page->GetList()->GetCount() == 2; }));
    page->FillChampionshipSelector(Named("Cup"));
    page->ShowChampionship(Named("Cup"));
    const std::string pdf = folder.Path() + "/standings.pdf";
    WhenOpen<CPrintChampionshipDialog>([&](CPrintChampionshipDialog* d) {
        auto* list = d->GetDlgItem<QTreeWidget>(CPrintChampionshipDialog::kList);
        // It opens on the current championship: that one ticked, its layout (event totals) chosen.
        std::vector<std::string> ticked;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->checkState(0) == Qt::Checked)
                ticked.push_back(list->topLevelItem(i)->text(0).toStdString());
        EXPECT_EQ(ticked, std::vector<std::string>{"Cup"});
        EXPECT_TRUE(d->GetDlgItem<QRadioButton>(CPrintChampionshipDialog::kEventTotals)->isChecked());
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            list->topLevelItem(i)->setCheckState(0, Qt::Checked);
        d->GetDlgItem<QRadioButton>(CPrintChampionshipDialog::kPortrait)->click();
        WhenOpen<QPrintDialog>([&](QPrintDialog* printer) {
            printer->findChild<QLineEdit*>(QStringLiteral("filename"))->setText(QString::fromStdString(pdf));
            printer->accept();
        });
        d->OnOK();
    });
    page->OnCommand(P::kPrint);
    ASSERT_TRUE(std::filesystem::exists(pdf));
    ASSERT_EQ(RunCommand("pdftotext -layout '" + pdf + "' - 2>&1", output), 0) << output;
    // Both, in the list's order (season descending), each with its competitor.
    const size_t cup = output.find("Cup");
    const size_t trophy = output.find("Trophy");
    ASSERT_NE(cup, std::string::npos) << output;
    ASSERT_NE(trophy, std::string::npos) << output;
    EXPECT_LT(cup, trophy) << output;
    EXPECT_NE(output.find("Lind", cup), std::string::npos) << output;
    EXPECT_NE(output.find("Lind", trophy), std::string::npos) << output;
    EXPECT_EQ(AppProfile().GetProfileInt("championship", "landscape", 1), 0);
}

}  // namespace
}  // namespace ravelo::test
