// Connections with their contexts against the test appliance: messages before the service binding
// are skipped, one in the same piece as the binding passes; versions are checked per module; a
// forced close resets the contexts and the next login binds again only those that asked; two
// contexts of one connection see only their own data. The connection's own service-manager client
// gets what the appliance sends to the connection, commits with it and is reset by a forced close;
// what it sends to the connection itself comes back through the SDK object.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "QueltoSDK.h"
#include "sdk/api/KORConnection.h"
#include "sdk/api/QueltoClientSDK.h"
#include "sdk/core/Clocks.h"
#include "sdk/core/SdkLog.h"
#include "tests/sdk/appliance/SMRecorder.h"
#include "tests/sdk/support/PumpSdk.h"
#include "tests/sdk/support/TestAppliance.h"
#include "tests/support/EnvironmentGuard.h"

using namespace quelto;
using namespace ravelo::test;

namespace {

class Connection : public CKORConnection {
public:
    std::vector<int32_t> states;

protected:
    void OnConnectedChanged(bool) override {}
    void OnConnectionStateChanged(int32_t state) override { states.push_back(state); }
};

struct ContextRig {
    TestCertificates certificates;
    EnvironmentGuard env{"QUELTO_CA_FILE", certificates.CaFile()};
    TestAppliance appliance{certificates};
    CQueltoClientSDK sdk{"ContextRig", nullptr};
    Connection* connection = nullptr;

    ContextRig()
    {
        connection = static_cast<Connection*>(sdk.AddConnection(std::make_unique<Connection>()));
        SetSdkLogToStderr(true);
        testing::internal::CaptureStderr();
    }
    ~ContextRig()
    {
        if (!taken)
            testing::internal::GetCapturedStderr();
        SetSdkLogToStderr(false);
    }
    CKORContext* Add(uint32_t id)
    {
        return connection->AddContext(std::make_unique<CKORContext>(id, connection, &sdk));
    }
    bool LogIn()
    {
        return appliance.Started() && connection->Connect("127.0.0.1", appliance.Port(), "operator", "secret") &&
               Pump([&] { return connection->IsAuthenticated(); });
    }
    bool Bind(CKORContext& context)
    {
        const int64_t before = context.GetBoundStamp();
        context.SelectService(true, -1);
        return Pump([&] { return context.GetBoundStamp() != before; });
    }
    template <typename Condition>
    bool Pump(Condition done)
    {
        return PumpSdkUntil(sdk, done, std::chrono::seconds(10));
    }
    // What the SDK logged until now (once).
    std::string Log()
    {
        taken = true;
        return testing::internal::GetCapturedStderr();
    }
    bool taken = false;
};

size_t Count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

}  // namespace

// A context's clock converts as its stream connection does, at the ends of the range too: the
// arithmetic on appliance times wraps (no signed overflow under the sanitizers).
TEST(SdkContextAppliance, TheClockWrapsAtTheRangesEndsAsTheStreamDoes)
{
    ContextRig rig;
    CKORContext* context = rig.Add(1);
    ASSERT_NE(context, nullptr);
    for (int64_t t : {INT64_MAX, INT64_MAX - 1, INT64_MIN, INT64_MIN + 1, int64_t{0}}) {
        EXPECT_EQ(context->GpsToUtc(t), rig.connection->GpsToUtc(t)) << t;
        EXPECT_EQ(context->UtcToGps(t), rig.connection->UtcToGps(t)) << t;
        EXPECT_EQ(context->UtcToGps(context->GpsToUtc(t)), t) << t;
    }
    // An appliance clock near the top of the range: the context's time is the stream's wrapped one.
    const int64_t offset = INT64_MAX - MonotonicMicroseconds() - 1000000;
    context->NotifyTimeSync(true, offset, 0);
    const int64_t monotonic = MonotonicMicroseconds();
    EXPECT_EQ(context->MonotonicToUTC(monotonic), rig.connection->GpsToUtc(WrappingAdd(monotonic, offset)));
    EXPECT_GE(context->GetGPS(), WrappingAdd(monotonic, offset));
    // "No time" has no local time of its own.
    EXPECT_EQ(kor_time_get_local(nullptr, kNoTime), kNoTime);
}

