// The appliance stream end to end: the SDK's socket thread and stream client against the Python
// test appliance and openssl s_server, events popped from the owner queue.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "platform/NetworkIdentity.h"
#include "sdk/core/SdkLog.h"
#include "tests/sdk/support/StreamFixture.h"
#include "tests/sdk/support/WireScript.h"
#include "tests/support/TestPorts.h"

namespace quelto {
namespace {

using ravelo::test::BodyBytes;
using ravelo::test::Hex;
using ravelo::test::SEstablished;
using ravelo::test::TestAppliance;

class SdkStream : public ravelo::test::StreamFixture {};

// The client record as request 21 carries it: context id, then the 24-byte client block.
class ClientRecord : public CTTObject {
public:
    explicit ClientRecord(uint32_t context) : m_context(context) {}
    void Serialize(CTTBuffer& buffer, bool read) override
    {
        buffer.Write(m_context)
            .Write(m_context)
            .Write(uint32_t{1})
            .Write(int32_t{-1})
            .Write(int32_t{-1})
            .Write(uint32_t{10});
        buffer.Write(uint32_t{0});
    }

private:
    uint32_t m_context;
};

TEST_F(SdkStream, HelloLoginAndEstablished)
{
    TestAppliance appliance(m_certificates);
    ASSERT_TRUE(appliance.Started());
    Start();
    const auto established = Establish(1, appliance.Port());
    ASSERT_TRUE(established);
    EXPECT_EQ(established->name, "TestAppliance");
    EXPECT_EQ(established->address, htonl(0x7F000001));
    EXPECT_EQ(established->mac, 0xA1B2C3D4E5F6u);
    EXPECT_EQ(established->version, 0x04010000u);
    EXPECT_EQ(established->flag, 2);
    EXPECT_EQ(established->protocol, kStreamVersion);
    EXPECT_EQ(established->Level(), 10);
    EXPECT_EQ(established->account.substr(6, 9), std::string("operator\0", 9));
    EXPECT_EQ(established->account.substr(kAccountPasswordOffset, kAccountPasswordSize),
              std::string(kAccountPasswordSize, '\0'));
    EXPECT_EQ(established->account.substr(1296, 8), "01234567");
    EXPECT_TRUE(m_events.WaitState(STREAM_STATE_STREAMING));
    EXPECT_EQ(m_events.States(), (std::vector<uint32_t>{1, 3, 5}));

    const auto hello = appliance.WaitFrame(STREAM_HELLO);
    ASSERT_TRUE(hello);
    EXPECT_EQ((*hello)["body"].asString(), "dab70704");
    EXPECT_EQ((*hello)["version"].asUInt(), kStreamVersion);
    EXPECT_EQ((*hello)["destination_module"].asUInt(), kStreamModule);
    const auto login = appliance.WaitFrame(STREAM_LOGIN);
    ASSERT_TRUE(login);
    const Json::Value& record = (*login)["login"];
    EXPECT_EQ(record["user"].asString(), "operator");
    EXPECT_EQ(record["password"].asString(), "secret");
    EXPECT_EQ(record["client"].asString(), "RaveloTest");
    EXPECT_EQ(record["computer"].asString(), ravelo::platform::LocalHostName().substr(0, 63));
    EXPECT_TRUE(std::regex_match(record["os"].asString(), std::regex(R"(Linux \S+ \(build \d+\))")))
        << record["os"].asString();
    EXPECT_EQ(record["sdk"].asUInt(), 0x0407B7DAu);
    EXPECT_EQ(record["kind"].asUInt(), 1u);
    // The login goes with the session the appliance's hello gave.
    EXPECT_EQ((*login)["session"].asUInt(), 0x5E550001u);

    // Leap seconds and the description follow the login.
    const auto* leap = m_events.Wait(STREAM_EVENT_LEAP_SECONDS, [](CMessage& m) { return m.GetConnectionId() == 1; });
    ASSERT_NE(leap, nullptr);
    const auto* description = m_events.Wait(STREAM_EVENT_DESCRIPTION);
    ASSERT_NE(description, nullptr);
    std::string version;
    std::string lead(8, '\0');
    std::string appliance288(kApplianceRecordSize, '\0');
    description->message->Read(version).ReadBlock(lead.data(), 8).ReadBlock(appliance288.data(), kApplianceRecordSize);
    EXPECT_EQ(version, "000A0006004200040002000B");
    EXPECT_EQ(appliance288.substr(26, 10), std::string("127.0.0.1\0", 10));
    EXPECT_EQ(appliance288.substr(90, 10), std::string("appliance\0", 10));
    const uint16_t port =
        static_cast<uint16_t>(static_cast<uint8_t>(appliance288[24]) | static_cast<uint8_t>(appliance288[25]) << 8);
    EXPECT_EQ(port, appliance.Port());
}

// An appliance older than 4.0.0 whose hello leaves out its version and flag: an account above
// level 90 comes to the SDK as 90; a newer one keeps it.
TEST_F(SdkStream, OldApplianceRuleEndToEnd)
{
    struct Case {
        const char* config;
        uint16_t level;
    };
    const Case cases[] = {
        {R"({"cmd":"config","hello_version":null,"accounts":{"operator":{"password":"secret","level":95}}})", 90},
        {R"({"cmd":"config","hello_version":67108864,"hello_flag":1,)"
         R"("accounts":{"operator":{"password":"secret","level":95}}})",
         95},
    };
    for (const auto& c : cases) {
        TestAppliance appliance(m_certificates);
        ASSERT_TRUE(appliance.Started());
        ASSERT_TRUE(appliance.Command(c.config));
        Start();
        const auto established = Establish(1, appliance.Port());
        ASSERT_TRUE(established) << c.config;
        EXPECT_EQ(established->Level(), c.level) << c.config;
        m_layer.reset();
        m_events.Drain(std::chrono::milliseconds(10));
    }
}

TEST_F(SdkStream, ClockStatusAndLeapSeconds)
{
    TestAppliance appliance(m_certificates);
    ASSERT_TRUE(appliance.Started());
    ASSERT_TRUE(appliance.Command(R"({"cmd":"config","time_delay_ms":40,"time_offset_us":2000000,)"
                                  R"("leap":[1167264036000000,18000000,18999999]})"));
    Start();
    ASSERT_TRUE(Establish(1, appliance.Port()));
    const auto* leap = m_events.Wait(STREAM_EVENT_LEAP_SECONDS, [](CMessage& m) {
        int64_t at = 0;
        uint8_t before = 0;
        uint8_t after = 0;
        m.Read(at).Read(before).Read(after);
        return before == 18 && after == 18;
    });
    EXPECT_NE(leap, nullptr);
    const auto* clock = m_events.Wait(STREAM_EVENT_CLOCK, [](CMessage& m) {
        int64_t roundTrip = 0;
        uint8_t synced = 0;
        m.Read(roundTrip).Read(synced);
        return synced == 1;
    });
    ASSERT_NE(clock, nullptr);
    int64_t roundTrip = 0;
    uint8_t synced = 0;
    int64_t offset = 0;
    uint32_t source = 0;
    clock->message->Read(roundTrip).Read(synced).Read(offset).Read(source);
    EXPECT_GE(roundTrip, 40000);
    EXPECT_LT(roundTrip, 5000000);
    EXPECT_EQ(offset, 2000000 - roundTrip / 2);
    EXPECT_EQ(source, 1u);

    // Each cycle sends the status report, then the time request.
    const auto status = appliance.WaitFrame(STREAM_STATUS);
    ASSERT_TRUE(status);
    const auto request = appliance.WaitFrame(STREAM_TIME);
    ASSERT_TRUE(request);
    const std::string body = ravelo::test::FromHex((*status)["body"].asString());
    ASSERT_EQ(body.size(), 24u);
    uint32_t cpu = 0;
    uint32_t memory = 0;
    std::memcpy(&cpu, body.data() + 16, 4);
    std::memcpy(&memory, body.data() + 20, 4);
    EXPECT_LE(cpu, 100u);
    EXPECT_GT(memory, 0u);
    EXPECT_LE(memory, 100u);
}

// Request 21 binds a context; messages to a context carry its id in word 36 both ways.
TEST_F(SdkStream, BindingAndApplicationMessages)
{
    TestAppliance appliance(m_certificates);
    ASSERT_TRUE(appliance.Started());
    Start();
    ASSERT_TRUE(Establish(1, appliance.Port()));
    ASSERT_TRUE(m_events.WaitState(STREAM_STATE_STREAMING));
    ClientRecord record(12);
    const int64_t before = MonotonicMicroseconds();
    m_layer->PostBind(1, true, record);
    const auto* bound = m_events.Wait(STREAM_EVENT_SERVICE_BOUND);
    ASSERT_NE(bound, nullptr);
    uint32_t context = 0;
    uint32_t service = 0;
    uint16_t level = 0;
    bound->message->Read(context).Read(service).Read(level);
    EXPECT_EQ(context, 12u);
    EXPECT_EQ(service, 7u);
    EXPECT_EQ(level, 10);
    EXPECT_GT(bound->message->GetTimestamp(), before);
    EXPECT_LE(bound->message->GetTimestamp(), MonotonicMicroseconds());
    const auto bind = appliance.WaitFrame(STREAM_SERVICE_BIND);
    ASSERT_TRUE(bind);
    EXPECT_EQ((*bind)["body"].asString(),
              "01"
              "0c000000"
              "0c000000"
              "01000000"
              "ffffffff"
              "ffffffff"
              "0a000000"
              "00000000");

    auto* message = new CMessage(0x110001, 0x11, 0, 0x01000001);
    message->Write(std::string("to the appliance"));
    m_layer->PostSend(message, 1, 12);
    const auto sent = appliance.WaitFrame(0x110001);
    ASSERT_TRUE(sent);
    EXPECT_EQ((*sent)["source_address"].asUInt(), 12u);
    EXPECT_EQ((*sent)["version"].asUInt(), 0x01000001u);
    EXPECT_EQ((*sent)["destination_module"].asUInt(), 0x11u);
    EXPECT_EQ((*sent)["session"].asUInt(), (*bind)["session"].asUInt());
    EXPECT_EQ((*sent)["body"].asString(), Hex(std::string("\x10\0\0\0to the appliance", 20)));

    // A message without a body goes as its 48 header bytes alone.
    m_layer->PostSend(new CMessage(0x110003, 0x11, 0, 0x01000001), 1, 12);
    const auto empty = appliance.WaitFrame(0x110003);
    ASSERT_TRUE(empty);
    EXPECT_EQ((*empty)["length"].asUInt(), 0u);
    EXPECT_EQ((*empty)["source_address"].asUInt(), 12u);

    ASSERT_TRUE(appliance.Command(R"({"cmd":"send","id":1114114,"version":16777217,"context":12,"body":"0a0b"})"));
    const auto* data = m_events.Wait(STREAM_EVENT_DATA);
    ASSERT_NE(data, nullptr);
    CMessage& wrapper = *data->message;
    EXPECT_EQ(wrapper.GetConnectionId(), 1u);
    EXPECT_EQ(wrapper.GetClientId(), 12u);
    EXPECT_EQ(wrapper.GetSourceAddress(), 0u);
    wrapper.PopHeader();
    EXPECT_EQ(wrapper.GetId(), 0x110002u);
    EXPECT_EQ(wrapper.GetSourceAddress(), 12u);
    EXPECT_EQ(wrapper.GetSourceModule(), 0x11);
    EXPECT_EQ(Hex(BodyBytes(wrapper)), "0a0b");
}

TEST_F(SdkStream, ReportsOfTheAppliance)
{
    TestAppliance appliance(m_certificates);
    ASSERT_TRUE(appliance.Started());
    Start();
    ASSERT_TRUE(Establish(1, appliance.Port()));
    ASSERT_TRUE(appliance.Command(R"({"cmd":"challenge"})"));
    ASSERT_TRUE(appliance.Command(R"({"cmd":"module_stopped","context":12,"module":17})"));
    ASSERT_TRUE(appliance.Command(R"({"cmd":"values","entries":[[5,-1],[2,7],[5,9]]})"));
    ASSERT_TRUE(appliance.Command(R"({"cmd":"conninfo","id":3,"record":")" + std::string(144, 'e') + R"("})"));
    ASSERT_TRUE(appliance.Command(R"({"cmd":"forced_close","value":1,"text":"firmware update","reason":2})"));
    struct Expect {
        uint32_t n;
        std::string hex;
    };
    const Expect expects[] = {
        {STREAM_EVENT_MODULE_STOPPED, "0c0000001100"},
        {STREAM_EVENT_VALUE_LIST,
         "02000000"
         "02000000"
         "0700000000000000"
         "05000000"
         "0900000000000000"},
        {STREAM_EVENT_CONNECTION_INFO, "03000000" + std::string(144, 'e')},
        {STREAM_EVENT_SERVER_CLOSE,
         "01000000"
         "0f000000" +
             Hex("firmware update") + "02000000"},
    };
    for (const auto& e : expects) {
        const auto* event = m_events.Wait(e.n);
        ASSERT_NE(event, nullptr) << e.n;
        EXPECT_EQ(Hex(BodyBytes(*event->message)), e.hex) << e.n;
        EXPECT_EQ(event->message->GetConnectionId(), 1u);
    }
}

// The login key is a setting: the appliance that shares it lets the login in, another does not.
TEST_F(SdkStream, LoginKeySettingAndRefusedLogins)
{
    struct Case {
        std::string sdkKey;
        std::string applianceKey;
        std::string password;
        bool accepted;
    };
    const Case cases[] = {
        {"", "", "secret", true},
        {"00112233445566778899AABBCCDDEEFF", "00112233445566778899AABBCCDDEEFF", "secret", true},
        {"00112233445566778899AABBCCDDEEFF", "", "secret", false},
        {"", "", "wrong", false},
    };
    uint32_t id = 1;
    for (const auto& c : cases) {
        ravelo::test::EnvironmentGuard key;
        if (!c.sdkKey.empty())
            key.Set("QUELTO_LOGIN_KEY", c.sdkKey);
        TestAppliance appliance(m_certificates, true, 0, c.applianceKey);
        ASSERT_TRUE(appliance.Started());
        Start();
        Connect(id, appliance.Port(), "operator", c.password);
        const uint32_t last = c.accepted ? STREAM_STATE_STREAMING : STREAM_STATE_AUTHENTICATION_FAILED;
        ASSERT_TRUE(m_events.WaitState(last)) << c.sdkKey << " " << c.password;
        if (!c.accepted) {
            // The refused connection rests at 0: the appliance's close posts nothing more.
            ASSERT_TRUE(appliance.Command(R"({"cmd":"close"})"));
            ASSERT_TRUE(appliance.WaitNamed("closed"));
            m_events.Drain(std::chrono::milliseconds(1500));
        }
        const auto states = m_events.States();
        EXPECT_EQ(std::vector<uint32_t>(states.end() - 3, states.end()), (std::vector<uint32_t>{1, 3, last}));
        m_layer.reset();
        m_events.Drain(std::chrono::milliseconds(10));
        ++id;
    }
}

// The same frames written in one piece or one byte a write give the same events.
TEST_F(SdkStream, ByteWiseAndCoalescedWritesGiveTheSameEvents)
{
    const std::string frames =
        R"([{"id":2424857,"body":"0900000011aa"},)"
        R"({"id":2424858,"body":"020000000100000002000000000000000300000004000000000000000000"},)"
        R"({"id":1114115,"version":16777217,"context":9,"body":"00"},)"
        R"({"id":1114116,"version":16777217,"context":9,"compress":true,"body":")" +
        std::string(4000, '7') +
        R"("},)"
        R"({"id":2424842,"body":""}])";
    std::vector<std::vector<std::string>> runs;
    for (const char* mode : {"whole", "bytes"}) {
        TestAppliance appliance(m_certificates);
        ASSERT_TRUE(appliance.Started());
        Start();
        ASSERT_TRUE(Establish(1, appliance.Port()));
        ASSERT_TRUE(m_events.WaitState(STREAM_STATE_STREAMING));
        m_events.Drain(std::chrono::milliseconds(300));
        ASSERT_TRUE(
            appliance.Command(std::string(R"({"cmd":"batch","mode":")") + mode + R"(","frames":)" + frames + "}"));
        std::vector<std::string> events;
        for (uint32_t n :
             {STREAM_EVENT_MODULE_STOPPED, STREAM_EVENT_VALUE_LIST, STREAM_EVENT_DATA, STREAM_EVENT_DATA}) {
            const auto* e = m_events.Wait(n);
            ASSERT_NE(e, nullptr) << mode << " " << n;
            CMessage& m = *e->message;
            if (n == STREAM_EVENT_DATA)
                m.PopHeader();
            events.push_back(std::to_string(n) + ":" + std::to_string(m.GetId()) + ":" + Hex(BodyBytes(m)));
        }
        runs.push_back(events);
        m_layer.reset();
        m_events.Drain(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0], runs[1]);
    EXPECT_EQ(runs[0][3].substr(runs[0][3].rfind(':') + 1), std::string(4000, '7'));
}

