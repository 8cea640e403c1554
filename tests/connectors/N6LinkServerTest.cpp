// The N6 link in the real RaveloServer (modules 1, 4, 5 and 3 on a fresh data folder) with the
// stand-in N6 server and a console program on the kernel link that subscribes to module 3: the
// exchange, passings from geotriggers, reconnects, refusals, disconnects, and where the password
// must not appear; with a race started by a client program, the passings in the active run, at
// the run's subscriber and in its results view.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/data/BaseCompetitor.h"
#include "framework/data/DataMessages.h"
#include "framework/kernel/Parameters.h"
#include "framework/kernel/TTBuffer.h"
#include "framework/views/DMDecoder.h"
#include "framework/views/DMMessages.h"
#include "server/connectors/DecoderRecords.h"
#include "server/connectors/N6LinkJson.h"
#include "tests/connectors/DecoderClient.h"
#include "tests/connectors/N6TestServer.h"
#include "tests/data/StoreTestObjects.h"
#include "tests/resultviews/ViewProgramSteps.h"
#include "tests/support/Files.h"
#include "tests/support/ServerProcess.h"

namespace ravelo::test {
namespace {

constexpr const char* kPassword = "s3cret-Pw";

std::string HexOf(const CTTBuffer& buffer) { return HexBytes(buffer.GetData(), buffer.GetLength()); }

// No bytes for an answer that is no hex ("<none>" when nothing came), so the reads after it fail.
std::vector<uint8_t> BytesOfHex(const std::string& hex)
{
    std::vector<uint8_t> bytes;
    if (hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

class N6LinkServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(StartServerListening(environment, server, "server", {}, {{"TZ", "UTC0"}}), ServerStart::kListening)
            << server->Out() << server->Err();
        client = StartDecoderClient(environment);
        ASSERT_NE(client, nullptr);
        ASSERT_FALSE(client->WaitLine("MODULE3 UP", kProgramWait).empty());
    }
    void TearDown() override
    {
        client.reset();
        if (server != nullptr) {
            EXPECT_TRUE(server->Signal(SIGTERM));
            EXPECT_EQ(server->WaitExit(kProgramWait), 0) << server->Err();
        }
    }

    void Send(uint16_t type, const CTTBuffer& payload)
    {
        client->Send("56 send " + std::to_string(type) + " " + HexOf(payload));
    }
    void Send(uint16_t type) { client->Send("56 send " + std::to_string(type) + " -"); }
    std::string Got(uint16_t type, std::chrono::milliseconds timeout = kProgramWait)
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
    // Connects and waits for the streaming state and the two lines of the stand-in server.
    void Stream(const std::string& host)
    {
        Subscribe();
        Connect(host, kPassword);
        States({1, 3});
        EXPECT_NE(Got(DM_CONNECTION_SETTINGS), "<none>");
        States({5});
        EXPECT_NE(Got(DM_DECODER_ADD), "<none>");
        EXPECT_NE(Got(DM_DECODER_ADD), "<none>");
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
    EXPECT_EQ(n6.WaitLine("FRAME {\"auth", kProgramWait),
              "FRAME {\"authenticate\":{\"clientname\":\"N6LinkConnector\",\"user\":\"timer\",\"hash\":\"" +
                  ComputeSha256Hex(ComputeSha256Hex(kPassword) + "Tk9") + "\"}}");
    EXPECT_EQ(n6.WaitLine("AUTH", kProgramWait), "AUTH ok");
    ASSERT_FALSE(n6.WaitLine("SUBSCRIBED", kProgramWait).empty());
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
    EXPECT_EQ(n6.WaitLine("FRAME", kProgramWait), "FRAME {\"server\":\"pong\"}");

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
    ASSERT_FALSE(n6.WaitLine("FRAME {\"server\":\"pong\"}", kProgramWait).empty());
    Send(DM_CONNECTION_STATE);
    Barrier();
    EXPECT_EQ(CountLines("passing ", mark), 0);
    // Assigned again, it makes passings again, the numbers going on.
    Assign(2, 2);
    EXPECT_NE(Got(DM_DECODER_MODIFY), "<none>");
    ASSERT_TRUE(n6.Command("geotriggers 5 2 7000"));
    ASSERT_TRUE(client->WaitCount("passing ", 5, mark, kProgramWait));
    std::vector<std::string> again;
    for (size_t i = mark; i < client->Seen().size(); ++i)
        if (client->Seen()[i].rfind("passing ", 0) == 0)
            again.push_back(client->Seen()[i]);
    ASSERT_EQ(again.size(), 5u);
    EXPECT_EQ(again.front().rfind("passing 1100 7000 2 2 ", 0), 0u) << again.front();
    EXPECT_EQ(again.back().rfind("passing 1104 7004 2 2 ", 0), 0u) << again.back();

    // The password is in no message to the console and in no file of the server.
    const std::string hexPassword = HexBytes(reinterpret_cast<const uint8_t*>(kPassword), 9);
    for (const std::string& line : client->Seen())
        EXPECT_EQ(line.find(hexPassword), std::string::npos) << line;
    client.reset();
    EXPECT_TRUE(server->Signal(SIGTERM));
    EXPECT_EQ(server->WaitExit(kProgramWait), 0) << server->Err();
    for (const auto& entry : std::filesystem::recursive_directory_iterator(environment.root)) {
        if (!entry.is_regular_file())
            continue;
        const std::string text = ReadWholeFile(entry.path().string());
        EXPECT_EQ(text.find(kPassword), std::string::npos) << entry.path();
        EXPECT_EQ(text.find(hexPassword), std::string::npos) << entry.path();
    }
    server.reset();
}

// The race a client program sets up through module 5 on the track of timeline 1 and starts with
// a green flag; its module A follows the race's passings, its module B the results view.
constexpr uint32_t kResultsKey = 7;
constexpr uint32_t kFirstEntrant = 501;
constexpr uint32_t kEntrants = 10;
constexpr uint32_t kGeotriggers = 1000;

std::vector<std::string> StartedRaceWithResultsView()
{
    std::vector<CBaseCompetitor> entrants;
    for (uint32_t i = 0; i < kEntrants; ++i)
        entrants.push_back(records::Competitor(std::to_string(i + 1), "R" + std::to_string(i + 1), kFirstEntrant + i));
    std::vector<std::string> steps = RaceSetUp({}, entrants);
    const int64_t green = WholeSecondsNow() - 600LL * 1000000;
    steps.push_back(SendTo("A", kResultManager, PASSINGS_ADDED, RacePassingsHex({{0, green}})));
    steps.push_back(Wait("A", PASSINGS_ADDED));
    CParameters onTheRace;
    onTheRace.SetUInt("UniqueID", kRaceRun);
    for (const std::string& step : OpenView("B", "lgView_Results", kResultsKey, onTheRace))
        steps.push_back(step);
    return steps;
}

// The lines the program has finished so far.
std::vector<std::string> FinishedLines(const ChildProgram& program)
{
    const std::string out = program.Out();
    return Lines(out.substr(0, out.rfind('\n') + 1));
}

// Laps per competitor number in the copy.
std::map<std::string, int> LapsOf(const CClientViewCopy& copy)
{
    std::map<std::string, int> laps;
    for (const CTTViewRow* row : copy.view.GetOrderedRows()) {
        const std::string text = copy.Text(row->GetId(), "lgHeader_Laps");
        laps[copy.Text(row->GetId(), "lgHeader_No")] = text.empty() || text == "<none>" ? -1 : std::stoi(text);
    }
    return laps;
}

// Module 5 (113) tells the run's subscriber of these passings after the green flag.
std::vector<std::string> ToldPassings(const std::vector<std::string>& lines, size_t from)
{
    std::vector<std::string> told;
    const std::string prefix =
        "A got " + std::to_string(PASSINGS_ADDED) + " from " + std::to_string(kResultManager) + " ";
    for (size_t i = from; i < lines.size(); ++i)
        if (lines[i].rfind(prefix, 0) == 0)
            for (const std::string& passing : PassingsOf(FromHex(lines[i].substr(prefix.size()))))
                told.push_back(passing);
    return told;
}

// Geotriggers of a line on the run's timeline reach the active run: every one is stored in
// "Passings.data" in the order sent, told to the run's subscriber and counted in the results view,
// whose laps only rise. A line off the timeline adds nothing.
TEST_F(N6LinkServerTest, GeotriggersOfALineOnTheRunsTimelineGoIntoTheActiveRun)
{
    const std::string host = N6Address(4);
    N6TestServer n6(host, {"--user", "timer", "--password", kPassword});
    ASSERT_TRUE(n6.Ready());
    std::vector<std::string> steps = StartedRaceWithResultsView();
    const std::string setUp = "step " + std::to_string(steps.size() - 1) + " ok";
    steps.push_back("A:hold");
    steps.insert(steps.begin(), std::to_string(environment.kernelPort));
    ChildProgram race(environment, ClientProgram(), "race", steps, ClientOverrides(environment, "race"));
    ASSERT_TRUE(race.WaitOut(setUp, 60s)) << race.Out() << race.Err();
    const size_t before = FinishedLines(race).size();

    Stream(host);
    Assign(2, kRaceLapCounter);
    EXPECT_NE(Got(DM_DECODER_MODIFY), "<none>");
    // Ten entrants round and round, 0.2 s apart: each laps every 2 s, 100 crossings each.
    ASSERT_TRUE(n6.Command("geotriggers 10 1 9000"));
    ASSERT_TRUE(n6.Command("geotriggers " + std::to_string(kGeotriggers) + " 2 " + std::to_string(kFirstEntrant) + " " +
                           std::to_string(kEntrants) + " 200000"));
    ASSERT_TRUE(client->WaitCount("passing ", kGeotriggers, 0, 30s));

    // The file: a header, the green flag, then one 60-byte record per passing in the order sent.
    const std::string file = environment.DataFolder() + "Data/Passings.data";
    const size_t expected = 4 + 60 * (1 + kGeotriggers);
    std::error_code ignored;
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::file_size(file, ignored) >= expected; }, 30s))
        << std::filesystem::file_size(file, ignored);
    const std::string bytes = ReadWholeFile(file);
    ASSERT_EQ(bytes.size(), expected);
    for (uint32_t i = 0; i < kGeotriggers; ++i) {
        const SStoredPassing record = StoredPassing(bytes, 1 + i);
        ASSERT_EQ(record.id, 1 + i);
        ASSERT_EQ(record.transponder, kFirstEntrant + i % kEntrants) << "record " << record.id;
    }

