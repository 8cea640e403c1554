#pragma once
// Waiting on a condition with a deadline, for tests whose events come from other threads or
// processes.

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

namespace ravelo::test {

// How much longer the programs take in this build: the build's one time factor (1, 3 under
// AddressSanitizer, 5 under ThreadSanitizer), which cmake/RaveloTest.cmake gives the tests that
// run Qt as RAVELO_TEST_TIME_FACTOR and tests/support/xvfb_programs.py reads too.
inline double TestTimeFactor()
{
    const char* factor = std::getenv("RAVELO_TEST_TIME_FACTOR");
    const double value = factor != nullptr ? std::atof(factor) : 1.0;
    return value > 1.0 ? value : 1.0;
}

// A deadline of a build without sanitizers, scaled by the build's time factor.
inline std::chrono::milliseconds Scaled(std::chrono::milliseconds deadline)
{
    return std::chrono::milliseconds(static_cast<long long>(static_cast<double>(deadline.count()) * TestTimeFactor()));
}

// How long a test waits for something that normally happens at once.
inline constexpr std::chrono::milliseconds kWaitTimeout{5000};
// How long a test waits for another process: a server starting, a module's answer, a peer's
// line. CI runs many program tests at once on a machine that may be slow besides, and a
// module that writes the data folder waits on the disk: seconds here may become a minute, and
// longer by the build's time factor.
inline const std::chrono::milliseconds kProgramWait = Scaled(std::chrono::milliseconds(60000));

// Checks condition every 2 ms until it holds (true) or the time is up (false). For waits on state
// that has no event of its own to wait on: a file that fills, a process that ends, a peer that
// answers.
inline bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = kWaitTimeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace ravelo::test
