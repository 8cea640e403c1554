// The kernel's timer and time service as the programs see them: module
// timers through the kernel, the server's time service, and a server that
// cannot open it.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "framework/kernel/DebugPrint.h"
#include "platform/MessageBox.h"
#include "tests/support/KernelTestHost.h"

namespace ravelo::test {
namespace {

using Clock = std::chrono::steady_clock;

// The times at which the timer modules saw OnTimer, by module id.
struct TimerLog {
    // Guards ticks, because modules on different threads add to it while the test reads.
    std::mutex mutex;
    std::vector<std::pair<uint16_t, Clock::time_point>> ticks;

    void Add(uint16_t id)
    {
        std::lock_guard<std::mutex> lock(mutex);
        ticks.emplace_back(id, Clock::now());
    }
    // Hands out a copy made under the lock, so callers can use front() or loop over the result
    // while further ticks arrive.
    std::vector<Clock::time_point> Of(uint16_t id)
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<Clock::time_point> out;
        for (const auto& [module, at] : ticks)
            if (module == id)
                out.push_back(at);
        return out;
    }
};

// One log for the whole process, and nothing empties it: another test that reuses module ids 1 or
// 0x38 would also see the ticks left by this one.
TimerLog& Ticks()
{
    static TimerLog log;
    return log;
}

// Registers a 100 ms timer when it starts.
class TimerModule : public RecordingModule {
public:
    void OnInitialize() override
    {
        RecordingModule::OnInitialize();
        RegisterTimer(100);
    }
    void OnTimer() override { Ticks().Add(GetModuleId()); }
};

CBaseModule* MakeTimerModule() { return new TimerModule(); }

// Counts the bytes the peer sends until it closes the connection, an error occurs or 3 seconds
// pass without data. A refused connection and one that closes without data both give 0.
size_t AnswerSize(uint16_t port)
{
    const int fd = ConnectLoopback(port);
    if (fd < 0)
        return 0;
    size_t total = 0;
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        uint8_t buffer[64];
        if (::poll(&p, 1, 3000) != 1)
            break;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        total += static_cast<size_t>(n);
    }
    ::close(fd);
    return total;
}

TEST(KernelTimerTest, ModuleTimersOfHundredMillisecondsTickTenTimesASecond)
{
    TestEnvironment env;
    TestHost host;
    ASSERT_TRUE(host.StartReady());
    // Each descriptor is taken by value because the elements of an initializer list are const and
    // the factory is still to be set.
    for (auto d : {Descriptor(1, "Worker", 0), Descriptor(0x38, "Main", 1)}) {
        d.factory = &MakeTimerModule;
        host.Kernel().AddModule(d);
    }
    host.Kernel().StartAllModules();
    ASSERT_TRUE(host.RunUntil([&] { return host.initialized.size() == 2; }));

    // Both the worker-thread and the host-thread module: the host drains.
    ASSERT_TRUE(host.RunUntil([&] { return !Ticks().Of(1).empty() && !Ticks().Of(0x38).empty(); }, 2s));
    // The window starts at the later of the two first ticks, so both timers are running throughout
    // it. With first ticks at 40 ms and 70 ms, ticks after 70 ms and up to 1070 ms count.
    const Clock::time_point from = std::max(Ticks().Of(1).front(), Ticks().Of(0x38).front());
    // The extra 30 ms let a tick due at the very end of the window reach the log before it is
    // counted.
    host.RunUntil([&] { return Clock::now() > from + 1030ms; }, 3s);
    // The tick at the start itself is left out, so an exact timer gives ten, at +100 ms to +1000
    // ms. One more or less is accepted for scheduling jitter.
    for (uint16_t id : {1, 0x38}) {
        int inSecond = 0;
        for (const auto& at : Ticks().Of(id))
            if (at > from && at <= from + 1000ms)
                ++inSecond;
        EXPECT_GE(inSecond, 9) << "module " << id;
        EXPECT_LE(inSecond, 11) << "module " << id;
    }
    host.Kernel().RequestShutdown(1);
    ASSERT_TRUE(host.RunUntil([&] { return host.allStopped == 1; }));
}

TEST(KernelTimeServiceTest, ServerKernelServesTheTimeUntilItEnds)
{
    TestEnvironment env(CPackage::kProgramServer);
    const uint16_t port = env.Package().GetTimeServerPort();
    // Created before the host so that it catches the start messages, and kept outside the inner
    // block so that it still holds the stop messages once the host is gone.
    DebugPrintCapture capture;
    {
        TestHost host;
        ASSERT_TRUE(host.StartReady());
        // Asks again with a new connection each time, since the service may not be listening yet
        // at the first attempt.
        ASSERT_TRUE(host.RunUntil([&] { return AnswerSize(port) == 20u; }, 2s));
        EXPECT_TRUE(capture.Contains("   - Time-synchronization service started on port " + std::to_string(port) +
                                     " (RFC 868).\r\n"));
        host.Kernel().RequestShutdown(1);
        ASSERT_TRUE(host.RunUntil([&] { return host.allStopped == 1; }));
    }
    EXPECT_TRUE(capture.Contains("   - Time-synchronization service stopped.\r\n"));
    // Printed by the timer's own thread as it began.
    EXPECT_TRUE(capture.Contains("   - Timer service started.\r\n"));
    // With the host destroyed nobody listens on the port, so the connection fails and the size is
    // 0.
    EXPECT_EQ(AnswerSize(port), 0u);
}

TEST(KernelTimeServiceTest, ConsoleKernelOffersNoTime)
{
    TestEnvironment env(CPackage::kProgramConsole);
    TestHost host;
    ASSERT_TRUE(host.StartReady());
    EXPECT_EQ(AnswerSize(env.Package().GetTimeServerPort()), 0u);
}

TEST(KernelTimeServiceTest, ServerWhoseTimePortIsTakenShutsDown)
{
    TestEnvironment env(CPackage::kProgramServer);
    const uint16_t port = env.Package().GetTimeServerPort();
    // Must hold the port before the kernel starts and until the test ends; this is what makes the
    // service's bind fail with EADDRINUSE.
    const ScopedFd other = ListenOnPort(port);
    ASSERT_TRUE(other.Valid());

    std::mutex mutex;
    std::vector<uint32_t> boxes;
    // The handler refers to local variables, so it is removed below before they go out of scope.
    // It answers at once with IDOK, so no box waits for a user.
    platform::SetMessageBoxHandler([&](const std::string&, const std::string&, uint32_t type) {
        std::lock_guard<std::mutex> lock(mutex);
        boxes.push_back(type);
        return IDOK;
    });
    DebugPrintCapture capture;
    TestHost host;
    host.StartKernel();
    // The forced shutdown ends the kernel with no module asked.
    EXPECT_TRUE(host.RunUntil([&] { return host.allStopped == 1; }));
    platform::SetMessageBoxHandler({});
    const std::string failure = "Could not start the Time Server on port " + std::to_string(port) +
                                ": bind failed, error " + std::to_string(EADDRINUSE);
    EXPECT_TRUE(capture.Contains(failure + "\r\n"));
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Exactly two boxes in this order: first the error, then an information box.
        EXPECT_EQ(boxes, (std::vector<uint32_t>{MB_OK | MB_ICONERROR, MB_OK | MB_ICONINFORMATION}));
    }
    host.DeleteKernel();
}

}  // namespace
}  // namespace ravelo::test
