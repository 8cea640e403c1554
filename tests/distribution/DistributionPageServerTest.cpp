// The distribution page in a console of this process on the real RaveloServer (its data-feed
// module 32 and its result manager): the scoreboard's hold flag round trip, read back by the
// console's second client (the data manager's store); the output lines after a tick; the
// scoreboard dialog moving the feed to a free port that a client then reaches and the dialog
// lists; the repeat rates' defaults shown only once module 32 sent them; every dialog on screen.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QTest>
#include <QToolButton>

#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "Libraries/DistributionPage/AppFeed/BasePBView.h"
#include "Libraries/DistributionPage/AppFeed/CompetitorTracker.h"
#include "Libraries/DistributionPage/Page/DistributionTexts.h"
#include "Libraries/DistributionPage/Page/MLOptionsDialog.h"
#include "Libraries/DistributionPage/Page/MLRepeatRateDialog.h"
#include "Libraries/DistributionPage/Page/OutputListBox.h"
#include "Libraries/DistributionPage/Page/ProtoBufFeedDialog.h"
#include "Libraries/DistributionPage/Page/RISFeedDialog.h"
#include "Libraries/DistributionPage/Page/ScoreboardDialog.h"
#include "Libraries/DistributionPage/Page/VeloridgeFeedDialog.h"
#include "Libraries/DistributionPage/Page/XMLExportDialog.h"
#include "console/controls/Profile.h"
#include "console/controls/UTF8Controls.h"
#include "console/controls/ZTLListCtrl.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseNotification.h"
#include "framework/data/BaseRun.h"
#include "framework/data/BaseTrack.h"
#include "framework/data/Run.h"
#include "platform/Overrides.h"
#include "tests/appfeed/AppFeedClient.h"
#include "tests/appfeed/ProgramText.h"
#include "tests/distribution/DistributionConsole.h"
#include "tests/online/OnlineTestService.h"
#include "tests/support/EnvironmentGuard.h"
#include "tests/support/Files.h"
#include "tests/support/ScriptPeer.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPorts.h"
#include "tests/support/Xmllint.h"

namespace ravelo::test {
namespace {

// What a number edit shows after one press of its spin's up (0) or down (1) arrow from the text.
std::string AfterArrow(CZTLDialog& dialog, int editId, int spinId, const std::string& text, int arrow)
{
    auto* edit = dialog.GetDlgItem<CUTF8Edit>(editId);
    edit->setText(QString::fromStdString(text));
    const QList<QToolButton*> arrows = dialog.GetDlgItem(spinId)->findChildren<QToolButton*>();
    if (arrows.size() != 2)
        return "no arrows";
    QTest::mouseClick(arrows[arrow], Qt::LeftButton);
    return edit->GetWindowTextUTF8();
}

struct SArrowCase {
    const char* text;
    int arrow;
    const char* shown;
};

class DistributionPageServerTest : public SetupConsoleServerTest {
protected:
    void SetUp() override
    {
        AppProfile().SetPath("");
        RegisterDistributionConsoleTexts();
        StartConsole(&MakeDistributionModule, false);
        ASSERT_TRUE(Pump([this] { return Feed()->IsAvailable() && !Feed()->GetComputerName().empty(); }))
            << "module 32 did not answer";
        m_frame = std::make_unique<QWidget>();
        m_frame->resize(1300, 640);
        if (m_pageAtStart)
            MakePage();
        m_frame->show();
    }
    void MakePage()
    {
        m_page.reset();
        m_page = std::make_unique<CDistributionPage>(Module()->RMComm(), Feed(), Module()->DM());
        m_page->CreatePage(m_frame.get());
        m_page->setGeometry(m_frame->rect());
    }
    static bool HasNotification(CData& data, const std::string& text)
    {
        for (CBaseNotification* n = data.GetFirstNotification(); n != nullptr; n = data.GetNextNotification())
            if (n->GetText() == text)
                return true;
        return false;
    }
    void TearDown() override
    {
        m_page.reset();
        m_frame.reset();
        SetupConsoleServerTest::TearDown();
    }
    // A change every feed follows: the race's track renamed.
    static void RenameTrack(const std::string& name)
    {
        CData& data = *Module()->RM();
        data.ModifyTrack(Console()->TheRace()->GetTrack())->m_name = name;
        data.Commit(0, 0);
    }
    static DistributionConsoleModule* Console() { return static_cast<DistributionConsoleModule*>(Module()); }
    static CDatafeedComm* Feed() { return Console()->Datafeed(); }
    COutputListItem* Line(int command) const
    {
        return static_cast<COutputListItem*>(m_page->GetOutputs()->FindItemById(command));
    }
    // The run's flags as the data manager's store (the console's second client) has them.
    uint32_t DirectFlags(uint32_t runId) const
    {
        CBaseRun* run = Module()->Direct()->GetRun(runId);
        return run != nullptr ? run->GetFlags() : 0;
    }

