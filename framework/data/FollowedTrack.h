#pragma once
// A track held across modal loops: the holder follows it and holds none once it has gone with the
// data (deleted, or all freed by a lost link), so a dialog that outlives it reads no freed memory.
// Its timelines are found again by id.
//
// Threads: the window thread only, like the data.

#include <cstdint>

#include "framework/data/Subjects.h"

namespace ravelo {

class CBaseTimeline;
class CBaseTrack;

class CFollowedTrack : public CTimelinesObserver {
public:
    explicit CFollowedTrack(CBaseTrack* track = nullptr);
    CFollowedTrack(const CFollowedTrack&) = delete;
    CFollowedTrack& operator=(const CFollowedTrack&) = delete;

    CBaseTrack* Get() const { return m_track; }
    // The track's timeline of that id; none when either has gone.
    CBaseTimeline* Timeline(uint32_t id) const;

    void Update(int, CBaseTimeline*, int, int, CTimelinesSubject*) override {}
    void SubjectGone(CTimelinesSubject*) override { m_track = nullptr; }

private:
    CBaseTrack* m_track;
};

}  // namespace ravelo
