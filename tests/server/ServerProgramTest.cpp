// RaveloServer as a program: what it prints at start, one server at a time, and the orderly end
// that SIGTERM and SIGINT ask for.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <sys/syscall.h>
#include <unistd.h>

#include "server/WebFileManager.h"
#include "tests/support/RawLink.h"
#include "tests/support/ServerProcess.h"

namespace ravelo::test {
namespace {

// The lines of a text, the line ends ("\n" or "\r\n") removed.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// Positions of the lines in text, in the order given; npos for a missing one.
std::vector<size_t> Positions(const std::string& text, const std::vector<std::string>& lines)
{
    std::vector<size_t> positions;
    for (const std::string& line : lines)
        positions.push_back(text.find(line));
    return positions;
}

std::string TheLogFile(const ServerEnvironment& environment) { return environment.DayLogFile(); }

size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

TEST(ServerProgramTest, OneServerAtATimeAndSignalsEndItInOrder)
{
    ServerEnvironment environment;
    struct Round {
        int signal;
        const char* name;
    };
    // The second round starts on what the first left behind: lock, ports and files released.
    size_t rounds = 0;
    for (const Round round : {Round{SIGTERM, "SIGTERM"}, Round{SIGINT, "SIGINT"}}) {
        SCOPED_TRACE(round.name);
        std::filesystem::remove(environment.root + "/debug.log");
        std::unique_ptr<ChildProgram> serverProgram;
        ASSERT_EQ(StartServerListening(environment, serverProgram, std::string("server-") + round.name),
                  ServerStart::kListening)
            << serverProgram->Out() << serverProgram->Err();
        ChildProgram& server = *serverProgram;
        const std::vector<std::string> expectedOut = {
            "RaveloServer 5.15.1",
            "Data folder: " + environment.DataFolder(),
            "Kernel port: " + std::to_string(environment.kernelPort) + " (TCP)",
            "Time service port: " + std::to_string(environment.timePort) + " (TCP)",
            "Discovery port: " + std::to_string(environment.discoveryPort) + " (UDP)",
        };
        EXPECT_EQ(Lines(server.Out()), expectedOut);
        ASSERT_TRUE(WaitUntil([&] { return CanConnect(environment.kernelPort); }, kProgramWait));

        ChildProgram second(environment, ServerProgram(), std::string("second-") + round.name, {},
                            {{"RAVELO_DEBUG_LOG", environment.root + "/second-debug.log"}});
        EXPECT_EQ(second.WaitExit(kProgramWait), 0);
        EXPECT_EQ(second.Err(),
                  "Ravelo server warning: There's already a server running.\nPress OK to close this one.\n");
        EXPECT_EQ(second.Out(), "") << "the second server never got as far as its kernel";
        const std::string secondDebug = ReadWholeFile(environment.root + "/second-debug.log");
        EXPECT_EQ(secondDebug.find("Starting services"), std::string::npos) << secondDebug;
        EXPECT_TRUE(server.Running()) << "the first server goes on";
        EXPECT_TRUE(CanConnect(environment.kernelPort));

        // A signal before the modules have started stops none of them: the order below is that of
        // running modules. The day's log holds the starts of every round so far.
        ++rounds;
        ASSERT_TRUE(WaitUntil(
            [&] {
                const std::string path = TheLogFile(environment);
                const std::string log = path.empty() ? std::string() : ReadWholeFile(path);
                return Count(log, "\tmodulestart\tThe 'File Server' module [1] is started\t") == rounds &&
                       Count(log, "\tmodulestart\tThe 'Data Manager' module [4] is started\t") == rounds;
            },
            kProgramWait));
        ASSERT_TRUE(server.Signal(round.signal));
        EXPECT_EQ(server.WaitExit(kProgramWait), 0) << server.Err();
        EXPECT_EQ(ServerErrors(server.Err()), "") << "nothing went wrong on the way out";

        const std::string debug = ReadWholeFile(environment.root + "/debug.log");
        const std::vector<size_t> at = Positions(debug, {
                                                            "   - Stopping modules:\r\n",
                                                            "     + Request for stop: 0x0001 (File Server)\r\n",
                                                            "     + Module stopped : 0x0001\r\n",
                                                            "   - All modules have stopped, shutting down.\r\n",
                                                            "   Stopping services...\r\n",
                                                        });
        for (size_t i = 0; i < at.size(); ++i) {
            ASSERT_NE(at[i], std::string::npos) << "line " << i << " missing:\n" << debug;
            if (i > 0) {
                EXPECT_LT(at[i - 1], at[i]) << "line " << i << " out of order";
            }
        }

        // The day's log was written to its end: a module's stop is its last, whole line.
        const std::string logPath = TheLogFile(environment);
        ASSERT_FALSE(logPath.empty());
        const std::string log = ReadWholeFile(logPath);
        ASSERT_GE(log.size(), 2u);
        EXPECT_EQ(log.substr(log.size() - 2), "\r\n");
        const std::vector<std::string> logLines = Lines(log);
        ASSERT_FALSE(logLines.empty());
        EXPECT_NE(logLines.back().find("\tmodulestop\t"), std::string::npos) << logLines.back();
        for (const char* stop : {"\tmodulestop\tThe 'File Server' module [1] is stopped\t",
                                 "\tmodulestop\tThe 'Data Manager' module [4] is stopped\t"})
            EXPECT_NE(log.find(stop), std::string::npos) << stop;
        EXPECT_NE(log.find("\tmodulestart\tThe 'File Server' module [1] is started\t"), std::string::npos);
        EXPECT_FALSE(CanConnect(environment.kernelPort)) << "the listener is gone with the program";
    }
}

// A fatal signal ends the server with its error report: the failing thread's own file, and the
// copy that the kernel hands to the logging service.
TEST(ServerProgramTest, AFatalSignalLeavesTheErrorReportInTheLogFolder)
{
    ServerEnvironment environment;
    // Under ThreadSanitizer: the report is written inside the signal's handler
    // on purpose (ErrorReportTest says why).
    const char* sanitizer = std::getenv("TSAN_OPTIONS");
    std::unique_ptr<ChildProgram> serverProgram;
    ASSERT_EQ(
        StartServerListening(environment, serverProgram, "server", {},
                             {{"TSAN_OPTIONS", std::string(sanitizer ? sanitizer : "") + " report_signal_unsafe=0"}}),
        ServerStart::kListening)
        << serverProgram->Out() << serverProgram->Err();
    ChildProgram& server = *serverProgram;
    // To the host thread: the kernel passes the report on to the log, which it
    // cannot do when the signal lands on the kernel thread itself (the
    // program's own report is all there is then). Sent to the process, the
    // signal may land on any thread, and during start-up the kernel thread
    // makes the module containers.
    ASSERT_EQ(::syscall(SYS_tgkill, server.Pid(), server.Pid(), SIGABRT), 0);
    EXPECT_EQ(server.WaitExit(kProgramWait), -1) << "ended by the signal, not by an exit";
    EXPECT_FALSE(server.Running());

    const std::string folder = environment.DataFolder() + "Log";
    std::vector<std::string> own;
    std::vector<std::string> stored;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("ExtraErrorLog-", 0) == 0)
            own.push_back(entry.path().string());
        else if (name.rfind("error-", 0) == 0)
            stored.push_back(entry.path().string());
    }
    ASSERT_EQ(own.size(), 1u);
    ASSERT_EQ(stored.size(), 1u);
    for (const std::string& path : {own[0], stored[0]}) {
        const std::string report = ReadWholeFile(path);
        EXPECT_EQ(report.rfind("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<errorreport>\r\n<message>\r\n"
                               "Ravelo caused an Unknown exception type (0x40000015) in module  at ",
                               0),
                  0u)
            << path << "\n"
            << report.substr(0, 300);
        EXPECT_EQ(report.substr(report.size() - 16), "</errorreport>\r\n") << path;
    }
    EXPECT_NE(ReadWholeFile(TheLogFile(environment)).find("\texception\tException occurred (report stored [error-"),
              std::string::npos);
}

