// The server's notices: which links give a notice, the close question after the last local
// program left, the menu's state, the zone watch and the console's start.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/MessageBox.h"
#include "server/TrayIcon.h"
#include "tests/server/FakeTrayKernel.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitUntil.h"

namespace ravelo::test {
namespace {

// Drives a CTrayIcon through a fake kernel, a recording notice sink and two lambdas that read the
// fixture's clock and zone bias. A test sets the linked-program counts, the clock or the bias,
// calls the tray's event methods, and reads back the recorded balloons, boxes and shutdowns. Time
// stands still unless a test adds to the clock, and the delayed close question and the zone
// warning come out of OnTick, so the pattern is to advance the clock and then tick.
constexpr uint8_t kProduct = 22;
constexpr int64_t kThisComputer = 0x1111;
constexpr int64_t kOtherComputer = 0x2222;
constexpr int64_t kThirdComputer = 0x3333;

using FakeKernel = FakeTrayKernel;

class FakeNotices : public INoticeSink {
public:
    // The title is checked here for each balloon, so the tests compare texts alone.
    void ShowBalloon(const std::string& title, const std::string& text) override
    {
        EXPECT_EQ(title, "Ravelo");
        balloons.push_back(text);
    }
    // The box is recorded before whileOpen runs, so a nested box would be counted after the outer
    // one. The answer is read last, which lets whileOpen still change it. An entry of boxes and
    // the entry of types at the same index belong together.
    int ShowBox(const std::string& text, const std::string& caption, uint32_t type) override
    {
        boxes.push_back(caption + "|" + text);
        types.push_back(type);
        if (whileOpen)
            whileOpen();
        return answer;
    }
    std::vector<std::string> balloons;
    std::vector<std::string> boxes;
    std::vector<uint32_t> types;
    // No by default, so a box that a test does not care about cannot shut the fake server down.
    int answer = IDNO;
    std::function<void()> whileOpen;
};

class TrayIconTest : public ::testing::Test {
protected:
    CTrayIcon::SIdentity Identity() const
    {
        CTrayIcon::SIdentity identity;
        identity.displayName = "Ravelo";
        identity.versionText = "5.13";
        identity.hostName = "pit-pc";
        identity.shortName = "Ravelo";
        // The folder ends with a slash here, as the console's path is expected to be folder, slash
        // and program name.
        identity.programFolder = folder.Path() + "/";
        identity.productId = kProduct;
        identity.computerId = kThisComputer;
        return identity;
    }

