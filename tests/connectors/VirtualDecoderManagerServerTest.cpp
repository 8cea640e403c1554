// Module 3 over QueltoSDK in the real RaveloServer (KOR connection on a fresh data folder) with the
// test appliance and a console program on the kernel link: subscription, connect, the connection
// record without the password, the appliance's loops as decoders with extra records and status,
// the decoder list with the setup's time zone, a configured decoder that survives a restart, and
// the appliance's passings reaching the clients and "Passings.data", the SDK's own lines of the
// connect path, and a refused login told again by the supervision tick.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <regex>
#include <span>
#include <string>
#include <vector>

#include "framework/data/BasePassing.h"
#include "framework/kernel/TTBuffer.h"
#include "framework/views/DMDecoder.h"
#include "framework/views/DMMessages.h"
#include "framework/views/DMPort.h"
#include "framework/views/DMRecords.h"
#include "platform/DataProtection.h"
#include "server/connectors/CompetitorExportRecord.h"
#include "server/connectors/DecoderRecords.h"
#include "server/connectors/KORConnector.h"
#include "server/connectors/N6DataConnector.h"
#include "server/connectors/VirtualDecoderManager.h"
#include "tests/connectors/DecoderClient.h"
#include "tests/connectors/ExportConsole.h"
#include "tests/sdk/support/TestAppliance.h"
#include "tests/server/RecordHex.h"
#include "tests/support/BufferBytes.h"
#include "tests/support/Command.h"
#include "tests/support/Files.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/WaitUntil.h"

namespace ravelo::test {
namespace {

using records::U32Hex;

constexpr const char* kPassword = "Appl1ance-Pw";
// Its bytes as the client prints payloads.
constexpr const char* kPasswordHex = "4170706c31616e63652d5077";
// The appliance's request ids of the event streams the cases feed: passings, loop triggers,
// passing triggers, I/O events, manual events.
constexpr uint32_t kEventStreams[] = {0x30032, 0x3002A, 0x30108, 0x3000A, 0x3002E};

std::string HexOf(const CTTBuffer& buffer)
{
    return Hex(std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetLength()));
}

// Two decoders on loops 1 and 2, a loop without a device, and a device of another type.
constexpr const char* kTables = R"({"cmd": "hm_tables", "tables": {
    "device": [{"id": 4097, "systemsetupid": 5, "loopid": 1, "type": 51, "statusflags": 3, "syncmethod": 1,
                "connectionip": 167772170, "name": "DecA"},
               {"id": 4098, "systemsetupid": 5, "loopid": 2, "type": 51, "statusflags": 3, "syncmethod": 2,
                "connectionip": 184549386, "name": "DecB"},
               {"id": 4099, "systemsetupid": 5, "type": 50, "statusflags": 3, "name": "Other"}],
    "loop": [{"id": 1, "systemsetupid": 5, "statusflags": 1, "name": "L1", "description": "Start"},
             {"id": 2, "systemsetupid": 5, "statusflags": 1, "name": "L2", "description": "Split"},
             {"id": 3, "systemsetupid": 5, "statusflags": 0, "name": "L3"}]}})";

class VirtualDecoderManagerServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(appliance.Started());
        ASSERT_TRUE(appliance.Command(std::string(R"({"cmd": "config", "accounts": {"operator": {"password": ")") +
                                      kPassword + R"(", "level": 10}}, "time_offset_us": )" +
                                      std::to_string(TestAppliance::RealClockOffsetUs()) +
                                      R"(, "on_bound": [{"cmd": "am_greet"}, {"cmd": "hm_start"}]})"));
        ASSERT_TRUE(appliance.Command(R"({"cmd": "am_setups", "setups": [{"id": 5, "description": "Track",
            "timezoneid": "Europe/Amsterdam"}], "active": 5})"));
        ASSERT_TRUE(appliance.Command(kTables));
        std::filesystem::create_directories(environment.DataFolder() + "Config");
        WriteWholeFile(environment.DataFolder() + "Config/Server.xml",
                       "<?xml version=\"1.0\"?>\r\n<Kernel><KORConnection>enabled</KORConnection></Kernel>\r\n");
        StartServer();
    }
    void TearDown() override { StopServer(); }

    void StartServer(const std::map<std::string, std::string>& extra = {})
    {
        client.reset();
        std::map<std::string, std::string> variables = {
            {"TZ", "UTC0"}, {"QUELTO_CA_FILE", certificates.CaFile()}, {"RAVELO_HOST_NAME", "timing-pc"}};
        for (const auto& [key, value] : extra)
            variables[key] = value;
        ASSERT_EQ(StartServerListening(environment, server, "server" + std::to_string(++runs), {}, variables),
                  ServerStart::kListening)
            << server->Out() << server->Err();
        client = StartDecoderClient(environment);
        ASSERT_NE(client, nullptr);
        ASSERT_FALSE(client->WaitLine("MODULE3 UP", kProgramWait).empty());
    }
    // A second server on the same appliance: data folder, ports, named objects and computer id of
    // its own, with its kernel-link client.
    struct SOtherServer {
        ServerEnvironment environment;
        std::unique_ptr<ChildProgram> server;
        std::unique_ptr<ScriptPeer> client;
        std::string LogText() const { return LogTextOf(environment); }
    };
    std::unique_ptr<SOtherServer> StartOtherServer(const std::string& computerId)
    {
        auto other = std::make_unique<SOtherServer>();
        std::filesystem::create_directories(other->environment.DataFolder() + "Config");
        WriteWholeFile(other->environment.DataFolder() + "Config/Server.xml",
                       "<?xml version=\"1.0\"?>\r\n<Kernel><KORConnection>enabled</KORConnection></Kernel>\r\n");
        EXPECT_EQ(StartServerListening(
                      other->environment, other->server, "server-" + computerId, {},
                      {{"TZ", "UTC0"},
                       {"QUELTO_CA_FILE", certificates.CaFile()},
                       {"RAVELO_HOST_NAME", "backup-pc"},
                       {"RAVELO_COMPUTER_ID", computerId},
                       {"RAVELO_OBJECT_PREFIX", "srv" + computerId + "-" + std::to_string(::getpid()) + "-"}}),
                  ServerStart::kListening)
            << other->server->Out() << other->server->Err();
        other->client = StartDecoderClient(other->environment);
        EXPECT_NE(other->client, nullptr);
        if (other->client == nullptr || other->client->WaitLine("MODULE3 UP", kProgramWait).empty())
            return nullptr;
        return other;
    }
    void StopServer()
    {
        if (client != nullptr)
            for (const std::string& line : client->Seen())
                printed += line + "\n";
        client.reset();
        if (server != nullptr) {
            EXPECT_TRUE(server->Signal(SIGTERM));
            EXPECT_EQ(server->WaitExit(kProgramWait), 0) << server->Err();
            logs += server->Out() + server->Err();
        }
        server.reset();
    }

    static void Send(ScriptPeer& to, uint16_t type, const CTTBuffer& payload)
    {
        to.Send("56 send " + std::to_string(type) + " " + HexOf(payload));
    }
    void Send(uint16_t type, const CTTBuffer& payload) { Send(*client, type, payload); }
    void Send(uint16_t type) { client->Send("56 send " + std::to_string(type) + " -"); }
    static std::string Got(ScriptPeer& from, uint16_t type)
    {
        const std::string line = from.WaitLine("got " + std::to_string(type) + " ", kProgramWait);
        if (line.empty()) {
            ADD_FAILURE() << "no message " << type << " within " << kProgramWait.count() << " ms; the last lines:\n"
                          << from.Tail();
            return "<none>";
        }
        return line.substr(line.find(' ', 4) + 1);
    }
    std::string Got(uint16_t type) { return Got(*client, type); }
    static std::string Subscribe(ScriptPeer& to)
    {
        CTTBuffer b(4);
        b.Write(DM_CLIENT_PROTOCOL);
        Send(to, DM_REGISTER, b);
        return Got(to, DM_REGISTER);
    }
    std::string Subscribe() { return Subscribe(*client); }
    void Connect(ScriptPeer& to, const std::string& password, uint8_t requestMaster, uint32_t allowChanges)
    {
        SConnectRequest request;
        request.hostName = "appliance";
        request.hostAddress = "127.0.0.1:" + std::to_string(appliance.Port());
        request.userName = "operator";
        request.password = password;
        request.requestMaster = requestMaster;
        request.allowN6ServerChanges = allowChanges;
        CTTBuffer b(64);
        request.Write(b);
        Send(to, DM_APPLIANCE_CONNECT, b);
    }
    void Connect(const std::string& password, uint8_t requestMaster = 1)
    {
        Connect(*client, password, requestMaster, 0);
    }
    void States(std::initializer_list<uint32_t> states)
    {
        for (uint32_t state : states)
            EXPECT_EQ(Got(DM_CONNECTION_STATE), U32Hex(state)) << "waiting for state " << state;
    }
    std::string Seen() const
    {
        std::string all;
        for (const std::string& line : client->Seen())
            all += line.substr(0, 120) + "\n";
        return all;
    }
    // The payload of the first message of the type the client printed, from its start; empty when none.
    std::string SeenPayload(uint16_t type) const
    {
        const std::string prefix = "got " + std::to_string(type) + " ";
        for (const std::string& line : client->Seen())
            if (line.rfind(prefix, 0) == 0)
                return line.substr(prefix.size());
        return {};
    }
    // What Got printed as bytes; nothing (so that every read fails) for an answer that is no hex.
    static void WriteHex(CTTBuffer& b, const std::string& hex)
    {
        if (hex.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos)
            for (size_t i = 0; i + 1 < hex.size(); i += 2)
                b.Write(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
        b.Rewind();
    }
    static CDMDecoder DecoderOf(const std::string& hex)
    {
        CTTBuffer b(256);
        WriteHex(b, hex);
        CDMDecoder decoder;
        b.Read(decoder.m_id);
        EXPECT_TRUE(decoder.ReadFullForm(b));
        return decoder;
    }
    // The passings of an 80 the client printed.
    static std::vector<CBasePassing> PassingsOf(const std::string& hex)
    {
        if (hex == "<none>") {
            ADD_FAILURE() << "no passings";
            return {};
        }
        CTTBuffer b(4096);
        WriteHex(b, hex);
        uint32_t marker = 0;
        uint32_t count = 0;
        b.Read(marker).Read(count);
        EXPECT_EQ(marker, 0xFFFFFFFFu);
        std::vector<CBasePassing> passings(count);
        for (CBasePassing& passing : passings) {
            b.Read(passing.m_id);
            passing.Serialize(b, true);
        }
        EXPECT_FALSE(b.IsReadFailed()) << hex;
        return passings;
    }
    // The transponders of an 82 the client printed (its list form: count, then each passing's
    // id and buffer form), in list order; with ids, the appliance's ids instead.
    static std::vector<uint32_t> RestoreListOf(const std::string& hex, bool ids = false)
    {
        CTTBuffer b(4096);
        WriteHex(b, hex);
        uint32_t count = 0;
        b.Read(count);
        std::vector<uint32_t> transponders;
        for (uint32_t i = 0; i < count && !b.IsReadFailed(); ++i) {
            CBasePassing passing;
            b.Read(passing.m_id);
            passing.Serialize(b, true);
            EXPECT_EQ(passing.m_id, passing.m_decoderPassingId) << "the appliance's id";
            transponders.push_back(ids ? passing.m_id : passing.m_transponder);
        }
        EXPECT_FALSE(b.IsReadFailed()) << hex;
        return transponders;
    }
    // Loop 1 on timeline 1 through request 66.
    void ConfigureLoop1(uint32_t photocell1Input = 1)
    {
        CDMDecoder settings(1);
        settings.m_timelineId = 1;
        settings.m_photocell1Function = photocell1Input;
        CTTBuffer b(256);
        settings.WriteSettings(b);
        Send(DM_DECODER_MODIFY, b);
        ASSERT_EQ(DecoderOf(Got(DM_DECODER_MODIFY)).m_connected, 1u);
        // The first configured decoder restarts the live data: module 3 asks for every stream again.
        // An item the appliance sends before the new streams are open reaches no handle (a trigger
        // is lost, a passing comes back as resent), so the cases send theirs after.
        for (const uint32_t stream : kEventStreams)
            ASSERT_TRUE(appliance.WaitStreamRequests(stream, 2)) << std::hex << stream;
    }
    void ConnectWithDecoders()
    {
        EXPECT_EQ(Subscribe().substr(0, 8), "00000000");
        Connect(kPassword);
        States({1, 3, 5});
        for (int decoder = 0; decoder < 2; ++decoder)
            ASSERT_NE(Got(DM_DECODER_ADD), "<none>") << Seen();
    }
    // The server's log files.
    static std::string LogTextOf(const ServerEnvironment& of)
    {
        std::string all;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(of.DataFolder() + "Log", error))
            all += ReadWholeFile(entry.path().string());
        return all;
    }
    std::string LogText() const { return LogTextOf(environment); }
    // One value of module 3's settings file, as xmllint reads it.
    std::string Setting(const std::string& path) const
    {
        const std::string command = "xmllint --xpath 'string(/settings/" + path + ")' '" + environment.DataFolder() +
                                    "Config/Module0003.xml' 2>/dev/null";
        std::string out;
        if (FILE* pipe = ::popen(command.c_str(), "r")) {
            char buffer[256];
            while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
                out += buffer;
            ::pclose(pipe);
        }
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
            out.pop_back();
        return out;
    }
    std::string SettingsText() const
    {
        std::string all;
        for (const auto& entry : std::filesystem::directory_iterator(environment.DataFolder() + "Config"))
            if (entry.path().extension() == ".xml")
                all += ReadWholeFile(entry.path().string());
        return all;
    }
    // Every file of the test's folder and the server's output; the password's bytes in every payload
    // module 3 sent are looked for by their hex.
    std::string Everything() const
    {
        std::string all = logs;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(environment.root))
            if (entry.is_regular_file())
                all += ReadWholeFile(entry.path().string());
        return all;
    }

    // The "RaveloConnections" text of the next setup commit the appliance got that holds one and
    // passes the test; "<none>" when none came.
    std::string WaitConnectionList(const std::function<bool(const std::string&)>& test)
    {
        for (;;) {
            const auto frame = appliance.WaitFrame(0x10000B, kProgramWait);
            if (!frame.has_value())
                return "<none>";
            const std::string hex = (*frame)["body"].asString();
            std::string text;
            for (size_t i = 0; i + 1 < hex.size(); i += 2)
                text += static_cast<char>(std::stoul(hex.substr(i, 2), nullptr, 16));
            const size_t begin = text.find("<connections>");
            const size_t end = text.find("</connections>", begin);
            if (begin == std::string::npos || end == std::string::npos)
                continue;
            const std::string list = text.substr(begin, end + 14 - begin);
            if (test(list))
                return list;
        }
    }
    // Waits through the client's 306s until one says master.
    static bool WaitMaster(ScriptPeer& peer)
    {
        for (std::string state = Got(peer, DM_MANAGER_VALUE); state != "<none>"; state = Got(peer, DM_MANAGER_VALUE))
            if (state == U32Hex(1))
                return true;
        return false;
    }

    TestCertificates certificates;
    TestAppliance appliance{certificates};
    ServerEnvironment environment;
    std::unique_ptr<ChildProgram> server;
    std::unique_ptr<ScriptPeer> client;
    std::string logs;
    // Every line the client printed, of every run.
    std::string printed;
    int runs = 0;
};

