#pragma once
// What the event containers report to their owner (the event-data client), which passes each call
// on to its registered observer; every operation does nothing unless an observer overrides it.
// Lists are copies made for the call; records stay the container's.
//
// Threads: the thread that pumps the SDK object.

#include <cstdint>

#include "sdk/objects/CursorVector.h"
#include "sdk/objects/DateActivity.h"
#include "sdk/objects/DeviceBlockRecord.h"
#include "sdk/objects/DeviceInfoRecords.h"
#include "sdk/objects/HMCANMessage.h"
#include "sdk/objects/HMDeviceStatus.h"
#include "sdk/objects/HMDriverInfo.h"
#include "sdk/objects/HMIOEvent.h"
#include "sdk/objects/HMIOStatus.h"
#include "sdk/objects/HMLoopStatus.h"
#include "sdk/objects/HMLoopTrigger.h"
#include "sdk/objects/HMManualEvent.h"
#include "sdk/objects/HMPassing.h"
#include "sdk/objects/HMPassingTrigger.h"
#include "sdk/objects/HMRFTransponderGPSInfo.h"
#include "sdk/objects/HMRFTransponderSpeedInfo.h"
#include "sdk/objects/HMTransponderStatus.h"
#include "sdk/objects/HitGroup.h"
#include "sdk/objects/RFBaseStationTransponderDiagnosticsGroup.h"
#include "sdk/objects/TransponderActivity.h"

namespace quelto {

class CHMEventData;

class CHMEventDataObserver {
public:
    // Leaves the client it is attached to.
    virtual ~CHMEventDataObserver();

    // (change kind, record)
    virtual void OnCANMessageBoxDiagnostics(uint32_t, CCANMessageBoxDiagnostics*) {}
    virtual void OnDeviceFirmwareUpdateInfo(uint32_t, CDeviceFirmwareUpdateInfo*) {}
    virtual void OnDeviceGPSInfo(uint32_t, CDeviceGPSInfo*) {}
    virtual void OnDeviceLogInfo(uint32_t, CDeviceLogInfo*) {}
    virtual void OnLoopReceiverInfos(uint32_t, CCursorVector<CLoopReceiverInfo>&) {}
    virtual void OnDeviceNTPInfo(uint32_t, CDeviceNTPInfo*) {}
    virtual void OnDeviceResendDataInfo(uint32_t, CDeviceResendDataInfo*) {}
    virtual void OnDeviceSystemInfo(uint32_t, CDeviceSystemInfo*) {}
    virtual void OnDeviceVersionInfo(uint32_t, CDeviceVersionInfo*) {}
    virtual void OnDeviceConnectionInfo(uint32_t, CDeviceConnectionInfo*) {}
    virtual void OnLatencyHistogram(uint32_t, CLatencyHistogram*) {}
    virtual void OnHitGroups(uint32_t, uint32_t, CCursorVector<CHitGroup>&) {}
    virtual void OnPassingInfo(uint32_t, CPassingInfo*) {}
    virtual void OnRFBaseStationDiagnostics(uint32_t, CRFBaseStationDiagnostics*) {}
    virtual void OnRFBaseStationReceiverInfo(uint32_t, CRFBaseStationReceiverInfo*) {}
    virtual void OnRFBaseStationReceiverDiagnostics(uint32_t, CRFBaseStationReceiverDiagnostics*) {}
    virtual void OnRFBaseStationTransponderDiagnostics(uint32_t, CRFBaseStationTransponderDiagnosticsGroup*) {}
    virtual void OnDMKInterfaceDiagnostics(uint32_t, DMKInterfaceDiagnostics*) {}

    // (change kind, current record; null with kind 4)
    virtual void OnCurrentDeviceStatus(uint32_t, CHMDeviceStatus*) {}
    virtual void OnCurrentDriverInfo(uint32_t, CHMDriverInfo*) {}
    virtual void OnCurrentIOStatus(uint32_t, CHMIOStatus*) {}
    virtual void OnCurrentLoopStatus(uint32_t, CHMLoopStatus*) {}
    virtual void OnCurrentLoopTrigger(uint32_t, CHMLoopTrigger*) {}
    virtual void OnCurrentTransponderStatus(uint32_t, CHMTransponderStatus*) {}

    // (change kind, request id, list)
    virtual void OnCANMessages(uint32_t, uint32_t, CCursorVector<CHMCANMessage>&) {}
    virtual void OnDateActivities(uint32_t, uint32_t, CCursorVector<CDateActivity>&) {}
    virtual void OnDeviceStatuses(uint32_t, uint32_t, CCursorVector<CHMDeviceStatus>&) {}
    virtual void OnDriverInfos(uint32_t, uint32_t, CCursorVector<CHMDriverInfo>&) {}
    virtual void OnIOEvents(uint32_t, uint32_t, CCursorVector<CHMIOEvent>&) {}
    virtual void OnIOStatuses(uint32_t, uint32_t, CCursorVector<CHMIOStatus>&) {}
    virtual void OnLoopTriggers(uint32_t, uint32_t, CCursorVector<CHMLoopTrigger>&) {}
    virtual void OnLoopStatuses(uint32_t, uint32_t, CCursorVector<CHMLoopStatus>&) {}
    virtual void OnManualEvents(uint32_t, uint32_t, CCursorVector<CHMManualEvent>&) {}
    virtual void OnPassings(uint32_t, uint32_t, CCursorVector<CHMPassing>&) {}
    virtual void OnPassingTriggers(uint32_t, uint32_t, CCursorVector<CHMPassingTrigger>&) {}
    virtual void OnRFTransponderGPSInfos(uint32_t, uint32_t, CCursorVector<CHMRFTransponderGPSInfo>&) {}
    virtual void OnRFTransponderSpeedInfos(uint32_t, uint32_t, CCursorVector<CHMRFTransponderSpeedInfo>&) {}
    virtual void OnTransponderActivities(uint32_t, uint32_t, CCursorVector<CTransponderActivity>&) {}
    virtual void OnTransponderStatuses(uint32_t, uint32_t, CCursorVector<CHMTransponderStatus>&) {}

    // Results of item requests: (0, request id, first word, second word) and (0, request id, list).
    virtual void OnDeviceStatusRequestEnd(uint32_t, uint32_t, uint32_t, uint32_t) {}
    virtual void OnDeviceStatusRequestItems(uint32_t, uint32_t, CCursorVector<CHMDeviceStatus>&) {}
    virtual void OnIOEventRequestEnd(uint32_t, uint32_t, uint32_t, uint32_t) {}
    virtual void OnIOEventRequestItems(uint32_t, uint32_t, CCursorVector<CHMIOEvent>&) {}
    virtual void OnPassingRequestEnd(uint32_t, uint32_t, uint32_t, uint32_t) {}
    virtual void OnPassingRequestItems(uint32_t, uint32_t, CCursorVector<CHMPassing>&) {}

    // Registers with client unless attached already.
    void AttachEventData(CHMEventData* client);
    // Leaves client when it is the attached one.
    void DetachEventData(CHMEventData* client);
    // The client is going: forgotten without calling it.
    void ForgetEventData(CHMEventData* client);
    CHMEventData* GetEventData() const { return m_eventData; }

private:
    CHMEventData* m_eventData = nullptr;
};

}  // namespace quelto
