// The N6 link in the real RaveloServer (modules 1, 4 and 3 on a fresh data folder) with the
// stand-in N6 server and a console program on the kernel link that subscribes to module 3: the
// exchange, passings from geotriggers, reconnects, refusals, disconnects, and where the password
// must not appear.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/kernel/TTBuffer.h"
#include "framework/views/DMDecoder.h"
#include "framework/views/DMMessages.h"
#include "server/connectors/DecoderRecords.h"
#include "server/connectors/N6LinkJson.h"
#include "tests/connectors/DecoderClient.h"
#include "tests/connectors/N6TestServer.h"
#include "tests/data/StoreTestObjects.h"
#include "tests/support/Files.h"
#include "tests/support/ServerProcess.h"

namespace ravelo::test {
namespace {

constexpr const char* kPassword = "s3cret-Pw";

std::string HexOf(const CTTBuffer& buffer) { return HexBytes(buffer.GetData(), buffer.GetLength()); }

std::vector<uint8_t> BytesOfHex(const std::string& hex)
{
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

std::string U32Hex(uint32_t value)
{
    CTTBuffer b(4);
    b.Write(value);
    return HexOf(b);
}

class N6LinkServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server = std::make_unique<ChildProgram>(environment, ServerProgram(), "server");
        ASSERT_TRUE(server->WaitOut("Discovery port")) << server->Out() << server->Err();
        client = StartDecoderClient(environment);
        ASSERT_NE(client, nullptr);
        ASSERT_FALSE(client->WaitLine("MODULE3 UP", 20s).empty());
    }
    void TearDown() override
    {
        client.reset();
        if (server != nullptr) {
            EXPECT_TRUE(server->Signal(SIGTERM));
            EXPECT_EQ(server->WaitExit(20s), 0) << server->Err();
        }
    }

    void Send(uint16_t type, const CTTBuffer& payload)
    {
        client->Send("56 send " + std::to_string(type) + " " + HexOf(payload));
    }
    void Send(uint16_t type) { client->Send("56 send " + std::to_string(type) + " -"); }
    std::string Got(uint16_t type, std::chrono::milliseconds timeout = 10s)
    {
        const std::string line = client->WaitLine("got " + std::to_string(type) + " ", timeout);
        return line.empty() ? "<none>" : line.substr(line.find(' ', 4) + 1);
    }
    void Subscribe()
    {
        CTTBuffer b(4);
        b.Write(DM_CLIENT_PROTOCOL);
        Send(DM_REGISTER, b);
        ASSERT_NE(Got(DM_REGISTER), "<none>");
    }
    void Connect(const std::string& host, const std::string& password)
    {
        SConnectRequest request;
        request.hostName = host;
        request.hostAddress = "n6.example";
        request.userName = "timer";
        request.password = password;
        request.requestMaster = 1;
        CTTBuffer b(64);
        request.Write(b);
        Send(DM_APPLIANCE_CONNECT, b);
    }
    void Assign(uint32_t line, uint32_t timeline)
    {
        CDMDecoder settings(line);
        settings.m_timelineId = timeline;
        CTTBuffer b(128);
        settings.WriteSettings(b);
        Send(DM_DECODER_MODIFY, b);
    }
    // Waits for states in this order.
    void States(const std::vector<uint32_t>& states)
    {
        for (uint32_t state : states)
            EXPECT_EQ(Got(DM_CONNECTION_STATE), U32Hex(state)) << "waiting for state " << state;
    }
    // Module 3 has handled everything queued before the answer to this.
    void Barrier() { EXPECT_NE(Got(DM_CONNECTION_STATE), "<none>"); }
    static SConnectionRecord Record(const std::string& hex)
    {
        const std::vector<uint8_t> bytes = BytesOfHex(hex);
        CTTBuffer b(64);
        b.WriteRaw(bytes.data(), static_cast<uint32_t>(bytes.size()));
        b.Rewind();
        SConnectionRecord r;
        EXPECT_TRUE(r.Read(b));
        return r;
    }
    int CountLines(const std::string& prefix, size_t from = 0) const
    {
        int n = 0;
        for (size_t i = from; i < client->Seen().size(); ++i)
            n += client->Seen()[i].rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }

