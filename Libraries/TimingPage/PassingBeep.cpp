/*
 * Plays one short tone per request on a worker thread, so that the caller only raises a semaphore.
 * Initialize opens the output, prepares the samples and then starts Run, which serves the requests
 * one by one until the running flag is cleared. A lost device is passed back through an atomic
 * flag, which Play turns into a log line.
 */
#include "Libraries/TimingPage/PassingBeep.h"

#include <chrono>
#include <cmath>

#include "framework/kernel/BaseModule.h"
#include "framework/kernel/DebugPrint.h"
#include "platform/ThreadName.h"

namespace ravelo {

namespace {
constexpr int kPriority = 100;
}  // namespace

CPassingBeep::CPassingBeep(OutputFactory factory) : m_factory(std::move(factory)) {}

CPassingBeep::~CPassingBeep()
{
    RAVELO_CHECK_THREAD(m_guiThread);
    // The flag must be cleared before the join, since Run leaves its loop only on seeing it.
    // Without a successful Initialize there is no thread to join.
    m_running.exchange(false);
    if (m_thread.joinable()) {
        m_thread.join();
        Log("Passing beep thread stopped");
    }
}

std::vector<int16_t> CPassingBeep::ToneSamples()
{
    std::vector<int16_t> frames(static_cast<size_t>(platform::CSoundOutput::kFramesPerSecond) * 2);
    for (int i = 0; i < platform::CSoundOutput::kFramesPerSecond; ++i) {
        // The factor is 2 pi times 2000 Hz, so one period takes 44100 / 2000 = 22.05 frames.
        const float v = std::sin(static_cast<float>(i) / 44100.0f * 12566.371f);
        const auto s = static_cast<int16_t>(v * 32767.0f);
        frames[static_cast<size_t>(i) * 2] = s;
        frames[static_cast<size_t>(i) * 2 + 1] = s;
    }
    return frames;
}

bool CPassingBeep::Initialize(CBaseModule* logWriter)
{
    RAVELO_CHECK_THREAD(m_guiThread);
    if (m_initialized)
        return true;
    m_pLog = logWriter;
    DebugPrint("#*#*Initializing passing beep class\r\n");
    // On failure m_initialized stays false, so a later call tries again.
    m_output = m_factory ? m_factory() : nullptr;
    if (m_output == nullptr) {
        Log("Failed to initialize direct sound");
        return false;
    }
    m_samples = ToneSamples();
    // Samples and flag are set before the thread starts; with the flag still false Run would end
    // at once.
    m_running = true;
    m_thread = std::thread([this] { Run(); });
    Log("Passing beep thread started");
    DebugPrint("#*#*Passing beep thread started\r\n");
    m_initialized = true;
    return true;
}

bool CPassingBeep::Play()
{
    RAVELO_CHECK_THREAD(m_guiThread);
    if (!m_initialized) {
        Log("Trying to play beep while not initialized");
        return false;
    }
    // m_toldLost limits the message to one per loss and is cleared once the device has played
    // again.
    if (m_deviceLost && !m_toldLost) {
        Log("The sound device stopped playing: the passing beep is off until it plays again");
        m_toldLost = true;
    } else if (!m_deviceLost) {
        m_toldLost = false;
    }
    if (m_running)
        m_requests.Release();
    return true;
}

void CPassingBeep::Run()
{
    platform::SetCurrentThreadName("passingbeep");
    while (m_running) {
        // A timeout only leads back to the test of the running flag.
        if (!m_requests.WaitFor(std::chrono::milliseconds(kWaitMs)))
            continue;
        // After a loss each request opens the device again.
        if (m_output == nullptr && (m_output = m_factory ? m_factory() : nullptr) == nullptr)
            continue;
        bool played = m_output->Start(m_samples);
        int rounds = 0;
        // The fifth wait without an end of the tone gives up: 5 times 200 ms, about one second.
        while (played && m_running && !m_output->WaitPlayed(kToneMicroseconds, kWaitMs))
            played = ++rounds < kLostRounds;
        m_output->Stop();
        if (!m_running)
            break;
        if (!played) {
            // A device that refuses the tone or never reports it played is let go.
            m_output.reset();
            m_deviceLost = true;
            continue;
        }
        m_deviceLost = false;
        // The pause keeps queued beeps apart, so that they are heard singly.
        std::this_thread::sleep_for(std::chrono::milliseconds(kPauseMs));
    }
    DebugPrint("#*#*Passing beep thread exited\r\n");
}

void CPassingBeep::Log(const char* text, uint32_t code) const
{
    if (m_pLog != nullptr)
        m_pLog->WriteLog("passingbeep", text, kPriority, code);
}

}  // namespace ravelo
