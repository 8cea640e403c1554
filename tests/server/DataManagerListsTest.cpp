// The tracks, events with their competitors and the competitor database, and merges of a data
// manager on the test thread on a temporary folder: their messages and broadcasts, the
// transponder takeover, the deletion cascades, the live merge, what a restart reads back, and the
// older files that are taken over only once their data are stored; the transponder translations,
// championships, settings and notifications.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "DataManagerFixture.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseMergeRow.h"
#include "framework/data/BasePassing.h"
#include "framework/kernel/TTBuffer.h"
#include "platform/SteadyClock.h"
#include "server/DMChampionship.h"
#include "server/DMChampionshipList.h"
#include "server/DMCompetitor.h"
#include "server/DMCompetitorContainer.h"
#include "server/DMEvent.h"
#include "server/DMEventList.h"
#include "server/DMMerge.h"
#include "server/DMMergeList.h"
#include "server/DMNotificationList.h"
#include "server/DMPassingList.h"
#include "server/DMRun.h"
#include "server/DMRunList.h"
#include "server/DMSettingList.h"
#include "server/DMTrack.h"
#include "server/DMTrackList.h"
#include "server/DMTxTranslation.h"
#include "server/DMTxTranslationList.h"

namespace ravelo::test {
namespace {

// Drives a data manager with hand-built request payloads, as client modules would, and compares
// its replies, broadcasts, log lines, lists and stored files with what is expected. Helpers turn
// objects into payloads and messages back into short texts. Send hands a payload to the manager on
// the calling thread, returns the reply and leaves the broadcasts in dm.sent, where ToOther picks
// those for the second client. dm.sent grows until it is cleared, so tests clear it before the
// step they look at. Ids are given out in sequence on a fresh folder, so the order of the adds
// decides the constants used later.
constexpr uint16_t kConsole = 0x38;
constexpr uint16_t kOther = 0x39;

// The bytes an object takes in a message; false makes Serialize write. For objects with an id the
// written form begins with that id, while reading takes the id first and then calls Serialize with
// true. That asymmetry is why readers here call Read(m_id) before Serialize, and why substr can
// cut the id off a form to put another in front. The parameter is not const because the same
// Serialize also reads.
template <class T>
std::string FormOf(T& object)
{
    CTTBuffer buffer(64);
    object.Serialize(buffer, false);
    return BytesOf(buffer);
}

std::string U32(uint32_t value) { return Bytes().U32(value).Get(); }

// The name follows from the id, so timeline 10 is "T10". The order is just what the client asks
// for; the manager may store another one when the timeline is added.
CBaseTimeline Timeline(uint32_t id, uint8_t order, uint8_t flags)
{
    CBaseTimeline timeline;
    timeline.m_id = id;
    timeline.m_order = order;
    timeline.m_flags = flags;
    timeline.m_name = "T" + std::to_string(id);
    return timeline;
}

// Ids of sections are one byte wide, unlike the 32-bit ids of timelines. std::to_string promotes
// the byte to int, so section 3 is named "S3" and not after the character with code 3.
CBaseSection Section(uint8_t id, uint32_t entry, uint32_t exit, uint8_t order, uint8_t flags = 0)
{
    CBaseSection section;
    section.m_uniqueId = id;
    section.m_entryTimelineId = entry;
    section.m_exitTimelineId = exit;
    section.m_order = order;
    section.m_flags = flags;
    section.m_name = "S" + std::to_string(id);
    return section;
}

// Leaves the id at its default, since the manager numbers added competitors itself; a test that
// needs a particular id in the payload sets m_id afterwards. The ten additional texts are present
// but empty.
CBaseCompetitor Competitor(const std::string& number, const std::string& registration,
                           std::vector<uint32_t> transponders, uint16_t startPosition = 0)
{
    CBaseCompetitor c;
    c.m_number = number;
    c.m_registration = registration;
    c.m_transponders = std::move(transponders);
    c.m_startPosition = startPosition;
    c.m_additional.assign(10, "");
    return c;
}

// A competitor change: owner id, count, each competitor's buffer form (its id first).
std::string CompetitorChange(uint32_t owner, std::vector<CBaseCompetitor> competitors)
{
    // The competitors come in by value, so the caller's objects stay untouched by the non-const
    // Serialize. An empty list gives a valid payload of eight bytes, the owner and a count of 0.
    CTTBuffer buffer(64);
    buffer.Write(owner).Write(static_cast<uint32_t>(competitors.size()));
    for (CBaseCompetitor& c : competitors)
        c.Serialize(buffer, false);
    return BytesOf(buffer);
}

// The competitors of a 51 reply or of a 98 or 99 broadcast: "<id> <number> <transponders>".
std::vector<std::string> CompetitorsIn(CMessage& message)
{
    // Starts from the first byte, so one message can be read more than once. The loop ends on a
    // failed read, so a count larger than the content cannot keep it running. A competitor without
    // transponders gives just "<id> <number>", such as "0 X".
    message.SetPosition(0);
    uint32_t owner = 0;
    uint32_t count = 0;
    message.Read(owner).Read(count);
    std::vector<std::string> found;
    for (uint32_t i = 0; i < count && !message.IsReadFailed(); ++i) {
        CBaseCompetitor c;
        message.Read(c.m_id);
        c.Serialize(message, true);
        std::string line = std::to_string(c.m_id) + " " + c.m_number;
        for (uint32_t t : c.m_transponders)
            line += " " + std::to_string(t);
        found.push_back(line);
    }
    return found;
}

// Reads an owner, a count and then that many 32-bit ids in a row, which is the form of the
// deletion broadcasts. It also suits a message of whole rows when there is none or one of them,
// because a row's form begins with its id; with two rows the second value would come from inside
// the first row.
std::vector<uint32_t> IdsIn(CMessage& message)
{
    message.SetPosition(0);
    uint32_t owner = 0;
    uint32_t count = 0;
    message.Read(owner).Read(count);
    std::vector<uint32_t> ids(count);
    for (uint32_t& id : ids)
        message.Read(id);
    return ids;
}

// Each test gets its own harness and so its own folder, which is what makes ids predictable: the
// first added track is 1, the first event 0x80000001 after the competitor database at 0x80000000,
// and the first run 0x40000001 after the template.
class DataManagerListsTest : public ::testing::Test {
protected:
    // Two clients subscribe so that a change sent by one can be seen arriving at the other. The
    // final Clear drops what the start and the subscriptions sent or logged, so a test begins with
    // an empty record.
    void SetUp() override
    {
        dm.Start();
        dm.Subscribe(kConsole);
        dm.Subscribe(kOther);
        dm.sent.Clear();
    }

    // Requests come from the console unless told otherwise, which makes kOther the client that
    // sees broadcasts and not replies. A null result means the manager gave no direct reply; it
    // may still have sent messages, and those are in dm.sent. The context has to be set before
    // Handle, because replies and broadcasts carry it back.
    std::unique_ptr<CMessage> Send(uint16_t type, const std::string& payload, int64_t context = 0,
                                   uint16_t from = kConsole)
    {
        auto request = DataManagerHarness::Request(type, from, payload);
        request->SetContext(context);
        return dm.Handle(*request);
    }
    // The messages that reached the other subscriber since the last Clear.
    std::vector<CMessage*> ToOther() const
    {
        std::vector<CMessage*> found;
        for (CMessage* m : dm.sent.Messages())
            if (m->GetDestModule() == kOther)
                found.push_back(m);
        return found;
    }
    // Keeps the sending order, so one comparison covers both which messages went out and their
    // sequence, such as a cascade's dependants being told before the object that caused it.
    std::vector<uint16_t> TypesToOther() const
    {
        std::vector<uint16_t> types;
        for (CMessage* m : ToOther())
            types.push_back(m->GetType());
        return types;
    }
    std::vector<std::string> Logged(const std::string& label) const { return dm.Logged(label); }
    // The raw bytes serve two uses: ReadFullDataSet parses them, and the restart test compares
    // them whole. No reply gives an empty string. After a restart the tests subscribe the console
    // again before they ask for the set.
    std::string FullSet()
    {
        auto reply = Send(DATA_FULL_SET, {});
        return reply != nullptr ? BytesOf(*reply) : std::string();
    }

    // The add has no reply that names the id, so the new track is found as one below the next id:
    // after the first add on a fresh folder the next id is 2 and the track is 1. The reference is
    // to the manager's own object, so it shows later changes but must not be used after a restart,
    // which destroys that manager. The add must have been accepted, as the result is dereferenced
    // unchecked.
    CDMTrack& AddTrack(const std::string& name)
    {
        CBaseTrack track;
        track.m_name = name;
        Send(TRACK_ADD, FormOf(track));
        return *dm.manager->FindTrack(dm.manager->GetTracks().GetNextId() - 1);
    }
    // 0xFFFFFFFF stands for no parent and no track. The id in the payload is a default that the
    // manager replaces, so callers count: the fourth event added on a fresh folder is 0x80000004.
    // The parent need not exist yet, which the looping chain test uses.
    std::unique_ptr<CMessage> AddEvent(const std::string& name, uint8_t flags = 0, uint32_t parent = 0xFFFFFFFF,
                                       uint32_t track = 0xFFFFFFFF)
    {
        CBaseEvent event;
        event.m_name = name;
        event.m_flags = flags;
        event.m_parentId = parent;
        event.m_trackId = track;
        return Send(EVENT_ADD, FormOf(event));
    }
    // Returns the id the manager gave, taken from its next id because the payload's own id is not
    // kept. The second merge on a fresh folder is 0x20000001.
    uint32_t AddMerge(const std::string& name, uint32_t eventId = 0xFFFFFFFF)
    {
        CBaseMerge merge;
        merge.m_name = name;
        merge.m_eventId = eventId;
        auto reply = Send(MERGE_ADD, FormOf(merge));
        return dm.manager->GetMerges().GetNextId() - 1;
    }
    // Rows are named after the id put in the payload, not the one they end up with. Added rows are
    // renumbered, so two rows sent as 40 and 40 are both called "R40" while held under ids 0 and
    // 1; a modification uses the ids as given, so row 3 becomes "R3".
    std::string MergeRows(uint32_t merge, std::vector<uint32_t> ids)
    {
        CTTBuffer buffer(64);
        buffer.Write(merge).Write(static_cast<uint32_t>(ids.size()));
        for (uint32_t id : ids) {
            CBaseMergeRow row;
            row.m_rowId = id;
            row.m_number = "R" + std::to_string(id);
            row.Serialize(buffer, false);
        }
        return BytesOf(buffer);
    }

