// The stream connection fed with the stream events the socket thread posts: states and
// re-connecting, the established block, the clock and its leap seconds, forced closes and the
// application data; and the stream layer that routes events by connection id and re-connects.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "sdk/core/Clocks.h"
#include "sdk/core/EDSStreamLayer.h"
#include "tests/sdk/support/RecordingConnection.h"

using namespace quelto;
using ravelo::test::RecordingConnection;
using ravelo::test::SdkLines;

namespace {

std::unique_ptr<CMessage> Event(uint32_t n, const std::function<void(CMessage&)>& body = {}, uint32_t id = 1)
{
    auto m = std::make_unique<CMessage>(kStreamEventBase + n);
    m->SetConnectionId(id);
    if (body)
        body(*m);
    m->Rewind();
    return m;
}

void Feed(CEDSStreamConnection& c, uint32_t n, const std::function<void(CMessage&)>& body = {})
{
    auto m = Event(n, body, c.GetConnectionId());
    c.HandleStreamEvent(n, *m);
}

void State(CEDSStreamConnection& c, uint32_t state)
{
    Feed(c, STREAM_EVENT_STATE, [&](CMessage& m) { m.Write(state); });
}

void Clock(CEDSStreamConnection& c, int64_t roundTrip, uint8_t synced = 1, int64_t offset = 5000, uint32_t source = 1)
{
    Feed(c, STREAM_EVENT_CLOCK, [&](CMessage& m) { m.Write(roundTrip).Write(synced).Write(offset).Write(source); });
}

struct SdkConnected : testing::Test {
    void SetUp() override { connection.Attach(layer); }
    CEDSSocketLayer layer;  // never started: its requests are dropped
    RecordingConnection connection;
};

}  // namespace

TEST(SdkStreamConnectionTest, ConnectionIdsComeFromTheSocketLayerFromOne)
{
    CEDSSocketLayer layer;
    RecordingConnection a;
    RecordingConnection b;
    EXPECT_EQ(a.GetConnectionId(), 0xFFFFFFFFu);
    EXPECT_EQ(a.Attach(layer), 1u);
    EXPECT_EQ(b.Attach(layer), 2u);
    EXPECT_EQ(b.GetConnectionId(), 2u);
}

TEST(SdkStreamConnectionTest, StatesSetStreamingAndAutoReconnect)
{
    struct Case {
        std::vector<uint32_t> states;
        int32_t state;
        bool streaming;
        bool autoReconnect;
        std::vector<std::string> hooks;  // without the initial ones of the common prefix
    };
    const Case cases[] = {
        {{1, 3, 5}, 5, true, false, {"state 1", "state 3", "online", "state 5"}},
        // Lost after streaming; the re-connect attempt fails: 2 shows as 7 again.
        {{1, 3, 5, 7, 1, 2},
         7,
         false,
         true,
         {"state 1", "state 3", "online", "state 5", "offline", "state 7", "state 1", "state 2", "state 7"}},
        {{5, 7, 1, 3, 5},
         5,
         true,
         false,
         {"online", "state 5", "offline", "state 7", "state 1", "state 3", "online", "state 5"}},
        {{5, 7, 0}, 0, false, false, {"online", "state 5", "offline", "state 7", "state 0"}},
        // Without auto-reconnect a failed connect stays 2.
        {{1, 2}, 2, false, false, {"state 1", "state 2"}},
        {{1, 3, 4, 0}, 0, false, false, {"state 1", "state 3", "state 4", "state 0"}},
        // Stalled keeps the streaming flag; the next message brings 5 back.
        {{5, 6, 5}, 5, true, false, {"online", "state 5", "state 6", "state 5"}},
        {{5, 8, 0}, 0, false, false, {"online", "state 5", "offline", "state 8", "state 0"}},
    };
    for (const Case& c : cases) {
        CEDSSocketLayer layer;
        RecordingConnection connection;
        connection.Attach(layer);
        const std::string lines = SdkLines([&] {
            for (uint32_t s : c.states)
                State(connection, s);
        });
        SCOPED_TRACE(testing::PrintToString(c.states));
        EXPECT_EQ(connection.GetState(), c.state);
        EXPECT_EQ(connection.IsStreaming(), c.streaming);
        EXPECT_EQ(connection.IsAutoReconnect(), c.autoReconnect);
        EXPECT_EQ(connection.hooks, c.hooks);
        std::string expected;
        for (uint32_t s : c.states)
            expected += std::string("[SDK] connection-state: ") + CEDSStreamConnection::StateText(s) + "\n";
        EXPECT_EQ(lines, expected);
    }
}

