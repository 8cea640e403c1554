#pragma once
// What the result-screen tests against a real RaveloServer share: the server with its kernel
// connection and the module-3 stand-in beside it, and a console module of the test thread that
// plays sequences full screen on monitors of the test's making (the test finds the module through
// Current()).

#include <memory>
#include <string>
#include <vector>

#include <QWidget>

#include <gtest/gtest.h>

#include "Libraries/ResultMonitor/ResultMonitorCatalog.h"
#include "Libraries/ResultMonitor/ResultSequence.h"
#include "framework/kernel/FileHelpers.h"
#include "tests/resultmonitor/MonitorTestSupport.h"
#include "tests/server/DecoderStandIn.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPorts.h"
#include "tests/support/WaitUntil.h"
#include "tests/views/RaceSetupModule.h"

namespace ravelo::test {

class CMonitorServer {
public:
    // prepare: what the data folder needs beyond the KOR connection, before the server starts.
    explicit CMonitorServer(void (*prepare)(ServerEnvironment&) = nullptr)
    {
        EnableKorConnection(environment);
        if (prepare != nullptr)
            prepare(environment);
        server = std::make_unique<ChildProgram>(environment, ServerProgram(), "server", std::vector<std::string>{},
                                                kServerVariables);
    }
    // The server answers and the stand-in is linked to it.
    bool Start()
    {
        if (!server->Started() ||
            WaitServerListening(environment, server, "server", {}, kServerVariables) != ServerStart::kListening ||
            !WaitUntil([&] { return CanConnect(environment.kernelPort); }, kProgramWait))
            return false;
        decoder = StartDecoderStandIn(environment.kernelPort);
        return decoder != nullptr;
    }

    inline static const std::map<std::string, std::string> kServerVariables{
        {"RAVELO_COMPUTER_ID", "0x0000123456789ABC"}};
    ServerEnvironment environment;
    std::unique_ptr<ChildProgram> server;
    std::unique_ptr<PeerProcess> decoder;
};

template <typename Self>
class CBoardConsole : public RaceSetupModule {
public:
    // Cast when asked, never while the module is built or taken apart: a Self that is not yet (or no
    // longer) one is no Self to point at.
    static Self* Current() { return static_cast<Self*>(Instance()); }
    CBoardConsole() { Instance() = this; }
    ~CBoardConsole() override
    {
        parent.reset();
        Instance() = nullptr;
    }

    // The monitors the boards are shown on, in place of the application's screens.
    void SetMonitors(std::vector<SDisplayDevice> devices)
    {
        MakeCatalog([devices] { return devices; });
    }
    // The application's own screens as the monitors.
    void UseScreens() { MakeCatalog({}); }
    void MakeCatalog(CResultMonitorCatalog::DisplaySource source)
    {
        catalog = std::make_unique<CResultMonitorCatalog>(folder.Path(), folder.Path(), std::move(source));
        catalog->EnumerateMonitors();
        parent = std::make_unique<CSequenceParent>();
        parent->resize(400, 300);
    }
    // The sequence of the file full screen on the monitor, following the run when one is given;
    // the designer's comes back into the parent in design mode when it closes.
    CResultSequence* Show(const std::string& path, int32_t monitor, int32_t runId = -1, bool designer = false)
    {
        CResultSequence* sequence = CResultSequence::Create(catalog.get(), m_comm.get(), parent.get(), designer);
        EXPECT_TRUE(sequence->LoadFile(path)) << path;
        if (runId != -1)
            sequence->SetRunId(runId);
        sequence->ShowOnMonitor(monitor);
        return sequence;
    }
    // The text as a sequence file of the module's folder; its path.
    std::string Write(const std::string& name, const char* text)
    {
        const std::string path = folder.File(name);
        (void)WriteFileAtomically(path, text, 0644);
        return path;
    }

    TempFolder folder{"boards"};
    std::unique_ptr<CResultMonitorCatalog> catalog;
    std::unique_ptr<CSequenceParent> parent;  // owns the sequences

private:
    static CBoardConsole*& Instance()
    {
        static CBoardConsole* console = nullptr;
        return console;
    }
};

}  // namespace ravelo::test
