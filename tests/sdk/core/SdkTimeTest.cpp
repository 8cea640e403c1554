/*
 * Checks the clock helpers and the conversion between appliance time and UTC, whose offsets and
 * leap seconds processes share through a named memory block guarded by a named mutex. A clock
 * works with built-in values until OpenSharedTime attaches it to the block. After that, setters
 * write to the block and other clocks pick the change up when they next refresh. The tests with a
 * second process move the steady clock forward by hand instead of waiting.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "platform/LockFile.h"
#include "platform/SharedMemoryBlock.h"
#include "platform/SteadyClock.h"
#include "sdk/core/Clocks.h"
#include "sdk/core/TTTime.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/EnvironmentGuard.h"
#include "tests/support/TempFolder.h"

namespace quelto {
namespace {

// A clock whose log items go nowhere, as the stream connections' do.
class Clock : public CTTTime {
public:
    void OutputLogItem(CLogItem&) override {}
};

TEST(SdkClocks, MonotonicClockIdsAndSplit)
{
    STimeSpec spec;
    EXPECT_EQ(MonotonicClockGetTime(0, spec), -1);
    EXPECT_EQ(MonotonicClockGetTime(1, spec), 0);
    EXPECT_GE(spec.nanoseconds, 0);
    EXPECT_LT(spec.nanoseconds, 1000000000);
    // The nanoseconds are whole microseconds, the resolution the clock offers.
    EXPECT_EQ(spec.nanoseconds % 1000, 0);
    // time() counts whole seconds, so up to one second of difference is normal and two are
    // allowed.
    EXPECT_NEAR(static_cast<double>(GetSystemUTC()), static_cast<double>(time(nullptr)) * 1e6, 2e6);
}

TEST(SdkClocks, TickExtensionAcrossWraps)
{
    struct Case {
        uint32_t word;
        uint32_t tick;
        uint64_t milliseconds;
        uint32_t next;
    };
    // The word counts periods of 2^28 ms, and its low four bits match the top four bits of the
    // tick. From 0x1F a tick of 0x10 has top bits 0, the successor of F, so the word becomes 0x20
    // and the time 0x20 * 2^28 + 0x10 = 0x200000010. A jump from 3 to 6 cannot be placed: the
    // result is 0xFFFFFFFF and the word stays.
    const Case cases[] = {
        {0xFFFFFFFF, 0x30000005, 0x30000005, 3},   // first use
        {3, 0x3ABCDEF0, 0x3ABCDEF0, 3},            // same period
        {3, 0x40000001, 0x40000001, 4},            // next period
        {0x1F, 0x00000010, 0x200000010ull, 0x20},  // the 32-bit tick wrapped
        {0x2F, 0xF0000000, 0x2F0000000ull, 0x2F},  // wrapped twice already
        {3, 0x60000000, 0xFFFFFFFF, 3},            // more than one period passed
    };
    for (const auto& c : cases) {
        const SExtendedTick t = ExtendTickCount(c.word, c.tick);
        EXPECT_EQ(t.milliseconds, c.milliseconds) << std::hex << c.word << " " << c.tick;
        EXPECT_EQ(t.word, c.next) << std::hex << c.word << " " << c.tick;
    }
}

TEST(SdkTime, LeapSecondConversions)
{
    Clock time;
    struct Case {
        int64_t appliance;
        int64_t utc;
    };
    // The offset grows from 17 to 18 seconds at appliance second 1167264036, so UTC second
    // 1483228799 occurs twice: one microsecond after its end it starts again.
    const Case toUtc[] = {{1167264035999999, 1483228799999999},
                          {1167264036000000, 1483228799000000},
                          {1167264037000000, 1483228800000000}};
    for (const auto& c : toUtc)
        EXPECT_EQ(time.GpsToUtc(c.appliance), c.utc) << c.appliance;
    EXPECT_EQ(time.UtcToGps(1483228800000000), 1167264037000000);
    // A time before the switch uses the 17 seconds, and the result may be negative.
    EXPECT_EQ(time.UtcToGps(0), -315964764000000);
    EXPECT_FALSE(time.IsSynced());
    EXPECT_EQ(time.GetUTCSyncSource(), 0u);
    EXPECT_NEAR(static_cast<double>(time.GetUTC()), static_cast<double>(GetSystemUTC()), 1e6);
}

// Named objects of each test apart from every other program on the machine.
class SdkSharedTime : public testing::Test {
protected:
    void SetUp() override
    {
        // Both variables must be set before a clock opens its shared objects, since they determine
        // the names. The process id keeps parallel runs apart, and child processes inherit the
        // same values.
        m_env.Set("RAVELO_RUNTIME_DIR", m_folder.Path());
        m_env.Set("RAVELO_OBJECT_PREFIX", "sdktime" + std::to_string(::getpid()) + "-");
    }
    // Runs while the variables are still set, so the name leads to this test's block, which would
    // otherwise outlast the process.
    void TearDown() override { ravelo::platform::CSharedMemoryBlock::Remove(SharedTimeMemoryName(0)); }

    ravelo::test::TempFolder m_folder{"sdktime"};
    ravelo::test::EnvironmentGuard m_env;
};

TEST_F(SdkSharedTime, InitialisingOpenWritesTheBlock)
{
    Clock time;
    ASSERT_TRUE(time.OpenSharedTime(true, 0));
    ravelo::platform::CSharedMemoryBlock block;
    std::string error;
    // Opened a second time under the same names, past the clock, to see what it really wrote.
    ASSERT_TRUE(block.Open(SharedTimeMemoryName(0), SharedTimeMutexName(0), SSharedTime::kSize, nullptr, error))
        << error;
    SSharedTime seen;
    // The view is used only inside the callback, so the values are copied out to `seen` there.
    ASSERT_TRUE(block.Access(std::chrono::milliseconds(100),
                             [&](unsigned char* view, size_t) { seen = SSharedTime::Load(view); }));
    EXPECT_EQ(seen.offsets[0], time.GetInitialOffset());
    EXPECT_EQ(seen.leapSwitch, kBuiltInLeapSwitch);
    EXPECT_EQ(seen.leapBefore, 17);
    EXPECT_EQ(seen.leapAfter, 18);
    EXPECT_EQ(seen.synced, 0u);
    EXPECT_EQ(seen.source, 0u);
}

// One process sets an offset; the other sees it at its next refresh, not before: a refresh within
// 10 s of the last reads nothing, one later does.
TEST_F(SdkSharedTime, SecondProcessSeesTheOffsetAtItsNextRefresh)
{
    Clock reader;
    ASSERT_TRUE(reader.OpenSharedTime(true, 0));
    const int64_t before = reader.GetGPS();
    const int64_t shift = 3600000000;  // one hour
    const int code = ravelo::test::RunInChild([&] {
        Clock setter;
        // Opened without initialising, so the child joins the reader's block and does not reset
        // it. A failure here shows up as exit code 2 in the parent.
        if (!setter.OpenSharedTime(false, 0))
            ::_exit(2);
        setter.SetSourceOffset(0, reader.GetInitialOffset() + shift);
        setter.SetLeapSeconds(5, 20, 21);
    });
    ASSERT_EQ(code, 0);
    // The child has already written the new offset, but the reader refreshed a moment ago and must
    // still use the old one.
    EXPECT_NEAR(static_cast<double>(reader.GetGPS() - before), 0, 1e6);
    // Stops 0.2 s short of the interval, a margin for the real time that the test itself takes.
    const int64_t almost = CTTTime::kRefreshInterval - 200000;
    ravelo::platform::AdvanceSteadyClockForTests(almost);
    EXPECT_NEAR(static_cast<double>(reader.GetGPS() - before), static_cast<double>(almost), 1e5);
    // Together the two steps go 1 microsecond past the interval, so the next call refreshes and
    // the time jumps by the hour as well.
    ravelo::platform::AdvanceSteadyClockForTests(200001);
    EXPECT_NEAR(static_cast<double>(reader.GetGPS() - before), static_cast<double>(CTTTime::kRefreshInterval + shift),
                1e5);
    // The switch was set to 5, so 6 lies after it and the 21 seconds apply, not the 20.
    EXPECT_EQ(reader.GpsToUtc(6), 6 + kApplianceEpoch - 21000000);
}

TEST_F(SdkSharedTime, KilledHolderBlocksNoLaterSetter)
{
    Clock setter;
    ASSERT_TRUE(setter.OpenSharedTime(true, 0));
    ravelo::test::ChildProcess holder([] {
        // Static, so that the lock is still held after the function has returned its report and
        // until the child is killed.
        static ravelo::platform::CLockFile lock;
        std::string error;
        return lock.Open(SharedTimeMutexName(0), error) &&
                       lock.Lock(ravelo::platform::CLockFile::Mode::Exclusive, std::chrono::seconds(1))
                   ? '+'
                   : '-';
    });
    ASSERT_EQ(holder.WaitReport(), '+');
    // While held, the setter gives up after 100 ms and changes nothing.
    setter.SetLeapSeconds(1, 2, 3);
    // The 17 seconds are the built-in value, which shows that the refused call changed nothing,
    // not even in the setter's own copy.
    EXPECT_EQ(setter.GpsToUtc(5), 5 + kApplianceEpoch - 17000000);
    holder.Kill();
    // The same call now succeeds, as the lock ended with its holder. The time 5 lies after the
    // switch at 1, so 3 seconds apply.
    setter.SetLeapSeconds(1, 2, 3);
    EXPECT_EQ(setter.GpsToUtc(5), 5 + kApplianceEpoch - 3000000);
}

}  // namespace
}  // namespace quelto
