// The merge pane and the result frame on a real RaveloServer with a finished RaveloTrackSim race
// of six and a merge of it that qualifies up to position 3: the list empty until the merge is
// calculated and opening by itself then; a row dragged onto another's place and two rows removed,
// as the server sends the merge's rows back; a drop on itself, a "No" and a live merge changing
// nothing; the search over all columns and "Show all"; the frame showing one pane at a time,
// routing print, export and columns, and keeping its splitter in the profile.

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QPushButton>

#include "Libraries/RegistrationPage/EventView.h"
#include "Libraries/ResultPage/panes/MergeResultDialog.h"
#include "Libraries/ResultPage/panes/MergeResultListCtrl.h"
#include "Libraries/ResultPage/panes/ResultFrameWnd.h"
#include "Libraries/ResultPage/panes/RunMergeView.h"
#include "Libraries/ResultPage/panes/RunResultDialog.h"
#include "console/controls/UTF8Controls.h"
#include "console/controls/ZTLMenu.h"
#include "console/controls/ZTLSplitterWnd.h"
#include "console/widgets/RMReportListCtrl.h"
#include "console/widgets/RMRunResultListCtrl.h"
#include "framework/data/BaseMergeRow.h"
#include "framework/views/TTViewCell.h"
#include "framework/views/TTViewRow.h"
#include "tests/resultpage/ResultsConsoleFixture.h"

namespace ravelo::test {
namespace {

using L = CMergeResultListCtrl;

// Per row id of the merge: its position and qualified flag.
std::map<uint32_t, std::pair<int, int>> Rows(CMerge& merge)
{
    std::map<uint32_t, std::pair<int, int>> rows;
    for (CBaseMergeRow* row = merge.GetFirstRow(); row != nullptr; row = merge.GetNextRow())
        rows[row->m_rowId] = {row->m_position, row->m_rowByte};
    return rows;
}

// The row id at each position, 1 first.
std::vector<uint32_t> ByPosition(CMerge& merge)
{
    std::vector<std::pair<int, uint32_t>> order;
    for (const auto& [id, state] : Rows(merge))
        order.emplace_back(state.first, id);
    std::sort(order.begin(), order.end());
    std::vector<uint32_t> ids;
    for (const auto& entry : order)
        ids.push_back(entry.second);
    return ids;
}

class MergeResultServerTest : public ResultsConsoleFixture {
protected:
    void MakePane()
    {
        pane = std::make_unique<CMergeResultDialog>();
        ASSERT_TRUE(pane->Create());
        pane->SetComm(g_resultsConsole, g_resultsConsole->Comm());
        pane->resize(900, 420);
        pane->show();
    }
    L& List() { return *pane->GetList(); }
    // The list shows every row of the merge, in position order.
    bool ListShowsTheMerge()
    {
        CMerge* merge = g_resultsConsole->Merge();
        if (merge == nullptr || List().GetOpenView() == nullptr || List().GetItemCount() != merge->GetRowCount() ||
            merge->GetRowCount() == 0)
            return false;
        const std::vector<uint32_t> order = ByPosition(*merge);
        for (int i = 0; i < List().GetItemCount(); ++i)
            if (static_cast<uint32_t>(List().GetRowKey(i)) != order[static_cast<size_t>(i)])
                return false;
        return true;
    }
    // A drag of the row at from dropped on the row at onto, the question answered.
    void Drag(int from, int onto)
    {
        ASSERT_NE(List().OnBeginDrag(from), 0);
        const QPoint at = List().viewport()->mapToGlobal(List().GetItemRect(onto).center());
        List().OnDragOver(&List(), at.x(), at.y());
        List().OnDrop(&List());
    }

    void TearDown() override
    {
        pane.reset();
        ResultsConsoleFixture::TearDown();
    }

    std::unique_ptr<CMergeResultDialog> pane;
};

TEST_F(MergeResultServerTest, HandEditsGoToTheServerAsTheMergesChangeSets)
{
    ASSERT_TRUE(Step("merge", "done merge"));
    ASSERT_TRUE(Pump([] { return g_resultsConsole->Merge() != nullptr; }));
    MakePane();
    CMerge& merge = *g_resultsConsole->Merge();
    pane->ShowMerge(&merge, "");
    // Not calculated: no view, the text saying when results come.
    EXPECT_EQ(List().GetOpenView(), nullptr);
    EXPECT_EQ(List().GetEmptyText(), "The results are available once the merge is calculated.");
    EXPECT_FALSE(SaveScreenshot(*pane, "MergeResultDialog_not_calculated").empty());

    // Calculated on the server: the list opens by itself.
    ASSERT_TRUE(Step("calculate", "done calculate"));
    ASSERT_TRUE(Pump([&] { return ListShowsTheMerge() && merge.GetRowCount() == kCompetitors; }));
    EXPECT_EQ(List().GetEmptyText(), "There are no results to display.");
    std::vector<uint32_t> before = ByPosition(merge);
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(Rows(merge)[before[i]].second, i < ResultsConsole::kQualifiedUpTo ? 1 : 0) << i;
    // Rows outside the filter are grey on grey; the others black on alternating rows.
    NMLVCUSTOMDRAW draw;
    draw.dwItemSpec = 4;
    List().OnCustomDrawSubItem(&draw);
    EXPECT_EQ(draw.clrText, L::kGreyText);
    EXPECT_EQ(draw.clrTextBk, L::kOddRow);
    draw.dwItemSpec = 2;
    List().OnCustomDrawSubItem(&draw);
    EXPECT_EQ(draw.clrText, 0u);
    EXPECT_EQ(draw.clrTextBk, 0xFFFFFFu);

    // Position 5 onto position 2: it is qualified now, the one pushed from 3 to 4 is not.
    answers = {IDYES};
    ASSERT_NO_FATAL_FAILURE(Drag(4, 1));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].find("Give Driver "), std::string::npos) << asked[0];
    EXPECT_NE(asked[0].find(" position 2?"), std::string::npos) << asked[0];
    const std::vector<uint32_t> moved = {before[0], before[4], before[1], before[2], before[3], before[5]};
    ASSERT_TRUE(Pump([&] { return ByPosition(merge) == moved && ListShowsTheMerge(); })) << ByPosition(merge).size();
    EXPECT_EQ(Rows(merge)[before[4]].second, 1);
    EXPECT_EQ(Rows(merge)[before[2]].second, 0);
    EXPECT_EQ(Rows(merge)[before[1]].second, 1);

