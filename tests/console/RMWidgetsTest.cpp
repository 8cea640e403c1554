// The small result-manager widgets offscreen: the status pictures and their index rules, the lap
// progress bar's picture and ball, the notification list's colours and message column, and the
// flag colours.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <QImage>
#include <QPainter>
#include <QTest>

#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/DC.h"
#include "console/controls/UITheme.h"
#include "console/widgets/FlagColors.h"
#include "console/widgets/RMCommImages.h"
#include "console/widgets/RMLapProgressBar.h"
#include "console/widgets/RMNotificationListCtrl.h"
#include "console/widgets/RMRunResultListCtrl.h"
#include "framework/data/BaseMerge.h"
#include "framework/data/BaseRun.h"
#include "framework/kernel/DebugPrint.h"
#include "framework/views/RMComm.h"
#include "tests/support/BoundModule.h"
#include "tests/support/GlobalGuards.h"
#include "tests/support/KernelTestHost.h"
#include "tests/support/QtTestApp.h"
#include "tests/views/ViewTestSupport.h"

namespace ravelo::test {
namespace {

using UIThemeGuard = GlobalGuard<CUITheme, g_pUITheme>;

class RMWidgetsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QtTestApp();
        m_theme.Build();
    }
    static COLORREF Pixel(const QImage& image, int x, int y) { return FromQColor(image.pixelColor(x, y)); }
    // Pictures are blended: a channel may differ by one or two.
    static bool Near(COLORREF a, COLORREF b)
    {
        return std::abs(GetRValue(a) - GetRValue(b)) <= 2 && std::abs(GetGValue(a) - GetGValue(b)) <= 2 &&
               std::abs(GetBValue(a) - GetBValue(b)) <= 2;
    }

    TestEnvironment m_environment;
    CUITheme m_theme;
    UIThemeGuard m_themeGuard{&m_theme};
};

