// The clock of the package: the time base shared between processes, how often the shared block is
// read, and that a killed holder of its lock never blocks the others.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/ProductPackage.h"
#include "platform/LockFile.h"
#include "platform/SharedTimeBase.h"
#include "platform/SteadyClock.h"
#include "platform/SystemClock.h"
#include "tests/kernel/PackageTestEnvironment.h"
#include "tests/support/ChildProcess.h"

namespace ravelo::test {
namespace {

constexpr int64_t kHour = 3600000000;
constexpr int64_t kSecond = 1000000;

using platform::CSharedTimeBase;

class PackageTimeBaseTest : public PackageEnvironment {
protected:
    void SetUp() override
    {
        PackageEnvironment::SetUp();
        m_env.Set("TZ", "CET-1");  // bias -1 h, whatever the machine's zone
        CProductPackage names;
        RemoveLater(names.GetTimeBaseMemoryName());
    }
    void TearDown() override
    {
        PackageEnvironment::TearDown();
        ::tzset();
    }

    // The package's time minus its steady time, measured so that the steps between the calls
    // cannot blur it: the result lies between the two values.
    static std::pair<int64_t, int64_t> OffsetRange(CPackage& package)
    {
        const int64_t before = CPackage::GetSteadyMicroseconds();
        const int64_t time = package.GetCurrentTime();
        const int64_t after = CPackage::GetSteadyMicroseconds();
        return {time - after, time - before};
    }
    static bool Shows(CPackage& package, int64_t offset, int64_t bias)
    {
        const auto [low, high] = OffsetRange(package);
        return low <= offset - bias && offset - bias <= high && package.GetTimeZoneBias() == bias;
    }
};

TEST_F(PackageTimeBaseTest, NewTimeBaseFollowsTheWallClock)
{
    CProductPackage package;
    ASSERT_TRUE(package.Init());
    EXPECT_EQ(package.GetTimeZoneBias(), -kHour);
    const int64_t local = platform::UtcMicroseconds() + kHour;
    EXPECT_NEAR(static_cast<double>(package.GetCurrentTime()), static_cast<double>(local), 1e6);
}

TEST_F(PackageTimeBaseTest, WithoutTimeBaseTheSteadyClockAndLocalBiasAreUsed)
{
    CProductPackage package;
    const uint64_t reads = CSharedTimeBase::ReadCount();
    package.SetTimeBase(5 * kHour, 2 * kHour);  // nothing to write to
    EXPECT_TRUE(Shows(package, 0, -kHour));
    EXPECT_EQ(CSharedTimeBase::ReadCount(), reads);
}

TEST_F(PackageTimeBaseTest, InitFailsWhenTheLockFolderIsUnusable)
{
    std::ofstream(m_root + "/notafolder") << "x";
    m_env.Set(platform::kEnvRuntimeDir, m_root + "/notafolder");
    DebugPrintCapture capture;
    CProductPackage package;
    EXPECT_FALSE(package.Init());
    EXPECT_TRUE(capture.Contains("shared time base"));
    EXPECT_TRUE(Shows(package, 0, -kHour));
}

TEST_F(PackageTimeBaseTest, TwoProcessesShareTheTimeBase)
{
    CProductPackage package;
    ASSERT_TRUE(package.Init());
    const int64_t before = package.GetCurrentTime();  // fills the cache

    // Another program sets the time base ...
    const int64_t offset = 5 * kHour + 12345;
    const int64_t bias = 3 * kHour;
    ChildProcess writer(
        [&] {
            CProductPackage other;
            if (!other.Init())
                return '!';
            other.SetTimeBase(offset, bias);
            return '+';
        },
        false);
    ASSERT_TRUE(writer.Started());
    ASSERT_EQ(writer.WaitReport(), '+');
    writer.Wait();

    // ... which this one sees at its next refresh, not before.
    EXPECT_NEAR(static_cast<double>(package.GetCurrentTime() - before), 0.0, 5e6);
    EXPECT_EQ(package.GetTimeZoneBias(), -kHour);
    platform::AdvanceSteadyClockForTests(10 * kSecond + 1);
    EXPECT_TRUE(Shows(package, offset, bias));

    // And the other way round: this one sets, a new program reads.
    const int64_t offset2 = 7 * kHour;
    const int64_t bias2 = -4 * kHour;
    package.SetTimeBase(offset2, bias2);
    EXPECT_TRUE(Shows(package, offset2, bias2));
    ChildProcess reader(
        [&] {
            CProductPackage other;
            if (!other.Init())
                return '!';
            return Shows(other, offset2, bias2) ? '+' : '-';
        },
        false);
    ASSERT_TRUE(reader.Started());
    EXPECT_EQ(reader.WaitReport(), '+');
}

TEST_F(PackageTimeBaseTest, SharedBlockIsReadAtMostOncePerTenSeconds)
{
    CProductPackage package;
    ASSERT_TRUE(package.Init());
    const uint64_t start = CSharedTimeBase::ReadCount();
    package.GetCurrentTime();
    EXPECT_EQ(CSharedTimeBase::ReadCount(), start + 1);
    for (int i = 0; i < 100; ++i)
        package.GetCurrentTime();
    EXPECT_EQ(CSharedTimeBase::ReadCount(), start + 1);

    platform::AdvanceSteadyClockForTests(9900000);
    package.GetCurrentTime();
    EXPECT_EQ(CSharedTimeBase::ReadCount(), start + 1);
    platform::AdvanceSteadyClockForTests(200000);
    package.GetCurrentTime();
    package.GetCurrentTime();
    EXPECT_EQ(CSharedTimeBase::ReadCount(), start + 2);

    // Writing does not read, and counts as fresh.
    platform::AdvanceSteadyClockForTests(10 * kSecond + 1);
    package.SetTimeBase(kHour, 0);
    EXPECT_TRUE(Shows(package, kHour, 0));
    EXPECT_EQ(CSharedTimeBase::ReadCount(), start + 2);

    // Many threads at the moment of the refresh: still one read.
    platform::AdvanceSteadyClockForTests(10 * kSecond + 1);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i)
                package.GetCurrentTime();
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(CSharedTimeBase::ReadCount(), start + 3);
}

TEST_F(PackageTimeBaseTest, ConcurrentWritersAndReadersNeverMixTwoTimeBases)
{
    CProductPackage package;
    ASSERT_TRUE(package.Init());
    // Pairs whose difference offset - bias is always 1 h: a torn pair would show another value.
    package.SetTimeBase(kHour, 0);
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::thread writer([&] {
        for (int64_t i = 0; !stop.load(); ++i)
            package.SetTimeBase(kHour + i * kSecond, i * kSecond);
    });
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t)
        readers.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                const auto [low, high] = OffsetRange(package);
                if (high < kHour || low > kHour)
                    ++torn;
            }
        });
    for (auto& reader : readers)
        reader.join();
    stop = true;
    writer.join();
    EXPECT_EQ(torn.load(), 0);
}

