// The starting-grid creator on a result-manager client fed by hand: competitor lists and result
// views as module 5 sends them, and the change sets the creator sends back read from the wire.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Libraries/Wizards/StartingGridCreator.h"
#include "bench/ConsoleDataFeed.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseRun.h"
#include "framework/data/DataMessages.h"
#include "framework/views/RMComm.h"
#include "framework/views/RMMessages.h"
#include "framework/views/TTView.h"
#include "framework/views/TTViewObserver.h"
#include "tests/support/BoundModule.h"
#include "tests/support/KernelTestHost.h"
#include "tests/views/ViewTestSupport.h"

namespace ravelo::test {
namespace {

constexpr uint32_t kTarget = 0x40000000;
constexpr uint32_t kRace = 0x40000001;
constexpr uint32_t kQualify = 0x40000002;
constexpr uint32_t kSecond = 0x40000003;
constexpr int64_t kNoValue = CStartingGridCreator::kNoValue;

struct SComp {
    uint32_t id;
    std::string registration;
    std::string className = "";
    uint16_t startPosition = 0;
    uint32_t transponder = 0;
    bool hidden = false;
};

// One placed competitor as it went out: added (+) or changed (~).
struct SPlaced {
    char how;
    std::string registration;
    uint16_t position;
    std::string comment;
    int64_t minimumLapTime;
    std::vector<uint32_t> transponders;
    std::string className;
};

const CViewWriter kResults({{"lgHeader_Pos", kCellDWord},
                            {"lgHeader_PosInClass", kCellDWord},
                            {"lgHeader_BestTm", kCellZTLTime},
                            {"lgHeader_2nd_Best", kCellZTLTime}});

class StartingGridCreatorTest : public ::testing::Test {
protected:
    StartingGridCreatorTest()
    {
        m_sent.Bind(m_module, 0x38, 77, kTestComputer);
        m_comm = std::make_unique<CRMComm>(&m_module, 1);
        bench::LoadFullSet(*m_comm, 4);
        SetType(kRace, CBaseRun::kTypeRace);
        SetType(kQualify, CBaseRun::kTypeQualifying);
        SetType(kSecond, CBaseRun::kTypeQualifying);
    }

    void SetType(uint32_t id, uint8_t type)
    {
        CBaseRun run;
        run.m_id = id;
        run.m_eventId = m_comm->GetRun(id)->m_eventId;
        run.m_name = m_comm->GetRun(id)->GetName();
        run.m_type = type;
        // The body's own id is the one the store reads first.
        bench::Deliver(*m_comm, RUN_MODIFY, [&](CMessage& m) { run.Serialize(m, false); });
        ASSERT_EQ(m_comm->GetRun(id)->GetType(), type);
    }

    void Setting(const std::string& name, const std::string& value)
    {
        bench::Deliver(*m_comm, SETTING_ADD, [&](CMessage& m) { m.WriteText(name).WriteText(value); });
    }

    // The run's competitor list held and answered.
    void Hold(uint32_t run, const std::vector<SComp>& competitors)
    {
        m_holders.push_back(std::make_unique<SHolder>());
        m_holders.back()->AttachSubject(m_comm->GetRun(run));
        bench::Deliver(*m_comm, RUN_SUBSCRIBE, [&](CMessage& m) {
            m.Write(run).Write(static_cast<uint32_t>(competitors.size()));
            for (const SComp& s : competitors) {
                CBaseCompetitor c;
                c.m_id = s.id;
                c.m_number = s.registration;
                c.m_registration = s.registration;
                c.m_class = s.className;
                c.m_startPosition = s.startPosition;
                c.m_flags = s.hidden ? CBaseCompetitor::kFlagHidden : 0;
                if (s.transponder != 0)
                    c.m_transponders = {s.transponder};
                c.Serialize(m, false);
            }
            m.Write(uint32_t{0});
        });
    }

    // The run's results view as the creator and the timing page open it.
    CTTView* ResultsView(uint32_t run, bool byClass = false)
    {
        CParameters parameters;
        parameters.SetString("UniqueID", std::to_string(run));
        parameters.SetString(
            "SortType",
            std::to_string((m_comm->GetRun(run)->GetType() != CBaseRun::kTypeRace ? 1 : 0) + (byClass ? 2 : 0)));
        return m_comm->GetView("lgView_Results", false, parameters, 0);
    }