TEST_F(VirtualDecoderManagerServerTest, LoopsBecomeDecodersAndAConfiguredOneSurvivesARestart)
{
    // u32 0 and the server computer's host name.
    CTTBuffer host(16);
    host.WriteText("timing-pc");
    EXPECT_EQ(Subscribe(), U32Hex(0) + HexOf(host));
    Connect(kPassword);
    States({1, 3, 5});
    // The record of the connect (it may come before the streaming state): version and MAC of the
    // appliance, the password's place empty.
    const std::string record = SeenPayload(DM_CONNECTION_SETTINGS);
    ASSERT_FALSE(record.empty()) << Seen();
    SConnectionRecord connection;
    CTTBuffer recordBytes(128);
    WriteHex(recordBytes, record);
    ASSERT_TRUE(connection.Read(recordBytes));
    EXPECT_EQ(connection.applianceVersion, 0x04010000u);
    EXPECT_EQ(connection.applianceMac, 0xC3D4E5F6u);
    EXPECT_EQ(connection.connected, 1u);
    EXPECT_EQ(connection.userName, "operator");
    EXPECT_NE(record.find("6f70657261746f7200000000"), std::string::npos) << "operator, then an empty password";
    for (int decoder = 0; decoder < 2; ++decoder) {
        const CDMDecoder added = DecoderOf(Got(DM_DECODER_ADD));
        EXPECT_TRUE(added.m_id == 1 || added.m_id == 2) << added.m_id;
        EXPECT_EQ(added.m_enabled, 1u);
        EXPECT_EQ(added.m_connected, 0u);
        EXPECT_NE(Got(DM_DECODER_SYNC), "<none>");
        EXPECT_NE(Got(DM_STATUS), "<none>");
    }

    Send(DM_DECODER_LIST);
    const std::string list = Got(DM_DECODER_LIST);
    EXPECT_EQ(list.substr(0, 8), U32Hex(2));
    CTTBuffer zone(32);
    zone.WriteText("Europe/Amsterdam");
    EXPECT_NE(list.find(HexOf(zone)), std::string::npos) << list;

    // Loop 1 on timeline 1: connected, on a port of its own, kept in the settings.
    CDMDecoder settings(1);
    settings.m_timelineId = 1;
    CTTBuffer b(256);
    settings.WriteSettings(b);
    Send(DM_DECODER_MODIFY, b);
    const CDMDecoder changed = DecoderOf(Got(DM_DECODER_MODIFY));
    EXPECT_EQ(changed.m_id, 1u);
    EXPECT_EQ(changed.m_timelineId, 1u);
    EXPECT_EQ(changed.m_connected, 1u);
    EXPECT_NE(Got(DM_DECODER_SYNC), "<none>");
    EXPECT_NE(Got(DM_STATUS), "<none>");

    // 8203 from outside with the SDK's queue empty does nothing; the state reply comes next.
    Send(CVirtualDecoderManager::kSdkMessage);
    Send(DM_CONNECTION_STATE);
    const size_t mark = client->Seen().size();
    EXPECT_EQ(Got(DM_CONNECTION_STATE), U32Hex(5));
    EXPECT_EQ(client->Seen().size(), mark + 1) << Seen();

    StopServer();
    const std::string saved = SettingsText();
    EXPECT_EQ(Setting("KOR/Password").rfind("enc:", 0), 0u) << saved;
    EXPECT_EQ(Setting("KOR/Decoders/Count"), "1") << saved;
    EXPECT_EQ(Setting("KOR/Decoders/Decoder0/DecoderID"), "1");
    EXPECT_EQ(Setting("KOR/Decoders/Decoder0/TimelineID"), "1");
    EXPECT_EQ(Setting("KOR/Decoders/Decoder0/Photocell1Input"), "1");
    EXPECT_EQ(Setting("KOR/Decoders/Decoder0/Photocell2Input"), "0");
    EXPECT_EQ(Setting("KOR/Decoders/Decoder0/StartPulseInput"), "2");
    EXPECT_EQ(Everything().find(kPassword), std::string::npos);
    EXPECT_EQ(printed.find(kPasswordHex), std::string::npos);

    // Connected again after the restart, the decoder comes back on its timeline.
    StartServer();
    EXPECT_EQ(Subscribe().substr(0, 8), "00000000");
    Connect(kPassword);
    States({1, 3, 5});
    bool configured = false;
    for (int decoder = 0; decoder < 2; ++decoder) {
        const CDMDecoder added = DecoderOf(Got(DM_DECODER_ADD));
        if (added.m_id == 1)
            configured = added.m_timelineId == 1 && added.m_connected == 1;
        EXPECT_NE(Got(DM_DECODER_SYNC), "<none>");
        EXPECT_NE(Got(DM_STATUS), "<none>");
    }
    EXPECT_TRUE(configured);

    // The device's status stream reaches the configured decoder (on its port since the restart) as 81: temperature 31; its loop's
    // status, with the receiver kinds from flag bit 2 on, gives the level of kind 1, else kind 2.
    ASSERT_TRUE(appliance.Command(R"({"cmd": "hm_live", "kind": "devicestatus", "items": [{"id": 7,
        "systemsetupid": 5, "deviceid": 4097, "temperature": 31, "flags": 0}]})"));
    const std::string deviceStatus = Got(DM_STATUS);
    EXPECT_EQ(deviceStatus.substr(0, 8), U32Hex(1)) << deviceStatus;
    EXPECT_EQ(deviceStatus.substr(18, 2), "1f") << deviceStatus;
    struct SLoopCase {
        const char* what;
        uint32_t flags;
        const char* noise;
        const char* level;
    };
    uint32_t statusId = 8;
    for (const SLoopCase& c : {SLoopCase{"kind 2 in slot 0, -20 dB", 2 << 2, "[40, 255, 255, 255]", "e700"},
                               SLoopCase{"kind 1 in slot 0, -10 dB", 1 << 2, "[20, 255, 255, 255]", "0401"},
                               SLoopCase{"kind 2 before kind 1", (2 << 2) | (1 << 5), "[40, 20, 255, 255]", "0401"}}) {
        ASSERT_TRUE(appliance.Command(R"({"cmd": "hm_live", "kind": "loopstatus", "items": [{"id": )" +
                                      std::to_string(statusId++) + R"(, "systemsetupid": 5, "loopid": 1, "flags": )" +
                                      std::to_string(c.flags) + R"(, "noise": )" + c.noise + "}]}"));
        const std::string loopStatus = Got(DM_STATUS);
        EXPECT_EQ(loopStatus.substr(0, 12), U32Hex(1) + c.level) << c.what << ": " << loopStatus;
    }
    // Loop 2's decoder is not configured: its status streams make no 81.
    ASSERT_TRUE(appliance.Command(R"({"cmd": "hm_live", "kind": "loopstatus", "items": [{"id": 20,
        "systemsetupid": 5, "loopid": 2, "flags": 8, "noise": [40, 255, 255, 255]}]})"));

    // Timeline 0 removes it from the settings.
    settings.m_timelineId = 0;
    CTTBuffer cleared(256);
    settings.WriteSettings(cleared);
    Send(DM_DECODER_MODIFY, cleared);
    EXPECT_EQ(DecoderOf(Got(DM_DECODER_MODIFY)).m_connected, 0u);
    StopServer();
    EXPECT_EQ(Setting("KOR/Decoders/Count"), "0") << SettingsText();
    EXPECT_EQ(Everything().find(kPassword), std::string::npos);
    EXPECT_EQ(printed.find(kPasswordHex), std::string::npos);
}

