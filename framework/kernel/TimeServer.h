#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "platform/Socket.h"

namespace ravelo {

// The clock of this computer offered to the network, and the client that
// sets this computer's shared time base from a server's.
//
// Each accepted connection gets 20 bytes and is closed: a big-endian RFC 868
// word (UTC seconds since 1900, modulo 2^32), the server's local clock
// (CPackage::GetCurrentTime) and its zone bias (UTC = local + bias), both
// i64 microseconds little-endian.
//
// Threads: Start and Stop on the kernel thread; the service thread answers
// requests; Synchronize runs on its caller's thread (the kernel's) and
// Interrupt may come from any thread.
class CTimeServer {
public:
    static constexpr size_t kAnswerSize = 20;
    static constexpr int64_t kSecondsFrom1900To1970 = 2208988800ll;

    CTimeServer();
    virtual ~CTimeServer();
    CTimeServer(const CTimeServer&) = delete;
    CTimeServer& operator=(const CTimeServer&) = delete;

    // Opens the service on CPackage::GetTimeServerPort; false with error set.
    bool Start(std::string& error);
    // Closes the service; waits for its thread, which any wait lets go at once.
    void Stop();
    bool IsRunning() const { return m_listener >= 0; }

    // Asks the time service at an IPv4 address (network byte order) and
    // returns the server's UTC seconds since 1970, or 0 without a full answer.
    // The shared time base follows the server's clock, half the round trip
    // added, unless a server program runs on this computer: that one is the
    // clock of this computer's programs.
    uint32_t Synchronize(uint32_t serverAddress);

    // Lets a Synchronize in progress return 0 at once, and every later one
    // until Stop; for the owner's shutdown.
    void Interrupt();

    // The answer to a client for a local clock and zone bias.
    static std::array<uint8_t, kAnswerSize> MakeAnswer(int64_t localTime, int64_t bias);
    // RFC 868 word of UTC microseconds since 1970: whole seconds, a fraction
    // above one half rounded up.
    static uint32_t TimeWord(int64_t utcMicroseconds);

private:
    void ServiceThread(platform::SocketHandle listener);
    void Answer(platform::SocketHandle connection);

    std::mutex m_control;  // Start and Stop
    std::atomic<platform::SocketHandle> m_listener{platform::kNoSocket};
    // Signalled by Interrupt and Stop: ends every wait of the service and of Synchronize.
    platform::CSocketWake m_wake;
    std::thread m_thread;
};

}  // namespace ravelo
