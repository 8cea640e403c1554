// The diagnostics page offscreen on the golden data set's active run, fed the data module's
// messages: range and announcement rows, the event and run boxes' refusals, the competitor
// filter, the out-of-sequence check by competitor, the tasks without a run, a lost connection leaving no run selected, and the run's
// passings freed under the open windows.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QComboBox>
#include <QLabel>

#include "Libraries/DecoderPage/diagnostics/CallbackListCtrl.h"
#include "Libraries/DecoderPage/diagnostics/CompetitorListCtrl.h"
#include "Libraries/DecoderPage/diagnostics/DataPage.h"
#include "Libraries/DecoderPage/diagnostics/OutOfSequenceDialog.h"
#include "Libraries/DecoderPage/diagnostics/PassingListCtrl.h"
#include "console/widgets/RMRunComboBox.h"
#include "framework/data/BaseAnnouncement.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseRange.h"
#include "tests/diagnostics/DiagnosticsRunFixture.h"

namespace ravelo::test {
namespace {

class DiagnosticsPageTest : public DiagnosticsRunFixture {
protected:
    void SetUp() override
    {
        DiagnosticsRunFixture::SetUp();
        RegisterDiagnosticsPage();
        m_frame = std::make_unique<QWidget>();
        m_frame->resize(1200, 700);
        m_page = std::make_unique<CDataPage>(&Comm());
        m_page->CreatePage(m_frame.get());
        m_page->setGeometry(m_frame->rect());
        m_page->AttachData();
    }
    void TearDown() override
    {
        m_page.reset();
        m_frame.reset();
        DiagnosticsRunFixture::TearDown();
    }
    // The run's competitors (1 with transponder 100, 2 without) and announcements, as its
    // subscription answers.
    void Subscribe()
    {
        Deliver(RUN_SUBSCRIBE, [](CMessage& m) {
            m.Write(kRun).Write(uint32_t{2});
            for (uint32_t id : {1u, 2u}) {
                CBaseCompetitor c;
                c.m_id = id;
                c.m_number = std::to_string(id);
                c.m_registration = "R" + std::to_string(id);
                if (id == 1)
                    c.m_transponders = {100};
                c.Serialize(m, false);
            }
            m.Write(uint32_t{3});
            for (uint8_t flags : {1, 2, 0}) {
                CBaseAnnouncement a;
                a.m_id = 10u + flags;
                a.m_timestamp = (int64_t{13} * 3600 + 5 * 60) * 1000000;
                a.m_flags = flags;
                a.m_text = "Note " + std::to_string(flags);
                a.Serialize(m, false);
            }
        });
    }
    void AddRange(int32_t begin, int32_t end)
    {
        Deliver(RANGE_ADD, [&](CMessage& m) {
            CBaseRange r;
            r.m_begin = begin;
            r.m_end = end;
            m.Write(kRun);
            r.Serialize(m, false);
        });
    }
    std::vector<std::string> Row(CZTLListCtrl& list, int row) const
    {
        std::vector<std::string> cells;
        for (int c = 0; c < list.GetColumnCount(); ++c)
            cells.push_back(list.GetItemTextUTF8(row, c));
        return cells;
    }

