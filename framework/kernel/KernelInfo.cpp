#include "framework/kernel/KernelInfo.h"

#include "framework/kernel/Package.h"
#include "framework/kernel/TTBuffer.h"

namespace ravelo {

CKernelInfo::CKernelInfo(int64_t key) : m_key(key)
{
    if (g_pPackage != nullptr) {
        m_name = g_pPackage->GetHostName();
        m_computerId = static_cast<int64_t>(g_pPackage->GetComputerId());
    }
}

void CKernelInfo::Serialize(CTTBuffer& buffer, bool read)
{
    if (read) {
        buffer.Read(m_key).ReadText(m_name).Read(m_address).Read(m_netmask).Read(m_port);
        buffer.Read(m_computerId).Read(m_productId).Read(m_languageId).Read(m_protocolVersion);
        buffer.Read(m_productVersion).Read(m_programType);
        buffer.ReadText(m_applicationName).ReadText(m_versionText).ReadText(m_thirdText).ReadText(m_fourthText);
        buffer.Read(m_missCount);
    } else {
        buffer.Write(m_key).WriteText(m_name).Write(m_address).Write(m_netmask).Write(m_port);
        buffer.Write(m_computerId).Write(m_productId).Write(m_languageId).Write(m_protocolVersion);
        buffer.Write(m_productVersion).Write(m_programType);
        buffer.WriteText(m_applicationName).WriteText(m_versionText).WriteText(m_thirdText).WriteText(m_fourthText);
        buffer.Write(m_missCount);
    }
}

}  // namespace ravelo
