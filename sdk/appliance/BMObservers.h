#pragma once
// What the beacon-manager client and its event data tell their observers: module events and every
// change of their tables, synchronously, on the thread that pumps the SDK object. Lists and their
// records live only during the call.
//
// Change kinds: 0 all held (full load, requested logs or replay), 1 added (logs: updated),
// 2 changed, 3 removed (freed after the call), 4 all dropped.

#include <cstdint>

#include "sdk/appliance/BMRecords.h"
#include "sdk/objects/CursorVector.h"

namespace quelto {

class CBMComm;
class CBMEventData;

class CBMCommObserver {
public:
    // Leaves the subject's table.
    virtual ~CBMCommObserver();
    virtual void OnModuleStarted() {}
    virtual void OnModuleStopped() {}
    // Always followed by OnModuleStopped.
    virtual void OnModuleStopping() {}
    virtual void OnSystemSetupSubscribed(uint32_t setupId) {}
    virtual void OnBeaconDownloadConfigs(uint32_t kind, uint32_t requestId,
                                         const CCursorVector<CBMBeaconDownloadConfig>& list)
    {
    }

    // Registers with comm unless registered somewhere already.
    void Attach(CBMComm* comm);
    // Forgets comm without calling back.
    void OnSubjectGone(CBMComm* comm);
    CBMComm* GetSubject() const { return m_subject; }

private:
    friend class CBMComm;
    CBMComm* m_subject = nullptr;
};

class CBMEventDataObserver {
public:
    virtual ~CBMEventDataObserver();
    virtual void OnBeaconDownloadStatus(uint32_t kind, uint32_t requestId,
                                        const CCursorVector<CBMBeaconDownloadStatus>& list)
    {
    }
    virtual void OnBeaconDownloadTrigger(uint32_t kind, uint32_t requestId,
                                         const CCursorVector<CBMBeaconDownloadTrigger>& list)
    {
    }
    virtual void OnBeaconLogs(uint32_t kind, uint32_t requestId, const CCursorVector<CBMBeaconLog>& list) {}

    void Attach(CBMEventData* eventData);
    void Detach(CBMEventData* eventData);
    void OnSubjectGone(CBMEventData* eventData);
    CBMEventData* GetSubject() const { return m_subject; }

private:
    friend class CBMEventData;
    CBMEventData* m_subject = nullptr;
};

}  // namespace quelto