TEST_F(VirtualDecoderManagerServerTest, AServerAskingToBeMasterIsElectedAlone)
{
    Subscribe();
    Connect(kPassword);
    States({1, 3, 5});
    // The first supervision after the setup is loaded holds the election.
    EXPECT_EQ(Got(DM_MANAGER_VALUE), U32Hex(1)) << Seen();
    // The entry is taken out first (306 still 1), then the state goes back to undecided.
    Send(DM_APPLIANCE_DISCONNECT);
    EXPECT_EQ(Got(DM_MANAGER_VALUE), U32Hex(1));
    EXPECT_EQ(Got(DM_MANAGER_VALUE), U32Hex(0));
    StopServer();
    const std::string log = LogText();
    EXPECT_NE(log.find("This Ravelo is the master"), std::string::npos) << log;
    EXPECT_EQ(log.find("This Ravelo is a slave"), std::string::npos) << log;
    // The first clock sync tells the setup and its zone; the master gives the setup its own zone.
    for (const char* line :
         {"System-setup: 'Track'", "Timezone information: 'Europe/Amsterdam'", "N6 Server synchronization source: ",
          "Initial offset relative to N6 Server: ", "Set timezone to 'Etc/GMT+0'"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
}

TEST_F(VirtualDecoderManagerServerTest, ASlaveWithAnotherZoneIsWarnedWithoutStopping)
{
    Subscribe();
    Connect(kPassword, 0);
    States({1, 3, 5});
    EXPECT_EQ(Got(DM_MANAGER_VALUE), U32Hex(2)) << Seen();
    // A slave adds no decoder to the appliance.
    CTTBuffer create(64);
    create.Write(0xFFFFFFFFu).WriteText("10.0.0.77").WriteText("Man").WriteText("Manual decoder");
    create.Write(uint32_t{0}).Write(uint8_t{0}).Write(uint32_t{0});
    Send(DM_DECODER_CONNECT, create);
    // The module goes on after the warning: a request is still answered.
    Send(DM_DECODER_LIST);
    EXPECT_NE(Got(DM_DECODER_LIST), "<none>");
    StopServer();
    const std::vector<uint32_t> frames = appliance.FrameIds();
    EXPECT_EQ(std::count(frames.begin(), frames.end(), 0x30027u), 0);
    const std::string log = LogText();
    for (const char* line : {"This Ravelo is a slave", "Wrong timezone: 'Etc/GMT+0'", "System-setup: 'Track'",
                             "createdecoder\tThis Ravelo is not the master"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    EXPECT_EQ(log.find("This Ravelo is the master"), std::string::npos) << log;
    EXPECT_EQ(log.find("Set timezone to"), std::string::npos) << "only a master sets the zone";
}

TEST_F(VirtualDecoderManagerServerTest, DropsDisconnectsAndRefusedLogins)
{
    EXPECT_EQ(Subscribe().substr(0, 8), "00000000");
    Connect(kPassword);
    States({1, 3, 5});
    for (int decoder = 0; decoder < 2; ++decoder)
        EXPECT_NE(Got(DM_DECODER_ADD), "<none>");

    // The appliance drops TCP: every decoder goes (a 66 each), the SDK reconnects by itself and the
    // decoders are built again from the complete loads.
    ASSERT_TRUE(appliance.Command(R"({"cmd": "close"})"));
    for (int decoder = 0; decoder < 2; ++decoder)
        EXPECT_EQ(DecoderOf(Got(DM_DECODER_MODIFY)).m_enabled, 0u);
    EXPECT_EQ(Got(DM_CONNECTION_STATE), U32Hex(7));
    const std::string afterDrop = Got(DM_DECODER_ADD);
    EXPECT_NE(afterDrop, "<none>") << Seen();
    EXPECT_NE(Got(DM_DECODER_ADD), "<none>");

    // 295: master state 306, every decoder dropped, then the forced disconnect.
    Send(DM_APPLIANCE_DISCONNECT);
    EXPECT_FALSE(client->WaitLine("got 306 " + U32Hex(0), kProgramWait).empty()) << Seen();
    for (int decoder = 0; decoder < 2; ++decoder)
        EXPECT_NE(Got(DM_DECODER_MODIFY), "<none>");
    EXPECT_EQ(Got(DM_CONNECTION_STATE), U32Hex(8));

    // A wrong password ends in state 4; the state request says so too.
    Connect("wrong");
    States({1, 3, 4});
    Send(DM_CONNECTION_STATE);
    EXPECT_EQ(Got(DM_CONNECTION_STATE), U32Hex(4));
    StopServer();
    EXPECT_EQ(Everything().find(kPassword), std::string::npos);
    EXPECT_EQ(printed.find(kPasswordHex), std::string::npos);
}

// The texts, each found after the one before it in the text; the first missing one, or empty.
std::string FirstOutOfOrder(const std::string& text, const std::vector<std::string>& texts)
{
    size_t at = 0;
    for (const std::string& wanted : texts) {
        at = text.find(wanted, at);
        if (at == std::string::npos)
            return wanted;
        at += wanted.size();
    }
    return {};
}

// The SDK's lines on stderr show the connect path step by step. A refused login ends its attempt,
// so the next connect (294) goes through the whole path again, and 295 after it is not ignored.
TEST_F(VirtualDecoderManagerServerTest, TheSdkLinesShowTheConnectPathAndARefusedLoginEndsItsAttempt)
{
    StopServer();
    StartServer({{"RAVELO_DEBUG", "stderr"}, {"RAVELO_DEBUG_LOG", ""}});
    Subscribe();
    Connect(kPassword);
    States({1, 3, 5});
    Send(DM_APPLIANCE_DISCONNECT);
    States({8});
    Connect("wrong");
    States({1, 3, 4});
    Connect("wrong");
    States({1, 3, 4});
    Connect(kPassword);
    States({1, 3, 5});

    const std::string err = server->Err();
    const std::string connect = "[SDK] Connect(operator, 127.0.0.1:" + std::to_string(appliance.Port()) + ") called [";
    const std::string refused[] = {connect, "[SDK] connection-state: trying to connect",
                                   "[SDK] connection-state: trying to authenticate",
                                   "[SDK] connection-state: authentication failed", "User authentication failed"};
    EXPECT_EQ(
        FirstOutOfOrder(err,
                        {// The library is set up before the server starts.
                         "[SDK] QueltoSDK.dll Initializing...", "successfully started",
                         // 294 with the right login.
                         connect, "[SDK] connection-state: trying to connect",
                         "[SDK] connection-state: trying to authenticate", "[SDK] EDS-connection established [",
                         "[SDK] connection-state: streaming", "User successfully authenticated", "Now streaming data",
                         // 295.
                         "[SDK] Disconnect() called [", "[SDK] connection-state: disconnect forced",
                         // 294 with a wrong password, twice: each a whole attempt.
                         refused[0], refused[1], refused[2], refused[3], refused[4], refused[0], refused[1], refused[2],
                         refused[3], refused[4],
                         // 294 with the right one after them.
                         connect, "[SDK] connection-state: trying to connect",
                         "[SDK] connection-state: trying to authenticate", "[SDK] connection-state: streaming"}),
        "")
        << err;
    EXPECT_EQ(err.find("already a connection in progress"), std::string::npos);
    EXPECT_EQ(err.find(kPassword), std::string::npos);
}

TEST_F(VirtualDecoderManagerServerTest, AnOlderPlainPasswordIsSealedAtTheNextSave)
{
    StopServer();
    WriteWholeFile(environment.DataFolder() + "Config/Module0003.xml",
                   std::string("<?xml version=\"1.0\"?>\n<settings><KOR><Username>operator</Username><Password>") +
                       kPassword + "</Password></KOR></settings>\n");
    StartServer();
    EXPECT_EQ(Subscribe().substr(0, 8), "00000000");
    Send(DM_CONNECTION_SETTINGS);
    SConnectionRecord record;
    CTTBuffer bytes(128);
    WriteHex(bytes, Got(DM_CONNECTION_SETTINGS));
    ASSERT_TRUE(record.Read(bytes));
    EXPECT_EQ(record.userName, "operator");
    StopServer();
    const std::string sealed = Setting("KOR/Password");
    ASSERT_EQ(sealed.rfind("enc:", 0), 0u) << SettingsText();
    EXPECT_EQ(platform::UnprotectText(environment.DataFolder() + "Config/KORPassword.key", sealed), kPassword);
    struct stat info {};
    ASSERT_EQ(::stat((environment.DataFolder() + "Config/KORPassword.key").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(logs.find(kPassword), std::string::npos);
    EXPECT_EQ(printed.find(kPasswordHex), std::string::npos);
}

TEST_F(VirtualDecoderManagerServerTest, AppliancePassingsReachTheClientsAndThePassingFile)
{
    ConnectWithDecoders();
    ConfigureLoop1();

    // Three live passings of loop 1: one 80 each. Flags byte 2 is the zone (4 quarter hours),
    // bit 9 marks a calculated passing; strength -50.00 dB, 0 dB and 1 dB on the system's scale.
    // Times lie in the handle's window: the last day.
    const int64_t now =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count() -
        60000000;
    auto item = [&](uint32_t id, uint32_t loop, uint32_t transponder, uint32_t flags, uint32_t strength) {
        return "{\"id\": " + std::to_string(id) + ", \"systemsetupid\": 5, \"loopid\": " + std::to_string(loop) +
               ", \"transponderid\": " + std::to_string(transponder) + ", \"utctime\": " + std::to_string(now + id) +
               ", \"flags\": " + std::to_string(flags) + ", \"strength\": " + std::to_string(strength) +
               ", \"hits\": " + std::to_string(id % 10) + "}";
    };
    auto live = [&](const std::vector<std::string>& items) {
        std::string json = R"({"cmd": "hm_live", "kind": "passing", "batch": 10, "items": [)";
        for (size_t i = 0; i < items.size(); ++i)
            json += (i == 0 ? "" : ", ") + items[i];
        ASSERT_TRUE(appliance.Post(json + "]}"));
        ASSERT_TRUE(appliance.WaitNamed("hm_live_sent").has_value());
    };
    live({item(11, 1, 101, 0x40000, 60536), item(12, 1, 102, 0x40200, 0), item(13, 1, 103, 0x40000, 100)});
    struct SExpected {
        uint32_t transponder;
        int64_t time;
        uint16_t strength;
        uint16_t hits;
        uint8_t passingBits;
        uint32_t calculatedBits;
    };
    const SExpected expected[] = {
        {101, now + 11, 146, 1, 2, 0},
        {102, now + 12, 289, 2, 3, 3},
        {103, now + 13, 291, 3, 2, 0},
    };
    for (const SExpected& e : expected) {
        const std::vector<CBasePassing> got = PassingsOf(Got(DM_PASSINGS));
        ASSERT_EQ(got.size(), 1u) << Seen();
        const CBasePassing& p = got[0];
        EXPECT_EQ(p.m_transponder, e.transponder);
        EXPECT_EQ(p.m_decoderId, 1u);
        EXPECT_EQ(p.m_timelineId, 1u);
        EXPECT_EQ(p.m_rtcTime, e.time);
        EXPECT_EQ(p.m_utcTime, e.time);
        EXPECT_EQ(p.m_offsetTime, 3600000000LL);
        EXPECT_EQ(p.m_strength, e.strength);
        EXPECT_EQ(p.m_hits, e.hits);
        EXPECT_EQ(p.m_passingBits, e.passingBits);
        EXPECT_EQ(p.m_calculatedBits, e.calculatedBits);
    }

    // Loop 2 has no configured decoder: its passings are dropped, the first one logged.
    live({item(21, 2, 201, 0, 0), item(22, 2, 202, 0, 0)});

    // Five resent passings (bit 10) are held and listed; a resend of one that went out live (11)
    // is not held again. Two are restored as one 80, then the list of the rest and 341; 94
    // forgets the rest, and every client hears the empty list.
    live({item(31, 1, 301, 0x400, 0), item(32, 1, 302, 0x400, 0), item(11, 1, 101, 0x40400, 60536),
          item(33, 1, 303, 0x400, 0), item(34, 1, 304, 0x400, 0), item(35, 1, 305, 0x400, 0)});
    EXPECT_EQ(RestoreListOf(Got(DM_RESTORE_LIST)), (std::vector<uint32_t>{301, 302, 303, 304, 305})) << Seen();
    // A client that registers asks for the list: the same five.
    Send(DM_RESTORE_LIST);
    EXPECT_EQ(RestoreListOf(Got(DM_RESTORE_LIST)), (std::vector<uint32_t>{301, 302, 303, 304, 305}));
    CTTBuffer restore(64);
    restore.Write(uint32_t{3}).Write(uint32_t{1}).Write(uint32_t{32}).Write(uint32_t{1}).Write(uint32_t{99});
    restore.Write(uint32_t{1}).Write(uint32_t{34});
    const size_t before = client->Seen().size();
    Send(DM_RESTORE, restore);
    std::vector<CBasePassing> restored = PassingsOf(Got(DM_PASSINGS));
    ASSERT_EQ(restored.size(), 2u);
    EXPECT_EQ(restored[0].m_transponder, 302u);
    EXPECT_EQ(restored[1].m_transponder, 304u);
    EXPECT_EQ(restored[1].m_timelineId, 1u);
    EXPECT_EQ(RestoreListOf(Got(DM_RESTORE_LIST)), (std::vector<uint32_t>{301, 303, 305}));
    EXPECT_NE(Got(DM_RESTORE_DONE), "<none>");
    Send(DM_RESTORE_PASSINGS);
    EXPECT_EQ(Got(DM_RESTORE_LIST), U32Hex(0));
    CTTBuffer again(16);
    again.Write(uint32_t{1}).Write(uint32_t{1}).Write(uint32_t{31});
    Send(DM_RESTORE, again);
    EXPECT_NE(Got(DM_RESTORE_DONE), "<none>");
    size_t passingsAfter = 0;
    for (size_t i = before; i < client->Seen().size(); ++i)
        if (client->Seen()[i].rfind("got 80 ", 0) == 0)
            passingsAfter += PassingsOf(client->Seen()[i].substr(7)).size();
    EXPECT_EQ(passingsAfter, 2u) << "31 was forgotten";

    StopServer();
    const std::string logs = LogText();
    EXPECT_EQ(logs.find("Passing of loop 1 "), std::string::npos) << logs;
    const std::string drop = "Passing of loop 2 dropped: no decoder is configured for it";
    const size_t first = logs.find(drop);
    EXPECT_NE(first, std::string::npos) << logs;
    EXPECT_EQ(logs.find(drop, first + 1), std::string::npos) << "logged once";

    // The data manager numbered and stored the five passings, decoder and timeline kept.
    std::string dump;
    RunCommand(std::string(PYTHON_PATH) + " " + CHECKER_PATH + " '" + environment.DataFolder() + "' --dump", dump);
    std::vector<std::string> stored;
    for (size_t at = dump.find("Passings.data passing "); at != std::string::npos;
         at = dump.find("Passings.data passing ", at + 1))
        stored.push_back(dump.substr(at, dump.find('\n', at) - at));
    ASSERT_EQ(stored.size(), 5u) << dump;
    for (const std::string& record : stored) {
        EXPECT_NE(record.find("decoderid=1 timelineid=1"), std::string::npos) << record;
    }
    EXPECT_NE(stored[0].find("transponder=101"), std::string::npos) << stored[0];
    EXPECT_NE(stored[0].find("strength=146"), std::string::npos) << stored[0];
    EXPECT_NE(stored[4].find("transponder=304"), std::string::npos) << stored[4];
}

TEST_F(VirtualDecoderManagerServerTest, DecoderInputsAndTerminalFlagsBecomePassings)
{
    ConnectWithDecoders();
    ConfigureLoop1(3);
    // Terminal 9 selected, flags restricted, inputs 0 to 2 give flags 1, 2 and 3.
    CTTBuffer flags(64);
    for (uint32_t value : {9u, 1u, 1u, 2u, 3u, 0u, 0u, 0u, 0u, 0u})
        flags.Write(value);
    Send(324, flags);
    Send(325);
    EXPECT_EQ(Got(325), HexOf(flags));
    CTTBuffer current(4);
    current.Write(uint32_t{1});
    Send(326, current);

    const int64_t now =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count() -
        60000000;
    // Each event alone, so the passing (or none) is known to be its own.
    auto event = [&](uint32_t id, int64_t device, uint32_t terminal, uint32_t input) {
        ASSERT_TRUE(appliance.Post(R"({"cmd": "hm_live", "kind": "ioevent", "items": [{"id": )" + std::to_string(id) +
                                   R"(, "systemsetupid": 5, "deviceid": )" + std::to_string(device) +
                                   R"(, "ioterminalid": )" + std::to_string(terminal) + R"(, "utctime": )" +
                                   std::to_string(now + id) + R"(, "flags": )" + std::to_string(input) + "}]}"));
        ASSERT_TRUE(appliance.WaitNamed("hm_live_sent").has_value());
    };
    struct SCase {
        const char* what;
        int64_t device;
        uint32_t terminal;
        uint32_t input;
        bool passing;
        uint8_t bits;
        uint32_t calculatedBits;
        uint32_t decoder;
    };
    const SCase cases[] = {
        {"input 2 of the decoder matches photocell 1 (input 3)", 4097, 7, 2, true, 4, 0, 1},
        {"input 0 of the decoder matches nothing, terminal 7 is not selected", 4097, 7, 0, false, 0, 0, 0},
        {"flag 3 after flag 1 is refused", 77, 9, 2, false, 0, 0, 0},
        {"flag 2 after flag 1", 77, 9, 1, true, 16, 1, 0},
        {"flag 2 again is no change", 77, 9, 1, false, 0, 0, 0},
    };
    uint32_t id = 40;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t mark = client->Seen().size();
        event(++id, c.device, c.terminal, c.input);
        // A passing is waited for; where none is due, a state request behind the event.
        if (c.passing) {
            ASSERT_FALSE(client->WaitLine("got 80 ", kProgramWait).empty()) << Seen();
        }
        Send(DM_CONNECTION_STATE);
        ASSERT_NE(Got(DM_CONNECTION_STATE), "<none>");
        std::vector<CBasePassing> got;
        for (size_t i = mark; i < client->Seen().size(); ++i)
            if (client->Seen()[i].rfind("got 80 ", 0) == 0)
                for (const CBasePassing& p : PassingsOf(client->Seen()[i].substr(7)))
                    got.push_back(p);
        ASSERT_EQ(got.size(), c.passing ? 1u : 0u) << Seen();
        if (!c.passing)
            continue;
        EXPECT_EQ(got[0].m_bits, c.bits);
        EXPECT_EQ(got[0].m_calculatedBits, c.calculatedBits);
        EXPECT_EQ(got[0].m_transponder, 0u);
        EXPECT_EQ(got[0].m_decoderId, c.decoder);
        EXPECT_EQ(got[0].m_decoderPassingId, id);
        EXPECT_EQ(got[0].m_utcTime, now + id);
    }
    // Resent (bit 10): the photocell passing that went out live (41) is not held again, one that
    // did not (50) is.
    for (uint32_t resent : {41u, 50u}) {
        ASSERT_TRUE(appliance.Post(R"({"cmd": "hm_live", "kind": "ioevent", "items": [{"id": )" +
                                   std::to_string(resent) +
                                   R"(, "systemsetupid": 5, "deviceid": 4097, "ioterminalid": 7, "utctime": )" +
                                   std::to_string(now + resent) + R"(, "flags": 1026}]})"));
        ASSERT_TRUE(appliance.WaitNamed("hm_live_sent").has_value());
    }
    Send(DM_RESTORE_LIST);
    std::string list = Got(DM_RESTORE_LIST);
    while (list != "<none>" && RestoreListOf(list, true) != std::vector<uint32_t>{50})
        list = Got(DM_RESTORE_LIST);
    EXPECT_NE(list, "<none>") << Seen();
    StopServer();
    EXPECT_NE(LogText().find("Flag 3 not allowed after flag 1"), std::string::npos) << LogText();
}

TEST_F(VirtualDecoderManagerServerTest, LoopTriggersAndManualPassingsReachTheClients)
{
    ConnectWithDecoders();
    ConfigureLoop1();
    // Loop 1's decoder is on timeline 1; loop 3 has no decoder. Strength -2.5 dB, 21.5 degrees.
    struct SCase {
        uint32_t loop;
        uint32_t timeline;
    };
    for (const SCase c : {SCase{1, 1}, SCase{3, 0xFFFFFFFF}}) {
        SCOPED_TRACE(c.loop);
        ASSERT_TRUE(
            appliance.Command(R"({"cmd": "hm_live", "kind": "looptrigger", "items": [{"id": 60, "systemsetupid": 5,
            "triggerid": 4, "loopid": )" +
                              std::to_string(c.loop) +
                              R"(, "utctime": 123456789, "strength": 65286, "temperature": 215, "flags": 3}]})"));
        CTTBuffer b(128);
        WriteHex(b, Got(DM_LOOP_TRIGGER));
        CDMLoopTrigger trigger;
        trigger.Serialize(b, true);
        ASSERT_FALSE(b.IsReadFailed());
        EXPECT_EQ(trigger.m_utcTime, 123456789);
        EXPECT_EQ(trigger.m_id, 60u);
        EXPECT_EQ(trigger.m_systemSetupId, 5u);
        EXPECT_EQ(trigger.m_triggerId, 4u);
        EXPECT_EQ(trigger.m_loopId, c.loop);
        EXPECT_DOUBLE_EQ(trigger.m_strength, -2.5);
        EXPECT_DOUBLE_EQ(trigger.m_temperature, 21.5);
        EXPECT_EQ(trigger.m_flags, 3u);
        EXPECT_EQ(trigger.m_timelineId, c.timeline);
    }

    const auto passingOf = [](const std::string& hex) {
        CTTBuffer b(128);
        WriteHex(b, hex);
        CBasePassing passing(7);
        b.Read(passing.m_id);
        passing.Serialize(b, true);
        EXPECT_FALSE(b.IsReadFailed());
        return passing;
    };

    // Passing triggers: one with its own flag and one of loop 3 (no decoder) go nowhere; the next
    // 92 is the plain one of loop 1, its zone byte (4 quarter hours) the offset.
    const int64_t now =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count() -
        60000000;
    std::string triggers = R"({"cmd": "hm_live", "kind": "passingtrigger", "items": [)";
    const struct {
        uint32_t id, loop, transponder, flags;
    } sent[] = {{70, 1, 901, 0x40001}, {71, 3, 902, 0x40000}, {72, 1, 903, 0x40000}};
    for (const auto& t : sent)
        triggers += std::string(t.id == 70 ? "" : ", ") + "{\"id\": " + std::to_string(t.id) +
                    ", \"systemsetupid\": 5, \"loopid\": " + std::to_string(t.loop) +
                    ", \"transponderid\": " + std::to_string(t.transponder) +
                    ", \"utctime\": " + std::to_string(now + t.id) + ", \"flags\": " + std::to_string(t.flags) + "}";
    ASSERT_TRUE(appliance.Command(triggers + "]}"));
    const CBasePassing trigger = passingOf(Got(DM_PASSING));
    EXPECT_EQ(trigger.m_id, 0u);
    EXPECT_EQ(trigger.m_transponder, 903u);
    EXPECT_EQ(trigger.m_decoderId, 1u);
    EXPECT_EQ(trigger.m_timelineId, 1u);
    EXPECT_EQ(trigger.m_passingBits, 2u);
    EXPECT_EQ(trigger.m_rtcTime, now + 72);
    EXPECT_EQ(trigger.m_utcTime, now + 72);
    EXPECT_EQ(trigger.m_offsetTime, 3600000000LL);
    EXPECT_EQ(trigger.m_utcOffsetTime, 3600000000LL);

    // 321 (a console's manual or replayed crossing) brings no empty passing: the next 92 is the
    // trigger that follows it.
    Send(DM_MANUAL_PASSING);
    ASSERT_TRUE(appliance.Command(R"({"cmd": "hm_live", "kind": "passingtrigger", "items": [{"id": 73,
        "systemsetupid": 5, "loopid": 1, "transponderid": 904, "utctime": )" +
                                  std::to_string(now + 73) + R"(, "flags": 262144}]})"));
    EXPECT_EQ(passingOf(Got(DM_PASSING)).m_transponder, 904u) << Seen();
}

// What module 3 sends of a manual event: time, event id, value, change kind, three flags.
struct SManualEvent {
    int64_t time = 0;
    uint32_t id = 0;
    uint32_t value = 0;
    uint32_t kind = 0;
    uint8_t flags[3] = {};
    bool operator==(const SManualEvent& o) const
    {
        return time == o.time && id == o.id && value == o.value && kind == o.kind && flags[0] == o.flags[0] &&
               flags[1] == o.flags[1] && flags[2] == o.flags[2];
    }
};
std::ostream& operator<<(std::ostream& out, const SManualEvent& e)
{
    return out << e.time << " " << e.id << " " << e.value << " " << e.kind << " " << int(e.flags[0]) << int(e.flags[1])
               << int(e.flags[2]);
}

// The little-endian value of `bytes` bytes at `offset` of a hex text.
uint64_t HexValueAt(const std::string& hex, size_t offset, size_t bytes)
{
    uint64_t value = 0;
    for (size_t i = bytes; i-- > 0;)
        value = (value << 8) | std::stoul(hex.substr(2 * (offset + i), 2), nullptr, 16);
    return value;
}

TEST_F(VirtualDecoderManagerServerTest, ManualEventsGoToTheApplianceAndComeBack)
{
    ConnectWithDecoders();
    const auto manualEvent = [&] {
        SManualEvent e;
        CTTBuffer b(64);
        WriteHex(b, Got(DM_MANUAL_EVENT));
        b.Read(e.time).Read(e.id).Read(e.value).Read(e.kind).Read(e.flags[0]).Read(e.flags[1]).Read(e.flags[2]);
        EXPECT_FALSE(b.IsReadFailed());
        return e;
    };
    // The appliance's commit of one manual event: u32 count, setup and id, then the 40-byte record.
    struct SCommitted {
        int64_t time;
        uint64_t userdata;
        uint32_t userflags;
    };
    const auto committed = [&](uint32_t frameId) -> std::optional<SCommitted> {
        const auto frame = appliance.WaitFrame(frameId);
        if (!frame.has_value())
            return std::nullopt;
        const std::string body = (*frame)["body"].asString();
        EXPECT_EQ(HexValueAt(body, 0, 4), 1u) << body;
        return SCommitted{static_cast<int64_t>(HexValueAt(body, 12, 8)), HexValueAt(body, 28, 8),
                          static_cast<uint32_t>(HexValueAt(body, 48, 4))};
    };
    // An event someone else entered on the appliance (no kind byte) reaches no client; a request
    // that does not read changes nothing.
    ASSERT_TRUE(appliance.Command(
        R"({"cmd": "hm_live", "kind": "manualevent", "items": [{"id": 900, "systemsetupid": 5, "utctime": 5}]})"));
    CTTBuffer shortInsert(4);
    shortInsert.Write(static_cast<uint32_t>(7));
    Send(DM_INSERT_MANUAL_EVENT, shortInsert);

    // 338: a new event with the operator's kind byte and the time; it comes back inserted.
    const int64_t time = 1767225600123456;
    CTTBuffer insert(8);
    insert.Write(time);
    Send(DM_INSERT_MANUAL_EVENT, insert);
    const auto added = committed(0x3002F);
    ASSERT_TRUE(added.has_value());
    EXPECT_EQ(added->time, time);
    EXPECT_EQ(added->userflags, 0x01000000u);
    const SManualEvent inserted = manualEvent();
    EXPECT_EQ(inserted, (SManualEvent{time, inserted.id, 0, 1, {0, 0, 0}}));
    EXPECT_NE(inserted.id, 0xFFFFFFFFu);

    // 339 for an unknown id sends nothing; for the event: time, value, flags, and it comes back changed.
    struct SUpdate {
        uint32_t id;
        uint32_t value;
        uint8_t flags[3];
    };
    for (const SUpdate u : {SUpdate{inserted.id + 1000, 7, {1, 1, 1}}, SUpdate{inserted.id, 1001, {1, 0, 5}}}) {
        CTTBuffer update(32);
        update.Write(time + 2000).Write(u.id).Write(u.value).Write(u.flags[0]).Write(u.flags[1]).Write(u.flags[2]);
        Send(DM_UPDATE_MANUAL_EVENT, update);
    }
    const auto changed = committed(0x30030);
    ASSERT_TRUE(changed.has_value());
    EXPECT_EQ(changed->time, time + 2000);
    EXPECT_EQ(changed->userdata, 1001u) << "the value, a zero word after it";
    EXPECT_EQ(changed->userflags, 0x01050001u);
    EXPECT_EQ(manualEvent(), (SManualEvent{time + 2000, inserted.id, 1001, 2, {1, 0, 1}}));
    // One commit of each: the unknown id and the short request went nowhere.
    const std::vector<uint32_t> ids = appliance.FrameIds();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 0x3002Fu), 1);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 0x30030u), 1);
    StopServer();
    size_t events = 0;
    for (size_t at = printed.find("got 340 "); at != std::string::npos; at = printed.find("got 340 ", at + 1))
        ++events;
    EXPECT_EQ(events, 2u) << "only the operator's events reach the clients";
}