    DataManagerHarness dm;
};

// --- Tracks -----------------------------------------------------------------------------

TEST_F(DataManagerListsTest, AnAddedTrackIsBroadcastWithItsIdAndClampedPhotocell)
{
    // A separation outside its range becomes 20 whichever side it misses: 10 and 5000 both end
    // there, so it is not moved to the nearest limit. A time-out of 20000 becomes 400, while one
    // of 5000 passes. The first case depends on the order of the two steps: clamping the
    // separation to 20 first would leave the time-out at 3000.
    struct SCase {
        uint32_t separation, timeout;
        uint32_t wantSeparation, wantTimeout;
    };
    // clang-format off
    const SCase cases[] = {
        {5000, 3000, 20, 5000},   // the time-out rises to the separation first, then the separation is clamped
        {100, 0, 100, 0},         // no time-out stays none
        {10, 20000, 20, 400},
        {300, 500, 300, 500},
    };
    // clang-format on
    for (const SCase& c : cases) {
        dm.sent.Clear();
        CBaseTrack track;
        track.m_name = "Ring";
        track.m_photocellSeparation = c.separation;
        track.m_photocellTimeout = c.timeout;
        EXPECT_EQ(Send(TRACK_ADD, FormOf(track)), nullptr) << "33 has no reply of its own";
        ASSERT_EQ(TypesToOther(), std::vector<uint16_t>{TRACK_ADD});
        CMessage& broadcast = *ToOther()[0];
        CBaseTrack read;
        broadcast.Read(read.m_id);
        read.Serialize(broadcast, true);
        EXPECT_EQ(read.m_id, dm.manager->GetTracks().GetNextId() - 1);
        EXPECT_NE(read.m_id, 0u) << "the template holds id 0";
        EXPECT_EQ(read.m_photocellSeparation, c.wantSeparation) << c.separation << "/" << c.timeout;
        EXPECT_EQ(read.m_photocellTimeout, c.wantTimeout) << c.separation << "/" << c.timeout;
    }
}

// The order a client asks for when adding is not kept. In both cases checked the stored order is
// one less than the number of timelines held before the add: 0 - 1 wraps to 255 for timeline 10,
// and 3 - 1 gives 2 for timeline 13, which asked for 7. ActiveTimelines takes false for the course
// list and true for the pit list.
TEST_F(DataManagerListsTest, TimelineOrdersAndActiveListsFollowTheChanges)
{
    CDMTrack& track = AddTrack("Ring");
    const std::string id = U32(track.m_id);
    CBaseTimeline first = Timeline(10, 3, 0);
    Send(TIMELINE_ADD, id + FormOf(first));
    EXPECT_EQ(track.GetTimeline(10)->m_order, 255) << "the first one gets 0 - 1 as a byte";
    for (uint32_t t : {11u, 12u}) {
        CBaseTimeline next = Timeline(t, static_cast<uint8_t>(t - 10), 0);
        Send(TIMELINE_ADD, id + FormOf(next));
    }
    CBaseTimeline late = Timeline(13, 7, CBaseTimeline::kFlagLapCounter);
    Send(TIMELINE_ADD, id + FormOf(late));
    EXPECT_EQ(track.GetTimeline(13)->m_order, 2);
    EXPECT_EQ(track.ActiveTimelines(false), std::vector<uint32_t>{13});

    // Changing an active timeline twice enters it twice more; deactivating removes every entry.
    Send(TIMELINE_MODIFY, id + FormOf(late));
    // The payload still carries order 7 from the first add, as the client's copy was not updated
    // with the order the manager chose. A modification therefore brings its own order, and the
    // renumbering after the later deletion puts the orders in sequence again.
    Send(TIMELINE_MODIFY, id + FormOf(late));
    EXPECT_EQ(track.ActiveTimelines(false), (std::vector<uint32_t>{13, 13, 13}));
    late.m_flags = 0;
    Send(TIMELINE_MODIFY, id + FormOf(late));
    EXPECT_TRUE(track.ActiveTimelines(false).empty());
    CBaseTimeline pit = Timeline(14, 0, CBaseTimeline::kFlagLapCounter | CBaseTimeline::kFlagInPit);
    Send(TIMELINE_ADD, id + FormOf(pit));
    EXPECT_EQ(track.ActiveTimelines(true), std::vector<uint32_t>{14});

    // Deleting renumbers: course timelines first by order then id, the pit timeline last.
    dm.sent.Clear();
    Send(TIMELINE_DELETE, id + U32(10));
    EXPECT_EQ(TypesToOther(), (std::vector<uint16_t>{TIMELINE_DELETE, TIMELINE_MODIFY, TIMELINE_MODIFY, TIMELINE_MODIFY,
                                                     TIMELINE_MODIFY}))
        << "every timeline that moved is told";
    EXPECT_EQ(track.GetTimeline(10), nullptr);
    std::vector<std::pair<uint32_t, int>> orders;
    for (uint32_t t : {11u, 12u, 13u, 14u})
        orders.emplace_back(t, track.GetTimeline(t)->m_order);
    EXPECT_EQ(orders, (std::vector<std::pair<uint32_t, int>>{{11, 0}, {12, 1}, {13, 2}, {14, 3}}));
    EXPECT_TRUE(track.ActiveTimelines(true).empty() == false);
    Send(TIMELINE_DELETE, id + U32(14));
    EXPECT_TRUE(track.ActiveTimelines(true).empty()) << "a deleted timeline leaves the active lists";
}

// Sections are ordered by the timelines they join, not by the order in the payload. Section 2,
// from timeline 1 to 2, asks for order 1 but goes to 0, and section 1, from 2 to 3, moves from 0
// to 1. Both values changed, so two modifications follow the add.
TEST_F(DataManagerListsTest, SectionsSortAndOnlyMovedSectionsAreBroadcast)
{
    CDMTrack& track = AddTrack("Ring");
    const std::string id = U32(track.m_id);
    for (uint32_t t : {1u, 2u, 3u}) {
        CBaseTimeline timeline = Timeline(t, static_cast<uint8_t>(t - 1), 0);
        Send(TIMELINE_ADD, id + FormOf(timeline));
    }
    // Entry 2 before entry 1 in the message order; a best-lap section comes first whatever it joins.
    CBaseSection late = Section(1, 2, 3, 0);
    Send(SECTION_ADD, id + FormOf(late));
    CBaseSection early = Section(2, 1, 2, 1);
    dm.sent.Clear();
    Send(SECTION_ADD, id + FormOf(early));
    EXPECT_EQ(TypesToOther(), (std::vector<uint16_t>{SECTION_ADD, SECTION_MODIFY, SECTION_MODIFY}));
    EXPECT_EQ(track.GetSection(2)->m_order, 0);
    EXPECT_EQ(track.GetSection(1)->m_order, 1);

    // Entry timeline 3 would place this section last, and it asks for order 9, yet the best-lap
    // flag puts it at 0 and shifts the others by one. Without the flag the sort would go by the
    // ends alone.
    CBaseSection best = Section(3, 3, 1, 9, CBaseSection::kFlagBestLap);
    dm.sent.Clear();
    Send(SECTION_ADD, id + FormOf(best));
    EXPECT_EQ(track.GetSection(3)->m_order, 0);
    EXPECT_EQ(track.GetSection(2)->m_order, 1);
    EXPECT_EQ(track.GetSection(1)->m_order, 2);

    // Two sections with the same ends keep their relative order; nothing moves, nothing but 38.
    CBaseSection twin = Section(4, 2, 3, 3);
    dm.sent.Clear();
    Send(SECTION_ADD, id + FormOf(twin));
    EXPECT_EQ(TypesToOther(), std::vector<uint16_t>{SECTION_ADD});
    EXPECT_EQ(track.GetSection(4)->m_order, 3);

    dm.sent.Clear();
    // A section's form starts with its one-byte id, so substr(1) drops the 4 and the byte 77 takes
    // its place. The rest stays a valid section, so the unknown id is the sole reason for the
    // manager to ignore the message.
    Send(SECTION_MODIFY, id + Bytes().U8(77).Get() + FormOf(twin).substr(1));
    Send(SECTION_DELETE, id + Bytes().U8(77).Get());
    EXPECT_TRUE(TypesToOther().empty()) << "an unknown section changes nothing";
}

// The first two events name the track and go with it, while the third names track 99 and stays.
// The events are announced before the track's own modification, and one log line covers the whole
// cascade.
TEST_F(DataManagerListsTest, DeletingATrackDeletesItsEventsOnce)
{
    CDMTrack& track = AddTrack("Ring");
    AddEvent("Cup", 0, 0xFFFFFFFF, track.m_id);
    AddEvent("Open", 0, 0xFFFFFFFF, track.m_id);
    AddEvent("Elsewhere", 0, 0xFFFFFFFF, 99);
    CBaseTrack deleted;
    deleted.m_name = "Ring";
    deleted.m_flags = CBaseTrack::kFlagDeleted;
    dm.sent.Clear();
    // The form begins with the four bytes of a default id; substr(4) cuts them off and the real
    // track id goes in front. The same could be done by setting m_id before FormOf.
    auto reply = Send(TRACK_MODIFY, U32(track.m_id) + FormOf(deleted).substr(4));
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->GetType(), TRACK_MODIFY);
    EXPECT_EQ(TypesToOther(), (std::vector<uint16_t>{EVENT_MODIFY, EVENT_MODIFY, TRACK_MODIFY}));
    EXPECT_EQ(Logged("trackdelete"), std::vector<std::string>{"The track 'Ring' [0x00000001] is deleted"});
    EXPECT_TRUE(dm.manager->FindEvent(0x80000001)->IsDeleted());
    EXPECT_FALSE(dm.manager->FindEvent(0x80000003)->IsDeleted());

    // The cascade hangs on the change from not deleted to deleted. Sending the same flag again is
    // still answered and broadcast as a plain modification, but logs nothing and leaves the events
    // alone. The log check works because Clear drops log lines along with messages.
    dm.sent.Clear();
    Send(TRACK_MODIFY, U32(track.m_id) + FormOf(deleted).substr(4));
    EXPECT_EQ(TypesToOther(), std::vector<uint16_t>{TRACK_MODIFY}) << "a deleted track deletes nothing more";
    EXPECT_TRUE(Logged("trackdelete").empty());
}

// --- Events and competitors -----------------------------------------------------------------

TEST_F(DataManagerListsTest, AnActiveEventTakesTheFlagFromTheFormerOne)
{
    // At most one event is meant to be active. Adding the second one takes the flag from the
    // first, and that change goes out before the add, so a client does not see two active events
    // between the messages.
    auto first = AddEvent("First", CBaseEvent::kFlagActive);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetType(), EVENT_ADD);
    dm.sent.Clear();
    auto second = AddEvent("Second", CBaseEvent::kFlagActive);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetDestModule(), kConsole) << "the reply goes back to the sender";
    EXPECT_EQ(TypesToOther(), (std::vector<uint16_t>{EVENT_MODIFY, EVENT_ADD})) << "the former active one first";
    EXPECT_FALSE(dm.manager->FindEvent(0x80000001)->IsActive());
    EXPECT_TRUE(dm.manager->FindEvent(0x80000002)->IsActive());
    EXPECT_EQ(Logged("eventactive"), std::vector<std::string>{"The event 'Second' [0x80000002] is set active"});

    // 50 setting the flag of the first one again.
    CBaseEvent modified(*dm.manager->FindEvent(0x80000001));
    // The copy keeps the id and the other values of the held event, so the flag is the one
    // difference. Two modifications result, one for event 2 losing the flag and one for event 1
    // gaining it.
    modified.m_flags = CBaseEvent::kFlagActive;
    dm.sent.Clear();
    auto reply = Send(EVENT_MODIFY, FormOf(modified));
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->GetType(), EVENT_MODIFY);
    EXPECT_EQ(TypesToOther(), (std::vector<uint16_t>{EVENT_MODIFY, EVENT_MODIFY}));
    EXPECT_FALSE(dm.manager->FindEvent(0x80000002)->IsActive());
}

