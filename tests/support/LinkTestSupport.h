#pragma once
// Support for the kernel link tests: another program in its own process
// (LinkPeer), raw TCP peers that speak the hello and frames byte by byte,
// a relay that records every byte two kernels exchange, and a probe module
// that writes what it sees into the journal.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "framework/kernel/SocketPair.h"
#include "framework/kernel/ZTLMessageQueue.h"
#include "platform/Overrides.h"
#include "platform/SharedTimeBase.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Files.h"
#include "tests/support/KernelTestHost.h"
#include "tests/support/LinkMessages.h"
#include "tests/support/LogMessages.h"
#include "tests/support/RawLink.h"
#include "tests/support/SpawnProgram.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPorts.h"
#include "tests/support/WaitUntil.h"

namespace ravelo::test {

constexpr int64_t kOtherComputer = 0x0000AA0000BB00CCll;  // the PC of LinkPeer

// The program type's kernel port under a port base.
inline uint16_t KernelPort(uint32_t base, uint32_t programType)
{
    return static_cast<uint16_t>(base + 88 + programType);
}

// --- Another program ------------------------------------------------------------

struct PeerOptions {
    uint32_t programType = 0;
    int64_t computerId = kOtherComputer;
    std::string modules = "4";
    uint32_t tickMs = 1000;
    uint32_t handshakeMs = 5000;
    uint32_t protocol = 0;
    std::string password;
    uint16_t connectPort = 0;
    // The time service's port base; 0: a free port of its own.
    uint32_t timePortBase = 0;
    // The program's clock runs this far ahead of UTC (zone bias 0); 0: no
    // clock of its own.
    int64_t clockShift = 0;
    // Another program that takes the same arguments; empty: LinkPeer.
    std::string program;
    // Further arguments of that program.
    std::vector<std::string> arguments;
    // Further environment of that program (over the settings below).
    std::map<std::string, std::string> environment;
};

// LinkPeer in its own process, its own data folder, its own computer id and
// ports. Stopped (stdin closed, then killed) when the object goes. A peer that
// found one of its ports taken, by a program that is no test as no other test
// gets these ports, is started again on ports of another block by WaitReady:
// that is the machine's failure, not the test's; PortBase() is then the new base.
class PeerProcess {
public:
    PeerProcess(const PeerOptions& options, uint32_t portBase) : m_options(options), m_portBase(portBase) { Spawn(); }
    ~PeerProcess()
    {
        Stop();
        if (m_stdout >= 0)
            ::close(m_stdout);
    }
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    // The next line that starts with prefix, within the time; empty if none.
    std::string WaitLine(const std::string& prefix, std::chrono::milliseconds timeout = 10s)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            for (size_t i = m_seen; i < m_lines.size(); ++i)
                if (m_lines[i].rfind(prefix, 0) == 0)
                    return m_lines[i];
            m_seen = m_lines.size();
            if (!ReadSome(deadline))
                return {};
        }
    }
    // The lines after those already taken, up to and including the first that
    // starts with prefix; they count as taken. Empty (nothing taken) when no
    // such line comes within the time.
    std::vector<std::string> TakeThrough(const std::string& prefix, std::chrono::milliseconds timeout = 10s)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (size_t i = m_taken;;) {
            for (; i < m_lines.size(); ++i) {
                if (m_lines[i].rfind(prefix, 0) == 0) {
                    std::vector<std::string> taken(m_lines.begin() + static_cast<std::ptrdiff_t>(m_taken),
                                                   m_lines.begin() + static_cast<std::ptrdiff_t>(i) + 1);
                    m_taken = i + 1;
                    return taken;
                }
            }
            if (!ReadSome(deadline))
                return {};
        }
    }
    // Every line read from the program so far.
    const std::vector<std::string>& Lines() const { return m_lines; }
    // Writes one line to the program's stdin.
    bool Send(const std::string& line)
    {
        const std::string text = line + "\n";
        return m_stdin >= 0 && ::write(m_stdin, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    }
    // Waits for READY; the peer's kernel id (its pid). A peer that found a port taken
    // is started again on another block (a few times).
    uint32_t WaitReady()
    {
        std::string line = WaitReadyLine();
        for (int retry = 0; line.empty() && PortTaken() && retry < 3; ++retry) {
            std::fprintf(stderr, "a peer found a port taken, started again on other ports: %s\n",
                         DebugOutput().c_str());
            // Its kernel has shut down; it waits for modules that never start.
            Signal(SIGKILL);
            Stop();
            if (m_stdout >= 0)
                ::close(m_stdout);
            m_stdout = -1;
            m_partial.clear();
            m_lines.clear();
            m_seen = 0;
            m_taken = 0;
            std::filesystem::remove(m_folder.File("debug.log"));
            SkipTestPortBlock();
            m_portBase = FreeKernelPortBase();
            Spawn();
            line = WaitReadyLine();
        }
        if (line.empty())
            return 0;
        m_kernelId = static_cast<uint32_t>(std::stoul(line.substr(6)));
        return m_kernelId;
    }
    // Ends the program the normal way; its exit status (-1 when killed).
    int Stop()
    {
        if (m_pid <= 0)
            return m_status;
        if (m_stdin >= 0) {
            ::close(m_stdin);
            m_stdin = -1;
        }
        ::kill(m_pid, SIGCONT);
        int status = 0;
        const bool ended = WaitForChild(m_pid, status, 10s);
        m_pid = -1;
        m_status = ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return m_status;
    }
    void Signal(int signal)
    {
        if (m_pid > 0)
            ::kill(m_pid, signal);
    }
    bool Started() const { return m_pid > 0; }
    uint32_t KernelId() const { return m_kernelId; }
    // The kernel port base the program runs on.
    uint32_t PortBase() const { return m_portBase; }
    // What the program wrote to its debug output so far.
    std::string DebugOutput() const { return ReadWholeFile(m_folder.File("debug.log")); }

private:
    void Spawn()
    {
        std::vector<std::string> args = {m_options.program.empty() ? std::string(LINK_PEER_PATH) : m_options.program,
                                         "--type",
                                         std::to_string(m_options.programType),
                                         "--modules",
                                         m_options.modules,
                                         "--tick",
                                         std::to_string(m_options.tickMs),
                                         "--handshake",
                                         std::to_string(m_options.handshakeMs)};
        if (m_options.protocol != 0)
            args.insert(args.end(), {"--protocol", Hex(m_options.protocol)});
        if (!m_options.password.empty())
            args.insert(args.end(), {"--password", m_options.password});
        if (m_options.connectPort != 0)
            args.insert(args.end(), {"--connect", std::to_string(m_options.connectPort)});
        if (m_options.clockShift != 0)
            args.insert(args.end(), {"--clock-shift", std::to_string(m_options.clockShift)});
        args.insert(args.end(), m_options.arguments.begin(), m_options.arguments.end());
        const uint32_t timePortBase = m_options.timePortBase != 0 ? m_options.timePortBase : FreeTimePortBase();
        const std::string folder = m_folder.Path();
        std::map<std::string, std::string> env = {
            {"RAVELO_DATA_DIR", folder + "/data"},
            {"RAVELO_RUNTIME_DIR", folder + "/run"},
            {"HOME", folder},
            {"RAVELO_OBJECT_PREFIX", "peer" + std::to_string(::getpid()) + "-"},
            {"RAVELO_COMPUTER_ID", Hex(static_cast<uint64_t>(m_options.computerId))},
            {"RAVELO_IPV4", "127.0.0.1/8"},
            {"RAVELO_KERNEL_PORT_BASE", std::to_string(m_portBase)},
            {"RAVELO_TIME_PORT_BASE", std::to_string(timePortBase)},
            {"RAVELO_DISCOVERY_BROADCAST", "127.255.255.255"},
            {"RAVELO_DISCOVERY_PORT", std::to_string(FreePort(SOCK_DGRAM))},
            {"LANG", "C"},
            {"RAVELO_DEBUG_LOG", folder + "/debug.log"},
        };
        // The sanitizers' settings, the leak check's suppressions among them, hold for the peer too.
        for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
            if (const char* value = std::getenv(name))
                env[name] = value;
        for (const auto& [name, value] : m_options.environment)
            env[name] = value;
        int in[2];
        int out[2];
        if (::pipe2(in, O_CLOEXEC) != 0)
            return;
        if (::pipe2(out, O_CLOEXEC) != 0) {
            ::close(in[0]);
            ::close(in[1]);
            return;
        }
        m_pid = SpawnProgram(args, env, [&](posix_spawn_file_actions_t& actions) {
            posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
            posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        });
        ::close(in[0]);
        ::close(out[1]);
        m_stdin = in[1];
        m_stdout = out[0];
    }

    // The READY line, or empty when none came within the time or a port was taken.
    std::string WaitReadyLine()
    {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        std::string line;
        while (line.empty() && !PortTaken() && std::chrono::steady_clock::now() < deadline)
            line = WaitLine("READY ", 50ms);
        return line;
    }

    // The program could not bind one of its ports: a kernel service did not start.
    bool PortTaken() const
    {
        const std::string out = DebugOutput();
        for (const char* failed :
             {"Could not start the Socket Listener on port", "Could not start the Time Server on port",
              "Could not start the UDP Server: bind failed"})
            if (out.find(failed) != std::string::npos)
                return true;
        return false;
    }

    // Reads what the program wrote into lines; false at the deadline or the end.
    bool ReadSome(std::chrono::steady_clock::time_point deadline)
    {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || m_stdout < 0)
            return false;
        pollfd p{m_stdout, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) != 1)
            return false;
        char buffer[4096];
        const ssize_t n = ::read(m_stdout, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        m_partial.append(buffer, static_cast<size_t>(n));
        for (size_t nl; (nl = m_partial.find('\n')) != std::string::npos;) {
            m_lines.push_back(m_partial.substr(0, nl));
            m_partial.erase(0, nl + 1);
        }
        return true;
    }

    TempFolder m_folder{"peer"};
    PeerOptions m_options;
    uint32_t m_portBase;
    pid_t m_pid = -1;
    int m_stdin = -1;
    int m_stdout = -1;
    int m_status = -1;
    uint32_t m_kernelId = 0;
    std::string m_partial;
    std::vector<std::string> m_lines;
    size_t m_seen = 0;
    size_t m_taken = 0;
};

