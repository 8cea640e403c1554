// The track-model client over messages as the module sends them (batches packed by records.py):
// its life cycle, the setup subscription and its pending rule, the request order, reports and
// replay, rights and finds.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sdk/core/Message.h"
#include "sdk/core/SdkLog.h"
#include "sdk/trackmodel/TMComm.h"
#include "tests/sdk/support/ContainerBatches.h"
#include "tests/sdk/support/TestAppliance.h"
#include "tests/sdk/support/TrackModelScript.h"
#include "tests/sdk/support/WireScript.h"
#include "tests/support/BufferBytes.h"

namespace quelto {
namespace {

using ravelo::test::Line;
using ravelo::test::RecordingSink;

// Items is the text of a JSON array and requestId the number a recorder line shows after its r, so
// a batch packed without one is heard as r0.
std::unique_ptr<CMessage> TrackBatch(uint32_t id, const std::string& kind, const std::string& items,
                                     uint32_t requestId = 0)
{
    return ravelo::test::PackedTrackBatch(id, kind, items, requestId);
}

// Builds a heap message that comes from the track-model module. It goes back as a raw pointer
// because the tests pass it straight to OnMessage, which takes it over; nothing here deletes it.
CMessage* ModuleMessage(uint32_t id, uint32_t sourceAddress = 0, const std::string& body = {})
{
    auto* message = new CMessage(id, 0, 0, kTMVersion);
    message->SetSource(kTMModule, sourceAddress);
    message->WriteBlock(body.data(), body.size());
    // Writing leaves the position at the end of the body, so it has to go back to the start before
    // the client reads the message.
    message->Rewind();
    return message;
}

// The reply carries the same message id as the request, with the setup id as its four body bytes
// in host order. Its source address is 0 and not the connection id 0x55.
CMessage* SetupReply(uint32_t setupId)
{
    return ModuleMessage(CTMComm::kSubscribeSetup, 0, std::string(reinterpret_cast<const char*>(&setupId), 4));
}

using Recorder = ravelo::test::TMRecorder;

// A client whose module has started (connection id 0x55).
struct StartedComm {
    // By the time this body runs both members are built, so the start message reaches a complete
    // client. From then on the client addresses its requests to 0x55.
    StartedComm() { comm.OnMessage(ModuleMessage(CTMComm::kStarted, 0x55)); }
    // Lists the ids of what is still in the sink, in the order sent. It removes nothing, so a test
    // that wants just the later messages clears sink.sent itself.
    std::vector<uint32_t> SentIds()
    {
        std::vector<uint32_t> ids;
        for (auto& message : sink.sent)
            ids.push_back(message->GetId());
        return ids;
    }
    // Must stay declared before comm: the client is constructed with the sink's address, and
    // members are destroyed in reverse order, so the sink also outlives it.
    RecordingSink sink;
    CTMComm comm{&sink};
};

TEST(SdkTMComm, KindsAreRequestedInOrderAfterTheSetupReply)
{
    StartedComm s;
    for (uint32_t kind = 1; kind <= 6; ++kind)
        EXPECT_TRUE(s.comm.RequestObjectData(true, kind));
    // Kind 0 is accepted too, while 7, one past the last kind, is refused. Wanting kinds twice
    // does no harm: after the reply each of the six request ids is seen once.
    EXPECT_TRUE(s.comm.RequestObjectData(true, 0));
    EXPECT_FALSE(s.comm.RequestObjectData(true, 7));
    // With no setup subscribed the wishes are just remembered, so the sink stays empty until a
    // reply arrives.
    EXPECT_TRUE(s.sink.sent.empty());

    s.comm.SubscribeSystemSetup(4);
    ASSERT_EQ(s.SentIds(), std::vector<uint32_t>{CTMComm::kSubscribeSetup});
    CMessage& subscribe = *s.sink.sent[0];
    EXPECT_EQ(subscribe.GetDestinationModule(), kTMModule);
    EXPECT_EQ(subscribe.GetDestinationAddress(), 0x55u);
    EXPECT_EQ(ravelo::test::Hex(ravelo::test::BodyBytes(subscribe)), "04000000");
    // Clearing drops the subscription itself, so the ids compared below are those the reply sets
    // off.
    s.sink.sent.clear();

    s.comm.OnMessage(SetupReply(4));
    // The order is the client's own and not that of the kind numbers the loop went through:
    // segments come first and sequence segments last.
    const std::vector<uint32_t> order = {0x13001A, 0x130016, 0x130006, 0x130012, 0x13000A, 0x13000E};
    EXPECT_EQ(s.SentIds(), order);
    for (auto& request : s.sink.sent) {
        EXPECT_EQ(request->GetDestinationAddress(), 0x55u);
        EXPECT_EQ(request->GetVersion(), kTMVersion);
        // The six requests have identical bodies, which open with setup 4 as four little-endian
        // bytes; only the message id tells the kinds apart.
        EXPECT_EQ(ravelo::test::Hex(ravelo::test::BodyBytes(*request)),
                  "04000000ffffffffffffff7fffffffffffffff7fffffffff010000000000000000");
    }
}

// One subscription may be out at a time, with a single later wish kept beside it. The wish is sent
// when the reply arrives, and a newer one replaces it.
TEST(SdkTMComm, SetupSubscriptionsWaitForTheirReply)
{
    StartedComm s;
    Recorder recorder;
    recorder.Attach(s.comm);
    s.comm.SubscribeSystemSetup(5);
    // Asked again while the reply is out: the last one asked for follows the reply.
    s.comm.SubscribeSystemSetup(6);
    s.comm.SubscribeSystemSetup(7);
    // Only the request for 5 has gone out. The wish for 6 was overwritten by 7, which is why the
    // next message sent carries 07000000.
    EXPECT_EQ(s.sink.sent.size(), 1u);
    s.comm.OnMessage(SetupReply(5));
    ASSERT_EQ(s.sink.sent.size(), 2u);
    EXPECT_EQ(ravelo::test::Hex(ravelo::test::BodyBytes(*s.sink.sent[1])), "07000000");
    s.comm.OnMessage(SetupReply(7));
    EXPECT_EQ(s.comm.GetSetupId(), 7u);
    // The setup already held: nothing sent.
    s.comm.SubscribeSystemSetup(7);
    EXPECT_EQ(s.sink.sent.size(), 2u);
    // Asking again for the pending one drops the later wish.
    s.comm.SubscribeSystemSetup(8);
    s.comm.SubscribeSystemSetup(9);
    s.comm.SubscribeSystemSetup(8);
    s.comm.OnMessage(SetupReply(8));
    // Three messages in all, for 5, 7 and 8. The second call for 8 named the setup already
    // pending, so the wish for 9 was forgotten and the reply to 8 sends nothing more.
    EXPECT_EQ(s.sink.sent.size(), 3u);
    const std::vector<std::string> heard = {"setup 5", "setup 7", "setup 8"};
    // Observers hear of a setup when its reply comes and not when it is asked for, so 6 and 9
    // leave no line.
    EXPECT_EQ(recorder.lines, heard);
}

TEST(SdkTMComm, BatchesReachObserversInOrder)
{
    StartedComm s;
    Recorder first;
    first.Attach(s.comm);
    s.comm.RequestObjectData(true, CTMComm::kSectors);
    s.comm.SubscribeSystemSetup(0);
    s.comm.OnMessage(SetupReply(0));
    s.comm.OnMessage(TrackBatch(0x130012, "sector", R"([{"id": 1}, {"id": 2}])", 3).release());
    s.comm.OnMessage(TrackBatch(0x130012, "sector", R"([{"id": 3}, {"id": 4}])", 4).release());
    // The second full list replaces the first instead of adding to it: 1 and 2 are gone, leaving 3
    // and 4, so the count is 2 and not 4.
    EXPECT_EQ(s.comm.Sectors().GetCount(), 2u);
    // A change for an id not held creates nothing.
    s.comm.OnMessage(TrackBatch(0x130014, "sector", R"([{"id": 9}])", 5).release());
    EXPECT_EQ(s.comm.FindSector(9), nullptr);
    ASSERT_NE(s.comm.FindSector(4), nullptr);
    // The hook looks up the object from inside the report. At that moment the list passed to the
    // observer still names sector 4, but the client's own find no longer returns it.
    first.during = [&] {
        if (first.lines.back().rfind("sector 3", 0) == 0) {
            EXPECT_EQ(s.comm.FindSector(4), nullptr);
        }
    };
    s.comm.OnMessage(TrackBatch(0x130015, "sector", R"([{"id": 4}])", 6).release());
    EXPECT_EQ(s.comm.FindSector(4), nullptr);

    // A late observer is replayed the complete kinds alone; the first hears nothing of it.
    Recorder late;
    late.Attach(s.comm);
    // Attaching has already registered this observer, so adding it again returns false and brings
    // no second replay; late.lines below still holds one line.
    EXPECT_FALSE(s.comm.AddObserver(&late));
    const std::vector<std::string> replayed = {"sector 0 r0 [3]"};
    // A replayed list has request id 0, as no batch caused it, and shows the present state: sector
    // 3 alone, since 4 was deleted before.
    EXPECT_EQ(late.lines, replayed);
    const std::vector<std::string> heard = {"setup 0", "sector 0 r3 [1,2]", "sector 4 r0 []", "sector 0 r4 [3,4]",
                                            "sector 3 r6 [4]"};
    // There is no line with r5: the change named only sector 9, which is not held, so there was
    // nothing to report. The clearing (4) stands between the two full lists.
    EXPECT_EQ(first.lines, heard);

    // Stopped, the data go and the kind stays wanted for the next setup reply.
    s.comm.OnMessage(ModuleMessage(CTMComm::kReset));
    // The observers hear of the reset and the stop first and of the cleared sectors last, so a
    // handler of the first two must not take the clearing as already reported.
    const std::vector<std::string> after = {"sector 0 r0 [3]", "reset", "stopped", "sector 4 r0 []"};
    EXPECT_EQ(late.lines, after);
    EXPECT_TRUE(s.comm.Sectors().IsWanted());
    // The setup is forgotten with the connection, so a later subscription to setup 0 is not taken
    // for one already held.
    EXPECT_EQ(s.comm.GetSetupId(), kNoSetup);
}

// A lower level grants more: reading is allowed at each level tried here, inserting and updating
// below 90, deleting below 50.
TEST(SdkTMComm, RightsFollowTheUserLevel)
{
    StartedComm s;
    EXPECT_FALSE(s.comm.IsAllowed(CTMComm::kSectors, CTMComm::kRead));  // no setup yet
    s.comm.SubscribeSystemSetup(1);
    s.comm.OnMessage(SetupReply(1));
    struct SCase {
        uint32_t level;
        bool read, insert, update, remove;
    };
    // The levels sit on both sides of each limit, 90 and 89, then 50 and 49, so a comparison that
    // is off by one fails a row.
    const SCase cases[] = {{100, true, false, false, false},
                           {90, true, false, false, false},
                           {89, true, true, true, false},
                           {50, true, true, true, false},
                           {49, true, true, true, true}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.level);
        s.comm.SetUserLevel(c.level);
        for (uint32_t kind = 1; kind <= 6; ++kind) {
            EXPECT_EQ(s.comm.IsAllowed(kind, CTMComm::kRead), c.read);
            EXPECT_EQ(s.comm.IsAllowed(kind, CTMComm::kInsert), c.insert);
            EXPECT_EQ(s.comm.IsAllowed(kind, CTMComm::kUpdate), c.update);
            EXPECT_EQ(s.comm.IsAllowed(kind, CTMComm::kDelete), c.remove);
            // A right numbered 4 is refused even at level 49, where all four named rights are
            // granted.
            EXPECT_FALSE(s.comm.IsAllowed(kind, 4));
        }
        // Here 0 is not a kind, although RequestObjectData accepts it.
        EXPECT_FALSE(s.comm.IsAllowed(0, CTMComm::kRead));
        EXPECT_FALSE(s.comm.IsAllowed(7, CTMComm::kRead));
    }
}

// What f logged through the SDK's log.
std::string LoggedBy(const std::function<void()>& f)
{
    // Runs f at once with the log sent to stderr and returns what was written. Callers compare the
    // whole text, so an expected empty string means that nothing was logged. GoogleTest allows one
    // stderr capture at a time, so f must not call this again.
    SetSdkLogToStderr(true);
    testing::internal::CaptureStderr();
    f();
    std::string log = testing::internal::GetCapturedStderr();
    SetSdkLogToStderr(false);
    return log;
}

// An edit stops at its first failed check and logs that one alone. The steps below remove one
// obstacle at a time: the setup, the user's right, the requested data, the arrived data and last
// the id itself.
TEST(SdkTMComm, EditsAreCheckedInOrder)
{
    StartedComm s;
    EXPECT_EQ(LoggedBy([&] { EXPECT_EQ(s.comm.InsertSector(1, kUnsetId), nullptr); }),
              "[SDK] Not subscribed to a system-setup.\n");
    s.comm.SubscribeSystemSetup(2);
    s.comm.OnMessage(SetupReply(2));
    // The setup is there now, but no user level has been set, and the level a client starts with
    // does not allow inserting.
    EXPECT_EQ(LoggedBy([&] { EXPECT_EQ(s.comm.InsertSegment(kUnsetId), nullptr); }),
              "[SDK] The user is not allowed to insert a segment.\n");
    s.comm.SetUserLevel(89);
    // An id left to the appliance needs no data.
    CTMModifySector* sector = s.comm.InsertSector(7, kUnsetId);
    ASSERT_NE(sector, nullptr);
    // The new object is filled in from two places: 7 is the argument, 2 the setup the client is
    // subscribed to.
    EXPECT_EQ(sector->m_block->tracksolutionid, 7u);
    EXPECT_EQ(sector->m_block->systemsetupid, 2u);
    // A chosen id has to be checked against the ids in use, which needs the sector list. Sectors
    // were not requested, so the edit is refused.
    EXPECT_EQ(LoggedBy([&] { EXPECT_EQ(s.comm.InsertSector(7, 3), nullptr); }),
              "[SDK] The sector data is not requested.\n");
    s.comm.RequestObjectData(true, CTMComm::kSequenceSegments);
    // The request has gone out but its full list has not come back, which gives a different
    // message from data that was not requested.
    EXPECT_EQ(LoggedBy([&] { EXPECT_EQ(s.comm.UpdateSequenceSegment(3), nullptr); }),
              "[SDK] The sequence-segment data is not yet available.\n");
    s.comm.OnMessage(TrackBatch(0x13000E, "sequencesegment", R"([{"id": 3, "systemsetupid": 2}])").release());

    struct SCase {
        std::function<bool()> edit;
        const char* log;
    };
    // The rows depend on each other and must run in this order: the second insert makes 4 a
    // pending id, and the third is refused because of that pending edit, not because of an object
    // held.
    const SCase cases[] = {
        {[&] { return s.comm.InsertSequenceSegment(1, 3) != nullptr; },
         "[SDK] The sequence-segment ID '3' is already in use.\n"},
        {[&] { return s.comm.InsertSequenceSegment(1, 4) != nullptr; }, ""},
        {[&] { return s.comm.InsertSequenceSegment(1, 4) != nullptr; },
         "[SDK] The sequence-segment ID '4' is already in use.\n"},
        {[&] { return s.comm.UpdateSequenceSegment(5) != nullptr; },
         "[SDK] The sequence-segment ID '5' is not found.\n"},
        {[&] { return s.comm.DeleteSequenceSegment(3); },
         "[SDK] The user is not allowed to delete a sequence-segment.\n"},
    };
    const bool results[] = {false, true, false, false, false};
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        // Starts as true so that a row expecting false passes only if the edit really ran and
        // returned false.
        bool result = true;
        EXPECT_EQ(LoggedBy([&] { result = cases[i].edit(); }), cases[i].log);
        EXPECT_EQ(result, results[i]);
    }

