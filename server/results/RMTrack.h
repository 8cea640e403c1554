#pragma once

#include <cstdint>

#include "framework/data/Track.h"

namespace ravelo {

class CBaseModule;
class CData;

// The result manager's track: relays the data manager's changes of the track (33, 34 to both
// client lists) and of its timelines, sections and track records (35 to 43 to the main list).
// A change of length, photocell separation or photocell timeout marks every run on the track
// for recalculation; a change of the course (timelines or sections added or deleted, a
// section's ends moved) resets every client while a run on the track is being watched.
//
// Used only on the result manager's thread.
class CRMTrack : public CTrack {
public:
    CRMTrack(CBaseModule* module, CData* data);

    // Every client of the result manager is reset when a run on this track has a result
    // observer (a view or a merge); otherwise nothing happens.
    void ResetIfTrackInUse();

protected:
    void OnAdded(int ctx1, int ctx2) override;
    void OnBeforeModify() override;
    void OnModified(int ctx1, int ctx2) override;
    void OnTimelineAdded(CTimeline* timeline, int ctx1, int ctx2) override;
    void OnTimelineModified(CTimeline* timeline, int ctx1, int ctx2) override;
    void OnTimelineDeleted(CTimeline* timeline, int ctx1, int ctx2) override;
    void OnSectionAdded(CSection* section, int ctx1, int ctx2) override;
    void OnBeforeSectionModify(CSection* section, int ctx1, int ctx2) override;
    void OnSectionModified(CSection* section, int ctx1, int ctx2) override;
    void OnSectionDeleted(CSection* section, int ctx1, int ctx2) override;
    void OnTrackRecordAdded(CTrackRecord* record, int ctx1, int ctx2) override;
    void OnTrackRecordModified(CTrackRecord* record, int ctx1, int ctx2) override;
    void OnTrackRecordDeleted(CTrackRecord* record, int ctx1, int ctx2) override;

private:
    // A child change to the main list: the track id, then the child's buffer form.
    void RelayChild(uint16_t type, CTTObject& child, int ctx1, int ctx2);
    void ScheduleRunsOnTrack();
    // Every run on the track calculates anew now (CRMRun::RecalculateForTrackChange).
    void RecalculateRunsOnTrack();

    double m_lengthBefore = 0.0;
    uint32_t m_separationBefore = 0;
    uint32_t m_timeoutBefore = 0;
    uint32_t m_entryBefore = 0;
    uint32_t m_exitBefore = 0;
    double m_sectionLengthBefore = 0.0;
};

}  // namespace ravelo
