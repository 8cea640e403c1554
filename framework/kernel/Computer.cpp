/*
 * Keeps the programs known on one computer, keyed by kernel id, and routes messages, module
 * lookups and configuration data to them. The map owns the process objects; m_localProcess is a
 * second pointer to the entry for this very program and is set only by CreateLocalProcess. Other
 * entries come from an accepted socket, an established link or a configuration that was read.
 * Write and ReadConfiguration share one layout, so a change to one must be matched in the other.
 */
#include "framework/kernel/Computer.h"

#include "framework/kernel/KernelThread.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/ModuleContainer.h"
#include "framework/kernel/Package.h"
#include "framework/kernel/Process.h"
#include "framework/kernel/SocketPair.h"
#include "framework/kernel/TTBuffer.h"

namespace ravelo {

// Starts with no processes. The id can later be replaced by AddLinkedProcess and the address by
// ReadConfiguration.
CComputer::CComputer(CKernelThread* kernel, CKernelObserver* observer, int64_t id, uint32_t ip)
    : m_kernel(kernel), m_observer(observer), m_id(id), m_ip(ip)
{
}

CComputer::~CComputer()
{
    // The local process is also an entry of the map, so the pointer is only cleared and not
    // deleted separately.
    m_localProcess = nullptr;
    m_processes.RemoveAll();
}

CProcess* CComputer::CreateLocalProcess()
{
    // Repeated calls return the same object, so pointers to it stay valid.
    if (m_localProcess != nullptr)
        return m_localProcess;
    uint8_t product = g_pPackage ? g_pPackage->GetProductId() : 0;
    auto* process = new CProcess(OwnKernelId(), product, m_kernel, m_observer, nullptr);
    process->SetLocal(true);
    // SetAt hands back the entry it displaces, such as one read from a configuration before;
    // deleting null is harmless when there was none.
    delete m_processes.SetAt(process->GetKernelId(), process);
    m_localProcess = process;
    return process;
}

CProcess* CComputer::GetOrCreateProcess(uint32_t kernelId)
{
    CProcess* process = m_processes.Lookup(kernelId);
    if (process == nullptr) {
        // Such an entry has no link and no product id yet; it only gives the modules that were
        // read a place to live.
        process = new CProcess(kernelId, m_kernel, m_observer, nullptr);
        m_processes.SetAt(kernelId, process);
    }
    return process;
}

bool CComputer::AcceptProcess(uint8_t product, uint32_t programType, const std::string& name, int64_t computerId,
                              uint32_t kernelId, platform::SocketHandle s, bool localPeer, bool requireProof)
{
    // The first entry for a kernel id wins, whichever way it was made. The socket belongs to this
    // method from the call on, so a refusal must close it.
    if (m_processes.Lookup(kernelId) != nullptr) {
        platform::CloseSocket(s);
        return false;
    }
    auto link = std::make_unique<CSocketPair>(product, programType, name, computerId, m_ip, kernelId, m_kernel);
    link->SetLocalPeer(localPeer);
    // Both settings go in before Attach, so that they already hold when the socket is put to use.
    if (requireProof)
        link->RequireProof();
    // The raw pointer is needed because the move below empties link. The process is entered in the
    // map before Attach, so it can already be found while the link starts. The lookup above showed
    // the key to be free, so SetAt displaces nothing.
    CSocketPair* started = link.get();
    m_processes.SetAt(kernelId, new CProcess(kernelId, product, m_kernel, m_observer, std::move(link)));
    return started->Attach(s);
}

// Adds a program whose link already knows its peer. Unlike AcceptProcess it replaces an existing
// entry of the same kernel id. A refused link is destroyed on return, since the parameter owns it.
bool CComputer::AddLinkedProcess(std::unique_ptr<CSocketPair> link)
{
    if (link == nullptr)
        return false;
    const uint32_t kernelId = link->GetPeerKernelId();
    // Replacing the local entry would delete the object m_localProcess points to.
    if (m_localProcess != nullptr && kernelId == m_localProcess->GetKernelId())
        return false;
    m_id = link->GetPeerComputerId();
    // Read before the move: the order in which arguments are evaluated is not fixed, so link could
    // already be empty.
    const uint8_t product = link->GetPeerProductId();
    delete m_processes.SetAt(kernelId, new CProcess(kernelId, product, m_kernel, m_observer, std::move(link)));
    return true;
}

// Starts at the address; the computer id that Write puts in front of it must have been consumed
// already. The process count and the processes follow. A failed read ends the loop, so a large
// count in a short buffer does no harm.
void CComputer::ReadConfiguration(CTTBuffer& buffer, uint32_t senderKernel)
{
    uint32_t ip = 0;
    buffer.Read(ip);
    // This computer's own address is not another program's to tell.
    if (m_localProcess == nullptr && !buffer.IsReadFailed())
        m_ip = ip;
    uint32_t count = 0;
    buffer.Read(count);
    for (uint32_t i = 0; i < count && !buffer.IsReadFailed(); ++i) {
        uint32_t kernelId = 0;
        buffer.Read(kernelId);
        if (buffer.IsReadFailed())
            break;
        // With a given senderKernel only that program's own entry is taken over. The others must
        // still be read past, or the next kernel id would be taken from the middle of a module
        // list.
        if (senderKernel == kAnyKernel || kernelId == senderKernel)
            GetOrCreateProcess(kernelId)->ReadModules(m_id, buffer);
        else
            CProcess::SkipModules(m_id, buffer);
    }
}

// The layout is id, address, process count and then that many processes. With localOnly the count
// is 1 or 0, so the reader needs no special case.
void CComputer::Write(CTTBuffer& buffer, bool localOnly)
{
    buffer.Write(m_id).Write(m_ip);
    if (localOnly) {
        if (m_localProcess == nullptr) {
            buffer.Write(static_cast<uint32_t>(0));
            return;
        }
        buffer.Write(static_cast<uint32_t>(1));
        m_localProcess->Write(buffer, false);
        return;
    }
    buffer.Write(static_cast<uint32_t>(m_processes.GetCount()));
    CObjectMap<uint32_t, CProcess>::Position position;
    for (CProcess* p = m_processes.GetFirst(position); p != nullptr; p = m_processes.GetNext(position))
        p->Write(buffer, false);
}

// Puts a 1 ahead of the id, which Write does not, and then follows the same layout with at most
// one process. An unknown kernel id gives a count of 0, which keeps the data readable.
void CComputer::WriteProcess(CTTBuffer& buffer, uint32_t kernelId, bool markInactive)
{
    buffer.Write(static_cast<uint32_t>(1)).Write(m_id).Write(m_ip);
    CProcess* process = m_processes.Lookup(kernelId);
    if (process == nullptr) {
        buffer.Write(static_cast<uint32_t>(0));
        return;
    }
    buffer.Write(static_cast<uint32_t>(1));
    process->Write(buffer, markInactive);
}

// Kernel id 0 means this program itself and finds nothing on a computer without a local process.
// kAnyKernel gives the first match in the map's order; other ids must match exactly.
CModuleContainer* CComputer::FindModule(uint32_t kernelId, uint16_t moduleId) const
{
    if (kernelId == 0)
        return m_localProcess ? m_localProcess->FindModule(moduleId) : nullptr;
    if (kernelId == kAnyKernel) {
        CObjectMap<uint32_t, CProcess>::Position position;
        for (CProcess* p = m_processes.GetFirst(position); p != nullptr; p = m_processes.GetNext(position)) {
            if (CModuleContainer* found = p->FindModule(moduleId))
                return found;
        }
        return nullptr;
    }
    CProcess* process = m_processes.Lookup(kernelId);
    return process ? process->FindModule(moduleId) : nullptr;
}

CModuleContainer* CComputer::CreateModuleEntry(uint32_t kernelId, uint16_t moduleId)
{
    CProcess* process = m_processes.Lookup(kernelId);
    // Entries are made only for other programs already known here; the local process gets its
    // modules through AddModule.
    if (process == nullptr || process->IsLocal())
        return nullptr;
    return process->CreateModuleEntry(m_id, moduleId);
}

void CComputer::AddModule(const ModuleDescriptor& descriptor)
{
    if (m_localProcess != nullptr)
        m_localProcess->AddModule(descriptor);
}

// The walk covers the local process only. Its state is in the caller's cursor, which must be
// passed unchanged to GetNextModule.
CModuleContainer* CComputer::GetFirstModule(ModuleCursor& cursor) const
{
    return m_localProcess ? m_localProcess->GetFirstModule(cursor) : nullptr;
}

CModuleContainer* CComputer::GetNextModule(ModuleCursor& cursor) const
{
    return m_localProcess ? m_localProcess->GetNextModule(cursor) : nullptr;
}

// Takes over msg: it goes either to a process or to the kernel's Undeliverable, and the caller
// must not touch it afterwards.
void CComputer::Deliver(uint32_t kernelId, CMessage* msg)
{
    if (msg == nullptr)
        return;
    CProcess* process = nullptr;
    if (m_localProcess != nullptr && (kernelId == 0 || kernelId == m_localProcess->GetKernelId()))
        process = m_localProcess;
    else
        process = m_processes.Lookup(kernelId);
    if (process == nullptr) {
        m_kernel->Undeliverable(msg);
        return;
    }
    process->Deliver(msg);
}

void CComputer::SendToRemoteProcesses(const CMessage& msg)
{
    uint32_t ownProcess = OwnKernelId();
    CObjectMap<uint32_t, CProcess>::Position position;
    for (CProcess* p = m_processes.GetFirst(position); p != nullptr; p = m_processes.GetNext(position)) {
        if (p->GetKernelId() == ownProcess)
            continue;
        // Each process needs a message object of its own, because Deliver takes over the one it
        // gets. With three entries, one of them this program, two copies go out and msg stays with
        // the caller.
        auto* copy = new CMessage(msg.GetType(), 0, p->GetKernelId(), m_id);
        copy->ShareBody(msg);
        copy->SetSource(0, ownProcess, OwnComputerId());
        p->Deliver(copy);
    }
}

// Only the links are closed; the processes stay in the map until RemoveProcess or the destructor.
void CComputer::CloseLinks()
{
    CObjectMap<uint32_t, CProcess>::Position position;
    for (CProcess* p = m_processes.GetFirst(position); p != nullptr; p = m_processes.GetNext(position))
        p->CloseLink(true);
}

void CComputer::RemoveProcess(uint32_t kernelId, bool notify)
{
    CProcess* process = m_processes.Lookup(kernelId);
    // The local process is never removed, as m_localProcess would be left dangling.
    if (process == nullptr || process == m_localProcess)
        return;
    process->CloseLink(notify);
    // The entry leaves the map before the object is deleted, so that no lookup can return a dead
    // process.
    m_processes.RemoveKey(kernelId);
    delete process;
}

}  // namespace ravelo
