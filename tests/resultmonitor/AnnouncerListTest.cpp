// The announcer's result list offscreen on a view of 40 result rows that the test feeds as the
// server sends them: rows per page by the lines shown, the keys (a page back from the first goes
// to the last whole page, and a list of one line stays put), automatic paging on the clock, the
// header row full screen, the first page with rows kept a whole page time, the list names by run
// type and monitor, and the colours.

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "Libraries/ResultMonitor/announcer/AnnouncerListCtrl.h"
#include "framework/data/BaseMerge.h"
#include "framework/data/BaseRun.h"
#include "framework/kernel/LanguageTable.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/Parameters.h"
#include "framework/views/TTView.h"
#include "framework/views/ViewLanguageTexts.h"
#include "tests/resultmonitor/ViewClient.h"
#include "tests/support/GlobalGuards.h"

namespace ravelo::test {
namespace {

const CViewWriter& ResultsWriter()
{
    static const CViewWriter writer({{"lgHeader_Pos", kCellDWord, "Pos"},
                                     {"lgHeader_No", kCellString, "No"},
                                     {"lgHeader_Name", kCellString, "Name"},
                                     {"lgHeader_Laps", kCellDWord, "Laps"}});
    return writer;
}

class AnnouncerListTest : public ::testing::Test {
protected:
    AnnouncerListTest()
    {
        m_race.m_id = CBaseRun::kRunIdBit | 3;
        m_race.m_type = CBaseRun::kTypeRace;
        m_list.SetComm(nullptr, m_client.Comm());
        m_list.SetLinesSource([this] { return m_lines; });
        m_list.SetClock([this] { return m_now; });
        m_list.resize(600, 400);
    }
    // The race's results of 40 rows, position n in row n - 1.
    void ShowRace(int rows = 40)
    {
        CParameters parameters;
        m_list.ShowResults(&m_race, "announcers", parameters);
        ASSERT_NE(m_list.GetOpenView(), nullptr);
        std::vector<SRowDef> defs;
        for (int n = 1; n <= rows; ++n)
            defs.push_back({static_cast<uint32_t>(n),
                            0,
                            {std::to_string(n), std::to_string(100 + n), "Driver " + std::to_string(n), "7"},
                            static_cast<uint16_t>(n)});
        ResultsWriter().ApplyLayout(*m_list.GetOpenView());
        ResultsWriter().ApplyWhole(*m_list.GetOpenView(), {}, defs);
    }
    std::string Cell(int item, int column) const
    {
        LVITEMW cell;
        cell.mask = LVIF_TEXT;
        cell.iItem = item;
        cell.iSubItem = column;
        m_list.GetDispInfo(&cell);
        return cell.pszText.toStdString();
    }

    ViewClient m_client;
    CBaseRun m_race;
    CAnnouncerListCtrl m_list;
    int m_lines = 20;
    uint64_t m_now = 1000000;
};

TEST_F(AnnouncerListTest, APageHoldsWholeGroupsOfFiveRows)
{
    ShowRace();
    struct SCase {
        int lines;
        bool header;
        int items;
    };
    const SCase cases[] = {{20, false, 15}, {21, false, 20}, {5, false, 0}, {6, false, 5},
                           {1, false, 0},   {20, true, 16},  {3, true, 1}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.lines) + (c.header ? " lines with the header row" : " lines"));
        m_lines = c.lines;
        m_list.SetHeaderRow(c.header);
        m_list.UpdateItemCount();
        EXPECT_EQ(m_list.GetItemCount(), c.items);
        EXPECT_EQ(CAnnouncerListCtrl::PageStep(c.lines), c.items - (c.header ? 1 : 0));
    }
    // The header row shows the captions, the rows below it follow.
    EXPECT_EQ(Cell(0, 0), "Pos");
    EXPECT_EQ(Cell(1, 2), "Driver 1");
    m_list.SetHeaderRow(false);
    // Fewer rows than a page: only those.
    ShowRace(7);
    m_lines = 20;
    m_list.UpdateItemCount();
    EXPECT_EQ(m_list.GetItemCount(), 7);
}

