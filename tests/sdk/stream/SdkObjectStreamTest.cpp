// The SDK object with its own socket thread against the Python test appliance: what the thread
// pushes wakes the application through the message-queue callback on that thread, and the pump
// hands each stream event to the connection it names.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "sdk/api/QueltoClientSDK.h"
#include "sdk/core/StreamProtocol.h"
#include "tests/sdk/support/TestAppliance.h"
#include "tests/sdk/support/TestCertificates.h"
#include "tests/support/EnvironmentGuard.h"
#include "tests/support/WaitUntil.h"

namespace quelto {
namespace {

class StreamRecorder : public CSDKConnection {
public:
    void HandleStreamEvent(uint32_t event, CMessage& message) override
    {
        events.push_back(event);
        if (event == STREAM_EVENT_STATE) {
            message.Rewind();
            int32_t state = 0;
            message.Read(state);
            states.push_back(state);
        }
    }
    void HandleStreamData(uint32_t, CMessage* message) override { delete message; }
    void OnConnectionMessage(CMessage* message) override { delete message; }

    std::vector<uint32_t> events;
    std::vector<int32_t> states;
};

struct Wakes {
    std::atomic<int> count{0};
    std::atomic<bool> onOtherThread{false};
    std::thread::id pumping = std::this_thread::get_id();
};

int OnQueued(zev_sdk*, void* context)
{
    auto* wakes = static_cast<Wakes*>(context);
    if (std::this_thread::get_id() != wakes->pumping)
        wakes->onOtherThread = true;
    ++wakes->count;
    return 0;
}

TEST(SdkObjectStream, PumpHandsTheSocketThreadsEventsToTheirConnection)
{
    ravelo::test::TestCertificates certificates;
    ravelo::test::EnvironmentGuard ca("QUELTO_CA_FILE", certificates.CaFile());
    ravelo::test::TestAppliance appliance(certificates);
    ASSERT_TRUE(appliance.Started());

    Wakes wakes;
    CQueltoClientSDK sdk("RaveloTest", &wakes);
    sdk.SetMessageQueueCallback(OnQueued);
    auto* bystander = static_cast<StreamRecorder*>(sdk.AddConnection(std::make_unique<StreamRecorder>()));
    auto* connection = static_cast<StreamRecorder*>(sdk.AddConnection(std::make_unique<StreamRecorder>()));
    ASSERT_NE(connection, nullptr);
    sdk.GetSocketLayer()->PostConnect(connection->GetConnectionId(), "127.0.0.1", appliance.Port(), "operator",
                                      "secret");
    const bool established = ravelo::test::WaitUntil([&] {
        sdk.Process(true, 100000);
        const auto& events = connection->events;
        return std::find(events.begin(), events.end(), STREAM_EVENT_ESTABLISHED) != events.end() &&
               connection->states.size() >= 3;
    });
    ASSERT_TRUE(established) << testing::PrintToString(connection->events);
    EXPECT_EQ(connection->states,
              (std::vector<int32_t>{STREAM_STATE_CONNECTING, STREAM_STATE_AUTHENTICATING, STREAM_STATE_STREAMING}));
    EXPECT_TRUE(bystander->events.empty());
    EXPECT_TRUE(wakes.onOtherThread);
    EXPECT_GE(wakes.count.load(), 4);
}

}  // namespace
}  // namespace quelto