TEST(SdkContextAppliance, MessagesBeforeTheBindingAreSkipped)
{
    ContextRig rig;
    ASSERT_TRUE(rig.appliance.Command(R"({"cmd": "config",
        "before_bound": [{"id": 2686977, "module": 41, "version": 16777222}],
        "after_bound": [{"id": 1245185, "module": 19, "version": 16777224}]})"));
    CKORContext* context = rig.Add(1);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(rig.Add(1), nullptr);
    EXPECT_EQ(rig.connection->AddContext(std::make_unique<CKORContext>(0, rig.connection, &rig.sdk)), nullptr);
    ASSERT_TRUE(rig.LogIn());
    ASSERT_TRUE(rig.Bind(*context));
    ASSERT_TRUE(rig.Pump([&] { return context->TM().GetModuleConnectionId() == 1; }));
    EXPECT_EQ(context->BM().GetConnectionId(), kUnsetId);
    const std::string log = rig.Log();
    EXPECT_NE(log.find("[SDK] warning, context already created: 1\n"), std::string::npos) << log;
    EXPECT_NE(log.find("[SDK] warning, context with ID 0 is not allowed\n"), std::string::npos) << log;
    EXPECT_EQ(Count(log, "[SDK] Received message SKIPPED (message:0x00290001"), 1u) << log;
    EXPECT_EQ(Count(log, "SKIPPED"), 1u) << log;
}

TEST(SdkContextAppliance, EachModuleTakesItsVersionsOnly)
{
    ContextRig rig;
    CKORContext* context = rig.Add(1);
    ASSERT_TRUE(rig.LogIn());
    ASSERT_TRUE(rig.Bind(*context));
    struct SCase {
        const char* frame;
        const char* logged;
    };
    const SCase cases[] = {
        {R"({"cmd": "send", "id": 196609, "module": 3, "version": 16777286, "context": 1})",
         "[SDK] Received message 00030001 with wrong version [01000046 != 01000042]\n"},
        {R"({"cmd": "send", "id": 1245185, "module": 19, "version": 16777225, "context": 1})",
         "[SDK] Received message 00130001 with wrong version [01000009 != 01000008]\n"},
        {R"({"cmd": "send", "id": 2752513, "module": 42, "version": 16777221, "context": 1})",
         "[SDK] Received message 002A0001 with wrong version [01000005 != 01000004]\n"},
        {R"({"cmd": "send", "id": 2818049, "module": 43, "version": 16777225, "context": 1})",
         "[SDK] Received message 002B0001 with wrong version [01000009 != 01000008]\n"},
        {R"({"cmd": "send", "id": 2752513, "module": 42, "version": 16777220, "context": 1})", ""},
        {R"({"cmd": "send", "id": 2818049, "module": 43, "version": 16777224, "context": 1})", ""},
        {R"({"cmd": "send", "id": 1, "module": 99, "version": 1, "context": 1})", ""},
        {R"({"cmd": "send", "id": 196609, "module": 3, "version": 16777285, "context": 7})",
         "[SDK] Message received for unknown context: 7\n"},
    };
    for (const SCase& c : cases)
        ASSERT_TRUE(rig.appliance.Command(c.frame));
    // The accepted one comes last: everything before it has been handled.
    ASSERT_TRUE(rig.appliance.Command(R"({"cmd": "send", "id": 196609, "module": 3, "version": 16777285,
        "context": 1})"));
    ASSERT_TRUE(rig.Pump([&] { return context->HM().GetInstance() == 1; }));
    EXPECT_EQ(context->HM().GetModuleVersion(), 0x1000045u);
    EXPECT_EQ(context->TM().GetModuleConnectionId(), 0xFFFFFFFFu);
    EXPECT_EQ(context->GM().GetConnectionId(), 1u);
    EXPECT_EQ(context->MM().GetConnectionId(), 1u);
    const std::string log = rig.Log();
    for (const SCase& c : cases)
        if (*c.logged != '\0') {
            EXPECT_NE(log.find(c.logged), std::string::npos) << c.frame << "\n" << log;
        }
    EXPECT_EQ(Count(log, "wrong version"), 4u) << log;
}