std::map<std::string, std::string> Snapshot(const std::string& folder) { return FolderSnapshot(folder); }

size_t CountOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// The reason of each refusal in the server's log, by the name as the peer sent it.
std::map<std::string, std::string> RefusalReasons(const std::string& log)
{
    std::map<std::string, std::string> reasons;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        const size_t head = line.find("\tRefused ");
        const size_t open = line.find(" of \"", head);
        const size_t close = line.find("\" in folder kind ", open);
        const size_t from = line.find(" on computer 0x", close);
        const size_t colon = line.find(": ", from);
        if (line.find("\tfilerefused\t") == std::string::npos || head == std::string::npos ||
            colon == std::string::npos)
            continue;
        size_t end = line.find('\t', colon);
        reasons[line.substr(open + 5, close - open - 5)] =
            line.substr(colon + 2, end == std::string::npos ? end : end - colon - 2);
    }
    return reasons;
}

// What a refused peer reads, as the file client prints it: the answer's text, the name it sent
// and the reason the log gave.
std::string ToldRefused(const std::map<std::string, std::string>& reasons, const char* text, const std::string& name)
{
    const auto reason = reasons.find(name);
    return std::string(text) + "\\r\\n" + name +
           "\\r\\nRefused: " + (reason != reasons.end() ? reason->second : "(not logged)");
}

