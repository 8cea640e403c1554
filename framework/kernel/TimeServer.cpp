#include "framework/kernel/TimeServer.h"

#include <cerrno>
#include <cstdio>

#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/LittleEndian.h"
#include "framework/kernel/Package.h"
#include "platform/ProgramSemaphore.h"
#include "platform/SystemClock.h"

namespace ravelo {

namespace {

using platform::SocketHandle;
using platform::WaitResult;

constexpr int64_t kSecond = 1000000;
// A time service answers at once on a working network; nothing waits longer
// than this for it, so a dead server never holds the kernel thread.
constexpr int kConnectTimeoutMs = 2000;
constexpr int64_t kAnswerTimeout = 2 * kSecond;
constexpr int kClientCloseMilliseconds = 200;
// As the kernel listener's: a burst of clients must not make a synchronisation wait.
constexpr int kBacklog = 128;
// How long the service waits for a free descriptor before it tries again.
constexpr int kDescriptorWaitMs = 50;

int64_t Now() { return CPackage::GetSteadyMicroseconds(); }

// Milliseconds left until deadline (microseconds of Now), rounded up; 0 once it has passed.
int MillisecondsUntil(int64_t deadline)
{
    const int64_t left = deadline - Now();
    return left > 0 ? static_cast<int>((left + 999) / 1000) : 0;
}

// Waits until the socket is ready for the transfer or the deadline passed; false also when the
// wake event is signalled or the wait fails.
bool WaitUntil(SocketHandle s, bool forWriting, int64_t deadline, const platform::CSocketWake& wake)
{
    const int left = MillisecondsUntil(deadline);
    if (left == 0)
        return false;
    const Expected<WaitResult> ready =
        forWriting ? platform::WaitWritable(s, left, &wake) : platform::WaitReadable(s, left, &wake);
    return ready && (*ready == WaitResult::kReady || *ready == WaitResult::kException);
}

}  // namespace

CTimeServer::CTimeServer() = default;

CTimeServer::~CTimeServer() { Stop(); }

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

void CTimeServer::Interrupt() { m_wake.Signal(); }

bool CTimeServer::Start(std::string& error)
{
    std::lock_guard<std::mutex> control(m_control);
    if (m_listener >= 0)
        return true;
    const Expected<SocketHandle> created = platform::CreateTcpSocket();
    if (!created) {
        error = "Could not start the Time Server: creating a new socket failed";
        return false;
    }
    const SocketHandle s = *created;
    const uint16_t port = g_pPackage ? g_pPackage->GetTimeServerPort() : 52650;
    // With address reuse: a restarted server must not wait for the connections it closed last.
    if (const Expected<void> bound = platform::BindTcp(s, port); !bound) {
        platform::CloseSocket(s);
        char text[128];
        std::snprintf(text, sizeof text, "Could not start the Time Server on port %d: bind failed, error %d",
                      static_cast<int>(port), bound.error().code);
        error = text;
        return false;
    }
    DebugPrint("   - Time-synchronization service started on port %d (RFC 868).\r\n", static_cast<int>(port));
    if (!platform::ListenTcp(s, kBacklog)) {
        platform::CloseSocket(s);
        error = "Could not start the Time Server: start listening on the socket failed";
        return false;
    }
    m_listener = s;
    m_thread = std::thread(&CTimeServer::ServiceThread, this, s);
    return true;
}

void CTimeServer::Stop()
{
    std::lock_guard<std::mutex> control(m_control);
    const SocketHandle s = m_listener.load();
    if (s >= 0) {
        Interrupt();
        if (m_thread.joinable())
            m_thread.join();
        platform::CloseSocket(s);
        m_listener = platform::kNoSocket;
        DebugPrint("   - Time-synchronization service stopped.\r\n");
    }
    m_wake.Reset();
}

void CTimeServer::ServiceThread(SocketHandle listener)
{
    for (;;) {
        const Expected<WaitResult> ready = platform::WaitReadable(listener, -1, &m_wake);
        if (!ready || *ready == WaitResult::kWoken)
            return;  // stopped
        const Expected<platform::SAccepted> connection = platform::AcceptTcp(listener);
        if (connection) {
            Answer(connection->socket);
            continue;
        }
        switch (connection.error().code) {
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
            if (m_wake.WaitSignalled(kDescriptorWaitMs))
                return;
            break;
        default:
            break;  // that connection failed, the next may not
        }
    }
}

void CTimeServer::Answer(SocketHandle connection)
{
    platform::SetKeepAlive(connection, false);
    platform::SetLingerOff(connection);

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
        // A client gone before its answer must not end the program: SendSome raises no SIGPIPE.
        const Expected<size_t> n =
            platform::SendSome(connection, answer.data() + sent, answer.size() - sent, nullptr, 0);
        if (n && *n > 0) {
            sent += *n;
            continue;
        }
        if (!n && n.error().code == EAGAIN && WaitUntil(connection, true, deadline, m_wake))
            continue;
        break;
    }
    // Answered and done: a client that does not close must not hold the
    // service from the next one.
    platform::CloseSocket(connection);
}

uint32_t CTimeServer::Synchronize(uint32_t serverAddress)
{
    if (g_pPackage == nullptr || m_wake.IsSignalled())
        return 0;
    const Expected<SocketHandle> created = platform::CreateTcpSocket();
    if (!created)
        return 0;
    const SocketHandle s = *created;

    const int64_t t0 = Now();
    if (!platform::ConnectTcp(s, serverAddress, g_pPackage->GetTimeServerPort(), kConnectTimeoutMs, &m_wake)) {
        platform::CloseSocket(s);
        return 0;
    }

    uint8_t answer[kAnswerSize];
    size_t got = 0;
    const int64_t deadline = Now() + kAnswerTimeout;
    while (got < kAnswerSize) {
        const Expected<size_t> n = platform::ReceiveSome(s, answer + got, kAnswerSize - got);
        if (n && *n > 0) {
            got += *n;
            continue;
        }
        if (!n && n.error().code == EAGAIN && WaitUntil(s, false, deadline, m_wake))
            continue;
        break;  // closed early, failed or timed out
    }
    const int64_t t1 = Now();
    platform::CloseSocketGracefully(s, kClientCloseMilliseconds, &m_wake);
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
