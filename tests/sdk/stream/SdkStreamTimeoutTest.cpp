// The stream against a misbehaving test appliance: each step ends within its time, a malformed or
// repeated hello and a refused login end or change nothing more than they should.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

#include "sdk/core/Clocks.h"
#include "sdk/core/StreamTimeouts.h"
#include "tests/sdk/support/StreamFixture.h"

namespace quelto {
namespace {

class SdkStreamTimeout : public ravelo::test::StreamFixture {
protected:
    void SetUp() override
    {
        SStreamTimeouts limits;
        limits.hello = 3000000;
        limits.login = 3000000;
        limits.silence = 3000000;
        SetStreamTimeouts(limits);
    }
    void TearDown() override { SetStreamTimeouts(m_before); }

    SStreamTimeouts m_before = GetStreamTimeouts();
};

TEST_F(SdkStreamTimeout, EachStepEndsInItsTime)
{
    struct Case {
        const char* name;
        const char* config;     // the appliance's misbehaviour
        bool silentAfterLogin;  // then it answers nothing at all
        std::vector<uint32_t> states;
        int64_t atLeastUs;  // from the connect request to the last state
        int64_t atMostUs;   // below the steps' time where they do not wait for one
        size_t logins;      // login frames the appliance received
        uint32_t error;     // what the last state carries
        const char* why;    // (its beginning)
    };
    const Case cases[] = {
        {"hello never answered",
         R"({"cmd":"config","ignore":[2424842]})",
         false,
         {1, 2},
         3000000,
         6000000,
         0,
         ETIMEDOUT,
         "No hello from the appliance in time"},
        {"login never answered",
         R"({"cmd":"config","ignore":[2424843]})",
         false,
         {1, 3, 2},
         3000000,
         6000000,
         1,
         ETIMEDOUT,
         "No answer to the login in time"},
        {"malformed hello",
         R"({"cmd":"config","hello_body":"0500"})",
         false,
         {1, 2},
         0,
         2500000,
         0,
         EPROTO,
         "Malformed hello"},
        {"fifty hellos", R"({"cmd":"config","hellos":50})", false, {1, 3, 5}, 0, 2500000, 1, 0, ""},
        {"refused login",
         R"({"cmd":"config","accounts":{}})",
         false,
         {1, 3, 4},
         0,
         2500000,
         1,
         EACCES,
         "The appliance refused the login"},
        {"silent stream",
         R"({"cmd":"config"})",
         true,
         {1, 3, 5, 7},
         3000000,
         6000000,
         1,
         ETIMEDOUT,
         "Nothing received from the appliance for "},
        {"closed at the login",
         R"({"cmd":"config","close_on":[2424843]})",
         false,
         {1, 3, 4},
         0,
         2500000,
         1,
         ECONNRESET,
         "The appliance closed the connection during the login"},
    };
    uint32_t id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ravelo::test::TestAppliance appliance(m_certificates);
        ASSERT_TRUE(appliance.Started());
        ASSERT_TRUE(appliance.Command(c.config));
        if (m_layer == nullptr)
            Start();
        m_events.Drain(std::chrono::milliseconds(0));
        const size_t before = m_events.States().size();
        const int64_t start = MonotonicMicroseconds();
        Connect(id, appliance.Port());
        if (c.silentAfterLogin) {
            ASSERT_TRUE(m_events.WaitState(STREAM_STATE_STREAMING));
            ASSERT_TRUE(appliance.Command(R"({"cmd":"silence","on":true})"));
        }
        ASSERT_TRUE(m_events.WaitState(c.states.back(), std::chrono::seconds(10)));
        const int64_t took = MonotonicMicroseconds() - start;
        RecordProperty(c.name, std::to_string(took / 1000) + " ms");
        m_events.Drain(std::chrono::milliseconds(300));
        const auto all = m_events.States();
        EXPECT_EQ(std::vector<uint32_t>(all.begin() + static_cast<long>(before), all.end()), c.states);
        const auto [error, why] = m_events.LastFailure();
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(why.starts_with(c.why)) << why;
        EXPECT_EQ(why.empty(), c.error == 0) << why;
        EXPECT_GE(took, c.atLeastUs);
        EXPECT_LE(took, c.atMostUs);
        // Every attempt that ended left the appliance with a closed connection.
        if (c.states.back() != STREAM_STATE_STREAMING) {
            EXPECT_TRUE(appliance.WaitNamed("closed").has_value());
        }
        // A logged-in stream asks for the leap seconds next: every login it sent came before.
        if (c.states.back() == STREAM_STATE_STREAMING) {
            EXPECT_TRUE(appliance.WaitFrame(STREAM_LEAP_SECONDS).has_value());
        }
        const auto ids = appliance.FrameIds();
        EXPECT_EQ(static_cast<size_t>(std::count(ids.begin(), ids.end(), static_cast<uint32_t>(STREAM_LOGIN))),
                  c.logins);
        m_layer->PostClose(id);
        ++id;
    }
}

}  // namespace
}  // namespace quelto
