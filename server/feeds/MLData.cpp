/*
 * Keeps the multiloop track and run records of one run up to date. Changes of tracks, events and
 * runs arrive through the Update overloads, which filter them and rebuild a record's body as text.
 * The last body of each record is stored: a rebuilt body is sent only when it differs, and the
 * timer and ResendAll repeat the stored one. OpenRun must have set the run id, since without it
 * nothing is rebuilt.
 */
#include "server/feeds/MLData.h"

#include <cmath>

#include "framework/data/BaseEvent.h"
#include "framework/data/BaseRun.h"
#include "framework/data/BaseSection.h"
#include "framework/data/BaseTimeline.h"
#include "framework/data/BaseTrack.h"
#include "framework/data/Data.h"
#include "framework/views/RMComm.h"
#include "server/feeds/OutputStreamMLFeed.h"

namespace ravelo {

namespace {

constexpr uint32_t kDataKind = 4;
constexpr uint32_t kRunSubkind = 5;
constexpr uint32_t kTrackSubkind = 6;
constexpr int kActionReload = 0;
constexpr int kActionChanged = 2;
constexpr double kMilesPerKilometre = 0.621371192;
constexpr double kInchesPerMile = 63360.0;
constexpr double kInchesPerKilometre = 39370.0;

std::string TimelineShortName(const CBaseTrack& track, uint32_t id)
{
    const CBaseTimeline* timeline = track.GetTimeline(id);
    return timeline != nullptr ? timeline->GetShortName() : std::string();
}

char RunTypeLetter(const CBaseRun& run)
{
    switch (run.GetType()) {
    case CBaseRun::kTypePractice:
        return 'P';
    case CBaseRun::kTypeQualifying:
        // Bit 7: single-car qualifying.
        return (run.GetFlags() & 0x80) != 0 ? 'S' : 'Q';
    case CBaseRun::kTypeRace:
        return 'R';
    default:
        // Stands for no letter; BuildRunBody turns it into an empty field.
        return '\0';
    }
}

}  // namespace

CMLData::CMLData(CRMComm* client, COutputStreamMLFeed* stream) : CMLWriter(client, stream) {}

void CMLData::OpenRun(uint32_t runId)
{
    if (runId == kNoRun || m_client->GetRun(runId) == nullptr)
        return;
    // The id comes first because GetRun and both rebuilds depend on it. The two reload calls then
    // send the track record ahead of the run record; their casts pick the overload, which a bare
    // nullptr would leave ambiguous.
    m_runId = runId;
    CData* data = m_client->GetData();
    data->CTracksSubject::AddObserver(this);
    Update(kActionReload, static_cast<CBaseTrack*>(nullptr), 0, 0);
    data->CEventsSubject::AddObserver(this);
    data->CRunsSubject::AddObserver(this);
    Update(kActionReload, static_cast<CBaseRun*>(nullptr), 0, 0);
}

void CMLData::CloseRun()
{
    CData* data = m_client->GetData();
    data->CTracksSubject::RemoveObserver(this);
    data->CEventsSubject::RemoveObserver(this);
    data->CRunsSubject::RemoveObserver(this);
    m_runId = kNoRun;
    // Forgetting the bodies makes the first records of the next run go out as new ('N'), even if
    // their text is the same as before.
    Reset();
}

void CMLData::Reset()
{
    m_trackBody.clear();
    m_runBody.clear();
}

// Sends the stored bodies without rebuilding them, marked 'R' for a repeat. The run record's own
// letter is also 'R', so a repeated run record carries it in both places.
void CMLData::ResendAll()
{
    if (!m_trackBody.empty())
        SendTrackRecord(m_trackBody, 'R');
    if (!m_runBody.empty())
        SendRunRecord(m_runBody, 'R');
}

void CMLData::OnTimer(uint32_t interval)
{
    // RepeatDue stands first so that it is called on each tick, even while there is no body to
    // send.
    if (RepeatDue('T', m_trackRepeat, interval) && !m_trackBody.empty())
        SendTrackRecord(m_trackBody, 'R');
    if (RepeatDue('R', m_runRepeat, interval) && !m_runBody.empty())
        SendRunRecord(m_runBody, 'R');
}

void CMLData::Update(int action, CBaseTrack* track, int /*value1*/, int /*value2*/)
{
    const CBaseRun* run = GetRun();
    // Other tracks do not matter to this run. Without a track, or when the run cannot be found,
    // the call goes on to the action test.
    if (run != nullptr && track != nullptr && track != run->GetTrack())
        return;
    if (action != kActionReload && action != kActionChanged)
        return;
    RebuildTrack();
}

void CMLData::Update(int action, CBaseEvent* event, int /*value1*/, int /*value2*/)
{
    const CBaseRun* run = GetRun();
    // A change of any event passes, because the record also holds the names of the parent event,
    // which is not the run's own. Other actions count only for the run's event, and a null event
    // passes with any action.
    if (event != nullptr && action != kActionChanged && (run == nullptr || event != run->GetEvent()))
        return;
    RebuildRun();
}

void CMLData::Update(int action, CBaseRun* run, int /*value1*/, int /*value2*/)
{
    if (run != nullptr && run->GetId() != m_runId)
        return;
    if (action != kActionReload && action != kActionChanged)
        return;
    RebuildRun();
}

void CMLData::RebuildTrack()
{
    if (m_runId == kNoRun)
        return;
    const std::string body = BuildTrackBody();
    // Observers report many changes that do not touch this record; comparing the whole text keeps
    // those off the line. An empty stored body means that none is held, so the next one goes out
    // as 'N', and later differences as 'U'.
    if (body == m_trackBody)
        return;
    const char update = m_trackBody.empty() ? 'N' : 'U';
    m_trackBody = body;
    SendTrackRecord(m_trackBody, update);
}

void CMLData::RebuildRun()
{
    if (m_runId == kNoRun)
        return;
    const std::string body = BuildRunBody();
    if (body == m_runBody)
        return;
    const char update = m_runBody.empty() ? 'N' : 'U';
    m_runBody = body;
    SendRunRecord(m_runBody, update);
}

std::string CMLData::BuildTrackBody() const
{
    const CBaseRun* run = GetRun();
    CBaseTrack* track = run != nullptr ? run->GetTrack() : nullptr;
    if (track == nullptr)
        return {};
    const bool miles = track->IsMiles();
    CMLBody body(Separator());
    body.Add(Text(track->GetName())).Add(Text(track->GetVenue()));
    // The length field is in miles for both kinds of track: 4 km becomes about 2.485.
    body.Add(MLDecimal(miles ? track->GetLength() : track->GetLength() * kMilesPerKilometre));
    body.Add(MLNumber(static_cast<uint32_t>(track->GetSectionCount())));
    for (const CBaseSection* s = track->GetFirstSection(); s != nullptr; s = track->GetNextSection()) {
        if ((s->m_flags & CBaseSection::kFlagSendToFeed) == 0)
            continue;
        // A section's length is in the track's own unit and is sent as whole inches, cut and not
        // rounded: 2.5 miles give 158400, 1 km gives 39370.
        const double inches = std::trunc(s->m_length * (miles ? kInchesPerMile : kInchesPerKilometre));
        body.Add(Text(s->GetShortName())).Add(std::to_string(static_cast<int64_t>(inches)));
        body.Add(Text(TimelineShortName(*track, s->m_entryTimelineId)));
        body.Add(Text(TimelineShortName(*track, s->m_exitTimelineId)));
    }
    return body.Text();
}

std::string CMLData::BuildRunBody() const
{
    const CBaseRun* run = GetRun();
    if (run == nullptr)
        return {};
    const CBaseEvent* event = run->GetEvent();
    // The parent is looked up only when the event names one. A missing parent or event still adds
    // its empty fields below, so the fields after them keep their places.
    const CBaseEvent* parent =
        event != nullptr && event->m_parentId != CBaseEvent::kNone ? m_client->GetEvent(event->m_parentId) : nullptr;
    CMLBody body(Separator());
    body.Add(parent != nullptr ? Text(parent->GetName()) : std::string());
    body.Add(parent != nullptr ? Text(parent->m_shortName) : std::string());
    body.Add(event != nullptr ? Text(event->GetName()) : std::string());
    body.Add(Text(run->GetName()));
    const char type = RunTypeLetter(*run);
    body.Add(type != '\0' ? std::string(1, type) : std::string());
    body.Add(MLNumber(run->GetDateTime()));
    return body.Text();
}

void CMLData::SendTrackRecord(const std::string& body, char update)
{
    const CBaseRun* run = GetRun();
    const CBaseTrack* track = run != nullptr ? run->GetTrack() : nullptr;
    // The track id is read at the time of sending, not stored with the body; "FFFF" takes its
    // place when the run or its track is not there.
    SendRecord('T', update, track != nullptr ? MLNumber(track->GetId()) : std::string("FFFF"), body, kDataKind,
               kTrackSubkind);
}

void CMLData::SendRunRecord(const std::string& body, char update)
{
    SendRecord('R', update, MLNumber(m_runId), body, kDataKind, kRunSubkind);
}

}  // namespace ravelo
