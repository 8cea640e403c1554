// Views that follow a burst, through the real RaveloServer (modules 4 and 5 on a fresh data
// folder): a client program sets a race of 500 competitors up through module 5, lets each of them
// complete a lap, opens the lap times, the lap chart, the leaders, the results and the other lap
// views (laps of each competitor, the debug laps, the result of a lap), and then feeds
// 1,000 passings (two more laps of everyone) at once. Each view's copy, kept from its messages,
// must come to what a console opening the view afresh gets, and hold the burst's laps.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseRun.h"
#include "framework/data/DataMessages.h"
#include "framework/kernel/Parameters.h"
#include "server/results/ResultManager.h"
#include "server/views/BaseView.h"
#include "tests/resultviews/ViewCheck.h"
#include "tests/resultviews/ViewProgramSteps.h"
#include "tests/server/ClientProgramSteps.h"
#include "tests/server/DataManagerFixture.h"
#include "tests/server/RecordHex.h"

namespace ravelo::test {
namespace {

using namespace records;

constexpr uint16_t kResults = CResultManager::kModuleId;
constexpr int64_t kSecond = 1000000;
constexpr uint32_t kCompetitors = 500;
constexpr uint32_t kFirstTransponder = 1001;
// Burst laps per competitor: 1,000 passings.
constexpr int kBurstLaps = 2;

class BurstViewsProgramTest : public ClientProgramFixture {};

CParameters RaceView(const char* key = nullptr, const char* value = nullptr)
{
    CParameters parameters;
    parameters.SetUInt("UniqueID", kRaceRun);
    if (key != nullptr)
        parameters.SetString(key, value);
    return parameters;
}

// Every competitor crosses the line once per lap, 10 ms apart, laps of 60 s from 10 s after the
// green flag at the reference time; the laps from..to (0: the first crossing, no lap yet).
std::vector<SRacePassing> Laps(int64_t reference, int from, int to)
{
    std::vector<SRacePassing> passings;
    for (int lap = from; lap <= to; ++lap)
        for (uint32_t c = 0; c < kCompetitors; ++c)
            passings.push_back({kFirstTransponder + c, reference + (10 + 60 * lap) * kSecond + c * 10'000});
    return passings;
}

// The views, their keys and the update each sends once it follows the burst.
struct SFollowed {
    const char* name;
    uint32_t key;
    uint16_t update;
    const char* parameter = nullptr;
    const char* value = nullptr;
};
constexpr SFollowed kViews[] = {
    {"lgView_LapTimes", 1, kViewRowsAdded},
    {"lgView_Lapchart", 2, kViewRowsAdded},
    {"lgView_LeaderInfo", 3, kViewRowsChanged},
    {"lgView_Results", 4, kViewRowsChanged},
    // The other views whose rows the table's rebuild makes.
    {"lgView_LapsOfComp", 5, kViewRowsAdded},
    {"lgView_LapsOfCompEx", 6, kViewRowsAdded},
    {"lgView_DebugLap", 7, kViewRowsAdded},
    {"lgView_ResultsOfLap", 8, kViewRowsChanged, "LeadLap", "3"},
};
constexpr uint32_t kFreshKey = 100;  // + the view's key: the copy opened after the burst
constexpr uint32_t kLateKey = 200;   // + the view's key: the copy opened once the burst is in

// The view messages of the key with the index of their line, in arrival order.
std::vector<std::pair<size_t, std::unique_ptr<CMessage>>> Indexed(const std::vector<std::string>& lines, uint32_t key)
{
    std::vector<std::pair<size_t, std::unique_ptr<CMessage>>> out;
    for (size_t i = 0; i < lines.size(); ++i) {
        auto messages = ViewMessages({lines[i]}, "B", key);
        for (auto& m : messages)
            out.emplace_back(i, std::move(m));
    }
    return out;
}

// The copies a console holds of the rows: id and every cell's text, by id.
std::map<uint32_t, std::vector<std::string>> Rows(const CClientViewCopy& copy)
{
    std::map<uint32_t, std::vector<std::string>> rows;
    for (uint32_t id : copy.RowIds())
        rows[id] = copy.RowTexts(id);
    return rows;
}

TEST_F(BurstViewsProgramTest, TheLapViewsTheLeadersAndTheResultsFollowABurstOf1000Passings)
{
    std::unique_ptr<ChildProgram> server = StartServer("server", {{"TZ", "UTC0"}});
    const int64_t reference = (static_cast<int64_t>(std::time(nullptr)) - 3600) * kSecond;
    std::vector<CBaseCompetitor> entrants;
    for (uint32_t c = 0; c < kCompetitors; ++c)
        entrants.push_back(Competitor(std::to_string(c + 1), "R" + std::to_string(c + 1), kFirstTransponder + c));
    // Steps go on the client's command line, each within the system's limit of an argument:
    // competitors and passings in parts.
    std::vector<std::string> steps = RaceSetUp({}, {entrants.begin(), entrants.begin() + 100});
    for (size_t at = 100; at < entrants.size(); at += 100) {
        steps.push_back(SendTo("A", kResults, COMPETITOR_ADD,
                               CompetitorsHex(kRaceRun, {entrants.begin() + at, entrants.begin() + at + 100})));
        steps.push_back(Wait("A", COMPETITOR_ADD));
    }
    const auto sendParts = [&steps](const std::vector<SRacePassing>& passings) {
        for (size_t at = 0; at < passings.size(); at += 100)
            steps.push_back(SendTo(
                "A", kResults, PASSINGS_ADDED,
                RacePassingsHex({passings.begin() + at, passings.begin() + std::min(passings.size(), at + 100)})));
        for (size_t at = 0; at < passings.size(); at += 100)
            steps.push_back(Wait("A", PASSINGS_ADDED));
    };
    // The green flag, everyone's first crossing and first lap: each view has rows before the burst.
    std::vector<SRacePassing> before = {{0, reference}};
    const std::vector<SRacePassing> first = Laps(reference, 0, 1);
    before.insert(before.end(), first.begin(), first.end());
    sendParts(before);
    steps.push_back(SendTo("B", kResults, DATA_SUBSCRIBE, ResultsSubscription()));
    steps.push_back(Wait("B", DATA_SUBSCRIBE));
    for (const SFollowed& v : kViews) {
        steps.push_back(SendTo("B", kResults, kViewLayout, ViewRequest(v.name, v.key, RaceView(v.parameter, v.value))));
        steps.push_back(WaitKeyed("B", kViewAllRows, v.key));
    }
    // The burst: 1,000 passings in ten messages at once.
    sendParts(Laps(reference, 2, 1 + kBurstLaps));
    // Each view tells its console of the burst.
    for (const SFollowed& v : kViews)
        steps.push_back(WaitKeyed("B", v.update, v.key));
    for (const SFollowed& v : kViews) {
        steps.push_back(
            SendTo("B", kResults, kViewLayout, ViewRequest(v.name, kFreshKey + v.key, RaceView(v.parameter, v.value))));
        steps.push_back(WaitKeyed("B", kViewAllRows, kFreshKey + v.key));
    }
    const std::vector<std::string> lines = RunClient(steps, "burst");
    ASSERT_FALSE(lines.empty());
    ASSERT_EQ(lines.back(), "DONE");

    for (const SFollowed& v : kViews) {
        SCOPED_TRACE(v.name);
        // The fresh copy, and the followed one with the same messages since the fresh one's
        // rows: every message after them goes to both, one after the other.
        auto fresh = Indexed(lines, kFreshKey + v.key);
        auto followed = Indexed(lines, v.key);
        ASSERT_GE(fresh.size(), 2u);
        const size_t freshRowsAt = fresh[1].first;
        const size_t after = fresh.size() - 2;
        CClientViewCopy freshCopy, cutCopy, wholeCopy, beforeCopy;
        for (auto& [line, m] : fresh)
            ASSERT_TRUE(freshCopy.Apply(*m));
        size_t taken = 0;
        bool wholeSeen = false;
        for (auto& [line, m] : followed) {
            ASSERT_TRUE(wholeCopy.Apply(*m));
            if (line > freshRowsAt && taken++ >= after)
                continue;
            ASSERT_TRUE(cutCopy.Apply(*m));
            if (!wholeSeen) {
                ASSERT_TRUE(beforeCopy.Apply(*m));
            }
            wholeSeen = wholeSeen || m->GetType() == kViewAllRows;
        }
        // The client ends on the fresh rows: the fresh copy may still lack the last step's updates
        // that the followed one has (cut there), or have them already in its rows while the
        // followed one's came after them (whole).
        const auto freshRows = Rows(freshCopy);
        const bool cutMatches = Rows(cutCopy) == freshRows;
        const CClientViewCopy& followedCopy = cutMatches ? cutCopy : wholeCopy;
        EXPECT_EQ(Rows(followedCopy), freshRows) << "the followed copy is what a fresh console gets";
        EXPECT_NE(Rows(beforeCopy), Rows(followedCopy)) << "the burst changed the view";
        ASSERT_FALSE(freshCopy.RowIds().empty());
        if (v.key == 1) {
            EXPECT_EQ(beforeCopy.RowIds().size(), size_t{kCompetitors}) << "everyone's first lap";
        }
    }

    // The result manager may take a burst in over several timer steps (on a loaded machine, under
    // the sanitizers), so the first update waited for, and the fresh rows after it, may hold part
    // of it: the burst's laps are asked of a console that opens the views once all of it is in.
    std::map<uint32_t, CClientViewCopy> late;
    const auto wholeBurst = [&late] {
        const std::vector<uint32_t> laps = late[1].RowIds();
        const std::vector<uint32_t> chart = late[2].RowIds();
        const std::vector<uint32_t> results = late[4].RowIds();
        return laps.size() == size_t{kCompetitors} * (1 + kBurstLaps) && !chart.empty() &&
               late[2].Text(chart.back(), std::to_string(kCompetitors - 1)) == std::to_string(kCompetitors) &&
               !results.empty() && std::all_of(results.begin(), results.end(), [&](uint32_t id) {
                   return late[4].Text(id, "lgHeader_Laps") == std::to_string(1 + kBurstLaps);
               });
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int round = 0; !wholeBurst() && std::chrono::steady_clock::now() < deadline; ++round) {
        std::vector<std::string> ask = {SendTo("B", kResults, DATA_SUBSCRIBE, ResultsSubscription()),
                                        Wait("B", DATA_SUBSCRIBE)};
        for (const SFollowed& v : kViews) {
            if (v.key > 4)
                break;
            ask.push_back(SendTo("B", kResults, kViewLayout,
                                 ViewRequest(v.name, kLateKey + v.key, RaceView(v.parameter, v.value))));
            ask.push_back(WaitKeyed("B", kViewAllRows, kLateKey + v.key));
        }
        const std::vector<std::string> asked = RunClient(ask, "late" + std::to_string(round));
        ASSERT_FALSE(asked.empty());
        ASSERT_EQ(asked.back(), "DONE");
        late.clear();
        for (uint32_t key = 1; key <= 4; ++key)
            for (auto& [line, m] : Indexed(asked, kLateKey + key))
                ASSERT_TRUE(late[key].Apply(*m));
    }
    // One row per lap: everyone's first lap and the burst's.
    EXPECT_EQ(late[1].RowIds().size(), size_t{kCompetitors} * (1 + kBurstLaps));
    // The chart has a row for each lap the burst completed, everyone in it.
    const std::vector<uint32_t> chart = late[2].RowIds();
    ASSERT_FALSE(chart.empty());
    EXPECT_EQ(late[2].Text(chart.back(), "lgHeader_Lap"), std::to_string(1 + kBurstLaps));
    EXPECT_EQ(late[2].Text(chart.back(), std::to_string(kCompetitors - 1)), std::to_string(kCompetitors));
    const std::vector<uint32_t> leaders = late[3].RowIds();
    ASSERT_FALSE(leaders.empty());
    EXPECT_EQ(late[3].Text(leaders.back(), "lgHeader_TotalLaps"), std::to_string(1 + kBurstLaps));
    for (uint32_t id : late[4].RowIds())
        EXPECT_EQ(late[4].Text(id, "lgHeader_Laps"), std::to_string(1 + kBurstLaps)) << id;
    StopServer(*server);
    EXPECT_EQ(ServerErrors(server->Err()), "");
}

}  // namespace
}  // namespace ravelo::test
