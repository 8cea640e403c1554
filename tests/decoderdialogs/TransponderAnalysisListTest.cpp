// The transponder analysis grid offscreen on a client fed module 3's passing batches: the signal
// colours of each measure, the rows it keeps and hides, the refresh held to twice a second, and the
// columns that follow the track's timelines.

#include <gtest/gtest.h>

#include "Libraries/DecoderPage/widgets/DMAnalyzeTransponderListCtrl.h"
#include "framework/kernel/TTBuffer.h"
#include "tests/decoderdialogs/DialogFixture.h"

namespace ravelo::test {
namespace {

// Sends batches of passings to a transponder grid through its client and reads back the rows, cell
// texts and cell colours. Batch turns short readings into passings and sends them as one message;
// the grid shows them after a delayed refresh or a direct Refresh call. The grid works on the same
// track object as the fixture, so a test can announce a timeline's deletion to it.
constexpr COLORREF Rgb(int r, int g, int b) { return static_cast<COLORREF>(r | (g << 8) | (b << 16)); }

struct SReading {
    uint32_t transponder;
    uint32_t timeline;
    uint16_t strength = 100;
    uint8_t noise = 0;
    uint16_t hits = 30;
    uint8_t bits = 0;
};

class TransponderAnalysisListTest : public DialogFixture {
protected:
    void SetUp() override
    {
        m_list.resize(400, 300);
        m_list.Init(&m_comm);
        m_list.SetTrack(m_track.get());
        m_list.show();
    }
    void Batch(const std::vector<SReading>& readings)
    {
        std::vector<CBasePassing> passings;
        for (const SReading& r : readings) {
            // Ids start at 1 and run on across the batches of a test, so no two passings share
            // one.
            CBasePassing& p = passings.emplace_back(++m_nextId);
            p.m_transponder = r.transponder;
            p.m_timelineId = r.timeline;
            p.m_strength = r.strength;
            p.m_noise = r.noise;
            p.m_hits = r.hits;
            p.m_bits = r.bits;
            p.SetTime(36000LL * 1000000);
        }
        SendPassings(passings);
    }
    std::vector<uint32_t> Shown() const
    {
        std::vector<uint32_t> out;
        for (int i = 0; i < m_list.GetShownCount(); ++i)
            out.push_back(m_list.GetShownRow(i)->m_transponder);
        return out;
    }

    // The list gets a raw pointer to this track, so the track is declared first and destroyed
    // last.
    std::unique_ptr<CBaseTrack> m_track = MakeTrack({1, 2, 3});
    CDMAnalyzeTransponderListCtrl m_list;
    uint32_t m_nextId = 0;
};

// Measure 0 has yellow at 100. At 75, halfway up from 50, green is 255 * 25 / 50 = 127 with the
// fraction cut; at 125 red has fallen to 127. Values past either end keep the end colour.
TEST(TransponderSignalColourTest, EachMeasureRunsFromRedThroughYellowToGreen)
{
    const struct {
        int measure;
        int value;
        COLORREF colour;
    } cases[] = {
        {0, 100, Rgb(255, 255, 0)}, {0, 150, Rgb(0, 255, 0)},   {0, 151, Rgb(0, 255, 0)},  {0, 49, Rgb(255, 0, 0)},
        {0, 75, Rgb(255, 127, 0)},  {0, 125, Rgb(127, 255, 0)}, {2, 30, Rgb(255, 255, 0)}, {2, 19, Rgb(255, 0, 0)},
        {2, 41, Rgb(0, 255, 0)},    {1, 50, Rgb(255, 255, 0)},  {1, 39, Rgb(255, 0, 0)},   {1, 61, Rgb(0, 255, 0)},
        {1, 45, Rgb(255, 127, 0)},  {1, 55, Rgb(127, 255, 0)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SignalColour(c.measure, c.value), c.colour) << c.measure << " " << c.value;
}

TEST_F(TransponderAnalysisListTest, RowsComeTwiceASecondPhotocellsNeverAndBadOnlyHidesTheGoodOnes)
{
    // Transponders arrive in falling order, so the rising rows below prove that the grid sorts
    // them.
    Batch({{.transponder = 300, .timeline = 1, .strength = 150},
           {.transponder = 200, .timeline = 1, .strength = 150},
           {.transponder = 200, .timeline = 2, .strength = 149},
           {.transponder = 0, .timeline = 1, .bits = 0x04},
           {.transponder = 100, .timeline = 3, .strength = 70, .noise = 50}});
    EXPECT_TRUE(m_list.IsRefreshPending());
    EXPECT_EQ(m_list.GetShownCount(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !m_list.IsRefreshPending(); }, 2000));
    EXPECT_EQ(Shown(), (std::vector<uint32_t>{100, 200, 300}));
    EXPECT_EQ(m_list.GetCellBack(1, 3), Rgb(0, 255, 0));
    // Row 1 is transponder 200. Its 149 on timeline 2 is one short of full green: 255 * 1 / 50
    // leaves 5 of red. It has no reading on timeline 3, hence the white cell.
    EXPECT_EQ(m_list.GetCellBack(1, 4), Rgb(5, 255, 0));
    EXPECT_EQ(m_list.GetCellBack(1, 5), Rgb(255, 255, 255));
    m_list.OnCommand(30005);
    EXPECT_EQ(m_list.GetCellText(1, 4), "149");
    SaveScreenshot(m_list, "transponder_analysis");
    m_list.OnCommand(30004);  // bad signals only
    // 300 goes because its only reading is full green; the 149 keeps 200 in.
    EXPECT_EQ(Shown(), (std::vector<uint32_t>{100, 200}));
    m_list.OnCommand(33001);  // strength - noise: 100 - 0 is good, 70 - 50 bad
    EXPECT_EQ(Shown(), (std::vector<uint32_t>{100}));
    m_list.OnCommand(30006);
    EXPECT_EQ(m_list.GetItemCount(), 0);
}

TEST_F(TransponderAnalysisListTest, ADeletedTimelineTakesOnlyItsColumn)
{
    Batch({{.transponder = 7, .timeline = 2, .strength = 40}, {.transponder = 7, .timeline = 3, .strength = 160}});
    m_list.Refresh();
    ASSERT_EQ(m_list.GetTimelineColumns().size(), 3u);
    CBaseTimeline* second = m_track->GetTimeline(2);
    // Only the notification is issued here.
    m_track->CTimelinesSubject::Notify(3, second, 0, 0);
    ASSERT_EQ(m_list.GetTimelineColumns().size(), 2u);
    // Three leading columns plus two timelines, so T3 moves from column 5 to 4 and keeps its
    // colour.
    EXPECT_EQ(m_list.GetColumnCount(), 5);
    EXPECT_EQ(m_list.GetColumnHeading(4).toStdString(), "T3");
    EXPECT_EQ(m_list.GetCellBack(0, 4), Rgb(0, 255, 0));
    // The entry of the timeline stays in the row.
    EXPECT_NE(m_list.GetShownRow(0)->GetEntry(2), nullptr);
}

}  // namespace
}  // namespace ravelo::test
