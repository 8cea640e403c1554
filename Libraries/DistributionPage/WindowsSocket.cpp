#include "Libraries/DistributionPage/WindowsSocket.h"

#include <cerrno>
#include <cstring>

namespace ravelo {

namespace {

Unexpected Failure(int error) { return Unexpected(error, std::strerror(error)); }

}  // namespace

Expected<size_t> WindowsSocket::Receive(SocketHandle s, void* data, size_t size)
{
    int error = 0;
    const ssize_t got = platform::ReceiveSome(s, data, size, error);
    if (got < 0)
        return Failure(error);
    return static_cast<size_t>(got);
}

Expected<bool> WindowsSocket::SelectWritable(SocketHandle s, int timeoutMs)
{
    int error = 0;
    bool exception = false;
    switch (platform::WaitWritable(s, timeoutMs, nullptr, exception, error)) {
    case platform::WaitResult::kReady:
        if (exception)
            return Failure(ECONNRESET);
        return true;
    case platform::WaitResult::kError:
        return Failure(error);
    default:
        return false;
    }
}

Expected<SocketHandle> WindowsSocket::CreateSocket()
{
    int error = 0;
    const SocketHandle s = platform::CreateTcpSocket(error);
    if (s == platform::kNoSocket)
        return Failure(error);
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
    int error = 0;
    if (!platform::ConnectTcp(s, address, port, timeoutMs, nullptr, error))
        return Failure(error);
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

Expected<size_t> WindowsSocket::Send(SocketHandle s, const void* data, size_t size)
{
    int error = 0;
    const ssize_t sent = platform::SendSome(s, data, size, nullptr, 0, error);
    if (sent >= 0)
        return static_cast<size_t>(sent);
    if (error == EAGAIN)
        return size_t{0};
    return Failure(error);
}

Expected<void> WindowsSocket::Listen(SocketHandle s, uint16_t port, int backlog)
{
    int error = 0;
    if (!platform::BindAndListen(s, port, backlog, error))
        return Failure(error);
    return {};
}

uint16_t WindowsSocket::LocalPort(SocketHandle s) { return platform::BoundPort(s); }

Expected<SAcceptedSocket> WindowsSocket::Accept(SocketHandle listener)
{
    int error = 0;
    SAcceptedSocket accepted;
    accepted.handle = platform::AcceptTcp(listener, accepted.address, error);
    if (accepted.handle == platform::kNoSocket)
        return Failure(error);
    return accepted;
}

void WindowsSocket::Close(SocketHandle s) { platform::CloseSocket(s); }

}  // namespace ravelo
