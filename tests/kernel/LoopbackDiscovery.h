#pragma once
// Included by every test that may run a kernel: before main, server discovery is pointed at the
// loopback broadcast and at a port of this test process's own, so that no test broadcasts to the
// network and tests running side by side do not hear each other.

#include <cstdint>
#include <cstdlib>
#include <string>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/Overrides.h"

namespace ravelo::test {

inline constexpr const char* kLoopbackBroadcast = "127.255.255.255";

// A UDP port no socket held a moment ago (0 when none could be found).
inline uint16_t UnusedUdpPort()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    socklen_t length = sizeof local;
    uint16_t port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) == 0)
        port = ntohs(local.sin_port);
    if (fd >= 0)
        ::close(fd);
    return port;
}

// The discovery port of this test process.
inline const uint16_t g_discoveryPort = [] {
    ::setenv(platform::kEnvDiscoveryBroadcast, kLoopbackBroadcast, 1);
    uint16_t port = UnusedUdpPort();
    if (port == 0)
        port = static_cast<uint16_t>(20000 + ::getpid() % 20000);
    ::setenv(platform::kEnvDiscoveryPort, std::to_string(port).c_str(), 1);
    return port;
}();

}  // namespace ravelo::test