TEST(SdkContextAppliance, AForcedCloseResetsAndTheNextLoginBindsOnlyBoundContexts)
{
    ContextRig rig;
    CKORContext* bound = rig.Add(1);
    CKORContext* idle = rig.Add(2);
    ASSERT_TRUE(rig.LogIn());
    ASSERT_TRUE(rig.Bind(*bound));
    ASSERT_TRUE(rig.appliance.Command(R"({"cmd": "send", "id": 1245185, "module": 19, "version": 16777224,
        "context": 1})"));
    ASSERT_TRUE(rig.Pump([&] { return bound->TM().GetModuleConnectionId() == 1; }));

    ASSERT_TRUE(rig.appliance.Command(R"({"cmd": "forced_close", "value": 3, "text": "update", "reason": 2})"));
    ASSERT_TRUE(rig.Pump([&] { return !rig.connection->states.empty() && rig.connection->states.back() == 8; }));
    EXPECT_NE(std::find(rig.connection->states.begin(), rig.connection->states.end(), 9), rig.connection->states.end());
    EXPECT_EQ(bound->TM().GetModuleConnectionId(), 0xFFFFFFFFu);
    EXPECT_EQ(rig.connection->GetErrorNumber(), 2u);
    EXPECT_EQ(rig.connection->GetErrorText(), "update");
    ASSERT_TRUE(rig.appliance.WaitNamed("closed").has_value());

    // Logging in again binds the one that asked, and only it.
    const int64_t first = bound->GetBoundStamp();
    ASSERT_TRUE(rig.LogIn());
    ASSERT_TRUE(rig.Pump([&] { return bound->GetBoundStamp() != first; }));
    EXPECT_EQ(rig.connection->GetErrorNumber(), 0u);
    EXPECT_EQ(idle->GetBoundStamp(), CServerContext::kNoTime);
    std::vector<uint32_t> binds;
    while (auto frame = rig.appliance.WaitFrame(0x250013, std::chrono::milliseconds(200)))
        binds.push_back(static_cast<uint32_t>(std::stoul((*frame)["body"].asString().substr(2, 8), nullptr, 16)));
    // The bindings since the close (the body's context word, little-endian, as hex: 1 is "01000000").
    EXPECT_EQ(binds, (std::vector<uint32_t>{0x01000000}));
}

TEST(SdkContextAppliance, TwoContextsOfOneConnectionSeeTheirOwnData)
{
    ContextRig rig;
    CKORContext* first = rig.Add(1);
    CKORContext* second = rig.Add(2);
    ASSERT_TRUE(rig.LogIn());
    ASSERT_TRUE(rig.Bind(*first));
    ASSERT_TRUE(rig.Bind(*second));
    EXPECT_EQ(rig.connection->FindContext(2), second);
    ASSERT_TRUE(rig.appliance.Command(R"({"cmd": "send", "id": 1245185, "module": 19, "version": 16777224,
        "context": 1})"));
    ASSERT_TRUE(rig.appliance.Command(R"({"cmd": "send", "id": 2686977, "module": 41, "version": 16777222,
        "context": 2})"));
    ASSERT_TRUE(
        rig.Pump([&] { return first->TM().GetModuleConnectionId() == 1 && second->BM().GetConnectionId() == 2; }));
    EXPECT_EQ(second->TM().GetModuleConnectionId(), 0xFFFFFFFFu);
    EXPECT_EQ(first->BM().GetConnectionId(), kUnsetId);

    // A removed context is unbound on the appliance and found no more.
    EXPECT_TRUE(rig.connection->RemoveContext(second));
    EXPECT_EQ(rig.connection->FindContext(2), nullptr);
    const auto unbind = rig.appliance.WaitEvent([](const Json::Value& v, const std::string&) {
        return v["event"].asString() == "frame" && v["id"].asUInt() == 0x250013 &&
               v["body"].asString().substr(0, 10) == "0002000000";
    });
    EXPECT_TRUE(unbind.has_value());
}

