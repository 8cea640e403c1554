/*
 * Carries record texts from the module thread to one client's socket. Enqueue appends under
 * m_lock; Write, on the server thread, moves one text at a time into m_current and sends it
 * outside the lock, so a slow socket does not hold up the feed. m_counter2 holds the bytes still
 * waiting, including the unsent rest of m_current, and m_counter1 the bytes sent.
 */
#include "server/feeds/TCPIPSocket.h"

#include <algorithm>

#include "framework/kernel/Package.h"
#include "framework/kernel/TTBuffer.h"
#include "framework/kernel/TextConversion.h"
#include "platform/Overrides.h"

namespace ravelo {

CTCPIPSocket::CTCPIPSocket(SocketHandle handle, uint32_t address, std::string name, CTTLogWriter* log,
                           std::unique_ptr<WindowsSocketInterface> socket)
    : CBaseTCPIPSocket(handle, address, std::move(name), log, std::move(socket)),
      m_stallTime(platform::PeriodOverride(platform::kEnvFeedStallMs, kStallMs, 100))
{
}

bool CTCPIPSocket::HasStalled(std::chrono::steady_clock::time_point now)
{
    // The sent counter is the sign of progress, and a client with nothing waiting is not held to
    // be stalled.
    const SPeerProgress progress = CheckPeerProgress(now, m_stallTime, m_counter1.load(), !IsIdle());
    if (!progress.stalled)
        return false;
    Log(FormatText("Client took nothing for %lld ms with %llu bytes waiting, closing it (handle=0x%x)",
                   static_cast<long long>(m_stallTime.count()),
                   static_cast<unsigned long long>(m_counter2.load() + progress.inSystem),
                   static_cast<unsigned>(GetHandle())));
    MarkClosed();
    return true;
}

void CTCPIPSocket::Enqueue(const std::string& text)
{
    if (text.empty())
        return;
    std::lock_guard<std::mutex> lock(m_lock);
    if (!IsOpen())
        return;
    const uint64_t waiting = m_counter2.load();
    // The sum is 64 bits wide and cannot wrap. Exactly 1048576 bytes may wait; 1048000 waiting
    // plus a text of 600 is over and drops the client.
    if (waiting + text.size() > kMaxWaitingBytes) {
        MarkClosed();
        m_queue.clear();
        Log(FormatText("Client does not read: %u bytes waiting, dropping it (handle=0x%x)",
                       static_cast<unsigned>(waiting), static_cast<unsigned>(GetHandle())));
        return;
    }
    m_queue.push_back(text);
    // Added under the same lock as the push: Write cannot take the text and subtract its bytes
    // before they are counted.
    m_counter2.fetch_add(static_cast<uint32_t>(text.size()));
}

int CTCPIPSocket::Write()
{
    while (IsOpen()) {
        if (m_offset >= m_current.size()) {
            std::lock_guard<std::mutex> lock(m_lock);
            if (m_queue.empty())
                return 1;
            m_current = std::move(m_queue.front());
            m_queue.pop_front();
            m_offset = 0;
        }
        Expected<size_t> sent = SendAll(m_current.data() + m_offset, m_current.size() - m_offset);
        if (!sent) {
            // Pieces sent before the failure are counted but not added to m_offset; the closed
            // client is not sent to again.
            MarkClosed();
            Log("TCP/IP-server: " + sent.error().text);
            return 0;
        }
        m_offset += *sent;
        if (m_offset < m_current.size())
            return 0;
    }
    return 0;
}

Expected<size_t> CTCPIPSocket::SendAll(const char* data, size_t length)
{
    size_t done = 0;
    while (done < length) {
        const size_t piece = std::min(kPieceSize, length - done);
        Expected<size_t> sent = Socket().Send(GetHandle(), data + done, piece);
        if (!sent)
            return sent;
        CountSent(*sent);
        done += *sent;
        // A short send means the socket is full. 10000 bytes go as 4096, 4096 and 1808 when it
        // takes them all.
        if (*sent < piece)
            break;
    }
    return done;
}

void CTCPIPSocket::CountSent(size_t bytes)
{
    const auto n = static_cast<uint32_t>(bytes);
    m_counter1.fetch_add(n);
    m_sampleBytes.fetch_add(n);
    m_counter2.fetch_sub(n);
}

void CTCPIPSocket::Serialize(CTTBuffer& out)
{
    // The exchange reads and clears in one step, so bytes sent meanwhile fall into the next
    // sample.
    m_rates.Take(m_sampleBytes.exchange(0), CPackage::GetSteadyMicroseconds());
    CBaseTCPIPSocket::Serialize(out);
    out.Write(m_rates.Rate());
}

}  // namespace ravelo
