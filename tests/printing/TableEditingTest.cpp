// A table's designer side: its controls around the column under the pointer, their commands, the
// handle resize with automatic columns, the drags of borders and lines, and the editing of its
// columns in the list laid over it, through the designer window and the print preview.

#include <QColorDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include "Libraries/Printing/HeaderAdjustDialog.h"
#include "Libraries/Printing/InfoDialog.h"
#include "Libraries/Printing/ObjectButton.h"
#include "Libraries/Printing/RowHeightDialog.h"
#include "Libraries/Printing/UTF8EditListCtrl.h"
#include "console/controls/DC.h"
#include "console/controls/Profile.h"
#include "console/controls/ZTLMenu.h"
#include "framework/views/TTColumn.h"
#include "platform/MessageBox.h"
#include "tests/printing/PrintTemplateSupport.h"
#include "tests/support/QtTestApp.h"

namespace ravelo::test {
namespace {

// The results view's columns: key, caption, width and alignment (0 left, 1 right, 2 centre).
struct SViewColumn {
    std::string key;
    std::string caption;
    uint32_t width;
    // These numbers differ from those of the table's headerAlign and dataAlign: a view column with
    // 1 (right) reaches a table column as 2, as the checks on "Laps" show.
    uint8_t alignment;
};

// The widths of No and Name differ from the table's own (50 against 60, 160 against 150), so a
// check can tell whose width was used. "Laps" has no column in the table until a test brings it
// in; its index here, 3, is also its row in the view-column list.
const std::vector<SViewColumn> kViewColumns = {{"lgHeader_Pos", "Pos", 40, 0},
                                               {"lgHeader_No", "No", 50, 2},
                                               {"lgHeader_Name", "Name", 160, 0},
                                               {"lgHeader_Laps", "Laps", 60, 1}};

void Lay(CTTView& view, const std::vector<SViewColumn>& columns)
{
    // The layout goes in as bytes and not through setters: a leading word, the column count, then
    // each column written by its own Serialize with its index as its number. The count must match
    // the columns that follow it.
    CTTBuffer buffer(256);
    buffer.Write(uint32_t{0}).Write(static_cast<uint32_t>(columns.size()));
    for (size_t i = 0; i < columns.size(); ++i) {
        CTTColumn column(static_cast<uint32_t>(i), CTTColumn::kNoGroup, kCellString, columns[i].key, columns[i].caption,
                         columns[i].width, columns[i].alignment, 0);
        column.Serialize(buffer, false);
    }
    SBytes message(WrittenBytes(buffer));
    view.SerializeLayout(message.buffer, true);
}

// A table on the bench's results view, columns Pos, No, Name (widths 40, 60, 150) and one
// without a key; the info box after opening the list is switched off.
struct EditBench {
    EditBench() : profile("profile")
    {
        // The path is set before the first write, so the settings of a test land in the temporary
        // folder's ini file.
        AppProfile().SetPath(profile.Path() + "/Ravelo.ini");
        AppProfile().WriteProfileInt("Modules\\PrintPrev\\Dialog", "ShowInfoNextTime", 0);
        auto made = std::make_unique<CTable>(nullptr, &bench.Comm(), &bench.Window(), CDrawObject::kTable,
                                             CDrawObject::kTemplateOrigin);
        // The workspace takes ownership of the table further down; this plain pointer is kept for
        // the tests and says nothing about whether the table still exists.
        table = made.get();
        table->SetRect(100, 100, 400, 250);
        // With a height of 250 these sizes leave 250 - 50 - 20 = 180 units, nine rows of 20. The
        // expected heights and row counts of the resize test start from here.
        table->m_titleHeight = 50;
        table->m_headerHeight = 20;
        table->m_rowHeight = 20;
        AddColumn("lgHeader_Pos", "Pos", 40);
        AddColumn("lgHeader_No", "No", 60);
        AddColumn("lgHeader_Name", "Name", 150);
        AddColumn("", "Notes", 80);
        // AddColumn keeps only the column count in step, so the sum of the widths, 40 + 60 + 150 +
        // 80 = 330, is taken once the last column is in.
        table->m_totalWidth = table->TotalColumnWidth();
        table->SetFrameBitmaps(&bench.Window().GetFrameBitmaps());
        table->CreateControls();
        bench.Workspace().AddObject(std::move(made));
        bench.Workspace().AddScreen();
        CParameters parameters;
        parameters.SetUInt("UniqueID", 7);
        bench.Workspace().GetParameters() = parameters;
        table->OpenView("lgView_Results", parameters);
        view = table->GetView();
        // The layout goes in before the rows, whose four cells follow the order of kViewColumns.
        Lay(*view, kViewColumns);
        const CViewWriter rows({{"lgHeader_Pos", kCellString},
                                {"lgHeader_No", kCellString},
                                {"lgHeader_Name", kCellString},
                                {"lgHeader_Laps", kCellString}});
        rows.ApplyWhole(*view, {}, {{1, 0, {"1", "101", "Ann", "12"}}, {2, 0, {"2", "102", "Bob", "11"}}});
    }
    // This body runs before the members are destroyed, so the profile stops using the folder while
    // the folder still exists.
    ~EditBench() { AppProfile().SetPath(""); }

