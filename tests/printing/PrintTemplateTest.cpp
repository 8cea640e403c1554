// Print templates in the workspace: golden templates of pmt.py at every version read and written
// back as pmt.py writes them again, the version cases of the template and its tables, linked
// names kept inside the print folder, the table's rows per page and continuation, its sorting
// and merge columns.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QPrinterInfo>

#include "Libraries/Printing/Text.h"
#include "tests/printing/PrintTemplateSupport.h"

namespace ravelo::test {
namespace {

// One bench serves every version in turn, so each Load has to replace all that the previous
// template left behind; a leftover object, name or screen would show up in the written bytes.
TEST(PrintTemplateTest, GoldenTemplatesOfEveryVersionLoadAndSaveAsTheReferenceWritesThemAgain)
{
    TemplateBench bench;
    for (uint32_t version : {8u, 11u, 12u, 16u, 18u, 22u}) {
        SCOPED_TRACE(version);
        const std::vector<uint8_t> golden = bench.Golden(version);
        ASSERT_TRUE(bench.Load(golden));
        const std::string upgraded = bench.Path("upgraded.pmt");
        // The expected bytes come from the tool, not from the workspace: it reads the same golden
        // file that Golden has just left in the bench's folder and rewrites it for the given page.
        Tool("upgrade '" + bench.Path("golden" + std::to_string(version) + ".pmt") + "' '" + upgraded + "' 210 297 9");
        const std::vector<uint8_t> written = WrittenTemplate(bench.Workspace());
        // The byte vectors are compared by hand so that a mismatch reports the tool's readable
        // diff of the two files and not a dump of raw bytes. ADD_FAILURE lets the loop go on to
        // the next version.
        if (written != BytesOf(ReadWholeFile(upgraded))) {
            const std::string mine = bench.Path("written.pmt");
            WriteWholeFile(mine, std::string(written.begin(), written.end()));
            ADD_FAILURE() << Tool("diff '" + mine + "' '" + upgraded + "'");
        }
        // A version 22 file needs no upgrade, so it must come back byte for byte. The template is
        // written a second time here, which also shows that writing leaves the workspace
        // unchanged.
        if (version == 22) {
            EXPECT_EQ(WrittenTemplate(bench.Workspace()), golden);
        }
    }
}

TEST(PrintTemplateTest, TheVersionCasesOfTheTemplateAndItsTables)
{
    // Each case gives the arguments for the golden file and the state expected after loading it.
    // An empty extra keeps the tool's own page size and screen count.
    struct Case {
        const char* what;
        uint32_t version;
        const char* extra;  // width, height, screens for pmt.py
        // Relative change of the page size, new minus stored over stored. For 216 x 279 read onto
        // 210 x 297 that is (210 - 216) / 216, about -0.028, and (297 - 279) / 279, about 0.065.
        // It is 0 when nothing is scaled.
        float sx, sy;
        int listObjects, screens;
        const char* header;
        // Compared with the second source value, index 1; version 8 stores none and must give -1.
        int32_t sourceValue2;
    };
    // The object count includes generated continuations, which is why it rises from 2 to 3 once
    // tables carry one. The last case shows that a stored screen count of 0 still gives one
    // screen, so code that takes the front screen has something to take.
    const Case cases[] = {
        {"v8: no names, values or objects", 8, "", 0, 0, 0, 2, "", -1},
        {"v11: portrait on paper 9", 11, "", 0, 0, 2, 2, "", 5},
        {"v16 at 216 x 279 on A4", 16, "216 279", -6.0f / 216, 18.0f / 279, 3, 2, "", 5},
        {"this system's file", 22, "", 0, 0, 3, 2, "\\Print\\A4\\Header.pmt", 5},
        {"a screen count of 0", 22, "210 297 0", 0, 0, 3, 1, "\\Print\\A4\\Header.pmt", 5},
    };
    TemplateBench bench;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(bench.Load(bench.Golden(c.version, c.extra)));
        CWorkspace& w = bench.Workspace();
        EXPECT_EQ(w.GetPageSetup().GetOrientation(), SPrinterSettings::kPortrait);
        EXPECT_EQ(w.GetPageSetup().GetPaper(), 9);
        EXPECT_FLOAT_EQ(w.GetLastScaleX(), c.sx);
        EXPECT_FLOAT_EQ(w.GetLastScaleY(), c.sy);
        // A table with one continuation from v15 on: three objects in the list.
        EXPECT_EQ(static_cast<int>(w.GetObjects().size()), c.listObjects);
        EXPECT_EQ(w.GetScreenCount(), c.screens);
        EXPECT_EQ(w.GetHeaderName(), c.header);
        EXPECT_EQ(w.GetSourceValues()[1], c.sourceValue2);
        EXPECT_EQ(w.GetCurrentScreen(), w.GetScreens().front().get());
        if (c.version == 16) {
            // The text stored at (120, 100) moves by the scale factors.
            const CDrawObject* text = w.GetObjects().front().get();
            // The offset is cut to a whole number before it is added, not the sum. For x, 120 *
            // -0.0278 is -3.33, cut to -3, giving 117; cutting the sum 116.67 would give 116. For
            // y, 100 * 0.0645 is 6.45, cut to 6, giving 106.
            EXPECT_EQ(text->GetX(), 120 + static_cast<int>(120 * c.sx));
            EXPECT_EQ(text->GetY(), 100 + static_cast<int>(100 * c.sy));
        }
    }

