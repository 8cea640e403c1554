// The announcer page offscreen on monitors of the test's making: a screen for every active
// monitor (also one after an inactive monitor), the run in progress on every screen and not opened
// again when reported twice, a merge turning the template box to results, the page time per
// screen, the keys to the current screen, and full screen for all, left for all from one screen.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QCoreApplication>
#include <QSpinBox>

#include "Libraries/ResultMonitor/ResultMonitorLanguageTexts.h"
#include "Libraries/ResultMonitor/announcer/AnnouncerDialog.h"
#include "Libraries/ResultMonitor/announcer/AnnouncerListCtrl.h"
#include "Libraries/ResultMonitor/announcer/AnnouncerPage.h"
#include "console/controls/UTF8Controls.h"
#include "console/controls/ZTLTabCtrl.h"
#include "console/widgets/WidgetsLanguageTexts.h"
#include "framework/data/BaseMerge.h"
#include "framework/data/BaseRun.h"
#include "framework/kernel/LanguageTable.h"
#include "framework/views/TTView.h"
#include "tests/resultmonitor/ViewClient.h"

namespace ravelo::test {
namespace {

// Registered under the name "announcer page" in the same one-time step as the widgets' table,
// before a page is built.
constexpr LanguageText kOtherTexts[] = {{"lgLabel_Announcer", "Announcer"},
                                        {"lgTitle_Announcements", "Announcements"},
                                        {"lgCombo_Change_Font", "Change font..."},
                                        {"lgLabel_Select_Current_Event", "Select the current event"},
                                        {"lgLabel_Select_a_Run", "Select a run"}};

// Each test gets a fresh page, with no run reported to it yet. The page is handed pointers to the
// client's comm, the race and the merge, so these members are declared before it and outlive it.
class AnnouncerPageTest : public ::testing::Test {
protected:
    AnnouncerPageTest()
    {
        m_race.m_id = CBaseRun::kRunIdBit | 3;
        m_race.m_type = CBaseRun::kTypeRace;
        m_race.m_flags = CBaseRun::kFlagActive;
        m_merge.m_id = CBaseMerge::kMergeIdBit | 5;
        m_page = std::make_unique<CAnnouncerPage>(nullptr, m_client.Comm(), [] {
            // Three devices, of which the middle one has an empty rectangle and gets no screen.
            // Screens 0 and 1 therefore belong to devices 0 and 2, and the tests below rely on
            // this gap.
            return std::vector<SDisplayDevice>{{"DP-1", "Main", QRect(0, 0, 1024, 768), false, nullptr},
                                               {"DP-2", "Unplugged", QRect(), false, nullptr},
                                               {"DP-3", "Booth", QRect(1024, 0, 640, 360), false, nullptr}};
        });
        m_page->Create();
        m_page->resize(1120, 640);
        // The page must really be shown, even offscreen: Qt's isVisible() is false for a child
        // whose parents are hidden, and some tests ask it of the screens.
        m_page->show();
        QCoreApplication::processEvents();
    }
    // Runs before any member is destroyed, so the page goes while the client, race and merge still
    // exist, whatever the order of the members.
    ~AnnouncerPageTest() override { m_page.reset(); }

    // One name per screen, in the order of the screens. A screen without a view gives "(none)"
    // instead of being skipped, so that position n is still screen n.
    std::vector<std::string> Views() const
    {
        std::vector<std::string> names;
        for (const auto& screen : m_page->GetScreens()) {
            const CTTView* view = screen->GetList()->GetOpenView();
            names.push_back(view != nullptr ? view->GetName() : "(none)");
        }
        return names;
    }

