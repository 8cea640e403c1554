// A console that stops reading a big view for a while gets its rows later, each once with its
// latest cells, through the real RaveloServer: a race of 2,500 competitors, its results view open
// at a console that reads everything and at one that stops reading while crossings stream in. Both
// end with the rows a console opening the view afresh gets; the reading one had a row update
// after every 113 but the few a busy machine delays, the other far fewer updates. What was held
// back goes as soon as the console's link has drained, with no further update and no timer step
// of module 5 to send it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "tests/server/ViewReadersScenario.h"

namespace ravelo::test {
namespace {

TEST(ViewCoalescingTest, AConsoleThatStopsReadingEndsWithTheRightRowsAndTheReaderGetsEveryUpdate)
{
    ViewReadersScenario run;
    ASSERT_TRUE(run.Ready()) << run.Server().Err();
    // Console 0 stops reading on "stop"; console 1 reads all along.
    HostileClients consoles(
        "track-views", {"--port", run.Port(), "--links", "2", "--race", std::to_string(run.RaceId()), "--slow", "1"});
    ASSERT_NE(consoles.WaitLine("READY", 60s).find("links=2"), std::string::npos);

    ASSERT_FALSE(consoles.Ask("stop", 20s).empty());
    // Well within the link's stalled-send time: a console that reads again, not a dead one.
    const std::vector<int64_t> held = run.SendCrossings(300, 25, 20ms);
    ASSERT_FALSE(consoles.Ask("go", 20s).empty());
    const std::vector<int64_t> after = run.SendCrossings(20, 25, 20ms);
    ASSERT_FALSE(consoles.Ask("settle", 90s).empty());
    const std::string fresh = consoles.Ask("fresh", 60s);
    ASSERT_EQ(fresh.rfind("FRESH ", 0), 0u) << fresh;
    consoles.Send("end");
    const auto slow = ViewReadersScenario::ReadTracked(consoles.WaitLine("RESULT 0 ", 30s));
    const auto fast = ViewReadersScenario::ReadTracked(consoles.WaitLine("RESULT 1 ", 30s));

    const std::string expected = fresh.substr(6);
    EXPECT_NE(expected, "none");
    EXPECT_EQ(fast.digest, expected) << "the reading console's rows";
    EXPECT_EQ(slow.digest, expected) << "the rows of the console that stopped reading";
    EXPECT_FALSE(fast.closed);
    EXPECT_FALSE(slow.closed);

    // The reader had a row update after each 113 before the next one came, or soon after: on a
    // busy machine a few of its updates come late, while a reader held back with the other would
    // wait for whole stretches of them.
    std::vector<int64_t> sent = held;
    sent.insert(sent.end(), after.begin(), after.end());
    int late = 0;
    int64_t latest = 0;
    std::string which;
    for (size_t i = 0; i + 1 < sent.size(); ++i) {
        const auto first = std::lower_bound(fast.stamps.begin(), fast.stamps.end(), sent[i]);
        const int64_t wait = first == fast.stamps.end() ? INT64_MAX : *first - sent[i + 1];
        if (wait >= 200'000'000) {
            ++late;
            which += " " + std::to_string(i);
        }
        latest = std::max(latest, wait);
    }
    EXPECT_LE(late, static_cast<int>(sent.size()) / 20)
        << "113s after which the reading console had no update of its own:" << which;
    EXPECT_LT(latest, 2'000'000'000) << "the longest wait for an update after the next 113, in ns";
    EXPECT_GE(fast.updates, static_cast<int>(sent.size()));
    // The other got its rows in far fewer updates than were made meanwhile.
    std::printf(
        "row updates: %d at the reading console, %d at the one that stopped, %zu 113s, %d late (at most %lld ms):%s\n",
        fast.updates, slow.updates, sent.size(), late, static_cast<long long>(latest / 1'000'000), which.c_str());
    EXPECT_LT(slow.updates, fast.updates / 2);
}

TEST(ViewCoalescingTest, HeldRowsGoWhenTheLinkDrainsWithoutAnUpdateOrATimerStep)
{
    // Module 5's timer, the other way held rows leave, far beyond the test.
    ViewReadersScenario run(std::map<std::string, std::string>{{"RAVELO_RESULT_TIMER_MS", "3600000"}});
    ASSERT_TRUE(run.Ready()) << run.Server().Err();
    HostileClients consoles(
        "track-views", {"--port", run.Port(), "--links", "2", "--race", std::to_string(run.RaceId()), "--slow", "1"});
    ASSERT_NE(consoles.WaitLine("READY", 60s).find("links=2"), std::string::npos);

    ASSERT_FALSE(consoles.Ask("stop", 20s).empty());
    // Fewer than the link's stalled-send time takes, and then no crossing more: nothing but the
    // link's drain can bring the held rows.
    run.SendCrossings(150, 25, 20ms);
    // The reading console has had the last update before a fresh one opens the view.
    ASSERT_FALSE(consoles.Ask("settle", 90s).empty());
    const std::string fresh = consoles.Ask("fresh", 60s);
    ASSERT_EQ(fresh.rfind("FRESH ", 0), 0u) << fresh;
    const std::string expected = fresh.substr(6);
    ASSERT_NE(expected, "none");
    EXPECT_NE(consoles.Ask("digest 0", 20s), "DIGEST 0 " + expected) << "the stopped console had its rows already";
    ASSERT_FALSE(consoles.Ask("go", 20s).empty());
    const std::string reached = consoles.Ask("await 0 " + expected, 70s);
    EXPECT_EQ(reached.rfind("REACHED 0 ", 0), 0u) << reached << ", the rows of the fresh console: " << expected;
    if (reached.rfind("REACHED 0 ", 0) == 0)
        std::printf("the console that read again had the held rows after %s ms\n", reached.substr(10).c_str());
    EXPECT_EQ(consoles.Ask("await 1 " + expected, 70s).rfind("REACHED 1 ", 0), 0u) << "the reading console's rows";
    consoles.Send("end");
    EXPECT_EQ(consoles.WaitLine("RESULT 0 ", 30s).find("closed"), std::string::npos);
}

}  // namespace
}  // namespace ravelo::test