// A body cut short by the close, one that does not expand and a length of 1 GiB end the stream
// (state 7) without an application event.
TEST_F(SdkStream, CutUnexpandableAndHugeBodies)
{
    const char* commands[] = {
        R"({"cmd":"send","id":1114117,"version":16777217,"body":"0102030405","cut":2})",
        R"({"cmd":"send","id":1114118,"version":16777217,"flags":1,"body":"0a0000007e7e7e7e"})",
        R"({"cmd":"send","id":1114119,"version":16777217,"length":1073741824,"body":"00"})",
    };
    for (const char* command : commands) {
        TestAppliance appliance(m_certificates);
        ASSERT_TRUE(appliance.Started());
        Start();
        ASSERT_TRUE(Establish(1, appliance.Port()));
        ASSERT_TRUE(m_events.WaitState(STREAM_STATE_STREAMING));
        ASSERT_TRUE(appliance.Command(command));
        EXPECT_TRUE(m_events.WaitState(STREAM_STATE_LOST)) << command;
        EXPECT_FALSE(m_events.Wait(STREAM_EVENT_DATA, {}, std::chrono::milliseconds(200))) << command;
        EXPECT_TRUE(appliance.WaitNamed("closed")) << command;
        m_layer.reset();
        m_events.Drain(std::chrono::milliseconds(10));
    }
}

