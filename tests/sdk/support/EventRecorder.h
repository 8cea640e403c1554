#pragma once
// An event-data observer that writes every report it hears as one line, for the tests of the
// event containers and the event-data client.

#include <string>
#include <utility>
#include <vector>

#include "sdk/hardware/HMEventDataObserver.h"
#include "tests/sdk/support/ContainerBatches.h"

namespace ravelo::test {

// Every report of the containers as one line: "<kind name> <change> r<request> [ids]" for lists,
// "current <change> <id>" for records.
struct EventRecorder : quelto::CHMEventDataObserver {
    std::vector<std::string> lines;

    void OnPassings(uint32_t k, uint32_t r, quelto::CCursorVector<quelto::CHMPassing>& l) override
    {
        lines.push_back(Line("passing", k, r, l));
    }
    void OnManualEvents(uint32_t k, uint32_t r, quelto::CCursorVector<quelto::CHMManualEvent>& l) override
    {
        lines.push_back(Line("manual", k, r, l));
    }
    void OnDeviceStatuses(uint32_t k, uint32_t r, quelto::CCursorVector<quelto::CHMDeviceStatus>& l) override
    {
        lines.push_back(Line("device", k, r, l));
    }
    void OnIOStatuses(uint32_t k, uint32_t r, quelto::CCursorVector<quelto::CHMIOStatus>& l) override
    {
        lines.push_back(Line("io", k, r, l));
    }
    void OnLoopStatuses(uint32_t k, uint32_t r, quelto::CCursorVector<quelto::CHMLoopStatus>& l) override
    {
        lines.push_back(Line("loopstatus", k, r, l));
    }
    void OnLoopTriggers(uint32_t k, uint32_t r, quelto::CCursorVector<quelto::CHMLoopTrigger>& l) override
    {
        lines.push_back(Line("trigger", k, r, l));
    }
    void OnDriverInfos(uint32_t k, uint32_t r, quelto::CCursorVector<quelto::CHMDriverInfo>& l) override
    {
        lines.push_back(Line("driver", k, r, l));
    }
    void OnTransponderStatuses(uint32_t k, uint32_t r, quelto::CCursorVector<quelto::CHMTransponderStatus>& l) override
    {
        lines.push_back(Line("transponder", k, r, l));
    }
    template <class T>
    void Current(uint32_t k, T* record)
    {
        lines.push_back("current " + std::to_string(k) + " " + (record ? std::to_string(record->m_block.id) : "null"));
    }
    void OnCurrentDeviceStatus(uint32_t k, quelto::CHMDeviceStatus* s) override { Current(k, s); }
    void OnCurrentIOStatus(uint32_t k, quelto::CHMIOStatus* s) override { Current(k, s); }
    void OnCurrentLoopStatus(uint32_t k, quelto::CHMLoopStatus* s) override { Current(k, s); }
    void OnCurrentLoopTrigger(uint32_t k, quelto::CHMLoopTrigger* s) override { Current(k, s); }
    void OnCurrentDriverInfo(uint32_t k, quelto::CHMDriverInfo* s) override { Current(k, s); }
    void OnCurrentTransponderStatus(uint32_t k, quelto::CHMTransponderStatus* s) override { Current(k, s); }
    void OnDeviceStatusRequestItems(uint32_t k, uint32_t r, quelto::CCursorVector<quelto::CHMDeviceStatus>& l) override
    {
        lines.push_back(Line("device items", k, r, l));
    }
    void OnDeviceStatusRequestEnd(uint32_t k, uint32_t r, uint32_t a, uint32_t b) override
    {
        lines.push_back("device end r" + std::to_string(r) + " " + std::to_string(a) + " " + std::to_string(b));
    }
    void OnPassingRequestItems(uint32_t k, uint32_t r, quelto::CCursorVector<quelto::CHMPassing>& l) override
    {
        lines.push_back(Line("passing items", k, r, l));
    }
    void OnCANMessageBoxDiagnostics(uint32_t k, quelto::CCANMessageBoxDiagnostics* box) override
    {
        lines.push_back("box " + std::to_string(k) + " " + (box ? std::to_string(box->m_block[0]) : "null"));
    }
    void OnPassingInfo(uint32_t k, quelto::CPassingInfo* info) override
    {
        lines.push_back("info " + std::to_string(k) + " " + std::to_string(info->m_recordId));
    }
    void OnIOEventRequestEnd(uint32_t, uint32_t r, uint32_t a, uint32_t b) override
    {
        lines.push_back("ioevent end r" + std::to_string(r) + " " + std::to_string(a) + " " + std::to_string(b));
    }
    void OnPassingRequestEnd(uint32_t, uint32_t r, uint32_t a, uint32_t b) override
    {
        lines.push_back("passing end r" + std::to_string(r) + " " + std::to_string(a) + " " + std::to_string(b));
    }
    void OnCANMessages(uint32_t k, uint32_t r, quelto::CCursorVector<quelto::CHMCANMessage>& l) override
    {
        lines.push_back(Line("can", k, r, l));
    }