// Within an event a transponder has one holder. When Y takes 1234, a holder X with a registration
// stays and keeps 777; without a registration X goes entirely, and 777 with it. The competitor
// database has no such rule, so both entries hold 1234 there. The former holder's change is
// announced before the add, so clients do not see the number held twice.
TEST_F(DataManagerListsTest, CompetitorChangesAreAnnouncedInTheirOrderWithTheContext)
{
    struct SCase {
        const char* what;
        uint32_t owner;  // an event or the competitor database
        std::string holderRegistration;
        std::vector<uint16_t> broadcasts;
        std::vector<std::string> after;  // the 51 reply's competitors
    };
    const uint32_t event = 0x80000001;
    const uint32_t database = CDMEventList::kDatabaseId;
    // clang-format off
    const SCase cases[] = {
        {"holder with registration loses the number", event, "ABC",
         {COMPETITOR_MODIFY, COMPETITOR_ADD}, {"0 X 777", "1 Y 1234"}},
        {"holder without registration is removed", event, "",
         {COMPETITOR_DELETE, COMPETITOR_ADD}, {"1 Y 1234"}},
        {"the database keeps both", database, "",
         {COMPETITOR_ADD}, {"0 X 1234 777", "1 Y 1234"}},
    };
    // clang-format on
    AddEvent("Cup");
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The subscription loads the owner's competitors, and the changes below need them loaded.
        // The reply has to be empty, which also proves that the previous case left nothing behind.
        auto subscribed = Send(EVENT_SUBSCRIBE, U32(c.owner));
        ASSERT_NE(subscribed, nullptr);
        EXPECT_TRUE(CompetitorsIn(*subscribed).empty());
        Send(COMPETITOR_ADD, CompetitorChange(c.owner, {Competitor("X", c.holderRegistration, {1234, 777})}));
        dm.sent.Clear();
        // The context uses both halves of its 64 bits, 5 above and 7 below, so a cut to 32 bits
        // would show. The modification or deletion caused by the takeover carries it as well as
        // the add.
        Send(COMPETITOR_ADD, CompetitorChange(c.owner, {Competitor("Y", "", {1234})}), 0x0000000500000007);
        const std::vector<CMessage*> told = ToOther();
        std::vector<uint16_t> types;
        for (CMessage* m : told) {
            types.push_back(m->GetType());
            EXPECT_EQ(m->GetContext(), 0x0000000500000007) << "the sender matches the answer by its context";
        }
        EXPECT_EQ(types, c.broadcasts);
        // Subscribing again gives a fresh reply with the current competitors without counting the
        // client twice. That is why the single unsubscribe below brings the count to zero and
        // unloads the event.
        auto reply = Send(EVENT_SUBSCRIBE, U32(c.owner));
        EXPECT_EQ(CompetitorsIn(*reply), c.after);
        EXPECT_EQ(dm.manager->FindEvent(c.owner)->GetClientCount(), 1) << "two 51 of one client, one subscription";
        Send(EVENT_UNSUBSCRIBE, U32(c.owner));
        EXPECT_FALSE(dm.manager->FindEvent(c.owner)->IsLoaded());
        // The next case starts from an empty container.
        EXPECT_TRUE(dm.manager->FindEvent(c.owner)->RemoveObject());
    }
}

// Ids from the payload are ignored for added competitors. The four held ones have 0 to 3, so the
// two sent as 7 become 4 and 5. The start position 0xFFFF asks the manager to choose: four are
// held at that moment, which gives 5. An explicit position, such as 2, is taken as it is.
TEST_F(DataManagerListsTest, AddedCompetitorsGetNewIdsAndStartPositions)
{
    AddEvent("Cup");
    const uint32_t event = 0x80000001;
    Send(EVENT_SUBSCRIBE, U32(event));
    Send(COMPETITOR_ADD, CompetitorChange(event, {Competitor("1", "A", {}), Competitor("2", "B", {}),
                                                  Competitor("3", "C", {}), Competitor("4", "D", {})}));
    CBaseCompetitor seven = Competitor("7", "E", {}, 0xFFFF);
    seven.m_id = 7;
    CBaseCompetitor again = Competitor("8", "F", {}, 2);
    again.m_id = 7;
    dm.sent.Clear();
    Send(COMPETITOR_ADD, CompetitorChange(event, {seven, again}));
    ASSERT_EQ(TypesToOther(), std::vector<uint16_t>{COMPETITOR_ADD});
    EXPECT_EQ(CompetitorsIn(*ToOther()[0]), (std::vector<std::string>{"4 7", "5 8"})) << "ids 7 and 7 become 4, 5";
    CDMCompetitorContainer& competitors = *dm.manager->FindEvent(event)->GetCompetitors();
    EXPECT_EQ(competitors.GetCompetitor(4)->m_startPosition, 5) << "0xFFFF: one more than the competitors held";
    EXPECT_EQ(competitors.GetCompetitor(5)->m_startPosition, 2);
}

// The broadcast is rebuilt from what was applied, not passed on from the request. Of the ids 40
// and 1 only competitor 1 is changed and announced; of 40 and 0 only 0 is deleted, which leaves
// one of the two. Forwarding the request would leave clients with a competitor the server does not
// hold.
TEST_F(DataManagerListsTest, AnUnknownCompetitorInAChangeIsSkippedAndTheRestAnnounced)
{
    AddEvent("Cup");
    const uint32_t event = 0x80000001;
    Send(EVENT_SUBSCRIBE, U32(event));
    Send(COMPETITOR_ADD, CompetitorChange(event, {Competitor("1", "A", {11}), Competitor("2", "B", {22})}));
    CBaseCompetitor unknown = Competitor("9", "Z", {});
    unknown.m_id = 40;
    CBaseCompetitor second = Competitor("22", "B", {22});
    second.m_id = 1;
    dm.sent.Clear();
    Send(COMPETITOR_MODIFY, CompetitorChange(event, {unknown, second}));
    ASSERT_EQ(TypesToOther(), std::vector<uint16_t>{COMPETITOR_MODIFY});
    EXPECT_EQ(CompetitorsIn(*ToOther()[0]), std::vector<std::string>{"1 22 22"}) << "server and clients agree";

    dm.sent.Clear();
    Send(COMPETITOR_DELETE, U32(event) + U32(2) + U32(40) + U32(0));
    ASSERT_EQ(TypesToOther(), std::vector<uint16_t>{COMPETITOR_DELETE});
    EXPECT_EQ(IdsIn(*ToOther()[0]), std::vector<uint32_t>{0});
    EXPECT_EQ(dm.manager->FindEvent(event)->GetCompetitors()->GetCount(), 1);
}

// A takeover goes by the transponder number: kind bits on either value, or two values of one
// number, leave no second holder.
TEST_F(DataManagerListsTest, ATakeoverGoesByTheNumberWhateverKindBitsTheValuesCarry)
{
    // The kind bits sit from bit 29 up, above the transponder number. 2u << 29 | 1234 is
    // 1073743058 and 3u << 29 | 1234 is 1610613970, yet both mean number 1234 when a holder is
    // looked for.
    const uint32_t driver2 = 2u << 29;
    const uint32_t driver3 = 3u << 29;
    // The taker's value is stored with its bits, so the reply shows 1610613970 and not 1234. A
    // holder with two values of the number loses both in one modification, and one that loses its
    // last transponder but has a registration stays with none, shown as "0 X".
    struct SCase {
        const char* what;
        std::vector<uint32_t> held;
        std::string holderRegistration;
        uint32_t taken;
        std::vector<uint16_t> broadcasts;
        std::vector<std::string> after;  // the 51 reply's competitors
    };
    // clang-format off
    const SCase cases[] = {
        {"the holder's value carries kind bits", {driver2 | 1234, 777}, "ABC", 1234,
         {COMPETITOR_MODIFY, COMPETITOR_ADD}, {"0 X 777", "1 Y 1234"}},
        {"the taker's value carries kind bits", {1234, 777}, "ABC", driver3 | 1234,
         {COMPETITOR_MODIFY, COMPETITOR_ADD}, {"0 X 777", "1 Y " + std::to_string(driver3 | 1234)}},
        {"both, with other bits", {driver2 | 1234}, "ABC", driver3 | 1234,
         {COMPETITOR_MODIFY, COMPETITOR_ADD}, {"0 X", "1 Y " + std::to_string(driver3 | 1234)}},
        {"two values of the number", {1234, driver2 | 1234, 777}, "ABC", 1234,
         {COMPETITOR_MODIFY, COMPETITOR_ADD}, {"0 X 777", "1 Y 1234"}},
        {"a holder without registration goes", {driver2 | 1234, 777}, "", 1234,
         {COMPETITOR_DELETE, COMPETITOR_ADD}, {"1 Y 1234"}},
    };
    // clang-format on
    AddEvent("Cup");
    const uint32_t event = 0x80000001;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        Send(EVENT_SUBSCRIBE, U32(event));
        Send(COMPETITOR_ADD, CompetitorChange(event, {Competitor("X", c.holderRegistration, c.held)}));
        dm.sent.Clear();
        Send(COMPETITOR_ADD, CompetitorChange(event, {Competitor("Y", "DEF", {c.taken})}));
        EXPECT_EQ(TypesToOther(), c.broadcasts);
        auto reply = Send(EVENT_SUBSCRIBE, U32(event));
        EXPECT_EQ(CompetitorsIn(*reply), c.after);
        // The lookup takes the plain number and must find Y even where the stored value carries
        // kind bits. Finding X here would mean a second holder was left behind.
        EXPECT_EQ(dm.manager->FindEvent(event)->GetCompetitors()->FindByTransponder(1234)->m_number, "Y");
        // The next case starts from an empty container.
        Send(EVENT_UNSUBSCRIBE, U32(event));
        EXPECT_TRUE(dm.manager->FindEvent(event)->RemoveObject());
    }
}