// The server's clock as a linked program asks its time service: UTC microseconds from the local
// clock and the zone bias of its 20-byte answer.
struct SServerClock {
    int64_t utc;
    int64_t bias;
};
std::optional<SServerClock> ServerClock(uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return std::nullopt;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    uint8_t answer[20] = {};
    size_t got = 0;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
        for (ssize_t n = 1; got < sizeof answer && n > 0; got += static_cast<size_t>(n > 0 ? n : 0))
            n = ::recv(fd, answer + got, sizeof answer - got, 0);
    ::close(fd);
    if (got < sizeof answer)
        return std::nullopt;
    int64_t local = 0;
    int64_t bias = 0;
    std::memcpy(&local, answer + 4, 8);
    std::memcpy(&bias, answer + 12, 8);
    return SServerClock{local + bias, bias};
}

int64_t RealUtcUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The server's clock is its time base on the appliance's UTC: the first sync tells the setup and its
// source; an appliance 3 s ahead is logged out of sync, and the server's time, as its time service
// answers a linked program, follows it with the appliance's zone.
TEST_F(VirtualDecoderManagerServerTest, TheServerClockFollowsTheAppliance)
{
    Subscribe();
    Connect(kPassword, 0);
    States({1, 3, 5});
    ASSERT_TRUE(
        WaitUntil([&] { return LogText().find("Syncing the computer clock") != std::string::npos; }, kProgramWait))
        << LogText();
    ASSERT_TRUE(appliance.Command(R"({"cmd": "config", "time_offset_us": )" +
                                  std::to_string(TestAppliance::RealClockOffsetUs(3000000)) + "}"));
    constexpr const char* kOutOfSync = "Computer clock out of sync: ";
    ASSERT_TRUE(WaitUntil([&] { return LogText().find(kOutOfSync) != std::string::npos; }, kProgramWait)) << LogText();
    const std::string text = LogText();
    EXPECT_NEAR(std::stod(text.substr(text.find(kOutOfSync) + std::strlen(kOutOfSync))), 3.0, 0.1) << text;
    const auto clock = ServerClock(environment.timePort);
    ASSERT_TRUE(clock.has_value());
    EXPECT_NEAR(static_cast<double>(clock->utc - RealUtcUs()), 3e6, 3e5);
    // The appliance's zone (Europe/Amsterdam, UTC+1 in winter), not the server's TZ (UTC).
    EXPECT_EQ(clock->bias, -3600000000LL);
    StopServer();
    const std::string log = LogText();
    for (const char* line :
         {"System-setup: 'Track'", "Timezone information: 'Europe/Amsterdam'", "N6 Server synchronization source: GPS"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    // The appliance's clock was this computer's at first (the sign of a zero offset is either).
    const size_t initial = log.find("Initial offset relative to N6 Server: ");
    ASSERT_NE(initial, std::string::npos) << log;
    EXPECT_NE(log.substr(initial + 38, 6).find("0.0"), std::string::npos) << log.substr(initial, 60);
}

// The election list of two servers as the appliance keeps it: each entry's first and last, in
// id order.
std::regex ListOf(const std::vector<std::pair<std::string, std::string>>& entries)
{
    std::string pattern = "<connections>";
    for (const auto& [id, first] : entries)
        pattern += "<ravelo id=\"" + id + "\" first=\"" + first + "\" last=\"[0-9]+\"/>";
    return std::regex(pattern + "</connections>");
}

// Two servers on one appliance, both allowed to change it, elect one master through the setup's
// "RaveloConnections": equal firsts go to the smaller computer id, the list is kept in id order,
// and when the master shuts down it takes its entry out and the other takes over at its next
// update.
TEST_F(VirtualDecoderManagerServerTest, TwoServersElectOneMasterAndTheOtherTakesOverAtShutdown)
{
    const std::string first = std::to_string(RealUtcUs() / 1000000 - 5);
    const std::string preset = "<connections><ravelo id=\"1111\" first=\"" + first + "\" last=\"" + first +
                               "\"/><ravelo id=\"2222\" first=\"" + first + "\" last=\"" + first + "\"/></connections>";
    Json::Value setups;
    setups["cmd"] = "am_setups";
    setups["active"] = 5;
    Json::Value setup;
    setup["id"] = 5;
    setup["description"] = "Track";
    setup["timezoneid"] = "Europe/Amsterdam";
    setup["userdata"]["RaveloConnections"] = preset;
    setups["setups"].append(setup);
    ASSERT_TRUE(appliance.Command(setups));
    ASSERT_TRUE(appliance.Command(R"({"cmd": "config", "multiple": true})"));
    StopServer();
    StartServer({{"RAVELO_COMPUTER_ID", "1111"}});
    auto backup = StartOtherServer("2222");
    ASSERT_NE(backup, nullptr);

    // The backup connects first, but the other entry is as old and its id smaller.
    Subscribe(*backup->client);
    Connect(*backup->client, kPassword, 0, 1);
    EXPECT_EQ(Got(*backup->client, DM_MANAGER_VALUE), U32Hex(2));
    Subscribe();
    Connect(*client, kPassword, 0, 1);
    EXPECT_EQ(Got(DM_MANAGER_VALUE), U32Hex(1));
    const std::regex both = ListOf({{"1111", first}, {"2222", first}});
    for (int commit = 0; commit < 2; ++commit) {
        const std::string list = WaitConnectionList([](const std::string&) { return true; });
        EXPECT_TRUE(std::regex_match(list, both)) << list;
    }

    // Shut down, the master takes its entry out; the backup takes over.
    StopServer();
    const std::regex backupOnly = ListOf({{"2222", first}});
    const std::string left =
        WaitConnectionList([](const std::string& l) { return l.find("1111") == std::string::npos; });
    EXPECT_TRUE(std::regex_match(left, backupOnly)) << left;
    EXPECT_TRUE(WaitMaster(*backup->client));
    const std::string masterLog = LogText();
    EXPECT_NE(masterLog.find("This Ravelo is the master"), std::string::npos) << masterLog;
    EXPECT_EQ(masterLog.find("This Ravelo is a slave"), std::string::npos) << masterLog;
    // The backup's logging thread writes the take-over after its clients heard of it. The backup
    // started as a slave (its client heard 2 above), so a master line of its own is the take-over;
    // the two lines may lie in different day files (the log's day follows the appliance's time
    // zone once synced), so their order in the text says nothing.
    std::string backupLog;
    const bool tookOver = WaitUntil(
        [&] {
            backupLog = backup->LogText();
            return backupLog.find("This Ravelo is a slave") != std::string::npos &&
                   backupLog.find("This Ravelo is the master") != std::string::npos;
        },
        kProgramWait);
    EXPECT_TRUE(tookOver) << backupLog;
}

// A master that vanishes without a word (SIGKILL) keeps its entry until it is a minute old on the
// appliance's clock: the backup stays a slave until then, and takes over after.
TEST_F(VirtualDecoderManagerServerTest, AKilledMasterIsReplacedOnceItsEntryIsAMinuteOld)
{
    ASSERT_TRUE(appliance.Command(R"({"cmd": "config", "multiple": true})"));
    StopServer();
    StartServer({{"RAVELO_COMPUTER_ID", "1111"}});
    Subscribe();
    Connect(*client, kPassword, 0, 1);
    EXPECT_EQ(Got(DM_MANAGER_VALUE), U32Hex(1));
    auto backup = StartOtherServer("2222");
    ASSERT_NE(backup, nullptr);
    Subscribe(*backup->client);
    Connect(*backup->client, kPassword, 0, 1);
    EXPECT_EQ(Got(*backup->client, DM_MANAGER_VALUE), U32Hex(2));

    ASSERT_TRUE(server->Signal(SIGKILL));
    server->WaitExit(kProgramWait);
    client.reset();
    server.reset();
    // Past the master's connection closing, every commit is the backup's: the dead entry is kept.
    ASSERT_TRUE(appliance.WaitNamed("closed", kProgramWait).has_value());
    const std::string kept = WaitConnectionList([](const std::string&) { return true; });
    EXPECT_NE(kept.find("id=\"1111\""), std::string::npos) << kept;
    EXPECT_EQ(Got(*backup->client, DM_MANAGER_VALUE), U32Hex(2));
    // A minute on: the appliance's clock jumps past it rather than the test waiting.
    ASSERT_TRUE(appliance.Command(R"({"cmd": "config", "time_offset_us": )" +
                                  std::to_string(TestAppliance::RealClockOffsetUs(61000000)) + "}"));
    EXPECT_TRUE(WaitMaster(*backup->client));
    const std::string alone =
        WaitConnectionList([](const std::string& l) { return l.find("1111") == std::string::npos; });
    EXPECT_NE(alone.find("id=\"2222\""), std::string::npos) << alone;
}

// The master adds decoders the appliance does not find by itself: a loop carrying the wanted
// address, a device connect asked for it, and the decoder with its port once the device comes; a
// loop whose device does not come within 20 s is deleted again, and 78 deletes a decoder's loop.
TEST_F(VirtualDecoderManagerServerTest, ManualDecodersGetALoopOnTheApplianceOrLoseIt)
{
    ConnectWithDecoders();
    ASSERT_EQ(Got(DM_MANAGER_VALUE), U32Hex(1)) << Seen();
    // 10.0.0.77 and 10.0.0.78 by address; 10.0.0.10 is DecA's, which has a loop already.
    for (const char* address : {"10.0.0.77", "10.0.0.78", "10.0.0.10"}) {
        CTTBuffer create(64);
        create.Write(0xFFFFFFFFu).WriteText(address).WriteText("Man").WriteText("Manual decoder");
        create.Write(uint32_t{0}).Write(uint8_t{0}).Write(uint32_t{0});
        Send(DM_DECODER_CONNECT, create);
    }
    // The appliance numbers new objects from 1000: loops 1000 and 1001, each asked for a device.
    int inserted = 0;
    int connects = 0;
    ASSERT_TRUE(appliance
                    .WaitEvent(
                        [&](const Json::Value& v, const std::string&) {
                            if (v["event"].asString() == "frame") {
                                inserted += v["id"].asUInt() == 0x30027 ? 1 : 0;
                                connects += v["id"].asUInt() == 0x3004E ? 1 : 0;
                            }
                            return inserted == 2 && connects == 2;
                        },
                        kProgramWait)
                    .has_value())
        << inserted << " loops, " << connects << " connects";

    // Loop 1001's device comes; it becomes a decoder on a port of its own at 5411.
    ASSERT_TRUE(appliance.Command(R"({"cmd": "hm_batch", "kind": "device", "op": 1, "items": [{"id": 4200,
        "systemsetupid": 5, "loopid": 1001, "type": 51, "statusflags": 3, "connectionip": 1308622858,
        "name": "DecM"}]})"));
    ASSERT_TRUE(appliance.Command(R"({"cmd": "hm_batch", "kind": "loop", "op": 2, "items": [{"id": 1001,
        "systemsetupid": 5, "statusflags": 1, "name": "Man", "description": "Manual decoder",
        "userdata": {"DecoderMAC": "-1", "DecoderIP": "10.0.0.78", "LapCounter": "0"}}]})"));
    CTTBuffer portBytes(128);
    WriteHex(portBytes, Got(DM_PORT_ADD));
    CDMPort port(0);
    portBytes.Read(port.m_id);
    ASSERT_TRUE(port.ReadBody(portBytes));
    EXPECT_EQ(port.m_host, "10.0.0.78");
    EXPECT_EQ(port.m_tcpPort, 5411u);
    const CDMDecoder manual = DecoderOf(Got(DM_DECODER_ADD));
    EXPECT_EQ(manual.m_id, 1001u);
    EXPECT_EQ(manual.m_portId, port.m_id);
    EXPECT_EQ(manual.m_connected, 1u);
    // Its wish is taken out of the loop's user data.
    ASSERT_TRUE(appliance.WaitFrame(0x30028).has_value());

    // Loop 1000 is deleted at the first tick past 20 s; loop 1001 stays.
    const auto deleted = appliance.WaitFrame(0x30029, std::chrono::seconds(40));
    ASSERT_TRUE(deleted.has_value());
    EXPECT_EQ((*deleted)["body"].asString().substr(0, 24), "01000000" + std::string("05000000") + "e8030000");
    // 78 deletes the manual decoder's loop.
    CTTBuffer remove(4);
    remove.Write(uint32_t{1001});
    Send(DM_DECODER_DELETE, remove);
    const auto removed = appliance.WaitFrame(0x30029);
    ASSERT_TRUE(removed.has_value());
    EXPECT_EQ((*removed)["body"].asString().substr(16, 8), "e9030000");
    StopServer();
    const std::vector<uint32_t> ids = appliance.FrameIds();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 0x30027u), 2) << "no loop for an address that has one";
    EXPECT_NE(LogText().find("Deleted an unconnected loop"), std::string::npos);
}