TEST_F(PackageTimeBaseTest, KilledHolderOfTheLockDoesNotBlockOthers)
{
    CProductPackage package;
    ASSERT_TRUE(package.Init());
    const std::string lockName = package.GetTimeBaseMutexName();
    const uint64_t reads = CSharedTimeBase::ReadCount();
    package.GetCurrentTime();

    ChildProcess holder([&] {
        // Kept until the child is killed.
        auto* lock = new platform::CLockFile;
        std::string error;
        if (!lock->Open(lockName, error) || !lock->Lock(platform::CLockFile::Mode::Exclusive, std::chrono::seconds(1)))
            return '!';
        return '+';
    });
    ASSERT_TRUE(holder.Started());
    ASSERT_EQ(holder.WaitReport(), '+');

    // While it is held, writes are skipped and reads fall back to the cache, each after ~100 ms.
    auto begin = std::chrono::steady_clock::now();
    package.SetTimeBase(9 * kHour, 0);
    auto waited = std::chrono::steady_clock::now() - begin;
    EXPECT_GE(waited, std::chrono::milliseconds(90));
    EXPECT_LT(waited, std::chrono::milliseconds(1000));
    // The cached base from the wall clock stays.
    EXPECT_NEAR(static_cast<double>(package.GetCurrentTime()), static_cast<double>(platform::UtcMicroseconds() + kHour),
                1e6);
    platform::AdvanceSteadyClockForTests(10 * kSecond + 1);
    begin = std::chrono::steady_clock::now();
    package.GetCurrentTime();
    waited = std::chrono::steady_clock::now() - begin;
    EXPECT_GE(waited, std::chrono::milliseconds(90));
    EXPECT_LT(waited, std::chrono::milliseconds(1000));
    EXPECT_EQ(CSharedTimeBase::ReadCount(), reads + 1);

    // Killed while holding it: the lock goes with it.
    holder.Kill();
    begin = std::chrono::steady_clock::now();
    package.SetTimeBase(9 * kHour, 0);
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(90));
    CProductPackage other;
    ASSERT_TRUE(other.Init());
    EXPECT_TRUE(Shows(other, 9 * kHour, 0));
}

}  // namespace
}  // namespace ravelo::test
