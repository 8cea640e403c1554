/*
 * Builds a module record and carries its name, thread flag and active flag through a buffer in one
 * fixed field order.
 */
#include "framework/kernel/ZTLModule.h"

#include "framework/kernel/TTBuffer.h"

namespace ravelo {

CZTLModule::CZTLModule(uint16_t moduleId, uint32_t kernelId, int64_t computerId)
    : m_moduleId(moduleId), m_kernelId(kernelId), m_computerId(computerId)
{
}

void CZTLModule::Serialize(CTTBuffer& buffer, bool read)
{
    if (read) {
        // Read through a plain local, then stored, because m_active is atomic.
        uint32_t active = 0;
        buffer.ReadText(m_name).Read(m_threadFlag).Read(active);
        m_active.store(active);
        return;
    }
    buffer.Write(m_moduleId).WriteText(m_name).Write(m_threadFlag).Write(m_active.load());
}

}  // namespace ravelo