    // Needs the table pointer to be set. The count is updated by hand because the column goes
    // straight into the vector.
    void AddColumn(const std::string& key, const std::string& caption, int width)
    {
        auto column = std::make_unique<CTableColumn>();
        column->key = key;
        column->caption = caption;
        column->displayAs = caption;
        column->width = width;
        table->Columns().push_back(std::move(column));
        table->m_columnCount = static_cast<int32_t>(table->GetColumns().size());
    }
    // Names the columns in table order. A column without a key appears as its caption in brackets,
    // here "(Notes)", so that it can be told from the keyed ones in one comparison.
    std::vector<std::string> Keys() const
    {
        std::vector<std::string> keys;
        for (const auto& column : table->GetColumns())
            keys.push_back(column->key.empty() ? "(" + column->caption + ")" : column->key);
        return keys;
    }
    std::vector<int> Widths() const
    {
        std::vector<int> widths;
        for (const auto& column : table->GetColumns())
            widths.push_back(column->width);
        return widths;
    }
    // The pointer over the table at x, in the middle of its height.
    void PointAt(int x) { table->HoverAt(QPoint(x, 200), 0); }
    CUTF8EditListCtrl& List() { return *table->GetListControl(); }
    // Compares addresses and does not look into the table, so it can be asked after a command has
    // removed the table.
    bool IsTableShown()
    {
        const std::vector<CTable*> tables = bench.Tables();
        return std::find(tables.begin(), tables.end(), table) != tables.end();
    }

