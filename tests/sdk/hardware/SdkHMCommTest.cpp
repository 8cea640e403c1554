// The hardware-manager client fed with module-3 message lists (batches packed by records.py),
// sending into a recording queue: batches to the observers, the setup subscription, the versions
// the module gives the tables, rights, device and I/O commands, look-ups by label, devices going
// away and the routing of what it does not handle itself.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "sdk/core/LogItem.h"
#include "sdk/hardware/HMComm.h"
#include "tests/sdk/support/ContainerBatches.h"
#include "tests/sdk/support/EventRecorder.h"
#include "tests/sdk/support/RecordingConnection.h"
#include "tests/sdk/support/RecordingLog.h"
#include "tests/sdk/support/WireScript.h"

namespace quelto {
namespace {

using ravelo::test::BodyBytes;
using ravelo::test::CRecordingLog;
using ravelo::test::Hex;
using ravelo::test::Line;
using ravelo::test::PackedBatch;
using ravelo::test::RecordingQueue;
using ravelo::test::SdkLines;

// Base id of the loop messages. The base carries the full list, +1 additions, +2 changes and +3
// deletions, so a deletion is 0x30029.
constexpr uint32_t kLoops = 0x30026;
// The source address given to the start message. The client takes it as the module's instance, and
// the tests expect it as the destination of what is sent afterwards.
constexpr uint32_t kContext = 0x2A;

// Every report as "<kind> <change> r<request> [ids]", the module's as words.
struct SRecorder : CHMCommObserver {
    std::vector<std::string> lines;
    std::vector<uint32_t> loopValues;  // the order member of every loop of the last loop report

    void OnModuleStarted() override { lines.push_back("started"); }
    void OnModuleStopped() override { lines.push_back("stopped"); }
    void OnModuleRestart() override { lines.push_back("restart"); }
    void OnSystemSetupSubscribed(uint32_t id) override { lines.push_back("setup " + std::to_string(id)); }
    void OnDevicesChanged(uint32_t k, uint32_t r, CCursorVector<CHMDevice>& l) override
    {
        lines.push_back(Line("device", k, r, l));
    }
    void OnIOTerminalsChanged(uint32_t k, uint32_t r, CCursorVector<CHMIOTerminal>& l) override
    {
        lines.push_back(Line("io", k, r, l));
    }
    void OnLoopsChanged(uint32_t k, uint32_t r, CCursorVector<CHMLoop>& l) override
    {
        lines.push_back(Line("loop", k, r, l));
        // Cleared for each report, so an empty list leaves no values from the one before.
        loopValues.clear();
        for (CHMLoop* loop = l.GetHead(); loop != nullptr; loop = l.GetNext())
            loopValues.push_back(loop->m_block.order);
    }
    void OnTranspondersChanged(uint32_t k, uint32_t r, CCursorVector<CHMTransponder>& l) override
    {
        lines.push_back(Line("transponder", k, r, l));
    }
    // Hands over the lines and leaves the list empty, so each check sees only what was reported
    // since the last call.
    std::vector<std::string> Take() { return std::exchange(lines, {}); }
};

// A client on a recording queue with one observer.
struct SClient {
    // comm takes the queue and the log when it is built, so both come before it. The observer
    // comes last and is destroyed first, while the client it is attached to still exists.
    RecordingQueue queue;
    CRecordingLog log;
    CHMComm comm{queue, &log};
    SRecorder observer;

    SClient() { observer.AttachComm(&comm); }

