// The main road: the live passings of a 200-competitor race sent by the test appliance, through
// QueltoSDK, module 3, the data manager's passing file and the result manager, become each
// competitor's laps in the views of a console linked to the real RaveloServer.

#include <gtest/gtest.h>

#include <string>

#include "tests/connectors/ApplianceRace.h"
#include "tests/support/Command.h"

namespace ravelo::test {
namespace {

TEST(ApplianceMainRoadTest, EveryCrossingTheApplianceSendsIsTheCompetitorsNewLapInTheResults)
{
    CApplianceRace race;
    ASSERT_TRUE(race.Ready());
    bench::LatencyModule& module = race.Module();
    ASSERT_TRUE(race.Lap(0));
    ASSERT_TRUE(race.WaitRelayed()) << module.m_relayed.load() << " of " << module.m_sent.load() << " relayed";
    race.Command("views 1");
    ASSERT_TRUE(race.WaitFor([&] { return module.m_viewsReady.load(); })) << "the views did not fill";

    // Two more laps, each crossing measured: it must show once as the competitor's next lap.
    module.m_measuring = true;
    for (int lap = 1; lap <= 2; ++lap) {
        ASSERT_TRUE(race.Lap(lap));
        ASSERT_TRUE(race.WaitRelayed()) << module.m_relayed.load() << " of " << module.m_sent.load() << " relayed\n"
                                        << race.Server().Err();
    }
    EXPECT_TRUE(race.WaitFor([&] { return module.AllSeen(); })) << "crossings no view showed";
    const bench::SDelays delays = module.TakeDelays();
    EXPECT_EQ(delays.relay.size(), 2u * bench::kBenchCompetitors);
    EXPECT_EQ(delays.view.size(), 2u * bench::kBenchCompetitors);
    EXPECT_EQ(delays.unmatched, 0u) << "laps no crossing brought";

    // The competitors crossed in number order on every lap: the results keep it.
    std::string order;
    for (int c = 1; c <= bench::kBenchCompetitors; ++c)
        order += (c == 1 ? "" : " ") + std::to_string(c);
    EXPECT_TRUE(race.Step("order", "order " + order)) << TheJournal().Entries().back();

    // The data manager stored every passing (and the green flag), the appliance's with the
    // decoder, the lap counter's timeline and the appliance's passing id.
    ASSERT_EQ(race.Stop(), 0);
    std::string dump;
    RunCommand(std::string(PYTHON_PATH) + " " + CHECKER_PATH + " '" + race.Environment().DataFolder() + "' --dump",
               dump);
    EXPECT_NE(dump.find("ok Passings.data: " + std::to_string(3 * bench::kBenchCompetitors + 1) + " passings"),
              std::string::npos)
        << dump.substr(0, 3000);
    const size_t first = dump.find("Passings.data passing id=1 ");
    ASSERT_NE(first, std::string::npos) << dump.substr(0, 3000);
    EXPECT_NE(dump.substr(first, dump.find('\n', first) - first)
                  .find("decoderpassingid=100001 decoderid=1 timelineid=257 transponder=1001"),
              std::string::npos)
        << dump.substr(first, 400);
}

// A burst of 10,000 passings, then every competitor's next crossing sent alone as a race's
// paced crossings come: the burst is stored and relayed whole, and no crossing after it waits.
TEST(ApplianceMainRoadTest, ABurstOfTenThousandPassingsHoldsUpNoCrossingAfterIt)
{
    constexpr int kBurst = 10000;
    CApplianceRace race;
    ASSERT_TRUE(race.Ready());
    bench::LatencyModule& module = race.Module();
    ASSERT_TRUE(race.Lap(0));
    ASSERT_TRUE(race.WaitRelayed()) << module.m_relayed.load() << " of " << module.m_sent.load() << " relayed";
    const uint64_t before = module.m_relayedAll.load();
    ASSERT_TRUE(race.Burst(kBurst)) << "the appliance did not send the burst";
    ASSERT_TRUE(race.WaitFor([&] { return module.m_relayedAll.load() >= before + kBurst; }))
        << module.m_relayedAll.load() - before << " of " << kBurst << " relayed";

    for (int c = 1; c <= bench::kBenchCompetitors; ++c) {
        ASSERT_TRUE(race.Crossing(c, 1)) << "crossing " << c << " was not sent";
        ASSERT_TRUE(race.WaitRelayed()) << "crossing " << c << " was not relayed";
    }
    ASSERT_EQ(race.Stop(), 0);
    std::string dump;
    RunCommand(std::string(PYTHON_PATH) + " " + CHECKER_PATH + " '" + race.Environment().DataFolder() + "'", dump);
    EXPECT_NE(dump.find("ok Passings.data: " + std::to_string(2 * bench::kBenchCompetitors + kBurst + 1) + " passings"),
              std::string::npos)
        << dump.substr(0, 3000);
}

}  // namespace
}  // namespace ravelo::test