TEST_F(AnnouncerListTest, KeysTurnThePagesAndStopTheAutomaticPaging)
{
    EXPECT_FALSE(m_list.OnKey(CAnnouncerListCtrl::kKeyRight)) << "no view open";
    ShowRace();
    struct SStep {
        int key;
        int lines;
        int offset;
        const char* first;
    };
    const SStep steps[] = {
        {CAnnouncerListCtrl::kKeyRight, 20, 15, "16"},
        {CAnnouncerListCtrl::kKeyRight, 20, 30, "31"},
        {CAnnouncerListCtrl::kKeyRight, 20, 0, "1"},
        {CAnnouncerListCtrl::kKeyLeft, 20, 30, "31"},
        {CAnnouncerListCtrl::kKeyLeft, 20, 15, "16"},
        {CAnnouncerListCtrl::kKeyLeft, 20, 0, "1"},
        // A list of one line shows nothing and stays on its page.
        {CAnnouncerListCtrl::kKeyLeft, 1, 0, ""},
    };
    for (const SStep& step : steps) {
        SCOPED_TRACE(std::to_string(step.key) + " to " + std::to_string(step.offset));
        m_lines = step.lines;
        EXPECT_TRUE(m_list.OnKey(step.key));
        EXPECT_FALSE(m_list.IsAutoPaging());
        EXPECT_EQ(m_list.GetPageOffset(), step.offset);
        EXPECT_EQ(m_list.GetItemCount() > 0 ? Cell(0, 0) : "", step.first);
    }
    EXPECT_TRUE(m_list.OnKey(CAnnouncerListCtrl::kKeyReturn));
    EXPECT_TRUE(m_list.IsAutoPaging());
    EXPECT_TRUE(m_list.OnKey(CAnnouncerListCtrl::kKeyReturn));
    EXPECT_FALSE(m_list.IsAutoPaging());
    EXPECT_FALSE(m_list.OnKey(0x1B)) << "Escape is the screen's";
}

TEST_F(AnnouncerListTest, PagesTurnAfterThePageTimeAndWrap)
{
    ShowRace();
    m_list.RestartPaging();
    std::vector<int> offsets;
    for (int tick = 0; tick < 4; ++tick) {
        m_now += 10001;
        m_list.OnPageTimer();
        offsets.push_back(m_list.GetPageOffset());
    }
    EXPECT_EQ(offsets, (std::vector<int>{15, 30, 0, 15}));
    // Not before the page time is over.
    m_now += 10000;
    m_list.OnPageTimer();
    EXPECT_EQ(m_list.GetPageOffset(), 15);

    // At the line: always the top rows, one line fewer, no paging.
    CParameters parameters;
    m_list.ShowAtTheLine(&m_race, "announcers", parameters);
    ResultsWriter().ApplyLayout(*m_list.GetOpenView());
    ResultsWriter().ApplyWhole(*m_list.GetOpenView(), {}, {{1, 0, {"1", "101", "A", "1"}, 1}});
    EXPECT_TRUE(m_list.IsFixedTop());
    EXPECT_EQ(m_list.GetPageOffset(), 0);
    m_now += 20000;
    m_list.OnPageTimer();
    EXPECT_EQ(m_list.GetPageOffset(), 0);
    EXPECT_EQ(m_list.GetListName(), "announcers_atheline_columns");
}

// Rows that came while the list had no room for a page show once it has; that first page with
// rows stays a whole page time from then, and a view opened again starts on its first page.
TEST_F(AnnouncerListTest, TheFirstPageWithRowsStaysAWholePageTime)
{
    m_lines = 3;
    ShowRace();
    EXPECT_EQ(m_list.GetItemCount(), 0);
    m_now += 30000;
    m_lines = 20;
    m_list.UpdateItemCount();
    EXPECT_EQ(m_list.GetItemCount(), 15);
    m_list.OnPageTimer();
    EXPECT_EQ(m_list.GetPageOffset(), 0);
    m_now += 10001;
    m_list.OnPageTimer();
    EXPECT_EQ(m_list.GetPageOffset(), 15);
    ShowRace();
    EXPECT_EQ(m_list.GetPageOffset(), 0);
    EXPECT_EQ(Cell(0, 0), "1");
}

