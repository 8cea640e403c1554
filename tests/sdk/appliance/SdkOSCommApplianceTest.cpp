// The operating-system manager's client on a real stream: the test appliance plays module 2,
// greets, answers the subscriptions the greeting re-sends and keeps every frame it receives.

#include <gtest/gtest.h>

#include "tests/sdk/appliance/OSTestSupport.h"
#include "tests/sdk/support/ModuleBench.h"

using namespace quelto;
using namespace ravelo::test;

namespace {

// Lets the client under test send through the bench's connection. It keeps a reference, so the
// bench has to outlive it.
class BenchSink : public CMessageSink {
public:
    explicit BenchSink(ModuleBench& bench) : m_bench(bench) {}
    // Passes the raw pointer straight on and keeps no hold on the message.
    void SendMessage(CMessage* message) override { m_bench.GetSender().Push(message); }

private:
    ModuleBench& m_bench;
};

// The upper half of an id is its module: 0x20055 >> 16 is 2. Frames for other modules are left
// out, so that the exact order of the rest can be compared.
std::vector<uint32_t> ModuleTwoFrames(const TestAppliance& appliance)
{
    std::vector<uint32_t> ids;
    for (uint32_t id : appliance.FrameIds())
        if (id >> 16 == 2)
            ids.push_back(id);
    return ids;
}

}  // namespace

