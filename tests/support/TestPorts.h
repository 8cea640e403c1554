#pragma once
// Ports for tests that run servers side by side: test ports in blocks claimed for one test process,
// ports held so that a service finds them taken, and connections to the loopback.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <mutex>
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

// Where test ports come from. The system gives every outgoing connection of every program a local
// port of its ephemeral range (/proc/sys/net/ipv4/ip_local_port_range), so a port picked inside it
// may be taken by any connection between the pick and the program's bind; test ports lie below
// that range, from kLowestTestPort up. They are handed out in blocks of kTestPortBlock ports: a
// process claims a block by a lock on the block's file, held until the process ends, in a folder
// that every test process of the machine shares whatever its TMPDIR (ports are the machine's), so
// that two tests running at once never get the same block. tests/support/xvfb_programs.py claims
// the same blocks for the whole-program runs.
inline constexpr uint32_t kLowestTestPort = 10000;
inline constexpr uint32_t kTestPortBlock = 64;
inline constexpr const char* kTestPortFolder = "/tmp/ravelo-test-ports";

// The first port of the system's ephemeral range.
inline uint32_t EphemeralPortLow()
{
    uint32_t low = 32768;
    if (FILE* range = std::fopen("/proc/sys/net/ipv4/ip_local_port_range", "r")) {
        unsigned first = 0;
        unsigned last = 0;
        if (std::fscanf(range, "%u %u", &first, &last) == 2 && first > 0)
            low = first;
        std::fclose(range);
    }
    return low;
}

// This process's blocks of test ports. A forked child claims blocks of its own: it shares the
// parent's locks, not the ports the parent hands out next.
class TestPortBlocks {
public:
    static TestPortBlocks& OfProcess()
    {
        static TestPortBlocks blocks;
        return blocks;
    }

    // The first of count ports in a row of the type (SOCK_STREAM or SOCK_DGRAM), each free on all
    // addresses a moment ago and handed out to no one else; 0 when no block could be claimed.
    uint16_t Take(uint32_t count, int type)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_pid != ::getpid())
            Forget();
        if (count == 0 || count > kTestPortBlock)
            return 0;
        for (int blocks = 0; blocks < 4; ++blocks) {
            while (m_next + count <= m_end) {
                const uint32_t first = m_next;
                uint32_t held = 0;
                while (held < count && ScopedFd(BindOnAllAddresses(static_cast<uint16_t>(first + held), type)).Valid())
                    ++held;
                m_next = first + held + (held < count ? 1 : 0);
                if (held == count)
                    return static_cast<uint16_t>(first);
            }
            if (!ClaimNextBlock())
                return 0;
        }
        return 0;
    }

    // A first port such that first + each of the offsets (ascending, the first 0) is free and handed
    // out to no one else, all in one block; the ports between them stay unused. 0 when none could
    // be had.
    uint16_t TakeSpread(const std::vector<uint32_t>& offsets, int type)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_pid != ::getpid())
            Forget();
        if (offsets.empty() || offsets.back() >= kTestPortBlock)
            return 0;
        const uint32_t span = offsets.back() + 1;
        for (int blocks = 0; blocks < 4; ++blocks) {
            while (m_next + span <= m_end) {
                const uint32_t first = m_next;
                const bool free = std::all_of(offsets.begin(), offsets.end(), [&](uint32_t offset) {
                    return ScopedFd(BindOnAllAddresses(static_cast<uint16_t>(first + offset), type)).Valid();
                });
                ++m_next;
                if (free) {
                    m_next = first + span;
                    return static_cast<uint16_t>(first);
                }
            }
            if (!ClaimNextBlock())
                return 0;
        }
        return 0;
    }

    // Leaves the rest of the current block: one of its ports was taken by a program that is no test
    // (a bind failed), so the ports beside it may be too.
    void Skip()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_next = m_end;
    }

private:
    TestPortBlocks() = default;

    void Forget()
    {
        for (int fd : m_claims)
            ::close(fd);
        m_claims.clear();
        m_pid = ::getpid();
        m_next = m_end = 0;
        m_block = static_cast<uint32_t>(std::random_device{}() ^ static_cast<uint32_t>(m_pid));
    }

    // Claims the next free block after the last one, round the range; false when none is free.
    bool ClaimNextBlock()
    {
        const uint32_t high = EphemeralPortLow();
        if (high < kLowestTestPort + kTestPortBlock)
            return false;
        const uint32_t count = (high - kLowestTestPort) / kTestPortBlock;
        ::mkdir(kTestPortFolder, 01777);
        for (uint32_t tried = 0; tried < count; ++tried) {
            const uint32_t first = kLowestTestPort + (++m_block % count) * kTestPortBlock;
            const std::string path = std::string(kTestPortFolder) + "/block-" + std::to_string(first);
            const int fd = ::open(path.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0666);
            if (fd < 0)
                continue;
            ::fchmod(fd, 0666);  // another account's tests claim it too
            if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
                ::close(fd);
                continue;
            }
            m_claims.push_back(fd);
            m_next = first;
            m_end = first + kTestPortBlock;
            return true;
        }
        return false;
    }

    std::mutex m_mutex;
    pid_t m_pid = 0;
    uint32_t m_block = 0;
    uint32_t m_next = 0;
    uint32_t m_end = 0;
    std::vector<int> m_claims;
};

// count TCP ports in a row that were free a moment ago, first + 0 ... first + count - 1, below
// the ephemeral range and handed out to no other test (TestPortBlocks).
inline uint16_t FreeTcpPorts(uint16_t count) { return TestPortBlocks::OfProcess().Take(count, SOCK_STREAM); }

// A test port of the type (SOCK_STREAM or SOCK_DGRAM) that no socket held on any address a moment
// ago.
inline uint16_t FreePort(int type = SOCK_STREAM) { return TestPortBlocks::OfProcess().Take(1, type); }

// A program that could not bind a port handed out here: the next ports come from another block.
inline void SkipTestPortBlock() { TestPortBlocks::OfProcess().Skip(); }

// A kernel port base under which this product's ports of every program type (base + 88 to
// base + 91) are test ports; 0 (the default base) when none could be had. With lowestProduct below
// 22 the ports of that product and of every one up to this (base + 4 x lowestProduct on) are test
// ports of this process too: a test that plays another product's program listens there.
inline uint32_t FreeKernelPortBase(uint32_t lowestProduct = 22)
{
    constexpr uint32_t kProduct = 22;
    const uint32_t below = 4 * (kProduct - (lowestProduct < kProduct ? lowestProduct : kProduct));
    // Only the other product's server port and this product's four are checked: a port of a block
    // used a moment ago may still be held by a closed connection's wait.
    std::vector<uint32_t> offsets;
    if (below > 0)
        offsets.push_back(0);
    for (uint32_t k = 0; k < 4; ++k)
        offsets.push_back(below + k);
    const uint32_t port = TestPortBlocks::OfProcess().TakeSpread(offsets, SOCK_STREAM);
    return port > 4 * kProduct - below ? port - (4 * kProduct - below) : 0;
}

// A time port base under which this product's time service port (base + 22) is a test port; 0
// (the default base) when none could be had.
inline uint32_t FreeTimePortBase()
{
    constexpr uint32_t kProductOffset = 22;
    const uint32_t port = FreeTcpPorts(1);
    return port > kProductOffset ? port - kProductOffset : 0;
}

}  // namespace ravelo::test
