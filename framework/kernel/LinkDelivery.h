#pragma once

#include <atomic>
#include <cstdint>
#include <shared_mutex>
#include <utility>
#include <vector>

namespace ravelo {

class CMessage;
class CModuleContainer;

// The road from a link's receive thread straight into a module's queue, past the kernel's: a
// message from a module of the peer to a module of this program that runs on its own worker,
// which the kernel would only route. Anything else (kernel commands, messages from the peer's
// kernel, other programs' modules, modules on the host thread, a request for a module that is
// not started, everything while the kernel traces or stops) is left to the kernel. A link uses
// it only once the kernel has handled every message the link handed it before
// (CSocketPair::CKernelTurn), so that what comes over a link keeps its order.
//
// Threads: Deliver on any link's receive thread; SetContainers and SetOpen on the kernel thread.
// The lock guards the containers and the switch: Deliver holds it shared while it posts, and the
// kernel closes the road (waiting for the posts under way) before it stops, so that no link
// posts to a container once the kernel has ended.
class CLinkDelivery {
public:
    // traced: the kernel's message trace switch, which outlives this.
    CLinkDelivery(uint32_t ownKernel, int64_t ownComputer, const std::atomic<bool>& traced);

    // True when msg was posted to its container (and taken); false leaves it to the caller.
    bool Deliver(CMessage* msg);
    // The containers of this program's modules, by module id.
    void SetContainers(std::vector<std::pair<uint16_t, CModuleContainer*>> containers);
    void SetOpen(bool open);

private:
    const uint32_t m_ownKernel;
    const int64_t m_ownComputer;
    const std::atomic<bool>& m_traced;
    std::shared_mutex m_lock;
    // Guarded by m_lock; sorted by module id.
    std::vector<std::pair<uint16_t, CModuleContainer*>> m_containers;
    bool m_open = false;  // guarded by m_lock
};

}  // namespace ravelo
