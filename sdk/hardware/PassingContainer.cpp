#include "sdk/hardware/PassingContainer.h"

#include <algorithm>

namespace quelto {

CPassingContainer::CPassingContainer(CHMEventDataObserver* owner) : CEventContainer(owner, 0x30032, "passing") {}

uint32_t CPassingContainer::PassingVersion(uint32_t hardwareManagerVersion)
{
    const uint32_t version = std::min(hardwareManagerVersion, CHMPassing::kCurrentProtocolFirst);
    return version == 0x1000043 ? 0x1000042 : version;
}

void CPassingContainer::SetConnection(CMessageSink* sink, uint32_t connectionId, uint32_t contextId,
                                      uint32_t hardwareManagerVersion)
{
    CEventContainer::SetConnection(sink, connectionId, contextId, PassingVersion(hardwareManagerVersion));
}

void CPassingContainer::ClearTable(bool forgetSetup)
{
    CEventContainer::ClearTable(forgetSetup);
    m_passingInfo.clear();
    m_passingInfoSubscribed = false;
}

bool CPassingContainer::SubscribePassingInfo(bool on, bool ready, uint32_t setupId)
{
    m_passingInfoWanted = on;
    if (on == m_passingInfoSubscribed || setupId == kNoSetup || !ready)
        return false;
    m_passingInfoSubscribed = on;
    SendRequest(kPassingInfoId, on, setupId);
    return true;
}

void CPassingContainer::ReadPassingInfo(CMessage& message)
{
    if (!m_keepItems)
        return;
    message.Rewind();
    uint32_t low = 0, high = 0;
    message.Read(low).Read(high);
    auto record = std::make_unique<CPassingInfo>(low, high);
    record->Serialize(message, true);
    if (message.IsReadFailed()) {
        WriteSdkLog("[SDK] The passing information does not fit its message; it is dropped.\n");
        return;
    }
    CPassingInfo* raw = record.get();
    m_passingInfo[raw->m_recordId] = std::move(record);
    m_owner->OnPassingInfo(1, raw);
}

CPassingInfo* CPassingContainer::FindPassingInfo(uint32_t recordId) const
{
    auto at = m_passingInfo.find(recordId);
    return at == m_passingInfo.end() ? nullptr : at->second.get();
}

}  // namespace quelto
