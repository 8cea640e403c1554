// The driver views of the real RaveloServer (modules 4 and 5 on a fresh data folder) as a client
// program sees them: a race set up and fed passings through module 5 in driver-ID mode, where
// two cars of three drivers each and three cars that are out (DNS, DNF, DQ) make one row per
// driver, grouped under the cars and ranked with the run's classification.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/data/BaseCompetitor.h"
#include "framework/kernel/Parameters.h"
#include "framework/views/TTViewRow.h"
#include "tests/resultviews/ViewProgramSteps.h"

namespace ravelo::test {
namespace {

constexpr int64_t kSecond = 1000000;

CBaseCompetitor Car(const std::string& number, const std::vector<uint32_t>& transponders,
                    const std::vector<std::string>& drivers, uint8_t status = 0)
{
    CBaseCompetitor c = records::Competitor(number, "R" + number, transponders.front());
    c.m_transponders = transponders;
    c.m_firstName = "F" + number;
    c.m_lastName = "L" + number;
    c.UpdateName();
    c.m_status = status;
    for (size_t i = 0; i < drivers.size(); ++i)
        c.SetDriverName(static_cast<uint8_t>(i), drivers[i]);
    return c;
}

// The rows of a copy in the server's order: value, position and the texts of the columns.
struct SRow {
    uint32_t id;
    uint32_t value;
    std::string number;
    std::string name;
    std::string best;
};

std::vector<SRow> Rows(const CClientViewCopy& copy, const std::vector<uint32_t>& order)
{
    std::vector<SRow> rows;
    for (uint32_t id : order) {
        const CTTViewRow* row = copy.view.FindRow(id);
        rows.push_back({id, row != nullptr ? row->GetGroup() : 0xFFFFFFFF, copy.Text(id, "lgHeader_No"),
                        copy.Text(id, "lgHeader_Name"), copy.Text(id, "lgHeader_BestTm")});
    }
    return rows;
}

// The row ids of the view's first full row set, in sending order.
std::vector<uint32_t> SentOrder(const std::vector<std::string>& lines, uint32_t key)
{
    auto all = Received(lines, "A", kViewAllRows, key);
    return all.empty() ? std::vector<uint32_t>{} : RowIdsOf(*all.front());
}

bool operator==(const SRow& a, const SRow& b)
{
    return a.id == b.id && a.value == b.value && a.number == b.number && a.name == b.name && a.best == b.best;
}
void PrintTo(const SRow& r, std::ostream* os)
{
    *os << "{" << r.id << " " << r.value << " " << r.number << " " << r.name << " " << r.best << "}";
}

class DriverViewsProgramTest : public ClientProgramFixture {};

TEST_F(DriverViewsProgramTest, DriversOfTwoSharedCarsUnderTheirCarsAndRankedWithTheOutCarsUnclassified)
{
    std::unique_ptr<ChildProgram> server = StartServer("server", {{"TZ", "UTC0"}});
    CParameters rule;
    rule.SetString("type", "position");
    rule.SetString("maxpos", "3");
    std::vector<std::string> steps =
        RaceSetUp({{"TransponderUsageModeKey", "2"}},
                  {Car("11", {501, 502, 503}, {"Ann", "Bob", "Di"}), Car("22", {504, 505, 506}, {"Cy", "Ed", "Flo"}),
                   Car("33", {507}, {"Gus"}, 6), Car("44", {508}, {"Hal"}, 4), Car("55", {509}, {"Ivo"}, 7)},
                  rule);
    // Car 11: Ann's lap of 62 s, then Bob's of 61 s; car 22: Cy's lap of 60 s; the cars that are
    // out have the fastest laps.
    const int64_t t = WholeSecondsNow() - 300 * kSecond;
    const std::vector<SRacePassing> passings = {
        {0, t},
        {501, t + 1 * kSecond},
        {504, t + 2 * kSecond},
        {507, t + 3 * kSecond},
        {508, t + 4 * kSecond},
        {509, t + 5 * kSecond},
        {507, t + 58 * kSecond},
        {508, t + 60 * kSecond},
        {504, t + 62 * kSecond},
        {509, t + 62 * kSecond},
        {501, t + 63 * kSecond},
        {502, t + 124 * kSecond},
    };
    CParameters run;
    run.SetUInt("UniqueID", kRaceRun);
    for (const std::string& step : {
             SendTo("A", kResultManager, PASSINGS_ADDED, RacePassingsHex(passings)),
             Wait("A", PASSINGS_ADDED),
             SendTo("A", kResultManager, kViewLayout, ViewRequest("lgView_DriverCompetitors", 1, run)),
             Wait("A", kViewAllRows),
             SendTo("A", kResultManager, kViewLayout, ViewRequest("lgView_DriverResults", 2, run)),
             Wait("A", kViewAllRows),
         })
        steps.push_back(step);
    const std::vector<std::string> lines = RunClient(steps);
    ASSERT_FALSE(lines.empty());
    ASSERT_EQ(lines.back(), "DONE");

    // The drivers under their cars: the race order of the cars, the faster driver first, then the
    // driver without laps; the cars' blocks under the keys 3, 5, 7 ... with their names.
    CClientViewCopy drivers;
    EXPECT_EQ(FollowView(lines, "A", 1, drivers), (std::vector<uint16_t>{kViewLayout, kViewAllRows}));
    const std::vector<SRow> blocks = Rows(drivers, SentOrder(lines, 1));
    ASSERT_EQ(blocks.size(), 9u);
    EXPECT_EQ(std::vector<SRow>(blocks.begin(), blocks.begin() + 6), (std::vector<SRow>{
                                                                         {2, 3, "11", "Bob", "1:01.0"},
                                                                         {1, 3, "11", "Ann", "1:02.0"},
                                                                         {3, 3, "11", "Di", ""},
                                                                         {4, 5, "22", "Cy", "1:00.0"},
                                                                         {5, 5, "22", "Ed", ""},
                                                                         {6, 5, "22", "Flo", ""},
                                                                     }));
    std::vector<uint32_t> outKeys;
    for (size_t i = 6; i < blocks.size(); ++i)
        outKeys.push_back(blocks[i].value);
    EXPECT_EQ(outKeys, (std::vector<uint32_t>{7, 9, 11}));
    EXPECT_EQ(drivers.view.GetInfoText(3), "F11 L11");
    EXPECT_EQ(drivers.view.GetInfoText(5), "F22 L22");
    EXPECT_EQ(drivers.view.GetInfoTexts().size(), 5u);

    // The ranking: best laps first, the drivers without laps by row id, the cars that are out
    // last by status (DNF, DNS, DQ); places below "maxpos" 3 classified.
    CClientViewCopy ranking;
    EXPECT_EQ(FollowView(lines, "A", 2, ranking), (std::vector<uint16_t>{kViewLayout, kViewAllRows}));
    const std::vector<uint32_t> order = SentOrder(lines, 2);
    const std::vector<SRow> ranked = Rows(ranking, order);
    ASSERT_EQ(ranked.size(), 9u);
    EXPECT_EQ(std::vector<SRow>(ranked.begin(), ranked.begin() + 6), (std::vector<SRow>{
                                                                         {4, 1, "22", "Cy", "1:00.0"},
                                                                         {2, 1, "11", "Bob", "1:01.0"},
                                                                         {1, 0, "11", "Ann", "1:02.0"},
                                                                         {3, 0, "11", "Di", ""},
                                                                         {5, 0, "22", "Ed", ""},
                                                                         {6, 0, "22", "Flo", ""},
                                                                     }));
    std::vector<std::string> out;
    for (size_t i = 6; i < ranked.size(); ++i)
        out.push_back(ranked[i].number + " " + std::to_string(ranked[i].value) + " " + ranked[i].best);
    EXPECT_EQ(out, (std::vector<std::string>{"44 0 56.0", "33 0 55.0", "55 0 57.0"}));
    for (size_t place = 1; place <= order.size(); ++place) {
        EXPECT_EQ(ranking.view.FindRow(order[place - 1])->GetFlags(), place);
        EXPECT_EQ(ranking.Text(order[place - 1], "lgHeader_Pos"), std::to_string(place));
    }
    ASSERT_EQ(ranking.view.GetInfoTexts().size(), 1u);
    EXPECT_EQ(ranking.view.GetInfoText(0), "Not classified (from pos. 3)");
    StopServer(*server);
    EXPECT_EQ(ServerErrors(server->Err()), "");
}

}  // namespace
}  // namespace ravelo::test