    // 0x30001 of the module version, word 36 the instance.
    void Start(uint32_t version = 0x1000045)
    {
        // OnMessage takes the raw pointer, so the tests build messages with new and don't delete
        // them.
        auto* message = new CMessage(0x30001, 3, 0, version);
        message->SetSource(3, kContext);
        comm.OnMessage(message);
    }
    void Reply(uint32_t setupId)
    {
        // Writing moves the message's position to the end; without Rewind the client would start
        // reading behind the id it is meant to find.
        auto* message = new CMessage(0x30005, 3, 0, 0x1000045);
        message->Write(setupId);
        message->Rewind();
        comm.OnMessage(message);
    }
    // Started, setup asked for and answered.
    void Subscribed(uint32_t setupId, uint32_t version = 0x1000045)
    {
        // The order matters: the request goes to the instance learned from the start, and the
        // reply settles a request that is already pending.
        Start(version);
        comm.SubscribeSystemSetup(setupId);
        Reply(setupId);
    }
    // The default version is the one in which a 0x1000045 module sends loops. Devices and
    // transponders are sent in other versions, so their callers pass 0x1000045 or 0x1000042.
    void Feed(uint32_t id, const std::string& kind, const std::string& items, uint32_t requestId = 0,
              uint32_t version = 0x1000043)
    {
        comm.OnMessage(PackedBatch(id, kind, version, items, requestId).release());
    }
};

// Builds the JSON for a list of loops. "17" gives id 17 in setup 5 and "20@6" gives id 20 in setup
// 6. extra is appended to each object and has to start with its own comma. No items give "[]".
std::string Loops(const std::vector<std::string>& items, const std::string& extra = "")
{
    std::string out;
    for (const std::string& item : items) {
        // Without an '@' the position is npos, and substr(0, npos) returns the whole item as the
        // id.
        const auto at = item.find('@');
        const std::string setup = at == std::string::npos ? "5" : item.substr(at + 1);
        out += std::string(out.empty() ? "" : ",") + "{\"id\":" + item.substr(0, at) + ",\"systemsetupid\":" + setup +
               extra + "}";
    }
    return "[" + out + "]";
}

TEST(SdkHMComm, ConfigurationBatchesReachTheObservers)
{
    SClient c;
    c.Subscribed(5);
    ASSERT_TRUE(c.comm.SetObjectDataRequested(true, 4));
    c.observer.Take();
    // Loop 20 belongs to setup 6 and is left out before counting, so the log speaks of 3 items
    // although the batch holds 4.
    std::string log = SdkLines([&] { c.Feed(kLoops, "loop", Loops({"17", "18", "19", "20@6"}), 3); });
    EXPECT_NE(log.find("[SDK] All data (  3 items, 'loop') has been received.\n"), std::string::npos) << log;
    EXPECT_EQ(c.observer.Take(), (std::vector<std::string>{"loop 0 r3 [17,18,19]"}));

    // A second full list replaces the first one. The observers are first told that the old list is
    // cleared, as kind 4 with request 0, and then get the new one under its own request id.
    log = SdkLines([&] { c.Feed(kLoops, "loop", Loops({"17", "18", "19", "21"}), 4); });
    EXPECT_NE(log.find("(  4 items, 'loop')"), std::string::npos) << log;
    // An empty full list is a valid answer: it clears what was held and is still reported as kind
    // 0.
    log = SdkLines([&] { c.Feed(kLoops, "loop", Loops({}), 5); });
    EXPECT_NE(log.find("(  0 items, 'loop')"), std::string::npos) << log;
    EXPECT_EQ(c.observer.Take(),
              (std::vector<std::string>{"loop 4 r0 []", "loop 0 r4 [17,18,19,21]", "loop 4 r0 []", "loop 0 r5 []"}));

    c.Feed(kLoops, "loop", Loops({"17", "18"}), 6);
    c.observer.Take();
    // The deletion's record carries order 77, which the stored loop never had. The observer sees
    // 77, so the report shows the record that arrived and not the one that was held.
    c.Feed(kLoops + 3, "loop", Loops({"17"}, ",\"order\":77"), 7);
    EXPECT_EQ(c.observer.Take(), (std::vector<std::string>{"loop 3 r7 [17]"}));
    EXPECT_EQ(c.observer.loopValues, (std::vector<uint32_t>{77}));
    EXPECT_EQ(c.comm.FindLoop(17), nullptr);
    // Loop 17 was just deleted. A change for an id that isn't held gives no report.
    c.Feed(kLoops + 2, "loop", Loops({"17"}), 8);
    EXPECT_TRUE(c.observer.Take().empty());

    // A batch that does not hold its count changes nothing.
    auto broken = PackedBatch(kLoops + 3, "loop", 0x1000043, Loops({"18"}));
    // Copies the deletion of loop 18 without its last 10 bytes, so the count still says 1 while
    // the record is incomplete.
    auto cut = std::make_unique<CMessage>(kLoops + 3, 3, 0, 0x1000043);
    cut->WriteBlock(broken->GetBody(), broken->GetBodyLength() - 10);
    cut->Rewind();
    log = SdkLines([&] { c.comm.OnMessage(cut.release()); });
    EXPECT_NE(log.find("[SDK] The loop batch 0x30029 does not hold its 1 items; it is dropped.\n"), std::string::npos);
    // The batch is dropped as a whole, so the loop it named is still there and no observer hears
    // of it.
    EXPECT_NE(c.comm.FindLoop(18), nullptr);
    EXPECT_TRUE(c.observer.Take().empty());
}

TEST(SdkHMComm, EditsOpenHandlesAndCommitOneMessagePerList)
{
    SClient c;
    c.Subscribed(5);
    // Level 10 allows inserting, updating and deleting; the rights for these kinds end at higher
    // numbers.
    c.comm.SetUserLevel(10);
    c.comm.SetObjectDataRequested(true, 4);
    c.Feed(kLoops, "loop", Loops({"17", "18"}));
    // Removes the setup and data requests, so that the size checks below count commits only.
    c.queue.sent.clear();

    std::string log = SdkLines([&] { EXPECT_EQ(c.comm.InsertLoop(17), nullptr); });
    EXPECT_EQ(log, "[SDK] The loop ID '17' is already in use.\n");
    // The first call opens a pending handle and the second returns the same one, so two edits of
    // one loop end up in one record. GetModifyLoop finds the handle as long as it is pending.
    CHMModifyLoop* first = c.comm.UpdateLoop(17);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(c.comm.UpdateLoop(17), first);
    EXPECT_EQ(c.comm.GetModifyLoop(first), first);
    first->GetObject().m_block.order = 9;
    // Only the update list has an entry, so one message goes out: 0x30028, the loop base plus 2,
    // with the request id given here.
    EXPECT_TRUE(c.comm.CommitChanges(11));
    ASSERT_EQ(c.queue.sent.size(), 1u);
    EXPECT_EQ(c.queue.sent[0]->GetId(), 0x30028u);
    EXPECT_EQ(c.queue.sent[0]->GetRequestId(), 11u);
    EXPECT_TRUE(c.queue.sent[0]->IsFinal());
    EXPECT_EQ(c.queue.sent[0]->GetDestinationAddress(), kContext);
    // The commit ended the handle. A caller that kept the pointer can't reach the object through
    // the client any more and has to open a new one.
    log = SdkLines([&] { EXPECT_EQ(c.comm.GetModifyLoop(first), nullptr); });
    EXPECT_EQ(log, "[SDK] The loop modify handle is not found.\n");
    c.queue.sent.clear();

    // Unlike updates, repeated deletions aren't merged: loop 17 is entered twice, which is why the
    // deletion message below counts 2.
    EXPECT_TRUE(c.comm.DeleteLoop(17));
    EXPECT_TRUE(c.comm.DeleteLoop(17));
    EXPECT_NE(c.comm.InsertLoop(kUnsetId), nullptr);
    EXPECT_NE(c.comm.InsertLoop(kUnsetId), nullptr);
    c.comm.CommitChanges(12);
    ASSERT_EQ(c.queue.sent.size(), 2u);
    // Additions go out before deletions, although the deletions were called first.
    EXPECT_EQ(c.queue.sent[0]->GetId(), 0x30027u);
    EXPECT_EQ(c.queue.sent[1]->GetId(), 0x30029u);
    uint32_t count = 0;
    // The message was just written, so it is rewound before its leading count can be read back.
    c.queue.sent[1]->Rewind();
    c.queue.sent[1]->Read(count);
    EXPECT_EQ(count, 2u);
    c.queue.sent.clear();

    // A new object with a given id is built for it: the transponders' labels follow the id.
    c.comm.SetObjectDataRequested(true, 8);
    c.comm.SetObjectDataRequested(true, 9);
    c.Feed(0x30042, "transponder", "[]", 0, 0x1000042);
    c.Feed(0x30208, "rftransponder", "[]");
    CHMModifyTransponder* transponder = c.comm.InsertTransponder(1234);
    CHMModifyRFTransponder* rfTransponder = c.comm.InsertRFTransponder(1234);
    ASSERT_NE(transponder, nullptr);
    ASSERT_NE(rfTransponder, nullptr);
    // The two kinds derive the label differently. For an RF transponder it is the id in decimal,
    // "1234"; for the other it is compared with what the constructor produces for the same setup
    // and id.
    EXPECT_STREQ(transponder->GetObject().m_block.label, CHMTransponder(5, 1234).m_block.label);
    EXPECT_STRNE(transponder->GetObject().m_block.label, "");
    EXPECT_STREQ(rfTransponder->GetObject().m_block.label, "1234");
    EXPECT_EQ(transponder->GetObject().m_block.id, 1234u);
    EXPECT_EQ(transponder->GetObject().m_block.systemsetupid, 5u);
    // The two pending transponders would otherwise go out with the next commit.
    c.comm.DiscardChanges();
    c.queue.sent.clear();

    // Discard drops what is pending; nothing goes out.
    ASSERT_NE(c.comm.UpdateLoop(18), nullptr);
    c.comm.DiscardChanges();
    c.comm.CommitChanges(13);
    EXPECT_TRUE(c.queue.sent.empty());
}

TEST(SdkHMComm, AnRFBaseStationNeedsItsGroup)
{
    SClient c;
    c.Subscribed(5);
    c.comm.SetUserLevel(10);
    c.comm.SetObjectDataRequested(true, 6);
    c.comm.SetObjectDataRequested(true, 7);
    // Group 4 is the only one held, so group 3 below is unknown. The empty station list makes that
    // table available as well.
    c.Feed(0x30200, "rfbasestationgroup", R"([{"id":4,"systemsetupid":5}])");
    c.Feed(0x30204, "rfbasestation", "[]");
    c.log.SetMaxLevel(LOG_DBG1);  // the line's level
    // The first argument is the group and the second the station's own id. The missing group
    // refuses the insert even though id 12 is free.
    EXPECT_EQ(c.comm.InsertRFBaseStation(3, 12), nullptr);
    EXPECT_EQ(c.log.lines, (std::vector<std::string>{
                               "rfbasestationinsert 3 0 Cannot insert RF Base Station (12), RF Base Station Group (3) "
                               "not found"}));
    // The new station already carries its group, setup and id, so the caller fills in none of
    // them.
    CHMModifyRFBaseStation* station = c.comm.InsertRFBaseStation(4, 12);
    ASSERT_NE(station, nullptr);
    EXPECT_EQ(station->GetObject().m_block.groupid, 4u);
    EXPECT_EQ(station->GetObject().m_block.systemsetupid, 5u);
    EXPECT_EQ(station->GetObject().m_block.id, 12u);
    // A pending insert occupies its id before it is committed.
    EXPECT_EQ(c.comm.InsertRFBaseStation(4, 12), nullptr) << "already pending";
}

TEST(SdkHMComm, SetupSubscriptionSendsOnceAndFollowsTheLastWish)
{
    struct SCase {
        const char* name;
        std::function<void(SClient&)> run;
        // Every setup request sent must appear here, so a request that is sent twice or held back
        // too long changes the list.
        std::vector<uint32_t> asked;  // the ids of the 0x30005 requests, in order
        uint32_t subscribed;
        std::vector<std::string> reports;
    };
    // Collects the setup id from the body of each subscription request. The request keeps version
    // 0x1000042 although the module runs 0x1000045. EXPECT is used because ASSERT can't return
    // from a function that yields a value.
    const auto asked = [](SClient& c) {
        std::vector<uint32_t> ids;
        for (auto& m : c.queue.sent)
            if (m->GetId() == 0x30005) {
                uint32_t id = 0;
                m->Rewind();
                m->Read(id);
                ids.push_back(id);
                EXPECT_EQ(m->GetVersion(), 0x1000042u);
                EXPECT_EQ(m->GetDestinationAddress(), kContext);
            }
        return ids;
    };
    const SCase cases[] = {
        {"the same id twice before the reply",
         [](SClient& c) {
             // The second call finds the same id pending and sends nothing.
             c.comm.SubscribeSystemSetup(7);
             c.comm.SubscribeSystemSetup(7);
             c.Reply(7);
         },
         {7},
         7,
         {"setup 7"}},
        {"another id while pending is asked after the reply",
         [](SClient& c) {
             // 7 is sent at once because 5 is settled. 8 arrives while 7 is pending, so it is kept
             // and sent only after the reply. The loops of setup 5 are reported as cleared before
             // "setup 7", so observers don't see old loops under the new setup.
             c.comm.SubscribeSystemSetup(5);
             c.Reply(5);
             c.Feed(kLoops, "loop", Loops({"1", "2"}));
             c.comm.SubscribeSystemSetup(7);
             c.comm.SubscribeSystemSetup(8);
             c.Reply(7);
             c.Reply(8);
         },
         {5, 7, 8},
         8,
         {"setup 5", "loop 0 r0 [1,2]", "loop 4 r0 []", "setup 7", "setup 8"}},
        {"the subscribed id again sends nothing",
         [](SClient& c) {
             // With 7 already subscribed, the last call changes nothing and needs no message.
             c.comm.SubscribeSystemSetup(7);
             c.Reply(7);
             c.comm.SubscribeSystemSetup(7);
         },
         {7},
         7,
         {"setup 7"}},
        {"the module's answer holds",
         [](SClient& c) {
             // 8 was asked for but the reply says 9, and 9 is what the client holds and reports.
             c.comm.SubscribeSystemSetup(8);
             c.Reply(9);
         },
         {8},
         9,
         {"setup 9"}},
        {"a reply without its id subscribes nothing and ends the request",
         [](SClient& c) {
             // The reply has an empty body. It must still end the pending request; otherwise the
             // next call for 7 would count as a repeat and never be sent.
             c.comm.SubscribeSystemSetup(7);
             EXPECT_EQ(SdkLines([&] { c.comm.OnMessage(new CMessage(0x30005, 3, 0, 0x1000045)); }),
                       "[SDK] The system-setup reply holds no id; it is dropped.\n");
             c.comm.SubscribeSystemSetup(7);
         },
         {7, 7},
         kNoSetup,
         {}},
        {"a stop forgets the pending request",
         [](SClient& c) {
             // After the stop no reply can be expected. Since the pending 7 is forgotten, the same
             // call after the new start sends again. It isn't answered, so no setup is subscribed
             // at the end.
             c.comm.SubscribeSystemSetup(7);
             c.comm.OnMessage(new CMessage(0x30002, 3, 0, 0x1000045));
             c.Start();
             c.comm.SubscribeSystemSetup(7);
         },
         {7, 7},
         kNoSetup,
         {"stopped", "started"}},
    };
    for (const SCase& k : cases) {
        SCOPED_TRACE(k.name);
        SClient c;
        c.Start();
        // Loops are wanted from the start, so that the case with a loop batch has something to
        // report and to clear.
        c.comm.SetObjectDataRequested(true, 4);
        // Drops the "started" line, so the reports of each case begin with its own steps.
        c.observer.Take();
        k.run(c);
        EXPECT_EQ(asked(c), k.asked);
        EXPECT_EQ(c.comm.GetSystemSetupId(), k.subscribed);
        EXPECT_EQ(c.observer.Take(), k.reports);
    }
}

TEST(SdkHMComm, ModuleVersionChoosesWhatEachTableSpeaks)
{
    struct SCase {
        uint32_t module;
        // devices, I/O terminals, loops, loop presets, RF stations, RF groups, RF transponders,
        // transponders, transponder groups; 0 for none
        std::vector<uint32_t> versions;
        // The manual connect command grows by one byte with module version 0x1000045.
        size_t manualConnectBytes;
    };
    // In these rows each table speaks the module's version up to its own highest one: with a
    // 0x1000044 module devices use 0x1000044, loops stay at 0x1000043 and transponders at
    // 0x1000042. The RF kinds and loop presets start at 0x1000043, so a 0x1000042 module gets no
    // request for them.
    const SCase cases[] = {
        {0x1000042, {0x1000042, 0x1000042, 0x1000042, 0, 0, 0, 0, 0x1000042, 0x1000042}, 22},
        {0x1000044,
         {0x1000044, 0x1000043, 0x1000043, 0x1000043, 0x1000043, 0x1000043, 0x1000043, 0x1000042, 0x1000042},
         22},
        {0x1000045,
         {0x1000045, 0x1000043, 0x1000043, 0x1000043, 0x1000043, 0x1000043, 0x1000043, 0x1000042, 0x1000042},
         23},
    };
    // In the same order as versions in the cases; the two are matched by position.
    const uint32_t bases[] = {0x30012, 0x30022, 0x30026, 0x3011C, 0x30204, 0x30200, 0x30208, 0x30042, 0x3003E};
    for (const SCase& k : cases) {
        SCOPED_TRACE(k.module);
        SClient c;
        c.Start(k.module);
        c.comm.SetUserLevel(10);
        c.comm.SubscribeSystemSetup(5);
        c.Reply(5);
        // Leaves only what the data requests send in the queue.
        c.queue.sent.clear();
        // Tries each number from 1 to 10, including those that ask for nothing. A table without a
        // request keeps its 0 in versions.
        for (uint32_t type = 1; type <= 10; ++type)
            c.comm.SetObjectDataRequested(true, type);
        std::vector<uint32_t> versions(9, 0);
        for (auto& m : c.queue.sent)
            for (size_t i = 0; i < 9; ++i)
                if (m->GetId() == bases[i])
                    versions[i] = m->GetVersion();
        EXPECT_EQ(versions, k.versions);
        c.queue.sent.clear();
        EXPECT_TRUE(c.comm.ConnectDeviceManual(0x0100007F, 5403, 1, 2, 3, 255));
        ASSERT_EQ(c.queue.sent.size(), 1u);
        EXPECT_EQ(c.queue.sent[0]->GetId(), 0x3004Eu);
        EXPECT_EQ(c.queue.sent[0]->GetBodyLength(), k.manualConnectBytes);
    }
    // A module that serves no RF kinds takes the sender from the tables an earlier module gave one.
    SClient c;
    // Two starts follow each other without a stop. The second module is older, so the ability to
    // ask for RF kinds must not survive from the first one.
    c.Start(0x1000045);
    c.Start(0x1000042);
    c.comm.SubscribeSystemSetup(5);
    c.Reply(5);
    c.queue.sent.clear();
    EXPECT_FALSE(c.comm.SetObjectDataRequested(true, 6));
    EXPECT_TRUE(c.queue.sent.empty());
}

TEST(SdkHMComm, RightsFollowTheUserLevel)
{
    // A lower level means more rights. insert, update and erase correspond to the access numbers
    // 1, 2 and 3; access 0 is reading.
    struct SCase {
        uint32_t level;
        // insert, update, delete allowed for a modifiable kind
        bool insert, update, erase;
    };
    // The levels sit on both sides of each limit: inserting and updating are allowed up to 89,
    // deleting up to 49.
    const SCase cases[] = {
        {100, false, false, false}, {90, false, false, false}, {89, true, true, false},
        {50, true, true, false},    {49, true, true, true},
    };
    SClient c;
    // Even reading is refused as long as no setup is subscribed.
    EXPECT_FALSE(c.comm.IsObjectDataAllowed(4, 0)) << "no setup";
    c.Subscribed(5);
    for (const SCase& k : cases) {
        SCOPED_TRACE(k.level);
        c.comm.SetUserLevel(k.level);
        for (uint32_t type : {3u, 4u, 6u, 7u, 8u, 9u, 10u}) {
            EXPECT_TRUE(c.comm.IsObjectDataAllowed(type, 0));
            EXPECT_EQ(c.comm.IsObjectDataAllowed(type, 1), k.insert) << type;
            EXPECT_EQ(c.comm.IsObjectDataAllowed(type, 2), k.update) << type;
            EXPECT_EQ(c.comm.IsObjectDataAllowed(type, 3), k.erase) << type;
            // Access numbers end at 3, and a higher one is refused at any level.
            EXPECT_FALSE(c.comm.IsObjectDataAllowed(type, 4));
        }
        // These kinds can be read but not edited, whatever the level.
        for (uint32_t type : {1u, 5u}) {
            EXPECT_TRUE(c.comm.IsObjectDataAllowed(type, 0));
            for (uint32_t access : {1u, 2u, 3u})
                EXPECT_FALSE(c.comm.IsObjectDataAllowed(type, access));
        }
        // Numbers that name no kind are refused even for reading.
        for (uint32_t type : {0u, 2u, 11u})
            EXPECT_FALSE(c.comm.IsObjectDataAllowed(type, 0));
    }
    // The refusals in their order: the setup first, then the level.
    SClient fresh;
    // This client has neither a setup nor a level set, and the only line logged is about the
    // setup, so that check comes first.
    EXPECT_EQ(SdkLines([&] { EXPECT_EQ(fresh.comm.InsertLoop(kUnsetId), nullptr); }),
              "[SDK] Not subscribed to a system-setup.\n");
    // The loop above ended at level 49, which allows the insert. The transponder table was never
    // requested, and an unset id doesn't need it since there is nothing to look up.
    EXPECT_EQ(SdkLines([&] { EXPECT_NE(c.comm.InsertTransponder(kUnsetId), nullptr); }), "")
        << "an id left to the appliance needs no data";
    c.comm.SetUserLevel(100);
    EXPECT_EQ(SdkLines([&] { EXPECT_EQ(c.comm.InsertLoop(kUnsetId), nullptr); }),
              "[SDK] The user is not allowed to insert a loop.\n");
    // RF transponder 1 isn't held either. The log names the missing right, so the level is checked
    // before the object is looked up.
    EXPECT_EQ(SdkLines([&] { EXPECT_FALSE(c.comm.DeleteRFTransponder(1)); }),
              "[SDK] The user is not allowed to delete a RF transponder.\n");
    EXPECT_EQ(SdkLines([&] { EXPECT_FALSE(c.comm.SetIOTerminalOutputState(1, 0, 1)); }),
              "[SDK] The user is not allowed to change the state of an I/O terminal.\n");
    // Disconnecting has its own limit, stricter than the one for deleting: 31 is refused although
    // it would allow a deletion.
    c.comm.SetUserLevel(31);
    EXPECT_EQ(SdkLines([&] { EXPECT_FALSE(c.comm.DisconnectDevice(1)); }),
              "[SDK] The user is not allowed to disconnect a device.\n");
    // 51 is refused and 50 accepted further down, so 50 is the highest level that may connect a
    // device.
    c.comm.SetUserLevel(51);
    EXPECT_EQ(SdkLines([&] { EXPECT_FALSE(c.comm.ConnectDeviceManual(1, 2, 3, 4, 5, 255)); }),
              "[SDK] The user is not allowed to connect a device.\n");
    c.comm.SetUserLevel(50);
    EXPECT_TRUE(c.comm.ConnectDeviceManual(1, 2, 3, 4, 5, 255));
}

TEST(SdkHMComm, DeviceAndTerminalCommandsCarryTheirBodies)
{
    SClient c;
    c.Subscribed(5);
    c.comm.SetUserLevel(10);
    c.comm.SetObjectDataRequested(true, 1);
    c.comm.SetObjectDataRequested(true, 3);
    // The id is 0x100000002. Its upper half isn't zero, so a command that wrote only 32 bits would
    // show in the expected bodies. The batch uses the device version, not Feed's default.
    c.Feed(0x30012, "device", R"([{"id":4294967298,"systemsetupid":5,"statusflags":2}])", 0, 0x1000045);
    c.Feed(0x30022, "ioterminal", R"([{"id":7,"systemsetupid":5}])");
    // The lock is set on the held device itself. With it, method 0 is refused below while method 1
    // goes through.
    c.comm.Devices().Find(0x100000002)->SetSyncMethodLock(true);
    c.queue.sent.clear();

    // An unknown device returns false and sends nothing, as the size check on the queue confirms
    // later.
    EXPECT_TRUE(c.comm.IdentifyDevice(0x100000002));
    EXPECT_FALSE(c.comm.IdentifyDevice(3));
    EXPECT_FALSE(c.comm.SetDeviceSyncMethod(0x100000002, 0));
    EXPECT_TRUE(c.comm.SetDeviceSyncMethod(0x100000002, 1));
    EXPECT_TRUE(c.comm.SetIOTerminalOutputState(7, 2, 1));
    EXPECT_TRUE(c.comm.SetIOTerminalAnalogOutput(7, 1, 200));
    // The level is sufficient here, so this refusal comes from the look-up: terminal 8 isn't held.
    EXPECT_EQ(SdkLines([&] { EXPECT_FALSE(c.comm.SetIOTerminalOutputState(8, 2, 1)); }),
              "[SDK] The I/O terminal '8' is not found.\n");
    EXPECT_TRUE(c.comm.ConnectDevice(0x100000002, 1, 2, 3));
    EXPECT_TRUE(c.comm.DisconnectDevice(0x100000002));
    EXPECT_FALSE(c.comm.DisconnectDevice(9));
    // One entry for each of the six calls that returned true, in call order. Numbers are
    // little-endian: setup first, then the device in eight bytes or the terminal in four. The
    // analog value 200 is the byte c8, and in the first body 2a000000 equals kContext.
    const std::pair<uint32_t, std::string> expected[] = {
        {0x30053,
         "05000000"
         "0200000001000000"
         "2a000000"
         "0000000000000000"},
        {0x30125,
         "05000000"
         "0200000001000000"
         "01"},
        {0x30060,
         "05000000"
         "07000000"
         "0201"},
        {0x30061,
         "05000000"
         "07000000"
         "01c8"},
        {0x30051,
         "05000000"
         "0200000001000000"
         "01000000"
         "02000000"
         "03000000"},
        {0x30050,
         "05000000"
         "0200000001000000"},
    };
    // The sizes must agree before the loop indexes both lists. An extra message from a refused
    // call would fail here.
    ASSERT_EQ(c.queue.sent.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(c.queue.sent[i]->GetId(), expected[i].first);
        EXPECT_EQ(Hex(BodyBytes(*c.queue.sent[i])), expected[i].second) << expected[i].first;
        EXPECT_EQ(c.queue.sent[i]->GetDestinationAddress(), kContext);
    }
}

TEST(SdkHMComm, TranspondersAreFoundByLabel)
{
    SClient c;
    c.Subscribed(5);
    c.comm.SetObjectDataRequested(true, 8);
    c.comm.SetObjectDataRequested(true, 9);
    // A transponder can be found by label only if bit 7 of its flags is set, which is 128. Two of
    // them share the label "Car 7".
    c.Feed(
        0x30042, "transponder",
        R"([{"id":1,"systemsetupid":5,"label":"Car 7","flags":128},{"id":2,"systemsetupid":5,"label":"Car 7","flags":128},
               {"id":3,"systemsetupid":5,"label":"Car 8","flags":0}])",
        0, 0x1000042);
    // For RF transponders the flag is 1, so the first "Bike" is not eligible.
    c.Feed(0x30208, "rftransponder",
           R"([{"id":4,"systemsetupid":5,"label":"Bike","flags":0},{"id":5,"systemsetupid":5,"label":"Bike","flags":1},
               {"id":6,"systemsetupid":5,"label":"Bike","flags":1}])");
    EXPECT_EQ(c.comm.FindTransponderByName("Car 7"), nullptr) << "two match";
    EXPECT_EQ(c.comm.FindTransponderByName("Car 8"), nullptr) << "bit 7 clear";
    // Clears the flag on the held record. Only transponder 2 still matches, so the label is unique
    // again and the look-up succeeds.
    c.comm.FindTransponder(1)->m_block.flags = 0;
    ASSERT_NE(c.comm.FindTransponderByName("Car 7"), nullptr);
    EXPECT_EQ(c.comm.FindTransponderByName("Car 7")->m_block.id, 2u);
    // The comparison respects case and covers the whole label, not just its beginning.
    EXPECT_EQ(c.comm.FindTransponderByName("car 7"), nullptr);
    EXPECT_EQ(c.comm.FindTransponderByName("Car 7 and more text"), nullptr);
    // A label that arrives full is cut to 15 letters and matches no longer text.
    CHMTransponder full(5, 9);
    full.m_block.flags = 0x80;
    // Fills the array to its last byte, so the label arrives with no terminating zero.
    std::memset(full.m_block.label, 'L', sizeof full.m_block.label);
    auto added = std::make_unique<CMessage>(0x30043, 3, 0, 0x1000042);
    // An addition is laid out as the number of records followed by the records, here one.
    added->Write(uint32_t{1});
    full.Serialize(*added, false);
    added->Rewind();
    c.comm.OnMessage(added.release());
    ASSERT_NE(c.comm.FindTransponder(9), nullptr);
    // Neither 16 letters nor more text may match, since the held label has only 15 after the cut.
    EXPECT_EQ(c.comm.FindTransponderByName("LLLLLLLLLLLLLLLL and more"), nullptr);
    EXPECT_EQ(c.comm.FindTransponderByName("LLLLLLLLLLLLLLLL"), nullptr);
    ASSERT_NE(c.comm.FindTransponderByName("LLLLLLLLLLLLLLL"), nullptr);
    EXPECT_EQ(c.comm.FindTransponderByName("LLLLLLLLLLLLLLL")->m_block.id, 9u);
    ASSERT_NE(c.comm.FindRFTransponderByName("Bike"), nullptr);
    // 5 and 6 both match, and the first one is returned. That differs from the other transponders,
    // where two matches give null.
    EXPECT_EQ(c.comm.FindRFTransponderByName("Bike")->m_block.id, 5u);
    EXPECT_EQ(c.comm.FindRFTransponderByName("BIKE"), nullptr);
}

