#pragma once
// What the two programs of the data link tests share: the kernel host of the
// program's main thread, its lines on stdout, and the command lines it reads
// from stdin and posts to one of its modules.
//
// Both take the arguments PeerProcess gives (--type, --modules, --tick,
// --handshake, --connect port) and their own; both write "READY <pid>
// <kernel port>" once their modules run and end when stdin closes.

#include <arpa/inet.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "framework/kernel/BaseModule.h"
#include "framework/kernel/KernelObserver.h"
#include "framework/kernel/KernelThread.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/ModuleDescriptor.h"
#include "framework/kernel/ProductPackage.h"
#include "framework/kernel/SocketPair.h"
#include "tests/support/BufferBytes.h"

namespace ravelo::test {

// A command line for a module: its text, from the host thread.
constexpr uint16_t kCommand = 0x7F00;

// One line on stdout; the threads of a program write whole lines.
inline void Say(const std::string& line)
{
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock(mutex);
    const std::string text = line + "\n";
    [[maybe_unused]] ssize_t n = ::write(STDOUT_FILENO, text.data(), text.size());
}

inline std::string Hex64(int64_t value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(value));
    return text;
}

// "--key value" pairs.
inline std::map<std::string, std::string> ParseArguments(int argc, char** argv)
{
    std::map<std::string, std::string> values;
    for (int i = 1; i + 1 < argc; i += 2)
        values[argv[i]] = argv[i + 1];
    return values;
}

inline uint32_t Number(const std::map<std::string, std::string>& args, const std::string& key, uint32_t fallback)
{
    auto it = args.find(key);
    return it == args.end() ? fallback : static_cast<uint32_t>(std::strtoul(it->second.c_str(), nullptr, 0));
}

class ProgramHost : public CKernelObserver {
public:
    void Wake() override {}
    void OnModuleInitialized(uint16_t) override { ++initialized; }
    void OnAllModulesStopped() override { stopped = true; }
    void OnKernelReady(int64_t) override { ready = true; }
    void Drain()
    {
        while (CMessage* n = Pop(false)) {
            Dispatch(n);
            delete n;
        }
    }
    CKernelThread& Kernel() { return *static_cast<CKernelThread*>(m_kernel); }
    void DeleteKernel()
    {
        delete m_kernel;
        m_kernel = nullptr;
    }

    int initialized = 0;
    bool stopped = false;
    bool ready = false;
};

// Runs a program of the given type with one module per id until stdin
// closes. Each stdin line "<module id> <text>" goes to that module as a
// kCommand; "connect <port>" opens a link to a server on the loopback.
inline int RunProgram(const std::map<std::string, std::string>& args, const std::vector<uint16_t>& modules,
                      CBaseModule* (*factory)())
{
    std::signal(SIGPIPE, SIG_IGN);
    SLinkTimings timings;
    timings.tickMs = Number(args, "--tick", timings.tickMs);
    timings.handshakeMs = Number(args, "--handshake", timings.handshakeMs);
    CSocketPair::SetTimings(timings);
    const uint32_t type = Number(args, "--type", CPackage::kProgramServer);

    CProductPackage package;
    if (!package.InitNetwork())
        return 2;
    package.SetProgramType(type);
    g_pPackage = &package;

    ProgramHost host;
    host.StartKernel();
    while (!host.ready) {
        host.Drain();
        ::usleep(1000);
    }
    for (uint16_t id : modules) {
        ModuleDescriptor d;
        d.moduleId = id;
        std::snprintf(d.name, sizeof d.name, "Data%u", static_cast<unsigned>(id));
        d.threadFlag = 0;
        d.factory = factory;
        host.Kernel().AddModule(d);
        host.Kernel().StartModule(id, true);
    }
    while (host.initialized < static_cast<int>(modules.size())) {
        host.Drain();
        ::usleep(1000);
    }
    if (const uint32_t port = Number(args, "--connect", 0))
        host.Kernel().OpenConnection(htonl(0x7F000001u), static_cast<uint16_t>(port));
    Say("READY " + std::to_string(package.GetProcessId()) + " " + std::to_string(package.GetPort(type, 255)));

    std::string partial;
    for (;;) {
        host.Drain();
        pollfd p{STDIN_FILENO, POLLIN, 0};
        if (::poll(&p, 1, 2) != 1)
            continue;
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0)
            break;
        partial.append(buffer, static_cast<size_t>(n));
        for (size_t nl; (nl = partial.find('\n')) != std::string::npos;) {
            const std::string line = partial.substr(0, nl);
            partial.erase(0, nl + 1);
            const size_t space = line.find(' ');
            const std::string head = line.substr(0, space);
            const std::string rest = space == std::string::npos ? std::string() : line.substr(space + 1);
            if (head == "connect") {
                host.Kernel().OpenConnection(htonl(0x7F000001u), static_cast<uint16_t>(std::stoul(rest)));
                continue;
            }
            auto* command = new CMessage(kCommand, static_cast<uint16_t>(std::strtoul(head.c_str(), nullptr, 0)), 0, 0);
            command->SetSource(0x7777, 0, 0);
            command->WriteText(rest);
            host.Kernel().Post(command);
        }
    }
    host.Kernel().RequestShutdown(1);
    for (int i = 0; i < 5000 && !host.stopped; ++i) {
        host.Drain();
        ::usleep(1000);
    }
    host.DeleteKernel();
    g_pPackage = nullptr;
    return 0;
}

}  // namespace ravelo::test
