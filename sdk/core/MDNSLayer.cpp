#include "sdk/core/MDNSLayer.h"

namespace quelto {

CMDNSLayer::~CMDNSLayer() { Stop(); }

void CMDNSLayer::Start(CBaseMessageQueue* owner, const std::string& name, uint64_t hardwareAddress,
                       const CParameters& parameters)
{
    Stop();
    m_thread = std::make_unique<CMDNSThread>(owner);
    m_thread->SetRegistrationName(name, hardwareAddress);
    m_thread->SetParameters(parameters);
    m_thread->SetMaxLevel(LOG_DBG1);
    m_thread->Start();
}

void CMDNSLayer::Browse(const std::string& type, const std::string& domain)
{
    if (!m_thread)
        return;
    auto* request = new CMessage(CMDNSThread::kBrowseRequest);
    request->Write(uint8_t{1}).Write(type).Write(domain);
    m_thread->Push(request);
}

void CMDNSLayer::Stop() { m_thread.reset(); }

}  // namespace quelto