TEST(SdkHMComm, GoneDevicesAndEventDataReachTheEventClients)
{
    SClient c;
    c.Subscribed(5);
    c.comm.SetObjectDataRequested(true, 1);
    // Keys are given from 0 upwards: the first client answers to context id 0 and the second to 1,
    // which the steps below rely on.
    CHMEventData* first = c.comm.CreateEventData();
    CHMEventData* second = c.comm.CreateEventData();
    // No level was set on the client, and 100 is the level that allows no edits.
    EXPECT_EQ(first->GetUserLevel(), 100u);
    EXPECT_EQ(first->GetSystemSetupId(), 5u);
    // Each client holds a current status of device 1 (and of device 2, which stays).
    for (CHMEventData* client : {first, second}) {
        auto statuses = PackedBatch(0x30124, "devicestatus", 0x1000043, R"([{"id":1,"deviceid":1,"systemsetupid":5},
            {"id":2,"deviceid":2,"systemsetupid":5}])");
        // The context id routes the message to one event-data client, so the batch is built and
        // sent once for each.
        statuses->SetContextId(client->GetKey());
        c.comm.OnMessage(statuses.release());
        ASSERT_NE(client->DeviceStatuses().FindCurrent(1), nullptr);
    }
    const auto device = [](uint32_t id, uint32_t status) {
        return "[{\"id\":" + std::to_string(id) + ",\"systemsetupid\":5,\"statusflags\":" + std::to_string(status) +
               "}]";
    };
    // Status 2 makes device 1 known and online. It has to be online first, because the clients are
    // told when it leaves that state.
    c.Feed(0x30012, "device", device(1, 2), 0, 0x1000045);
    // Status 1 takes device 1 offline. Both clients must drop its current status, while the one of
    // device 2 stays.
    c.Feed(0x30014, "device", device(1, 1), 0, 0x1000045);
    for (CHMEventData* client : {first, second}) {
        EXPECT_EQ(client->DeviceStatuses().FindCurrent(1), nullptr) << "gone once it disconnects";
        EXPECT_NE(client->DeviceStatuses().FindCurrent(2), nullptr);
    }
    // The same offline status again, then status 3, whose bit 1 makes the device online once more,
    // then its deletion while online. The online set must be empty afterwards, so a deletion
    // removes the device from it too.
    c.Feed(0x30014, "device", device(1, 1), 0, 0x1000045);
    c.Feed(0x30014, "device", device(1, 3), 0, 0x1000045);
    c.Feed(0x30015, "device", device(1, 3), 0, 0x1000045);
    EXPECT_TRUE(c.comm.GetOnlineDevices().empty());

    // Event data by the context id; the configuration client logs what nobody takes.
    auto passings = std::make_unique<CMessage>(0x30032, 3, 0, 0x1000045);
    // An empty full list still counts as all data received. Context id 1 sends it to the second
    // client, and the first must stay untouched.
    passings->Write(uint32_t{0});
    passings->SetContextId(1);
    c.comm.OnMessage(passings.release());
    EXPECT_TRUE(second->Passings().IsAllDataReceived());
    EXPECT_FALSE(first->Passings().IsAllDataReceived());
    auto lost = std::make_unique<CMessage>(0x30032, 3, 0, 0x1000045);
    // No client has the key 3, so the message is logged and dropped.
    lost->SetContextId(3);
    EXPECT_EQ(SdkLines([&] { c.comm.OnMessage(lost.release()); }),
              "[SDK] Received message 0x00030032 for unknown container (3)\n");
    auto odd = std::make_unique<CMessage>(0x30004, 3, 0, 0x1000045);
    // The log line names source module 7 and destination module 3, the latter taken from the
    // message id's upper half.
    odd->SetSource(7, 0);
    EXPECT_EQ(SdkLines([&] { c.comm.OnMessage(odd.release()); }),
              "Message 0x00030004 not implemented (0x0007 -> 0x0003)!\r\n");
    // The second call finds the key already gone and returns false.
    EXPECT_TRUE(c.comm.RemoveEventData(0));
    EXPECT_FALSE(c.comm.RemoveEventData(0));
}

