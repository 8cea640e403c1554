#pragma once
// Free TCP ports for tests that run servers side by side.

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ravelo::test {

// A TCP socket bound to the port on all addresses, -1 when the port is taken.
inline int HoldTcpPort(uint16_t port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return -1;
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(port);
    at.sin_addr.s_addr = htonl(INADDR_ANY);
    if (::bind(s, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
        ::close(s);
        return -1;
    }
    return s;
}

// Claims a port for this process among the test processes of this machine:
// a lock on a file named by the port, held until the process ends, so that
// two tests running side by side never choose the same port. The lock file
// descriptor, or -1 when another process holds the claim. Where no claim can
// be made at all (no folder), the port counts as claimed.
inline int ClaimTestPort(uint16_t port)
{
    const char* folder = "/tmp/ravelo-test-ports";
    ::mkdir(folder, 01777);
    const std::string path = std::string(folder) + "/" + std::to_string(port);
    const int fd = ::open(path.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0666);
    if (fd < 0)
        return -2;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Ports that were all free a moment ago: first + 0 ... first + count - 1,
// each bound on all addresses as the kernel's services bind them and claimed
// for this process (ClaimTestPort). Taken below the system's range of
// ephemeral ports, so that no outgoing connection of a test running beside
// this one takes a port between its choice and its use.
inline uint16_t FreeTcpPorts(uint16_t count)
{
    uint32_t ephemeralLow = 32768;
    if (FILE* range = std::fopen("/proc/sys/net/ipv4/ip_local_port_range", "r")) {
        unsigned low = 0;
        unsigned high = 0;
        if (std::fscanf(range, "%u %u", &low, &high) == 2 && low > 0)
            ephemeralLow = low;
        std::fclose(range);
    }
    constexpr uint32_t kLowest = 10000;
    if (ephemeralLow > kLowest + 1000) {
        std::mt19937 random(std::random_device{}() ^ static_cast<uint32_t>(::getpid()));
        for (int attempt = 0; attempt < 200; ++attempt) {
            const uint32_t first = kLowest + random() % (ephemeralLow - kLowest - count);
            std::vector<int> claims;
            std::vector<int> held;
            for (uint16_t i = 0; i < count; ++i) {
                const int claim = ClaimTestPort(static_cast<uint16_t>(first + i));
                if (claim == -1)
                    break;
                claims.push_back(claim);
                const int s = HoldTcpPort(static_cast<uint16_t>(first + i));
                if (s < 0)
                    break;
                held.push_back(s);
            }
            const bool all = held.size() == count;
            for (int s : held)
                ::close(s);
            // A chosen port stays claimed while this process lives; the others are let go.
            if (all)
                return static_cast<uint16_t>(first);
            for (int claim : claims)
                if (claim >= 0)
                    ::close(claim);
        }
    }
    // An ephemeral one, as the system gives it.
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_ANY);
    socklen_t length = sizeof at;
    uint16_t port = 0;
    if (s >= 0 && ::bind(s, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&at), &length) == 0)
        port = ntohs(at.sin_port);
    if (s >= 0)
        ::close(s);
    return port;
}

}  // namespace ravelo::test
