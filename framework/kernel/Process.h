#pragma once

#include <cstdint>
#include <memory>

#include "framework/kernel/Kernel.h"
#include "framework/kernel/ModuleDescriptor.h"
#include "framework/kernel/ObjectMap.h"

namespace ravelo {

class CKernelObserver;
class CKernelThread;
class CMessage;
class CModuleContainer;
class CSocketPair;
class CTTBuffer;

// One program (kernel) on a computer, keyed by its process id. The local
// process owns the containers of this program's modules; any other process
// is reached through its kernel link, or is known only from a configuration
// that a linked kernel reported, and then holds entries that never run.
//
// Threads: kernel thread only. The module map of the local process changes
// only there; the host reads it through CKernelThread (KernelThread.h says why
// that needs no lock).
class CProcess {
public:
    static constexpr uint8_t kUnknownProduct = 255;

    // link: the kernel link to the program, none for this program's own
    // process and for a program known only from a configuration.
    CProcess(uint32_t kernelId, uint8_t product, CKernelThread* kernel, CKernelObserver* observer,
             std::unique_ptr<CSocketPair> link);
    // Product id unknown (255): a process first met in a configuration.
    CProcess(uint32_t kernelId, CKernelThread* kernel, CKernelObserver* observer, std::unique_ptr<CSocketPair> link);
    // Closes the link without the closed notification, then deletes every
    // container or module entry.
    virtual ~CProcess();

    CProcess(const CProcess&) = delete;
    CProcess& operator=(const CProcess&) = delete;

    // Registers a module of this program; a second registration of an id is
    // refused with a debug text and the first container stays.
    void AddModule(const ModuleDescriptor& descriptor);
    // An entry describing a module of another program: no kernel, no
    // observer, never started. Replaces (and deletes) an entry stored there.
    CModuleContainer* CreateModuleEntry(int64_t computerId, uint16_t moduleId);
    // Reads the rest of a process description after its kernel id.
    void ReadModules(int64_t computerId, CTTBuffer& buffer);
    // Reads past the rest of a process description, keeping nothing.
    static void SkipModules(int64_t computerId, CTTBuffer& buffer);

    CModuleContainer* FindModule(uint16_t moduleId) const;
    CModuleContainer* GetFirstModule(ModuleCursor& cursor) const;
    CModuleContainer* GetNextModule(ModuleCursor& cursor) const;

    // Process description; with markInactive every entry's active flag is
    // cleared before it is written and stays cleared.
    void Write(CTTBuffer& buffer, bool markInactive);
    // Takes ownership: into the link, to the destination module's
    // container, or answered as undeliverable by the kernel.
    void Deliver(CMessage* msg);
    void CloseLink(bool notify);

    uint32_t GetKernelId() const { return m_kernelId; }
    uint8_t GetProductId() const { return m_productId; }
    void SetProductId(uint8_t productId) { m_productId = productId; }
    CSocketPair* GetLink() const { return m_link.get(); }
    // True for the process of this program.
    bool IsLocal() const { return m_local; }
    void SetLocal(bool local) { m_local = local; }
    int GetModuleCount() const { return m_modules.GetCount(); }

private:
    CKernelThread* m_kernel;
    CKernelObserver* m_observer;
    uint32_t m_kernelId;
    uint8_t m_productId;
    std::unique_ptr<CSocketPair> m_link;
    CObjectMap<uint16_t, CModuleContainer> m_modules;
    bool m_local = false;
};

}  // namespace ravelo