// Ports stay as configured: 33 for an address that has a port reuses it, and a decoder from the
// settings that the appliance has not reported holds no port that a 35 could take it with.
TEST_F(VirtualDecoderManagerServerTest, APortIsHeldPerAddressAndOnlyItsOwnDecoderGoesWithIt)
{
    ConnectWithDecoders();
    CDMPort wanted(0);
    wanted.m_type = CDMPort::kTypeTcp;
    wanted.m_host = "10.0.0.10";  // DecA's
    wanted.m_active = 1;
    for (int i = 0; i < 2; ++i) {
        CTTBuffer b(128);
        wanted.WriteFullForm(b);
        Send(DM_PORT_ADD, b);
        EXPECT_EQ(DecoderOf(Got(DM_DECODER_MODIFY)).m_id, 1u);
    }
    Send(DM_PORT_LIST);
    EXPECT_EQ(Got(DM_PORT_LIST).substr(0, 8), U32Hex(1)) << "one port for the host";

    // Both loops configured, then loop 2 leaves the appliance: after a restart decoder 2 is only in
    // the settings.
    for (uint32_t id : {1u, 2u}) {
        CDMDecoder settings(id);
        settings.m_timelineId = id;
        CTTBuffer b(256);
        settings.WriteSettings(b);
        Send(DM_DECODER_MODIFY, b);
        EXPECT_EQ(DecoderOf(Got(DM_DECODER_MODIFY)).m_connected, 1u);
    }
    StopServer();
    ASSERT_EQ(Setting("KOR/Decoders/Count"), "2") << SettingsText();
    ASSERT_TRUE(appliance.Command(R"({"cmd": "hm_tables", "tables": {
        "device": [{"id": 4097, "systemsetupid": 5, "loopid": 1, "type": 51, "statusflags": 3, "syncmethod": 1,
                    "connectionip": 167772170, "name": "DecA"}],
        "loop": [{"id": 1, "systemsetupid": 5, "statusflags": 1, "name": "L1", "description": "Start"}]}})"));
    StartServer();
    EXPECT_EQ(Subscribe().substr(0, 8), "00000000");
    Connect(kPassword);
    States({1, 3, 5});
    EXPECT_EQ(DecoderOf(Got(DM_DECODER_ADD)).m_id, 1u);
    CTTBuffer portBytes(128);
    WriteHex(portBytes, SeenPayload(DM_PORT_ADD));
    CDMPort port(0);
    portBytes.Read(port.m_id);
    ASSERT_TRUE(port.ReadBody(portBytes)) << Seen();
    CTTBuffer remove(4);
    remove.Write(port.m_id);
    Send(DM_PORT_DELETE, remove);
    EXPECT_NE(Got(DM_PORT_DELETE), "<none>");
    StopServer();
    EXPECT_EQ(Setting("KOR/Decoders/Count"), "1") << SettingsText();
    EXPECT_EQ(Setting("KOR/Decoders/Decoder0/DecoderID"), "2");
}

