#pragma once
// One short sound played again and again, as the passing beep needs it: 16-bit stereo PCM at
// 44,100 frames per second on the default audio output (Qt Multimedia), or, when
// RAVELO_SOUND_OUTPUT names a file, written into that WAV file at the time it would sound, with
// silence in between (how tests hear it). RAVELO_SOUND_OUTPUT "none": no device at all.
//
// Thread: opened on any thread; Start, WaitPlayed and Stop on one thread (the player's).

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Overrides.h"

namespace ravelo::platform {

class CSoundOutput {
public:
    static constexpr int kFramesPerSecond = 44100;
    static constexpr int kChannels = 2;

    virtual ~CSoundOutput() = default;
    // Starts the sound (interleaved stereo frames) from its beginning; false when the device
    // refuses.
    virtual bool Start(const std::vector<int16_t>& frames) = 0;
    // Until the sound has played the given microseconds, at most the time-out; false on time-out
    // (a lost device never tells).
    virtual bool WaitPlayed(int64_t microseconds, int timeoutMs) = 0;
    virtual void Stop() = 0;
};

// The output the environment asks for; null without a device.
std::unique_ptr<CSoundOutput> OpenSoundOutput();

}  // namespace ravelo::platform
