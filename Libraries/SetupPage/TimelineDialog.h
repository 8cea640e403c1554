#pragma once
// The editor of one timeline of a track, for an existing timeline or a new one: name, short name,
// distance from the start/finish line in the track's small unit, type and the pit-lane roles. OK
// writes a modify copy or a new timeline into the track's change set and commits it through the
// data store; the lists learn of the result from the store's observers. GUI thread only.

#include <cstdint>

#include "console/controls/ZTLDialog.h"

namespace ravelo {

class CBaseTimeline;
class CData;
class CTrack;

class CTimelineDialog : public CZTLDialog {
public:
    static constexpr unsigned kTemplateId = 13731;
    enum EControl : int {
        kPicture = 13745,
        kTitle = 13767,
        kName = 13741,
        kShortName = 13740,
        kDistance = 13742,
        kUnit = 13756,
        kType = 13765,
        kFirstAfterPitOut = 13726,
        kFirstAfterPitOutLabel = 13768,
        kLastBeforePitIn = 10869,
        kLastBeforePitInLabel = 10868,
        kSendToFeed = 10851,
        kSendToFeedLabel = 13722,
        kPitCounter = 10856,
        kPitCounterLabel = 10857,
    };

    explicit CTimelineDialog(QWidget* parent = nullptr);

    void SetContext(CData* data) { m_pData = data; }
    // Before each DoModal; order, x and y place a new timeline only.
    void Setup(CTrack* track, const CBaseTimeline* timeline, bool inPits, uint8_t order, double x, double y);

    bool OnInitDialog() override;
    void OnOK() override;
    // Whether the editor is open on the track or the timeline (compared only): its host cancels it
    // when either goes.
    bool IsOpenOn(const CTrack* track) const { return isVisible() && m_pTrack == track; }
    bool IsEditing(const CBaseTimeline* timeline) const { return isVisible() && m_pTimeline == timeline; }

private:
    void UpdateOk();

    CData* m_pData = nullptr;
    CTrack* m_pTrack = nullptr;
    const CBaseTimeline* m_pTimeline = nullptr;
    bool m_inPits = false;
    uint8_t m_order = 255;
    double m_x = 0.0;
    double m_y = 0.0;
    double m_factor = 100000.0;
    bool m_wired = false;
};

}  // namespace ravelo