    CTMModifySequenceSegment* update = s.comm.UpdateSequenceSegment(3);
    ASSERT_NE(update, nullptr);
    // A second update of the same object gives back the pending handle, so edits already made
    // through the first pointer are kept.
    EXPECT_EQ(s.comm.UpdateSequenceSegment(3), update);
    EXPECT_EQ(s.comm.GetModifySequenceSegment(update), update);
    s.comm.SetUserLevel(49);
    ASSERT_TRUE(s.comm.DeleteSequenceSegment(3));
    // The deletion is pending in its own list. Its handle is not one that can be edited, so
    // looking it up fails with a log line, unlike the update handle above.
    CTMModifySequenceSegment* removal = s.comm.SequenceSegments().GetModifyVector().m_deleted.GetHead();
    EXPECT_EQ(LoggedBy([&] { EXPECT_EQ(s.comm.GetModifySequenceSegment(removal), nullptr); }),
              "[SDK] The sequence-segment modify handle is not found.\n");
    s.comm.RollbackChanges();
    EXPECT_TRUE(s.comm.SequenceSegments().GetModifyVector().IsEmpty());
    // The rollback covers all kinds at once: the sector inserted near the start goes along with
    // the sequence-segment edits.
    EXPECT_TRUE(s.comm.Sectors().GetModifyVector().IsEmpty());
    EXPECT_TRUE(s.comm.CommitChanges(1));
    // Committing with nothing pending succeeds and sends nothing, so the count stays at two for
    // the whole test.
    EXPECT_EQ(s.SentIds().size(), 1u + 1u);  // the subscription and the one request
}