    // The view the creator opened on the run, answered with its layout and rows.
    void Answer(uint32_t run, const std::vector<SRowDef>& rows, bool byClass = false)
    {
        CTTView* view = ResultsView(run, byClass);
        ASSERT_NE(view, nullptr);
        const std::vector<uint8_t> layout = kResults.Layout();
        bench::Deliver(*m_comm, RM_VIEW_SUBSCRIBE, [&](CMessage& m) {
            m.Write(view->GetId()).WriteRaw(layout.data(), static_cast<uint32_t>(layout.size()));
        });
        const std::vector<uint8_t> body = kResults.Rows({}, rows);
        bench::Deliver(*m_comm, RM_VIEW_WHOLE, [&](CMessage& m) {
            m.Write(view->GetId()).WriteRaw(body.data(), static_cast<uint32_t>(body.size()));
        });
    }

    // The competitors sent for the target since the last take, in position order.
    std::vector<SPlaced> Placed()
    {
        std::vector<SPlaced> out;
        for (const CMessage* sent : m_sent.Messages()) {
            if (sent->GetType() != COMPETITOR_ADD && sent->GetType() != COMPETITOR_MODIFY)
                continue;
            CMessage m(sent->GetType(), 0, 0, 0);
            m.WriteRaw(sent->GetData(), sent->GetLength());
            m.Rewind();
            uint32_t owner = 0;
            uint32_t count = 0;
            m.Read(owner).Read(count);
            EXPECT_EQ(owner, kTarget);
            for (uint32_t i = 0; i < count; ++i) {
                // The reading side takes the id first.
                CBaseCompetitor c;
                m.Read(c.m_id);
                c.Serialize(m, true);
                out.push_back({sent->GetType() == COMPETITOR_ADD ? '+' : '~', c.m_registration, c.m_startPosition,
                               c.m_gridComment, c.m_minimumLapTime, c.m_transponders, c.m_class});
            }
        }
        std::stable_sort(out.begin(), out.end(),
                         [](const SPlaced& a, const SPlaced& b) { return a.position < b.position; });
        return out;
    }

    // "StartingGridCreated" and "StartingGridByClass" of the run changes sent, "-" for none.
    std::string Marked()
    {
        std::string out = "-";
        for (const CMessage* sent : m_sent.Messages()) {
            if (sent->GetType() != RUN_MODIFY)
                continue;
            CMessage m(RUN_MODIFY, 0, 0, 0);
            m.WriteRaw(sent->GetData(), sent->GetLength());
            m.Rewind();
            uint32_t id = 0;
            m.Read(id);
            CBaseRun run;
            run.Serialize(m, true);
            out = run.GetParameterString("StartingGridCreated") + "/" + run.GetParameterString("StartingGridByClass");
        }
        return out;
    }

    static std::string Registrations(const std::vector<SPlaced>& placed)
    {
        std::string out;
        for (const SPlaced& p : placed)
            out += (out.empty() ? "" : " ") + std::to_string(p.position) + p.how + p.registration;
        return out;
    }

    std::unique_ptr<CStartingGridCreator> Creator(uint8_t method, uint32_t source)
    {
        auto creator = std::make_unique<CStartingGridCreator>();
        creator->Init(m_comm.get());
        creator->SetTarget(kTarget);
        creator->SetSource(source);
        creator->m_method = method;
        return creator;
    }

    struct SHolder : CCompetitorsObserver {};

