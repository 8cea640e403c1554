#pragma once
// What the event containers report to their owner (the event-data client), which passes each call
// on to its registered observers; every operation does nothing unless an observer overrides it.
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
#include "sdk/objects/TransponderActivity.h"

namespace quelto {

class CHMEventDataObserver {
public:
    virtual ~CHMEventDataObserver() = default;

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

    // (change kind, current record; null with kind 4)
    virtual void OnCurrentDeviceStatus(uint32_t, CHMDeviceStatus*) {}
    virtual void OnCurrentDriverInfo(uint32_t, CHMDriverInfo*) {}
    virtual void OnCurrentIOStatus(uint32_t, CHMIOStatus*) {}
    virtual void OnCurrentLoopStatus(uint32_t, CHMLoopStatus*) {}
    virtual void OnCurrentLoopTrigger(uint32_t, CHMLoopTrigger*) {}
    virtual void OnCurrentTransponderStatus(uint32_t, CHMTransponderStatus*) {}

    // Results of item requests: (0, request id, list) and (0, request id, first word, second word).
    virtual void OnDeviceStatusRequestItems(uint32_t, uint32_t, CCursorVector<CHMDeviceStatus>&) {}
    virtual void OnIOEventRequestItems(uint32_t, uint32_t, CCursorVector<CHMIOEvent>&) {}
    virtual void OnPassingRequestItems(uint32_t, uint32_t, CCursorVector<CHMPassing>&) {}
    virtual void OnDeviceStatusRequestEnd(uint32_t, uint32_t, uint32_t, uint32_t) {}
    virtual void OnIOEventRequestEnd(uint32_t, uint32_t, uint32_t, uint32_t) {}
    virtual void OnPassingRequestEnd(uint32_t, uint32_t, uint32_t, uint32_t) {}

    // (1, record)
    virtual void OnPassingInfo(uint32_t, CPassingInfo*) {}
    // (1 for the first record, 2 after)
    virtual void OnCANMessageBoxDiagnostics(uint32_t, CCANMessageBoxDiagnostics*) {}
};

}  // namespace quelto