    std::unique_ptr<QWidget> m_frame;
    std::unique_ptr<CDataPage> m_page;
};

TEST_F(DiagnosticsPageTest, TheRunsRangesAnnouncementsAndCompetitorsAreListed)
{
    // Without a run the tasks ask for one and the lists are disabled.
    m_page->OnCommand(CDataPage::kExportPassings);
    m_page->OnCommand(CDataPage::kCheckSequence);
    EXPECT_EQ(m_boxes, (std::vector<std::string>{"Select a run: Please select a run to export.",
                                                 "Select a run: Please select a run to analyse."}));
    EXPECT_FALSE(m_page->GetPassingList()->isEnabled());

    m_page->SelectEvent(Run().GetEvent());
    m_page->SelectRun(&Run());
    Subscribe();
    EXPECT_TRUE(m_page->GetPassingList()->isEnabled());
    const int held = m_page->GetRangeList()->GetItemCount();
    AddRange(10, 19);
    AddRange(20, -1);
    CZTLListCtrl& ranges = *m_page->GetRangeList();
    ASSERT_EQ(ranges.GetItemCount(), held + 2);
    EXPECT_EQ(Row(ranges, held), (std::vector<std::string>{"10", "19", "10"}));
    EXPECT_EQ(Row(ranges, held + 1), (std::vector<std::string>{"20", "Unknown", "-"}));
    // After a range change the run's passings are asked for again.
    EXPECT_FALSE(Sent(PASSINGS).empty());

    CZTLListCtrl& announcements = *m_page->GetAnnouncementList();
    ASSERT_EQ(announcements.GetItemCount(), 3);
    // By id: both flag bits clear leave the type empty.
    EXPECT_EQ(Row(announcements, 0), (std::vector<std::string>{"13:05", "Note 0", "", "10"}));
    EXPECT_EQ(Row(announcements, 1)[2], "Official");
    EXPECT_EQ(Row(announcements, 2)[2], "Race Control");

    // A competitor without transponders empties the filter and leaves Show All disabled.
    CCompetitorListCtrl& competitors = *m_page->GetCompetitorList();
    ASSERT_EQ(competitors.GetItemCount(), 2);
    competitors.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    m_page->OnCompetitorClicked();
    EXPECT_EQ(m_page->GetPassingList()->GetFilter(), (std::set<uint32_t>{100}));
    EXPECT_TRUE(m_page->GetDlgItem(CDataPage::kShowAll)->isEnabled());
    competitors.SetItemState(0, 0, LVIS_SELECTED);
    competitors.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    m_page->OnCompetitorClicked();
    EXPECT_TRUE(m_page->GetPassingList()->GetFilter().empty());
    EXPECT_FALSE(m_page->GetDlgItem(CDataPage::kShowAll)->isEnabled());
    m_frame->show();
    SaveScreenshot(*m_frame, "diagnostics_page_offscreen");

    // A run-box item that is no run puts the current run back; the same event again keeps it.
    auto* runBox = m_page->GetDlgItem<CRMRunComboBox>(CDataPage::kRunBox);
    runBox->addItem("not a run", 0x12345);
    runBox->setCurrentIndex(runBox->count() - 1);
    m_page->OnRunBoxChanged();
    EXPECT_EQ(m_page->GetCurrentRun(), &Run());
    EXPECT_EQ(runBox->currentData().toLongLong(), kRun);
    m_page->OnEventBoxChanged();
    EXPECT_EQ(m_page->GetCurrentRun(), &Run());

    // A lost connection forgets the run and empties the lists.
    m_page->DetachData();
    EXPECT_EQ(m_page->GetCurrentRun(), nullptr);
    EXPECT_EQ(ranges.GetItemCount(), 0);
    EXPECT_EQ(announcements.GetItemCount(), 0);
    EXPECT_EQ(competitors.GetItemCount(), 0);
    EXPECT_FALSE(m_page->GetPassingList()->isEnabled());
}

// The out-of-sequence window by competitor, as the page fills its box from the run's competitors:
// each item checks only that competitor's passings, one without a transponder none, and the first
// item every passing.
TEST_F(DiagnosticsPageTest, TheSequenceCheckByCompetitorTakesOnlyItsOwnPassings)
{
    m_page->SelectEvent(Run().GetEvent());
    m_page->SelectRun(&Run());
    Subscribe();
    // Competitor 1's transponder 100 and a stranger's 7, each reversed once; over all passings
    // (ids 1 to 5) the sequence breaks twice.
    std::vector<CBasePassing> passings;
    const std::pair<uint32_t, int64_t> readings[] = {{100, 10}, {7, 12}, {100, 9}, {7, 8}, {7, 13}};
    for (const auto& [transponder, seconds] : readings) {
        CBasePassing p(static_cast<uint32_t>(passings.size() + 1));
        p.m_transponder = transponder;
        p.m_timelineId = 1;
        p.SetTime(seconds * 1'000'000);
        passings.push_back(p);
    }
    RunPassings(passings);
    m_page->OnCommand(CDataPage::kCheckSequence);
    COutOfSequenceDialog& window = m_page->GetSequenceDialog();
    auto* box = window.GetDlgItem<QComboBox>(COutOfSequenceDialog::kCompetitors);
    ASSERT_EQ(box->count(), 3);
    struct SCase {
        int item;
        const char* text;
        std::vector<uint32_t> rowIds;
    };
    const SCase cases[] = {
        {1, "1:   (100)", {1, 3}},
        {2, "2:   (-1)", {}},
        {0, "All competitors", {2, 3, 3, 4}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(box->itemText(c.item).toStdString(), c.text);
        box->setCurrentIndex(c.item);
        Q_EMIT box->activated(c.item);
        std::vector<uint32_t> ids;
        for (const COutOfSequenceRow& row : window.GetCheck().GetRows())
            ids.push_back(row.m_passing.m_id);
        EXPECT_EQ(ids, c.rowIds);
    }
    box->setCurrentIndex(2);
    Q_EMIT box->activated(2);
    EXPECT_EQ(window.GetDlgItem<QLabel>(COutOfSequenceDialog::kSummary)->text().toStdString(),
              "No passings out of sequence.");
    window.show();
    SaveScreenshot(window, "diagnostics_sequence_no_transponder");
}

// The run frees its passings under the page while the out-of-sequence window is open on them:
// another console resets the run (its results flag goes), or the passings are released. The
// window and the page's passing list let go of them at once and paint empty, without reading a
// freed passing (the sanitizer build reports any such read).
TEST_F(DiagnosticsPageTest, PassingsFreedUnderTheOpenWindowsAreLetGo)
{
    struct SCase {
        const char* what;
        std::function<void()> free;
    };
    const SCase cases[] = {
        {"released", [this] { Run().ReleasePassings(); }},
        {"reset by another console",
         [this] {
             // The run as the module sends it after the other console's reset: no results.
             const uint32_t flags = Run().m_flags | CBaseRun::kFlagHasResults;
             Run().m_flags = flags & ~CBaseRun::kFlagHasResults;
             Deliver(RUN_MODIFY, [&](CMessage& m) {
                 Run().Serialize(m, false);
                 Run().m_flags = flags;
             });
         }},
    };
    m_page->SelectEvent(Run().GetEvent());
    m_page->SelectRun(&Run());
    m_frame->show();
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        // One reversal on timeline 1 of transponder 7.
        CBasePassing first(1);
        CBasePassing second(2);
        for (CBasePassing* p : {&first, &second}) {
            p->m_transponder = 7;
            p->m_timelineId = 1;
        }
        first.SetTime(10'000'000);
        second.SetTime(8'000'000);
        Run().m_flags |= CBaseRun::kFlagHasResults;
        RunPassings({first, second});
        m_page->OnCommand(CDataPage::kCheckSequence);
        COutOfSequenceDialog& window = m_page->GetSequenceDialog();
        ASSERT_EQ(window.GetCheck().GetRows().size(), 2u);
        ASSERT_EQ(m_page->GetPassingList()->GetItemCount(), 2);
        window.GetList()->grab();

        c.free();
        EXPECT_EQ(Run().GetPassingCount(), 0);
        EXPECT_TRUE(window.GetCheck().GetRows().empty());
        EXPECT_EQ(window.GetList()->GetItemCount(), 0);
        EXPECT_EQ(m_page->GetPassingList()->GetItemCount(), 0);
        window.GetList()->grab();
        m_frame->grab();
    }
}

}  // namespace
}  // namespace ravelo::test
