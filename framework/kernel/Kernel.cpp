#include "framework/kernel/Kernel.h"

#include "framework/kernel/KernelMessages.h"
#include "framework/kernel/Message.h"

namespace ravelo {

void CKernel::PostCommand(uint16_t type, uint16_t destModule, const std::function<void(CMessage&)>& fill)
{
    auto* msg = new CMessage(type, destModule, 0, 0);
    if (fill)
        fill(*msg);
    Post(msg);
}

void CKernel::OpenConnection(uint32_t address, uint16_t port)
{
    PostCommand(CONNECTION_OPEN, 0, [&](CMessage& m) { m.Write(address).Write(port); });
}

void CKernel::CloseAllConnections() { PostCommand(CONNECTION_CLOSE_ALL, 0, nullptr); }

void CKernel::StopListening() { PostCommand(STOP_LISTENING, 0, nullptr); }

void CKernel::RequestShutdown(uint32_t forced)
{
    PostCommand(REQUEST_SHUTDOWN, 0, [&](CMessage& m) { m.Write(forced); });
}

void CKernel::StartModule(uint16_t moduleId, bool start)
{
    PostCommand(start ? MODULE_START : MODULE_STOP, moduleId, nullptr);
}

void CKernel::StartAllModules() { PostCommand(MODULE_START_ALL, 0, nullptr); }

void CKernel::StopAllModules() { PostCommand(MODULE_STOP_ALL, 0, nullptr); }

void CKernel::ResolveKernels() { PostCommand(RESOLVE_KERNELS, 0, nullptr); }

void CKernel::ModifyLanguage(uint32_t languageNumber)
{
    PostCommand(MODIFY_LANGUAGE, 0, [&](CMessage& m) { m.Write(languageNumber); });
}

void CKernel::ModifyPassword(const std::string& password)
{
    PostCommand(MODIFY_PASSWORD, 0, [&](CMessage& m) { m.WriteText(password); });
}

}  // namespace ravelo
