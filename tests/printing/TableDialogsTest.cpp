// The table's properties dialog: its run page (always the active run) and layout page (hidden
// headers), applied on OK only; the column dialog, which changes its column at once.

#include <QCheckBox>
#include <QColorDialog>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include "Libraries/Printing/HeaderAdjustDialog.h"
#include "Libraries/Printing/Table.h"
#include "Libraries/Printing/TableLayoutPage.h"
#include "Libraries/Printing/TableProperties.h"
#include "Libraries/Printing/TableRunPage.h"
#include "console/controls/Profile.h"
#include "tests/printing/PrintTemplateSupport.h"
#include "tests/support/QtTestApp.h"

namespace ravelo::test {
namespace {

// A table on the bench with the properties dialog that edits it. The table is declared before the
// dialog, which is given its address, and both use the bench's client and window, so the bench
// must outlive this object. The run id, name and header height start with values that a wrongly
// applied change would visibly alter.
struct TableDialog {
    explicit TableDialog(TemplateBench& bench)
        : table(nullptr, &bench.Comm(), &bench.Window(), CDrawObject::kTable, CDrawObject::kTemplateOrigin),
          dialog(&bench.Comm(), &table, &bench.Window())
    {
        table.SetRect(120, 100, 400, 200);
        table.m_headerHeight = 20;
        table.m_runId = 0x40000005;
        table.m_runName = "Heat";
    }
    // Kept apart from the constructor so that a test can change the table first: the pages show
    // the state the table has when the dialog is opened.
    void Open()
    {
        EXPECT_TRUE(dialog.Create());
        dialog.show();
    }
    QCheckBox* Check(CZTLDialog& page, int id) { return page.GetDlgItem<QCheckBox>(id); }
    // Clicks near the left edge, on the box itself. The default spot is the widget's centre, which
    // can lie beyond the label when the check box is stretched, and Qt would then not toggle it.
    void Click(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, 8)); }
    void Press(int button) { QTest::mouseClick(dialog.GetDlgItem<QPushButton>(button), Qt::LeftButton); }

    CTable table;
    CTableProperties dialog;
};

TEST(TableDialogsTest, AlwaysConnectWithoutAnActiveRunGivesRunZeroOnOkOnly)
{
    // The same clicks are made for both buttons with a new bench and table each time, so that only
    // the button can explain a difference.
    for (const int button : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(button);
        TemplateBench bench;
        TableDialog t(bench);
        t.Open();
        CTableRunPage& page = *t.dialog.GetRunPage();
        t.Click(t.Check(page, CTableRunPage::kAlwaysConnect));
        EXPECT_FALSE(page.GetDlgItem(CTableRunPage::kRunTree)->isEnabled()) << "the tree goes at once";
        t.Click(t.Check(page, CTableRunPage::kReversed));
        if (button == IDOK) {
            EXPECT_FALSE(SaveScreenshot(t.dialog, "printing_table_run_page").empty());
        }
        t.Press(button);
        const bool ok = button == IDOK;
        EXPECT_EQ(t.table.m_followActiveRun, ok ? 1u : 0u);
        EXPECT_EQ(t.table.m_reversedOrder, ok ? 1u : 0u);
        // The bench has no active run, so OK replaces the chosen run with id 0 and an empty name.
        // Cancel keeps 0x40000005 and "Heat", although the page had already reacted to the clicks.
        EXPECT_EQ(t.table.m_runId, ok ? 0 : 0x40000005);
        EXPECT_EQ(t.table.m_runName, ok ? "" : "Heat");
    }
}

