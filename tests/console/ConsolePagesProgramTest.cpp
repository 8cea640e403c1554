// The pages and the command library of a console against a real RaveloServer: the test console
// (RaveloConsole with test pages and dialogs registered through the factories) writes what
// happens into a journal, and runs its script on the server's real data.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/support/Command.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/WaitUntil.h"

namespace ravelo::test {
namespace {

using namespace std::chrono_literals;

std::vector<std::string> LinesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::string> Starting(const std::vector<std::string>& lines, const std::string& prefix)
{
    std::vector<std::string> found;
    for (const std::string& line : lines)
        if (line.rfind(prefix, 0) == 0)
            found.push_back(line.substr(prefix.size()));
    return found;
}

bool Has(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class ConsolePagesProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_server = std::make_unique<ChildProgram>(m_env, ServerProgram(), "server");
        ASSERT_TRUE(m_server->WaitOut("Discovery port")) << m_server->Out() << m_server->Err();
    }
    void TearDown() override
    {
        if (m_server && m_server->Running()) {
            m_server->Signal(SIGTERM);
            m_server->WaitExit(kProgramWait);
        }
    }

    std::string Journal(const std::string& name) const { return m_env.root + "/" + name + ".journal"; }
    std::vector<std::string> JournalLines(const std::string& name) const
    {
        return LinesOf(ReadWholeFile(Journal(name)));
    }
    // The profile the console reads ("Ravelo.ini" in the data folder's Config).
    void WriteProfile(const std::string& text) const
    {
        std::filesystem::create_directories(m_env.DataFolder() + "Config");
        std::ofstream(m_env.DataFolder() + "Config/Ravelo.ini") << text;
    }
    std::unique_ptr<ChildProgram> StartConsole(const std::string& name, const std::string& script,
                                               const std::vector<std::string>& arguments = {"127.0.0.1", "x"},
                                               std::map<std::string, std::string> extra = {})
    {
        std::filesystem::remove(Journal(name));
        extra["QT_QPA_PLATFORM"] = "offscreen";
        extra["RAVELO_MESSAGE_BOX"] = "stderr";
        extra["RAVELO_TEST_JOURNAL"] = Journal(name);
        extra["RAVELO_TEST_SCRIPT"] = script;
        extra["RAVELO_TEST_SHOTS"] = ScreenshotFolder();
        extra["RAVELO_DEBUG_LOG"] = m_env.root + "/" + name + "-debug.log";
        return std::make_unique<ChildProgram>(m_env, std::string(RAVELO_BINARY_DIR) + "/server/PageTestConsole", name,
                                              arguments, extra);
    }
    bool WaitJournal(const std::string& name, const std::string& line)
    {
        return WaitUntil([&] { return Has(JournalLines(name), line); }, kProgramWait);
    }
    static std::string ScreenshotFolder()
    {
        const std::string folder = std::string(RAVELO_BINARY_DIR) + "/screenshots";
        std::filesystem::create_directories(folder);
        return folder;
    }

