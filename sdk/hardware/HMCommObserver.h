#pragma once
// What the hardware-manager client reports: the module's presence, the subscribed system setup and
// every change of its nine configuration tables, in this slot order. Every operation does nothing
// unless an observer overrides it. Lists are copies made for the call; objects stay the table's
// (those of a kind-3 list are deleted right after it).
//
// Threads: the thread that pumps the SDK object.

#include <cstdint>

#include "sdk/objects/CursorVector.h"
#include "sdk/objects/HMDevice.h"
#include "sdk/objects/HMIOTerminal.h"
#include "sdk/objects/HMLoop.h"
#include "sdk/objects/HMLoopPreset.h"
#include "sdk/objects/HMRFBaseStation.h"
#include "sdk/objects/HMRFBaseStationGroup.h"
#include "sdk/objects/HMRFTransponder.h"
#include "sdk/objects/HMTransponder.h"
#include "sdk/objects/HMTransponderGroup.h"

namespace quelto {

class CHMComm;

class CHMCommObserver {
public:
    CHMCommObserver() = default;
    CHMCommObserver(const CHMCommObserver&) = delete;
    CHMCommObserver& operator=(const CHMCommObserver&) = delete;
    // Leaves the attached client's table.
    virtual ~CHMCommObserver();

    virtual void OnModuleStarted() {}
    virtual void OnModuleEvent() {}
    virtual void OnModuleStopped() {}
    virtual void OnModuleRestart() {}
    virtual void OnSystemSetupSubscribed(uint32_t) {}
    // (change kind, request id, list)
    virtual void OnDevicesChanged(uint32_t, uint32_t, CCursorVector<CHMDevice>&) {}
    virtual void OnIOTerminalsChanged(uint32_t, uint32_t, CCursorVector<CHMIOTerminal>&) {}
    virtual void OnLoopsChanged(uint32_t, uint32_t, CCursorVector<CHMLoop>&) {}
    virtual void OnLoopPresetsChanged(uint32_t, uint32_t, CCursorVector<CHMLoopPreset>&) {}
    virtual void OnRFBaseStationsChanged(uint32_t, uint32_t, CCursorVector<CHMRFBaseStation>&) {}
    virtual void OnRFBaseStationGroupsChanged(uint32_t, uint32_t, CCursorVector<CHMRFBaseStationGroup>&) {}
    virtual void OnRFTranspondersChanged(uint32_t, uint32_t, CCursorVector<CHMRFTransponder>&) {}
    virtual void OnTranspondersChanged(uint32_t, uint32_t, CCursorVector<CHMTransponder>&) {}
    virtual void OnTransponderGroupsChanged(uint32_t, uint32_t, CCursorVector<CHMTransponderGroup>&) {}

    // Registers with comm unless already attached to one.
    void AttachComm(CHMComm* comm);
    // Forgets comm (without calling it) when it is the attached one.
    void ForgetComm(CHMComm* comm)
    {
        if (m_comm == comm)
            m_comm = nullptr;
    }
    CHMComm* GetComm() const { return m_comm; }

private:
    CHMComm* m_comm = nullptr;
};

}  // namespace quelto