// CopyFrom takes over the number but leaves the target's id and comment alone. Transponders and
// drivers follow the flag together, and the transponders arrive as whole values, so (3u << 29) |
// 42 keeps its upper bits where a copy by number would leave 42.
TEST_F(DataManagerListsTest, CopyFromKeepsWholeTransponderValues)
{
    CBaseCompetitor source = Competitor("5", "R5", {(3u << 29) | 42u, 43u});
    source.m_drivers = {"Ann"};
    source.m_comment = "kept";
    for (bool withTransponders : {false, true}) {
        CDMCompetitor copy(9);
        copy.m_comment = "own";
        copy.CopyFrom(source, withTransponders);
        EXPECT_EQ(copy.m_number, "5");
        EXPECT_EQ(copy.m_comment, "own");
        EXPECT_EQ(copy.m_id, 9u);
        EXPECT_EQ(copy.m_transponders, withTransponders ? source.m_transponders : std::vector<uint32_t>{});
        EXPECT_EQ(copy.m_drivers, withTransponders ? source.m_drivers : std::vector<std::string>{});
    }
}

// The heats are events 2 and 3 below event 1, and the first merge belongs to event 1. The deletion
// announces both heats, then the merge, and event 1 last. Just the event the client deleted is
// logged; event 4 and its merge show that the cascade stays within its own branch.
TEST_F(DataManagerListsTest, DeletingAnEventDeletesItsSubEventsAndMerges)
{
    AddEvent("Cup");
    AddEvent("Heat A", 0, 0x80000001);
    AddEvent("Heat B", 0, 0x80000001);
    AddEvent("Other");
    const uint32_t merge = AddMerge("Overall", 0x80000001);
    const uint32_t otherMerge = AddMerge("Else", 0x80000004);
    CBaseEvent deleted(*dm.manager->FindEvent(0x80000001));
    deleted.m_flags = CBaseEvent::kFlagDeleted;
    dm.sent.Clear();
    auto reply = Send(EVENT_MODIFY, FormOf(deleted));
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(TypesToOther(), (std::vector<uint16_t>{EVENT_MODIFY, EVENT_MODIFY, MERGE_MODIFY, EVENT_MODIFY}));
    EXPECT_EQ(Logged("eventdelete"), std::vector<std::string>{"The event 'Cup' [0x80000001] is deleted"});
    EXPECT_TRUE(dm.manager->FindEvent(0x80000003)->IsDeleted());
    EXPECT_FALSE(dm.manager->FindEvent(0x80000004)->IsDeleted());
    EXPECT_TRUE(dm.manager->GetMerges().Find(merge)->IsDeleted());
    EXPECT_FALSE(dm.manager->GetMerges().Find(otherMerge)->IsDeleted());

    // Deleted ones stay in the full data set and leave the files.
    EXPECT_EQ(ReadFullDataSet(FullSet()).events.size(), 5u);
    // Deleted objects remain in memory, so clients can still be told about them, which is why the
    // set above holds five events: the database and the four added. Saving leaves them out, and
    // the restart then sees just the database and event 4.
    dm.manager->SaveAllModified();
    dm.Restart();
    dm.Subscribe(kConsole);
    const SFullDataSet after = ReadFullDataSet(FullSet());
    EXPECT_EQ(after.events, (std::vector<std::string>{"80000000 Competitor Database", "80000004 Other"}));
    EXPECT_EQ(after.merges, std::vector<std::string>{"20000001 Else"});
}

// A names event 2 as its parent before that event exists, and B then names event 1, which closes
// the loop. Following children from A leads to B and back to A, so the cascade must pass over
// events already deleted or already visited; otherwise the Send below would not return.
TEST_F(DataManagerListsTest, AParentChainThatLoopsEndsTheDeletion)
{
    AddEvent("A", 0, 0x80000002);
    AddEvent("B", 0, 0x80000001);
    CBaseEvent deleted(*dm.manager->FindEvent(0x80000001));
    deleted.m_flags = CBaseEvent::kFlagDeleted;
    Send(EVENT_MODIFY, FormOf(deleted));
    EXPECT_TRUE(dm.manager->FindEvent(0x80000002)->IsDeleted());
    EXPECT_FALSE(dm.manager->GetEvents().IsChainSound(0x80000002));
}

// --- Merges ---------------------------------------------------------------------------

TEST_F(DataManagerListsTest, MergeRowsGetTheNextIdsAndOneUnknownIdCancelsADeletion)
{
    const uint32_t merge = AddMerge("Overall");
    auto subscribed = Send(MERGE_SUBSCRIBE, U32(merge));
    ASSERT_NE(subscribed, nullptr);
    // Unlike an event, a merge answers just the first subscription of a client. Tests that want
    // the rows again have to ask from another module.
    EXPECT_EQ(Send(MERGE_SUBSCRIBE, U32(merge)), nullptr) << "a repeated subscription gets no reply";
    dm.sent.Clear();
    // Row ids in the payload are ignored. The two rows sent as 40 become 0 and 1, and the next
    // two, sent as 0, become 2 and 3, so four rows are held before the deletions.
    Send(MERGE_ROWS_ADD, MergeRows(merge, {40, 40}), 9);
    ASSERT_EQ(TypesToOther(), std::vector<uint16_t>{MERGE_ROWS_ADD});
    EXPECT_EQ(ToOther()[0]->GetContext(), 9);
    CDMMerge& held = *dm.manager->GetMerges().Find(merge);
    EXPECT_EQ(held.GetRowCount(), 2);
    EXPECT_NE(held.FindRow(0), nullptr);
    EXPECT_NE(held.FindRow(1), nullptr);
    Send(MERGE_ROWS_ADD, MergeRows(merge, {0, 0}));
    EXPECT_NE(held.FindRow(3), nullptr);

    dm.sent.Clear();
    // A row deletion is all or nothing: the list 1 and 99 removes nothing, not even the known row
    // 1, and nobody is told. The list 1 and 2 then leaves rows 0 and 3. Competitor deletions
    // differ, as they skip unknown ids and carry out the rest.
    Send(MERGE_ROWS_DELETE, U32(merge) + U32(2) + U32(1) + U32(99));
    EXPECT_TRUE(TypesToOther().empty());
    EXPECT_EQ(held.GetRowCount(), 4);
    Send(MERGE_ROWS_DELETE, U32(merge) + U32(2) + U32(1) + U32(2));
    EXPECT_EQ(TypesToOther(), std::vector<uint16_t>{MERGE_ROWS_DELETE});
    EXPECT_EQ(held.GetRowCount(), 2);

    // 84: count 0 is announced empty; an unknown row is passed over and the rest announced.
    dm.sent.Clear();
    Send(MERGE_ROWS_MODIFY, MergeRows(merge, {}));
    Send(MERGE_ROWS_MODIFY, MergeRows(merge, {99, 3}));
    ASSERT_EQ(TypesToOther(), (std::vector<uint16_t>{MERGE_ROWS_MODIFY, MERGE_ROWS_MODIFY}));
    EXPECT_TRUE(IdsIn(*ToOther()[0]).empty());
    EXPECT_EQ(IdsIn(*ToOther()[1]), std::vector<uint32_t>{3}) << "row 3 announced, 99 passed over";
    EXPECT_EQ(held.FindRow(3)->m_number, "R3");

    Send(MERGE_UNSUBSCRIBE, U32(merge));
    EXPECT_FALSE(held.IsLoaded()) << "the only client's 87 unloads the merge";
}

