// CServer in this process: the modules it registers when the kernel is ready, and a main loop
// that reports a failing pass and goes on.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "framework/data/DataLanguageTexts.h"
#include "framework/kernel/KernelThread.h"
#include "framework/kernel/LanguageTable.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/ModuleContainer.h"
#include "framework/kernel/ProductPackage.h"
#include "platform/MessageBox.h"
#include "server/DataManagerTexts.h"
#include "server/Server.h"
#include "server/TrayIcon.h"
#include "tests/support/EnvironmentGuard.h"
#include "tests/support/Files.h"
#include "tests/support/GlobalGuards.h"
#include "tests/support/LinkTestSupport.h"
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

// The notices of a server in another thread: the close question is answered No the first time
// and Yes after that.
class RecordingNotices : public INoticeSink {
public:
    void ShowBalloon(const std::string&, const std::string& text) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_balloons.push_back(text);
    }
    int ShowBox(const std::string& text, const std::string&, uint32_t) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_boxes.push_back(text);
        m_boxTimes.push_back(std::chrono::steady_clock::now());
        return m_boxes.size() == 1 ? IDNO : IDYES;
    }
    size_t Count(bool boxes, const std::string& part) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        size_t n = 0;
        for (const std::string& text : boxes ? m_boxes : m_balloons)
            n += text.find(part) != std::string::npos ? 1 : 0;
        return n;
    }
    std::string All() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::string all;
        for (const std::string& text : m_balloons)
            all += "balloon: " + text + "\n";
        for (const std::string& text : m_boxes)
            all += "box: " + text + "\n";
        return all;
    }
    std::chrono::steady_clock::time_point FirstBoxTime() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_boxTimes.empty() ? std::chrono::steady_clock::time_point{} : m_boxTimes.front();
    }

private:
    mutable std::mutex m_mutex;  // guards everything below
    std::vector<std::string> m_balloons;
    std::vector<std::string> m_boxes;
    std::vector<std::chrono::steady_clock::time_point> m_boxTimes;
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
        languages.Init(package->GetFolder(CPackage::kFolderProgram));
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
    // As the program does, before its languages are made.
    struct SServerTexts {
        SServerTexts() { RegisterServerLanguageTables(); }
    } texts;
    CLanguages languages;
    std::optional<LanguagesGuard> languagesSet;
    std::unique_ptr<CProductPackage> package;
    std::optional<PackageGuard> packageSet;
};

// The server makes the views' cells and composed captions in display texts: it carries the
// framework's tables (data, decoder records, views) with its own, each key in one table only.
TEST_F(ServerTest, TheServerTranslatesTheViewsLabelsFromTablesWithEachKeyOnce)
{
    std::vector<std::string> duplicates;
    for (const DuplicateLanguageKey& d : FindDuplicateLanguageKeys(GetLanguageTables()))
        duplicates.push_back(d.key + " in " + d.firstTable + " and " + d.secondTable);
    EXPECT_EQ(duplicates, std::vector<std::string>{});
    const std::pair<const char*, const char*> cases[] = {
        // A status cell, a best-section caption's part, a flag name (its key as written), a run
        // type in the schedule's cells.
        {"lgLabel_DNF", "DNF"},
        {"lgLabel_Best", "Best"},
        {"lglabel_White_Flag", "White Flag"},
        {"lgLabel_Qualify", "Qualifying"},
        // The data model's, the decoder records', a field's and a column's, the server's own.
        {"lgobsLabel_RunResultStatusActive", "Active"},
        {"lgLabel_LoopTrigger", "Loop trigger"},
        {"lgHeader_Starting_Grid_Comment", "Starting Grid Comment"},
        {"lgHeader_NatState", "Nat/State"},
        {"lgLabel_NoSuchKey", "lgLabel_NoSuchKey"},
    };
    for (const auto& [key, text] : cases) {
        EXPECT_EQ(TranslateDataText(key), text) << key;
        EXPECT_EQ(TranslateDataManagerText(key), text) << key;
    }
}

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

TEST_F(ServerTest, NoticesFollowOtherComputersAndTheLastLocalProgram)
{
    RecordingNotices notices;
    CServer server(nullptr, &notices);
    std::thread runner([&server] { server.Run(); });
    ASSERT_TRUE(WaitUntil([&] { return notices.Count(false, "successfully started") == 1; })) << notices.All();
    CTrayIcon* tray = server.GetTrayIcon();

    PeerOptions remoteOptions;
    remoteOptions.programType = CPackage::kProgramConsole;
    remoteOptions.connectPort = environment.kernelPort;
    PeerProcess remote(remoteOptions, FreeKernelPortBase());
    ASSERT_NE(remote.WaitReady(), 0u);
    // A loaded machine may take a while to link the peer.
    EXPECT_TRUE(
        WaitUntil([&] { return notices.Count(false, "successfully connected to") == 1; }, std::chrono::seconds(30)))
        << notices.All();
    EXPECT_TRUE(tray->GetMenu().startConsoleEnabled) << "no console of this computer";

    PeerOptions localOptions = remoteOptions;
    localOptions.computerId = OwnComputerId();
    auto local = std::make_unique<PeerProcess>(localOptions, FreeKernelPortBase());
    ASSERT_NE(local->WaitReady(), 0u);
    EXPECT_TRUE(WaitUntil([&] { return !tray->GetMenu().startConsoleEnabled; })) << "grey while it is linked";

    const auto left = std::chrono::steady_clock::now();
    local.reset();
    ASSERT_TRUE(WaitUntil([&] { return notices.Count(true, "Close ") == 1; }, std::chrono::seconds(10)));
    EXPECT_GE(notices.FirstBoxTime() - left, std::chrono::milliseconds(CTrayIcon::kCloseDelayMs));
    EXPECT_TRUE(tray->GetMenu().startConsoleEnabled);
    EXPECT_EQ(notices.Count(false, "successfully connected to"), 1u) << "a local console gives no notice";
    EXPECT_NE(notices.Count(true, "There is/are 1 remote computer(s)"), 0u);

    remote.Stop();
    EXPECT_TRUE(WaitUntil([&] { return notices.Count(false, "disconnected from") == 1; }, std::chrono::seconds(30)));
    EXPECT_FALSE(server.IsStopRequested()) << "answered No";

    // The next local departure asks again; Yes ends the server.
    auto* note = new CMessage(CKernelObserver::kLinkClosed, 0, 0, 0);
    note->Write(package->GetProductId()).Write(CPackage::kProgramConsole).WriteText("console");
    note->Write(OwnComputerId()).Write(0u).Write(77u);
    server.Post(note);
    runner.join();
    EXPECT_EQ(notices.Count(true, "Close "), 2u);
    EXPECT_TRUE(server.IsStopRequested());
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
