#include "framework/kernel/TimeServer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/LittleEndian.h"
#include "framework/kernel/Package.h"
#include "platform/ProgramSemaphore.h"
#include "platform/SystemClock.h"

namespace ravelo {

namespace {

constexpr int64_t kSecond = 1000000;
constexpr int64_t kForever = INT64_MAX;
// A time service answers at once on a working network; nothing waits longer
// than this for it, so a dead server never holds the kernel thread.
constexpr int64_t kConnectTimeout = 2 * kSecond;
constexpr int64_t kAnswerTimeout = 2 * kSecond;
constexpr int kServerCloseMilliseconds = 500;
constexpr int kClientCloseMilliseconds = 200;
constexpr int kBacklog = 10;

int64_t Now() { return CPackage::GetSteadyMicroseconds(); }

void SetOption(int fd, int level, int name, const void* value, socklen_t size)
{
    // Only tuning: the answer goes out the same without it.
    (void)::setsockopt(fd, level, name, value, size);
}

}  // namespace

CTimeServer::CTimeServer() { m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK); }

CTimeServer::~CTimeServer()
{
    Stop();
    if (m_wake >= 0)
        ::close(m_wake);
}

uint32_t CTimeServer::TimeWord(int64_t utcMicroseconds)
{
    int64_t seconds = utcMicroseconds / kSecond;
    if (utcMicroseconds - seconds * kSecond > kSecond / 2)
        ++seconds;
    return static_cast<uint32_t>(static_cast<uint64_t>(seconds + kSecondsFrom1900To1970));
}

std::array<uint8_t, CTimeServer::kAnswerSize> CTimeServer::MakeAnswer(int64_t localTime, int64_t bias)
{
    std::array<uint8_t, kAnswerSize> answer{};
    // The word is UTC, as RFC 868 clients expect; the two fields carry the
    // local clock and the bias that lead back to it.
    const uint32_t word = TimeWord(localTime + bias);
    answer[0] = static_cast<uint8_t>(word >> 24);
    answer[1] = static_cast<uint8_t>(word >> 16);
    answer[2] = static_cast<uint8_t>(word >> 8);
    answer[3] = static_cast<uint8_t>(word);
    PutLittleEndian<int64_t>(answer.data() + 4, localTime);
    PutLittleEndian<int64_t>(answer.data() + 12, bias);
    return answer;
}

bool CTimeServer::Interrupted() const
{
    if (m_wake < 0)
        return false;
    pollfd p{m_wake, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1;
}

void CTimeServer::Interrupt()
{
    if (m_wake < 0)
        return;
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t written = ::write(m_wake, &one, sizeof one);
}

bool CTimeServer::WaitFor(int fd, short events, int64_t deadline) const
{
    for (;;) {
        int timeout = -1;
        if (deadline != kForever) {
            const int64_t left = deadline - Now();
            if (left <= 0)
                return false;
            timeout = static_cast<int>((left + 999) / 1000);
        }
        pollfd p[2] = {{fd, events, 0}, {m_wake, POLLIN, 0}};
        const int count = ::poll(p, m_wake >= 0 ? 2 : 1, timeout);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (m_wake >= 0 && (p[1].revents & POLLIN) != 0)
            return false;
        if (p[0].revents != 0)
            return true;
    }
}

void CTimeServer::CloseConnection(int fd, int milliseconds) const
{
    ::shutdown(fd, SHUT_WR);
    const int64_t deadline = Now() + static_cast<int64_t>(milliseconds) * 1000;
    char discard[64];
    for (;;) {
        const ssize_t got = ::recv(fd, discard, sizeof discard, 0);
        if (got > 0)
            continue;
        if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) &&
            WaitFor(fd, POLLIN, deadline))
            continue;
        break;  // the peer has closed, failed, or took too long
    }
    ::close(fd);
}

bool CTimeServer::Start(std::string& error)
{
    std::lock_guard<std::mutex> control(m_control);
    if (m_listener >= 0)
        return true;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        error = "Could not start the Time Server: creating a new socket failed";
        return false;
    }
    // A restarted server must not wait for the connections it closed last.
    const int on = 1;
    SetOption(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    const uint16_t port = g_pPackage ? g_pPackage->GetTimeServerPort() : 52650;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const int code = errno;
        ::close(fd);
        char text[128];
        std::snprintf(text, sizeof text, "Could not start the Time Server on port %d: bind failed, error %d",
                      static_cast<int>(port), code);
        error = text;
        return false;
    }
    DebugPrint("   - Time-synchronization service started on port %d (RFC 868).\r\n", static_cast<int>(port));
    if (::listen(fd, kBacklog) != 0) {
        ::close(fd);
        error = "Could not start the Time Server: start listening on the socket failed";
        return false;
    }
    m_listener = fd;
    m_thread = std::thread(&CTimeServer::ServiceThread, this, fd);
    return true;
}