TEST(SdkContextAppliance, TheTimeSyncChangeTakesTheOldVersionBeforeSoftware46)
{
    struct SCase {
        uint32_t software, sent;
    };
    const SCase cases[] = {{0x4050000, 0x1000000}, {0x4060000, 0x1000001}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.software);
        ContextRig rig;
        ASSERT_TRUE(rig.appliance.Command(R"({"cmd": "config", "hello_version": )" + std::to_string(c.software) + "}"));
        CKORContext* context = rig.Add(1);
        ASSERT_TRUE(rig.LogIn());
        ASSERT_TRUE(rig.Bind(*context));
        EXPECT_EQ(context->GetServerVersion(), c.software);
        // Another message of the module keeps its version.
        context->Push(new CMessage(0x20010, 2, 0, 0x1000001));
        context->Push(new CMessage(CServerContext::kOSTimeSyncMessage, 2, 0, 0x1000001));
        const auto other = rig.appliance.WaitFrame(0x20010);
        ASSERT_TRUE(other.has_value());
        EXPECT_EQ((*other)["version"].asUInt(), 0x1000001u);
        const auto frame = rig.appliance.WaitFrame(CServerContext::kOSTimeSyncMessage);
        ASSERT_TRUE(frame.has_value());
        EXPECT_EQ((*frame)["version"].asUInt(), c.sent);
    }
}

