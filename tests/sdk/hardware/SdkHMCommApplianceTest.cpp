// The hardware-manager client over the module bench against the test appliance's hardware manager:
// the requests after a setup reply and after the module restarts, a committed insert coming back
// with the appliance's id, device and I/O commands in the frame log, a device going offline.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "sdk/hardware/HMComm.h"
#include "sdk/hardware/KORResendDataContainer.h"
#include "tests/sdk/support/ModuleBench.h"

namespace quelto {
namespace {

using ravelo::test::ModuleBench;

// The hardware manager's frames the appliance received so far.
std::vector<uint32_t> ModuleFrames(ravelo::test::TestAppliance& appliance)
{
    // The upper 16 bits of a frame id name the module, so 0x30026 >> 16 gives 3 and the frame is
    // kept. Arrival order is preserved, which lets the tests compare the result with a whole
    // expected sequence.
    std::vector<uint32_t> ids;
    for (uint32_t id : appliance.FrameIds())
        if ((id >> 16) == 3)
            ids.push_back(id);
    return ids;
}

// Subscribes setup 5 whenever the module starts, as the C interface's adapter does.
struct SSwitcher : CHMCommObserver {
    // One text per report, in arrival order. The restart check counts equal entries, so repeats
    // must stay in.
    std::vector<std::string> lines;

    // Runs on each module start, so after a restart the setup is asked for again without the test
    // doing anything. GetComm() has to be attached before the first start arrives.
    void OnModuleStarted() override { GetComm()->SubscribeSystemSetup(5); }
    void OnSystemSetupSubscribed(uint32_t id) override { lines.push_back("setup " + std::to_string(id)); }
    void OnLoopsChanged(uint32_t k, uint32_t r, CCursorVector<CHMLoop>& l) override
    {
        // GetHead and GetNext move a cursor inside the list itself. An empty list leaves ids empty
        // and the line ends in "[]"; a committed loop reads "loop 1 r21 [1000:Finish]".
        std::string ids;
        for (CHMLoop* loop = l.GetHead(); loop != nullptr; loop = l.GetNext())
            ids += (ids.empty() ? "" : ",") + std::to_string(loop->m_block.id) + ":" + loop->m_block.name;
        lines.push_back("loop " + std::to_string(k) + " r" + std::to_string(r) + " [" + ids + "]");
    }
    // Compares whole lines, so the change kind, the request id and the complete item list must all
    // agree.
    bool Saw(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
};

TEST(SdkHMCommAppliance, AsksForWhatIsWantedAndCommitsThroughTheAppliance)
{
    ModuleBench bench;
    ASSERT_TRUE(bench.Ready());
    CHMComm comm(bench.GetSender(), nullptr);
    SSwitcher switcher;
    switcher.AttachComm(&comm);
    // The unique_ptr gives up ownership here. OnMessage takes the raw pointer, and the test
    // doesn't delete it.
    bench.SetHandler([&](std::unique_ptr<CMessage> m) { comm.OnMessage(m.release()); });
    CHMEventData* events = comm.CreateEventData();
    // Each call returns false because nothing can be asked for yet, but the wish is kept: the
    // requests checked below come from these calls alone. The kinds are named out of order on
    // purpose of the later check, which expects the client's order and not this one.
    for (uint32_t type : {9u, 4u, 1u, 3u})
        EXPECT_FALSE(comm.SetObjectDataRequested(true, type)) << "no setup yet";

    auto& appliance = bench.Appliance();
    // Loop 2 belongs to setup 6 and must not show up. The device id 4294967298 is 0x100000002, so
    // a path that cut it to 32 bits would turn it into 2. Its statusflags of 2 make it count as
    // online.
    ASSERT_TRUE(appliance.Command(R"({"cmd": "hm_tables", "tables": {
        "loop": [{"id": 1, "systemsetupid": 5, "name": "Start"}, {"id": 2, "systemsetupid": 6, "name": "Other"}],
        "device": [{"id": 4294967298, "systemsetupid": 5, "statusflags": 2}],
        "ioterminal": [{"id": 7, "systemsetupid": 5}],
        "transponder": [{"id": 11, "systemsetupid": 5}]}})"));
    // 16777285 is 0x1000045. The start triggers OnModuleStarted, which subscribes setup 5, and the
    // setup reply then releases the wanted requests.
    ASSERT_TRUE(appliance.Command(R"({"cmd": "hm_start", "version": 16777285})"));
    ASSERT_TRUE(
        bench.PumpUntil([&] { return switcher.Saw("loop 0 r0 [1:Start]") && comm.IsTransponderDataAvailable(); }));
    EXPECT_EQ(comm.GetInstance(), ModuleBench::kContextId);
    EXPECT_EQ(comm.GetSettings().m_words[33], 33);
    // The setup subscription comes first, then devices, I/O terminals, loops and transponders. The
    // calls above named them as 9, 4, 1, 3, so the order here doesn't follow the caller.
    const std::vector<uint32_t> asked = {0x30005, 0x30012, 0x30022, 0x30026, 0x30042};
    // The frames arrive at the appliance on their own time. Waiting for each id first keeps the
    // comparison below from reading a list that is still growing.
    for (uint32_t id : asked)
        ASSERT_TRUE(appliance.WaitFrame(id).has_value()) << id;
    EXPECT_EQ(ModuleFrames(appliance), asked) << "each wanted kind once, in the client's order";
    EXPECT_EQ(comm.GetOnlineDevices().size(), 1u);