    // Columns before v7 have no header text, before v14 a view column index instead of a key;
    // tables before v13 no view name, before v22 pages of their own.
    struct ColumnCase {
        // A column is identified either by key or by legacyIndex, and the other one stays at its
        // unset value, "" or -1. The checks look at the second column, hence the legacy index 1.
        uint32_t version;
        const char* displayAs;
        const char* key;
        int32_t legacyIndex;
        const char* viewName;
    };
    const ColumnCase columns[] = {{6, "", "", 1, ""},
                                  {12, "No", "", 1, ""},
                                  {14, "No", "lgHeader_No", -1, "lgView_Results"},
                                  {22, "No", "lgHeader_No", -1, "lgView_Results"}};
    for (const ColumnCase& c : columns) {
        SCOPED_TRACE(c.version);
        ASSERT_TRUE(bench.Load(bench.Golden(c.version)));
        // The first screen's own table, which every version holds.
        const CResultScreen& first = *bench.Workspace().GetScreens().front();
        ASSERT_EQ(first.GetOwnObjects().size(), 2u);
        // The list of own objects holds CDrawObject pointers, so the cast doubles as a check that
        // the first one really is a table; the null test must come before its members are read.
        auto* table = dynamic_cast<CTable*>(first.GetOwnObjects().front().get());
        ASSERT_NE(table, nullptr);
        ASSERT_EQ(table->GetColumns().size(), 3u);
        EXPECT_EQ(table->GetColumns()[1]->displayAs, c.displayAs);
        EXPECT_EQ(table->GetColumns()[1]->key, c.key);
        EXPECT_EQ(table->GetColumns()[1]->legacyIndex, c.legacyIndex);
        EXPECT_EQ(table->m_viewName, c.viewName);
        // Expected for every version here, including those whose files hold no such setting for
        // the table.
        EXPECT_EQ(table->m_autoCreatePages, 1u);
    }
}

// A linked name comes from the file and later decides which other template gets loaded, so a name
// that does not pass is emptied and not merely reported. The template itself still loads.
TEST(PrintTemplateTest, LinkedNamesAreUsedOnlyInsideThePrintFolder)
{
    struct Case {
        const char* stored;
        const char* kept;
    };
    // The first name shows the part up to and including Documents replaced by \Print; the second
    // is already in the kept form. Most rejected names break one rule each: a ".." step, another
    // extension than .pmt, no backslash before Print, Print as the tail of a longer folder name,
    // another folder, or a doubled backslash.
    const Case cases[] = {
        {"C:\\Data\\Documents\\A4\\Header.pmt", "\\Print\\A4\\Header.pmt"},
        {"\\Print\\Letter\\Footer.pmt", "\\Print\\Letter\\Footer.pmt"},
        {"Print\\..\\Config\\Server.xml", ""},
        {"\\Print\\..\\Config\\Server.pmt", ""},
        {"\\Print\\A4\\Header.xml", ""},
        {"Print\\A4\\Header.pmt", ""},  // "Print" at the start: nothing stands before it
        {"C:\\Other\\Header.pmt", ""},
        {"xPrint\\A4\\Header.pmt", ""},
        {"\\Print\\A4\\\\Header.pmt", ""},
    };
    TemplateBench bench;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        std::string json = R"({"version": 22, "header": ")";
        // Backslashes are doubled because the name goes into a JSON string: \Print must be written
        // as \\Print there, as a single backslash would start an escape sequence.
        for (const char* p = c.stored; *p != 0; ++p)
            json += *p == '\\' ? std::string("\\\\") : std::string(1, *p);
        // The footer stays empty, so the header is the only name that can lead to a pending load.
        json += R"(", "footer": "", "pageWidth": 210, "pageHeight": 297, "landscape": 0, "paper": 9,)"
                R"("source": [-1, -1, -1], "source4": 0, "objects": [], "screens": []})";
        ASSERT_TRUE(bench.Load(bench.Make(json)));
        EXPECT_EQ(bench.Workspace().GetHeaderName(), c.kept);
        // A kept name queues one load and a rejected one queues none, so an emptied name never
        // reaches the loading step.
        EXPECT_EQ(bench.Workspace().GetPendingLoads(), *c.kept != 0 ? 1 : 0);
    }
}

