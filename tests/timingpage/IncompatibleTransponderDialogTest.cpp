// The incompatible transponders window on a result-manager client with module 5's run and
// competitors: one row per transponder with its holder, a repeat on top, when it shows itself, and
// what "Don't show again during this run", Clear and Close do.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>

#include <string>
#include <vector>

#include "Libraries/TimingPage/IncompatibleTransponderDialog.h"
#include "console/controls/ZTLListCtrl.h"
#include "framework/data/BaseCompetitorContainer.h"
#include "framework/data/BaseRun.h"
#include "framework/views/RMLapView.h"
#include "framework/views/ViewLanguageTexts.h"
#include "tests/timingpage/OperatorDialogFixture.h"

namespace ravelo::test {
namespace {

using Dialog = CIncompatibleTransponderDialog;

class CHolder : public CRMLapViewObserver {
public:
    void OnLapViewLoaded(CRMLapView&) override {}
    void OnRowsAdded(CRMLapView&, const std::vector<CRMLapViewRow*>&) override {}
    void OnRowsChanged(CRMLapView&, const std::vector<CRMLapViewRow*>&) override {}
    void OnRowsRemoved(CRMLapView&, const std::vector<CRMLapViewRow*>&) override {}
    void OnLapViewCleared(CRMLapView&) override {}
};

class IncompatibleTransponderDialogTest : public OperatorDialogFixture {
protected:
    CHolder m_holder;
    void SetUp() override
    {
        static const bool registered = RegisterLanguageTable(ViewLanguageTable());
        (void)registered;
        OperatorDialogFixture::SetUp();
        // The run's competitors come with its subscription, which its lap view's first observer opens.
        m_holder.AttachLapView(Comm().GetLapView(kRun));
        Competitors({{1, "7", "F1"}, {2, "8", "F2"}});
        Run().GetCompetitorContainer()->GetCompetitor(1)->m_transponders = {4711};
        Run().GetCompetitorContainer()->GetCompetitor(2)->m_transponders = {4712};
        Run().GetCompetitorContainer()->RebuildTransponderIndex();
    }
    static std::vector<std::string> Rows(const Dialog& d)
    {
        std::vector<std::string> out;
        for (int row = 0; row < d.GetList()->GetItemCount(); ++row) {
            std::string line;
            for (int column = 0; column < 4; ++column)
                line += (column > 0 ? "|" : "") + d.GetList()->GetItemTextUTF8(row, column);
            out.push_back(line);
        }
        return out;
    }
};

// Each transponder once, the newest on top, with its holder in the active run; without an active
// run no holder is looked up and the window stays hidden.
TEST_F(IncompatibleTransponderDialogTest, EachTransponderIsListedOnceNewestOnTop)
{
    Dialog dialog(&m_module, nullptr, &Comm());
    ASSERT_TRUE(dialog.Create());
    dialog.OnActiveRunChanged(nullptr);
    dialog.OnIncompatibleTransponders({4711});
    EXPECT_EQ(Rows(dialog), std::vector<std::string>{"4711|||"});
    EXPECT_FALSE(dialog.isVisible()) << "no active run";

    dialog.GetList()->DeleteAllItems();
    dialog.OnActiveRunChanged(&Run());
    dialog.OnIncompatibleTransponders({4711, 4712, 999});
    EXPECT_EQ(Rows(dialog), (std::vector<std::string>{"999|||", "4712|8|Driver 8|F2", "4711|7|Driver 7|F1"}));
    EXPECT_TRUE(dialog.isVisible());
    dialog.OnIncompatibleTransponders({4711});
    EXPECT_EQ(Rows(dialog), (std::vector<std::string>{"4711|7|Driver 7|F1", "999|||", "4712|8|Driver 8|F2"}));
    EXPECT_EQ(dialog.GetList()->GetItemData(0), 4711);
    EXPECT_FALSE(SaveScreenshot(dialog, "incompatible_transponders").empty());

    dialog.GetDlgItem<QPushButton>(Dialog::kCloseId)->click();
    EXPECT_FALSE(dialog.isVisible());
    dialog.GetDlgItem<QPushButton>(Dialog::kClearId)->click();
    EXPECT_EQ(dialog.GetList()->GetItemCount(), 0);
}

// "Don't show again during this run" keeps the window hidden until the active run changes.
TEST_F(IncompatibleTransponderDialogTest, HideThisRunHoldsUntilTheActiveRunChanges)
{
    Dialog dialog(&m_module, nullptr, &Comm());
    ASSERT_TRUE(dialog.Create());
    dialog.OnActiveRunChanged(&Run());
    auto* box = dialog.GetDlgItem<QCheckBox>(Dialog::kHideThisRunId);
    box->setChecked(true);
    dialog.OnIncompatibleTransponders({4711});
    EXPECT_FALSE(dialog.isVisible());
    dialog.OnActiveRunChanged(&Run());
    EXPECT_TRUE(box->isChecked()) << "the same run";
    dialog.OnActiveRunChanged(nullptr);
    EXPECT_FALSE(box->isChecked());
    dialog.OnActiveRunChanged(&Run());
    dialog.OnIncompatibleTransponders({4712});
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.GetList()->GetItemCount(), 2);
}

}  // namespace
}  // namespace ravelo::test