TEST(ServerProgramTest, AConsoleProcessUsesTheFileServerOverTheLink)
{
    ServerEnvironment environment;
    const std::string data = environment.DataFolder();
    std::filesystem::create_directories(data + "Tracks");
    {
        std::ofstream(environment.root + "/outside/secret.txt") << "outside secret";
    }
    std::filesystem::create_symlink(environment.root + "/outside", data + "linkout");
    std::filesystem::create_symlink(environment.root + "/outside/secret.txt", data + "linkfile");
    const auto outsideBefore = Snapshot(environment.root + "/outside");
    const std::string programFolder = std::string(RAVELO_BINARY_DIR) + "/server/";
    ASSERT_FALSE(std::filesystem::exists(programFolder + "planted.txt"));

    auto serverProgram = std::make_unique<ChildProgram>(environment, ServerProgram(), "server");
    ASSERT_EQ(WaitServerListening(environment, serverProgram, "server"), ServerStart::kListening)
        << serverProgram->Out() << serverProgram->Err();
    ChildProgram& server = *serverProgram;
    // The server installs its default layouts at start; the case lists only what the client stores.
    for (const auto& installed : std::filesystem::directory_iterator(data + "Tracks"))
        std::filesystem::remove(installed.path());

    const std::vector<std::string> steps = {
        "store",
        "1",
        "Tracks\\layout.xml",
        "<tracklayout/>",
        "0",
        "store",
        "1",
        "Tracks\\layout.xml",
        "other",
        "0",
        "list",
        "1",
        "Tracks",
        "fetch",
        "1",
        "Tracks\\layout.xml",
        "delete",
        "1",
        "Tracks\\layout.xml",
        "fetch",
        "1",
        "..\\outside\\secret.txt",
        "fetch",
        "1",
        "linkfile",
        "store",
        "1",
        "linkout\\planted.txt",
        "planted",
        "1",
        "store",
        "1",
        "..\\outside\\planted.txt",
        "planted",
        "1",
        "delete",
        "1",
        "..\\outside\\secret.txt",
        "list",
        "1",
        "linkout",
        "store",
        "0",
        "planted.txt",
        "planted",
        "1",
    };
    std::vector<std::string> arguments = {std::to_string(environment.kernelPort)};
    arguments.insert(arguments.end(), steps.begin(), steps.end());
    ChildProgram client(environment, std::string(RAVELO_BINARY_DIR) + "/tests/server/FileClientProgram", "client",
                        arguments,
                        {{"RAVELO_DATA_DIR", environment.root + "/client-data"},
                         {"RAVELO_DEBUG_LOG", environment.root + "/client-debug.log"}});
    EXPECT_EQ(client.WaitExit(40s), 0) << client.Out() << client.Err();

    EXPECT_EQ(Snapshot(environment.root + "/outside"), outsideBefore) << "nothing outside was written";
    EXPECT_TRUE(std::filesystem::is_empty(data + "Tracks"));
    EXPECT_FALSE(std::filesystem::exists(programFolder + "planted.txt"));

    ASSERT_TRUE(server.Signal(SIGTERM));
    EXPECT_EQ(server.WaitExit(kProgramWait), 0);
    EXPECT_EQ(ServerErrors(server.Err()), "");
    EXPECT_EQ(client.Err(), "");
    const std::string log = ReadWholeFile(TheLogFile(environment));
    EXPECT_EQ(CountOf(log, "\tfilerefused\t"), 7u) << log;
    EXPECT_NE(log.find("the program folder is read-only for other programs"), std::string::npos);

    // A refusal tells the peer the name it sent and the log's reason, never a folder of the
    // server's computer; what is merely missing keeps its path.
    const std::map<std::string, std::string> reasons = RefusalReasons(log);
    const std::vector<std::string> expected = {
        "server " + std::to_string(server.Pid()),
        "stored 0 ok Tracks\\layout.xml",
        "stored 1 failed File already exists:\\r\\n" + data + "\\Tracks\\layout.xml",
        "list 2 1: Tracks\\layout.xml/d0/14",
        "file 3 ok Tracks\\layout.xml [<tracklayout/>]",
        "deleted 4 ok " + data + "Tracks\\layout.xml",
        "file 5 failed " + ToldRefused(reasons, "Cannot find file:", "..\\outside\\secret.txt") + " []",
        "file 6 failed " + ToldRefused(reasons, "Cannot find file:", "linkfile") + " []",
        "stored 7 failed " + ToldRefused(reasons, "Unable to open file:", "linkout\\planted.txt"),
        "stored 8 failed " + ToldRefused(reasons, "Unable to open file:", "..\\outside\\planted.txt"),
        "deleted 9 failed " + ToldRefused(reasons, "Cannot find file:", "..\\outside\\secret.txt"),
        "list 10 0:",
        "stored 11 failed " + ToldRefused(reasons, "Unable to open file:", "planted.txt"),
        "DONE",
    };
    EXPECT_EQ(Lines(client.Out()), expected);
    for (const std::string& line : Lines(client.Out())) {
        const bool refusal = line.find("Refused: ") != std::string::npos;
        EXPECT_FALSE(refusal && line.find(environment.root) != std::string::npos) << line;
    }
}

