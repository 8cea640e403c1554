#pragma once
// A helper program (normally a Python script on loopback) in a child process, driven through its
// standard input and read through its standard output, one line at a time. The child ends when its
// standard input closes; it is killed when it does not end in time.

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/ChildProcess.h"
#include "tests/support/SpawnProgram.h"
#include "tests/support/WaitUntil.h"

namespace ravelo::test {

class ScriptPeer {
public:
    // How long ReadLine and Ask wait by default: a helper's answer may wait on its interpreter's
    // start and on its own peers.
    static constexpr std::chrono::milliseconds kAnswerTimeout{20000};

    // args: the program and its arguments; env: the child's environment (this process's when
    // none is given).
    explicit ScriptPeer(const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {})
    {
        int in[2];
        int out[2];
        if (::pipe2(in, O_CLOEXEC) != 0)
            return;
        if (::pipe2(out, O_CLOEXEC) != 0) {
            ::close(in[0]);
            ::close(in[1]);
            return;
        }
        m_pid = SpawnProgram(args, env.empty() ? CurrentEnvironment() : env, [&](posix_spawn_file_actions_t& actions) {
            posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
            posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        });
        ::close(in[0]);
        ::close(out[1]);
        m_stdin = in[1];
        m_stdout = out[0];
    }
    ~ScriptPeer()
    {
        Stop();
        if (m_stdout >= 0)
            ::close(m_stdout);
    }
    ScriptPeer(const ScriptPeer&) = delete;
    ScriptPeer& operator=(const ScriptPeer&) = delete;

    bool Started() const { return m_pid > 0; }

    // One line to the child's standard input.
    bool Send(const std::string& line)
    {
        const std::string text = line + "\n";
        return m_stdin >= 0 && ::write(m_stdin, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    }

    // The first line that starts with prefix, within the time; empty when none came. Lines before
    // it are passed over (and kept in Seen).
    std::string WaitLine(const std::string& prefix, std::chrono::milliseconds timeout)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            for (size_t nl; (nl = m_partial.find('\n')) != std::string::npos;) {
                const std::string line = m_partial.substr(0, nl);
                m_partial.erase(0, nl + 1);
                m_seen.push_back(line);
                if (line.rfind(prefix, 0) == 0)
                    return line;
            }
            if (!ReadMore(deadline))
                return {};
        }
    }

    // The next line, within the time; empty when none came (or the output ended).
    std::string ReadLine(std::chrono::milliseconds timeout = kAnswerTimeout) { return WaitLine("", timeout); }

    // Sends a command line and returns the answer line.
    std::string Ask(const std::string& line, std::chrono::milliseconds timeout = kAnswerTimeout)
    {
        return Send(line) ? ReadLine(timeout) : std::string();
    }

    // Reads until the child's output ends or the time is up, then stops the child; every line read
    // (Seen), a last unfinished one included.
    const std::vector<std::string>& ReadToEnd(std::chrono::milliseconds timeout)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (ReadMore(deadline)) {
        }
        for (size_t nl; (nl = m_partial.find('\n')) != std::string::npos;) {
            m_seen.push_back(m_partial.substr(0, nl));
            m_partial.erase(0, nl + 1);
        }
        if (!m_partial.empty())
            m_seen.push_back(m_partial);
        m_partial.clear();
        Stop();
        return m_seen;
    }

    // Reads until the lines read since the index from (of Seen) hold count lines that start with
    // prefix; false when they do not within the time.
    bool WaitCount(const std::string& prefix, size_t count, size_t from, std::chrono::milliseconds timeout)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            size_t found = 0;
            for (size_t i = from; i < m_seen.size(); ++i)
                found += m_seen[i].rfind(prefix, 0) == 0 ? 1 : 0;
            if (found >= count)
                return true;
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || WaitLine("", left).empty())
                return false;
        }
    }

    // Every line read so far, in order.
    const std::vector<std::string>& Seen() const { return m_seen; }
    // The last lines read, one a line, for a failure's message: what came instead.
    std::string Tail(size_t lines = 8) const
    {
        std::string text;
        for (size_t i = m_seen.size() > lines ? m_seen.size() - lines : 0; i < m_seen.size(); ++i)
            text += m_seen[i] + "\n";
        return text.empty() ? std::string("(nothing)\n") : text;
    }

    // Closes the child's standard input and waits for its end (killed when it does not end).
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
        m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        m_pid = -1;
    }

    // Ends a child that does not read its standard input (socat), and waits for its end.
    void Terminate()
    {
        if (m_pid > 0)
            ::kill(m_pid, SIGTERM);
        Stop();
    }

    // The child's exit code once it was stopped; -1 while it runs or when it ended by a signal.
    int ExitCode() const { return m_exitCode; }

private:
    // Appends what the child writes next to m_partial; false on time-out or at the end of its
    // output.
    bool ReadMore(std::chrono::steady_clock::time_point deadline)
    {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{m_stdout, POLLIN, 0};
        if (m_stdout < 0 || left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) != 1)
            return false;
        char buffer[4096];
        const ssize_t n = ::read(m_stdout, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        m_partial.append(buffer, static_cast<size_t>(n));
        return true;
    }

    pid_t m_pid = -1;
    int m_exitCode = -1;
    int m_stdin = -1;
    int m_stdout = -1;
    std::string m_partial;
    std::vector<std::string> m_seen;
};

}  // namespace ravelo::test