    TempFolder folder{"tray"};
    FakeKernel kernel;
    FakeNotices notices;
    uint64_t now = 1000;
    int64_t bias = 3600;
    // Declared last because members are made in declaration order: the folder, the fakes and both
    // values must exist before the tray is built from them. The lambdas capture the fixture, so a
    // later change to now or bias is seen at the tray's next look.
    CTrayIcon tray{kernel, notices, Identity(), [this] { return now; }, [this] { return bias; }};
};

TEST_F(TrayIconTest, OnlyProgramsOfThisProductOnOtherComputersGiveLinkNotices)
{
    tray.ShowStartBalloon(true);
    tray.OnKernelConnected(kProduct, kThisComputer, "console here");
    tray.OnKernelConnected(kProduct + 1, kOtherComputer, "other product");
    tray.OnKernelConnected(kProduct, kOtherComputer, "Timing PC");
    tray.OnKernelDisconnected(kProduct + 1, kOtherComputer);
    tray.OnKernelDisconnected(kProduct, kOtherComputer);
    // This computer never connected, so no name is known for it and the expected text begins with
    // the space before "disconnected".
    tray.OnKernelDisconnected(kProduct, kThirdComputer);
    EXPECT_EQ(notices.balloons, (std::vector<std::string>{
                                    "Ravelo server 5.13 successfully started on pit-pc",
                                    "Timing PC successfully connected to Ravelo server",
                                    "Timing PC disconnected from Ravelo server",
                                    " disconnected from Ravelo server",
                                }));
    EXPECT_EQ(tray.GetKernelName(kOtherComputer), "Timing PC");
    EXPECT_EQ(tray.GetKernelName(kThisComputer), "");
    EXPECT_TRUE(notices.boxes.empty());
}

TEST_F(TrayIconTest, TheCloseQuestionComesThreeSecondsAfterTheLastLocalProgramLeft)
{
    kernel.local = 1;
    tray.OnKernelDisconnected(kProduct, kThisComputer);
    EXPECT_FALSE(tray.IsCloseTimerRunning()) << "another local program is still linked";

    kernel.local = 0;
    tray.OnKernelDisconnected(kProduct + 1, kThisComputer);
    ASSERT_TRUE(tray.IsCloseTimerRunning()) << "a program of any product on this computer";
    // The first departure is at 1000 and the second at 3000. Without a restart the question would
    // be due at 4000. With it, nothing may show at 5999 and the box comes at 6000.
    now += 2000;
    tray.OnKernelDisconnected(kProduct, kThisComputer);
    now += 2999;
    tray.OnTick();
    EXPECT_TRUE(notices.boxes.empty()) << "a new departure starts the wait again";
    now += 1;
    tray.OnTick();
    // A second tick at the same instant must not ask again, as the question is used up once shown.
    tray.OnTick();
    ASSERT_EQ(notices.boxes.size(), 1u);
    EXPECT_EQ(notices.boxes[0],
              "Ravelo Server 5.13|Close Ravelo server?\r\n\r\nNote: This will stop decoder "
              "communication\r\nand all timing functionality");
    EXPECT_EQ(notices.types[0], MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION) << "No is the default";
    EXPECT_EQ(kernel.shutdowns, 0) << "answered No";

    // The next departure asks again; Yes ends the server.
    notices.answer = IDYES;
    // Remote programs do not hold the question back; their number is added to its text.
    kernel.remote = 2;
    tray.OnKernelDisconnected(kProduct, kThisComputer);
    now += CTrayIcon::kCloseDelayMs;
    tray.OnTick();
    ASSERT_EQ(notices.boxes.size(), 2u);
    EXPECT_NE(notices.boxes[1].find("There is/are 2 remote computer(s) connected."), std::string::npos);
    EXPECT_EQ(kernel.shutdowns, 1);
}

TEST_F(TrayIconTest, OneQuestionAtATime)
{
    // Choosing exit from inside the open box must be ignored. If it opened another box, that one
    // would run whileOpen too and the calls would nest without end.
    notices.whileOpen = [this] { tray.OnMenuCommand(CTrayIcon::kCommandExit); };
    tray.OnMenuCommand(CTrayIcon::kCommandExit);
    EXPECT_EQ(notices.boxes.size(), 1u);
    notices.whileOpen = {};
    tray.AskCloseServer();
    EXPECT_EQ(notices.boxes.size(), 2u) << "the flag is cleared once the box is closed";
}

TEST_F(TrayIconTest, TheStartEntryIsGreyWhileALocalProgramIsLinked)
{
    kernel.local = 1;
    EXPECT_FALSE(tray.GetMenu().startConsoleEnabled);
    EXPECT_FALSE(tray.GetMenu().startConsoleDefault);
    kernel.local = 0;
    // Three remote links leave the entry enabled, since local links alone count.
    kernel.remote = 3;
    EXPECT_TRUE(tray.GetMenu().startConsoleEnabled);
    EXPECT_TRUE(tray.GetMenu().startConsoleDefault);
}

TEST_F(TrayIconTest, AChangeOfZoneIsToldOnceAndAClockChangeNever)
{
    now += CTrayIcon::kZoneCheckMs;
    tray.OnTick();
    EXPECT_TRUE(notices.boxes.empty()) << "same bias";
    bias = 7200;
    // Only half the interval since the last look has passed, so the new bias goes unnoticed until
    // the next 500 ms complete it.
    now += 500;
    tray.OnTick();
    EXPECT_TRUE(notices.boxes.empty()) << "looked at once a second";
    now += 500;
    tray.OnTick();
    now += CTrayIcon::kZoneCheckMs;
    tray.OnTick();
    ASSERT_EQ(notices.boxes.size(), 1u);
    EXPECT_EQ(notices.boxes[0],
              "Restart Ravelo|You need to restart Ravelo to apply the new timezone settings.\r\n\r\n"
              "Please close Ravelo and the Ravelo server.");
    EXPECT_EQ(notices.types[0], MB_OK | MB_ICONWARNING);
}

TEST_F(TrayIconTest, TheConsoleBesideTheServerIsStartedWhenItIsThere)
{
    EXPECT_FALSE(tray.StartConsole(""));
    const std::string marker = folder.Path() + "/started";
    // The script writes under another name and then renames, so the marker never appears
    // half-written. Its relative names also reach the marker only if the program folder is the
    // working directory.
    WriteWholeFile(tray.GetConsolePath(), "#!/bin/sh\necho \"$(pwd) $1\" > started.tmp && mv started.tmp started\n");
    std::filesystem::permissions(tray.GetConsolePath(), std::filesystem::perms::owner_all);
    EXPECT_EQ(tray.GetConsolePath(), folder.Path() + "/RaveloConsole");
    ASSERT_TRUE(tray.StartConsole("-event 7"));
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(marker); }));
    // The path is made canonical because the shell may report a temporary folder with its links
    // resolved. The script prints only its first argument, so "-event 7" must arrive as one
    // argument, not two.
    EXPECT_EQ(ReadWholeFile(marker), std::filesystem::canonical(folder.Path()).string() + " -event 7\n")
        << "in the program folder, with the parameters";
}

}  // namespace
}  // namespace ravelo::test
