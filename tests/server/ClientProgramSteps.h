#pragma once
// The steps of DataManagerClientProgram, the reading of its lines, and a fixture that runs it
// against a RaveloServer on a temporary data folder.

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/BufferBytes.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestPorts.h"
#include "tests/support/WaitUntil.h"

namespace ravelo::test {

// A message of the program's module to module 4, or to the module given.
inline std::string Send(const char* module, uint16_t type, const std::string& hex = {})
{
    return std::string(module) + ":send:" + std::to_string(type) + ":" + hex;
}
inline std::string SendTo(const char* module, uint16_t destination, uint16_t type, const std::string& hex = {})
{
    return std::string(module) + ":sendto:" + std::to_string(destination) + ":" + std::to_string(type) + ":" + hex;
}
inline std::string Wait(const char* module, uint16_t type)
{
    return std::string(module) + ":wait:" + std::to_string(type);
}

// The next message of the type whose payload begins with the u32 key (a view's client key).
inline std::string WaitKeyed(const char* module, uint16_t type, uint32_t key)
{
    return std::string(module) + ":waitkeyed:" + std::to_string(type) + ":" + std::to_string(key);
}

inline std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The payload of the first line "<module> got <type> from <source> <hex>".
inline std::string Payload(const std::vector<std::string>& lines, const std::string& module, int type, int source = 4)
{
    const std::string prefix = module + " got " + std::to_string(type) + " from " + std::to_string(source) + " ";
    for (const std::string& line : lines)
        if (line.rfind(prefix, 0) == 0)
            return FromHex(line.substr(prefix.size()));
    return "<none>";
}

inline std::string ClientProgram() { return std::string(RAVELO_BINARY_DIR) + "/tests/server/DataManagerClientProgram"; }

// The client's own folders and named objects: the server's may belong to another user.
inline std::map<std::string, std::string> ClientOverrides(const ServerEnvironment& environment, const std::string& name)
{
    return {{"RAVELO_DATA_DIR", environment.root + "/" + name + "-data"},
            {"RAVELO_RUNTIME_DIR", environment.root + "/" + name + "-run"},
            {"RAVELO_OBJECT_PREFIX", "cli" + std::to_string(::getpid()) + "-"},
            {"RAVELO_DEBUG_LOG", environment.root + "/" + name + "-debug.log"}};
}

// A RaveloServer on a temporary data folder and client programs linked to it; a benchmark's
// main uses it as the fixture below does.
class ClientProgramRunner {
public:
    std::unique_ptr<ChildProgram> StartServer(const std::string& name,
                                              const std::map<std::string, std::string>& extra = {})
    {
        using namespace std::chrono_literals;
        std::unique_ptr<ChildProgram> server;
        // A port taken by a program that is no test: started again on ports of another block.
        EXPECT_EQ(StartServerListening(environment, server, name, {}, extra), ServerStart::kListening)
            << server->Out() << server->Err();
        EXPECT_TRUE(WaitUntil([&] { return CanConnect(environment.kernelPort); }, kProgramWait));
        return server;
    }
    void StopServer(ChildProgram& server)
    {
        using namespace std::chrono_literals;
        ASSERT_TRUE(server.Signal(SIGTERM));
        EXPECT_EQ(server.WaitExit(kProgramWait), 0) << server.Err();
    }
    // Starts the client with its steps.
    std::unique_ptr<ChildProgram> StartClient(const std::vector<std::string>& steps, const std::string& name)
    {
        std::vector<std::string> arguments = {std::to_string(environment.kernelPort)};
        arguments.insert(arguments.end(), steps.begin(), steps.end());
        return std::make_unique<ChildProgram>(environment, ClientProgram(), name, arguments, ClientOverrides(name));
    }
    // Runs the client's steps to their end; its lines.
    std::vector<std::string> RunClient(const std::vector<std::string>& steps, const std::string& name = "client")
    {
        using namespace std::chrono_literals;
        std::unique_ptr<ChildProgram> client = StartClient(steps, name);
        // Each step may take up to 30 s; a loaded machine stretches a long script.
        EXPECT_EQ(client->WaitExit(120s), 0) << client->Out() << client->Err();
        std::vector<std::string> lines = Lines(client->Out());
        // Callers check the last line for "DONE"; a client that printed nothing must fail that, not crash it.
        if (lines.empty())
            lines.push_back("(no output)");
        return lines;
    }
    std::map<std::string, std::string> ClientOverrides(const std::string& name) const
    {
        return ravelo::test::ClientOverrides(environment, name);
    }

    ServerEnvironment environment;
};

class ClientProgramFixture : public ::testing::Test, public ClientProgramRunner {};

}  // namespace ravelo::test
