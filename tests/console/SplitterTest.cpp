// The collapsible splitter on screen (offscreen): its bar, button, arrows and grip by pixel probes,
// the button's clicks, the layout through "Ravelo.ini", and the cursor.

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QTest>

#include "console/controls/Colors.h"
#include "console/controls/Profile.h"
#include "console/controls/ZTLSplitterWnd.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"

namespace ravelo::test {
namespace {

// A fixed size makes the pixel positions below predictable: a button 50 long sits at (300 - 50) /
// 2 = 125 in columns and at (600 - 50) / 2 = 275 in rows.
constexpr int kWidth = 600;
constexpr int kHeight = 300;
constexpr COLORREF kArrow = RGB(80, 80, 80);

// Gives each test a layout file in its own temporary folder, and helpers that build a shown
// splitter with two panes and click on its bar.
class SplitterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QtTestApp();
        AppProfile().SetPath(m_folder.Path() + "/Ravelo.ini");
    }
    // Runs before m_folder is destroyed, so the process-wide profile does not go on pointing into
    // it.
    void TearDown() override { AppProfile().SetPath(""); }

    // Builds a splitter of the fixed size and returns once it is on screen. The splitter owns its
    // panes after addWidget, so the plain new needs no delete. The wait is an EXPECT because an
    // ASSERT cannot be used in a function that returns a value.
    std::unique_ptr<CZTLSplitterWnd> Make(Qt::Orientation orientation = Qt::Horizontal)
    {
        auto splitter = std::make_unique<CZTLSplitterWnd>(orientation);
        for (const char* text : {"first pane", "second pane"}) {
            auto* pane = new QLabel(text);
            pane->setAlignment(Qt::AlignCenter);
            pane->setAutoFillBackground(true);
            pane->setStyleSheet("background: white");
            // The splitter's own minimum rules, not the text's width.
            pane->setMinimumSize(1, 1);
            splitter->addWidget(pane);
        }
        splitter->resize(kWidth, kHeight);
        splitter->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(splitter.get()));
        return splitter;
    }
    // Paints the bar, which places the button.
    static QImage Paint(CZTLSplitterWnd& splitter) { return splitter.grab().toImage(); }
    // Takes a point in the splitter's coordinates, as m_rcButton is, and maps it to the bar's own.
    // The bar between the two panes is handle 1; Qt keeps handle 0 hidden.
    static void ClickAt(CZTLSplitterWnd& splitter, const QPoint& point)
    {
        QSplitterHandle* bar = splitter.handle(1);
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->mapFromParent(point));
    }
    // Paints before each click because the button moves with the bar, and its rectangle is that of
    // the last painting. A failed ASSERT leaves only this helper, not the calling test.
    static void ClickButton(CZTLSplitterWnd& splitter)
    {
        Paint(splitter);
        ASSERT_FALSE(splitter.m_rcButton.isEmpty());
        ClickAt(splitter, splitter.m_rcButton.center());
    }
    // The sum of both panes at this size.
    static int Sum() { return kWidth - CZTLSplitterWnd::kBarWidth; }

    TempFolder m_folder{"splitter"};
};