    void OnDateActivities(uint32_t k, uint32_t r, quelto::CCursorVector<quelto::CDateActivity>& l) override
    {
        lines.push_back(Line("date", k, r, l));
    }
    void OnIOEvents(uint32_t k, uint32_t r, quelto::CCursorVector<quelto::CHMIOEvent>& l) override
    {
        lines.push_back(Line("ioevent", k, r, l));
    }
    void OnIOEventRequestItems(uint32_t k, uint32_t r, quelto::CCursorVector<quelto::CHMIOEvent>& l) override
    {
        lines.push_back(Line("ioevent items", k, r, l));
    }
    void OnPassingTriggers(uint32_t k, uint32_t r, quelto::CCursorVector<quelto::CHMPassingTrigger>& l) override
    {
        lines.push_back(Line("passingtrigger", k, r, l));
    }
    void OnRFTransponderGPSInfos(uint32_t k, uint32_t r,
                                 quelto::CCursorVector<quelto::CHMRFTransponderGPSInfo>& l) override
    {
        lines.push_back(Line("rfgps", k, r, l));
    }
    void OnRFTransponderSpeedInfos(uint32_t k, uint32_t r,
                                   quelto::CCursorVector<quelto::CHMRFTransponderSpeedInfo>& l) override
    {
        lines.push_back(Line("rfspeed", k, r, l));
    }
    void OnTransponderActivities(uint32_t k, uint32_t r,
                                 quelto::CCursorVector<quelto::CTransponderActivity>& l) override
    {
        lines.push_back(Line("activity", k, r, l));
    }

    // Keyed records: "<what> <change> <device id>" ("null" for a clear).
    template <class T>
    void Keyed(const char* what, uint32_t k, T* record)
    {
        lines.push_back(std::string(what) + " " + std::to_string(k) + " " +
                        (record ? std::to_string(record->GetDeviceId()) : "null"));
        lastRecord = record;
    }
    void OnDeviceFirmwareUpdateInfo(uint32_t k, quelto::CDeviceFirmwareUpdateInfo* r) override
    {
        Keyed("firmware", k, r);
    }
    void OnDeviceGPSInfo(uint32_t k, quelto::CDeviceGPSInfo* r) override { Keyed("gps", k, r); }
    void OnDeviceLogInfo(uint32_t k, quelto::CDeviceLogInfo* r) override { Keyed("log", k, r); }
    void OnDeviceNTPInfo(uint32_t k, quelto::CDeviceNTPInfo* r) override { Keyed("ntp", k, r); }
    void OnDeviceResendDataInfo(uint32_t k, quelto::CDeviceResendDataInfo* r) override { Keyed("resend", k, r); }
    void OnDeviceSystemInfo(uint32_t k, quelto::CDeviceSystemInfo* r) override { Keyed("system", k, r); }
    void OnDeviceVersionInfo(uint32_t k, quelto::CDeviceVersionInfo* r) override { Keyed("version", k, r); }
    void OnDeviceConnectionInfo(uint32_t k, quelto::CDeviceConnectionInfo* r) override { Keyed("connection", k, r); }
    void OnLatencyHistogram(uint32_t k, quelto::CLatencyHistogram* r) override { Keyed("latency", k, r); }
    void OnRFBaseStationDiagnostics(uint32_t k, quelto::CRFBaseStationDiagnostics* r) override { Keyed("rf", k, r); }
    void OnRFBaseStationReceiverInfo(uint32_t k, quelto::CRFBaseStationReceiverInfo* r) override
    {
        Keyed("rf receiver info", k, r);
    }
    void OnRFBaseStationReceiverDiagnostics(uint32_t k, quelto::CRFBaseStationReceiverDiagnostics* r) override
    {
        Keyed("rf receiver", k, r);
    }
    void OnRFBaseStationTransponderDiagnostics(uint32_t k,
                                               quelto::CRFBaseStationTransponderDiagnosticsGroup* r) override
    {
        lines.push_back("rf transponders " + std::to_string(k) + " " + (r ? std::to_string(r->m_block.key) : "null"));
        lastRecord = r;
    }
    void OnDMKInterfaceDiagnostics(uint32_t k, quelto::DMKInterfaceDiagnostics* r) override { Keyed("dmk", k, r); }
    void OnLoopReceiverInfos(uint32_t k, quelto::CCursorVector<quelto::CLoopReceiverInfo>& l) override
    {
        std::string ids;
        for (quelto::CLoopReceiverInfo* info : l)
            ids += (ids.empty() ? "" : ",") + std::to_string(info->GetDeviceId());
        lines.push_back("loopreceiver " + std::to_string(k) + " [" + ids + "]");
    }
    void OnHitGroups(uint32_t k, uint32_t r, quelto::CCursorVector<quelto::CHitGroup>& l) override
    {
        std::string ids;
        for (quelto::CHitGroup* group : l)
            ids += (ids.empty() ? "" : ",") + std::to_string(group->GetId());
        lines.push_back("hitgroups " + std::to_string(k) + " r" + std::to_string(r) + " [" + ids + "]");
    }

    std::vector<std::string> Take() { return std::exchange(lines, {}); }
    // The record of the last keyed report.
    const void* lastRecord = nullptr;
};

}  // namespace ravelo::test
