// The passing beep into the WAV sink, measured by a Python reader of the file: one burst of
// 40 ms at 2 kHz per play, about 85 ms apart; a play in the pause follows it; destruction within
// the bounded waits also when the device is lost; a lost device opened again, its loss told once;
// no device, no beep.

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Libraries/TimingPage/PassingBeep.h"
#include "tests/support/BoundModule.h"
#include "tests/support/Command.h"
#include "tests/support/EnvironmentGuard.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitUntil.h"

namespace ravelo::test {
namespace {

using namespace std::chrono_literals;

struct SBurst {
    double startMs;
    double lengthMs;
    double frequency;
};

class PassingBeepTest : public ::testing::Test {
protected:
    void SetUp() override { m_sent.Bind(m_module, 56, 1, 2); }
    std::string Wav() const { return m_folder.Path() + "/beep.wav"; }
    // The bursts the Python reader finds in the file.
    std::vector<SBurst> Bursts() const
    {
        std::string output;
        EXPECT_EQ(RunCommand("python3 " + std::string(RAVELO_SOURCE_DIR) + "/tests/timingpage/beep_bursts.py '" +
                                 Wav() + "' 2>&1",
                             output),
                  0)
            << output;
        std::vector<SBurst> out;
        std::istringstream lines(output);
        SBurst b{};
        while (lines >> b.startMs >> b.lengthMs >> b.frequency)
            out.push_back(b);
        return out;
    }
    TempFolder m_folder{"beep"};
    OwnerModule m_module;
    SentMessages m_sent;
};

// Ten plays at once are ten bursts of 40 ms of 2 kHz, 85 ms from start to start; none is lost.
TEST_F(PassingBeepTest, ABurstOfPlaysIsPlayedBeepAfterBeep)
{
    EnvironmentGuard output(platform::kEnvSoundOutput, Wav());
    {
        CPassingBeep beep;
        ASSERT_TRUE(beep.Initialize(&m_module));
        EXPECT_TRUE(m_sent.HasLogText("Passing beep thread started"));
        for (int k = 0; k < 10; ++k)
            EXPECT_TRUE(beep.Play());
        ASSERT_TRUE(WaitUntil([&] { return Bursts().size() == 10; }, 5s));
    }
    EXPECT_TRUE(m_sent.HasLogText("Passing beep thread stopped"));
    const std::vector<SBurst> bursts = Bursts();
    ASSERT_EQ(bursts.size(), 10u);
    for (size_t k = 0; k < bursts.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(bursts[k].lengthMs, 40.0, 1.0);
        EXPECT_NEAR(bursts[k].frequency, 2000.0, 30.0);
        if (k > 0) {
            const double apart = bursts[k].startMs - bursts[k - 1].startMs;
            EXPECT_GE(apart, 84.0);
            EXPECT_LT(apart, 130.0) << "the next beep follows the pause";
        }
    }
}

// A play during the pause after a beep is played as soon as the pause is over.
TEST_F(PassingBeepTest, APlayDuringThePauseFollowsIt)
{
    EnvironmentGuard output(platform::kEnvSoundOutput, Wav());
    CPassingBeep beep;
    ASSERT_TRUE(beep.Initialize(&m_module));
    ASSERT_TRUE(beep.Play());
    std::this_thread::sleep_for(60ms);  // the tone takes 40 ms, the pause the next 45
    ASSERT_TRUE(beep.Play());
    ASSERT_TRUE(WaitUntil([&] { return Bursts().size() == 2; }, 5s));
    const std::vector<SBurst> bursts = Bursts();
    EXPECT_GE(bursts[1].startMs - bursts[0].startMs, 84.0);
    EXPECT_LT(bursts[1].startMs - bursts[0].startMs, 130.0);
}

// A device that never reports the tone played: its time-outs let the destructor end in time.
class CLostOutput : public platform::CSoundOutput {
public:
    explicit CLostOutput(std::atomic<int>* starts) : m_starts(starts) {}
    bool Start(const std::vector<int16_t>&) override { return ++*m_starts > 0; }
    bool WaitPlayed(int64_t, int timeoutMs) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
        return false;
    }
    void Stop() override {}

private:
    std::atomic<int>* m_starts;
};

// Destroying the beep ends within the 200 ms bound, waiting for a request or on a lost device.
TEST_F(PassingBeepTest, DestructionEndsWithinTheBoundedWait)
{
    for (const bool lost : {false, true}) {
        SCOPED_TRACE(lost ? "a lost device" : "waiting for a request");
        std::atomic<int> starts{0};
        EnvironmentGuard output(platform::kEnvSoundOutput, Wav());
        auto beep = lost ? std::make_unique<CPassingBeep>([&starts] { return std::make_unique<CLostOutput>(&starts); })
                         : std::make_unique<CPassingBeep>();
        ASSERT_TRUE(beep->Initialize(&m_module));
        if (lost) {
            ASSERT_TRUE(beep->Play());
            ASSERT_TRUE(WaitUntil([&] { return starts > 0; }, 5s));
        }
        std::this_thread::sleep_for(50ms);
        const auto before = std::chrono::steady_clock::now();
        beep.reset();
        EXPECT_LT(std::chrono::steady_clock::now() - before, 260ms);
    }
}

// The device stops reporting while a beep plays: it is let go, the next play says once that the
// beep is off, and each play opens the device again; once it is back the beeps are heard again.
TEST_F(PassingBeepTest, ALostDeviceIsOpenedAgainAndTheBeepOffIsToldOnce)
{
    EnvironmentGuard output(platform::kEnvSoundOutput, Wav());
    std::atomic<int> starts{0};
    std::atomic<int> opened{0};
    std::atomic<bool> back{false};
    CPassingBeep beep([&]() -> std::unique_ptr<platform::CSoundOutput> {
        // The first device is lost; none until it is back, then the WAV sink.
        if (opened++ == 0)
            return std::make_unique<CLostOutput>(&starts);
        return back ? platform::OpenSoundOutput() : nullptr;
    });
    ASSERT_TRUE(beep.Initialize(&m_module));
    ASSERT_TRUE(beep.Play());
    const std::string off = "the passing beep is off";
    // Told on the first play after the loss.
    ASSERT_TRUE(WaitUntil([&] { return beep.Play() && m_sent.HasLogText(off); }, 10s));
    ASSERT_TRUE(WaitUntil([&] { return opened >= 2; }, 5s)) << "a play opens the device again";
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(beep.Play());
    int told = 0;
    for (const CLogItem& item : m_sent.LogItems())
        told += item.GetMessage().find(off) != std::string::npos ? 1 : 0;
    EXPECT_EQ(told, 1);
    EXPECT_EQ(starts, 1);

    back = true;
    ASSERT_TRUE(WaitUntil(
        [&] {
            beep.Play();
            return !Bursts().empty();
        },
        10s));
    EXPECT_NEAR(Bursts().front().lengthMs, 40.0, 1.0);
}

// Without a device and sink nothing plays, the set-up says why and a play says it was not set up.
TEST_F(PassingBeepTest, WithoutADeviceThereIsNoBeep)
{
    EnvironmentGuard output(platform::kEnvSoundOutput, "none");
    CPassingBeep beep;
    EXPECT_FALSE(beep.Initialize(&m_module));
    EXPECT_TRUE(m_sent.HasLogText("Failed to initialize direct sound"));
    EXPECT_FALSE(beep.Play());
    EXPECT_TRUE(m_sent.HasLogText("Trying to play beep while not initialized"));
    for (const CLogItem& item : m_sent.LogItems())
        EXPECT_EQ(item.GetLabel(), "passingbeep");
}

}  // namespace
}  // namespace ravelo::test
