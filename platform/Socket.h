#pragma once
// TCP sockets for the kernel links. Every socket made here is non-blocking and
// close-on-exec; every wait polls the socket together with a wake event, so
// that a thread blocked on the network can be released at shutdown, and no
// send ever raises SIGPIPE.

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

namespace ravelo::platform {

using SocketHandle = int;
inline constexpr SocketHandle kNoSocket = -1;

// Releases every wait that was given it, now and later: once signalled it
// stays signalled until Reset.
class CSocketWake {
public:
    CSocketWake();
    ~CSocketWake();
    CSocketWake(const CSocketWake&) = delete;
    CSocketWake& operator=(const CSocketWake&) = delete;

    void Signal();
    void Reset();
    bool IsSignalled() const;
    int Handle() const { return m_fd; }

private:
    int m_fd = -1;
};

enum class WaitResult { kReady, kTimeout, kWoken, kError };

// A TCP socket for IPv4; kNoSocket with error set on failure.
SocketHandle CreateTcpSocket(int& error);

// address in network byte order. Waits at most timeoutMs (negative: no
// limit); false with error set (ETIMEDOUT on time-out, ECANCELED when woken).
bool ConnectTcp(SocketHandle s, uint32_t address, uint16_t port, int timeoutMs, const CSocketWake* wake,
                int& error);

// Address reuse, bound to every local address on port, listening.
bool BindAndListen(SocketHandle s, uint16_t port, int backlog, int& error);
// The port a bound socket has (0 on failure).
uint16_t BoundPort(SocketHandle s);

// The next connection, non-blocking; kNoSocket with error (EAGAIN when none
// waits). peerAddress in network byte order.
SocketHandle AcceptTcp(SocketHandle listener, uint32_t& peerAddress, int& error);

// timeoutMs negative waits without a limit. kError sets error; an exception
// on the socket (hang-up, error) counts as ready for reading, so that the
// following read reports it.
WaitResult WaitReadable(SocketHandle s, int timeoutMs, const CSocketWake* wake, int& error);
// exception is set when the socket reports a hang-up or an error instead.
WaitResult WaitWritable(SocketHandle s, int timeoutMs, const CSocketWake* wake, bool& exception, int& error);

// One gathering send of the two blocks (the second may be empty). The number
// of bytes sent; -1 with error set (EAGAIN when it would block).
ssize_t SendSome(SocketHandle s, const void* first, size_t firstSize, const void* second, size_t secondSize,
                 int& error);
// One read: the number of bytes, 0 when the peer has closed, -1 with error
// set (EAGAIN when nothing is there).
ssize_t ReceiveSome(SocketHandle s, void* data, size_t size, int& error);

void SetNoDelay(SocketHandle s, bool on);
void SetKeepAlive(SocketHandle s, bool on);
void SetLingerOff(SocketHandle s);

// Both directions shut down; wakes a thread that polls the socket.
void ShutdownSocket(SocketHandle s);
// Shut down, whatever the peer still sent read and discarded without
// waiting for more, then closed. kNoSocket is ignored.
void CloseSocket(SocketHandle s);

// 127.0.0.0/8; address in network byte order.
bool IsLoopbackAddress(uint32_t address);

}  // namespace ravelo::platform
