// The check-system wizard offscreen on a client fed module 3's passing batches: the test
// transponder it takes, its pages for a track, and the timelines the test transponder confirms,
// each logged once.

#include <gtest/gtest.h>

#include "Libraries/DecoderPage/widgets/CheckSystemDialog.h"
#include "Libraries/DecoderPage/widgets/DMTimelineListBox.h"
#include "framework/kernel/TTBuffer.h"
#include "framework/kernel/TTLogWriter.h"
#include "tests/decoderdialogs/DialogFixture.h"

namespace ravelo::test {
namespace {

class RecordingLog : public CTTLogWriter {
public:
    void WriteLog(const std::string& label, const std::string& text, uint8_t priority, uint32_t) override
    {
        lines.push_back(label + " " + std::to_string(priority) + " " + text);
    }
    std::vector<std::string> lines;
};

class CheckSystemDialogTest : public DialogFixture {
protected:
    void Open()
    {
        m_wizard = std::make_unique<CCheckSystemDialog>(&m_log, &m_comm, m_track.get());
        m_wizard->Create();
        m_wizard->show();
    }
    void Passing(uint32_t transponder, uint32_t timeline, uint32_t decoder = 1)
    {
        CBasePassing p(++m_nextId);
        p.m_transponder = transponder;
        p.m_timelineId = timeline;
        p.m_decoderId = decoder;
        p.SetTime(36000LL * 1000000);
        SendPassings({p});
    }
    void TypeTransponder(const char* text)
    {
        auto* edit = m_wizard->GetCurrentPage()->GetDlgItem<QLineEdit>(CCheckGeneralPage::kTransponder);
        edit->setText(QString::fromLatin1(text));
    }
    // Whether the decoder row of the timeline is confirmed in the page's timeline list.
    static bool Confirmed(CZTLWizardPageCallback* page, uint32_t timeline)
    {
        CDMTimelineListBox* box = static_cast<CCheckPage*>(page)->GetTimelines();
        for (int i = 0; i < box->GetCount(); ++i)
            if (auto* item = dynamic_cast<CDMDecoderTimelineItem*>(box->GetItem(i));
                item && item->GetTimelineId() == timeline)
                return item->IsConfirmed();
        return false;
    }

    RecordingLog m_log;
    std::unique_ptr<CBaseTrack> m_track = MakeTrack({1, 2, 3});
    std::unique_ptr<CCheckSystemDialog> m_wizard;
    uint32_t m_nextId = 0;
};

TEST_F(CheckSystemDialogTest, ATestTransponderFrom16384ConfirmsEachTimelineWithOneLogLine)
{
    SendDecoders({MakeDecoder({.id = 1, .timeline = 2}), MakeDecoder({.id = 2, .timeline = 1})});
    Open();
    // General, overview, one page per timeline, finish.
    ASSERT_EQ(m_wizard->GetPageCount(), 6);
    SaveScreenshot(*m_wizard, "check_system_general");
    TypeTransponder("16383");
    m_wizard->Next(true);
    EXPECT_EQ(m_wizard->GetCurrentIndex(), 0);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0], "Specify transponder: Please specify a test transponder of 16384 or above.");
    TypeTransponder("16384");
    m_wizard->Next(true);
    ASSERT_EQ(m_wizard->GetCurrentIndex(), 1);
    EXPECT_EQ(m_wizard->GetItem().m_transponder, 16384u);
    CZTLWizardPageCallback* overview = m_wizard->GetCurrentPage();
    SaveScreenshot(*m_wizard, "check_system_overview");

    Passing(16384, 2);
    Passing(20000, 3);  // another transponder
    Passing(16384, 2);  // again: confirmed, no second line
    Passing(16384, 9);  // a timeline the track does not hold
    EXPECT_EQ(m_log.lines,
              (std::vector<std::string>{"checkgui 100 Timeline Timeline 2 (02-7A-3C-10-00-01) succesfully checked.",
                                        "checkgui 100 Timeline  (02-7A-3C-10-00-01) succesfully checked."}));
    EXPECT_TRUE(Confirmed(overview, 2));
    EXPECT_FALSE(Confirmed(overview, 3));
    m_wizard->Next(true);
    SaveScreenshot(*m_wizard, "check_system_timeline");
    while (m_wizard->GetCurrentIndex() < m_wizard->GetPageCount() - 1)
        m_wizard->Next(true);
    // The finish page confirmed from the same passings, also while another page showed.
    EXPECT_TRUE(Confirmed(m_wizard->GetCurrentPage(), 2));
    EXPECT_FALSE(Confirmed(m_wizard->GetCurrentPage(), 1));
    SaveScreenshot(*m_wizard, "check_system_finish");
}

// The track goes with the data (a lost link) while the wizard is open: later passings of the test
// transponder and the timeline pages read nothing of it; a timeline page keeps its name.
TEST_F(CheckSystemDialogTest, ATrackGoneWhileTheWizardIsOpenIsNotRead)
{
    SendDecoders({MakeDecoder({.id = 1, .timeline = 2})});
    Open();
    TypeTransponder("16384");
    m_wizard->Next(true);
    ASSERT_EQ(m_wizard->GetCurrentIndex(), 1);
    m_track.reset();
    EXPECT_EQ(m_wizard->GetItem().m_track, nullptr);
    Passing(16384, 2);
    EXPECT_EQ(m_log.lines,
              (std::vector<std::string>{"checkgui 100 Timeline  (02-7A-3C-10-00-01) succesfully checked."}));
    m_wizard->Next(true);
    EXPECT_NE(m_wizard->GetCurrentPage()->GetSubtitle().find("Timeline 1"), std::string::npos)
        << m_wizard->GetCurrentPage()->GetSubtitle();
    while (m_wizard->GetCurrentIndex() < m_wizard->GetPageCount() - 1)
        m_wizard->Next(true);
    Passing(16384, 2);
    EXPECT_EQ(m_log.lines.size(), 1u);
}

}  // namespace
}  // namespace ravelo::test
