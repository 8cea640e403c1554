#pragma once
// What the track-model client reports: the module's life cycle, the subscribed system setup and
// every change of its six kinds (kind 0 full list, 1 added, 2 changed, 3 deleted, 4 cleared; the list
// is valid during the call only). The client itself is one, and forwards to those registered.
//
// Threads: the thread that pumps the SDK object.

#include <cstdint>

#include "sdk/objects/CursorVector.h"
#include "sdk/trackmodel/TMRecords.h"

namespace quelto {

class CTMComm;

class CTMCommObserver {
public:
    CTMCommObserver() = default;
    CTMCommObserver(const CTMCommObserver&) = delete;
    CTMCommObserver& operator=(const CTMCommObserver&) = delete;
    // Unregisters from the client it is attached to.
    virtual ~CTMCommObserver();
    virtual void OnModuleStarted() {}
    virtual void OnModuleStopped() {}
    virtual void OnModuleReset() {}
    virtual void OnSystemSetupSubscribed(uint32_t setupId) {}
    virtual void OnSectorsChanged(uint32_t kind, uint32_t requestId, const CCursorVector<CTMSector>& list) {}
    virtual void OnSegmentsChanged(uint32_t kind, uint32_t requestId, const CCursorVector<CTMSegment>& list) {}
    virtual void OnSequencesChanged(uint32_t kind, uint32_t requestId, const CCursorVector<CTMSequence>& list) {}
    virtual void OnSequenceSegmentsChanged(uint32_t kind, uint32_t requestId,
                                           const CCursorVector<CTMSequenceSegment>& list)
    {
    }
    virtual void OnTrackSolutionsChanged(uint32_t kind, uint32_t requestId, const CCursorVector<CTMTrackSolution>& list)
    {
    }
    virtual void OnTrackSolutionGroupsChanged(uint32_t kind, uint32_t requestId,
                                              const CCursorVector<CTMTrackSolutionGroup>& list)
    {
    }

    // Attaching an attached observer does nothing; detaching clears the client only when it is the
    // one given.
    void Attach(CTMComm& client);
    void Detach(const CTMComm* client)
    {
        if (m_client == client)
            m_client = nullptr;
    }
    CTMComm* GetClient() const { return m_client; }

private:
    CTMComm* m_client = nullptr;
};

}  // namespace quelto
