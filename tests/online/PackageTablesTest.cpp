// The upload package's tables, read back by read_package_tables.py, a reader written from the
// tables' description that checks every known table's columns, kinds and order on the way.

#include <gtest/gtest.h>
#include <json/json.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Libraries/Online/PackageTables.h"
#include "Libraries/Online/UploadPackage.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseRun.h"
#include "framework/views/DMPort.h"
#include "tests/support/Command.h"
#include "tests/support/KernelTestHost.h"
#include "tests/support/TempFolder.h"
#include "tests/views/ViewTestSupport.h"

namespace ravelo {
namespace {

using test::CViewWriter;
using test::SColumnDef;

// The reader's tree of the writer's bytes, the outermost table named top; null with the reader's
// reason as a failure.
Json::Value ReadTables(const CPackageWriter& writer, const std::string& top)
{
    test::TempFolder folder("tables");
    const std::string path = folder.File("tables.bin");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the script opens it. Binary mode keeps the bytes as the writer made them.
    std::ofstream(path, std::ios::binary) << writer.Written();
    std::string output;
    const std::string script = std::string(RAVELO_SOURCE_DIR) + "/tests/online/read_package_tables.py";
    // The 2>&1 puts the script's error text into output, so a refusal can be shown with its
    // reason. On success anything it wrote there is also part of the text parsed below. The paths
    // are quoted for the shell but top is not, so top must be a single plain word.
    if (test::RunCommand("python3 '" + script + "' '" + path + "' " + top + " 2>&1", output) != 0) {
        ADD_FAILURE() << "the reader refused the " << top << ": " << output;
        // The null value tells the caller to skip its checks. The failure is added with
        // ADD_FAILURE because the ASSERT macros return without a value and cannot be used in a
        // function that returns one.
        return Json::Value();
    }
    Json::Value tree;
    std::string errors;
    const std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    // A parse error is recorded but does not stop here, so the tree is returned as far as it was
    // filled.
    EXPECT_TRUE(reader->parse(output.data(), output.data() + output.size(), &tree, &errors)) << errors;
    return tree;
}

// The value of the column of that name in the row.
Json::Value Cell(const Json::Value& table, int row, const std::string& column, int occurrence = 0)
{
    // Each column is a pair, its kind at index 0 and its name at index 1. A column's place in this
    // list is also the place of its cell in every row.
    const Json::Value& columns = table["columns"];
    // occurrence counts down only on a matching name, because && does not evaluate its right side
    // otherwise. With columns Pos, Name, Pos and occurrence 1, index 0 matches and lowers it to 0,
    // index 1 leaves it alone, and index 2 is returned.
    for (Json::ArrayIndex i = 0; i < columns.size(); ++i)
        if (columns[i][1].asString() == column && occurrence-- == 0)
            return table["rows"][row][i];
    // A null value reads as "" or 0, so without this failure a missing column would pass the
    // checks that expect an empty text or zero.
    ADD_FAILURE() << "no column " << column;
    return Json::Value();
}

// Joins the columns as name:kind in table order, so that one comparison covers names, kinds and
// order. The pairs [2, "Pos"] and [5, "Name"] give "Pos:2 Name:5".
std::string ColumnNames(const Json::Value& table)
{
    std::string names;
    for (const Json::Value& column : table["columns"])
        names += (names.empty() ? "" : " ") + column[1].asString() + ":" + std::to_string(column[0].asInt());
    return names;
}

// The four views of one run, filled as the server's result views would send them.
struct SRunViewSet {
    // The views are declared before the observer, so the observer is destroyed first, while the
    // views it was attached to still exist.
    CTTView m_results{"lgView_Results", 1, false, 0, false, CParameters()};
    CTTView m_classResults{"lgView_Results", 2, false, 0, false, CParameters()};
    CTTView m_lapTimes{"lgView_LapTimes", 3, false, 0, false, CParameters()};
    CTTView m_lapchart{"lgView_Lapchart", 4, false, 0, false, CParameters()};

