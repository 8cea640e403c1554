#pragma once
// Runs RaveloServer (or another program) as a child process in a private temporary environment:
// its own data, runtime and documents folders, object prefix, free loopback ports and a discovery
// broadcast that stays on this machine.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/Files.h"
#include "tests/support/SpawnProgram.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPorts.h"
#include "tests/support/WaitUntil.h"

namespace ravelo::test {

using namespace std::chrono_literals;

// The folders and overrides of one test; every program started from it shares them.
class ServerEnvironment {
public:
    ServerEnvironment()
    {
        root = m_folder.Path();
        for (const char* sub : {"data", "run", "home", "documents", "outside", "xdg"})
            std::filesystem::create_directories(root + "/" + sub);
        std::filesystem::permissions(root + "/xdg", std::filesystem::perms::owner_all);
        overrides = {
            {"RAVELO_DATA_DIR", root + "/data"},
            {"RAVELO_RUNTIME_DIR", root + "/run"},
            {"RAVELO_OBJECT_PREFIX", "srv" + std::to_string(::getpid()) + "-"},
            {"RAVELO_DISCOVERY_BROADCAST", "127.255.255.255"},
            {"RAVELO_IPV4", "127.0.0.1/8"},
            {"RAVELO_DEBUG_LOG", root + "/debug.log"},
            {"HOME", root + "/home"},
            // The sound library's own runtime folder: without one it makes a folder of its own
            // in /tmp for every program, left there, and searches them all at each start.
            {"XDG_RUNTIME_DIR", root + "/xdg"},
            {"XDG_DOCUMENTS_DIR", root + "/documents"},
            {"XDG_DATA_HOME", root + "/home/.local/share"},
            {"LANG", "C"},
        };
        TakePorts();
    }
    ~ServerEnvironment()
    {
        if (::testing::Test::HasFailure()) {
            m_folder.Keep();
            std::fprintf(stderr, "kept for inspection: %s\n", root.c_str());
        }
    }
    ServerEnvironment(const ServerEnvironment&) = delete;
    ServerEnvironment& operator=(const ServerEnvironment&) = delete;

    // A program of this environment could not bind one of its ports, which a program that is no
    // test holds: the environment's ports come from another block.
    void MovePorts()
    {
        SkipTestPortBlock();
        TakePorts();
    }

    std::string DataFolder() const { return root + "/data/"; }
    // The day's log file of the programs, or empty when there is none yet.
    std::string DayLogFile() const
    {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(DataFolder() + "Log", ignored))
            if (entry.path().extension() == ".log")
                return entry.path().string();
        return {};
    }
    std::string DayLog() const
    {
        const std::string path = DayLogFile();
        return path.empty() ? std::string() : ReadWholeFile(path);
    }
    // How often the day's log holds the text.
    size_t DayLogCount(const std::string& text) const
    {
        const std::string log = DayLog();
        size_t n = 0;
        for (size_t at = log.find(text); !text.empty() && at != std::string::npos;
             at = log.find(text, at + text.size()))
            ++n;
        return n;
    }
    // What the server's threads traced (a feed's listener that ended on an error says so here).
    std::string DebugOutput() const { return ReadWholeFile(root + "/debug.log"); }

    std::string root;
    uint16_t kernelPort = 0;
    uint16_t timePort = 0;
    uint16_t discoveryPort = 0;
    std::map<std::string, std::string> overrides;

private:
    void TakePorts()
    {
        // The server listens on base + 4 x 22 (base + 89 for a second server); the time service on
        // base + 22. The tests' camera server (product 9) listens on base + 4 x 9.
        const uint32_t base = FreeKernelPortBase(9);
        // Without a block of its own the server would take the default ports, another test's.
        if (base == 0)
            ADD_FAILURE() << "no block of test ports could be claimed";
        kernelPort = static_cast<uint16_t>(base + 88);
        timePort = FreeTcpPorts(1);
        discoveryPort = FreePort(SOCK_DGRAM);
        overrides["RAVELO_KERNEL_PORT_BASE"] = std::to_string(kernelPort - 88);
        overrides["RAVELO_TIME_PORT_BASE"] = std::to_string(timePort - 22);
        overrides["RAVELO_DISCOVERY_PORT"] = std::to_string(discoveryPort);
    }

    TempFolder m_folder{"server-test"};
};