// The service client's sending queue: destination 0xFFFF comes back to this connection through the
// SDK object's queue (so the client's own checks judge it), any other destination but 17 is dropped.
TEST(SdkContextAppliance, TheServiceQueueHandsMessagesForTheConnectionBackThroughTheSdk)
{
    ContextRig rig;
    ASSERT_TRUE(rig.LogIn());
    struct SCase {
        uint32_t id;
        uint16_t destination;
        uint16_t source;
        uint32_t version;
    };
    const SCase cases[] = {
        {0x110099, 0xFFFF, 17, 0x1000001},
        {0x630002, 0xFFFF, 99, 0x1000000},
        {0x110098, 0x42, 17, 0x1000001},
    };
    for (const SCase& c : cases) {
        auto* message = new CMessage(c.id, c.destination, 0, c.version);
        message->SetSource(c.source, 0);
        rig.connection->ServiceQueue().Push(message);
    }
    rig.sdk.Process(false, 0);
    const std::string log = rig.Log();
    EXPECT_NE(log.find("[SDK] Received message 00110099 with wrong version [01000001 != 01000000]\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("[SDK] Received message 00630002 for unknown module\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("00110098"), std::string::npos) << log;
}

TEST(SdkContextAppliance, TheConnectionsServiceClientGetsListsCommitsAndIsResetByAForcedClose)
{
    ContextRig rig;
    CServiceComm& comm = rig.connection->ServiceComm();
    Recorder heard;
    ASSERT_TRUE(comm.AddObserver(&heard));
    comm.Users().SubscribeList();
    comm.Services().SubscribeList();
    ASSERT_TRUE(rig.appliance.Command(R"({"cmd": "sm_list", "kind": "user", "items": [{"id": 4, "username": "anna"},
        {"id": 5, "username": "ben"}]})"));
    ASSERT_TRUE(rig.appliance.Command(R"({"cmd": "sm_list", "kind": "service", "items": [{"id": 1}, {"id": 2}]})"));
    const auto saw = [&](const std::string& line, size_t times = 1) {
        return rig.Pump(
            [&] { return static_cast<size_t>(std::count(heard.heard.begin(), heard.heard.end(), line)) >= times; });
    };
    ASSERT_TRUE(rig.LogIn());
    // Frames to the connection itself that are not the service manager's at its version are dropped.
    ASSERT_TRUE(rig.appliance.Command(R"({"cmd": "send", "id": 1114116, "module": 17, "version": 16777217,
        "body": "00000000"})"));
    ASSERT_TRUE(rig.appliance.Command(R"({"cmd": "send", "id": 6488065, "module": 99, "version": 16777216})"));
    ASSERT_TRUE(rig.appliance.Command(R"({"cmd": "sm_start"})"));
    ASSERT_TRUE(saw("users 0 r0 [4,5]"));
    ASSERT_TRUE(saw("services 0 r0 [1,2]"));
    EXPECT_EQ(heard.heard.front(), "ready");
    EXPECT_EQ(comm.GetConnectionId(), 0);

    // The connection's commit carries the service manager's edits (echoed back by the appliance).
    CSMModifyUser* edit = comm.Users().Update(5);
    ASSERT_NE(edit, nullptr);
    std::strcpy(edit->m_block.nickname, "benny");
    rig.connection->CommitChanges(21);
    ASSERT_TRUE(saw("users 2 r21 [5]"));
    EXPECT_STREQ(comm.Users().Find(5)->m_block.nickname, "benny");
    // Rolling back drops edits unsent: only the later commit comes back.
    ASSERT_NE(comm.Users().Update(4), nullptr);
    rig.connection->RollbackChanges();
    rig.connection->CommitChanges(22);
    ASSERT_NE(comm.Users().Update(5), nullptr);
    rig.connection->CommitChanges(23);
    ASSERT_TRUE(saw("users 2 r23 [5]"));
    EXPECT_EQ(std::count_if(heard.heard.begin(), heard.heard.end(),
                            [](const std::string& line) { return line.find(" r22 ") != std::string::npos; }),
              0);

    ASSERT_TRUE(rig.appliance.Command(R"({"cmd": "forced_close", "value": 3, "text": "update", "reason": 2})"));
    ASSERT_TRUE(saw("users 4 r0 []"));
    EXPECT_TRUE(saw("services 4 r0 []"));
    EXPECT_EQ(comm.GetConnectionId(), -1);
    EXPECT_EQ(comm.Users().GetCount(), 0u);
    const uint8_t* account = rig.connection->GetAccount();
    EXPECT_TRUE(std::all_of(account, account + kAccountBlockSize, [](uint8_t b) { return b == 0; }));
    ASSERT_TRUE(rig.appliance.WaitNamed("closed").has_value());

    // The wanted lists are asked for again at the next greeting.
    ASSERT_TRUE(rig.LogIn());
    ASSERT_TRUE(rig.appliance.Command(R"({"cmd": "sm_start"})"));
    ASSERT_TRUE(saw("users 0 r0 [4,5]", 2));
    // The module's stop resets the client as well.
    ASSERT_TRUE(rig.appliance.Command(R"({"cmd": "module_stopped", "context": 0, "module": 17})"));
    ASSERT_TRUE(saw("users 4 r0 []", 2));
    EXPECT_EQ(comm.GetConnectionId(), -1);

    const std::string log = rig.Log();
    EXPECT_NE(log.find("[SDK] Received message 00110004 with wrong version [01000001 != 01000000]\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("[SDK] Received message 00630001 for unknown module\n"), std::string::npos) << log;
    EXPECT_EQ(Count(log, "[SDK] All data (  2 items, 'user') has been received.\n"), 2u) << log;
}
