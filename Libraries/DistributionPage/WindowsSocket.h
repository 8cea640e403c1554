#pragma once
// The socket calls the TCP servers and their connections make, behind an
// interface so that a connection owns the calls it uses. WindowsSocket passes
// each one straight to the platform's sockets; every socket it makes is
// non-blocking, and no send raises SIGPIPE. Stateless: any thread may call.

#include <cstddef>
#include <cstdint>

#include "platform/Expected.h"
#include "platform/Socket.h"

namespace ravelo {

using platform::SocketHandle;

struct SAcceptedSocket {
    SocketHandle handle = platform::kNoSocket;
    uint32_t address = 0;  // network byte order
};

enum class ESocketOption { kKeepAlive, kLinger };

class WindowsSocketInterface {
public:
    virtual ~WindowsSocketInterface() = default;
    // One read of what has arrived: the number of bytes, 0 when the peer has
    // closed; EAGAIN when nothing is there.
    virtual Expected<size_t> Receive(SocketHandle s, void* data, size_t size) = 0;
    // Whether the socket becomes writable within timeoutMs (0: a look).
    virtual Expected<bool> SelectWritable(SocketHandle s, int timeoutMs) = 0;
    virtual Expected<SocketHandle> CreateSocket() = 0;
    virtual uint16_t HostToNetworkShort(uint16_t value) = 0;
    // address in network byte order.
    virtual Expected<void> Connect(SocketHandle s, uint32_t address, uint16_t port, int timeoutMs) = 0;
    // kLinger off lets a close return at once while the system still
    // delivers what is queued; a lingering close (on) is not offered, since it
    // would hold the closing thread.
    virtual void SetOption(SocketHandle s, ESocketOption option, bool on) = 0;
    // What the socket takes now, at most size bytes; 0 when it takes nothing.
    virtual Expected<size_t> Send(SocketHandle s, const void* data, size_t size) = 0;
    // The bytes sent that the peer has not taken in yet.
    virtual Expected<size_t> Unsent(SocketHandle s) = 0;
    // Bound to every local address on port (0: one the system picks).
    // address in network byte order, 0 for every address.
    virtual Expected<void> Listen(SocketHandle s, uint32_t address, uint16_t port, int backlog) = 0;
    virtual uint16_t LocalPort(SocketHandle s) = 0;
    // EAGAIN when no connection waits.
    virtual Expected<SAcceptedSocket> Accept(SocketHandle listener) = 0;
    // Shut down both ways, drained, closed; kNoSocket is ignored.
    virtual void Close(SocketHandle s) = 0;
};

class WindowsSocket : public WindowsSocketInterface {
public:
    Expected<size_t> Receive(SocketHandle s, void* data, size_t size) override;
    Expected<bool> SelectWritable(SocketHandle s, int timeoutMs) override;
    Expected<SocketHandle> CreateSocket() override;
    uint16_t HostToNetworkShort(uint16_t value) override;
    Expected<void> Connect(SocketHandle s, uint32_t address, uint16_t port, int timeoutMs) override;
    void SetOption(SocketHandle s, ESocketOption option, bool on) override;
    Expected<size_t> Send(SocketHandle s, const void* data, size_t size) override;
    Expected<size_t> Unsent(SocketHandle s) override;
    Expected<void> Listen(SocketHandle s, uint32_t address, uint16_t port, int backlog) override;
    uint16_t LocalPort(SocketHandle s) override;
    Expected<SAcceptedSocket> Accept(SocketHandle listener) override;
    void Close(SocketHandle s) override;
};

}  // namespace ravelo
