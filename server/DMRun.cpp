/*
 * Keeps one run of the data manager: its stored record, its competitors and announcements, the
 * passing ranges that belong to it, and a memory copy of those passings while clients follow them.
 * Ranges hold passing ids, while the passings themselves stay in the manager's passing list; the
 * first request for passings reads them through the ranges into an id-ordered list. From then on
 * new and modified passings are given a timeline, competitor and driver here and kept in that list
 * until the last follower leaves. A competitor change runs over the held passings again and
 * broadcasts those that came out different. Children must be created before they are read or
 * written, and the id set before they are created.
 */
#include "server/DMRun.h"

#include <cstdio>
#include <ctime>
#include <memory>
#include <utility>

#include "framework/data/DataMessages.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/Package.h"
#include "framework/views/ConversionHelper.h"
#include "server/ClientList.h"
#include "server/DMAnnouncementContainer.h"
#include "server/DMCompetitor.h"
#include "server/DMCompetitorContainer.h"
#include "server/DMEvent.h"
#include "server/DMFieldList.h"
#include "server/DMPassing.h"
#include "server/DMPassingList.h"
#include "server/DMRange.h"
#include "server/DMRunList.h"
#include "server/DMTrack.h"
#include "server/DataManager.h"

namespace ravelo {

namespace {

constexpr uint32_t kEventIdBit = 0x80000000;
constexpr uint32_t kNoIndex = 0xFFFFFFFF;
// Transponder numbers that stand for no competitor: never added automatically.
constexpr uint32_t kTestTransponders[] = {0xFFFFFFFF, 0, 9991, 9992};

uint32_t NowSeconds() { return static_cast<uint32_t>(std::time(nullptr)); }

// The ranges are read through a const run as well.
CBaseRange* RangeAt(const CObjectVector<CBaseRange>& ranges, int index)
{
    // GetAt is called on a non-const vector, so const is cast away. The caller gets a changeable
    // pointer into a run it promised not to change, and may only read through it.
    return const_cast<CObjectVector<CBaseRange>&>(ranges).GetAt(static_cast<unsigned>(index));
}

bool IsOtherKind(uint8_t kind)
{
    return kind == CBasePassing::kKindPhotocell1 || kind == CBasePassing::kKindPhotocell2 ||
           kind == CBasePassing::kKindPhotocell3;
}

// The driver coded in a transponder's kind bits; 255 without one.
uint8_t CodedDriver(uint32_t transponder)
{
    // The top three bits hold the driver plus one, so that zero can mean "not coded": 0x40000005
    // >> 29 is 2, which gives driver 1. The empty number 0xFFFFFFFF has all three bits set and
    // would read as driver 6, hence its own test.
    if (transponder == 0xFFFFFFFF || (transponder >> 29) == 0)
        return CDMRun::kNoDriver;
    return static_cast<uint8_t>((transponder >> 29) - 1);
}

}  // namespace

CDMRun::CDMRun(CDataManager& manager, const CDMFieldList* fields)
    : CDMStoredObject(manager, "run", kRunIdBit), m_manager(manager), m_fields(fields)
{
}

CDMRun::~CDMRun()
{
    m_passings.RemoveAll();
    DeleteChildren();
}

void CDMRun::SetId(uint32_t id)
{
    m_id = id | kRunIdBit;
    SetObjectId(m_id);
}

// Copies the settings and deep copies the ranges, but not the id, the children or the held
// passings. The ranges are appended, so a target that already has ranges keeps them in front of
// the copies. The event and track pointers are not resolved here either.
void CDMRun::CopyFrom(const CDMRun& other)
{
    m_flags = other.m_flags;
    m_eventId = other.m_eventId;
    m_name = other.m_name;
    m_dateTime = other.m_dateTime;
    m_finishMethod = other.m_finishMethod;
    m_raceDistance = other.m_raceDistance;
    m_raceTime = other.m_raceTime;
    m_minimumLapTime = other.m_minimumLapTime;
    m_type = other.m_type;
    m_shortName = other.m_shortName;
    m_qualificationType = other.m_qualificationType;
    m_qualificationValue = other.m_qualificationValue;
    m_spare = other.m_spare;
    m_uploaded = other.m_uploaded;
    m_resultStatus = other.m_resultStatus;
    m_fieldValues = other.m_fieldValues;
    m_ignoredTimelines = other.m_ignoredTimelines;
    for (int i = 0; i < other.m_ranges.GetCount(); ++i) {
        const CBaseRange* range = RangeAt(other.m_ranges, i);
        auto* copy = new CDMRange;
        copy->m_begin = range->m_begin;
        copy->m_end = range->m_end;
        copy->m_value = range->m_value;
        AddRange(copy);
    }
}

// --- The run record -------------------------------------------------------------------

bool CDMRun::Read(CTTBuffer& buffer, uint32_t version, const CDMFieldList* runFields)
{
    if (version < kFirstRecordVersion)
        return ReadOldRecord(buffer, version, runFields);
    // The fields must be read in exactly the order they are stored. The id is kept aside and set
    // only when the whole record was read; after a failure the other members may already hold new
    // values, so the object should not be used as the run it was before.
    uint32_t id = 0;
    buffer.Read(id);
    ReadCore(buffer);
    ReadFieldValues(buffer);
    ReadParameters(buffer);
    uint32_t count = 0;
    buffer.Read(count);
    DeleteRanges();
    // The count comes from the data, so the read flag is tested on every turn: a count larger than
    // the data holds ends the loop at the end of the buffer. The range that failed half way is
    // freed by its unique_ptr and never joins the run.
    for (uint32_t i = 0; i < count && !buffer.IsReadFailed(); ++i) {
        auto range = std::make_unique<CDMRange>();
        range->ReadRecord(buffer, version);
        if (buffer.IsReadFailed())
            break;
        AddRange(range.release());
    }
    ReadIgnoredTimelines(buffer);
    if (buffer.IsReadFailed())
        return false;
    // Fitting needs the field definitions; a caller without them passes null and keeps the values
    // as read.
    if (runFields != nullptr)
        runFields->FitValues(m_fieldValues);
    SetId(id);
    // Events are looked up by ids that carry the top bit, so a stored 7 becomes 0x80000007. The
    // step must come before the event and track are resolved, and it does no harm to an id that
    // has the bit already.
    if (m_eventId != kNoId)
        m_eventId |= kEventIdBit;
    ResolveEventAndTrack();
    return true;
}

void CDMRun::Write(CTTBuffer& buffer) const
{
    WriteCore(buffer);
    WriteFieldValues(buffer);
    WriteParameters(buffer);
    buffer.Write(static_cast<uint32_t>(m_ranges.GetCount()));
    // The cast requires that whatever adds a range to a run adds a CDMRange. WriteRecord puts two
    // reserved values behind each range, which Read expects for current versions.
    for (int i = 0; i < m_ranges.GetCount(); ++i)
        static_cast<CDMRange*>(RangeAt(m_ranges, i))->WriteRecord(buffer);
    WriteIgnoredTimelines(buffer);
}

// The ranges as messages carry them: a count, then three values each without the reserved ones of
// the stored record. The two forms cannot be exchanged.
void CDMRun::WriteRanges(CTTBuffer& buffer) const
{
    buffer.Write(static_cast<uint32_t>(m_ranges.GetCount()));
    for (int i = 0; i < m_ranges.GetCount(); ++i)
        RangeAt(m_ranges, i)->Serialize(buffer, false);
}

// The pointers are a snapshot of the lookups. The passing code below asks GetDMEvent and
// GetDMTrack afresh instead, so a changed event or track takes effect there without another call
// to this.
void CDMRun::ResolveEventAndTrack()
{
    m_event = GetDMEvent();
    m_track = GetDMTrack();
}

CDMEvent* CDMRun::GetDMEvent() const { return m_manager.FindEvent(m_eventId); }

CDMTrack* CDMRun::GetDMTrack() const
{
    const CDMEvent* event = GetDMEvent();
    if (event == nullptr)
        return nullptr;
    // The parent's track wins over the event's own. The event's own track serves when there is no
    // parent, the parent is not found or its track is unknown; the search goes up one level only.
    if (event->m_parentId != CBaseEvent::kNone) {
        if (const CDMEvent* parent = m_manager.FindEvent(event->m_parentId)) {
            if (CDMTrack* track = m_manager.FindTrack(parent->m_trackId))
                return track;
        }
    }
    return m_manager.FindTrack(event->m_trackId);
}

void CDMRun::SendRunModified()
{
    CMessage message(RUN_MODIFY, 0, 0, 0);
    Serialize(message, false);
    m_manager.Broadcast(message);
}

// --- Children -------------------------------------------------------------------------

CDMCompetitorContainer* CDMRun::GetCompetitors() const { return static_cast<CDMCompetitorContainer*>(m_competitors); }

CDMAnnouncementContainer* CDMRun::GetAnnouncements() const
{
    return static_cast<CDMAnnouncementContainer*>(m_announcements);
}

void CDMRun::CreateChildren()
{
    // Existing children are deleted first, so a second call does not leak them. The competitor
    // container is given m_id, which is why SetId has to come before.
    DeleteChildren();
    m_competitors = new CDMCompetitorContainer(m_id, m_manager, m_fields, true);
    m_announcements = new CDMAnnouncementContainer(&m_manager);
}

void CDMRun::DeleteChildren()
{
    // The pointers are cleared because other methods take a null container to mean that the
    // children are not there.
    delete m_competitors;
    m_competitors = nullptr;
    delete m_announcements;
    m_announcements = nullptr;
}

bool CDMRun::ReadChildren(CTTBuffer& value, uint32_t version)
{
    // Both containers must exist already. Competitors come before announcements in the value, as
    // WriteChildren puts them, and a failure in the competitors leaves the announcements unread.
    return GetCompetitors()->Load(value, version) && GetAnnouncements()->Load(value, version);
}

void CDMRun::WriteChildren(CTTBuffer& value) const
{
    GetCompetitors()->Write(value);
    GetAnnouncements()->Write(value);
}

// --- Messages -------------------------------------------------------------------------

CMessage* CDMRun::OnMessage(CMessage& message)
{
    switch (message.GetType()) {
    case RANGE_ADD:
        OnAddRange(message);
        return nullptr;
    case RANGE_MODIFY:
        OnModifyRange(message);
        return nullptr;
    case RANGE_DELETE:
        OnDeleteRange(message);
        return nullptr;
    case ANNOUNCEMENT_ADD:
    case ANNOUNCEMENT_MODIFY:
    case ANNOUNCEMENT_DELETE:
        if (CDMAnnouncementContainer* announcements = GetAnnouncements())
            announcements->OnMessage(m_id, message);
        SetModified();
        return nullptr;
    case RUN_SUBSCRIBE:
        return OnSubscribe(message);
    case RUN_UNSUBSCRIBE:
        Unsubscribe(message.GetSourceModule(), message.GetSourceKernel(), message.GetSourceComputer());
        return nullptr;
    case COMPETITOR_ADD:
    case COMPETITOR_MODIFY:
    case COMPETITOR_DELETE:
        if (CDMCompetitorContainer* competitors = GetCompetitors()) {
            // ApplyChange reports whether passings may now belong to someone else; only then are
            // the held ones matched again. The run is marked modified either way.
            if (competitors->ApplyChange(message))
                ReassignPassings();
            SetModified();
        }
        return nullptr;
    case PASSINGS:
        return OnSubscribePassings(message);
    case PASSINGS_RELEASE:
        UnsubscribePassings(message.GetSourceModule(), message.GetSourceKernel(), message.GetSourceComputer());
        return nullptr;
    default:
        return nullptr;
    }
}

CMessage* CDMRun::OnSubscribe(CMessage& message)
{
    // The subscription comes before the containers are read, since being subscribed to is what
    // keeps the run's children loaded.
    Subscribe(message.GetSourceModule(), message.GetSourceKernel(), message.GetSourceComputer());
    auto* reply = new CMessage(RUN_SUBSCRIBE, message);
    reply->Write(m_id);
    if (CDMCompetitorContainer* competitors = GetCompetitors())
        competitors->WriteToBuffer(*reply);
    if (CDMAnnouncementContainer* announcements = GetAnnouncements())
        announcements->WriteToBuffer(*reply);
    else
        reply->Write(static_cast<uint32_t>(0));
    return reply;
}

void CDMRun::ForgetClient(uint16_t moduleId, uint32_t kernelId, int64_t computerId)
{
    Unsubscribe(moduleId, kernelId, computerId);
    UnsubscribePassings(moduleId, kernelId, computerId);
}

// Starts or continues the delivery of the run's passings. A reply holds the run id, a count, that
// many passings and, only when more remain, the id to ask for next. With three per part and ids
// 10, 11, 12 and 15, the first reply ends with 15, and a request naming 15 gets the rest.
CMessage* CDMRun::OnSubscribePassings(CMessage& message)
{
    // A request for a further part names the first passing id it still needs; it comes only from
    // a client that follows the passings (one that has let them go meanwhile gets nothing).
    uint32_t from = 0;
    if (message.GetRemaining() >= sizeof from) {
        message.Read(from);
        if (m_passingClients == nullptr || m_passingClients->FindClient(message, 0, 0, 0) == nullptr)
            return nullptr;
    }
    if (m_passingClients == nullptr) {
        m_passingClients = std::make_unique<CClientList>(m_manager.GetModule());
        // The competitors stay loaded while passings are followed.
        Subscribe(CDataManager::kModuleId, OwnKernelId(), OwnComputerId());
    }
    m_passingClients->AddClient(message, 0, 0, 0);
    // Loading happens once for all followers. Afterwards AddPassing and ModifyPassing keep the
    // list current, until ClearPassings drops both the list and the flag.
    if (!m_passingsLoaded) {
        m_passings.RemoveAll();
        for (int i = 0; i < m_ranges.GetCount(); ++i) {
            const CBaseRange* range = m_ranges.GetAt(static_cast<unsigned>(i));
            const uint32_t first = static_cast<uint32_t>(range->m_begin);
            const uint32_t last = static_cast<uint32_t>(range->m_end);
            // Leaves out ranges waiting unused and ranges whose end lies before their start.
            // ReadRange answers first beyond last with the last record alone, so a reversed range
            // would bring in a passing it does not cover.
            if (first == CDMRange::kOpen || (last != CDMRange::kOpen && last < first))
                continue;
            const uint32_t count = m_manager.GetPassingCount();
            // An open range may begin at an id that is not stored yet. With 200 passings and a
            // range open from 200, ReadRange would return record 199, which belongs to something
            // else.
            if (first >= count)
                continue;
            CTTBuffer records(0);
            const uint32_t read = m_manager.GetPassings().ReadRange(first, last, records);
            records.SetPosition(0);
            for (uint32_t k = 0; k < read; ++k) {
                auto passing = std::make_unique<CDMPassing>();
                passing->ReadRecord(records);
                if (records.IsReadFailed())
                    break;
                // Stored passings are loaded without adding competitors; that is left to passings
                // arriving live. A refused passing is freed by InsertPassing and simply missing
                // from the list.
                InsertPassing(passing.release(), false);
            }
        }
        m_passingsLoaded = true;
    }
    auto* reply = new CMessage(PASSINGS, message);
    reply->Write(m_id);
    // The count is not known until the passings are written, so a zero holds its place and is
    // overwritten below. The position is then put back to the end, because the next id has to
    // follow the last passing.
    const uint32_t countAt = reply->GetPosition();
    reply->Write(static_cast<uint32_t>(0));
    uint32_t count = 0;
    CIdOrderedList<CDMPassing>::Position at;
    CDMPassing* passing = m_passings.GetFirstFrom(from, at);
    for (; passing != nullptr && count < kPassingsPerPart; passing = m_passings.GetNext(at), ++count)
        passing->Serialize(*reply, false);
    const uint32_t end = reply->SetPosition(countAt);
    reply->Write(count);
    reply->SetPosition(end);
    // A passing left over from the loop is the first one that did not fit. Its id is what the
    // client sends back; without it the client knows that it has everything.
    if (passing != nullptr)
        reply->Write(passing->m_id);
    return reply;
}

void CDMRun::UnsubscribePassings(uint16_t moduleId, uint32_t kernelId, int64_t computerId)
{
    if (m_passingClients == nullptr)
        return;
    m_passingClients->RemoveClientByAddress(moduleId, kernelId, computerId, 0, 0, 0);
    if (m_passingClients->GetCount() > 0)
        return;
    // The last follower is gone: the list is emptied and the run's subscription to itself, taken
    // in OnSubscribePassings, is given back. Without that the competitors would stay loaded for
    // nobody.
    ClearPassings();
    m_passingClients.reset();
    Unsubscribe(CDataManager::kModuleId, OwnKernelId(), OwnComputerId());
}

// --- Ranges ---------------------------------------------------------------------------

void CDMRun::OnAddRange(CMessage& message)
{
    auto range = std::make_unique<CDMRange>();
    range->Serialize(message, true);
    if (message.IsReadFailed())
        return;
    // The opening time is the server's clock, whatever the client sent. OnModifyRange, in
    // contrast, takes the time from the message.
    range->m_value = NowSeconds();
    CMessage broadcast(RANGE_ADD, 0, 0, 0);
    broadcast.Write(m_id);
    // The broadcast has to be filled before the range is released to the run, as the unique_ptr is
    // null afterwards.
    range->Serialize(broadcast, false);
    AddRange(range.release());
    m_manager.Broadcast(broadcast);
}

void CDMRun::OnModifyRange(CMessage& message)
{
    uint32_t index = 0;
    message.Read(index);
    CDMRange read;
    read.Serialize(message, true);
    // The whole message is read and the index checked before anything changes, so a short message
    // or an index past the end leaves the ranges alone and tells nobody.
    if (message.IsReadFailed() || index >= static_cast<uint32_t>(m_ranges.GetCount()))
        return;
    CBaseRange* range = m_ranges.GetAt(index);
    range->m_begin = read.m_begin;
    range->m_end = read.m_end;
    range->m_value = read.m_value;
    CMessage broadcast(RANGE_MODIFY, 0, 0, 0);
    broadcast.Write(m_id);
    broadcast.Write(index);
    range->Serialize(broadcast, false);
    m_manager.Broadcast(broadcast);
}

void CDMRun::OnDeleteRange(CMessage& message)
{
    uint32_t index = 0;
    message.Read(index);
    if (message.IsReadFailed() || index >= static_cast<uint32_t>(m_ranges.GetCount()))
        return;
    CMessage broadcast(RANGE_DELETE, 0, 0, 0);
    broadcast.Write(m_id);
    broadcast.Write(index);
    m_manager.Broadcast(broadcast);
    // The unique_ptr takes over the range, which is freed once it has left the vector. The index
    // sent is its place before the removal, and later ranges move down by one.
    std::unique_ptr<CBaseRange> range(m_ranges.GetAt(index));
    m_ranges.Remove(range.get());
}

// Needs at least one range: with none, the index would be -1. Callers check this first.
void CDMRun::SendLastRangeModified()
{
    const int count = m_ranges.GetCount();
    CMessage broadcast(RANGE_MODIFY, 0, 0, 0);
    broadcast.Write(m_id);
    broadcast.Write(static_cast<uint32_t>(count - 1));
    m_ranges.GetAt(static_cast<unsigned>(count - 1))->Serialize(broadcast, false);
    BroadcastRangeChange(broadcast);
}

void CDMRun::BroadcastRangeChange(const CMessage& broadcast)
{
    // Passings for a run that is not the current one change ranges without a runs-list message.
    m_manager.GetRuns().MarkModified();
    m_manager.Broadcast(broadcast);
}

// Lets the run take passings from the given id on. A last range that CloseRange left unused is
// given the new start, so starting and stopping without passings does not pile up empty ranges.
// Such a range keeps its earlier opening time.
void CDMRun::OpenRange(uint32_t first)
{
    const int count = m_ranges.GetCount();
    CBaseRange* last = count > 0 ? m_ranges.GetAt(static_cast<unsigned>(count - 1)) : nullptr;
    if (last != nullptr && static_cast<uint32_t>(last->m_begin) == CDMRange::kOpen) {
        last->m_begin = static_cast<int32_t>(first);
        SendLastRangeModified();
        return;
    }
    AddNewRange(first, CDMRange::kOpen);
}

void CDMRun::AddNewRange(uint32_t first, uint32_t last)
{
    auto* range = new CDMRange(first, last);
    range->m_value = NowSeconds();
    AddRange(range);
    CMessage broadcast(RANGE_ADD, 0, 0, 0);
    broadcast.Write(m_id);
    range->Serialize(broadcast, false);
    BroadcastRangeChange(broadcast);
}

// Ends the last range at the given id, inclusive. A run without ranges, or one whose last range
// has an end, is left as it is, so closing twice does nothing.
void CDMRun::CloseRange(uint32_t last)
{
    const int count = m_ranges.GetCount();
    if (count == 0)
        return;
    CBaseRange* range = m_ranges.GetAt(static_cast<unsigned>(count - 1));
    if (static_cast<uint32_t>(range->m_end) != CDMRange::kOpen)
        return;
    // Without a stored passing the range holds none: it waits, unused, for the next start
    // instead of staying open and claiming every later passing.
    if (last == CDMRange::kOpen)
        range->m_begin = static_cast<int32_t>(CDMRange::kOpen);
    else
        range->m_end = static_cast<int32_t>(last);
    SendLastRangeModified();
}

// Keeps the records first to next - 1 out of the open range. With a range open from 100, stepping
// over 150 to 159 closes it as 100 to 149 and opens another from 160. A range open from 150 just
// moves its start to 160. An empty step, a closed last range or an unused one changes nothing.
void CDMRun::StepOverRecords(uint32_t first, uint32_t next)
{
    const int count = m_ranges.GetCount();
    if (count == 0 || next <= first)
        return;
    CBaseRange* range = m_ranges.GetAt(static_cast<unsigned>(count - 1));
    if (static_cast<uint32_t>(range->m_end) != CDMRange::kOpen ||
        static_cast<uint32_t>(range->m_begin) == CDMRange::kOpen)
        return;
    if (static_cast<uint32_t>(range->m_begin) < first) {
        // first is above the range's start here, so it is at least 1 and first - 1 cannot wrap
        // round to the open mark.
        CloseRange(first - 1);
        OpenRange(next);
        return;
    }
    // Nothing in the range yet: it simply begins later.
    range->m_begin = static_cast<int32_t>(next);
    SendLastRangeModified();
}

void CDMRun::ClearRanges(bool tellClients)
{
    if (tellClients) {
        // Goes from the last range to the first so that each index still exists for a client
        // removing them one by one: three ranges go out as 2, 1, 0. In rising order the second
        // message would already hit the wrong range.
        for (int i = m_ranges.GetCount() - 1; i >= 0; --i) {
            CMessage broadcast(RANGE_DELETE, 0, 0, 0);
            broadcast.Write(m_id);
            broadcast.Write(static_cast<uint32_t>(i));
            BroadcastRangeChange(broadcast);
        }
    }
    DeleteRanges();
}

void CDMRun::ClearPassings()
{
    m_passings.RemoveAll();
    m_passingsLoaded = false;
}

// --- Passings -------------------------------------------------------------------------

uint32_t CDMRun::FirstActiveTimeline(bool pit) const
{
    const CDMTrack* track = GetDMTrack();
    if (track == nullptr)
        return kNoId;
    for (uint32_t id : track->ActiveTimelines(pit)) {
        if (!IsTimelineIgnored(id))
            return id;
    }
    return kNoId;
}

// Sets the driver and tells whether it changed, which ReassignPassings uses to decide what to
// broadcast. A driver coded in the transponder goes first. Otherwise the place of the transponder
// in the competitor's list is the driver: with transponders A and B, a passing of B gives driver
// 1.
bool CDMRun::SetPassingDriver(CDMPassing& passing, const CDMCompetitor& competitor)
{
    uint8_t driver = CodedDriver(passing.m_transponder);
    if (driver == kNoDriver && !competitor.m_drivers.empty()) {
        driver = kNoDriver;
        const uint32_t number = passing.GetTransponder();
        for (size_t i = 0; i < competitor.m_transponders.size() && i < kNoDriver; ++i) {
            // Stored transponders may have driver bits set, so they are reduced to the plain
            // number before comparing.
            if (GetTransponderNumber(competitor.m_transponders[i]) == number) {
                driver = static_cast<uint8_t>(i);
                break;
            }
        }
        // Several drivers sharing a single transponder cannot be told apart, so the match at place
        // 0 is withdrawn.
        if (competitor.m_drivers.size() > 1 && competitor.m_transponders.size() < 2)
            driver = kNoDriver;
    }
    if (driver == passing.m_driver)
        return false;
    passing.m_driver = driver;
    return true;
}

// Puts a photocell passing on the first active timeline outside the pit and looks for a competitor
// by its transponder. With no match the transponder is blanked and only bit 0 of the passing bits
// is kept in the calculated ones.
void CDMRun::AssignOtherKind(CDMPassing& passing)
{
    if (const uint32_t t0 = FirstActiveTimeline(false); t0 != kNoId)
        passing.m_timelineId = t0;
    CDMCompetitorContainer* competitors = GetCompetitors();
    CBaseCompetitor* holder =
        competitors != nullptr ? competitors->FindByTransponder(passing.GetTransponder()) : nullptr;
    if (holder != nullptr) {
        passing.m_competitorId = holder->m_id;
        return;
    }
    passing.m_transponder = 0xFFFFFFFF;
    passing.m_competitorId = CBasePassing::kNoCompetitor;
    passing.m_calculatedBits = passing.m_passingBits & 1u;
}

void CDMRun::AssignKind3(CDMPassing& passing)
{
    // Bit 3 of the calculated bits asks for a pit timeline, and then only pit timelines are tried.
    // Without it a pit timeline is the fallback when no other is active. If neither is found, the
    // passing keeps the timeline it came with.
    const bool pitAsked = (passing.m_calculatedBits & 8u) != 0;
    uint32_t timeline = pitAsked ? kNoId : FirstActiveTimeline(false);
    if (timeline == kNoId)
        timeline = FirstActiveTimeline(true);
    if (timeline != kNoId)
        passing.m_timelineId = timeline;
    CDMCompetitorContainer* competitors = GetCompetitors();
    CBaseCompetitor* holder =
        competitors != nullptr ? competitors->FindByTransponder(passing.GetTransponder()) : nullptr;
    if (holder != nullptr) {
        passing.m_competitorId = holder->m_id;
        SetPassingDriver(passing, static_cast<CDMCompetitor&>(*holder));
        return;
    }
    passing.m_transponder = 0xFFFFFFFF;
    passing.m_competitorId = CBasePassing::kNoCompetitor;
    passing.m_calculatedBits = passing.m_passingBits & 1u;
}

// Takes ownership of the passing in every case: it is freed when refused, and otherwise held in
// the list under its id. Flags need no timeline and get no competitor; other kinds need a timeline
// on the track, since the calculated bits come from its flags.
bool CDMRun::InsertPassing(CDMPassing* passing, bool allowAdding)
{
    std::unique_ptr<CDMPassing> owned(passing);
    const uint32_t t0 = FirstActiveTimeline(false);
    const uint8_t kind = passing->GetKind();
    if (kind == CBasePassing::kKindFlag) {
        passing->ResetCalculatedBits();
        if (t0 != kNoId)
            passing->m_timelineId = t0;
    } else {
        const CDMTrack* track = GetDMTrack();
        const CBaseTimeline* timeline = track != nullptr ? track->GetTimeline(passing->m_timelineId) : nullptr;
        // Photocell passings on an unknown timeline move to the first active one. The others are
        // refused below. The track cannot be null here, because t0 would then be kNoId.
        if (timeline == nullptr && IsOtherKind(kind) && t0 != kNoId) {
            passing->m_timelineId = t0;
            timeline = track->GetTimeline(t0);
        }
        if (timeline == nullptr)
            return false;
        passing->SetCalculatedBits(timeline->m_flags);
        if (g_pPackage != nullptr && g_pPackage->IsKORConnectionEnabled())
            passing->AddSignalQuality(*CConversionHelper::GetInstance());
        // This may add a competitor and so match the held passings again. The new passing is not
        // in the list yet, so its own competitor and driver are set here.
        CDMCompetitor* competitor = FindOrAddCompetitor(passing->GetTransponder(), allowAdding);
        if (competitor != nullptr) {
            passing->m_competitorId = competitor->m_id;
            SetPassingDriver(*passing, *competitor);
        } else {
            passing->m_competitorId = CBasePassing::kNoCompetitor;
        }
    }
    // SetAt hands back what the id held before, which is then freed. When that is the very same
    // object, it must be let go instead, or the list would be left with a deleted passing.
    std::unique_ptr<CDMPassing> replaced(m_passings.SetAt(passing->m_id, passing));
    if (replaced.get() == passing)
        (void)replaced.release();
    (void)owned.release();
    return true;
}

bool CDMRun::AddPassing(CDMPassing& passing)
{
    // Without followers there is no list to keep. The passing is on the disk within a range and is
    // read when somebody asks.
    if (m_passingClients == nullptr)
        return false;
    if (GetDMTrack() != nullptr) {
        if (IsOtherKind(passing.GetKind()))
            AssignOtherKind(passing);
        else if (passing.GetKind() == CBasePassing::kKindManual)
            AssignKind3(passing);
    }
    // InsertPassing owns and may free what it gets, so it works on a copy. The result is copied
    // back, so that the caller sends the competitor, driver and bits set here.
    auto* copy = new CDMPassing(passing);
    if (!InsertPassing(copy, true))
        return false;
    passing = *copy;
    return true;
}

void CDMRun::ModifyPassing(CDMPassing& passing)
{
    if (m_passingClients == nullptr)
        return;
    if (GetDMTrack() != nullptr) {
        if (passing.GetKind() == CBasePassing::kKindManual)
            AssignKind3(passing);
        else if (IsOtherKind(passing.GetKind()))
            AssignOtherKind(passing);
    }
    CDMPassing* held = m_passings.Lookup(passing.m_id);
    if (held == nullptr)
        return;
    // The held driver is kept for all kinds and the held competitor for all but photocell and
    // manual passings, since the incoming passing may not carry the run's own values. For those
    // two kinds the competitor was worked out just above.
    const uint32_t competitorId = held->m_competitorId;
    const uint8_t driver = held->m_driver;
    *held = passing;
    held->m_driver = driver;
    const uint8_t kind = passing.GetKind();
    if (!IsOtherKind(kind) && kind != CBasePassing::kKindManual)
        held->m_competitorId = competitorId;
}

// Only mode 1 filters, and only passings of the transponder kind: those whose number is not the
// main transponder's are turned away. Other kinds and modes pass.
bool CDMRun::PassesTransponderUsage(int32_t mode, const CBasePassing& passing, uint32_t mainTransponder)
{
    // The main transponder may carry driver kind bits; the passing's number never does.
    return !(mode == 1 && passing.GetKind() == CBasePassing::kKindTransponder &&
             GetTransponderNumber(mainTransponder) != passing.GetTransponder());
}

// Finds the run's competitor for a transponder number, or copies one from the event tree. Null
// means no competitor: the number is a test one, copying is switched off by the run or the caller,
// or no event on the way up knows it.
CDMCompetitor* CDMRun::FindOrAddCompetitor(uint32_t number, bool allowAdding)
{
    CDMCompetitorContainer* competitors = GetCompetitors();
    if (competitors == nullptr)
        return nullptr;
    if (CBaseCompetitor* holder = competitors->FindByTransponder(number))
        return static_cast<CDMCompetitor*>(holder);
    for (uint32_t test : kTestTransponders) {
        if (number == test)
            return nullptr;
    }
    if ((m_flags & kFlagNoCopyFromGroup) != 0 || !allowAdding)
        return nullptr;
    // Goes from the run's event upwards, and the nearest event with a match wins. An event without
    // a parent ends the walk before its own competitors are looked at.
    for (CDMEvent* event = GetDMEvent(); event != nullptr && event->m_parentId != CBaseEvent::kNone;
         event = m_manager.FindEvent(event->m_parentId)) {
        CDMCompetitorContainer* group = event->GetCompetitors();
        CBaseCompetitor* found = group != nullptr ? group->FindByTransponder(number) : nullptr;
        if (found == nullptr)
            continue;
        // The copy gets an id of the run's own container and is made visible even if its source is
        // hidden.
        auto* added = new CDMCompetitor(competitors->GetNextId());
        added->CopyFrom(*found, true);
        added->m_flags &= static_cast<uint8_t>(~CBaseCompetitor::kFlagHidden);
        competitors->Insert(added);
        // The added competitor is part of the run's stored value: it survives the unloading.
        SetModified();
        char head[64];
        std::snprintf(head, sizeof head, "Competitor automatically added [0x%X]:", static_cast<unsigned>(m_id));
        m_manager.WriteLog("datamanager", head + added->ToTextLine(), 100, 0);
        CMessage broadcast(COMPETITOR_ADD, 0, 0, 0);
        broadcast.Write(m_id);
        broadcast.Write(static_cast<uint32_t>(1));
        added->Serialize(broadcast, false);
        m_manager.Broadcast(broadcast);
        // Passings held from before the addition may carry the same number, so they are matched
        // now, after clients have been told of the competitor they will refer to.
        ReassignPassings();
        return added;
    }
    return nullptr;
}

// Matches every held passing with the current competitors. Changed passings go out in one message,
// which is skipped when nothing changed. A passing whose competitor is gone loses its id but keeps
// its driver.
void CDMRun::ReassignPassings()
{
    CDMCompetitorContainer* competitors = GetCompetitors();
    if (competitors == nullptr)
        return;
    std::vector<CDMPassing*> changed;
    CIdOrderedList<CDMPassing>::Position at;
    for (CDMPassing* passing = m_passings.GetFirst(at); passing != nullptr; passing = m_passings.GetNext(at)) {
        CBaseCompetitor* holder = competitors->FindByTransponder(passing->GetTransponder());
        const uint32_t before = passing->m_competitorId;
        bool driverChanged = false;
        if (holder != nullptr) {
            passing->m_competitorId = holder->m_id;
            driverChanged = SetPassingDriver(*passing, static_cast<CDMCompetitor&>(*holder));
        } else {
            passing->m_competitorId = CBasePassing::kNoCompetitor;
        }
        if (driverChanged || passing->m_competitorId != before)
            changed.push_back(passing);
    }
    if (changed.empty())
        return;
    CMessage broadcast(PASSINGS_CHANGED, 0, 0, 0);
    broadcast.Write(m_id);
    broadcast.Write(static_cast<uint32_t>(changed.size()));
    // The pointers stay valid because the list is not altered between collecting and sending.
    for (CDMPassing* passing : changed)
        passing->Serialize(broadcast, false);
    m_manager.Broadcast(broadcast);
}

}  // namespace ravelo