TEST_F(DataManagerListsTest, TheLiveMergeIsClearedAtEveryTimerStep)
{
    const uint32_t merge = AddMerge("Live");
    const uint32_t second = AddMerge("Second");
    Send(MERGE_SUBSCRIBE, U32(merge));
    Send(MERGE_ROWS_ADD, MergeRows(merge, {0, 0}));
    CBaseMerge live;
    // Assigning the held merge to a base object copies its base values, the id among them, so the
    // modification below changes the option and nothing else. Option 1 is what makes a merge the
    // live one.
    live = *dm.manager->GetMerges().Find(merge);
    live.m_option = 1;
    Send(MERGE_MODIFY, FormOf(live));
    ASSERT_EQ(dm.manager->GetMerges().GetLiveMerge(), dm.manager->GetMerges().Find(merge));
    CBaseMerge other;
    other = *dm.manager->GetMerges().Find(second);
    other.m_option = 1;
    Send(MERGE_MODIFY, FormOf(other));
    EXPECT_EQ(dm.manager->GetMerges().GetLiveMerge(), dm.manager->GetMerges().Find(merge))
        << "a second live merge does not replace the tracked one";

    dm.sent.Clear();
    // One timer step removes all rows and then announces the merge with the cleared flag set. The
    // rows go first, so the merge is not reported as cleared while clients still hold rows of it.
    dm.manager->OnTimer();
    EXPECT_EQ(TypesToOther(), (std::vector<uint16_t>{MERGE_ROWS_DELETE, MERGE_MODIFY}));
    EXPECT_EQ(IdsIn(*ToOther()[0]), (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(dm.manager->GetMerges().Find(merge)->GetRowCount(), 0);
    EXPECT_NE(dm.manager->GetMerges().Find(merge)->m_flags & CDMMergeList::kFlagLiveCleared, 0);

    // Taking the option back ends the tracking. The second merge still has option 1 but does not
    // move up in its place, so there is no live merge afterwards and the next timer step sends
    // nothing.
    live.m_option = 0;
    Send(MERGE_MODIFY, FormOf(live));
    EXPECT_EQ(dm.manager->GetMerges().GetLiveMerge(), nullptr);
    dm.sent.Clear();
    dm.manager->OnTimer();
    EXPECT_TRUE(TypesToOther().empty());
}

TEST_F(DataManagerListsTest, ClearingTheResultsFlagRemovesTheRows)
{
    const uint32_t merge = AddMerge("Overall");
    Send(MERGE_SUBSCRIBE, U32(merge));
    Send(MERGE_ROWS_ADD, MergeRows(merge, {0}));
    CBaseMerge changed;
    changed = *dm.manager->GetMerges().Find(merge);
    // The flag must be set before it can be cleared, because the rows are removed on the change
    // from set to unset. The rows' deletion is announced before the merge's modification.
    changed.m_flags = CDMMergeList::kFlagHasResults;
    Send(MERGE_MODIFY, FormOf(changed));
    changed.m_flags = 0;
    dm.sent.Clear();
    Send(MERGE_MODIFY, FormOf(changed));
    EXPECT_EQ(TypesToOther(), (std::vector<uint16_t>{MERGE_ROWS_DELETE, MERGE_MODIFY}));
    EXPECT_EQ(dm.manager->GetMerges().Find(merge)->GetRowCount(), 0);
}

// --- What a restart reads back -------------------------------------------------------------

TEST_F(DataManagerListsTest, EverythingReadsBackEqualAfterARestart)
{
    // No save is called before the restart. What reads back was therefore stored at the latest
    // when Restart destroyed the old module, so this also covers an orderly shutdown.
    CDMTrack& track = AddTrack("Ring");
    const std::string id = U32(track.m_id);
    CBaseTimeline line = Timeline(0x101, 0, CBaseTimeline::kFlagLapCounter);
    line.m_distanceFromSf = 1234.5;
    // As the consoles' order check leaves them: the lap position and the track's order mark are
    // not stored, the load computes them again.
    line.m_overallOrder = 0;
    Send(TIMELINE_ADD, id + FormOf(line));
    track.m_intermediatePositions = 1;
    CBaseSection lap = Section(1, 0x101, 0x101, 0, CBaseSection::kFlagBestLap);
    lap.m_length = 3141.25;
    Send(SECTION_ADD, id + FormOf(lap));
    CBaseTrackRecord record;
    record.m_class = "Open";
    record.m_lapTime = 61000000;
    Send(TRACK_RECORD_ADD, id + FormOf(record));
    AddEvent("Cup", CBaseEvent::kFlagActive, 0xFFFFFFFF, track.m_id);
    Send(EVENT_SUBSCRIBE, U32(0x80000001));
    Send(COMPETITOR_ADD, CompetitorChange(0x80000001, {Competitor("7", "R7", {(1u << 29) | 55u})}));
    const uint32_t merge = AddMerge("Overall", 0x80000001);
    Send(MERGE_SUBSCRIBE, U32(merge));
    Send(MERGE_ROWS_ADD, MergeRows(merge, {0, 0}));
    const std::string before = FullSet();
    const std::string competitors = BytesOf(*Send(EVENT_SUBSCRIBE, U32(0x80000001)));
    // The console is already subscribed to the merge and would get no reply, so the other module
    // asks and its reply carries the rows. For the event above, a repeated subscription of the
    // console is answered.
    const std::string rows = BytesOf(*Send(MERGE_SUBSCRIBE, U32(merge), 0, kOther));

    dm.Restart();
    dm.Subscribe(kConsole);
    EXPECT_EQ(FullSet(), before);
    EXPECT_EQ(BytesOf(*Send(EVENT_SUBSCRIBE, U32(0x80000001))), competitors);
    EXPECT_EQ(BytesOf(*Send(MERGE_SUBSCRIBE, U32(merge), 0, kOther)), rows);
    const SFullDataSet set = ReadFullDataSet(before);
    EXPECT_EQ(set.timelines, 1u);
    EXPECT_EQ(set.sections, 1u);
    EXPECT_EQ(set.trackRecords, 1u);
}

TEST_F(DataManagerListsTest, ACompetitorFileIsDeletedOnlyOnceItsDataAreStored)
{
    // u32 version, one event record, u32 count and the competitor records; the event that writes
    // them goes before the module it belongs to.
    CTTBuffer file(64);
    {
        // Objects of the server write the file, so its layout follows the current version without
        // being spelled out here. The new competitor is handed to the container by pointer and is
        // not deleted in this test.
        CDMEvent database(*dm.manager, nullptr, false);
        database.SetId(CDMEventList::kDatabaseId);
        database.m_name = "Competitor Database";
        database.TakeOverChildren();
        auto* kept = new CDMCompetitor(0);
        kept->m_number = "12";
        kept->m_transponders = {4242};
        database.GetCompetitors()->Insert(kept);
        file.Write(kDataVersion);
        database.Write(file);
        database.GetCompetitors()->Write(file);
    }
    const std::string path = dm.Data() + "Competitors.data";
    WriteWholeFile(path, BytesOf(file));

    dm.Restart();
    EXPECT_TRUE(std::filesystem::exists(path)) << "its data are only in memory yet";
    dm.manager->SaveAllModified();
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(std::filesystem::exists(dm.Data() + "Events.data"));
    // The "nextid" entries are counters and are left out of the query. One row must remain, ending
    // in a newline as sqlite3 prints it. If the sqlite3 program cannot run, the output is empty
    // and the comparison fails, as its error text is discarded.
    EXPECT_EQ(Sqlite(dm.Data() + "Objects.data", "SELECT key FROM file WHERE key NOT LIKE 'nextid%'"),
              "event80000000\n");

    dm.Restart();
    dm.Subscribe(kConsole);
    auto reply = Send(EVENT_SUBSCRIBE, U32(CDMEventList::kDatabaseId));
    EXPECT_EQ(CompetitorsIn(*reply), std::vector<std::string>{"0 12 4242"});
}

TEST_F(DataManagerListsTest, AnOlderEventFileGoesOnlyOnceEventsDataIsWritten)
{
    // One event record in the layout of version 5.0.0, ending in a count of 5 and that many text
    // lines. No line holds "999", so the value expected for the sport line below is one the load
    // puts there. The next id is one above the highest id read, 0x80000007.
    Bytes older;
    older.U32(0x05000000).U32(1);
    older.U32(0x80000007).U32(0).U8(0).U32(0xFFFFFFFF).U32(0xFFFFFFFF).Text("Old").Text("").Text("");
    older.U32(0).U32(0).U32(0).U32(5);
    for (const char* value : {"", "", "", "13", ""})
        older.Text(value);
    const std::string path = dm.Data() + "EventSetup.dat";
    WriteWholeFile(path, older.Get());
    dm.Restart();
    EXPECT_TRUE(std::filesystem::exists(path));
    CDMEvent* event = dm.manager->FindEvent(0x80000007);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->GetTextLine(CBaseEvent::kLineSport), "999");
    dm.manager->SaveAllModified();
    EXPECT_FALSE(std::filesystem::exists(path));
    dm.Restart();
    EXPECT_NE(dm.manager->FindEvent(0x80000007), nullptr);
    EXPECT_EQ(dm.manager->GetEvents().GetNextId(), 0x80000008u);
}

// Track fields are not stored, so an added one would be gone at the next start: none is taken.
TEST_F(DataManagerListsTest, ATrackFieldIsRefusedAndNoTrackGetsAValue)
{
    AddTrack("Ring");
    CTTBuffer field(16);
    // A field message starts with the kind of the list it is for, then the field itself. The
    // manager drops both the add and the deletion for this kind. Track 0 is the template and track
    // 1 is "Ring"; a value in either would mean the field had been spread over the tracks.
    field.Write(CDMFieldList::kTrackFields);
    CBaseField added;
    added.m_firstText = "Surface";
    added.Serialize(field, false);
    dm.sent.Clear();
    Send(FIELD_ADD, BytesOf(field));
    Send(FIELD_DELETE, U32(CDMFieldList::kTrackFields) + U32(0));
    EXPECT_EQ(dm.manager->GetFieldList(CDMFieldList::kTrackFields).GetCount(), 0);
    EXPECT_TRUE(dm.manager->FindTrack(0)->m_fieldValues.empty());
    EXPECT_TRUE(dm.manager->FindTrack(1)->m_fieldValues.empty());
    EXPECT_TRUE(TypesToOther().empty());
}

// --- Transponder translations, championships, settings, notifications ------------------------

std::string T(const std::string& text) { return Bytes().Text(text).Get(); }
// The layout is the same in messages and in the stored file: id, one byte of flags, a 32-bit time
// and a text preceded by its length. The periodic save test can therefore compare the file with it
// byte by byte.
std::string Notice(uint32_t id, uint8_t flags, uint32_t when, const std::string& text)
{
    return Bytes().U32(id).U8(flags).U32(when).Text(text).Get();
}

TEST_F(DataManagerListsTest, SmallListMessagesAnswerTheSenderAndCopyEveryOtherSubscriber)
{
    // The cases run in turn against one manager, so moving one changes the answers of others.
    // Translations keep the id the sender gives, hence the second add of 5 is refused.
    // Championships and notifications are numbered by the manager: 0xFFFFFFFF becomes 0, and after
    // 0 is deleted the next is 1, as ids are not used again. Settings take a modification or
    // deletion of an unknown key and still answer it.
    struct SCase {
        uint16_t type;
        std::string payload;
        std::string answer;  // empty: no reply and no copy
    };
    // clang-format off
    const SCase cases[] = {
        {TXTRANSLATION_ADD, U32(5) + T("A"), U32(5) + T("A")},
        {TXTRANSLATION_ADD, U32(5) + T("B"), ""},
        {TXTRANSLATION_MODIFY, U32(5) + T("C"), U32(5) + T("C")},
        {TXTRANSLATION_MODIFY, U32(6) + T("X"), ""},
        {TXTRANSLATION_DELETE, U32(6), ""},
        {TXTRANSLATION_DELETE, U32(5), U32(5)},
        {TXTRANSLATION_ADD, U32(7) + T("7"), U32(7) + T("7")},
        {CHAMPIONSHIP_ADD, U32(0xFFFFFFFF) + T("<c/>") + T("Cup") + T("x"), U32(0) + T("<c/>") + T("Cup") + T("x")},
        {CHAMPIONSHIP_MODIFY, U32(0) + T("<d/>") + T("Cup 2") + T("y"), U32(0) + T("<d/>") + T("Cup 2") + T("y")},
        {CHAMPIONSHIP_DELETE, U32(0), U32(0)},
        {CHAMPIONSHIP_MODIFY, U32(0) + T("") + T("Gone") + T(""), ""},
        {CHAMPIONSHIP_DELETE, U32(9), ""},
        {CHAMPIONSHIP_ADD, U32(0) + T("") + T("Series") + T(""), U32(1) + T("") + T("Series") + T("")},
        {SETTING_ADD, T("hit_low") + T("5"), T("hit_low") + T("5")},
        {SETTING_MODIFY, T("mode") + T("2"), T("mode") + T("2")},
        {SETTING_DELETE, T("no such key"), T("no such key")},
        {NOTIFICATION_ADD, Notice(99, 0, 1000, "Hello"), Notice(0, 0, 1000, "Hello")},
        {NOTIFICATION_ADD, Notice(0, 0, 2000, "World"), Notice(1, 0, 2000, "World")},
        {NOTIFICATION_MODIFY, Notice(0, 2, 1000, "Hello"), Notice(0, 2, 1000, "Hello")},
        {NOTIFICATION_MODIFY, Notice(0, 3, 1000, "Hello"), Notice(0, 3, 1000, "Hello")},
        {NOTIFICATION_MODIFY, Notice(0, 1, 1000, "Hello"), Notice(0, 1, 1000, "Hello")},
        {NOTIFICATION_MODIFY, Notice(8, 1, 0, ""), ""},
    };
    // clang-format on
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "message " << c.type << " " << ::testing::PrintToString(c.payload));
        // The messages are counted instead of cleared, because Clear would also drop the log lines
        // checked after the loop. Cutting off the first "before" entries leaves the copies this
        // case caused.
        const size_t before = ToOther().size();
        auto reply = Send(c.type, c.payload, 33);
        std::vector<CMessage*> copies = ToOther();
        copies.erase(copies.begin(), copies.begin() + static_cast<long>(before));
        if (c.answer.empty()) {
            EXPECT_EQ(reply, nullptr);
            EXPECT_TRUE(copies.empty());
            continue;
        }
        ASSERT_NE(reply, nullptr);
        EXPECT_EQ(reply->GetType(), c.type);
        EXPECT_EQ(BytesOf(*reply), c.answer);
        EXPECT_EQ(reply->GetContext(), 33);
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(copies[0]->GetType(), c.type);
        EXPECT_EQ(BytesOf(*copies[0]), c.answer);
    }
    EXPECT_EQ(Logged("championshipdelete"),
              std::vector<std::string>{"The championship 'Cup 2' [0x00000000] is deleted"});
    const std::vector<std::string> general = Logged("datamanager");
    // Bit 1 of value marks deletion here: the flags go from 0 to 2, then to 3, then to 1. The step
    // from 2 to 3 sets the lowest bit and logs; from 3 to 1 it was already set, so there is no
    // second line.
    EXPECT_EQ(std::count(general.begin(), general.end(), "Notification [0x00000000] is deleted"), 1)
        << "only the change that sets the deleted bit logs";

    const SFullDataSet set = ReadFullDataSet(FullSet());
    EXPECT_EQ(set.translations, std::vector<std::string>{"7 7"});
    EXPECT_EQ(set.championships, std::vector<std::string>{"1 Series"});
    EXPECT_EQ(set.notifications, (std::vector<std::string>{"0 1 Hello", "1 0 World"}))
        << "a deleted notification stays in the full data set";
    EXPECT_EQ(set.settings.GetValue("hit_low"), "5");
    EXPECT_EQ(set.settings.GetValue("mode"), "2");

    dm.Restart();
    dm.Subscribe(kConsole);
    const SFullDataSet after = ReadFullDataSet(FullSet());
    EXPECT_EQ(after.translations, set.translations);
    EXPECT_EQ(after.championships, set.championships);
    EXPECT_EQ(after.notifications, std::vector<std::string>{"1 0 World"}) << "deleted ones are not stored";
    EXPECT_EQ(after.settings.GetValue("hit_low"), "5") << "a stored value is not replaced by its start value";
    EXPECT_EQ(after.settings.GetValue("hit_normal"), "12");
    EXPECT_EQ(after.settings.GetValue("strenght_critical"), "30");
    // Notification 0 was deleted and not stored, so just 1 is loaded and the next id is 2. The 0
    // in the payload is ignored. The first four bytes of the reply are the id that was given.
    auto added = Send(NOTIFICATION_ADD, Notice(0, 0, 3, "Next"));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(BytesOf(*added).substr(0, 4), U32(2)) << "ids go on after the highest one loaded";
    auto next = Send(CHAMPIONSHIP_ADD, U32(0) + T("") + T("Next") + T(""));
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(BytesOf(*next).substr(0, 4), U32(2));
}