    TempFolder profile;
    TemplateBench bench;
    CTable* table = nullptr;
    CTTView* view = nullptr;
};

// Answers every message box with the button and keeps what was asked.
struct BoxAnswer {
    // The handler captures this object, so the object has to live as long as boxes may open. It
    // answers at once, and a test can therefore run a command that asks without a click.
    explicit BoxAnswer(int button)
    {
        platform::SetMessageBoxHandler(
            [this, button](const std::string& text, const std::string& caption, uint32_t type) {
                asked.push_back(caption + ": " + text);
                types.push_back(type);
                return button;
            });
    }
    // Clears the handler and does not bring back an earlier one. Of two answers alive together,
    // the first to end would switch off the other, so a test ends one before it makes the next.
    ~BoxAnswer() { platform::SetMessageBoxHandler(nullptr); }
    std::vector<std::string> asked;
    std::vector<uint32_t> types;
};

TEST(TableEditingTest, ControlsSitAtTheColumnUnderThePointer)
{
    EditBench t;
    // Each column starts on the border of the one before: 20 - 1 = 19, 19 + 60 - 1 = 78, 78 + 150
    // - 1 = 227.
    t.table->Columns()[0]->width = 20;  // narrower than the controls
    // Left offsets of the columns: 0, 19, 78, 227 (each border shared with the next column).
    struct Case {
        const char* what;
        // A layout position, not an offset in the table: 150 lies 50 units into the table and so
        // in the second column, which runs from 19 to 78.
        int x;
        int command;
        // A hidden button is expected at {0, 0}.
        QPoint expected;
    };
    const int g = 100 + 50;  // the header's top
    // The right-hand buttons sit 17 units in from the column's right edge, for the second column
    // at 19 + 60 - 17 = 62, and the left-hand ones 16 further left. On the first column 20 - 17 =
    // 3 would leave no room for the left-hand button, so the pair is held at 0 and 16.
    const Case cases[] = {
        {"delete table, top right", 150, CDrawObject::kDeleteCommand, {100 + 400 - 16, 100}},
        {"insert on the narrow first column, pushed right", 110, CTable::kInsertColumnCommand, {100 + 16 - 16, g}},
        {"delete column on the narrow first column", 110, CTable::kDeleteColumnCommand, {100 + 16, g}},
        {"move left hidden on the first column", 110, CTable::kMoveLeftCommand, {0, 0}},
        {"move right on the first column", 110, CTable::kMoveRightCommand, {100 + 16, g + 32}},
        {"properties on the second column", 150, CTable::kColumnPropertiesCommand, {100 + 19 + 60 - 17, g + 16}},
        {"move left on the second column", 150, CTable::kMoveLeftCommand, {100 + 19 + 60 - 17 - 16, g + 32}},
        {"move right hidden on the last column", 100 + 227 + 10, CTable::kMoveRightCommand, {0, 0}},
        {"right of every column: hidden", 100 + 390, CTable::kInsertColumnCommand, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        t.PointAt(c.x);
        EXPECT_EQ(t.table->GetButtonPosition(c.command), c.expected);
    }
    // The lists: colour and font at the top right, the view-column list under the column's buttons.
    t.PointAt(150);
    // Both lists end where a button begins: 484 is the left edge of the delete-table button, and
    // 162 in the next check is that of the properties button.
    EXPECT_EQ(t.table->GetListRect(CTable::kColourList), MakeRect(404, 100, 484, 340));
    EXPECT_EQ(t.table->GetListRect(CTable::kColumnList), MakeRect(100 + 19 - 1, g + 16, 100 + 19 + 60 - 17, g + 220));
    EXPECT_EQ(t.table->m_selectedColumn, 1);
    // HoverAt reports whether the column under the pointer changed. Offset 50 is still the second
    // column, 100 is the third, and 390 lies beyond the last one.
    EXPECT_FALSE(t.table->HoverAt(QPoint(150, 200), 0)) << "the same column needs no new layout";
    EXPECT_TRUE(t.table->HoverAt(QPoint(100 + 100, 200), 0));
    EXPECT_TRUE(t.table->HoverAt(QPoint(100 + 390, 200), 0)) << "no column under the pointer";

    // The view-column list holds the view's captions and shows the selected column's.
    t.table->FillColumnList();
    // The two hovers before this left the selection where the last position query put it, on the
    // second column, so the list still works on that one.
    CObjectCombo* list = t.table->FindList(CTable::kColumnList);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 4);
    EXPECT_EQ(list->itemText(3).toStdString(), "Laps");
    t.table->OnListDropDown(CTable::kColumnList);
    EXPECT_EQ(list->currentText().toStdString(), "No");
    // Choosing "Laps" for the second column: its caption, key, width and right alignment; the
    // table's width follows the width change.
    t.table->OnListSelect(CTable::kColumnList, 3);
    // Row 3 of the list is the view's fourth column. The replacement happens in place: the table
    // keeps its four columns, and index 1 is now "Laps".
    const CTableColumn& laps = *t.table->GetColumns()[1];
    EXPECT_EQ(laps.key, "lgHeader_Laps");
    EXPECT_EQ(laps.caption, "Laps");
    EXPECT_EQ(laps.width, 60);
    EXPECT_EQ(laps.headerAlign, 2);
    EXPECT_EQ(laps.dataAlign, 2);
    // The old width and the view's width for "Laps" are both 60, so the change is zero and the
    // table stays at 400. m_totalWidth ends at the table's width here, not at the column sum of 20
    // + 60 + 150 + 80 = 310.
    EXPECT_EQ(t.table->GetWidth(), 400);
    EXPECT_EQ(t.table->m_totalWidth, 400);
}

TEST(TableEditingTest, ColumnCommandsInsertDeleteAndMoveTheSelectedColumn)
{
    {
        SCOPED_TRACE("insert after the selected column: the first column's style, 100 wide");
        EditBench t;
        // The colour marks the first column, which is not the selected one, so the check below
        // shows which of the two lent its style.
        t.table->Columns()[0]->headerBackColour = RGB(1, 2, 3);
        t.PointAt(150);
        // The returned position is not needed. Asking for it with the pointer at 150 is what
        // selects the second column, since hovering alone leaves the selection as it was.
        t.table->GetButtonPosition(CTable::kInsertColumnCommand);
        t.table->ExecuteCommand(CTable::kInsertColumnCommand);
        ASSERT_EQ(t.table->GetColumns().size(), 5u);
        EXPECT_EQ(t.table->GetColumns()[2]->width, 100);
        EXPECT_EQ(t.table->GetColumns()[2]->headerBackColour, RGB(1, 2, 3));
        EXPECT_EQ(t.table->m_columnCount, 5);
        // The table grows by the whole new column, 400 + 100, and not merely to the 430 units the
        // columns need.
        EXPECT_EQ(t.table->GetWidth(), 500) << "330 + 100 no longer fits into 400";
    }
    {
        SCOPED_TRACE("move the second column to the front: it takes the first column's width");
        EditBench t;
        // The selection is set directly, so this block does not depend on the pointer or the
        // button layout.
        t.table->m_selectedColumn = 1;
        t.table->ExecuteCommand(CTable::kMoveLeftCommand);
        EXPECT_EQ(t.Keys(), (std::vector<std::string>{"lgHeader_No", "lgHeader_Pos", "lgHeader_Name", "(Notes)"}));
        // "No" gives up its 60 for the 40 of the place it moves into, while "Pos" keeps its own
        // 40. The columns together shrink from 330 to 310.
        EXPECT_EQ(t.Widths(), (std::vector<int>{40, 40, 150, 80}));
        t.table->m_selectedColumn = 0;
        t.table->ExecuteCommand(CTable::kMoveLeftCommand);
        EXPECT_EQ(t.Keys()[0], "lgHeader_No") << "the first column moves no further left";
        t.table->m_selectedColumn = 3;
        t.table->ExecuteCommand(CTable::kMoveRightCommand);
        EXPECT_EQ(t.Keys()[3], "(Notes)") << "nor the last further right";
    }
    {
        SCOPED_TRACE("an invalid selection does nothing, not even ask");
        EditBench t;
        BoxAnswer yes(IDYES);
        // One below the first index and one past the last of four columns. With Yes as the
        // standing answer, a deletion that got through would show in the column count.
        for (const int selected : {-1, 4}) {
            t.table->m_selectedColumn = selected;
            for (const int command : {CTable::kDeleteColumnCommand, CTable::kMoveLeftCommand, CTable::kMoveRightCommand,
                                      CTable::kColumnPropertiesCommand})
                t.table->ExecuteCommand(command);
        }
        EXPECT_EQ(t.table->GetColumns().size(), 4u);
        EXPECT_EQ(t.Widths(), (std::vector<int>{40, 60, 150, 80}));
        EXPECT_TRUE(yes.asked.empty());
    }
    {
        SCOPED_TRACE("delete a column: No keeps it, Yes takes it and its width");
        EditBench t;
        t.table->m_selectedColumn = 2;
        {
            // The scope ends this answer before the Yes answer is installed; otherwise its
            // destructor would clear the newer handler.
            BoxAnswer no(IDNO);
            t.table->ExecuteCommand(CTable::kDeleteColumnCommand);
            // The second button of a Yes/No box is No, so pressing Enter keeps the column.
            EXPECT_EQ(no.types, (std::vector<uint32_t>{MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2}));
        }
        EXPECT_EQ(t.table->GetColumns().size(), 4u);
        BoxAnswer yes(IDYES);
        t.table->ExecuteCommand(CTable::kDeleteColumnCommand);
        EXPECT_EQ(t.Keys(), (std::vector<std::string>{"lgHeader_Pos", "lgHeader_No", "(Notes)"}));
        // Table and column sum both lose the deleted 150: 400 - 150 = 250 and 330 - 150 = 180.
        EXPECT_EQ(t.table->GetWidth(), 250);
        EXPECT_EQ(t.table->m_totalWidth, 180);
        EXPECT_EQ(t.table->m_columnCount, 3);
    }
    {
        SCOPED_TRACE("deleting the only column asks the column question and removes the table");
        EditBench t;
        // This shortens the vector directly and leaves m_columnCount at 4, so the case rests on
        // the columns that are really there.
        t.table->Columns().resize(1);
        t.table->m_selectedColumn = 0;
        BoxAnswer yes(IDYES);
        t.table->ExecuteCommand(CTable::kDeleteColumnCommand);
        // Comparing the whole list also proves that no second question, about the table, follows
        // the first.
        EXPECT_EQ(yes.asked, (std::vector<std::string>{"Delete column: Do you want to delete this column?"}));
        EXPECT_FALSE(t.IsTableShown());
    }
}

TEST(TableEditingTest, HandleResizeAddsAndDropsColumnsAndKeepsWholeRows)
{
    struct Case {
        const char* what;
        int width;  // asked for by the handle at the right edge
        std::vector<std::string> keys;
        int widthAfter;
    };
    // The columns take 330 units.
    const Case cases[] = {
        {"350 wider than the columns: three new columns",
         680,
         {"lgHeader_Pos", "lgHeader_No", "lgHeader_Name", "(Notes)", "", "", ""},
         680},
        {"narrower: the keyless last column goes, the keyed ones stay",
         100,
         {"lgHeader_Pos", "lgHeader_No", "lgHeader_Name"},
         251},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EditBench t;
        // The handle takes the position of the pointer, so the table's left edge of 100 is added
        // to the wanted width. The y of 350 is the present bottom edge and leaves the height
        // alone.
        t.table->ResizeByHandle(QPoint(100 + c.width, 100 + 250), nullptr, 7);
        // Unlike Keys(), this puts just "Notes" in brackets. A new column is compared by its empty
        // key, whatever its caption.
        std::vector<std::string> keys;
        for (const auto& column : t.table->GetColumns())
            keys.push_back(column->key.empty() && column->caption == "Notes" ? "(Notes)" : column->key);
        EXPECT_EQ(keys, c.keys);
        // At 680 the columns leave 350 units free, and three columns are added. At 100 only the
        // keyless column may go; the keyed ones need 40 + 60 + 150 = 250, and the table stops one
        // unit above that.
        EXPECT_EQ(t.table->GetWidth(), c.widthAfter);
    }
    // Height: cut to whole rows below title and header; never less than one row.
    EditBench t;
    // Of the 255 units asked for, 255 - 50 - 20 = 185 are left for rows. Nine rows of 20 fit, so
    // the height becomes 50 + 20 + 180 = 250.
    t.table->ResizeByHandle(QPoint(500, 100 + 255), nullptr, 1);
    EXPECT_EQ(t.table->GetHeight(), 250);
    EXPECT_EQ(t.table->m_rowsPerPage, 9);
    // Ten units would not even hold the title. The result is title, header and one row: 50 + 20 +
    // 20 = 90.
    t.table->ResizeByHandle(QPoint(500, 100 + 10), nullptr, 1);
    EXPECT_EQ(t.table->GetHeight(), 90);
    EXPECT_EQ(t.table->m_rowsPerPage, 1);
    // The top handle keeps the bottom edge.
    t.table->ResizeByHandle(QPoint(300, 185), nullptr, 5);
    // The bottom edge is at 100 + 90 = 190. A top edge at 185 would leave 5 units, so the height
    // stays at its minimum of 90 and the bottom does not move.
    EXPECT_EQ(t.table->GetY() + t.table->GetHeight(), 190);
    EXPECT_EQ(t.table->GetHeight(), 90);
}

TEST(TableEditingTest, DraggingBordersAndLinesStopsAtTheirLimits)
{
    EditBench t;
    CDC dc(nullptr);
    // The first column's border lies at 100 + 39; dragged left it stops 10 units from the edge.
    EXPECT_EQ(t.table->TrackMouse(QPoint(139, 200), &dc, false), CTable::kWestEastCursor);
    // The last argument is the state of the mouse button. Without it the same point just shows the
    // cursor; with it the drag starts and the column is remembered until a call without the
    // button.
    EXPECT_EQ(t.table->TrackMouse(QPoint(139, 200), &dc, true), CTable::kWestEastCursor);
    EXPECT_EQ(t.table->GetResizingColumn(), 0);
    EXPECT_EQ(t.table->TrackMouse(QPoint(120, 200), &dc, true), CTable::kWestEastCursor);
    // The border at offset 20 belongs to the column, which makes it 21 wide. That takes 40 - 21 =
    // 19 units off the table as well.
    EXPECT_EQ(t.table->GetColumns()[0]->width, 21);
    EXPECT_EQ(t.table->GetWidth(), 400 - 19) << "the table follows the column";
    // Offset 7 is too close to the column's left edge. The move is ignored, and the width stays at
    // 21 instead of snapping to the limit.
    EXPECT_EQ(t.table->TrackMouse(QPoint(107, 200), &dc, true), CTable::kWestEastCursor);
    EXPECT_EQ(t.table->GetColumns()[0]->width, 21) << "9 units or less do not move it";
    // The button is up, which ends the drag, but the pointer still rests on the moved border, so
    // the cursor does not change.
    EXPECT_EQ(t.table->TrackMouse(QPoint(120, 200), &dc, false), CTable::kWestEastCursor);
    EXPECT_EQ(t.table->GetResizingColumn(), -1);
    EXPECT_EQ(t.table->TrackMouse(QPoint(600, 200), &dc, false), CTable::kArrowCursor) << "outside the table";

    // The title line dragged far down stops where one row, the header and the borders remain.
    EditBench low;
    // x = 300 lies inside the third column, away from the column borders at 139, 198 and 347, so
    // just the title line can be hit.
    EXPECT_EQ(low.table->TrackMouse(QPoint(300, 100 + 50), &dc, false), CTable::kNorthSouthCursor);
    const int height = low.table->GetHeight();
    EXPECT_EQ(low.table->TrackMouse(QPoint(300, 100 + 52), &dc, true), CTable::kNorthSouthCursor);
    EXPECT_EQ(low.table->m_titleHeight, 52);
    // The title's two extra units go onto the table's height, so the space for the rows is
    // unchanged.
    EXPECT_EQ(low.table->GetHeight(), height + 2);
    EXPECT_TRUE(low.table->IsDraggingLine());
    // A table whose body is already below one row and the header: the title gives way.
    low.table->SetRect(100, 100, 400, 80);
    low.table->TrackMouse(QPoint(300, 100 + 60), &dc, true);
    // The drag is still on, with the title at 52. Moving the line to 160 adds 8 units, and the
    // height goes from 80 to 88. A title of 60 would leave 28 for header and row, so it is cut to
    // 48.
    EXPECT_EQ(low.table->GetHeight(), 88);
    EXPECT_EQ(low.table->m_titleHeight, 88 - 20 - 20) << "one row and the header stay";
    EXPECT_EQ(low.table->TrackMouse(QPoint(300, 100 + 1), &dc, false), CTable::kFourWayCursor);
    EXPECT_FALSE(low.table->IsDraggingLine());
}

// The list laid over the table; `arrange` changes it as the user would.
void EditInList(EditBench& t, const std::function<void(CUTF8EditListCtrl&)>& arrange)
{
    // Shows the window, starts the editing and waits for the list's columns before the arrangement
    // is made. Ending the edit is left to the caller, as the tests differ in how it ends.
    t.bench.Window().show();
    // A failed ASSERT returns from this helper alone: the arrangement is then skipped, but the
    // calling test goes on.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&t.bench.Window()));
    t.bench.Window().StartInPlaceEdit(t.table);
    CUTF8EditListCtrl& list = t.List();
    // The columns arrive while events are processed, so the wait keeps the event loop running.
    // Three are expected of the table's four, because "Notes" has no key to find in the view.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list.GetColumnCount() == 3; }, 5000));
    arrange(list);
}

int ListColumnOf(CUTF8EditListCtrl& list, const std::string& key)
{
    // Goes from the key to the view's column and from that column's id to the list's index, since
    // the two number their columns separately. It needs the list's open view, so it works only
    // during the editing, and gives -1 for a key the view does not know.
    const CTTView* view = list.GetOpenView();
    const int index = view->FindColumnIndex(key);
    return index < 0 ? -1 : list.FindColumnIndex(view->GetColumn(index)->GetId());
}

TEST(TableEditingTest, TheListsArrangementBecomesTheTablesColumns)
{
    EditBench t;
    // The 2 on "No" must come out as a right-aligned list column below. The font height set next
    // serves twice, for the list's font and for the style of the added column.
    t.table->Columns()[1]->headerAlign = 2;
    t.table->Columns()[0]->dataFont.lfHeight = -11;
    EditInList(t, [&](CUTF8EditListCtrl& list) {
        EXPECT_FALSE(list.isHidden());
        EXPECT_TRUE(t.table->IsInPlaceEditing());
        EXPECT_EQ(t.bench.Window().GetInPlaceEditTable(), t.table);
        EXPECT_EQ(list.GetListFont().lfHeight, -11) << "the first column's data font";
        // The keyless column has no view column to show; the others show at their widths - 1.
        EXPECT_EQ(list.GetColumnWidth(0), 39);
        // 150 - 1 is the table's width for "Name"; the view's own 160 would give 159.
        EXPECT_EQ(list.GetColumnWidth(2), 149);
        EXPECT_EQ(list.GetColumnFormat(1), LVCFMT_RIGHT);
        EXPECT_FALSE(SaveScreenshot(t.bench.Window(), "printing_table_in_place_list").empty());
        // Hide "No", add "Laps", put "Name" first, widen "Laps".
        list.HideColumn(list.GetColumnParam(ListColumnOf(list, "lgHeader_No")));
        list.ShowViewColumn("lgHeader_Laps");
        // The indexes are looked up after hiding and showing, since both change the set of list
        // columns. Reordering changes just the display order, so the index of "Laps" still holds
        // for the width set after it.
        const int name = ListColumnOf(list, "lgHeader_Name");
        const int pos = ListColumnOf(list, "lgHeader_Pos");
        const int laps = ListColumnOf(list, "lgHeader_Laps");
        ASSERT_TRUE(list.SetColumnOrderArray({name, pos, laps}));
        list.SetColumnWidth(laps, 299);
    });
    t.bench.Window().EndInPlaceEdit();
    EXPECT_EQ(t.Keys(), (std::vector<std::string>{"lgHeader_Name", "lgHeader_Pos", "lgHeader_Laps", "(Notes)"}));
    // Each listed column gets its unit back: 149 + 1, 39 + 1 and 299 + 1. "Notes" was not in the
    // list and keeps both its 80 and its place at the end.
    EXPECT_EQ(t.Widths(), (std::vector<int>{150, 40, 300, 80}));
    const CTableColumn& laps = *t.table->GetColumns()[2];
    EXPECT_EQ(laps.caption, "Laps") << "the view's caption";
    EXPECT_EQ(laps.headerAlign, 2) << "a right-aligned view column";
    EXPECT_EQ(laps.dataAlign, 2);
    EXPECT_EQ(laps.dataFont.lfHeight, -11) << "the first column's style";
    EXPECT_EQ(t.table->m_columnCount, 4);
    // 150 + 40 + 300 = 490 counts the listed columns, without the 80 of "Notes".
    EXPECT_EQ(t.table->GetWidth(), 490) << "widened to the list's widths, never narrowed";
    EXPECT_TRUE(t.List().isHidden());
    EXPECT_FALSE(t.table->IsInPlaceEditing());
    EXPECT_EQ(t.bench.Window().GetInPlaceEditTable(), nullptr);
    EXPECT_EQ(t.List().GetOpenView(), nullptr);
}

TEST(TableEditingTest, RowHeightDialogClampsAndEndsTheEditingWithoutCopying)
{
    struct Case {
        const char* typed;
        int expected;
    };
    // The allowed range is 5 to 99: one value below it, one above it, and one inside that is taken
    // as typed.
    for (const Case& c : {Case{"3", 5}, Case{"150", 99}, Case{"24", 24}}) {
        SCOPED_TRACE(c.typed);
        EditBench t;
        EditInList(t, [&](CUTF8EditListCtrl& list) {
            // The hidden column is the marker: copying the list back would leave three columns,
            // and the test expects four.
            list.HideColumn(list.GetColumnParam(ListColumnOf(list, "lgHeader_No")));
            // The callback is registered before the command, so it is waiting when the dialog
            // opens, and it closes the dialog itself.
            WhenOpen<CRowHeightDialog>([&c](CRowHeightDialog* dialog) {
                EXPECT_EQ(dialog->GetDlgItem<QSpinBox>(CRowHeightDialog::kSpin)->value(), 20);
                auto* edit = dialog->GetDlgItem<CUTF8Edit>(CRowHeightDialog::kEdit);
                // Selecting the old 20 first makes the typed digits replace it instead of adding
                // to it.
                edit->selectAll();
                QTest::keyClicks(edit, c.typed);
                if (std::string(c.typed) == "24")
                    SaveScreenshot(*dialog, "printing_row_height_dialog");
                dialog->OnOK();
            });
            list.OnCommand(CUTF8EditListCtrl::kRowHeightCommand);
        });
        // The header takes trunc(7 x 1.2) = 8 units and leaves 242, without counting the title: 48
        // rows of 5, 2 rows of 99 or 10 rows of 24.
        EXPECT_EQ(t.table->m_rowHeight, c.expected);
        // Below the header's own height, 120 % of its 7-unit font.
        EXPECT_EQ(t.table->m_rowsPerPage, (250 - 8) / c.expected);
        EXPECT_EQ(t.table->GetColumns().size(), 4u) << "the hidden column is not copied back";
        // No test code ended the editing here; confirming the dialog did.
        EXPECT_FALSE(t.table->IsInPlaceEditing());
    }
}

TEST(TableEditingTest, HeaderClickOpensTheColumnsPropertiesAndRowsFollowItsFonts)
{
    EditBench t;
    EditInList(t, [&](CUTF8EditListCtrl& list) {
        // The menu offers the column settings and the row height.
        std::unique_ptr<CZTLMenu> menu = list.BuildMenu();
        ASSERT_EQ(menu->GetMenuItemCount(), 2);
        EXPECT_EQ(menu->GetItem(0)->m_nCommand, 33401u);
        EXPECT_EQ(menu->GetItem(1)->m_pszText.toStdString(), "Change row height");
        EXPECT_EQ(list.toolTip().toStdString(), "Right-click for the menu");

        // Kept just to show that the dialog came up. It is compared with null and not used once
        // the dialog has closed.
        CHeaderAdjustDialog* opened = nullptr;
        WhenOpen<CHeaderAdjustDialog>([&](CHeaderAdjustDialog* dialog) {
            opened = dialog;
            // The changes are made straight on the table's columns while the dialog is open, and
            // OK applies them. The two fonts sit on different columns, so the heights must come
            // from a look at several columns, not just the first or the clicked one.
            t.table->Columns()[1]->dataFont.lfHeight = -20;
            t.table->Columns()[2]->headerFont.lfHeight = -15;
            dialog->OnOK();
        });
        QHeaderView* header = list.GetHeaderCtrl();
        // Ten pixels inside the second section, clear of the divider, where a press would begin a
        // resize instead of a click.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(1) + 10, header->height() / 2));
        EXPECT_NE(opened, nullptr);
        // Rows cannot be selected by clicking.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.GetItemRect(0).center());
        EXPECT_EQ(list.GetSelectedCount(), 0);
    });
    EXPECT_EQ(t.table->m_rowHeight, 24) << "trunc(20 x 1.2)";
    EXPECT_EQ(t.table->m_headerHeight, 18) << "trunc(15 x 1.2)";
    // 250 - 18 = 232 units hold nine rows of 24. These checks come before the editing ends, so the
    // new heights are already in force during it.
    EXPECT_EQ(t.table->m_rowsPerPage, (250 - 18) / 24);
    t.bench.Window().EndInPlaceEdit();
}

TEST(TableEditingTest, TheDesignerStartsTheListOnAClickAndEndsItOnTheNext)
{
    EditBench t;
    // Switches the hint back on, which the bench had turned off; the value goes to the temporary
    // profile.
    AppProfile().WriteProfileInt("Modules\\PrintPrev\\Dialog", "ShowInfoNextTime", 1);
    CMainWnd& window = t.bench.Window();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    bool informed = false;
    // Registered before the click, because the hint appears while that click is being handled.
    WhenOpen<CInfoDialog>([&informed](CInfoDialog* info) {
        informed = true;
        info->OnOK();
    });
    // Layout units are window pixels at zoom 1 and no scroll.
    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(300, 250));
    EXPECT_TRUE(informed) << "the hint shows while the list opens";
    EXPECT_EQ(window.GetInPlaceEditTable(), t.table);
    EXPECT_TRUE(window.IsModified());
    ASSERT_TRUE(QTest::qWaitFor([&] { return t.List().GetColumnCount() == 3; }, 5000));
    // Paints at once, so the list's geometry is read after a paint of the window.
    window.repaint();
    // The top is the table's 100 plus the title's 50. The height stays the table's full 250 and is
    // not reduced by the title.
    EXPECT_EQ(t.List().geometry(), QRect(98, 150, 400, 250)) << "laid over the table below its title";
    // The table begins at 100, 100, so this click falls outside it and ends the editing.
    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(window.GetInPlaceEditTable(), nullptr);
    EXPECT_TRUE(t.List().isHidden());
    // The view's columns came back as the table's, unchanged.
    EXPECT_EQ(t.Keys(), (std::vector<std::string>{"lgHeader_Pos", "lgHeader_No", "lgHeader_Name", "(Notes)"}));
}

}  // namespace
}  // namespace ravelo::test
