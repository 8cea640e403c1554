#pragma once
// Raw kernel-link peers for the tests: the hello and frames written and read
// byte by byte, as a program on the wire sends them, with no kernel behind
// them. A client may connect from another loopback address (127.0.0.2), which
// a program whose RAVELO_IPV4 is 127.0.0.1 takes for another computer.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "framework/kernel/KernelMessages.h"
#include "framework/kernel/LinkProof.h"
#include "framework/kernel/TTBuffer.h"
#include "tests/support/BufferBytes.h"
#include "tests/support/TestPorts.h"

namespace ravelo::test {

using namespace std::chrono_literals;

constexpr uint32_t kProtocol = 0x04010000;
constexpr uint8_t kProduct = 22;
constexpr int64_t kRawComputer = 0x0000DD0000DD00DDll;  // the PC of a raw peer

inline uint32_t Loopback() { return htonl(0x7F000001u); }

inline std::string Hex(uint64_t value)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

// A socket listening on 127.0.0.1 on a port the system chooses; port is set to it.
inline int ListenOnLoopback(uint16_t& port, int backlog)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = Loopback();
    socklen_t length = sizeof at;
    port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 && ::listen(fd, backlog) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &length) == 0)
        port = ntohs(at.sin_port);
    return fd;
}

// --- Raw peers --------------------------------------------------------------------

inline void PutLe(std::vector<uint8_t>& out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

inline uint64_t GetLe(const uint8_t* p, int bytes)
{
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

struct RawHello {
    uint32_t protocol = kProtocol;
    uint8_t product = kProduct;
    uint32_t programType = 3;
    int64_t computerId = kRawComputer;
    uint32_t kernelId = 4242;
    std::string name = "rawpeer";

    std::vector<uint8_t> Bytes() const
    {
        std::vector<uint8_t> out;
        PutLe(out, protocol, 4);
        out.push_back(product);
        PutLe(out, programType, 4);
        PutLe(out, static_cast<uint64_t>(computerId), 8);
        PutLe(out, kernelId, 4);
        std::string padded = name;
        padded.resize(64, '\0');
        out.insert(out.end(), padded.begin(), padded.end());
        return out;
    }
    // Reads the 85 bytes of a hello.
    static RawHello Parse(const uint8_t* h)
    {
        RawHello hello;
        hello.protocol = static_cast<uint32_t>(GetLe(h, 4));
        hello.product = h[4];
        hello.programType = static_cast<uint32_t>(GetLe(h + 5, 4));
        hello.computerId = static_cast<int64_t>(GetLe(h + 9, 8));
        hello.kernelId = static_cast<uint32_t>(GetLe(h + 17, 4));
        const char* name = reinterpret_cast<const char*>(h + 21);
        hello.name.assign(name, strnlen(name, 64));
        return hello;
    }
};

// A frame header written field by field, as a peer on the wire does.
struct RawFrame {
    uint16_t type = 0;
    uint16_t destModule = 0;
    uint32_t destKernel = 0;
    int64_t destComputer = 0;
    uint16_t sourceModule = 0;
    uint32_t sourceKernel = 0;
    int64_t sourceComputer = 0;
    uint32_t version = 0x050F0001;
    int64_t context = 0;
    uint16_t originModule = 0;
    uint32_t originKernel = 0;
    int64_t originComputer = 0;
    uint8_t request = 0;
    uint8_t noAnswer = 0;
    uint8_t reserved = 0;
    int32_t length = 0;  // as written; the payload below is sent as it is
    std::vector<uint8_t> payload;

    std::vector<uint8_t> Bytes() const
    {
        std::vector<uint8_t> out;
        PutLe(out, type, 2);
        PutLe(out, destModule, 2);
        PutLe(out, destKernel, 4);
        PutLe(out, static_cast<uint64_t>(destComputer), 8);
        PutLe(out, sourceModule, 2);
        PutLe(out, sourceKernel, 4);
        PutLe(out, static_cast<uint64_t>(sourceComputer), 8);
        PutLe(out, version, 4);
        PutLe(out, static_cast<uint64_t>(context), 8);
        PutLe(out, originModule, 2);
        PutLe(out, originKernel, 4);
        PutLe(out, static_cast<uint64_t>(originComputer), 8);
        out.push_back(request);
        out.push_back(noAnswer);
        out.push_back(reserved);
        PutLe(out, static_cast<uint32_t>(length), 4);
        out.insert(out.end(), payload.begin(), payload.end());
        return out;
    }
    // Reads a header (63 bytes) and its payload.
    static RawFrame Parse(const uint8_t* h)
    {
        RawFrame f;
        f.type = static_cast<uint16_t>(GetLe(h, 2));
        f.destModule = static_cast<uint16_t>(GetLe(h + 2, 2));
        f.destKernel = static_cast<uint32_t>(GetLe(h + 4, 4));
        f.destComputer = static_cast<int64_t>(GetLe(h + 8, 8));
        f.sourceModule = static_cast<uint16_t>(GetLe(h + 16, 2));
        f.sourceKernel = static_cast<uint32_t>(GetLe(h + 18, 4));
        f.sourceComputer = static_cast<int64_t>(GetLe(h + 22, 8));
        f.version = static_cast<uint32_t>(GetLe(h + 30, 4));
        f.context = static_cast<int64_t>(GetLe(h + 34, 8));
        f.originModule = static_cast<uint16_t>(GetLe(h + 42, 2));
        f.originKernel = static_cast<uint32_t>(GetLe(h + 44, 4));
        f.originComputer = static_cast<int64_t>(GetLe(h + 48, 8));
        f.request = h[56];
        f.noAnswer = h[57];
        f.reserved = h[58];
        f.length = static_cast<int32_t>(GetLe(h + 59, 4));
        return f;
    }
};

// A blocking TCP client on 127.0.0.1.
class RawClient {
public:
    // from: the loopback address to connect from (host byte order), 0 for 127.0.0.1.
    explicit RawClient(uint16_t port, uint32_t from = 0) : m_fd(ConnectLoopback(port, from)) {}
    explicit RawClient(int fd, bool) : m_fd(fd) {}
    ~RawClient() { Close(); }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool Connected() const { return m_fd >= 0; }
    int Fd() const { return m_fd; }
    void Close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    bool Send(const std::vector<uint8_t>& bytes)
    {
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::send(m_fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }
    // Exactly n bytes within the time; false on time-out or end.
    bool Read(uint8_t* data, size_t n, std::chrono::milliseconds timeout = 5s)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        size_t done = 0;
        while (done < n) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd p{m_fd, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) != 1)
                return false;
            const ssize_t got = ::recv(m_fd, data + done, n - done, 0);
            if (got <= 0)
                return false;
            done += static_cast<size_t>(got);
        }
        return true;
    }
    // True when the peer closed (or reset) within the time; bytes before
    // that are dropped.
    bool WaitClosed(std::chrono::milliseconds timeout)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd p{m_fd, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) != 1)
                return false;
            uint8_t scrap[4096];
            if (::recv(m_fd, scrap, sizeof scrap, 0) <= 0)
                return true;
        }
    }
    // The next frame within the time.
    bool ReadFrame(RawFrame& frame, std::chrono::milliseconds timeout = 5s)
    {
        uint8_t header[63];
        if (!Read(header, sizeof header, timeout))
            return false;
        frame = RawFrame::Parse(header);
        // A stream out of step (a peer that died within a frame) reads a length from the middle
        // of something: nothing the programs send is this large.
        if (frame.length > (64 << 20))
            return false;
        frame.payload.assign(frame.length > 0 ? static_cast<size_t>(frame.length) : 0, 0);
        return frame.payload.empty() || Read(frame.payload.data(), frame.payload.size(), timeout);
    }
    // Sends the hello and reads the peer's; false when none came.
    bool Handshake(const RawHello& hello, std::vector<uint8_t>* peer = nullptr)
    {
        std::vector<uint8_t> answer(85);
        if (!Send(hello.Bytes()) || !Read(answer.data(), answer.size()))
            return false;
        if (peer != nullptr)
            *peer = answer;
        return true;
    }

