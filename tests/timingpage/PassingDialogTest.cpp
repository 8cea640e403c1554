// The passing details window on a result-manager client fed module 5's lap rows: the fifteen lines
// by row kind, the manager loading the clicked row, and a shown row the lap view drops or reloads.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Libraries/TimingPage/PassingDialog.h"
#include "Libraries/TimingPage/TimingManager.h"
#include "framework/views/RMMessages.h"
#include "framework/views/ViewLanguageTexts.h"
#include "tests/timingpage/OperatorDialogFixture.h"

namespace ravelo::test {
namespace {

constexpr int64_t kTen = 10LL * 3600 * 1000000;  // 10:00:00
constexpr uint32_t kPit = CRMLapViewRow::kFlagPit;
constexpr uint32_t kRedState = 4u << 16;

class PassingDialogTest : public OperatorDialogFixture {
protected:
    void SetUp() override
    {
        static const bool registered = RegisterLanguageTable(ViewLanguageTable());
        (void)registered;
        OperatorDialogFixture::SetUp();
    }
    void Open(CPassingDialog& dialog, CTimingManager* manager = nullptr)
    {
        dialog.Initialize(&m_module, &Comm(), nullptr, nullptr, manager, nullptr);
        dialog.Create();
        dialog.SetRun(&Run());
        Competitors({{1, "7", "F1"}});
        Rows(RM_LAPVIEW_ALL_ROWS, {});
        Clear();
    }
    // A row of competitor 7 on lap 3 with every field set.
    static SRMLapRowFields Row(uint32_t kind, uint32_t flags = 0)
    {
        SRMLapRowFields f;
        f.m_competitorId = kind == CRMLapViewRow::kKindFlag ? 0xFFFFFFFF : 1;
        f.m_flags = (kind << 2) | flags;
        f.m_transponder = 1001;
        f.m_backupTransponder = 2002;
        f.m_hits = 42;
        f.m_strength = 120;
        f.m_noise = 9;
        f.m_lapCount = 3;
        f.m_lead = 1;
        f.m_lapTime = 61500000;
        f.m_passingTime = kTen + 181500000;
        f.m_elapsedTime = 181500000;
        f.m_photocellTime = kTen + 181400000;
        f.m_backupPassingTime = kTen + 181600000;
        return f;
    }
    static std::vector<std::string> Values(const CPassingDialog& dialog)
    {
        std::vector<std::string> out;
        for (int line = 0; line < CPassingInfoListCtrl::kLines; ++line)
            out.push_back(dialog.GetList()->GetItemTextUTF8(line, 1));
        return out;
    }
};

// The values by row kind: a flag row has only its name (the flag's text, translated by the
// program's data texts), laps, lead and time; a manual passing no
// hits, strength or transponders; a passing in the pits its laps after "P "; the elapsed time goes
// under a red flag.
TEST_F(PassingDialogTest, TheLinesShowWhatTheRowKindHas)
{
    using V = std::vector<std::string>;
    const struct {
        const char* name;
        SRMLapRowFields row;
        V values;
    } cases[] = {
        {"a decoder passing", Row(CRMLapViewRow::kKindTransponder),
         V{"7", "Driver 7", "3", "1", "1:01.5", "", "3:01.5", "10:03:01.5", "42", "120", "9", "10:03:01.4", "1001",
           "10:03:01.6", "2002"}},
        {"a manual passing", Row(CRMLapViewRow::kKindManual),
         V{"7", "Driver 7", "3", "1", "1:01.5", "", "3:01.5", "10:03:01.5", "", "", "9", "10:03:01.4", "", "10:03:01.6",
           ""}},
        {"in the pits",
         [] {
             SRMLapRowFields f = Row(CRMLapViewRow::kKindTransponder, kPit);
             f.m_lapCount = 12;
             return f;
         }(),
         V{"7", "Driver 7", "P 12", "1", "1:01.5", "", "3:01.5", "10:03:01.5", "42", "120", "9", "10:03:01.4", "1001",
           "10:03:01.6", "2002"}},
        {"under a red flag", Row(CRMLapViewRow::kKindTransponder, kRedState),
         V{"7", "Driver 7", "3", "1", "1:01.5", "", "", "10:03:01.5", "42", "120", "9", "10:03:01.4", "1001",
           "10:03:01.6", "2002"}},
        {"a flag row", Row(CRMLapViewRow::kKindFlag),
         V{"", "lgLabel_Warmup_Flag", "3", "1", "", "", "", "10:03:01.5", "", "", "", "", "", "", ""}},
        {"no times",
         [] {
             SRMLapRowFields f = Row(CRMLapViewRow::kKindTransponder);
             f.m_elapsedTime = f.m_photocellTime = f.m_backupPassingTime = SRMLapRowFields::kNoTime;
             return f;
         }(),
         V{"7", "Driver 7", "3", "1", "1:01.5", "", "", "10:03:01.5", "42", "120", "9", "", "1001", "", "2002"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CPassingDialog dialog;
        Open(dialog);
        Rows(RM_LAPVIEW_NEW_ROW, {{50, c.row}});
        dialog.ShowPassing(50);
        ASSERT_NE(dialog.GetShownRow(), nullptr);
        EXPECT_EQ(Values(dialog), c.values);
        EXPECT_EQ(dialog.GetList()->GetItemTextUTF8(7, 0), "Passing Tm");
        if (std::string(c.name) == "a decoder passing") {
            dialog.show();
            EXPECT_FALSE(SaveScreenshot(dialog, "passing_dialog").empty());
        }
    }
}

// The manager loads the clicked row and raises the window only when asked; the shown row removed
// or cleared empties the lines, a reload of the whole view shows the reloaded row.
TEST_F(PassingDialogTest, TheShownRowFollowsTheLapView)
{
    CTimingManager manager(&m_module, &Comm(), nullptr, nullptr, nullptr);
    auto* dialog = dynamic_cast<CPassingDialog*>(manager.AddComponent(std::make_unique<CPassingDialog>()));
    dialog->Create();
    manager.SetRun(&Run());
    Competitors({{1, "7", "F1"}});
    Rows(RM_LAPVIEW_ALL_ROWS, {{50, Row(CRMLapViewRow::kKindTransponder)}, {51, Row(CRMLapViewRow::kKindFlag)}});
    CRMLapView* view = Comm().FindLapView(kRun);
    ASSERT_NE(view, nullptr);

    manager.ShowPassingDetails(view->FindRow(50), false);
    EXPECT_EQ(dialog->GetShownRow(), view->FindRow(50));
    EXPECT_FALSE(dialog->isVisible()) << "a click loads the row without raising";
    manager.ShowPassingDetails(view->FindRow(51), true);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(Values(*dialog)[2], "3");

    manager.ShowPassingDetails(view->FindRow(50), false);
    SRMLapRowFields reloaded = Row(CRMLapViewRow::kKindTransponder);
    reloaded.m_lapCount = 4;
    Rows(RM_LAPVIEW_ALL_ROWS, {{50, reloaded}, {51, Row(CRMLapViewRow::kKindFlag)}});
    EXPECT_EQ(dialog->GetShownRow(), view->FindRow(50));
    EXPECT_EQ(Values(*dialog)[2], "4");

    // The whole list again without the shown row.
    Rows(RM_LAPVIEW_ROW_SYNC, {{51, Row(CRMLapViewRow::kKindFlag)}});
    EXPECT_EQ(dialog->GetShownRow(), nullptr);
    EXPECT_EQ(Values(*dialog), std::vector<std::string>(CPassingInfoListCtrl::kLines));

    manager.ShowPassingDetails(view->FindRow(51), false);
    ASSERT_NE(dialog->GetShownRow(), nullptr);
    Comm().ResetLapView(kRun);
    EXPECT_EQ(dialog->GetShownRow(), nullptr);

    manager.ClearRun();
    EXPECT_FALSE(dialog->isVisible());
    dialog->ShowPassing(50);
    EXPECT_EQ(dialog->GetShownRow(), nullptr) << "no lap view, nothing shown";
}

}  // namespace
}  // namespace ravelo::test