    // Off: the test makes the page itself, later.
    bool m_pageAtStart = true;
    TempFolder m_exports;
    EnvironmentGuard m_appFeedPort{platform::kEnvAppFeedPort, std::to_string(FreeTcpPorts(1))};
    std::unique_ptr<QWidget> m_frame;
    std::unique_ptr<CDistributionPage> m_page;
};

TEST_F(DistributionPageServerTest, HoldTogglesTheRunsFlagAndTheOutputLinesShowEachOutput)
{
    CBaseRun* race = Console()->TheRace();
    ASSERT_NE(race, nullptr);
    m_page->SelectEvent(Console()->SimEvent());
    m_page->SelectRun(race);
    EXPECT_EQ(m_page->GetHoldCaption(), "Hold Scoreboard feed");

    // Hold, then unhold: the caption names the next action at once, the flag follows through the
    // server into both stores.
    const struct {
        bool held;
        const char* caption;
    } steps[] = {{true, "Unhold Scoreboard feed"}, {false, "Hold Scoreboard feed"}};
    for (const auto& step : steps) {
        m_page->OnCommand(CDistributionPage::kHold);
        EXPECT_EQ(m_page->GetHoldCaption(), step.caption);
        const uint32_t want = step.held ? CDistributionPage::kHeldFlag : 0;
        EXPECT_TRUE(Pump([&] {
            return (DirectFlags(race->m_id) & CDistributionPage::kHeldFlag) == want &&
                   (race->GetFlags() & CDistributionPage::kHeldFlag) == want;
        })) << "held "
            << step.held;
        m_page->SelectRun(race);
        EXPECT_EQ(m_page->GetHoldCaption(), step.caption);
    }

    // One tick: the lines in command order, each with its output's state and whole detail.
    m_page->RefreshOutputs();
    COutputListBox& outputs = *m_page->GetOutputs();
    ASSERT_EQ(outputs.GetCount(), 5);
    std::vector<int> order;
    for (int i = 0; i < outputs.GetCount(); ++i)
        order.push_back(outputs.GetItem(i)->GetId());
    EXPECT_EQ(order, (std::vector<int>{33509, 33510, 33512, 33517, 33519}));
    const std::string host = Feed()->GetComputerName() + " ( " + Feed()->GetAddressText() + " - Port: ";
    EXPECT_EQ(Line(CDistributionPage::kScoreboardSettings)->GetDetail(),
              "Host: " + host + std::to_string(Feed()->GetScoreboard()->GetTcpPort()) + " )");
    EXPECT_EQ(Line(CDistributionPage::kMultiloopSettings)->GetDetail(),
              "Host: " + host + std::to_string(Feed()->GetMultiloop()->GetTcpPort()) + " )");
    EXPECT_EQ(Line(CDistributionPage::kXMLExport)->GetDetail(), "Path: " + m_page->GetXMLExportDialog()->GetFolder());
    EXPECT_EQ(Line(CDistributionPage::kXMLExport)->m_enabled, 0);
    // No "upload_setting" of 1 or 2: no console uploads.
    EXPECT_EQ(Line(CDistributionPage::kVeloridgeFeed)->GetDetail(), "Disabled");
    // The app feed is on without a profile value.
    EXPECT_EQ(Line(CDistributionPage::kAppFeed)->m_enabled, 1);
    // The app feed's own status words, which the console's tables lack.
    EXPECT_EQ(Line(CDistributionPage::kAppFeed)->GetDetail().rfind("Status: Enabled", 0), 0u)
        << Line(CDistributionPage::kAppFeed)->GetDetail();
    EXPECT_TRUE(m_page->GetProtoBufFeedDialog()->IsEnabled());

    // The active event names itself on the app feed's line: flag bit 1 without bit 0, never the
    // template.
    const struct {
        uint8_t flags;
        const char* name;
        bool active;
    } events[] = {{2, "Heat", true}, {3, "Heat", false}, {2, CBaseEvent::kTemplateName, false}, {0, "Heat", false}};
    for (const auto& c : events) {
        CBaseEvent event;
        event.m_id = 0x80000777;
        event.m_flags = c.flags;
        event.m_name = c.name;
        m_page->Update(1, &event, 0, 0);
        EXPECT_EQ(m_page->GetActiveEvent() == &event, c.active) << int{c.flags} << " " << c.name;
        m_page->RefreshOutputs();
        const std::string detail = Line(CDistributionPage::kAppFeed)->GetDetail();
        EXPECT_EQ(detail.find(", Event: Heat") != std::string::npos, c.active) << detail;
        // Removed from the data, it is forgotten whatever its flags.
        m_page->Update(3, &event, 0, 0);
        EXPECT_NE(m_page->GetActiveEvent(), &event);
    }
    // A reload takes the data's active event again.
    m_page->Update(0, nullptr, 0, 0);
    EXPECT_EQ(m_page->GetActiveEvent(), GetActiveEvent(Module()->RMComm()));

    // A click below the last line sends nothing; one on the XML export line opens its dialog.
    QWidget* viewport = outputs.viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(100, 5 * COutputListItem::kHeight + 20));
    EXPECT_EQ(outputs.GetCurSel(), -1);
    EXPECT_FALSE(m_page->GetXMLExportDialog()->isVisible());
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(100, 2 * COutputListItem::kHeight + 30));
    EXPECT_TRUE(m_page->GetXMLExportDialog()->isVisible());
    EXPECT_EQ(outputs.GetCurSel(), -1);
    m_page->GetXMLExportDialog()->OnCancel();

