/*
 * Follows one data manager instance and mirrors its export switch. An up event stores the
 * instance's address and asks for the switch; the answer comes back through OnMessage, which
 * checks it against that address. SetExportSwitch only sends, so the mirrored value changes on an
 * answer alone.
 */
#include "framework/views/N6DataComm.h"

#include <memory>

#include "framework/kernel/BaseModule.h"
#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/Message.h"
#include "framework/views/DMMessages.h"

namespace ravelo {

CN6DataComm::~CN6DataComm() = default;

void CN6DataComm::OnModuleChanged(uint16_t moduleId, uint32_t kernelId, int64_t computerId, uint32_t up)
{
    if (moduleId != N6_DATA_MANAGER_MODULE || up == 0)
        return;
    // The address is stored before the request because Send reads it from these members.
    m_kernelId = kernelId;
    m_computerId = computerId;
    Send(N6_EXPORT_SWITCH, nullptr);
}

void CN6DataComm::OnMessage(CMessage& message)
{
    if (message.GetType() != N6_EXPORT_SWITCH) {
        DebugPrint("Message 0x%08X not implemented (0x%04X -> 0x%04X)!\r\n", static_cast<unsigned>(message.GetType()),
                   static_cast<unsigned>(message.GetSourceModule()), static_cast<unsigned>(message.GetDestModule()));
        return;
    }
    // An instance the client no longer addresses speaks for nobody here.
    if (message.GetSourceKernel() != m_kernelId || message.GetSourceComputer() != m_computerId)
        return;
    uint32_t value = 0;
    message.Read(value);
    // A message too short for the value leaves the last known switch in place.
    if (!message.IsReadFailed())
        m_exportSwitch = value;
}

void CN6DataComm::SetExportSwitch(uint32_t value) { Send(N6_SET_EXPORT_SWITCH, &value); }

void CN6DataComm::Send(uint16_t type, const uint32_t* value)
{
    if (m_module == nullptr)
        return;
    auto message = std::make_unique<CMessage>(type, N6_DATA_MANAGER_MODULE, m_kernelId, m_computerId);
    if (value != nullptr)
        message->Write(*value);
    // release() gives up this side's ownership, so the message must not be touched after the call.
    m_module->SendMessage(message.release());
}

}  // namespace ravelo
