// A second operator's console for the distribution tests: the distribution page of a console of
// another computer, offscreen, linked to a RaveloServer on the loopback and following its race;
// its live feed posts where its profile says. Host name and computer id come from the
// environment (RAVELO_HOST_NAME, RAVELO_COMPUTER_ID) as the console reads them.
//
//   LiveFeedConsoleProgram --type 3 --connect <server kernel port> --profile <Ravelo.ini>
//                          [--feed-url <live feed address>]
//
// Lines written: "READY <pid>" once the kernel runs; "page" once the page follows the race;
// "state this=<0|1> active=<0|1> queue=<n> busy=<0|1>" whenever the live feed dialog's state
// changes (this console named as the uploading one, uploading, documents waiting, a post
// running). Ends when stdin closes.

#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <memory>
#include <string>

#include <QCoreApplication>
#include <QTest>
#include <QWidget>

#include "Libraries/DistributionPage/Page/VeloridgeFeedDialog.h"
#include "Libraries/Online/VeloridgeFeed.h"
#include "console/controls/Profile.h"
#include "console/controls/UITheme.h"
#include "framework/kernel/ProductPackage.h"
#include "platform/MessageBox.h"
#include "tests/data/DataProgram.h"
#include "tests/distribution/DistributionConsole.h"

namespace {

using namespace ravelo;
using namespace ravelo::test;

std::string FeedState(const CVeloridgeFeedDialog& dialog)
{
    const CVeloridgeFeed& feed = *dialog.GetFeed();
    return "state this=" + std::to_string(dialog.IsThisInstance() ? 1 : 0) +
           " active=" + std::to_string(dialog.IsActive() ? 1 : 0) + " queue=" + std::to_string(feed.GetQueueLength()) +
           " busy=" + std::to_string(feed.IsBusy() ? 1 : 0);
}

// Waits a little for stdin; false once it closed.
bool StdinOpen()
{
    pollfd p{STDIN_FILENO, POLLIN, 0};
    if (::poll(&p, 1, 5) != 1)
        return true;
    char buffer[256];
    return ::read(STDIN_FILENO, buffer, sizeof buffer) > 0;
}

}  // namespace

int main(int argc, char** argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    const auto args = ParseArguments(argc, argv);
    QtTestApp();
    CProductPackage identity;
    if (!identity.InitNetwork() || args.count("--profile") == 0)
        return 2;
    RegisterSetupConsoleTexts();
    RegisterDistributionConsoleTexts();
    CLanguages languages;
    languages.Init("/nonexistent/");
    LanguagesGuard languagesGuard(&languages);
    CUITheme theme;
    theme.Build();
    GlobalGuard<CUITheme, g_pUITheme> themeGuard(&theme);
    platform::SetMessageBoxHandler([](const std::string&, const std::string&, uint32_t) { return IDOK; });
    AppProfile().SetPath(args.at("--profile"));
    if (args.count("--feed-url") != 0)
        AppProfile().WriteProfileString("Modules\\Distribution", "VeloridgeFeedURL", args.at("--feed-url"));

    SClientConsole console(kSetupConsoleModule, &MakeDistributionModule, 1,
                           static_cast<int64_t>(identity.GetComputerId()));
    console.kernel.Env().Package().SetHostName(identity.GetHostName());
    Say("READY " + std::to_string(::getpid()));
    console.kernel.Kernel().OpenConnection(Loopback(), static_cast<uint16_t>(Number(args, "--connect", 0)));
    auto* module = static_cast<DistributionConsoleModule*>(SetupConsoleModule::Made());
    const bool linked = QTest::qWaitFor(
        [&] {
            console.kernel.Host().Drain();
            return module->TheRace() != nullptr && module->SimEvent() != nullptr && module->DM()->IsRegistered() &&
                   module->Datafeed()->IsAvailable();
        },
        60000);
    if (!linked) {
        Say("unlinked");
        return 3;
    }

    QWidget frame;
    frame.resize(1300, 640);
    auto page = std::make_unique<CDistributionPage>(module->RMComm(), module->Datafeed(), module->DM());
    page->CreatePage(&frame);
    page->setGeometry(frame.rect());
    frame.show();
    page->SelectEvent(module->SimEvent());
    page->SelectRun(module->TheRace());
    Say("page");
    std::string said;
    while (StdinOpen()) {
        console.kernel.Host().Drain();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const std::string state = FeedState(*page->GetVeloridgeFeedDialog());
        if (state != said) {
            Say(state);
            said = state;
        }
    }
    page.reset();
    platform::SetMessageBoxHandler({});
    return 0;
}