    // A view takes rows only while it is observed, as the package's rows observe theirs.
    test::CRecordingObserver m_observer;

    SRunViewSet()
    {
        // This has to come before the rows are applied below, or the views would stay empty.
        for (CTTView* view : {&m_results, &m_classResults, &m_lapTimes, &m_lapchart})
            m_observer.AttachView(view);
        const CViewWriter results({{"lgHeader_Pos", kCellDWord},
                                   {"lgHeader_PosInClass", kCellDWord},
                                   {"lgHeader_Name", kCellString},
                                   {"lgHeader_Transponder", kCellTransponder},
                                   {"lgHeader_BestTm", kCellZTLTime},
                                   {"Laps", kCellInteger}});
        results.ApplyLayout(m_results);
        // The first number of a row is its id, 7 for Anna and 8 for Bert. The other three views
        // refer to these ids. The texts follow the column order of the layout, and Bert's empty
        // second one is his missing position in class.
        results.ApplyWhole(m_results, {{0, "Not qualified: 3"}},
                           {{7, 1, {"1", "1", "Anna", "1001,1002", "61500000", "12"}},
                            {8, 0, {"2", "", "Bert", "1003", "62000000", "11"}}});
        // Bert has no row in the class results.
        const CViewWriter classResults(
            {{"lgHeader_Pos", kCellDWord}, {"lgHeader_Diff", kCellZTLDiff}, {"lgHeader_Gap", kCellZTLDiff}});
        classResults.ApplyLayout(m_classResults);
        // The row belongs to Anna by its id 7. The gap is negative so that the run row case also
        // sees a signed value come through.
        classResults.ApplyWhole(m_classResults, {}, {{7, 1, {"1", "4500000", "-4500000"}}});
        const CViewWriter lapTimes(
            {{"lgHeader_ResultID", kCellDWord}, {"lgHeader_Lap", kCellDWord}, {"lgHeader_LapTm", kCellZTLTime}});
        lapTimes.ApplyLayout(m_lapTimes);
        // The first text of each row is the id of the result it belongs to. Anna's laps are rows
        // 20 and 22 with Bert's row 21 between them, so laps must be picked by that id and not by
        // their place.
        lapTimes.ApplyWhole(
            m_lapTimes, {},
            {{20, 0, {"7", "1", "61500000"}}, {21, 0, {"8", "1", "62000000"}}, {22, 0, {"7", "2", "63000000"}}});
        // The second lap's leader is a row the results view does not hold.
        const CViewWriter lapchart({{"lgHeader_Lap", kCellDWord}, {"lgHeader_Res1", kCellDWord}});
        lapchart.ApplyLayout(m_lapchart);
        // The second text is a result's id, not a position: 8 is Bert, who is second, so the table
        // is expected to hold 2 for lap 1.
        lapchart.ApplyWhole(m_lapchart, {}, {{1, 0, {"1", "8"}}, {2, 0, {"2", "99"}}});
    }

