#pragma once
// Support for the discovery tests: a package and a plain socket that plays a peer on the
// loopback broadcast (tests/support/LoopbackDiscovery.h), and helpers to write and read discovery
// records.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "framework/kernel/KernelInfo.h"
#include "framework/kernel/KernelMessages.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/ProductPackage.h"
#include "framework/kernel/R5Parser.h"
#include "framework/kernel/R5Record.h"
#include "framework/kernel/ZTLMessageQueue.h"
#include "platform/Overrides.h"
#include "tests/support/EnvironmentGuard.h"
#include "tests/support/GlobalGuards.h"
#include "tests/support/LoopbackDiscovery.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitUntil.h"

namespace ravelo::test {

using namespace std::chrono_literals;

// A package with the values a discovery answer carries, without the shared time base.
class DiscoveryPackage : public CProductPackage {
public:
    DiscoveryPackage(uint64_t computerId, uint32_t programType, const std::string& hostName)
    {
        m_computerId = computerId;
        m_programType = programType;
        m_hostName = hostName;
        m_ipAddress = htonl(0x7F000001u);
        m_netmask = htonl(0xFF000000u);
    }
};

// A temporary data folder and a DiscoveryPackage as the process's g_pPackage while it lives.
class DiscoveryEnvironment {
public:
    static constexpr uint64_t kOwnComputer = 0x0000C0FFEE000001ull;

    explicit DiscoveryEnvironment(uint64_t computerId = kOwnComputer, uint32_t programType = CPackage::kProgramConsole,
                                  const std::string& hostName = "discovery-host")
        : m_env(platform::kEnvDataDir, m_folder.Path()),
          m_package(std::make_unique<DiscoveryPackage>(computerId, programType, hostName)),
          m_current(m_package.get())
    {
    }
    DiscoveryEnvironment(const DiscoveryEnvironment&) = delete;
    DiscoveryEnvironment& operator=(const DiscoveryEnvironment&) = delete;

    CPackage& Package() { return *m_package; }

private:
    TempFolder m_folder{"discovery"};
    EnvironmentGuard m_env;
    std::unique_ptr<DiscoveryPackage> m_package;
    PackageGuard m_current;
};

// A plain UDP socket on the discovery port: hears every broadcast there and sends its own.
class RawPeer {
public:
    explicit RawPeer(uint16_t port = g_discoveryPort, bool shared = true) : m_port(port)
    {
        m_fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        const int one = 1;
        ::setsockopt(m_fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
        if (shared) {
            ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
            ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one);
        }
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_port = htons(port);
        m_bound = ::bind(m_fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0;
    }
    ~RawPeer() { ::close(m_fd); }
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;

    bool Bound() const { return m_bound; }

    void Send(const std::vector<uint8_t>& bytes)
    {
        sockaddr_in target{};
        target.sin_family = AF_INET;
        target.sin_port = htons(m_port);
        ::inet_pton(AF_INET, kLoopbackBroadcast, &target.sin_addr);
        ::sendto(m_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&target), sizeof target);
    }

    // The next datagram, or false when none came in time.
    bool Receive(std::vector<uint8_t>& bytes, std::chrono::milliseconds timeout)
    {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(timeout.count())) != 1)
            return false;
        bytes.resize(65536);
        const ssize_t size = ::recv(m_fd, bytes.data(), bytes.size(), 0);
        if (size < 0)
            return false;
        bytes.resize(static_cast<size_t>(size));
        return true;
    }

private:
    int m_fd = -1;
    uint16_t m_port;
    bool m_bound = false;
};

// Writes and reads R5 records for the tests.
class RecordCodec : public CR5Parser {
public:
    // The records of one datagram.
    std::vector<std::unique_ptr<CR5Record>> Decode(const std::vector<uint8_t>& bytes)
    {
        Feed(bytes.data(), bytes.size(), 0);
        std::vector<std::unique_ptr<CR5Record>> records;
        records.swap(m_decoded);
        return records;
    }

protected:
    void OnRecord(uint32_t) override
    {
        while (CR5Record* record = PopRecord())
            m_decoded.emplace_back(record);
    }

private:
    std::vector<std::unique_ptr<CR5Record>> m_decoded;
};

// One record of type 1: fields written by fill, or nothing from an empty fill.
inline std::vector<uint8_t> MakeRecord(const std::function<void(CR5Record&)>& fill, uint16_t type = 1)
{
    RecordCodec codec;
    CR5Record* record = codec.BeginRecord(type, 0);
    fill(*record);
    return codec.FinishRecord();
}

inline std::vector<uint8_t> MakeSearch(uint64_t searchId)
{
    return MakeRecord([&](CR5Record& r) {
        for (uint8_t tag = 1; tag <= 14; ++tag)
            r.AddField(tag);
        r.AddField(15)->Write(searchId);
    });
}