// After the appliance drops the connection (state 7) and comes back on the same port, a new
// connect on the same id streams again.
TEST_F(SdkStream, TcpCloseThenRestartOnTheSamePort)
{
    TestAppliance appliance(m_certificates);
    ASSERT_TRUE(appliance.Started());
    Start();
    ASSERT_TRUE(Establish(1, appliance.Port()));
    ASSERT_TRUE(appliance.Command(R"({"cmd":"close"})"));
    ASSERT_TRUE(m_events.WaitState(STREAM_STATE_LOST));
    ASSERT_TRUE(appliance.Command(R"({"cmd":"restart"})"));
    // The swept socket frees the id within a tick.
    m_events.Drain(std::chrono::milliseconds(1200));
    const auto again = Establish(1, appliance.Port());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->name, "TestAppliance");
    EXPECT_TRUE(m_events.WaitState(STREAM_STATE_STREAMING));
}

TEST_F(SdkStream, DisconnectRequestEndsTheStream)
{
    TestAppliance appliance(m_certificates);
    ASSERT_TRUE(appliance.Started());
    Start();
    ASSERT_TRUE(Establish(1, appliance.Port()));
    m_layer->PostDisconnect(1);
    ASSERT_TRUE(m_events.WaitState(STREAM_STATE_DISCONNECT_FORCED));
    const auto* closed = m_events.Wait(STREAM_EVENT_CLOSED);
    ASSERT_NE(closed, nullptr);
    EXPECT_TRUE(appliance.WaitNamed("closed"));
    m_events.Drain(std::chrono::milliseconds(300));
    EXPECT_EQ(m_events.States().back(), static_cast<uint32_t>(STREAM_STATE_DISCONNECT_FORCED));
}

