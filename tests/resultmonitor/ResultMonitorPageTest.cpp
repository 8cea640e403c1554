// The result-monitor page offscreen, on monitors of the test's making: a tab for every active
// monitor (also one after an inactive monitor) with the ".xconf" elements in tab order, a display
// change reading the file again onto the remaining tabs, the run in progress and a chosen merge
// handed to every window, the screen-saver rules, the status timer's button states, and the
// default file written when the page goes.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include "Libraries/ResultMonitor/ResultDesigner.h"
#include "Libraries/ResultMonitor/ResultMonitorDialog.h"
#include "Libraries/ResultMonitor/page/ResultMonitorPage.h"
#include "console/controls/ZTLListBox.h"
#include "console/controls/ZTLTabCtrl.h"
#include "framework/data/BaseMerge.h"
#include "framework/data/BaseRun.h"
#include "framework/kernel/FileHelpers.h"
#include "framework/kernel/LanguageTable.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/Package.h"
#include "tests/resultmonitor/MonitorTestSupport.h"
#include "tests/support/GlobalGuards.h"
#include "tests/support/KernelTestHost.h"

namespace ravelo::test {
namespace {

std::string OnePane(const std::string& name)
{
    return "<sequence name=\"" + name +
           "\" width=\"1920\" height=\"1080\" filter=\"\" adjusttoscreen=\"0\"><theme/><pane name=\"" + name +
           "\" timeout=\"0\"><background><color begin_color=\"#102030\"/></background></pane></sequence>";
}

// The texts the console's other libraries register.
constexpr LanguageText kOtherTexts[] = {{"lgLabel_Race", "Race"},
                                        {"lgLabel_Merge", "Merge"},
                                        {"lgLabel_Result_Monitor", "Result Monitor"},
                                        {"lgLabel_Select_Current_Event", "Select the current event"},
                                        {"lgLabel_Select_a_Run", "Select a run"}};

const QRect kMain(0, 0, 1024, 768);

class ResultMonitorPageTest : public ::testing::Test {
protected:
    ResultMonitorPageTest()
    {
        static const bool registered = RegisterLanguageTable(MakeLanguageTable("other", kOtherTexts)) && [] {
            RegisterResultMonitorPage();
            return true;
        }();
        (void)registered;
        m_languages.Init("/nonexistent/");
        m_sequences = g_pPackage->GetFolder(CPackage::kFolderSharedData) + "Sequences/";
        std::filesystem::create_directories(m_sequences);
        for (const char* name : {"practice", "qualify", "race", "merge", "screensaver"})
            EXPECT_EQ(WriteFileAtomically(m_sequences + name + ".xseq", OnePane(std::string("Board ") + name), 0644),
                      0);
        std::filesystem::create_directories(
            std::filesystem::path(CResultMonitorPage::DefaultConfigurationPath()).parent_path());
    }

    // The page on the devices, which the test may change before a display change; the page before
    // it goes first (writing the default file), then the configuration given is written.
    CResultMonitorPage& Open(const std::string& configuration = {})
    {
        m_page.reset();
        if (!configuration.empty())
            WriteConfiguration(configuration);
        m_page = std::make_unique<CResultMonitorPage>(nullptr, [this] { return m_devices; });
        m_page->Create();
        m_page->resize(1100, 560);
        m_page->show();
        QCoreApplication::processEvents();
        return *m_page;
    }
    // A configuration whose monitors play their mode's sequences; enabled per monitor.
    std::string Configuration(int delay, const std::vector<int>& enabled) const
    {
        std::string text = "<configuration screensavertimeout=\"" + std::to_string(delay) + "\">";
        for (int on : enabled) {
            text += "<monitor enabled=\"" + std::to_string(on) + "\">";
            for (const char* mode : CResultMonitorDialog::kModeKeys)
                text += std::string("<") + mode + " filename=\"" + m_sequences + mode + ".xseq\"/>";
            text += "</monitor>";
        }
        return text + "</configuration>";
    }
    void WriteConfiguration(const std::string& text,
                            const std::string& path = CResultMonitorPage::DefaultConfigurationPath())
    {
        ASSERT_EQ(WriteFileAtomically(path, text, 0644), 0);
    }
    std::vector<std::string> TabTexts() const
    {
        std::vector<std::string> texts;
        for (int i = 0; i < m_page->GetTabs()->count(); ++i)
            texts.push_back(m_page->GetTabs()->tabText(i).toStdString());
        return texts;
    }
    std::vector<std::string> Monitors() const
    {
        std::vector<std::string> names;
        for (const auto& window : m_page->GetWindows())
            names.push_back(window->GetMonitor()->m_deviceName + (window->IsEnabled() ? "+" : "-"));
        return names;
    }
    // What each window plays: its sequence's file stem, "(none)" when it does not play.
    std::vector<std::string> Playing() const
    {
        std::vector<std::string> playing;
        for (const auto& window : m_page->GetWindows()) {
            const std::string& file = window->GetPlayingFileName();
            playing.push_back(file.empty() ? "(none)" : std::filesystem::path(file).stem().string());
        }
        return playing;
    }
    bool Enabled(int id) const { return m_page->GetDlgItem<QPushButton>(id)->isEnabled(); }

