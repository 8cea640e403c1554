// The results view of the real RaveloServer (modules 4 and 5 on a fresh data folder): a client
// program sets a race up through module 5, another opens "lgView_Results" under several settings
// and feeds the race passings (113); a competitor hidden later leaves, and a signal-quality
// setting that makes the run fetch its passings again leaves every row with the client, which
// goes on following the changes. Each client copy is checked against its layout.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "framework/data/BaseCompetitor.h"
#include "framework/data/BasePassing.h"
#include "framework/data/BaseRun.h"
#include "framework/data/DataMessages.h"
#include "framework/kernel/Parameters.h"
#include "framework/views/TTViewRow.h"
#include "server/results/ResultManager.h"
#include "server/views/BaseView.h"
#include "tests/resultviews/ViewCheck.h"
#include "tests/resultviews/ViewProgramSteps.h"
#include "tests/server/ClientProgramSteps.h"
#include "tests/server/DataManagerFixture.h"
#include "tests/server/RecordHex.h"

namespace ravelo::test {
namespace {

using namespace std::chrono_literals;
using namespace records;

constexpr uint32_t kRing = 1;  // the track's lap counter
constexpr int64_t kSecond = 1000000;

int64_t Now()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string OpenHex(uint32_t key, const CParameters& parameters)
{
    CTTBuffer buffer(64);
    buffer.WriteText("lgView_Results").Write(key);
    parameters.Write(buffer);
    return Hex(BytesOf(buffer));
}

// A client's 113 on the lap counter.
std::string PassingsHex(const std::vector<std::pair<uint32_t, int64_t>>& passings)
{
    CTTBuffer buffer(64);
    buffer.Write(kRaceRun).Write(static_cast<uint32_t>(passings.size()));
    for (const auto& [transponder, time] : passings) {
        CBasePassing passing;
        passing.m_transponder = transponder;
        passing.m_timelineId = kRing;
        passing.m_hits = 40;
        passing.m_strength = 90;
        passing.SetTime(time);
        passing.Serialize(buffer, false);
    }
    return Hex(BytesOf(buffer));
}

struct SEntrant {
    const char* number;
    const char* className;
    bool hidden;
    uint32_t transponder;
};
// clang-format off
constexpr SEntrant kEntrants[] = {
    {"7", "GT", false, 501},
    {"8", "GT", false, 502},
    {"9", "Cup", false, 503},
    {"10", "GT", true, 504},
};
// clang-format on

CBaseCompetitor Entrant(const SEntrant& e)
{
    CBaseCompetitor c = records::Competitor(e.number, "R" + std::string(e.number), e.transponder);
    c.m_class = e.className;
    c.m_flags = e.hidden ? CBaseCompetitor::kFlagHidden : 0;
    return c;
}

// One view copy per client key, following every view message of module A in arrival order,
// each row message checked against the copy's layout.
struct SCopies {
    std::map<uint32_t, CClientViewCopy> copies;
    std::map<uint32_t, std::vector<uint8_t>> types;
    std::map<uint32_t, std::vector<uint16_t>> messages;

