// CServer in this process: the modules it registers when the kernel is ready, and a main loop
// that reports a failing pass and goes on.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "framework/kernel/KernelThread.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/ModuleContainer.h"
#include "framework/kernel/ProductPackage.h"
#include "server/Server.h"
#include "tests/support/EnvironmentGuard.h"
#include "tests/support/Files.h"
#include "tests/support/GlobalGuards.h"
#include "tests/support/ServerProcess.h"

namespace ravelo::test {
namespace {

// Fails in the first link notification it handles and asks for the end in the second; meanwhile
// it notes which modules the kernel hosts.
class FaultyServer : public CServer {
public:
    FaultyServer() : CServer(nullptr) {}

    void OnKernelReady(int64_t value) override
    {
        CServer::OnKernelReady(value);
        for (int i = 0; i < 2; ++i) {
            auto* note = new CMessage(kLinkOpened, 0, 0, 0);
            note->Write(static_cast<uint8_t>(22)).Write(3u).WriteText("console").Write(int64_t{1});
            note->Write(0u).Write(static_cast<uint32_t>(100 + i));
            Post(note);
        }
    }
    void OnLinkOpened(uint8_t, uint32_t, std::string, int64_t, uint32_t, uint32_t kernelId) override
    {
        ++linkNotes;
        if (kernelId == 100)
            throw std::runtime_error("a fault while a notification is handled");
        CModuleContainer* fileServer = GetKernelThread()->FindModule(1);
        hostedFileServer = fileServer != nullptr && fileServer->GetName() == "File Server";
        RequestStop();
    }
    void OnAllModulesStopped() override
    {
        ++allStopped;
        CServer::OnAllModulesStopped();
    }

    int linkNotes = 0;
    int allStopped = 0;
    bool hostedFileServer = false;
};

class ServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const auto& [key, value] : environment.overrides)
            if (key != "RAVELO_DEBUG_LOG")
                env.Set(key, value);
        languagesSet.emplace(&languages);
        package = std::make_unique<CProductPackage>();
        packageSet.emplace(package.get());
        package->SetProgramType(CPackage::kProgramServer);
        ASSERT_TRUE(package->Init());
        ASSERT_TRUE(package->InitNetwork());
    }
    void TearDown() override
    {
        packageSet.reset();
        package.reset();
        languagesSet.reset();
        env.Restore();
    }

    ServerEnvironment environment;
    EnvironmentGuard env;
    CLanguages languages;
    std::optional<LanguagesGuard> languagesSet;
    std::unique_ptr<CProductPackage> package;
    std::optional<PackageGuard> packageSet;
};

TEST_F(ServerTest, AFailingPassIsReportedAndTheLoopGoesOn)
{
    FaultyServer server;
    server.Run();

    EXPECT_EQ(server.linkNotes, 2) << "the pass after the failure ran";
    EXPECT_TRUE(server.hostedFileServer);
    EXPECT_EQ(server.allStopped, 1);
    EXPECT_TRUE(server.IsStopRequested());
    EXPECT_EQ(server.GetKernel(), nullptr) << "Run ends with the kernel gone";

    // One report, written here and sent to the kernel, whose logging service stores it too.
    int written = 0;
    int stored = 0;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(environment.DataFolder() + "Log", ignored)) {
        const std::string name = entry.path().filename().string();
        written += name.rfind("ExtraErrorLog-", 0) == 0 ? 1 : 0;
        stored += name.rfind("error-", 0) == 0 ? 1 : 0;
        if (name.rfind("ExtraErrorLog-", 0) == 0) {
            EXPECT_NE(ReadWholeFile(entry.path().string()).find("C++ Exception"), std::string::npos);
        }
    }
    EXPECT_EQ(written, 1);
    EXPECT_EQ(stored, 1);
}

TEST_F(ServerTest, TheFileServerIsRegisteredWithOrWithoutTheKorConnection)
{
    for (const bool kor : {false, true}) {
        const std::vector<ModuleDescriptor> modules = CServer::GetServerModules(kor);
        ASSERT_FALSE(modules.empty());
        EXPECT_EQ(modules.front().moduleId, 1);
        EXPECT_STREQ(modules.front().name, "File Server");
    }
}

}  // namespace
}  // namespace ravelo::test