// A console program (main module 56, short link times) of another computer that links to a
// server's kernel port.
inline std::unique_ptr<PeerProcess> StartConsolePeer(const std::string& program, uint16_t serverPort,
                                                     int64_t computerId = kOtherComputer,
                                                     const std::vector<std::string>& arguments = {},
                                                     const std::map<std::string, std::string>& environment = {})
{
    PeerOptions options;
    options.arguments = arguments;
    options.environment = environment;
    options.program = program;
    options.programType = CPackage::kProgramConsole;
    options.computerId = computerId;
    options.modules = "56";
    options.tickMs = 20;
    options.handshakeMs = 2000;
    options.connectPort = serverPort;
    return std::make_unique<PeerProcess>(options, FreeKernelPortBase());
}

// --- A queue that keeps what reaches it ----------------------------------------------

// Stands in for the kernel as the target of a link or a listener.
class RecordingQueue : public CZTLMessageQueue {
public:
    // The next message of that type not taken before, within the time; the
    // queue keeps it.
    CMessage* WaitFor(uint16_t type, std::chrono::milliseconds timeout = 5s)
    {
        CMessage* found = nullptr;
        WaitUntil(
            [&] {
                Take();
                for (auto& m : m_seen)
                    if (m->GetType() == type && m_taken.insert(m.get()).second) {
                        m->Rewind();
                        found = m.get();
                        return true;
                    }
                return false;
            },
            timeout);
        return found;
    }
    // The messages so far whose type lies in [first, last], in the order they
    // came; the queue keeps them.
    std::vector<CMessage*> Messages(uint16_t first, uint16_t last)
    {
        Take();
        std::vector<CMessage*> found;
        for (auto& m : m_seen)
            if (m->GetType() >= first && m->GetType() <= last)
                found.push_back(m.get());
        return found;
    }
    // Messages of that type so far.
    int Count(uint16_t type)
    {
        Take();
        return static_cast<int>(
            std::count_if(m_seen.begin(), m_seen.end(), [&](const auto& m) { return m->GetType() == type; }));
    }
    // The log items so far, as "key|text".
    std::vector<std::string> LogLines()
    {
        Take();
        std::vector<std::string> lines;
        for (auto& m : m_seen) {
            if (m->GetType() != ADD_LOG)
                continue;
            const CLogItem item = ReadAddLog(*m);
            lines.push_back(item.GetLabel() + "|" + item.GetMessage());
        }
        return lines;
    }
    // The first log line with that key, or empty.
    std::string LogLine(const std::string& key, std::chrono::milliseconds timeout = 5s)
    {
        std::string found;
        WaitUntil(
            [&] {
                for (const std::string& line : LogLines())
                    if (line.rfind(key + "|", 0) == 0) {
                        found = line.substr(key.size() + 1);
                        return true;
                    }
                return false;
            },
            timeout);
        return found;
    }

private:
    void Take()
    {
        while (CMessage* m = Pop(false))
            m_seen.emplace_back(m);
    }

