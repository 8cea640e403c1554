/*
 * Ties one accepted connection to an object that closes its handle when destroyed, writes its
 * status record and judges whether its peer still takes data.
 */
#include "Libraries/DistributionPage/BaseTCPIPSocket.h"

#include <algorithm>

#include "framework/kernel/TTBuffer.h"
#include "framework/kernel/TTLogWriter.h"
#include "framework/kernel/TextConversion.h"

namespace ravelo {

CBaseTCPIPSocket::CBaseTCPIPSocket(SocketHandle handle, uint32_t address, std::string name, CTTLogWriter* log,
                                   std::unique_ptr<WindowsSocketInterface> socket)
    : m_handle(handle), m_address(address), m_name(std::move(name)), m_log(log), m_socket(std::move(socket))
{
}

CBaseTCPIPSocket::~CBaseTCPIPSocket()
{
    Log(FormatText("Closing and removing socket (handle=0x%x)", static_cast<unsigned>(m_handle)));
    m_socket->Close(m_handle);
}

void CBaseTCPIPSocket::Serialize(CTTBuffer& out)
{
    out.WriteText(m_description);
    out.Write(m_counter3.load());
    out.Write(m_address);
    out.Write(static_cast<uint32_t>(m_handle));
    out.Write(m_counter2.load());
    out.Write(m_counter1.load());
}

void CBaseTCPIPSocket::Log(const std::string& text)
{
    if (m_log != nullptr)
        m_log->WriteLog("socket", text, 100, 0);
}

// With 5000 bytes sent and 2000 held by the system, the peer took 3000. If later 9000 are sent and
// 6000 held, it is still 3000, so m_progressAt stays and the stall time runs on.
CBaseTCPIPSocket::SPeerProgress CBaseTCPIPSocket::CheckPeerProgress(std::chrono::steady_clock::time_point now,
                                                                    std::chrono::milliseconds stallTime, uint64_t sent,
                                                                    bool waitingHere)
{
    const Expected<size_t> held = Socket().Unsent(GetHandle());
    const size_t inSystem = held ? *held : 0;
    // Avoids an unsigned wrap to a huge figure when the system holds more than sent counts.
    const uint64_t taken = sent > inSystem ? sent - inSystem : 0;
    if ((!waitingHere && inSystem == 0) || taken > m_takenAtCheck)
        m_progressAt = now;
    // The mark never falls, so regaining an earlier figure does not pass for progress.
    m_takenAtCheck = std::max(taken, m_takenAtCheck);
    return {now - m_progressAt >= stallTime, inSystem};
}

}  // namespace ravelo
