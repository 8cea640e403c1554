// The task side bar, the memory DC and the form view, offscreen.

#include <gtest/gtest.h>

#include <vector>

#include <QCheckBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include "console/controls/UITheme.h"
#include "console/controls/ZTLFormView.h"
#include "console/controls/ZTLMemoryDC.h"
#include "console/controls/ZTLTasksControl.h"
#include "tests/support/QtTestApp.h"

namespace ravelo::test {
namespace {

// gtest makes a fresh fixture for each test, so every test has its own theme. m_theme is
// constructed with the fixture, before SetUp runs; only Build() comes after QtTestApp(), and that
// order has to stay.
class ControlLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QtTestApp();
        m_theme.Build();
    }
    CUITheme m_theme;
};

// Three cells of 16 x 16 in a row, each a 12 x 12 square with a two pixel transparent margin: cell
// 1 is green from x = 18 to 29. The cell numbers 0 to 2 are the image numbers the tasks below are
// added with.
QImage IconStrip()
{
    QImage strip(48, 16, QImage::Format_ARGB32);
    strip.fill(Qt::transparent);
    const QColor colours[] = {QColor(200, 40, 40), QColor(40, 160, 40), QColor(40, 40, 200)};
    for (int i = 0; i < 3; ++i)
        for (int y = 2; y < 14; ++y)
            for (int x = 2; x < 14; ++x)
                strip.setPixelColor(i * 16 + x, y, colours[i]);
    return strip;
}

// A shown bar with two groups, of three and two tasks, that records the commands it sends. The bar
// is given a pointer to icons, so icons is declared first and destroyed last. OnCommand captures
// this, so a TaskBar must stay where it was built.
struct TaskBar {
    explicit TaskBar(int height)
    {
        icons.Create(IconStrip(), 16, RGB(255, 0, 255));
        bar.Create(QRect(0, 0, 220, height), nullptr, 3000);
        bar.Setup(&icons, RGB(255, 255, 255), 17100);
        bar.OnCommand = [this](int command) { commands.push_back(command); };
        const int general = bar.AddGroup("General");
        bar.AddTask(general, "New", 501, 0, true, true);
        bar.AddTask(general, "Delete", 502, 1, false, false);
        bar.AddTask(general, "Import without an icon", 503, -1, false, true);
        const int publish = bar.AddGroup("Publish tasks");
        bar.AddTask(publish, "Print", 601, 2, false, true);
        bar.AddTask(publish, "Export", 602, 2, false, true);
        bar.show();
        // EXPECT and not ASSERT: the fatal form returns from the function, which a constructor
        // does not allow.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&bar));
        Paint();
    }
    // grab() renders the widget at once and the picture is dropped; what counts is that the paint
    // code has run when this returns.
    void Paint() { bar.grab(); }
    // Both arguments are positions in the order of adding, not command ids: Task(1, 0) is "Print"
    // with command 601. The reference points into the bar, so it must not be used after that task
    // is removed.
    const CTaskItem& Task(int group, int task) const { return *bar.GetGroups()[group]->m_tasks[task]; }
    QPoint Centre(int group, int task) const { return Task(group, task).m_rcText.center(); }

    CImageList icons;
    CZTLTasksControl bar;
    std::vector<int> commands;
};

