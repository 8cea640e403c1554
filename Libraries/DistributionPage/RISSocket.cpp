#include "Libraries/DistributionPage/RISSocket.h"

#include <algorithm>
#include <cstring>

#include "framework/kernel/TextConversion.h"

namespace ravelo {

CRISSocket::CRISSocket(SocketHandle handle, uint32_t address, std::string name, CTTLogWriter* log,
                       std::unique_ptr<WindowsSocketInterface> socket)
    : CBaseTCPIPSocket(handle, address, std::move(name), log, std::move(socket))
{
    SetReady(false);
    m_queue.reserve(kInitialCapacity);
}

void CRISSocket::Queue(const std::vector<uint8_t>& message)
{
    if (message.empty())
        return;
    std::lock_guard<std::mutex> lock(m_lock);
    if (!IsOpen() || !m_acceptData.load())
        return;
    if (m_pending.load() + m_unsent.load() + message.size() > kMaxWaitingBytes) {
        Log(FormatText("RISSocket buffer exceeds maximum limit of %llu bytes",
                       static_cast<unsigned long long>(kMaxWaitingBytes)));
        MarkClosed();
        m_queue.clear();
        m_pending.store(0);
        return;
    }
    const size_t capacity = m_queue.capacity();
    const auto length = static_cast<uint32_t>(message.size());
    const size_t needed = m_queue.size() + 4 + message.size();
    if (needed > capacity)
        m_queue.reserve(std::max(needed, capacity + capacity / 2));
    for (int shift = 0; shift < 32; shift += 8)
        m_queue.push_back(static_cast<uint8_t>(length >> shift));
    m_queue.insert(m_queue.end(), message.begin(), message.end());
    m_pending.fetch_add(4 + message.size());
    m_counter2.store(static_cast<uint32_t>(GetWaitingBytes()));
    if (m_queue.capacity() != capacity)
        Log(FormatText("RISSocket buffer extended to %lu Bytes", static_cast<unsigned long>(m_queue.capacity())));
}

size_t CRISSocket::TakeBytes(uint8_t* buffer, size_t max)
{
    std::lock_guard<std::mutex> lock(m_lock);
    const size_t n = std::min(m_queue.size(), max);
    if (n == 0)
        return 0;
    std::memcpy(buffer, m_queue.data(), n);
    m_queue.erase(m_queue.begin(), m_queue.begin() + static_cast<std::ptrdiff_t>(n));
    m_pending.fetch_sub(n);
    if (m_queue.size() > kShrinkAbove && m_queue.capacity() > 2 * m_queue.size()) {
        m_queue.shrink_to_fit();
        Log(FormatText("RISSocket buffer shrinked to %lu Bytes", static_cast<unsigned long>(m_queue.capacity())));
    }
    return n;
}

int CRISSocket::Write()
{
    while (IsOpen()) {
        if (m_chunkOffset >= m_chunk.size()) {
            m_chunk.resize(std::min(kChunkSize, static_cast<size_t>(m_pending.load())));
            const size_t taken = TakeBytes(m_chunk.data(), m_chunk.size());
            m_chunk.resize(taken);
            m_chunkOffset = 0;
            m_unsent.store(taken);
            if (taken == 0)
                return 1;
        }
        Expected<size_t> sent =
            Socket().Send(GetHandle(), m_chunk.data() + m_chunkOffset, m_chunk.size() - m_chunkOffset);
        if (!sent) {
            Log("RISSocket::Write Error on send " + std::to_string(sent.error().code));
            MarkClosed();
            return 0;
        }
        m_chunkOffset += *sent;
        m_unsent.fetch_sub(*sent);
        m_sent.fetch_add(*sent);
        m_counter1.store(static_cast<uint32_t>(m_sent.load()));
        m_counter2.store(static_cast<uint32_t>(GetWaitingBytes()));
        if (m_chunkOffset < m_chunk.size())
            return 0;  // the socket takes no more now; the rest goes at the next pass
    }
    return 0;
}

bool CRISSocket::IsIdle() const { return m_pending.load() == 0 && m_unsent.load() == 0; }

uint64_t CRISSocket::GetWaitingBytes() const { return m_pending.load() + m_unsent.load(); }

}  // namespace ravelo