    // A folder far longer than any fixed buffer is shown whole.
    const std::string folder = m_exports.Path() + "/" + std::string(300, 'x');
    auto* xml = m_page->GetXMLExportDialog();
    m_page->OnCommand(CDistributionPage::kXMLExport);
    EXPECT_TRUE(xml->isVisible());
    xml->GetDlgItem<CUTF8Edit>(CXMLExportDialog::kFolder)->setText(QString::fromStdString(folder));
    xml->GetDlgItem<QCheckBox>(CXMLExportDialog::kEnable)->setChecked(true);
    SaveScreenshot(*xml, "distribution_xml_export_dialog");
    // Cancel puts back the kept folder and state; only OK takes them.
    const std::string kept = xml->GetFolder();
    xml->OnCancel();
    EXPECT_EQ(xml->GetDlgItem<CUTF8Edit>(CXMLExportDialog::kFolder)->GetWindowTextUTF8(), kept);
    EXPECT_FALSE(xml->GetDlgItem<QCheckBox>(CXMLExportDialog::kEnable)->isChecked());
    m_page->OnCommand(CDistributionPage::kXMLExport);
    xml->GetDlgItem<CUTF8Edit>(CXMLExportDialog::kFolder)->setText(QString::fromStdString(folder));
    xml->GetDlgItem<QCheckBox>(CXMLExportDialog::kEnable)->setChecked(true);
    xml->OnOK();
    EXPECT_FALSE(xml->isVisible());
    EXPECT_EQ(AppProfile().GetProfileString("Modules\\Distribution", "XMLExportPath", ""), folder);
    m_page->RefreshOutputs();
    EXPECT_EQ(Line(CDistributionPage::kXMLExport)->GetDetail(), "Path: " + folder);
    EXPECT_EQ(Line(CDistributionPage::kXMLExport)->m_enabled, 1);
    SaveScreenshot(*m_frame, "distribution_page_offscreen");

    for (int command : {CDistributionPage::kVeloridgeFeed, CDistributionPage::kAppFeed}) {
        m_page->OnCommand(command);
        CZTLDialog* dialog = command == CDistributionPage::kAppFeed
                                 ? static_cast<CZTLDialog*>(m_page->GetProtoBufFeedDialog())
                                 : static_cast<CZTLDialog*>(m_page->GetVeloridgeFeedDialog());
        ASSERT_TRUE(dialog->isVisible());
        QTest::qWait(50);
        SaveScreenshot(*dialog, command == CDistributionPage::kAppFeed ? "distribution_app_feed_dialog"
                                                                       : "distribution_veloridge_dialog");
        dialog->OnCancel();
        EXPECT_FALSE(dialog->isVisible());
    }
}

