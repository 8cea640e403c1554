// The headless host on a fake clock: the same seed prints the same passings every run.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/Command.h"

namespace ravelo::test {
namespace {

// The path is quoted so that a space in it does not split it, while the arguments stay bare for
// the shell to separate. A non-zero exit fails the test but still returns the output, so the
// caller's checks go on.
std::string RunHost(const std::string& arguments)
{
    std::string out;
    EXPECT_EQ(RunCommand(std::string("'") + TRACK_SIM_HOST + "' " + arguments, out), 0) << arguments;
    return out;
}

TEST(TrackSimHost, FixedSeedAndFakeClockPrintTheSameRace)
{
    struct SCase {
        const char* arguments;
        size_t competitors;
    } cases[] = {
        {"--fake-clock --seed 5 --track multiloop --laps 20 --factor 4 --photocells --pitstops 2", 10},
        {"--fake-clock --seed 9 --track oval --competitors 25 --laps 6 --retire 20", 25},
        {"--fake-clock --seed 3 --track road --competitors 4 --laps 3 --factor 0.25", 4},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.arguments);
        const std::string first = RunHost(c.arguments);
        EXPECT_EQ(RunHost(c.arguments), first);
        const size_t passings = CountLines(first, "passing ");
        EXPECT_GT(passings, 0u);
        // The leading newline and trailing space pin the whole number: 12 passings do not match
        // "sent 120 ".
        EXPECT_NE(first.find("\nsent " + std::to_string(passings) + " "), std::string::npos);
        EXPECT_EQ(CountLines(first, "standing "), c.competitors);
    }
    // Without this, a host that ignored its seed would pass the cases above.
    EXPECT_NE(RunHost("--fake-clock --seed 6 --laps 5"), RunHost("--fake-clock --seed 7 --laps 5"));
}

TEST(TrackSimHost, RefusesWhatItCannotRun)
{
    std::string out;
    EXPECT_EQ(RunCommand(std::string("'") + TRACK_SIM_HOST + "' --fake-clock --track /nonexistent/x.ttt 2>&1", out), 1);
    // An option lacking its value is a usage error, exit 2; the unloadable track above exits 1.
    EXPECT_EQ(RunCommand(std::string("'") + TRACK_SIM_HOST + "' --laps 2>&1", out), 2);
}

}  // namespace
}  // namespace ravelo::test
