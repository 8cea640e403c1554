#pragma once
// Ports for tests that run servers side by side: free ports, ports claimed for one test process,
// ports held so that a service finds them taken, and connections to the loopback.

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ravelo::test {

// A descriptor closed with the object; -1: none.
class ScopedFd {
public:
    explicit ScopedFd(int fd = -1) : m_fd(fd) {}
    ScopedFd(ScopedFd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    ScopedFd& operator=(ScopedFd&& other) noexcept
    {
        if (this != &other) {
            Close();
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }
    ~ScopedFd() { Close(); }

    int Get() const { return m_fd; }
    bool Valid() const { return m_fd >= 0; }
    void Close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};

// A socket of the type bound to the port on all addresses, -1 when the port is taken.
inline int BindOnAllAddresses(uint16_t port, int type = SOCK_STREAM)
{
    const int s = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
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

// A TCP socket bound to the port on all addresses, -1 when the port is taken.
inline int HoldTcpPort(uint16_t port) { return BindOnAllAddresses(port, SOCK_STREAM); }

// Listens on the port on all addresses, as a service of another program would; invalid when the
// port is taken.
inline ScopedFd ListenOnPort(uint16_t port)
{
    ScopedFd s(HoldTcpPort(port));
    if (s.Valid() && ::listen(s.Get(), 1) != 0)
        s.Close();
    return s;
}

// A port of the type (SOCK_STREAM or SOCK_DGRAM) that no socket held on any address a moment ago,
// as the system gives it; 0 when none could be found.
inline uint16_t FreePort(int type = SOCK_STREAM)
{
    const int s = BindOnAllAddresses(0, type);
    sockaddr_in at{};
    socklen_t length = sizeof at;
    uint16_t port = 0;
    if (s >= 0 && ::getsockname(s, reinterpret_cast<sockaddr*>(&at), &length) == 0)
        port = ntohs(at.sin_port);
    if (s >= 0)
        ::close(s);
    return port;
}

// A TCP connection to the loopback address to (host byte order, 127.0.0.1 unless told) on port,
// from the loopback address from (host byte order; 0: the one the system chooses); -1 when none
// came about.
inline int ConnectLoopback(uint16_t port, uint32_t from = 0, uint32_t to = INADDR_LOOPBACK)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (from != 0) {
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(from);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
            ::close(fd);
            return -1;
        }
    }
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(port);
    target.sin_addr.s_addr = htonl(to);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

inline bool CanConnect(uint16_t port, uint32_t to = INADDR_LOOPBACK)
{
    return ScopedFd(ConnectLoopback(port, 0, to)).Valid();
}

// Claims a port for this process among the test processes of this machine:
// a lock on a file named by the port, held until the process ends, so that
// two tests running side by side never choose the same port. The lock file
// descriptor, or -1 when another process holds the claim. Where no claim can
// be made at all (no folder), the port counts as claimed. The folder is the
// same for every test process of the machine whatever its TMPDIR, because
// ports are the machine's.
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
    return FreePort(SOCK_STREAM);
}

// A kernel port base under which this product's server and second-server
// ports (base + 88 and base + 89) were free a moment ago, so that tests
// running side by side never meet.
inline uint32_t FreeKernelPortBase()
{
    constexpr uint32_t kServerOffset = 4 * 22;
    const uint32_t port = FreeTcpPorts(2);
    if (port > kServerOffset && port - kServerOffset + 4 * 255 + 3 <= 65535)
        return port - kServerOffset;
    return 30000 + static_cast<uint32_t>(::getpid()) % 20000;
}

// A time port base under which this product's time service port (base + 22)
// was free a moment ago.
inline uint32_t FreeTimePortBase()
{
    constexpr uint32_t kProductOffset = 22;
    const uint32_t port = FreeTcpPorts(1);
    if (port > kProductOffset && port - kProductOffset + 255 <= 65535)
        return port - kProductOffset;
    return 20000 + static_cast<uint32_t>(::getpid()) % 20000;
}

}  // namespace ravelo::test