// 67 for a known decoder (its id, an empty address) asks whether its own device has a loop: DecA's
// has, which is refused with a log line; a device decoder whose id has bit 31 set gets a loop that
// is linked to that device.
TEST_F(VirtualDecoderManagerServerTest, AKnownDecoderIsConnectedByItsIdWhateverItsBits)
{
    ConnectWithDecoders();
    ASSERT_EQ(Got(DM_MANAGER_VALUE), U32Hex(1)) << Seen();
    constexpr uint32_t kHigh = 0x80001001;
    ASSERT_TRUE(appliance.Command(R"({"cmd": "hm_batch", "kind": "device", "op": 1, "items": [{"id": )" +
                                  std::to_string(kHigh) + R"(, "systemsetupid": 5, "type": 51, "statusflags": 3,
        "connectionip": 1308622858, "name": "DecH"}]})"));
    EXPECT_EQ(DecoderOf(Got(DM_DECODER_ADD)).m_id, kHigh);
    for (uint32_t id : {1u, kHigh}) {
        CTTBuffer create(64);
        create.Write(id).WriteText("").WriteText("Man").WriteText("Known decoder");
        create.Write(uint32_t{0}).Write(uint8_t{0}).Write(uint32_t{0});
        Send(DM_DECODER_CONNECT, create);
    }
    // The loop (1000) with the id as its device's in unsigned decimal, then that device connected to it.
    const auto inserted = appliance.WaitFrame(0x30027);
    ASSERT_TRUE(inserted.has_value());
    EXPECT_NE((*inserted)["body"].asString().find(Hex("DecoderMAC") + U32Hex(10) + Hex("2147487745")),
              std::string::npos)
        << (*inserted)["body"].asString();
    const auto connect = appliance.WaitFrame(0x30051);
    ASSERT_TRUE(connect.has_value()) << "the loop's decoder id read back as its device's";
    EXPECT_NE((*connect)["body"].asString().find("01100080"), std::string::npos) << (*connect)["body"].asString();
    StopServer();
    const std::vector<uint32_t> ids = appliance.FrameIds();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 0x30027u), 1) << "no loop for DecA, which has one";
    EXPECT_NE(LogText().find("The decoder is already connected to a loop"), std::string::npos);
}

