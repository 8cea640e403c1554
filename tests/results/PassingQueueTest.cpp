// The photocell queue with lap rows as the table hands them over: photocell rows without
// competitor and the rows of competitors' passings.

#include "server/results/PassingQueue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "framework/data/BasePassing.h"
#include "server/results/LapRow.h"

namespace ravelo::test {
namespace {

constexpr int64_t kMs = 1000;
constexpr int64_t kT = 36000000000;  // 10:00:00
constexpr int64_t kNoTime = CLapRow::kNoTime;

class Rows {
public:
    // A photocell row without competitor as the table sets it.
    CLapRow* Photocell(int64_t time)
    {
        CBasePassing p(static_cast<uint32_t>(m_rows.size() + 1));
        p.SetTime(time);
        p.m_bits = CBasePassing::kKindPhotocell1;
        auto row = std::make_unique<CLapRow>();
        row->SetUnassignedPassing(&p, 0);
        m_rows.push_back(std::move(row));
        return m_rows.back().get();
    }
    // The lap row of a competitor's transponder passing.
    CLapRow* Transponder(int64_t time)
    {
        auto row = std::make_unique<CLapRow>();
        row->m_timeOfDay = time;
        m_rows.push_back(std::move(row));
        return m_rows.back().get();
    }

private:
    std::vector<std::unique_ptr<CLapRow>> m_rows;
};

bool Changed(CPassingQueue& queue, CLapRow* row) { return queue.GetChanged().Find(row) >= 0; }

TEST(PassingQueueTest, SlotsAreFivePerSecondOfWindow)
{
    struct {
        int window;
        int slots;
    } cases[] = {{0, 0}, {400, 2}, {1000, 5}, {1500, 7}, {3000, 15}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        CPassingQueue queue(c.window, 100);
        queue.Fill();
        EXPECT_EQ(queue.GetSlotCount(), c.slots);
    }
}

TEST(PassingQueueTest, WindowZeroDisablesEverything)
{
    Rows rows;
    CPassingQueue queue(0, 100);
    queue.Fill();
    CLapRow* cell = rows.Photocell(kT);
    CLapRow* tx = rows.Transponder(kT);
    queue.Add(cell, true);
    queue.Add(tx, false);
    queue.Step();
    queue.Flush();
    EXPECT_EQ(tx->m_photocellTime, kNoTime);
    EXPECT_EQ(cell->m_timeOfDay, kNoTime);
    EXPECT_EQ(queue.GetChanged().GetCount(), 0);
    EXPECT_EQ(queue.GetWaiting(), 0);
}

TEST(PassingQueueTest, PairsWithinTheSeparationInclusive)
{
    struct {
        const char* name;
        int64_t difference;  // transponder minus photocell
        bool photocellFirst;
        bool paired;
    } cases[] = {
        {"photocell first, exactly the separation", 100 * kMs, true, true},
        {"photocell first, 1 us over", 100 * kMs + 1, true, false},
        {"transponder first, exactly the separation", -100 * kMs, false, true},
        {"transponder first, 1 us over", -100 * kMs - 1, false, false},
        {"same time", 0, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rows rows;
        CPassingQueue queue(1000, 100);
        queue.Fill();
        CLapRow* cell = rows.Photocell(kT);
        CLapRow* tx = rows.Transponder(kT + c.difference);
        queue.Add(c.photocellFirst ? cell : tx, c.photocellFirst);
        queue.Add(c.photocellFirst ? tx : cell, !c.photocellFirst);
        EXPECT_EQ(tx->m_photocellTime, c.paired ? kT : kNoTime);
        EXPECT_EQ(Changed(queue, tx), c.paired);
        EXPECT_EQ(cell->m_matchState, c.paired ? 1 : 0);
        queue.Flush();
        // Unpaired, the photocell becomes a row of its own at its time.
        EXPECT_EQ(cell->m_timeOfDay, c.paired ? kNoTime : kT);
        EXPECT_EQ(queue.GetWaiting(), 0);
    }
}

TEST(PassingQueueTest, AReleasedPhotocellStillPairsLater)
{
    Rows rows;
    CPassingQueue queue(1000, 100);
    queue.Fill();
    CLapRow* cell = rows.Photocell(kT);
    queue.Add(cell, true);
    for (int i = 0; i < queue.GetSlotCount(); ++i)
        queue.Step();
    EXPECT_EQ(cell->m_matchState, 3);
    EXPECT_EQ(cell->m_timeOfDay, kT);
    ASSERT_EQ(queue.GetPending().size(), 1u);
    EXPECT_TRUE(Changed(queue, cell));
    queue.GetChanged().Clear();

    CLapRow* tx = rows.Transponder(kT + 50 * kMs);
    queue.Add(tx, false);
    EXPECT_EQ(tx->m_photocellTime, kT);
    EXPECT_EQ(cell->m_timeOfDay, kNoTime);
    EXPECT_TRUE(queue.GetPending().empty());
    EXPECT_TRUE(Changed(queue, tx));
    EXPECT_TRUE(Changed(queue, cell));
}

TEST(PassingQueueTest, OnePhotocellGivesItsTimeToSeveralRows)
{
    Rows rows;
    CPassingQueue queue(1000, 100);
    queue.Fill();
    CLapRow* cell = rows.Photocell(kT);
    CLapRow* a = rows.Transponder(kT - 30 * kMs);
    CLapRow* b = rows.Transponder(kT + 60 * kMs);
    CLapRow* far = rows.Transponder(kT + 400 * kMs);
    queue.Add(a, false);
    queue.Add(cell, true);
    queue.Add(b, false);
    queue.Add(far, false);
    queue.Flush();
    EXPECT_EQ(a->m_photocellTime, kT);
    EXPECT_EQ(b->m_photocellTime, kT);
    EXPECT_EQ(far->m_photocellTime, kNoTime);
    EXPECT_EQ(queue.GetChanged().GetCount(), 2);
    EXPECT_TRUE(queue.GetPending().empty());
}

// A run of unpaired photocell crossings: each becomes a row of its own and waits for a partner
// only while a transponder row within the separation may still come.
TEST(PassingQueueTest, UnpairedPhotocellsWaitOnlyWithinTheSeparationOfTheNewestRow)
{
    Rows rows;
    CPassingQueue queue(1000, 100);
    queue.Fill();
    const auto leave = [&] {
        for (int i = 0; i < queue.GetSlotCount(); ++i)
            queue.Step();
    };
    // Per transponder row, the cost with n unpaired crossings before it (a measure, not checked).
    const auto perRow = [&](int pending, int64_t t0) {
        for (int i = 0; i < pending; ++i) {
            queue.Add(rows.Photocell(t0 + i * 1000 * kMs), true);
            leave();
        }
        // The first row lets go of what can no longer pair; the rows after it are measured.
        const int64_t t1 = t0 + pending * 1000 * kMs;
        queue.Add(rows.Transponder(t1), false);
        constexpr int kRows = 2000;
        std::vector<CLapRow*> made;
        for (int i = 1; i <= kRows; ++i)
            made.push_back(rows.Transponder(t1 + i * 10 * kMs));
        const auto start = std::chrono::steady_clock::now();
        for (CLapRow* row : made)
            queue.Add(row, false);
        queue.GetChanged().Clear();
        return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / kRows;
    };
    const double at1000 = perRow(1000, kT);
    EXPECT_LE(queue.GetPending().size(), 1u);
    const double at16000 = perRow(16000, kT + 3600 * 1000 * kMs);
    EXPECT_LE(queue.GetPending().size(), 1u);
    RecordProperty("per_row_cost_16000_over_1000", std::to_string(at16000 / at1000));
    std::printf("per transponder row: %.3f us at 1000 unpaired crossings, %.3f us at 16000 (ratio %.2f)\n", at1000,
                at16000, at16000 / at1000);

    // One that may still pair stays: a row 50 ms after it takes its time.
    CLapRow* cell = rows.Photocell(kT + 7200 * 1000 * kMs);
    queue.Add(cell, true);
    leave();
    queue.Add(rows.Transponder(kT + 7200 * 1000 * kMs - 150 * kMs), false);
    ASSERT_EQ(queue.GetPending().size(), 1u);
    CLapRow* tx = rows.Transponder(kT + 7200 * 1000 * kMs + 50 * kMs);
    queue.Add(tx, false);
    EXPECT_EQ(tx->m_photocellTime, kT + 7200 * 1000 * kMs);
    EXPECT_TRUE(queue.GetPending().empty());
}

}  // namespace
}  // namespace ravelo::test