TEST_F(DataManagerListsTest, TranslationsOfTheDecoderManagerAreTakenButItsDeletionIsNot)
{
    // Requests from the decoder manager's module may add and change translations. Its deletion
    // gets no reply and leaves the entry in place, with the text "41" showing that the change
    // before it was applied.
    auto added = Send(TXTRANSLATION_ADD, U32(40) + T("40"), 0, CDataManager::kDecoderManagerModule);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(TypesToOther(), std::vector<uint16_t>{TXTRANSLATION_ADD});
    EXPECT_NE(Send(TXTRANSLATION_MODIFY, U32(40) + T("41"), 0, CDataManager::kDecoderManagerModule), nullptr);
    EXPECT_EQ(Send(TXTRANSLATION_DELETE, U32(40), 0, CDataManager::kDecoderManagerModule), nullptr);
    ASSERT_NE(dm.manager->GetTxTranslations().Find(40), nullptr);
    EXPECT_EQ(dm.manager->GetTxTranslations().Find(40)->m_text, "41");
}

TEST_F(DataManagerListsTest, ThePeriodicSaveWritesNotificationsAndSettings)
{
    Send(NOTIFICATION_ADD, Notice(0, 0, 77, "Saved"));
    Send(SETTING_ADD, T("hit_low") + T("5"));
    ASSERT_TRUE(dm.manager->GetNotifications().IsModified());
    dm.manager->SaveAllModified();
    // What the files hold now is what a crash would leave.
    EXPECT_EQ(ReadWholeFile(dm.Data() + "Notifications.data"), U32(kDataVersion) + U32(1) + Notice(0, 0, 77, "Saved"));
    EXPECT_FALSE(dm.manager->GetNotifications().IsModified());
    const std::string settings = ReadWholeFile(dm.Data() + "Settings.data");
    CTTBuffer buffer(16);
    buffer.WriteRaw(settings.data(), static_cast<uint32_t>(settings.size()));
    buffer.SetPosition(0);
    uint32_t version = 0;
    buffer.Read(version);
    CParameters stored;
    stored.Serialize(buffer, true);
    EXPECT_EQ(version, kDataVersion);
    EXPECT_EQ(stored.GetValue("hit_low"), "5");
    // Setting "hit_low" replaces a start value instead of adding a further entry, so the count is
    // that of the start values.
    EXPECT_EQ(stored.GetTextCount(), 6);
}

TEST_F(DataManagerListsTest, AFreshFolderGetsChampionshipsAtOnceAndTheStartValues)
{
    DataManagerHarness fresh;
    fresh.Start();
    // The championships file is on disk right after the start, without a save, and holds a version
    // and a count of 0. The settings are different: their start values are in memory and marked as
    // modified until a save writes them.
    EXPECT_EQ(ReadWholeFile(fresh.Data() + "Championships.data"), U32(kDataVersion) + U32(0));
    const std::vector<std::string> general = fresh.Logged("datamanager");
    for (const char* line :
         {"Championship data not or partially loaded. Length is zero",
          "Championships data (V0.0.0) will be converted to UTF-8", "Setting data not loaded. Length is zero",
          "Notifications data not or partially loaded. Length is zero",
          "Error loading tx translation data. Length is zero"})
        EXPECT_NE(std::find(general.begin(), general.end(), line), general.end()) << line;
    EXPECT_TRUE(fresh.manager->GetSettingList().IsModified()) << "the start values are to be written";
    EXPECT_EQ(fresh.manager->GetSettings().GetValue("hit_critical"), "4");
    EXPECT_EQ(fresh.manager->GetNotifications().GetNextId(), 0u);
}

TEST_F(DataManagerListsTest, OlderFilesAreConvertedAndWrittenInTheCurrentLayout)
{
    // Files of a folder no data manager has started on yet.
    DataManagerHarness older;
    // The harness has constructed its manager but not started it, so files put here now are what
    // the first start finds. Writing them after Start would be too late for the load.
    std::filesystem::create_directories(older.Data());
    // Texts below 5.0.0 are in code page 1252: 0xE9 is "é".
    WriteWholeFile(older.Data() + "TxTranslationSetup.dat",
                   Bytes().U32(0x04000000).U32(2).U32(3).Text("Ren\xE9").U32(9).Text("9").Get());
    Bytes championships;
    championships.U32(0x04000000).U32(2);
    championships.U32(4).U8(0).Text("").Text("Coupe d'\xE9t\xE9").Text("");
    championships.U32(6).U8(0).Text("").Text("Two").Text("");
    WriteWholeFile(older.Data() + "Championships.data", championships.Get());
    // The older settings layout: counted key and value pairs, no blocks.
    WriteWholeFile(older.Data() + "Settings.data",
                   Bytes().U32(0x03020000).U32(2).Text("hit_low").Text("6").Text("hit_low").Text("5").Get());
    older.Start();

    EXPECT_EQ(older.manager->GetTxTranslations().Find(3)->m_text, "Ren\xC3\xA9");
    EXPECT_EQ(older.manager->GetChampionships().Find(4)->m_secondText, "Coupe d'\xC3\xA9t\xC3\xA9");
    // The highest championship id in the file is 6, so numbering goes on at 7; a count-based next
    // id would be 2 and could later run into 4 or 6.
    EXPECT_EQ(older.manager->GetChampionships().GetNextId(), 7u);
    EXPECT_EQ(older.manager->GetSettings().GetValue("hit_low"), "5") << "a later pair replaces an earlier one";
    const std::string rewritten = ReadWholeFile(older.Data() + "Championships.data");
    EXPECT_EQ(rewritten.substr(0, 8), U32(kDataVersion) + U32(2)) << "rewritten at once in the current version";
    EXPECT_TRUE(std::filesystem::exists(older.Data() + "TxTranslationSetup.dat")) << "kept until its data are written";

    older.manager->SaveAllModified();
    EXPECT_FALSE(std::filesystem::exists(older.Data() + "TxTranslationSetup.dat"));
    EXPECT_EQ(older.Logged("txtranslationsconvert"),
              std::vector<std::string>{"TxTranslationSetup.dat file converted from version: 4.0.0"});
    // The conversion changes lengths as well as bytes: "Ren" with 0xE9 has 4 bytes, and the UTF-8
    // form has 5 because the last letter takes two. T counts the bytes again, so a stale length in
    // the file would fail here.
    EXPECT_EQ(ReadWholeFile(older.Data() + "TxTranslations.data"),
              U32(kDataVersion) + U32(2) + U32(3) + T("Ren\xC3\xA9") + U32(9) + T("9"));
    EXPECT_EQ(ReadWholeFile(older.Data() + "Settings.data").substr(0, 4), U32(kDataVersion));
    older.Restart();
    EXPECT_EQ(older.manager->GetSettings().GetValue("hit_low"), "5");
    EXPECT_EQ(older.manager->GetTxTranslations().GetCount(), 2);
}

TEST_F(DataManagerListsTest, AnUnreadableSmallListFileIsNotOverwritten)
{
    // The files fail in different ways: two carry the version 0x050D0001, one promises three
    // records and has one, and one ends after an id with its text absent. Each gets its own
    // harness, so no other damaged file influences the outcome.
    struct SCase {
        const char* file;
        std::string bytes;
    };
    const SCase cases[] = {
        {"Championships.data", U32(0x050D0001) + U32(0)},
        {"Notifications.data", U32(kDataVersion) + U32(3) + Notice(0, 0, 1, "only one")},
        {"Settings.data", U32(0x050D0001) + U32(0) + U32(0)},
        {"TxTranslations.data", U32(kDataVersion) + U32(1) + U32(5)},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.file);
        DataManagerHarness refused;
        std::filesystem::create_directories(refused.Data());
        WriteWholeFile(refused.Data() + c.file, c.bytes);
        refused.Start();
        refused.manager->SaveAllModified();
        refused.Restart();
        const std::string path = refused.Data() + c.file;
        // Two outcomes count as kept: the file moved aside under the ".unread-1" name, or still in
        // place with the same bytes. The save and the restart come first, as both are moments when
        // empty lists could be written over it.
        const bool keptAside = std::filesystem::exists(path + ".unread-1");
        EXPECT_TRUE(keptAside || ReadWholeFile(path) == c.bytes) << "the file is kept as it was";
        if (keptAside) {
            EXPECT_EQ(ReadWholeFile(path + ".unread-1"), c.bytes);
        }
    }
}

// --- Runs -------------------------------------------------------------------------------

