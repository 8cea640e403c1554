#pragma once
// Module 3 of a real RaveloServer played by tests/views/DMPeer in a program of its own: the
// server's data folder asks for the KOR connection, so the server registers no module 3 of its
// own (the test override) and its data and result managers bind to the stand-in. Needs LINK_PEER_PATH (through
// LinkTestSupport.h) and DM_PEER_PATH.

#include <filesystem>
#include <memory>
#include <string>

#include "framework/kernel/Package.h"
#include "framework/views/DMMessages.h"
#include "tests/support/Files.h"
#include "tests/support/LinkTestSupport.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestPorts.h"

namespace ravelo::test {

// Before the server starts on the folder; the server leaves module 3 to the stand-in.
inline void EnableKorConnection(ServerEnvironment& environment)
{
    environment.overrides["RAVELO_DECODER_STANDIN"] = "1";
    std::filesystem::create_directories(environment.DataFolder() + "Config");
    WriteWholeFile(environment.DataFolder() + "Config/Server.xml",
                   "<?xml version=\"1.0\"?>\r\n<Kernel><KORConnection>enabled</KORConnection></Kernel>\r\n");
}

// Before the server starts, for tests whose passings carry fixed times of day: the result
// manager's practice table drops rows whose last passing is more than its timeout behind the wall
// clock (checked every 24 s, which a loaded machine reaches before a test has read them); a day's
// timeout keeps them whenever the test runs.
inline void KeepPracticeRowsADay(ServerEnvironment& environment)
{
    std::filesystem::create_directories(environment.DataFolder() + "Config");
    WriteWholeFile(environment.DataFolder() + "Config/Module0005.xml",
                   "<?xml version=\"1.0\"?>\r\n<settings><practice><timeout>86400</timeout></practice></settings>\r\n");
}

// The stand-in linked to the server's kernel port, once modules 4 and 5 have registered with it
// (16 twice); null when it did not start or they did not register in time.
inline std::unique_ptr<PeerProcess> StartDecoderStandIn(uint16_t kernelPort)
{
    PeerOptions options;
    options.programType = CPackage::kProgramSecondServer;
    options.modules = "3";
    options.program = DM_PEER_PATH;
    options.connectPort = kernelPort;
    auto decoder = std::make_unique<PeerProcess>(options, FreeKernelPortBase());
    if (decoder->WaitReady() == 0)
        return nullptr;
    for (int i = 0; i < 2; ++i)
        if (decoder->TakeThrough("3 got " + std::to_string(DM_REGISTER) + " ").empty())
            return nullptr;
    return decoder;
}

}  // namespace ravelo::test
