// An appliance handle across lost streams, against the test appliance: what a connector that makes
// its event-data handle in the connect callback asks for after each re-connect, a silent stream
// closed and connected again, and a released handle's stream that stays closed.
#include <gtest/gtest.h>

#include <time.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "sdk/core/StreamTimeouts.h"
#include "tests/sdk/support/HandleRig.h"

namespace {

using ravelo::test::HandleRig;

// Quick re-connects and silences, for these tests only.
class SdkReconnect : public testing::Test {
protected:
    void SetUp() override
    {
        quelto::SStreamTimeouts quick = m_before;
        quick.reconnect = 1000000;
        quick.silence = 2000000;
        quelto::SetStreamTimeouts(quick);
    }
    void TearDown() override { quelto::SetStreamTimeouts(m_before); }

    // The appliance greets with its managers, has setup 4 active and ten passings of the last hour.
    static void Prepare(ravelo::test::TestAppliance& appliance)
    {
        ASSERT_TRUE(appliance.Command(R"({"cmd": "config", "time_offset_us": )" +
                                      std::to_string(ravelo::test::TestAppliance::RealClockOffsetUs()) +
                                      R"(, "on_bound": [{"cmd": "am_greet"}, {"cmd": "hm_start"}]})"));
        ASSERT_TRUE(appliance.Command(R"({"cmd": "am_setups", "setups": [{"id": 4}], "active": 4})"));
        ASSERT_TRUE(appliance.Command(ravelo::test::TestAppliance::PassingsOfTheLastHour(10, 4)));
    }

    quelto::SStreamTimeouts m_before = quelto::GetStreamTimeouts();
};

// What the server's connector does: a fresh event-data handle with a 24-hour window in every connect
// callback, the previous one released.
struct SConnector {
    kor_eventdata_handle* events = nullptr;
    int generation = 0;
    // (generation, change kind, count) of every passing callback.
    std::vector<std::tuple<int, uint32_t, uint32_t>> heard;
};
SConnector* g_connector = nullptr;

void OnConnect(kor_handle* handle, bool connected, void*)
{
    SConnector& c = *g_connector;
    if (!connected)
        return;
    if (c.events != nullptr)
        kor_eventdata_handle_dealloc(handle, c.events);
    c.events = kor_eventdata_handle_alloc_live_with_resend(handle, kor_time_get_utc(handle) - 86400000000LL, &c);
    ++c.generation;
    kor_notify_passing(c.events, [](kor_eventdata_handle*, uint32_t kind, const kor_passing**, uint32_t n, void* x) {
        auto& connector = *static_cast<SConnector*>(x);
        connector.heard.emplace_back(connector.generation, kind, n);
    });
    kor_eventdata_subscribe(c.events, 6, 50000, true);
}

TEST_F(SdkReconnect, AReconnectAsksForThePassingsOnceAfterTheSetupIsConfirmed)
{
    HandleRig rig;
    Prepare(rig.appliance);
    SConnector connector;
    g_connector = &connector;
    kor_notify_connect(rig.handle, OnConnect);
    ASSERT_TRUE(kor_connect(rig.handle, rig.Address().c_str(), "operator", "secret", 1));
    ASSERT_TRUE(rig.Pump([&] { return kor_passing_get_count(connector.events) == 10; }));

    for (int outage = 2; outage <= 3; ++outage) {
        SCOPED_TRACE(outage);
        // The appliance drops the stream; the next pass connects again.
        rig.appliance.WaitEvent([](const Json::Value&, const std::string&) { return false; },
                                std::chrono::milliseconds(0));
        ASSERT_TRUE(rig.appliance.Command(R"({"cmd": "restart"})"));
        ASSERT_TRUE(rig.Pump([&] { return connector.generation == outage; }, std::chrono::seconds(15)));
        ASSERT_TRUE(rig.Pump([&] { return kor_passing_get_count(connector.events) == 10; }));
        // What else would come of the connect comes within a second.
        rig.Pump([] { return false; }, std::chrono::seconds(1));

        // On the new stream: the setup request, then one passing request, with the history.
        std::vector<std::string> order;
        int requests = 0;
        rig.appliance.WaitEvent(
            [&](const Json::Value& v, const std::string&) {
                if (v["event"].asString() == "frame" && v["id"].asUInt() == 0x30005)
                    order.push_back("setup");
                if (v["event"].asString() == "hm_request" && v["id"].asUInt() == 0x30032) {
                    order.push_back("passings");
                    ++requests;
                    EXPECT_EQ(v["history"].asUInt(), 10u);
                }
                return false;
            },
            std::chrono::milliseconds(300));
        EXPECT_EQ(requests, 1);
        EXPECT_EQ(order, (std::vector<std::string>{"setup", "passings"}));
        // The callback of the new handle sees the history once, as its full list.
        std::vector<std::pair<uint32_t, uint32_t>> seen;
        for (const auto& [generation, kind, count] : connector.heard)
            if (generation == outage)
                seen.emplace_back(kind, count);
        EXPECT_EQ(seen, (std::vector<std::pair<uint32_t, uint32_t>>{{0, 10}}));
    }
    g_connector = nullptr;
}

TEST_F(SdkReconnect, ASilentStreamIsClosedAndConnectedAgain)
{
    HandleRig rig;
    Prepare(rig.appliance);
    ASSERT_TRUE(rig.ConnectAndBind("operator"));
    ASSERT_TRUE(rig.appliance.Command(R"({"cmd": "silence", "on": true})"));
    // Not even the clock's answers come; a new stream is a new link the appliance answers on.
    const auto lost = [&] { return std::count(rig.heard.states.begin(), rig.heard.states.end(), 7u) > 0; };
    ASSERT_TRUE(rig.Pump(lost, std::chrono::seconds(8)));
    const size_t at =
        static_cast<size_t>(std::find(rig.heard.states.begin(), rig.heard.states.end(), 7u) - rig.heard.states.begin());
    ASSERT_TRUE(rig.Pump([&] { return kor_is_authenticated(rig.handle); }, std::chrono::seconds(8)));
    EXPECT_EQ(std::vector<uint32_t>(rig.heard.states.begin() + static_cast<long>(at), rig.heard.states.end()),
              (std::vector<uint32_t>{7, 1, 3, 5}));
    EXPECT_EQ(rig.heard.connects, (std::vector<int>{1, 0, 1}));
}

TEST_F(SdkReconnect, AReleasedHandlesStreamIsClosedAndNotConnectedAgain)
{
    HandleRig rig;
    Prepare(rig.appliance);
    ASSERT_TRUE(rig.ConnectAndBind("operator"));
    ASSERT_TRUE(rig.appliance.WaitNamed("connected").has_value());
    kor_handle_dealloc(rig.sdk, rig.handle);
    // Closed by the library itself, while the SDK object lives on.
    EXPECT_TRUE(rig.appliance.WaitNamed("closed", std::chrono::seconds(3)).has_value());
    ASSERT_TRUE(rig.appliance.Command(R"({"cmd": "restart"})"));
    // Several re-connect passes go by without a connection.
    rig.Pump([] { return false; }, std::chrono::milliseconds(2500));
    EXPECT_FALSE(rig.appliance.WaitNamed("connected", std::chrono::milliseconds(200)).has_value());
    // The rig releases the handle once more: a stale handle is not found.
}

}  // namespace