constexpr uint32_t kGroup = 0x80000002;
// These ids follow from the order of the adds in the run fixture: the group is the second event,
// and the run is the first after the template 0x40000000. Another add put in between would shift
// them.
constexpr uint32_t kRun = 0x40000001;
constexpr uint32_t kTimeline = 1;

// A passing as it arrives from a decoder, with no competitor set and no id that matters. Time and
// timeline are the same for all, so passings differ by transponder and by the id they get when
// stored, counting from 0.
CBasePassing DecoderPassing(uint32_t transponder)
{
    CBasePassing passing;
    passing.m_transponder = transponder;
    passing.m_timelineId = kTimeline;
    passing.m_rtcTime = 1000000;
    return passing;
}

// The run id says which run the sender built the passings for; 0xFFFFFFFF names none in particular
// and leaves them to the current run.
std::string Passings(uint32_t runId, std::vector<CBasePassing> passings)
{
    CTTBuffer buffer(64);
    buffer.Write(runId).Write(static_cast<uint32_t>(passings.size()));
    for (CBasePassing& passing : passings)
        passing.Serialize(buffer, false);
    return BytesOf(buffer);
}

// In the resulting texts the third value is the competitor, with -1 for none. "3 502 -1 255" is
// stored passing 3 of transponder 502 that no competitor is assigned to.
std::vector<std::string> PassingsIn(CMessage& message) { return PassingsOf(BytesOf(message)); }

// The track "Ring" with one active timeline, the event "Cup" on it, its group "Group" with two
// competitors, and the run "Race" of the group, its passings followed by the console.
class DataManagerRunsTest : public DataManagerListsTest {
protected:
    // The order matters, as later objects refer to earlier ones by id: track, event on it, group
    // below that event, competitors, run. The group is subscribed to before its competitors are
    // added, so that they are loaded.
    void SetUp() override
    {
        DataManagerListsTest::SetUp();
        CDMTrack& track = AddTrack("Ring");
        CBaseTimeline timeline = Timeline(kTimeline, 0, CBaseTimeline::kFlagLapCounter);
        Send(TIMELINE_ADD, U32(track.m_id) + FormOf(timeline));
        AddEvent("Cup", 0, 0xFFFFFFFF, track.m_id);
        AddEvent("Group", 0, 0x80000001);
        Send(EVENT_SUBSCRIBE, U32(kGroup));
        Send(COMPETITOR_ADD, CompetitorChange(kGroup, {Competitor("7", "R7", {501}), Competitor("8", "R8", {502})}));
        run.m_name = "Race";
        run.m_eventId = kGroup;
        auto added = Send(RUN_ADD, FormOf(run));
        ASSERT_NE(added, nullptr);
        // The manager chooses the id, so the local copy gets it afterwards. Without it the
        // modifications sent by ChangeRun would not name this run.
        run.m_id = kRun;
        dm.sent.Clear();
    }
    std::unique_ptr<CMessage> ChangeRun(uint32_t setFlags, uint32_t clearFlags)
    {
        // Starts from the flags the manager holds, not from the local copy, because the manager
        // sets some itself, such as the results flag. Sending older flags back would clear them
        // and could remove the run's results by accident. A flag given in both arguments ends up
        // cleared.
        run.m_flags = (Run().m_flags | setFlags) & ~clearFlags;
        return Send(RUN_MODIFY, FormOf(run));
    }
    // Looked up anew at each call, since a restart replaces the manager and its runs. The run must
    // exist; a test that expects it gone asks Find directly.
    CDMRun& Run() { return *dm.manager->GetRuns().Find(kRun); }
    // Pairs of first and last passing id. An end of -1 means the range is still open, so {3, -1}
    // takes passing 3 and those after it.
    std::vector<std::pair<int32_t, int32_t>> Ranges()
    {
        std::vector<std::pair<int32_t, int32_t>> ranges;
        for (int i = 0; i < Run().GetRangeCount(); ++i)
            ranges.emplace_back(Run().GetRange(i)->m_begin, Run().GetRange(i)->m_end);
        return ranges;
    }
    std::vector<CMessage*> ToOtherOf(uint16_t type) const
    {
        std::vector<CMessage*> found;
        for (CMessage* m : ToOther())
            if (m->GetType() == type)
                found.push_back(m);
        return found;
    }
    // The payloads of the run states that went to module 3.
    std::vector<uint32_t> RunStates() const
    {
        std::vector<uint32_t> states;
        for (CMessage* m : dm.sent.Messages()) {
            // Type 24 is the run state message; the filter on the destination keeps out messages
            // of that type to other modules. The position is set back before reading, so calling
            // this twice gives the same values.
            if (m->GetDestModule() != CDataManager::kDecoderManagerModule || m->GetType() != 24)
                continue;
            uint32_t value = 0;
            m->SetPosition(0);
            m->Read(value);
            states.push_back(value);
        }
        return states;
    }

    CBaseRun run;
};

TEST_F(DataManagerRunsTest, AFreshFolderHoldsOnlyTheTemplateAndSavesIt)
{
    DataManagerHarness fresh;
    fresh.Start();
    const std::vector<std::string> logged = fresh.Logged("datamanager");
    EXPECT_NE(std::find(logged.begin(), logged.end(), "Error loading run data. Not found"), logged.end());
    // The template is the one run of a fresh folder and is not a current run. It is saved like
    // others, so the file begins with the version and a count of 1.
    CDMRunList& runs = fresh.manager->GetRuns();
    EXPECT_EQ(runs.GetCount(), 1);
    ASSERT_NE(runs.GetTemplate(), nullptr);
    EXPECT_EQ(runs.GetTemplate()->GetId(), 0x40000000u);
    EXPECT_EQ(runs.GetCurrentRun(), nullptr);
    fresh.manager->SaveAllModified();
    const std::string file = ReadWholeFile(fresh.Data() + "Runs.data");
    ASSERT_GE(file.size(), 8u);
    EXPECT_EQ(file.substr(0, 8), Bytes().U32(kDataVersion).U32(1).Get()) << "version and one record";
}

TEST_F(DataManagerRunsTest, AStopBeforeAnyPassingLeavesARangeForTheNextStart)
{
    // With no passing stored the range opens as {0, -1}. Closing it at the last passing, which
    // would be -1, would leave the same pair and look open, so passing 0 would be claimed later.
    // The stop marks it {-1, -1} instead. Passing 0 then arrives without a run, and the next start
    // reuses this range from 1 on.
    ChangeRun(CBaseRun::kFlagActive, 0);
    ChangeRun(0, CBaseRun::kFlagActive);
    EXPECT_EQ(Ranges(), (std::vector<std::pair<int32_t, int32_t>>{{-1, -1}})) << "no passing is claimed";
    EXPECT_FALSE(Run().IsInRanges(0));
    Send(PASSINGS_ADDED, Passings(0xFFFFFFFF, {DecoderPassing(501)}));
    ChangeRun(CBaseRun::kFlagActive, 0);
    EXPECT_EQ(Ranges(), (std::vector<std::pair<int32_t, int32_t>>{{1, -1}})) << "the unused range is taken again";
}

TEST_F(DataManagerRunsTest, AnOlderRunFileBesideTheCurrentOneIsReadInItsPlace)
{
    // The save puts the run into the current file, and the older file written next holds no runs
    // at all. Losing the run after the restart shows which file was read. The template is there
    // although the older file has none, and the number 0x05010000 is logged as 5.1.0.
    dm.manager->SaveAllModified();
    WriteWholeFile(dm.Data() + "RunSetup.dat", Bytes().U32(0x05010000).U32(0).Get());
    dm.Restart();
    EXPECT_EQ(dm.manager->GetRuns().Find(kRun), nullptr) << "the older file is read";
    ASSERT_NE(dm.manager->GetRuns().GetTemplate(), nullptr);
    EXPECT_TRUE(std::filesystem::exists(dm.Data() + "RunSetup.dat")) << "kept until the runs are written";
    dm.manager->SaveAllModified();
    EXPECT_FALSE(std::filesystem::exists(dm.Data() + "RunSetup.dat"));
    const std::vector<std::string> logged = Logged("datamanager");
    EXPECT_NE(std::find(logged.begin(), logged.end(), "Old run data has been converted (version: 5.1.0)"),
              logged.end());
    dm.Restart();
    EXPECT_EQ(dm.manager->GetRuns().GetCount(), 1);
}

// A client's passings for a run that stopped since it built them (the next run is current when
// they arrive) are stored, but the current run's range steps over them: no run takes them, now
// or when it reads its ranges again. Passings for the current run, or for no run in particular,
// go into its range. Without a current run they are stored outside every range, whatever run
// they name.
TEST_F(DataManagerRunsTest, PassingsForARunOtherThanTheCurrentOneAreStoredOutsideEveryRange)
{
    ASSERT_NE(ChangeRun(CBaseRun::kFlagActive, 0), nullptr);
    Send(PASSINGS, U32(kRun));
    using SRanges = std::vector<std::pair<int32_t, int32_t>>;
    // The cases build on one another, with passings 0 to 3. Passing 0 enters the open range.
    // Passing 1 is for another run, so the range closes at 0 and a new one opens at 2. Passing 2
    // is foreign too, but the open range is still empty, so its start moves to 3 instead of
    // leaving an empty range behind. Passing 3 is taken.
    struct SCase {
        uint32_t runId;
        bool taken;
        SRanges ranges;  // the run's afterwards
    };
    // clang-format off
    const SCase cases[] = {
        {kRun, true, {{0, -1}}},
        {kRun + 1, false, {{0, 0}, {2, -1}}},
        {0, false, {{0, 0}, {3, -1}}},  // nothing in the range yet: it begins later
        {0xFFFFFFFF, true, {{0, 0}, {3, -1}}},
    };
    // clang-format on
    uint32_t count = 0;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.runId);
        dm.sent.Clear();
        // Transponder 4 belongs to no competitor of the group, so no competitor is added
        // automatically. That matters for the log check below, which expects the category to hold
        // the line about the foreign run or nothing.
        Send(PASSINGS_ADDED, Passings(c.runId, {DecoderPassing(4)}));
        EXPECT_EQ(dm.manager->GetPassings().GetCount(), ++count);
        EXPECT_EQ(ToOtherOf(PASSINGS_ADDED).size(), c.taken ? 1u : 0u);
        EXPECT_EQ(Ranges(), c.ranges);
        char logged[128];
        std::snprintf(logged, sizeof logged,
                      "Passings %u to %u of run 0x%08X, which is not the current run, belong to no run.", count - 1,
                      count - 1, c.runId);
        EXPECT_EQ(dm.Logged("datamanager"), c.taken ? std::vector<std::string>{} : std::vector<std::string>{logged});
    }
    EXPECT_EQ(Run().GetHeldPassingCount(), 2);
    ASSERT_NE(ChangeRun(0, CBaseRun::kFlagActive), nullptr);
    EXPECT_EQ(Ranges(), (SRanges{{0, 0}, {3, 3}}));
    // Now there is no current run, so passing 4 is stored and the ranges stay as they were. The
    // loop below runs up to and including count, which is 4, and so covers this last one; just 0
    // and 3 lead to a run.
    Send(PASSINGS_ADDED, Passings(kRun + 1, {DecoderPassing(4)}));
    EXPECT_EQ(dm.manager->GetPassings().GetCount(), count + 1);
    EXPECT_EQ(Ranges(), (SRanges{{0, 0}, {3, 3}}));
    for (uint32_t id = 0; id <= count; ++id) {
        std::vector<CDMRun*> runs;
        dm.manager->CollectRunsWithPassing(id, runs);
        EXPECT_EQ(runs.size(), id == 0 || id == 3 ? 1u : 0u) << id;
    }
}

