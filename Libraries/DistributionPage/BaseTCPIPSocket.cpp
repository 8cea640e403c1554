#include "Libraries/DistributionPage/BaseTCPIPSocket.h"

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

}  // namespace ravelo