void CTimeServer::Stop()
{
    std::lock_guard<std::mutex> control(m_control);
    const int fd = m_listener.load();
    if (fd >= 0) {
        Interrupt();
        if (m_thread.joinable())
            m_thread.join();
        ::close(fd);
        m_listener = -1;
        DebugPrint("   - Time-synchronization service stopped.\r\n");
    }
    if (m_wake >= 0) {
        uint64_t count = 0;
        [[maybe_unused]] ssize_t got = ::read(m_wake, &count, sizeof count);
    }
}

void CTimeServer::ServiceThread(int listener)
{
    for (;;) {
        if (!WaitFor(listener, POLLIN, kForever))
            return;  // stopped
        const int connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (connection >= 0) {
            Answer(connection);
            continue;
        }
        switch (errno) {
        case EBADF:
        case EINVAL:
        case ENOTSOCK:
        case EOPNOTSUPP:
            return;  // the listener itself is gone
        case EMFILE:
        case ENFILE:
        case ENOBUFS:
        case ENOMEM:
            // Waiting for a descriptor; the pending connection stays queued.
            if (Interrupted())
                return;
            ::usleep(50000);
            break;
        default:
            break;  // that connection failed, the next may not
        }
    }
}

void CTimeServer::Answer(int connection)
{
    const int off = 0;
    SetOption(connection, SOL_SOCKET, SO_KEEPALIVE, &off, sizeof off);
    const linger noLinger{0, 0};
    SetOption(connection, SOL_SOCKET, SO_LINGER, &noLinger, sizeof noLinger);

    int64_t time = 0;
    int64_t bias = 0;
    if (g_pPackage != nullptr) {
        time = g_pPackage->GetCurrentTime();
        bias = g_pPackage->GetTimeZoneBias();
    } else {
        time = platform::UtcMicroseconds();
    }
    const auto answer = MakeAnswer(time, bias);

    const int64_t deadline = Now() + kAnswerTimeout;
    size_t sent = 0;
    while (sent < answer.size()) {
        // MSG_NOSIGNAL: a client gone before its answer must not end the program.
        const ssize_t n = ::send(connection, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && (errno == EINTR || ((errno == EAGAIN || errno == EWOULDBLOCK) &&
                                         WaitFor(connection, POLLOUT, deadline))))
            continue;
        break;
    }
    CloseConnection(connection, kServerCloseMilliseconds);
}

uint32_t CTimeServer::Synchronize(uint32_t serverAddress)
{
    if (g_pPackage == nullptr || Interrupted())
        return 0;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return 0;

    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(g_pPackage->GetTimeServerPort());
    address.sin_addr.s_addr = serverAddress;
    const int64_t t0 = Now();
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        int code = errno;
        if (code == EINPROGRESS || code == EINTR) {
            code = WaitFor(fd, POLLOUT, t0 + kConnectTimeout) ? 0 : ETIMEDOUT;
            socklen_t size = sizeof code;
            if (code == 0 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &code, &size) != 0)
                code = errno;
        }
        if (code != 0) {
            ::close(fd);
            return 0;
        }
    }

    uint8_t answer[kAnswerSize];
    size_t got = 0;
    const int64_t deadline = Now() + kAnswerTimeout;
    while (got < kAnswerSize) {
        const ssize_t n = ::recv(fd, answer + got, kAnswerSize - got, 0);
        if (n > 0) {
            got += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && (errno == EINTR || ((errno == EAGAIN || errno == EWOULDBLOCK) && WaitFor(fd, POLLIN, deadline))))
            continue;
        break;  // closed early, failed or timed out
    }
    const int64_t t1 = Now();
    CloseConnection(fd, kClientCloseMilliseconds);
    if (got < kAnswerSize)
        return 0;

    // The server read its clock somewhere in the round trip: taken as the
    // middle, it is the server's time at t1 once half the trip is added.
    const int64_t serverTime = GetLittleEndian<int64_t>(answer + 4) + (t1 - t0) / 2;
    const int64_t serverBias = GetLittleEndian<int64_t>(answer + 12);
    const int64_t utc = serverTime + serverBias;
    // A server on this computer keeps the time base of its own programs; a
    // console here that follows a server elsewhere must not move it.
    if (!platform::CProgramSemaphore::Exists(g_pPackage->GetProgramSemaphoreName(CPackage::kProgramServer)))
        g_pPackage->SetTimeBase(utc - t1, serverBias);
    return static_cast<uint32_t>(static_cast<uint64_t>(utc / kSecond));
}

}  // namespace ravelo