    ServerEnvironment m_env;
    std::unique_ptr<ChildProgram> m_server;
};

// The seven pages in their order, each by its condition: the server on this computer or another
// (another computer id for the console), "enable_remote_timing_console", "Replayer" 2001, and
// "upload_setting" from the profile.
TEST_F(ConsolePagesProgramTest, TheMainConsoleCreatesItsPagesInOrderByTheirConditions)
{
    struct Case {
        const char* name;
        const char* profile;
        bool remote;
        const char* script;
        std::vector<std::string> pages;
        const char* upload;
    };
    const std::vector<std::string> all = {"Setup",        "Registration", "Timing",
                                          "Distribution", "Results",      "Championships"};
    const std::vector<std::string> remote = {"Registration", "Distribution", "Results", "Championships"};
    std::vector<std::string> replay = all;
    replay.push_back("Replay");
    const std::vector<Case> cases = {
        {"local", "", false, "", all, "1"},
        {"replayer", "[General]\nReplayer=2001\n[Upload]\nUploadSetting=3\n", false, "", replay, "3"},
        {"remote", "", true, "", remote, "3"},
        {"remote-timing", "", true, "", {"Registration", "Timing", "Distribution", "Results", "Championships"}, "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteProfile(c.profile);
        std::map<std::string, std::string> extra;
        if (c.remote)
            extra["RAVELO_COMPUTER_ID"] = "0x0000BEEF00C0FFEE";
        const std::string name = std::string("pages-") + c.name;
        std::string script = "param upload_setting;shot main-" + name + ";";
        // The remote-timing case's parameter comes from the case before, through the result manager.
        if (std::string(c.name) == "remote")
            script += "setparam enable_remote_timing_console 1;wait 300;";
        script += "shutdown";
        auto console = StartConsole(name, script, {"127.0.0.1", "x"}, extra);
        EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
        const std::vector<std::string> lines = JournalLines(name);
        EXPECT_EQ(Starting(lines, "page "), c.pages) << ReadWholeFile(Journal(name));
        EXPECT_EQ(Starting(lines, "param upload_setting "), std::vector<std::string>{c.upload});
        // The first page is the current one and selected nothing: the store holds no event.
        EXPECT_TRUE(Has(lines, "start " + c.pages.front()));
    }
}

// The event the pages start with, on data another console made through the real data manager, in
// turn: the newest root (a newer group left out); "lastevent" (the viewer's own choice, kept)
// over a newer root; a "lastevent" of 0x80000000 counts as none; the active event over all.
TEST_F(ConsolePagesProgramTest, PagesStartWithTheEventTheRulesPickOnRealData)
{
    const struct {
        const char* data;
        const char* profile;  // nullptr: the profile the last viewer left
        const char* selected;
    } cases[] = {
        {"track Oval;event Old Oval;eventdate Old 100;event New Oval;eventdate New 200;event Group Oval New;"
         "eventdate Group 300",
         "", "New"},
        {"event Newest Oval;eventdate Newest 500", nullptr, "New"},
        {"wait 10", "[framepage]\nlastevent=-2147483648\n", "Newest"},
        {"eventactive Old", nullptr, "Old"},
    };
    int step = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        const std::string maker = "maker" + std::to_string(step);
        const std::string viewer = "viewer" + std::to_string(step++);
        // The maker keeps its own choice out of the viewer's profile.
        const std::string kept = ReadWholeFile(m_env.DataFolder() + "Config/Ravelo.ini");
        auto making = StartConsole(maker, std::string(c.data) + ";shutdown");
        EXPECT_EQ(making->WaitExit(kProgramWait), 0) << making->Err();
        EXPECT_EQ(Starting(JournalLines(maker), "timeout "), std::vector<std::string>{})
            << ReadWholeFile(Journal(maker));
        WriteProfile(c.profile != nullptr ? c.profile : kept);
        auto viewing = StartConsole(viewer, "wait 300;shutdown");
        EXPECT_EQ(viewing->WaitExit(kProgramWait), 0) << viewing->Err();
        const std::vector<std::string> selected = Starting(JournalLines(viewer), "select Setup ");
        ASSERT_FALSE(selected.empty()) << ReadWholeFile(Journal(viewer));
        EXPECT_EQ(selected.front(), c.selected) << ReadWholeFile(Journal(viewer));
    }
}

// A report list of the server's events: its columns come from the console's profile, a hidden
// column stays hidden in the next console, and its CSV export holds the real data.
TEST_F(ConsolePagesProgramTest, AListKeepsItsColumnsInTheProfileAndExportsTheServersEvents)
{
    const std::string csv = m_env.root + "/events.csv";
    auto first =
        StartConsole("list-first", "track Oval;event Heats Oval;event Finals Oval;list;listhide 2;listexport " + csv +
                                       ";listsave;listshot ListCtrlProgram;shutdown");
    EXPECT_EQ(first->WaitExit(kProgramWait), 0) << first->Err();
    const std::vector<std::string> lines = JournalLines("list-first");
    EXPECT_EQ(Starting(lines, "list columns "), std::vector<std::string>{"1 2 3"})
        << ReadWholeFile(Journal("list-first"));
    const std::vector<std::string> rows = Starting(lines, "list rows ");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_GE(std::stoi(rows[0]), 2);
    EXPECT_TRUE(Has(lines, "listexport true"));
    const std::string exported = ReadWholeFile(csv);
    EXPECT_EQ(exported.rfind("\xEF\xBB\xBF\"Event\",\"Id\"\r\n", 0), 0u) << exported;
    EXPECT_NE(exported.find("\"Heats\",\""), std::string::npos) << exported;
    EXPECT_NE(exported.find("\"Finals\",\""), std::string::npos) << exported;
    const std::string profile = ReadWholeFile(m_env.DataFolder() + "Config/Ravelo.ini");
    EXPECT_NE(profile.find("TestEvents_internal_names=lgHeader_Event|lgHeader_ID|\n"), std::string::npos) << profile;

    auto second = StartConsole("list-second", "list;shutdown");
    EXPECT_EQ(second->WaitExit(kProgramWait), 0) << second->Err();
    EXPECT_EQ(Starting(JournalLines("list-second"), "list columns "), std::vector<std::string>{"1 3"})
        << ReadWholeFile(Journal("list-second"));
}

// Whoever refuses keeps the console on a normal shutdown; the pages after it are not asked.
TEST_F(ConsolePagesProgramTest, APageThatRefusesToCloseKeepsTheConsole)
{
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        const char* refuse;
        std::vector<std::string> asked;
    } cases[] = {
        {"main", {"127.0.0.1", "x"}, "Timing", {"Setup yes", "Registration yes", "Timing no"}},
        {"announcer", {"127.0.0.1", "announcer"}, "Announcer", {"Announcer no"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = std::string("refuse-") + c.name;
        auto console = StartConsole(name, "wait 200", c.arguments, {{"RAVELO_TEST_REFUSE_CLOSE", c.refuse}});
        ASSERT_TRUE(WaitJournal(name, std::string("start ") + (std::string(c.name) == "main" ? "Setup" : "Announcer")))
            << console->Err();
        ASSERT_TRUE(console->Signal(SIGTERM));
        ASSERT_TRUE(WaitUntil([&] { return Starting(JournalLines(name), "canclose ").size() >= c.asked.size(); },
                              kProgramWait));
        // Still running a while later, and nobody else was asked.
        EXPECT_FALSE(console->WaitExit(1500ms) >= 0 && !console->Running());
        EXPECT_TRUE(console->Running());
        EXPECT_EQ(Starting(JournalLines(name), "canclose "), c.asked);
        console->Signal(SIGKILL);
        console->WaitExit(kProgramWait);
    }
}

// A restore through the data manager makes its clients start over: the open modal dialogs close
// newest first, full screen ends, the pages go; the data that follows adds them again.
TEST_F(ConsolePagesProgramTest, ARestoreRemovesThePagesAndTheNextDataAddsThemAgain)
{
    const std::string folder = m_env.DataFolder() + "Staging/season";
    std::filesystem::create_directories(folder);
    auto console = StartConsole("restore", "backup " + folder +
                                               ";wait 1000;command 1151;wait 300;state;modals;wait 500;"
                                               "restore " +
                                               folder + ";wait 3000;state;shot main-after-restore;shutdown");
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    const std::vector<std::string> lines = JournalLines("restore");
    const std::string all = ReadWholeFile(Journal("restore"));
    EXPECT_EQ(Starting(lines, "fullscreen "), (std::vector<std::string>{"on", "off"})) << all;
    EXPECT_EQ(Starting(lines, "modal "),
              (std::vector<std::string>{"first open", "second open", "second closed", "first closed"}))
        << all;
    const auto gone = std::find(lines.begin(), lines.end(), "gone Setup");
    ASSERT_NE(gone, lines.end()) << all;
    // After the pages went: all six again, in order.
    std::vector<std::string> again;
    for (auto it = gone; it != lines.end(); ++it)
        if (it->rfind("page ", 0) == 0)
            again.push_back(it->substr(5));
    EXPECT_EQ(again, (std::vector<std::string>{"Setup", "Registration", "Timing", "Distribution", "Results",
                                               "Championships"}));
}

// The delete rules of the command library on the real data manager, read back from the data
// folder by the independent checker.
TEST_F(ConsolePagesProgramTest, TheCommandLibraryDeletesByItsRulesOnTheRealDataManager)
{
    const std::string script =
        "track Oval;track Ring;event Cup Oval;event Heats Oval Cup;event Finals Oval Cup;run Heat1 Heats;"
        "activate Heat1;delete Cup;delete Heats;delete Finals;event Solo Ring;delete Solo;"
        "event Lone Oval;groupmenu Lone;merge Sum Cup;merge Total Cup results;deletemerge Sum;deletemerge Total;"
        "wait 500;dump;shutdown";
    auto console = StartConsole("delete", script);
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    const std::vector<std::string> lines = JournalLines("delete");
    const std::string all = ReadWholeFile(Journal("delete"));
    EXPECT_EQ(Starting(lines, "timeout "), std::vector<std::string>{}) << all;
    EXPECT_EQ(
        Starting(lines, "box "),
        (std::vector<std::string>{"Unable to delete: The event of the active run cannot be deleted.",
                                  "Unable to delete: The group of the active run cannot be deleted.",
                                  "Delete group: Delete the group \"Finals\"?",
                                  "Delete event: Delete the event \"Solo\"?", "Delete merge: Delete the merge \"Sum\"?",
                                  "Delete merge: Delete the merge \"Total\"?||This also deletes its results."}))
        << all;
    EXPECT_TRUE(Has(lines, "menu 31999=Select group 0="));
    EXPECT_TRUE(Has(lines, "groupmenu false"));
    for (const char* line :
         {"event Cup kept", "event Heats kept", "event Finals deleted", "event Solo deleted", "event Lone kept",
          "track Oval kept", "track Ring deleted", "merge Sum deleted", "merge Total deleted"})
        EXPECT_TRUE(Has(lines, line)) << line << "\n" << all;

    ASSERT_TRUE(m_server->Signal(SIGTERM));
    EXPECT_EQ(m_server->WaitExit(kProgramWait), 0);
    std::string output;
    RunCommand(std::string("python3 ") + CHECKER_PATH + " '" + m_env.DataFolder() + "' --dump 2>&1", output);
    const std::vector<std::string> checked = LinesOf(output);
    EXPECT_TRUE(Starting(checked, "FAIL").empty()) << output;
    // What is deleted is not stored again; what is kept is stored as it was.
    auto stored = [&](const std::string& file, const std::string& name) {
        for (const std::string& line : checked)
            if (line.rfind(file, 0) == 0 && line.find(" name=" + name + " ") != std::string::npos)
                return line.find(" flags=0 ") != std::string::npos ? 1 : 2;
        return 0;
    };
    const struct {
        const char* file;
        const char* name;
        int expected;  // 0 gone, 1 stored and not deleted
    } records[] = {{"Events.data", "Cup", 1},  {"Events.data", "Heats", 1}, {"Events.data", "Finals", 0},
                   {"Events.data", "Solo", 0}, {"Events.data", "Lone", 1},  {"Tracks.data", "Oval", 1},
                   {"Tracks.data", "Ring", 0}};
    for (const auto& r : records)
        EXPECT_EQ(stored(r.file, r.name), r.expected) << r.name << "\n" << output;
}

// The automatic upload and the once-only what's-new dialog follow the profile and the shared
// settings of the real result manager; a car/driver request made while the dialog is open is
// dropped; the notification button opens the notifications dialog.
TEST_F(ConsolePagesProgramTest, UploadWhatIsNewAndTheCarDriverQueueFollowTheirSettings)
{
    struct Upload {
        const char* automatic;  // the profile's "General"/"AutomaticUpload", or null for none
        int setting;
        bool uploads;
    };
    const Upload uploads[] = {{nullptr, 2, true}, {"1", 0, false}, {"1", 1, false}, {"1", 4, false},
                              {"1", 3, true},     {"0", 2, false}, {"0", 3, false}};
    std::string script;
    for (const Upload& u : uploads) {
        script += "setparam upload_setting " + std::to_string(u.setting) + ";wait 400;";
        if (u.automatic != nullptr)
            script += std::string("profile General AutomaticUpload ") + u.automatic + ";";
        script += "autoupload;";
    }
    struct WhatIsNew {
        int presented;
        int show;
        const char* answer;
        bool shown;
        int showAfter;
    };
    const WhatIsNew whatIsNew[] = {
        {1, 1, "", false, 1}, {0, 0, "", false, 0}, {0, 1, "", true, 1}, {0, 1, "tick", true, 0}};
    for (const WhatIsNew& w : whatIsNew)
        script += "setparam presented_what_is_new_message " + std::to_string(w.presented) +
                  ";setparam show_what_is_new_message_in_513 " + std::to_string(w.show) + ";wait 400;whatisnew " +
                  w.answer + ";wait 400;param presented_what_is_new_message;param show_what_is_new_message_in_513;";
    script += "cardriver;notifications;wait 300;shutdown";
    auto console = StartConsole("settings", script);
    EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    const std::vector<std::string> lines = JournalLines("settings");
    const std::string all = ReadWholeFile(Journal("settings"));
    // Whether the step was followed by the dialog, per step of the kind.
    auto followed = [&](const std::string& step, const std::string& dialog) {
        std::vector<bool> result;
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].rfind(step, 0) == 0)
                result.push_back(i + 1 < lines.size() && lines[i + 1].rfind(dialog, 0) == 0);
        return result;
    };
    std::vector<bool> expectedUploads;
    for (const Upload& u : uploads)
        expectedUploads.push_back(u.uploads);
    EXPECT_EQ(followed("step autoupload", "dialog autoupload run 22 event 11"), expectedUploads) << all;
    std::vector<bool> expectedShown;
    std::vector<std::string> expectedParams;
    for (const WhatIsNew& w : whatIsNew) {
        expectedShown.push_back(w.shown);
        expectedParams.push_back(std::to_string(w.shown ? 1 : w.presented));
        expectedParams.push_back(std::to_string(w.showAfter));
    }
    EXPECT_EQ(followed("step whatisnew", "dialog whatisnew"), expectedShown) << all;
    std::vector<std::string> params;
    for (const std::string& line : lines)
        if (line.rfind("param presented_what_is_new_message ", 0) == 0 ||
            line.rfind("param show_what_is_new_message_in_513 ", 0) == 0)
            params.push_back(line.substr(line.rfind(' ') + 1));
    EXPECT_EQ(params, expectedParams) << all;
    EXPECT_TRUE(Has(lines, "dialog cardriver 2:7:70: 4:2147483648:0:12")) << all;
    EXPECT_TRUE(Has(lines, "queue while open 0")) << all;
    EXPECT_TRUE(Has(lines, "queue after 0")) << all;
    // The notification button's message 1 reaches the main module, which opens the dialog.
    EXPECT_TRUE(Has(lines, "dialog notifications")) << all;

