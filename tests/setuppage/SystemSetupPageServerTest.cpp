// The system setup page in a console on the real RaveloServer (module 3 a scripted one), under
// RaveloConsole's own main window: its frame and panes, switching the event with and without the
// system as a second operator's console (a process of its own) sees it, deleting events and their
// track, refusing to delete the active run's event, the timeline order applied once, the event
// wizard by itself, the backup entries of the console's File menu and the notification text's
// limit.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "Libraries/DecoderPage/widgets/DMDecoderListCtrl.h"
#include "Libraries/DecoderPage/widgets/DMTimelineListBox.h"
#include "Libraries/SetupPage/EventWizardDialog.h"
#include "Libraries/SetupPage/SetupFrameWnd.h"
#include "Libraries/SetupPage/SystemSetupPage.h"
#include "Libraries/SetupPage/settings/SettingsLanguageTexts.h"
#include "RaveloConsole/MainFrame.h"
#include "console/controls/Profile.h"
#include "console/controls/ZTLMenu.h"
#include "console/shell/ConsoleWindow.h"
#include "console/widgets/RMEventComboBox.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseTrack.h"
#include "framework/data/Data.h"
#include "framework/data/Track.h"
#include "tests/setuppage/SetupConsoleFixture.h"
#include "tests/support/Command.h"
#include "tests/support/TempFolder.h"

namespace ravelo::test {
namespace {

// The race set-up, with "event <name>" (another event on track Sim), "group <name>" (a group
// of event Sim), "into <name>" (the active run moves into that event or group), "break" (a second
// track lap counter on Sim: its timeline order is invalid) and "venue <text>" (a change of Sim).
class SetupPageModule : public SetupConsoleModule {
    void Run(const std::string& line) override
    {
        if (RunRaceCommand(line))
            return;
        if (line == "break" && Track() != nullptr) {
            Track()->ModifyTimeline(Track()->FindTimeline(0x0A01))->m_flags |= CBaseTimeline::kFlagLapCounter;
            Data().Commit(8, 0);
            return;
        }
        if (line.starts_with("venue ") && Track() != nullptr) {
            Data().ModifyTrack(Track())->SetVenue(line.substr(6));
            Data().Commit(9, 0);
            return;
        }
        if (line.starts_with("into ") && Data().GetActiveRun() != nullptr) {
            for (CBaseEvent* e = Data().GetFirstEvent(); e != nullptr; e = Data().GetNextEvent())
                if (e->m_name == line.substr(5)) {
                    Data().ModifyRun(Data().GetActiveRun())->m_eventId = e->m_id;
                    Data().Commit(7, 0);
                    return;
                }
        }
        const bool group = line.starts_with("group ");
        if ((group || line.starts_with("event ")) && Track() != nullptr && Event() != nullptr) {
            CModifyEvent* event = Data().NewEvent(nullptr);
            event->m_name = line.substr(line.find(' ') + 1);
            event->m_trackId = Track()->m_id;
            if (group)
                event->m_parentId = Event()->m_id;
            Data().Commit(3, 0);
            return;
        }
        Note("done " + line);
    }
};

CBaseModule* MakePageModule() { return new SetupPageModule(); }

// RaveloConsole's main window with the menus it builds (File, View, Help); no console behind it.
class ConsoleFrame : public CMainFrame {
public:
    ConsoleFrame() : CMainFrame(nullptr) { BuildMenu(); }
    // The File menu as the menu bar shows it: each item's caption, "-" for a separator, and
    // " [picture]" after an item with one.
    std::vector<std::string> FileItems()
    {
        std::vector<std::string> items;
        const QList<QAction*> bar = menuBar()->actions();
        if (bar.isEmpty() || bar[0]->menu() == nullptr)
            return items;
        for (const QAction* action : bar[0]->menu()->actions())
            items.push_back(action->isSeparator()
                                ? std::string("-")
                                : action->text().toStdString() + (action->icon().isNull() ? "" : " [picture]"));
        return items;
    }
};

class SystemSetupPageServerTest : public SetupConsoleServerTest {
protected:
    void SetUp() override
    {
        // The backup entries' texts, which RaveloConsole registers too.
        static const bool registered = RegisterLanguageTable(SettingsLanguageTable());
        (void)registered;
        StartConsole(&MakePageModule);
        if (HasFatalFailure())
            return;
        m_window = std::make_unique<ConsoleFrame>();
        ConsoleMainWindow() = m_window.get();
        MakePage();
    }
    // The page on the console's clients, as the page factory makes it.
    void MakePage()
    {
        SPageServices services;
        services.module = Module();
        services.rmComm = Module()->RMComm();
        services.dmComm = Module()->DM();
        services.dataStore = Module()->DirectStore();
        m_page = std::make_unique<CSystemSetupPage>(services);
        ASSERT_TRUE(m_page->Create());
        m_page->resize(1400, 900);
        m_page->AttachData();
    }
    void TearDown() override
    {
        m_page.reset();
        ConsoleMainWindow() = nullptr;
        m_window.reset();
        SetupConsoleServerTest::TearDown();
    }
    CBaseEvent* EventNamed(const std::string& name)
    {
        for (CBaseEvent* e = Module()->RM()->GetFirstEvent(); e != nullptr; e = Module()->RM()->GetNextEvent())
            if (e->m_name == name)
                return e;
        return nullptr;
    }
    CBaseTrack* Sim()
    {
        for (CBaseTrack* t = Module()->RM()->GetFirstTrack(); t != nullptr; t = Module()->RM()->GetNextTrack())
            if (t->m_name == "Sim")
                return t;
        return nullptr;
    }
    bool AddEvent(const std::string& command, const std::string& name)
    {
        m_console->Command(command + " " + name);
        return Pump([&] { return EventNamed(name) != nullptr; });
    }
    int Notifications()
    {
        int count = 0;
        for (CBaseNotification* n = Module()->RM()->GetFirstNotification(); n != nullptr;
             n = Module()->RM()->GetNextNotification())
            ++count;
        return count;
    }
    // The data-folder checker's dump of the stopped server's files, its lines of the list file.
    std::vector<std::string> CheckedFolder(const std::string& listFile)
    {
        StopServer();
        std::string output;
        RunCommand(std::string("python3 ") + CHECKER_PATH + " '" + m_environment.DataFolder() + "' --dump 2>&1",
                   output);
        EXPECT_EQ(output.find("FAIL"), std::string::npos) << output;
        std::vector<std::string> lines;
        std::istringstream in(output);
        for (std::string line; std::getline(in, line);)
            if (line.starts_with(listFile + " "))
                lines.push_back(line);
        return lines;
    }
    static bool Holds(const std::vector<std::string>& lines, const std::string& part)
    {
        for (const std::string& line : lines)
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    }
    // The page's selector chooses the event (as the operator's pick does).
    void Pick(CBaseEvent* event)
    {
        CRMEventComboBox* selector = m_page->GetEventSelector();
        selector->SelectEvent(event);
        m_page->OnSelectorChange();
    }