    // A drop on itself asks nothing; a "No" sends nothing.
    asked.clear();
    ASSERT_NO_FATAL_FAILURE(Drag(2, 2));
    EXPECT_TRUE(asked.empty());
    answers = {IDNO};
    ASSERT_NO_FATAL_FAILURE(Drag(0, 3));
    EXPECT_EQ(asked.size(), 1u);
    ASSERT_TRUE(console->Settled());
    EXPECT_EQ(ByPosition(merge), moved);

    // Removing the rows at positions 2 and 4: the rest are 1, 2, 3, 4 in their order.
    List().SelectAll(false);
    List().SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    List().SetItemState(3, LVIS_SELECTED, LVIS_SELECTED);
    answers = {IDYES};
    List().OnCommand(L::kAcceleratorDelete);
    const std::vector<uint32_t> kept = {moved[0], moved[2], moved[4], moved[5]};
    // The removal and the renumbering may reach this console in more than one update.
    const auto renumbered = [&] {
        for (size_t i = 0; i < kept.size(); ++i)
            if (Rows(merge)[kept[i]].first != static_cast<int>(i + 1))
                return false;
        return true;
    };
    ASSERT_TRUE(Pump([&] { return ByPosition(merge) == kept && renumbered() && ListShowsTheMerge(); }));

    // The search looks at every column; "Show all" brings back every row in position order.
    const CTTView& view = *List().GetOpenView();
    const std::string number = view.GetCell(*view.GetOrderedRows()[2], "lgHeader_No")->GetText();
    pane->GetSearch()->setText(QString::fromStdString("Driver " + number));
    ASSERT_TRUE(Pump([&] { return List().GetItemCount() == 1; }));
    EXPECT_EQ(static_cast<uint32_t>(List().GetRowKey(0)), kept[2]);
    EXPECT_TRUE(pane->GetShowAll()->isEnabled());
    EXPECT_FALSE(SaveScreenshot(*pane, "MergeResultDialog_search").empty());
    List().SortByViewColumn("lgHeader_Name");
    static_cast<QPushButton*>(pane->GetShowAll())->click();
    EXPECT_TRUE(pane->GetSearch()->text().isEmpty());
    EXPECT_FALSE(pane->GetShowAll()->isEnabled());
    ASSERT_TRUE(Pump([&] { return ListShowsTheMerge(); }));
    EXPECT_FALSE(SaveScreenshot(*pane, "MergeResultDialog").empty());

    // A live merge (calculated anew) refuses every edit.
    ASSERT_TRUE(Step("live", "done live"));
    ASSERT_TRUE(Pump([&] {
        return merge.m_option != 0 && (merge.m_flags & CMergeDefinition::kFlagCalculated) != 0 && ListShowsTheMerge();
    }));
    const std::vector<uint32_t> live = ByPosition(merge);
    List().SelectAll(false);
    List().SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    CZTLMenu menu;
    ASSERT_TRUE(List().BuildContextMenu(menu));
    ASSERT_NE(menu.GetItem(0), nullptr);
    EXPECT_NE(menu.GetItem(0)->m_nFlags & MF_GRAYED, 0u);
    EXPECT_NE(menu.GetItem(1)->m_nFlags & MF_GRAYED, 0u);
    asked.clear();
    answers = {IDYES, IDYES};
    ASSERT_NE(List().OnBeginDrag(2), 0);
    EXPECT_EQ(List().GetDragText(), "Not allowed for a live merge");
    const QPoint at = List().viewport()->mapToGlobal(List().GetItemRect(0).center());
    EXPECT_EQ(List().OnDragOver(&List(), at.x(), at.y()), 0);
    List().OnDrop(&List());
    List().OnCommand(L::kRemove);
    EXPECT_TRUE(asked.empty());
    ASSERT_TRUE(console->Settled());
    EXPECT_EQ(ByPosition(merge), live);
    EXPECT_FALSE(SaveScreenshot(*pane, "MergeResultDialog_live").empty());
    pane->Clear();
}

