#include "sdk/trackmodel/MMComm.h"

#include <algorithm>

namespace quelto {

CMMCommObserver::~CMMCommObserver()
{
    if (m_comm != nullptr)
        m_comm->RemoveObserver(this);
}

CMMComm::~CMMComm()
{
    Reset(false);
    for (CMMCommObserver*& observer : m_observers) {
        if (observer != nullptr)
            observer->m_comm = nullptr;
        observer = nullptr;
    }
}

void CMMComm::OnMessage(CMessage* message)
{
    std::unique_ptr<CMessage> owned(message);
    const uint32_t requestId = owned->GetRequestId();
    switch (owned->GetId()) {
    case 0x2B0001:
        Reset(false);
        m_connectionId = owned->GetSourceAddress();
        Tell([](CMMCommObserver& o) { o.OnReady(); });
        return;
    case 0x2B0002:
        Reset(true);
        return;
    case 0x2B0003:
        m_connectionId = owned->GetSourceAddress();
        Tell([](CMMCommObserver& o) { o.OnRestart(); });
        Reset(true);
        return;
    case 0x2B0004: {
        uint32_t setupId = kNone;
        owned->Read(setupId);
        m_pending = false;
        m_subscribedSetupId = setupId;
        Tell([&](CMMCommObserver& o) { o.OnSystemSetupSubscribed(setupId); });
        return;
    }
    case 0x2B0005:
    case 0x2B0007: {
        const uint32_t kind = owned->GetId() == 0x2B0005 ? 0 : 2;
        if (m_settings == nullptr)
            m_settings = std::make_unique<CMirrorSettings>();
        m_settings->Serialize(*owned, true);
        Tell([&](CMMCommObserver& o) { o.OnMirrorSettingsChanged(kind, requestId, *m_settings); });
        return;
    }
    case 0x2B0009:
    case 0x2B000B: {
        const uint32_t kind = owned->GetId() == 0x2B0009 ? 0 : 2;
        if (m_status == nullptr)
            m_status = std::make_unique<CMirrorStatus>();
        m_status->Serialize(*owned, true);
        Tell([&](CMMCommObserver& o) { o.OnMirrorStatusChanged(kind, requestId, *m_status); });
        return;
    }
    default:
        return;
    }
}

void CMMComm::SubscribeSystemSetup(uint32_t setupId)
{
    if (setupId == m_subscribedSetupId || m_pending)
        return;
    m_subscribedSetupId = kNone;
    m_pending = true;
    auto message = std::make_unique<CMessage>(0x2B0004, kModule, m_connectionId, kVersion);
    message->Write(setupId);
    if (m_sink != nullptr)
        m_sink->SendMessage(message.release());
}

void CMMComm::Reset(bool notify)
{
    if (notify)
        Tell([](CMMCommObserver& o) { o.OnReset(); });
    m_connectionId = kNone;
    m_subscribedSetupId = kNone;
    m_pending = false;
    m_settings.reset();
    m_status.reset();
}

bool CMMComm::AddObserver(CMMCommObserver* observer)
{
    if (observer == nullptr || std::find(m_observers.begin(), m_observers.end(), observer) != m_observers.end())
        return false;
    const auto free = std::find(m_observers.begin(), m_observers.end(), nullptr);
    if (free == m_observers.end())
        return false;
    *free = observer;
    observer->m_comm = this;
    return true;
}

bool CMMComm::RemoveObserver(CMMCommObserver* observer)
{
    const auto found = std::find(m_observers.begin(), m_observers.end(), observer);
    if (observer == nullptr || found == m_observers.end())
        return false;
    *found = nullptr;
    observer->m_comm = nullptr;
    return true;
}

}  // namespace quelto
