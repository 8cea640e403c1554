// The merge wizard offscreen, quick and full, on a result-manager client fed module 5's messages by
// hand, driven as an operator drives it; the merge it commits is read back from the wire as the
// server reads it.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "Libraries/Wizards/MergeDefinition.h"
#include "Libraries/Wizards/MergeDialog.h"
#include "Libraries/Wizards/MergeSelectItemPage.h"
#include "bench/ConsoleDataFeed.h"
#include "console/widgets/RMTreeCtrl.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseMerge.h"
#include "framework/data/BaseRun.h"
#include "framework/data/DataMessages.h"
#include "framework/views/RMComm.h"
#include "tests/support/BoundModule.h"
#include "tests/support/KernelTestHost.h"
#include "tests/wizards/OffscreenWizard.h"

namespace ravelo::test {
namespace {

uint32_t Event(int n) { return CBaseEvent::kEventIdBit | static_cast<uint32_t>(n); }
uint32_t Heat(int n) { return CBaseRun::kRunIdBit | static_cast<uint32_t>(n); }

// One source of a committed merge: "Heat <n>" and its filter "<filter>:<min>-<max>".
std::string Source(const CMergeSelectedItem& item)
{
    return "Heat " + std::to_string(item.m_id & ~CBaseRun::kRunIdBit) + " " + std::to_string(item.m_filter) + ":" +
           std::to_string(item.m_min) + "-" + std::to_string(item.m_max);
}

class MergeWizardsTest : public ::testing::Test {
protected:
    MergeWizardsTest()
    {
        QtTestApp();
        UseWizardTexts();
        m_sent.Bind(m_module, 0x38, 77, kTestComputer);
        m_comm = std::make_unique<CRMComm>(&m_module, 1);
        // Families of two: event 2 has its own Heat 2 and Heat 7 and the group Event 3 with Heat 3
        // and Heat 8; event 4 has no groups, only Heat 4 and Heat 9.
        bench::LoadFullSet(*m_comm, 10, 5, 2);
    }

    // The sources of every merge the client sent as new, in their order, as the server reads the
    // definition.
    std::vector<std::vector<std::string>> SentMerges() const
    {
        std::vector<std::vector<std::string>> merges;
        for (const CMessage* message : m_sent.Messages()) {
            if (message->GetType() != MERGE_ADD)
                continue;
            CMessage m(message->GetType(), 0, 0, 0);
            m.WriteRaw(message->GetData(), message->GetLength());
            m.Rewind();
            // The reading side takes the id first.
            CBaseMerge merge;
            m.Read(merge.m_id);
            merge.Serialize(m, true);
            CMergeDefinition definition;
            definition.Parse(merge.GetParameterString("XML"));
            std::vector<std::string> sources;
            for (int i = 0; i < definition.GetItemCount(); ++i)
                sources.push_back(Source(*definition.GetItemAt(i)));
            merges.push_back(sources);
        }
        return merges;
    }