// What another program may do through the file server in the shared data folder: the folders the
// consoles use are open, the server's own settings, log and data files are not, by whatever
// folder kind or link a name leads there. What was refused is what the next start reads.
TEST(ServerProgramTest, OtherProgramsReachTheConsolesFoldersButNotTheServersOwnFiles)
{
    ServerEnvironment environment;
    const std::string data = environment.DataFolder();
    // The documents folder holds the data folder, as a home folder holds a user's data.
    const std::string documents = environment.root + "/";
    environment.overrides["XDG_DOCUMENTS_DIR"] = environment.root;
    for (const char* folder : {"Tracks", "Points", "Templates", "Print/A4", "Print/Letter", "Print Extra", "pictures",
                               "Data/RestoreBackup", "Data/Backup", "Log"})
        std::filesystem::create_directories(data + folder);
    WriteWholeFile(data + "Log/old.txt", "old log");
    WriteWholeFile(data + "Data/Backup/note.txt", "note");
    {
        std::unique_ptr<ChildProgram> firstProgram;
        ASSERT_EQ(StartServerListening(environment, firstProgram, "first"), ServerStart::kListening)
            << firstProgram->Out() << firstProgram->Err();
        ChildProgram& first = *firstProgram;
        // The data manager has started when its store is there; the other list files are
        // written as the server ends.
        ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(data + "Data/Objects.data"); }, kProgramWait));
        ASSERT_TRUE(first.Signal(SIGTERM));
        ASSERT_EQ(first.WaitExit(kProgramWait), 0);
    }
    std::filesystem::create_symlink("../Config/Server.xml", data + "Tracks/settings.xml");
    const std::string settings = ReadWholeFile(data + "Config/Server.xml");
    ASSERT_NE(settings, "");
    const std::string tracks = ReadWholeFile(data + "Data/Tracks.data");

    enum EAnswer { kDone, kRefused };
    struct SCase {
        const char* op;
        uint32_t kind;
        std::string name;
        EAnswer answer;
        const char* content = "";  // stored, or expected of a fetch
    };
    const std::vector<SCase> cases = {
        // The consoles' folders: track layouts and pictures, points schemes, import and print
        // templates, pictures of templates, the restore staging folder.
        {"store", 1, "Tracks\\layout.xml", kDone, "<tracklayout/>"},
        {"store", 1, "Tracks\\background3.bmp", kDone, "BM"},
        {"fetch", 1, "Tracks\\layout.xml", kDone, "<tracklayout/>"},
        {"store", 1, "Points\\scheme.xml", kDone, "<points/>"},
        {"list", 1, "Points", kDone, "Points\\scheme.xml/d0/9"},
        {"delete", 1, "Points\\scheme.xml", kDone},
        {"store", 1, "Templates\\columns.txt", kDone, "a;b"},
        {"store", 1, "Print\\A4\\results.pmt", kDone, "pmt"},
        {"store", 1, "Print\\Letter\\results.pmt", kDone, "pmt"},
        {"store", 1, "Print Extra\\extra.pmt", kDone, "pmt"},
        {"store", 1, "pictures\\logo.png", kDone, "png"},
        {"store", 1, "Data\\RestoreBackup\\Events.data", kDone, "staged"},
        {"delete", 1, "Data\\RestoreBackup\\Events.data", kDone},
        {"store", 2, "data\\Tracks\\other.xml", kDone, "<tracklayout/>"},
        // Read, not written: the log and the data files.
        {"fetch", 1, "Log\\old.txt", kDone, "old log"},
        {"fetch", 1, "Data\\Backup\\note.txt", kDone, "note"},
        {"store", 1, "Log\\old.txt", kRefused, "planted"},
        {"delete", 1, "Log\\old.txt", kRefused},
        {"store", 1, "Data\\Tracks.data", kRefused, "planted"},
        {"store", 1, "Data\\Passings.data-journal", kRefused, "planted"},
        {"store", 1, "Data\\Backup\\note.txt", kRefused, "planted"},
        {"delete", 1, "Data\\Objects.data", kRefused},
        {"store", 1, "Data\\RestoreBackup", kRefused, "planted"},
        // Neither read nor written: the settings with the remote password's verifier.
        {"fetch", 1, "Config\\Server.xml", kRefused},
        {"fetch", 1, "Config\\Module0020.xml", kRefused},
        {"store", 1, "Config\\Server.xml", kRefused, "planted"},
        {"store", 1, "Config\\Module0020.xml", kRefused, "planted"},
        {"store", 1, "Config\\New.xml", kRefused, "planted"},
        {"delete", 1, "Config\\Module0020.xml", kRefused},
        {"fetch", 1, "Tracks\\settings.xml", kRefused},
        {"store", 1, "Tracks\\settings.xml", kRefused, "planted"},
        {"fetch", 2, "data\\Config\\Server.xml", kRefused},
        {"store", 2, "data\\Config\\Server.xml", kRefused, "planted"},
        {"store", 2, "data\\Data\\Tracks.data", kRefused, "planted"},
        {"delete", 2, "data\\Data\\Objects.data", kRefused},
    };

    auto serverProgram = std::make_unique<ChildProgram>(environment, ServerProgram(), "server");
    ASSERT_EQ(WaitServerListening(environment, serverProgram, "server"), ServerStart::kListening)
        << serverProgram->Out() << serverProgram->Err();
    ChildProgram& server = *serverProgram;
    size_t refused = 0;
    {
        // First from a console of another computer, linked from 127.0.0.2: the same answers. The
        // table leaves the files as it found them, so that the program below meets them so too.
        RawHello hello;
        hello.computerId = 0x0000BB0000BB00BBll;
        hello.kernelId = 6464;
        hello.name = "remote";
        RawPeer remote(environment.kernelPort, hello, 0x7F000002);
        ASSERT_TRUE(remote.Linked());
        // A slow start may take the link before the file server runs, and a request then comes
        // back without its answer: a fetch of a missing file is asked until it is answered.
        const auto fileServerAnswers = [&] {
            CTTBuffer probe(64);
            probe.Write(static_cast<uint32_t>(1)).Write(static_cast<uint32_t>(1)).WriteText("Tracks\\missing.xml");
            RawFrame ask = remote.To(CWebFileManager::kFetchFile, CWebFileManager::kModuleId, &probe);
            ask.request = 1;
            RawFrame answer;
            if (!remote.Send(ask) || !remote.WaitFor(CWebFileManager::kFetchFile, answer))
                return false;
            RawPayload reply(answer);
            uint32_t id = 0;
            reply.Read(id);
            return id == 1;
        };
        ASSERT_TRUE(WaitUntil(fileServerAnswers, kProgramWait));
        const std::map<std::string, uint16_t> types = {{"fetch", CWebFileManager::kFetchFile},
                                                       {"store", CWebFileManager::kStoreFile},
                                                       {"delete", CWebFileManager::kDeleteFile}};
        uint32_t requestId = 1000;
        for (const SCase& c : cases) {
            const auto type = types.find(c.op);
            if (type == types.end())
                continue;
            CTTBuffer request(256);
            request.Write(++requestId).Write(c.kind).WriteText(c.name);
            if (type->second == CWebFileManager::kStoreFile) {
                const std::string content = c.content;
                request.Write(static_cast<uint32_t>(0)).Write(static_cast<uint32_t>(1));
                request.WriteBlock(std::vector<char>(content.begin(), content.end()));
            }
            RawFrame ask = remote.To(type->second, CWebFileManager::kModuleId, &request);
            ask.request = 1;
            RawFrame answer;
            ASSERT_TRUE(remote.Send(ask));
            ASSERT_TRUE(remote.WaitFor(type->second, answer)) << c.op << " " << c.name;
            RawPayload reply(answer);
            uint32_t id = 0;
            uint32_t done = 7;
            reply.Read(id).Read(done);
            EXPECT_EQ(id, requestId);
            EXPECT_EQ(done != 0, c.answer == kDone) << "from 127.0.0.2: " << c.op << " " << c.kind << " " << c.name;
            refused += done != 0 ? 0 : 1;
        }
    }
    std::vector<std::string> arguments = {std::to_string(environment.kernelPort)};
    for (const SCase& c : cases) {
        refused += c.answer == kDone ? 0 : 1;
        arguments.insert(arguments.end(), {c.op, std::to_string(c.kind), c.name});
        if (std::string(c.op) == "store")
            arguments.insert(arguments.end(), {c.content, "1"});
    }
    ChildProgram client(environment, std::string(RAVELO_BINARY_DIR) + "/tests/server/FileClientProgram", "client",
                        arguments,
                        {{"RAVELO_DATA_DIR", environment.root + "/client-data"},
                         {"RAVELO_DEBUG_LOG", environment.root + "/client-debug.log"}});
    EXPECT_EQ(client.WaitExit(40s), 0) << client.Out() << client.Err();
    const std::vector<std::string> told = Lines(client.Out());

    EXPECT_EQ(ReadWholeFile(data + "Tracks/background3.bmp"), "BM");
    EXPECT_EQ(ReadWholeFile(data + "pictures/logo.png"), "png");
    EXPECT_EQ(ReadWholeFile(data + "Log/old.txt"), "old log");
    EXPECT_TRUE(std::filesystem::exists(data + "Data/Objects.data"));
    EXPECT_FALSE(std::filesystem::exists(data + "Data/Passings.data-journal"));
    EXPECT_FALSE(std::filesystem::exists(data + "Config/New.xml"));
    ASSERT_TRUE(server.Signal(SIGTERM));
    EXPECT_EQ(server.WaitExit(kProgramWait), 0);
    EXPECT_EQ(ServerErrors(server.Err()), "");
    EXPECT_EQ(CountOf(environment.DayLog(), "\tfilerefused\t"), refused);
    // Each refusal gives the peer the log's reason and the name it sent.
    const std::map<std::string, std::string> reasons = RefusalReasons(environment.DayLog());
    std::vector<std::string> expected = {"server " + std::to_string(server.Pid())};
    for (size_t i = 0; i < cases.size(); ++i) {
        const SCase& c = cases[i];
        const std::string folder = c.kind == 1 ? data : documents;
        const std::string id = std::to_string(i) + " ";
        const bool done = c.answer == kDone;
        const std::string op = c.op;
        if (op == "store") {
            expected.push_back(
                "stored " + id +
                (done ? "ok " + c.name : "failed " + ToldRefused(reasons, "Unable to open file:", c.name)));
        } else if (op == "fetch") {
            expected.push_back("file " + id +
                               (done ? "ok " + c.name + " [" + c.content + "]"
                                     : "failed " + ToldRefused(reasons, "Cannot find file:", c.name) + " []"));
        } else if (op == "delete") {
            expected.push_back(
                "deleted " + id +
                (done ? "ok " + folder + c.name : "failed " + ToldRefused(reasons, "Cannot find file:", c.name)));
        } else {
            expected.push_back("list " + id + "1: " + c.content);
        }
    }
    expected.push_back("DONE");
    EXPECT_EQ(told, expected);

    // The next start reads the server's own settings and tracks, not a peer's.
    auto nextProgram = std::make_unique<ChildProgram>(environment, ServerProgram(), "next");
    ASSERT_EQ(WaitServerListening(environment, nextProgram, "next"), ServerStart::kListening)
        << nextProgram->Out() << nextProgram->Err();
    ChildProgram& next = *nextProgram;
    ASSERT_TRUE(next.Signal(SIGTERM));
    EXPECT_EQ(next.WaitExit(kProgramWait), 0);
    EXPECT_EQ(ReadWholeFile(data + "Config/Server.xml"), settings);
    for (const char* folder : {"Config", "Data"})
        for (const auto& [name, bytes] : FolderSnapshot(data + folder))
            EXPECT_EQ(bytes.find("planted"), std::string::npos) << folder << "/" << name;
    EXPECT_EQ(ReadWholeFile(data + "Data/Tracks.data"), tracks);
}

