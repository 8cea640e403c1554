#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/kernel/Kernel.h"
#include "framework/kernel/ModuleDescriptor.h"
#include "framework/kernel/ObjectMap.h"
#include "platform/Socket.h"

namespace ravelo {

class CKernelObserver;
class CKernelThread;
class CMessage;
class CModuleContainer;
class CProcess;
class CSocketPair;
class CTTBuffer;

// One PC that this kernel knows, keyed by computer id, with the programs
// (processes) on it. The local computer also holds this program's process.
//
// Threads: kernel thread only (the registry); the host reaches the local
// process's modules through CKernelThread's registry calls.
class CComputer {
public:
    static constexpr uint32_t kAnyKernel = 0xFFFFFFFFu;

    CComputer(CKernelThread* kernel, CKernelObserver* observer, int64_t id, uint32_t ip);
    virtual ~CComputer();

    CComputer(const CComputer&) = delete;
    CComputer& operator=(const CComputer&) = delete;

    // Makes this program's process (process id and product id of the
    // package, no link) and stores it under its id.
    CProcess* CreateLocalProcess();

    // A connection that the listener accepted: a link for the peer made, a
    // process with it stored under kernelId and the link started on s. When
    // the kernel id has an entry already, s is closed and the result is
    // false. address: where the connection came from; localPeer: the peer
    // runs on this computer; requireProof: the peer must prove the remote
    // password before the link passes anything else.
    bool AcceptProcess(uint8_t product, uint32_t programType, const std::string& name, int64_t computerId,
                       uint32_t kernelId, platform::SocketHandle s, bool localPeer, bool requireProof);
    // A link that this program opened, once the peer's hello has come: the
    // computer takes the peer's computer id and a process with the link is
    // stored under the peer's kernel id, replacing an entry stored there.
    // False (link deleted) when the kernel id is this program's own.
    bool AddLinkedProcess(std::unique_ptr<CSocketPair> link);

    // Reads the rest of a computer description whose id the caller has read.
    // Only the process of senderKernel is taken, the others are read past;
    // kAnyKernel takes every process.
    void ReadConfiguration(CTTBuffer& buffer, uint32_t senderKernel);
    // Computer description; with localOnly the local computer description
    // (only the local process, or a count of 0 without one).
    void Write(CTTBuffer& buffer, bool localOnly);
    // Single-process description: u32 1, id, address, then u32 1 and the
    // process, or u32 0 when the kernel id is unknown.
    void WriteProcess(CTTBuffer& buffer, uint32_t kernelId, bool markInactive);

    // Kernel id 0: the local process; kAnyKernel: the first match in
    // ascending kernel id; otherwise that process only.
    CModuleContainer* FindModule(uint32_t kernelId, uint16_t moduleId) const;
    // A new entry in the process under that kernel id; null when unknown.
    CModuleContainer* CreateModuleEntry(uint32_t kernelId, uint16_t moduleId);

    // The local process's registry operations.
    void AddModule(const ModuleDescriptor& descriptor);
    CModuleContainer* GetFirstModule(ModuleCursor& cursor) const;
    CModuleContainer* GetNextModule(ModuleCursor& cursor) const;

    // Takes ownership: the local process for kernel id 0 or this program's
    // id, otherwise the process under the id; unknown: undeliverable.
    void Deliver(uint32_t kernelId, CMessage* msg);
    // A copy to module 0 of every process of this PC other than this
    // program; msg itself is not consumed.
    void SendToRemoteProcesses(const CMessage& msg);

    // Closes the link of every process with the closed notification; the
    // entries stay.
    void CloseLinks();
    // Closes the process's link, deletes the process and removes its entry.
    void RemoveProcess(uint32_t kernelId, bool notify);

    CProcess* FindProcess(uint32_t kernelId) const { return m_processes.Lookup(kernelId); }
    CProcess* GetLocalProcess() const { return m_localProcess; }
    // A process first met in a configuration (product 255, no link) is made
    // and stored when the kernel id has none.
    CProcess* GetOrCreateProcess(uint32_t kernelId);
    int GetProcessCount() const { return m_processes.GetCount(); }
    using ProcessPosition = CObjectMap<uint32_t, CProcess>::Position;
    CProcess* GetFirstProcess(ProcessPosition& position) const { return m_processes.GetFirst(position); }
    CProcess* GetNextProcess(ProcessPosition& position) const { return m_processes.GetNext(position); }

    int64_t GetId() const { return m_id; }
    void SetId(int64_t id) { m_id = id; }
    uint32_t GetIpAddress() const { return m_ip; }
    void SetIpAddress(uint32_t ip) { m_ip = ip; }

private:
    CKernelThread* m_kernel;
    CKernelObserver* m_observer;
    int64_t m_id;
    uint32_t m_ip;
    CProcess* m_localProcess = nullptr;
    CObjectMap<uint32_t, CProcess> m_processes;
};

}  // namespace ravelo