    // The run's subscriber hears of each, in order.
    ASSERT_TRUE(WaitUntil([&] { return ToldPassings(FinishedLines(race), before).size() >= kGeotriggers; }, 30s));
    const std::vector<std::string> told = ToldPassings(FinishedLines(race), before);
    ASSERT_EQ(told.size(), kGeotriggers);
    for (uint32_t i = 0; i < kGeotriggers; ++i)
        ASSERT_EQ(told[i].substr(0, told[i].find(' ', told[i].find(' ') + 1)),
                  std::to_string(1 + i) + " " + std::to_string(kFirstEntrant + i % kEntrants));

    // The results view counts 99 laps for each after 100 crossings; its laps never fell.
    std::map<std::string, int> finished;
    for (uint32_t i = 0; i < kEntrants; ++i)
        finished[std::to_string(i + 1)] = kGeotriggers / kEntrants - 1;
    const auto lastLaps = [&] {
        CClientViewCopy copy;
        for (const auto& m : ViewMessages(FinishedLines(race), "B", kResultsKey))
            copy.Apply(*m);
        return LapsOf(copy);
    };
    ASSERT_TRUE(WaitUntil([&] { return lastLaps() == finished; }, 30s)) << ::testing::PrintToString(lastLaps());
    CClientViewCopy copy;
    std::map<std::string, int> highest;
    int fell = 0;
    FollowView(FinishedLines(race), "B", kResultsKey, copy, [&] {
        for (const auto& [number, laps] : LapsOf(copy)) {
            const auto [high, added] = highest.try_emplace(number, laps);
            fell += laps < high->second ? 1 : 0;
            high->second = std::max(high->second, laps);
        }
    });
    EXPECT_EQ(fell, 0);
    EXPECT_EQ(LapsOf(copy), finished);
    EXPECT_TRUE(race.Signal(SIGTERM));
}

TEST_F(N6LinkServerTest, ARefusedLoginStaysRefusedUntilTheRightOne)
{
    const std::string host = N6Address(2);
    N6TestServer n6(host, {"--user", "timer", "--password", kPassword});
    ASSERT_TRUE(n6.Ready());
    Subscribe();
    Connect(host, "wrong");
    States({1, 3, 4});
    EXPECT_EQ(n6.WaitLine("AUTH", kProgramWait), "AUTH bad");
    EXPECT_EQ(n6.WaitLine("CLOSED", kProgramWait), "CLOSED 1000");
    EXPECT_TRUE(n6.WaitLine("OPEN", 1500ms).empty());
    Send(DM_CONNECTION_STATE);
    EXPECT_EQ(Got(DM_CONNECTION_STATE), U32Hex(4));
    Connect(host, kPassword);
    States({1, 3});
    EXPECT_NE(Got(DM_CONNECTION_SETTINGS), "<none>");
    States({5});
    EXPECT_EQ(n6.WaitLine("AUTH", kProgramWait), "AUTH ok");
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