TEST_F(DistributionPageServerTest, TheScoreboardDialogMovesTheFeedAndListsItsClients)
{
    const uint16_t port = FreeTcpPorts(1);
    int designed = 0;
    // The proxy starts with no auto-refresh interval: OK with auto refresh off keeps it.
    WhenOpen<CScoreboardDialog>([&](CScoreboardDialog* dialog) {
        dialog->GetDlgItem<QCheckBox>(CScoreboardDialog::kEnable)->setChecked(true);
        dialog->EnableControls(true);
        dialog->GetDlgItem<QCheckBox>(CScoreboardDialog::kAutoRefresh)->setChecked(false);
        dialog->GetDlgItem<CUTF8Edit>(CScoreboardDialog::kTcpPort)->setText(QString::number(port));
        // The number of lines steps within 0 to 9999.
        const QString keptLines = dialog->GetDlgItem<CUTF8Edit>(CScoreboardDialog::kLines)->text();
        const SArrowCase lines[] = {{"75", 0, "76"}, {"75", 1, "74"}, {"9999", 0, "9999"}, {"0", 1, "0"}};
        for (const SArrowCase& c : lines)
            EXPECT_EQ(AfterArrow(*dialog, CScoreboardDialog::kLines, CScoreboardDialog::kLinesSpin, c.text, c.arrow),
                      c.shown)
                << c.text << " " << c.arrow;
        dialog->GetDlgItem<CUTF8Edit>(CScoreboardDialog::kLines)->setText(keptLines);
        SaveScreenshot(*dialog, "distribution_scoreboard_dialog");
        // Lower than designed down to 500 pixels, the rest behind a scroll bar.
        designed = dialog->height();
        dialog->resize(dialog->width() + 50, 300);
        QTest::qWait(20);
        EXPECT_EQ(dialog->height(), CScoreboardDialog::kMinHeight);
        EXPECT_EQ(dialog->width(), dialog->minimumWidth());
        EXPECT_TRUE(dialog->GetScrollBar()->isVisible());
        EXPECT_EQ(dialog->GetScrollBar()->maximum(), designed - CScoreboardDialog::kMinHeight);
        dialog->GetScrollBar()->setValue(dialog->GetScrollBar()->maximum());
        SaveScreenshot(*dialog, "distribution_scoreboard_scrolled");
        dialog->OnOK();
    });
    m_page->OnCommand(CDistributionPage::kScoreboardSettings);
    EXPECT_EQ(AppProfile().GetProfileInt("Modules\\Scoreboard\\Dialog", "Height", 0), CScoreboardDialog::kMinHeight);
    EXPECT_TRUE(m_shown.empty()) << m_shown.front();
    EXPECT_TRUE(Pump([&] { return CanConnect(port); })) << "the scoreboard does not listen on its new port";

    // A client of the feed gets the scoreboard's records: F2 refreshes the page's run, reset
    // sends the board's reset record.
    ScopedFd client(ConnectLoopback(port));
    ASSERT_TRUE(client.Valid());
    std::string received;
    const auto receivedHas = [&](const std::string& text) {
        return Pump([&] {
            char buffer[4096];
            for (ssize_t n; (n = ::recv(client.Get(), buffer, sizeof buffer, MSG_DONTWAIT)) > 0;)
                received.append(buffer, static_cast<size_t>(n));
            return received.find(text) != std::string::npos;
        });
    };
    m_page->SelectEvent(Console()->SimEvent());
    m_page->SelectRun(Console()->TheRace());
    m_page->OnHotKey(CDistributionPage::kKeyF2, 0);
    EXPECT_TRUE(receivedHas("$")) << "no records after F2";
    m_page->OnCommand(CDistributionPage::kReset);
    EXPECT_TRUE(receivedHas("$I")) << "no reset record: " << received;

    // The client is listed within a second or two of the server's status, and goes.
    bool listed = false;
    bool dropped = false;
    WhenOpen<CScoreboardDialog>([&](CScoreboardDialog* dialog) {
        // Opens at the height it was left with.
        EXPECT_EQ(dialog->height(), CScoreboardDialog::kMinHeight);
        dialog->resize(dialog->width(), designed);
        auto* list = dialog->GetDlgItem<CZTLListCtrl>(CScoreboardDialog::kClients);
        const auto hasClient = [list] {
            for (int row = 0; row < list->GetItemCount(); ++row)
                if (list->GetItemTextUTF8(row, 0) == "127.0.0.1")
                    return true;
            return false;
        };
        listed = Pump(hasClient, 10000);
        SaveScreenshot(*dialog, "distribution_scoreboard_clients");
        client.Close();
        dropped = Pump([&] { return !hasClient(); }, 10000);
        // Auto refresh on with an interval outside 5 to 999 is refused with the bounds.
        dialog->GetDlgItem<QCheckBox>(CScoreboardDialog::kAutoRefresh)->setChecked(true);
        dialog->GetDlgItem<CUTF8Edit>(CScoreboardDialog::kInterval)->setText("4");
        dialog->OnOK();
        dialog->OnCancel();
    });
    m_page->OnCommand(CDistributionPage::kScoreboardSettings);
    EXPECT_TRUE(listed);
    EXPECT_TRUE(dropped);
    ASSERT_EQ(m_shown.size(), 1u);
    EXPECT_EQ(m_shown[0], "Input out of range: Auto refresh input has to be between 5 and 999 seconds");
    EXPECT_TRUE(Feed()->GetScoreboard()->GetEnable() != 0);
}

TEST_F(DistributionPageServerTest, TheAppFeedDialogShowsItsPortAndFollowsItsClients)
{
    // On without a profile value, on the port the console was given.
    CProtoBufFeedDialog& dialog = *m_page->GetProtoBufFeedDialog();
    ASSERT_TRUE(dialog.IsEnabled());
    m_page->SelectEvent(Console()->SimEvent());
    m_page->SelectRun(Console()->TheRace());
    m_page->OnCommand(CDistributionPage::kAppFeed);
    ASSERT_TRUE(dialog.isVisible());
    const std::string port = dialog.GetDlgItem<CUTF8Edit>(CProtoBufFeedDialog::kPort)->GetWindowTextUTF8();
    EXPECT_EQ(port, std::getenv(platform::kEnvAppFeedPort));
    auto* list = dialog.GetDlgItem<CZTLListCtrl>(CProtoBufFeedDialog::kClients);
    // An app's client, counting the frames it reads. The feed takes clients once the runs view
    // has delivered; the dialog's tick takes them in.
    auto app = std::make_unique<AppClient>(m_environment, "app", static_cast<uint16_t>(std::stoi(port)));
    ASSERT_TRUE(Pump([&] {
        dialog.RefreshClients();
        return list->GetItemCount() == 1 && app->Frames() > 0;
    })) << "the client was not listed";
    EXPECT_EQ(list->GetItemTextUTF8(0, 0), "127.0.0.1");
    SaveScreenshot(dialog, "distribution_app_feed_client");

    // A renamed track reaches the app behind everything sent before it: the frames one rename
    // takes, then those of a rename after the page selected the followed run again, which sends
    // nothing of its own.
    const auto framesUntilTrackIs = [&](const std::string& name) {
        const long long before = app->Frames();
        RenameTrack(name);
        EXPECT_TRUE(Pump([&] {
            for (const std::string& line : LinesStarting(app->Rows(), "track "))
                if (line.ends_with(" " + name))
                    return true;
            return false;
        })) << name
            << ":\n"
            << app->Rows();
        return app->Frames() - before;
    };
    framesUntilTrackIs("Sim 1");
    const long long rename = framesUntilTrackIs("Sim 2");
    EXPECT_GT(rename, 0);
    m_page->SelectRun(Console()->TheRace());
    // The race runs meanwhile: on a loaded machine one frame of its own may fall into either
    // window. A re-selection that sent the run again would add a frame per followed view.
    EXPECT_LE(framesUntilTrackIs("Sim 3"), rename + 1);

    app.reset();
    EXPECT_TRUE(Pump([&] {
        dialog.RefreshClients();
        return list->GetItemCount() == 0;
    })) << "the client stayed listed after it left";
    dialog.OnCancel();
}

