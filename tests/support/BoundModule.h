#pragma once
// A module bound to a stand-in container whose send callback records what the module sends,
// so that a module's operations can be called directly on the test thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "framework/kernel/BaseModule.h"
#include "framework/kernel/KernelMessages.h"
#include "framework/kernel/LogItem.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/ModuleContainer.h"
#include "tests/support/LogMessages.h"

namespace ravelo::test {

// A module that does nothing of its own, for binding to a container.
class OwnerModule : public CBaseModule {
public:
    CMessage* HandleMessage(CMessage*) override { return nullptr; }
    void SendToClients(CMessage* msg, bool) override { delete msg; }
};

class SentMessages {
public:
    // Binds module to a container of the given address; the module's log threshold becomes 255.
    void Bind(CBaseModule& module, uint16_t moduleId, uint32_t kernelId, int64_t computerId)
    {
        m_container = std::make_unique<CModuleContainer>(moduleId, kernelId, computerId, nullptr, nullptr);
        module.SetContainer(m_container.get());
        module.SetModuleId(moduleId);
        module.SetMaxLogPriority(255);
        module.KernelSendMessage = [this](CMessage* msg) {
            if (refuse && refuse(*msg)) {
                delete msg;
                return false;
            }
            msg->Rewind();
            m_sent.emplace_back(msg);
            return true;
        };
    }

    // Messages other than log items, in the order sent.
    std::vector<CMessage*> Messages() const
    {
        std::vector<CMessage*> result;
        for (const auto& m : m_sent)
            if (m->GetType() != ADD_LOG)
                result.push_back(m.get());
        return result;
    }
    std::vector<CLogItem> LogItems() const
    {
        std::vector<CLogItem> items;
        for (const auto& m : m_sent) {
            if (m->GetType() == ADD_LOG)
                items.push_back(ReadAddLog(*m));
        }
        return items;
    }
    bool HasLog(const std::string& label) const
    {
        for (const CLogItem& item : LogItems())
            if (item.GetLabel() == label)
                return true;
        return false;
    }
    // A log item whose text contains the part.
    bool HasLogText(const std::string& part) const
    {
        for (const CLogItem& item : LogItems())
            if (item.GetMessage().find(part) != std::string::npos)
                return true;
        return false;
    }
    void Clear() { m_sent.clear(); }

    // When set and true for a message, the send fails (the message is deleted).
    std::function<bool(const CMessage&)> refuse;

private:
    std::unique_ptr<CModuleContainer> m_container;
    std::vector<std::unique_ptr<CMessage>> m_sent;
};

}  // namespace ravelo::test
