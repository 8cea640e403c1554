/*
 * Makes one blocking resolve-and-connect and, around it, a detached thread that leaves its answer
 * in shared state for the owner to poll.
 */
#include "Libraries/SetupPage/TcpConnectionTest.h"

#include <atomic>
#include <thread>

#include "platform/HostLookup.h"
#include "platform/Socket.h"
#include "platform/ThreadName.h"

namespace ravelo {

bool TestTcpConnection(const std::string& host, uint16_t port, int timeoutMs)
{
    std::optional<uint32_t> address = platform::ResolveIPv4(host);
    if (!address)
        return false;
    auto socket = platform::CreateTcpSocket();
    if (!socket)
        return false;
    bool connected = static_cast<bool>(platform::ConnectTcp(*socket, *address, port, timeoutMs, nullptr));
    platform::CloseSocket(*socket);
    return connected;
}

struct CTcpConnectionTest::SState {
    std::atomic<bool> done{false};
    std::atomic<bool> succeeded{false};
};

CTcpConnectionTest::CTcpConnectionTest(const std::string& host, uint16_t port) : m_state(std::make_shared<SState>())
{
    // The lambda holds its own reference to the state and copies of host and port, so nothing it
    // uses dies with the owner.
    std::thread([state = m_state, host, port] {
        platform::SetCurrentThreadName("connection test");
        // The answer is stored before done, so a reader that sees done true reads the final
        // result.
        state->succeeded = TestTcpConnection(host, port, kLimitMs);
        state->done = true;
    }).detach();
}

bool CTcpConnectionTest::IsDone() const { return m_state->done.load(); }

bool CTcpConnectionTest::Succeeded() const { return m_state->done.load() && m_state->succeeded.load(); }

}  // namespace ravelo
