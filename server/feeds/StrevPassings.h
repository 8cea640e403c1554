#pragma once
// The passings writer of the scoreboard feed: the lap record "$J" of every
// new passing of the followed run's lap view, handed to the race and
// qualifying writer to go out with the competitor's new position lines, and
// the correction record "$COR" of a finish passing whose correction changed
// (stream setting "CorEnable"), sent at once. Manual and photocell passings
// without a competitor wait until one is assigned; their "$J" follows then,
// once.
//
// Thread: the data-feed module's thread (lap-view notifications); no locks.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "framework/kernel/ThreadCheck.h"
#include "framework/views/RMLapView.h"

namespace ravelo {

class COutputStreamStrevon;
class CRMComm;
class CStrevRaceQual;

class CStrevPassings : public CRMLapViewObserver {
public:
    CStrevPassings(CRMComm& comm, CStrevRaceQual& raceQual);
    ~CStrevPassings() override;

    // Nothing for -1. Joins the run's lap view; the rows it holds or loads
    // first give no records.
    void OpenRun(uint32_t runId);
    // Leaves the lap view and forgets the waiting rows and corrections.
    void CloseRun();

    // "" when the row gives no "$J" (a manual or photocell passing without
    // competitor joins the waiting rows).
    std::string WriteRecordJ(const CRMLapViewRow& row);
    // "" when this correction of the row was reported already (it is stored).
    std::string WriteRecordCOR(const CRMLapViewRow& row);

    void OnLapViewLoaded(CRMLapView&) override {}
    void OnRowsAdded(CRMLapView& view, const std::vector<CRMLapViewRow*>& rows) override;
    void OnRowsChanged(CRMLapView& view, const std::vector<CRMLapViewRow*>& rows) override;
    void OnRowsRemoved(CRMLapView& view, const std::vector<CRMLapViewRow*>& rows) override;
    void OnLapViewCleared(CRMLapView& view) override;

    bool IsWaiting(uint32_t rowKey) const { return m_waiting.count(rowKey) != 0; }

private:
    CRMComm& m_comm;                  // not owned
    CStrevRaceQual& m_raceQual;       // not owned
    COutputStreamStrevon& m_stream;   // not owned, the race and qualifying writer's
    CRMLapView* m_lapView = nullptr;  // not owned; owned by the client
    std::set<uint32_t> m_waiting;
    std::map<uint32_t, int32_t> m_corrections;    // row key to the correction last reported
    [[no_unique_address]] CThreadCheck m_thread;  // the data-feed module's
};

}  // namespace ravelo
