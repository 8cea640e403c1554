// Discovery as part of the kernel: a kernel reports itself, searches again on RESOLVE_KERNELS,
// and two programs on the loopback broadcast find each other.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/UDPServer.h"
#include "tests/kernel/DiscoveryTestSupport.h"
#include "tests/kernel/PackageTestEnvironment.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/KernelTestHost.h"
#include "tests/support/TempFolder.h"

namespace ravelo::test {
namespace {

// Keeps the kernel descriptions that reach the host.
class DiscoveryHost : public TestHost {
public:
    void OnAvailableKernel(const CKernelInfo& info) override
    {
        keys.push_back(info.GetKey());
        computers.push_back(info.GetComputerId());
    }
    size_t CountKey(int64_t key) const { return static_cast<size_t>(std::count(keys.begin(), keys.end(), key)); }
    bool HasComputer(int64_t id) const { return std::find(computers.begin(), computers.end(), id) != computers.end(); }

    std::vector<int64_t> keys;
    std::vector<int64_t> computers;
};

TEST(DiscoveryKernel, ReportsItselfAndSearchesAgainOnRequest)
{
    TestEnvironment env(CPackage::kProgramConsole);
    const int64_t ownKey = CUDPServer::MakeKey(kTestComputer, env.Package().GetPort(CPackage::kProgramConsole));
    DebugPrintCapture capture;
    DiscoveryHost host;
    host.StartKernel();

    ASSERT_TRUE(host.RunUntil([&] { return host.CountKey(ownKey) > 0; }));
    EXPECT_TRUE(capture.Contains("   - Multicast server-resolving service started.\r\n"));
    host.RunUntil([] { return false; }, 50ms);  // the console's extra first search may still answer

    const size_t before = host.CountKey(ownKey);
    host.Kernel().ResolveKernels();
    // Searches come only on request here: a new report shows the request reached discovery.
    EXPECT_TRUE(host.RunUntil([&] { return host.CountKey(ownKey) > before; }, 900ms));

    host.DeleteKernel();
    EXPECT_TRUE(capture.Contains("   - Multicast server-resolving service stopped.\r\n"));
}

// A console kernel in a forked child with its own computer id; reports '+' once it has found the
// other computer, then keeps running (and answering) until it is killed.
char RunConsoleUntilFound(const std::string& folder, const char* ownId, int64_t otherId)
{
    ::setenv(platform::kEnvComputerId, ownId, 1);
    ::setenv(platform::kEnvIpv4, "127.0.0.1/8", 1);
    ::setenv(platform::kEnvDataDir, folder.c_str(), 1);
    ::setenv("LANG", "C", 1);
    static CProductPackage* package = new CProductPackage();
    if (!package->InitNetwork())
        return 'n';
    g_pPackage = package;
    static DiscoveryHost* host = new DiscoveryHost();
    host->StartKernel();
    const auto deadline = std::chrono::steady_clock::now() + 4s;
    while (std::chrono::steady_clock::now() < deadline) {
        // The other program may start after this one's first search.
        host->Kernel().ResolveKernels();
        if (host->RunUntil([&] { return host->HasComputer(otherId); }, 100ms))
            return '+';
    }
    return '-';
}

TEST(DiscoveryProcesses, TwoProgramsFindEachOther)
{
    const TempFolder folder("discovery-pair");
    const std::string root = folder.Path();
    std::filesystem::create_directories(root + "/a");
    std::filesystem::create_directories(root + "/b");
    {
        ChildProcess a([&] { return RunConsoleUntilFound(root + "/a", "0xAA0000000001", 0xBB0000000002); });
        ChildProcess b([&] { return RunConsoleUntilFound(root + "/b", "0xBB0000000002", 0xAA0000000001); });
        ASSERT_TRUE(a.Started());
        ASSERT_TRUE(b.Started());
        EXPECT_EQ(a.WaitReport(), '+');
        EXPECT_EQ(b.WaitReport(), '+');
    }
}

}  // namespace
}  // namespace ravelo::test
