// The practice feed of the real RaveloServer: with no run active, the decoder passings of a
// module 3 stand-in reach the practice table and its views in module 5, and module 32 sends a
// line per changed row to the clients of port 50020, each read by practice_client.py as XML. The
// transponder's nick name in the data folder's transponder cache holds every character that XML
// attributes must escape. The fixed port puts the test in a network namespace of its own.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "framework/views/DMMessages.h"
#include "server/feeds/PracticeFeed.h"
#include "server/results/PracticeTable.h"
#include "tests/feeds/FeedPeers.h"
#include "tests/resultviews/ViewProgramSteps.h"
#include "tests/server/ClientProgramSteps.h"
#include "tests/server/DataManagerFixture.h"
#include "tests/server/DecoderStandIn.h"
#include "tests/support/Files.h"

namespace ravelo::test {
namespace {

using namespace std::chrono_literals;
using records::DecoderPassingsHex;
using records::TransponderText;

constexpr int64_t kSecond = 1000000;
constexpr uint16_t kPracticePort = CPracticeFeed::kPort;
constexpr uint32_t kNamed = 20000;
constexpr uint32_t kPlain = 20001;
const std::string kAwkwardName = "O'Neil <Jr> & \"Bo\"";

// The transponder cache of a fresh data folder: one entry, the nick name set.
void WriteTransponderCache(const ServerEnvironment& environment, uint32_t transponder, const std::string& nickName)
{
    Bytes cache;
    cache.U32(CPracticeTable::kCacheVersion).U32(1).U32(transponder);
    // Number, class, nick name, first name, last name, picture address, colour.
    for (const std::string& text : {std::string("77"), std::string(), nickName, std::string("Pat"),
                                    std::string("O'Neil"), std::string(), std::string()})
        cache.Text(text);
    std::filesystem::create_directories(environment.DataFolder() + "Data");
    WriteWholeFile(environment.DataFolder() + "Data/TransponderInfo.data", cache.Get());
}

// practice_client.py on the port, once the server has it among its clients: its first record
// (a status line comes every second) is there.
std::unique_ptr<ScriptPeer> StartPracticeClient()
{
    auto client = std::make_unique<ScriptPeer>(
        std::vector<std::string>{"/usr/bin/python3", HelperPath("practice_client.py"), std::to_string(kPracticePort)});
    if (client->WaitLine("", kProgramWait) != "connected" || client->WaitLine("[", kProgramWait).empty())
        return nullptr;
    return client;
}

// The record of a practice line for the transponder with that many laps ("" for any).
std::string PracticePrefix() { return "[\"practice\", {\"name\": "; }
bool IsPracticeOf(const std::string& line, uint32_t transponder, const std::string& laps)
{
    return line.rfind(PracticePrefix(), 0) == 0 &&
           line.find("\"transponder\": \"" + TransponderText(transponder) + "\"") != std::string::npos &&
           (laps.empty() || line.find("\"laps\": \"" + laps + "\"") != std::string::npos);
}

// Reads lines until one is a practice line of the transponder with the laps; that line, or empty.
std::string WaitPractice(ScriptPeer& client, uint32_t transponder, const std::string& laps)
{
    const auto until = std::chrono::steady_clock::now() + 40s;
    while (std::chrono::steady_clock::now() < until) {
        const std::string line = client.WaitLine("", kProgramWait);
        if (line.empty() || IsPracticeOf(line, transponder, laps))
            return line;
    }
    return {};
}

class DataFeedPracticeProgramTest : public ClientProgramFixture {
protected:
    // Why a feed that listened went away: the server's errors, its log (the feed's starts and
    // stops) and its threads' traces.
    std::string ServerStory(const ChildProgram& server) const
    {
        return server.Err() + environment.DayLog() + environment.DebugOutput();
    }
};

TEST_F(DataFeedPracticeProgramTest, EscapedNamesParseAndALateClientSeesOnlyTheRowsThatChangeAfterIt)
{
    EnableKorConnection(environment);
    WriteTransponderCache(environment, kNamed, kAwkwardName);
    std::unique_ptr<ChildProgram> server = StartServer("server", {{"TZ", "UTC0"}});
    std::unique_ptr<PeerProcess> decoder = StartDecoderStandIn(environment.kernelPort);
    ASSERT_NE(decoder, nullptr);
    ASSERT_TRUE(WaitUntil([] { return CanConnect(kPracticePort); }, kProgramWait)) << "the practice feed";
    std::unique_ptr<ScriptPeer> early = StartPracticeClient();
    ASSERT_NE(early, nullptr) << ServerStory(*server);

    // The named transponder laps in 60 s, the plain one is seen once; times of day of the last
    // minutes, so no row is old enough for the table to drop it.
    const int64_t day = 86400 * kSecond;
    const int64_t start = std::max<int64_t>(0, WholeSecondsNow() % day - 150 * kSecond);
    ASSERT_TRUE(decoder->Send(
        "3 send " + std::to_string(DM_PASSINGS) + " " +
        DecoderPassingsHex({{kNamed, start}, {kPlain, start + kSecond}, {kNamed, start + 60 * kSecond}})));
    const std::string lap = WaitPractice(*early, kNamed, "1");
    ASSERT_FALSE(lap.empty()) << ::testing::PrintToString(early->Seen());
    EXPECT_EQ(lap.rfind(PracticePrefix() + "\"O'Neil <Jr> & \\\"Bo\\\"\", ", 0), 0u) << lap;

    // A client that comes now gets the plain transponder's lap, and nothing of the named one.
    std::unique_ptr<ScriptPeer> late = StartPracticeClient();
    ASSERT_NE(late, nullptr) << ServerStory(*server);
    ASSERT_TRUE(decoder->Send("3 send " + std::to_string(DM_PASSINGS) + " " +
                              DecoderPassingsHex({{kPlain, start + 71 * kSecond}}, 3)));
    EXPECT_FALSE(WaitPractice(*late, kPlain, "1").empty()) << ::testing::PrintToString(late->Seen());
    EXPECT_FALSE(WaitPractice(*early, kPlain, "1").empty()) << ::testing::PrintToString(early->Seen());

    // Every line of both parses, and is a practice or a status record.
    for (const ScriptPeer* client : {early.get(), late.get()}) {
        for (const std::string& line : client->Seen()) {
            if (line == "connected")
                continue;
            EXPECT_TRUE(line.rfind(PracticePrefix(), 0) == 0 || line.rfind("[\"status\", {\"besttime\": ", 0) == 0)
                << line;
        }
    }
    EXPECT_TRUE(std::none_of(late->Seen().begin(), late->Seen().end(), [](const std::string& line) {
        return IsPracticeOf(line, kNamed, "");
    })) << ::testing::PrintToString(late->Seen());
    decoder.reset();
    StopServer(*server);
    EXPECT_EQ(ServerErrors(server->Err()), "");
}

}  // namespace
}  // namespace ravelo::test
