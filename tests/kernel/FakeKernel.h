#pragma once
// A stand-in for the kernel thread in container tests: records every message
// that reaches it, routes module messages to the containers attached to it,
// and answers the start report and the module list request as the kernel does.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "framework/kernel/KernelMessages.h"
#include "framework/kernel/LogItem.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/ModuleContainer.h"
#include "framework/kernel/ZTLMessageThread.h"
#include "tests/support/Gate.h"
#include "tests/support/LogMessages.h"
#include "tests/support/WaitUntil.h"

namespace ravelo::test {

constexpr uint32_t kTestKernelId = 0x1234;
constexpr int64_t kTestComputerId = 0x0000554433221100;

constexpr uint16_t kSender = 99;  // a module that is not hosted here

// A message of the kernel for a module of this program.
inline CMessage* FromKernel(uint16_t type, uint16_t destModule)
{
    return new CMessage(type, destModule, kTestKernelId, kTestComputerId);
}

// A message of another module.
inline CMessage* FromModule(uint16_t type, uint16_t destModule, bool request = false)
{
    auto* msg = new CMessage(type, destModule, kTestKernelId, kTestComputerId);
    msg->SetSource(kSender, kTestKernelId, kTestComputerId);
    msg->SetFlags(request, false, 0, msg->GetVersion());
    return msg;
}

// What the kernel saw of one message.
struct SSeen {
    uint16_t type = 0;
    SMessageAddress destination;
    SMessageAddress source;
    bool request = false;
    bool noAnswer = false;
    std::vector<uint8_t> payload;

    // The log item of an ADD_LOG message.
    CLogItem LogItem() const
    {
        CMessage copy(type, 0, 0, 0);
        copy.WriteRaw(payload.data(), static_cast<uint32_t>(payload.size()));
        return ReadAddLog(copy);
    }
    uint32_t FirstU32() const
    {
        uint32_t value = 0;
        for (size_t i = 0; i < 4 && i < payload.size(); ++i)
            value |= static_cast<uint32_t>(payload[i]) << (8 * i);
        return value;
    }
};

class FakeKernel : public CZTLMessageThread {
public:
    static constexpr uint16_t kFlushMarker = 0xFFFE;

    FakeKernel() { Start(); }
    ~FakeKernel() override
    {
        Resume();
        Stop();
    }

    // While held the kernel thread handles nothing: whatever reaches it waits
    // in its queue, so a test decides when the kernel's answers go out.
    void Hold() { m_gate.Close(); }
    void Resume() { m_gate.Open(); }

    void Attach(CModuleContainer* container)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_containers[container->GetModuleId()] = container;
    }
    // After this the kernel thread no longer touches the container.
    void Detach(CModuleContainer* container)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_containers.erase(container->GetModuleId());
    }

    // Answer to ALL_MODULES; null: not answered at all.
    void SetAllModulesAnswer(std::function<void(CMessage&)> fill)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_allModules = std::move(fill);
    }

    std::vector<SSeen> Seen() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_seen;
    }
    std::vector<SSeen> Seen(uint16_t type) const
    {
        std::vector<SSeen> result;
        for (const auto& seen : Seen())
            if (seen.type == type)
                result.push_back(seen);
        return result;
    }
    std::vector<CLogItem> Logs() const
    {
        std::vector<CLogItem> result;
        for (const auto& seen : Seen(ADD_LOG))
            result.push_back(seen.LogItem());
        return result;
    }
    std::vector<CLogItem> Logs(const std::string& label) const
    {
        std::vector<CLogItem> result;
        for (const auto& item : Logs())
            if (item.GetLabel() == label)
                result.push_back(item);
        return result;
    }
    bool WaitForCount(uint16_t type, size_t count) const
    {
        return WaitUntil([&] { return Seen(type).size() >= count; });
    }
    // Returns once everything posted before has been handled.
    bool Flush()
    {
        const size_t before = Seen(kFlushMarker).size();
        Post(new CMessage(kFlushMarker, 0, 0, 0));
        return WaitForCount(kFlushMarker, before + 1);
    }
    void Forget()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_seen.clear();
    }

protected:
    void HandleMessage(CMessage* msg) override
    {
        std::unique_ptr<CMessage> owned(msg);
        if (!owned)
            return;
        m_gate.Pass();
        std::lock_guard<std::mutex> lock(m_lock);
        SSeen seen;
        seen.type = owned->GetType();
        seen.destination = owned->GetDestination();
        seen.source = owned->GetSource();
        seen.request = owned->IsRequest();
        seen.noAnswer = owned->IsNoAnswer();
        seen.payload.assign(owned->GetData(), owned->GetData() + owned->GetLength());
        m_seen.push_back(seen);

        if (owned->GetDestModule() != 0) {
            if (CModuleContainer* target = Find(owned->GetDestModule()))
                target->Post(owned.release());
            return;
        }
        CModuleContainer* sender = Find(owned->GetSourceModule());
        if (sender == nullptr)
            return;
        if (owned->GetType() == MODULE_MODIFY_LOCAL && seen.FirstU32() == 1) {
            auto* init = new CMessage(MODULE_INITIALIZE, *owned);
            *init << *static_cast<CZTLModule*>(sender);
            sender->Post(init);
        } else if (owned->GetType() == ALL_MODULES && m_allModules) {
            auto* answer = new CMessage(ALL_MODULES, *owned);
            m_allModules(*answer);
            sender->Post(answer);
        }
    }

private:
    CModuleContainer* Find(uint16_t moduleId)
    {
        auto found = m_containers.find(moduleId);
        return found != m_containers.end() ? found->second : nullptr;
    }

    mutable std::mutex m_lock;
    Gate m_gate{true};
    std::map<uint16_t, CModuleContainer*> m_containers;
    std::vector<SSeen> m_seen;
    std::function<void(CMessage&)> m_allModules = [](CMessage& answer) { answer.Write(uint32_t{0}); };
};

}  // namespace ravelo::test
