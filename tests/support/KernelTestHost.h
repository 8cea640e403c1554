#pragma once
// A test host for the kernel: a package on a temporary data folder, an
// observer that the test thread drains, and recording modules.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "framework/kernel/BaseModule.h"
#include "framework/kernel/KernelMessages.h"
#include "framework/kernel/KernelObserver.h"
#include "framework/kernel/KernelThread.h"
#include "framework/kernel/LogItem.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/ModuleContainer.h"
#include "framework/kernel/ModuleDescriptor.h"
#include "framework/kernel/Package.h"
#include "framework/kernel/ProductPackage.h"
#include "platform/Overrides.h"
#include "tests/support/EnvironmentGuard.h"
#include "tests/support/GlobalGuards.h"
// Kernels run discovery: it must broadcast on this machine only.
#include "tests/support/LoopbackDiscovery.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPorts.h"

namespace ravelo::test {

using namespace std::chrono_literals;

constexpr int64_t kTestComputer = 0x0000554433221100ll;

class TestPackage : public CProductPackage {
public:
    void SetComputerId(uint64_t id) { m_computerId = id; }
    void SetHostName(const std::string& name) { m_hostName = name; }
    void SetVersionText(const std::string& text) { m_versionText = text; }
    void SetProductId(uint8_t id) { m_productId = id; }
};

// A fresh data folder and package for each test; the package is the
// process's g_pPackage while it lives.
class TestEnvironment {
public:
    explicit TestEnvironment(uint32_t programType = CPackage::kProgramConsole) : m_folder("kernel")
    {
        m_env.Set(platform::kEnvDataDir, m_folder.Path());
        // A server kernel listens: never on the real port, never on another test's.
        m_env.Set(platform::kEnvKernelPortBase, std::to_string(FreeKernelPortBase()));
        // The server's time service likewise.
        m_env.Set(platform::kEnvTimePortBase, std::to_string(FreeTimePortBase()));
        m_env.Set("LANG", "C");
        m_env.Unset("LC_ALL");
        m_env.Unset("LC_MESSAGES");
        m_package = std::make_unique<TestPackage>();
        m_package->SetComputerId(static_cast<uint64_t>(kTestComputer));
        m_package->SetProgramType(programType);
        m_current.emplace(m_package.get());
    }
    TestEnvironment(const TestEnvironment&) = delete;
    TestEnvironment& operator=(const TestEnvironment&) = delete;

    TestPackage& Package() { return *m_package; }
    std::string DataFolder() const { return m_folder.Path(); }
    std::string ConfigFile(const std::string& name) const { return m_folder.Path() + "/Config/" + name; }
    uint32_t Pid() const { return m_package->GetProcessId(); }
    EnvironmentGuard& Env() { return m_env; }

private:
    TempFolder m_folder;
    EnvironmentGuard m_env;
    std::unique_ptr<TestPackage> m_package;
    std::optional<PackageGuard> m_current;
};

// Thread-safe list of what the modules saw, in the order they saw it.
class Journal {
public:
    void Add(const std::string& entry)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_entries.push_back(entry);
        m_changed.notify_all();
    }
    std::vector<std::string> Entries() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_entries;
    }
    bool Has(const std::string& entry) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& e : m_entries)
            if (e == entry)
                return true;
        return false;
    }
    bool WaitFor(const std::string& entry, std::chrono::milliseconds timeout = 5s) const
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [&] {
            for (const auto& e : m_entries)
                if (e == entry)
                    return true;
            return false;
        });
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_entries.clear();
    }

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<std::string> m_entries;
};

inline Journal& TheJournal()
{
    static Journal journal;
    return journal;
}

// What a module got for a synchronous GET_LOG_HISTORY: "null" without an
// answer, else the labels of the answer's items, each followed by a comma.
// Takes the reply.
inline std::string HistoryAnswer(CMessage* reply)
{
    if (reply == nullptr)
        return "null";
    std::unique_ptr<CMessage> owned(reply);
    uint32_t count = 0;
    reply->Read(count);
    std::string labels;
    for (uint32_t i = 0; i < count && !reply->IsReadFailed(); ++i) {
        uint32_t lead = 0;
        reply->Read(lead);
        CLogItem item;
        *reply >> item;
        labels += reply->IsReadFailed() ? std::string("<unreadable>") : item.GetLabel() + ",";
    }
    return labels;
}

// Messages the recording module understands.
constexpr uint16_t kPing = 100;      // u32 value: answered with value + 1
constexpr uint16_t kSilent = 101;    // answered with nothing
constexpr uint16_t kAsk = 102;       // u16 module, u32 kernel, i64 computer, u32 value: a synchronous kPing there
constexpr uint16_t kAgreeNow = 103;  // the module sends its late shutdown answer
constexpr uint16_t kSourceTest = 0x7777;

