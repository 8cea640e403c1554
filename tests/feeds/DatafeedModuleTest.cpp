// Module 32 on the test thread, bound to a stand-in container, with its result-manager client fed
// module 5's messages as the kernel hands them over: the consoles' subscription and its server
// description, subscribers that go, the timer before the result manager is there, and the
// practice feed on its fixed port 50020 with a Python client reading the records as XML.
//
// The test runs in a network namespace of its own (see tests/feeds/CMakeLists.txt), so the fixed
// port meets no other test.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/data/BaseRun.h"
#include "framework/data/DataMessages.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/Package.h"
#include "framework/kernel/ZTLSettings.h"
#include "framework/views/RMComm.h"
#include "framework/views/RMMessages.h"
#include "framework/views/TTView.h"
#include "server/ClientList.h"
#include "server/feeds/DatafeedModule.h"
#include "server/feeds/OutputStreamStrevon.h"
#include "server/feeds/PracticeFeed.h"
#include "server/feeds/ScoreboardFeed.h"
#include "server/feeds/StrevInfoBase.h"
#include "tests/data/GoldenFile.h"
#include "tests/feeds/FeedPeers.h"
#include "tests/feeds/FeedSettingsBlocks.h"
#include "tests/support/BoundModule.h"
#include "tests/support/KernelTestHost.h"
#include "tests/support/ScriptPeer.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPorts.h"
#include "tests/support/WaitUntil.h"
#include "tests/views/ResultClientHost.h"
#include "tests/views/ViewTestSupport.h"

namespace ravelo::test {
namespace {

using namespace std::chrono_literals;

constexpr uint16_t kConsoleA = 0x38;
constexpr uint16_t kConsoleB = 0x39;

const CViewWriter& PracticeColumns()
{
    static const CViewWriter writer({{"lgHeader_DisplayName", kCellString},
                                     {"lgHeader_Transponder", kCellString},
                                     {"lgHeader_BestTm", kCellString},
                                     {"lgHeader_LastTm", kCellString},
                                     {"lgHeader_Laps", kCellString},
                                     {"lgHeader_TotalTm", kCellString},
                                     {"lgHeader_LastPassingTime", kCellString}});
    return writer;
}

// Without the time-of-day column: its attribute stays empty.
const CViewWriter& InfoColumns()
{
    static const CViewWriter writer({{"lgHeader_BestTm", kCellString}, {"lgHeader_Other", kCellString}});
    return writer;
}

class DatafeedModuleTest : public ::testing::Test, public ResultClientHost {
protected:
    DatafeedModuleTest() : ResultClientHost(CDatafeedModule::kModuleId) {}

    void SetUp() override
    {
        Bind(m_module);
        // COM3 and COM7 are character devices, every other port names nothing.
        for (int port = 1; port <= CDatafeedModule::kHighestComPort; ++port)
            m_settings.Set("SerialDevices/COM" + std::to_string(port), m_folder.File("no-such-device"));
        m_settings.Set("SerialDevices/COM3", "/dev/null");
        m_settings.Set("SerialDevices/COM7", "/dev/null");
        m_module.OnInitialize();
    }

