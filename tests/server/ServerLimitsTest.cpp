// RaveloServer under hostile peers on loopback (tests/support/hostile_clients.py): what they hold
// of its memory and threads stays within its limits, and a console or a time client that comes
// after them is served in time. Memory is the server's resident set as /proc tells it.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/kernel/SocketPair.h"
#include "tests/support/Files.h"
#include "tests/support/HostileClients.h"
#include "tests/support/ServerProcess.h"

namespace ravelo::test {
namespace {

// Seconds a RESULT line reports ("RESULT linked 0.123"); -1 for FAILED or none.
double ResultSeconds(const std::string& line)
{
    const size_t blank = line.rfind(' ');
    if (line.empty() || line.find("FAILED") != std::string::npos || blank == std::string::npos)
        return -1;
    return std::stod(line.substr(blank + 1));
}

class ServerLimitsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(StartServerListening(m_environment, m_server, "server", {}, MeasuredMemoryEnvironment()),
                  ServerStart::kListening)
            << m_server->Out() << m_server->Err();
        ASSERT_TRUE(WaitUntil([&] { return CanConnect(m_environment.kernelPort); }, kProgramWait));
        m_baseline = PeakResidentMiB(m_server->Pid());
        ASSERT_GT(m_baseline, 0);
    }
    void TearDown() override
    {
        ASSERT_TRUE(m_server->Running()) << "the server ended under the attack: " << m_server->Err();
    }

    std::string Port() const { return std::to_string(m_environment.kernelPort); }
    // How far the resident set rose above its start, told in the test's output as a figure.
    int64_t Growth() const
    {
        const int64_t growth = PeakResidentMiB(m_server->Pid()) - m_baseline;
        std::printf("resident set: %lld MiB at the start, up by %lld MiB at most\n", static_cast<long long>(m_baseline),
                    static_cast<long long>(growth));
        return growth;
    }

    // A console from source links: seconds until the server's module configuration came, -1 if
    // it did not within timeout seconds.
    double ConsoleLinks(const std::string& source, double timeout)
    {
        HostileClients console("console", {"--port", Port(), "--source", source, "--timeout", std::to_string(timeout)});
        return ResultSeconds(
            console.WaitLine("RESULT", std::chrono::milliseconds(static_cast<int>(timeout * 1000) + 5000)));
    }

    // Today's log file of the server (the only one in a fresh data folder).
    std::string DayFile() const
    {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(m_environment.DataFolder() + "Log", ignored))
            if (entry.path().extension() == ".log")
                return ReadWholeFile(entry.path().string());
        return {};
    }
    bool WaitDayFile(const std::string& text, std::chrono::milliseconds timeout = 30s) const
    {
        return WaitUntil([&] { return DayFile().find(text) != std::string::npos; }, timeout);
    }

    ServerEnvironment m_environment;
    std::unique_ptr<ChildProgram> m_server;
    int64_t m_baseline = 0;
};

TEST_F(ServerLimitsTest, StalledLargePayloadsHoldNoMoreThanTheReceiveBudget)
{
    // Eight links announce 63 MiB each and stop 1 MiB before the end.
    HostileClients attack("stall-payloads", {"--port", Port(), "--links", "8"});
    const std::string ready = attack.WaitLine("READY", 120s);
    ASSERT_NE(ready.find("links=8"), std::string::npos) << ready;
    const int64_t budget = static_cast<int64_t>(SLinkLimits{}.receiveBudget >> 20);
    EXPECT_LE(Growth(), Allowance(budget)) << ready;

    attack.Stop();
    EXPECT_GE(ConsoleLinks("127.0.0.1", 5), 0) << "the server still takes a console";
}

TEST_F(ServerLimitsTest, AFetcherThatReadsNothingIsGivenUpAtItsSendQueueLimit)
{
    const std::string name = "big.bin";
    WriteWholeFile(m_environment.DataFolder() + name, std::string(20u << 20, 'b'));
    HostileClients attack("unread-fetches", {"--port", Port(), "--count", "40", "--name", name});
    ASSERT_NE(attack.WaitLine("READY", 30s).find("links=1"), std::string::npos);
    EXPECT_TRUE(WaitDayFile("sendqueuefull")) << DayFile();
    // The queue's limit, and the reply being built and the one being routed beside it.
    const int64_t queue = static_cast<int64_t>(SLinkLimits{}.sendQueueBytes >> 20);
    EXPECT_LE(Growth(), Allowance(queue + 40));
    attack.Stop();
    EXPECT_GE(ConsoleLinks("127.0.0.1", 5), 0);
}