// The first call with a bad index writes the diagnostic and loads nothing; the first good call
// loads all 33 pictures, each of its resource; a run's and a merge's state pick their picture.
TEST_F(RMWidgetsTest, StatusPicturesLoadOnFirstUseAndFollowRunAndMergeStates)
{
    QImage canvas(120, 60, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    CDC dc(&painter);
    {
        DebugPrintCapture capture;
        CRMCommImages::DrawImage(&dc, 0, 0, 33);
        EXPECT_EQ(capture.Texts(), (std::vector<std::string>{"Error: request to show a non existent image!\r\n"}));
        EXPECT_FALSE(CRMCommImages::IsLoaded());
    }
    CRMCommImages::DrawImage(&dc, 10, 10, 7);
    ASSERT_TRUE(CRMCommImages::IsLoaded());
    for (int index = 0; index < CRMCommImages::kImageCount; ++index) {
        const CZTLPng* picture = CRMCommImages::GetPicture(index);
        ASSERT_NE(picture, nullptr) << index;
        EXPECT_FALSE(picture->IsEmpty()) << index << " " << CRMCommImages::kResourceIds[index];
        const int size = index == 14 ? 53 : index >= 27 ? 48 : 32;
        EXPECT_EQ(picture->m_nWidth, size) << index;
    }
    CRMCommImages::DrawImage(&dc, 60, 10, 14);
    painter.end();
    // The race clock's yellow face at its place, the bar in its natural 53 x 15.
    EXPECT_TRUE(Near(Pixel(canvas, 10 + 8, 10 + 20), RGB(250, 220, 40)));
    EXPECT_TRUE(Near(Pixel(canvas, 60 + 52, 10 + 14), RGB(23, 145, 217)));
    EXPECT_EQ(Pixel(canvas, 60 + 53, 10 + 14), RGB(255, 255, 255));

    struct RunCase {
        const char* name;
        uint8_t type;
        uint32_t flags;
        bool table;
        int index;
    };
    const std::vector<RunCase> runs = {
        {"practice, neither", 0, 0, false, 0},
        {"practice, running and stopped", 0, 2 | 4, false, 1},
        {"practice, stopped", 0, 4, false, 2},
        {"qualifying, neither", 1, 0, false, 3},
        {"qualifying, running", 1, 2, false, 4},
        {"race, running", 2, 2, false, 7},
        {"race, stopped", 2, 4, false, 8},
        {"unknown type, stopped", 9, 4, false, 2},
        {"race with table, neither", 2, 0, true, 24},
        {"qualifying with table, stopped", 1, 4, true, 23},
        {"practice with table, running", 0, 2, true, 19},
    };
    for (const RunCase& c : runs) {
        CBaseRun run;
        run.m_type = c.type;
        run.m_flags = c.flags;
        if (c.table)
            run.SetNamedBlocks({{"Seeding", {1, 0, 0, 0}}});
        EXPECT_EQ(CRMCommImages::GetRunImageIndex(run), c.index) << c.name;
    }
    struct MergeCase {
        uint8_t flags;
        uint32_t option;
        int index;
    };
    for (const MergeCase& c : std::vector<MergeCase>{{0, 0, 15}, {2, 0, 16}, {4, 0, 17}, {6, 0, 16}, {4, 1, 16}}) {
        CBaseMerge merge;
        merge.m_flags = c.flags;
        merge.m_option = c.option;
        EXPECT_EQ(CRMCommImages::GetMergeImageIndex(merge), c.index) << int(c.flags) << " " << c.option;
    }
}

// The ball's right end moves with the share of the lap over the narrower of picture and window;
// a window narrower than the picture right-aligns it; no text, no ball.
TEST_F(RMWidgetsTest, TheLapProgressBarPlacesPictureAndBall)
{
    struct Case {
        int window;
        double progress;
        int pictureX;
        int ballEnd;
    };
    const std::vector<Case> cases = {
        {1000, 50, 0, 516}, {1200, 0, 0, 32}, {1200, 100, 0, 1000}, {600, 50, -400, 316}, {600, 100, -400, 600},
    };
    CRMLapProgressBar bar;
    ASSERT_TRUE(bar.SetBitmap(14517));
    ASSERT_EQ(bar.GetPictureWidth(), 1000);
    ASSERT_EQ(bar.GetPictureHeight(), 30);
    bar.SetText("75");
    for (const Case& c : cases) {
        bar.resize(c.window, 30);
        bar.SetProgress(c.progress);
        EXPECT_EQ(bar.GetPictureX(), c.pictureX) << c.window << " " << c.progress;
        EXPECT_EQ(bar.GetBallEndX(), c.ballEnd) << c.window << " " << c.progress;
    }

    // 600 pixels of the picture shown at 50 %: the ball ends at 32 + 284.
    bar.resize(600, 30);
    bar.SetProgress(50);
    const QImage shown = bar.grab().toImage();
    // Right-aligned: the picture's tick at x = 500 shows at x = 100; the ball ends at 316 with
    // the white line right of it, the orange ball left of it.
    EXPECT_EQ(Pixel(shown, 100, 2), RGB(200, 200, 200));
    EXPECT_EQ(Pixel(shown, 316, 15), RGB(255, 255, 255));
    EXPECT_EQ(Pixel(shown, 300, 15), RGB(0xE0, 0xA6, 0x1F));
    SaveScreenshot(bar, "RMLapProgressBar_600_at_50");
    bar.SetText("");
    EXPECT_EQ(Pixel(bar.grab().toImage(), 300, 15), Pixel(shown, 200, 15)) << "no text, no ball";
}

// Theme pairs of the flags by kind, or by type for kind 0; the rest leaves the colours.
TEST_F(RMWidgetsTest, FlagColoursByKindThenType)
{
    struct Case {
        int type;
        int kind;
        bool set;
        uint32_t background;
        uint32_t text;
    };
    const std::vector<Case> cases = {
        {0, 0, true, 1, 0x10000001}, {1, 0, true, 2, 0x10000002}, {2, 0, true, 3, 0x10000003},
        {3, 0, true, 4, 0x10000004}, {4, 0, true, 5, 0x10000005}, {5, 0, false, 0, 0},
        {7, 0, false, 0, 0},         {0, 1, true, 7, 0x10000006}, {4, 2, true, 6, 0x10000007},
        {2, 3, true, 8, 0x10000008}, {1, 4, false, 0, 0},         {1, 7, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.kind));
        COLORREF background = 0x123456;
        COLORREF text = 0x654321;
        GetFlagColors(c.type, c.kind, background, text);
        EXPECT_EQ(background, c.set ? m_theme.GetColor(c.background) : 0x123456u);
        EXPECT_EQ(text, c.set ? m_theme.GetColor(c.text) : 0x654321u);
    }
}