// Two servers on one machine, each on its own folders and ports, practice feed included.
TEST(ServerProgramTest, TwoServersOnOneMachineEachListenWithTheirOwnPracticeFeed)
{
    ServerEnvironment first;
    ServerEnvironment second;
    std::vector<uint16_t> ports;
    for (ServerEnvironment* environment : {&first, &second}) {
        uint16_t port = FreeTcpPorts(1);
        while (port == environment->kernelPort || port == environment->timePort ||
               (!ports.empty() && port == ports.front()))
            port = FreeTcpPorts(1);
        ports.push_back(port);
        environment->overrides["RAVELO_PRACTICE_PORT"] = std::to_string(port);
    }
    std::unique_ptr<ChildProgram> oneProgram;
    std::unique_ptr<ChildProgram> twoProgram;
    ASSERT_EQ(StartServerListening(first, oneProgram, "one"), ServerStart::kListening) << oneProgram->Err();
    ASSERT_EQ(StartServerListening(second, twoProgram, "two"), ServerStart::kListening) << twoProgram->Err();
    ChildProgram& one = *oneProgram;
    ChildProgram& two = *twoProgram;
    for (uint16_t port : ports)
        EXPECT_TRUE(WaitUntil([&] { return CanConnect(port); }, kProgramWait)) << "practice feed on " << port;
    EXPECT_TRUE(one.Running());
    EXPECT_TRUE(two.Running());
    for (ChildProgram* server : {&one, &two}) {
        ASSERT_TRUE(server->Signal(SIGTERM));
        EXPECT_EQ(server->WaitExit(kProgramWait), 0);
        EXPECT_EQ(ServerErrors(server->Err()), "");
    }
}

