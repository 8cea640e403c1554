// The announcer's result list on the "lgView_Results" of a real RaveloServer for a race of 40
// competitors: rows per page by the lines shown, and the keys through the console's hot-key path
// (the module's key operation, as message 51 arrives) turning the pages of the server's rows. The
// announcer page opened during a live race of 12 results: its first page shows the leaders as
// soon as the rows are in, and stays a whole page time.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>
#include <string>

#include "Libraries/ResultMonitor/announcer/AnnouncerDialog.h"
#include "Libraries/ResultMonitor/announcer/AnnouncerListCtrl.h"
#include "Libraries/ResultMonitor/announcer/AnnouncerPage.h"
#include "console/widgets/WidgetsLanguageTexts.h"
#include "framework/data/ModifyPassing.h"
#include "framework/kernel/KernelMessages.h"
#include "framework/kernel/LanguageTable.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/Message.h"
#include "framework/views/TTView.h"
#include "framework/views/TTViewCell.h"
#include "framework/views/TTViewRow.h"
#include "tests/resultmonitor/MonitorServer.h"
#include "tests/support/GlobalGuards.h"
#include "tests/views/ClientConsole.h"

namespace ravelo::test {
namespace {

using namespace std::chrono_literals;

constexpr uint16_t kConsoleModule = 0x38;

// The race of 40 competitors, and "announce": a screen for the race; the module's keys go to it
// as the announcer page hands them on.
class AnnouncerConsole : public CBoardConsole<AnnouncerConsole> {
public:
    ~AnnouncerConsole() override { screen.reset(); }
    void OnKey(uint32_t key, int64_t) override
    {
        if (screen)
            screen->OnKey(static_cast<int>(key));
    }

    CMonitorInfo monitor;
    std::unique_ptr<CAnnouncerDialog> screen;

private:
    void Run(const std::string& line) override
    {
        if (RunSetupCommand(line) || (line == "timelines" && AddSimulatorTimelines()) ||
            (line == "competitors" && AddNumberedCompetitors(40, true)))
            return;
        if (line == "announce" && Race() != nullptr) {
            screen = std::make_unique<CAnnouncerDialog>(this, m_comm.get(), &monitor, nullptr);
            screen->Create();
            screen->resize(800, 900);
            screen->SetRun(Race());
            Note("announcing");
            return;
        }
        Note("done " + line);
    }
};

CBaseModule* MakeConsole() { return new AnnouncerConsole(); }

// The live race of 12 competitors, "laps": the green flag and two crossings each, number 12 ahead;
// "page": the announcer page on one monitor as the console makes it, told of the race in
// progress before its frame shows it (its rows come while the page is not yet laid out).
class AnnouncerPageConsole : public CBoardConsole<AnnouncerPageConsole> {
public:
    ~AnnouncerPageConsole() override { page.reset(); }

