// A silent appliance: three time requests without any message in between stall the stream (state
// 6), and the next message brings it back (state 5). Takes about 15 seconds of real time.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/sdk/support/StreamFixture.h"

namespace quelto {
namespace {

class SdkStreamSilence : public ravelo::test::StreamFixture {};

TEST_F(SdkStreamSilence, ThreeUnansweredTimeRequestsStallTheStream)
{
    ravelo::test::TestAppliance appliance(m_certificates);
    ASSERT_TRUE(appliance.Started());
    Start();
    ASSERT_TRUE(Establish(1, appliance.Port()));
    ASSERT_TRUE(m_events.WaitState(STREAM_STATE_STREAMING));
    ASSERT_TRUE(appliance.Command(R"({"cmd":"silence","on":true})"));
    const int64_t silent = MonotonicMicroseconds();
    ASSERT_TRUE(m_events.WaitState(STREAM_STATE_STALLED, std::chrono::seconds(20)));
    const int64_t stalled = MonotonicMicroseconds() - silent;
    EXPECT_GE(stalled, 9000000);
    EXPECT_LE(stalled, 16000000);
    // The connection stays; any message sets it streaming again.
    ASSERT_TRUE(appliance.Command(R"({"cmd":"silence","on":false})"));
    ASSERT_TRUE(appliance.Command(R"({"cmd":"challenge"})"));
    EXPECT_TRUE(m_events.WaitState(STREAM_STATE_STREAMING));
    // The third request can reach the appliance's log after the commands above did.
    const auto timeRequests = [&appliance] {
        const auto ids = appliance.FrameIds();
        return std::count(ids.begin(), ids.end(), static_cast<uint32_t>(STREAM_TIME));
    };
    while (timeRequests() < 3 && appliance.WaitFrame(STREAM_TIME)) {
    }
    EXPECT_GE(timeRequests(), 3);
}

}  // namespace
}  // namespace quelto