    std::unique_ptr<ConsoleFrame> m_window;
    std::unique_ptr<CSystemSetupPage> m_page;
};

TEST_F(SystemSetupPageServerTest, SwitchingTheEventAsksWhetherTheSystemFollows)
{
    m_page->show();
    ASSERT_TRUE(AddEvent("event", "Other"));
    // A second operator's console on another computer.
    std::unique_ptr<PeerProcess> second = StartConsolePeer(SECOND_CONSOLE_PATH, m_environment.kernelPort);
    ASSERT_NE(second->WaitReady(), 0u);
    ASSERT_TRUE(Pump([&] { return !second->WaitLine("ready", 10ms).empty(); }, 60000)) << "no second console";
    CBaseEvent* other = EventNamed("Other");
    EXPECT_FALSE(m_page->IsTaskEnabled(CSystemSetupPage::kEditEvent));
    // No: this console only (the host hands the event back to the page).
    m_answer = IDNO;
    Pick(other);
    m_page->SelectEvent(other);
    EXPECT_EQ(m_page->GetCurrentEvent(), other);
    EXPECT_TRUE(m_page->IsTaskEnabled(CSystemSetupPage::kEditEvent));
    EXPECT_TRUE(m_page->IsTaskEnabled(CSystemSetupPage::kEditTrack));
    EXPECT_EQ(m_shown.back(), "Switch Event: Do the remote clients also need to switch to this event?");
    Pump([] { return false; }, 500);
    EXPECT_FALSE(other->IsActive());
    SaveScreenshot(*m_page, "system_setup_page");

    // Yes: the event becomes the system's active one, which the second console sees; before it
    // that console saw no change of the event chosen with No.
    CBaseEvent* sim = EventNamed("Sim");
    m_answer = IDYES;
    Pick(sim);
    ASSERT_TRUE(Pump([&] { return EventNamed("Sim")->IsActive(); }));
    std::vector<std::string> seen;
    ASSERT_TRUE(Pump([&] {
        seen = second->TakeThrough("event Sim active", 10ms);
        return !seen.empty();
    })) << "the second console saw no switch";
    EXPECT_EQ(std::ranges::count(seen, std::string("event Other active")), 0) << ::testing::PrintToString(seen);
    // Cancel changes nothing.
    const size_t asked = m_shown.size();
    m_answer = IDCANCEL;
    m_page->SelectEvent(sim);
    Pick(other);
    EXPECT_EQ(m_shown.size(), asked + 1);
    EXPECT_EQ(m_page->GetCurrentEvent(), sim);
}

TEST_F(SystemSetupPageServerTest, DeletingKeepsASharedTrackAndRefusesTheActiveRunsEvent)
{
    ASSERT_TRUE(AddEvent("event", "Second"));
    ASSERT_TRUE(AddEvent("group", "Heats"));
    // The active run belongs to Sim: it may not go.
    m_page->SelectEvent(EventNamed("Sim"));
    m_page->OnCommand(CSystemSetupPage::kDeleteEvent);
    EXPECT_EQ(m_shown.back(), "Unable to delete: The event of the active run cannot be deleted.");
    EXPECT_NE(EventNamed("Sim"), nullptr);
    // A group without the run is asked about; No keeps it.
    m_answer = IDNO;
    m_page->SelectEvent(EventNamed("Heats"));
    m_page->OnCommand(CSystemSetupPage::kDeleteEvent);
    EXPECT_EQ(m_shown.back(), "Delete group: Delete the group \"Heats\"?");
    // Events on the same track go one by one and the track stays while one is left.
    m_answer = IDYES;
    for (const char* name : {"Second", "Heats"}) {
        m_page->SelectEvent(EventNamed(name));
        m_page->OnCommand(CSystemSetupPage::kDeleteEvent);
        ASSERT_TRUE(Pump([&] { return EventNamed(name) == nullptr || EventNamed(name)->IsDeleted(); })) << name;
        Pump([] { return false; }, 300);
        ASSERT_NE(Sim(), nullptr) << name;
        EXPECT_FALSE(Sim()->IsDeleted()) << name;
    }
    // Without the run, the last event on the track takes the track with it.
    m_console->Command("stop");
    ASSERT_TRUE(Pump([] { return Module()->RM()->GetActiveRun() == nullptr; }));
    m_page->SelectEvent(EventNamed("Sim"));
    m_page->OnCommand(CSystemSetupPage::kDeleteEvent);
    ASSERT_TRUE(Pump([&] { return Sim() == nullptr || Sim()->IsDeleted(); }));
    // The server's files keep none of them, only the server's own default event and track.
    m_page.reset();
    m_console.reset();
    const std::vector<std::string> events = CheckedFolder("Events.data");
    EXPECT_EQ(events.size(), 1u) << ::testing::PrintToString(events);
    for (const char* name : {"name=Sim ", "name=Second ", "name=Heats "})
        EXPECT_FALSE(Holds(events, name)) << name;
    const std::vector<std::string> tracks = CheckedFolder("Tracks.data");
    EXPECT_FALSE(Holds(tracks, "name=Sim ")) << ::testing::PrintToString(tracks);
    EXPECT_TRUE(Holds(tracks, "name=Def@ult Track Properties "));
}

TEST_F(SystemSetupPageServerTest, AnActiveRunInAGroupKeepsTheGroupAndItsEvent)
{
    ASSERT_TRUE(AddEvent("group", "Heats"));
    m_console->Command("into Heats");
    ASSERT_TRUE(Pump([&] {
        const CBaseRun* run = Module()->RM()->GetActiveRun();
        return run != nullptr && run->GetEventId() == EventNamed("Heats")->m_id;
    }));
    m_answer = IDYES;
    const struct {
        const char* name;
        const char* refusal;
    } cases[] = {
        {"Sim", "Unable to delete: The event of the active run cannot be deleted."},
        {"Heats", "Unable to delete: The group of the active run cannot be deleted."},
    };
    for (const auto& c : cases) {
        m_shown.clear();
        m_page->SelectEvent(EventNamed(c.name));
        m_page->OnCommand(CSystemSetupPage::kDeleteEvent);
        ASSERT_FALSE(m_shown.empty()) << c.name;
        EXPECT_EQ(m_shown.back(), c.refusal);
    }
    // Neither is marked, nor the track.
    Pump([] { return false; }, 500);
    for (const auto& c : cases) {
        ASSERT_NE(EventNamed(c.name), nullptr) << c.name;
        EXPECT_FALSE(EventNamed(c.name)->IsDeleted()) << c.name;
    }
    ASSERT_NE(Sim(), nullptr);
    EXPECT_FALSE(Sim()->IsDeleted());
}

TEST_F(SystemSetupPageServerTest, TheActiveEventsValidTimelineOrderIsAppliedOnce)
{
    m_console->Command("stop");
    ASSERT_TRUE(Pump([] { return Module()->RM()->GetActiveRun() == nullptr; }));
    m_answer = IDYES;
    ASSERT_TRUE(AddEvent("event", "Other"));
    m_page->SelectEvent(EventNamed("Other"));
    Pick(EventNamed("Sim"));
    ASSERT_TRUE(Pump([&] { return EventNamed("Sim")->IsActive(); }));
    m_page->SelectEvent(EventNamed("Sim"));
    ASSERT_TRUE(Pump([&] { return Sim()->m_intermediatePositions == 1; })) << "order not applied";
    EXPECT_EQ(Module()->RM()->GetFirstNotification(), nullptr);
}

// An invalid order leaves the track unmarked: each trigger (choosing the event, a change of its
// track) adds exactly one notification, and the server keeps each.
TEST_F(SystemSetupPageServerTest, AnInvalidTimelineOrderGivesOneNotificationPerTrigger)
{
    m_console->Command("stop");
    ASSERT_TRUE(Pump([] { return Module()->RM()->GetActiveRun() == nullptr; }));
    m_console->Command("break");
    ASSERT_TRUE(Pump([&] {
        const CBaseTimeline* t = dynamic_cast<CTrack*>(Sim())->FindTimeline(0x0A01);
        return t != nullptr && (t->m_flags & CBaseTimeline::kFlagLapCounter) != 0;
    }));
    m_answer = IDYES;
    ASSERT_TRUE(AddEvent("event", "Other"));
    m_page->SelectEvent(EventNamed("Other"));
    Pick(EventNamed("Sim"));
    ASSERT_TRUE(Pump([&] { return EventNamed("Sim")->IsActive(); }));
    ASSERT_EQ(Notifications(), 0);
    const struct {
        const char* trigger;
        std::function<void()> fire;
    } triggers[] = {
        {"event chosen", [&] { m_page->SelectEvent(EventNamed("Sim")); }},
        {"track changed", [&] { m_console->Command("venue North"); }},
        {"event chosen again", [&] { m_page->SelectEvent(EventNamed("Sim")); }},
    };
    int expected = 0;
    for (const auto& t : triggers) {
        t.fire();
        ++expected;
        ASSERT_TRUE(Pump([&] { return Notifications() >= expected; })) << t.trigger;
        Pump([] { return false; }, 500);
        EXPECT_EQ(Notifications(), expected) << t.trigger;
    }
    EXPECT_EQ(Sim()->m_intermediatePositions, 0u);
    m_page.reset();
    m_console.reset();
    const std::vector<std::string> lines = CheckedFolder("Notifications.data");
    int stored = 0;
    for (const std::string& line : lines)
        stored += line.find("text=Track [Sim]: Incorrect number of track lap counters") != std::string::npos ? 1 : 0;
    EXPECT_EQ(stored, expected) << ::testing::PrintToString(lines);
}

TEST_F(SystemSetupPageServerTest, TheEventWizardOpensByItselfWithFewerThanTwoEvents)
{
    std::string opened;
    QTimer watch;
    watch.setInterval(50);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (CZTLDialog* dialog : CZTLDialog::GetOpenModalDialogs()) {
            opened = dynamic_cast<CEventWizardDialog*>(dialog) != nullptr ? "wizard" : "other";
            dialog->EndDialog(IDCANCEL);
        }
    });
    watch.start();
    // The server's default event and Sim: two, the wizard stays closed.
    ASSERT_EQ(Module()->RM()->GetEventCount(), 2);
    m_page->OnStart();
    Pump([] { return false; }, CSystemSetupPage::kNewEventDelayMs + 1000);
    EXPECT_EQ(opened, "");
    // Sim gone: the wizard for a new event opens by itself, 2 s after the pages were made.
    m_console->Command("stop");
    ASSERT_TRUE(Pump([] { return Module()->RM()->GetActiveRun() == nullptr; }));
    m_answer = IDYES;
    m_page->SelectEvent(EventNamed("Sim"));
    m_page->OnCommand(CSystemSetupPage::kDeleteEvent);
    ASSERT_TRUE(Pump([&] { return EventNamed("Sim") == nullptr || EventNamed("Sim")->IsDeleted(); }));
    QElapsedTimer since;
    since.start();
    m_page->OnStart();
    ASSERT_TRUE(Pump([&] { return !opened.empty(); }, 20000));
    EXPECT_EQ(opened, "wizard");
    EXPECT_GE(since.elapsed(), CSystemSetupPage::kNewEventDelayMs - 100);
}