// Through a RaveloTrackSim race and a track rename, the app feed builds no message while nobody
// reads: switched off in its dialog while it follows the race (before, every passing and lap time
// was serialised for nobody), or on with no app linked (before, the race's views, passings and
// competitor lists were built and serialised at every change, the console's start among them).
// Switched on or once linked, an app gets the race's passings in its snapshot and the next rename.
class AppFeedReadersTest : public DistributionPageServerTest {
protected:
    void RaceWithNobodyReading(bool switchedOff)
    {
        CProtoBufFeedDialog& dialog = *m_page->GetProtoBufFeedDialog();
        ASSERT_TRUE(dialog.IsEnabled());
        m_page->SelectEvent(Console()->SimEvent());
        m_page->SelectRun(Console()->TheRace());
        const auto switchTo = [&](bool on) {
            m_page->OnCommand(CDistributionPage::kAppFeed);
            dialog.GetDlgItem<QCheckBox>(CProtoBufFeedDialog::kEnable)->setChecked(on);
            dialog.OnOK();
            EXPECT_EQ(dialog.IsEnabled(), on);
        };
        if (switchedOff)
            switchTo(false);
        ASSERT_TRUE(Console()->Green());
        const uint64_t before = BasePBView::SerialisedMessages();
        ChildProgram host(m_environment, TRACK_SIM_HOST, "host",
                          {"--server", "127.0.0.1:" + std::to_string(m_environment.kernelPort), "--fake-clock",
                           "--seed", "5", "--competitors", "3", "--laps", "4", "--factor", "20"},
                          {{"RAVELO_COMPUTER_ID", "0x00001234567890DE"}});
        EXPECT_TRUE(Pump([&] { return !host.Running(); }, 120000));
        EXPECT_EQ(host.WaitExit(std::chrono::seconds(30)), 0) << host.Err();
        const size_t passings = LinesStarting(host.Out(), "passing ").size();
        EXPECT_GT(passings, 12u) << host.Out();
        // The feed keeps following the race while nobody reads: the console holds its passings.
        auto* race = dynamic_cast<CRun*>(Console()->TheRace());
        ASSERT_NE(race, nullptr);
        EXPECT_TRUE(Pump([&] { return race->GetPassingCount() >= static_cast<int>(passings); }))
            << race->GetPassingCount() << " of " << passings;
        RenameTrack("Sim off");
        EXPECT_TRUE(Pump([&] { return race->GetTrack()->GetName() == "Sim off"; }));
        EXPECT_EQ(BasePBView::SerialisedMessages(), before);

        if (switchedOff)
            switchTo(true);
        else
            m_page->OnCommand(CDistributionPage::kAppFeed);  // the dialog shows the port
        const std::string port = dialog.GetDlgItem<CUTF8Edit>(CProtoBufFeedDialog::kPort)->GetWindowTextUTF8();
        auto app = std::make_unique<AppClient>(m_environment, "app", static_cast<uint16_t>(std::stoi(port)));
        EXPECT_TRUE(Pump([&] { return LinesStarting(app->Rows(), "passing ").size() == passings; }))
            << "of " << passings << " passings:\n"
            << app->Rows();
        RenameTrack("Sim on");
        EXPECT_TRUE(Pump([&] {
            for (const std::string& line : LinesStarting(app->Rows(), "track "))
                if (line.ends_with(" Sim on"))
                    return true;
            return false;
        })) << app->Rows();
        EXPECT_GT(BasePBView::SerialisedMessages(), before);
        dialog.OnCancel();
    }
};

TEST_F(AppFeedReadersTest, SwitchedOffItSerialisesNothingAndOnAgainSendsTheRace) { RaceWithNobodyReading(true); }

TEST_F(AppFeedReadersTest, OnWithoutAnAppItSerialisesNothingAndAnAppThatLinksGetsTheRace)
{
    RaceWithNobodyReading(false);
}

class DistributionTwoConsolesTest : public DistributionPageServerTest {
protected:
    DistributionTwoConsolesTest() { m_pageAtStart = false; }
};