std::string HexText(const std::string& text) { return Hex(text); }

// A manual decoder that is a lap counter: its loop goes into the first track solution's slot of
// its channel, and channel 0 counts through the first I/O terminal (made when there is none),
// which the device is connected with; a lap counter of 0 touches neither.
TEST_F(VirtualDecoderManagerServerTest, ALapCounterTakesItsTrackSolutionSlotAndChannelZeroAnIOTerminal)
{
    ASSERT_TRUE(appliance.Command(R"({"cmd": "config", "on_bound": [{"cmd": "am_greet"}, {"cmd": "hm_start"},
        {"cmd": "tm_start"}]})"));
    ASSERT_TRUE(appliance.Command(R"({"cmd": "tm_tables", "tables": {"tracksolution": [{"id": 7, "systemsetupid": 5,
        "name": "Main"}]}})"));
    ConnectWithDecoders();
    ASSERT_EQ(Got(DM_MANAGER_VALUE), U32Hex(1)) << Seen();
    struct SCase {
        const char* address;
        const char* shortName;
        uint32_t channel;
        uint32_t lapCounter;
        int slot;              // of the track solution's lap counters; -1 none touched
        const char* terminal;  // the connect's terminal, in hex
    };
    // The appliance numbers the new loops from 1000; the first channel-0 counter makes terminal 0,
    // the second renames it.
    const SCase cases[] = {
        {"10.0.0.79", "None", 0, 0, -1, "ffffffff"},
        {"10.0.0.77", "Lap0", 0, 1, 0, "00000000"},
        {"10.0.0.78", "Lap1", 1, 2, 1, "ffffffff"},
        {"10.0.0.80", "Lap2", 0, 3, 0, "00000000"},
    };
    uint32_t loopId = 1000;
    uint32_t slots[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};  // the solution's lap counters
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.shortName);
        CTTBuffer create(64);
        create.Write(0xFFFFFFFFu).WriteText(c.address).WriteText(c.shortName).WriteText("Lap counter");
        create.Write(c.channel).Write(uint8_t{0}).Write(c.lapCounter);
        Send(DM_DECODER_CONNECT, create);
        std::vector<Json::Value> commits;
        std::vector<std::pair<uint32_t, std::string>> terminals;
        std::optional<std::string> connect;
        // The connect goes out before the changes are committed; the last case waits for nothing
        // more than the connect, so a stray change of the first one shows at the next.
        const auto done = appliance.WaitEvent(
            [&](const Json::Value& v, const std::string&) {
                const std::string event = v["event"].asString();
                if (event == "tm_commit")
                    commits.push_back(v);
                else if (event == "frame" && (v["id"].asUInt() == 0x30023 || v["id"].asUInt() == 0x30024))
                    terminals.push_back({v["id"].asUInt(), v["body"].asString()});
                else if (event == "frame" && v["id"].asUInt() == 0x3004E)
                    connect = v["body"].asString();
                return connect.has_value() && commits.size() == (c.slot < 0 ? 0u : 1u) &&
                       terminals.size() == (c.slot == 0 ? 1u : 0u);
            },
            kProgramWait);
        ASSERT_TRUE(done.has_value()) << commits.size() << " track solution commits, " << terminals.size()
                                      << " terminal changes";
        EXPECT_EQ(connect->substr(8, 8), U32Hex(loopId)) << *connect;
        EXPECT_EQ(connect->substr(16, 8), c.terminal) << *connect;
        if (c.slot >= 0) {
            const Json::Value& solution = commits.front()["items"][0];
            EXPECT_EQ(solution["id"].asUInt(), 7u) << JsonText(commits.front());
            slots[c.slot] = loopId;
            std::string bytes;
            for (uint32_t slot : slots)
                for (int shift = 0; shift < 32; shift += 8)
                    bytes += (bytes.empty() ? "" : ",") + std::to_string((slot >> shift) & 0xFF);
            EXPECT_EQ(JsonText(solution["lapcounters"]), "[" + bytes + "]") << JsonText(solution);
        }
        if (c.slot == 0) {
            const auto& [frame, body] = terminals.front();
            EXPECT_EQ(frame, loopId == 1001 ? 0x30023u : 0x30024u) << "inserted first, then updated";
            EXPECT_EQ(body.substr(0, 8), U32Hex(1)) << "one terminal: " << body;
            const std::string name = c.shortName;
            for (const std::string& text : {name, name + " I/O terminal"})
                EXPECT_NE(body.find(HexText(text) + "00"), std::string::npos) << text << " " << body;
        }
        ++loopId;
    }
}

