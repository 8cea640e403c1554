#include "framework/kernel/LinkDelivery.h"

#include <algorithm>
#include <mutex>

#include "framework/kernel/Message.h"
#include "framework/kernel/ModuleContainer.h"

namespace ravelo {

CLinkDelivery::CLinkDelivery(uint32_t ownKernel, int64_t ownComputer, const std::atomic<bool>& traced)
    : m_ownKernel(ownKernel), m_ownComputer(ownComputer), m_traced(traced)
{
}

bool CLinkDelivery::Deliver(CMessage* msg)
{
    // The kernel's own messages and its routing to other programs stay with the kernel; so does
    // everything while each message is to be printed.
    if (msg->GetDestModule() == 0 || msg->GetSourceModule() == 0 || m_traced.load())
        return false;
    if ((msg->GetDestComputer() != 0 && msg->GetDestComputer() != m_ownComputer) ||
        (msg->GetDestKernel() != 0 && msg->GetDestKernel() != m_ownKernel))
        return false;
    std::shared_lock<std::shared_mutex> lock(m_lock);
    if (!m_open)
        return false;
    const uint16_t module = msg->GetDestModule();
    const auto found = std::lower_bound(m_containers.begin(), m_containers.end(), module,
                                        [](const auto& entry, uint16_t id) { return entry.first < id; });
    if (found == m_containers.end() || found->first != module)
        return false;
    CModuleContainer* container = found->second;
    // A request for a module that is not started is answered by the kernel.
    if (msg->IsRequest() && !msg->IsNoAnswer() && !container->IsActive())
        return false;
    container->Post(msg);
    return true;
}

void CLinkDelivery::SetContainers(std::vector<std::pair<uint16_t, CModuleContainer*>> containers)
{
    std::sort(containers.begin(), containers.end());
    std::unique_lock<std::shared_mutex> lock(m_lock);
    m_containers = std::move(containers);
}

void CLinkDelivery::SetOpen(bool open)
{
    std::unique_lock<std::shared_mutex> lock(m_lock);
    m_open = open;
}

}  // namespace ravelo