    TestEnvironment m_env;
    OwnerModule m_module;
    SentMessages m_sent;
    std::unique_ptr<CRMComm> m_comm;
    std::vector<std::unique_ptr<SHolder>> m_holders;
};

std::vector<SComp> Five(const std::string& prefix)
{
    std::vector<SComp> out;
    for (uint32_t k = 0; k < 5; ++k)
        out.push_back({k, prefix + std::to_string(k + 1)});
    return out;
}

// Row k of a result: position, best lap.
SRowDef Row(uint32_t id, uint16_t position, const std::string& best = "", uint32_t qualified = 1)
{
    return {id, qualified, {std::to_string(position), std::to_string(position), best, best}, position};
}

// From a result: a race gives the result order without comments or limits; a qualifying run
// with 2 s of sandbagging gives the best lap as comment and 2 s below it as the limit, the
// no-value marker passed on; unqualified rows are left out with qualified only; a competitor
// the run lacks is left out with only the run's competitors.
TEST_F(StartingGridCreatorTest, OnResultPlacesTheResultOrderWithCommentsAndSandbagging)
{
    Setting("Enable Sandbagging", "1");
    Setting("Sandbagging Time", "2000000");
    Hold(kTarget, {{40, "R2"}});
    Hold(kRace, Five("R"));
    Hold(kQualify, Five("Q"));

    auto race = Creator(CStartingGridCreator::kOnResult, kRace);
    race->Create();
    EXPECT_FALSE(race->IsDone());
    Answer(kRace, {Row(0, 3, "61000000"), Row(1, 1, "62000000"), Row(2, 2), Row(3, 4), Row(4, 5)});
    ASSERT_TRUE(race->IsDone());
    std::vector<SPlaced> placed = Placed();
    EXPECT_EQ(Registrations(placed), "1~R2 2+R3 3+R1 4+R4 5+R5");
    for (const SPlaced& p : placed) {
        EXPECT_EQ(p.comment, "");
        EXPECT_EQ(p.minimumLapTime, 0);
    }
    EXPECT_EQ(Marked(), "1/0");

    m_sent.Clear();
    auto qualify = Creator(CStartingGridCreator::kOnResult, kQualify);
    qualify->Create();
    Answer(kQualify, {Row(0, 1, "61000000"), Row(1, 2, "9223372036854775807")});
    placed = Placed();
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(placed[0].comment, "61000000");
    EXPECT_EQ(placed[0].minimumLapTime, 59000000);
    EXPECT_EQ(placed[1].minimumLapTime, kNoValue);

    m_sent.Clear();
    auto qualified = Creator(CStartingGridCreator::k2ndBest, kQualify);
    qualified->m_qualifiedOnly = 1;
    qualified->m_onlyUseCompetitorsInRun = 1;
    Hold(kSecond, Five("R"));
    qualified->SetSource(kSecond);
    qualified->Create();
    Answer(kSecond, {Row(0, 1, "1", 0), Row(1, 2, "2"), Row(2, 3, "3"), Row(3, 4, "4", 0)});
    // R1 and R4 unqualified, R3 not in the target: R2 alone, at 1.
    EXPECT_EQ(Registrations(Placed()), "1~R2");
}

// Even and odd: the first source on 1, 3, 5, 7, 9, the second on 2, 4, 6; 8 stays empty.
TEST_F(StartingGridCreatorTest, EvenOddFillsOddPlacesFromTheFirstAndEvenFromTheSecond)
{
    Hold(kTarget, {});
    Hold(kQualify, Five("A"));
    std::vector<SComp> three = Five("B");
    three.resize(3);
    Hold(kSecond, three);
    auto creator = Creator(CStartingGridCreator::kEvenOdd, kQualify);
    creator->SetSecondSource(kSecond);
    creator->Create();
    Answer(kQualify, {Row(0, 1), Row(1, 2), Row(2, 3), Row(3, 4), Row(4, 5)});
    EXPECT_FALSE(creator->IsDone());
    // Nothing goes out before the second half is there: the grid is written whole.
    EXPECT_TRUE(Placed().empty());
    EXPECT_EQ(Marked(), "-");
    Answer(kSecond, {Row(0, 1), Row(1, 2), Row(2, 3)});
    EXPECT_TRUE(creator->IsDone());
    EXPECT_EQ(Registrations(Placed()), "1+A1 2+B1 3+A2 4+B2 5+A3 6+B3 7+A4 9+A5");
}

// Even and odd while the console shows a source's results already (the timing page on that heat):
// the open view sends nothing new and is read as it stands; all ten places are written. With a
// second source that never answers, nothing is written, not the odd half either.
TEST_F(StartingGridCreatorTest, EvenOddReadsAResultViewTheConsoleHasOpenAndIsAllOrNothing)
{
    struct SShown : CTTViewObserver {
        void OnViewUpdate(int, CTTView&) override {}
    };
    Hold(kTarget, {});
    Hold(kQualify, Five("A"));
    Hold(kSecond, Five("B"));
    SShown timingPage;
    timingPage.AttachView(ResultsView(kSecond));
    Answer(kSecond, {Row(4, 5), Row(3, 4), Row(2, 3), Row(1, 2), Row(0, 1)});

    auto creator = Creator(CStartingGridCreator::kEvenOdd, kQualify);
    creator->SetSecondSource(kSecond);
    creator->Create();
    Answer(kQualify, {Row(0, 1), Row(1, 2), Row(2, 3), Row(3, 4), Row(4, 5)});
    ASSERT_TRUE(creator->IsDone());
    EXPECT_FALSE(creator->HasFailed());
    EXPECT_EQ(Registrations(Placed()), "1+A1 2+B1 3+A2 4+B2 5+A3 6+B3 7+A4 8+B4 9+A5 10+B5");
    EXPECT_EQ(Marked(), "1/0");

    m_sent.Clear();
    constexpr uint32_t kSilent = kRace;
    Hold(kSilent, Five("S"));
    auto silent = Creator(CStartingGridCreator::kEvenOdd, kQualify);
    silent->SetSecondSource(kSilent);
    const auto start = CStartingGridCreator::Clock::now();
    silent->Create(start);
    EXPECT_TRUE(silent->CheckTimeout(start + CStartingGridCreator::kAnswerTimeout));
    EXPECT_FALSE(silent->IsDone());
    EXPECT_TRUE(Placed().empty());
    EXPECT_EQ(Marked(), "-");
}

// The methods that need no view, on the target's own competitors or a source's: a hidden
// competitor is never placed; Random by class keeps the classes in byte order; Manual without
// a source only marks the run; Inverse reverses the source's start positions onto the target's
// matching competitors; a copied transponder that another competitor of the run holds is 0.
TEST_F(StartingGridCreatorTest, MethodsWithoutAViewWorkOnTheCompetitorLists)
{
    Hold(kTarget,
         {{1, "b1", "B", 2}, {2, "A1", "A", 1}, {3, "a1", "a", 3}, {4, "h", "A", 4, 0, true}, {5, "X", "", 5, 1005}});
    Hold(kRace, {{7, "A1", "", 1}, {8, "b1", "", 2}, {9, "Y", "", 3, 1005}});

    auto byClass = Creator(CStartingGridCreator::kRandom, CStartingGridCreator::kNone);
    byClass->m_byClass = 1;
    byClass->Create();
    ASSERT_TRUE(byClass->IsDone());
    std::vector<SPlaced> placed = Placed();
    ASSERT_EQ(placed.size(), 4u);
    EXPECT_EQ(placed[0].className, "");
    EXPECT_EQ(placed[1].className, "A");
    EXPECT_EQ(placed[2].className, "B");
    EXPECT_EQ(placed[3].className, "a");
    EXPECT_EQ(Marked(), "1/1");

    m_sent.Clear();
    auto manual = Creator(CStartingGridCreator::kManual, CStartingGridCreator::kNone);
    manual->Create();
    EXPECT_TRUE(manual->IsDone());
    EXPECT_TRUE(Placed().empty());
    EXPECT_EQ(Marked(), "1/0");

    m_sent.Clear();
    auto inverse = Creator(CStartingGridCreator::kInverse, kRace);
    inverse->Create();
    ASSERT_TRUE(inverse->IsDone());
    placed = Placed();
    EXPECT_EQ(Registrations(placed), "1+Y 2~b1 3~A1");
    EXPECT_EQ(placed[0].transponders, std::vector<uint32_t>{1005});

    m_sent.Clear();
    auto copied = Creator(CStartingGridCreator::kOnResult, kRace);
    copied->Create();
    Answer(kRace, {Row(9, 1)});
    placed = Placed();
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].registration, "Y");
    EXPECT_EQ(placed[0].transponders, std::vector<uint32_t>{0});
}