TEST_F(ControlLibraryTest, ADisabledTaskNeverTurnsHotAndAnEnabledOneSendsItsCommandOnRelease)
{
    TaskBar tasks(400);
    // The text of a task without an icon starts where the others start.
    EXPECT_EQ(tasks.Task(0, 2).m_rcText.left(), tasks.Task(0, 0).m_rcText.left());

    QTest::mouseMove(&tasks.bar, tasks.Centre(0, 1));
    EXPECT_EQ(tasks.bar.GetHotTask(), nullptr);
    EXPECT_EQ(tasks.bar.cursor().shape(), Qt::ArrowCursor);
    QTest::mouseClick(&tasks.bar, Qt::LeftButton, {}, tasks.Centre(0, 1));
    // Commands arrive through the event loop. Without this wait the list would be empty even if
    // the disabled task had sent one.
    QTest::qWait(20);
    EXPECT_TRUE(tasks.commands.empty());

    QTest::mouseMove(&tasks.bar, tasks.Centre(1, 0));
    EXPECT_EQ(tasks.bar.GetHotTask(), &tasks.Task(1, 0));
    EXPECT_EQ(tasks.bar.cursor().shape(), Qt::PointingHandCursor);
    // Taken before the click, because the click ends the hot state and the red text would be gone.
    const QImage hot = tasks.bar.grab().toImage();
    SaveScreenshot(tasks.bar, "tasks-bar-hot-print");
    QTest::mouseClick(&tasks.bar, Qt::LeftButton, {}, tasks.Centre(1, 0));
    // Posted: it arrives after the click was handled.
    EXPECT_TRUE(tasks.commands.empty());
    QTest::qWait(20);
    EXPECT_EQ(tasks.commands, std::vector<int>{601});
    EXPECT_EQ(tasks.bar.GetHotTask(), nullptr);
    // The hot text is drawn in the button red.
    bool red = false;
    // Smoothed glyph edges blend with the background, so the search covers the whole text
    // rectangle and one pixel of the exact colour is enough. Widget coordinates serve as image
    // coordinates here, which needs a device pixel ratio of 1.
    const QRect text = tasks.Task(1, 0).m_rcText;
    for (int y = text.top(); y <= text.bottom(); ++y)
        for (int x = text.left(); x <= text.right(); ++x)
            red = red || hot.pixelColor(x, y) == QColor(169, 14, 10);
    EXPECT_TRUE(red);
}

TEST_F(ControlLibraryTest, TaskEditsReportWhetherAnythingChanged)
{
    TaskBar tasks(400);
    EXPECT_FALSE(tasks.bar.EnableTask(999, true));
    // For EnableTask true means that the command was found: 501 is enabled already, so it answers
    // true without asking for a repaint. 502 was added disabled, so enabling it raises the count.
    const int before = tasks.bar.GetRepaintRequests();
    EXPECT_TRUE(tasks.bar.EnableTask(501, true));
    EXPECT_EQ(tasks.bar.GetRepaintRequests(), before);
    EXPECT_TRUE(tasks.bar.EnableTask(502, true));
    EXPECT_GT(tasks.bar.GetRepaintRequests(), before);
    // Positions out of range are refused: there is no group 7, and group 0 has three tasks, so no
    // position 9.
    EXPECT_EQ(tasks.bar.AddTask(7, "Nowhere", 1, -1, false, true), -1);
    EXPECT_FALSE(tasks.bar.EnableTaskAt(0, 9, true));
    // Only a task that differs changes: same text, image -1 is no change.
    EXPECT_FALSE(tasks.bar.SetTaskByCommand(602, "Export", -1, false));
    EXPECT_TRUE(tasks.bar.SetTaskByCommand(602, "Export list", -1, false));
    // The task is edited in place and keeps its position in the group.
    EXPECT_EQ(tasks.Task(1, 1).m_strText, "Export list");
    // Groups keep the image list they were added with.
    CImageList other;
    tasks.bar.SetImageList(&other);
    EXPECT_EQ(tasks.bar.GetGroups()[0]->m_pImageList, &tasks.icons);
    // The only task of a group goes: the caption band stays.
    const int lone = tasks.bar.AddGroup("Lone");
    tasks.bar.AddTask(lone, "Only", 700, -1, false, true);
    EXPECT_TRUE(tasks.bar.RemoveTask(700));
    // The first call took the task out, so the same command is no longer found.
    EXPECT_FALSE(tasks.bar.RemoveTask(700));
    EXPECT_EQ(tasks.bar.GetGroups()[2]->m_nHeight, 27);
}

TEST_F(ControlLibraryTest, AShortBarScrollsByItsVisibleHeightAndLosesTheBarWhenEnlarged)
{
    // Two captions and five tasks do not fit into 150 pixels, which is what brings up the scroll
    // bar.
    TaskBar tasks(150);
    tasks.Paint();
    QScrollBar* scroll = tasks.bar.GetScrollBar();
    ASSERT_TRUE(scroll->isVisible());
    EXPECT_EQ(scroll->pageStep(), 150);
    SaveScreenshot(tasks.bar, "tasks-bar-scrolling");
    // A line is one pixel.
    scroll->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(scroll->value(), 1);
    // The same scroll pointer is read after the enlargement, so the control has to hide its scroll
    // bar and not delete it. Two paints are allowed for that.
    tasks.bar.resize(220, 500);
    tasks.Paint();
    tasks.Paint();
    EXPECT_FALSE(scroll->isVisible());
    SaveScreenshot(tasks.bar, "tasks-bar");
}

