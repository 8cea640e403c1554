#pragma once
// Included by every test that may run a kernel: before main, server discovery is pointed at the
// loopback broadcast and at a port of this test process's own, so that no test broadcasts to the
// network and tests running side by side do not hear each other.

#include <cstdint>
#include <cstdlib>
#include <string>

#include <sys/socket.h>
#include <unistd.h>

#include "platform/Overrides.h"
#include "tests/support/TestPorts.h"

namespace ravelo::test {

inline constexpr const char* kLoopbackBroadcast = "127.255.255.255";

// The discovery port of this test process.
// clang-format off
inline const uint16_t g_discoveryPort = [] {
    ::setenv(platform::kEnvDiscoveryBroadcast, kLoopbackBroadcast, 1);
    uint16_t port = FreePort(SOCK_DGRAM);
    if (port == 0)
        port = static_cast<uint16_t>(20000 + ::getpid() % 20000);
    ::setenv(platform::kEnvDiscoveryPort, std::to_string(port).c_str(), 1);
    return port;
}();
// clang-format on

}  // namespace ravelo::test
