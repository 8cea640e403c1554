// The store's tracks: timelines, sections and track records with the links
// between sections and timelines, the course and pit lists and counts, the
// messages 34 to 43 and the commit of the children's change sets.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ChildObservers.h"
#include "StoreFixture.h"
#include "framework/data/ClientDataComm.h"

namespace ravelo::test {
namespace {

using Lines = std::vector<std::string>;

// The helpers below write this id ahead of each child. In a payload it shows up as the bytes 0x31,
// 0, 0, 0.
constexpr uint32_t kTrack = 0x31;

struct STimeline {
    uint32_t id;
    uint8_t order;
    uint8_t flags;
};

// A fifth value replaces the default flags rather than adding to them: {3, 0x0A01, 0x0A02, 2,
// kFlagBestLap} carries kFlagBestLap alone.
struct SSection {
    uint8_t id;
    uint32_t entry;
    uint32_t exit;
    uint8_t order = 0;
    uint8_t flags = CBaseSection::kFlagSendToFeed;
};

// Returns a function that fills a message when Deliver runs it. The capture is by value, so the
// braced temporary a test passes in may be gone by then.
std::function<void(CMessage&)> TimelineMessage(STimeline t)
{
    return [=](CMessage& m) {
        CBaseTimeline timeline;
        timeline.m_id = t.id;
        timeline.m_order = t.order;
        timeline.m_flags = t.flags;
        m.Write(kTrack);
        timeline.Serialize(m, false);
    };
}

std::function<void(CMessage&)> SectionMessage(SSection s)
{
    return [=](CMessage& m) {
        CBaseSection section;
        section.m_uniqueId = s.id;
        section.m_entryTimelineId = s.entry;
        section.m_exitTimelineId = s.exit;
        section.m_order = s.order;
        section.m_flags = s.flags;
        m.Write(kTrack);
        section.Serialize(m, false);
    };
}

std::function<void(CMessage&)> RecordMessage(uint32_t id, const std::string& recordClass, int64_t lapTime)
{
    return [=](CMessage& m) {
        CBaseTrackRecord record;
        record.m_id = id;
        record.m_class = recordClass;
        record.m_lapTime = lapTime;
        m.Write(kTrack);
        record.Serialize(m, false);
    };
}

// Builds the delete messages. Section ids take one byte in a message, timeline and record ids
// four, so small has to be true for sections: IdMessage(1, true) writes five bytes,
// IdMessage(0x0A02) eight.
std::function<void(CMessage&)> IdMessage(uint32_t id, bool small = false)
{
    return [=](CMessage& m) {
        m.Write(kTrack);
        if (small)
            m.Write(static_cast<uint8_t>(id));
        else
            m.Write(id);
    };
}

class StoreTrackTest : public StoreFixtureOf<CClientDataComm> {
protected:
    // The track has to exist before any child message names it. Clear then drops what the setup
    // produced, so tests can compare the whole StoreLog.
    void SetUp() override
    {
        Load();
        Deliver(TRACK_ADD, [](CMessage& m) {
            CModifyTrack track;
            track.m_id = kTrack;
            track.m_name = "Oval";
            track.Serialize(m, false);
        });
        Clear();
    }
    // Dereferences the lookup at once, so the track must be held; a wrong type throws
    // std::bad_cast. Section and Timeline work the same way, which is why checks for absence call
    // GetTimeline directly.
    CTrack& Track() { return dynamic_cast<CTrack&>(*Data().GetTrack(kTrack)); }
    CSection& Section(uint8_t id) { return dynamic_cast<CSection&>(*Track().GetSection(id)); }
    CTimeline& Timeline(uint32_t id) { return dynamic_cast<CTimeline&>(*Track().GetTimeline(id)); }
    // Timelines go first because a section is linked to its ends when it arrives. A timeline
    // delivered afterwards would leave the section's end null.
    void Add(const std::vector<STimeline>& timelines, const std::vector<SSection>& sections = {})
    {
        for (const STimeline& t : timelines)
            Deliver(TIMELINE_ADD, TimelineMessage(t));
        for (const SSection& s : sections)
            Deliver(SECTION_ADD, SectionMessage(s));
    }
    // next takes no position, so the track itself remembers where the walk is, and starting the
    // same walk again in between would move it.
    template <class T, class F>
    static std::vector<uint32_t> Walk(F first, F next, CTrack& track, uint32_t (*id)(T*))
    {
        std::vector<uint32_t> ids;
        for (T* x = (track.*first)(); x != nullptr; x = (track.*next)())
            ids.push_back(id(x));
        return ids;
    }
    std::vector<uint32_t> Course()
    {
        return Walk<CBaseSection>(&CBaseTrack::GetFirstCourseSection, &CBaseTrack::GetNextCourseSection, Track(),
                                  [](CBaseSection* s) { return static_cast<uint32_t>(s->m_uniqueId); });
    }
    std::vector<uint32_t> Pit()
    {
        return Walk<CBaseSection>(&CBaseTrack::GetFirstPitSection, &CBaseTrack::GetNextPitSection, Track(),
                                  [](CBaseSection* s) { return static_cast<uint32_t>(s->m_uniqueId); });
    }
    std::vector<uint32_t> TimelineOrder()
    {
        return Walk<CBaseTimeline>(&CBaseTrack::GetFirstTimeline, &CBaseTrack::GetNextTimeline, Track(),
                                   [](CBaseTimeline* t) { return t->m_id; });
    }
};

// --- Counts ------------------------------------------------------------------

struct SCountCase {
    const char* name;
    std::vector<STimeline> timelines;
    int course;
    int pit;
    // 0xFF in this field and the next stands for no such timeline.
    uint8_t firstPitOrder;
    uint8_t lastPitExitOrder;
};

class TimelineCountTest : public StoreTrackTest, public ::testing::WithParamInterface<SCountCase> {};

TEST_P(TimelineCountTest, CountsCourseAndPitTimelines)
{
    Add(GetParam().timelines);
    EXPECT_EQ(Track().GetCourseTimelineCount(), GetParam().course);
    EXPECT_EQ(Track().GetPitTimelineCount(), GetParam().pit);
    EXPECT_EQ(Track().HasPit(), GetParam().pit > 0);
    EXPECT_EQ(Track().GetFirstPitTimelineOrder(), GetParam().firstPitOrder);
    EXPECT_EQ(Track().GetLastPitExitTimelineOrder(), GetParam().lastPitExitOrder);
}

constexpr uint8_t kInPit = CBaseTimeline::kFlagInPit;

// In FinishLineAndPitLane orders 2 and 3 are in the pit, so the first pit order is 2; the last
// exit stays 0xFF because kFlagPitOut does not count for it. In PitTimelinesArriveOutOfOrder the
// pit orders 5 and 3 give 3, and the exit is the higher of the two kFlagFirstAfterPitOut orders, 6
// over 4. Those two still count as course timelines, which makes 3.
INSTANTIATE_TEST_SUITE_P(Tracks, TimelineCountTest,
                         ::testing::Values(SCountCase{"FinishLineAndPitLane",
                                                      {{0x0101, 0, 0},
                                                       {0x0A01, 1, 0},
                                                       {0x0501, 2, kInPit},
                                                       {0x0601, 3, kInPit | CBaseTimeline::kFlagPitOut}},
                                                      2,
                                                      2,
                                                      2,
                                                      0xFF},
                                           // Arrival order is not track order: the first pit timeline is the
                                           // one with the lowest order byte.
                                           SCountCase{"PitTimelinesArriveOutOfOrder",
                                                      {{0x0601, 5, kInPit},
                                                       {0x0101, 0, 0},
                                                       {0x0501, 3, kInPit},
                                                       {0x0A02, 6, CBaseTimeline::kFlagFirstAfterPitOut},
                                                       {0x0A01, 4, CBaseTimeline::kFlagFirstAfterPitOut}},
                                                      3,
                                                      2,
                                                      3,
                                                      6},
                                           SCountCase{"NoPit", {{0x0101, 0, 0}}, 1, 0, 0xFF, 0xFF},
                                           SCountCase{"Empty", {}, 0, 0, 0xFF, 0xFF}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Sections -----------------------------------------------------------------

TEST_F(StoreTrackTest, SectionsBetweenCourseTimelinesAreCourseSectionsElsePit)
{
    // Sections 1 and 3 run between timelines without pit flags and become course sections. Section
    // 2 ends at 0x0501, whose kFlagPitIn is enough to make it a pit section. Section 4 exits at
    // 0x0999, which is not added.
    Add({{0x0101, 0, 0}, {0x0A01, 1, 0}, {0x0501, 2, CBaseTimeline::kFlagPitIn}, {0x0A02, 3, 0}},
        {{1, 0x0101, 0x0A01, 0},
         {2, 0x0A01, 0x0501, 1},
         {3, 0x0A01, 0x0A02, 2, CBaseSection::kFlagBestLap},
         {4, 0x0101, 0x0999, 3}});
    EXPECT_EQ(Course(), (std::vector<uint32_t>{1, 3}));
    EXPECT_EQ(Pit(), std::vector<uint32_t>{2});
    EXPECT_EQ(Section(1).m_trackIndex, 0);
    EXPECT_EQ(Section(1).m_pitIndex, CBaseSection::kNoIndex);
    // The index is the place in the section's own list, not the order byte: section 3 has order 2
    // but is second on the course, so it gets 1.
    EXPECT_EQ(Section(3).m_trackIndex, 1);
    EXPECT_EQ(Section(2).m_pitIndex, 0);
    EXPECT_EQ(Section(2).m_trackIndex, CBaseSection::kNoIndex);
    // An end that names no timeline stays unlinked and in neither list.
    EXPECT_EQ(Section(4).GetEntryTimeline(), &Timeline(0x0101));
    EXPECT_EQ(Section(4).GetExitTimeline(), nullptr);
    EXPECT_EQ(Timeline(0x0A01).GetStartingSections().GetCount(), 2);
    EXPECT_EQ(Timeline(0x0A01).GetEndingSections().GetCount(), 1);
    ASSERT_NE(Track().GetFirstBestLapSection(), nullptr);
    EXPECT_EQ(Track().GetFirstBestLapSection()->m_uniqueId, 3);
}

TEST_F(StoreTrackTest, DeletedTimelineLeavesItsSectionsUnlinkedWithTheirIndexes)
{
    Add({{0x0101, 0, 0}, {0x0A01, 1, 0}, {0x0A02, 2, 0}}, {{1, 0x0101, 0x0A01, 0}, {2, 0x0A01, 0x0A02, 1}});
    ChildObserver watcher("a");
    // Both the observer and the track take part in several kinds of observing, so the cast picks
    // which pair is linked.
    LinkObserver(static_cast<CTimelinesObserver*>(&watcher), &Track());
    // The trailing 4 and 5 are the values observers get with the announcement; a Deliver without
    // them reports 0 and 0.
    Deliver(TIMELINE_DELETE, IdMessage(0x0A02), 4, 5);
    EXPECT_EQ(Section(2).GetExitTimeline(), nullptr);
    EXPECT_EQ(Section(2).GetEntryTimeline(), &Timeline(0x0A01));
    EXPECT_EQ(Course(), std::vector<uint32_t>{1});
    // Section 2 has dropped off the course, yet it keeps the index 1 from when it was linked. An
    // index alone therefore does not prove that a section is in the list.
    EXPECT_EQ(Section(2).m_trackIndex, 1);
    EXPECT_EQ(Track().GetTimeline(0x0A02), nullptr);
    EXPECT_EQ(Track().GetCourseTimelineCount(), 2);
    // A timeline that comes back does not link the sections already held.
    Add({{0x0A02, 2, 0}});
    EXPECT_EQ(Section(2).GetExitTimeline(), nullptr);
    EXPECT_EQ(StoreLog(), (Lines{"a timelines 3 0x00000A02 4 5", "a timelines 1 0x00000A02 0 0"}));
}

TEST_F(StoreTrackTest, ModifiedSectionFollowsItsNewEnds)
{
    Add({{0x0101, 0, 0}, {0x0A01, 1, 0}, {0x0A02, 2, 0}}, {{1, 0x0101, 0x0A01}});
    // Moves the exit from 0x0A01 to 0x0A02. The section has to leave the old timeline's ending
    // list as well as join the new one, and its unchanged entry must stay listed once, not twice.
    Deliver(SECTION_MODIFY, SectionMessage({1, 0x0101, 0x0A02}), 6, 7);
    EXPECT_EQ(Section(1).GetExitTimeline(), &Timeline(0x0A02));
    EXPECT_EQ(Timeline(0x0A01).GetEndingSections().GetCount(), 0);
    EXPECT_EQ(Timeline(0x0A02).GetEndingSections().GetCount(), 1);
    EXPECT_EQ(Timeline(0x0101).GetStartingSections().GetCount(), 1);
    Deliver(SECTION_DELETE, IdMessage(1, true));
    EXPECT_EQ(Track().GetSectionCount(), 0);
    EXPECT_EQ(Timeline(0x0101).GetStartingSections().GetCount(), 0);
    EXPECT_TRUE(Course().empty());
}

// A timeline's pit flags decide where its sections belong.
TEST_F(StoreTrackTest, ModifiedTimelineMovesItsSectionsBetweenTheLists)
{
    Add({{0x0101, 0, 0}, {0x0A01, 1, 0}}, {{1, 0x0101, 0x0A01}});
    // Just the timeline is sent again. The section changes lists because one of its ends now
    // carries kFlagInPit, without a section message of its own.
    Deliver(TIMELINE_MODIFY, TimelineMessage({0x0A01, 1, kInPit}));
    EXPECT_TRUE(Course().empty());
    EXPECT_EQ(Pit(), std::vector<uint32_t>{1});
    EXPECT_EQ(Track().GetPitTimelineCount(), 1);
}

// An add under an id already held changes that child, as its modify
// message would: one object, announced as a change.
TEST_F(StoreTrackTest, AddUnderAHeldIdUpdatesTheHeldChild)
{
    Add({{0x0101, 0, 0}, {0x0A01, 1, 0}}, {{1, 0x0101, 0x0A01}});
    Deliver(TRACK_RECORD_ADD, RecordMessage(5, "Pro", 65000000));
    // Kept from before the second adds, so the later comparisons can tell an object updated in
    // place from one replaced.
    CBaseTimeline* timeline = Track().GetTimeline(0x0A01);
    CBaseSection* section = Track().GetSection(1);
    CBaseTrackRecord* record = Track().GetTrackRecord(5);
    ChildObserver watcher("a");
    LinkObserver(static_cast<CTimelinesObserver*>(&watcher), &Track());
    LinkObserver(static_cast<CSectionsObserver*>(&watcher), &Track());
    LinkObserver(static_cast<CTrackRecordsObserver*>(&watcher), &Track());
    Deliver(TIMELINE_ADD, TimelineMessage({0x0A01, 7, 0}), 1, 1);
    Deliver(SECTION_ADD, SectionMessage({1, 0x0101, 0x0A01, 4}), 2, 2);
    Deliver(TRACK_RECORD_ADD, RecordMessage(5, "Pro", 64000000), 3, 3);
    EXPECT_EQ(Track().GetTimelineCount(), 2);
    EXPECT_EQ(Track().GetTimeline(0x0A01), timeline);
    EXPECT_EQ(timeline->m_order, 7);
    EXPECT_EQ(TimelineOrder(), (std::vector<uint32_t>{0x0101, 0x0A01}));
    EXPECT_EQ(Track().GetSection(1), section);
    EXPECT_EQ(section->m_order, 4);
    EXPECT_EQ(Course(), std::vector<uint32_t>{1});
    EXPECT_EQ(Track().GetTrackRecord(5), record);
    EXPECT_EQ(record->m_lapTime, 64000000);
    EXPECT_EQ(StoreLog(), (Lines{"a timelines 2 0x00000A01 1 1", "a sections 2 1 2 2", "a records 2 0x00000005 3 3"}));
}

TEST_F(StoreTrackTest, RecordsFastestFirst)
{
    // FindTrackRecord gives the lowest lap time within one class. Record 2 at 63500000 beats
    // record 1 at 65000000; record 3 is faster than both but belongs to Junior.
    Deliver(TRACK_RECORD_ADD, RecordMessage(1, "Pro", 65000000));
    Deliver(TRACK_RECORD_ADD, RecordMessage(2, "Pro", 63500000));
    Deliver(TRACK_RECORD_ADD, RecordMessage(3, "Junior", 60000000));
    ASSERT_NE(Track().FindTrackRecord("Pro"), nullptr);
    EXPECT_EQ(Track().FindTrackRecord("Pro")->m_id, 2u);
    // Modifying a lap time ranks the record anew: 62000000 puts record 1 ahead of 63500000.
    // Deleting it then hands the place back to record 2.
    Deliver(TRACK_RECORD_MODIFY, RecordMessage(1, "Pro", 62000000));
    EXPECT_EQ(Track().FindTrackRecord("Pro")->m_id, 1u);
    Deliver(TRACK_RECORD_DELETE, IdMessage(1));
    EXPECT_EQ(Track().FindTrackRecord("Pro")->m_id, 2u);
    EXPECT_EQ(Track().GetTrackRecordCount(), 2);
}

TEST_F(StoreTrackTest, UnknownIdsAndOtherTypesChangeNothing)
{
    Add({{0x0101, 0, 0}});
    Deliver(TIMELINE_MODIFY, TimelineMessage({0x0A09, 1, 0}));
    Deliver(TIMELINE_DELETE, IdMessage(0x0A09));
    Deliver(SECTION_MODIFY, SectionMessage({9, 0x0101, 0x0101}));
    Deliver(SECTION_DELETE, IdMessage(9, true));
    Deliver(TRACK_RECORD_DELETE, IdMessage(9));
    EXPECT_EQ(Track().GetTimelineCount(), 1);
    EXPECT_EQ(Track().GetSectionCount(), 0);
    EXPECT_TRUE(StoreLog().empty());
    CMessage other(TRACK_LIST, 0, 0, 0);
    EXPECT_NE(Track().HandleMessage(other), 0);
}

TEST_F(StoreTrackTest, ModifiedTrackIsAnnouncedByItsDeletedFlag)
{
    const auto record = [](uint8_t flags) {
        return [=](CMessage& m) {
            CModifyTrack track;
            track.m_id = kTrack;
            track.m_flags = flags;
            track.Serialize(m, false);
        };
    };
    // The action depends on how the flag changes. Setting it gives 3, a change while it stays set
    // gives 2, and clearing it gives 1. The track remains held throughout, or the second and third
    // messages would find nothing to modify.
    Deliver(TRACK_MODIFY, record(CBaseTrack::kFlagDeleted), 1, 1);
    Deliver(TRACK_MODIFY, record(CBaseTrack::kFlagDeleted | CBaseTrack::kFlagMiles), 2, 2);
    Deliver(TRACK_MODIFY, record(0), 3, 3);
    EXPECT_EQ(StoreLog(), (Lines{"tracks 3 0x00000031 1 1", "tracks 2 0x00000031 2 2", "tracks 1 0x00000031 3 3"}));
}

// --- The commit -------------------------------------------------------------------

TEST_F(StoreTrackTest, TimelinesGoWithContextZeroTheOtherChildrenWithTheCommits)
{
    Add({{0x0101, 0, 0}}, {{1, 0x0101, 0x0101}});
    Deliver(TRACK_RECORD_ADD, RecordMessage(5, "Pro", 65000000));
    m_sent.Clear();
    Track().NewTimeline()->m_id = 0x0A01;
    Track().ModifyTimeline(Track().GetTimeline(0x0101))->m_name = "Finish";
    Track().NewSection()->m_uniqueId = 2;
    Track().ModifySection(Track().GetSection(1));
    Track().NewTrackRecord()->m_id = 6;
    Track().ModifyTrackRecord(Track().GetTrackRecord(5));
    ASSERT_TRUE(Data().Commit(8, 9));
    std::vector<std::pair<uint16_t, int64_t>> sent;
    for (const CMessage* m : m_sent.Messages())
        sent.emplace_back(m->GetType(), m->GetContext());
    const int64_t context = MakeContext(8, 9);
    // The kinds go out as timelines, sections, records, each with its addition before its
    // modification. Timelines lead, so a receiver that links sections on arrival already has their
    // ends.
    EXPECT_EQ(sent, (std::vector<std::pair<uint16_t, int64_t>>{{TIMELINE_ADD, 0},
                                                               {TIMELINE_MODIFY, 0},
                                                               {SECTION_ADD, context},
                                                               {SECTION_MODIFY, context},
                                                               {TRACK_RECORD_ADD, context},
                                                               {TRACK_RECORD_MODIFY, context}}));
    // Each carries the track id, then the child with its id first.
    CMessage* timeline = m_sent.Messages()[1];
    // Fields have to be read in the order and width they were written. Message 1 is the timeline
    // modify with a four-byte id, message 2 the section add with a one-byte id.
    uint32_t track = 0;
    uint32_t id = 0;
    timeline->Read(track).Read(id);
    EXPECT_EQ(track, kTrack);
    EXPECT_EQ(id, 0x0101u);
    CMessage* section = m_sent.Messages()[2];
    uint8_t sectionId = 0;
    section->Read(track).Read(sectionId);
    EXPECT_EQ(sectionId, 2);

    m_sent.Clear();
    // Deletes do not wait for Commit: the three messages are in m_sent as soon as the calls
    // return.
    Track().DeleteSection(Track().GetSection(1));
    Track().DeleteTimeline(Track().GetTimeline(0x0101));
    Track().DeleteTrackRecord(Track().GetTrackRecord(5));
    std::vector<std::vector<uint8_t>> payloads;
    for (const CMessage* m : m_sent.Messages())
        payloads.push_back(Payload(*m));
    // Numbers are little-endian, so timeline 0x0101 becomes 0x01, 0x01, 0, 0. The section payload
    // is five bytes long, the others eight.
    EXPECT_EQ(payloads, (std::vector<std::vector<uint8_t>>{
                            {0x31, 0, 0, 0, 1}, {0x31, 0, 0, 0, 0x01, 0x01, 0, 0}, {0x31, 0, 0, 0, 5, 0, 0, 0}}));
}

TEST_F(StoreTrackTest, WritersListTheChildrenInIdOrder)
{
    // The ids arrive in descending order, and 0x0A01 also has the lower order byte. Finding 0x0101
    // first below therefore shows sorting by id and not by arrival or order.
    Add({{0x0A01, 0, 0}, {0x0101, 1, 0}}, {{3, 0x0101, 0x0A01}, {1, 0x0A01, 0x0101}});
    CTTBuffer buffer(64);
    Track().WriteTimelines(buffer);
    Track().WriteSections(buffer);
    Track().WriteTrackRecords(buffer);
    buffer.Rewind();
    uint32_t count = 0;
    uint32_t first = 0;
    buffer.Read(count).Read(first);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(first, 0x0101u);
    // Read back as a track list is read: the same children.
    CTrack copy(nullptr, &Data());
    buffer.Rewind();
    auto message = From(TRACK_LIST, [&](CMessage& m) { m.WriteRaw(buffer.GetData(), buffer.GetLength()); });
    // The readers must run in the order of the Write calls, since the three lists follow one
    // another with nothing but their counts to separate them. The empty record list still has a
    // count of 0, so its loop reads nothing.
    for (auto read : {&CTrack::ReadTimeline, &CTrack::ReadSection, &CTrack::ReadTrackRecord}) {
        message->Read(count);
        for (uint32_t i = 0; i < count; ++i)
            (copy.*read)(*message);
    }
    EXPECT_EQ(copy.GetTimelineCount(), 2);
    EXPECT_EQ(copy.GetSectionCount(), 2);
    EXPECT_EQ(copy.GetTrackRecordCount(), 0);
    // Nothing left over shows that the readers together consumed exactly the bytes the writers
    // produced.
    EXPECT_EQ(message->GetRemaining(), 0u);
}

}  // namespace
}  // namespace ravelo::test