private:
    int m_fd = -1;
};

// A listening socket on a port of its own.
class RawServer {
public:
    explicit RawServer(int backlog = 8) { m_fd = ListenOnLoopback(m_port, backlog); }
    ~RawServer() { ::close(m_fd); }
    uint16_t Port() const { return m_port; }
    // The next connection within the time (-1 if none).
    int Accept(std::chrono::milliseconds timeout = 5s)
    {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(timeout.count())) != 1)
            return -1;
        return ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
    }

private:
    int m_fd = -1;
    uint16_t m_port = 0;
};

// --- A program on the wire -----------------------------------------------------------

// The payload of a frame, to read with the buffer's readers.
class RawPayload : public CTTBuffer {
public:
    explicit RawPayload(const RawFrame& f) : CTTBuffer(static_cast<uint32_t>(f.payload.size()) + 1)
    {
        if (!f.payload.empty())
            WriteRaw(f.payload.data(), static_cast<uint32_t>(f.payload.size()));
        Rewind();
    }
};

// Module ids by (computer, kernel) in a list of process descriptions.
using ModuleMap = std::map<std::pair<int64_t, uint32_t>, std::set<uint16_t>>;

inline void ReadProcesses(CTTBuffer& m, int64_t computerId, ModuleMap& modules)
{
    uint32_t processes = 0;
    m.Read(processes);
    for (uint32_t p = 0; p < processes && !m.IsReadFailed(); ++p) {
        uint32_t kernelId = 0;
        uint8_t product = 0;
        uint32_t count = 0;
        m.Read(kernelId).Read(product).Read(count);
        std::set<uint16_t>& ids = modules[{computerId, kernelId}];
        for (uint32_t i = 0; i < count && !m.IsReadFailed(); ++i) {
            uint16_t id = 0;
            std::string name;
            uint32_t threadFlag = 0;
            uint32_t active = 0;
            m.Read(id).ReadText(name).Read(threadFlag).Read(active);
            ids.insert(id);
        }
    }
}