// What a peer announces about itself.
struct PeerAnswer {
    std::string name = "peer-host";
    uint32_t address = htonl(0x0A010203u);  // 10.1.2.3, replaced by the sender's address
    uint32_t netmask = htonl(0xFFFFFF00u);
    uint32_t port = 51738;
    uint64_t computerId = 0x0000A1A2A3A4A5A6ull;
    uint8_t productId = 22;
    uint32_t languageId = 7;
    uint32_t protocol = 0x04010000;
    uint32_t version = 0x050F0001;
    uint32_t programType = 0;
    std::string application = "Ravelo";
    std::string versionText = "5.15.1";
    uint64_t searchId = 0;
};

// The fields of an answer; a field named in replace holds those bytes instead.
inline std::vector<uint8_t> MakeAnswer(const PeerAnswer& a, const std::map<uint8_t, std::vector<uint8_t>>& replace = {})
{
    return MakeRecord([&](CR5Record& r) {
        auto put = [&](uint8_t tag, const std::function<void(CR5Field&)>& write) {
            CR5Field* field = r.AddField(tag);
            auto it = replace.find(tag);
            if (it == replace.end())
                write(*field);
            else if (!it->second.empty())
                field->WriteRaw(it->second.data(), static_cast<uint32_t>(it->second.size()));
        };
        put(1, [&](CR5Field& f) { f.WriteText(a.name); });
        put(2, [&](CR5Field& f) { f.WriteRaw(&a.address, 4); });
        put(3, [&](CR5Field& f) { f.WriteRaw(&a.netmask, 4); });
        put(4, [&](CR5Field& f) { f.Write(a.port); });
        put(5, [&](CR5Field& f) { f.Write(a.computerId); });
        put(6, [&](CR5Field& f) { f.Write(a.productId); });
        put(7, [&](CR5Field& f) { f.Write(a.languageId); });
        put(8, [&](CR5Field& f) { f.Write(a.protocol); });
        put(9, [&](CR5Field& f) { f.Write(a.version); });
        put(10, [&](CR5Field& f) { f.Write(a.programType); });
        put(11, [&](CR5Field& f) { f.WriteText(a.application); });
        put(12, [&](CR5Field& f) { f.WriteText(a.versionText); });
        put(13, [&](CR5Field& f) { f.WriteText(""); });
        put(14, [&](CR5Field& f) { f.WriteText(""); });
        put(15, [&](CR5Field& f) { f.Write(a.searchId); });
    });
}

inline bool IsSearch(CR5Record& record)
{
    return record.GetRecordType() == 1 && record.GetFieldCount() > 0 && record.FirstField()->GetLength() == 0;
}

inline uint64_t SearchIdOf(CR5Record& record)
{
    uint64_t id = 0;
    if (CR5Field* field = record.GetField(15))
        field->Read(id);
    return id;
}

// Collects the kernel descriptions that discovery posts to a queue.
class FoundKernels {
public:
    explicit FoundKernels(CZTLMessageQueue& queue) : m_queue(queue) {}

    // Takes what arrived until one description satisfies done (true) or the time is up.
    bool WaitFor(const std::function<bool(const CKernelInfo&)>& done, std::chrono::milliseconds timeout = 5s)
    {
        return WaitUntil(
            [&] {
                while (CMessage* msg = m_queue.Pop(false)) {
                    std::unique_ptr<CMessage> owned(msg);
                    if (msg->GetType() != AVAILABLE_KERNEL)
                        continue;
                    auto info = std::make_unique<CKernelInfo>(0);
                    *msg >> *info;
                    EXPECT_FALSE(msg->IsReadFailed());
                    const bool hit = done(*info);
                    m_all.push_back(std::move(info));
                    if (hit)
                        return true;
                }
                return false;
            },
            timeout);
    }
    bool WaitForKey(int64_t key, std::chrono::milliseconds timeout = 5s)
    {
        return WaitFor([key](const CKernelInfo& info) { return info.GetKey() == key; }, timeout);
    }
    void Clear() { m_all.clear(); }
    // The keys of every description taken so far, oldest first.
    std::vector<int64_t> Keys() const
    {
        std::vector<int64_t> keys;
        for (const auto& info : m_all)
            keys.push_back(info->GetKey());
        return keys;
    }
    // Every description taken so far with that key, oldest first.
    std::vector<const CKernelInfo*> WithKey(int64_t key) const
    {
        std::vector<const CKernelInfo*> found;
        for (const auto& info : m_all)
            if (info->GetKey() == key)
                found.push_back(info.get());
        return found;
    }

private:
    CZTLMessageQueue& m_queue;
    std::vector<std::unique_ptr<CKernelInfo>> m_all;
};

}  // namespace ravelo::test
