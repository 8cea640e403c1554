#pragma once

#include <cstdint>
#include <string>

#include "framework/kernel/ZTLMessageQueue.h"

namespace ravelo {

class CKernel;
class CKernelInfo;
class CMessage;

// The host's side of the kernel: a queue into which the kernel posts small
// notifications, drained by the host on its own thread. Each notification is
// a message whose type is the notification number and whose payload holds
// the operation's values in parameter order.
class CKernelObserver : public CZTLMessageQueue {
public:
    // Notification numbers.
    enum : uint16_t {
        kKernelReady = 0,
        kAvailableKernel = 1,
        kModuleMessages = 2,
        kLinkOpened = 3,
        kConnectionFailed = 4,
        kLinkClosed = 5,
        kClockCorrected = 6,
        kModuleInitialized = 7,
        kAllModulesStopped = 8,
        kModuleConfiguration = 9,
        kProtocolMismatch = 10,
        kLanguageChanged = 11,
    };

    CKernelObserver() = default;
    // Pending notifications are deleted with the queue; the kernel is the
    // host's to delete, before the observer.
    ~CKernelObserver() override = default;

    // Pushes msg and wakes the host. Called on the kernel thread and on
    // module containers' delivering threads.
    virtual void Post(CMessage* msg);
    // The host arranges that its own thread drains the queue soon.
    virtual void Wake() = 0;

    virtual void OnModuleMessages(uint16_t moduleId) {}
    // Asked on the host thread before a host-thread module is stopped: true while the host runs
    // a nested loop (a modal dialog) that the module's windows may be under. The container then
    // keeps the stop, and what came after it, until the host has it process its messages again.
    virtual bool DefersModuleStop(uint16_t moduleId) { return false; }
    virtual void OnLinkOpened(uint8_t productId, uint32_t programType, std::string name, int64_t computerId,
                              uint32_t address, uint32_t kernelId)
    {
    }
    virtual void OnConnectionFailed(uint32_t address) {}
    virtual void OnLinkClosed(uint8_t productId, uint32_t programType, std::string name, int64_t computerId,
                              uint32_t address, uint32_t kernelId)
    {
    }
    virtual void OnModuleInitialized(uint16_t moduleId) {}
    virtual void OnAllModulesStopped() {}
    // A server of this product sent its module configuration over a link: its computer name,
    // its dotted address and its program type as text.
    virtual void OnModuleConfiguration(const std::string& name, const std::string& address,
                                       const std::string& programType)
    {
    }
    // The peer's address, protocol version and product id (255 when the
    // peer's hello ended before it).
    virtual void OnProtocolMismatch(uint32_t address, uint32_t peerVersion, uint8_t third) {}
    virtual void OnAvailableKernel(const CKernelInfo& info) {}
    virtual void OnLanguageChanged(uint32_t languageNumber) {}
    // Sent once per process, as soon as the kernel accepts module
    // descriptors; value = the local computer id.
    virtual void OnKernelReady(int64_t value) {}

    // Reads one notification and calls its operation; does not delete msg.
    virtual void Dispatch(CMessage* msg);

    // Creates the kernel (which starts its thread) and keeps the pointer.
    void StartKernel();
    CKernel* GetKernel() const { return m_kernel; }

protected:
    CKernel* m_kernel = nullptr;
};

}  // namespace ravelo
