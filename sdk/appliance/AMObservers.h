/*
 * Declares two observer bases whose notifications have empty bodies, so a derived class overrides
 * just those it needs. Each base keeps a private pointer to the object it is registered with,
 * which that object's class can write because it is a friend.
 */
#pragma once
// What the application-manager client and its event data tell their observers: every change of
// their tables, synchronously, on the thread that pumps the SDK object.

#include <cstdint>
#include <vector>

#include "sdk/appliance/AMCompetitor.h"
#include "sdk/appliance/AMDatabaseRecords.h"
#include "sdk/appliance/AMEventRecords.h"
#include "sdk/appliance/AMSystemSetup.h"
#include "sdk/appliance/AMTimezone.h"
#include "sdk/core/DataBlockContainer.h"
#include "sdk/objects/CursorVector.h"

namespace quelto {

class CAMComm;
// A forward declaration has to do: CAMEventData derives from CAMEventDataObserver below, so its
// header needs this one first.
class CAMEventData;

class CAMCommObserver : public CDataBlockObserver {
public:
    ~CAMCommObserver() override;

    virtual void OnReady() {}
    virtual void OnReset() {}
    virtual void OnRestart() {}
    virtual void OnSystemSetupSubscribed(int32_t setupId) {}
    virtual void OnCompetitorsChanged(uint32_t kind, uint32_t requestId, const CCursorVector<CAMCompetitor>& list) {}
    void OnDataBlocksChanged(uint32_t kind, uint32_t requestId, const std::vector<CDataBlock*>& blocks) override {}
    virtual void OnSystemSetupSwitched(int32_t setupId) {}
    virtual void OnSystemSetupsChanged(uint32_t kind, uint32_t requestId, const CCursorVector<CAMSystemSetup>& list) {}
    virtual void OnSystemSetupsReceived(uint32_t requestId, const std::vector<CAMSystemSetup*>& list) {}
    virtual void OnTimezonesChanged(uint32_t kind, uint32_t requestId, const std::vector<CAMTimezone*>& list) {}
    virtual void OnDatabaseIndexStatusChanged(uint32_t kind, uint32_t requestId, const CAMDatabaseIndexStatus* status)
    {
    }
    virtual void OnDatabaseInfoReceived(uint32_t requestId) {}

    CAMComm* GetRegistration() const { return m_registeredAt; }

private:
    friend class CAMComm;
    // Null until CAMComm, the friend above, sets it.
    CAMComm* m_registeredAt = nullptr;
};

class CAMEventDataObserver {
public:
    // Takes the observer off its handle if it is still registered.
    virtual ~CAMEventDataObserver();
    virtual void OnClientSessionsChanged(uint32_t kind, uint32_t requestId,
                                         const CCursorVector<CAMClientSession>& sessions)
    {
    }
    virtual void OnLogsChanged(uint32_t kind, uint32_t requestId, const CCursorVector<CLog>& logs) {}

private:
    friend class CAMEventData;
    // Set by CAMEventData::AddObserver; put back to null by RemoveObserver and by the handle's
    // destructor, so that it does not outlast the handle.
    CAMEventData* m_registeredAt = nullptr;
};

}  // namespace quelto
