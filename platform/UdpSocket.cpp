/*
 * Wraps one non-blocking IPv4 datagram descriptor and reports failures as errno values. Open comes
 * first; the address-sharing options must be set before Bind to have effect there, and afterwards
 * WaitReadable and Receive take turns. m_fd tells open from closed for the methods, and m_wake
 * lets another thread end a wait for readability.
 */
#include "platform/UdpSocket.h"

#include <algorithm>
#include <cerrno>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ravelo::platform {

namespace {

int SetFlag(int fd, int option, bool on)
{
    const int value = on ? 1 : 0;
    return ::setsockopt(fd, SOL_SOCKET, option, &value, sizeof value) == 0 ? 0 : errno;
}

// A negative time-out becomes 0, a check without waiting, since poll-style calls take a negative
// number as no limit.
int Milliseconds(std::chrono::milliseconds timeout) { return static_cast<int>(std::max<int64_t>(0, timeout.count())); }

}  // namespace

CUdpSocket::CUdpSocket() = default;

CUdpSocket::~CUdpSocket() { Close(); }

int CUdpSocket::Open()
{
    // Reopening drops the old descriptor first, so options and the bound port start afresh.
    Close();
    m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_fd < 0) {
        m_fd = kNoSocket;
        return errno;
    }
    return 0;
}

int CUdpSocket::SetBroadcast(bool on) { return IsOpen() ? SetFlag(m_fd, SO_BROADCAST, on) : EBADF; }

int CUdpSocket::SetReuseAddress(bool on)
{
    if (!IsOpen())
        return EBADF;
    if (int error = SetFlag(m_fd, SO_REUSEADDR, on); error != 0)
        return error;
#ifdef SO_REUSEPORT
    // Not needed for broadcasts between sockets that all set SO_REUSEADDR, but lets the port be
    // shared with a socket that set only SO_REUSEPORT; a system without it still works.
    SetFlag(m_fd, SO_REUSEPORT, on);
#endif
    return 0;
}

int CUdpSocket::Bind(uint16_t port)
{
    if (!IsOpen())
        return EBADF;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = htons(port);
    return ::bind(m_fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0 ? 0 : errno;
}

void CUdpSocket::Close()
{
    if (IsOpen()) {
        ::close(m_fd);
        m_fd = kNoSocket;
    }
}

uint16_t CUdpSocket::GetLocalPort() const { return IsOpen() ? BoundPort(m_fd).value_or(0) : 0; }

Expected<WaitResult> CUdpSocket::WaitReadable(std::chrono::milliseconds timeout)
{
    if (!IsOpen())
        return Unexpected(EBADF);
    const Expected<WaitResult> result = platform::WaitReadable(m_fd, Milliseconds(timeout), &m_wake);
    // Only a wait that ended through the wake clears it; a wake that coincides with another result
    // stays set and is left for the next wait.
    if (result && *result == WaitResult::kWoken)
        m_wake.Reset();
    return result;
}

Expected<WaitResult> CUdpSocket::WaitWritable(std::chrono::milliseconds timeout)
{
    if (!IsOpen())
        return Unexpected(EBADF);
    // No wake is passed, so Wake cannot cut this wait short.
    return platform::WaitWritable(m_fd, Milliseconds(timeout), nullptr);
}

long CUdpSocket::Receive(void* buffer, size_t capacity, uint32_t& senderAddress, uint16_t& senderPort, int& error)
{
    sockaddr_in sender{};
    socklen_t length = sizeof sender;
    // MSG_TRUNC: the result is the datagram's real size, so an over-long one can be told apart.
    const ssize_t size =
        ::recvfrom(m_fd, buffer, capacity, MSG_DONTWAIT | MSG_TRUNC, reinterpret_cast<sockaddr*>(&sender), &length);
    if (size < 0) {
        // The sender outputs keep their old values on failure.
        error = errno;
        return -1;
    }
    error = 0;
    senderAddress = sender.sin_addr.s_addr;
    senderPort = ntohs(sender.sin_port);
    return static_cast<long>(size);
}

int CUdpSocket::SendTo(uint32_t address, uint16_t port, const void* data, size_t size)
{
    if (!IsOpen())
        return EBADF;
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = address;
    target.sin_port = htons(port);
    const ssize_t sent =
        ::sendto(m_fd, data, size, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&target), sizeof target);
    if (sent < 0)
        return errno;
    // A short send is reported as an error too, so 0 means the whole datagram was handed over.
    return static_cast<size_t>(sent) == size ? 0 : EMSGSIZE;
}

void CUdpSocket::Wake() { m_wake.Signal(); }

std::optional<uint32_t> ParseIpv4(const std::string& text)
{
    in_addr address{};
    if (::inet_pton(AF_INET, text.c_str(), &address) != 1)
        return std::nullopt;
    return address.s_addr;
}

}  // namespace ravelo::platform
