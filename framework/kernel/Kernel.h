#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "framework/kernel/ModuleDescriptor.h"
#include "framework/kernel/ObjectMap.h"
#include "framework/kernel/ZTLMessageThread.h"

namespace ravelo {

class CMessage;
class CModuleContainer;

// Caller-held place in a walk over the module containers of this process.
using ModuleCursor = CObjectMap<uint16_t, CModuleContainer>::Position;

// The kernel as the host program sees it: a message thread with the module
// registry and helpers that post kernel commands to the kernel itself.
//
// Threads: the host thread calls the registry operations and the command
// helpers; the commands run on the kernel thread.
class CKernel : public CZTLMessageThread {
public:
    CKernel() = default;
    ~CKernel() override = default;

    // Registry, called on the host thread while it sets its modules up.
    virtual void AddModule(const ModuleDescriptor& descriptor) = 0;
    virtual CModuleContainer* GetFirstModule(ModuleCursor& cursor) = 0;
    virtual CModuleContainer* GetNextModule(ModuleCursor& cursor) = 0;
    virtual CModuleContainer* FindModule(uint16_t moduleId) = 0;

    // Each posts a new message to module 0 of this program with no source;
    // the kernel thread carries it out.
    void OpenConnection(uint32_t address, uint16_t port);
    void CloseAllConnections();
    void StopListening();
    void RequestShutdown(uint32_t forced);
    // Addressed to the module itself.
    void StartModule(uint16_t moduleId, bool start);
    void StartAllModules();
    void StopAllModules();
    void ResolveKernels();
    void ModifyLanguage(uint32_t languageNumber);
    void ModifyPassword(const std::string& password);

private:
    void PostCommand(uint16_t type, uint16_t destModule, const std::function<void(CMessage&)>& fill);
};

}  // namespace ravelo