    // An insert with the id left to the appliance comes back as added, with the id it assigned.
    comm.SetUserLevel(10);
    // kUnsetId leaves the choice of id to the appliance. The result is a pending handle, which is
    // sent by CommitChanges and not before.
    CHMModifyLoop* loop = comm.InsertLoop(kUnsetId);
    ASSERT_NE(loop, nullptr);
    std::snprintf(loop->GetObject().m_block.name, sizeof loop->GetObject().m_block.name, "Finish");
    comm.CommitChanges(21);
    // Kind 1 is an addition, 21 is the request id given to CommitChanges, and 1000 is the id the
    // appliance assigned.
    ASSERT_TRUE(bench.PumpUntil([&] { return switcher.Saw("loop 1 r21 [1000:Finish]"); }));
    EXPECT_NE(comm.FindLoop(1000), nullptr);

    // Commands reach the appliance as they were built.
    EXPECT_TRUE(comm.IdentifyDevice(0x100000002));
    auto identify = appliance.WaitFrame(0x30053);
    ASSERT_TRUE(identify.has_value());
    // Numbers are little-endian: setup 5 in four bytes, then the device id 0x100000002 in eight,
    // which shows that its upper half survives.
    EXPECT_EQ((*identify)["body"].asString(),
              "05000000"
              "0200000001000000"
              "2a000000"
              "0000000000000000");
    EXPECT_EQ((*identify)["source_address"].asUInt(), ModuleBench::kContextId);
    EXPECT_TRUE(comm.SetIOTerminalOutputState(7, 3, 1));
    auto output = appliance.WaitFrame(0x30060);
    ASSERT_TRUE(output.has_value());
    // Setup 5 and terminal 7 take four bytes each; output 3 and state 1 take one byte each.
    EXPECT_EQ((*output)["body"].asString(), "05000000070000000301");

    // The device goes offline: it leaves the online set the event-data clients are told from.
    ASSERT_TRUE(appliance.Command(
        R"({"cmd": "hm_batch", "kind": "device", "op": 2, "items": [{"id": 4294967298, "systemsetupid": 5, "statusflags": 1}]})"));
    // The update changes statusflags from 2 to 1. The device is not deleted, yet it must leave the
    // online set.
    ASSERT_TRUE(bench.PumpUntil([&] { return comm.GetOnlineDevices().empty(); }));
    // The event-data client was created before any setup was subscribed, so it must have been told
    // of setup 5 later.
    EXPECT_EQ(events->GetSystemSetupId(), 5u) << "the event-data client follows the setup";