TEST_F(SystemSetupPageServerTest, TheConsolesFileMenuHoldsTheBackupEntriesWhileTheArchiverIsFound)
{
    TempFolder bin;
    const std::string archiver = bin.Path() + "/7za";
    {
        std::ofstream script(archiver);
        script << "#!/bin/sh\nexit 0\n";
    }
    ASSERT_EQ(std::system(("chmod +x " + archiver).c_str()), 0);
    AppProfile().WriteProfileString("Modules\\Administrator", "Archiver", archiver);
    const std::vector<std::string> installed = {"Restore a backup [picture]", "Create a backup [picture]", "-",
                                                "E&xit [picture]"};
    const std::vector<std::string> bare = {"E&xit [picture]"};
    m_page->RemoveMenu();
    ASSERT_EQ(m_window->FileItems(), bare);
    for (int round = 0; round < 10; ++round) {
        m_page->InstallMenu();
        m_page->InstallMenu();
        ASSERT_EQ(m_window->FileItems(), installed) << round;
        m_page->RemoveMenu();
        ASSERT_EQ(m_window->FileItems(), bare) << round;
    }
    m_page->InstallMenu();
    CZTLMenu& file = *m_window->GetMenu()->GetItem(0)->m_pPopup;
    EXPECT_EQ(file.GetItem(0)->m_nCommand, static_cast<unsigned>(CSystemSetupPage::kRestoreBackup));
    EXPECT_EQ(file.GetItem(1)->m_nCommand, static_cast<unsigned>(CSystemSetupPage::kCreateBackup));
    SaveScreenshot(*m_window->menuBar()->actions()[0]->menu(), "system_setup_file_menu");
    // The pages made again (as after the link returns): the new page's entries, once.
    m_page.reset();
    EXPECT_EQ(m_window->FileItems(), bare);
    MakePage();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(m_window->FileItems(), installed);
    m_page->RemoveMenu();
    // No archiver: no entries.
    std::filesystem::remove(archiver);
    AppProfile().WriteProfileString("Modules\\Administrator", "Archiver", bin.Path() + "/no-7za");
    m_page->InstallMenu();
    EXPECT_EQ(m_window->FileItems(), bare);
}

