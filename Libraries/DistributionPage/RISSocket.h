#pragma once
// One client of the app feed's server: a queue of framed messages (u32 little-endian length,
// then the bytes) that senders append to and the server thread drains. The queue is a chain of
// blocks of kBlockSize (a frame never spans two), so appending never copies what is queued and
// the server takes a whole block without copying it. Writes never block:
// what the socket does not take stays for the next pass. A client that lets more than
// kMaxWaitingBytes wait has stopped reading and is closed; it may reconnect for a new snapshot.
// So is one that takes nothing for its stall time (as the kernel link gives a silent peer up)
// while bytes wait for it, here or in the system's send queue: a client that does not read
// keeps no slot that other apps need.
//
// Threads: Queue from any thread under the server's client-list lock; Write, TakeBytes and
// IsIdle on the server thread; the flags from the owner's thread.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "Libraries/DistributionPage/BaseTCPIPSocket.h"

namespace ravelo {

class CRISSocket : public CBaseTCPIPSocket {
public:
    static constexpr size_t kBlockSize = 1048576;
    // At most this much goes to the socket per write, so that the server thread holds the
    // client-list lock, which every sender needs, only briefly.
    static constexpr size_t kSendPerWrite = 65536;
    static constexpr uint64_t kMaxWaitingBytes = 16777216;
    static constexpr uint32_t kStallMs = 30000;

    // Not ready and taking no data until its owner says so.
    CRISSocket(SocketHandle handle, uint32_t address, std::string name, CTTLogWriter* log,
               std::unique_ptr<WindowsSocketInterface> socket);

    // Appends one frame; nothing for empty bytes, a closed client or one not taking data.
    void Queue(const std::vector<uint8_t>& message);
    // Moves up to max queued bytes into buffer; the number moved.
    size_t TakeBytes(uint8_t* buffer, size_t max);
    // The bytes the queue holds room for now.
    size_t GetCapacity();
    // Sends what the socket takes now: 1 when nothing is left, 0 otherwise or on an error
    // (logged, the client marked closed).
    int Write() override;
    bool IsIdle() const override;
    bool HasStalled(std::chrono::steady_clock::time_point now) override;

    void SetAcceptData(bool accept) { m_acceptData.store(accept); }
    // Between these the frames queued are the client's first snapshot, which the bound of
    // kMaxWaitingBytes leaves out; on the owner's thread.
    void BeginSnapshot()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_inSnapshot = true;
    }
    void EndSnapshot()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_inSnapshot = false;
    }
    bool IsAcceptingData() const { return m_acceptData.load(); }
    // Bytes queued and not yet sent.
    uint64_t GetWaitingBytes() const;
    uint64_t GetSentBytes() const { return m_sent.load(); }

private:
    // The first block into chunk (which is empty); false when nothing is queued.
    bool TakeQueued(std::vector<uint8_t>& chunk);
    size_t GetCapacityLocked() const;

    // Guarded by m_lock: the blocks, and how much of the first one was taken already.
    std::deque<std::vector<uint8_t>> m_blocks;
    size_t m_headOffset = 0;
    bool m_inSnapshot = false;
    uint64_t m_queuedTotal = 0;  // every byte ever queued, frames with their lengths
    uint64_t m_snapshotEnd = 0;  // the first snapshot ends at this byte of m_queuedTotal
    // The bytes taken for sending and how far they went; server thread only.
    std::vector<uint8_t> m_chunk;
    size_t m_chunkOffset = 0;
    std::atomic<uint64_t> m_pending{0};  // queued, not yet taken
    std::atomic<uint64_t> m_unsent{0};   // taken, not yet sent
    std::atomic<uint64_t> m_sent{0};
    std::atomic<bool> m_acceptData{false};
    std::chrono::milliseconds m_stallTime;
};

}  // namespace ravelo
