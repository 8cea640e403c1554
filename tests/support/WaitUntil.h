#pragma once
// Waiting on a condition with a deadline, for tests whose events come from other threads or
// processes.

#include <chrono>
#include <functional>
#include <thread>

namespace ravelo::test {

// How long a test waits for something that normally happens at once.
inline constexpr std::chrono::milliseconds kWaitTimeout{5000};
// How long a test waits for another process: a server starting, a module's answer, a peer's
// line. CI runs many program tests at once on a machine that may be slow besides, and a
// module that writes the data folder waits on the disk: seconds here may become a minute.
inline constexpr std::chrono::milliseconds kProgramWait{60000};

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