TEST_F(AnnouncerListTest, ViewsAndListNamesByRunTypeAndMonitor)
{
    CBaseRun qualify;
    qualify.m_id = CBaseRun::kRunIdBit | 4;
    qualify.m_type = CBaseRun::kTypeQualifying;
    CBaseMerge merge;
    merge.m_id = CBaseMerge::kMergeIdBit | 5;
    CParameters parameters;
    parameters.SetInt("SectionDecimals", 4);
    struct SCase {
        int monitor;
        std::function<void()> show;
        const char* view;
        const char* listName;
        uint32_t id;
    };
    const std::vector<SCase> cases = {
        {0, [&] { m_list.ShowResults(&m_race, "announcers", parameters); }, "lgView_Results",
         "announcers_race_columns0", m_race.m_id},
        {0, [&] { m_list.ShowResults(&qualify, "announcers", parameters); }, "lgView_Results",
         "announcers_qualify_columns0", qualify.m_id},
        {1, [&] { m_list.ShowResults(&m_race, "announcers", parameters); }, "lgView_Results",
         "announcers_race_columns1", m_race.m_id},
        {1, [&] { m_list.ShowAnnouncements(&m_race, "announcers", parameters); }, "lgView_RaceControlMessages",
         "announcers_announcements_columns", m_race.m_id},
        {1, [&] { m_list.ShowMergeResults(&merge, "announcers", parameters); }, "lgView_MergeResults",
         "announcers_merge_columns", merge.m_id},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.listName);
        m_list.SetMonitorIndex(c.monitor);
        c.show();
        ASSERT_NE(m_list.GetOpenView(), nullptr);
        EXPECT_EQ(m_list.GetOpenView()->GetName(), c.view);
        EXPECT_EQ(m_list.GetListName(), c.listName);
        std::string id, decimals;
        EXPECT_TRUE(m_list.GetOpenView()->GetParameters().GetString("UniqueID", id));
        EXPECT_EQ(static_cast<uint32_t>(std::stoll(id)), c.id);
        EXPECT_TRUE(m_list.GetOpenView()->GetParameters().GetString("SectionDecimals", decimals));
        EXPECT_EQ(decimals, "4");
    }
    m_list.CloseView();
    EXPECT_EQ(m_list.GetOpenView(), nullptr);
    EXPECT_EQ(m_list.GetMerge(), nullptr);
}

TEST_F(AnnouncerListTest, ColoursByRowAndAttribute)
{
    const std::pair<uint8_t, COLORREF> texts[] = {
        {3, RGB(0, 255, 0)},      {4, RGB(255, 0, 255)},    {5, RGB(255, 255, 255)},
        {13, RGB(255, 255, 255)}, {16, RGB(255, 255, 255)}, {11, RGB(255, 0, 0)},
        {18, RGB(255, 0, 0)},     {0, RGB(255, 231, 15)},   {12, RGB(255, 231, 15)}};
    for (const auto& [attribute, colour] : texts)
        EXPECT_EQ(CAnnouncerListCtrl::AttributeTextColor(attribute), colour) << int(attribute);

    ShowRace();
    m_list.OnKey(CAnnouncerListCtrl::kKeyRight);
    m_list.SetHeaderRow(true);
    m_list.UpdateItemCount();
    // Header, then view rows 15 (odd of the view, the first of the page) and 16.
    const COLORREF backs[] = {RGB(80, 80, 80), RGB(70, 70, 70), RGB(0, 0, 0)};
    for (int item = 0; item < 3; ++item) {
        NMLVCUSTOMDRAW draw;
        draw.dwItemSpec = static_cast<unsigned>(item);
        draw.iSubItem = 0;
        m_list.OnCustomDrawSubItem(&draw);
        EXPECT_EQ(draw.clrTextBk, backs[item]) << item;
        EXPECT_EQ(draw.clrText, item == 0 ? RGB(255, 255, 255) : RGB(255, 231, 15)) << item;
    }
}

// The language keys the server writes into cells show as the operator's texts, as in the
// console's other lists; a key no table knows stays as it is.
TEST_F(AnnouncerListTest, LanguageKeysTheServerWritesIntoCellsShowTranslated)
{
    static const bool registered = RegisterLanguageTable(ViewLanguageTable());
    (void)registered;
    CLanguages languages;
    languages.Init("/nonexistent/");
    LanguagesGuard guard(&languages);
    const std::pair<const char*, const char*> cases[] = {
        {"lgLabel_DNF", "DNF"}, {"S1 lgLabel_Best", "S1 Best"}, {"lgLabel_No_Such_Key", "lgLabel_No_Such_Key"}};
    CParameters parameters;
    m_list.ShowResults(&m_race, "announcers", parameters);
    ASSERT_NE(m_list.GetOpenView(), nullptr);
    std::vector<SRowDef> defs;
    for (const auto& [text, shown] : cases) {
        const auto n = static_cast<uint32_t>(defs.size() + 1);
        defs.push_back({n, 0, {std::to_string(n), std::to_string(n), text, "7"}, static_cast<uint16_t>(n)});
    }
    ResultsWriter().ApplyLayout(*m_list.GetOpenView());
    ResultsWriter().ApplyWhole(*m_list.GetOpenView(), {}, defs);
    m_list.UpdateItemCount();
    std::vector<std::string> shown;
    for (int item = 0; item < static_cast<int>(std::size(cases)); ++item)
        shown.push_back(Cell(item, 2));
    EXPECT_EQ(shown, (std::vector<std::string>{"DNF", "S1 Best", "lgLabel_No_Such_Key"}));
}

}  // namespace
}  // namespace ravelo::test
