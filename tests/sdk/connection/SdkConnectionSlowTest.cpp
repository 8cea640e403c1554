// The stream connection on the SDK object over real time: the clock lines of the 1st and 7th
// sample (time requests come every 5 s), and an appliance that goes away and comes back on its
// port (re-connect passes every 15 s), while a disconnected connection is left alone.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/sdk/connection/ApplianceConnection.h"

using namespace quelto;
using namespace ravelo::test;

namespace {

size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

}  // namespace

TEST_F(SdkApplianceConnection, ClockSyncLinesComeOnTheFirstAndSeventhSample)
{
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(PumpUntil(
        [&] {
            int samples = 0;
            for (const auto& h : connection->hooks)
                samples += h.rfind("clock ", 0) == 0 ? 1 : 0;
            return samples >= 7;
        },
        std::chrono::seconds(45)));
    const std::string lines = Lines();
    EXPECT_EQ(Occurrences(lines, "[SDK] Clock sync [UTC: "), 2u) << lines;
    EXPECT_EQ(Occurrences(lines, " ms, Source: GPS]\n"), 2u) << lines;
    EXPECT_TRUE(connection->IsSynced());
    EXPECT_EQ(connection->GetSyncSource(), 1u);
}

TEST_F(SdkApplianceConnection, ALostApplianceIsReconnectedAndDisconnectEndsTheRetries)
{
    std::optional<TestAppliance> second(std::in_place, certificates);
    ASSERT_TRUE(second->Started());
    auto* other =
        static_cast<StateRecordingConnection*>(sdk->AddConnection(std::make_unique<StateRecordingConnection>()));
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(Connect());
    other->Connect("127.0.0.1", second->Port(), "operator", "secret");
    ASSERT_TRUE(PumpUntil([&] { return connection->IsAuthenticated() && other->IsAuthenticated(); }));

    const uint16_t port = appliance->Port();
    const uint16_t otherPort = second->Port();
    appliance.reset();
    second.reset();
    const auto lost = std::chrono::steady_clock::now();
    ASSERT_TRUE(PumpUntil([&] { return connection->GetState() == 7 && other->GetState() == 7; }));
    EXPECT_TRUE(connection->IsAutoReconnect());
    other->Disconnect();
    appliance.emplace(certificates, true, port);
    second.emplace(certificates, true, otherPort);
    ASSERT_TRUE(appliance->Started() && second->Started());

    ASSERT_TRUE(PumpUntil([&] { return connection->GetState() == STREAM_STATE_STREAMING; }, std::chrono::seconds(30)));
    EXPECT_LT(std::chrono::steady_clock::now() - lost, std::chrono::seconds(30));
    // One pass more, and the disconnected one is still left alone.
    const int64_t pass = sdk->GetLastReconnectPass();
    ASSERT_TRUE(PumpUntil([&] { return sdk->GetLastReconnectPass() != pass; }, std::chrono::seconds(20)));
    const std::string lines = Lines();
    EXPECT_NE(lines.find("[SDK] Re-connect(127.0.0.1:" + std::to_string(port) + ") called [1].\n"), std::string::npos)
        << lines;
    EXPECT_EQ(lines.find("[SDK] Re-connect(127.0.0.1:" + std::to_string(otherPort)), std::string::npos) << lines;
    EXPECT_FALSE(second->WaitNamed("connected", std::chrono::milliseconds(0)).has_value());
    // 8 when its stream was still there to report it, else still 7: either way not retried.
    EXPECT_FALSE(other->IsAutoReconnect());
    EXPECT_NE(other->GetState(), STREAM_STATE_STREAMING);
    const auto states = connection->StatesSeen();
    EXPECT_EQ(std::vector<int32_t>(states.end() - 4, states.end()), (std::vector<int32_t>{7, 1, 3, 5}));
}