// What the SDK sends first is the 52-byte client hello, as openssl s_server shows it, over TLS 1.2
// with AES128-SHA.
TEST_F(SdkStream, ClientHelloReachesOpensslServer)
{
    const uint16_t port = ravelo::test::FreePort();
    ravelo::test::TempFolder folder("sdkserver");
    const std::string output = folder.File("server.out");
    ravelo::test::ScriptPeer server({"/bin/sh", "-c",
                                     "exec openssl s_server -tls1_2 -cipher AES128-SHA:@SECLEVEL=0 -cert '" +
                                         m_certificates.ServerCertificate() + "' -key '" + m_certificates.ServerKey() +
                                         "' -accept 127.0.0.1:" + std::to_string(port) + " > '" + output + "' 2>&1"});
    auto contents = [&] {
        std::ifstream in(output, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    };
    ASSERT_TRUE(ravelo::test::WaitUntil([&] { return contents().find("ACCEPT") != std::string::npos; },
                                        std::chrono::seconds(20)));
    Start();
    Connect(1, port);
    ASSERT_TRUE(m_events.WaitState(STREAM_STATE_CONNECTING));
    const std::string hello = ravelo::test::WireScript("header 0x25000a 0x0100000A 0 dab70704 0 0x25");
    ASSERT_EQ(hello.size(), 52u);
    ASSERT_TRUE(
        ravelo::test::WaitUntil([&] { return contents().find(hello) != std::string::npos; }, std::chrono::seconds(10)));
    m_layer.reset();
    server.Terminate();
    std::string hex;
    ASSERT_EQ(ravelo::test::RunCommand("xxd -p '" + output + "' | tr -d '\\n'", hex), 0);
    EXPECT_NE(hex.find(Hex(hello)), std::string::npos) << hex;
    EXPECT_NE(contents().find("AES128-SHA"), std::string::npos);
}

}  // namespace
}  // namespace quelto
