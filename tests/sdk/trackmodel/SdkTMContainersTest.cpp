// The track model's six tables over batches packed by records.py: what the client's slots hear,
// the sequence-segment snapshot behind point look-ups, clearing, replay and commits.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sdk/core/SdkLog.h"
#include "sdk/trackmodel/TMContainers.h"
#include "tests/sdk/support/ContainerBatches.h"
#include "tests/support/BufferBytes.h"
#include "tests/support/Command.h"

namespace quelto {
namespace {

using ravelo::test::Line;
using ravelo::test::RecordingSink;

// A batch of kind under id, as the module sends it.
std::unique_ptr<CMessage> TrackBatch(uint32_t id, const std::string& kind, const std::string& items,
                                     uint32_t requestId = 0)
{
    // The caller owns the message. HandleBatch below takes it by reference, so a temporary is
    // enough: it lives until the call has returned.
    return ravelo::test::PackedTrackBatch(id, kind, items, requestId);
}

// Stands in for the client behind a container and turns three of its reports into text lines; the
// tests compare those lines to check both content and order.
class Recorder : public CTMCommObserver {
public:
    void OnSectorsChanged(uint32_t kind, uint32_t requestId, const CCursorVector<CTMSector>& list) override
    {
        Record("sector", kind, requestId, list);
    }
    void OnSegmentsChanged(uint32_t kind, uint32_t requestId, const CCursorVector<CTMSegment>& list) override
    {
        Record("segment", kind, requestId, list);
    }
    void OnSequenceSegmentsChanged(uint32_t kind, uint32_t requestId,
                                   const CCursorVector<CTMSequenceSegment>& list) override
    {
        // The line is stored before the hook runs, so a hook can look at lines.back() to learn
        // which report it is in.
        Record("part", kind, requestId, list);
        if (during)
            during();
    }

    template <class T>
    void Record(const char* what, uint32_t kind, uint32_t requestId, const CCursorVector<T>& list)
    {
        // The list comes in as const, so Line is given a separate copy to work on and the reported
        // list is left as it was.
        CCursorVector<T> copy = list;
        lines.push_back(Line(what, kind, requestId, copy));
    }

    std::vector<std::string> lines;
    std::function<void()> during;
};

TEST(SdkTMContainers, SequenceSegmentSnapshotFollowsTheTable)
{
    Recorder client;
    CSequenceSegmentContainer parts(client);
    const std::string items =
        R"([{"id": 1, "tracksolutionid": 5, "segmentid": 7}, {"id": 2, "tracksolutionid": 5, "segmentid": 7},
            {"id": 3, "tracksolutionid": 6, "segmentid": 7}])";
    // Before the full list nothing is found, even with objects held.
    parts.HandleBatch(*TrackBatch(0x13000F, "sequencesegment", R"([{"id": 8, "tracksolutionid": 6, "segmentid": 7}])"));
    // Object 8 came in an added batch (base + 1) and is held, but look-ups work from the snapshot,
    // which is not there before the full list (base) arrives.
    EXPECT_EQ(parts.FindSequenceSegmentOf(6, 7), nullptr);
    parts.HandleBatch(*TrackBatch(0x13000E, "sequencesegment", items, 9));
    ASSERT_NE(parts.FindSequenceSegmentOf(5, 7), nullptr);
    // Objects 1 and 2 both match track solution 5 and segment 7. The earlier one wins, so the
    // order of arrival decides between duplicates.
    EXPECT_EQ(parts.FindSequenceSegmentOf(5, 7)->m_block.id, 1u);  // the one received first
    // Objects 8 and 3 both match here. Number 8 was held before the full list came and was not
    // cleared by it, so it is the first.
    EXPECT_EQ(parts.FindSequenceSegmentOf(6, 7)->m_block.id, 8u);
    EXPECT_EQ(parts.FindSequenceSegmentOf(6, 8), nullptr);