    // Before the client's languages read the tables.
    struct SRegistered {
        SRegistered()
        {
            // The fixture is built anew for every test, but a function's static is initialised
            // once per process, so the tables are registered a single time.
            static const bool registered = [] {
                RegisterLanguageTable(MakeLanguageTable("announcer page", kOtherTexts));
                RegisterLanguageTable(WidgetsLanguageTable());
                RegisterAnnouncerPage();
                return true;
            }();
            (void)registered;
        }
    } m_registered;
    ViewClient m_client;
    CBaseRun m_race;
    CBaseMerge m_merge;
    std::unique_ptr<CAnnouncerPage> m_page;
};

TEST_F(AnnouncerPageTest, EveryActiveMonitorHasAScreenThatShowsTheRunInProgress)
{
    CAnnouncerPage& page = *m_page;
    ASSERT_EQ(page.GetScreens().size(), 2u);
    EXPECT_EQ(page.GetTabs()->tabText(0).toStdString(), "Monitor 1");
    // Titles count devices from 1, inactive ones included: the second screen is on device index 2,
    // hence "Monitor 3". The list name below ends in that same index, 2, not in the screen's index
    // 1.
    EXPECT_EQ(page.GetTabs()->tabText(1).toStdString(), "Monitor 3");
    EXPECT_EQ(page.GetCurrentScreen(), page.GetScreens()[0].get());

    page.OnActiveRunChanged(&m_race);
    EXPECT_EQ(Views(), (std::vector<std::string>{"lgView_Results", "lgView_Results"}));
    EXPECT_EQ(page.GetScreens()[0]->GetList()->GetListName(), "announcers_race_columns0");
    EXPECT_EQ(page.GetScreens()[1]->GetList()->GetListName(), "announcers_race_columns2");
    // Reported again, the same type: no view opened again.
    const CTTView* first = page.GetScreens()[1]->GetList()->GetOpenView();
    page.OnActiveRunChanged(&m_race);
    EXPECT_EQ(page.GetScreens()[1]->GetList()->GetOpenView(), first);

    // Not followed: the run in progress leaves the screens alone; the pickers are the operator's.
    page.GetDlgItem<QCheckBox>(CAnnouncerPage::kFollowActiveRun)->click();
    EXPECT_TRUE(page.GetDlgItem(CAnnouncerPage::kRunBox)->isEnabled());
    CBaseRun next;
    next.m_id = CBaseRun::kRunIdBit | 4;
    page.OnActiveRunChanged(&next);
    EXPECT_EQ(page.GetCurrentRun(), &m_race);

    // The keys go to the current screen's list.
    page.OnHotKey(CAnnouncerListCtrl::kKeyRight, 0);
    EXPECT_FALSE(page.GetScreens()[0]->GetList()->IsAutoPaging());
    EXPECT_TRUE(page.GetScreens()[1]->GetList()->IsAutoPaging());
    QCoreApplication::processEvents();
    EXPECT_FALSE(SaveImage(page.grab().toImage(), "AnnouncerPage_screens").empty());
}

TEST_F(AnnouncerPageTest, AMergeTurnsTheTemplateBoxToResults)
{
    CAnnouncerPage& page = *m_page;
    auto* templates = page.GetDlgItem<CUTF8ComboBox>(CAnnouncerPage::kTemplateBox);
    templates->setCurrentIndex(CAnnouncerDialog::kAtTheLine);
    // The settings go to the current screen alone, the first one. That is why the race then opens
    // at the line there and as results on the second.
    page.ApplySettings();
    EXPECT_EQ(page.GetCurrentScreen()->GetTemplate(), CAnnouncerDialog::kAtTheLine);
    page.ShowRun(&m_race);
    EXPECT_EQ(Views(), (std::vector<std::string>{"lgView_AtTheLine", "lgView_Results"}));
    page.ShowMergeOnAll(&m_merge);
    EXPECT_EQ(templates->currentIndex(), 1);
    EXPECT_EQ(Views(), (std::vector<std::string>{"lgView_MergeResults", "lgView_MergeResults"}));
    // Run and merge exclude each other: showing the merge clears the run that ShowRun had set.
    EXPECT_EQ(page.GetCurrentRun(), nullptr);
    EXPECT_EQ(page.GetCurrentMerge(), &m_merge);
}

TEST_F(AnnouncerPageTest, ThePageTimeIsTheCurrentScreens)
{
    CAnnouncerPage& page = *m_page;
    auto* seconds = page.GetDlgItem<QSpinBox>(CAnnouncerPage::kSeconds);
    EXPECT_EQ(page.GetScreens()[0]->GetList()->GetPageTime(), 10000);
    // The box counts seconds and the list milliseconds: 4 becomes 4000, for the current screen
    // only.
    seconds->setValue(4);
    EXPECT_EQ(page.GetScreens()[0]->GetList()->GetPageTime(), 4000);
    EXPECT_EQ(page.GetScreens()[1]->GetList()->GetPageTime(), 10000);
    page.GetTabs()->setCurrentIndex(1);
    EXPECT_EQ(page.GetCurrentScreen(), page.GetScreens()[1].get());
    // Changing the tab writes the box into the newly current screen and does not load that
    // screen's own time: its 10000 is replaced by 4000.
    EXPECT_EQ(page.GetScreens()[1]->GetList()->GetPageTime(), 4000) << "takes the box's value";
    EXPECT_TRUE(page.GetScreens()[1]->isVisible());
    EXPECT_FALSE(page.GetScreens()[0]->isVisible());
}

TEST_F(AnnouncerPageTest, FullScreenForAllAndEscapeOnOneLeavesItOnAll)
{
    CAnnouncerPage& page = *m_page;
    page.ShowRun(&m_race);
    page.ToggleFullScreen();
    EXPECT_TRUE(page.IsFullScreen());
    for (const auto& screen : page.GetScreens()) {
        EXPECT_TRUE(screen->IsFullScreen());
        // In full screen each screen is a top-level window of its own, placed on its device's
        // rectangle; on leaving it is a child widget again.
        EXPECT_TRUE(screen->isWindow());
    }
    EXPECT_EQ(page.GetScreens()[1]->geometry(), QRect(1024, 0, 640, 360));
    // Pressed on the second screen although the first is current, since leaving must work from any
    // of them.
    page.GetScreens()[1]->OnKey(CAnnouncerDialog::kKeyEscape);
    // Delivers what is waiting for the page itself, without a run of the whole event loop, so that
    // the checks below see the page after it has handled the key.
    QCoreApplication::sendPostedEvents(&page);
    EXPECT_FALSE(page.IsFullScreen());
    for (const auto& screen : page.GetScreens()) {
        EXPECT_FALSE(screen->IsFullScreen());
        EXPECT_FALSE(screen->isWindow());
    }
    // Qt hides a widget when its parent changes, so a screen put back into the page has to be
    // shown again.
    EXPECT_TRUE(page.GetCurrentScreen()->isVisible());
}

}  // namespace
}  // namespace ravelo::test