    // A module restart: every wanted kind is asked for again, with no new call.
    ASSERT_TRUE(appliance.Command(R"({"cmd": "hm_restart"})"));
    // Both kinds of data were already available before the restart, so those two conditions could
    // hold at once on old data. The second "setup 5" report is what ties the wait to the new
    // start.
    ASSERT_TRUE(bench.PumpUntil([&] {
        return comm.IsTransponderDataAvailable() && comm.IsLoopDataAvailable() &&
               std::count(switcher.lines.begin(), switcher.lines.end(), "setup 5") == 2;
    }));
    for (uint32_t id : asked)
        ASSERT_TRUE(appliance.WaitFrame(id).has_value()) << id;
    // Between the two starts the client also sent the insert and the two commands. Only the ids in
    // asked are kept, so those frames don't disturb the comparison.
    std::vector<uint32_t> again;
    for (uint32_t id : ModuleFrames(appliance))
        if (std::find(asked.begin(), asked.end(), id) != asked.end())
            again.push_back(id);
    // The five ids twice over, ten in all, with the second round in the same order as the first.
    std::vector<uint32_t> twice = asked;
    twice.insert(twice.end(), asked.begin(), asked.end());
    EXPECT_EQ(again, twice);
    EXPECT_NE(comm.FindLoop(1000), nullptr) << "the appliance kept the committed loop";
}

// Scenarios of the module: its version decides which kinds it serves and the layout of what it
// sends; it may answer another setup than the one asked for.
TEST(SdkHMCommAppliance, TheModuleVersionAndTheSetupAnswerHold)
{
    // The start command is the only input that differs between cases; asked is the complete list
    // of module-3 frames expected, and setup is the one the client must end up with.
    struct SCase {
        const char* start;
        std::vector<uint32_t> asked;
        uint32_t setup;
    };
    // 16777282 is 0x1000042, which serves no RF transponders, so that wish produces no frame.
    // 16777283 is 0x1000043 and adds 0x30208. The second case also answers with setup 6 although
    // the switcher asks for 5.
    const SCase cases[] = {
        {R"({"cmd": "hm_start", "version": 16777282})", {0x30005, 0x30026}, 5},
        {R"({"cmd": "hm_start", "version": 16777283, "answer": 6})", {0x30005, 0x30026, 0x30208}, 6},
    };
    for (const SCase& k : cases) {
        SCOPED_TRACE(k.start);
        ModuleBench bench;
        ASSERT_TRUE(bench.Ready());
        CHMComm comm(bench.GetSender(), nullptr);
        SSwitcher switcher;
        switcher.AttachComm(&comm);
        bench.SetHandler([&](std::unique_ptr<CMessage> m) { comm.OnMessage(m.release()); });
        // Kinds 4 and 8 are loops and RF transponders. Both are wanted in each case, so a missing
        // request can only come from the module's version.
        comm.SetObjectDataRequested(true, 4);
        comm.SetObjectDataRequested(true, 8);
        auto& appliance = bench.Appliance();
        // Each setup has its own loop, so the name that arrives tells which setup the client and
        // the appliance agreed on.
        ASSERT_TRUE(appliance.Command(R"({"cmd": "hm_tables", "tables": {
            "loop": [{"id": 1, "systemsetupid": 5, "name": "Start"}, {"id": 2, "systemsetupid": 6, "name": "Other"}],
            "rftransponder": [{"id": 3, "systemsetupid": 6}]}})"));
        ASSERT_TRUE(appliance.Command(k.start));
        ASSERT_TRUE(bench.PumpUntil([&] { return comm.IsLoopDataAvailable(); }));
        for (uint32_t id : k.asked)
            ASSERT_TRUE(appliance.WaitFrame(id).has_value()) << id;
        // The comparison covers the whole list, so a request for a kind the version doesn't serve
        // would show as an extra entry.
        EXPECT_EQ(ModuleFrames(appliance), k.asked);
        EXPECT_EQ(comm.GetSystemSetupId(), k.setup);
        ASSERT_EQ(comm.GetLoopCount(), 1u);
        // The client follows the answer: with setup 6 the single loop held is "Other", although
        // "Start" belongs to the setup that was asked for.
        EXPECT_STREQ(comm.GetLoopHead()->m_block.name, k.setup == 5 ? "Start" : "Other");
    }
}

// Counts what the passing store reports: (change kind, passings) per notification.
struct SPassingCounter : CHMEventDataObserver {
    // The history comes as kind 0 and live passings as kind 1. The list of a live report holds
    // just that batch, so its count is 100 and not the size of the store.
    std::vector<std::pair<uint32_t, uint32_t>> reports;
    uint32_t live = 0;
    // Optional hook run inside the notification, after the report is recorded. The death test uses
    // it to remove the client at the one moment when that is forbidden.
    std::function<void()> during;

