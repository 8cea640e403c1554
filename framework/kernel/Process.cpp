#include "framework/kernel/Process.h"

#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/KernelThread.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/ModuleContainer.h"
#include "framework/kernel/Package.h"
#include "framework/kernel/SocketPair.h"
#include "framework/kernel/TTBuffer.h"

namespace ravelo {

CProcess::CProcess(uint32_t kernelId, uint8_t product, CKernelThread* kernel, CKernelObserver* observer,
                   std::unique_ptr<CSocketPair> link)
    : m_kernel(kernel), m_observer(observer), m_kernelId(kernelId), m_productId(product), m_link(std::move(link))
{
}

CProcess::CProcess(uint32_t kernelId, CKernelThread* kernel, CKernelObserver* observer,
                   std::unique_ptr<CSocketPair> link)
    : CProcess(kernelId, kUnknownProduct, kernel, observer, std::move(link))
{
}

CProcess::~CProcess()
{
    CloseLink(false);
    m_link.reset();
    m_modules.RemoveAll();
}

void CProcess::AddModule(const ModuleDescriptor& descriptor)
{
    if (m_modules.Lookup(descriptor.moduleId) != nullptr) {
        DebugPrint("Error, module already exists [0x%04X]\r\n", static_cast<unsigned>(descriptor.moduleId));
        return;
    }
    uint32_t processId = OwnKernelId();
    int64_t computerId = OwnComputerId();
    auto* container = new CModuleContainer(descriptor.moduleId, processId, computerId, m_kernel, m_observer);
    container->Initialize(descriptor);
    m_modules.SetAt(descriptor.moduleId, container);
}

CModuleContainer* CProcess::CreateModuleEntry(int64_t computerId, uint16_t moduleId)
{
    auto* entry = new CModuleContainer(moduleId, m_kernelId, computerId, nullptr, nullptr);
    delete m_modules.SetAt(moduleId, entry);
    return entry;
}

void CProcess::ReadModules(int64_t computerId, CTTBuffer& buffer)
{
    buffer.Read(m_productId);
    uint32_t count = 0;
    buffer.Read(count);
    for (uint32_t i = 0; i < count && !buffer.IsReadFailed(); ++i) {
        uint16_t moduleId = 0;
        buffer.Read(moduleId);
        if (m_local) {
            // Another kernel's picture of this program never replaces the
            // containers that run here.
            CModuleContainer scratch(moduleId, m_kernelId, computerId, nullptr, nullptr);
            scratch.Serialize(buffer, true);
            continue;
        }
        CModuleContainer* entry = CreateModuleEntry(computerId, moduleId);
        entry->Serialize(buffer, true);
    }
}

CModuleContainer* CProcess::FindModule(uint16_t moduleId) const { return m_modules.Lookup(moduleId); }

CModuleContainer* CProcess::GetFirstModule(ModuleCursor& cursor) const { return m_modules.GetFirst(cursor); }

CModuleContainer* CProcess::GetNextModule(ModuleCursor& cursor) const { return m_modules.GetNext(cursor); }

void CProcess::Write(CTTBuffer& buffer, bool markInactive)
{
    buffer.Write(m_kernelId).Write(m_productId).Write(static_cast<uint32_t>(m_modules.GetCount()));
    ModuleCursor cursor;
    for (CModuleContainer* entry = m_modules.GetFirst(cursor); entry != nullptr; entry = m_modules.GetNext(cursor)) {
        if (markInactive)
            entry->SetActive(0);
        buffer << *static_cast<CZTLModule*>(entry);
    }
}

void CProcess::Deliver(CMessage* msg)
{
    if (msg == nullptr)
        return;
    if (m_link != nullptr) {
        // The link sends and deletes it; a closed link keeps it until it is
        // deleted itself.
        if (m_kernel != nullptr)
            m_kernel->DeliverToLink(*m_link, msg);
        else
            m_link->Push(msg);
        return;
    }
    if (!m_local) {
        // A remote program is reached only through its kernel link; a process
        // known from a configuration alone has nobody to hand the message to.
        m_kernel->Undeliverable(msg);
        return;
    }
    CModuleContainer* container = m_modules.Lookup(msg->GetDestModule());
    if (container == nullptr) {
        m_kernel->Undeliverable(msg);
        return;
    }
    // A request for a module that is not started would never be handled;
    // the kernel answers it instead. Kernel messages (start, stop, ...) are
    // always delivered.
    if (msg->IsRequest() && !msg->IsNoAnswer() && msg->GetSourceModule() != 0 && !container->IsActive()) {
        m_kernel->Undeliverable(msg);
        return;
    }
    container->Post(msg);
}

void CProcess::CloseLink(bool notify)
{
    // Nobody was told of a peer that never proved the password, so nobody
    // is told that it has gone.
    if (m_link == nullptr)
        return;
    if (m_kernel != nullptr)
        m_kernel->ForgetLink(*m_link);
    m_link->Close(notify && m_link->IsTrusted());
}

void CProcess::SkipModules(int64_t computerId, CTTBuffer& buffer)
{
    uint8_t product = 0;
    uint32_t count = 0;
    buffer.Read(product).Read(count);
    CModuleContainer scratch(0, 0, computerId, nullptr, nullptr);
    for (uint32_t i = 0; i < count && !buffer.IsReadFailed(); ++i) {
        uint16_t moduleId = 0;
        buffer.Read(moduleId);
        scratch.Serialize(buffer, true);
    }
}

}  // namespace ravelo