// Two consoles on one server and the HTTPS service, which names the process behind each post:
// "alpha", a console program of another computer, opens its page first and uploads; this
// console, "beta", is not uploading until its button takes the uploads over.
TEST_F(DistributionTwoConsolesTest, TheLiveUploadsMoveToTheConsoleWhoseButtonIsPressed)
{
    using namespace std::chrono_literals;
    OnlineTestService service;
    ASSERT_TRUE(service.Ready());
    const std::string url = service.Base() + "/api/raveloview";
    // This console's profile still has the older key of the interval.
    AppProfile().WriteProfileString("Modules\\Distribution", "VeloridgeFeedURL", url);
    AppProfile().WriteProfileInt("Modules\\Distribution", "TimerInterval", 3);
    CRMComm& rm = *Module()->RMComm();
    ASSERT_FALSE(rm.HasParameter("upload_id_instance"));
    rm.SetParameter("veloridge_upload_name", "sim-cup");
    rm.SetInt64Parameter("upload_setting", 1);
    ASSERT_TRUE(Pump([&] { return rm.GetParameter("veloridge_upload_name") == "sim-cup"; }));

    TempFolder alphaFolder("alpha");
    std::filesystem::create_directories(alphaFolder.File("Config"));
    WriteWholeFile(alphaFolder.File("Config/Online.ini"), "[Online]\nCaFile=" + service.CaFile() + "\n");
    auto alpha = StartConsolePeer(LIVE_FEED_CONSOLE, m_environment.kernelPort, kOtherComputer,
                                  {"--profile", alphaFolder.File("Config/Ravelo.ini"), "--feed-url", url},
                                  {{platform::kEnvHostName, "alpha"}});
    const int alphaPid = static_cast<int>(alpha->WaitReady());
    ASSERT_NE(alphaPid, 0);
    const int betaPid = static_cast<int>(::getpid());
    ASSERT_TRUE(service.WatchSenders({alphaPid, betaPid}));
    // The program's lines, read while this console keeps running.
    const auto alphaSays = [&](const std::string& prefix) {
        return Pump([&] { return !alpha->TakeThrough(prefix, 10ms).empty(); }, 60000);
    };
    // Which processes posted live-feed documents since the mark, and whether one of them posted
    // the text.
    const auto senders = [&](size_t mark) {
        std::set<int> pids;
        for (const SRecordedRequest& request : service.Since(mark))
            if (request.m_path == "/api/raveloview")
                pids.insert(request.m_pid);
        return pids;
    };
    const auto posted = [&](size_t mark, int pid, const std::string& text) {
        for (const SRecordedRequest& request : service.Since(mark))
            if (request.m_path == "/api/raveloview" && request.m_pid == pid &&
                request.m_body.find(text) != std::string::npos)
                return true;
        return false;
    };

    // The first page claims the uploads, and its console says so to all.
    ASSERT_TRUE(alphaSays("page")) << alpha->DebugOutput();
    ASSERT_TRUE(alphaSays("state this=1 active=1"));
    EXPECT_TRUE(Pump([&] { return rm.GetParameter("upload_id_instance") == "alpha"; }));
    EXPECT_TRUE(
        Pump([&] { return HasNotification(*Module()->Direct(), "alpha is uploading live results to Veloridge"); }));

    auto* package = dynamic_cast<TestPackage*>(g_pPackage);
    ASSERT_NE(package, nullptr);
    package->SetHostName("beta");
    MakePage();
    m_page->SelectEvent(Console()->SimEvent());
    m_page->SelectRun(Console()->TheRace());
    CVeloridgeFeedDialog& dialog = *m_page->GetVeloridgeFeedDialog();
    EXPECT_EQ(dialog.GetInterval(), 3);
    ASSERT_EQ(dialog.GetHostName(), "beta");
    const auto instanceText = [&] {
        return dialog.GetDlgItem<QLabel>(CVeloridgeFeedDialog::kInstanceText)->text().toStdString();
    };
    QWidget* takeOver = dialog.GetDlgItem(CVeloridgeFeedDialog::kEnableThisInstance);
    EXPECT_EQ(instanceText(), "This instance is NOT uploading");
    EXPECT_FALSE(takeOver->isHidden());
    EXPECT_FALSE(dialog.IsActive());
    EXPECT_EQ(rm.GetParameter("upload_id_instance"), "alpha");
    m_page->OnCommand(CDistributionPage::kVeloridgeFeed);
    // The interval steps within 1 to 9.
    const SArrowCase intervals[] = {{"3", 0, "4"}, {"3", 1, "2"}, {"9", 0, "9"}, {"1", 1, "1"}};
    for (const SArrowCase& c : intervals)
        EXPECT_EQ(
            AfterArrow(dialog, CVeloridgeFeedDialog::kInterval, CVeloridgeFeedDialog::kIntervalSpin, c.text, c.arrow),
            c.shown)
            << c.text << " " << c.arrow;
    dialog.GetDlgItem<CUTF8Edit>(CVeloridgeFeedDialog::kInterval)->setText("3");
    SaveScreenshot(dialog, "distribution_veloridge_not_uploading");

    // Alpha posts what changes; this console does not.
    size_t mark = service.Mark();
    RenameTrack("Sim A");
    EXPECT_TRUE(Pump([&] { return posted(mark, alphaPid, "Sim A"); })) << "alpha did not post the change";
    EXPECT_EQ(senders(mark), std::set<int>{alphaPid});

    // The button moves the uploads here: alpha hears it and stops once its queue is sent, and
    // from then on every post comes from this console.
    QTest::mouseClick(takeOver, Qt::LeftButton);
    EXPECT_TRUE(Pump([&] { return dialog.IsThisInstance() && dialog.IsActive(); }));
    EXPECT_EQ(instanceText(), "This instance is uploading");
    EXPECT_TRUE(takeOver->isHidden());
    EXPECT_TRUE(dialog.GetDlgItem<QLabel>(CVeloridgeFeedDialog::kLink)->text().contains("Live results available at"));
    ASSERT_TRUE(alphaSays("state this=0 active=0 queue=0 busy=0"));
    mark = service.Mark();
    RenameTrack("Sim B");
    EXPECT_TRUE(Pump([&] { return posted(mark, betaPid, "Sim B"); })) << "beta did not post the change";
    EXPECT_EQ(senders(mark), std::set<int>{betaPid});
    const std::string notice = "beta is uploading live results to Veloridge";
    EXPECT_TRUE(Pump([&] { return HasNotification(*Module()->Direct(), notice); })) << notice;
    SaveScreenshot(dialog, "distribution_veloridge_uploading");

    // The period is the older key's 3 s: with the race running its run information changes every
    // second, and each timer period posts one race document.
    ASSERT_TRUE(Console()->Green());
    mark = service.Mark();
    std::vector<double> races;
    EXPECT_TRUE(Pump(
        [&] {
            races.clear();
            for (const SRecordedRequest& request : service.Since(mark))
                if (request.m_pid == betaPid && request.m_body.find("\"view\":\"Race\"") != std::string::npos)
                    races.push_back(request.m_at);
            return races.size() >= 4;
        },
        30000))
        << races.size() << " race documents";
    for (size_t i = 1; i < races.size(); ++i)
        EXPECT_NEAR(races[i] - races[i - 1], 3.0, 0.6) << "between race documents " << i << " and " << i + 1;
    EXPECT_EQ(senders(mark), std::set<int>{betaPid});

    // "upload_setting" 0: nobody uploads, the button and the link go.
    rm.SetInt64Parameter("upload_setting", 0);
    EXPECT_TRUE(Pump([&] { return !dialog.IsActive(); }));
    EXPECT_TRUE(takeOver->isHidden());
    EXPECT_TRUE(dialog.GetDlgItem<QLabel>(CVeloridgeFeedDialog::kLink)->text().isEmpty());

    // An interval outside 1 to 9 is refused and kept; closing writes the newer key only.
    dialog.GetDlgItem<CUTF8Edit>(CVeloridgeFeedDialog::kInterval)->setText("0");
    dialog.OnOK();
    ASSERT_EQ(m_shown.size(), 1u);
    EXPECT_EQ(m_shown[0], "Error: Please enter a value between 1 and 9.");
    EXPECT_EQ(dialog.GetInterval(), 3);
    m_page.reset();
    EXPECT_EQ(AppProfile().GetProfileInt("Modules\\Distribution", "TimerInterval", 0), 0xFFFF);
    EXPECT_EQ(AppProfile().GetProfileInt("Modules\\Distribution", "VeloridgeFeedInterval", 0), 3);
    EXPECT_EQ(alpha->Stop(), 0);
}

