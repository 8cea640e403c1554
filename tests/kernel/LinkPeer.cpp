// The other program of the link tests: a kernel of the given program type in
// its own process ("another PC" through RAVELO_COMPUTER_ID), with echo
// modules, which tells the test on stdout what its modules see and ends when
// its stdin closes or on SIGTERM.
//
//   LinkPeer --type 0|1|3 [--modules 4,5] [--tick ms] [--handshake ms]
//            [--protocol 0x...] [--password text] [--connect port]
//            [--clock-shift microseconds]
//
// With --clock-shift the program keeps a clock of its own (its own shared
// time base, zone bias 0) that runs that far ahead of UTC.
//
// Lines written: "READY <pid> <kernel port>" once the modules run, then for a
// console ("--connect") what its probe module sees: "opened <kernel>",
// "module <id> <kernel> <active>", "closed <kernel>".

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "framework/kernel/BaseModule.h"
#include "framework/kernel/KernelMessages.h"
#include "framework/kernel/KernelObserver.h"
#include "framework/kernel/KernelSettings.h"
#include "framework/kernel/KernelThread.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/ModuleContainer.h"
#include "framework/kernel/ModuleDescriptor.h"
#include "framework/kernel/ProductPackage.h"
#include "framework/kernel/SocketPair.h"
#include "platform/SharedTimeBase.h"
#include "platform/SystemClock.h"
#include "tests/support/KernelTestHost.h"
#include "tests/support/LinkMessages.h"
#include "tests/support/RemotePassword.h"

namespace {

using namespace ravelo;

std::atomic<bool> g_stop{false};

void OnTerminate(int) { g_stop.store(true); }

void Say(const std::string& line)
{
    std::string text = line + "\n";
    [[maybe_unused]] ssize_t n = ::write(STDOUT_FILENO, text.data(), text.size());
}

class PeerPackage : public CProductPackage {
public:
    void SetProtocol(uint32_t version) { m_protocolVersion = version; }
};

// Answers kPing with value + 1, kEcho with its own payload and kSink with
// the length of its payload.
class EchoModule : public CBaseModule {
public:
    CMessage* HandleMessage(CMessage* msg) override
    {
        switch (msg->GetType()) {
        case test::kPing: {
            uint32_t value = 0;
            msg->Read(value);
            auto* reply = new CMessage(test::kPing, *msg);
            reply->Write(value + 1);
            return reply;
        }
        case test::kEcho: {
            auto* reply = new CMessage(test::kEcho, *msg);
            reply->WriteRaw(msg->GetData(), msg->GetLength());
            return reply;
        }
        case test::kSink: {
            auto* reply = new CMessage(test::kSink, *msg);
            reply->Write(msg->GetLength());
            return reply;
        }
        default:
            return nullptr;
        }
    }
    void SendToClients(CMessage* msg, bool) override { delete msg; }
    void OnModuleChanged(uint16_t moduleId, uint32_t kernelId, int64_t, uint32_t active) override
    {
        if (GetModuleId() == s_reporter)
            Say("module " + std::to_string(moduleId) + " " + std::to_string(kernelId) + " " + std::to_string(active));
    }
    void OnConnectionOpened(uint8_t, int64_t, uint32_t, uint32_t kernelId) override
    {
        if (GetModuleId() == s_reporter)
            Say("opened " + std::to_string(kernelId));
    }
    void OnConnectionClosed(uint8_t, int64_t, uint32_t, uint32_t kernelId) override
    {
        if (GetModuleId() == s_reporter)
            Say("closed " + std::to_string(kernelId));
    }