    void OnPassings(uint32_t kind, uint32_t, CCursorVector<CHMPassing>& list) override
    {
        reports.emplace_back(kind, list.GetCount());
        if (kind == 1)
            live += list.GetCount();
        // Calling an empty std::function throws, so the hook is tested first.
        if (during)
            during();
    }
    // The results of item requests the appliance sends on its own.
    std::vector<std::string> results;
    void OnPassingRequestItems(uint32_t kind, uint32_t requestId, CCursorVector<CHMPassing>& list) override
    {
        results.push_back("items " + std::to_string(kind) + " r" + std::to_string(requestId) + " " +
                          std::to_string(list.GetCount()));
    }
    void OnPassingRequestEnd(uint32_t kind, uint32_t requestId, uint32_t first, uint32_t second) override
    {
        results.push_back("end " + std::to_string(kind) + " r" + std::to_string(requestId) + " " +
                          std::to_string(first) + " " + std::to_string(second));
    }
};

// The module started with setup 5 subscribed, an event-data client with the window and the
// counter attached, passings subscribed with caching.
struct SPassingBench {
    // Members are built in this order and destroyed in reverse. comm needs the bench's sender when
    // it is built, and the observers have to go before the client they are attached to.
    ModuleBench bench;
    CHMComm comm{bench.GetSender(), nullptr};
    SSwitcher switcher;
    SPassingCounter counter;
    // Created by comm in Start and removed through comm; it is never deleted here.
    CHMEventData* events = nullptr;