    TestEnvironment m_env;
    OwnerModule m_module;
    SentMessages m_sent;
    std::unique_ptr<CRMComm> m_comm;
};

// The quick wizard takes every ticked run as a source: in an event without groups, where all runs
// stand at the tree's top, and in an event with runs of its own beside a group whose runs a click on
// the group ticks.
TEST_F(MergeWizardsTest, TheQuickWizardTakesEveryTickedRun)
{
    const struct {
        const char* name;
        int event;
        std::vector<uint32_t> clicks;
        std::vector<std::string> sources;
    } cases[] = {
        {"merge_quick_without_groups", 4, {Heat(9)}, {"Heat 9 0:1-20"}},
        {"merge_quick_own_runs", 2, {Heat(7), Event(3)}, {"Heat 3 0:1-20", "Heat 7 0:1-20", "Heat 8 0:1-20"}},
    };
    for (const auto& c : cases) {
        m_sent.Clear();
        CMergeDialog wizard;
        wizard.SetComm(m_comm.get());
        wizard.SetEventId(Event(c.event));
        wizard.SetQuickMode(1);
        OpenWizard(wizard);
        auto* page = wizard.GetCurrentPage();
        ASSERT_NE(page, nullptr) << c.name;
        auto* tree = page->GetDlgItem<CRMTreeCtrl>(CMergeEasyPage::kTreeId);
        EXPECT_FALSE(NextEnabled(wizard)) << c.name;
        for (const uint32_t id : c.clicks) {
            QTreeWidgetItem* item = tree->FindItem(id);
            ASSERT_NE(item, nullptr) << c.name << " " << id;
            Q_EMIT tree->itemClicked(item, 0);
        }
        EXPECT_TRUE(NextEnabled(wizard)) << c.name;
        WizardShot(wizard, c.name);
        PressNext(wizard);
        const std::vector<std::vector<std::string>> merges = SentMerges();
        EXPECT_EQ(merges.size(), 1u) << c.name;
        if (merges.size() != 1)
            continue;
        std::vector<std::string> sources = merges[0];
        std::sort(sources.begin(), sources.end());
        EXPECT_EQ(sources, c.sources) << c.name;
    }
}

// Under one filter for all, a run added after the filter was set takes it: the page shows it for
// the new run, and the committed merge carries it on every source.
TEST_F(MergeWizardsTest, ARunAddedUnderTheSharedFilterTakesIt)
{
    CMergeDialog wizard;
    wizard.SetComm(m_comm.get());
    wizard.SetEventId(Event(4));
    OpenWizard(wizard);
    PressNext(wizard);
    auto* page = wizard.GetCurrentPage();
    ASSERT_NE(dynamic_cast<CMergeSelectItemPage*>(page), nullptr);
    auto* tree = page->GetDlgItem<CRMTreeCtrl>(CMergeSelectItemPage::kTreeId);
    auto* list = page->GetDlgItem<QTreeWidget>(CMergeSelectItemPage::kListId);
    auto* filter = page->GetDlgItem<QComboBox>(CMergeSelectItemPage::kFilterId);
    ASSERT_TRUE(page->GetDlgItem<QAbstractButton>(CMergeSelectItemPage::kSameId)->isChecked());
    const auto add = [&](uint32_t run) {
        tree->setCurrentItem(tree->FindItem(run));
        page->GetDlgItem<QPushButton>(CMergeSelectItemPage::kAddId)->click();
        const int rows = list->topLevelItemCount();
        return QTest::qWaitFor([&] { return list->currentItem() == list->topLevelItem(rows - 1); });
    };
    ASSERT_TRUE(add(Heat(4)));
    const int position = filter->findData(CMergeSelectedItem::kFilterPosition);
    filter->setCurrentIndex(position);
    Q_EMIT filter->activated(position);
    page->GetDlgItem<QLineEdit>(CMergeSelectItemPage::kMinId)->setText("2");
    page->GetDlgItem<QLineEdit>(CMergeSelectItemPage::kMaxId)->setText("10");
    ASSERT_TRUE(add(Heat(9)));
    EXPECT_EQ(filter->currentData().toInt(), CMergeSelectedItem::kFilterPosition);
    EXPECT_EQ(page->GetDlgItem<QLineEdit>(CMergeSelectItemPage::kMinId)->text().toStdString(), "2");
    EXPECT_EQ(page->GetDlgItem<QLineEdit>(CMergeSelectItemPage::kMaxId)->text().toStdString(), "10");
    EXPECT_EQ(list->topLevelItem(1)->text(1).toStdString(), "Position");
    EXPECT_TRUE(NextEnabled(wizard));
    WizardShot(wizard, "merge_full_added_under_shared_filter");
    // Selection, requirement, finish: each offers Next once the frame has asked it.
    for (int page = 0; page < 3; ++page) {
        ASSERT_TRUE(NextEnabled(wizard)) << page;
        PressNext(wizard);
    }
    EXPECT_EQ(SentMerges(), (std::vector<std::vector<std::string>>{{"Heat 4 2:2-10", "Heat 9 2:2-10"}}));
}

}  // namespace
}  // namespace ravelo::test
