#pragma once

#include <cstdint>

#include "server/results/RMRun.h"

namespace ravelo {

class CBaseDataCommInterface;
class CBaseModule;
class CData;
class CMessage;
class CTheMatrix;
class CTrack;

// A run of the result manager with its live results. The rows and their calculation are not
// here yet: the table keeps the action table, the recalculation mark (cleared at its timer
// step) and the start/finish trigger value, passes a client's new passings on to the data
// manager, and takes the other passing, lap-view and section requests of clients without
// effect. Used only on the result manager's thread.
class CResultTable : public CRMRun {
public:
    CResultTable(CBaseModule* module, CData* data) : CRMRun(module, data) {}

    void SetMatrix(const CTheMatrix* matrix) { m_matrix = matrix; }
    // The run's track as the data store holds it, or null; the store, for its settings.
    CTrack* GetRunTrack() const;
    CBaseDataCommInterface* GetDataStore() const;
    const CTheMatrix* GetMatrix() const { return m_matrix; }

    void ScheduleRecalculation() override { m_recalculationScheduled = true; }
    bool IsRecalculationScheduled() const { return m_recalculationScheduled; }
    // One step of the module timer: a marked table recalculates.
    void OnTimerStep() { m_recalculationScheduled = false; }

    // Client requests, the run id read: 112, 113, 115; 0x8000 to 0x8004; 0x8007. The reply, or
    // null. The passings of a 113 go into the run's passing change set, committed at once (with
    // context 0, as every passing commit); a list that breaks off keeps the passings read whole
    // before it.
    CMessage* OnPassingMessage(CMessage& request);
    CMessage* OnLapViewMessage(CMessage&) { return nullptr; }
    CMessage* OnSectionResultsRequest(CMessage&) { return nullptr; }
    // A client module that went away loses its lap-view subscriptions.
    void RemoveLapViewClient(uint16_t, uint32_t, int64_t) {}

    // The loop trigger of the start/finish line, while this is the active run.
    void SetStartFinishTrigger(double value) { m_startFinishTrigger = value; }
    double GetStartFinishTrigger() const { return m_startFinishTrigger; }
    // A manual passing of the decoder manager, while this is the active run.
    void ApplyManualPassing(int64_t, uint32_t, uint32_t, uint32_t, bool, bool, bool) {}

private:
    const CTheMatrix* m_matrix = nullptr;  // the result manager's, not owned
    bool m_recalculationScheduled = false;
    double m_startFinishTrigger = 0.0;
};

}  // namespace ravelo