// One table layout, the page it is asked about and the rows expected there. Cells, rows and the
// start position count from 0, pages from 1.
struct SRowCase {
    const char* what;
    int rows;
    int rowsPerPage;
    int start;
    bool reversed;
    int continuations;
    // Passed to SetOwnerLink: 0 for a table in the workspace's list, otherwise the screen the
    // table belongs to.
    uint32_t owner;
    int page;
    std::vector<std::pair<int, int>> master;  // data row and the view row it shows, -1 for none
    int pages;
};

// With a master and its continuations side by side, a page uses up rowsPerPage rows for each of
// them. On page 2 of 45 rows with one continuation the master therefore starts at 2 * 20 = 40,
// shows 44 in cell 4 and nothing in cell 5. Reversed order counts down from the last row: cell 19
// on page 1 shows 44 - 19 = 25.
TEST(PrintTemplateTest, TablesShowTheirBlockOfRowsOnEachPage)
{
    // A list table whose rows fit on one page repeats them on later pages, so page 3 of 10 rows
    // looks like page 1. A screen's table likewise begins with row 0 although its screen is the
    // second. PagesNeeded is 0 for a single row, and also when the start position equals the rows
    // per page.
    const SRowCase cases[] = {
        {"45 rows, one continuation, page 1", 45, 20, 0, false, 1, 0, 1, {{0, 0}, {19, 19}}, 2},
        {"45 rows, one continuation, page 2", 45, 20, 0, false, 1, 0, 2, {{0, 40}, {4, 44}, {5, -1}}, 2},
        {"reversed", 45, 20, 0, true, 1, 0, 1, {{0, 44}, {19, 25}}, 2},
        {"a list table of 10 rows, page 1", 10, 20, 0, false, 0, 0, 1, {{0, 0}, {9, 9}, {10, -1}}, 1},
        {"a list table of 10 rows, page 3", 10, 20, 0, false, 0, 0, 3, {{0, 0}, {9, 9}, {10, -1}}, 1},
        {"a screen's table of 10 rows", 10, 20, 0, false, 0, 2, 2, {{0, 0}, {9, 9}}, 1},
        {"start position 5", 30, 20, 5, false, 0, 0, 1, {{0, 5}, {19, 24}}, 2},
        {"no rows of its own per page", 30, 5, 5, false, 0, 0, 1, {{0, 5}}, 0},
        {"one row", 1, 20, 0, false, 0, 0, 1, {{0, 0}, {1, -1}}, 0},
    };
    for (const SRowCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new bench for each case gives a new client, so the view of the same name does not
        // carry rows over from the case before.
        TemplateBench bench;
        auto master = std::make_unique<CTable>(nullptr, &bench.Comm(), &bench.Window(), CDrawObject::kTable,
                                               CDrawObject::kTemplateOrigin);
        master->m_rowsPerPage = c.rowsPerPage;
        master->m_startPosition = c.start;
        master->m_reversedOrder = c.reversed ? 1 : 0;
        master->SetOwnerLink(c.owner);
        // Taken before the move below: AddObject receives the ownership, and the plain pointer
        // then remains the way to reach the table.
        CTable* table = master.get();
        bench.Workspace().AddObject(std::move(master));
        std::vector<CTable*> continuations;
        for (int k = 0; k < c.continuations; ++k)
            continuations.push_back(static_cast<CTable*>(bench.Window().AddChildAt(table, QPoint(500, 100 + 10 * k))));
        table->SyncContinuations();
        CTTView* view = bench.View("lgView_Results");
        table->BindView(view);
        TemplateBench::Fill(*view, ResultColumns(), ResultRows(c.rows));
        for (const auto& [r, shown] : c.master)
            EXPECT_EQ(table->RowForCell(r, c.page), shown) << "row " << r;
        EXPECT_EQ(table->PagesNeeded(), c.pages);
        if (c.continuations == 1) {
            // The next block beside the master, in either order.
            EXPECT_EQ(continuations[0]->RowForCell(0, c.page), c.page == 1 ? (c.reversed ? 24 : 20) : -1);
            EXPECT_EQ(continuations[0]->RowForCell(19, c.page), c.page == 1 ? (c.reversed ? 5 : 39) : -1);
        }
    }
}