    ServerEnvironment environment;
    std::unique_ptr<ChildProgram> server;
    std::unique_ptr<ScriptPeer> client;
};

TEST_F(N6LinkServerTest, GeotriggersBecomePassingsOfAssignedLines)
{
    const std::string host = N6Address(1);
    N6TestServer n6(host, {"--user", "timer", "--password", kPassword, "--token", "Tk9"});
    ASSERT_TRUE(n6.Ready());
    Subscribe();
    Connect(host, kPassword);
    States({1, 3});
    const SConnectionRecord streaming = Record(Got(DM_CONNECTION_SETTINGS));
    EXPECT_EQ(streaming.hostName, host);
    EXPECT_EQ(streaming.hostAddress, "n6.example");
    EXPECT_EQ(streaming.userName, "timer");
    EXPECT_EQ(streaming.connected, 1u);
    States({5});
    EXPECT_EQ(n6.WaitLine("FRAME {\"auth", 10s),
              "FRAME {\"authenticate\":{\"clientname\":\"N6LinkConnector\",\"user\":\"timer\",\"hash\":\"" +
                  ComputeSha256Hex(ComputeSha256Hex(kPassword) + "Tk9") + "\"}}");
    EXPECT_EQ(n6.WaitLine("AUTH", 10s), "AUTH ok");
    ASSERT_FALSE(n6.WaitLine("SUBSCRIBED", 10s).empty());
    EXPECT_NE(Got(DM_DECODER_ADD), "<none>");
    EXPECT_NE(Got(DM_DECODER_ADD), "<none>");

    // Only line 2 is on a timeline.
    Assign(2, 2);
    EXPECT_NE(Got(DM_DECODER_MODIFY), "<none>");
    ASSERT_TRUE(n6.Command("geotriggers 1000 2 5000"));
    ASSERT_TRUE(n6.Command("geotriggers 10 1 9000"));
    ASSERT_TRUE(client->WaitCount("passing ", 1000, 0, 30s));
    Send(DM_CONNECTION_STATE);
    Barrier();
    std::vector<std::string> passings;
    for (const std::string& line : client->Seen())
        if (line.rfind("passing ", 0) == 0)
            passings.push_back(line);
    ASSERT_EQ(passings.size(), 1000u);
    for (uint32_t i = 0; i < 1000; ++i) {
        std::istringstream in(passings[i]);
        std::string word;
        uint32_t id = 0, transponder = 0, decoder = 0, timeline = 0;
        in >> word >> id >> transponder >> decoder >> timeline;
        ASSERT_EQ(id, 100 + i) << passings[i];
        ASSERT_EQ(transponder, 5000 + i);
        ASSERT_EQ(decoder, 2u);
        ASSERT_EQ(timeline, 2u);
    }

    // The ping is answered exactly.
    ASSERT_TRUE(n6.Command("ping"));
    EXPECT_EQ(n6.WaitLine("FRAME", 10s), "FRAME {\"server\":\"pong\"}");

    // The server closes: a second later the default record, 7, then a new exchange.
    ASSERT_TRUE(n6.Send("close"));
    const SConnectionRecord dropped = Record(Got(DM_CONNECTION_SETTINGS));
    EXPECT_EQ(dropped.hostName, "localhost");
    EXPECT_EQ(dropped.hostAddress, "127.0.0.1");
    EXPECT_EQ(dropped.connected, 0u);
    States({7, 3});
    EXPECT_NE(Got(DM_CONNECTION_SETTINGS), "<none>");
    States({5});

    // The reply to 288 is the default record with the connected flag.
    Send(DM_CONNECTION_SETTINGS);
    const SConnectionRecord reply = Record(Got(DM_CONNECTION_SETTINGS));
    EXPECT_EQ(reply.hostName, "localhost");
    EXPECT_EQ(reply.applianceVersion, 1u);
    EXPECT_EQ(reply.connected, 1u);

    // A disconnect forgets the assignment: after the next connect line 2 makes no passing.
    Send(DM_APPLIANCE_DISCONNECT);
    EXPECT_NE(Got(DM_DECODER_MODIFY), "<none>");
    EXPECT_NE(Got(DM_DECODER_MODIFY), "<none>");
    States({6});
    Connect(host, kPassword);
    States({1, 3, 5});
    EXPECT_NE(Got(DM_DECODER_ADD), "<none>");
    EXPECT_NE(Got(DM_DECODER_ADD), "<none>");
    const size_t mark = client->Seen().size();
    ASSERT_TRUE(n6.Command("geotriggers 5 2 7000"));
    ASSERT_TRUE(n6.Command("ping"));
    ASSERT_FALSE(n6.WaitLine("FRAME {\"server\":\"pong\"}", 10s).empty());
    Send(DM_CONNECTION_STATE);
    Barrier();
    EXPECT_EQ(CountLines("passing ", mark), 0);

    // The password is in no message to the console and in no file of the server.
    const std::string hexPassword = HexBytes(reinterpret_cast<const uint8_t*>(kPassword), 9);
    for (const std::string& line : client->Seen())
        EXPECT_EQ(line.find(hexPassword), std::string::npos) << line;
    client.reset();
    EXPECT_TRUE(server->Signal(SIGTERM));
    EXPECT_EQ(server->WaitExit(20s), 0) << server->Err();
    for (const auto& entry : std::filesystem::recursive_directory_iterator(environment.root)) {
        if (!entry.is_regular_file())
            continue;
        const std::string text = ReadWholeFile(entry.path().string());
        EXPECT_EQ(text.find(kPassword), std::string::npos) << entry.path();
        EXPECT_EQ(text.find(hexPassword), std::string::npos) << entry.path();
    }
    server.reset();
}

TEST_F(N6LinkServerTest, ARefusedLoginStaysRefusedUntilTheRightOne)
{
    const std::string host = N6Address(2);
    N6TestServer n6(host, {"--user", "timer", "--password", kPassword});
    ASSERT_TRUE(n6.Ready());
    Subscribe();
    Connect(host, "wrong");
    States({1, 3, 4});
    EXPECT_EQ(n6.WaitLine("AUTH", 10s), "AUTH bad");
    EXPECT_EQ(n6.WaitLine("CLOSED", 10s), "CLOSED 1000");
    EXPECT_TRUE(n6.WaitLine("OPEN", 1500ms).empty());
    Send(DM_CONNECTION_STATE);
    EXPECT_EQ(Got(DM_CONNECTION_STATE), U32Hex(4));
    Connect(host, kPassword);
    States({1, 3});
    EXPECT_NE(Got(DM_CONNECTION_SETTINGS), "<none>");
    States({5});
    EXPECT_EQ(n6.WaitLine("AUTH", 10s), "AUTH ok");
}

TEST_F(N6LinkServerTest, AClientOfAnotherVersionIsRefusedAndGetsNoBroadcasts)
{
    CTTBuffer b(4);
    b.Write(uint32_t{0x01000004});
    Send(DM_REGISTER, b);
    EXPECT_EQ(Got(DM_REGISTRATION_REFUSED), "");
    Connect(N6Address(3), kPassword);  // nobody listens there: states 1 and 2 follow
    Send(DM_CONNECTION_STATE);
    const std::string reply = Got(DM_CONNECTION_STATE);
    EXPECT_NE(reply, "<none>");
    // Only the reply came: none of the broadcasts of the attempt.
    Send(DM_APPLIANCE_DISCONNECT);
    Send(DM_CONNECTION_STATE);
    EXPECT_EQ(Got(DM_CONNECTION_STATE), U32Hex(6));
    EXPECT_EQ(CountLines("got 293 "), 2);
}

}  // namespace
}  // namespace ravelo::test
