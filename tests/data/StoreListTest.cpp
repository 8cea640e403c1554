// The whole lists of the data module (32 tracks, 48 events, 64 runs, 80 merges) in a store of
// the console's concrete objects: an object the store holds reads its entry in place, so that a
// run, a view or a table that keeps a pointer to it keeps a live object; what the list no longer
// names is removed after the observers heard of it, and runs and merges look their event and
// track up again.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "ChildObservers.h"
#include "StoreFixture.h"
#include "framework/data/ClientDataComm.h"
#include "framework/data/Merge.h"
#include "framework/data/Run.h"
#include "framework/data/Track.h"
#include "framework/kernel/DebugPrint.h"

namespace ravelo::test {
namespace {

using Lines = std::vector<std::string>;

constexpr uint32_t kRing = 1, kOval = 2;
constexpr uint32_t kCup = 0x80000001, kTrophy = 0x80000002;
constexpr uint32_t kRace = 0x40000001, kHeat = 0x40000002;
constexpr uint32_t kSum = 0x20000001, kBest = 0x20000002;

struct SNamed {
    uint32_t id;
    std::string name;
    uint32_t link;  // the track of an event, the event of a run or merge
};

// Tracks with their timelines 11 and 12 (only those named in timelines), no sections or records.
std::function<void(CMessage&)> TrackList(const std::vector<SNamed>& tracks, std::vector<uint32_t> timelines = {11, 12})
{
    return [=](CMessage& m) {
        m.Write(static_cast<uint32_t>(tracks.size()));
        for (const SNamed& t : tracks) {
            CBaseTrack track;
            track.m_id = t.id;
            track.m_name = t.name;
            track.Serialize(m, false);
            m.Write(static_cast<uint32_t>(timelines.size()));
            for (uint32_t id : timelines) {
                CBaseTimeline timeline;
                timeline.m_id = id;
                timeline.m_order = static_cast<uint8_t>(id);
                timeline.m_name = "T" + std::to_string(id);
                timeline.Serialize(m, false);
            }
            m.Write(uint32_t{0}).Write(uint32_t{0});
        }
    };
}

// A list of entities of type T: the count, then each one's buffer form with its id, name and
// link (the member given), each followed by what tail writes.
template <class T>
std::function<void(CMessage&)> ListOf(const std::vector<SNamed>& items, uint32_t T::*link,
                                      std::function<void(CMessage&)> tail = {})
{
    return [=](CMessage& m) {
        m.Write(static_cast<uint32_t>(items.size()));
        for (const SNamed& item : items) {
            T entity;
            entity.m_id = item.id;
            entity.m_name = item.name;
            entity.*link = item.link;
            entity.Serialize(m, false);
            if (tail)
                tail(m);
        }
    };
}

// Root events on their tracks.
std::function<void(CMessage&)> EventList(const std::vector<SNamed>& events)
{
    return ListOf(events, &CBaseEvent::m_trackId);
}

std::function<void(CMessage&)> RunList(const std::vector<SNamed>& runs)
{
    return ListOf(runs, &CBaseRun::m_eventId, [](CMessage& m) { m.Write(uint32_t{0}); });  // no ranges
}

std::function<void(CMessage&)> MergeList(const std::vector<SNamed>& merges)
{
    return ListOf(merges, &CBaseMerge::m_eventId);
}

class StoreListTest : public StoreFixtureOf<CClientDataComm> {
protected:
    // Two of each kind: Ring, Cup on Ring, Race of Cup, Sum of Cup; Oval, Trophy on Oval, Heat
    // of Trophy, Best of Trophy.
    void SetUp() override
    {
        Follow();
        Deliver(TRACK_LIST, TrackList({{kRing, "Ring", 0}, {kOval, "Oval", 0}}));
        Deliver(EVENT_LIST, EventList({{kCup, "Cup", kRing}, {kTrophy, "Trophy", kOval}}));
        Deliver(RUN_LIST, RunList({{kRace, "Race", kCup}, {kHeat, "Heat", kTrophy}}));
        Deliver(MERGE_LIST, MergeList({{kSum, "Sum", kCup}, {kBest, "Best", kTrophy}}));
        Clear();
    }