// A continuation is derived from its master: the file keeps only its place, and loading builds the
// table again from that.
TEST(PrintTemplateTest, ContinuationsAreNotSavedAsObjectsAndComeBackWithTheirMaster)
{
    TemplateBench bench;
    ASSERT_TRUE(bench.Load(bench.Golden(22)));
    std::vector<CTable*> tables = bench.Tables();
    ASSERT_EQ(tables.size(), 2u);
    // The order of the two tables in the list is not relied on; the generated one is the
    // continuation.
    CTable* continuation = tables[0]->IsGenerated() ? tables[0] : tables[1];
    CTable* master = continuation->GetMaster();
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(continuation->GetContinuationIndex(), 1);
    EXPECT_EQ(continuation->GetRect(), QRect(480, 200, 320, 300));
    EXPECT_EQ(continuation->m_rowsPerPage, master->m_rowsPerPage);
    EXPECT_EQ(continuation->GetColumns().size(), master->GetColumns().size());
    // A continuation cannot be copied on its own, and a copy of the master is an ordinary table.
    // Callers of Clone have to expect null.
    EXPECT_EQ(continuation->Clone(), nullptr);
    std::unique_ptr<CDrawObject> copy = master->Clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->IsGenerated());

    // Saved once, with the continuation's place in its master's record; loaded again it is back.
    const std::vector<uint8_t> saved = WrittenTemplate(bench.Workspace());
    ASSERT_TRUE(bench.Load(saved));
    EXPECT_EQ(bench.Tables().size(), 2u);
    // Equal bytes after a second round show that nothing piles up. If the continuation were also
    // saved as an object, each load and save would add another table.
    EXPECT_EQ(WrittenTemplate(bench.Workspace()), saved);
}

