#pragma once
// One TCP client of a feed: a first-in first-out queue of record texts that
// the server thread sends without ever blocking, keeping the unsent rest of
// a text for the next pass. The feed's module thread queues (through
// CTCPIPServer::SendToAll, under the client-list lock) and writes the
// status; the server thread sends.

#include <atomic>
#include <cstdint>
#include <deque>
#include <string>

#include "Libraries/DistributionPage/BaseTCPIPSocket.h"
#include "server/feeds/RateSamples.h"

namespace ravelo {

class CTCPIPSocket : public CBaseTCPIPSocket {
public:
    // A client that lets more than this wait has stopped reading: it is
    // dropped rather than let grow without bound.
    static constexpr uint32_t kMaxWaitingBytes = 1u << 20;
    // At most this many bytes go to the socket in one send.
    static constexpr size_t kPieceSize = 4096;
    // A client whose peer takes nothing for this long while data waits for it is closed, as the
    // kernel port gives a silent peer up.
    static constexpr uint32_t kStallMs = 5000;

    CTCPIPSocket(SocketHandle handle, uint32_t address, std::string name, CTTLogWriter* log,
                 std::unique_ptr<WindowsSocketInterface> socket);

    // Sends waiting texts until the queue is empty (1) or the socket takes
    // no more (0). A send failure marks the client closed and logs it.
    int Write() override;
    // The base record (empty text, 0, address, handle, waiting bytes, bytes
    // sent), then the rate; each call is a rate sample.
    void Serialize(CTTBuffer& out) override;
    // No text waits.
    bool IsIdle() const override { return m_counter2.load() == 0; }
    // Its peer took nothing for the stall time while data waited (logged, marked closed).
    bool HasStalled(std::chrono::steady_clock::time_point now) override;

    // Appends a copy of the text. A client over kMaxWaitingBytes is marked
    // closed, its queue dropped, and the reason logged; so is nothing
    // queued for a closed client.
    void Enqueue(const std::string& text);

    // Between the server's BeginJoin and EndJoin; under its client lock.
    bool IsJoining() const { return m_joining; }
    void SetJoining(bool joining) { m_joining = joining; }

    uint32_t GetWaitingBytes() const { return m_counter2.load(); }
    uint32_t GetSentBytes() const { return m_counter1.load(); }

private:
    // As much of the bytes as the socket takes now, in pieces of at most
    // kPieceSize; the number sent.
    Expected<size_t> SendAll(const char* data, size_t length);
    void CountSent(size_t bytes);

    // Guarded by m_lock.
    std::deque<std::string> m_queue;
    bool m_joining = false;
    // The text being sent and how much of it went; server thread only.
    std::string m_current;
    size_t m_offset = 0;
    std::atomic<uint32_t> m_sampleBytes{0};
    // Status writer only.
    CRateSamples m_rates;
    std::chrono::milliseconds m_stallTime;
};

}  // namespace ravelo
