/*
 * Turns the callbacks of the event data observer into checks that end the run at the first one
 * that fails. The overrides pass what they get to one check for lists and one for single records;
 * hit groups have their own. The observer keeps no state, so it judges a notification only by what
 * it is handed. Consistent looks at a store from outside: first its table and index, then its
 * current records against the addresses found in the table. Its walks move the store's own cursor,
 * so a caller's unfinished walk loses its place.
 */
#pragma once
// What the fuzz targets of the hardware manager's event data check: the observer that every list
// and record it is handed is live, and a store whose table, index and current state agree.

#include <cstdint>
#include <set>

#include "fuzz/ContainerChecks.h"
#include "sdk/hardware/HMEventDataObserver.h"

namespace ravelo::fuzz {

using namespace quelto;

// Every list it is handed holds live items; a clear hands over an empty one; a deletion hands over
// items no longer in the table.
struct EventListChecker : quelto::CHMEventDataObserver {
    template <class T>
    void List(uint32_t kind, CCursorVector<T>& list)
    {
        // The walk stops at the first null and its count must equal the list's own: a list of 5
        // whose third item is null counts 2 and fails. A kind above 4 fails too.
        CheckNotifiedList(kind, list);
    }
    void OnCANMessages(uint32_t k, uint32_t, CCursorVector<CHMCANMessage>& l) override { List(k, l); }
    void OnDateActivities(uint32_t k, uint32_t, CCursorVector<CDateActivity>& l) override { List(k, l); }
    void OnDeviceStatuses(uint32_t k, uint32_t, CCursorVector<CHMDeviceStatus>& l) override { List(k, l); }
    void OnDriverInfos(uint32_t k, uint32_t, CCursorVector<CHMDriverInfo>& l) override { List(k, l); }
    void OnIOEvents(uint32_t k, uint32_t, CCursorVector<CHMIOEvent>& l) override { List(k, l); }
    void OnIOStatuses(uint32_t k, uint32_t, CCursorVector<CHMIOStatus>& l) override { List(k, l); }
    void OnLoopTriggers(uint32_t k, uint32_t, CCursorVector<CHMLoopTrigger>& l) override { List(k, l); }
    void OnLoopStatuses(uint32_t k, uint32_t, CCursorVector<CHMLoopStatus>& l) override { List(k, l); }
    void OnManualEvents(uint32_t k, uint32_t, CCursorVector<CHMManualEvent>& l) override { List(k, l); }
    void OnPassings(uint32_t k, uint32_t, CCursorVector<CHMPassing>& l) override { List(k, l); }
    void OnPassingTriggers(uint32_t k, uint32_t, CCursorVector<CHMPassingTrigger>& l) override { List(k, l); }
    void OnRFTransponderGPSInfos(uint32_t k, uint32_t, CCursorVector<CHMRFTransponderGPSInfo>& l) override
    {
        List(k, l);
    }
    void OnRFTransponderSpeedInfos(uint32_t k, uint32_t, CCursorVector<CHMRFTransponderSpeedInfo>& l) override
    {
        List(k, l);
    }
    void OnTransponderActivities(uint32_t k, uint32_t, CCursorVector<CTransponderActivity>& l) override { List(k, l); }
    void OnTransponderStatuses(uint32_t k, uint32_t, CCursorVector<CHMTransponderStatus>& l) override { List(k, l); }
    template <class T>
    void Record(uint32_t kind, T* record)
    {
        // Both comparisons must agree: kind 4 with null passes, kind 4 with a record fails, and so
        // does kind 1 with null. The record itself is not read.
        Require((kind == 4) == (record == nullptr), "a record with every kind but 4");
    }
    // A clear shows as a null pointer here, where the list callbacks show it as an empty list.
    void OnCurrentDeviceStatus(uint32_t k, CHMDeviceStatus* r) override { Record(k, r); }
    void OnCurrentDriverInfo(uint32_t k, CHMDriverInfo* r) override { Record(k, r); }
    void OnCurrentIOStatus(uint32_t k, CHMIOStatus* r) override { Record(k, r); }
    void OnCurrentLoopStatus(uint32_t k, CHMLoopStatus* r) override { Record(k, r); }
    void OnCurrentLoopTrigger(uint32_t k, CHMLoopTrigger* r) override { Record(k, r); }
    void OnCurrentTransponderStatus(uint32_t k, CHMTransponderStatus* r) override { Record(k, r); }
    void OnPassingInfo(uint32_t k, CPassingInfo* r) override { Record(k, r); }
    void OnCANMessageBoxDiagnostics(uint32_t k, CCANMessageBoxDiagnostics* r) override { Record(k, r); }
    void OnDeviceFirmwareUpdateInfo(uint32_t k, CDeviceFirmwareUpdateInfo* r) override { Record(k, r); }
    void OnDeviceGPSInfo(uint32_t k, CDeviceGPSInfo* r) override { Record(k, r); }
    void OnDeviceLogInfo(uint32_t k, CDeviceLogInfo* r) override { Record(k, r); }
    void OnDeviceNTPInfo(uint32_t k, CDeviceNTPInfo* r) override { Record(k, r); }
    void OnDeviceResendDataInfo(uint32_t k, CDeviceResendDataInfo* r) override { Record(k, r); }
    void OnDeviceSystemInfo(uint32_t k, CDeviceSystemInfo* r) override { Record(k, r); }
    void OnDeviceVersionInfo(uint32_t k, CDeviceVersionInfo* r) override { Record(k, r); }
    void OnDeviceConnectionInfo(uint32_t k, CDeviceConnectionInfo* r) override { Record(k, r); }
    void OnLatencyHistogram(uint32_t k, CLatencyHistogram* r) override { Record(k, r); }
    void OnRFBaseStationDiagnostics(uint32_t k, CRFBaseStationDiagnostics* r) override { Record(k, r); }
    void OnRFBaseStationReceiverInfo(uint32_t k, CRFBaseStationReceiverInfo* r) override { Record(k, r); }
    void OnRFBaseStationReceiverDiagnostics(uint32_t k, CRFBaseStationReceiverDiagnostics* r) override { Record(k, r); }
    void OnRFBaseStationTransponderDiagnostics(uint32_t k, CRFBaseStationTransponderDiagnosticsGroup* r) override
    {
        Record(k, r);
    }
    void OnDMKInterfaceDiagnostics(uint32_t k, DMKInterfaceDiagnostics* r) override { Record(k, r); }
    // A kept list is the container's own: every group in it is a live object.
    void OnHitGroups(uint32_t k, uint32_t, CCursorVector<CHitGroup>& l) override
    {
        Require(k <= 1, "hit groups as a list or one group");
        // The null test has to come first, as GetCount reads through the pointer. The count must
        // stay below 1,048,576.
        for (CHitGroup* group : l)
            Require(group != nullptr && group->GetCount() < (1u << 20), "a live hit group");
    }
};

template <class C>
void Consistent(C& container)
{
    const std::set<const void*> items = CheckTable(container);
    // A container without GetCurrentHead still compiles and gets the table check alone.
    if constexpr (requires { container.GetCurrentHead(); }) {
        uint32_t current = 0;
        // Own copies are told by address: a current record that is also a table item fails. The
        // bound inside the loop ends a walk that runs in a circle: with a count of 3, the fourth
        // record fails.
        for (auto* record = container.GetCurrentHead(); record != nullptr; record = container.GetCurrentNext())
            Require(items.count(record) == 0 && ++current <= container.GetCurrentCount(),
                    "current records are own copies");
        // Catches the walk that ends early, which the bound in the loop lets pass: 2 records with
        // a count of 3 fail only here.
        Require(current == container.GetCurrentCount(), "the current walk covers the index");
    }
}

}  // namespace ravelo::fuzz
