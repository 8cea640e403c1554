/*
 * Registers the holder as a timelines observer of its track, so that SubjectGone can clear the
 * pointer Timeline tests.
 */
#include "framework/data/FollowedTrack.h"

#include "framework/data/BaseTrack.h"

namespace ravelo {

CFollowedTrack::CFollowedTrack(CBaseTrack* track) : m_track(track)
{
    if (m_track != nullptr)
        m_track->CTimelinesSubject::AddObserver(this);
}

CBaseTimeline* CFollowedTrack::Timeline(uint32_t id) const
{
    return m_track != nullptr ? m_track->GetTimeline(id) : nullptr;
}

}  // namespace ravelo