TEST(TableDialogsTest, HidingTheHeadersTakesTheirHeightAndShowingThemGives20Back)
{
    TemplateBench bench;
    struct Case {
        const char* what;
        int headerBefore;
        int heightBefore;
        int headerAfter;
        int heightAfter;
    };
    // Hiding takes the header's own height from the table: 200 - 20 = 180 and 235 - 35 = 200.
    // Showing adds 20, so 180 becomes 200.
    const Case cases[] = {
        {"hidden", 20, 200, 0, 180}, {"shown again", 0, 180, 20, 200}, {"hidden at 35", 35, 235, 0, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TableDialog t(bench);
        t.table.m_headerHeight = c.headerBefore;
        // Whole rows of 20 below the title and the border of 3, which the table's resize keeps.
        t.table.m_titleHeight = 37;
        // Title and border take 37 + 3 = 40. With the header of 20, 200 leaves 140, seven rows,
        // and 180 without a header leaves 140 too. The third case has 235 - 40 - 35 = 160, eight
        // rows, before and after. A change to one of these numbers needs new heights.
        t.table.SetRect(120, 100, 400, c.heightBefore);
        t.Open();
        auto* tabs = t.dialog.GetDlgItem<QTabWidget>(CTableProperties::kTabs);
        // The layout page is the second tab and is brought to the front before its check box gets
        // a mouse click.
        tabs->setCurrentIndex(1);
        CTableLayoutPage& page = *t.dialog.GetLayoutPage();
        QCheckBox* hide = t.Check(page, CTableLayoutPage::kHideHeaders);
        // The box starts ticked when the header height is 0, so the one click below hides the
        // headers in two cases and shows them in the other.
        EXPECT_EQ(hide->isChecked(), c.headerBefore == 0);
        t.Click(hide);
        // The first number on the page is the border width. It is set to the 3 that the heights
        // above count on.
        page.GetDlgItem<QSpinBox>(CTableLayoutPage::kNumbers[0].spin)->setValue(3);
        if (c.headerBefore == 20) {
            EXPECT_FALSE(SaveScreenshot(t.dialog, "printing_table_layout_page").empty());
        }
        t.Press(IDOK);
        EXPECT_EQ(t.table.m_headerHeight, c.headerAfter);
        EXPECT_EQ(t.table.GetHeight(), c.heightAfter);
        EXPECT_EQ(t.table.m_borderWidth, 3);
    }
    // Cancel after switching tabs leaves the table as it was.
    TableDialog t(bench);
    t.Open();
    t.dialog.GetDlgItem<QTabWidget>(CTableProperties::kTabs)->setCurrentIndex(1);
    t.Click(t.Check(*t.dialog.GetLayoutPage(), CTableLayoutPage::kHideHeaders));
    // Leaving the layout page must not write its state to the table; only OK may do that.
    t.dialog.GetDlgItem<QTabWidget>(CTableProperties::kTabs)->setCurrentIndex(0);
    t.Press(IDCANCEL);
    EXPECT_EQ(t.table.m_headerHeight, 20);
    EXPECT_EQ(t.table.GetHeight(), 200);
}

TEST(TableDialogsTest, TheColumnDialogChangesItsColumnAtOnceAndCancelKeepsIt)
{
    // The profile is pointed at a temporary folder because the test writes a setting to it.
    TempFolder profile("profile");
    AppProfile().SetPath(profile.Path() + "/Ravelo.ini");
    for (const int useDisplayAs : {0, 1}) {
        SCOPED_TRACE(useDisplayAs);
        TemplateBench bench;
        // Written before the dialog is built, since this setting decides whether the display-as
        // edit is enabled.
        AppProfile().WriteProfileInt("Modules\\PrintPrev\\UseDisplayAs", "UseDisplayAs", useDisplayAs);
        CTableColumn column;
        column.caption = "Pos";
        column.displayAs = "P";
        column.headerAlign = 2;
        column.headerBackColour = RGB(1, 2, 3);
        CHeaderAdjustDialog dialog(&bench.Comm(), nullptr, &column, &bench.Window());
        ASSERT_TRUE(dialog.Create());
        dialog.show();
        using H = CHeaderAdjustDialog;
        EXPECT_EQ(dialog.GetDlgItem<CUTF8Edit>(H::kCaption)->text(), "Pos");
        EXPECT_EQ(dialog.GetDlgItem<CUTF8Edit>(H::kDisplayAs)->isEnabled(), useDisplayAs != 0);
        EXPECT_EQ(dialog.GetDlgItem<CUTF8ComboBox>(H::kHeaderAlign)->currentIndex(), 2);
        dialog.GetDlgItem<CUTF8ComboBox>(H::kDataAlign)->setCurrentIndex(1);
        // Setting the text from code also works on a disabled edit, so the column must receive
        // "Place" in both rounds.
        dialog.GetDlgItem<CUTF8Edit>(H::kDisplayAs)->setText("Place");
        // Set up before the click that opens the colour dialog, so that it can pick the colour and
        // accept while that dialog is up.
        WhenOpen<QColorDialog>([](QColorDialog* colours) {
            colours->setCurrentColor(QColor(0, 128, 255));
            colours->accept();
        });
        QTest::mouseClick(dialog.GetDlgItem<QPushButton>(H::kHeaderBack), Qt::LeftButton);
        if (useDisplayAs != 0) {
            EXPECT_FALSE(SaveScreenshot(dialog, "printing_column_dialog").empty());
        }
        // Cancel only closes the dialog. The colour, alignment and text were written to the column
        // as they changed and are not taken back.
        QTest::mouseClick(dialog.GetDlgItem<QPushButton>(IDCANCEL), Qt::LeftButton);
        EXPECT_EQ(column.headerBackColour, RGB(0, 128, 255));
        EXPECT_EQ(column.dataAlign, 1);
        EXPECT_EQ(column.displayAs, "Place");
    }
    // AppProfile() is shared beyond this test, so its path is taken off the temporary folder.
    AppProfile().SetPath("");
}

}  // namespace
}  // namespace ravelo::test