// While RaveloTrackSim races, another process reading the export folder throughout never finds
// a file that does not parse, and every file passes xmllint at the end; the account name with a
// quote comes out escaped.
TEST_F(DistributionPageServerTest, TheXmlExportDuringATrackSimRaceIsAlwaysWhole)
{
    ASSERT_TRUE(HaveXmllint());
    Module()->RMComm()->SetParameter("QueltoU", "o\"brien");
    auto* xml = m_page->GetXMLExportDialog();
    m_page->OnCommand(CDistributionPage::kXMLExport);
    xml->GetDlgItem<CUTF8Edit>(CXMLExportDialog::kFolder)->setText(QString::fromStdString(m_exports.Path()));
    xml->GetDlgItem<QCheckBox>(CXMLExportDialog::kEnable)->setChecked(true);
    xml->OnOK();
    m_page->SelectEvent(Console()->SimEvent());
    m_page->SelectRun(Console()->TheRace());
    ASSERT_TRUE(Console()->Green());
    const std::vector<std::string> files = {"current.xml", "schedule.xml", "announcements.xml", "lgView_Results.xml",
                                            "lgView_RunInfo.xml"};
    ASSERT_TRUE(Pump([&] {
        for (const std::string& name : files)
            if (!std::filesystem::exists(m_exports.File(name)))
                return false;
        return true;
    })) << "the export wrote no pages";

    ScriptPeer reader(
        {"/usr/bin/python3", std::string(RAVELO_SOURCE_DIR) + "/tests/online/xml_folder_reader.py", m_exports.Path()});
    ASSERT_EQ(reader.WaitLine("ready", ScriptPeer::kAnswerTimeout).rfind("ready ", 0), 0u);
    ChildProgram host(m_environment, TRACK_SIM_HOST, "host",
                      {"--server", "127.0.0.1:" + std::to_string(m_environment.kernelPort), "--fake-clock", "--seed",
                       "5", "--competitors", "3", "--laps", "4", "--factor", "20"},
                      {{"RAVELO_COMPUTER_ID", "0x00001234567890DE"}});
    const std::string before = ReadWholeFile(m_exports.File("lgView_Results.xml"));
    EXPECT_TRUE(Pump([&] { return !host.Running(); }, 120000));
    EXPECT_EQ(host.WaitExit(std::chrono::seconds(30)), 0) << host.Err();
    EXPECT_GT(LinesStarting(host.Out(), "passing ").size(), 12u) << host.Out();
    // The last passings' results are written before the check.
    EXPECT_TRUE(Pump([&] { return ReadWholeFile(m_exports.File("lgView_Results.xml")) != before; }));
    const std::string verdict = reader.Ask("stop");
    EXPECT_NE(verdict.find(" bad=0 "), std::string::npos) << verdict;
    for (const auto& entry : std::filesystem::directory_iterator(m_exports.Path())) {
        std::string messages;
        EXPECT_TRUE(XmllintAccepts(entry.path().string(), messages)) << entry.path() << ": " << messages;
    }
    EXPECT_NE(ReadWholeFile(m_exports.File("current.xml")).find("user=\"o&quot;brien\""), std::string::npos)
        << ReadWholeFile(m_exports.File("current.xml"));
}

