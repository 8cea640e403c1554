#pragma once

#include <cstdint>
#include <vector>

#include "framework/data/Run.h"
#include "framework/kernel/Parameters.h"
#include "server/results/RMRelay.h"

namespace ravelo {

class CBaseModule;
class CData;
class CMessage;

// What a run's results depend on, taken before each modification of the run. Flag bits outside
// kFlagMask ("copyfromgroup", "onlyshowcountdown", the deleted and UTC bits and the like) do not
// touch the calculation.
struct SRunCalculationSnapshot {
    static constexpr uint32_t kFlagMask = 0x39D7E;

    uint32_t flags = 0;
    int64_t minimumLapTime = 0;
    int64_t raceTime = 0;
    uint16_t raceDistance = 0;
    uint8_t type = 0;
    // The classification: a new criterion classifies the rows anew, and they are sent.
    uint8_t qualificationType = 0;
    double qualificationValue = 0.0;
    CParameters parameters;
    std::vector<uint32_t> ignoredTimelines;

    static SRunCalculationSnapshot Of(const CBaseRun& run);
    // True when results calculated under one hold under the other: the masked flags, the four
    // values, the qualification, the parameters and the ignored timelines in the same order are
    // equal.
    bool SameCalculation(const SRunCalculationSnapshot& other) const;
};

// The result manager's run: relays the data manager's changes of the run (65, 66 to both client
// lists; ranges 67 to 69 to the main list) and of its competitors and announcements (98 to 100,
// 70 to 72 to the run's own subscribers); a modification that touches the calculation marks the
// run for recalculation. Its competitors and announcements are held while an observer or a
// subscriber needs them: the first need loads them with a synchronous 73, after the last one
// it sends 74.
//
// Used only on the result manager's thread.
class CRMRun : public CRun {
public:
    CRMRun(CBaseModule* module, CData* data);

    // Message 73 of a client: the sender subscribes; the reply is 73 with the run id, the
    // competitors and the announcements (each a count and the entries in id order).
    CMessage* Subscribe(CMessage& request);
    // Message 74, and a client module that went away.
    void Unsubscribe(CMessage& request);
    void RemoveClient(uint16_t moduleId, uint32_t kernelId, int64_t computerId);
    int GetSubscriberCount() const { return m_subscribers.GetCount(); }

    // The results of the run are calculated anew at the next timer step; nothing here, the
    // result table does it.
    virtual void ScheduleRecalculation() {}
    // The run's track gained, changed or lost a timeline or section: results built on the old
    // ones are calculated anew at once, before a passing or a request reads them.
    virtual void RecalculateForTrackChange() {}

protected:
    void OnAdded(int ctx1, int ctx2) override;
    void OnBeforeModify() override;
    void OnModified(int ctx1, int ctx2) override;
    void OnRangeAdded(CBaseRange* range, int ctx1, int ctx2) override;
    void OnRangeModified(CBaseRange* range, int ctx1, int ctx2) override;
    void OnRangeDeleted(CBaseRange* range, int ctx1, int ctx2) override;
    void OnAnnouncementsAdded(int ctx1, int ctx2) override;
    void OnAnnouncementsModified(int ctx1, int ctx2) override;
    void OnAnnouncementsDeleted(int ctx1, int ctx2) override;
    void OnCompetitorsAdded(int ctx1, int ctx2) override;
    void OnCompetitorsModified(int ctx1, int ctx2) override;
    void OnCompetitorsDeleted(int ctx1, int ctx2) override;
    // After every change of the competitor and announcement observers and of the subscribers.
    void UpdateSubscription() override;

private:
    void RelayRange(uint16_t type, CBaseRange* range, int ctx1, int ctx2);
    void RelayCompetitors(uint16_t type, int ctx1, int ctx2);
    void RelayAnnouncements(uint16_t type, int ctx1, int ctx2);

    CRMSubscribers m_subscribers;
    SRunCalculationSnapshot m_snapshot;
    bool m_loading = false;  // the children's reply is read: no relay
};

}  // namespace ravelo