    // The client hears of a deletion after the snapshot has lost the object, before it is freed.
    client.during = [&] {
        // The hook runs on each sequence-segment report, so it tests the line's start to check
        // deletions alone; on the clearing below, the look-up would give null.
        if (client.lines.back().rfind("part 3", 0) == 0) {
            EXPECT_EQ(parts.FindSequenceSegmentOf(5, 7)->m_block.id, 2u);
        }
    };
    parts.HandleBatch(*TrackBatch(0x130011, "sequencesegment", R"([{"id": 1}])", 4));
    EXPECT_EQ(parts.FindSequenceSegmentOf(5, 7)->m_block.id, 2u);
    parts.Clear(false);
    EXPECT_EQ(parts.FindSequenceSegmentOf(6, 7), nullptr);
    // The full list is reported with all that is then held, 8 included, and not just with the
    // three items of its batch.
    const std::vector<std::string> expected = {"part 1 r0 [8]", "part 0 r9 [8,1,2,3]", "part 3 r4 [1]", "part 4 r0 []"};
    EXPECT_EQ(client.lines, expected);
}

// A table without data stays silent on both calls, so observers are not told of a clearing or a
// list that means nothing to them.
TEST(SdkTMContainers, ClearAndReplayReportOnlyWhatIsHeld)
{
    Recorder client;
    CSectorContainer sectors(client);
    Recorder late;
    sectors.ReplayTo(late);
    sectors.Clear(true);
    EXPECT_TRUE(client.lines.empty());
    EXPECT_TRUE(late.lines.empty());

    sectors.HandleBatch(*TrackBatch(0x130012, "sector", R"([{"id": 4}, {"id": 2}])", 3));
    sectors.ReplayTo(late);
    // The replay gives the ids in the order received, 4 before 2, without sorting. Its request id
    // is 0 although the batch had 3.
    const std::vector<std::string> replayed = {"sector 0 r0 [4,2]"};
    EXPECT_EQ(late.lines, replayed);
    sectors.Clear(false);
    // The replay went to the late observer alone, so the client has no second full-list line.
    const std::vector<std::string> heard = {"sector 0 r3 [4,2]", "sector 4 r0 []"};
    EXPECT_EQ(client.lines, heard);
    EXPECT_EQ(sectors.GetCount(), 0u);
}

TEST(SdkTMContainers, BrokenSegmentBatchesAreDroppedWhole)
{
    Recorder client;
    CSegmentContainer segments(client);
    segments.HandleBatch(*TrackBatch(0x13001A, "segment", R"([{"id": 1, "bitmask": "80"}])"));
    // The second segment's bitmask count runs past the body.
    auto broken = TrackBatch(0x13001C, "segment", R"([{"id": 1, "loopid1": 9}, {"id": 2, "bitmask": "ffff"}])");
    // The broken batch is made from a valid one: its body is copied here and written again below
    // without the last byte. The count still says 2 bytes of bitmask, but only one is left.
    std::string body(reinterpret_cast<const char*>(broken->GetBody()), broken->GetBodyLength());
    auto cut = std::make_unique<CMessage>(0x13001C, kTMModule, 0, kTMVersion);
    cut->WriteBlock(body.data(), body.size() - 1);
    cut->Rewind();
    SetSdkLogToStderr(true);
    testing::internal::CaptureStderr();
    segments.HandleBatch(*cut);
    const std::string log = testing::internal::GetCapturedStderr();
    SetSdkLogToStderr(false);
    EXPECT_NE(log.find("segment batch 0x13001c does not hold its 2 items; it is dropped"), std::string::npos) << log;
    ASSERT_NE(segments.Find(1), nullptr);
    // The first item was complete and would have set loopid1 to 9. It must not be applied, because
    // a batch is taken as a whole or not at all.
    EXPECT_EQ(segments.Find(1)->m_block.loopid1, kUnsetId);
    EXPECT_EQ(segments.Find(1)->Bitmask(), std::vector<uint8_t>{0x80});
    const std::vector<std::string> heard = {"segment 0 r0 [1]"};
    // A dropped batch is not reported either; the log line is its only trace.
    EXPECT_EQ(client.lines, heard);
}