    void Connect() { ResultClientHost::Connect({"lgView_Practice", "lgView_PracticeInfo"}); }
    // Module 5 relays a change of the run's flags.
    void SetRunFlags(uint32_t id, uint32_t flags)
    {
        CBaseRun* run = m_module.GetComm()->GetRun(id);
        ASSERT_NE(run, nullptr);
        const uint32_t before = run->m_flags;
        run->m_flags = flags;
        CTTBuffer form(1024);
        run->Serialize(form, false);
        run->m_flags = before;
        FromManager(RUN_MODIFY, [&](CMessage& m) { m.WriteRaw(form.GetData(), form.GetLength()); });
    }
    CTTView& PracticeView() { return *m_module.GetPracticeFeed()->GetViews().at(0); }
    CTTView& InfoView() { return *m_module.GetPracticeFeed()->GetViews().at(1); }
    std::unique_ptr<ScriptPeer> PracticeClient()
    {
        EXPECT_TRUE(WaitUntil([&] { return m_module.GetPracticeFeed()->GetServer().IsListening(); }));
        auto client = std::make_unique<ScriptPeer>(std::vector<std::string>{
            "/usr/bin/python3", std::string(RAVELO_SOURCE_DIR) + "/tests/feeds/practice_client.py",
            std::to_string(CPracticeFeed::kPort)});
        EXPECT_EQ(client->WaitLine("", 20s), "connected");
        EXPECT_TRUE(WaitUntil([&] { return m_module.GetPracticeFeed()->GetServer().GetClientCount() == 1; }));
        return client;
    }
    // A Strevon settings block: the module's own with Enable, the TCP port and the three feed
    // values changed.
    std::function<void(CMessage&)> StrevonSettings(uint32_t enable, uint16_t port, uint8_t legacy, uint8_t autoRefresh,
                                                   uint32_t interval)
    {
        m_sent.Clear();
        Handle(CDatafeedModule::kScoreboardSettings, kConsoleA);
        const std::vector<const CMessage*> replies = SentTo(kConsoleA, CDatafeedModule::kScoreboardSettings);
        EXPECT_EQ(replies.size(), 1u);
        CMessage current(0, 0, 0, 0);
        if (!replies.empty())
            current.WriteRaw(replies[0]->GetData(), replies[0]->GetLength());
        current.Rewind();
        uint32_t ignored = 0, comPort = 0, baud = 0, tcpPort = 0, cor = 0, sp = 0, sr = 0, lines = 0;
        uint8_t parity = 0, dataBits = 0, stopBits = 0;
        std::string version;
        current.Read(ignored).Read(comPort).Read(baud).Read(parity).Read(dataBits).Read(stopBits).Read(tcpPort);
        current.ReadText(version).Read(cor).Read(sp).Read(sr).Read(lines);
        EXPECT_FALSE(current.IsReadFailed());
        return [=](CMessage& m) {
            m.Write(enable).Write(comPort).Write(baud).Write(parity).Write(dataBits).Write(stopBits);
            m.Write(static_cast<uint32_t>(port)).WriteText(version).Write(cor).Write(sp).Write(sr).Write(lines);
            m.Write(legacy).Write(autoRefresh).Write(interval);
        };
    }

    // The views of module 5 that the module holds open: those it subscribed less those it closed.
    int OpenViews() const
    {
        int open = 0;
        for (const CMessage* m : m_sent.Messages()) {
            if (m->GetDestModule() != RESULT_MANAGER_MODULE)
                continue;
            open += m->GetType() == RM_VIEW_SUBSCRIBE ? 1 : m->GetType() == RM_VIEW_CLOSE ? -1 : 0;
        }
        return open;
    }
    // The payload of the module's latest reply of the type to console A, asked for now.
    std::string LatestReply(uint16_t type)
    {
        Handle(type, kConsoleA);
        const std::vector<const CMessage*> replies = SentTo(kConsoleA, type);
        EXPECT_FALSE(replies.empty()) << type;
        return replies.empty()
                   ? std::string()
                   : std::string(reinterpret_cast<const char*>(replies.back()->GetData()), replies.back()->GetLength());
    }
    void Apply(uint16_t type, const std::string& hex)
    {
        const std::string bytes = FromHex(hex);
        Handle(type, kConsoleA, [&](CMessage& m) { m.WriteRaw(bytes.data(), static_cast<uint32_t>(bytes.size())); });
    }

