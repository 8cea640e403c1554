// The result-manager client on the test thread: the start-up sequence its
// observers see, view subscription by the first and last observer, the reset
// that takes views and lap views, passings into the active run, and the
// owner-id dispatch of the data operations.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "RMCommFixture.h"
#include "ViewTestSupport.h"
#include "framework/data/BasePassing.h"
#include "framework/kernel/Parameters.h"
#include "framework/views/RMLapView.h"
#include "framework/views/RMView.h"

namespace ravelo::test {
namespace {

// Drives a CRMComm without a live result manager: Deliver pushes hand-built messages of module 5
// in, and the tests compare what comes out in m_sent, in the observers' lines and in the client's
// getters. Control follows the protocol's order, so a test first calls Follow (module up,
// subscription accepted) or Load (also data set and view names) before it uses runs, views or
// passings. Both sent messages and log lines pile up, so a count or an exact list holds only from
// the last clear. Observers are locals of a test and go before the fixture's client does.
class RMCommTest : public RMCommFixture {};

TEST_F(RMCommTest, StartUpSequence)
{
    // Made: the client asks its kernel where modules run.
    ASSERT_EQ(Sent(ALL_MODULES).size(), 1u);
    EXPECT_EQ(Sent(ALL_MODULES)[0]->GetDestModule(), 0);
    // Drops the kernel query, so that the checks below see only what the module's arrival sets
    // off.
    m_sent.Clear();

    // The kernel and computer given here become the followed address: later requests go to that
    // kernel, and From stamps its messages with the same pair.
    m_comm->OnModuleChanged(RESULT_MANAGER_MODULE, kManagerKernel, kManagerComputer, 1);
    ASSERT_EQ(Sent(DATA_SUBSCRIBE).size(), 1u);
    // Flags first, then the result manager's value.
    EXPECT_EQ(Payload(*Sent(DATA_SUBSCRIBE)[0]), (std::vector<uint8_t>{1, 0, 0, 0, 0, 0, 1, 1}));
    Deliver(DATA_SUBSCRIBE, [](CMessage& m) { m.WriteText("rm-host"); });
    EXPECT_TRUE(Comm().IsSubscribed());
    // Accepting the subscription is what makes the client ask for the data; the test sends no
    // request itself.
    EXPECT_EQ(Sent(DATA_FULL_SET).size(), 1u);
    Deliver(DATA_FULL_SET, [](CMessage& m) {
        const std::vector<uint8_t> bytes = ReadGolden("dataset.bin");
        m.WriteRaw(bytes.data(), static_cast<uint32_t>(bytes.size()));
    });
    // The names are asked for only after the data set was read, with an empty payload.
    ASSERT_EQ(Sent(RM_VIEW_NAMES).size(), 1u);
    EXPECT_EQ(Sent(RM_VIEW_NAMES)[0]->GetLength(), 0u);
    EXPECT_EQ(Sent(RM_VIEW_NAMES)[0]->GetDestKernel(), kManagerKernel);
    for (int i = 0; i < 2; ++i)
        Deliver(RM_VIEW_NAMES, [](CMessage& m) { m.Write(uint32_t{2}).WriteText("lgView_Results").WriteText("x"); });
    // Each delivery of names ends in Ready and then the active run, so two deliveries give two
    // pairs. The data set alone adds no line.
    EXPECT_EQ(m_log, (Lines{"Subscribed", "Ready", "ActiveRun 0x40000006", "Ready", "ActiveRun 0x40000006"}));
    // Names of every 0x8020 are kept.
    EXPECT_EQ(Comm().GetViewNames(), (std::vector<std::string>{"lgView_Results", "x", "lgView_Results", "x"}));

    // An observer that comes after a data set was read is ready at once.
    Lines late;
    NotingObserver lateObserver(late);
    lateObserver.AttachComm(m_comm.get());
    // Only Ready is replayed to a latecomer. The active run is not announced to it, so such an
    // observer has to ask with GetActiveRun.
    EXPECT_EQ(late, Lines{"Ready"});
}

TEST_F(RMCommTest, FirstObserverSubscribesAViewAndTheLastEndsIt)
{
    Load();
    CParameters parameters;
    parameters.SetString("run", "5");
    CTTView* view = Comm().GetView("lgView_Results", false, parameters, 0);
    ASSERT_NE(dynamic_cast<CRMView*>(view), nullptr);
    CRecordingObserver first;
    CRecordingObserver second;
    first.AttachView(view);
    second.AttachView(view);
    // Load cleared the sends, so this single entry covers both attachments: the second observer
    // joins the open subscription without a message.
    ASSERT_EQ(Types(), std::vector<uint16_t>{RM_VIEW_SUBSCRIBE});
    CTTBuffer key(64);
    view->WriteKey(key);
    // The subscription's payload is exactly the view's key, so a change to WriteKey also changes
    // what goes over the wire.
    EXPECT_EQ(Payload(*m_sent.Messages()[0]), WrittenBytes(key));

    // The layout reaches the view, and so does a whole view.
    const std::vector<uint8_t> layout = ReadViewGolden("view_layout.bin");
    Deliver(RM_VIEW_SUBSCRIBE,
            [&](CMessage& m) { m.Write(view->GetId()).WriteRaw(layout.data(), static_cast<uint32_t>(layout.size())); });
    EXPECT_GT(view->GetColumnCount(), 0);
    // rfind with position 0 is a prefix test: only the first recorded line, with the column count,
    // is fixed here, and later lines may follow it.
    EXPECT_EQ(first.TakeCalls().rfind("opened " + std::to_string(view->GetColumnCount()) + "\n", 0), 0u);
    Deliver(RM_VIEW_WHOLE, [&](CMessage& m) { m.Write(view->GetId()).Write(uint32_t{0}).Write(uint32_t{0}); });
    EXPECT_FALSE(view->IsWaiting());

    m_sent.Clear();
    second.DetachView(view);
    EXPECT_TRUE(Types().empty());
    // The repeated detach must be harmless. If it counted twice, a second close would show up in
    // the exact list below.
    first.DetachView(view);
    first.DetachView(view);
    ASSERT_EQ(Types(), std::vector<uint16_t>{RM_VIEW_CLOSE});
    CTTBuffer idOnly(64);
    idOnly.WriteText("").Write(view->GetId());
    // The view was opened with run=5, yet its close carries a default-made CParameters: the view's
    // id is what identifies it here.
    CParameters().Write(idOnly);
    EXPECT_EQ(Payload(*m_sent.Messages()[0]), WrittenBytes(idOnly));

    // The view stays until the result manager's 0x8022 for its id.
    const uint32_t id = view->GetId();
    EXPECT_EQ(Comm().FindView(id), view);
    // Same name, next id: the view stays, which shows that the close is matched by id and not by
    // name.
    Deliver(RM_VIEW_CLOSE, [&](CMessage& m) { m.WriteText("lgView_Results").Write(id + 1); });
    EXPECT_EQ(Comm().FindView(id), view);
    // Uses the copied id, because the client gives the view up while handling this message and the
    // pointer must not be read afterwards.
    Deliver(RM_VIEW_CLOSE, [&](CMessage& m) { m.WriteText("lgView_Results").Write(id); });
    EXPECT_EQ(Comm().FindView(id), nullptr);
}

// Notes lap-view notifications; may detach itself when the view is cleared.
class ClearedObserver : public CRMLapViewObserver {
public:
    void OnLapViewLoaded(CRMLapView&) override {}
    void OnRowsAdded(CRMLapView&, const std::vector<CRMLapViewRow*>&) override {}
    void OnRowsChanged(CRMLapView&, const std::vector<CRMLapViewRow*>&) override {}
    void OnRowsRemoved(CRMLapView&, const std::vector<CRMLapViewRow*>&) override {}
    // Only counts and does not detach, so the subject count of zero after a reset is not this
    // callback's doing.
    void OnLapViewCleared(CRMLapView&) override { ++cleared; }
    int cleared = 0;
};

TEST_F(RMCommTest, ResetReachesEveryObserverAndTakesViewsAndLapViews)
{
    Load();
    Lines log;
    NotingObserver a(log, "a");
    NotingObserver b(log, "b");
    NotingObserver c(log, "c");
    // The order of attachment is the order in which the reset is reported below.
    for (NotingObserver* o : {&a, &b, &c})
        o->AttachComm(m_comm.get());
    // b leaves from inside its own notification; c is still told.
    b.onReset = [&] { b.DetachComm(m_comm.get()); };
    CRecordingObserver viewObserver;
    CTTView* view = Comm().GetView("lgView_Results", false, 0);
    viewObserver.AttachView(view);
    ClearedObserver lapObserver;
    lapObserver.AttachLapView(Comm().GetLapView(kOtherRun));
    ASSERT_EQ(Comm().GetLapViewCount(), 1);
    // Removes the Ready line each observer got on attaching, as the data set was already read.
    log.clear();

    Deliver(DATA_RELOAD);
    // The fixture's own observer hears the reset too, but notes it in m_log, so it is missing from
    // this list.
    EXPECT_EQ(log, (Lines{"a Reset", "b Reset", "c Reset"}));
    EXPECT_EQ(Comm().GetViewCount(), 0);
    EXPECT_TRUE(viewObserver.GetViews().empty());
    EXPECT_EQ(lapObserver.cleared, 1);
    EXPECT_EQ(Comm().GetLapViewCount(), 0);
    EXPECT_EQ(lapObserver.GetSubjectCount(), 0);
    // The client asks its kernel again.
    EXPECT_EQ(Sent(ALL_MODULES).size(), 1u);
    // The client is back at its start: it needs the module's arrival and a new acceptance before
    // it is subscribed again.
    EXPECT_FALSE(Comm().IsSubscribed());
}

// One row of the table: the transponder and bits set on a passing, and the pair that must be read
// back from the message.
struct SPassingCase {
    // Becomes the suffix of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    uint32_t transponder;
    uint8_t bits;
    uint32_t sentTransponder;
    uint8_t sentBits;
};

// RMCommFixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring a second Test base.
class CommitPassingsTest : public RMCommFixture, public ::testing::WithParamInterface<SPassingCase> {};

// A transponder is blank when it is 9991 without its top three bits. For kind1, 9991 | 1<<29 is
// 536880903; the low 29 bits give 9991, so 0 is sent and the bits become 0x10 | 4 = 0x14. Other
// values, 0xFFFFFFFF included, go out unchanged with their bits.
TEST_P(CommitPassingsTest, BlankTransponderGoesAsZeroWithBit2)
{
    const SPassingCase& c = GetParam();
    Load();
    CModifyPassing* passing = Comm().NewPassing();
    passing->m_id = 17;
    passing->m_transponder = c.transponder;
    passing->m_bits = c.bits;
    Comm().CommitPassings(3, 4);
    const auto sent = Sent(PASSINGS_ADDED);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->GetContext(), MakeContext(3, 4));
    // The sent message is const and reading moves a position, so the payload is read from a copy.
    // Its address fields are zero because only the payload matters.
    CMessage copy(PASSINGS_ADDED, 0, 0, 0);
    copy.WriteRaw(sent[0]->GetData(), sent[0]->GetLength());
    copy.Rewind();
    uint32_t run = 0;
    uint32_t count = 0;
    uint32_t id = 0;
    CBasePassing read;
    copy.Read(run).Read(count).Read(id);
    // True reads and false writes. The id is not part of this body: it stands before it and is
    // read separately.
    read.Serialize(copy, true);
    EXPECT_FALSE(copy.IsReadFailed());
    // Together with the check above this pins the length: nothing was missing and nothing is left
    // over.
    EXPECT_EQ(copy.GetRemaining(), 0u);
    // The test never names a run; the client takes the active one from the data set.
    EXPECT_EQ(run, kActiveRun);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(id, 17u);
    EXPECT_EQ(read.m_transponder, c.sentTransponder);
    EXPECT_EQ(read.m_bits, c.sentBits);
    EXPECT_EQ(Comm().GetPendingPassingCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, CommitPassingsTest,
                         ::testing::Values(SPassingCase{"plain", 9991, 0, 0, 4},
                                           SPassingCase{"kind1", 9991 | (1u << 29), 0x10, 0, 0x14},
                                           SPassingCase{"kind7", 9991 | (7u << 29), 0, 0, 4},
                                           SPassingCase{"none", 0xFFFFFFFF, 0, 0xFFFFFFFF, 0},
                                           SPassingCase{"other", 9992, 0, 9992, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RMCommTest, PassingsWaitForAnActiveRun)
{
    // Follow instead of Load: subscribed, but without a data set there is no active run yet.
    Follow();
    for (uint32_t id : {1u, 2u, 3u})
        Comm().NewPassing()->m_id = id;
    Comm().CommitPassings(0, 0);
    EXPECT_TRUE(Sent(PASSINGS_ADDED).empty());
    // A commit without an active run keeps the passings, so the caller need not make them again.
    EXPECT_EQ(Comm().GetPendingPassingCount(), 3);
    // The data set brings the active run: all three go in one message.
    Deliver(DATA_FULL_SET, [](CMessage& m) {
        const std::vector<uint8_t> bytes = ReadGolden("dataset.bin");
        m.WriteRaw(bytes.data(), static_cast<uint32_t>(bytes.size()));
    });
    Comm().CommitPassings(0, 0);
    const auto sent = Sent(PASSINGS_ADDED);
    ASSERT_EQ(sent.size(), 1u);
    // Run and count take 4 bytes each and a passing 80 with its id, so three make 8 + 240 = 248.
    EXPECT_EQ(sent[0]->GetLength(), 8u + 3 * 80u);
    Comm().CommitPassings(0, 0);
    // Nothing is pending any more, so the extra commit sends no empty message; the count is still
    // that of the first.
    EXPECT_EQ(Sent(PASSINGS_ADDED).size(), 1u);
}

TEST_F(RMCommTest, UnknownIdsAndOwnersGiveNothing)
{
    Load();
    EXPECT_EQ(Comm().GetLapView(0x40000099), nullptr);
    EXPECT_EQ(Comm().GetLapViewCount(), 0);
    // The run is known, but a new row also needs its lap view, and this call does not make one.
    // After GetLapView below the same call succeeds.
    EXPECT_EQ(Comm().NewLapViewRow(kOtherRun), nullptr);
    ASSERT_NE(Comm().GetLapView(kOtherRun, 1), nullptr);
    // The kind is settled when the view is made: asking again with 0 returns the existing view,
    // still of kind 1.
    EXPECT_EQ(Comm().GetLapView(kOtherRun, 0)->GetKind(), 1u);
    EXPECT_NE(Comm().NewLapViewRow(kOtherRun), nullptr);
    // Competitors belong to events and runs, announcements to merges and runs.
    EXPECT_EQ(Comm().GetCompetitorCount(0x20000003), 0);
    EXPECT_EQ(Comm().NewCompetitor(0x20000003), nullptr);
    // Owner ids differ in their top hex digit: 2 for merges, 4 for runs, 8 for events. An event id
    // finds no announcements, just as a merge id finds no competitors.
    EXPECT_EQ(Comm().GetAnnouncementCount(0x80000007), 0);
    EXPECT_EQ(Comm().NewAnnouncement(0x80000007), nullptr);
    EXPECT_EQ(Comm().ModifyMergeRow(0x20000099, 1), nullptr);
    EXPECT_EQ(Comm().ModifyTrackRecord(0x99, 1), nullptr);
    EXPECT_EQ(Comm().GetDefaultRunProperties(), Comm().GetRun(0x40000006));
    EXPECT_EQ(Comm().GetActiveRun(), Comm().GetRun(kActiveRun));
    m_sent.Clear();
    // An unknown run is dropped by the client itself, so neither request nor release reaches the
    // result manager.
    Comm().RequestRunPassings(0x40000099);
    Comm().ReleaseRunPassings(0x40000099);
    EXPECT_TRUE(Types().empty());
}

// Watches an event's competitors so that the event holds them.
class CompetitorWatcher : public CCompetitorsObserver {};

TEST_F(RMCommTest, CompetitorsByEventOwner)
{
    Load();
    constexpr uint32_t kEvent = 0x80000007;
    CompetitorWatcher watcher;
    watcher.AttachSubject(Comm().GetEvent(kEvent));
    ASSERT_EQ(Types(), std::vector<uint16_t>{EVENT_SUBSCRIBE});
    Deliver(EVENT_SUBSCRIBE, [](CMessage& m) {
        m.Write(kEvent).Write(uint32_t{3});
        // 1 holds 500; 2 has no transponder; 3 holds 0 first, then 500.
        const std::vector<std::vector<uint32_t>> transponders = {{500}, {}, {0, 500}};
        for (uint32_t id = 1; id <= 3; ++id) {
            CBaseCompetitor c;
            c.m_id = id;
            c.m_registration = "R" + std::to_string(id);
            c.m_transponders = transponders[id - 1];
            c.Serialize(m, false);
        }
    });
    EXPECT_EQ(Comm().GetCompetitorCount(kEvent), 3);
    EXPECT_EQ(Comm().FindCompetitorByRegistration(kEvent, "R2"), Comm().GetCompetitor(kEvent, 2));
    // Competitors 1 and 3 both hold 500, and the test leaves open which is found. It fixes only
    // that the sharing search, given 3, arrives at the same one.
    CBaseCompetitor* holder = Comm().FindCompetitorByTransponder(kEvent, 500);
    ASSERT_NE(holder, nullptr);
    // The search takes the first non-zero transponder and may find the competitor itself.
    EXPECT_EQ(Comm().FindCompetitorSharingTransponder(kEvent, *Comm().GetCompetitor(kEvent, 3)), holder);
    // Without a transponder there is nothing to search for, so the result is null and not some
    // other competitor without one.
    EXPECT_EQ(Comm().FindCompetitorSharingTransponder(kEvent, *Comm().GetCompetitor(kEvent, 2)), nullptr);
    EXPECT_NE(Comm().ModifyCompetitor(kEvent, 1), nullptr);
    // An unknown id gives null and registers no change, which is why the commit below sends a
    // single message.
    EXPECT_EQ(Comm().ModifyCompetitor(kEvent, 9), nullptr);
    m_sent.Clear();
    Comm().Commit(1, 2);
    ASSERT_EQ(Types(), std::vector<uint16_t>{COMPETITOR_MODIFY});
    EXPECT_EQ(m_sent.Messages()[0]->GetContext(), MakeContext(1, 2));
    watcher.DetachSubject(Comm().GetEvent(kEvent));
}

TEST_F(RMCommTest, ParametersTravelAsDecimalText)
{
    Load();
    Comm().SetIntParameter("a", -5);
    Comm().SetUnsignedParameter("b", 0xFFFFFFFF);
    Comm().SetShortParameter("c", 0xFFFF);
    Comm().SetDoubleParameter("d", 1.5);
    // Unsigned values must not turn into -1, and the short keeps its 16-bit range. The list is
    // exact: SetDoubleParameter adds no entry for d.
    EXPECT_EQ(SentSettings(), (Lines{"a=-5", "b=4294967295", "c=65535"}));
    EXPECT_EQ(Comm().GetInt64Parameter("maxpos"), 10);
    // A missing number reads as the largest int64 and not as 0, so callers that do arithmetic with
    // it should ask HasParameter first.
    EXPECT_EQ(Comm().GetInt64Parameter("missing"), 0x7FFFFFFFFFFFFFFF);
    EXPECT_EQ(Comm().GetParameter("units"), "metric");
    EXPECT_FALSE(Comm().HasParameter("missing"));
}

}  // namespace
}  // namespace ravelo::test