TEST(SdkStreamConnectionTest, StateTextsAndDerivedFacts)
{
    const char* const texts[] = {
        "initial",   "trying to connect",   "connect failed", "trying to authenticate", "authentication failed",
        "streaming", "-stopped- streaming", "auto-reconnect", "disconnect forced",      "disconnect forced by server"};
    for (uint32_t s = 0; s < 10; ++s) {
        CEDSSocketLayer layer;
        RecordingConnection c;
        c.Attach(layer);
        SdkLines([&] { State(c, s); });
        EXPECT_STREQ(CEDSStreamConnection::StateText(static_cast<int32_t>(s)), texts[s]);
        EXPECT_EQ(c.IsConnected(), s == 3 || s == 5 || s == 6) << s;
        EXPECT_EQ(c.IsAuthenticated(), s == 5 || s == 6) << s;
    }
}

TEST_F(SdkConnected, EstablishedStoresTheApplianceAndWritesItsBlock)
{
    struct Case {
        uint64_t mac;
        uint32_t version;
        std::string macText;
        std::string versionLine;
    };
    const Case cases[] = {
        {0xFFFF001122334455, 0x0407B7DA, "00-11-22-33-44-55", "[SDK] Version          : 4.7.47066\n"},
        {0x0000A1B2C3D4E5F6, 0, "A1-B2-C3-D4-E5-F6", ""},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> account(kAccountBlockSize, 0);
        account[4] = 10;
        account[1359] = 0x5A;
        const std::string lines = SdkLines([&] {
            Feed(connection, STREAM_EVENT_ESTABLISHED, [&](CMessage& m) {
                m.Write("Timer A").Write(uint32_t{0x0100007F}).Write(c.mac).Write(c.version).Write(uint8_t{2});
                m.Write(uint32_t{0x0100000A}).Write(INT64_MAX).Write(INT64_MAX);
                m.WriteBlock(account.data(), account.size());
            });
        });
        EXPECT_EQ(lines,
                  "[SDK] ------------------------------------------------\n"
                  "[SDK] EDS-connection established [1]\n"
                  "[SDK] ------------------------------------------------\n"
                  "[SDK] Protocol version : 1.0.10 (server)\n"
                  "[SDK] Appliance name   : Timer A\n"
                  "[SDK] MAC-address      : " +
                      c.macText + "\n" + c.versionLine);
        EXPECT_EQ(connection.GetApplianceName(), "Timer A");
        EXPECT_EQ(connection.GetApplianceAddress(), 0x0100007Fu);
        EXPECT_EQ(connection.GetMac(), c.mac);
        EXPECT_EQ(connection.GetApplianceVersion(), c.version);
        EXPECT_EQ(connection.GetApplianceFlag(), 2);
        EXPECT_EQ(connection.GetAccount()[4], 10);
        EXPECT_EQ(connection.GetAccount()[1359], 0x5A);
        EXPECT_EQ(connection.hooks.back(), "logged in");
    }
    connection.ResetLogin();
    EXPECT_EQ(connection.GetAccount()[1359], 0);
}