// What a request of the command library names.
struct SRouted {
    EDialogKind kind;
    uint32_t id;
    const void* list;
    std::string text;
};

TEST_F(MergeResultServerTest, FrameShowsOnePaneAndRoutesItsCommandsToIt)
{
    ASSERT_TRUE(Step("merge", "done merge"));
    ASSERT_TRUE(Pump([] { return g_resultsConsole->Merge() != nullptr; }));
    ASSERT_TRUE(Step("calculate", "done calculate"));
    std::vector<SRouted> routed;
    for (EDialogKind kind : {EDialogKind::kExport, EDialogKind::kPrintTemplate}) {
        RegisterDialogFactory(kind, [&routed](CDialogLib&, const SDialogRequest& request) {
            routed.push_back({request.kind, request.id, request.object, request.text});
            return SDialogResult{};
        });
    }
    QWidget page;
    page.resize(1200, 600);
    std::vector<uint32_t> selected;
    auto frame = std::make_unique<CResultFrameWnd>(g_resultsConsole, g_resultsConsole->Comm(), &page,
                                                   [&selected](uint32_t id) { selected.push_back(id); });
    frame->resize(1200, 600);
    page.show();
    // No stored layout: a tree of 200 pixels.
    EXPECT_EQ(frame->GetSplitter()->GetFirstPaneSize(), CResultFrameWnd::kDefaultPaneSize);
    frame->SetEvent(g_resultsConsole->SimEvent());
    CRunMergeView& view = *frame->GetView();
    CBaseRun* race = g_resultsConsole->RaceOfSim();
    CMerge* merge = g_resultsConsole->Merge();

    frame->ShowRun(race, "");
    EXPECT_TRUE(view.IsRunPaneShown());
    EXPECT_FALSE(view.IsMergePaneShown());
    ASSERT_TRUE(Pump([&] { return view.GetRunPane()->GetResultList()->GetItemCount() == kCompetitors; }));
    EXPECT_FALSE(SaveScreenshot(page, "ResultFrameWnd_run").empty());
    // The results tab: the result list; a report tab: the report list.
    view.Export();
    view.GetRunPane()->SelectTab(CRunResultDialog::kTabFlags);
    view.Export();
    view.Print();
    ASSERT_EQ(routed.size(), 3u);
    EXPECT_EQ(routed[0].list, view.GetRunPane()->GetResultList());
    EXPECT_EQ(routed[1].list, view.GetRunPane()->GetReportList());
    EXPECT_EQ(routed[1].id, race->m_id);
    EXPECT_EQ(routed[2].kind, EDialogKind::kPrintTemplate);
    EXPECT_EQ(routed[2].text, view.GetRunPane()->GetReportList()->GetPrintTemplate());

    // A merge after the run: the run pane hidden and cleared.
    routed.clear();
    frame->ShowMerge(merge, "");
    EXPECT_TRUE(view.IsMergePaneShown());
    EXPECT_FALSE(view.IsRunPaneShown());
    EXPECT_EQ(view.GetRunPane()->GetRun(), nullptr);
    ASSERT_TRUE(Pump([&] { return view.GetMergePane()->GetList()->GetItemCount() == kCompetitors; }))
        << view.GetMergePane()->GetList()->GetItemCount() << " flags " << int(merge->m_flags) << " view "
        << (view.GetMergePane()->GetList()->GetOpenView() != nullptr);
    EXPECT_FALSE(SaveScreenshot(page, "ResultFrameWnd_merge").empty());
    view.Export();
    view.Print();
    ASSERT_EQ(routed.size(), 2u);
    EXPECT_EQ(routed[0].list, view.GetMergePane()->GetList());
    EXPECT_EQ(routed[0].id, merge->m_id);
    EXPECT_EQ(routed[1].text, "MergeQualify.PMT");

    // Cleared: neither pane, and the commands do nothing.
    routed.clear();
    frame->ClearPane();
    EXPECT_FALSE(view.IsMergePaneShown());
    EXPECT_FALSE(view.IsRunPaneShown());
    view.Export();
    view.Print();
    view.ShowColumns();
    EXPECT_TRUE(routed.empty());

    // The splitter's width lasts in the profile under the registration page's section.
    frame->GetSplitter()->SetFirstPaneSize(260, 0);
    frame.reset();
    EXPECT_EQ(AppProfile().GetProfileInt(CResultFrameWnd::kSection, CResultFrameWnd::kSplitterKey, 0), 260);
    frame = std::make_unique<CResultFrameWnd>(g_resultsConsole, g_resultsConsole->Comm(), &page, [](uint32_t) {});
    frame->resize(1200, 600);
    EXPECT_EQ(frame->GetSplitter()->GetFirstPaneSize(), 260);
    frame.reset();
    for (EDialogKind kind : {EDialogKind::kExport, EDialogKind::kPrintTemplate})
        RegisterDialogFactory(kind, {});
}

}  // namespace
}  // namespace ravelo::test