// The export switched on in the profile, the console started again during a live race: the page
// made afresh writes the live run's pages at once, with no run picked in its run box.
TEST_F(DistributionPageServerTest, AnExportSwitchedOnWritesTheLiveRunAfterARestart)
{
    AppProfile().WriteProfileString("Modules\\Distribution", "XMLExportPath", m_exports.Path());
    AppProfile().WriteProfileInt("Modules\\Distribution", "XMLExportEnabled", 1);
    ASSERT_TRUE(Console()->Green());
    MakePage();
    EXPECT_TRUE(m_page->GetXMLExportDialog()->IsEnabled());
    ASSERT_TRUE(Pump([&] { return std::filesystem::exists(m_exports.File("current.xml")); }))
        << "nothing written before a run was picked";
    EXPECT_NE(ReadWholeFile(m_exports.File("current.xml")).find(Console()->TheRace()->GetName()), std::string::npos)
        << ReadWholeFile(m_exports.File("current.xml"));
}

TEST_F(DistributionPageServerTest, TheRepeatRateDefaultsAreShownOnlyOnceTheServerSentThem)
{
    CMultiloopComm& multiloop = *Feed()->GetMultiloop();
    ASSERT_FALSE(multiloop.HasDefaultRepeatRates());
    m_answer = IDYES;
    std::string before;
    std::string after;
    WhenOpen<CMLRepeatRateDialog>([&](CMLRepeatRateDialog* dialog) {
        const auto edits = [dialog] {
            std::string text;
            for (int id : CMLRepeatRateDialog::kEdits)
                text += dialog->GetDlgItem<CUTF8Edit>(id)->GetWindowTextUTF8() + " ";
            return text;
        };
        before = edits();
        dialog->OnResetToDefaults();
        Pump([&] { return multiloop.HasDefaultRepeatRates(); });
        QTest::qWait(20);
        after = edits();
        SaveScreenshot(*dialog, "distribution_repeat_rates_dialog");
        dialog->OnCancel();
    });
    m_page->OnCommand(CDistributionPage::kMultiloopRepeats);
    ASSERT_TRUE(multiloop.HasDefaultRepeatRates());
    std::string defaults;
    for (int kind = 0; kind < CMultiloopComm::kRecordKinds; ++kind)
        defaults += std::to_string(multiloop.GetDefaultRepeatRate(kind)) + " ";
    EXPECT_EQ(after, defaults);
    EXPECT_NE(before, std::string()) << "the current rates are shown at the start";

    WhenOpen<CMLOptionsDialog>([&](CMLOptionsDialog* dialog) {
        SaveScreenshot(*dialog, "distribution_multiloop_dialog");
        dialog->OnCancel();
    });
    m_page->OnCommand(CDistributionPage::kMultiloopSettings);
    // The server's RIS feed: its port shown (never edited), the check box usable while module 32
    // is there.
    std::string risPort;
    bool risEnabled = false;
    WhenOpen<CRISFeedDialog>([&](CRISFeedDialog* dialog) {
        risPort = dialog->GetDlgItem<CUTF8Edit>(CRISFeedDialog::kPort)->GetWindowTextUTF8();
        risEnabled = dialog->GetDlgItem(CRISFeedDialog::kEnable)->isEnabled() &&
                     !dialog->GetDlgItem(CRISFeedDialog::kPort)->isEnabled();
        SaveScreenshot(*dialog, "distribution_ris_feed_dialog");
        dialog->OnCancel();
    });
    m_page->OnCommand(CDistributionPage::kRISFeed);
    EXPECT_EQ(risPort, std::to_string(Feed()->GetRIS()->GetTcpPort()));
    EXPECT_TRUE(risEnabled);
}

}  // namespace
}  // namespace ravelo::test