// Loads with a default of 150 and a minimum of 20. A stored size of 10 is below that minimum and
// gives 0, while a missing one gives 150. A restore size of -1 means that no collapse is waiting
// to be undone.
TEST_F(SplitterTest, LoadLayoutRestoresTheStoredSizeAndOnlyASecondPaneCollapsed)
{
    struct SCase {
        const char* name;
        std::optional<int> collapsed;
        std::optional<int> size;
        int first;
        int restore;
    };
    const SCase cases[] = {
        {"nothing stored: the default, expanded", std::nullopt, std::nullopt, 150, -1},
        {"Collapsed 0 and 300: expanded at 300", 0, 300, 300, -1},
        {"second pane stored collapsed", Sum(), 300, Sum(), 300},
        {"below the minimum: hidden", 0, 10, 0, -1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The case's name serves as its section, so no case reads values written by another.
        const std::string section = c.name;
        // An unset value is not written at all, which tests a missing key rather than a stored 0.
        if (c.collapsed)
            AppProfile().WriteProfileInt(section, "TreeCollapsed", *c.collapsed);
        if (c.size)
            AppProfile().WriteProfileInt(section, "Tree", *c.size);
        auto splitter = Make();
        splitter->LoadLayout(section, "Tree", 150, 20);
        EXPECT_EQ(splitter->GetFirstPaneSize(), c.first);
        EXPECT_EQ(splitter->m_nRestoreSize, c.restore);
    }
}

// Clicks the button twice from each start. A first pane of 10 pixels counts as closed, so the
// first click opens it at 200 and the second collapses it. From 11 pixels on, the first click
// collapses and remembers the size, and the second brings it back.
TEST_F(SplitterTest, TheButtonCollapsesEitherPaneAndRestoresIt)
{
    struct SCase {
        const char* name;
        int start;
        int collapseFirst;
        int afterFirstClick;
        int restore;
        int collapsedSize;
        int afterSecondClick;
    };
    const SCase cases[] = {
        {"10 px opens at 200", 10, 1, 200, -1, 0, 0},
        {"11 px collapses the first pane", 11, 1, 0, 11, 0, 11},
        {"11 px, second pane collapses", 11, 0, Sum(), 11, Sum(), 11},
        {"300 px, second pane collapses", 300, 0, Sum(), 300, Sum(), 300},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto splitter = Make();
        splitter->m_bCollapseFirst = c.collapseFirst;
        splitter->SetFirstPaneSize(c.start, 0);
        // Checks that the small start sizes were really taken, since the cases at 10 and 11 turn
        // on a single pixel.
        ASSERT_EQ(splitter->GetFirstPaneSize(), c.start);
        ClickButton(*splitter);
        EXPECT_EQ(splitter->GetFirstPaneSize(), c.afterFirstClick);
        EXPECT_EQ(splitter->m_nRestoreSize, c.restore);
        EXPECT_EQ(splitter->m_nCollapsedSize, c.collapsedSize);
        ClickButton(*splitter);
        EXPECT_EQ(splitter->GetFirstPaneSize(), c.afterSecondClick);
    }
}

// A collapsed first pane is saved as 0, just like an expanded layout, so it opens again at 250.
// Only a collapsed second pane is kept across a restart. In all three cases the saved size is 250,
// the size before the collapse.
TEST_F(SplitterTest, SaveLayoutWritesTheCollapsedValueAndANewSplitterOpensFromIt)
{
    struct SCase {
        const char* name;
        int collapseFirst;
        bool click;
        int savedCollapsed;
        int savedSize;
        int reopened;
    };
    const SCase cases[] = {
        {"expanded", 1, false, 0, 250, 250},
        {"first pane collapsed", 1, true, 0, 250, 250},
        {"second pane collapsed", 0, true, Sum(), 250, Sum()},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        {
            auto splitter = Make();
            splitter->m_bCollapseFirst = c.collapseFirst;
            splitter->SetFirstPaneSize(250, 0);
            if (c.click)
                ClickButton(*splitter);
            splitter->SaveLayout(c.name, "List");
        }
        // Read back from the file, as the next start does.
        AppProfile().SetPath(m_folder.Path() + "/Ravelo.ini");
        // No case expects the default of -7, so a key that was not written fails the check.
        EXPECT_EQ(AppProfile().GetProfileInt(c.name, "ListCollapsed", -7), c.savedCollapsed);
        EXPECT_EQ(AppProfile().GetProfileInt(c.name, "List", -7), c.savedSize);
        auto reopened = Make();
        reopened->LoadLayout(c.name, "List", 100, 0);
        EXPECT_EQ(reopened->GetFirstPaneSize(), c.reopened);
        // A restore of the reopened second-pane collapse gives the size before it.
        if (c.savedCollapsed != 0) {
            // The loaded restore size is enough for this click to undo the collapse:
            // m_bCollapseFirst was not set on the new splitter.
            ClickButton(*reopened);
            EXPECT_EQ(reopened->GetFirstPaneSize(), 250);
        }
    }
}

// First checks that using the bar itself forgets the remembered size, then that a disabled bar
// draws only its plain colour and ignores the mouse.
TEST_F(SplitterTest, ADragEndsTheCollapseAndADisabledBarIsAPlainBand)
{
    auto splitter = Make();
    splitter->SetFirstPaneSize(240, 0);
    ClickButton(*splitter);
    ASSERT_EQ(splitter->m_nRestoreSize, 240);
    // A release on the bar away from the button.
    ClickAt(*splitter, QPoint(splitter->m_rcButton.center().x(), 10));
    // The press and release without movement count as a drag: the pane stays closed at 0, but its
    // old size of 240 is forgotten.
    EXPECT_EQ(splitter->m_nRestoreSize, -1);
    EXPECT_EQ(splitter->GetFirstPaneSize(), 0);

    splitter->SetFirstPaneSize(240, 0);
    const QImage enabled = Paint(*splitter);
    // Copied while the bar is enabled, so the later click goes to the place where the button was,
    // whatever the disabled painting does to the rectangle.
    const QRect button = splitter->m_rcButton;
    const int barLeft = 240;
    const int b = (kHeight - 50) / 2;
    // Inside the upper arrow (pointing left) and on the grip's first dots.
    EXPECT_EQ(FromQColor(enabled.pixelColor(barLeft + 1 + 3, b + 4)), kArrow);
    EXPECT_EQ(FromQColor(enabled.pixelColor(barLeft, b + 10)), RGB(230, 230, 230));
    SaveScreenshot(*splitter, "splitter-columns");

    splitter->m_bEnabled = 0;
    splitter->handle(1)->update();
    const QImage plain = Paint(*splitter);
    // Compares every pixel of the bar, and asserts so that a wrong colour stops at the first one
    // instead of reporting thousands.
    for (int y = 0; y < kHeight; ++y)
        for (int x = barLeft; x < barLeft + CZTLSplitterWnd::kBarWidth; ++x)
            ASSERT_EQ(FromQColor(plain.pixelColor(x, y)), splitter->m_crBar) << x << "," << y;
    SaveScreenshot(*splitter, "splitter-disabled");
    // Neither a click on the button's place nor a drag moves anything.
    ClickAt(*splitter, button.center());
    QSplitterHandle* bar = splitter->handle(1);
    // A pull of 56 pixels to the right, starting away from the button's place, so that moving the
    // bar is tested separately from clicking the button.
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, QPoint(4, 20));
    QTest::mouseMove(bar, QPoint(60, 20));
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, QPoint(60, 20));
    EXPECT_EQ(splitter->GetFirstPaneSize(), 240);
    EXPECT_EQ(splitter->m_nRestoreSize, -1);
}

