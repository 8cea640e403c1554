#pragma once
// What the data link tests share: a server program with the scripted data
// modules (DataPeer) reading the golden full data set, a console program with
// a data store, and readers of their lines. DATA_PEER_PATH names DataPeer.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "StoreTestObjects.h"
#include "tests/support/LinkTestSupport.h"

namespace ravelo::test {

using Lines = std::vector<std::string>;

// The console's computer; a server given this id runs "on the same PC".
constexpr int64_t kThisComputer = 0x0000123456789ABCll;
constexpr const char* kMain = "56 ";  // the console's main module, 0x38

inline PeerOptions Server(const std::string& modules, int64_t computerId)
{
    PeerOptions o;
    o.programType = 0;
    o.computerId = computerId;
    o.modules = modules;
    o.program = DATA_PEER_PATH;
    o.arguments = {"--dataset", std::string(RAVELO_SOURCE_DIR) + "/tests/data/golden/dataset.bin"};
    return o;
}

inline PeerOptions Console(const char* program, uint16_t follow, uint32_t valueA, uint32_t valueB, uint16_t connectPort)
{
    PeerOptions o;
    o.programType = 3;
    o.computerId = kThisComputer;
    o.program = program;
    o.connectPort = connectPort;
    o.arguments = {"--follow",  std::to_string(follow), "--value-a", std::to_string(valueA),
                   "--value-b", std::to_string(valueB)};
    return o;
}

// The store's log lines among the program's lines.
inline Lines Logs(const Lines& lines)
{
    Lines logs;
    for (const std::string& line : lines)
        if (line.rfind("log ", 0) == 0)
            logs.push_back(line.substr(4));
    return logs;
}

inline bool Has(const Lines& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The next line with the prefix, the lines before it passed over; empty when
// none comes.
inline std::string Next(PeerProcess& program, const std::string& prefix)
{
    const Lines taken = program.TakeThrough(prefix);
    return taken.empty() ? std::string() : taken.back();
}

inline std::string HexOf(const std::vector<uint8_t>& bytes)
{
    return HexBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// A server with the scripted modules and a console program (client) that
// follows one of them.
struct SLinked {
    SLinked(const char* client, const std::string& modules, uint16_t follow, uint32_t valueA, uint32_t valueB = 1,
            bool connect = true)
        : server(Server(modules, kOtherComputer), FreeKernelPortBase()),
          serverPid(server.WaitReady()),
          console(Console(client, follow, valueA, valueB, connect ? KernelPort(server.PortBase(), 0) : 0),
                  FreeKernelPortBase()),
          consolePid(console.WaitReady())
    {
    }
    std::string From() const { return " from " + std::to_string(consolePid); }

    PeerProcess server;
    uint32_t serverPid;
    PeerProcess console;
    uint32_t consolePid;
};

}  // namespace ravelo::test