TEST(SdkOSCommAppliance, GreetingSubscribesAndTheSourceChangeGoesOut)
{
    // Declared before the sink and the client, and so destroyed after them.
    ModuleBench bench;
    ASSERT_TRUE(bench.Ready());
    BenchSink sink(bench);
    COSComm comm(&sink);
    OSRecorder recorder;
    comm.AddObserver(&recorder);
    int otherModules = 0;
    bench.SetHandler([&](std::unique_ptr<CMessage> m) {
        // Counted before the release, since the message belongs to the client afterwards.
        otherModules += m->GetSourceModule() != kOSManagerModule;
        comm.OnMessage(m.release());
    });

    // Made before the module greets, these calls only note what is wanted; the frames go out when
    // the greeting is handled.
    comm.GetBackupContainer().Subscribe();
    comm.GetCoreDumpContainer().Subscribe();
    comm.GetFirmwareContainer().Subscribe();
    comm.GetApplianceContainer().SubscribeApplianceStatus();
    comm.GetBackupContainer().SubscribeStatus();
    comm.GetFirmwareContainer().SubscribeStatus();
    comm.GetTimeContainer().SubscribeTimeSync();
    comm.GetTimeContainer().SubscribeTimeSyncInfo();
    comm.GetTimeContainer().SubscribeGPSInfo();
    comm.GetTimeContainer().SubscribeNTPInfo();
    ASSERT_TRUE(bench.Appliance().Command(
        R"({"cmd": "os", "do": "list", "kind": "backup", "op": 0, "items": [{"id": 4, "seed": 1}, {"id": 5}]})"));
    ASSERT_TRUE(bench.Appliance().Command(R"({"cmd": "os", "do": "hold", "record": "COSTimeSync", "seed": 4})"));
    // The greeting comes last, so the list and the held record are in place when the subscriptions
    // reach the appliance.
    ASSERT_TRUE(bench.Appliance().Command(R"({"cmd": "os", "do": "greet", "text": "os-manager", "word": 3})"));

    // The NTP information is asked for last, so its arrival means that the earlier answers are in
    // as well.
    ASSERT_TRUE(bench.PumpUntil([&] { return comm.GetTimeContainer().GetNTPInfo() != nullptr; }));
    EXPECT_EQ(comm.GetConnectionId(), static_cast<int32_t>(ModuleBench::kContextId));
    EXPECT_EQ(comm.GetGreetingText(), "os-manager");
    const std::vector<uint32_t> order = {0x20055, 0x2005C, 0x2002A, 0x20064, 0x20066,
                                         0x20065, 0x20034, 0x20051, 0x20052, 0x20053};
    const auto subscription = bench.Appliance().WaitFrame(0x20055);
    ASSERT_TRUE(subscription.has_value());
    // Waits for the last frame of the sequence before the whole order is compared.
    ASSERT_TRUE(bench.Appliance().WaitFrame(0x20053).has_value());
    EXPECT_EQ(ModuleTwoFrames(bench.Appliance()), order);
    EXPECT_EQ((*subscription)["destination_module"].asUInt(), 2u);
    EXPECT_EQ((*subscription)["version"].asUInt(), 0x1000000u);
    // The answers: the list sent once before it was asked for and again as the answer.
    EXPECT_EQ(comm.GetBackupContainer().GetCount(), 2u);
    ASSERT_NE(comm.GetBackupContainer().Find(4), nullptr);
    ASSERT_NE(comm.GetTimeContainer().GetTimeSync(), nullptr);
    // A copy, not a pointer: later messages update the held record in place.
    const STimeSyncBlock before = comm.GetTimeContainer().GetTimeSync()->m_block;
    EXPECT_NE(before.source, 0u);

    // Level 29 is the highest that may change the source; 30 is refused.
    comm.SetUser("operator", 29);
    ASSERT_TRUE(comm.SetUTCSyncSource(1, 2));
    const auto change = bench.Appliance().WaitFrame(0x20035);
    ASSERT_TRUE(change.has_value());
    // The second argument goes first on the wire: 2, then 1, each as four little-endian bytes.
    EXPECT_EQ((*change)["body"].asString(), "0200000001000000");
    EXPECT_EQ((*change)["source_address"].asUInt(), ModuleBench::kContextId);
    // What the module sends next comes after anything it would have answered.
    ASSERT_TRUE(bench.Appliance().Command(R"({"cmd": "os", "do": "send", "id": 131081})"));
    // 131081 is 0x20009, the notice. Messages arrive in order, so any answer to the change would
    // have been handled by now. The check for an empty vector keeps back() valid.
    ASSERT_TRUE(bench.PumpUntil([&] { return !recorder.events.empty() && recorder.events.back() == "notice"; }));
    // Sending a change leaves the held setting alone; it is replaced when the module reports a new
    // one.
    EXPECT_EQ(std::memcmp(&comm.GetTimeContainer().GetTimeSync()->m_block, &before, sizeof before), 0);

    // Records, lists, services and a file-transfer message from the module.
    ASSERT_TRUE(
        bench.Appliance().Command(R"({"cmd": "os", "do": "directory", "entries": [[2, 1], [9, 2]], "request": 6})"));
    // The raw string needs its own delimiter, because the name ends in a parenthesis followed by a
    // quote, which would close a plain one.
    ASSERT_TRUE(bench.Appliance().Command(
        R"js({"cmd": "os", "do": "service", "id": 131077, "name": "Timer (00AB)", "port": 80, "txt": [["a", "1"]]})js"));
    ASSERT_TRUE(bench.Appliance().Command(R"({"cmd": "os", "do": "send", "id": 131104, "body": "00112233"})"));
    ASSERT_TRUE(bench.Appliance().Command(R"({"cmd": "os", "do": "send", "id": 131181, "record": "OSHardware"})"));
    // The hardware record was sent last, so the directory and the service have been handled too.
    ASSERT_TRUE(bench.PumpUntil([&] { return comm.GetHardware() != nullptr; }));
    EXPECT_EQ(comm.GetDirectoryUsage().size(), 2u);
    const std::string events = recorder.Joined();
    EXPECT_EQ(otherModules, 0);  // module 2's messages come from module 2
    // Searched as one unbroken piece: the message 131104 (0x20020), sent between the service and
    // the hardware, must add no line.
    EXPECT_NE(events.find("directory 6;service+ Timer (00AB) 80;hardware 0 0;"), std::string::npos) << events;
}
