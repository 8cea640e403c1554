#pragma once
// A short tone for every passing the passing counter counts: 40 ms of 2 kHz, then at least 45 ms
// of silence, one per request, played by a worker thread of its own ("passingbeep") so that a burst
// of passings never blocks the GUI thread and is played beep after beep.
//
// Threads: Initialize, Play and the destructor on the GUI thread; the worker owns the output. They
// share the running flag and the request semaphore (at most 100,000 pending beeps). Every wait of
// the worker is bounded by 200 ms, so a cleared running flag ends it in time even when the device
// is lost while a beep plays.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "framework/kernel/ThreadCheck.h"
#include "platform/Semaphore.h"
#include "platform/sound/SoundOutput.h"

namespace ravelo {

class CBaseModule;

class CPassingBeep {
public:
    static constexpr uint32_t kMaximumRequests = 100000;
    static constexpr int kWaitMs = 200;
    // Waits of kWaitMs without the tone reported played before the device counts as lost.
    static constexpr int kLostRounds = 5;
    static constexpr int64_t kToneMicroseconds = 40000;
    static constexpr int kPauseMs = 45;
    static constexpr int kFrequency = 2000;

    using OutputFactory = std::function<std::unique_ptr<platform::CSoundOutput>()>;

    // The output the environment names, unless a test gives one.
    explicit CPassingBeep(OutputFactory factory = platform::OpenSoundOutput);
    // Stops the worker within 200 ms; pending requests are dropped.
    ~CPassingBeep();
    CPassingBeep(const CPassingBeep&) = delete;
    CPassingBeep& operator=(const CPassingBeep&) = delete;

    // True when the beep can be played; the set-up is done once.
    bool Initialize(CBaseModule* logWriter);
    // Queues one beep; false (logged) before a successful set-up. Never blocks. Once the device
    // stopped playing, each beep opens it again; the first play after the loss logs that the beep
    // is off.
    bool Play();
    bool IsInitialized() const { return m_initialized; }

    // One second of the tone, interleaved stereo at 44,100 frames per second.
    static std::vector<int16_t> ToneSamples();

private:
    void Run();
    void Log(const char* text, uint32_t code = 0) const;

    OutputFactory m_factory;
    CBaseModule* m_pLog = nullptr;
    std::unique_ptr<platform::CSoundOutput> m_output;  // the worker's once it runs
    std::vector<int16_t> m_samples;
    std::atomic<bool> m_running{false};
    // Set by the worker when the device stopped playing, cleared when it plays again; the GUI
    // thread says so once per loss.
    std::atomic<bool> m_deviceLost{false};
    bool m_toldLost = false;
    platform::CSemaphore m_requests{0, kMaximumRequests};
    std::thread m_thread;
    bool m_initialized = false;
    [[no_unique_address]] CThreadCheck m_guiThread;
};

}  // namespace ravelo