// A callback of one event-data client that releases another while the module's stop clears them
// all: the walk goes on over the clients still there, so the last one is cleared too and asks for
// the next setup's passings.
TEST(SdkHMComm, AClientReleasedInsideAnotherOnesCallbackEndsNoWalk)
{
    // Records the report first and runs the hook afterwards, so the line is kept even when the
    // hook removes another client.
    struct SHooked : ravelo::test::EventRecorder {
        std::function<void(uint32_t)> during;
        void OnPassings(uint32_t k, uint32_t r, CCursorVector<CHMPassing>& l) override
        {
            EventRecorder::OnPassings(k, r, l);
            if (during)
                during(k);
        }
    };
    SClient c;
    c.Subscribed(5);
    std::vector<CHMEventData*> clients;
    SHooked observers[3];
    for (SHooked& observer : observers) {
        CHMEventData* client = c.comm.CreateEventData();
        observer.AttachEventData(client);
        client->SetTimeWindow(CHMEventData::kOpenTime, CHMEventData::kOpenTime, CParameters());
        client->SetSubscriptionOptions(22, true, true, 0);
        client->Subscribe(true, 22);
        // Each client gets one passing, so that the stop has something to clear and leads to a
        // report of kind 4 from each client still there.
        auto passings = PackedBatch(0x30032, "passing", 0x1000045, R"([{"id":1,"systemsetupid":5}])");
        passings->SetContextId(client->GetKey());
        c.comm.OnMessage(passings.release());
        clients.push_back(client);
    }
    ASSERT_EQ(clients[2]->Passings().GetCount(), 1u);
    // Kind 4 is the clearing caused by the stop. The first client's callback removes the second,
    // which is the next one the walk would visit.
    observers[0].during = [&](uint32_t kind) {
        if (kind == 4) {
            EXPECT_TRUE(c.comm.RemoveEventData(clients[1]->GetKey()));
        }
    };
    c.comm.OnMessage(new CMessage(0x30002, 3, 0, 0x1000045));
    // clients[1] points to a released client from here on. The hook has to go, since another
    // clearing would read the key through that pointer.
    observers[0].during = nullptr;
    // The third client comes after the removed one, so its report shows that the walk didn't end
    // early.
    EXPECT_EQ(observers[2].Take().back(), "passing 4 r0 []");
    EXPECT_EQ(clients[2]->Passings().GetCount(), 0u);

    c.queue.sent.clear();
    // Starts the module again and subscribes another setup, which makes the remaining clients send
    // their requests anew.
    c.Subscribed(6);
    int asked = 0;
    for (const auto& m : c.queue.sent) {
        // Other clients and other messages are skipped. The first word of a passing request is the
        // setup, and only requests for setup 6 count.
        if (m->GetId() != 0x30032 || m->GetContextId() != clients[2]->GetKey())
            continue;
        uint32_t setup = 0;
        m->Rewind();
        m->Read(setup);
        asked += setup == 6 ? 1 : 0;
    }
    EXPECT_EQ(asked, 1) << "the last client asks for the new setup's passings";
}