    std::unique_ptr<CAnnouncerPage> page;

private:
    void Run(const std::string& line) override
    {
        if (RunSetupCommand(line) || (line == "timelines" && AddSimulatorTimelines()) ||
            (line == "competitors" && AddNumberedCompetitors(12, true)))
            return;
        if (line == "laps" && GiveGreenFlag()) {
            for (int64_t lap = 0; lap <= 1; ++lap)
                for (uint32_t k = 12; k >= 1; --k) {
                    CModifyPassing* p = RaceRun()->NewPassing();
                    p->m_timelineId = kTimelineStartFinish;
                    p->SetTime(kGreenFlagTime + lap * 60'000'000 + (13 - k) * 100'000);
                    p->m_transponder = kFirstTransponder - 1 + k;
                }
            RaceRun()->Commit(9, 0);
            Note("done laps");
            return;
        }
        if (line == "page" && Race() != nullptr) {
            page = std::make_unique<CAnnouncerPage>(this, m_comm.get(), [] {
                return std::vector<SDisplayDevice>{{"DP-1", "Main", QRect(0, 0, 1024, 768), false, nullptr}};
            });
            page->Create();
            page->AttachData();
            page->OnActiveRunChanged(Race());
            Note("page");
            return;
        }
        Note("done " + line);
    }
};

CBaseModule* MakePageConsole() { return new AnnouncerPageConsole(); }

// A key press as the kernel's keyboard hook hands it to a module that registered the key.
void PressKey(SClientConsole& console, uint32_t key)
{
    auto* press = new CMessage(KEY_PRESSED, kConsoleModule, 0, 0);
    // From the kernel itself, as the hook sends it.
    press->SetSource(0, 0, 0);
    press->Write(int64_t{0}).Write(key);
    console.kernel.Kernel().Post(press);
}

// The text the list shows in the item's column.
std::string CellText(const CAnnouncerListCtrl& list, int item, int column)
{
    LVITEMW cell;
    cell.mask = LVIF_TEXT;
    cell.iItem = item;
    cell.iSubItem = column;
    list.GetDispInfo(&cell);
    return cell.pszText.toStdString();
}

TEST(AnnouncerServerTest, PagesOfTheServersResultsTurnByTheHotKeys)
{
    MonitorTestApp();
    CMonitorServer rig;
    ASSERT_TRUE(rig.Start()) << rig.server->Err();
    SClientConsole console(kConsoleModule, &MakeConsole, 1);
    ASSERT_TRUE(SetUpRace(console, rig.environment.kernelPort));
    console.Command("announce");
    ASSERT_TRUE(console.kernel.Host().RunUntil(
        [] { return AnnouncerConsole::Current() && AnnouncerConsole::Current()->screen; }, kProgramWait));
    AnnouncerConsole& module = *AnnouncerConsole::Current();
    CAnnouncerListCtrl& list = *module.screen->GetList();
    const auto run = [&](const std::function<bool()>& done) { return console.kernel.Host().RunUntil(done, 30s); };
    ASSERT_TRUE(run([&] { return list.GetOpenView() != nullptr && list.GetOpenView()->GetRowCount() == 40; }));
    EXPECT_EQ(list.GetOpenView()->GetName(), "lgView_Results");
    EXPECT_EQ(list.GetListName(), "announcers_race_columns0");
    // The server's rows, each as tall as the screen's 32-pixel row pictures.
    module.screen->show();
    QCoreApplication::processEvents();
    list.UpdateItemCount();
    QCoreApplication::processEvents();
    EXPECT_GE(list.GetRowHeight(), 32);
    // The first column's room for the pictures comes on top of its text's.
    EXPECT_GE(list.GetColumnWidth(0), 32 + list.fontMetrics().horizontalAdvance("40"));
    EXPECT_FALSE(SaveImage(module.screen->grab().toImage(), "AnnouncerServer_results").empty());

    int lines = 20;
    list.SetLinesSource([&] { return lines; });
    const std::pair<int, int> pages[] = {{20, 15}, {21, 20}, {5, 0}, {6, 5}};
    for (const auto& [shown, rows] : pages) {
        lines = shown;
        list.UpdateItemCount();
        EXPECT_EQ(list.GetItemCount(), rows) << shown << " lines";
    }
    // The pages as the keys turn them: 15 rows a page, back from the first page to the last whole
    // one.
    lines = 20;
    const std::pair<uint32_t, int> keys[] = {{CAnnouncerListCtrl::kKeyRight, 15},
                                             {CAnnouncerListCtrl::kKeyRight, 30},
                                             {CAnnouncerListCtrl::kKeyRight, 0},
                                             {CAnnouncerListCtrl::kKeyLeft, 30},
                                             {CAnnouncerListCtrl::kKeyLeft, 15}};
    for (const auto& [key, offset] : keys) {
        PressKey(console, key);
        EXPECT_TRUE(run([&] { return list.GetPageOffset() == offset; })) << key << " to " << offset;
        EXPECT_EQ(CellText(list, 0, 0), std::to_string(offset + 1));
    }
    EXPECT_FALSE(list.IsAutoPaging());
    PressKey(console, CAnnouncerListCtrl::kKeyReturn);
    EXPECT_TRUE(run([&] { return list.IsAutoPaging(); }));
}

TEST(AnnouncerServerTest, ThePageOpenedDuringALiveRaceShowsTheLeadersAsSoonAsTheRowsAreIn)
{
    MonitorTestApp();
    static const bool registered = [] {
        RegisterLanguageTable(WidgetsLanguageTable());
        RegisterAnnouncerPage();
        return true;
    }();
    (void)registered;
    // The operator's texts in the screenshots.
    CLanguages languages;
    languages.Init("/nonexistent/");
    LanguagesGuard languagesGuard{&languages};
    CMonitorServer rig;
    ASSERT_TRUE(rig.Start()) << rig.server->Err();
    SClientConsole console(kConsoleModule, &MakePageConsole, 1);
    ASSERT_TRUE(SetUpRace(console, rig.environment.kernelPort));
    console.Command("laps");
    ASSERT_TRUE(console.kernel.WaitFor("done laps"));
    const auto run = [&](const std::function<bool()>& done) { return console.kernel.Host().RunUntil(done, 30s); };
    console.Command("page");
    ASSERT_TRUE(run([] { return AnnouncerPageConsole::Current()->page != nullptr; }));
    CAnnouncerPage& page = *AnnouncerPageConsole::Current()->page;
    ASSERT_EQ(page.GetScreens().size(), 1u);
    CAnnouncerListCtrl& list = *page.GetScreens()[0]->GetList();
    const auto rowsIn = [&] {
        const CTTView* view = list.GetOpenView();
        if (view == nullptr || view->GetRowCount() != 12)
            return false;
        // Every row has its lap.
        const int laps = view->FindColumnIndex("lgHeader_Laps");
        for (const CTTViewRow* row : view->GetOrderedRows())
            if (row->GetCell(laps) == nullptr || std::string(row->GetCell(laps)->GetText()) != "1")
                return false;
        return true;
    };
    ASSERT_TRUE(run(rowsIn));
    // The frame shows the page: the first screenshot after that shows the leaders' page.
    page.resize(1120, 760);
    page.show();
    QCoreApplication::processEvents();
    const auto shownAt = std::chrono::steady_clock::now();
    EXPECT_FALSE(SaveImage(page.grab().toImage(), "AnnouncerServer_first_page").empty());
    EXPECT_GE(list.GetItemCount(), 10) << list.Lines() << " lines";
    EXPECT_EQ(list.GetPageOffset(), 0);
    EXPECT_EQ(CellText(list, 0, 0), "1");
    EXPECT_EQ(CellText(list, 0, 1), "12");
    // The leaders stay a whole page time from when they showed, then the next page comes.
    list.SetPageTime(1500);
    EXPECT_TRUE(run([&] {
        QCoreApplication::processEvents();
        return list.GetPageOffset() != 0;
    }));
    const double turned = std::chrono::duration<double>(std::chrono::steady_clock::now() - shownAt).count();
    EXPECT_GE(turned, 1.0);
    EXPECT_EQ(CellText(list, 0, 0), std::to_string(list.GetPageOffset() + 1));
    QCoreApplication::processEvents();
    EXPECT_FALSE(SaveImage(page.grab().toImage(), "AnnouncerServer_second_page").empty());
}

}  // namespace
}  // namespace ravelo::test