    // Asked to close, the console resets "presented_what_is_new_message" for the next one.
    auto next = StartConsole("settings-next", "param presented_what_is_new_message;shutdown");
    EXPECT_EQ(next->WaitExit(kProgramWait), 0) << next->Err();
    EXPECT_TRUE(Has(JournalLines("settings-next"), "param presented_what_is_new_message 0"))
        << ReadWholeFile(Journal("settings-next"));
}

// Against a server whose result manager never answers, the console drops the link about twelve
// seconds after it came up (the start-up watch), and a console whose host came from its command
// line then ends.
TEST_F(ConsolePagesProgramTest, TheStartUpWatchDropsTheLinkToAServerThatNeverAnswers)
{
    m_server->Signal(SIGTERM);
    ASSERT_EQ(m_server->WaitExit(kProgramWait), 0);
    m_server.reset();
    auto peer = std::make_unique<ChildProgram>(
        m_env, "/usr/bin/python3", "silent-server",
        std::vector<std::string>{std::string(RAVELO_SOURCE_DIR) + "/tests/console/kernel_peer.py", "silent",
                                 std::to_string(m_env.kernelPort)});
    ASSERT_TRUE(peer->WaitOut("listening")) << peer->Err();
    for (const char* preset : {"announcer", "x"}) {
        SCOPED_TRACE(preset);
        const size_t before = LinesOf(peer->Out()).size();
        auto console = StartConsole(std::string("watch-") + preset, "", {"127.0.0.1", preset});
        ASSERT_TRUE(WaitUntil([&] { return LinesOf(peer->Out()).size() >= before + 2; }, 30s)) << peer->Out();
        const std::string closed = LinesOf(peer->Out()).back();
        ASSERT_EQ(closed.rfind("closed ", 0), 0u) << peer->Out();
        const double seconds = std::stod(closed.substr(7));
        EXPECT_GT(seconds, 11.0);
        EXPECT_LT(seconds, 16.0);
        EXPECT_EQ(console->WaitExit(kProgramWait), 0) << console->Err();
    }
}

}  // namespace
}  // namespace ravelo::test