TEST(SdkHMComm, ObserversAreSixtyFourAndLateOnesGetWhatIsHeld)
{
    SClient c;
    c.Subscribed(5);
    c.comm.SetObjectDataRequested(true, 4);
    c.Feed(kLoops, "loop", Loops({"1", "2"}));
    c.observer.Take();
    std::vector<std::unique_ptr<SRecorder>> more;
    // With the client's own observer these 63 fill the table of 64.
    for (int i = 0; i < 63; ++i) {
        more.push_back(std::make_unique<SRecorder>());
        more.back()->AttachComm(&c.comm);
        // An observer that joins late gets the held loops at once, as a full list with request id
        // 0.
        EXPECT_EQ(more.back()->Take(), (std::vector<std::string>{"loop 0 r0 [1,2]"}));
    }
    SRecorder late;
    EXPECT_FALSE(c.comm.AddObserver(&late));
    // This one is already registered, and the table is full as well; either way it isn't added.
    EXPECT_FALSE(c.comm.AddObserver(more[0].get()));
    // A refused observer gets no held data, and the first observer isn't told again when others
    // join.
    EXPECT_TRUE(late.Take().empty());
    EXPECT_TRUE(c.observer.Take().empty());
    more.pop_back();  // its destructor leaves the table
    EXPECT_TRUE(c.comm.AddObserver(&late));
    // Added directly and not through AttachComm, so it is also taken out by hand before it goes
    // out of scope.
    c.comm.RemoveObserver(&late);
}

}  // namespace
}  // namespace quelto