// Carries out kAsk for module: a synchronous kPing with the value to the address. The answer's
// value as text, "null" without an answer.
inline std::string AskPing(CBaseModule& module, CMessage& ask)
{
    uint16_t destModule = 0;
    uint32_t kernel = 0;
    int64_t computer = 0;
    uint32_t value = 0;
    ask.Read(destModule).Read(kernel).Read(computer).Read(value);
    auto* request = new CMessage(kPing, destModule, kernel, computer);
    request->Write(value);
    std::unique_ptr<CMessage> reply(module.SendRequest(request));
    if (!reply)
        return "null";
    uint32_t answer = 0;
    reply->Read(answer);
    return std::to_string(answer);
}

// Modules whose OnShutdownRequested says "not yet"; set before start.
inline std::vector<uint16_t>& LateModules()
{
    static std::vector<uint16_t> late;
    return late;
}

class RecordingModule : public CBaseModule {
public:
    CMessage* HandleMessage(CMessage* msg) override
    {
        const std::string id = std::to_string(GetModuleId());
        switch (msg->GetType()) {
        case kPing: {
            uint32_t value = 0;
            msg->Read(value);
            auto* reply = new CMessage(kPing, *msg);
            reply->Write(value + 1);
            return reply;
        }
        case kSilent:
            TheJournal().Add("silent:" + id);
            return nullptr;
        case kAsk: {
            const auto start = std::chrono::steady_clock::now();
            const std::string result = AskPing(*this, *msg);
            const auto ms =
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
            TheJournal().Add("asked:" + id + ":" + result + (ms < 2000ms ? ":prompt" : ":slow"));
            return nullptr;
        }
        case kAgreeNow:
            SendMessage(new CMessage(SHUTDOWN_REQUESTED, 0, 0, 0));
            return nullptr;
        default:
            return nullptr;
        }
    }
    void SendToClients(CMessage* msg, bool) override { delete msg; }
    void OnInitialize() override { TheJournal().Add("init:" + std::to_string(GetModuleId())); }
    void OnModuleChanged(uint16_t moduleId, uint32_t, int64_t, uint32_t active) override
    {
        TheJournal().Add("changed:" + std::to_string(GetModuleId()) + ":" + std::to_string(moduleId) + ":" +
                         std::to_string(active));
    }
    void OnLogItem(const CLogItem& item) override
    {
        TheJournal().Add("log:" + std::to_string(GetModuleId()) + ":" + item.GetLabel());
    }
    bool OnShutdownRequested() override
    {
        const uint16_t id = GetModuleId();
        TheJournal().Add("shutdown?:" + std::to_string(id));
        for (uint16_t late : LateModules())
            if (late == id)
                return false;
        return true;
    }
};

inline CBaseModule* MakeRecordingModule() { return new RecordingModule(); }

inline ModuleDescriptor Descriptor(uint16_t id, const char* name, uint32_t threadFlag)
{
    ModuleDescriptor d;
    d.moduleId = id;
    // Cut to 63 characters and always terminated.
    std::snprintf(d.name, sizeof d.name, "%s", name);
    d.threadFlag = threadFlag;
    d.factory = &MakeRecordingModule;
    return d;
}

// The host: notifications are dispatched only when the test thread drains.
class TestHost : public CKernelObserver {
public:
    ~TestHost() override { DeleteKernel(); }

    void Wake() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_wakes;
        m_wake.notify_all();
    }

    void Drain()
    {
        while (CMessage* n = Pop(false)) {
            Dispatch(n);
            delete n;
        }
    }

    // Drains on this thread until done() holds or the time is up.
    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 5s)
    {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            Drain();
            if (done())
                return true;
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait_for(lock, 2ms);
        }
    }

    // Starts the kernel and drains until it reports ready; false when it did not in time.
    bool StartReady()
    {
        StartKernel();
        return RunUntil([&] { return ready == 1; });
    }
    // A forced shutdown: drains until every module stopped (false when they did not in time),
    // then deletes the kernel.
    bool ShutDown()
    {
        Kernel().RequestShutdown(1);
        const bool stopped = RunUntil([&] { return allStopped == 1; });
        DeleteKernel();
        return stopped;
    }

    CKernelThread& Kernel() { return *static_cast<CKernelThread*>(m_kernel); }

    void DeleteKernel()
    {
        delete m_kernel;
        m_kernel = nullptr;
    }

    void OnModuleMessages(uint16_t moduleId) override
    {
        if (m_kernel != nullptr)
            if (CModuleContainer* c = m_kernel->FindModule(moduleId))
                c->ProcessMessages(false);
    }
    void OnModuleInitialized(uint16_t moduleId) override { initialized.push_back(moduleId); }
    void OnAllModulesStopped() override { ++allStopped; }
    void OnKernelReady(int64_t value) override
    {
        ++ready;
        readyValue = value;
    }

    std::vector<uint16_t> initialized;
    int allStopped = 0;
    int ready = 0;
    int64_t readyValue = 0;

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    uint64_t m_wakes = 0;
};

// Posts msg as if module kSourceTest had sent it.
inline void PostFromTest(CKernel& kernel, CMessage* msg)
{
    msg->SetSource(kSourceTest, 0, 0);
    kernel.Post(msg);
}

}  // namespace ravelo::test