// The feeds listen on the address of module 32's setting "ListenAddress" alone; without it, or
// with text that is no address (logged), on every address as before.
TEST(ServerProgramTest, TheFeedsListenOnTheAddressTheirSettingNames)
{
    constexpr uint32_t kFirst = 0x7F000001;   // 127.0.0.1
    constexpr uint32_t kSecond = 0x7F000002;  // 127.0.0.2
    struct SCase {
        const char* setting;  // null: no settings file
        bool onFirst;
        bool onSecond;
        bool logged;
    };
    const SCase cases[] = {
        {nullptr, true, true, false},
        {"127.0.0.2", false, true, false},
        {"127.0.0.1", true, false, false},
        {"not-an-address", true, true, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.setting != nullptr ? c.setting : "no setting");
        ServerEnvironment environment;
        uint16_t port = FreeTcpPorts(1);
        while (port == environment.kernelPort || port == environment.timePort)
            port = FreeTcpPorts(1);
        environment.overrides["RAVELO_PRACTICE_PORT"] = std::to_string(port);
        if (c.setting != nullptr) {
            std::filesystem::create_directories(environment.DataFolder() + "Config");
            WriteWholeFile(environment.DataFolder() + "Config/Module0020.xml",
                           std::string("<?xml version=\"1.0\"?>\r\n<settings>\r\n<ListenAddress>") + c.setting +
                               "</ListenAddress>\r\n</settings>\r\n");
        }
        std::unique_ptr<ChildProgram> serverProgram;
        ASSERT_EQ(StartServerListening(environment, serverProgram, "server"), ServerStart::kListening)
            << serverProgram->Err();
        ChildProgram& server = *serverProgram;
        const uint32_t listening = c.onFirst ? kFirst : kSecond;
        ASSERT_TRUE(WaitUntil([&] { return CanConnect(port, listening); }, kProgramWait));
        EXPECT_EQ(CanConnect(port, kFirst), c.onFirst);
        EXPECT_EQ(CanConnect(port, kSecond), c.onSecond);
        ASSERT_TRUE(server.Signal(SIGTERM));
        EXPECT_EQ(server.WaitExit(kProgramWait), 0);
        EXPECT_EQ(environment.DayLogCount("\tfeedaddress\t") > 0, c.logged) << environment.DayLog();
        EXPECT_EQ(ServerErrors(server.Err()), "");
    }
}

}  // namespace
}  // namespace ravelo::test
