/*
 * Wraps non-blocking IPv4 TCP sockets so that a thread can wait for one and still be released
 * early. SendGathered and ReceiveSome do not wait: they report EAGAIN, and the caller then uses
 * WaitWritable or WaitReadable, which both go through Poll. Poll watches an optional CSocketWake
 * beside the socket; the wake is an eventfd that stays signalled until Reset, so one Signal can
 * release several waiting threads. Addresses are passed in network byte order, ports in host
 * order.
 */
#include "platform/Socket.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

namespace ravelo::platform {

namespace {

using Clock = std::chrono::steady_clock;

// Bytes read and dropped when a socket is closed; a peer that keeps sending
// must not hold the closing thread.
constexpr size_t kDrainLimit = 1 << 16;

// Polls the socket (for events) and the wake event; kReady with the socket's returned events
// in revents.
Expected<WaitResult> Poll(SocketHandle s, short events, int timeoutMs, const CSocketWake* wake, short& revents)
{
    pollfd fds[2] = {{s, events, 0}, {wake ? wake->Handle() : -1, POLLIN, 0}};
    const nfds_t count = wake != nullptr && wake->Handle() >= 0 ? 2 : 1;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        int wait = -1;
        // Worked out anew on each pass, so an interrupted poll does not start the timeout over: of
        // 100 ms, a signal after 30 leaves about 70. A negative timeoutMs keeps wait at -1, which
        // has no limit.
        if (timeoutMs >= 0) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            wait = left > 0 ? static_cast<int>(left) : 0;
        }
        fds[0].revents = fds[1].revents = 0;
        const int ready = ::poll(fds, count, wait);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return Unexpected(errno);
        }
        // Checked first, so a wake wins over data that arrived at the same time.
        if (count == 2 && fds[1].revents != 0)
            return WaitResult::kWoken;
        if (ready == 0)
            return WaitResult::kTimeout;
        if (fds[0].revents & POLLNVAL)
            return Unexpected(EBADF);
        revents = fds[0].revents;
        return WaitResult::kReady;
    }
}

void SetNonBlocking(SocketHandle s)
{
    const int flags = ::fcntl(s, F_GETFL, 0);
    if (flags >= 0)
        ::fcntl(s, F_SETFL, flags | O_NONBLOCK);
}

}  // namespace

CSocketWake::CSocketWake() : m_fd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

CSocketWake::~CSocketWake()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// Adds 1 to the eventfd counter. Should the counter be full, the write fails with EAGAIN, but the
// event is signalled already, so the result can be ignored.
void CSocketWake::Signal()
{
    const uint64_t one = 1;
    if (m_fd >= 0) {
        [[maybe_unused]] ssize_t n = ::write(m_fd, &one, sizeof one);
    }
}

// One read sets the counter to 0 however many signals came, say three; with none pending it
// returns at once, as the eventfd is non-blocking.
void CSocketWake::Reset()
{
    uint64_t count = 0;
    if (m_fd >= 0) {
        [[maybe_unused]] ssize_t n = ::read(m_fd, &count, sizeof count);
    }
}

bool CSocketWake::IsSignalled() const
{
    pollfd p{m_fd, POLLIN, 0};
    return m_fd >= 0 && ::poll(&p, 1, 0) == 1;
}

bool CSocketWake::WaitSignalled(int timeoutMs) const
{
    pollfd p{m_fd, POLLIN, 0};
    for (;;) {
        // Without a handle, poll gets no entries and just sleeps for the timeout; the result is
        // false then.
        const int ready = ::poll(&p, m_fd >= 0 ? 1 : 0, timeoutMs);
        if (ready < 0 && errno == EINTR)
            continue;
        return ready == 1;
    }
}

Expected<SocketHandle> CreateTcpSocket()
{
    const SocketHandle s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (s < 0)
        return Unexpected(errno);
    return s;
}