// The appliance's own data through module 3: its I/O terminals (one with a negative id left out and
// logged), transponders that do not suit the sport (93), transponder translations both ways on the
// master (a slave answers 320 = 0), the competitor list, and a competitor of the event exported
// with its transponder, keyed by its car registration, with the "ravelo_*" user data.
TEST_F(VirtualDecoderManagerServerTest, CompetitorsTranspondersAndTerminalsGoBetweenApplianceAndClients)
{
    ASSERT_TRUE(appliance.Command(R"({"cmd": "hm_tables", "tables": {
        "ioterminal": [{"id": 1, "systemsetupid": 5, "name": "Flags", "description": "Flag panel"},
                       {"id": 4294967293, "systemsetupid": 5, "name": "Broken"}],
        "transponder": [{"id": 77, "systemsetupid": 5, "shortid": 7, "flags": 512},
                        {"id": 78, "systemsetupid": 5}]}})"));
    ConnectWithDecoders();
    EXPECT_EQ(Got(DM_INCOMPATIBLE_TRANSPONDERS), U32Hex(1) + U32Hex(77));
    // A client that subscribes later hears of the incompatible transponders the appliance holds.
    std::unique_ptr<ScriptPeer> late = StartDecoderClient(environment);
    ASSERT_NE(late, nullptr);
    ASSERT_FALSE(late->WaitLine("MODULE3 UP", kProgramWait).empty());
    EXPECT_EQ(Subscribe(*late).substr(0, 8), "00000000");
    const std::vector<std::string>& heard = late->Seen();
    EXPECT_EQ(std::count(heard.begin(), heard.end(),
                         "got " + std::to_string(DM_INCOMPATIBLE_TRANSPONDERS) + " " + U32Hex(1) + U32Hex(77)),
              1)
        << "with its subscription";
    late.reset();
    CTTBuffer terminal(64);
    terminal.Write(uint32_t{1}).WriteText("Flags").WriteText("Flag panel");
    // The complete load of the terminals comes before the transponders'.
    EXPECT_EQ(SeenPayload(DM_IO_TERMINAL_LIST), U32Hex(1) + HexOf(terminal)) << Seen();
    Send(DM_IO_TERMINAL_LIST);
    EXPECT_EQ(Got(DM_IO_TERMINAL_LIST), U32Hex(1) + HexOf(terminal));
    ASSERT_EQ(Got(DM_MANAGER_VALUE), U32Hex(1)) << Seen();

    // Translations: 78 gets 9 on the appliance; every translated transponder comes back as 128 and 129.
    CTTBuffer pairs(16);
    pairs.Write(uint32_t{1}).Write(uint32_t{78}).Write(uint32_t{9});
    Send(DM_WRITE_TRANSLATIONS, pairs);
    EXPECT_EQ(Got(DM_TRANSLATIONS_WRITTEN), U32Hex(1));
    const auto changed = appliance.WaitFrame(0x30044);
    ASSERT_TRUE(changed.has_value());
    EXPECT_EQ((*changed)["body"].asString().substr(0, 8), U32Hex(1));
    Send(DM_IMPORT_TRANSPONDERS);
    CTTBuffer seven(16);
    seven.Write(uint32_t{77}).WriteText("7");
    EXPECT_EQ(Got(CKORConnector::kTranslationAdd), HexOf(seven));
    EXPECT_EQ(Got(CKORConnector::kTranslationModify), HexOf(seven));

    // A competitor of the event: its transponder with the user data, the competitor under "CAR7".
    Send(DM_APPLIANCE_COMPETITORS_REQUEST);
    EXPECT_EQ(Got(DM_APPLIANCE_COMPETITORS), U32Hex(0));
    CompetitorExportRecord record;
    record.transponder = 1001;
    record.number = "7";
    record.firstName = "Ann";
    record.lastName = "Lee";
    record.className = "GT";
    record.carRegistration = "CAR7";
    record.driverRegistration = "D7";
    record.points = "12";
    CTTBuffer exported(256);
    record.Write(exported);
    Send(CN6DataConnector::kCompetitorRecord, exported);
    const auto transponder = appliance.WaitFrame(0x30043);
    ASSERT_TRUE(transponder.has_value());
    const std::string transponderBody = (*transponder)["body"].asString();
    for (const char* text : {"ravelo_FirstName", "Ann", "ravelo_CarBikeReg", "CAR7", "ravelo_Points", "12"})
        EXPECT_NE(transponderBody.find(HexText(text)), std::string::npos) << text;
    const auto competitor = appliance.WaitFrame(0x100032);
    ASSERT_TRUE(competitor.has_value());
    const std::string competitorBody = (*competitor)["body"].asString();
    for (const char* text : {"CAR7", "Ann", "Lee", "ravelo_DriverReg", "D7"})
        EXPECT_NE(competitorBody.find(HexText(text)), std::string::npos) << text;
    // Without a transponder only the competitor is written; without a car registration only the transponder,
    // and the log says the competitor was not exported.
    record.transponder = 0;
    record.number = "8";
    record.carRegistration = "CAR8";
    CTTBuffer noTransponder(256);
    record.Write(noTransponder);
    Send(CN6DataConnector::kCompetitorRecord, noTransponder);
    const auto eighth = appliance.WaitFrame(0x100032);
    ASSERT_TRUE(eighth.has_value());
    EXPECT_NE((*eighth)["body"].asString().find(HexText("CAR8")), std::string::npos);
    record.transponder = 1003;
    record.number = "9";
    record.carRegistration.clear();
    CTTBuffer noRegistration(256);
    record.Write(noRegistration);
    Send(CN6DataConnector::kCompetitorRecord, noRegistration);
    const auto ninth = appliance.WaitFrame(0x30043);
    ASSERT_TRUE(ninth.has_value());
    EXPECT_NE((*ninth)["body"].asString().find(HexText("ravelo_No")), std::string::npos);

    // The terminal chosen for flags goes away: 336, then the operator's notice.
    CTTBuffer flags(40);
    flags.Write(uint32_t{1});
    for (int i = 0; i < 9; ++i)
        flags.Write(uint32_t{0});
    Send(324, flags);
    // The settings reply comes after 324 is applied: the removal must not overtake it.
    Send(325);
    EXPECT_EQ(Got(325), HexOf(flags));
    ASSERT_TRUE(appliance.Command(R"({"cmd": "hm_batch", "kind": "ioterminal", "op": 3, "items": [{"id": 1,
        "systemsetupid": 5, "name": "Flags", "description": "Flag panel"}]})"));
    EXPECT_EQ(Got(DM_IO_TERMINAL_DELETE), HexOf(terminal));
    CTTBuffer notice(64);
    notice.WriteText("lgobsLabel_Selected_IOTerminal_Removed");
    EXPECT_EQ(Got(DM_OPERATOR_MESSAGE), HexOf(notice));

    // A slave writes no translations.
    Send(DM_APPLIANCE_DISCONNECT);
    Connect(kPassword, 0);
    for (std::string state = Got(DM_MANAGER_VALUE); state != U32Hex(2); state = Got(DM_MANAGER_VALUE))
        ASSERT_NE(state, "<none>");
    Send(DM_WRITE_TRANSLATIONS, pairs);
    EXPECT_EQ(Got(DM_TRANSLATIONS_WRITTEN), U32Hex(0));
    StopServer();
    const std::vector<uint32_t> ids = appliance.FrameIds();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 0x30043u), 2) << "transponders 1001 and 1003, none for 0";
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 0x100032u), 2) << "CAR7 and CAR8";
    const std::string log = LogText();
    for (const char* line :
         {"Competitor 9 was not exported: it has no car registration",
          "I/O terminal Broken's ID (4294967293) is outside the valid range, the I/O terminal will not be available "
          "in Ravelo.",
          "Detected a transponder (77) which is incompatible with the selected sport"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
}

// Module 19 of the real server exports the active run's competitors through module 3: a console
// linked to the server sets up a race of three entrants, switches the export on and starts the
// race; the appliance gets each one's transponder with the "ravelo_*" user data and the competitor
// under its car registration, once.
TEST_F(VirtualDecoderManagerServerTest, TheActiveRunsCompetitorsAreExportedToTheAppliance)
{
    ConnectWithDecoders();
    ASSERT_EQ(Got(DM_MANAGER_VALUE), U32Hex(1)) << Seen();
    SClientConsole console(CN6DataManager::kConsoleMainModule, &MakeExportConsole);
    console.kernel.Kernel().OpenConnection(Loopback(), environment.kernelPort);
    ASSERT_TRUE(console.kernel.WaitFor("track 0 - ctx 0 0", kProgramWait));
    ASSERT_TRUE(console.kernel.WaitFor("599 0", kProgramWait));
    console.Command("export 1");
    ASSERT_TRUE(console.kernel.WaitFor("599 1", kProgramWait));
    constexpr size_t kRace = 3;
    for (const auto& [command, change] : std::vector<std::pair<std::string, std::string>>{
             {"track", "track 1 Sim ctx 0 0"},
             {"event", "event 1 Sim ctx 3 0"},
             {"run", "run 1 Race active 0 ctx 4 0"},
             {"competitors " + std::to_string(kRace), "competitors 1 ctx 7"},
             {"start", "run 2 Race active 1 ctx 5 0"}}) {
        console.Command(command);
        ASSERT_TRUE(console.kernel.WaitFor(change, kProgramWait)) << command;
    }
    std::vector<std::string> transponders;
    std::vector<std::string> competitors;
    ASSERT_TRUE(appliance
                    .WaitEvent(
                        [&](const Json::Value& v, const std::string&) {
                            if (v["event"].asString() == "frame" && v["id"].asUInt() == 0x30043)
                                transponders.push_back(v["body"].asString());
                            if (v["event"].asString() == "frame" && v["id"].asUInt() == 0x100032)
                                competitors.push_back(v["body"].asString());
                            return transponders.size() == kRace && competitors.size() == kRace;
                        },
                        kProgramWait)
                    .has_value())
        << transponders.size() << " transponders, " << competitors.size() << " competitors";
    const auto holding = [](const std::vector<std::string>& bodies, const std::vector<std::string>& texts) {
        return std::count_if(bodies.begin(), bodies.end(), [&](const std::string& body) {
            return std::all_of(texts.begin(), texts.end(),
                               [&](const std::string& text) { return body.find(HexText(text)) != std::string::npos; });
        });
    };
    for (const SEntrant& entrant : std::span(kEntrants).first(kRace)) {
        const std::string number = entrant.number;
        EXPECT_EQ(holding(transponders, {"ravelo_FirstName", entrant.first, "ravelo_LastName", entrant.last,
                                         "ravelo_CarBikeReg", "R" + number, "ravelo_No", number}),
                  1)
            << number;
        EXPECT_EQ(holding(competitors, {"R" + number, entrant.first, entrant.last, "ravelo_DriverReg", "D" + number}),
                  1)
            << number;
    }
    console.kernel.Kernel().CloseAllConnections();
    StopServer();
    const std::vector<uint32_t> ids = appliance.FrameIds();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 0x30043u) + std::count(ids.begin(), ids.end(), 0x30044u),
              static_cast<std::ptrdiff_t>(kRace))
        << "each competitor's transponder once";
}

}  // namespace
}  // namespace ravelo::test