    // Only one module reports, so that every event is one line; 0: none.
    static inline uint16_t s_reporter = 0;
};

CBaseModule* MakeEcho() { return new EchoModule(); }

class PeerHost : public CKernelObserver {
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

bool StdinClosed()
{
    pollfd p{STDIN_FILENO, POLLIN, 0};
    if (::poll(&p, 1, 0) != 1)
        return false;
    char c;
    return ::read(STDIN_FILENO, &c, 1) <= 0;
}

std::vector<uint16_t> ParseModules(const std::string& text)
{
    std::vector<uint16_t> ids;
    size_t start = 0;
    while (start < text.size()) {
        size_t comma = text.find(',', start);
        ids.push_back(static_cast<uint16_t>(std::strtoul(text.substr(start, comma - start).c_str(), nullptr, 0)));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return ids;
}

}  // namespace

int main(int argc, char** argv)
{
    uint32_t type = 0;
    std::vector<uint16_t> modules{4};
    uint32_t protocol = 0;
    std::string password;
    int connectPort = 0;
    int64_t clockShift = 0;
    SLinkTimings timings;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        const std::string value = argv[i + 1];
        if (key == "--type")
            type = static_cast<uint32_t>(std::strtoul(value.c_str(), nullptr, 0));
        else if (key == "--modules")
            modules = ParseModules(value);
        else if (key == "--tick")
            timings.tickMs = static_cast<uint32_t>(std::strtoul(value.c_str(), nullptr, 0));
        else if (key == "--handshake")
            timings.handshakeMs = static_cast<uint32_t>(std::strtoul(value.c_str(), nullptr, 0));
        else if (key == "--protocol")
            protocol = static_cast<uint32_t>(std::strtoul(value.c_str(), nullptr, 0));
        else if (key == "--password")
            password = value;
        else if (key == "--connect")
            connectPort = static_cast<int>(std::strtol(value.c_str(), nullptr, 0));
        else if (key == "--clock-shift")
            clockShift = std::strtoll(value.c_str(), nullptr, 0);
    }
    std::signal(SIGTERM, OnTerminate);
    std::signal(SIGPIPE, SIG_IGN);
    CSocketPair::SetTimings(timings);

    PeerPackage package;
    if (!package.InitNetwork())
        return 2;
    package.SetProgramType(type);
    if (protocol != 0)
        package.SetProtocol(protocol);
    g_pPackage = &package;
    if (clockShift != 0 && !package.Init())
        return 4;

    if (!password.empty() && type != CPackage::kProgramConsole) {
        CKernelSettings settings;
        const std::string folder = package.GetFolder(CPackage::kFolderSharedData) + "Config";
        ::mkdir(folder.c_str(), 0700);
        const std::string file = folder + "/" + (type == CPackage::kProgramServer ? "Server.xml" : "SecondServer.xml");
        settings.Load(file);
        // A verifier that is quick to prove: the link tests time their handshakes.
        settings.Set("Remote", test::TestVerifierText(password));
        if (settings.Save(file) != 0)
            return 3;
    }

    PeerHost host;
    host.StartKernel();
    while (!host.ready) {
        host.Drain();
        ::usleep(1000);
    }
    // After the kernel, which sets the clock from the system's when it starts.
    if (clockShift != 0)
        package.SetTimeBase(platform::UtcMicroseconds() + clockShift - CPackage::GetSteadyMicroseconds(), 0);
    if (type == CPackage::kProgramConsole && !password.empty())
        host.Kernel().ModifyPassword(password);
    if (connectPort != 0 && !modules.empty())
        EchoModule::s_reporter = modules.front();
    for (uint16_t id : modules) {
        ModuleDescriptor d;
        d.moduleId = id;
        std::snprintf(d.name, sizeof d.name, "Echo%u", static_cast<unsigned>(id));
        d.threadFlag = 0;
        d.factory = &MakeEcho;
        host.Kernel().AddModule(d);
        host.Kernel().StartModule(id, true);
    }
    while (host.initialized < static_cast<int>(modules.size())) {
        host.Drain();
        ::usleep(1000);
    }
    if (connectPort != 0)
        host.Kernel().OpenConnection(htonl(0x7F000001u), static_cast<uint16_t>(connectPort));
    Say("READY " + std::to_string(package.GetProcessId()) + " " + std::to_string(package.GetPort(type, 255)));

    while (!g_stop.load() && !StdinClosed()) {
        host.Drain();
        ::usleep(2000);
    }
    host.Kernel().RequestShutdown(1);
    for (int i = 0; i < 5000 && !host.stopped; ++i) {
        host.Drain();
        ::usleep(1000);
    }
    host.DeleteKernel();
    g_pPackage = nullptr;
    if (clockShift != 0)
        platform::CSharedTimeBase::Remove(package.GetTimeBaseMemoryName());
    return 0;
}
