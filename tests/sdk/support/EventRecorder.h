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
        lines.push_back("box " + std::to_string(k) + " " + std::to_string(box->m_block[0]));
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
    std::vector<std::string> Take() { return std::exchange(lines, {}); }
};

}  // namespace ravelo::test
