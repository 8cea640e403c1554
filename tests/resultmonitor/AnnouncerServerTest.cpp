// The announcer's result list on the "lgView_Results" of a real RaveloServer for a race of 40
// competitors: rows per page by the lines shown, and the keys through the console's hot-key path
// (the module's key operation, as message 51 arrives) turning the pages of the server's rows.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>
#include <string>

#include "Libraries/ResultMonitor/announcer/AnnouncerDialog.h"
#include "Libraries/ResultMonitor/announcer/AnnouncerListCtrl.h"
#include "framework/kernel/KernelMessages.h"
#include "framework/kernel/Message.h"
#include "framework/views/TTView.h"
#include "tests/resultmonitor/MonitorServer.h"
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

// A key press as the kernel's keyboard hook hands it to a module that registered the key.
void PressKey(SClientConsole& console, uint32_t key)
{
    auto* press = new CMessage(KEY_PRESSED, kConsoleModule, 0, 0);
    // From the kernel itself, as the hook sends it.
    press->SetSource(0, 0, 0);
    press->Write(int64_t{0}).Write(key);
    console.kernel.Kernel().Post(press);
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
    // The position shown in the page's first row.
    const auto firstPosition = [&] {
        LVITEMW cell;
        cell.mask = LVIF_TEXT;
        cell.iItem = 0;
        cell.iSubItem = 0;
        list.GetDispInfo(&cell);
        return cell.pszText.toStdString();
    };
    const std::pair<uint32_t, int> keys[] = {{CAnnouncerListCtrl::kKeyRight, 15},
                                             {CAnnouncerListCtrl::kKeyRight, 30},
                                             {CAnnouncerListCtrl::kKeyRight, 0},
                                             {CAnnouncerListCtrl::kKeyLeft, 30},
                                             {CAnnouncerListCtrl::kKeyLeft, 15}};
    for (const auto& [key, offset] : keys) {
        PressKey(console, key);
        EXPECT_TRUE(run([&] { return list.GetPageOffset() == offset; })) << key << " to " << offset;
        EXPECT_EQ(firstPosition(), std::to_string(offset + 1));
    }
    EXPECT_FALSE(list.IsAutoPaging());
    PressKey(console, CAnnouncerListCtrl::kKeyReturn);
    EXPECT_TRUE(run([&] { return list.IsAutoPaging(); }));
}

}  // namespace
}  // namespace ravelo::test