TEST(SdkTMComm, CommitsGoOutKindByKind)
{
    StartedComm s;
    s.comm.SubscribeSystemSetup(2);
    s.comm.OnMessage(SetupReply(2));
    s.comm.SetUserLevel(10);
    s.comm.RequestObjectData(true, CTMComm::kSegments);
    s.comm.OnMessage(TrackBatch(0x13001A, "segment", R"([{"id": 8, "systemsetupid": 2}])").release());
    // Drops the subscription and the segment request, so the sink will hold the commit messages
    // alone.
    s.sink.sent.clear();
    ASSERT_NE(s.comm.InsertSector(1, kUnsetId), nullptr);
    ASSERT_NE(s.comm.InsertSequenceSegment(1, kUnsetId), nullptr);
    // Segment 8 is marked deleted and then updated as well. Both edits stay pending and each goes
    // out in its own message, 0x13001D and 0x13001C.
    ASSERT_TRUE(s.comm.DeleteSegment(8));
    CTMModifySegment* drawn = s.comm.UpdateSegment(8);
    ASSERT_NE(drawn, nullptr);
    drawn->CreateBitmask(0, 0, 8, 1);
    drawn->SetBit(0, 0);
    ASSERT_NE(s.comm.InsertSegment(kUnsetId), nullptr);
    ASSERT_NE(s.comm.InsertSequence(1, kUnsetId), nullptr);
    ASSERT_NE(s.comm.InsertTrackSolution(kUnsetId), nullptr);
    ASSERT_NE(s.comm.InsertTrackSolution(kUnsetId), nullptr);
    ASSERT_NE(s.comm.InsertTrackSolutionGroup(kUnsetId), nullptr);

    // Without a context the edits wait for the next commit.
    CTMComm unconnected(nullptr);
    // A client with a null sink still follows the module's messages, so it gets a setup and
    // accepts edits; the lack of a connection shows when it commits.
    unconnected.OnMessage(ModuleMessage(CTMComm::kStarted, 0x55));
    unconnected.SubscribeSystemSetup(2);
    unconnected.OnMessage(SetupReply(2));
    unconnected.SetUserLevel(10);
    ASSERT_NE(unconnected.InsertTrackSolutionGroup(kUnsetId), nullptr);
    EXPECT_NE(LoggedBy([&] {
                  EXPECT_FALSE(unconnected.CommitChanges(3));
              }).find("The track-solution group changes are not sent (no connection); they stay pending."),
              std::string::npos);
    // The failed commit must leave the insert in place, or the user's edit would be lost.
    EXPECT_EQ(unconnected.Groups().GetModifyVector().m_new.GetCount(), 1u);
    ASSERT_TRUE(s.comm.CommitChanges(3));
    // The order is fixed by kind and, within segments, runs added, changed, deleted. It does not
    // follow the edits above, where the sector was inserted first and is sent last.
    const std::vector<uint32_t> order = {0x130017, 0x130007, 0x13000B, 0x13001B,
                                         0x13001C, 0x13001D, 0x13000F, 0x130013};
    EXPECT_EQ(s.SentIds(), order);
    // The 2 belongs to 0x130007: both inserted track solutions travel in one message. The other
    // lists hold one object each.
    const uint32_t counts[] = {1, 2, 1, 1, 1, 1, 1, 1};
    for (size_t i = 0; i < s.sink.sent.size(); ++i) {
        CMessage& message = *s.sink.sent[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(message.GetRequestId(), 3u);
        EXPECT_TRUE(message.IsFinal());
        EXPECT_EQ(message.GetDestinationAddress(), 0x55u);
        // The position is set back so that the first value read is the item count at the head of
        // the body.
        message.Rewind();
        uint32_t count = 0;
        message.Read(count);
        EXPECT_EQ(count, counts[i]);
    }
    // The changed segment carries its bitmask after its user data.
    const std::string changed = ravelo::test::BodyBytes(*s.sink.sent[4]);
    // The last six bytes are the bitmask's byte count, 2 in little-endian order, and then its
    // bytes 80 00, where the first bit is the one set above.
    EXPECT_EQ(ravelo::test::Hex(changed.substr(changed.size() - 6)), "020000008000");
    EXPECT_TRUE(s.comm.CommitChanges(4));
    // The first commit emptied the pending lists, so the second one succeeds without adding a
    // ninth message.
    EXPECT_EQ(s.sink.sent.size(), order.size());
}

TEST(SdkTMComm, ScriptedTrackRoutesEqualThePythonModel)
{
    StartedComm s;
    Recorder recorder;
    recorder.Attach(s.comm);
    for (uint32_t kind = 1; kind <= 6; ++kind)
        s.comm.RequestObjectData(true, kind);
    s.comm.SubscribeSystemSetup(0);
    s.comm.OnMessage(SetupReply(0));
    // Gives the id of each kind's full-list message. The loop below picks the order itself and
    // leaves sectors to the end.
    const std::map<std::string, uint32_t> bases = {{"tracksolution", 0x130006},
                                                   {"segment", 0x13001A},
                                                   {"sequence", 0x13000A},
                                                   {"sequencesegment", 0x13000E},
                                                   {"sector", 0x130012}};
    // The groups were requested as well, and an empty list is their answer: a full list without
    // items.
    s.comm.OnMessage(TrackBatch(0x130016, "tracksolutiongroup", "[]").release());
    const Json::Value track = ravelo::test::ScriptedTrack();
    for (const char* kind : {"tracksolution", "segment", "sequence", "sequencesegment", "sector"})
        s.comm.OnMessage(TrackBatch(bases.at(kind), kind, ravelo::test::JsonText(track[kind])).release());
    ravelo::test::ExpectRoutes(s.comm, ravelo::test::ScriptedRoutes());
    // A sector with no sequence segments in its route reports kUnsetId as its first one, so
    // callers must be ready for that value.
    EXPECT_EQ(s.comm.FindSector(24)->SequenceSegments().First(), kUnsetId);

    // One segment longer: the solution's sectors are reported changed before the segment is.
    recorder.lines.clear();
    s.comm.OnMessage(TrackBatch(0x13001C, "segment", R"([{"id": 104, "length": 450}])", 8).release());
    // The sector line has r0 because the client worked out that change itself; the segment line
    // keeps the 8 of the batch that caused it.
    const std::vector<std::string> heard = {"sector 2 r0 [21,22,23,24]", "segment 2 r8 [104]"};
    EXPECT_EQ(recorder.lines, heard);
    const Json::Value after = ravelo::test::ScriptedRoutes(R"({"104": 450})");
    // Pins a figure of the Python model, 950 for sector 22, so the comparison that follows rests
    // on at least one length written out by hand.
    EXPECT_EQ(after["sectors"]["22"]["length"].asInt64(), 950);
    ravelo::test::ExpectRoutes(s.comm, after);
}

// A sector report that stops the track solutions while every solution's routes are worked out:
// the walk goes on by id and reads no solution it freed.
TEST(SdkTMComm, TrackSolutionsStoppedInsideASectorReportEndTheWalkSafely)
{
    StartedComm s;
    Recorder recorder;
    recorder.Attach(s.comm);
    for (uint32_t kind = 1; kind <= 6; ++kind)
        s.comm.RequestObjectData(true, kind);
    s.comm.SubscribeSystemSetup(0);
    s.comm.OnMessage(SetupReply(0));
    Json::Value track = ravelo::test::ScriptedTrack();
    Json::Value second;
    // The second solution has nothing but an id. It is there so that the walk still has a solution
    // to go on to after the first one's sectors were reported.
    second["id"] = 2;
    track["tracksolution"].append(second);
    s.comm.OnMessage(TrackBatch(0x130016, "tracksolutiongroup", "[]").release());
    const std::map<std::string, uint32_t> bases = {
        {"tracksolution", 0x130006}, {"segment", 0x13001A}, {"sequence", 0x13000A}, {"sequencesegment", 0x13000E}};
    // The sectors are held back here, so that their batch is the last full list to arrive and sets
    // off the work on the routes with the hook in place.
    for (const auto& [kind, base] : bases)
        s.comm.OnMessage(TrackBatch(base, kind, ravelo::test::JsonText(track[kind])).release());
    recorder.during = [&] {
        recorder.during = nullptr;
        s.comm.RequestObjectData(false, CTMComm::kTrackSolutions);
    };
    recorder.lines.clear();
    s.comm.OnMessage(TrackBatch(0x130012, "sector", ravelo::test::JsonText(track["sector"])).release());
    EXPECT_EQ(recorder.during, nullptr) << "stopped inside a sector report";
    // Dropping the wish for a kind frees its objects at once, even from within a report. The
    // sectors being reported belong to another kind and stay held.
    EXPECT_EQ(s.comm.TrackSolutions().GetCount(), 0u);
    EXPECT_NE(s.comm.FindSector(21), nullptr);
}

}  // namespace
}  // namespace quelto
