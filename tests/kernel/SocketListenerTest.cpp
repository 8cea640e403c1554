// The listener on the kernel port: which connections it hands to the kernel,
// that no peer holds up another, and starting and stopping.

#include <gtest/gtest.h>

#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/KernelMessages.h"
#include "framework/kernel/SocketListener.h"
#include "framework/kernel/SocketPair.h"
#include "tests/support/LinkTestSupport.h"

namespace ravelo::test {
namespace {

using Clock = std::chrono::steady_clock;

// The parameter is the program type of the server, so each test runs once per server program, with
// an environment set up for that program.
class SocketListenerTest : public ::testing::TestWithParam<uint32_t> {
protected:
    // The timings are static in CSocketPair and outlive the test, so the defaults are put back for
    // whichever test runs next.
    void TearDown() override { CSocketPair::SetTimings(SLinkTimings{}); }

    TestEnvironment env{GetParam()};
    RecordingQueue queue;
};

TEST_P(SocketListenerTest, OnlyAGoodHelloReachesTheKernelAndNobodyWaitsForAnother)
{
    // The handshake time of 3 s is longer than the 2 s the good client gets below. A listener that
    // sat out the silent peer first would therefore miss that limit.
    CSocketPair::SetTimings(SLinkTimings{1000, 5, 30, 3000});
    DebugPrintCapture capture;
    CSocketListener listener(&queue);
    std::string error;
    ASSERT_TRUE(listener.Start(error)) << error;
    const uint16_t port = env.Package().GetPort(GetParam(), 255);
    EXPECT_EQ(listener.GetPort(), port);
    EXPECT_TRUE(capture.Contains("   - Connection service started on port " + std::to_string(port) + ".\r\n"));

    // The silent client connects first and the good one last, so a listener that served its peers
    // one after the other would get stuck before reaching the good one.
    RawClient silent(port);
    RawClient garbage(port);
    RawClient otherVersion(port);
    RawClient good(port);
    ASSERT_TRUE(silent.Connected() && garbage.Connected() && otherVersion.Connected() && good.Connected());
    const auto start = Clock::now();
    // 85 bytes is the full size of a hello, so this is a complete hello with wrong contents and
    // not one that is still incomplete.
    garbage.Send(std::vector<uint8_t>(85, 0xEE));
    RawHello other;
    other.protocol = 0x03000000;
    otherVersion.Send(other.Bytes());
    RawHello hello;
    hello.programType = 3;
    hello.computerId = kOtherComputer;
    hello.kernelId = 777;
    hello.name = "console-pc";
    std::vector<uint8_t> answer;
    ASSERT_TRUE(good.Handshake(hello, &answer));

    // The server's hello: own version, product and program type.
    EXPECT_EQ(GetLe(answer.data(), 4), kProtocol);
    EXPECT_EQ(answer[4], kProduct);
    EXPECT_EQ(GetLe(answer.data() + 5, 4), GetParam());
    EXPECT_EQ(static_cast<int64_t>(GetLe(answer.data() + 9, 8)), kTestComputer);

    CMessage* accept = queue.WaitFor(CONNECTION_ACCEPT, 2s);
    ASSERT_NE(accept, nullptr) << "held up by the silent peer";
    EXPECT_LT(Clock::now() - start, 2s);
    uint32_t protocol = 0;
    uint8_t product = 0;
    uint32_t programType = 0;
    std::string name;
    int64_t computer = 0;
    uint32_t address = 0;
    uint32_t kernel = 0;
    uint32_t socket = 0;
    // The fields have to be read in exactly this order, as the message is a plain sequence of
    // values. IsReadFailed below tells whether it held them all.
    accept->Read(protocol).Read(product).Read(programType).ReadText(name);
    accept->Read(computer).Read(address).Read(kernel).Read(socket);
    EXPECT_FALSE(accept->IsReadFailed());
    EXPECT_EQ(protocol, kProtocol);
    EXPECT_EQ(product, kProduct);
    EXPECT_EQ(programType, 3u);
    EXPECT_EQ(name, "console-pc");
    EXPECT_EQ(computer, kOtherComputer);
    EXPECT_EQ(address, Loopback());
    EXPECT_EQ(kernel, 777u);

    // The refused ones hear the server's hello and are closed; the silent
    // one is closed when the handshake time is over, not before.
    for (RawClient* refused : {&garbage, &otherVersion}) {
        // The refused peer first reads the server's whole hello, so that what WaitClosed meets
        // next is the end of the connection and not unread bytes.
        uint8_t theirs[85];
        EXPECT_TRUE(refused->Read(theirs, sizeof theirs));
        EXPECT_TRUE(refused->WaitClosed(1s));
    }
    // Still open after 200 ms, as its 3 s are not over. The 6 s on the next line leave room for a
    // slow machine.
    EXPECT_FALSE(silent.WaitClosed(200ms));
    EXPECT_TRUE(silent.WaitClosed(6s));
    // Counted after the silent peer is gone too, so that neither its end nor the refusals can have
    // added a second accept.
    EXPECT_EQ(queue.Count(CONNECTION_ACCEPT), 1);

    // The accepted socket is the kernel's now; it still talks to the client.
    const uint8_t ping = 0x42;
    // MSG_NOSIGNAL turns a connection that is already closed into a failed send; otherwise SIGPIPE
    // would end the whole test program.
    ASSERT_EQ(::send(static_cast<int>(socket), &ping, 1, MSG_NOSIGNAL), 1);
    uint8_t got = 0;
    EXPECT_TRUE(good.Read(&got, 1));
    EXPECT_EQ(got, ping);
    // The handle came as a number in the message and now belongs to the receiver, so the test
    // closes it in the kernel's place.
    platform::CloseSocket(static_cast<platform::SocketHandle>(socket));

    capture.Clear();
    listener.Stop();
    EXPECT_TRUE(capture.Contains("   - Connection service stopped.\r\n"));
}

TEST_P(SocketListenerTest, StopIsPromptWhileClientsWaitAndThePortIsFreeAgain)
{
    // With a handshake time of 60 s, a Stop that waited for the silent client to run out of time
    // would go far beyond the 700 ms allowed below.
    CSocketPair::SetTimings(SLinkTimings{1000, 5, 30, 60000});
    CSocketListener listener(&queue);
    std::string error;
    ASSERT_TRUE(listener.Start(error)) << error;
    RawClient silent(listener.GetPort());
    ASSERT_TRUE(silent.Connected());
    // Gives the listener time to accept the client, so that Stop meets a handshake under way.
    std::this_thread::sleep_for(50ms);
    // Created after Start, so it holds only what stopping prints. The second Stop must add
    // nothing, which leaves a single text.
    DebugPrintCapture capture;
    const auto start = Clock::now();
    listener.Stop();
    EXPECT_LT(Clock::now() - start, 700ms);
    EXPECT_TRUE(silent.WaitClosed(1s));
    listener.Stop();
    EXPECT_EQ(capture.Texts().size(), 1u);
    // Started again on the same port.
    ASSERT_TRUE(listener.Start(error)) << error;
    RawClient again(listener.GetPort());
    EXPECT_TRUE(again.Connected());
}

TEST_P(SocketListenerTest, APortInUseIsReported)
{
    const uint16_t port = env.Package().GetPort(GetParam(), 255);
    // Holds the port until the end of the test, so the listener's own attempt to listen fails. On
    // Linux that is error 98, EADDRINUSE, which must appear both in the error text and in the
    // printed reason.
    const ScopedFd holder = ListenOnPort(port);
    ASSERT_TRUE(holder.Valid());

    DebugPrintCapture capture;
    CSocketListener listener(&queue);
    std::string error;
    EXPECT_FALSE(listener.Start(error));
    EXPECT_FALSE(listener.IsListening());
    EXPECT_EQ(error, "Could not start the Socket Listener on port " + std::to_string(port) + ": Error 98");
    EXPECT_TRUE(capture.Contains("   - Connection service -NOT- started on port " + std::to_string(port) + ".\r\n"));
    EXPECT_TRUE(capture.Contains("     Reason: listen-socket error (98).\r\n"));
}

INSTANTIATE_TEST_SUITE_P(Servers, SocketListenerTest,
                         ::testing::Values(CPackage::kProgramServer, CPackage::kProgramSecondServer),
                         [](const auto& info) { return info.param == 0 ? "Server" : "SecondServer"; });

}  // namespace
}  // namespace ravelo::test
