#pragma once
// The fixture of the print tests against a real RaveloServer that take their crossings from a
// stand-in of module 3: the server starts on the data folder as the test prepared it, then the
// stand-in and the console, set up for the race.

#include <csignal>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Libraries/Printing/PrintingLanguageTexts.h"
#include "framework/kernel/Languages.h"
#include "tests/printing/PrintServerSupport.h"
#include "tests/server/DecoderStandIn.h"
#include "tests/support/GlobalGuards.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestPorts.h"
#include "tests/support/WaitUntil.h"
#include "tests/views/ClientConsole.h"
#include "tests/views/RaceSetupModule.h"

namespace ravelo::test {

class PrintServerFixture : public ::testing::Test {
protected:
    static constexpr uint16_t kConsoleModule = 0x38;

    PrintServerFixture()
    {
        QtTestApp();
        RegisterLanguageTable(PrintingLanguageTable());
        m_languages.Init("/nonexistent/");
    }
    // The server on the data folder as it is now, module 3's stand-in and the console of the
    // module that make gives, linked and set up for the race; fails the test when one does not come.
    void Start(CBaseModule* (*make)())
    {
        EnableKorConnection(environment);
        const std::map<std::string, std::string> extra{{"RAVELO_DEBUG_LOG", ""}};
        server =
            std::make_unique<ChildProgram>(environment, ServerProgram(), "server", std::vector<std::string>{}, extra);
        ASSERT_TRUE(server->Started());
        ASSERT_EQ(WaitServerListening(environment, server, "server", {}, extra), ServerStart::kListening)
            << server->Err();
        ASSERT_TRUE(WaitUntil([&] { return CanConnect(environment.kernelPort); }, kProgramWait)) << server->Err();
        decoder = StartDecoderStandIn(environment.kernelPort);
        ASSERT_NE(decoder, nullptr);
        console = std::make_unique<SClientConsole>(kConsoleModule, make, 1);
        ASSERT_TRUE(SetUpRace(*console, environment.kernelPort)) << JournalText();
        ASSERT_TRUE(console->kernel.WaitFor("files ready")) << JournalText();
    }
    void TearDown() override
    {
        console.reset();
        decoder.reset();
        if (server) {
            EXPECT_TRUE(server->Signal(SIGTERM));
            EXPECT_EQ(server->WaitExit(kProgramWait), 0) << server->Err();
        }
    }
    bool Step(const std::string& command, const std::string& note) { return console->Step(command, note); }

    CLanguages m_languages;
    LanguagesGuard m_guard{&m_languages};
    ServerEnvironment environment;
    std::unique_ptr<ChildProgram> server;
    std::unique_ptr<PeerProcess> decoder;
    std::unique_ptr<SClientConsole> console;
};

}  // namespace ravelo::test
