#include "Libraries/DistributionPage/RISSocket.h"

#include <algorithm>
#include <cstring>

#include "framework/kernel/TextConversion.h"
#include "platform/Overrides.h"

namespace ravelo {

CRISSocket::CRISSocket(SocketHandle handle, uint32_t address, std::string name, CTTLogWriter* log,
                       std::unique_ptr<WindowsSocketInterface> socket)
    : CBaseTCPIPSocket(handle, address, std::move(name), log, std::move(socket)),
      m_stallTime(platform::PeriodOverride(platform::kEnvAppFeedStallMs, kStallMs, 100))
{
    SetReady(false);
}

bool CRISSocket::HasStalled(std::chrono::steady_clock::time_point now)
{
    const SPeerProgress progress = CheckPeerProgress(now, m_stallTime, m_sent.load(), !IsIdle());
    if (!progress.stalled)
        return false;
    Log(FormatText("RISSocket took nothing for %lld ms with %llu bytes waiting, closed",
                   static_cast<long long>(m_stallTime.count()),
                   static_cast<unsigned long long>(GetWaitingBytes() + progress.inSystem)));
    MarkClosed();
    return true;
}

void CRISSocket::Queue(const std::vector<uint8_t>& message)
{
    if (message.empty())
        return;
    std::lock_guard<std::mutex> lock(m_lock);
    if (!IsOpen() || !m_acceptData.load())
        return;
    // The snapshot a new client is given counts not against the bound: a reading client gets it
    // whole however long the race, and what waits beyond it stays bounded.
    const uint64_t sent = m_sent.load();
    const uint64_t snapshotLeft = m_snapshotEnd > sent ? m_snapshotEnd - sent : 0;
    const uint64_t waiting = m_pending.load() + m_unsent.load();
    if (!m_inSnapshot && waiting - std::min(waiting, snapshotLeft) + message.size() > kMaxWaitingBytes) {
        Log(FormatText("RISSocket buffer exceeds maximum limit of %llu bytes",
                       static_cast<unsigned long long>(kMaxWaitingBytes)));
        MarkClosed();
        m_blocks.clear();
        m_headOffset = 0;
        m_pending.store(0);
        return;
    }
    const size_t frame = 4 + message.size();
    if (m_blocks.empty() || m_blocks.back().capacity() - m_blocks.back().size() < frame) {
        const bool extends = !m_blocks.empty();
        m_blocks.emplace_back().reserve(std::max(kBlockSize, frame));
        if (extends)
            Log(FormatText("RISSocket buffer extended to %lu Bytes", static_cast<unsigned long>(GetCapacityLocked())));
    }
    std::vector<uint8_t>& block = m_blocks.back();
    const auto length = static_cast<uint32_t>(message.size());
    for (int shift = 0; shift < 32; shift += 8)
        block.push_back(static_cast<uint8_t>(length >> shift));
    block.insert(block.end(), message.begin(), message.end());
    m_pending.fetch_add(frame);
    m_queuedTotal += frame;
    if (m_inSnapshot)
        m_snapshotEnd = m_queuedTotal;
    m_counter2.store(static_cast<uint32_t>(GetWaitingBytes()));
}

size_t CRISSocket::GetCapacityLocked() const
{
    size_t capacity = 0;
    for (const std::vector<uint8_t>& block : m_blocks)
        capacity += block.capacity();
    return capacity;
}

size_t CRISSocket::GetCapacity()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return GetCapacityLocked();
}

size_t CRISSocket::TakeBytes(uint8_t* buffer, size_t max)
{
    std::lock_guard<std::mutex> lock(m_lock);
    size_t moved = 0;
    while (moved < max && !m_blocks.empty()) {
        const std::vector<uint8_t>& front = m_blocks.front();
        const size_t n = std::min(max - moved, front.size() - m_headOffset);
        std::memcpy(buffer + moved, front.data() + m_headOffset, n);
        moved += n;
        m_headOffset += n;
        if (m_headOffset == front.size()) {
            m_blocks.pop_front();
            m_headOffset = 0;
        }
    }
    m_pending.fetch_sub(moved);
    return moved;
}

bool CRISSocket::TakeQueued(std::vector<uint8_t>& chunk)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_blocks.empty())
        return false;
    chunk = std::move(m_blocks.front());
    m_blocks.pop_front();
    if (m_headOffset > 0) {
        chunk.erase(chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(m_headOffset));
        m_headOffset = 0;
    }
    m_unsent.store(chunk.size());
    m_pending.fetch_sub(chunk.size());
    return true;
}

int CRISSocket::Write()
{
    size_t budget = kSendPerWrite;
    while (IsOpen()) {
        if (m_chunkOffset >= m_chunk.size()) {
            m_chunk.clear();
            m_chunkOffset = 0;
            if (!TakeQueued(m_chunk))
                return 1;
        }
        if (budget == 0)
            return 0;  // the rest goes at the next pass
        const size_t piece = std::min(budget, m_chunk.size() - m_chunkOffset);
        Expected<size_t> sent = Socket().Send(GetHandle(), m_chunk.data() + m_chunkOffset, piece);
        if (!sent) {
            Log("RISSocket::Write Error on send " + std::to_string(sent.error().code));
            MarkClosed();
            return 0;
        }
        m_chunkOffset += *sent;
        budget -= *sent;
        m_unsent.fetch_sub(*sent);
        m_sent.fetch_add(*sent);
        m_counter1.store(static_cast<uint32_t>(m_sent.load()));
        m_counter2.store(static_cast<uint32_t>(GetWaitingBytes()));
        if (*sent < piece)
            return 0;  // the socket takes no more now
    }
    return 0;
}

bool CRISSocket::IsIdle() const { return m_pending.load() == 0 && m_unsent.load() == 0; }

uint64_t CRISSocket::GetWaitingBytes() const { return m_pending.load() + m_unsent.load(); }

}  // namespace ravelo