TEST_F(ServerLimitsTest, AThousandIdleLinksLeaveRoomForAConsoleWithinASecond)
{
    HostileClients attack(
        "idle-links", {"--port", Port(), "--count", "1000", "--sources", "127.0.0.2,127.0.0.3,127.0.0.4,127.0.0.5"});
    const std::string ready = attack.WaitLine("READY", 120s);
    ASSERT_NE(ready.find("connections=1000"), std::string::npos) << ready;
    const SLinkLimits limits;
    // Two threads a link, for at most as many links as four addresses may have.
    EXPECT_LE(ProcessStatus(m_server->Pid(), "Threads"), 2 * 4 * limits.maxLinksPerAddress + 64) << ready;
    const double seconds = ConsoleLinks("127.0.0.1", 5);
    std::printf("%s; console linked after %.3f s\n", ready.c_str(), seconds);
    EXPECT_GE(seconds, 0);
    EXPECT_LT(seconds, 1.0);
}

TEST_F(ServerLimitsTest, SilentConnectionsFromOneAddressKeepNoConsoleOut)
{
    HostileClients attack("silent", {"--port", Port(), "--count", "100", "--source", "127.0.0.2"});
    ASSERT_NE(attack.WaitLine("READY", 30s).find("connections=100"), std::string::npos);
    // Well before the hello time-out would have freed the table.
    const double seconds = ConsoleLinks("127.0.0.1", 3);
    std::printf("console linked after %.3f s\n", seconds);
    EXPECT_GE(seconds, 0);
    EXPECT_LT(seconds, 2.0);
}

TEST_F(ServerLimitsTest, AFloodOfLogItemsIsCappedAndTheDayFileStaysWhole)
{
    HostileClients attack("log-flood", {"--port", Port(), "--count", "20000"});
    const std::string ready = attack.WaitLine("READY", 60s);
    ASSERT_NE(ready.find("items=20000"), std::string::npos) << ready;
    ASSERT_TRUE(WaitDayFile("\tlogdropped\t")) << "one line tells what was dropped";
    EXPECT_LE(Growth(), Allowance(16));
    attack.Stop();
    ASSERT_TRUE(WaitDayFile("\tconnectionclose"));

    const std::string file = DayFile();
    size_t lines = 0;
    size_t flood = 0;
    for (size_t start = 0; start < file.size();) {
        const size_t end = file.find("\r\n", start);
        ASSERT_NE(end, std::string::npos) << "the last line is cut: " << file.substr(start);
        const std::string line = file.substr(start, end - start);
        EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 8) << line;
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
        flood += line.find("\tflood\t") != std::string::npos ? 1 : 0;
        ++lines;
        start = end + 2;
    }
    const SLinkLimits limits;
    std::printf("%s; %zu of them written, %zu lines in the day file\n", ready.c_str(), flood, lines);
    EXPECT_GE(flood, 1u);
    // The burst, and a second's worth for each second the flood can have lasted.
    EXPECT_LE(flood, limits.logItemBurst + 60 * limits.logItemsPerSecond);
    EXPECT_LT(flood, 20000u);
    EXPECT_GT(lines, flood);
}

TEST_F(ServerLimitsTest, SilentTimeClientsDelayNoSynchronisation)
{
    const std::string timePort = std::to_string(m_environment.timePort);
    HostileClients attack("time-silent", {"--port", timePort, "--count", "200"});
    ASSERT_NE(attack.WaitLine("READY", 60s).find("connections=200"), std::string::npos);
    // A synchronising kernel waits 2 s for its 20 bytes.
    HostileClients client("time-client", {"--port", timePort, "--timeout", "2"});
    const double seconds = ResultSeconds(client.WaitLine("RESULT", kProgramWait));
    std::printf("time client answered after %.3f s\n", seconds);
    EXPECT_GE(seconds, 0);
    EXPECT_LT(seconds, 2.0);
}

}  // namespace
}  // namespace ravelo::test