Expected<void> ConnectTcp(SocketHandle s, uint32_t address, uint16_t port, int timeoutMs, const CSocketWake* wake)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = address;
    if (::connect(s, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0)
        return {};
    // An interrupted connect goes on in the background like one in progress, so EINTR is waited
    // for and connect is not called again.
    if (errno != EINPROGRESS && errno != EINTR)
        return Unexpected(errno);
    // Writable once the system has connected or given up; SO_ERROR tells which.
    const Expected<WaitResult> wait = WaitWritable(s, timeoutMs, wake);
    if (!wait)
        return Unexpected(wait.error());
    if (*wait == WaitResult::kTimeout)
        return Unexpected(ETIMEDOUT);
    if (*wait == WaitResult::kWoken)
        return Unexpected(ECANCELED);
    // kException also gets here, so a refused connection returns its own error, such as
    // ECONNREFUSED.
    int result = 0;
    socklen_t length = sizeof result;
    if (::getsockopt(s, SOL_SOCKET, SO_ERROR, &result, &length) != 0)
        return Unexpected(errno);
    if (result != 0)
        return Unexpected(result);
    return {};
}

// Accepts dotted decimal IPv4 only; a host name gives nullopt.
std::optional<uint32_t> ParseIpAddress(const std::string& text)
{
    in_addr address{};
    if (::inet_pton(AF_INET, text.c_str(), &address) != 1)
        return std::nullopt;
    return address.s_addr;
}