// An ALL_MODULES answer: the processes of every computer in it. False when it reads short.
inline bool ReadAllModules(CTTBuffer& m, ModuleMap& modules)
{
    uint32_t computers = 0;
    m.Read(computers);
    for (uint32_t i = 0; i < computers && !m.IsReadFailed(); ++i) {
        int64_t computerId = 0;
        uint32_t ip = 0;
        m.Read(computerId).Read(ip);
        ReadProcesses(m, computerId, modules);
    }
    return !m.IsReadFailed();
}

// A program that speaks the link without a kernel behind it: the hellos are exchanged when it is
// made, it keeps the other side's, and it answers the remote password challenge when asked to.
class RawPeer {
public:
    // from: the loopback address it connects from (host byte order), 0 for 127.0.0.1.
    RawPeer(uint16_t port, const RawHello& hello, uint32_t from = 0) : m_client(port, from), m_own(hello)
    {
        std::vector<uint8_t> answer;
        m_linked = m_client.Connected() && m_client.Handshake(hello, &answer);
        if (m_linked)
            m_other = RawHello::Parse(answer.data());
    }

    bool Linked() const { return m_linked; }
    const RawHello& Own() const { return m_own; }
    const RawHello& Other() const { return m_other; }
    RawClient& Client() { return m_client; }

    // A frame from module of this program to module of the other, with payload.
    RawFrame To(uint16_t type, uint16_t toModule, const CTTBuffer* payload = nullptr, uint16_t fromModule = 0x38) const
    {
        RawFrame f;
        f.type = type;
        f.destModule = toModule;
        f.destKernel = m_other.kernelId;
        f.destComputer = m_other.computerId;
        f.sourceModule = fromModule;
        f.sourceKernel = m_own.kernelId;
        f.sourceComputer = m_own.computerId;
        if (payload != nullptr) {
            const std::string bytes = BytesOf(*payload);
            f.payload.assign(bytes.begin(), bytes.end());
        }
        f.length = static_cast<int32_t>(f.payload.size());
        return f;
    }
    bool Send(const RawFrame& f) { return m_client.Send(f.Bytes()); }

    // The next frame of that type within the time; the frames of other types read meanwhile are
    // kept for ReadFor.
    bool WaitFor(uint16_t type, RawFrame& frame, std::chrono::milliseconds timeout = 5s)
    {
        for (auto it = m_kept.begin(); it != m_kept.end(); ++it) {
            if (it->type == type) {
                frame = *it;
                m_kept.erase(it);
                return true;
            }
        }
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            RawFrame f;
            if (left.count() <= 0 || !m_client.ReadFrame(f, left))
                return false;
            if (f.type == type) {
                frame = f;
                return true;
            }
            m_kept.push_back(f);
        }
    }
    // The frames kept so far and those that come within the time.
    std::vector<RawFrame> ReadFor(std::chrono::milliseconds duration)
    {
        std::vector<RawFrame> frames(m_kept.begin(), m_kept.end());
        m_kept.clear();
        const auto deadline = std::chrono::steady_clock::now() + duration;
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            RawFrame f;
            if (left.count() <= 0 || !m_client.ReadFrame(f, left))
                return frames;
            frames.push_back(f);
        }
    }
    // Answers the challenge with a proof from password; true when the verdict accepts it.
    bool Prove(const std::string& password, std::chrono::milliseconds timeout = 5s)
    {
        RawFrame challenge;
        if (!WaitFor(LINK_CHALLENGE, challenge, timeout))
            return false;
        RawPayload in(challenge);
        uint32_t method = 0;
        std::vector<char> nonce;
        std::vector<char> salt;
        uint32_t iterations = 0;
        in.Read(method).ReadBlock(nonce).ReadBlock(salt).Read(iterations);
        const Expected<std::vector<char>> key = LinkProofKey(password, salt, iterations);
        std::vector<char> proof(kLinkProofSize, 0);
        if (key)
            proof = MakeLinkProof(*key, nonce, m_own.computerId, m_own.kernelId, m_other.computerId, m_other.kernelId);
        CTTBuffer answer(64);
        answer.Write(method).WriteBlock(proof);
        RawFrame verdict;
        if (!Send(To(LINK_PROOF, 0, &answer, 0)) || !WaitFor(LINK_VERDICT, verdict, timeout))
            return false;
        RawPayload result(verdict);
        uint32_t accepted = 0;
        result.Read(accepted);
        return accepted == 1;
    }

private:
    RawClient m_client;
    RawHello m_own;
    RawHello m_other;
    bool m_linked = false;
    std::deque<RawFrame> m_kept;
};

}  // namespace ravelo::test
