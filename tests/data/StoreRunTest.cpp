// The store's events and runs: subscription to their children while they are
// observed, the run's ranges and passings, the active-run and started rules,
// and the commit of the children's change sets.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ChildObservers.h"
#include "StoreFixture.h"
#include "framework/data/AnnouncementContainer.h"
#include "framework/data/ClientDataComm.h"
#include "framework/data/CompetitorContainer.h"
#include "framework/data/PassingList.h"

namespace ravelo::test {
namespace {

using Lines = std::vector<std::string>;

// An event of the golden data set; in a payload its id reads 07 00 00 80.
constexpr uint32_t kEvent = 0x80000007;
// The run that SetUp() adds on top of the golden data set; in a payload its id reads 10 00 00 40.
constexpr uint32_t kRun = 0x40000010;

// Builds a whole run record for both RUN_ADD and RUN_MODIFY. The default event is the one whose
// track the tests expect to be 0x21.
std::function<void(CMessage&)> RunRecord(uint32_t id, uint32_t flags, uint32_t eventId = 0x80000009)
{
    return [=](CMessage& m) {
        CModifyRun run;
        run.m_id = id;
        run.m_eventId = eventId;
        run.m_name = "Heat";
        run.Serialize(m, false);
        // The buffer form always reads back flag 0x10; the flags go in whole.
        m.SetPosition(4);
        // Overwrites the four bytes after the 32-bit id, then moves back to the end so that a
        // further write would append instead of damaging the record.
        m.Write(flags);
        m.SetPosition(m.GetLength());
    };
}

// The owner id, then the rest.
std::function<void(CMessage&)> For(uint32_t owner, std::function<void(CMessage&)> rest = {})
{
    return [=](CMessage& m) {
        m.Write(owner);
        if (rest)
            rest(m);
    };
}

// A counted list, as the subscription answers and COMPETITOR_ADD carry it. An empty list of ids
// still writes its zero count, which the reader needs before the next list.
void WriteCompetitors(CMessage& m, std::vector<uint32_t> ids)
{
    m.Write(static_cast<uint32_t>(ids.size()));
    for (uint32_t id : ids) {
        CBaseCompetitor c;
        c.m_id = id;
        c.m_lastName = "Driver" + std::to_string(id);
        c.Serialize(m, false);
    }
}

void WriteAnnouncements(CMessage& m, std::vector<uint32_t> ids)
{
    m.Write(static_cast<uint32_t>(ids.size()));
    for (uint32_t id : ids) {
        CBaseAnnouncement a;
        a.m_id = id;
        a.m_text = "text " + std::to_string(id);
        a.Serialize(m, false);
    }
}

// The passings share one time, so the tests tell them apart by id alone.
void WritePassings(CMessage& m, std::vector<uint32_t> ids)
{
    m.Write(static_cast<uint32_t>(ids.size()));
    for (uint32_t id : ids) {
        CBasePassing p(id);
        p.SetTime(5000000);
        p.Serialize(m, false);
    }
}

// Writes a single range without a count. RANGE_ADD takes it right after the run id, RANGE_MODIFY
// after the run id and an index.
void WriteRange(CMessage& m, int32_t begin, int32_t end)
{
    CBaseRange range;
    range.m_begin = begin;
    range.m_end = end;
    range.Serialize(m, false);
}

class StoreRunTest : public StoreFixtureOf<CClientDataComm> {
protected:
    // The added run has neither the active, the deleted nor the results flag, so a test that needs
    // one sets it with RUN_MODIFY. The last Clear() drops what adding the run logged.
    void SetUp() override
    {
        Load();
        Deliver(RUN_ADD, RunRecord(kRun, CBaseRun::kFlagAlwaysSet));
        Clear();
    }
    // Looked up on each call, so a test reads the run the store holds at that moment.
    CRun& Run(uint32_t id = kRun) { return dynamic_cast<CRun&>(*Data().GetRun(id)); }
    Cevent& Event(uint32_t id = kEvent) { return dynamic_cast<Cevent&>(*Data().GetEvent(id)); }
    // Lists every recorded send, also requests to module 0, which the store log leaves out.
    std::vector<uint16_t> SentTypes() const
    {
        std::vector<uint16_t> types;
        for (const CMessage* m : m_sent.Messages())
            types.push_back(m->GetType());
        return types;
    }
};

// --- Subscription ------------------------------------------------------------

TEST_F(StoreRunTest, EventSubscribesWhileItsCompetitorsAreObserved)
{
    ChildObserver first("a");
    ChildObserver second("b");
    // The first observer causes the 51. It is told nothing yet, as the competitors come with the
    // answer.
    static_cast<CCompetitorsObserver&>(first).AttachSubject(&Event());
    Deliver(EVENT_SUBSCRIBE, For(kEvent, [](CMessage& m) { WriteCompetitors(m, {1, 2}); }), 3, 4);
    // The subscription already runs, so nothing is sent. This observer is told at once, with
    // action 0 and the context -1 2147483647 instead of that of a message.
    static_cast<CCompetitorsObserver&>(second).AttachSubject(&Event());
    ASSERT_NE(Event().GetCompetitors(), nullptr);
    EXPECT_EQ(Event().GetCompetitors()->GetCount(), 2);
    static_cast<CCompetitorsObserver&>(first).DetachSubject(&Event());
    // The container lives as long as one observer is left; the second departure sends 52 and frees
    // it.
    EXPECT_NE(Event().GetCompetitors(), nullptr);
    static_cast<CCompetitorsObserver&>(second).DetachSubject(&Event());
    EXPECT_EQ(Event().GetCompetitors(), nullptr);
    EXPECT_EQ(StoreLog(),
              (Lines{"sent 51 ctx 0 0", "a competitors 1 3 4", "b competitors 0 -1 2147483647", "sent 52 ctx 0 0"}));
    EXPECT_EQ(Payload(*m_sent.Messages().back()), (std::vector<uint8_t>{0x07, 0, 0, 0x80}));
}

// A run has one subscription for two lists. Observing either of them creates both containers,
// since the answer brings competitors and announcements together.
TEST_F(StoreRunTest, RunSubscribesForAnnouncementsAloneAndFillsBothContainers)
{
    ChildObserver watcher("a");
    static_cast<CAnnouncementsObserver&>(watcher).AttachSubject(&Run());
    ASSERT_NE(Run().GetCompetitors(), nullptr);
    ASSERT_NE(Run().GetAnnouncements(), nullptr);
    Deliver(RUN_SUBSCRIBE,
            For(kRun,
                [](CMessage& m) {
                    WriteCompetitors(m, {1, 2, 3});
                    WriteAnnouncements(m, {8, 9});
                }),
            5, 6);
    EXPECT_EQ(Run().GetCompetitors()->GetCount(), 3);
    EXPECT_EQ(Run().GetAnnouncements()->GetCount(), 2);
    // A second observer of the competitors reads what is held at once.
    ChildObserver late("b");
    static_cast<CCompetitorsObserver&>(late).AttachSubject(&Run());
    // The competitors still have an observer, so the run keeps both containers. They go together,
    // with a single 74, when that one leaves too.
    static_cast<CAnnouncementsObserver&>(watcher).DetachSubject(&Run());
    EXPECT_NE(Run().GetCompetitors(), nullptr);
    static_cast<CCompetitorsObserver&>(late).DetachSubject(&Run());
    EXPECT_EQ(Run().GetCompetitors(), nullptr);
    EXPECT_EQ(Run().GetAnnouncements(), nullptr);
    EXPECT_EQ(StoreLog(),
              (Lines{"sent 73 ctx 0 0", "a announcements 0 5 6", "b competitors 0 -1 2147483647", "sent 74 ctx 0 0"}));
}

// The last observer leaves from inside its notification: the subscription
// ends while the container's handling is still under way.
TEST_F(StoreRunTest, ObserverThatLeavesWhenToldEndsTheSubscriptionSafely)
{
    ChildObserver watcher("a");
    CCompetitorsObserver& asCompetitors = watcher;
    asCompetitors.AttachSubject(&Run());
    watcher.onCompetitors = [&](int action) {
        // The subscription answer is told first, with action 1. Leaving already then would end the
        // subscription before the delete message that this test is about.
        if (action == 3)
            asCompetitors.DetachSubject(&Run());
    };
    Deliver(RUN_SUBSCRIBE, For(kRun, [](CMessage& m) {
                WriteCompetitors(m, {1, 2});
                WriteAnnouncements(m, {});
            }));
    // One id, 2, follows the count 1. Its notification frees the very container that is handling
    // the message, so nothing may touch the container after the observers were told.
    Deliver(COMPETITOR_DELETE, For(kRun, [](CMessage& m) { m.Write(uint32_t{1}).Write(uint32_t{2}); }));
    EXPECT_EQ(Run().GetCompetitors(), nullptr);
    EXPECT_EQ(StoreLog(), (Lines{"sent 73 ctx 0 0", "a competitors 1 0 0", "a competitors 3 0 0", "sent 74 ctx 0 0"}));
}

// Nobody observes the run or the event, so neither has containers. Answers and child messages are
// dropped without a word, and asking for a new or changed child gives null, which a caller must
// check for.
TEST_F(StoreRunTest, ChildMessagesWithoutContainersChangeNothing)
{
    Deliver(RUN_SUBSCRIBE, For(kRun, [](CMessage& m) {
                WriteCompetitors(m, {1});
                WriteAnnouncements(m, {2});
            }));
    Deliver(COMPETITOR_ADD, For(kRun, [](CMessage& m) { WriteCompetitors(m, {3}); }));
    // A single announcement written field by field, with no count in front, unlike the list in the
    // subscription answer.
    Deliver(ANNOUNCEMENT_ADD,
            For(kRun, [](CMessage& m) { m.Write(uint32_t{4}).Write(int64_t{0}).Write(uint8_t{0}).WriteText("x"); }));
    EXPECT_EQ(Run().GetCompetitors(), nullptr);
    EXPECT_EQ(Run().NewCompetitor(), nullptr);
    EXPECT_EQ(Run().ModifyAnnouncement(4), nullptr);
    EXPECT_EQ(Event().NewCompetitor(), nullptr);
    EXPECT_TRUE(StoreLog().empty());
}

// --- Passings ----------------------------------------------------------------

TEST_F(StoreRunTest, PassingsLoadOnRequestUntilReleased)
{
    ChildObserver watcher("run");
    // Linking a passings observer sends nothing by itself; the run loads its passings when
    // RequestPassings() is called.
    LinkObserver(static_cast<CPassingsObserver*>(&watcher), &Run());
    Run().RequestPassings();
    // The first request is still unanswered, so this one sends no second 112.
    Run().RequestPassings();
    // New passings before the answer are not the run's yet.
    Deliver(PASSINGS_ADDED, For(kRun, [](CMessage& m) { WritePassings(m, {1}); }), 1, 1);
    Deliver(PASSINGS, For(kRun, [](CMessage& m) { WritePassings(m, {2, 3}); }), 2, 2);
    EXPECT_TRUE(Run().ArePassingsLoaded());
    Deliver(PASSINGS_ADDED, For(kRun, [](CMessage& m) { WritePassings(m, {4}); }), 3, 3);
    // Passings 2 and 3 from the answer and 4 added later. Passing 1 came before the answer and is
    // not counted.
    EXPECT_EQ(Run().GetPassingCount(), 3);
    // An answer nobody asked for is passed over.
    Deliver(PASSINGS, For(kRun, [](CMessage& m) { WritePassings(m, {9}); }), 4, 4);
    Run().ReleasePassings();
    // Two releases lead to one 115 and one clearing. After that the run takes no added passings,
    // while the store's own list still does.
    Run().ReleasePassings();
    Deliver(PASSINGS_ADDED, For(kRun, [](CMessage& m) { WritePassings(m, {5}); }), 5, 5);
    EXPECT_EQ(Run().GetPassingCount(), 0);
    EXPECT_EQ(StoreLog(), (Lines{
                              "sent 112 ctx 0 0",
                              "passings 1 1 1 1",  // the store's own list takes every run's
                              "run passings 0 - 2 2",
                              "run passings 1 1 3 3",
                              "passings 1 1 3 3",
                              "callback:OnRunPassingsCleared 0x40000010",
                              "run passings 3 - 0 0",  // the observers let go of the freed passings
                              "sent 115 ctx 0 0",
                              "passings 1 1 5 5",
                          }));
}

TEST_F(StoreRunTest, SecondRequestWhileLoadedReplacesThePassings)
{
    Run().RequestPassings();
    Deliver(PASSINGS, For(kRun, [](CMessage& m) { WritePassings(m, {1, 2}); }));
    // The first answer has arrived, so this request is sent, unlike a repeated one that is still
    // waiting. The old passings count as loaded until the new answer comes.
    Run().RequestPassings();
    EXPECT_TRUE(Run().ArePassingsLoaded());
    Deliver(PASSINGS, For(kRun, [](CMessage& m) { WritePassings(m, {7}); }));
    // The answer replaces passings 1 and 2 instead of adding 7 to them, and the callback hears of
    // the clearing once.
    EXPECT_EQ(Run().GetPassingCount(), 1);
    ASSERT_NE(Run().GetPassing(7), nullptr);
    EXPECT_EQ(SentTypes(), (std::vector<uint16_t>{PASSINGS, PASSINGS}));
    EXPECT_EQ(std::count(StoreLog().begin(), StoreLog().end(), "callback:OnRunPassingsCleared 0x40000010"), 1);
}

// A run that is no longer started begins again with an empty, live list.
TEST_F(StoreRunTest, StartedFlagClearedEmptiesTheLivePassings)
{
    // The results flag has to be set first, because the rule acts on its change from set to
    // cleared.
    Deliver(RUN_MODIFY, RunRecord(kRun, CBaseRun::kFlagAlwaysSet | CBaseRun::kFlagHasResults));
    Run().RequestPassings();
    Deliver(PASSINGS, For(kRun, [](CMessage& m) { WritePassings(m, {1, 2}); }));
    Clear();
    Deliver(RUN_MODIFY, RunRecord(kRun, CBaseRun::kFlagAlwaysSet));
    EXPECT_EQ(Run().GetPassingCount(), 0);
    // The list is emptied but not released: passing 3 arrives below without a new request and is
    // counted.
    EXPECT_TRUE(Run().ArePassingsLoaded());
    Deliver(PASSINGS_ADDED, For(kRun, [](CMessage& m) { WritePassings(m, {3}); }));
    EXPECT_EQ(Run().GetPassingCount(), 1);
    // The owner is told that the passings are gone before anything else is logged for this
    // message.
    EXPECT_EQ(StoreLog().front(), "callback:OnRunPassingsCleared 0x40000010");
}

// --- The run itself ------------------------------------------------------------

struct SModifyCase {
    const char* name;
    uint32_t before;
    uint32_t after;
    // The complete log of the second modify, in order; an extra line fails the case as much as a
    // missing one.
    Lines log;
};

class RunModifyTest : public StoreRunTest, public ::testing::WithParamInterface<SModifyCase> {};

TEST_P(RunModifyTest, FlagsDecideTheAction)
{
    // Brings the run to the starting flags. What this logs is cleared, as it may include a
    // callback of its own, for example when the run becomes active.
    Deliver(RUN_MODIFY, RunRecord(kRun, GetParam().before));
    Clear();
    Deliver(RUN_MODIFY, RunRecord(kRun, GetParam().after), 7, 8);
    EXPECT_EQ(StoreLog(), GetParam().log);
}

constexpr uint32_t kSet = CBaseRun::kFlagAlwaysSet;

// Setting the deleted flag is told as removal (3), clearing it as addition (1), other changes as
// 2. A change of the active flag also reaches the callback, ahead of the observers, with null when
// the run stops being active.
INSTANTIATE_TEST_SUITE_P(
    Flags, RunModifyTest,
    ::testing::Values(SModifyCase{"Unchanged", kSet, kSet, {"runs 2 0x40000010 7 8"}},
                      SModifyCase{"DeletedSet", kSet, kSet | CBaseRun::kFlagDeleted, {"runs 3 0x40000010 7 8"}},
                      SModifyCase{"DeletedCleared", kSet | CBaseRun::kFlagDeleted, kSet, {"runs 1 0x40000010 7 8"}},
                      SModifyCase{"BecomesActive",
                                  kSet,
                                  kSet | CBaseRun::kFlagActive,
                                  {"callback:OnActiveRunChanged 0x40000010", "runs 2 0x40000010 7 8"}},
                      SModifyCase{"StopsBeingActive",
                                  kSet | CBaseRun::kFlagActive,
                                  kSet,
                                  {"callback:OnActiveRunChanged null", "runs 2 0x40000010 7 8"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreRunTest, AddedRunIsToldOnceAndFindsItsEventAndTrack)
{
    Deliver(RUN_ADD, RunRecord(0x40000011, kSet | CBaseRun::kFlagUtcPassings), 1, 2);
    CRun& run = Run(0x40000011);
    EXPECT_EQ(StoreLog(), (Lines{"callback:OnRunAdded 0xFFFFFFFF", "runs 1 0x40000011 1 2"}));
    EXPECT_EQ(run.GetOwnerId(), 0x40000011);
    EXPECT_TRUE(run.GetUseUtc());
    // The record carries only the event id. The run finds its event in the store by that id, and
    // its track through the event.
    EXPECT_EQ(run.GetEvent(), Data().GetEvent(0x80000009));
    EXPECT_EQ(run.GetTrack(), Data().GetTrack(0x21));
    // From the full data set: no word, but the same fields.
    EXPECT_EQ(Run(0x40000006).GetOwnerId(), 0x40000006);
    EXPECT_EQ(Run(0x40000006).GetTrack(), Data().GetTrack(0x21));
    // A run whose event id finds nothing in the store has neither event nor track.
    EXPECT_EQ(Run(0x40000005).GetEvent(), nullptr);
    EXPECT_EQ(Run(0x40000005).GetTrack(), nullptr);
}

// --- Ranges ---------------------------------------------------------------------

TEST_F(StoreRunTest, RangeMessagesKeepTheRangesByIndex)
{
    // Observing the ranges sends no subscription: the expected log has no "sent" line, and range
    // messages are taken as they come.
    ChildObserver watcher("a");
    static_cast<CRangesObserver&>(watcher).AttachSubject(&Run());
    Deliver(RANGE_ADD, For(kRun, [](CMessage& m) { WriteRange(m, 1, 9); }), 1, 1);
    Deliver(RANGE_ADD, For(kRun, [](CMessage& m) { WriteRange(m, 20, 29); }), 2, 2);
    Deliver(RANGE_MODIFY,
            For(kRun,
                [](CMessage& m) {
                    m.Write(uint32_t{1});
                    WriteRange(m, 30, 39);
                }),
            3, 3);
    // The run holds indexes 0 and 1, so index 2 is passed over without a notification. The same
    // goes for deleting index 7 below.
    Deliver(RANGE_MODIFY,
            For(kRun,
                [](CMessage& m) {
                    m.Write(uint32_t{2});
                    WriteRange(m, 50, 59);
                }),
            4, 4);
    // The observers still read 1-9 while they are told. Afterwards the range 30-39 moves from
    // index 1 to index 0.
    Deliver(RANGE_DELETE, For(kRun, [](CMessage& m) { m.Write(uint32_t{0}); }), 5, 5);
    Deliver(RANGE_DELETE, For(kRun, [](CMessage& m) { m.Write(uint32_t{7}); }), 6, 6);
    ASSERT_EQ(Run().GetRangeCount(), 1);
    EXPECT_EQ(Run().GetRange(0)->m_begin, 30);
    EXPECT_EQ(StoreLog(),
              (Lines{"a ranges 1 1-9 1 1", "a ranges 1 20-29 2 2", "a ranges 2 30-39 3 3", "a ranges 3 1-9 5 5"}));
}

TEST_F(StoreRunTest, RangeChangesGoWithTheirIndex)
{
    Deliver(RANGE_ADD, For(kRun, [](CMessage& m) { WriteRange(m, 1, 9); }));
    Deliver(RANGE_ADD, For(kRun, [](CMessage& m) { WriteRange(m, 20, 29); }));
    // Ranges have no id, so the run recognises its own by the object itself. One it does not hold
    // is ignored by the delete and answered with null by the modify.
    CBaseRange stranger;
    Run().DeleteRange(&stranger);
    EXPECT_EQ(Run().ModifyRange(&stranger), nullptr);
    EXPECT_TRUE(m_sent.Messages().empty());
    Run().DeleteRange(Run().GetRange(0));
    // The delete is only a request: the range stays held, and the other keeps index 1, which the
    // modify below is sent with.
    EXPECT_EQ(Run().GetRangeCount(), 2);
    Run().ModifyRange(Run().GetRange(1))->m_end = 99;
    ASSERT_TRUE(Data().Commit(3, 4));
    const std::vector<CMessage*> sent = m_sent.Messages();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0]->GetType(), RANGE_DELETE);
    // The delete goes out with context 0, while the modify carries the 3 and 4 given to Commit().
    EXPECT_EQ(sent[0]->GetContext(), 0);
    // The run id, then index 0.
    EXPECT_EQ(Payload(*sent[0]), (std::vector<uint8_t>{0x10, 0, 0, 0x40, 0, 0, 0, 0}));
    EXPECT_EQ(sent[1]->GetType(), RANGE_MODIFY);
    EXPECT_EQ(ContextLow(*sent[1]), 3);
    EXPECT_EQ(ContextHigh(*sent[1]), 4);
    uint32_t owner = 0;
    int32_t index = 0;
    CBaseRange range;
    sent[1]->Read(owner).Read(index);
    range.Serialize(*sent[1], true);
    EXPECT_EQ(owner, kRun);
    EXPECT_EQ(index, 1);
    // The whole range travels, so the untouched begin 20 comes along with the new end 99.
    EXPECT_EQ(range.m_begin, 20);
    EXPECT_EQ(range.m_end, 99);
}

// --- The commit ---------------------------------------------------------------------

TEST_F(StoreRunTest, RunCommitsPassingsRangesAnnouncementsThenCompetitors)
{
    ChildObserver watcher("a");
    static_cast<CCompetitorsObserver&>(watcher).AttachSubject(&Run());
    Deliver(RUN_SUBSCRIBE, For(kRun, [](CMessage& m) {
                WriteCompetitors(m, {1});
                WriteAnnouncements(m, {2});
            }));
    Deliver(RANGE_ADD, For(kRun, [](CMessage& m) { WriteRange(m, 1, 9); }));
    Run().RequestPassings();
    Deliver(PASSINGS, For(kRun, [](CMessage& m) { WritePassings(m, {5}); }));
    // Drops the subscription and the passings request, so that what follows is the commit alone.
    m_sent.Clear();
    Run().ModifyCompetitor(1)->m_number = "7";
    Run().NewAnnouncement()->m_text = "new";
    // Nothing in the range is changed, yet asking to modify it is enough to have RANGE_MODIFY
    // sent.
    Run().ModifyRange(Run().GetRange(0));
    Run().ModifyPassing(5)->m_decoderId = 3;
    EXPECT_EQ(Run().ModifyPassing(6), nullptr);
    Run().NewPassing();
    ASSERT_TRUE(Data().Commit(1, 2));
    // The edits above were made in nearly the opposite order; the commit sorts them by kind, and
    // new passings go before changed ones.
    EXPECT_EQ(SentTypes(), (std::vector<uint16_t>{PASSINGS_ADDED, PASSINGS_CHANGED, RANGE_MODIFY, ANNOUNCEMENT_ADD,
                                                  COMPETITOR_MODIFY}));
    for (const CMessage* m : m_sent.Messages())
        EXPECT_EQ(m->GetContext(), m->GetType() >= PASSINGS ? 0 : MakeContext(1, 2)) << m->GetType();
    m_sent.Clear();
    ASSERT_TRUE(Data().Commit(1, 2));
    // A commit empties the change sets, so a second one finds nothing to send.
    EXPECT_TRUE(m_sent.Messages().empty());
}

TEST_F(StoreRunTest, EventCommitsItsCompetitorsWithItsId)
{
    ChildObserver watcher("a");
    static_cast<CCompetitorsObserver&>(watcher).AttachSubject(&Event());
    Deliver(EVENT_SUBSCRIBE, For(kEvent, [](CMessage& m) { WriteCompetitors(m, {1}); }));
    m_sent.Clear();
    Event().NewCompetitor()->m_lastName = "New";
    Event().DeleteCompetitor(1);
    // Competitor 2 is not held, so the delete message names competitor 1 alone.
    Event().DeleteCompetitor(2);
    ASSERT_TRUE(Data().Commit(5, 6));
    EXPECT_EQ(SentTypes(), (std::vector<uint16_t>{COMPETITOR_ADD, COMPETITOR_DELETE}));
    // The event id, the count 1 and the competitor id 1.
    EXPECT_EQ(Payload(*m_sent.Messages()[1]), (std::vector<uint8_t>{0x07, 0, 0, 0x80, 1, 0, 0, 0, 1, 0, 0, 0}));
}

// The store's reset deletes runs that hold containers and passings: nothing
// is sent, and the owner hears that the passings are gone.
TEST_F(StoreRunTest, ResetDeletesHeldChildrenSilently)
{
    // The observer stays attached on purpose, so that the reset meets a run with a live
    // subscription.
    ChildObserver watcher("a");
    static_cast<CCompetitorsObserver&>(watcher).AttachSubject(&Run());
    Deliver(RUN_SUBSCRIBE, For(kRun, [](CMessage& m) {
                WriteCompetitors(m, {1});
                WriteAnnouncements(m, {2});
            }));
    Run().RequestPassings();
    Deliver(PASSINGS, For(kRun, [](CMessage& m) { WritePassings(m, {5}); }));
    Clear();
    Data().Reset(false);
    // Requests to module 0 may still be recorded during a reset, so the destinations are checked
    // instead of expecting no sends at all.
    for (const CMessage* m : m_sent.Messages())
        EXPECT_EQ(m->GetDestModule(), 0) << m->GetType();
    EXPECT_EQ(std::count(StoreLog().begin(), StoreLog().end(), "callback:OnRunPassingsCleared 0x40000010"), 1);
    // Deleting the run also detaches its observers, so the watcher is not left pointing at a run
    // that is gone.
    EXPECT_EQ(watcher.CCompetitorsObserver::GetSubjectCount(), 0);
}

}  // namespace
}  // namespace ravelo::test
