#pragma once
// The real peers of the feed tests and benchmarks, without a test framework:
// condition waits, a private temporary folder, child processes (the Python
// helpers of this folder, socat) and socat pseudo-terminal pairs that stand
// in for serial lines.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "framework/kernel/TTBuffer.h"

extern char** environ;

namespace ravelo::test {

using namespace std::chrono_literals;

inline bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 10s)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// A folder under TMPDIR (or /tmp) that lives as long as the object.
class TempFolder {
public:
    TempFolder()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/ravelo-feeds-XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr)
            m_path = pattern;
    }
    ~TempFolder()
    {
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// A child process with pipes to its standard input and output.
class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& argv)
    {
        int in[2];
        int out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        if (::posix_spawnp(&m_pid, args[0], &actions, nullptr, args.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        m_in = in[1];
        m_out = out[0];
    }
    ~ChildProcess()
    {
        if (m_in >= 0)
            ::close(m_in);
        if (m_pid > 0) {
            // Closing its input ends a helper; a stuck one is ended.
            if (!WaitUntil([this] { return Reap(); }, 5s)) {
                ::kill(m_pid, SIGKILL);
                ::waitpid(m_pid, nullptr, 0);
            }
        }
        if (m_out >= 0)
            ::close(m_out);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return m_pid > 0; }
    void Send(const std::string& line)
    {
        const std::string text = line + "\n";
        [[maybe_unused]] ssize_t n = ::write(m_in, text.data(), text.size());
    }
    // The next output line; "" on time-out or end.
    std::string ReadLine(std::chrono::milliseconds timeout = 20s)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            if (const size_t end = m_buffer.find('\n'); end != std::string::npos) {
                std::string line = m_buffer.substr(0, end);
                m_buffer.erase(0, end + 1);
                return line;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return {};
            pollfd p{m_out, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0)
                return {};
            char chunk[4096];
            const ssize_t got = ::read(m_out, chunk, sizeof chunk);
            if (got <= 0)
                return {};
            m_buffer.append(chunk, static_cast<size_t>(got));
        }
    }
    // Sends a command and returns the answer line.
    std::string Ask(const std::string& line, std::chrono::milliseconds timeout = 20s)
    {
        Send(line);
        return ReadLine(timeout);
    }
    // Exit status after the helper ended (-1 while it runs).
    bool Reap()
    {
        int status = 0;
        const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid) {
            m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
            m_pid = -1;
            return true;
        }
        return m_pid <= 0;
    }
    int Status() const { return m_status; }
    pid_t Pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
    int m_in = -1;
    int m_out = -1;
    int m_status = -1;
    std::string m_buffer;
};

inline std::string HelperPath(const std::string& name)
{
    return std::string(RAVELO_SOURCE_DIR) + "/tests/feeds/" + name;
}

// Runs a helper to its end; its output, and its exit status in status.
inline std::string RunHelper(const std::vector<std::string>& argv, int& status)
{
    ChildProcess child(argv);
    std::string output;
    for (std::string line = child.ReadLine(); !line.empty() || !child.Reap(); line = child.ReadLine(1s)) {
        if (!line.empty())
            output += line + "\n";
    }
    status = child.Status();
    return output;
}

// "key=value" lines as a map.
inline std::map<std::string, std::string> KeyValues(const std::string& text)
{
    std::map<std::string, std::string> values;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (const size_t eq = line.find('='); eq != std::string::npos)
            values[line.substr(0, eq)] = line.substr(eq + 1);
    return values;
}

inline void WriteFile(const std::string& path, const CTTBuffer& buffer)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetLength());
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Open descriptors of this process.
inline size_t OpenDescriptorCount()
{
    size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

// Two pseudo-terminals joined by socat: what is written to Device() can be
// read from Peer(). The peer end is opened raw for reading.
class PtyPair {
public:
    explicit PtyPair(const TempFolder& folder, const std::string& name)
        : m_device(folder.File(name)), m_peer(folder.File(name + "-peer"))
    {
        m_socat = std::make_unique<ChildProcess>(
            std::vector<std::string>{"socat", "-b65536", "pty,rawer,link=" + m_device, "pty,rawer,link=" + m_peer});
        if (!m_socat->Started() ||
            !WaitUntil([this] { return std::filesystem::exists(m_device) && std::filesystem::exists(m_peer); }))
            return;
        m_peerFd = ::open(m_peer.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    }
    ~PtyPair()
    {
        if (m_peerFd >= 0)
            ::close(m_peerFd);
        if (m_socat && m_socat->Pid() > 0)
            ::kill(m_socat->Pid(), SIGTERM);
    }
    bool Ready() const { return m_peerFd >= 0; }
    const std::string& Device() const { return m_device; }

    // Reads until size bytes came or nothing more came for quiet.
    std::string Read(size_t size, std::chrono::milliseconds quiet = 3s)
    {
        std::string data;
        char chunk[65536];
        while (data.size() < size) {
            pollfd p{m_peerFd, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(quiet.count())) <= 0)
                break;
            const ssize_t got = ::read(m_peerFd, chunk, std::min(sizeof chunk, size - data.size()));
            if (got <= 0)
                break;
            data.append(chunk, static_cast<size_t>(got));
        }
        return data;
    }
    // Whatever comes within the time.
    std::string ReadMore(std::chrono::milliseconds wait) { return Read(1 << 20, wait); }

private:
    std::string m_device;
    std::string m_peer;
    std::unique_ptr<ChildProcess> m_socat;
    int m_peerFd = -1;
};

}  // namespace ravelo::test