    // Every run and merge points at what the store holds under its event id and that event's
    // track, or at nothing when the store holds none.
    void ExpectOwnersResolved()
    {
        CData& data = Data();
        auto trackOf = [&](CBaseEvent* event) { return event != nullptr ? data.GetTrack(event->m_trackId) : nullptr; };
        for (uint32_t id : {kRace, kHeat}) {
            CBaseRun* run = data.GetRun(id);
            if (run == nullptr)
                continue;
            EXPECT_EQ(run->GetEvent(), data.GetEvent(run->m_eventId)) << std::hex << id;
            EXPECT_EQ(run->GetTrack(), trackOf(data.GetEvent(run->m_eventId))) << std::hex << id;
        }
        for (uint32_t id : {kSum, kBest}) {
            CBaseMerge* merge = data.GetMerge(id);
            if (merge == nullptr)
                continue;
            EXPECT_EQ(merge->GetEvent(), data.GetEvent(merge->m_eventId)) << std::hex << id;
            EXPECT_EQ(merge->GetTrack(), trackOf(data.GetEvent(merge->m_eventId))) << std::hex << id;
        }
    }

    // The store log's lines that begin with the prefix.
    static Lines Starting(const std::string& prefix)
    {
        Lines out;
        for (const std::string& line : StoreLog())
            if (line.rfind(prefix, 0) == 0)
                out.push_back(line);
        return out;
    }
};

// One row per whole list: the second list renames the first object and leaves the second out.
struct SListCase {
    const char* name;
    uint16_t type;
    const char* subject;  // the observers' log prefix
    uint32_t kept;
    uint32_t dropped;
    const char* renamed;
    std::function<void(CMessage&)> list;
    std::function<CTTObject*(CData&, uint32_t)> lookup;
    std::function<std::string(CTTObject*)> nameOf;
};

void PrintTo(const SListCase& c, std::ostream* os) { *os << c.name; }

// clang-format off
const SListCase kListCases[] = {
    {"tracks", TRACK_LIST, "tracks", kRing, kOval, "Ring 2", TrackList({{kRing, "Ring 2", 0}}),
     [](CData& d, uint32_t id) -> CTTObject* { return d.GetTrack(id); },
     [](CTTObject* o) { return static_cast<CBaseTrack*>(o)->m_name; }},
    {"events", EVENT_LIST, "events", kCup, kTrophy, "Cup 2", EventList({{kCup, "Cup 2", kRing}}),
     [](CData& d, uint32_t id) -> CTTObject* { return d.GetEvent(id); },
     [](CTTObject* o) { return static_cast<CBaseEvent*>(o)->m_name; }},
    {"runs", RUN_LIST, "runs", kRace, kHeat, "Race 2", RunList({{kRace, "Race 2", kCup}}),
     [](CData& d, uint32_t id) -> CTTObject* { return d.GetRun(id); },
     [](CTTObject* o) { return static_cast<CBaseRun*>(o)->m_name; }},
    {"merges", MERGE_LIST, "merges", kSum, kBest, "Sum 2", MergeList({{kSum, "Sum 2", kCup}}),
     [](CData& d, uint32_t id) -> CTTObject* { return d.GetMerge(id); },
     [](CTTObject* o) { return static_cast<CBaseMerge*>(o)->m_name; }},
};
// clang-format on

class StoreListCaseTest : public StoreListTest, public ::testing::WithParamInterface<SListCase> {};

TEST_P(StoreListCaseTest, HeldObjectsReadInPlaceAndOnlyTheUnlistedGoAfterTheObserversHeard)
{
    const SListCase& c = GetParam();
    CTTObject* kept = c.lookup(Data(), c.kept);
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(c.lookup(Data(), c.dropped), nullptr);

    Deliver(c.type, c.list, 5, 6);
    EXPECT_EQ(c.lookup(Data(), c.kept), kept) << "the held object is the one that read the list";
    EXPECT_EQ(c.nameOf(kept), c.renamed);
    EXPECT_EQ(c.lookup(Data(), c.dropped), nullptr);
    // The kept one as its modify message tells it, the dropped one while it still exists, then
    // the whole list.
    const std::string prefix = std::string(c.subject) + " ";
    EXPECT_EQ(Starting(prefix), (Lines{prefix + "2 " + HexId(c.kept) + " 5 6",
                                       prefix + "3 " + HexId(c.dropped) + " 5 6", prefix + "0 - 5 6"}));
    ExpectOwnersResolved();

    // The same list again changes no pointer and removes nothing more.
    Clear();
    Deliver(c.type, c.list);
    EXPECT_EQ(c.lookup(Data(), c.kept), kept);
    EXPECT_EQ(Starting(prefix + "3 "), Lines{});
}

INSTANTIATE_TEST_SUITE_P(Lists, StoreListCaseTest, ::testing::ValuesIn(kListCases),
                         [](const auto& info) { return CaseName(info.param.name); });

// A list cut short names less than the module holds: nothing is removed, and what was read
// stays read.
TEST_F(StoreListTest, ListCutShortRemovesNothing)
{
    auto cut = [](const std::function<void(CMessage&)>& list) {
        return [list](CMessage& m) {
            list(m);
            m.SetLength(m.GetLength() - 3);
        };
    };
    DebugPrintCapture trace;
    Deliver(EVENT_LIST, cut(EventList({{kCup, "Cup 2", kRing}, {kTrophy, "Trophy 2", kOval}})));
    EXPECT_TRUE(trace.Contains("could not be read"));
    ASSERT_NE(Data().GetEvent(kTrophy), nullptr);
    EXPECT_EQ(Data().GetEvent(kCup)->m_name, "Cup 2");
    Deliver(TRACK_LIST, cut(TrackList({{kRing, "Ring 2", 0}})));
    EXPECT_NE(Data().GetTrack(kOval), nullptr);
    EXPECT_EQ(Data().GetTrack(kRing)->GetTimelineCount(), 2);
    EXPECT_EQ(Starting("tracks 3"), Lines{});
    EXPECT_EQ(Starting("events 3"), Lines{});
    ExpectOwnersResolved();
}

// The event list that a field of events resends (the event on another track now) and the track
// list that leaves the run's track out: the run follows both, and its old objects are never
// reached again.
TEST_F(StoreListTest, RunsAndMergesFollowTheirEventAndTrackThroughTheLists)
{
    CBaseRun* race = Data().GetRun(kRace);
    CBaseTrack* ring = Data().GetTrack(kRing);
    ASSERT_EQ(race->GetTrack(), ring);
    Deliver(EVENT_LIST, EventList({{kCup, "Cup", kOval}, {kTrophy, "Trophy", kOval}}));
    EXPECT_EQ(race->GetTrack(), Data().GetTrack(kOval));
    ExpectOwnersResolved();
    Deliver(TRACK_LIST, TrackList({{kRing, "Ring", 0}}));
    EXPECT_EQ(race->GetTrack(), nullptr);
    EXPECT_EQ(Data().GetMerge(kSum)->GetTrack(), nullptr);
    EXPECT_EQ(race->GetEvent(), Data().GetEvent(kCup));
    ExpectOwnersResolved();
    Deliver(EVENT_LIST, EventList({{kTrophy, "Trophy", kRing}}));
    EXPECT_EQ(race->GetEvent(), nullptr);
    EXPECT_EQ(Data().GetRun(kHeat)->GetTrack(), ring);
    ExpectOwnersResolved();
}

// An observer of the events that looks at a run whenever it hears of one removed.
class RunWatcher : public CEventsObserver {
public:
    RunWatcher(CData& data, CBaseRun& run) : m_run(run) { LinkObserver(static_cast<CEventsObserver*>(this), &data); }
    void Update(int action, CBaseEvent* event, int, int) override
    {
        if (action == 3)
            seen.push_back(event->m_name + ": " + (m_run.GetEvent() != nullptr ? m_run.GetEvent()->m_name : "none"));
    }
    Lines seen;

private:
    CBaseRun& m_run;
};

// Observers told of a removed event find no run pointing at any removed one, also not at one
// removed before it in the same list.
TEST_F(StoreListTest, ObserversOfARemovalFindTheRunsAlreadyWithoutTheRemovedEvents)
{
    RunWatcher watcher(Data(), *Data().GetRun(kRace));
    Deliver(EVENT_LIST, EventList({}));
    EXPECT_EQ(watcher.seen, (Lines{"Cup: none", "Trophy: none"}));
    EXPECT_EQ(Data().GetRun(kRace)->GetTrack(), nullptr);
    ExpectOwnersResolved();
}

// A track that the list names without one of its timelines loses that timeline as a delete
// message (37) would take it; the other keeps its object.
TEST_F(StoreListTest, TrackListRemovesTheChildrenItNoLongerNames)
{
    auto& ring = dynamic_cast<CTrack&>(*Data().GetTrack(kRing));
    CBaseTimeline* eleven = ring.FindTimeline(11);
    ASSERT_NE(eleven, nullptr);
    ChildObserver observer("ring");
    LinkObserver(static_cast<CTimelinesObserver*>(&observer), static_cast<CTimelinesSubject*>(&ring));
    Deliver(TRACK_LIST, TrackList({{kRing, "Ring", 0}, {kOval, "Oval", 0}}, {11}), 1, 2);
    EXPECT_EQ(ring.FindTimeline(11), eleven);
    EXPECT_EQ(ring.FindTimeline(12), nullptr);
    EXPECT_EQ(ring.GetTimelineCount(), 1);
    EXPECT_EQ(ring.m_timelines.GetCount(), 1);
    EXPECT_EQ(Starting("ring timelines 3"), (Lines{"ring timelines 3 " + HexId(12) + " 1 2"}));
}

}  // namespace
}  // namespace ravelo::test
