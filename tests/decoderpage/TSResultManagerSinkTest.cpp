// The simulator's passings through the result-manager client: into the client's active run in one
// 113 per commit, and dropped, never kept for a later run, by a commit while no run is active.
#include <gtest/gtest.h>

#include <vector>

#include "Libraries/DecoderPage/TSClock.h"
#include "Libraries/DecoderPage/TSCore.h"
#include "Libraries/DecoderPage/TSProfile.h"
#include "Libraries/DecoderPage/TSResultManagerSink.h"
#include "framework/data/BasePassing.h"
#include "tests/views/RMCommFixture.h"

namespace ravelo::test {
namespace {

// Collects passings in a result-manager sink, commits them and reads back the messages the client
// sent. Passings wait in the sink until a commit, which sends them to the active run together or
// counts them as dropped. Added parses the sent messages into these records, and LoadDataSet
// delivers a recorded data set that brings an active run to a client that has none yet.
struct SAdded {
    uint32_t run = 0;
    uint64_t context = 0;
    std::vector<CBasePassing> passings;
    std::vector<uint32_t> ids;
};

class TSResultManagerSinkTest : public RMCommFixture {
protected:
    // Every 113 the client sent, read back.
    std::vector<SAdded> Added() const
    {
        std::vector<SAdded> out;
        for (const CMessage* m : Sent(PASSINGS_ADDED)) {
            // The recorded message is const, so its bytes are copied into a message that can be
            // read, then rewound to the start.
            CMessage copy(PASSINGS_ADDED, 0, 0, 0);
            copy.WriteRaw(m->GetData(), m->GetLength());
            copy.Rewind();
            SAdded added;
            added.context = m->GetContext();
            uint32_t count = 0;
            copy.Read(added.run).Read(count);
            // A failed read ends the loop, so a count larger than the payload cannot keep it
            // running.
            for (uint32_t i = 0; i < count && !copy.IsReadFailed(); ++i) {
                uint32_t id = 0;
                copy.Read(id);
                added.ids.push_back(id);
                // The flag true makes Serialize read; the id is not part of the body and is read
                // before it.
                added.passings.emplace_back().Serialize(copy, true);
            }
            EXPECT_FALSE(copy.IsReadFailed());
            // With no bytes left over, the parsed layout accounts for the whole payload: run,
            // count, then an id and a body per passing.
            EXPECT_EQ(copy.GetRemaining(), 0u);
            out.push_back(std::move(added));
        }
        return out;
    }
    void LoadDataSet()
    {
        Deliver(DATA_FULL_SET, [](CMessage& m) {
            const std::vector<uint8_t> bytes = ReadGolden("dataset.bin");
            m.WriteRaw(bytes.data(), static_cast<uint32_t>(bytes.size()));
        });
    }

    CTSResultManagerSink m_sink{Comm()};
};

TEST_F(TSResultManagerSinkTest, PassingsGoIntoTheActiveRunInOneMessagePerCommit)
{
    Load();
    EXPECT_EQ(m_sink.GetActiveRunId(), kActiveRun);
    for (uint32_t transponder : {1001u, 1002u}) {
        CModifyPassing* p = m_sink.NewPassing();
        p->m_id = transponder - 1000;
        p->m_transponder = transponder;
        p->m_timelineId = 0x0A01;
        p->m_hits = 40;
    }
    // Nothing reaches the client before the commit.
    EXPECT_EQ(Comm().GetPendingPassingCount(), 0);
    m_sink.CommitPassings(3, 4);
    const std::vector<SAdded> added = Added();
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].run, kActiveRun);
    // The two arguments of the commit travel as the message's context.
    EXPECT_EQ(added[0].context, MakeContext(3, 4));
    EXPECT_EQ(added[0].ids, (std::vector<uint32_t>{1, 2}));
    ASSERT_EQ(added[0].passings.size(), 2u);
    EXPECT_EQ(added[0].passings[1].m_transponder, 1002u);
    EXPECT_EQ(added[0].passings[1].m_timelineId, 0x0A01u);
    EXPECT_EQ(added[0].passings[1].m_hits, 40u);
    EXPECT_EQ(m_sink.GetPendingCount(), 0);
    EXPECT_EQ(Comm().GetPendingPassingCount(), 0);
    // An empty commit sends nothing.
    m_sink.CommitPassings(0, 0);
    // The record was not cleared, so the count stays at the one message from the first commit.
    EXPECT_EQ(Added().size(), 1u);
}

TEST_F(TSResultManagerSinkTest, ACommitWithoutAnActiveRunDropsThePassings)
{
    Follow();
    // After Follow alone the client knows no active run, which is the state the dropping commit
    // needs.
    EXPECT_EQ(m_sink.GetActiveRunId(), std::nullopt);
    m_sink.NewPassing()->m_id = 1;
    m_sink.NewPassing()->m_id = 2;
    m_sink.CommitPassings(0, 0);
    EXPECT_TRUE(Added().empty());
    EXPECT_EQ(m_sink.GetPendingCount(), 0);
    EXPECT_EQ(Comm().GetPendingPassingCount(), 0);
    EXPECT_EQ(m_sink.GetDroppedCount(), 2u);

    // The data set brings an active run: only what comes after it goes there.
    LoadDataSet();
    m_sink.NewPassing()->m_id = 3;
    m_sink.CommitPassings(0, 0);
    const std::vector<SAdded> added = Added();
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].run, kActiveRun);
    // Ids 1 and 2 would show up here if the sink had held them back for a later run.
    EXPECT_EQ(added[0].ids, std::vector<uint32_t>{3});
}

TEST_F(TSResultManagerSinkTest, TheCoreBuildsPassingsOnlyWhileARunIsActive)
{
    CTSMemoryProfile profile;
    CTSFakeClock clock;
    CTSCore core(m_sink, profile, clock);
    Follow();
    core.GeneratePassing(1001, 3, 1, clock.Now());
    // The core stops before it counts a passing as sent, so nothing is left in the sink for the
    // data set to release.
    EXPECT_EQ(core.m_sentCount, 0u);
    LoadDataSet();
    Clear();
    // No commit is called here: the core commits by itself. Loop 3 comes back both as timeline
    // 0x0A01 and as decoder id 3.
    core.GeneratePassing(1001, 3, 1, clock.Now());
    const std::vector<SAdded> added = Added();
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].run, kActiveRun);
    ASSERT_EQ(added[0].passings.size(), 1u);
    EXPECT_EQ(added[0].passings[0].m_transponder, 1001u);
    EXPECT_EQ(added[0].passings[0].m_timelineId, 0x0A01u);
    EXPECT_EQ(added[0].passings[0].m_decoderId, 3u);
}

}  // namespace
}  // namespace ravelo::test