    explicit SCopies(const std::vector<std::string>& lines)
    {
        const std::string prefix = "A got ";
        for (const std::string& line : lines) {
            if (line.rfind(prefix, 0) != 0)
                continue;
            std::istringstream in(line.substr(prefix.size()));
            int type = 0;
            std::string from;
            int source = 0;
            std::string hex;
            in >> type >> from >> source >> hex;
            if (source != kResultManager || type < kViewLayout || type > kViewRowsRemoved || type == kViewClosed)
                continue;
            const std::string payload = FromHex(hex);
            CMessage m(static_cast<uint16_t>(type), 0, 0, 0);
            m.WriteRaw(payload.data(), static_cast<uint32_t>(payload.size()));
            m.Rewind();
            uint32_t key = 0;
            m.Read(key);
            m.Rewind();
            if (type == kViewLayout)
                types[key] = LayoutTypes(m);
            else
                ExpectRowsWalkLayout(m, types[key]);
            EXPECT_TRUE(copies[key].Apply(m)) << type << " for " << key;
            messages[key].push_back(static_cast<uint16_t>(type));
        }
    }
    // Per competitor number in the copy: the position text and the row value.
    std::map<std::string, std::pair<std::string, uint32_t>> Rows(uint32_t key)
    {
        std::map<std::string, std::pair<std::string, uint32_t>> rows;
        CClientViewCopy& copy = copies[key];
        for (const CTTViewRow* row : copy.view.GetOrderedRows()) {
            if (copy.view.GetCell(*row, "lgHeader_No") == nullptr)
                continue;  // a separator
            rows[copy.Text(row->GetId(), "lgHeader_No")] = {copy.Text(row->GetId(), "lgHeader_Pos"), row->GetGroup()};
        }
        return rows;
    }
};

class ResultViewsProgramTest : public ClientProgramFixture {};

TEST_F(ResultViewsProgramTest, OrdersFiltersHiddenLaterAndEveryRowAfterAFetchAgain)
{
    std::unique_ptr<ChildProgram> server = StartServer("server", {{"TZ", "UTC0"}});
    std::vector<CBaseCompetitor> entrants;
    for (const SEntrant& e : kEntrants)
        entrants.push_back(Entrant(e));
    const std::vector<std::string> setup = RunClient(
        {
            SendTo("A", kResultManager, DATA_SUBSCRIBE, ResultsSubscription()),
            Wait("A", DATA_SUBSCRIBE),
            SendTo("A", kResultManager, TRACK_ADD, TrackHex("Ring")),
            Wait("A", TRACK_ADD),
            SendTo("A", kResultManager, TIMELINE_ADD, U32Hex(kRing) + TimelineHex(kRing, 0)),
            Wait("A", TIMELINE_ADD),
            SendTo("A", kResultManager, SECTION_ADD, U32Hex(kRing) + SectionHex(1, kRing, kRing, 0)),
            Wait("A", SECTION_ADD),
            SendTo("A", kResultManager, EVENT_ADD, EventHex(0, "Cup", 0, 0xFFFFFFFF, kRing)),
            Wait("A", EVENT_ADD),
            SendTo("A", kResultManager, RUN_ADD, RaceRunHex(CBaseRun::kDefaultFlags)),
            Wait("A", RUN_ADD),
            SendTo("A", kResultManager, RUN_SUBSCRIBE, U32Hex(kRaceRun)),
            Wait("A", RUN_SUBSCRIBE),
            SendTo("A", kResultManager, COMPETITOR_ADD, CompetitorsHex(kRaceRun, entrants)),
            Wait("A", COMPETITOR_ADD),
            SendTo("A", kResultManager, RUN_MODIFY, RaceRunHex(CBaseRun::kDefaultFlags | CBaseRun::kFlagActive)),
            Wait("A", RUN_MODIFY),
        },
        "setup");
    ASSERT_EQ(setup.back(), "DONE");
    std::vector<CBaseCompetitor> stored = CompetitorsOf(Payload(setup, "A", COMPETITOR_ADD, kResultManager));
    ASSERT_EQ(stored.size(), 4u);
    CBaseCompetitor eight = stored[1];
    ASSERT_EQ(eight.m_number, "8");
    eight.m_flags |= CBaseCompetitor::kFlagHidden;

    // Race order 7, 9, 8 (two laps of 60 s and 62 s, one of 58 s); best-lap order 8, 7, 9.
    const int64_t t0 = Now() / kSecond * kSecond - 200 * kSecond;
    const std::string passings = PassingsHex({{501, t0},
                                              {502, t0 + 1 * kSecond},
                                              {503, t0 + 2 * kSecond},
                                              {504, t0 + 3 * kSecond},
                                              {502, t0 + 59 * kSecond},
                                              {501, t0 + 60 * kSecond},
                                              {504, t0 + 63 * kSecond},
                                              {503, t0 + 64 * kSecond},
                                              {501, t0 + 120 * kSecond},
                                              {503, t0 + 126 * kSecond}});
    const std::string later = PassingsHex({{501, t0 + 180 * kSecond}});
    auto params = [](std::initializer_list<std::pair<const char*, const char*>> entries) {
        CParameters p;
        p.SetString("UniqueID", std::to_string(kRaceRun));
        for (const auto& [k, v] : entries)
            p.SetString(k, v);
        return p;
    };
    const CParameters views[] = {
        params({}),
        params({{"SortType", "1"}}),
        params({{"SortType", "2"}}),
        params({{"ClassFilter", "GT"}}),
        params({{"ShowHidden", "1"}}),
    };
    std::vector<std::string> steps = {SendTo("A", kResultManager, DATA_SUBSCRIBE, ResultsSubscription()),
                                      Wait("A", DATA_SUBSCRIBE)};
    for (uint32_t key = 1; key <= 5; ++key) {
        steps.push_back(SendTo("A", kResultManager, kViewLayout, OpenHex(key, views[key - 1])));
        steps.push_back(Wait("A", kViewLayout));
    }
    for (int i = 0; i < 5; ++i)
        steps.push_back(Wait("A", kViewAllRows));
    // Passings, then time for their rows (the info view of B ticks once a second).
    auto settle = [&](int seconds) {
        for (int i = 0; i < seconds; ++i)
            steps.push_back(Wait("B", kViewRowsChanged));
    };
    steps.push_back(
        SendTo("B", kResultManager, kViewLayout, Hex(Bytes().Text("lgView_Info").U32(1).U32(0).U32(0).Get())));
    steps.push_back(Wait("B", kViewAllRows));
    steps.push_back(SendTo("A", kResultManager, PASSINGS_ADDED, passings));
    settle(2);
    steps.push_back(SendTo("A", kResultManager, COMPETITOR_MODIFY, CompetitorsHex(kRaceRun, {eight})));
    steps.push_back(Wait("A", kViewRowsRemoved));
    settle(1);
    // The run fetches its passings again: every view is sent whole.
    steps.push_back(SendTo("A", kResultManager, SETTING_MODIFY, Hex(Bytes().Text("strength_low").Text("40").Get())));
    for (int i = 0; i < 5; ++i)
        steps.push_back(Wait("A", kViewAllRows));
    steps.push_back(SendTo("A", kResultManager, PASSINGS_ADDED, later));
    settle(2);
    const std::vector<std::string> lines = RunClient(steps, "views");
    ASSERT_EQ(lines.back(), "DONE");

    SCopies copies(lines);
    using SRows = std::map<std::string, std::pair<std::string, uint32_t>>;
    // After everything: "8" hidden (gone from the visible views, listed by the hidden view),
    // "7" leads in race order; the best-lap order is 7, 9 without "8".
    EXPECT_EQ(copies.Rows(1), (SRows{{"7", {"1", 1}}, {"9", {"2", 1}}}));
    EXPECT_EQ(copies.Rows(2), (SRows{{"7", {"1", 1}}, {"9", {"2", 1}}}));
    EXPECT_EQ(copies.Rows(3), (SRows{{"7", {"1", 5}}, {"9", {"1", 3}}}));
    EXPECT_EQ(copies.Rows(4), (SRows{{"7", {"1", 1}}}));
    EXPECT_EQ(copies.Rows(5).size(), 2u);
    EXPECT_EQ(copies.Rows(5).count("8"), 1u);
    EXPECT_EQ(copies.Rows(5).count("10"), 1u);
    // Grouped by class: the title heads "Cup" (2, 3) and "GT" (4, 5).
    const std::map<int32_t, std::string>& infos = copies.copies[3].view.GetInfoTexts();
    ASSERT_EQ(infos.size(), 4u);
    EXPECT_EQ(infos.at(3), "Cup");
    EXPECT_EQ(infos.at(5), "GT");
    EXPECT_EQ(infos.at(2), infos.at(4));
    EXPECT_EQ(infos.at(2), copies.copies[1].view.GetInfoText(0));
    // The hidden competitor left the visible views with 0x8027; each view was sent whole again.
    for (uint32_t key : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(key);
        const std::vector<uint16_t>& types = copies.messages[key];
        EXPECT_EQ(std::count(types.begin(), types.end(), kViewRowsRemoved), 1);
        EXPECT_EQ(std::count(types.begin(), types.end(), kViewAllRows), 2);
        EXPECT_EQ(types.back(), kViewRowsChanged) << "the copy follows the changes after the second 0x8024";
    }
    StopServer(*server);
}

}  // namespace
}  // namespace ravelo::test
