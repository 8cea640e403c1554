#include "sdk/api/ApplianceVerifyConnection.h"

#include "sdk/core/SdkLog.h"

namespace quelto {

CApplianceVerifyConnection::CApplianceVerifyConnection(CApplianceVerifyDelegate& delegate, std::string hostText,
                                                       std::string host, uint16_t port)
    : m_delegate(delegate), m_hostText(std::move(hostText)), m_host(std::move(host)), m_port(port)
{
}

bool CApplianceVerifyConnection::Start()
{
    if (m_started)
        return false;
    m_started = true;
    if (!Connect(m_host.c_str(), m_port, "", ""))
        return false;
    WriteSdkLog("[SDK] Verifying host: %s:%u\n", m_host.c_str(), m_port);
    return true;
}

void CApplianceVerifyConnection::OnStateChanged()
{
    // 4: the appliance closed before it described itself (a connection without account has no
    // login to refuse).
    const int32_t state = GetState();
    if ((state != STREAM_STATE_CONNECT_FAILED && state != STREAM_STATE_AUTHENTICATION_FAILED) || m_done)
        return;
    m_delegate.OnVerifyResult(*this, m_hostText, false, std::string(), nullptr);
    WriteSdkLog("[SDK] Verify host failed [%s].\n", m_hostText.c_str());
    m_done = true;
}

void CApplianceVerifyConnection::OnApplianceDescription(const std::string& versionText,
                                                        CSMAvailableAppliance& appliance)
{
    if (m_done)
        return;
    m_delegate.OnVerifyResult(*this, m_hostText, true, versionText, &appliance);
    WriteSdkLog("[SDK] Verify host completed [%s].\n", m_hostText.c_str());
    // Disconnect also ends the automatic reconnection.
    Disconnect();
    m_done = true;
}

}  // namespace quelto
