#pragma once
// A race of RaveloTrackSim on the real server for the tests of a race set-up console.

#include <chrono>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "tests/printing/PrintServerSupport.h"
#include "tests/support/ServerProcess.h"

namespace ravelo::test {

// The green flag ("green"), then a race of count competitors run by RaveloTrackSim (the program
// at host, on its fake clock) to its end; SettledOrder of it, empty (and a failure added) when
// the simulator fails or the order does not settle.
inline std::string RunSimulatedRace(SClientConsole& console, const ServerEnvironment& environment,
                                    const std::string& host, int count,
                                    const std::function<bool(const std::function<bool()>&)>& pump)
{
    using namespace std::chrono_literals;
    console.Command("green");
    if (!console.kernel.WaitFor("done green")) {
        ADD_FAILURE() << "no green flag\n" << JournalText();
        return {};
    }
    ChildProgram simulator(environment, host, "host",
                           {"--server", "127.0.0.1:" + std::to_string(environment.kernelPort), "--fake-clock", "--seed",
                            "7", "--competitors", std::to_string(count), "--laps", "2", "--factor", "20"});
    if (const int code = simulator.WaitExit(120s); code != 0) {
        ADD_FAILURE() << "the simulator ended with " << code << "\n" << simulator.Out() << simulator.Err();
        return {};
    }
    std::string order = SettledOrder(console, count, 300ms, pump);
    if (order.empty())
        ADD_FAILURE() << "the order did not settle\n" << JournalText();
    return order;
}

}  // namespace ravelo::test
