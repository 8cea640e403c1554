/*
 * Records the calls a kernel module receives and lets a test decide its answers. CTestModule keeps
 * a reference to an SModuleScript. Apart from SendToClients, which does nothing, its overrides
 * write one text entry each into the script's journal, and HandleMessage and OnInitialize then
 * pass control to the script's handlers. Scripts live in one process-wide map keyed by module id,
 * so a test and the factory set by TestDescriptor reach the same script through Scripts()[Id]. Set
 * the handlers before the kernel creates the module, because the module reads them without a lock.
 */
#pragma once
// A module whose behaviour each test scripts: it writes every call into a
// journal and hands messages to the script's handler.

#include <atomic>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "framework/kernel/BaseModule.h"
#include "framework/kernel/KernelInfo.h"
#include "framework/kernel/LogItem.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/ModuleDescriptor.h"

namespace ravelo::test {

// The mutex guards the journal and its thread ids, and the counters are atomic. The handlers and
// agreeToShutdown are plain fields, so change them only while no module thread can read them.
struct SModuleScript {
    // Null: the module answers nothing.
    std::function<CMessage*(CBaseModule& module, CMessage& msg)> onMessage;
    std::function<void(CBaseModule& module)> onInitialize;
    bool agreeToShutdown = true;

    std::atomic<int> created{0};
    std::atomic<int> destroyed{0};
    std::atomic<int> timers{0};
    std::atomic<uint8_t> maxPriorityAtInitialize{0};

    // Both lists grow under one lock, so entry i of the journal was written by thread i of the
    // thread list.
    void Note(const std::string& entry)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_journal.push_back(entry);
        m_threads.push_back(std::this_thread::get_id());
    }
    // Returns a copy, so a test can walk it while module threads go on writing.
    std::vector<std::string> Journal() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_journal;
    }
    std::vector<std::thread::id> Threads() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_threads;
    }
    // Compares whole entries: "message 7" does not match "message 70". It locks through Journal(),
    // so it must not be called with m_lock held, as std::mutex is not recursive.
    bool Has(const std::string& entry) const
    {
        for (const auto& e : Journal())
            if (e == entry)
                return true;
        return false;
    }
    // Clears field by field because the mutex and atomics rule out assigning a fresh script. The
    // object stays in place, so references to it remain valid. A new field has to be reset here
    // too.
    void Reset()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_journal.clear();
        m_threads.clear();
        onMessage = nullptr;
        onInitialize = nullptr;
        agreeToShutdown = true;
        created = destroyed = timers = 0;
        maxPriorityAtInitialize = 0;
    }

private:
    mutable std::mutex m_lock;
    std::vector<std::string> m_journal;
    std::vector<std::thread::id> m_threads;
};

inline std::map<uint16_t, SModuleScript>& Scripts()
{
    // Adding ids to a std::map never moves its existing elements, so the reference each
    // CTestModule holds stays valid.
    static std::map<uint16_t, SModuleScript> scripts;
    return scripts;
}

class CTestModule : public CBaseModule {
public:
    explicit CTestModule(SModuleScript& script) : m_script(script) { ++m_script.created; }
    ~CTestModule() override { ++m_script.destroyed; }

    CMessage* HandleMessage(CMessage* msg) override
    {
        m_script.Note("message " + std::to_string(msg->GetType()));
        return m_script.onMessage ? m_script.onMessage(*this, *msg) : nullptr;
    }
    void SendToClients(CMessage* msg, bool flag) override {}

    void OnInitialize() override
    {
        m_script.maxPriorityAtInitialize = GetMaxLogPriority();
        m_script.Note("OnInitialize");
        if (m_script.onInitialize)
            m_script.onInitialize(*this);
    }
    void OnModuleChanged(uint16_t moduleId, uint32_t kernelId, int64_t computerId, uint32_t active) override
    {
        m_script.Note("OnModuleChanged " + std::to_string(moduleId) + " " + std::to_string(kernelId) + " " +
                      std::to_string(computerId) + " " + std::to_string(active));
    }
    void OnAvailableKernel(const CKernelInfo& info) override
    {
        m_script.Note("OnAvailableKernel " + info.GetName() + " " + std::to_string(info.GetPort()) + " " +
                      std::to_string(info.GetProgramType()));
    }
    void OnConnectionOpened(uint8_t productId, int64_t computerId, uint32_t address, uint32_t kernelId) override
    {
        m_script.Note("OnConnectionOpened " + std::to_string(productId) + " " + std::to_string(computerId) + " " +
                      std::to_string(address) + " " + std::to_string(kernelId));
    }
    void OnConnectionFailed(uint32_t address, uint16_t port) override
    {
        m_script.Note("OnConnectionFailed " + std::to_string(address) + " " + std::to_string(port));
    }
    void OnConnectionClosed(uint8_t productId, int64_t computerId, uint32_t address, uint32_t kernelId) override
    {
        m_script.Note("OnConnectionClosed " + std::to_string(productId) + " " + std::to_string(computerId) + " " +
                      std::to_string(address) + " " + std::to_string(kernelId));
    }
    void OnTimer() override
    {
        // Counted before the entry is written: a test that finds "OnTimer" in the journal also
        // finds the count raised.
        ++m_script.timers;
        m_script.Note("OnTimer");
    }
    void OnLogItem(const CLogItem& item) override
    {
        m_script.Note("OnLogItem " + item.GetLabel() + " " + item.GetMessage());
    }
    void OnLogHistory(CObjectVector<CLogItem>& items) override
    {
        // Two items labelled a and b give "OnLogHistory 2 a b".
        std::string entry = "OnLogHistory " + std::to_string(items.GetCount());
        for (CLogItem* item = items.GetFirst(); item != nullptr; item = items.GetNext())
            entry += " " + item->GetLabel();
        m_script.Note(entry);
    }
    void OnKey(uint32_t key, int64_t time) override
    {
        m_script.Note("OnKey " + std::to_string(key) + " " + std::to_string(time));
    }
    bool OnShutdownRequested() override
    {
        m_script.Note("OnShutdownRequested");
        return m_script.agreeToShutdown;
    }

private:
    SModuleScript& m_script;
};

// The id is a template argument because the factory takes no parameters; each id gets its own
// function. The caller receives ownership of the new module.
template <uint16_t Id>
CBaseModule* MakeTestModule()
{
    return new CTestModule(Scripts()[Id]);
}

template <uint16_t Id>
ModuleDescriptor TestDescriptor(const char* name, uint32_t threadFlag)
{
    ModuleDescriptor descriptor;
    descriptor.moduleId = Id;
    // A name too long for the field is cut and still ends in a zero.
    std::snprintf(descriptor.name, sizeof descriptor.name, "%s", name);
    descriptor.threadFlag = threadFlag;
    descriptor.factory = &MakeTestModule<Id>;
    return descriptor;
}

}  // namespace ravelo::test