TEST_F(DataManagerRunsTest, AStartedRunTakesItsPassingsAddsGroupCompetitorsAndReassigns)
{
    // Three passings before the start belong to no run: no 113 goes out.
    Send(PASSINGS_ADDED, Passings(0xFFFFFFFF, {DecoderPassing(501), DecoderPassing(501), DecoderPassing(9)}));
    EXPECT_TRUE(ToOtherOf(PASSINGS_ADDED).empty());

    ASSERT_NE(ChangeRun(CBaseRun::kFlagActive, 0), nullptr);
    EXPECT_EQ(dm.manager->GetRuns().GetCurrentRun(), &Run());
    EXPECT_EQ(Ranges(), (std::vector<std::pair<int32_t, int32_t>>{{3, -1}})) << "the range opens at the count";
    EXPECT_NE(Run().m_flags & CDMRunList::kFlagStartedOnce, 0u);
    EXPECT_EQ(Logged("runstatechange"), std::vector<std::string>{"Run 'Race' [0x40000001] is started - Event 'Group'"});

    // Nobody follows the run's passings yet: stored, broadcast with count 0.
    dm.sent.Clear();
    // Transponder 502 belongs to a competitor of the group, but no client follows the run's
    // passings at this point. The passing is stored as 3 and falls into the range, yet no
    // competitor is added to the run, and reading the range afterwards does not make up for it.
    Send(PASSINGS_ADDED, Passings(0xFFFFFFFF, {DecoderPassing(502)}));
    ASSERT_EQ(ToOtherOf(PASSINGS_ADDED).size(), 1u);
    EXPECT_TRUE(PassingsIn(*ToOtherOf(PASSINGS_ADDED)[0]).empty());

    auto followed = Send(PASSINGS, U32(kRun));
    ASSERT_NE(followed, nullptr);
    EXPECT_EQ(PassingsIn(*followed), (std::vector<std::string>{"3 502 -1 255"}))
        << "the range is read back; reading adds no competitor";

    dm.sent.Clear();
    // These become passings 4, 5 and 6. Transponder 501 is found in the group, so its competitor
    // is copied into the run under the run's own numbering as 0, and passing 4 is assigned to it.
    // The other two are in neither list and stay at -1.
    Send(PASSINGS_ADDED, Passings(0xFFFFFFFF, {DecoderPassing(501), DecoderPassing(9991), DecoderPassing(4)}));
    // 501 is the group's: added once, announced by 98 and a log line.
    ASSERT_EQ(ToOtherOf(COMPETITOR_ADD).size(), 1u);
    EXPECT_EQ(CompetitorsIn(*ToOtherOf(COMPETITOR_ADD)[0]), std::vector<std::string>{"0 7 501"});
    ASSERT_EQ(ToOtherOf(PASSINGS_ADDED).size(), 1u);
    EXPECT_EQ(PassingsIn(*ToOtherOf(PASSINGS_ADDED)[0]),
              (std::vector<std::string>{"4 501 0 255", "5 9991 -1 255", "6 4 -1 255"}));
    // Asking rfind for a match at position 0 tests for the beginning of the text; the rest of the
    // line is left open.
    EXPECT_EQ(dm.Logged("datamanager").back().rfind("Competitor automatically added [0x40000001]:", 0), 0u);
    EXPECT_TRUE(Run().IsModified()) << "the added competitor is stored with the run";

    // A competitor that takes 501 from the added one: every passing of 501 names it, in one 114.
    dm.sent.Clear();
    // The added competitor has a registration, so it loses 501 but stays, and the new one gets id
    // 1. The passing already stored under 501 is assigned again, from 0 to 1, and clients learn it
    // from the changed passings message.
    Send(COMPETITOR_ADD, CompetitorChange(kRun, {Competitor("70", "R70", {501})}));
    ASSERT_EQ(ToOtherOf(PASSINGS_CHANGED).size(), 1u);
    EXPECT_EQ(PassingsIn(*ToOtherOf(PASSINGS_CHANGED)[0]), (std::vector<std::string>{"4 501 1 255"}));

    // Stopping closes the range at the last stored passing.
    dm.sent.Clear();
    ASSERT_NE(ChangeRun(0, CBaseRun::kFlagActive), nullptr);
    EXPECT_EQ(dm.manager->GetRuns().GetCurrentRun(), nullptr);
    // Seven passings are stored, 0 to 6, so the range ends at 6. The one sent next becomes 7 and
    // lies outside, which the list read after the restart confirms by ending at 6.
    EXPECT_EQ(Ranges(), (std::vector<std::pair<int32_t, int32_t>>{{3, 6}}));
    EXPECT_NE(Run().m_flags & CBaseRun::kFlagHasResults, 0u);
    EXPECT_EQ(RunStates(), std::vector<uint32_t>{1});
    Send(PASSINGS_ADDED, Passings(0xFFFFFFFF, {DecoderPassing(501)}));
    EXPECT_TRUE(ToOtherOf(PASSINGS_ADDED).empty()) << "no current run";

    // The ranges and the run's competitors survive a restart.
    dm.manager->SaveAllModified();
    dm.Restart();
    dm.Subscribe(kConsole);
    EXPECT_EQ(Ranges(), (std::vector<std::pair<int32_t, int32_t>>{{3, 6}}));
    auto again = Send(PASSINGS, U32(kRun));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(PassingsIn(*again),
              (std::vector<std::string>{"3 502 -1 255", "4 501 1 255", "5 9991 -1 255", "6 4 -1 255"}));
    ASSERT_NE(Run().GetCompetitors(), nullptr);
    EXPECT_EQ(Run().GetCompetitors()->GetCount(), 2) << "the automatically added competitor is kept";
}

TEST_F(DataManagerRunsTest, ChangesOfARunKeepTheTemplateResultsAndCurrentRunSound)
{
    // The template cannot be deleted.
    CBaseRun copy;
    // The template's id and name with the deleted flag make a request the manager must not carry
    // out. The sender still gets a reply, so the absence of a reply is no sign of refusal here.
    copy.m_id = 0x40000000;
    copy.m_name = CBaseRun::kTemplateName;
    copy.m_flags |= CBaseRun::kFlagDeleted;
    auto reply = Send(RUN_MODIFY, FormOf(copy));
    ASSERT_NE(reply, nullptr);
    EXPECT_FALSE(dm.manager->GetRuns().GetTemplate()->IsDeleted());

    // Results of a running run are not cleared.
    Send(PASSINGS_ADDED, Passings(0xFFFFFFFF, {DecoderPassing(501)}));
    ChangeRun(CBaseRun::kFlagActive, 0);
    // The request leaves the results flag out while the run is active. The flag is set afterwards
    // all the same, the range is untouched and nothing is logged, since the passings still coming
    // in need that range.
    ChangeRun(0, CBaseRun::kFlagHasResults);
    EXPECT_NE(Run().m_flags & CBaseRun::kFlagHasResults, 0u);
    EXPECT_EQ(Run().GetRangeCount(), 1);
    EXPECT_TRUE(Logged("runclearresults").empty());

    // Deleting the current run stops it.
    ChangeRun(CBaseRun::kFlagDeleted, 0);
    EXPECT_EQ(dm.manager->GetRuns().GetCurrentRun(), nullptr);
    EXPECT_FALSE(Run().IsActive());
    EXPECT_EQ(Ranges(), (std::vector<std::pair<int32_t, int32_t>>{{1, 0}})) << "closed at the last stored passing";
    EXPECT_EQ(Logged("rundelete"), std::vector<std::string>{"The run 'Race' [0x40000001] is deleted - Event 'Group'"});
    EXPECT_EQ(Logged("currentrundelete"), std::vector<std::string>{"The current run is deleted"});

    // A stopped run's results are cleared: its ranges go, each announced by 69.
    dm.sent.Clear();
    // Both flags are cleared in one message, so the run comes back from deletion and loses its
    // results together. This works now because the run has stopped, unlike the attempt above.
    ChangeRun(0, CBaseRun::kFlagDeleted | CBaseRun::kFlagHasResults);
    EXPECT_EQ(Run().GetRangeCount(), 0);
    EXPECT_EQ(ToOtherOf(RANGE_DELETE).size(), 1u);
    EXPECT_EQ(Logged("runclearresults").size(), 1u);

    // A run that arrives started is current at once; module 3 hears that it was not started here.
    // Both clients, the sender too, hold the run before its range's 67 reaches them.
    dm.sent.Clear();
    CBaseRun started;
    started.m_name = "Warm-up";
    started.m_eventId = kGroup;
    started.m_flags |= CBaseRun::kFlagActive;
    // A returned reply would be sent after Handle ends and so after the range. The manager
    // therefore sends the answer itself first and returns null; otherwise the sender would hear of
    // a range for a run it does not know yet.
    EXPECT_EQ(Send(RUN_ADD, FormOf(started)), nullptr) << "the answer went ahead of the range";
    for (uint16_t client : {kConsole, kOther}) {
        std::vector<uint16_t> order;
        for (CMessage* m : dm.sent.Messages())
            if (m->GetDestModule() == client && (m->GetType() == RUN_ADD || m->GetType() == RANGE_ADD))
                order.push_back(m->GetType());
        EXPECT_EQ(order, (std::vector<uint16_t>{RUN_ADD, RANGE_ADD})) << client;
    }
    ASSERT_NE(dm.manager->GetRuns().GetCurrentRun(), nullptr);
    EXPECT_EQ(dm.manager->GetRuns().GetCurrentRun()->m_name, "Warm-up");
    EXPECT_EQ(RunStates(), std::vector<uint32_t>{0});

    // Deleting the event deletes its runs.
    dm.sent.Clear();
    // Both runs of the group are deleted, "Race" and the still active "Warm-up", hence two
    // modifications and no current run. The template belongs to no such event and stays.
    dm.manager->DeleteEventRuns(kGroup);
    EXPECT_TRUE(Run().IsDeleted());
    EXPECT_EQ(dm.manager->GetRuns().GetCurrentRun(), nullptr);
    EXPECT_EQ(ToOtherOf(RUN_MODIFY).size(), 2u);
    EXPECT_FALSE(dm.manager->GetRuns().GetTemplate()->IsDeleted());
}

}  // namespace
}  // namespace ravelo::test