// Turns the splitter to stacked panes, where the bar lies across at y = 120 and the button is
// centred along x. With the second pane set to collapse, the arrow points down towards it.
TEST_F(SplitterTest, RowsDrawAcrossAndTheCursorChangesOverTheButton)
{
    auto rows = Make(Qt::Vertical);
    rows->m_bCollapseFirst = 0;
    rows->SetFirstPaneSize(120, 0);
    // This painting also places the button, whose rectangle the cursor check below uses.
    const QImage image = Paint(*rows);
    const int b = (kWidth - 50) / 2;
    // The downward arrow's fill just below its top edge.
    EXPECT_EQ(FromQColor(image.pixelColor(b + 4, 120 + 1 + 1)), kArrow);
    SaveScreenshot(*rows, "splitter-rows");

    rows->m_hButtonCursor = QCursor(Qt::PointingHandCursor);
    QSplitterHandle* bar = rows->handle(1);
    QTest::mouseMove(bar, bar->mapFromParent(rows->m_rcButton.center()));
    EXPECT_EQ(bar->cursor().shape(), Qt::PointingHandCursor);
    // Far left of the button, which starts near x = 275, so the ordinary resize cursor for rows
    // must come back.
    QTest::mouseMove(bar, QPoint(10, 4));
    EXPECT_EQ(bar->cursor().shape(), Qt::SplitVCursor);
}

}  // namespace
}  // namespace ravelo::test