    std::vector<std::unique_ptr<CMessage>> m_seen;
    std::set<CMessage*> m_taken;
};

// --- Relay that records ------------------------------------------------------------

// Listens on a port of its own and joins the first connection to target,
// keeping every byte that passes in either direction. It can cut the link
// after the client's k-th frame to a module (kernel frames such as keep-alives
// are not counted): that frame still reaches the target whole, nothing after it.
class RecordingRelay {
public:
    explicit RecordingRelay(uint16_t target) : m_target(target)
    {
        m_listener = ListenOnLoopback(m_port, 4);
        ::pipe2(m_stop, O_CLOEXEC);
        m_thread = std::thread([this] { Run(); });
    }
    ~RecordingRelay()
    {
        [[maybe_unused]] ssize_t n = ::write(m_stop[1], "x", 1);
        m_thread.join();
        ::close(m_listener);
        ::close(m_stop[0]);
        ::close(m_stop[1]);
    }
    uint16_t Port() const { return m_port; }
    // Counts the client's frames to modules from now on and cuts the link after the frames-th;
    // 0 only counts.
    void CutAfter(int frames)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_counted = 0;
        m_cutAfter = frames;
    }
    // The client's frames to modules since the last CutAfter (or since it linked).
    int CountedFrames() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_counted;
    }
    bool WasCut() const { return m_cut; }
    // Once the joined link has ended, by a cut or by either side.
    bool Ended() const { return m_ended; }
    std::string Recorded() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_toTarget + m_fromTarget;
    }
    // The types of the frames that the target sent, after its hello.
    std::vector<uint16_t> TargetFrameTypes() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<uint16_t> types;
        size_t at = 85;
        while (at + 63 <= m_fromTarget.size()) {
            const auto* h = reinterpret_cast<const uint8_t*>(m_fromTarget.data() + at);
            const RawFrame f = RawFrame::Parse(h);
            types.push_back(f.type);
            at += 63 + static_cast<size_t>(std::max<int32_t>(f.length, 0));
        }
        return types;
    }