TEST_F(SystemSetupPageServerTest, TheFrameKeepsTheDetailsChoiceAndPassesTheEventToItsViews)
{
    // Stored as 0: the decoder list shows, the timeline list not; the choice is stored on close.
    m_page.reset();
    AppProfile().WriteProfileInt("general", "showdetails", 0);
    MakePage();
    ASSERT_FALSE(HasFatalFailure());
    m_page->show();
    CTimelineView* view = m_page->GetFrame()->GetTimelineView();
    EXPECT_FALSE(view->GetTimelineList()->isVisible());
    EXPECT_TRUE(view->GetDecoderList()->isVisible());
    auto* details = view->GetDlgItem<QCheckBox>(CTimelineView::kShowDetails);
    details->click();
    EXPECT_TRUE(view->GetTimelineList()->isVisible());
    EXPECT_FALSE(view->GetDecoderList()->isVisible());
    details->click();
    m_page->SelectEvent(EventNamed("Sim"));
    CPluginSetupView* plugins = m_page->GetFrame()->GetPluginView();
    for (const auto& [kind, name] : {std::pair{1, "system_setup_sequencer"}, std::pair{2, "system_setup_messages"},
                                     std::pair{3, "system_setup_sensors"}, std::pair{0, "system_setup_passings"}}) {
        plugins->ShowPane(kind);
        EXPECT_TRUE(plugins->GetPane(kind)->isVisible()) << kind;
        SaveScreenshot(*m_page, name);
    }
    m_page.reset();
    EXPECT_EQ(AppProfile().GetProfileInt("general", "showdetails", 1), 0);
}

TEST(SystemSetupPageTextTest, ANotificationTextStopsAt255BytesOnACharacterBoundary)
{
    const struct {
        std::string name;
        size_t size;
    } cases[] = {
        {"Sim", 0},
        {std::string(300, 'a'), 255},
        // "é" is two bytes: the cut falls inside the last one and goes back before it.
        {std::string(247, 'a') + "\xC3\xA9\xC3\xA9", 254},
    };
    for (const auto& c : cases) {
        const std::string text = TimelineOrderNotificationText(c.name, "x");
        if (c.size == 0) {
            EXPECT_EQ(text, "Track [Sim]: x");
            continue;
        }
        EXPECT_EQ(text.size(), c.size);
        EXPECT_TRUE(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toUtf8().toStdString() == text);
    }
}

}  // namespace
}  // namespace ravelo::test