Expected<void> BindTcp(SocketHandle s, uint16_t port, uint32_t address)
{
    // Must be set before bind; it lets a restarted listener take its port while old connections
    // are in TIME_WAIT.
    const int on = 1;
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(port);
    at.sin_addr.s_addr = address;
    if (::bind(s, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0)
        return Unexpected(errno);
    return {};
}

Expected<void> ListenTcp(SocketHandle s, int backlog)
{
    if (::listen(s, backlog) != 0)
        return Unexpected(errno);
    return {};
}

Expected<uint16_t> BoundPort(SocketHandle s)
{
    sockaddr_in at{};
    socklen_t length = sizeof at;
    if (::getsockname(s, reinterpret_cast<sockaddr*>(&at), &length) != 0)
        return Unexpected(errno);
    return ntohs(at.sin_port);
}

Expected<uint32_t> PeerAddress(SocketHandle s)
{
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    if (::getpeername(s, reinterpret_cast<sockaddr*>(&peer), &length) != 0)
        return Unexpected(errno);
    return peer.sin_addr.s_addr;
}

// On a Linux TCP socket SIOCOUTQ also counts bytes sent but not yet acknowledged, so 0 means the
// peer's system has confirmed everything.
Expected<size_t> UnsentBytes(SocketHandle s)
{
    int queued = 0;
    if (::ioctl(s, SIOCOUTQ, &queued) != 0)
        return Unexpected(errno);
    return static_cast<size_t>(std::max(queued, 0));
}

Expected<SAccepted> AcceptTcp(SocketHandle listener)
{
    sockaddr_in from{};
    socklen_t length = sizeof from;
    // On Linux an accepted socket does not inherit the listener's non-blocking flag, so accept4
    // sets it.
    const SocketHandle s =
        ::accept4(listener, reinterpret_cast<sockaddr*>(&from), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (s < 0)
        return Unexpected(errno == EWOULDBLOCK ? EAGAIN : errno);
    return SAccepted{s, from.sin_addr.s_addr};
}

// A hang-up or socket error counts as ready too; the next ReceiveSome then reports it.
Expected<WaitResult> WaitReadable(SocketHandle s, int timeoutMs, const CSocketWake* wake)
{
    short revents = 0;
    return Poll(s, POLLIN, timeoutMs, wake, revents);
}

Expected<WaitResult> WaitWritable(SocketHandle s, int timeoutMs, const CSocketWake* wake)
{
    short revents = 0;
    const Expected<WaitResult> result = Poll(s, POLLOUT, timeoutMs, wake, revents);
    if (result && *result == WaitResult::kReady && (revents & (POLLERR | POLLHUP)) != 0)
        return WaitResult::kException;
    return result;
}

Expected<size_t> SendSome(SocketHandle s, const void* first, size_t firstSize, const void* second, size_t secondSize)
{
    const SSendPiece pieces[2] = {{first, firstSize}, {second, secondSize}};
    return SendGathered(s, pieces, secondSize > 0 ? 2 : 1);
}

static_assert(kMaxSendPieces <= IOV_MAX, "one sendmsg takes at most IOV_MAX blocks");

// May send less than the total: with pieces of 10 and 100 bytes, a result of 40 means the first
// and 30 of the second. Pieces beyond kMaxSendPieces are left out, so the caller must go by the
// byte count.
Expected<size_t> SendGathered(SocketHandle s, const SSendPiece* pieces, size_t count)
{
    iovec parts[kMaxSendPieces];
    count = std::min(count, kMaxSendPieces);
    for (size_t i = 0; i < count; ++i)
        parts[i] = {const_cast<void*>(pieces[i].data), pieces[i].size};
    msghdr message{};
    message.msg_iov = parts;
    message.msg_iovlen = count;
    for (;;) {
        const ssize_t sent = ::sendmsg(s, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent >= 0)
            return static_cast<size_t>(sent);
        if (errno == EINTR)
            continue;
        return Unexpected(errno == EWOULDBLOCK ? EAGAIN : errno);
    }
}

// 0 bytes for a nonzero size means the peer has ended its side.
Expected<size_t> ReceiveSome(SocketHandle s, void* data, size_t size)
{
    for (;;) {
        const ssize_t got = ::recv(s, data, size, MSG_DONTWAIT);
        if (got >= 0)
            return static_cast<size_t>(got);
        if (errno == EINTR)
            continue;
        return Unexpected(errno == EWOULDBLOCK ? EAGAIN : errno);
    }
}

void SetNoDelay(SocketHandle s, bool on)
{
    const int value = on ? 1 : 0;
    ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &value, sizeof value);
}

void SetKeepAlive(SocketHandle s, bool on)
{
    const int value = on ? 1 : 0;
    ::setsockopt(s, SOL_SOCKET, SO_KEEPALIVE, &value, sizeof value);
}

// A zeroed linger lets close return at once while the system goes on sending what is queued.
void SetLingerOff(SocketHandle s)
{
    linger off{};
    ::setsockopt(s, SOL_SOCKET, SO_LINGER, &off, sizeof off);
}

// Keeps the descriptor open, so threads polling it wake up and its number cannot be reused before
// it is closed.
void ShutdownSocket(SocketHandle s)
{
    if (s != kNoSocket)
        ::shutdown(s, SHUT_RDWR);
}

void CloseSocket(SocketHandle s)
{
    if (s == kNoSocket)
        return;
    SetNonBlocking(s);
    ::shutdown(s, SHUT_RDWR);
    char scrap[512];
    // Closing with unread data makes TCP send a reset, which can cost the peer data it has not
    // read yet. The limit is reached after 128 full reads of 512 bytes.
    size_t drained = 0;
    while (drained < kDrainLimit) {
        const ssize_t got = ::recv(s, scrap, sizeof scrap, MSG_DONTWAIT);
        if (got <= 0)
            break;
        drained += static_cast<size_t>(got);
    }
    ::close(s);
}

// SHUT_WR sends the end of the stream after the queued data; input is then dropped until the peer
// closes, so that close does not reset the connection.
void CloseSocketGracefully(SocketHandle s, int timeoutMs, const CSocketWake* wake)
{
    if (s == kNoSocket)
        return;
    ::shutdown(s, SHUT_WR);
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    char discard[512];
    for (;;) {
        const Expected<size_t> got = ReceiveSome(s, discard, sizeof discard);
        if (got && *got > 0)
            continue;
        if (got || got.error().code != EAGAIN)
            break;  // the peer has closed, or the socket failed
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        const Expected<WaitResult> wait =
            left > 0 ? WaitReadable(s, static_cast<int>(left), wake) : Expected<WaitResult>(WaitResult::kTimeout);
        if (!wait || *wait != WaitResult::kReady)
            break;
    }
    ::close(s);
}

// Covers the whole 127 block: after ntohl the first part of the address is the top byte.
bool IsLoopbackAddress(uint32_t address) { return (ntohl(address) >> 24) == 127; }

std::string DottedAddress(uint32_t address)
{
    char text[INET_ADDRSTRLEN] = {};
    in_addr a{};
    a.s_addr = address;
    ::inet_ntop(AF_INET, &a, text, sizeof text);
    return text;
}

}  // namespace ravelo::platform
