#include "sdk/hardware/RFBaseStationInfoContainer.h"

#include <memory>

namespace quelto {

void CRFBaseStationInfoContainer::Configure(CMessageSink* sink, uint32_t connectionId, uint32_t contextId,
                                            uint32_t moduleVersion)
{
    m_route.Address(sink, connectionId, contextId);
    m_diagnosticsRequest.SetVersion(moduleVersion);
    m_receiverRequest.SetVersion(moduleVersion);
    m_transponderRequest.SetVersion(moduleVersion);
}

void CRFBaseStationInfoContainer::Resubscribe(bool on, bool ready, uint32_t setupId)
{
    if (m_diagnosticsRequest.IsWanted())
        SubscribeDiagnostics(on, ready, setupId);
    if (m_receiverRequest.IsWanted())
        SubscribeReceiverDiagnostics(on, ready, setupId);
    if (m_transponderRequest.IsWanted())
        SubscribeTransponderDiagnostics(on, ready, setupId);
}

bool CRFBaseStationInfoContainer::HandleMessage(CMessage& message)
{
    switch (message.GetId()) {
    case kReceiverInfoId:
        ReadReceiverInfo(message);
        return true;
    case kReceiverDiagnosticsId:
        ReadReceiverDiagnostics(message);
        return true;
    case kTransponderDiagnosticsId:
        ReadTransponderDiagnosticsGroup(message);
        return true;
    case kDiagnosticsId:
        ReadDiagnostics(message);
        return true;
    default:
        return false;
    }
}

// Lives for the one report.
void CRFBaseStationInfoContainer::ReadReceiverInfo(CMessage& message)
{
    message.Rewind();
    uint64_t key = 0;
    std::unique_ptr<CRFBaseStationReceiverInfo> record = ReadKeyedRecord<CRFBaseStationReceiverInfo>(message, key);
    if (record == nullptr) {
        LogDroppedRecord("RF base-station receiver information", message.GetId());
        return;
    }
    m_owner->OnRFBaseStationReceiverInfo(1, record.get());
}

void CRFBaseStationInfoContainer::ReadReceiverDiagnostics(CMessage& message)
{
    m_receiver.ReadOne(message, "RF base-station receiver diagnostics",
                       [&](uint32_t kind, CRFBaseStationReceiverDiagnostics* record) {
                           m_owner->OnRFBaseStationReceiverDiagnostics(kind, record);
                       });
}

void CRFBaseStationInfoContainer::ReadTransponderDiagnosticsGroup(CMessage& message)
{
    m_transponder.ReadOne(message, "RF base-station transponder diagnostics",
                          [&](uint32_t kind, CRFBaseStationTransponderDiagnosticsGroup* record) {
                              m_owner->OnRFBaseStationTransponderDiagnostics(kind, record);
                          });
}

void CRFBaseStationInfoContainer::ReadDiagnostics(CMessage& message)
{
    m_diagnostics.ReadOne(
        message, "RF base-station diagnostics",
        [&](uint32_t kind, CRFBaseStationDiagnostics* record) { m_owner->OnRFBaseStationDiagnostics(kind, record); });
}

void CRFBaseStationInfoContainer::RemoveDevice(int64_t deviceId)
{
    m_diagnostics.Remove(deviceId, [&](uint32_t kind, CRFBaseStationDiagnostics* record) {
        m_owner->OnRFBaseStationDiagnostics(kind, record);
    });
    m_receiver.Remove(deviceId, [&](uint32_t kind, CRFBaseStationReceiverDiagnostics* record) {
        m_owner->OnRFBaseStationReceiverDiagnostics(kind, record);
    });
    m_transponder.Remove(deviceId, [&](uint32_t kind, CRFBaseStationTransponderDiagnosticsGroup* record) {
        m_owner->OnRFBaseStationTransponderDiagnostics(kind, record);
    });
}

void CRFBaseStationInfoContainer::Clear(bool forgetSetup)
{
    m_diagnostics.Clear();
    m_receiver.Clear();
    m_transponder.Clear();
    if (forgetSetup) {
        m_diagnosticsRequest.Forget();
        m_receiverRequest.Forget();
        m_transponderRequest.Forget();
    }
}

}  // namespace quelto
