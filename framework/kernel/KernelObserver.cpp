#include "framework/kernel/KernelObserver.h"

#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/KernelInfo.h"
#include "framework/kernel/Message.h"

namespace ravelo {

void CKernelObserver::Post(CMessage* msg)
{
    if (msg == nullptr)
        return;
    Push(msg);
    Wake();
}

void CKernelObserver::Dispatch(CMessage* msg)
{
    if (msg == nullptr)
        return;
    CMessage& m = *msg;
    switch (m.GetType()) {
    case kKernelReady: {
        int64_t value = 0;
        m.Read(value);
        OnKernelReady(value);
        return;
    }
    case kAvailableKernel: {
        CKernelInfo info(0);
        m >> info;
        OnAvailableKernel(info);
        return;
    }
    case kModuleMessages: {
        uint16_t moduleId = 0;
        m.Read(moduleId);
        OnModuleMessages(moduleId);
        return;
    }
    case kLinkOpened:
    case kLinkClosed: {
        uint8_t productId = 0;
        uint32_t programType = 0;
        std::string name;
        int64_t computerId = 0;
        uint32_t address = 0;
        uint32_t kernelId = 0;
        m.Read(productId).Read(programType).ReadText(name).Read(computerId).Read(address).Read(kernelId);
        if (m.GetType() == kLinkOpened)
            OnLinkOpened(productId, programType, name, computerId, address, kernelId);
        else
            OnLinkClosed(productId, programType, name, computerId, address, kernelId);
        return;
    }
    case kConnectionFailed: {
        uint32_t address = 0;
        m.Read(address);
        OnConnectionFailed(address);
        return;
    }
    case kModuleInitialized: {
        uint16_t moduleId = 0;
        m.Read(moduleId);
        OnModuleInitialized(moduleId);
        return;
    }
    case kAllModulesStopped:
        OnAllModulesStopped();
        return;
    case kModuleConfiguration: {
        std::string name;
        std::string address;
        std::string programType;
        m.ReadText(name).ReadText(address).ReadText(programType);
        OnModuleConfiguration(name, address, programType);
        return;
    }
    case kProtocolMismatch: {
        uint32_t address = 0;
        uint32_t peerVersion = 0;
        m.Read(address).Read(peerVersion);
        // Older senders wrote no product byte.
        uint8_t third = 255;
        if (m.GetRemaining() >= 1)
            m.Read(third);
        OnProtocolMismatch(address, peerVersion, third);
        return;
    }
    case kLanguageChanged: {
        uint32_t number = 0;
        m.Read(number);
        OnLanguageChanged(number);
        return;
    }
    default:
        break;
    }
    DebugPrint("Message 0x%08X not implemented (0x%04X -> 0x%04X)!\r\n", static_cast<unsigned>(m.GetType()),
               static_cast<unsigned>(m.GetSourceModule()), static_cast<unsigned>(m.GetDestModule()));
}

}  // namespace ravelo