TEST_F(SdkConnected, ClockEventsBelowOneSecondAreTakenAndEverySixthIsWritten)
{
    // Rejected: the offset stays.
    std::string lines = SdkLines([&] { Clock(connection, 1000000, 1, 777); });
    EXPECT_EQ(lines, "[SDK] Clock-sync failed. Round-trip time 1000 is too large (> 1000ms).\n");
    EXPECT_FALSE(connection.IsSynced());
    EXPECT_EQ(connection.GetClockOffset(), 0);
    EXPECT_TRUE(connection.hooks.empty());

    std::vector<std::string> perEvent;
    for (int i = 0; i < 8; ++i)
        perEvent.push_back(SdkLines([&] { Clock(connection, 999999, 1, 5000 + i, i == 0 ? 2 : 1); }));
    EXPECT_TRUE(connection.IsSynced());
    EXPECT_EQ(connection.GetClockOffset(), 5007);
    EXPECT_EQ(connection.GetSyncSource(), 1u);
    EXPECT_EQ(connection.Count("clock 999999"), 8);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        if (i == 0 || i == 6) {
            EXPECT_EQ(perEvent[i].rfind("[SDK] Clock sync [UTC: ", 0), 0u);
            EXPECT_NE(perEvent[i].find(i == 0 ? ", RTT: 999.999 ms, Source: NTP]\n" : "Source: GPS]"),
                      std::string::npos);
        } else {
            EXPECT_EQ(perEvent[i], "");
        }
    }
    // "h:mm:ss.ffff" of the appliance's UTC time.
    const std::string& first = perEvent[0];
    const std::string time = first.substr(23, first.find(',') - 23);
    EXPECT_EQ(time.size() - time.find('.'), 5u) << time;

    // Losing the stream clears the synced flag and says so with 0.
    SdkLines([&] {
        State(connection, 5);
        State(connection, 7);
    });
    EXPECT_FALSE(connection.IsSynced());
    EXPECT_EQ(connection.hooks.back(), "state 7");
    EXPECT_EQ(connection.Count("clock 0"), 1);
}

TEST_F(SdkConnected, LeapSecondsMoveTheUtcSecondAtTheSwitch)
{
    Feed(connection, STREAM_EVENT_LEAP_SECONDS,
         [](CMessage& m) { m.Write(int64_t{1167264036000000}).Write(uint8_t{17}).Write(uint8_t{18}); });
    EXPECT_EQ(connection.hooks, std::vector<std::string>{"leap"});
    EXPECT_EQ(connection.GetLeapSwitchTime(), 1167264036000000);
    EXPECT_EQ(connection.GpsToUtc(1167264036000000), 1483228799000000);
    EXPECT_EQ(connection.GpsToUtc(1167264035999999), 1483228799999999);
    // Outside the repeated second the conversion goes back; inside it UTC names the earlier pass.
    for (int64_t t : {int64_t{1167264034000000}, int64_t{1167264037000001}})
        EXPECT_EQ(connection.UtcToGps(connection.GpsToUtc(t)), t) << t;
    EXPECT_EQ(connection.UtcToGps(1483228799000000), 1167264035000000);
    // The connection's clock is the monotonic clock moved by the appliance's offset.
    SdkLines([&] { Clock(connection, 1000, 1, 2000000000); });
    const int64_t before = MonotonicMicroseconds();
    const int64_t gps = connection.GetGPS();
    EXPECT_GE(gps, before + 2000000000);
    EXPECT_EQ(connection.MonotonicToUTC(before), connection.GpsToUtc(before + 2000000000));
    // Extreme appliance times wrap instead of overflowing.
    EXPECT_EQ(connection.GpsToUtc(INT64_MAX), static_cast<int64_t>(static_cast<uint64_t>(INT64_MAX) +
                                                                   static_cast<uint64_t>(315964781000000 - 18000000)));
}

TEST_F(SdkConnected, ForcedCloseSetsNineWithTheReasonAndAsksToDisconnect)
{
    const std::pair<uint32_t, const char*> reasons[] = {
        {0, ""},
        {1, "The maximum number of allowed connections has been reached"},
        {2, "The version of the SDK client is too old"},
        {3, "The server the client is trying to connect to, is under maintenance"},
        {4, "The account used for authentication is disabled"},
        {7, "The reason is unknown"},
    };
    for (const auto& reason : reasons) {
        const uint32_t code = reason.first;
        const char* const text = reason.second;
        connection.hooks.clear();
        const std::string lines = SdkLines([&] {
            Feed(connection, STREAM_EVENT_SERVER_CLOSE,
                 [&](CMessage& m) { m.Write(uint32_t{4}).Write("bye").Write(code); });
        });
        EXPECT_EQ(lines, std::string("[SDK] Server forced a connection close [1]. Reason: ") + text + " (bye)\n");
        EXPECT_EQ(connection.GetState(), STREAM_STATE_CLOSED_BY_SERVER);
        EXPECT_EQ(connection.hooks, (std::vector<std::string>{"close " + std::to_string(code) + " 4", "state 9"}));
        EXPECT_EQ(connection.closeText, "bye");
    }
}

