#pragma once
// A console's main module on the real RaveloServer with the two stores of the setup page and its
// decoder-manager client, module 3 a scripted one (tests/views/DMPeer) of this computer that the
// client takes over the server's: module 3's messages go to the client, module 4's to the direct
// data-manager store. The fixture serves the console's kernel on the test thread, as its window
// loop does. Needs LINK_PEER_PATH and DM_PEER_PATH.

#include <gtest/gtest.h>

#include <QTest>

#include <csignal>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Libraries/DecoderPage/diagnostics/DiagnosticsTexts.h"
#include "Libraries/DecoderPage/widgets/DecoderWidgetTexts.h"
#include "Libraries/SetupPage/SetupPageTexts.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/UITheme.h"
#include "console/shell/ConsoleLanguageTexts.h"
#include "framework/data/ClientDataComm.h"
#include "framework/kernel/Languages.h"
#include "framework/views/DMComm.h"
#include "framework/views/DMMessages.h"
#include "framework/views/FrameworkLanguageTables.h"
#include "platform/MessageBox.h"
#include "tests/support/BufferBytes.h"
#include "tests/support/GlobalGuards.h"
#include "tests/support/LinkTestSupport.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/ServerProcess.h"
#include "tests/views/RaceSetupModule.h"

namespace ravelo::test {

inline constexpr uint16_t kSetupConsoleModule = 0x38;
inline constexpr uint16_t kSetupDataManager = 4;

class SetupConsoleModule : public RaceSetupModule {
public:
    static SetupConsoleModule*& Made()
    {
        static SetupConsoleModule* made = nullptr;
        return made;
    }
    ~SetupConsoleModule() override { Made() = nullptr; }
    void OnInitialize() override
    {
        RaceSetupModule::OnInitialize();
        m_dm = std::make_unique<CDMComm>(this);
        m_direct = std::make_unique<CClientDataComm>(this, nullptr);
        m_direct->GetData()->Open(kSetupDataManager, 0x01000000, 1);
        Made() = this;
    }
    CMessage* HandleMessage(CMessage* msg) override
    {
        if (msg->GetSourceModule() == DECODER_MANAGER_MODULE)
            m_dm->OnMessage(*msg);
        else if (msg->GetSourceModule() == kSetupDataManager)
            m_direct->OnMessage(*msg);
        return RaceSetupModule::HandleMessage(msg);
    }
    void OnModuleChanged(uint16_t moduleId, uint32_t kernelId, int64_t computerId, uint32_t active) override
    {
        RaceSetupModule::OnModuleChanged(moduleId, kernelId, computerId, active);
        m_dm->OnModuleChanged(moduleId, kernelId, computerId, active);
        m_direct->GetData()->OnModuleChanged(moduleId, kernelId, computerId, static_cast<int>(active));
    }
    // The module's log lines as it hands them to its kernel.
    void WriteLog(const std::string& label, const std::string& text, uint8_t priority, uint32_t userField) override
    {
        Note("log " + label + " " + std::to_string(priority) + " " + text);
        RaceSetupModule::WriteLog(label, text, priority, userField);
    }
    CDMComm* DM() const { return m_dm.get(); }
    CData* Direct() const { return m_direct->GetData(); }
    CData* RM() { return &Data(); }
    CRMComm* RMComm() const { return m_comm.get(); }
    CClientDataComm* DirectStore() const { return m_direct.get(); }
    // The race set-up's event "Sim" on track "Sim".
    CBaseEvent* SimEvent() { return Event(); }
    uint32_t DirectLoaded() const { return m_direct->IsLoaded(); }

protected:
    void Run(const std::string& line) override
    {
        if (!RunRaceCommand(line))
            Note("done " + line);
    }
    // The commands of SetUpRace; false for any other.
    bool RunRaceCommand(const std::string& line)
    {
        return RunSetupCommand(line) || (line == "timelines" && AddSimulatorTimelines()) ||
               (line == "competitors" && AddNumberedCompetitors(3));
    }

private:
    std::unique_ptr<CDMComm> m_dm;
    std::unique_ptr<CClientDataComm> m_direct;
};

// The tables of the set-up console's pages and controls, once per process.
inline void RegisterSetupConsoleTexts()
{
    static const bool registered = [] {
        RegisterFrameworkLanguageTables();
        return RegisterLanguageTable(SetupPageLanguageTable()) && RegisterLanguageTable(ControlsLanguageTable()) &&
               RegisterLanguageTable(ConsoleLanguageTable()) && RegisterLanguageTable(DiagnosticsLanguageTable()) &&
               RegisterLanguageTable(DecoderWidgetLanguageTable());
    }();
    (void)registered;
}

class SetupConsoleServerTest : public ::testing::Test {
protected:
    // factory makes the console's module, a SetupConsoleModule; without the scripted module 3 the
    // client binds to RaveloServer's own.
    void StartConsole(CBaseModule* (*factory)(), bool scriptedDecoderManager = true)
    {
        QtTestApp();
        RegisterSetupConsoleTexts();
        m_languages.Init("/nonexistent/");
        m_theme.Build();
        platform::SetMessageBoxHandler([this](const std::string& text, const std::string& caption, uint32_t) {
            m_shown.push_back(caption + ": " + text);
            return m_answer;
        });
        m_server = std::make_unique<ChildProgram>(m_environment, ServerProgram(), "server");
        ASSERT_TRUE(m_server->Started());
        ASSERT_EQ(WaitServerListening(m_environment, m_server, "server"), ServerStart::kListening) << m_server->Err();
        ASSERT_TRUE(WaitUntil([&] { return CanConnect(m_environment.kernelPort); }, kProgramWait)) << m_server->Err();
        m_console = std::make_unique<SClientConsole>(kSetupConsoleModule, factory, 1);
        uint32_t scriptedKernel = 0;
        if (scriptedDecoderManager) {
            PeerOptions options;
            options.programType = 0;
            options.computerId = kTestComputer;
            options.modules = "3";
            options.program = DM_PEER_PATH;
            m_decoder = std::make_unique<PeerProcess>(options, FreeKernelPortBase());
            const uint32_t decoderKernel = m_decoder->WaitReady();
            ASSERT_NE(decoderKernel, 0u);
            scriptedKernel = decoderKernel;
            // Linked before RaveloServer, which so stays the console's log server (the last server
            // linked): the link is up before the server's is asked for.
            m_console->Connect(m_decoder->PortBase());
            ASSERT_TRUE(m_console->kernel.WaitFor("opened:" + std::to_string(decoderKernel))) << "module 3 not linked";
        }
        ASSERT_TRUE(SetUpRace(*m_console, m_environment.kernelPort));
        // Bound to the scripted one when there is one: the console may bind to the server's module 3
        // first and move to the one on its own computer when that shows, and what the scripted one
        // sends meanwhile reaches no client.
        ASSERT_TRUE(Pump([scriptedKernel] {
            return Module()->DM()->IsRegistered() &&
                   (scriptedKernel == 0 || Module()->DM()->GetBoundKernel() == scriptedKernel);
        })) << "module 3 not bound";
    }
    void TearDown() override
    {
        platform::SetMessageBoxHandler({});
        m_console.reset();
        StopServer();
        m_decoder.reset();
    }
    // The server ends by its own shutdown path (its files written).
    void StopServer() { EndProgram(m_server); }
    static SetupConsoleModule* Module() { return SetupConsoleModule::Made(); }
    // Serves the console's kernel on this thread until the condition holds.
    bool Pump(const std::function<bool()>& done, int timeoutMs = 20000)
    {
        return QTest::qWaitFor(
            [&] {
                m_console->kernel.Host().Drain();
                return done();
            },
            timeoutMs);
    }
    // The next message of the type module 3 got from the console, its payload in hex; empty when
    // none came in time.
    std::string Got(uint16_t type)
    {
        const std::vector<std::string> lines = m_decoder->TakeThrough("3 got " + std::to_string(type) + " ");
        return lines.empty() ? std::string() : lines.back();
    }
    // A message of module 3 to the console: its type and payload bytes.
    bool SendFromDecoderManager(uint16_t type, const std::string& payload)
    {
        return m_decoder->Send("3 send " + std::to_string(type) + " " + Hex(payload));
    }

    ServerEnvironment m_environment;
    std::unique_ptr<ChildProgram> m_server;
    std::unique_ptr<PeerProcess> m_decoder;
    std::unique_ptr<SClientConsole> m_console;
    CLanguages m_languages;
    LanguagesGuard m_guard{&m_languages};
    CUITheme m_theme;
    GlobalGuard<CUITheme, g_pUITheme> m_themeGuard{&m_theme};
    std::vector<std::string> m_shown;
    int m_answer = IDOK;
};

}  // namespace ravelo::test
