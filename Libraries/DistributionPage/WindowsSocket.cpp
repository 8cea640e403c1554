#include "Libraries/DistributionPage/WindowsSocket.h"

#include <cerrno>
#include <cstring>

namespace ravelo {

namespace {

Unexpected Failure(int error) { return Unexpected(error, std::strerror(error)); }

}  // namespace

// The socket layer's errors, with the system's text where it gives none.
Unexpected Failure(const SError& error) { return error.text.empty() ? Failure(error.code) : Unexpected(error); }

Expected<size_t> WindowsSocket::Receive(SocketHandle s, void* data, size_t size)
{
    Expected<size_t> got = platform::ReceiveSome(s, data, size);
    if (!got)
        return Failure(got.error());
    return got;
}

Expected<bool> WindowsSocket::SelectWritable(SocketHandle s, int timeoutMs)
{
    const Expected<platform::WaitResult> waited = platform::WaitWritable(s, timeoutMs, nullptr);
    if (!waited)
        return Failure(waited.error());
    switch (*waited) {
    case platform::WaitResult::kReady:
        return true;
    case platform::WaitResult::kException:
        return Failure(ECONNRESET);
    default:
        return false;
    }
}

Expected<SocketHandle> WindowsSocket::CreateSocket()
{
    Expected<SocketHandle> s = platform::CreateTcpSocket();
    if (!s)
        return Failure(s.error());
    return s;
}

uint16_t WindowsSocket::HostToNetworkShort(uint16_t value)
{
    const uint8_t bytes[2] = {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    uint16_t result = 0;
    std::memcpy(&result, bytes, sizeof result);
    return result;
}

Expected<void> WindowsSocket::Connect(SocketHandle s, uint32_t address, uint16_t port, int timeoutMs)
{
    const Expected<void> connected = platform::ConnectTcp(s, address, port, timeoutMs, nullptr);
    if (!connected)
        return Failure(connected.error());
    return {};
}

void WindowsSocket::SetOption(SocketHandle s, ESocketOption option, bool on)
{
    switch (option) {
    case ESocketOption::kKeepAlive:
        platform::SetKeepAlive(s, on);
        break;
    case ESocketOption::kLinger:
        if (!on)
            platform::SetLingerOff(s);
        break;
    }
}

Expected<size_t> WindowsSocket::Unsent(SocketHandle s) { return platform::UnsentBytes(s); }

Expected<size_t> WindowsSocket::Send(SocketHandle s, const void* data, size_t size)
{
    const Expected<size_t> sent = platform::SendSome(s, data, size, nullptr, 0);
    if (sent)
        return sent;
    if (sent.error().code == EAGAIN)
        return size_t{0};
    return Failure(sent.error());
}

Expected<void> WindowsSocket::Listen(SocketHandle s, uint32_t address, uint16_t port, int backlog)
{
    Expected<void> done = platform::BindTcp(s, port, address);
    if (done)
        done = platform::ListenTcp(s, backlog);
    if (!done)
        return Failure(done.error());
    return {};
}

uint16_t WindowsSocket::LocalPort(SocketHandle s) { return platform::BoundPort(s).value_or(0); }

Expected<SAcceptedSocket> WindowsSocket::Accept(SocketHandle listener)
{
    const Expected<platform::SAccepted> accepted = platform::AcceptTcp(listener);
    if (!accepted)
        return Failure(accepted.error());
    SAcceptedSocket result;
    result.handle = accepted->socket;
    result.address = accepted->peerAddress;
    return result;
}

void WindowsSocket::Close(SocketHandle s) { platform::CloseSocket(s); }

}  // namespace ravelo
