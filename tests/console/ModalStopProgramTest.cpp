// The console's modal dialogs and questions while the console is stopped or loses its link: on a
// fresh data folder of a real RaveloServer the setup page's event wizard opens, each dialog of the
// table opens over it (ModalStopConsole; those of a run, a competitor or an event on the data the
// console makes first, those of the timing page over its running race; a configuration restore
// and the oval line-up window, which cannot open under it, once it is cancelled), and then (a)
// the server is killed, so the link drops, (b) the server is stopped by SIGTERM, so its modules
// leave before the link (for the rows that ask for it), or (c) SIGTERM asks for the kernel's stop
// of every module. Either way the console ends with 0 (saying "Link closed" when the server went)
// and, in the sanitizer build, without a report: the loops are ended first, the pages and modules
// go after.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/Sanitizers.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/WaitUntil.h"

namespace ravelo::test {
namespace {

// The dialog the command opens over the wizard, by its title.
struct SModal {
    const char* command;
    const char* shown;
    // The server is also stopped by SIGTERM, so its modules leave one by one before the link.
    bool serverTerm = false;
    // The modal windows open: a box over the command's own dialog makes three.
    int depth = 2;
};

enum class EStop { kServerKilled, kServerTerminated, kConsoleTerminated };

void PrintTo(const SModal& modal, std::ostream* os) { *os << modal.command; }

// Every dialog kind the console registers. The points of a championship (ShowPoints) have none:
// nothing opens for it.
const SModal kModals[] = {
    {"eventwizard", "Event Wizard"},
    {"eventdate", "Event Wizard"},  // the date box over the wizard
    {"question", "Question"},
    {"cardriver", "Competitor Settings"},
    {"groupwizard", "Group wizard"},
    {"run", "Run Settings"},
    {"importrun", "Import Runs"},
    {"exportrun", "Export Runs"},
    {"importcompetitor", "Import Competitors"},
    {"importhvtb", "Import Competitors"},
    {"exportcompetitor", "Export Competitors"},
    {"merge", "Merge Wizard"},
    {"startinggridwizard", "Starting Grid Wizard "},
    {"pointschemes", "Select a points scheme"},
    {"pointswizard", ""},  // the points wizard has no title of its own
    {"generalsettings", "Options"},
    {"notifications", "Notifications"},
    {"translation", "Club Transponders"},
    {"translations", "Club Transponders"},
    {"translationedit", "Club Transponders"},
    {"whatsnew", "Ravelo"},
    {"export", "Export Results"},
    {"exportpoints", "Export Points"},
    {"uploadsettings", "Account Settings"},
    {"runcompetitor", "Competitor Settings"},
    {"penalty", "Correct the Result"},
    {"penalties", "Penalties and Corrections"},
    {"totaltimepenalty", "Total time penalties"},
    {"announcements", "Announcements"},
    {"class", "Class Settings"},
    {"group", "Group settings"},
    {"copygroup", "Copy groups wizard"},
    {"editrun", "Run Settings"},
    {"passingimport", "Import Passings"},
    {"exportlaptimes", "Export Lap Times"},
    {"startinggrid", "Starting Grid - Stop - Stop"},
    {"runpointswizard", "Points wizard - Stop - Stop"},
    {"printtemplate", "Print"},
    {"designerpreview", ""},  // the preview has no title of its own
    {"upload", "Upload Wizard"},
    {"autoupload", "Event Wizard"},  // a job beside the wizard, no window
    {"deleteevent", "Delete event"},
    {"diagnosticsrun", "Run properties"},
    {"diagnosticsrange", "New/Modify Range."},
    {"diagnosticscompetitor", "Competitor details"},
    {"sectiontimeout", "Section time-out", false, 3},
    {"lynxport", "FinishLynx camera", false, 3},
    {"lapcounterwarning", "Ravelo", false, 3},
    {"printfailure", ""},  // the print failure's box has no title of its own
    {"lapprompt", "Result of lap"},
    {"round", "Event result"},
    {"roundcompetitor", "Edit competitor result", false, 3},
    // Without the event wizard: a configuration restore's second loop, once the pages have closed
    // under it, and the oval line-up window's Undo question.
    {"restore", "Restore backup", false, 1},
    {"lineupundo", "Undo Lineup", false, 1},
    // Over the running race: the windows and pages then hold its track, views and run.
    {"stoprun", "", true},  // the stop question has no title of its own
    {"newrun", "Run Settings", true},
    {"askrunning", "Question", true},
};

class ModalStopProgramTest : public ::testing::TestWithParam<SModal> {};

TEST_P(ModalStopProgramTest, TheConsoleEndsCleanlyWhenStoppedOrUnlinkedUnderTheDialog)
{
    const SModal modal = GetParam();
    std::vector<EStop> stops = {EStop::kServerKilled, EStop::kConsoleTerminated};
    if (modal.serverTerm)
        stops.push_back(EStop::kServerTerminated);
    for (const EStop stop : stops) {
        SCOPED_TRACE(stop == EStop::kServerKilled       ? "server killed"
                     : stop == EStop::kServerTerminated ? "server terminated"
                                                        : "console terminated");
        ServerEnvironment env;
        auto server = std::make_unique<ChildProgram>(env, ServerProgram(), "server");
        ASSERT_EQ(WaitServerListening(env, server, "server"), ServerStart::kListening)
            << server->Out() << server->Err();
        const std::string journal = env.root + "/modal.journal";
        const std::string shots = std::string(RAVELO_BINARY_DIR) + "/screenshots";
        std::filesystem::create_directories(shots);
        ChildProgram console(
            env, std::string(RAVELO_BINARY_DIR) + "/server/ModalStopConsole", "console", {"127.0.0.1"},
            {{"QT_QPA_PLATFORM", "offscreen"},
             {"RAVELO_TEST_DIALOG", modal.command},
             {"RAVELO_TEST_JOURNAL", journal},
             {"RAVELO_TEST_ARCHIVER", std::string(RAVELO_SOURCE_DIR) + "/tests/console/held_archiver.py"},
             {"RAVELO_TEST_SHOTS", shots}});
        const auto opened = [&] { return ReadWholeFile(journal).find("modal ") != std::string::npos; };
        ASSERT_TRUE(WaitUntil(opened, kProgramWait)) << ReadWholeFile(journal) << console.Err();
        const std::string shown = ReadWholeFile(journal);
        const std::string command = modal.command;
        const int depth = command == "eventwizard" || command == "autoupload" ? 1 : modal.depth;
        EXPECT_NE(shown.find("modal " + std::to_string(depth) + " " + modal.shown + "\n"), std::string::npos) << shown;
        if (stop == EStop::kConsoleTerminated) {
            ASSERT_TRUE(console.Signal(SIGTERM));
        } else {
            ASSERT_TRUE(server->Signal(stop == EStop::kServerKilled ? SIGKILL : SIGTERM));
            server->WaitExit(kProgramWait);
        }
        EXPECT_EQ(console.WaitExit(kProgramWait), 0) << console.Err();
        EXPECT_FALSE(HasMemoryReport(console.Err())) << console.Err();
        // What the console says when its server went.
        if (stop != EStop::kConsoleTerminated) {
            EXPECT_NE(console.Out().find("Link closed"), std::string::npos) << console.Out();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Modals, ModalStopProgramTest, ::testing::ValuesIn(kModals),
                         [](const ::testing::TestParamInfo<SModal>& info) { return std::string(info.param.command); });

}  // namespace
}  // namespace ravelo::test
