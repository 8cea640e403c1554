#pragma once
// DecoderClientProgram, the console side of the N6 link's server tests, on the kernel link of a
// server of the environment, with folders and named objects of its own.

#include <map>
#include <memory>
#include <string>

#include <unistd.h>

#include "framework/kernel/TTBuffer.h"
#include "framework/views/DMMessages.h"
#include "server/connectors/DecoderRecords.h"
#include "tests/support/BufferBytes.h"
#include "tests/support/ScriptPeer.h"
#include "tests/support/ServerProcess.h"

namespace ravelo::test {

// The program, started; it has printed "READY" when the result is not null.
inline std::unique_ptr<ScriptPeer> StartDecoderClient(const ServerEnvironment& environment)
{
    std::map<std::string, std::string> variables = CurrentEnvironment();
    for (const auto& [key, value] : environment.overrides)
        variables[key] = value;
    variables["RAVELO_DATA_DIR"] = environment.root + "/client-data";
    variables["RAVELO_RUNTIME_DIR"] = environment.root + "/client-run";
    variables["RAVELO_OBJECT_PREFIX"] = "cli" + std::to_string(::getpid()) + "-";
    variables["RAVELO_DEBUG_LOG"] = environment.root + "/client-debug.log";
    auto client = std::make_unique<ScriptPeer>(
        std::vector<std::string>{std::string(RAVELO_BINARY_DIR) + "/tests/connectors/DecoderClientProgram", "--type",
                                 "3", "--connect", std::to_string(environment.kernelPort)},
        variables);
    if (client->WaitLine("READY", kProgramWait).empty())
        return nullptr;
    return client;
}

// A message of the client to module 3.
inline void SendToModule3(ScriptPeer& client, uint16_t type, const CTTBuffer& payload)
{
    client.Send("56 send " + std::to_string(type) + " " + Hex(BytesOf(payload)));
}

// The client registers with module 3 and asks it to link to the N6 server at host as the master.
inline void ConnectN6Link(ScriptPeer& client, const std::string& host, const std::string& user,
                          const std::string& password)
{
    CTTBuffer registration(4);
    registration.Write(DM_CLIENT_PROTOCOL);
    SendToModule3(client, DM_REGISTER, registration);
    SConnectRequest request;
    request.hostName = host;
    request.hostAddress = "n6.example";
    request.userName = user;
    request.password = password;
    request.requestMaster = 1;
    CTTBuffer connect(64);
    request.Write(connect);
    SendToModule3(client, DM_APPLIANCE_CONNECT, connect);
}

// The client registers with module 3 and asks it to connect to the appliance on the loopback port
// as the master.
inline void ConnectAppliance(ScriptPeer& client, uint16_t port, const std::string& user, const std::string& password,
                             uint32_t allowChanges = 0)
{
    CTTBuffer registration(4);
    registration.Write(DM_CLIENT_PROTOCOL);
    SendToModule3(client, DM_REGISTER, registration);
    SConnectRequest request;
    request.hostName = "appliance";
    request.hostAddress = "127.0.0.1:" + std::to_string(port);
    request.userName = user;
    request.password = password;
    request.requestMaster = 1;
    request.allowN6ServerChanges = allowChanges;
    CTTBuffer connect(64);
    request.Write(connect);
    SendToModule3(client, DM_APPLIANCE_CONNECT, connect);
}

}  // namespace ravelo::test