// Accelerator table 10114, the status of each status command and the theme pair of each cell
// colour code of the run result list.
TEST_F(RMWidgetsTest, TheRunResultListsTablesOfKeysStatusesAndColours)
{
    struct Key {
        int key;
        Qt::KeyboardModifiers modifiers;
        unsigned command;
    };
    const std::vector<Key> keys = {
        {Qt::Key_Insert, Qt::NoModifier, 35000},
        {Qt::Key_Insert, Qt::ControlModifier, 35000},
        {Qt::Key_Delete, Qt::NoModifier, 35001},
        {Qt::Key_Delete, Qt::ControlModifier, 35001},
        {Qt::Key_Insert, Qt::ShiftModifier, 35002},
        {Qt::Key_Return, Qt::NoModifier, 35002},
        {Qt::Key_Enter, Qt::KeypadModifier, 35002},
        {Qt::Key_A, Qt::ControlModifier, 35003},
        {Qt::Key_A, Qt::NoModifier, 0},
        {Qt::Key_Space, Qt::NoModifier, 0},
    };
    for (const Key& k : keys)
        EXPECT_EQ(CRMRunResultListCtrl::TranslateAccelerator(k.key, k.modifiers), k.command) << k.key;
    const std::vector<std::pair<unsigned, int>> statuses = {
        {34005, 0}, {34022, 1}, {34008, 2},  {34011, 3},  {34009, 4},  {34021, 5},
        {34006, 6}, {34012, 7}, {34019, -1}, {34003, -1}, {34017, -1},
    };
    for (const auto& [command, status] : statuses)
        EXPECT_EQ(CRMRunResultListCtrl::StatusOfCommand(command), status) << command;
    const std::vector<std::pair<uint8_t, uint32_t>> colours = {
        {3, 0x103},  {4, 0x104}, {11, 0x10A}, {14, 0x108}, {16, 0x109},  {18, 0x10B},
        {20, 0x10C}, {0, 0x101}, {5, 0x101},  {21, 0x101}, {255, 0x101},
    };
    for (const auto& [code, pair] : colours)
        EXPECT_EQ(CRMRunResultListCtrl::ColorPairOfCode(code), pair) << int(code);
}

// Rows with code 21 are blue, the rest light grey, on white; the message column takes 0.98 of
// the width the date column leaves.
TEST_F(RMWidgetsTest, NotificationRowsAreColouredByCodeAndTheMessageFillsTheWidth)
{
    OwnerModule module;
    SentMessages sent;
    sent.Bind(module, 0x38, 77, kTestComputer);
    CRMComm comm(&module, 1);
    CRMNotificationListCtrl list;
    list.SetComm(nullptr, &comm);
    EXPECT_EQ(list.GetBkColor(), m_theme.GetColor(0x101)) << "rows paint on the theme's list background";
    list.resize(700, 200);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    list.OpenNotifications();
    CTTView* view = list.GetOpenView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetName(), "lgView_Notifications");
    EXPECT_FALSE(view->IsPrivate());
    const CViewWriter writer({{"lgHeader_DateTime", kCellString, "Date & Time"},
                              {"lgobsHeader_Code", kCellDWord, "Code"},
                              {"lgobsHeader_Message", kCellString, "Message"}});
    writer.ApplyLayout(*view);
    writer.ApplyWhole(*view, {},
                      {{1, 0, {"27/12/2026 10:00:00", "21", "Upload finished"}},
                       {2, 0, {"27/12/2026 10:01:00", "3", "Backup created"}}});
    ASSERT_EQ(list.GetColumnCount(), 2);
    // The codes travel as the cells' colour codes.
    for (int cell = 0; cell < 3; ++cell) {
        view->GetOrderedRows()[0]->GetCell(cell)->SetAttribute(21);
        view->GetOrderedRows()[1]->GetCell(cell)->SetAttribute(3);
    }
    list.FitMessageColumn();
    EXPECT_EQ(list.GetColumnWidth(1), static_cast<int>(0.98 * (list.viewport()->width() - list.GetColumnWidth(0))));
    struct Case {
        int row;
        COLORREF text;
    };
    for (const Case& c : std::vector<Case>{{0, 0xAD7425}, {1, 0xC0C0C0}}) {
        for (int column = 0; column < 2; ++column) {
            NMLVCUSTOMDRAW draw;
            draw.dwItemSpec = c.row;
            draw.iSubItem = column;
            EXPECT_EQ(list.OnCustomDrawSubItem(&draw), 1);
            EXPECT_EQ(draw.clrText, c.text);
            EXPECT_EQ(draw.clrTextBk, RGB(255, 255, 255));
        }
    }
    NMLVCUSTOMDRAW beyond;
    beyond.dwItemSpec = 5;
    beyond.clrText = 7;
    list.OnCustomDrawSubItem(&beyond);
    EXPECT_EQ(beyond.clrText, 7u) << "no cell keeps the control's colours";
    QTest::qWait(1);
    SaveScreenshot(list, "RMNotificationListCtrl");
}

}  // namespace
}  // namespace ravelo::test
