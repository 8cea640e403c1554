// Start/finish and pit start/finish crossings ask the bound decoder manager for a manual passing.
#include <gtest/gtest.h>

#include "Libraries/DecoderPage/TSClock.h"
#include "Libraries/DecoderPage/TSCore.h"
#include "Libraries/DecoderPage/TSDecoderManagerSink.h"
#include "Libraries/DecoderPage/TSProfile.h"
#include "framework/kernel/KernelMessages.h"
#include "framework/views/DMComm.h"
#include "framework/views/DMMessages.h"
#include "tests/support/BoundModule.h"
#include "tests/support/KernelTestHost.h"
#include "tests/support/TrackSimSupport.h"

namespace ravelo::test {
namespace {

// Runs simulated crossings through a core whose sink hands each passing to a wrapped sink and, for
// loops 1 and 2, also sends a request to the decoder manager. The manager client has to learn the
// module's kernel and computer through OnModuleChanged first, since the requests are addressed
// with them. SentMessages records what leaves the owner module and is cleared before each
// crossing, so the counts belong to one crossing.
constexpr uint16_t kSimulatorModule = 0x205;
constexpr uint32_t kManagerKernel = 4100;
constexpr int64_t kManagerComputer = 0x0000AA0000BB00CCll;

TEST(TSDecoderManagerSink, ManualPassingRequestsGoToTheBoundDecoderManager)
{
    OwnerModule owner;
    SentMessages sent;
    sent.Bind(owner, kSimulatorModule, 77, kTestComputer);
    CDMComm decoderManager(&owner);
    decoderManager.OnModuleChanged(DECODER_MANAGER_MODULE, kManagerKernel, kManagerComputer, 1);
    sent.Clear();
    FakePassingSink passings;
    CTSDecoderManagerSink sink(passings, decoderManager);
    CTSMemoryProfile profile;
    CTSFakeClock clock;
    CTSCore core(sink, profile, clock);
    struct SCase {
        int loop;
        size_t requests;
    } cases[] = {{1, 1}, {2, 1}, {3, 0}, {7, 0}, {12, 0}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.loop);
        sent.Clear();
        passings.m_sent.clear();
        core.GeneratePassing(1001, c.loop, 1, clock.Now());
        // The passing itself reaches the wrapped sink for every loop in the table; the request
        // comes on top of it and does not replace it.
        EXPECT_EQ(passings.m_sent.size(), 1u);
        const std::vector<CMessage*> messages = sent.Messages();
        ASSERT_EQ(messages.size(), c.requests);
        for (const CMessage* m : messages) {
            EXPECT_EQ(m->GetType(), DM_MANUAL_PASSING);
            EXPECT_EQ(m->GetDestModule(), DECODER_MANAGER_MODULE);
            EXPECT_EQ(m->GetDestKernel(), kManagerKernel);
            EXPECT_EQ(m->GetDestComputer(), kManagerComputer);
        }
    }
    // Without an active run nothing is asked for.
    passings.m_run.reset();
    // Clears the request of earlier crossings, so the empty list below speaks for this call alone,
    // although loop 1 gave a request while a run was active.
    sent.Clear();
    core.GeneratePassing(1001, 1, 1, clock.Now());
    EXPECT_TRUE(sent.Messages().empty());
}

}  // namespace
}  // namespace ravelo::test