// Random over 1,000 creations: always a permutation of 1..n, each class a block in byte order;
// and more than one order comes out.
TEST_F(StartingGridCreatorTest, RandomGridsArePermutationsThatKeepTheClassBlocks)
{
    std::vector<SComp> field;
    const char* classes[] = {"B", "A", "a"};
    for (uint32_t k = 0; k < 9; ++k)
        field.push_back({k, "C" + std::to_string(k), classes[k % 3]});
    Hold(kTarget, field);
    std::map<std::string, int> orders;
    for (int round = 0; round < 1000; ++round) {
        m_sent.Clear();
        auto creator = Creator(CStartingGridCreator::kRandom, CStartingGridCreator::kNone);
        creator->m_byClass = round % 2;
        creator->Create();
        const std::vector<SPlaced> placed = Placed();
        ASSERT_EQ(placed.size(), 9u);
        std::string order;
        for (size_t i = 0; i < placed.size(); ++i) {
            ASSERT_EQ(placed[i].position, i + 1);
            order += placed[i].registration + ",";
            if (round % 2 == 1) {
                ASSERT_EQ(placed[i].className, std::string(i < 3 ? "A" : i < 6 ? "B" : "a")) << order;
            }
        }
        ++orders[order];
    }
    EXPECT_GT(orders.size(), 100u);
}

// A source that never answers: a result view that never comes, a run whose competitors never
// come. The creation ends as failed 10 s after it began, and nothing is written.
TEST_F(StartingGridCreatorTest, ASilentSourceEndsTheCreationAsFailedAfterTenSeconds)
{
    Hold(kTarget, {{1, "T1"}});
    for (const uint8_t method : {CStartingGridCreator::kOnResult, CStartingGridCreator::kInverse}) {
        SCOPED_TRACE(static_cast<int>(method));
        auto creator = Creator(method, kQualify);
        const auto start = CStartingGridCreator::Clock::now();
        creator->Create(start);
        EXPECT_FALSE(creator->CheckTimeout(start + std::chrono::milliseconds(9999)));
        EXPECT_TRUE(creator->CheckTimeout(start + std::chrono::seconds(10)));
        EXPECT_FALSE(creator->IsDone());
        EXPECT_TRUE(Placed().empty());
        EXPECT_EQ(Marked(), "-");
    }
}

}  // namespace
}  // namespace ravelo::test