// Off-screen until destroyed; an empty rectangle means the clip box.
TEST_F(ControlLibraryTest, AMemoryDCShowsOnTheTargetOnlyWhenItGoes)
{
    QImage target(200, 100, QImage::Format_RGB32);
    target.fill(Qt::white);
    QPainter painter(&target);
    // The clip covers x 20 to 139 and y 10 to 69. The points (5, 5) and (150, 80) checked at the
    // end lie outside it and must stay white.
    painter.setClipRect(QRect(20, 10, 120, 60));
    CDC dc(&painter);
    {
        // The inner scope sets the moment of the copy: the destructor brings the picture to the
        // target, and it needs the painter still active, so painter.end() comes after the brace.
        CZTLMemoryDC memory(&dc);
        EXPECT_TRUE(memory.IsOffScreen());
        EXPECT_EQ(memory.GetRect(), QRect(20, 10, 120, 60));
        // The target's coordinates.
        memory.FillSolidRect(QRect(20, 10, 120, 60), RGB(0, 0, 255));
        // Covers x 30 to 39 and y 20 to 29, so (35, 25) shows red over the blue fill while (25,
        // 15) stays blue.
        memory.FillSolidRect(QRect(30, 20, 10, 10), RGB(255, 0, 0));
        EXPECT_EQ(target.pixelColor(25, 15), QColor(Qt::white));
    }
    painter.end();
    EXPECT_EQ(target.pixelColor(25, 15), QColor(0, 0, 255));
    EXPECT_EQ(target.pixelColor(35, 25), QColor(255, 0, 0));
    EXPECT_EQ(target.pixelColor(5, 5), QColor(Qt::white));
    EXPECT_EQ(target.pixelColor(150, 80), QColor(Qt::white));
}

// Only a disabled edit field takes the button face.
TEST_F(ControlLibraryTest, AFormViewDrawsDisabledEditsOnTheButtonFace)
{
    // The template builds its controls as children of the dialog, which owns them. Their object
    // names are the decimal ids that the lookups below ask for.
    RegisterDialogTemplate(17200, [](CZTLDialog& d) {
        for (int id : {10, 11}) {
            auto* edit = new QLineEdit(&d);
            edit->setObjectName(QString::number(id));
            // Id 10 lies at y = 10 and id 11 at y = 40; with a height of 24 neither overlaps the
            // other or the box at 70.
            edit->setGeometry(10, 10 + (id - 10) * 30, 150, 24);
        }
        auto* box = new QCheckBox(QStringLiteral("Box"), &d);
        box->setObjectName(QStringLiteral("12"));
        box->setGeometry(10, 70, 150, 24);
    });
    CZTLFormView view(17200, nullptr);
    view.resize(200, 110);
    view.OnInitialUpdate();
    EXPECT_EQ(CZTLFormView::GetUserData(&view), 17200u);
    auto* enabled = view.GetDlgItem<QLineEdit>(10);
    auto* disabled = view.GetDlgItem<QLineEdit>(11);
    auto* box = view.GetDlgItem<QCheckBox>(12);
    // A copy from before the edit is disabled, so the later comparison shows that the check box
    // was left alone.
    const QPalette standardBox = box->palette();
    disabled->setEnabled(false);
    const QColor face = ToQColor(GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(disabled->palette().color(QPalette::Disabled, QPalette::Base), face);
    EXPECT_EQ(enabled->palette().color(QPalette::Active, QPalette::Base), view.palette().color(QPalette::Base));
    EXPECT_EQ(box->palette(), standardBox);
    view.show();
    const QImage image = view.grab().toImage();
    // The field is empty, so its centre shows plain background and no glyph.
    EXPECT_EQ(image.pixelColor(disabled->geometry().center()), face);
    SaveScreenshot(view, "form-view-disabled-edit");
}

}  // namespace
}  // namespace ravelo::test
