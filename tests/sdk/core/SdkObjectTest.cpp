// The SDK object on its own: the pump, the dispatch of every kind of message, the connection
// registry, the shared package and the tear-down rules.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "sdk/api/QueltoClientSDK.h"
#include "sdk/core/LogItem.h"
#include "sdk/core/Package.h"
#include "sdk/core/SdkLog.h"

namespace quelto {
namespace {

// Records what the SDK object hands a connection; `onRouted` runs inside the dispatch.
class RecordingConnection : public CSDKConnection {
public:
    // The message arrives by reference and stays with the caller, so only the number is recorded.
    // The two overrides below receive a pointer that they own and have to delete.
    void HandleStreamEvent(uint32_t event, CMessage&) override { events.push_back(event); }
    void HandleStreamData(uint32_t event, CMessage* message) override
    {
        delete message;
        data.push_back(event);
    }
    void OnConnectionMessage(CMessage* message) override
    {
        // The id is read before the delete and recorded before `onRouted` runs, so a callback that
        // pumps or pushes again finds this message already entered. The message itself is gone by
        // then.
        routed.push_back(message->GetId());
        delete message;
        if (onRouted)
            onRouted();
    }

    std::vector<uint32_t> events;
    std::vector<uint32_t> data;
    std::vector<uint32_t> routed;
    std::function<void()> onRouted;
};

// Gives a raw pointer whose ownership ends with the Push that takes it. The tests pass destination
// 0xFFFF for messages that should reach OnConnectionMessage; the zero defaults suit messages that
// concern no connection.
CMessage* MakeMessage(uint32_t id, uint32_t connectionId = 0, uint16_t destination = 0, uint16_t source = 0)
{
    auto* message = new CMessage(id);
    message->SetConnectionId(connectionId);
    message->SetDestination(destination);
    message->SetSource(source, 0);
    return message;
}

// Dispatches what was pushed and gives the diagnostic lines written meanwhile.
std::string ProcessLines(CBaseSDK& sdk)
{
    // The redirection is switched on before the pump runs and off after the capture has been read,
    // so only lines written during this one Process call are returned.
    SetSdkLogToStderr(true);
    testing::internal::CaptureStderr();
    sdk.Process(false, 0);
    std::string lines = testing::internal::GetCapturedStderr();
    SetSdkLogToStderr(false);
    return lines;
}

// Stops the DNS-SD thread, whose own reports (started, the browse lines) would come between the
// lines a test reads, takes what it queued, and lets the socket thread write its start line.
void Silence(CBaseSDK& sdk)
{
    // The qualified name picks the Stop of this one base, so the rest of the object keeps running.
    sdk.CMDNSLayer::Stop();
    std::string lines;
    const int64_t deadline = MonotonicMicroseconds() + 2000000;
    // The awaited line may come in any round, so the output is gathered across rounds. After two
    // seconds the loop ends without failing the test.
    while (lines.find("name-servers") == std::string::npos && MonotonicMicroseconds() < deadline) {
        SetSdkLogToStderr(true);
        testing::internal::CaptureStderr();
        sdk.Process(true, 20000);
        lines += testing::internal::GetCapturedStderr();
        SetSdkLogToStderr(false);
    }
}

TEST(SdkObject, DispatchesEveryKindOfMessage)
{
    CQueltoClientSDK sdk("dispatch", nullptr);
    Silence(sdk);
    // The object owns the connection from here on. The cast back is valid because the pointer
    // returned is for the very RecordingConnection handed in, and it must not be used after the
    // connection is removed.
    auto* connection = static_cast<RecordingConnection*>(sdk.AddConnection(std::make_unique<RecordingConnection>()));
    ASSERT_NE(connection, nullptr);
    const uint32_t known = connection->GetConnectionId();
    CLogItem item(1, "label", "a log line", 3, 0);
    auto* log = MakeMessage(SDK_MESSAGE_LOG_ITEM);
    // With false, Serialize writes the item into the message. The first case below expects only
    // the item's text after the "[SDK] " prefix, without label or level.
    item.Serialize(*log, false);

    // Each row holds a raw message created up front, which Push takes over in the loop, so a row
    // can be pushed only once.
    struct Case {
        CMessage* message;
        const char* line;  // the whole output of the dispatch
        std::vector<uint32_t> events, data, routed;
    };
    // In the rows that reach HandleStreamEvent the event is the id less 0x100: 0x119 gives 25,
    // 0x112 gives 18, 0x11E gives 30. The id 0x116 lies in the same range but reports nothing. An
    // unknown connection is logged for stream messages (77, 78), whereas a routed message to
    // connection 79 is dropped in silence. A message for destination 2 or 3 ends in the "not
    // implemented" line even though its connection exists.
    const Case cases[] = {
        {log, "[SDK] a log line\n", {}, {}, {}},
        {MakeMessage(SDK_MESSAGE_NO_OPERATION), "", {}, {}, {}},
        {MakeMessage(SDK_MESSAGE_MDNS_STARTED), "[SDK] The mDNS-service has been started.\n", {}, {}, {}},
        {MakeMessage(0x119, known), "", {25}, {}, {}},
        {MakeMessage(0x112, known), "", {18}, {}, {}},
        {MakeMessage(0x11E, known), "", {30}, {}, {}},
        {MakeMessage(0x119, 77), "[SDK] received message for unknown connection (77)\n", {}, {}, {}},
        {MakeMessage(0x116, known), "", {}, {}, {}},
        {MakeMessage(SDK_MESSAGE_STREAM_DATA, known), "", {}, {27}, {}},
        {MakeMessage(SDK_MESSAGE_STREAM_DATA, 78), "[SDK] received message for unknown connection (78)\n", {}, {}, {}},
        {MakeMessage(0x110007, known, 0xFFFF), "", {}, {}, {0x110007}},
        {MakeMessage(0x110007, 79, 0xFFFF), "", {}, {}, {}},
        {MakeMessage(0x30001, known, 3, 0x10),
         "[SDK] Message 0x00030001 not implemented (0x0010 -> 0x0003)\n",
         {},
         {},
         {}},
        {MakeMessage(0x11C, known, 2, 1), "[SDK] Message 0x0000011C not implemented (0x0001 -> 0x0002)\n", {}, {}, {}},
    };
    for (const auto& c : cases) {
        // Taken before Push, because dispatching may delete the message and the failure texts
        // still need its id.
        const uint32_t id = c.message->GetId();
        // One connection serves all rows, so what the previous row recorded has to go first.
        connection->events.clear();
        connection->data.clear();
        connection->routed.clear();
        sdk.Push(c.message);
        const std::string lines = ProcessLines(sdk);
        // The socket thread's own timer ticks may come in between; they write nothing.
        EXPECT_EQ(lines, c.line) << std::hex << id;
        EXPECT_EQ(connection->events, c.events) << std::hex << id;
        EXPECT_EQ(connection->data, c.data) << std::hex << id;
        EXPECT_EQ(connection->routed, c.routed) << std::hex << id;
    }
}

TEST(SdkObject, RegistryNumbersFindsAndForgetsConnections)
{
    CQueltoClientSDK sdk("registry", nullptr);
    Silence(sdk);
    std::vector<CSDKConnection*> added;
    for (int i = 0; i < 3; ++i) {
        added.push_back(sdk.AddConnection(std::make_unique<RecordingConnection>()));
        ASSERT_NE(added.back(), nullptr);
        // Numbers start at 1 and follow the order of adding, which leaves 0 for messages without a
        // connection.
        EXPECT_EQ(added.back()->GetConnectionId(), static_cast<uint32_t>(i + 1));
        EXPECT_EQ(added.back()->GetSocketLayer(), sdk.GetSocketLayer());
        EXPECT_EQ(added.back()->GetBlockCache(), &sdk.GetBlockCache());
    }
    std::vector<CSDKConnection*> walked;
    // NextConnection takes no argument, so the position of the walk is kept in the SDK object and
    // a second walk started inside this loop would disturb it.
    for (CSDKConnection* c = sdk.FirstConnection(); c != nullptr; c = sdk.NextConnection())
        walked.push_back(c);
    EXPECT_EQ(walked, added);

    EXPECT_EQ(sdk.FindConnection(2), added[1]);
    // The repeated lookup takes the path through the one-entry cache and must give the same
    // pointer as the first.
    EXPECT_EQ(sdk.FindConnection(2), added[1]);
    EXPECT_EQ(sdk.FindConnection(9), nullptr);
    // The one-entry cache must not outlive the connection it names.
    EXPECT_EQ(sdk.FindConnection(3), added[2]);
    EXPECT_TRUE(sdk.RemoveConnection(3));
    EXPECT_EQ(sdk.FindConnection(3), nullptr);
    // Removing a number that is no longer registered reports false and does no harm.
    EXPECT_FALSE(sdk.RemoveConnection(3));
    // A routed message for the removed connection is dropped, not handed to a freed object.
    sdk.Push(MakeMessage(0x110007, 3, 0xFFFF));
    EXPECT_EQ(ProcessLines(sdk), "");
}

TEST(SdkObject, PumpDrainsWhatDispatchQueuesAndRefusesReentry)
{
    CQueltoClientSDK sdk("pump", nullptr);
    Silence(sdk);
    auto* connection = static_cast<RecordingConnection*>(sdk.AddConnection(std::make_unique<RecordingConnection>()));
    const uint32_t id = connection->GetConnectionId();
    int reentries = 0;
    // Runs once for each routed message. The counter lets only the first run pump and push;
    // otherwise each dispatched message would queue another and the outer Process would not come
    // to an end.
    connection->onRouted = [&] {
        if (reentries++ > 0)
            return;
        // The outer Process is still dispatching, so this call has to return at once with a
        // warning, although it asks to wait for a second.
        sdk.Process(true, 1000000);
        sdk.Push(MakeMessage(0x110008, id, 0xFFFF));
    };
    sdk.Push(MakeMessage(0x110007, id, 0xFFFF));
    const int64_t start = MonotonicMicroseconds();
    const std::string lines = ProcessLines(sdk);
    // Half a second lies well below the inner call's full second, so a wait that really took place
    // would be noticed.
    EXPECT_LT(MonotonicMicroseconds() - start, 500000) << "the inner call must not wait";
    EXPECT_EQ(lines,
              "[SDK] warning: message-queue is not processed, since the application is busy with a notification\n");
    // Both ids come from a single outer Process: the message queued during the dispatch of the
    // first is handled before that call returns.
    EXPECT_EQ(connection->routed, (std::vector<uint32_t>{0x110007, 0x110008}));
    EXPECT_FALSE(sdk.IsBusy());
}

TEST(SdkObject, TwoObjectsShareOnePackage)
{
    // The package is global to the process, so this test holds only if no SDK object from an
    // earlier test is still alive.
    ASSERT_EQ(GetSdkPackage(), nullptr);
    auto first = std::make_unique<CQueltoClientSDK>("first", nullptr);
    CPackage* package = GetSdkPackage();
    ASSERT_NE(package, nullptr);
    // The version packs major, minor and build: 0x04 is 4, 0x07 is 7 and 0xB7DA is 47066, the same
    // numbers as in the version record checked below.
    EXPECT_EQ(package->GetVersion(), 0x0407B7DAu);
    auto second = std::make_unique<CQueltoClientSDK>("second", nullptr);
    EXPECT_EQ(GetSdkPackage(), package);
    // Destroying the object that created the package leaves it in place, since the second one
    // still uses it; only the last one to go takes it along.
    first.reset();
    EXPECT_EQ(GetSdkPackage(), package);
    second.reset();
    EXPECT_EQ(GetSdkPackage(), nullptr);
}

TEST(SdkObject, KeepsNamesThatFitAndTheVersionRecord)
{
    const std::string longest(63, 'n');
    struct Case {
        std::string name;
        std::string kept;
    };
    // A name of 63 characters is kept whole, while one of 64 is dropped to an empty name and not
    // cut.
    for (const Case& c : {Case{"Timing", "Timing"}, Case{longest, longest}, Case{longest + "x", ""}}) {
        CQueltoClientSDK sdk(c.name.c_str(), nullptr);
        EXPECT_EQ(std::string(sdk.GetName()), c.kept);
        const auto& version = sdk.GetVersionRecord();
        // Read as raw bytes to pin the layout: the two version bytes at 4 and 5, the version text
        // at 6, the next text 64 bytes on at 70, and two zero bytes at 102 and 103.
        const auto* bytes = reinterpret_cast<const uint8_t*>(&version);
        EXPECT_EQ(version.build, 47066u);
        EXPECT_EQ(bytes[4], 4);
        EXPECT_EQ(bytes[5], 7);
        EXPECT_STREQ(reinterpret_cast<const char*>(bytes + 6), "4.7.1");
        EXPECT_STREQ(reinterpret_cast<const char*>(bytes + 70), "release");
        EXPECT_EQ(bytes[102] | bytes[103], 0);
    }
}

// Counts the message-queue callback; Shutdown made reachable.
class CountingSDK : public CBaseSDK {
public:
    // The threads start in the constructor's body, when `queued` is already initialised and
    // OnMessageQueued resolves to this class.
    CountingSDK() : CBaseSDK("counting", nullptr) { StartThreads(); }
    // Shutdown has to run here and not later in the base destructor, while the overrides and the
    // counter that a callback uses still exist.
    ~CountingSDK() override { Shutdown(); }
    int OnMessageQueued() override { return ++queued; }
    void OnApplianceEvent(uint32_t, CSDKAvailableAppliance*) override {}
    void OnApplianceVerified(const char*, bool, CSDKAvailableAppliance*) override {}
    using CBaseSDK::Shutdown;
    std::atomic<int> queued{0};
};

TEST(SdkObject, NoCallbackOnceShutdownBegins)
{
    CountingSDK sdk;
    sdk.Shutdown();
    // Read after Shutdown, because messages queued before it may have raised the count. The
    // destructor calls Shutdown a second time, so it has to bear being repeated.
    const int before = sdk.queued;
    sdk.Push(MakeMessage(SDK_MESSAGE_NO_OPERATION));
    EXPECT_EQ(sdk.queued, before);
    EXPECT_TRUE(sdk.IsShuttingDown());
}

TEST(SdkObjectDeathTest, FreeingInsideACallbackAborts)
{
    // This style runs the test anew in a fresh process instead of only forking, which is the
    // dependable way for code that starts threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Everything is built inside the statement, so it exists only in the dying process. The log
    // must be redirected there too, as the pattern is matched against that process's stderr.
    EXPECT_DEATH(
        {
            SetSdkLogToStderr(true);
            auto* sdk = new CQueltoClientSDK("dealloc", nullptr);
            auto* connection =
                static_cast<RecordingConnection*>(sdk->AddConnection(std::make_unique<RecordingConnection>()));
            connection->onRouted = [sdk] { zev_sdk_dealloc(sdk->GetHandle()); };
            sdk->Push(MakeMessage(0x110007, connection->GetConnectionId(), 0xFFFF));
            sdk->Process(false, 0);
        },
        "\\[SDK\\] Attempt to deallocate SDK while handling notifications in message queue\\. This is a client "
        "programming error\\. Aborting\\.\\.");
}

}  // namespace
}  // namespace quelto