private:
    void Run()
    {
        pollfd first[2] = {{m_listener, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
        if (::poll(first, 2, -1) <= 0 || first[1].revents != 0)
            return;
        const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        RawClient server(m_target);
        if (client < 0 || !server.Connected()) {
            if (client >= 0)
                ::close(client);
            m_ended = true;
            return;
        }
        const int one = 1;
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        ::setsockopt(server.Fd(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        for (;;) {
            pollfd fds[3] = {{client, POLLIN, 0}, {server.Fd(), POLLIN, 0}, {m_stop[0], POLLIN, 0}};
            if (::poll(fds, 3, -1) <= 0 || fds[2].revents != 0)
                break;
            if (!Pump(fds[0], client, server.Fd(), m_toTarget) || !Pump(fds[1], server.Fd(), client, m_fromTarget))
                break;
        }
        ::close(client);
        server.Close();
        m_ended = true;
    }
    bool Pump(const pollfd& p, int from, int to, std::string& record)
    {
        if (p.revents == 0)
            return true;
        char buffer[65536];
        const ssize_t n = ::recv(from, buffer, sizeof buffer, 0);
        if (n <= 0)
            return false;
        size_t forward = static_cast<size_t>(n);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            const size_t before = record.size();
            record.append(buffer, static_cast<size_t>(n));
            if (&record == &m_toTarget) {
                const size_t end = CountClientFrames();
                if (end != std::string::npos) {
                    forward = end - before;
                    m_cut = true;
                }
            }
        }
        size_t done = 0;
        while (done < forward) {
            const ssize_t sent = ::send(to, buffer + done, forward - done, MSG_NOSIGNAL);
            if (sent <= 0)
                return false;
            done += static_cast<size_t>(sent);
        }
        return !m_cut;
    }
    // Counts the whole frames the client sent since the last count, after its hello; where the
    // frame to cut after ends, or npos. Under m_mutex.
    size_t CountClientFrames()
    {
        while (m_scanned + 63 <= m_toTarget.size()) {
            const RawFrame f = RawFrame::Parse(reinterpret_cast<const uint8_t*>(m_toTarget.data() + m_scanned));
            const size_t end = m_scanned + 63 + static_cast<size_t>(std::max<int32_t>(f.length, 0));
            if (end > m_toTarget.size())
                break;
            m_scanned = end;
            if (f.destModule != 0 && ++m_counted == m_cutAfter)
                return end;
        }
        return std::string::npos;
    }

    uint16_t m_target;
    uint16_t m_port = 0;
    int m_listener = -1;
    int m_stop[2] = {-1, -1};
    std::thread m_thread;
    mutable std::mutex m_mutex;  // guards the records and the counts
    std::string m_toTarget;
    std::string m_fromTarget;
    size_t m_scanned = 85;  // the client's hello comes first
    int m_counted = 0;
    int m_cutAfter = 0;
    std::atomic<bool> m_cut{false};
    std::atomic<bool> m_ended{false};
};

// --- In-process kernel --------------------------------------------------------------

constexpr uint16_t kProbe = 0x108;

// Writes what it sees into the journal: "opened:<kernel>", "closed:<kernel>",
// "failed:<port>", "module:<id>:<kernel>:<active>"; kAsk (u16 module, u32
// kernel, i64 computer, u32 value) pings there and notes "reply:<value>" or
// "reply:null".
class ProbeModule : public CBaseModule {
public:
    CMessage* HandleMessage(CMessage* msg) override
    {
        if (msg->GetType() == kAsk)
            TheJournal().Add("reply:" + AskPing(*this, *msg));
        return nullptr;
    }
    void SendToClients(CMessage* msg, bool) override { delete msg; }
    void OnModuleChanged(uint16_t moduleId, uint32_t kernelId, int64_t, uint32_t active) override
    {
        TheJournal().Add("module:" + std::to_string(moduleId) + ":" + std::to_string(kernelId) + ":" +
                         std::to_string(active));
    }
    void OnConnectionOpened(uint8_t, int64_t, uint32_t, uint32_t kernelId) override
    {
        TheJournal().Add("opened:" + std::to_string(kernelId));
    }
    void OnConnectionClosed(uint8_t, int64_t, uint32_t, uint32_t kernelId) override
    {
        TheJournal().Add("closed:" + std::to_string(kernelId));
    }
    void OnConnectionFailed(uint32_t, uint16_t port) override { TheJournal().Add("failed:" + std::to_string(port)); }
};

inline CBaseModule* MakeProbe() { return new ProbeModule(); }

// The host of the in-process kernel; also notes the link notifications.
class LinkHost : public TestHost {
public:
    void OnLinkOpened(uint8_t product, uint32_t programType, std::string, int64_t computerId, uint32_t,
                      uint32_t kernelId) override
    {
        TheJournal().Add("host-opened:" + std::to_string(product) + ":" + std::to_string(programType) + ":" +
                         Hex(static_cast<uint64_t>(computerId)) + ":" + std::to_string(kernelId));
    }
    void OnLinkClosed(uint8_t, uint32_t, std::string, int64_t, uint32_t, uint32_t kernelId) override
    {
        TheJournal().Add("host-closed:" + std::to_string(kernelId));
    }
    void OnConnectionFailed(uint32_t) override { TheJournal().Add("host-failed"); }
    void OnProtocolMismatch(uint32_t, uint32_t version, uint8_t) override
    {
        TheJournal().Add("host-mismatch:" + Hex(version));
    }
};

// A kernel of this process with the probe module started; programType and
// computer id as given, short link times. With ownClock the package opens a
// shared time base of this test's own, so that the kernel can move its clock.
class LocalKernel {
public:
    LocalKernel(uint32_t programType, const SLinkTimings& timings, int64_t computerId = kTestComputer,
                bool ownClock = false)
        : m_env(programType)
    {
        TheJournal().Clear();
        CSocketPair::SetTimings(timings);
        m_env.Package().SetComputerId(static_cast<uint64_t>(computerId));
        if (ownClock) {
            m_env.Env().Set(platform::kEnvObjectPrefix, "clock" + std::to_string(::getpid()) + "-");
            m_timeBase = m_env.Package().GetTimeBaseMemoryName();
            m_env.Package().Init();
        }
        m_host.StartReady();
        ModuleDescriptor d;
        d.moduleId = kProbe;
        std::snprintf(d.name, sizeof d.name, "Probe");
        d.threadFlag = 0;
        d.factory = &MakeProbe;
        m_host.Kernel().AddModule(d);
        m_host.Kernel().StartModule(kProbe, true);
        m_host.RunUntil([&] { return m_host.initialized.size() == 1; });
    }
    ~LocalKernel()
    {
        m_host.ShutDown();
        CSocketPair::SetTimings(SLinkTimings{});
        if (!m_timeBase.empty())
            platform::CSharedTimeBase::Remove(m_timeBase);
    }

    CKernelThread& Kernel() { return m_host.Kernel(); }
    LinkHost& Host() { return m_host; }
    TestEnvironment& Env() { return m_env; }
    // Drains the host while waiting for the journal entry.
    bool WaitFor(const std::string& entry, std::chrono::milliseconds timeout = 10s)
    {
        return m_host.RunUntil([&] { return TheJournal().Has(entry); }, timeout);
    }
    void Ask(uint16_t module, uint32_t kernel, int64_t computer, uint32_t value)
    {
        auto* ask = new CMessage(kAsk, kProbe, 0, 0);
        ask->Write(module).Write(kernel).Write(computer).Write(value);
        PostFromTest(m_host.Kernel(), ask);
    }
    // Position of an entry in the journal, or -1.
    static int IndexOf(const std::string& entry)
    {
        const auto entries = TheJournal().Entries();
        const auto it = std::find(entries.begin(), entries.end(), entry);
        return it == entries.end() ? -1 : static_cast<int>(it - entries.begin());
    }

private:
    TestEnvironment m_env;
    LinkHost m_host;
    std::string m_timeBase;  // the own shared time base; empty: none
};

}  // namespace ravelo::test