    struct SApp {
        SApp() { MonitorTestApp(); }
    } m_app;
    TestEnvironment m_environment;
    CLanguages m_languages;
    LanguagesGuard m_guard{&m_languages};
    std::string m_sequences;
    std::vector<SDisplayDevice> m_devices = {{"DP-1", "Main", kMain, false, nullptr},
                                             {"DP-2", "Unplugged", QRect(), false, nullptr},
                                             {"DP-3", "Board", QRect(1024, 0, 640, 360), false, nullptr},
                                             {"DP-4", "Side", QRect(1664, 0, 640, 360), false, nullptr}};
    std::unique_ptr<CResultMonitorPage> m_page;
};

TEST_F(ResultMonitorPageTest, EveryActiveMonitorHasATabAndTheFileAppliesInTabOrder)
{
    CResultMonitorPage& page = Open(Configuration(1500, {1, 0, 1}));
    EXPECT_TRUE(ResultDesigner().showProperties) << "the page's registration installs the designer's dialog";
    EXPECT_EQ(TabTexts(), (std::vector<std::string>{"Monitor 1", "Monitor 3", "Monitor 4"}));
    EXPECT_EQ(Monitors(), (std::vector<std::string>{"DP-1+", "DP-3-", "DP-4+"}));
    EXPECT_EQ(page.GetScreenSaverDelay(), 1500);
    EXPECT_EQ(page.GetDlgItem<QSpinBox>(CResultMonitorPage::kScreenSaverMinutes)->value(), 0);
    ASSERT_EQ(page.GetWindows().size(), 3u);
    EXPECT_EQ(page.GetVisibleWindow(), page.GetWindows()[0].get());
    EXPECT_EQ(page.GetWindows()[2]->GetItem(CResultMonitorDialog::kRace)->m_sequenceName, "Board race");

    // A tab shows its window alone; an index past the windows changes nothing.
    page.GetTabs()->setCurrentIndex(2);
    EXPECT_EQ(page.GetVisibleWindow(), page.GetWindows()[2].get());
    EXPECT_TRUE(page.GetWindows()[2]->isVisible());
    EXPECT_FALSE(page.GetWindows()[0]->isVisible());
    page.OnTabChanged(7);
    EXPECT_EQ(page.GetVisibleWindow(), page.GetWindows()[2].get());
    QCoreApplication::processEvents();
    EXPECT_FALSE(SaveImage(page.grab().toImage(), "ResultMonitorPage_tabs").empty());

    // The board unplugged: the file read again onto the remaining tabs, in their order.
    m_devices[2].geometry = QRect();
    page.OnDisplayChange();
    EXPECT_EQ(TabTexts(), (std::vector<std::string>{"Monitor 1", "Monitor 4"}));
    EXPECT_EQ(Monitors(), (std::vector<std::string>{"DP-1+", "DP-4-"}));
    EXPECT_EQ(page.GetVisibleWindow(), page.GetWindows()[0].get());

    // A file that does not parse changes nothing; nor does one without the root.
    for (const char* text : {"<configuration><monitor", "<settings/>"}) {
        SCOPED_TRACE(text);
        WriteConfiguration(text);
        m_devices[2].geometry = QRect(1024, 0, 640, 360);
        page.OnDisplayChange();
        EXPECT_EQ(page.GetWindows().size(), std::string(text) == "<settings/>" ? 3u : 2u);
    }
}

TEST_F(ResultMonitorPageTest, TheRunInProgressAndAChosenMergeReachEveryWindow)
{
    CResultMonitorPage& page = Open(Configuration(0, {1, 1, 1}));
    page.OnPlayAll();
    EXPECT_EQ(Playing(), (std::vector<std::string>(3, "screensaver")));
    CBaseRun race, other;
    race.m_id = CBaseRun::kRunIdBit | 3;
    race.m_type = CBaseRun::kTypeRace;
    race.m_flags = CBaseRun::kFlagActive;
    other.m_id = CBaseRun::kRunIdBit | 4;
    other.m_type = CBaseRun::kTypeRace;
    CBaseMerge merge;
    merge.m_id = CBaseMerge::kMergeIdBit | 5;

    struct SStep {
        const char* what;
        std::function<void()> act;
        const char* playing;
    };
    const std::vector<SStep> steps = {
        {"the race starts", [&] { page.OnActiveRunChanged(&race); }, "race"},
        {"it turns into a qualifying: passed on again",
         [&] {
             race.m_type = CBaseRun::kTypeQualifying;
             page.ShowRun(&race);
         },
         "qualify"},
        {"a merge chosen", [&] { page.ShowMerge(&merge); }, "merge"},
        {"the same run chosen after the merge", [&] { page.ShowRun(&race); }, "qualify"},
        {"the merge again, then none: the merge stays",
         [&] {
             page.ShowMerge(&merge);
             page.ShowRun(nullptr);
         },
         "merge"},
        {"another run", [&] { page.ShowRun(&other); }, "race"},
        {"the connection lost", [&] { page.DetachData(); }, "screensaver"},
    };
    for (const SStep& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(Playing(), (std::vector<std::string>(3, step.playing)));
    }

    // The same run with its type unchanged does not disturb the monitors.
    page.ShowRun(&other);
    page.GetWindows()[0]->SetRun(nullptr);
    page.ShowRun(&other);
    EXPECT_EQ(Playing()[0], "screensaver") << "not handed the run again";
}

// A display change signalled while a monitor window runs its "Select Sequence" or "Edit Sequence"
// dialog: the page's windows stay while the dialog is open, the window's code after it runs on
// itself, and the change applies once the dialog has closed (the windows made anew).
TEST_F(ResultMonitorPageTest, ADisplayChangeWaitsForTheSequenceDialogOfAWindow)
{
    const CResultDesigner saved = ResultDesigner();
    for (const int button : {CResultMonitorDialog::kSelectSequence, CResultMonitorDialog::kEditSequence}) {
        SCOPED_TRACE(button);
        CResultMonitorPage& page = Open(Configuration(0, {1, 1, 1}));
        ASSERT_EQ(page.GetWindows().size(), 3u);
        CResultMonitorDialog* window = page.GetWindows()[0].get();
        QPointer<CResultMonitorDialog> watched = window;
        CBaseRun race;
        race.m_id = CBaseRun::kRunIdBit | 3;
        race.m_type = CBaseRun::kTypeRace;
        window->SetRun(&race);
        window->GetDlgItem<CZTLListBox>(CResultMonitorDialog::kList)->SetCurSel(0);
        bool asked = false;
        bool keptInside = false;
        // The dialog's loop, in which the change is signalled and which runs on a while.
        const auto during = [&] {
            asked = true;
            QEventLoop loop;
            QTimer::singleShot(0, &page, [&page] { page.OnDisplayChange(); });
            QTimer::singleShot(100, &loop, &QEventLoop::quit);
            loop.exec();
            keptInside = !watched.isNull() && page.GetWindows().size() == 3 && page.GetWindows()[0].get() == window;
        };
        ResultDesigner().selectSequence = [&](QObject*, CResultMonitorCatalog& catalog, CRMComm*,
                                              CMonitorInfo*) -> const CAvailableSequence* {
            during();
            return catalog.GetOrAddSequence(m_sequences + "qualify.xseq");
        };
        ResultDesigner().editSequenceFile = [&](CRMComm*, CResultMonitorCatalog&, const std::string&, int32_t) {
            during();
        };
        window->GetDlgItem<QPushButton>(button)->click();
        EXPECT_TRUE(asked);
        EXPECT_TRUE(keptInside);
        EXPECT_TRUE(QTest::qWaitFor([&] { return watched.isNull(); }, 5000)) << "the change applied afterwards";
        EXPECT_EQ(page.GetWindows().size(), 3u);
        ResultDesigner() = saved;
    }
}

// Each row: the delay, what happens before the timer runs out, and what the windows play then.
TEST_F(ResultMonitorPageTest, TheScreenSaverFollowsItsRules)
{
    struct SCase {
        const char* what;
        int delay;
        std::function<void(CResultMonitorPage&, CBaseRun&, CBaseRun&)> meanwhile;
        bool pending;
        const char* playing;
    };
    const std::vector<SCase> cases = {
        {"the run stopped", 150, [](CResultMonitorPage&, CBaseRun& race, CBaseRun&) { race.m_flags = 0; }, true,
         "screensaver"},
        {"a delay of 0 never starts it", 0, [](CResultMonitorPage&, CBaseRun& race, CBaseRun&) { race.m_flags = 0; },
         false, "race"},
        {"the run still in progress at expiry", 150, [](CResultMonitorPage&, CBaseRun&, CBaseRun&) {}, true, "race"},
        {"a new run started meanwhile", 150,
         [](CResultMonitorPage& page, CBaseRun& race, CBaseRun& next) {
             race.m_flags = 0;
             page.OnActiveRunChanged(&next);
         },
         false, "qualify"},
        {"the minutes edited meanwhile", 150,
         [](CResultMonitorPage& page, CBaseRun& race, CBaseRun&) {
             race.m_flags = 0;
             page.GetDlgItem<QSpinBox>(CResultMonitorPage::kScreenSaverMinutes)->setValue(2);
         },
         false, "race"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        CResultMonitorPage& page = Open(Configuration(c.delay, {0, 1, 0}));
        page.OnPlayAll();
        CBaseRun race, next;
        race.m_id = CBaseRun::kRunIdBit | 3;
        race.m_type = CBaseRun::kTypeRace;
        race.m_flags = CBaseRun::kFlagActive;
        next.m_id = CBaseRun::kRunIdBit | 4;
        next.m_type = CBaseRun::kTypeQualifying;
        next.m_flags = CBaseRun::kFlagActive;
        page.OnActiveRunChanged(&race);
        page.OnActiveRunChanged(nullptr);
        c.meanwhile(page, race, next);
        EXPECT_EQ(page.IsScreenSaverPending(), c.pending);
        // Past the delay: the pending timer has fired.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !page.IsScreenSaverPending(); }, 5000));
        QTest::qWait(200);
        EXPECT_EQ(Playing(), (std::vector<std::string>{"(none)", c.playing, "(none)"}));
    }
}

TEST_F(ResultMonitorPageTest, TheStatusTimerEnablesTheButtonsByWhatPlays)
{
    // No monitor at all: only Play is offered.
    std::vector<SDisplayDevice> all = m_devices;
    m_devices.clear();
    CResultMonitorPage* page = &Open();
    EXPECT_TRUE(page->GetWindows().empty());
    EXPECT_TRUE(Enabled(CResultMonitorPage::kPlayAll));
    EXPECT_FALSE(Enabled(CResultMonitorPage::kStopAll));

    m_devices = all;
    page = &Open(Configuration(0, {1, 1, 1}));
    const auto check = [&](const char* what, bool play, bool stop, bool save) {
        SCOPED_TRACE(what);
        page->OnStatusTimer();
        EXPECT_EQ(Enabled(CResultMonitorPage::kPlayAll), play);
        EXPECT_EQ(Enabled(CResultMonitorPage::kStopAll), stop);
        EXPECT_EQ(Enabled(CResultMonitorPage::kSave), save);
    };
    check("nothing plays", true, false, false);
    page->OnPlayAll();
    check("all play", false, true, false);
    // A check box cleared while its monitor plays: it stops at once, the file is modified.
    page->GetWindows()[1]->GetDlgItem<QCheckBox>(CResultMonitorDialog::kEnable)->setChecked(false);
    QCoreApplication::sendPostedEvents(page);
    EXPECT_FALSE(page->GetWindows()[1]->IsPlaying());
    EXPECT_EQ(Playing(), (std::vector<std::string>{"screensaver", "(none)", "screensaver"}));
    check("the enabled ones play", false, true, true);
    page->GetWindows()[1]->GetDlgItem<QCheckBox>(CResultMonitorDialog::kEnable)->setChecked(true);
    QCoreApplication::sendPostedEvents(page);
    check("fewer play than are enabled", true, true, true);
    page->OnStopAll();
    check("all stopped", true, false, true);
    // The one-second timer itself keeps the buttons.
    page->OnPlayAll();
    page->GetDlgItem<QPushButton>(CResultMonitorPage::kPlayAll)->setEnabled(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Enabled(CResultMonitorPage::kPlayAll); }, 5000));
    QCoreApplication::processEvents();
    EXPECT_FALSE(SaveImage(page->grab().toImage(), "ResultMonitorPage_playing").empty());
}

TEST_F(ResultMonitorPageTest, ClosingWritesTheDefaultFileWhicheverWasOpened)
{
    const std::string other = m_sequences + "evening.xconf";
    WriteConfiguration(Configuration(1500, {0, 1, 1}), other);
    CResultMonitorPage& page = Open();
    page.LoadConfiguration(other);
    EXPECT_EQ(page.GetConfigurationPath(), CResultMonitorPage::DefaultConfigurationPath()) << "loading keeps the path";
    EXPECT_EQ(Monitors(), (std::vector<std::string>{"DP-1-", "DP-3+", "DP-4+"}));
    ASSERT_EQ(page.SaveConfiguration(other), 0);
    EXPECT_EQ(page.GetConfigurationPath(), other);
    const std::string saved = ReadAll(other);
    m_page.reset();
    EXPECT_EQ(ReadAll(CResultMonitorPage::DefaultConfigurationPath()), saved);

    // The written file opens again as it was left.
    Open();
    EXPECT_EQ(Monitors(), (std::vector<std::string>{"DP-1-", "DP-3+", "DP-4+"}));
    EXPECT_EQ(m_page->GetScreenSaverDelay(), 1500);
}

}  // namespace
}  // namespace ravelo::test