TEST(SdkTMContainers, CommitsSendOneMessagePerList)
{
    Recorder client;
    CTrackSolutionContainer solutions(client);
    RecordingSink sink;
    // The container sends through this sink to address 77. Passing null instead later on plays the
    // lost connection.
    solutions.SetModuleAddress(&sink, 77);
    ASSERT_TRUE(solutions.SubscribeData(true, true, 0));
    ASSERT_EQ(sink.sent.size(), 1u);
    EXPECT_EQ(sink.sent[0]->GetId(), 0x130006u);
    sink.sent.clear();
    // Gives the table the objects 1 and 2, which the deletions and the update below need to find.
    solutions.HandleBatch(*TrackBatch(0x130006, "tracksolution", R"([{"id": 1}, {"id": 2}])"));

    // Nothing pending: nothing sent.
    EXPECT_TRUE(solutions.Commit(5, true));
    EXPECT_TRUE(sink.sent.empty());

    // Only deletions: base + 3 alone.
    ASSERT_TRUE(solutions.Delete(1));
    EXPECT_TRUE(solutions.Commit(5, true));
    ASSERT_EQ(sink.sent.size(), 1u);
    EXPECT_EQ(sink.sent[0]->GetId(), 0x130009u);
    sink.sent.clear();

    // Without a connection the edits stay pending for the next commit.
    for (uint32_t id : {10u, 11u, 12u})
        ASSERT_NE(solutions.Insert(3, id, false), nullptr);
    // Object 2 gets an update and a deletion. Neither cancels the other, which is why both
    // messages below have a count of 1.
    ASSERT_NE(solutions.Update(2), nullptr);
    ASSERT_TRUE(solutions.Delete(2));
    solutions.SetModuleAddress(nullptr, 77);
    // Returns false and keeps all three lists, so the same call succeeds once the sink is back and
    // sends everything under request 6.
    EXPECT_FALSE(solutions.Commit(6, true));
    solutions.SetModuleAddress(&sink, 77);
    EXPECT_TRUE(solutions.Commit(6, true));
    ASSERT_EQ(sink.sent.size(), 3u);
    // The ids follow from the base 0x130006: added is + 1, changed + 2 and deleted + 3, sent in
    // that order.
    const uint32_t ids[] = {0x130007, 0x130008, 0x130009};
    const uint32_t counts[] = {3, 1, 1};
    for (size_t i = 0; i < 3; ++i) {
        CMessage& message = *sink.sent[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(message.GetId(), ids[i]);
        EXPECT_EQ(message.GetRequestId(), 6u);
        EXPECT_TRUE(message.IsFinal());
        EXPECT_EQ(message.GetVersion(), kTMVersion);
        message.Rewind();
        uint32_t count = 0;
        message.Read(count);
        EXPECT_EQ(count, counts[i]);
        for (uint32_t n = 0; n < count; ++n) {
            uint32_t setup = 0;
            uint32_t id = 0;
            // The setup and the object's id come before the rest of each item and are needed to
            // construct the object, so they are read before Serialize reads what follows.
            message.Read(setup).Read(id);
            CTMTrackSolution object(setup, id);
            object.Serialize(message, true);
            // Checked for each item of the three messages, so a deletion carries the object's data
            // as well and not just its id.
            EXPECT_EQ(object.m_block.flags, 0x30000u);
        }
        EXPECT_FALSE(message.IsReadFailed());
        // Together with the check above, this shows that the items fill the body exactly: one
        // field too many or too few would leave bytes over or make a read fail.
        EXPECT_EQ(message.GetRemaining(), 0u);
    }
    // Only a commit that was sent empties the pending lists; after the failed one they were still
    // full.
    EXPECT_TRUE(solutions.GetModifyVector().IsEmpty());
}

}  // namespace
}  // namespace quelto