TEST(PrintTemplateTest, TheViewSortsByTheClassWhenAskedAndMergesLoseMissingRunColumns)
{
    // The sort column is an index into the view's columns, with -1 for none; index 1 of Pos, No,
    // Name is lgHeader_No. Sorting by class wins over the chosen column when the view has a class
    // column. Without a class column, and with no column chosen, the position is used.
    struct Case {
        const char* what;
        const char* byClass;
        bool classColumn;
        int32_t sortColumn;
        const char* sortKey;
    };
    const Case cases[] = {
        {"by class with a sort column", "1", true, 1, "lgHeader_Class"},
        {"by class without a class column", "1", false, -1, "lgHeader_Pos"},
        {"the chosen column", "0", true, 1, "lgHeader_No"},
        {"the position", "0", true, -1, "lgHeader_Pos"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TemplateBench bench;
        // The table is declared after the bench and so is destroyed before it, while the client
        // and window it points to still exist. Keep this order.
        CTable table(nullptr, &bench.Comm(), &bench.Window(), CDrawObject::kTable, CDrawObject::kTemplateOrigin);
        table.m_sortColumn = c.sortColumn;
        CParameters parameters;
        parameters.SetUInt("UniqueID", 0x40000001);
        parameters.SetString("SortByClass", c.byClass);
        table.OpenView("lgView_Results", parameters);
        ASSERT_NE(table.GetView(), nullptr);
        // The sort key can only be settled once the layout is known, since it depends on which
        // columns the view has; the checks therefore follow the filling.
        TemplateBench::Fill(*table.GetView(), ResultColumns(c.classColumn), ResultRows(4, c.classColumn));
        EXPECT_EQ(table.GetSortKey(), c.sortKey);
        // The table's own key and the one the view actually sorts by are checked separately, as
        // they are held in two objects.
        EXPECT_EQ(table.GetView()->GetSortKey(), c.sortKey);
    }
    // Neither a class nor a position column: nothing is sorted.
    TemplateBench bench;
    CTable table(nullptr, &bench.Comm(), &bench.Window(), CDrawObject::kTable, CDrawObject::kTemplateOrigin);
    CParameters parameters;
    parameters.SetUInt("UniqueID", 0x40000001);
    parameters.SetString("SortByClass", "1");
    table.OpenView("lgView_Results", parameters);
    TemplateBench::Fill(*table.GetView(), {{"lgHeader_No", kCellString, "No"}}, {});
    EXPECT_EQ(table.GetSortKey(), "");

    // A merge template with run columns 1 to 4 on a merge of two runs.
    CTable merge(nullptr, &bench.Comm(), &bench.Window(), CDrawObject::kTable, CDrawObject::kTemplateOrigin);
    // These columns are built by hand with texts of their own, "Run 1" to "Run 4", so that the
    // result shows which texts were taken over from the view.
    for (int i = 1; i <= 4; ++i) {
        auto column = std::make_unique<CTableColumn>();
        column->key = "lgHeader_RunName" + std::to_string(i);
        column->displayAs = "Run " + std::to_string(i);
        merge.Columns().push_back(std::move(column));
    }
    merge.m_columnCount = 5;
    CParameters mergeParameters;
    mergeParameters.SetUInt("UniqueID", 0x20000001);
    merge.OpenView("lgView_MergeResults", mergeParameters);
    TemplateBench::Fill(*merge.GetView(),
                        {{"lgHeader_Pos", kCellString, "Pos"},
                         {"lgHeader_RunName1", kCellString, "Heat 1"},
                         {"lgHeader_RunName2", kCellString, "Heat 2"}},
                        {});
    std::vector<std::string> shown;
    for (const auto& column : merge.GetColumns())
        shown.push_back(column->key + "=" + column->displayAs);
    // Columns found in the view take its header text, so "Run 1" becomes "Heat 1". Those for runs
    // 3 and 4 lose key and text but stay in the list, which keeps the number of columns at four.
    EXPECT_EQ(shown, (std::vector<std::string>{"lgHeader_RunName1=Heat 1", "lgHeader_RunName2=Heat 2", "=", "="}));
}

TEST(PrintTemplateTest, ScreensFollowWhatTheObjectsNeedAndAreWalkedInHitTestOrder)
{
    TemplateBench bench;
    CWorkspace& w = bench.Workspace();
    // Without a printer the page stays A4 portrait, without printer settings.
    if (QPrinterInfo::defaultPrinter().isNull()) {
        // Done only where there is no default printer, because a real one would bring its own
        // paper and settings and the fixed size below would not hold.
        w.GetPageSetup().InitFromDefaultPrinter();
        EXPECT_FALSE(w.GetPageSetup().GetDeviceMode().has_value());
        EXPECT_EQ(w.GetPageSetup().GetPageSize(), QSize(677, 958));
    }
    w.ClearTemplate();
    ASSERT_EQ(w.GetScreenCount(), 1);
    EXPECT_EQ(w.GetScreens().front()->m_name, "Screen 1");
    auto owned = std::make_unique<CTable>(nullptr, &bench.Comm(), &bench.Window(), CDrawObject::kTable,
                                          CDrawObject::kTemplateOrigin);
    CTable* table = owned.get();
    // Set before the rows arrive, because the number of screens follows from it: 35 rows at 10 a
    // page fill three screens and leave 5 rows for a fourth.
    table->m_rowsPerPage = 10;
    w.AddObject(std::move(owned));
    auto text = std::make_unique<CText>(&bench.Comm(), &bench.Window(), CDrawObject::kTemplateOrigin);
    CDrawObject* shared = text.get();
    w.AddObject(std::move(text));
    CTTView* view = bench.View("lgView_Results");
    table->BindView(view);
    TemplateBench::Fill(*view, ResultColumns(), ResultRows(35));
    // 35 rows of 10 a page: four screens, made as the rows arrived.
    ASSERT_EQ(w.GetScreenCount(), 4);
    EXPECT_TRUE(w.IsFirstScreen());
    EXPECT_EQ(w.GetPageLabel(), "Screen 1/4");
    // Stepping back from the first screen, like stepping on from the last one below, stays where
    // it is and does not wrap round.
    w.ShowPreviousScreen();
    EXPECT_EQ(w.GetPageLabel(), "Screen 1/4");
    w.ShowLastScreen();
    EXPECT_TRUE(w.IsLastScreen());
    w.ShowNextScreen();
    EXPECT_EQ(w.GetPageLabel(), "Screen 4/4");
    w.ShowPreviousScreen();
    EXPECT_EQ(w.GetPageLabel(), "Screen 3/4");
    EXPECT_EQ(w.GetCurrentScreen()->GetPageNumberText(), "Page 3/4");

    // Fewer rows: the current screen goes first, the rest are numbered again.
    table->m_rowsPerPage = 20;
    // Assigning the field tells nobody, so the screens must be updated explicitly. 35 rows at 20 a
    // page need two, and the current screen, which was the third, no longer exists.
    bench.Window().UpdateScreens();
    ASSERT_EQ(w.GetScreenCount(), 2);
    EXPECT_TRUE(w.IsFirstScreen());
    EXPECT_EQ(w.GetScreens()[1]->m_number, 2);

    // Own objects come first in hit-test order, then the workspace's from the top.
    CResultScreen& screen = *w.GetScreens().front();
    auto own = std::make_unique<CText>(&bench.Comm(), &bench.Window(), CDrawObject::kTemplateOrigin);
    CDrawObject* mine = own.get();
    screen.AddOwnObject(std::move(own));
    // First starts the walk and Next continues it from a position the screen remembers, so the
    // calls depend on their order. The text comes before the table because it was added later and
    // lies on top; null ends the walk.
    EXPECT_EQ(screen.First(), mine);
    EXPECT_EQ(screen.Next(), shared);
    EXPECT_EQ(screen.Next(), table);
    EXPECT_EQ(screen.Next(), nullptr);
    // The call goes through the screen, but the object is a shared one, so it is the workspace's
    // list that gets reordered: front is the top, back the bottom.
    screen.SendToBack(shared);
    EXPECT_EQ(w.GetObjects().back().get(), shared);
    screen.BringToFront(shared);
    EXPECT_EQ(w.GetObjects().front().get(), shared);

    // The own font takes face and character set everywhere and keeps every size.
    LOGFONTW font;
    font.lfFaceName = u"Liberation Serif";
    // A height unlike any in use, so that a size wrongly taken over would show; the title font
    // must keep -14 and the screen's font -11.
    font.lfHeight = -40;
    w.ApplyFont(font);
    EXPECT_EQ(table->m_titleFont.lfFaceName, u"Liberation Serif");
    EXPECT_EQ(table->m_titleFont.lfHeight, -14);
    EXPECT_EQ(static_cast<CText*>(mine)->m_font.lfFaceName, u"Liberation Serif");
    EXPECT_EQ(screen.m_font.lfHeight, -11);

    // Bands: header 75 high at the top; the footer 70 high, 75 in landscape reaching below the page.
    screen.ComputeBands();
    EXPECT_EQ(screen.GetHeaderBand(), QRect(100, 20, 677, 75));
    // The footer's top is 20 + 958 - 70 = 908, so it ends at 978, exactly at the bottom of the
    // page.
    EXPECT_EQ(screen.GetFooterBand(), QRect(100, 20 + 958 - 70, 677, 70));
    w.GetPageSetup().SetDeviceMode(SPrinterSettings{"", SPrinterSettings::kLandscape, 9});
    screen.ComputeBands();
    // Landscape swaps the sides, so the page ends at 20 + 677 = 697. The top is still found with
    // 70, giving 627, and a height of 75 takes the band to 702, 5 below the page.
    EXPECT_EQ(screen.GetFooterBand(), QRect(100, 20 + 677 - 70, 958, 75));
}

TEST(PrintTemplateTest, NewColumnsTakeTheStandardColumnsOfTheRaceView)
{
    TemplateBench bench;
    CTable table(nullptr, &bench.Comm(), &bench.Window(), CDrawObject::kTable, CDrawObject::kTemplateOrigin);
    table.SetRect(100, 100, 150, 300);
    CTTView* view = bench.View("lgView_Race");
    table.BindView(view);
    // The view gets its columns before the table does, because the header texts of new columns are
    // looked up there; no rows are needed for that.
    TemplateBench::Fill(*view,
                        {{"lgHeader_Pos", kCellString, "Pos"},
                         {"lgHeader_No", kCellString, "No"},
                         {"lgHeader_Name", kCellString, "Name"},
                         {"lgHeader_Laps", kCellString, "Laps"}},
                        {});
    // The first column also fixes the run, read back from m_runId below. The AddColumn calls that
    // follow take the next standard columns in order.
    table.AddFirstColumn(0x40000001);
    for (int i = 0; i < 4; ++i)
        table.AddColumn();
    std::vector<std::string> shown;
    for (const auto& column : table.GetColumns())
        shown.push_back(column->key + "=" + column->displayAs + "/" + std::to_string(column->width));
    // The fifth standard column ("lgHeader_Diff") is not in this view: its column stays unnamed.
    EXPECT_EQ(shown, (std::vector<std::string>{"lgHeader_Pos=Pos/50", "lgHeader_No=No/50", "lgHeader_Name=Name/50",
                                               "lgHeader_Laps=Laps/50", "lgHeader_Diff=/100"}));
    EXPECT_EQ(table.m_columnCount, 5);
    EXPECT_EQ(table.m_runId, 0x40000001);
    EXPECT_EQ(table.m_totalWidth, 14 + 400);
    EXPECT_EQ(table.GetWidth(), 450);
    // Right-aligned view columns print right-aligned, centred ones centred.
    EXPECT_EQ(CTableColumn::AlignmentFromView(0), 0);
    // The view and the printed column number their alignments differently: right is 1 in the view
    // and 2 here, centred the other way round. Copying the value unchanged would swap the two.
    EXPECT_EQ(CTableColumn::AlignmentFromView(1), 2);
    EXPECT_EQ(CTableColumn::AlignmentFromView(2), 1);
}

TEST(PrintTemplateTest, LinkedTemplatesAddTheirObjectsWithTheirOriginAndLeaveNoStrayContinuation)
{
    TemplateBench bench;
    ASSERT_TRUE(bench.Load(bench.Golden(22)));
    // The golden file names a header and a footer, and both only wait to be loaded at this point.
    // The test then supplies the header itself.
    ASSERT_EQ(bench.Workspace().GetPendingLoads(), 2);
    const size_t before = bench.Workspace().GetObjects().size();
    // The header template: its text, and a screen whose own table has a continuation; the
    // screens of a linked template are not kept, nor is what they made.
    const std::string golden = bench.Path("golden22.pmt");
    const std::string header = bench.Path("header.pmt");
    // Emptying both names keeps the header template from linking further templates. The added
    // continuation is the one that must not survive the load.
    Tool("set '" + golden + "' '" + header + "' 'header=\"\"' 'footer=\"\"' del:objects/0 " +
         "'screens/1/objects/1/continuations=[[500, 600]]'");
    // The name is the same as the header name of the loaded template, which is how the objects can
    // be given the header origin: the load call is passed no origin.
    std::unique_ptr<CPrintDocument> document = DocumentOf(BytesOf(ReadWholeFile(header)), "\\Print\\A4\\Header.pmt");
    // With false the template is added to the one already loaded, whereas the bench's Load passes
    // true and replaces it.
    ASSERT_TRUE(bench.Workspace().LoadTemplate(*document, false));
    EXPECT_EQ(bench.Workspace().GetScreenCount(), 2);
    // Exactly one more object, the text. A continuation left over from the dropped screen would
    // make it two.
    ASSERT_EQ(bench.Workspace().GetObjects().size(), before + 1);
    const CDrawObject& added = *bench.Workspace().GetObjects().front();
    EXPECT_EQ(added.GetOrigin(), CDrawObject::kHeaderOrigin);
    EXPECT_EQ(added.GetTypeCode(), CDrawObject::kText);
    // Saved again: the header's text goes to the header file alone.
    const std::vector<uint8_t> linked = WrittenTemplate(bench.Workspace(), CDrawObject::kHeaderOrigin, false);
    WriteWholeFile(bench.Path("linked.pmt"), std::string(linked.begin(), linked.end()));
    // The tool reads the file back, so the check does not depend on the workspace's own reader.
    // One object is left because writing with the header origin skips those of the main template.
    const Json::Value file = ParseJson(Tool("dump template 0 '" + bench.Path("linked.pmt") + "'"));
    ASSERT_EQ(file["objects"].size(), 1u);
    EXPECT_EQ(file["objects"][0]["text"].asString(), "Race results");
}

}  // namespace
}  // namespace ravelo::test