    // The pointers lead into this object, which must outlive whatever uses them. All four have the
    // same type, so their order here is what tells the views apart.
    SRunViews Views() const { return {&m_results, &m_classResults, &m_lapTimes, &m_lapchart}; }
};

TEST(PackageTables, NamesViewColumnsByTheirKeys)
{
    // Only the exact start "lgHeader_" is expected to go, which leaves an empty name when nothing
    // follows it. Keys with another prefix or none come back whole.
    const struct {
        const char* key;
        const char* name;
    } cases[] = {{"lgHeader_Pos", "Pos"},
                 {"lgHeader_", ""},
                 {"lgobsHeader_Speed", "lgobsHeader_Speed"},
                 {"lgLabel_Class", "lgLabel_Class"},
                 {"Laps", "Laps"}};
    for (const auto& c : cases)
        EXPECT_EQ(ColumnNameFromKey(c.key), c.name) << c.key;
}

TEST(PackageTables, MapsEventSportsAsTheServiceReadsThem)
{
    // Four codes are folded into two sports, another number stands for itself, and an empty line
    // falls back to 3.
    const struct {
        const char* line;
        int32_t sport;
    } sports[] = {{"997", 1}, {"996", 1}, {"998", 13}, {"999", 13}, {"5", 5}, {"", 3}};
    for (const auto& c : sports)
        EXPECT_EQ(SportFromTextLine(c.line), c.sport) << '"' << c.line << '"';
}

// Each case writes one table as the package holds it; the reader checks its columns, the case
// one value.
TEST(PackageTables, WritesTheEdgeCasesTheServiceReads)
{
    // Declared first, so it exists before the views and the run are made and is destroyed after
    // them.
    test::TestEnvironment environment;
    test::TempFolder folder("report");
    const std::string report = folder.File("ErrorReport.txt");
    std::ofstream(report) << "crash in module 5";
    SRunViewSet views;
    CBaseRun run;
    run.m_id = 0x40000003;
    run.m_name = "Final";
    run.m_type = 2;
    run.m_flags = 0x08;
    // With the bias of 3600 below, the tables are expected to hold 1'699'996'400 for this date.
    run.m_dateTime = 1'700'000'000;
    run.m_raceTime = 600'000'000;
    // Only the header is set, so the run row case can also check that a parameter never set gives
    // an empty footer.
    run.GetParameters().SetString("StartingGridHeader", "Grid");
    const int64_t bias = 3600;
    CDMPort port(4);
    port.m_host = "192.168.1.20";

    // top is the name handed to the reader for the outermost table. write must close every table
    // it opens, and check gets the reader's tree of the result.
    struct SCase {
        const char* what;
        const char* top;
        std::function<void(CPackageWriter&)> write;
        std::function<void(const Json::Value&)> check;
    };
    const SCase cases[] = {
        {"a package without error report has 14 columns", "TablePackage",
         [](CPackageWriter& w) {
             // The column count comes first, then the row count. The writes must follow the
             // declared column order: the plain values, then the four nested tables.
             w.BeginTable(14, 1);
             DeclarePackageColumns(w, false);
             WritePackageValues(w, CPackageRow::FormatWindowsVersion("6.1.0-18-amd64"));
             WriteFieldTable(w, nullptr);
             WriteDecoderTable(w, nullptr);
             WriteDataTable(w, nullptr);
             WriteEmptyTable(w);
             w.EndTable();
         },
         [](const Json::Value& t) {
             EXPECT_EQ(t["columns"].size(), 14u);
             EXPECT_EQ(Cell(t, 0, "Encoding").asString(), "UTF-8");
             EXPECT_EQ(Cell(t, 0, "OS").asString(), "Windows version  : 6.1");
             EXPECT_EQ(Cell(t, 0, "ACP").asUInt(), 1252u);
             EXPECT_EQ(Cell(t, 0, "TableDecoder")["rows"].size(), 0u);
         }},
        {"a package with an error report carries it", "TablePackage",
         [&](CPackageWriter& w) {
             // The flag true in the declaration adds the fifteenth column, so the report table has
             // to be written last in the row.
             w.BeginTable(15, 1);
             DeclarePackageColumns(w, true);
             WritePackageValues(w, "");
             WriteFieldTable(w, nullptr);
             WriteDecoderTable(w, nullptr);
             WriteDataTable(w, nullptr);
             WriteEmptyTable(w);
             WriteErrorReportTable(w, report);
             w.EndTable();
         },
         [](const Json::Value& t) {
             EXPECT_EQ(Cell(t, 0, "TableErrorReport")["rows"][0][0].asString(), "crash in module 5");
         }},
        {"an unreadable error report is an empty text", "TableErrorReport",
         [&](CPackageWriter& w) { WriteErrorReportTable(w, folder.File("missing.txt")); },
         [](const Json::Value& t) { EXPECT_EQ(Cell(t, 0, "Report").asString(), ""); }},
        {"a decoder's port, and an empty table for one the client lacks", "ports",
         [&](CPackageWriter& w) {
             w.BeginTable(1, 2).AddColumn(EColumnKind::kTable, "TablePort");
             WritePortTable(w, &port);
             WritePortTable(w, nullptr);
             w.EndTable();
         },
         [](const Json::Value& t) {
             // A nested table is a cell with its own rows and columns: outer row 0, its only cell,
             // then row 0 and column 3 of the port table.
             EXPECT_EQ(t["rows"][0][0]["rows"][0][3].asString(), "192.168.1.20");
             EXPECT_EQ(t["rows"][1][0]["columns"].size(), 0u);
             EXPECT_EQ(t["rows"][1][0]["rows"].size(), 0u);
         }},
        {"event sports from text line 3, dates less the bias", "TableEvent",
         [&](CPackageWriter& w) {
             const char* lines[] = {"997", "998", "5", ""};
             // The row count must match the number of lines above, since the loop writes one row
             // for each.
             w.BeginTable(13, 4);
             DeclareEventColumns(w);
             for (const char* line : lines) {
                 CBaseEvent event;
                 event.m_startDate = 1'700'000'000;
                 event.SetTextLine(CBaseEvent::kLineFooter4, "foot 4");
                 event.SetTextLine(CBaseEvent::kLineSport, line);
                 // This leaves the row's three nested tables to the caller. Without the three
                 // empty ones the next event's values would land in this row's remaining columns.
                 WriteEventValues(w, event, bias);
                 WriteEmptyTable(w);
                 WriteEmptyTable(w);
                 WriteEmptyTable(w);
             }
             w.EndTable();
         },
         [](const Json::Value& t) {
             const int sports[] = {1, 13, 5, 3};
             for (int i = 0; i < 4; ++i)
                 EXPECT_EQ(Cell(t, i, "sport").asInt(), sports[i]) << i;
             EXPECT_EQ(Cell(t, 0, "EventDate").asUInt(), 1'700'000'000u - 3600u);
             EXPECT_EQ(Cell(t, 0, "EventFooter4").asString(), "foot 4");
         }},
        {"a run row with its views", "TableRun",
         [&](CPackageWriter& w) {
             w.BeginTable(15, 1);
             DeclareRunColumns(w);
             WriteRunBlock(w, run, views.Views(), nullptr, bias);
             w.EndTable();
         },
         [](const Json::Value& t) {
             EXPECT_EQ(Cell(t, 0, "RunDate").asUInt(), 1'700'000'000u - 3600u);
             EXPECT_EQ(Cell(t, 0, "CountFirstPassing").asUInt(), 1u);
             EXPECT_EQ(Cell(t, 0, "CountDuringYellow").asUInt(), 0u);
             EXPECT_EQ(Cell(t, 0, "RaceTime").asInt64(), 600'000'000);
             EXPECT_EQ(Cell(t, 0, "NotQualifiedText").asString(), "Not qualified: 3");
             EXPECT_EQ(Cell(t, 0, "StartingGridHeader").asString(), "Grid");
             EXPECT_EQ(Cell(t, 0, "StartingGridFooter").asString(), "");
             // Qualified comes first, then the view's six columns in their own order, then the
             // seven the writer adds, from DiffClass to LapsTable.
             const Json::Value results = Cell(t, 0, "TableCompetitorResult");
             // The transponder list nests as a table; "Laps" keeps its key.
             EXPECT_EQ(ColumnNames(results),
                       "Qualified:2 Pos:2 PosInClass:2 Name:5 TableTransponder:100 BestTm:6 "
                       "Laps:3 DiffClass:12 GapClass:12 ExtraStatus:2 PenaltyBestTm:6 "
                       "PenaltyTotalTm:6 PenaltyLaps:3 LapsTable:100");
             EXPECT_EQ(Cell(results, 0, "Qualified").asUInt(), 1u);
             EXPECT_EQ(Cell(results, 0, "PosInClass").asUInt(), 1u);
             EXPECT_EQ(Cell(results, 1, "PosInClass").asUInt(), 0u);
             const Json::Value transponders = Cell(results, 0, "TableTransponder");
             // The view's single text "1001,1002" becomes one row for each number.
             EXPECT_EQ(transponders["rows"].size(), 2u);
             EXPECT_EQ(transponders["rows"][1][0].asString(), "1002");
             EXPECT_EQ(Cell(results, 0, "DiffClass").asInt64(), 4'500'000);
             EXPECT_EQ(Cell(results, 0, "GapClass").asInt64(), -4'500'000);
             // No class results row: zeros.
             EXPECT_EQ(Cell(results, 1, "DiffClass").asInt64(), 0);
             EXPECT_EQ(Cell(results, 1, "GapClass").asInt64(), 0);
             const Json::Value laps = Cell(results, 0, "LapsTable");
             // The result id that selected the laps is not repeated as a column.
             EXPECT_EQ(ColumnNames(laps), "Lap:2 LapTm:6");
             // A fatal failure returns from this lambda only, so the remaining cases still run.
             ASSERT_EQ(laps["rows"].size(), 2u);
             EXPECT_EQ(laps["rows"][1][1].asInt64(), 63'000'000);
             EXPECT_EQ(Cell(results, 1, "LapsTable")["rows"].size(), 1u);
             const Json::Value lapchart = Cell(t, 0, "TableLapchart");
             EXPECT_EQ(Cell(lapchart, 0, "Res1").asUInt(), 2u);  // Bert's position
             // Id 99 has no row in the results view, so there is no position to give and 65535 is
             // expected in its place.
             EXPECT_EQ(Cell(lapchart, 1, "Res1").asUInt(), 65535u);
             EXPECT_EQ(Cell(t, 0, "TableAnnouncement")["rows"].size(), 0u);
         }},
        {"a run without views holds empty tables", "TableRun",
         [&](CPackageWriter& w) {
             w.BeginTable(15, 1);
             DeclareRunColumns(w);
             WriteRunBlock(w, run, SRunViews{}, nullptr, bias);
             w.EndTable();
         },
         [](const Json::Value& t) {
             EXPECT_EQ(Cell(t, 0, "TableCompetitorResult")["columns"].size(), 0u);
             EXPECT_EQ(Cell(t, 0, "TableLapchart")["columns"].size(), 0u);
         }},
        {"merge results copy the view, transponders nested", "TableCompetitorResult",
         [&](CPackageWriter& w) { WriteMergeCompetitorResults(w, views.m_results, nullptr); },
         [](const Json::Value& t) {
             // Unlike the run row's results, this table has just the view's six columns, with no
             // Qualified, class differences or laps.
             EXPECT_EQ(ColumnNames(t), "Pos:2 PosInClass:2 Name:5 TableTransponder:100 BestTm:6 Laps:3");
             EXPECT_EQ(Cell(t, 1, "Name").asString(), "Bert");
             EXPECT_EQ(Cell(t, 1, "TableTransponder")["rows"][0][0].asString(), "1003");
         }},
        {"the member table", "TableMember", [](CPackageWriter& w) { WriteMemberTable(w, "club", "s3cret"); },
         [](const Json::Value& t) { EXPECT_EQ(Cell(t, 0, "Loginname").asString(), "club"); }},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new writer for each case keeps one case's bytes and open tables out of the next.
        CPackageWriter writer;
        c.write(writer);
        EXPECT_EQ(writer.OpenTables(), 0u);
        const Json::Value tree = ReadTables(writer, c.top);
        // A null tree means the reader's refusal is already recorded, and checking it would only
        // add failures that hide the reason.
        if (!tree.isNull())
            c.check(tree);
    }
}

}  // namespace
}  // namespace ravelo
