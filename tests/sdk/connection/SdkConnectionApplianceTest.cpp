// A stream connection registered on the SDK object against the Python test appliance, pumped by the
// test thread: the states with their texts and the established block, the first clock line, a
// time reply too late for the clock, a forced close, and a context bound through the module bench.
// The SDK's diagnostic lines go to stderr, which each test reads.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "sdk/api/QueltoClientSDK.h"
#include "tests/sdk/connection/ApplianceConnection.h"
#include "tests/sdk/support/ModuleBench.h"

using namespace quelto;
using namespace ravelo::test;

TEST_F(SdkApplianceConnection, StreamsThroughOneThreeFiveWithTheEstablishedBlock)
{
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(PumpUntil([&] { return connection->GetState() == STREAM_STATE_STREAMING; }));
    ASSERT_TRUE(PumpUntil([&] { return connection->Count("description 000A0006004200040002000B") == 1; }));
    // The first sample: the reply to the time request that follows the login.
    ASSERT_TRUE(PumpUntil([&] {
        for (const auto& h : connection->hooks)
            if (h.rfind("clock ", 0) == 0)
                return true;
        return false;
    }));
    const std::string lines = Lines();
    EXPECT_EQ(connection->GetApplianceName(), "TestAppliance");
    EXPECT_TRUE(connection->IsAuthenticated());
    EXPECT_EQ(connection->GetAccount()[4], 10);  // the operator's level
    EXPECT_EQ(connection->GetApplianceAddress(), 0x0100007Fu);
    EXPECT_EQ(connection->description.m_record[24] | connection->description.m_record[25] << 8, appliance->Port());
    // In order, with whatever else comes between.
    const char* expected[] = {
        "[SDK] Connect(operator, 127.0.0.1:",
        "[SDK] connection-state: trying to connect\n",
        "[SDK] connection-state: trying to authenticate\n",
        "[SDK] ------------------------------------------------\n"
        "[SDK] EDS-connection established [1]\n"
        "[SDK] ------------------------------------------------\n"
        "[SDK] Protocol version : 1.0.10 (server)\n"
        "[SDK] Appliance name   : TestAppliance\n"
        "[SDK] MAC-address      : A1-B2-C3-D4-E5-F6\n"
        "[SDK] Version          : 4.1.0\n",
        "[SDK] connection-state: streaming\n",
        "[SDK] Clock sync [UTC: ",
        " ms, Source: GPS]\n",
    };
    size_t at = 0;
    for (const char* text : expected) {
        const size_t found = lines.find(text, at);
        ASSERT_NE(found, std::string::npos) << text << "\nin\n" << lines;
        at = found + 1;
    }
    const auto states = connection->StatesSeen();
    EXPECT_EQ(states, (std::vector<int32_t>{1, 3, 5}));
}

TEST_F(SdkApplianceConnection, ATimeReplyOfASecondFailsTheClockSync)
{
    ASSERT_TRUE(appliance->Command(R"({"cmd": "config", "time_delay_ms": 1000})"));
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(PumpUntil([&] { return connection->GetState() == STREAM_STATE_STREAMING; }));
    ASSERT_TRUE(appliance->WaitFrame(STREAM_TIME).has_value());
    ASSERT_TRUE(PumpUntil([&] { return Peek().find("[SDK] Clock-sync failed. Round-trip time ") != std::string::npos; },
                          std::chrono::seconds(10)));
    const std::string lines = Lines();
    EXPECT_NE(lines.find(" is too large (> 1000ms).\n"), std::string::npos) << lines;
    // No sample was taken.
    for (const auto& h : connection->hooks)
        EXPECT_NE(h.rfind("clock ", 0), 0u) << h;
    EXPECT_FALSE(connection->IsSynced());
    EXPECT_EQ(lines.find("[SDK] Clock sync ["), std::string::npos) << lines;
}

TEST_F(SdkApplianceConnection, AForcedCloseGivesNineThenEightWithItsReason)
{
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(PumpUntil([&] { return connection->GetState() == STREAM_STATE_STREAMING; }));
    ASSERT_TRUE(appliance->Command(R"({"cmd": "forced_close", "value": 3, "text": "update", "reason": 2})"));
    ASSERT_TRUE(PumpUntil([&] { return connection->Count("state 8") == 1; }));
    const std::string lines = Lines();
    EXPECT_NE(lines.find("[SDK] Server forced a connection close [1]. Reason: The version of the SDK client is too "
                         "old (update)\n"),
              std::string::npos)
        << lines;
    const auto states = connection->StatesSeen();
    ASSERT_GE(states.size(), 5u);
    EXPECT_EQ(std::vector<int32_t>(states.begin() + 3, states.begin() + 5), (std::vector<int32_t>{9, 8}));
    EXPECT_FALSE(connection->IsAutoReconnect());
    EXPECT_EQ(connection->Count("close 2 3"), 1);
    EXPECT_TRUE(appliance->WaitNamed("closed").has_value());
}

TEST(SdkModuleBench, TheBoundContextTrades)
{
    ModuleBench bench;
    ASSERT_TRUE(bench.Ready());
    EXPECT_EQ(bench.GetConnection().level, 10);
    std::vector<std::unique_ptr<CMessage>> received;
    bench.SetHandler([&](std::unique_ptr<CMessage> m) { received.push_back(std::move(m)); });
    ASSERT_TRUE(bench.Appliance().Command(
        R"({"cmd": "send", "id": 196609, "version": 16777285, "context": 1, "body": "2a000000"})"));
    ASSERT_TRUE(bench.PumpUntil([&] { return received.size() == 1; }));
    EXPECT_EQ(received[0]->GetId(), 0x30001u);
    EXPECT_EQ(received[0]->GetVersion(), 0x1000045u);
    uint32_t value = 0;
    received[0]->Read(value);
    EXPECT_EQ(value, 42u);
    // The module client's sends reach the appliance under the context.
    auto* request = new CMessage(0x30002, 3, 0, 0x1000045);
    request->Write(uint32_t{7});
    bench.GetSender().Push(request);
    const auto frame = bench.Appliance().WaitFrame(0x30002);
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ((*frame)["source_address"].asUInt(), ModuleBench::kContextId);
    EXPECT_EQ((*frame)["body"].asString(), "07000000");
}
