// A kernel whose service does not start: the first failure ends the start
// of the services, is reported once and forces the shutdown, and the host
// still hears that the kernel is ready.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/SocketListener.h"
#include "platform/MessageBox.h"
#include "tests/kernel/LogTestSupport.h"
#include "tests/support/LinkTestSupport.h"

namespace ravelo::test {
namespace {

// Holds a port on all addresses the way another program would, so that the
// service cannot bind it; a TCP port also listens.
class TakenPort {
public:
    TakenPort(int type, uint16_t port)
    {
        m_fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(port);
        at.sin_addr.s_addr = htonl(INADDR_ANY);
        m_held = ::bind(m_fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 &&
                 (type != SOCK_STREAM || ::listen(m_fd, 1) == 0);
    }
    ~TakenPort() { ::close(m_fd); }
    TakenPort(const TakenPort&) = delete;
    TakenPort& operator=(const TakenPort&) = delete;
    bool Held() const { return m_held; }

private:
    int m_fd = -1;
    bool m_held = false;
};

// Every message box the kernel shows, by type; each is answered at once.
class BoxRecorder {
public:
    BoxRecorder()
    {
        platform::SetMessageBoxHandler([this](const std::string&, const std::string&, uint32_t type) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_types.push_back(type);
            return IDOK;
        });
    }
    ~BoxRecorder() { platform::SetMessageBoxHandler({}); }
    std::vector<uint32_t> Types()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_types;
    }

private:
    std::mutex m_mutex;
    std::vector<uint32_t> m_types;
};

int Occurrences(const std::string& text, const std::string& part)
{
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// Everything in the day files of the log folder.
std::string AllDayFiles(const std::string& folder)
{
    std::string all;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
        if (entry.path().extension() == ".log")
            all += ReadWholeFile(entry.path().string());
    return all;
}

// Ports that another program holds, and how the one failure text begins.
struct ServiceFailureCase {
    const char* name;
    uint32_t programType;
    bool discoveryPortTaken;
    bool kernelPortTaken;
    bool timePortTaken;
    const char* failureStart;
};

void PrintTo(const ServiceFailureCase& c, std::ostream* os) { *os << c.name; }

class KernelServiceFailureTest : public ::testing::TestWithParam<ServiceFailureCase> {};

TEST_P(KernelServiceFailureTest, TheFirstFailureEndsTheStartAndIsReportedOnce)
{
    const ServiceFailureCase& c = GetParam();
    TestEnvironment env(c.programType);
    const uint16_t kernelPort = static_cast<uint16_t>(env.Package().GetPort(c.programType, 255));
    const uint16_t timePort = env.Package().GetTimeServerPort();
    std::vector<std::unique_ptr<TakenPort>> taken;
    if (c.discoveryPortTaken)
        taken.push_back(std::make_unique<TakenPort>(SOCK_DGRAM, g_discoveryPort));
    if (c.kernelPortTaken)
        taken.push_back(std::make_unique<TakenPort>(SOCK_STREAM, kernelPort));
    if (c.timePortTaken)
        taken.push_back(std::make_unique<TakenPort>(SOCK_STREAM, timePort));
    for (const auto& port : taken)
        ASSERT_TRUE(port->Held());

    BoxRecorder boxes;
    DebugPrintCapture capture;
    TestHost host;
    host.StartKernel();
    // The forced shutdown ends the kernel with no module asked.
    ASSERT_TRUE(host.RunUntil([&] { return host.ready == 1 && host.allStopped == 1; }));

    // The services after the failing one never started; those that did run
    // until the kernel goes.
    const bool console = c.programType == CPackage::kProgramConsole;
    const bool server = c.programType == CPackage::kProgramServer;
    const bool listens = !console && !c.discoveryPortTaken && !c.kernelPortTaken;
    EXPECT_EQ(host.Kernel().GetSocketListener()->IsListening(), listens);
    if (server && !c.timePortTaken) {
        EXPECT_FALSE(RawClient(timePort).Connected()) << "the time service started";
    }

    // One error text, one pair of boxes.
    std::vector<std::string> failures;
    for (const std::string& text : capture.Texts())
        if (text.rfind("Could not start the ", 0) == 0)
            failures.push_back(text);
    ASSERT_EQ(failures.size(), 1u) << capture.Joined();
    EXPECT_EQ(failures[0].rfind(c.failureStart, 0), 0u) << failures[0];
    EXPECT_EQ(boxes.Types(), (std::vector<uint32_t>{MB_OK | MB_ICONERROR, MB_OK | MB_ICONINFORMATION}));

    if (server) {
        // Only the server's own logging service runs. A marker item posted
        // now is written after every item of the start.
        CLogItem item("testmarker", "after the start", 100, 0);
        auto* marker = new CMessage(ADD_LOG, 0, 0, 0);
        *marker << item;
        host.Kernel().Post(marker);
        const std::string folder = env.DataFolder() + "/Log/";
        ASSERT_TRUE(host.RunUntil([&] { return AllDayFiles(folder).find("testmarker") != std::string::npos; }));
        const std::string log = AllDayFiles(folder);
        EXPECT_EQ(Occurrences(log, "serviceserror"), 1) << log;
        EXPECT_EQ(Occurrences(log, "Shutdown forced"), 1) << log;
    }
    host.DeleteKernel();
    EXPECT_EQ(host.ready, 1);
}

constexpr const char* kDiscoveryFailed = "Could not start the UDP Server: ";
constexpr const char* kListenerFailed = "Could not start the Socket Listener on port ";
constexpr const char* kTimeServiceFailed = "Could not start the Time Server on port ";

INSTANTIATE_TEST_SUITE_P(
    Services, KernelServiceFailureTest,
    ::testing::Values(
        ServiceFailureCase{"ConsoleDiscovery", CPackage::kProgramConsole, true, false, false, kDiscoveryFailed},
        ServiceFailureCase{"SecondServerDiscovery", CPackage::kProgramSecondServer, true, false, false,
                           kDiscoveryFailed},
        ServiceFailureCase{"SecondServerDiscoveryAndListener", CPackage::kProgramSecondServer, true, true, false,
                           kDiscoveryFailed},
        ServiceFailureCase{"SecondServerListener", CPackage::kProgramSecondServer, false, true, false, kListenerFailed},
        ServiceFailureCase{"ServerDiscovery", CPackage::kProgramServer, true, false, false, kDiscoveryFailed},
        ServiceFailureCase{"ServerEveryService", CPackage::kProgramServer, true, true, true, kDiscoveryFailed},
        ServiceFailureCase{"ServerListener", CPackage::kProgramServer, false, true, false, kListenerFailed},
        ServiceFailureCase{"ServerListenerAndTimeService", CPackage::kProgramServer, false, true, true,
                           kListenerFailed},
        ServiceFailureCase{"ServerTimeService", CPackage::kProgramServer, false, false, true, kTimeServiceFailed}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ravelo::test
