#pragma once
// A forked child of the test process that runs a function, for what a process holds until it
// ends (locks, named objects, the debug channel chosen once per process).

#include <chrono>
#include <functional>

#include "tests/support/WaitUntil.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ravelo::test {

// Runs body, reports its byte on a pipe and then waits to be killed.
class ChildProcess {
public:
    // body returns the byte the child reports ('+' for success); the child then stays alive until
    // killed, or leaves at once when stay is false.
    explicit ChildProcess(const std::function<char()>& body, bool stay = true)
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(fds[0]);
            const char result = body();
            [[maybe_unused]] ssize_t written = ::write(fds[1], &result, 1);
            if (stay)
                for (;;)
                    ::pause();
            ::_exit(0);
        }
        ::close(fds[1]);
        m_pipe = fds[0];
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess()
    {
        Kill();
        if (m_pipe >= 0)
            ::close(m_pipe);
    }

    // The child's byte, or 0 when none came within five seconds.
    char WaitReport()
    {
        pollfd p{m_pipe, POLLIN, 0};
        char byte = 0;
        if (m_pipe >= 0 && ::poll(&p, 1, 5000) == 1 && ::read(m_pipe, &byte, 1) == 1)
            return byte;
        return 0;
    }
    void Kill()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
    }
    void Wait()
    {
        if (m_pid > 0) {
            ::waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
    }
    bool Started() const { return m_pid > 0 && m_pipe >= 0; }

private:
    pid_t m_pid = -1;
    int m_pipe = -1;
};

// Runs body in a child process that ends when body returns; the child's exit code, -1 when it
// ended by a signal.
inline int RunInChild(const std::function<void()>& body)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        body();
        ::_exit(0);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Waits for the child to end and puts its wait status in status; false when it did not end in
// time, and then it is killed.
inline bool WaitForChild(pid_t pid, int& status, std::chrono::milliseconds timeout)
{
    pid_t done = 0;
    WaitUntil([&] { return (done = ::waitpid(pid, &status, WNOHANG)) != 0; }, timeout);
    if (done == pid)
        return true;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return false;
}

}  // namespace ravelo::test