    TestEnvironment m_env;  // the package: host name and interface addresses
    TempFolder m_folder;
    CDatafeedModule m_module;  // goes before the host, whose container it uses
};

TEST_F(DatafeedModuleTest, SubscribersGetTheServerDescriptionOnceEachAndLeaveWithTheirModule)
{
    // 512 twice: two replies, one entry.
    for (int i = 0; i < 2; ++i) {
        std::unique_ptr<CMessage> reply = Handle(CDatafeedModule::kSubscribe, kConsoleA);
        ASSERT_NE(reply, nullptr);
        EXPECT_EQ(reply->GetType(), CDatafeedModule::kSubscribe);
        EXPECT_EQ(reply->GetDestModule(), kConsoleA);
        reply->Rewind();
        std::string host;
        uint32_t mask = 0;
        uint32_t count = 0;
        reply->ReadText(host).Read(mask).Read(count);
        EXPECT_EQ(host, g_pPackage->GetHostName());
        EXPECT_EQ(mask, (1u << 3) | (1u << 7));
        const std::vector<uint32_t> expected = g_pPackage->GetAddressList();
        ASSERT_EQ(count, expected.size());
        std::vector<uint32_t> addresses(count);
        for (uint32_t& a : addresses)
            reply->Read(a);
        EXPECT_FALSE(reply->IsReadFailed());
        EXPECT_EQ(addresses, expected);
    }
    CClientList& subscribers = *m_module.GetSubscribers();
    EXPECT_EQ(subscribers.CountClients(0, 0, 0), 1);

    // 513 of a console that never subscribed changes nothing and has no reply.
    EXPECT_EQ(Handle(CDatafeedModule::kUnsubscribe, kConsoleB), nullptr);
    EXPECT_EQ(subscribers.CountClients(0, 0, 0), 1);
    EXPECT_NE(Handle(CDatafeedModule::kSubscribe, kConsoleB), nullptr);
    EXPECT_EQ(subscribers.CountClients(0, 0, 0), 2);
    EXPECT_EQ(Handle(CDatafeedModule::kUnsubscribe, kConsoleB), nullptr);
    EXPECT_EQ(subscribers.CountClients(0, 0, 0), 1);

    // The kernel reports A's module gone.
    m_module.OnModuleChanged(kConsoleA, kConsoleKernel, kConsoleComputer, 0);
    EXPECT_EQ(subscribers.CountClients(0, 0, 0), 0);

    // Types outside the module's messages, and those between its ranges, get nothing.
    for (uint16_t type : {514, 527, 534, 543, 548, 575, 579})
        EXPECT_EQ(Handle(type, kConsoleA), nullptr) << type;
}

TEST_F(DatafeedModuleTest, TheTimerWaitsForTheResultManagerAndThePracticeFeedFollowsIt)
{
    for (int i = 0; i < 30; ++i)
        m_module.OnTimer();
    EXPECT_FALSE(m_module.IsConnected());
    EXPECT_FALSE(m_module.GetPracticeFeed()->GetServer().IsRunning());

    Connect();
    ASSERT_TRUE(m_module.IsConnected());
    CPracticeFeed& practice = *m_module.GetPracticeFeed();
    ASSERT_EQ(practice.GetViews().size(), 2u);
    EXPECT_EQ(PracticeView().GetName(), "lgView_Practice");
    EXPECT_EQ(InfoView().GetName(), "lgView_PracticeInfo");
    ASSERT_TRUE(WaitUntil([&] { return practice.GetServer().IsListening(); }));
    std::string port;
    EXPECT_TRUE(m_settings.Get("PracticeFeed/TCPIPPort", port, ""));
    EXPECT_EQ(port, "50020");

    // The result manager goes: the views are left and the server stops.
    Disconnect();
    EXPECT_FALSE(m_module.IsConnected());
    EXPECT_TRUE(practice.GetViews().empty());
    EXPECT_FALSE(practice.GetServer().IsRunning());
    // And comes back.
    Connect();
    EXPECT_EQ(practice.GetViews().size(), 2u);
    EXPECT_TRUE(WaitUntil([&] { return practice.GetServer().IsListening(); }));
}

TEST_F(DatafeedModuleTest, PracticeRecordsAreOneEscapedLinePerChangedRowAndAStatusFromTheFirstInfoRow)
{
    Connect();
    std::unique_ptr<ScriptPeer> client = PracticeClient();
    SendLayout(PracticeView(), PracticeColumns());
    SendLayout(InfoView(), InfoColumns());

    // A whole view: a line per row in view order; the status from the first info row only.
    SendRows(RM_VIEW_WHOLE, PracticeView(), PracticeColumns(),
             {{1, 0, {"Anna Berg", "1234", "1:05.250", "1:06.001", "12", "13:10.500", "14:02:03.125"}},
              {2, 0, {"O'Neil <Jr> & \"Bo\"", "77", "", "", "0", "", ""}}});
    SendRows(RM_VIEW_WHOLE, InfoView(), InfoColumns(), {{1, 0, {"1:05.250", "x"}}, {2, 0, {"1:09.000", "y"}}});
    EXPECT_EQ(client->WaitLine("", 20s),
              R"(["practice", {"name": "Anna Berg", "transponder": "1234", "besttime": "1:05.250", )"
              R"("lasttime": "1:06.001", "laps": "12", "totaltime": "13:10.500", "passingtime": "14:02:03.125"}])");
    EXPECT_EQ(client->WaitLine("", 20s),
              R"(["practice", {"name": "O'Neil <Jr> & \"Bo\"", "transponder": "77", "besttime": "", )"
              R"("lasttime": "", "laps": "0", "totaltime": "", "passingtime": ""}])");
    EXPECT_EQ(client->WaitLine("", 20s), R"(["status", {"besttime": "1:05.250", "timeofday": ""}])");

    // Changed rows give their lines; removed rows none.
    SendRows(RM_VIEW_ROWS_REMOVED, PracticeView(), PracticeColumns(), {{1, 0, {}}});
    SendRows(RM_VIEW_ROWS_CHANGED, PracticeView(), PracticeColumns(),
             {{2, 0, {"O'Neil <Jr> & \"Bo\"", "77", "1:10.000", "1:10.000", "1", "1:10.000", "14:05:00.000"}}});
    EXPECT_EQ(client->WaitLine("", 20s),
              R"(["practice", {"name": "O'Neil <Jr> & \"Bo\"", "transponder": "77", "besttime": "1:10.000", )"
              R"("lasttime": "1:10.000", "laps": "1", "totaltime": "1:10.000", "passingtime": "14:05:00.000"}])");
    // The feed stops with the result manager: its client is closed and ends.
    Disconnect();
    client->Stop();
}

TEST_F(DatafeedModuleTest, PracticeRecordLayoutKeepsItsBlanks)
{
    Connect();
    SendLayout(PracticeView(), PracticeColumns());
    SendLayout(InfoView(), InfoColumns());
    SendRows(RM_VIEW_WHOLE, PracticeView(), PracticeColumns(), {{1, 0, {"A&B", "1", "2", "3", "4", "5", "6"}}});
    const CTTViewRow& row = *PracticeView().FindRow(1);
    EXPECT_EQ(m_module.GetPracticeFeed()->PracticeRecord(row),
              "<practice name=\"A&amp;B\" transponder=\"1\" besttime=\"2\" lasttime=\"3\" laps=\"4\" totaltime=\"5\" "
              "passingtime=\"6\"  />\r\n");
}

TEST_F(DatafeedModuleTest, EveryFeedFollowsTheActiveRunAndOnlyTheScoreboardTakesAConsolesChoice)
{
    Connect();
    const std::vector<std::unique_ptr<CDataFeed>>& feeds = m_module.GetFeeds();
    ASSERT_EQ(feeds.size(), 3u);
    for (const std::unique_ptr<CDataFeed>& feed : feeds) {
        EXPECT_TRUE(feed->IsFollowing());
        EXPECT_EQ(feed->GetRunId(), kActiveRun);
    }
    // 532 for another run while the followed one is active: it stays.
    EXPECT_EQ(Handle(CDatafeedModule::kSelectRun, kConsoleA, [](CMessage& m) { m.Write(kOtherRun); }), nullptr);
    EXPECT_EQ(feeds[0]->GetRunId(), kActiveRun);
    // The result manager goes: no feed follows a run.
    Disconnect();
    for (const std::unique_ptr<CDataFeed>& feed : feeds)
        EXPECT_FALSE(feed->IsFollowing());
}

// A feed nobody reads costs module 5 nothing: each feed follows the active run by id from the
// start, but its writers open the run's views only once its output is turned on mid-run, and close
// them when it is turned off again. The scoreboard, turned on with a serial line, starts the run
// on that line with its initialisation record.
TEST_F(DatafeedModuleTest, AFeedOpensTheRunsViewsOnlyWhileItsOutputIsOnAndStartsTheRunWhenTurnedOn)
{
    PtyPair line(m_folder, "com3");
    ASSERT_TRUE(line.Ready()) << "socat pty pair";
    m_settings.Set("SerialDevices/COM3", line.Device());
    Handle(CDatafeedModule::kSubscribe, kConsoleA);
    Connect();
    // The practice feed's two views only.
    EXPECT_EQ(OpenViews(), 2);
    const std::vector<std::unique_ptr<CDataFeed>>& feeds = m_module.GetFeeds();
    ASSERT_EQ(feeds.size(), 3u);
    for (const std::unique_ptr<CDataFeed>& feed : feeds) {
        EXPECT_TRUE(feed->IsFollowing());
        EXPECT_EQ(feed->GetRunId(), kActiveRun);
        EXPECT_FALSE(feed->IsAttached());
    }

    const struct {
        const char* name;
        size_t feed;
        uint16_t settings;
        uint16_t apply;
    } cases[] = {
        {"scoreboard", 0, CDatafeedModule::kScoreboardSettings, CDatafeedModule::kScoreboardApply},
        {"multiloop", 1, CDatafeedModule::kMultiloopSettings, CDatafeedModule::kMultiloopApply},
        {"RIS", 2, CDatafeedModule::kRISSettings, CDatafeedModule::kRISApply},
    };
    for (const auto& c : cases) {
        CDataFeed& feed = *feeds[c.feed];
        const bool scoreboard = c.apply == CDatafeedModule::kScoreboardApply;
        const std::string settings = LatestReply(c.settings);
        const uint16_t port = FreeTcpPorts(1);
        const auto block = [&](uint32_t enable) {
            return scoreboard ? ScoreboardApplyHex(settings, enable, port, -1, -1, enable != 0 ? 3 : 0)
                              : MultiloopApplyHex(settings, enable, port);
        };
        const int before = OpenViews();
        Apply(c.apply, block(1));
        EXPECT_TRUE(feed.IsAttached()) << c.name;
        EXPECT_GT(OpenViews(), before) << c.name;
        for (size_t other = 0; other < feeds.size(); ++other)
            EXPECT_EQ(feeds[other]->IsAttached(), other == c.feed) << c.name << " " << other;
        if (scoreboard) {
            ASSERT_TRUE(WaitUntil([&] { return feed.GetStream()->GetSerialPort().GetWaitingBytes() == 0; }));
            const std::string sent = line.ReadMore(300ms);
            EXPECT_EQ(sent.rfind("$I,", 0), 0u) << sent;
        }
        Apply(c.apply, block(0));
        EXPECT_FALSE(feed.IsAttached()) << c.name;
        EXPECT_EQ(OpenViews(), before) << c.name;
        EXPECT_TRUE(feed.IsFollowing()) << c.name;
        EXPECT_EQ(feed.GetRunId(), kActiveRun) << c.name;
    }
}

TEST_F(DatafeedModuleTest, TheFollowedRunsHoldReachesTheScoreboardStreamAndADeletedRunIsDropped)
{
    Connect();
    auto* scoreboard = dynamic_cast<CScoreboardFeed*>(m_module.GetFeeds()[0].get());
    ASSERT_NE(scoreboard, nullptr);
    auto* stream = dynamic_cast<COutputStreamStrevon*>(scoreboard->GetStream());
    ASSERT_NE(stream, nullptr);
    const uint32_t flags = m_module.GetComm()->GetRun(kActiveRun)->m_flags;
    EXPECT_EQ(stream->GetHold(), 0u);
    SetRunFlags(kActiveRun, flags | CDataFeed::kRunHold);
    EXPECT_EQ(stream->GetHold(), CDataFeed::kRunHold);
    SetRunFlags(kActiveRun, flags);
    EXPECT_EQ(stream->GetHold(), 0u);

    // A run that no feed follows changes nothing when deleted; the followed one is dropped.
    SetRunFlags(kOtherRun,
                (m_module.GetComm()->GetRun(kOtherRun)->m_flags | CBaseRun::kFlagDeleted) & ~CBaseRun::kFlagActive);
    for (const std::unique_ptr<CDataFeed>& feed : m_module.GetFeeds())
        EXPECT_EQ(feed->GetRunId(), kActiveRun);
    SetRunFlags(kActiveRun, (flags | CBaseRun::kFlagDeleted) & ~CBaseRun::kFlagActive);
    for (const std::unique_ptr<CDataFeed>& feed : m_module.GetFeeds())
        EXPECT_FALSE(feed->IsFollowing());
}

TEST_F(DatafeedModuleTest, SettingsAndStatusGoToEverySubscriberOnceAndAppliedSettingsAreStoredAtOnce)
{
    Handle(CDatafeedModule::kSubscribe, kConsoleA);
    Handle(CDatafeedModule::kSubscribe, kConsoleA);
    Handle(CDatafeedModule::kSubscribe, kConsoleB);
    Connect();

    // Settings of each feed to every subscriber, once each; the scoreboard's end in its own three.
    for (uint16_t type :
         {CDatafeedModule::kScoreboardSettings, CDatafeedModule::kMultiloopSettings, CDatafeedModule::kRISSettings}) {
        m_sent.Clear();
        EXPECT_EQ(Handle(type, kConsoleB), nullptr);
        EXPECT_EQ(SentTo(kConsoleA, type).size(), 1u) << type;
        EXPECT_EQ(SentTo(kConsoleB, type).size(), 1u) << type;
    }
    m_sent.Clear();
    Handle(CDatafeedModule::kScoreboardSettings, kConsoleA);
    const CMessage& settings = *SentTo(kConsoleA, CDatafeedModule::kScoreboardSettings).at(0);
    const std::vector<uint8_t> tail(settings.GetData() + settings.GetLength() - 6,
                                    settings.GetData() + settings.GetLength());
    EXPECT_EQ(tail, (std::vector<uint8_t>{0, 0, 5, 0, 0, 0}));

    // Disabled streams give no status, asked or not.
    m_sent.Clear();
    for (uint16_t type :
         {CDatafeedModule::kScoreboardStatus, CDatafeedModule::kMultiloopStatus, CDatafeedModule::kRISStatus})
        Handle(type, kConsoleA);
    for (int i = 0; i < 11; ++i)
        m_module.OnTimer();
    EXPECT_TRUE(SentTo(kConsoleA, CDatafeedModule::kScoreboardStatus).empty());

    // 547: the multiloop feed's ten rates, from the multiloop feed only.
    m_sent.Clear();
    Handle(CDatafeedModule::kRepeatRates, kConsoleA);
    const std::vector<const CMessage*> rates = SentTo(kConsoleA, CDatafeedModule::kRepeatRates);
    ASSERT_EQ(rates.size(), 1u);
    EXPECT_EQ(rates[0]->GetLength(), 40u);

    // A 530 turns the Strevon output on with legacy mode: stored at once, its sender logged.
    const uint16_t port = FreeTcpPorts(1);
    m_sent.Clear();
    Handle(CDatafeedModule::kScoreboardApply, kConsoleB, StrevonSettings(1, port, 1, 1, 7));
    std::string stored;
    EXPECT_TRUE(m_settings.Get("Strevon/Enable", stored, "") && stored == "1") << stored;
    EXPECT_TRUE(m_settings.Get("ScoreboardLegacyMode", stored, "") && stored == "1") << stored;
    EXPECT_TRUE(m_settings.Get("Scoreboard/AutoRefreshInterval", stored, "") && stored == "7") << stored;
    bool logged = false;
    for (const CLogItem& item : m_sent.LogItems())
        logged = logged || (item.GetPriority() == 50 && item.GetMessage().find("module 0x0039") != std::string::npos);
    EXPECT_TRUE(logged);
    auto* scoreboard = dynamic_cast<CScoreboardFeed*>(m_module.GetFeeds()[0].get());
    ASSERT_NE(scoreboard, nullptr);
    EXPECT_TRUE(scoreboard->GetInfoWriter()->IsLegacyMode());
    EXPECT_EQ(scoreboard->GetAutoRefreshInterval(), 7u);

    // Its status now goes out every eleventh tick while the result manager is there.
    ASSERT_TRUE(WaitUntil([&] { return scoreboard->GetStream()->GetServer().IsListening(); }));
    m_sent.Clear();
    for (int i = 0; i < 22; ++i)
        m_module.OnTimer();
    EXPECT_EQ(SentTo(kConsoleA, CDatafeedModule::kScoreboardStatus).size(), 2u);
    EXPECT_TRUE(SentTo(kConsoleA, CDatafeedModule::kMultiloopStatus).empty());
}

TEST_F(DatafeedModuleTest, AScoreboardBlockWithoutItsOwnValuesStillStoresTheOutputsItOpened)
{
    Handle(CDatafeedModule::kSubscribe, kConsoleA);
    const uint16_t port = FreeTcpPorts(1);
    const std::function<void(CMessage&)> full = StrevonSettings(1, port, 1, 1, 7);
    Handle(CDatafeedModule::kScoreboardApply, kConsoleA, [&](CMessage& m) {
        CMessage whole(0, 0, 0, 0);
        full(whole);
        m.WriteRaw(whole.GetData(), whole.GetLength() - 6);
    });
    auto* scoreboard = dynamic_cast<CScoreboardFeed*>(m_module.GetFeeds()[0].get());
    ASSERT_NE(scoreboard, nullptr);
    EXPECT_TRUE(WaitUntil([&] { return scoreboard->GetStream()->GetServer().IsListening(); }));
    std::string stored;
    EXPECT_TRUE(m_settings.Get("Strevon/Enable", stored, "") && stored == "1") << stored;
    EXPECT_TRUE(m_settings.Get("Strevon/TCPIPPort", stored, "") && stored == std::to_string(port)) << stored;
    // The scoreboard's own values stay as they were.
    EXPECT_EQ(scoreboard->GetAutoRefreshInterval(), CScoreboardFeed::kDefaultAutoRefreshInterval);
    EXPECT_FALSE(scoreboard->GetInfoWriter()->IsLegacyMode());
}

TEST_F(DatafeedModuleTest, AnEnabledFeedsStatusGoesOutOnlyWhileTheResultManagerIsThere)
{
    Handle(CDatafeedModule::kSubscribe, kConsoleA);
    Handle(CDatafeedModule::kScoreboardApply, kConsoleA, StrevonSettings(1, FreeTcpPorts(1), 0, 0, 5));
    const struct {
        const char* phase;
        std::function<void()> step;
        size_t statuses;  // in 22 ticks
    } phases[] = {
        {"before the result manager", [] {}, 0},
        {"connected", [&] { Connect(); }, 2},
        {"lost", [&] { Disconnect(); }, 0},
        {"back", [&] { Connect(); }, 2},
    };
    for (const auto& phase : phases) {
        phase.step();
        m_sent.Clear();
        for (int i = 0; i < 22; ++i)
            m_module.OnTimer();
        EXPECT_EQ(SentTo(kConsoleA, CDatafeedModule::kScoreboardStatus).size(), phase.statuses) << phase.phase;
    }
}

}  // namespace
}  // namespace ravelo::test
