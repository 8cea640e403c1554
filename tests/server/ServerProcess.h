/*
 * An environment object makes the folder tree and picks the ports, and a child program object
 * merges the environment's overrides into the variables it inherits, then spawns the program with
 * its output sent to files under the same root. Tests follow a child by polling: they reread its
 * files, try its port or ask for its exit status without blocking. The environment must be
 * declared before the programs that use it, so that they are killed and reaped before its folders
 * are removed.
 */
#pragma once
// Runs RaveloServer (or another program) as a child process in a private temporary environment:
// its own data, runtime and documents folders, object prefix, free loopback ports and a discovery
// broadcast that stays on this machine.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/kernel/TestPorts.h"

extern char** environ;

namespace ravelo::test {

using namespace std::chrono_literals;

// A file that is missing or can't be opened reads as an empty string, so pollers can call this
// before the child has written anything.
inline std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A port that nothing on the loopback uses right now.
inline uint16_t FreePort(int type)
{
    // Port 0 in the zeroed address lets the system choose, and getsockname then tells which port
    // it chose. The socket is closed again so that the program under test can bind the port. A
    // failure at any step returns 0.
    const int fd = ::socket(AF_INET, type, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    uint16_t port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    if (fd >= 0)
        ::close(fd);
    return port;
}

inline bool CanConnect(uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    const bool connected = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0)
        ::close(fd);
    return connected;
}

// The condition is tested before the clock, so it runs at least once even with a zero timeout.
inline bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// The folders and overrides of one test; every program started from it shares them.
class ServerEnvironment {
public:
    ServerEnvironment()
    {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/ravelo-server-test-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        root = made ? made : "/tmp/ravelo-server-test-failed";
        for (const char* sub : {"data", "run", "home", "documents", "outside"})
            std::filesystem::create_directories(root + "/" + sub);
        const uint16_t kernelPort = FreeTcpPorts(1);
        uint16_t timePort = FreeTcpPorts(1);
        // The two picks are separate calls and may give the same port, which the two listeners
        // could not share. The discovery port needs no such check, because UDP ports are counted
        // apart from TCP ports.
        while (timePort == kernelPort)
            timePort = FreeTcpPorts(1);
        const uint16_t discoveryPort = FreePort(SOCK_DGRAM);
        // The server listens on base + 4 x 22; the time service on base + 22.
        this->kernelPort = kernelPort;
        this->timePort = timePort;
        this->discoveryPort = discoveryPort;
        // The bases are worked back from the free ports: for a kernel port of 40000 the base is
        // 39912, and 39912 + 88 is 40000 again.
        overrides = {
            {"RAVELO_DATA_DIR", root + "/data"},
            {"RAVELO_RUNTIME_DIR", root + "/run"},
            {"RAVELO_OBJECT_PREFIX", "srv" + std::to_string(::getpid()) + "-"},
            {"RAVELO_KERNEL_PORT_BASE", std::to_string(kernelPort - 88)},
            {"RAVELO_TIME_PORT_BASE", std::to_string(timePort - 22)},
            {"RAVELO_DISCOVERY_BROADCAST", "127.255.255.255"},
            {"RAVELO_DISCOVERY_PORT", std::to_string(discoveryPort)},
            {"RAVELO_IPV4", "127.0.0.1/8"},
            {"RAVELO_DEBUG_LOG", root + "/debug.log"},
            {"HOME", root + "/home"},
            {"XDG_DOCUMENTS_DIR", root + "/documents"},
            {"XDG_DATA_HOME", root + "/home/.local/share"},
            {"LANG", "C"},
        };
    }
    ~ServerEnvironment()
    {
        // The folder of a failed test stays, with the output files in it. The error code overload
        // keeps a failed removal from throwing out of the destructor.
        if (!::testing::Test::HasFailure()) {
            std::error_code ignored;
            std::filesystem::remove_all(root, ignored);
        } else {
            std::fprintf(stderr, "kept for inspection: %s\n", root.c_str());
        }
    }

    std::string DataFolder() const { return root + "/data/"; }

    std::string root;
    uint16_t kernelPort = 0;
    uint16_t timePort = 0;
    uint16_t discoveryPort = 0;
    // Read when a child is constructed, so a change reaches only programs started after it.
    std::map<std::string, std::string> overrides;
};

// One child process with its standard output and error in files.
class ChildProgram {
public:
    ChildProgram(const ServerEnvironment& environment, const std::string& program, const std::string& name,
                 const std::vector<std::string>& arguments = {},
                 const std::map<std::string, std::string>& extra = {})
        : m_out(environment.root + "/" + name + ".out"), m_err(environment.root + "/" + name + ".err")
    {
        // Later sources win: inherited variables, then the environment's overrides, then extra. A
        // second server can thus have its own RAVELO_DEBUG_LOG while sharing all other overrides.
        std::map<std::string, std::string> variables;
        for (char** e = environ; *e != nullptr; ++e) {
            const char* equals = std::strchr(*e, '=');
            // Splits at the first equals sign, so A=b=c becomes the name A with the value b=c.
            if (equals != nullptr)
                variables[std::string(static_cast<const char*>(*e), equals)] = equals + 1;
        }
        // Removed before the overrides are applied, so the caller's shell can't set these two but
        // a test still can.
        variables.erase("RAVELO_DEBUG");
        variables.erase("RAVELO_COMPUTER_ID");
        for (const auto& [key, value] : environment.overrides)
            variables[key] = value;
        for (const auto& [key, value] : extra)
            variables[key] = value;
        std::vector<std::string> envText;
        for (const auto& [key, value] : variables)
            envText.push_back(key + "=" + value);
        // Pointers are taken only once envText is complete, since a growing vector moves its
        // strings and would leave earlier pointers dangling. The same holds for argText below.
        std::vector<char*> envp;
        for (std::string& e : envText)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<std::string> argText = {program};
        argText.insert(argText.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& a : argText)
            argv.push_back(a.data());
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        // Truncation means that a second child with the same name in one environment replaces the
        // first one's output.
        posix_spawn_file_actions_addopen(&actions, 1, m_out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, m_err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (::posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~ChildProgram()
    {
        // A child that was already reaped is skipped, because its process id may by now belong to
        // another process. Otherwise the wait after the kill leaves no zombie behind.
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
        // Returns 0 while the child still runs. An ended child can be reaped only once, so its
        // status is kept for later calls.
        const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid)
            m_status = status;
        return !m_status;
    }
    // The exit code, or -1 when it did not end within the time or ended by a signal.
    int WaitExit(std::chrono::milliseconds timeout)
    {
        // The result is not needed, because Running stores the status as soon as the child has
        // ended.
        WaitUntil([&] { return !Running(); }, timeout);
        if (!m_status)
            return -1;
        return WIFEXITED(*m_status) ? WEXITSTATUS(*m_status) : -1;
    }
    bool Signal(int signal) const { return m_pid > 0 && ::kill(m_pid, signal) == 0; }
    bool WaitOut(const std::string& text, std::chrono::milliseconds timeout = 10s) const
    {
        // Looks only at the file, so a child that ends without printing the text costs the full
        // timeout.
        return WaitUntil([&] { return Out().find(text) != std::string::npos; }, timeout);
    }

private:
    std::string m_out;
    std::string m_err;
    pid_t m_pid = -1;
    // Empty until the child has been reaped; holds the raw wait status, not the exit code.
    std::optional<int> m_status;
};

inline std::string ServerProgram() { return std::string(RAVELO_BINARY_DIR) + "/server/RaveloServer"; }

}  // namespace ravelo::test