TEST_F(SdkConnected, RecordsAndNoticesReachTheirHooks)
{
    uint8_t record[kApplianceRecordSize] = {};
    record[0] = 0x56;
    record[287] = 0x99;
    uint8_t info[kConnectionInfoSize] = {};
    const std::string lines = SdkLines([&] {
        Feed(connection, STREAM_EVENT_DESCRIPTION,
             [&](CMessage& m) { m.Write("000A0006").WriteBlock(record, 8).WriteBlock(record, sizeof record); });
        Feed(connection, STREAM_EVENT_CONNECTION_INFO,
             [&](CMessage& m) { m.Write(uint32_t{12}).WriteBlock(info, sizeof info); });
        Feed(connection, STREAM_EVENT_SERVICE_BOUND,
             [](CMessage& m) { m.Write(uint32_t{3}).Write(uint32_t{7}).Write(uint16_t{10}); });
        Feed(connection, STREAM_EVENT_MODULE_STOPPED, [](CMessage& m) { m.Write(uint32_t{3}).Write(uint16_t{0x13}); });
        // A count beyond the bytes there ends with the last whole entry.
        Feed(connection, STREAM_EVENT_VALUE_LIST,
             [](CMessage& m) { m.Write(uint32_t{1000}).Write(uint32_t{1}).Write(int64_t{2}); });
        Feed(connection, 31);
    });
    EXPECT_EQ(connection.hooks, (std::vector<std::string>{"description 000A0006", "info 12", "bound 3 7 10",
                                                          "stopped 3 19", "values 1"}));
    EXPECT_EQ(connection.description.GetKey(), 0x56u);
    EXPECT_EQ(connection.description.m_record[287], 0x99);
    EXPECT_EQ(lines,
              "[SDK] KOR-service bound [1] ID:3, Service:7, Level:10\n"
              "[SDK] EDS stream-layer received an unknown message (0x0000011F)\n");
}

TEST_F(SdkConnected, DataGoesToItsContextOrToTheConnection)
{
    auto wrapped = [](uint32_t context) {
        auto* m = new CMessage(0x30001, 3, 0, 0x1000045);
        m->Write(uint32_t{0xABCD});
        m->PushHeader(STREAM_EVENT_DATA + kStreamEventBase);
        m->SetClientId(context);
        return m;
    };
    connection.HandleStreamData(STREAM_EVENT_DATA, wrapped(5));
    connection.HandleStreamData(STREAM_EVENT_DATA, wrapped(0));
    const std::string lines =
        SdkLines([&] { connection.HandleStreamData(STREAM_EVENT_STATE, new CMessage(kStreamEventBase + 25)); });
    EXPECT_EQ(lines, "[SDK] EDS stream-layer received an unknown message (0x00000119)\n");
    ASSERT_EQ(connection.contextMessages.size(), 1u);
    ASSERT_EQ(connection.connectionMessages.size(), 1u);
    CMessage& m = *connection.contextMessages[0].second;
    EXPECT_EQ(connection.contextMessages[0].first, 5u);
    EXPECT_EQ(m.GetId(), 0x30001u);
    EXPECT_EQ(m.GetVersion(), 0x1000045u);
    EXPECT_EQ(m.GetSavedHeaderCount(), 0);
    uint32_t value = 0;
    m.Read(value);
    EXPECT_EQ(value, 0xABCDu);
    EXPECT_EQ(connection.connectionMessages[0]->GetId(), 0x30001u);
}

