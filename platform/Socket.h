#pragma once
// TCP sockets for the kernel links and the time service, and the wake event of the
// project. Every socket made here is non-blocking and close-on-exec; every wait polls the
// socket together with a wake event, so that a thread blocked on the network can be released
// at shutdown, and no send ever raises SIGPIPE. Failures carry the system's error number.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/Expected.h"

namespace ravelo::platform {

using SocketHandle = int;
inline constexpr SocketHandle kNoSocket = -1;

// Releases every wait that was given it, now and later: once signalled it stays signalled
// until Reset. Signal, Reset and the waits are safe from any thread.
class CSocketWake {
public:
    CSocketWake();
    ~CSocketWake();
    CSocketWake(const CSocketWake&) = delete;
    CSocketWake& operator=(const CSocketWake&) = delete;

    void Signal();
    void Reset();
    bool IsSignalled() const;
    // True when signalled within timeoutMs (negative: no limit).
    bool WaitSignalled(int timeoutMs) const;
    int Handle() const { return m_fd; }

private:
    int m_fd = -1;
};

enum class WaitResult {
    kReady,
    kTimeout,
    kWoken,      // the wake event was signalled
    kException,  // WaitWritable only: the socket reports a hang-up or an error instead
};

// A TCP socket for IPv4.
Expected<SocketHandle> CreateTcpSocket();

// address in network byte order. Waits at most timeoutMs (negative: as long as the system
// tries); ETIMEDOUT on time-out, ECANCELED when woken.
Expected<void> ConnectTcp(SocketHandle s, uint32_t address, uint16_t port, int timeoutMs, const CSocketWake* wake);

// Address reuse allowed, bound to every local address on port.
// A dotted IPv4 address (four decimal numbers) in network byte order; empty for any other text.
std::optional<uint32_t> ParseIpAddress(const std::string& text);

// address in network byte order; 0 (the default) is every address of this computer.
Expected<void> BindTcp(SocketHandle s, uint16_t port, uint32_t address = 0);
Expected<void> ListenTcp(SocketHandle s, int backlog);
// The port a bound socket has.
Expected<uint16_t> BoundPort(SocketHandle s);
// The IPv4 address (network byte order) a connected socket is connected to.
Expected<uint32_t> PeerAddress(SocketHandle s);

struct SAccepted {
    SocketHandle socket = kNoSocket;
    uint32_t peerAddress = 0;  // network byte order
};
// The next connection, non-blocking; EAGAIN when none waits.
Expected<SAccepted> AcceptTcp(SocketHandle listener);

// s may be any descriptor that can be polled. timeoutMs negative waits without a limit. An
// exception on the socket (hang-up, error) counts as ready, so that the following read reports
// it.
Expected<WaitResult> WaitReadable(SocketHandle s, int timeoutMs, const CSocketWake* wake);
// kException when the socket reports a hang-up or an error instead.
Expected<WaitResult> WaitWritable(SocketHandle s, int timeoutMs, const CSocketWake* wake);

// One gathering send of the two blocks (the second may be empty): the number of bytes sent;
// EAGAIN when it would block.
Expected<size_t> SendSome(SocketHandle s, const void* first, size_t firstSize, const void* second, size_t secondSize);

// A block of bytes for SendGathered.
struct SSendPiece {
    const void* data = nullptr;
    size_t size = 0;
};
// At most this many pieces go into one gathered send.
inline constexpr size_t kMaxSendPieces = 1024;
// One send of the pieces in order (the first kMaxSendPieces of them): the number of bytes
// sent; EAGAIN when it would block.
Expected<size_t> SendGathered(SocketHandle s, const SSendPiece* pieces, size_t count);
// One read: the number of bytes, 0 when the peer has closed; EAGAIN when nothing is there.
Expected<size_t> ReceiveSome(SocketHandle s, void* data, size_t size);
// The bytes a connected socket has sent that its peer has not yet taken in (the system's send
// queue); they stay while the peer's receive window is closed.
Expected<size_t> UnsentBytes(SocketHandle s);

// Tuning only: a socket works the same when the system refuses them.
void SetNoDelay(SocketHandle s, bool on);
void SetKeepAlive(SocketHandle s, bool on);
void SetLingerOff(SocketHandle s);

// Both directions shut down; wakes a thread that polls the socket.
void ShutdownSocket(SocketHandle s);
// Shut down, whatever the peer still sent read and discarded without waiting for more, then
// closed. kNoSocket is ignored.
void CloseSocket(SocketHandle s);
// Sending shut down, then what the peer still sends read and dropped until it closes, timeoutMs
// pass or wake is signalled, then closed: a peer that sent more than was read still receives
// everything sent to it. kNoSocket is ignored.
void CloseSocketGracefully(SocketHandle s, int timeoutMs, const CSocketWake* wake);

// 127.0.0.0/8; address in network byte order.
bool IsLoopbackAddress(uint32_t address);
// "a.b.c.d" of an address in network byte order.
std::string DottedAddress(uint32_t address);

}  // namespace ravelo::platform