    // Returns false on a failed step instead of asserting, since the ASSERT macros work only in
    // functions that return void. Callers wrap it in ASSERT_TRUE.
    bool Start(int64_t begin, const CParameters& parameters, const char* history)
    {
        if (!bench.Ready())
            return false;
        switcher.AttachComm(&comm);
        bench.SetHandler([&](std::unique_ptr<CMessage> m) { comm.OnMessage(m.release()); });
        events = comm.CreateEventData();
        // Window, observer and options are all set before the module starts. The request then
        // carries the wanted window, and the counter sees the very first report.
        events->SetTimeWindow(begin, CHMEventData::kOpenTime, parameters);
        counter.AttachEventData(events);
        events->SetSubscriptionOptions(22, true, true, 0);
        events->Subscribe(true, 22);
        // The history must be in the appliance before hm_start, because the client asks for it as
        // soon as the setup is answered. The && chain stops at the first command that fails.
        return bench.Appliance().Command(history) && bench.Appliance().Command(R"({"cmd": "hm_start"})") &&
               bench.PumpUntil([&] { return events->Passings().IsAllDataReceived(); });
    }
};

TEST(SdkHMCommAppliance, PassingsComeFromTheHistoryThenLiveAndCommitOnce)
{
    SPassingBench b;
    ASSERT_TRUE(b.Start(0, CParameters(), R"({"cmd": "hm_events", "kind": "passing", "generate": 1000})"));
    auto& appliance = b.bench.Appliance();
    // The whole history of 1000 reaches the observer as one report of kind 0.
    ASSERT_EQ(b.counter.reports, (std::vector<std::pair<uint32_t, uint32_t>>{{0, 1000}}));
    auto request = appliance.WaitNamed("hm_request");
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ((*request)["history"].asUInt(), 1000u);

    // Ids 1001 to 11000 in batches of 100 give 100 live reports; with the history's one that makes
    // 101.
    ASSERT_TRUE(
        appliance.Post(R"({"cmd": "hm_live", "kind": "passing", "generate": 10000, "first": 1001, "batch": 100})"));
    ASSERT_TRUE(b.bench.PumpUntil([&] { return b.counter.live == 10000; }, std::chrono::seconds(30)));
    ASSERT_EQ(b.counter.reports.size(), 101u);
    for (size_t n = 1; n < b.counter.reports.size(); ++n)
        ASSERT_EQ(b.counter.reports[n], (std::pair<uint32_t, uint32_t>{1, 100})) << n;
    EXPECT_EQ(b.events->Passings().GetCount(), 11000u);
    // The generated passings take their transponder from the id: 11000 % 7 is 3, so transponder 4.
    EXPECT_EQ(b.events->Passings().Find(11000)->m_block.transponderid, 11000u % 7 + 1);

    // An update goes out as one changed batch holding the record, and comes back.
    b.comm.SetUserLevel(10);
    CHMModifyPassing* passing = b.events->UpdatePassing(5);
    ASSERT_NE(passing, nullptr);
    passing->GetObject().m_block.loopid = 9;
    b.events->CommitChanges(31);
    auto commit = appliance.WaitFrame(0x30034);
    ASSERT_TRUE(commit.has_value());
    EXPECT_EQ((*commit)["request"].asUInt(), 31u);
    const std::string body = (*commit)["body"].asString();
    // The body is hex text with two characters per byte: a four-byte count and one 68-byte record,
    // 144 characters.
    ASSERT_EQ(body.size(), 2u * (4 + 68));
    EXPECT_EQ(body.substr(0, 24),
              "01000000"
              "05000000"
              "05000000")
        << "one record: setup 5, id 5";
    // reports already holds the history's entry, so back() is valid from the first check. Kind 2
    // marks the change coming back.
    ASSERT_TRUE(b.bench.PumpUntil([&] { return b.counter.reports.back().first == 2; }));
    EXPECT_EQ(b.counter.reports.back().second, 1u);
    EXPECT_EQ(b.events->Passings().Find(5)->m_block.loopid, 9u);
    const auto frames = appliance.FrameIds();
    EXPECT_EQ(std::count(frames.begin(), frames.end(), 0x30034u), 1) << "exactly one commit";

    // Results of a passing request come as the appliance scripts them, under their request id.
    ASSERT_TRUE(appliance.Command(
        R"({"cmd": "hm_result", "id": 196719, "request": 5, "kind": "passing", "items": [{"id": 1}, {"id": 2}]})"));
    ASSERT_TRUE(appliance.Command(R"({"cmd": "hm_result", "id": 196718, "request": 5, "words": [7, 9]})"));
    ASSERT_TRUE(b.bench.PumpUntil([&] { return b.counter.results.size() == 2; }));
    EXPECT_EQ(b.counter.results, (std::vector<std::string>{"items 0 r5 2", "end 0 r5 7 9"}));
    EXPECT_EQ(b.events->Passings().GetCount(), 11000u) << "request results are not kept";

    // A stop ends the stream: the appliance has nowhere to send live passings.
    EXPECT_TRUE(b.events->Subscribe(false, 22));
    // The live passing may be posted only once the stop has taken effect, or it could still find
    // the stream open.
    ASSERT_TRUE(appliance.WaitNamed("hm_stopped").has_value());
    ASSERT_TRUE(appliance.Post(R"({"cmd": "hm_live", "kind": "passing", "generate": 1, "first": 20000})"));
    EXPECT_TRUE(appliance.WaitNamed("hm_no_stream").has_value());
}

TEST(SdkHMCommAppliance, APerTransponderRequestCarriesOnlyTheTransponder)
{
    CParameters parameters;
    parameters.SetString("transponderid", "3");
    SPassingBench b;
    ASSERT_TRUE(b.Start(0, parameters, R"({"cmd": "hm_events", "kind": "passing", "generate": 70})"));
    auto request = b.bench.Appliance().WaitNamed("hm_request");
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(ravelo::test::JsonText((*request)["parameters"]), R"({"transponderid":"3"})");
    // A generated passing has transponder id % 7 + 1, so transponder 3 means id % 7 == 2. From 2
    // to 65 in steps of 7 that makes 10 of the 70.
    EXPECT_EQ(b.counter.reports, (std::vector<std::pair<uint32_t, uint32_t>>{{0, 10}})) << "ids 2, 9, ... 65";
    for (CHMPassing* p = b.events->Passings().GetHead(); p != nullptr; p = b.events->Passings().GetNext())
        EXPECT_EQ(p->m_block.transponderid, 3u);

    // Live only: no history at all.
    SPassingBench live;
    // An open begin still brings one report of kind 0, with no passings in it. Start depends on
    // it, since it waits until all data is received.
    ASSERT_TRUE(live.Start(CHMEventData::kOpenTime, CParameters(),
                           R"({"cmd": "hm_events", "kind": "passing", "generate": 70})"));
    EXPECT_EQ(live.counter.reports, (std::vector<std::pair<uint32_t, uint32_t>>{{0, 0}}));
}

// A client resuming after a resend handle asks with the keys of the ids the handle holds only, and
// the appliance sends what came after them.
TEST(SdkHMCommAppliance, ResumingAfterAResendHandleNamesOnlyItsIds)
{
    // The first three are the ids the handle holds. parameters is the exact JSON the request must
    // carry, and history is the number of passings that come back.
    struct Case {
        uint32_t passing, ioEvent, manualEvent;
        const char* parameters;
        uint32_t history;
    };
    const uint32_t none = CKORResendDataContainer::kNone;
    // An id of kNone leaves its key out. Resuming after passing 60 brings 61 to 70, ten in all. In
    // the last case no passing id is held, so all 70 come although the other two keys are sent.
    const Case cases[] = {
        {none, none, none, "{}", 70},
        {60, none, none, R"({"lastpassingid":"60"})", 10},
        {none, 4, 5, R"({"lastioeventid":"4","lastmanualeventid":"5"})", 70},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.parameters);
        const CKORResendDataContainer resend(nullptr, k.passing, k.ioEvent, k.manualEvent);
        SPassingBench b;
        ASSERT_TRUE(b.Start(CKORResendDataContainer::kResumeBegin, resend.GetResumeParameters(),
                            R"({"cmd": "hm_events", "kind": "passing", "generate": 70})"));
        auto request = b.bench.Appliance().WaitNamed("hm_request");
        ASSERT_TRUE(request.has_value());
        EXPECT_EQ(ravelo::test::JsonText((*request)["parameters"]), k.parameters);
        EXPECT_EQ(b.counter.reports, (std::vector<std::pair<uint32_t, uint32_t>>{{0, k.history}}));
    }
}

TEST(SdkHMCommApplianceDeathTest, FreeingTheClientInsideItsNotificationEndsTheProcess)
{
    // The threadsafe style runs the test binary again for the child instead of only forking, so
    // the child doesn't inherit a process whose other threads are gone.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The block runs in the child, and EXPECT_DEATH matches the text against the child's stderr,
    // hence the log is sent there first. Three passings suffice: the first report runs the hook,
    // which removes the client that is just notifying.
    EXPECT_DEATH(
        {
            SetSdkLogToStderr(true);
            SPassingBench b;
            b.counter.during = [&] { b.comm.RemoveEventData(b.events->GetKey()); };
            b.Start(0, CParameters(), R"({"cmd": "hm_events", "kind": "passing", "generate": 3})");
        },
        "Attempt to clear event-data handle while handling notifications in message-queue. This is a client "
        "programming error. Aborting...");
}

}  // namespace
}  // namespace quelto