TEST_F(SdkConnected, RequestsWriteTheirLines)
{
    const std::string lines = SdkLines([&] {
        EXPECT_TRUE(connection.Connect("10.0.0.5", 443, "operator", "secret"));
        connection.Reconnect();
        EXPECT_TRUE(connection.Connect(nullptr, 5000, nullptr, nullptr));
        EXPECT_TRUE(connection.Disconnect());
    });
    EXPECT_EQ(lines,
              "[SDK] Connect(operator, 10.0.0.5:443) called [1].\n"
              "[SDK] Re-connect(10.0.0.5:443) called [1].\n"
              "[SDK] Connect(:5000) called [1].\n"
              "[SDK] Disconnect() called [1].\n");
    RecordingConnection unattached;
    EXPECT_FALSE(unattached.Connect("h", 1, "", ""));
    unattached.Send(new CMessage(1));  // dropped, not leaked
}

TEST(SdkStreamConnectionTest, ClientAndRecordForms)
{
    CEDSClient client(9);
    client.SetConnectionId(3);
    client.SetBoundServiceId(7);
    client.SetUserLevel(10);
    CTTBuffer written;
    client.Serialize(written, false);
    ASSERT_EQ(written.GetBodyLength(), 4u + kClientBlockSize);
    written.Rewind();
    uint32_t words[7] = {};
    for (uint32_t& w : words)
        written.Read(w);
    EXPECT_EQ(std::vector<uint32_t>(words, words + 7), (std::vector<uint32_t>{9, 9, 3, 0xFFFFFFFF, 7, 10, 0}));
    // The read form takes the block alone and keeps its own context id.
    CEDSClient other(4);
    written.SetCursor(4);
    other.Serialize(written, true);
    EXPECT_EQ(other.GetContextId(), 4u);
    EXPECT_EQ(other.GetConnectionId(), 3u);
    EXPECT_EQ(other.GetBoundServiceId(), 7);
    EXPECT_EQ(other.GetUserLevel(), 10u);
    EXPECT_EQ(CEDSClient(1).GetUserLevel(), 100u);

    CSMAvailableAppliance appliance;
    EXPECT_STREQ(appliance.GetTypeName(), "appliance");
    appliance.m_record[0] = 1;
    appliance.m_record[287] = 2;
    CTTBuffer form;
    appliance.Serialize(form, false);
    ASSERT_EQ(form.GetBodyLength(), 8u + kApplianceRecordSize);
    form.SetCursor(8);
    CEDSAvailableAppliance back;
    back.Serialize(form, true);
    EXPECT_EQ(back.m_record, appliance.m_record);

    CEDSConnectionInfo info(6);
    CTTBuffer infoForm;
    info.Serialize(infoForm, false);
    ASSERT_EQ(infoForm.GetBodyLength(), 4u + kConnectionInfoSize);
    infoForm.Rewind();
    uint32_t id = 0;
    int64_t first = 0;
    infoForm.Read(id).Read(first);
    EXPECT_EQ(id, 6u);
    EXPECT_EQ(first, INT64_MAX);
}

namespace {

// The SDK object's side of the stream layer: its connections in a list.
class TestStreamLayer : public CEDSStreamLayer {
public:
    std::vector<CEDSStreamConnection*> connections;

    CEDSStreamConnection* FirstConnection() override
    {
        m_cursor = 0;
        return NextConnection();
    }
    CEDSStreamConnection* NextConnection() override
    {
        return m_cursor < connections.size() ? connections[m_cursor++] : nullptr;
    }
    CEDSStreamConnection* FindConnection(uint32_t id) override
    {
        for (CEDSStreamConnection* c : connections)
            if (c->GetConnectionId() == id)
                return c;
        return nullptr;
    }

private:
    size_t m_cursor = 0;
};

std::string Tick(CEDSStreamLayer& layer, int64_t now)
{
    auto tick = Event(STREAM_EVENT_TIMER, [&](CMessage& m) { m.Write(now); });
    return SdkLines([&] { layer.OnStreamEvent(*tick); });
}

}  // namespace