// One child process with its standard output and error in files.
class ChildProgram {
public:
    ChildProgram(const ServerEnvironment& environment, const std::string& program, const std::string& name,
                 const std::vector<std::string>& arguments = {}, const std::map<std::string, std::string>& extra = {})
        : m_out(environment.root + "/" + name + ".out"), m_err(environment.root + "/" + name + ".err")
    {
        std::map<std::string, std::string> variables = CurrentEnvironment();
        variables.erase("RAVELO_DEBUG");
        variables.erase("RAVELO_COMPUTER_ID");
        for (const auto& [key, value] : environment.overrides)
            variables[key] = value;
        for (const auto& [key, value] : extra)
            variables[key] = value;
        std::vector<std::string> args = {program};
        args.insert(args.end(), arguments.begin(), arguments.end());
        m_pid = SpawnProgram(args, variables, [&](posix_spawn_file_actions_t& actions) {
            posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
            posix_spawn_file_actions_addopen(&actions, 1, m_out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            posix_spawn_file_actions_addopen(&actions, 2, m_err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        });
    }
    ~ChildProgram()
    {
        if (m_pid > 0 && !m_status) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }

    bool Started() const { return m_pid > 0; }
    pid_t Pid() const { return m_pid; }
    std::string Out() const { return ReadWholeFile(m_out); }
    std::string Err() const { return ReadWholeFile(m_err); }

    bool Running()
    {
        if (m_status)
            return false;
        int status = 0;
        const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid)
            m_status = status;
        return !m_status;
    }
    // The exit code, or -1 when it did not end within the time or ended by a signal.
    int WaitExit(std::chrono::milliseconds timeout)
    {
        WaitUntil([&] { return !Running(); }, timeout);
        if (!m_status)
            return -1;
        return WIFEXITED(*m_status) ? WEXITSTATUS(*m_status) : -1;
    }
    bool Signal(int signal) const { return m_pid > 0 && ::kill(m_pid, signal) == 0; }
    bool WaitOut(const std::string& text, std::chrono::milliseconds timeout = kProgramWait) const
    {
        return WaitUntil([&] { return Out().find(text) != std::string::npos; }, timeout);
    }

private:
    std::string m_out;
    std::string m_err;
    pid_t m_pid = -1;
    std::optional<int> m_status;
};

inline std::string ServerProgram() { return std::string(RAVELO_BINARY_DIR) + "/server/RaveloServer"; }
// Built beside the server: each starts the other.
inline std::string ConsoleProgram() { return std::string(RAVELO_BINARY_DIR) + "/server/RaveloConsole"; }

// How a server's start went: it listens on its ports, it found one taken, or it said nothing
// within the time.
enum class ServerStart { kListening, kPortTaken, kSilent };

inline ServerStart WaitServerStart(const ChildProgram& server)
{
    if (!server.WaitOut("Discovery port"))
        return ServerStart::kSilent;
    // The services start before the ports are told, so a taken one has been reported by now.
    const bool taken = server.Out().find(", not listening)") != std::string::npos ||
                       server.Err().find("is already in use by another program") != std::string::npos;
    return taken ? ServerStart::kPortTaken : ServerStart::kListening;
}

// Waits until RaveloServer, started on the environment as server, has said on which ports it
// listens. A server that found a port of the environment taken, by a program that is no test as
// no other test gets these ports, is started again on ports of another block (a few times): that
// is the machine's failure, not the test's. program: what was started, when not ServerProgram()
// (a copy of it, or a wrapper that runs it with the arguments).
inline ServerStart WaitServerListening(ServerEnvironment& environment, std::unique_ptr<ChildProgram>& server,
                                       const std::string& name, const std::vector<std::string>& arguments = {},
                                       const std::map<std::string, std::string>& extra = {},
                                       const std::string& program = ServerProgram())
{
    ServerStart start = WaitServerStart(*server);
    for (int retry = 0; start == ServerStart::kPortTaken && retry < 3; ++retry) {
        std::fprintf(stderr, "%s found a port taken, started again on other ports: %s\n", name.c_str(),
                     server->Err().c_str());
        server.reset();
        environment.MovePorts();
        server = std::make_unique<ChildProgram>(environment, program, name, arguments, extra);
        start = WaitServerStart(*server);
    }
    return start;
}

// Starts RaveloServer (or program, as WaitServerListening takes it) on the environment as server
// and waits until it listens, on ports of another block when one was taken.
inline ServerStart StartServerListening(ServerEnvironment& environment, std::unique_ptr<ChildProgram>& server,
                                        const std::string& name, const std::vector<std::string>& arguments = {},
                                        const std::map<std::string, std::string>& extra = {},
                                        const std::string& program = ServerProgram())
{
    server = std::make_unique<ChildProgram>(environment, program, name, arguments, extra);
    return WaitServerListening(environment, server, name, arguments, extra, program);
}

// Ends the program by its own shutdown path (SIGTERM), which must end it with code 0; empties the
// pointer. Nothing for an empty one.
inline void EndProgram(std::unique_ptr<ChildProgram>& program)
{
    if (!program)
        return;
    EXPECT_TRUE(program->Signal(SIGTERM));
    EXPECT_EQ(program->WaitExit(kProgramWait), 0) << program->Err();
    program.reset();
}

// What a server wrote on stderr without its notices, which a server without a desktop writes
// there: the "Ravelo: " lines (start, links of other computers) and the boxes of the close
// question and the zone change, whose texts run over several lines.
inline std::string ServerErrors(const std::string& err)
{
    std::string kept;
    std::string line;
    const char* blockEnd = nullptr;
    for (size_t at = 0; at < err.size(); at += line.size() + 1) {
        const size_t end = err.find('\n', at);
        line = err.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (blockEnd != nullptr) {
            if (line.find(blockEnd) != std::string::npos)
                blockEnd = nullptr;
            continue;
        }
        const bool question =
            line.rfind("Ravelo Server ", 0) == 0 && (line.find(": Close Ravelo server?") != std::string::npos ||
                                                     line.find(": There is/are ") != std::string::npos);
        if (question || line.rfind("Restart Ravelo: ", 0) == 0) {
            blockEnd = question ? "and all timing functionality" : "the Ravelo server.";
            if (line.find(blockEnd) != std::string::npos)
                blockEnd = nullptr;
            continue;
        }
        if (line.rfind("Ravelo: ", 0) == 0)
            continue;
        kept += line + (end == std::string::npos ? "" : "\n");
    }
    return kept;
}

}  // namespace ravelo::test
