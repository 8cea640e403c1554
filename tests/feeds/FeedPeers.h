#pragma once
// The real peers of the feed tests and benchmarks, without a test framework:
// the Python helpers of this folder and socat as script peers, and socat
// pseudo-terminal pairs that stand in for serial lines.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include "framework/kernel/TTBuffer.h"
#include "tests/support/ScriptPeer.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitUntil.h"

namespace ravelo::test {

using namespace std::chrono_literals;

// A checker's answer block up to "end".
inline std::vector<std::string> Answer(ScriptPeer& checker)
{
    std::vector<std::string> answer;
    for (std::string line = checker.WaitLine("", 30s); !line.empty() && line != "end"; line = checker.WaitLine("", 30s))
        answer.push_back(line);
    return answer;
}

// A multiloop or RIS checker's (ml_records.py) records of the type after "show".
inline std::vector<std::string> Shown(ScriptPeer& checker, const std::string& type)
{
    checker.Send("show " + type);
    return Answer(checker);
}

// A shown record's parts: update, reference, run, then the body's fields.
inline std::vector<std::string> SplitBar(const std::string& record)
{
    std::vector<std::string> parts;
    size_t from = 0;
    for (size_t bar; (bar = record.find('|', from)) != std::string::npos; from = bar + 1)
        parts.push_back(record.substr(from, bar - from));
    parts.push_back(record.substr(from));
    return parts;
}

// A helper program found on PATH ("python3", "socat") with its arguments, as a script peer.
inline std::unique_ptr<ScriptPeer> StartHelper(const std::vector<std::string>& argv)
{
    std::vector<std::string> args{"/usr/bin/env"};
    args.insert(args.end(), argv.begin(), argv.end());
    return std::make_unique<ScriptPeer>(args);
}

inline std::string HelperPath(const std::string& name)
{
    return std::string(RAVELO_SOURCE_DIR) + "/tests/feeds/" + name;
}

// Runs a helper to its end; its output, and its exit status in status.
inline std::string RunHelper(const std::vector<std::string>& argv, int& status)
{
    const auto child = StartHelper(argv);
    std::string output;
    for (const std::string& line : child->ReadToEnd(60s))
        if (!line.empty())
            output += line + "\n";
    status = child->ExitCode();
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
        m_socat = StartHelper({"socat", "-b65536", "pty,rawer,link=" + m_device, "pty,rawer,link=" + m_peer});
        if (!m_socat->Started() ||
            !WaitUntil([this] { return std::filesystem::exists(m_device) && std::filesystem::exists(m_peer); }))
            return;
        m_peerFd = ::open(m_peer.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    }
    ~PtyPair()
    {
        if (m_peerFd >= 0)
            ::close(m_peerFd);
        if (m_socat)
            m_socat->Terminate();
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
    std::unique_ptr<ScriptPeer> m_socat;
    int m_peerFd = -1;
};

}  // namespace ravelo::test