TEST(SdkStreamLayerTest, TicksReconnectConnectionsInStateSevenEveryFifteenSeconds)
{
    const int64_t started = MonotonicMicroseconds();
    TestStreamLayer layer;
    CEDSSocketLayer sockets;
    RecordingConnection waiting;
    RecordingConnection streaming;
    RecordingConnection lost;
    for (RecordingConnection* c : {&waiting, &streaming, &lost}) {
        c->Attach(sockets);
        layer.connections.push_back(c);
        SdkLines([&] { c->Connect("127.0.0.1", 4000 + static_cast<uint16_t>(c->GetConnectionId()), "", ""); });
    }
    SdkLines([&] {
        for (uint32_t s : {5, 7})
            State(waiting, s);
        State(streaming, 5);
        for (uint32_t s : {5, 7, 1, 2})
            State(lost, s);
    });
    const std::string again =
        "[SDK] Re-connect(127.0.0.1:4001) called [1].\n[SDK] Re-connect(127.0.0.1:4003) called [3].\n";
    // The first pass comes no sooner than 15 s after the layer was made.
    EXPECT_EQ(Tick(layer, started + 14900000), "");
    const int64_t reference = MonotonicMicroseconds() + 15000000;
    EXPECT_EQ(Tick(layer, reference), again);
    EXPECT_EQ(Tick(layer, reference + 14900000), "");
    EXPECT_EQ(Tick(layer, reference - 1), "");
    EXPECT_EQ(Tick(layer, reference + 15000000), again);
    // Disconnect ends the retries: with the stream's 8, and without it when the stream is gone.
    SdkLines([&] {
        waiting.Disconnect();
        State(waiting, 8);
    });
    EXPECT_EQ(Tick(layer, reference + 30000000), "[SDK] Re-connect(127.0.0.1:4003) called [3].\n");
    SdkLines([&] { lost.Disconnect(); });
    EXPECT_EQ(lost.GetState(), STREAM_STATE_LOST);
    EXPECT_EQ(Tick(layer, reference + 45000000), "");
}

TEST(SdkStreamLayerTest, EventsGoToTheConnectionOfTheirId)
{
    TestStreamLayer layer;
    CEDSSocketLayer sockets;
    RecordingConnection connection;
    connection.Attach(sockets);
    layer.connections.push_back(&connection);
    EXPECT_TRUE(CEDSStreamLayer::IsStreamEvent(0x112));
    EXPECT_TRUE(CEDSStreamLayer::IsStreamEvent(0x11a));
    EXPECT_TRUE(CEDSStreamLayer::IsStreamEvent(0x11d));
    EXPECT_TRUE(CEDSStreamLayer::IsStreamEvent(0x11e));
    EXPECT_FALSE(CEDSStreamLayer::IsStreamEvent(0x11b));
    EXPECT_FALSE(CEDSStreamLayer::IsStreamEvent(0x111));
    EXPECT_TRUE(CEDSStreamLayer::IsStreamData(0x11b));

    auto state = Event(
        STREAM_EVENT_STATE, [](CMessage& m) { m.Write(uint32_t{5}); }, 1);
    SdkLines([&] { layer.OnStreamEvent(*state); });
    EXPECT_EQ(connection.GetState(), 5);
    auto stray = Event(
        STREAM_EVENT_STATE, [](CMessage& m) { m.Write(uint32_t{7}); }, 77);
    EXPECT_EQ(SdkLines([&] { layer.OnStreamEvent(*stray); }), "[SDK] received message for unknown connection (77)\n");
    EXPECT_EQ(connection.GetState(), 5);

    auto data = [](uint32_t connectionId) {
        auto* m = new CMessage(0x30001);
        m->PushHeader(kStreamEventBase + STREAM_EVENT_DATA);
        m->SetConnectionId(connectionId);
        m->SetClientId(4);
        return m;
    };
    EXPECT_EQ(SdkLines([&] { layer.OnStreamData(data(78)); }), "[SDK] received message for unknown connection (78)\n");
    layer.OnStreamData(data(1));
    ASSERT_EQ(connection.contextMessages.size(), 1u);
    EXPECT_EQ(connection.contextMessages[0].first, 4u);
    EXPECT_EQ(connection.hooks, std::vector<std::string>({"online", "state 5"}));
}
