#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/Socket.h"

namespace ravelo::platform {

// An IPv4 UDP socket for a broadcast service; waits and wake-ups are those of the TCP sockets
// (platform/Socket.h). Addresses are in network byte order, ports in host order. One thread uses
// the socket; any other thread may only call Wake.
class CUdpSocket {
public:
    CUdpSocket();
    ~CUdpSocket();
    CUdpSocket(const CUdpSocket&) = delete;
    CUdpSocket& operator=(const CUdpSocket&) = delete;

    // Each returns 0 or the system error number.
    int Open();
    int SetBroadcast(bool on);
    // SO_REUSEADDR and, where the system has it, SO_REUSEPORT: every program of the computer that
    // binds the port this way gets its own copy of each broadcast.
    int SetReuseAddress(bool on);
    // On all local addresses (a socket bound to one address would miss the broadcasts).
    int Bind(uint16_t port);
    void Close();
    bool IsOpen() const { return m_fd != kNoSocket; }
    // The port the socket is bound to, 0 when it is not.
    uint16_t GetLocalPort() const;

    // kWoken when Wake was called since the last wait (also before this one); a wake counts once.
    // An error pending on the socket counts as ready: the following Receive reports it.
    Expected<WaitResult> WaitReadable(std::chrono::milliseconds timeout);
    // kException when the socket reports an error instead.
    Expected<WaitResult> WaitWritable(std::chrono::milliseconds timeout);
    // Takes one datagram without blocking. Returns its full size, which may be larger than capacity
    // (then only capacity bytes were stored), or -1 with the error number in error.
    long Receive(void* buffer, size_t capacity, uint32_t& senderAddress, uint16_t& senderPort, int& error);
    // 0 or the system error number.
    int SendTo(uint32_t address, uint16_t port, const void* data, size_t size);

    // Ends the running or the next wait for readability; safe from any thread while the object lives.
    void Wake();

private:
    SocketHandle m_fd = kNoSocket;
    CSocketWake m_wake;
};

// "a.b.c.d" in network byte order; nothing for any other text.
std::optional<uint32_t> ParseIpv4(const std::string& text);

}  // namespace ravelo::platform
