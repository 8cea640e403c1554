#pragma once
// Hostile peers of a server on loopback (tests/support/hostile_clients.py) in a child process, and
// what the kernel reports of a process's memory and threads. The peers print one line when their
// connections are in place ("READY ...") or when they measured something ("RESULT ..."), and keep
// everything open until the object goes (their standard input closes).

#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include "tests/support/ChildProcess.h"
#include "tests/support/SpawnProgram.h"

namespace ravelo::test {

class HostileClients {
public:
    // python3 hostile_clients.py mode args...
    HostileClients(const std::string& mode, const std::vector<std::string>& arguments)
    {
        std::vector<std::string> args = {"/usr/bin/env", "python3",
                                         std::string(RAVELO_SOURCE_DIR) + "/tests/support/hostile_clients.py", mode};
        args.insert(args.end(), arguments.begin(), arguments.end());
        int in[2];
        int out[2];
        if (::pipe2(in, O_CLOEXEC) != 0)
            return;
        if (::pipe2(out, O_CLOEXEC) != 0) {
            ::close(in[0]);
            ::close(in[1]);
            return;
        }
        m_pid = SpawnProgram(args, CurrentEnvironment(), [&](posix_spawn_file_actions_t& actions) {
            posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
            posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        });
        ::close(in[0]);
        ::close(out[1]);
        m_stdin = in[1];
        m_stdout = out[0];
    }
    ~HostileClients()
    {
        Stop();
        if (m_stdout >= 0)
            ::close(m_stdout);
    }
    HostileClients(const HostileClients&) = delete;
    HostileClients& operator=(const HostileClients&) = delete;

    // The first line that starts with prefix, within the time; empty when none came.
    std::string WaitLine(const std::string& prefix, std::chrono::milliseconds timeout)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            for (size_t nl; (nl = m_partial.find('\n')) != std::string::npos;) {
                const std::string line = m_partial.substr(0, nl);
                m_partial.erase(0, nl + 1);
                if (line.rfind(prefix, 0) == 0)
                    return line;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd p{m_stdout, POLLIN, 0};
            if (m_stdout < 0 || left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) != 1)
                return {};
            char buffer[1024];
            const ssize_t n = ::read(m_stdout, buffer, sizeof buffer);
            if (n <= 0)
                return {};
            m_partial.append(buffer, static_cast<size_t>(n));
        }
    }

    // Closes every connection (stdin closed; killed when it does not end).
    void Stop()
    {
        if (m_stdin >= 0) {
            ::close(m_stdin);
            m_stdin = -1;
        }
        if (m_pid <= 0)
            return;
        int status = 0;
        if (!WaitForChild(m_pid, status, std::chrono::seconds(10))) {
            ::kill(m_pid, SIGKILL);
            WaitForChild(m_pid, status, std::chrono::seconds(10));
        }
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    int m_stdin = -1;
    int m_stdout = -1;
    std::string m_partial;
};

// A field of /proc/<pid>/status in its own unit (kB for the memory fields); -1 when missing.
inline int64_t ProcessStatus(pid_t pid, const std::string& field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0)
            return std::stoll(line.substr(field.size() + 1));
    }
    return -1;
}

// Resident memory now and at its highest, in MiB.
inline int64_t ResidentMiB(pid_t pid) { return ProcessStatus(pid, "VmRSS") / 1024; }
inline int64_t PeakResidentMiB(pid_t pid) { return ProcessStatus(pid, "VmHWM") / 1024; }

}  // namespace ravelo::test
