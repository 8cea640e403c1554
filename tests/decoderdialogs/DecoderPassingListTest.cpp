// The decoder passing list offscreen on a client fed module 3's passing batches (message 80): the
// 500 copies it keeps, the timeline filter, the passings it never shows, the cell texts of each
// kind of passing, and a view scrolled up that stays where it is.

#include <gtest/gtest.h>

#include "Libraries/DecoderPage/widgets/DMPassingListCtrl.h"
#include "framework/kernel/TTBuffer.h"
#include "framework/views/DecoderLanguageTexts.h"
#include "tests/decoderdialogs/DialogFixture.h"

namespace ravelo::test {
namespace {

// Feeds passings through the client into a shown list and reads back ids, cell texts and the
// scroll position. A test describes its passings as specs; Batch turns them into one message whose
// ids and times go on counting from the batch before, and Ids tells which of them the list holds,
// in row order. Passings the list drops use up an id too, so a gap in Ids shows what was left out.
constexpr int64_t kSecond = 1000000;

// The defaults describe a passing on timeline 1 with no bits set, so a test names just what
// differs from that.
struct SPassing {
    uint32_t transponder;
    uint32_t timeline = 1;
    uint8_t bits = 0;
    uint32_t calculatedBits = 0;
};

class DecoderPassingListTest : public DialogFixture {
protected:
    void SetUp() override
    {
        // A view 300 pixels high cannot hold 100 rows, which the scroll test needs for top and
        // bottom to differ.
        m_list.resize(640, 300);
        m_list.Init(&m_comm, true);
        m_list.show();
    }
    // One message 80 of the passings, ids and times counting up from the next id.
    void Batch(const std::vector<SPassing>& specs)
    {
        std::vector<CBasePassing> passings;
        for (const SPassing& s : specs) {
            CBasePassing& p = passings.emplace_back(++m_nextId);
            p.m_transponder = s.transponder;
            p.m_timelineId = s.timeline;
            p.m_bits = s.bits;
            p.m_calculatedBits = s.calculatedBits;
            // Ten o'clock plus the id in seconds, counted in microseconds: id 1 reads
            // 10:00:01.000.
            p.SetTime(10 * 3600 * kSecond + m_nextId * kSecond);
            p.m_utcTime = 0;
            p.m_hits = 12;
            p.m_strength = 110;
            p.m_noise = 20;
        }
        SendPassings(passings);
    }
    std::vector<uint32_t> Ids() const
    {
        std::vector<uint32_t> ids;
        for (const CBasePassing& p : m_list.GetPassings())
            ids.push_back(p.m_id);
        return ids;
    }

    // Declared here, the list is destroyed before the client inherited from the base fixture, to
    // which Init gave it a pointer.
    CDMPassingListCtrl m_list;
    uint32_t m_nextId = 0;
};

TEST_F(DecoderPassingListTest, ABatchBeyondFiveHundredKeepsTheNewestAndTheFilterTakesOneTimeline)
{
    std::vector<SPassing> batch;
    for (uint32_t i = 1; i <= 501; ++i)
        batch.push_back({.transponder = 1000 + i});
    Batch(batch);
    ASSERT_EQ(m_list.GetItemCount(), 500);
    EXPECT_EQ(Ids().front(), 2u);
    EXPECT_EQ(Ids().back(), 501u);

    std::unique_ptr<CBaseTrack> track = MakeTrack({1, 2});
    m_list.SetTrack(track.get(), track->GetTimeline(2));
    // These get ids 502 to 504. The filter drops 503 on arrival, while the older timeline 1 rows
    // stay, so the list is still full and row 499 is id 504.
    Batch({{.transponder = 7, .timeline = 2}, {.transponder = 8, .timeline = 1}, {.transponder = 9, .timeline = 2}});
    EXPECT_EQ(Ids().back(), 504u);
    EXPECT_EQ(Ids()[Ids().size() - 2], 502u);
    EXPECT_EQ(m_list.GetCellText(499, 3), "Timeline 2");
}

TEST_F(DecoderPassingListTest, CellsShowEachKindOfPassing)
{
    Batch({
        {.transponder = 4711, .timeline = 257, .calculatedBits = 4u << 18},  // quality 3
        {.transponder = 4712, .timeline = 257},                              // quality 0
        {.transponder = 0, .bits = 0x04},
        {.transponder = 0, .bits = 0x10},
        {.transponder = 0, .bits = 0x14},  // never shown
        {.transponder = 0, .bits = 0x0C},
    });
    // Six are sent and five kept: 0x14 joins the bits of a photocell and an external start and
    // gets no row, so the 0x0C passing moves up to row 4.
    ASSERT_EQ(m_list.GetItemCount(), 5);
    struct Row {
        int row;
        std::string transponder;
        std::string timeline;
        int image;
        std::string hits;
    };
    const Row rows[] = {
        {0, "4711", "257", 2, "12"},       {1, "4712", "257", 5, "12"}, {2, "Photocell 1", "", -1, ""},
        {3, "External start", "", -1, ""}, {4, "", "", -1, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.row);
        EXPECT_EQ(m_list.GetCellText(r.row, 2), r.transponder);
        // An empty timeline in the table stands for the default timeline 1, whose text the cell
        // still shows.
        EXPECT_EQ(m_list.GetCellText(r.row, 3), r.timeline.empty() ? GetTimelineTypeText(1) : GetTimelineTypeText(257));
        EXPECT_EQ(m_list.GetCellImage(r.row, 4), r.image);
        EXPECT_EQ(m_list.GetCellText(r.row, 5), r.hits);
        EXPECT_EQ(m_list.GetCellText(r.row, 8).empty(), r.hits.empty());
    }
    EXPECT_EQ(m_list.GetCellText(0, 1), "10:00:01.000");
    EXPECT_FALSE(GetTimelineTypeText(257).empty());
    EXPECT_EQ(m_list.GetCellText(5, 2), "");  // past the rows
    SaveScreenshot(m_list, "decoder_passing_list");
}

TEST_F(DecoderPassingListTest, NewPassingsFollowTheBottomUnlessTheViewWasScrolledUp)
{
    std::vector<SPassing> batch(100, SPassing{.transponder = 5});
    Batch(batch);
    // The last row shows at the bottom (perhaps in part).
    const auto lastShown = [this](int last) {
        // With top row 90 and 10 whole rows a page, row 100 may still show in part, hence <= and
        // not <.
        return m_list.GetTopIndex() <= last && last <= m_list.GetTopIndex() + m_list.GetCountPerPage();
    };
    EXPECT_TRUE(lastShown(99));
    m_list.EnsureVisible(0);
    ASSERT_EQ(m_list.GetTopIndex(), 0);
    Batch(batch);
    EXPECT_EQ(m_list.GetTopIndex(), 0);
    m_list.EnsureVisible(199);
    Batch(batch);
    EXPECT_TRUE(lastShown(299));
}

}  // namespace
}  // namespace ravelo::test
