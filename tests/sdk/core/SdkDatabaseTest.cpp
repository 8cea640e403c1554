// The SDK's database layer: result tables, the statement dictionary with its placeholders and
// optional parts, and the SQLite layer on a real file, read back with the sqlite3 program.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "sdk/core/DBLayer.h"
#include "sdk/core/DBTable.h"
#include "sdk/core/LogItem.h"
#include "sdk/core/Message.h"
#include "sdk/core/SQLiteLayer.h"
#include "sdk/core/TTLogWriter.h"
#include "tests/kernel/CommaLocale.h"
#include "tests/sdk/support/RecordingLog.h"
#include "tests/support/Command.h"
#include "tests/support/TempFolder.h"

namespace quelto {
namespace {

using ravelo::test::RunCommand;
using ravelo::test::TempFolder;

// Every level logged.
class CRecordingLog : public ravelo::test::CRecordingLog {
public:
    // The profile marks tested below are written at LOG_DBG2, so the limit has to lie high enough
    // for them to reach the recorded lines.
    CRecordingLog() { SetMaxLevel(LOG_DBG3); }
};

// The statement stands in double quotes on the command line, so a caller must pass no double
// quote, backtick or dollar sign; single quotes are fine. Error output is merged into the result,
// so a failing statement shows up in the comparison although the exit code is dropped.
std::string Sqlite(const std::string& database, const std::string& statement)
{
    std::string output;
    RunCommand("sqlite3 -batch -noheader '" + database + "' \"" + statement + "\" 2>&1", output);
    return output;
}

// The statements run by the sqlite3 program from a script file; its output and exit code.
int SqliteScript(const std::string& database, const std::string& script, std::string& output)
{
    // The layer's statements contain backticks and quotes that a shell would interpret, so they go
    // through a file instead of the command line. With -bail the program stops at the first
    // failing statement and its exit code tells of it.
    const std::string file = database + ".sql";
    std::FILE* out = std::fopen(file.c_str(), "w");
    if (out == nullptr)
        return -1;
    std::fputs(script.c_str(), out);
    std::fclose(out);
    return RunCommand("sqlite3 -batch -bail '" + database + "' < '" + file + "' 2>&1", output);
}

std::string Cell(const CDBTable& table, int32_t column)
{
    char text[256];
    return table.GetCellText(column, text, sizeof text) ? text : "<none>";
}

// --- Result tables ------------------------------------------------------------------------

TEST(SdkDBTable, ColumnsTakeTheirSlotAndTypedSizes)
{
    // The size is what AddColumn is given; slot and typed are the bytes expected in a row's text
    // part and in its typed part.
    struct Case {
        EColumnType type;
        uint32_t size;
        uint32_t slot;
        uint32_t typed;
    };
    // Sizes 0, 3 and 2 are raised to a slot of 7, while 10 and 18 stay as asked. Blob and long
    // text columns take a slot of 1 whatever size is given and, like ctText, add no typed bytes.
    const Case cases[] = {{ctUInt8, 0, 7, 1},    {ctInt16, 3, 7, 2}, {ctInt32, 10, 10, 4}, {ctInt64, 18, 18, 8},
                          {ctDouble, 18, 18, 8}, {ctText, 2, 7, 0},  {ctBlob, 50, 1, 0},   {ctVarText, 50, 1, 0}};
    CDBTable table(true);
    table.SetResultInfo("sql", "t", "", std::size(cases));
    uint32_t slots = 0, typed = 0;
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(table.AddColumn("c" + std::to_string(i), cases[i].type, cases[i].size));
        EXPECT_EQ(table.GetSlotSize(static_cast<int32_t>(i)), cases[i].slot);
        // The row sizes must be the plain sums of the columns: 7+7+10+18+18+7+1+1 = 69 bytes of
        // text and 1+2+4+8+8 = 23 typed bytes, with no padding between them.
        slots += cases[i].slot;
        typed += cases[i].typed;
    }
    EXPECT_EQ(table.GetRowTextSize(), slots);
    EXPECT_EQ(table.GetRowTypedSize(), typed);
    EXPECT_FALSE(table.AddColumn("more", ctInt32, 4)) << "beyond the declared count";

    CDBTable other(true);
    other.SetResultInfo("sql", "t", "", 2);
    // Two columns were declared, so there is room; the type alone makes AddColumn refuse, and the
    // count stays at 0.
    EXPECT_FALSE(other.AddColumn("unknown", ctUnknown, 4));
    EXPECT_EQ(other.GetColumnCount(), 0u);
}

// One row holds a cell for each conversion rule. RowSetContent fills both the slot text and the
// typed value from the same input, and the getters are then called with types that differ from the
// column's to show what each conversion loses.
TEST(SdkDBTable, CellsKeepTheirTextBytesAndTypedValues)
{
    CDBTable table(true);
    table.SetResultInfo("sql", "t", "", 7);
    table.AddColumn("i32", ctInt32, 0);
    table.AddColumn("i64", ctInt64, 7);
    table.AddColumn("u8", ctUInt8, 0);
    table.AddColumn("text", ctText, 2);
    table.AddColumn("long", ctVarText, 0);
    table.AddColumn("data", ctBlob, 0);
    table.AddColumn("d", ctDouble, 18);
    table.AddRow();
    table.RowSetContent(0, "-1", 2);
    table.RowSetContent(1, "123456789012", 12);  // longer than its 7-byte slot
    table.RowSetContent(2, "300", 3);
    table.RowSetContent(3, "(NULL)", 6);
    table.RowSetContent(4, "abc", 3);
    // The leading zero byte shows that the length argument counts, not a terminator.
    const uint8_t bytes[] = {0, 1, 2, 0xFF};
    table.RowSetContent(5, bytes, sizeof bytes);
    table.RowSetContent(6, "2.5e2", 5);

    EXPECT_EQ(table.GetInt32(0), -1);
    // The four stored bytes of -1 are widened with zeros, so the result is 4294967295. Code that
    // needs the sign must read a 32-bit column with GetInt32.
    EXPECT_EQ(table.GetInt64(0), 0xFFFFFFFFll) << "a narrower column is not sign-extended";
    EXPECT_EQ(table.GetInt64("i64"), 123456789012ll) << "the typed value comes from the whole text";
    // A slot of 7 bytes holds six characters and the ending zero.
    EXPECT_EQ(Cell(table, 1), "123456") << "the text keeps what fits its slot";
    // 123456789012 is 0x1CBE991A14; its low 32 bits, 0xBE991A14, read as a signed number give
    // -1097262572.
    EXPECT_EQ(table.GetInt32(1), static_cast<int32_t>(123456789012ll & 0xFFFFFFFF)) << "a wider column is cut";
    EXPECT_EQ(table.GetUInt8(2), 300 & 0xFF);
    EXPECT_EQ(Cell(table, 3), "") << "(NULL) reads as the empty text";
    EXPECT_EQ(Cell(table, 4), "abc");
    ASSERT_NE(table.GetCellBlob(4), nullptr);
    // Long text is stored with its ending zero, so three characters make a blob of four bytes; a
    // true blob, checked below, gets no extra byte.
    EXPECT_EQ(*table.GetCellBlob(4), (std::vector<uint8_t>{'a', 'b', 'c', 0}));
    EXPECT_EQ(Cell(table, 5), "<none>") << "a blob has no text";
    // Without a column the call finds the blob in column 5, although the long text in column 4
    // also has stored bytes.
    ASSERT_NE(table.GetCellBlob(), nullptr);
    EXPECT_EQ(*table.GetCellBlob(), std::vector<uint8_t>(bytes, bytes + sizeof bytes));
    EXPECT_EQ(table.GetInt64(6), 0) << "a double column gives no integer";
    // A bad index and an unknown name both give 0, so a caller can't tell them from a stored zero.
    EXPECT_EQ(table.GetInt64(-1), 0);
    EXPECT_EQ(table.GetInt64("missing"), 0);
    // Cutting to the buffer still counts as success: "abc" becomes "ab" plus the ending zero and
    // the call returns true.
    char small[3];
    ASSERT_TRUE(table.GetCellText(4, small, sizeof small));
    EXPECT_STREQ(small, "ab");

    CDBTable untyped(false);
    untyped.SetResultInfo("sql", "t", "", 1);
    untyped.AddColumn("id", ctInt64, 18);
    untyped.AddRow();
    untyped.RowSetContent(0, "42", 2);
    untyped.SetFirstInt64(7);
    EXPECT_EQ(untyped.GetInt64(0), 0) << "no typed values";
    EXPECT_EQ(Cell(untyped, 0), "42") << "SetFirstInt64 needs typed values";
}

TEST(SdkDBTable, RowsAreSelectedByIndexAndClearingKeepsTheParameters)
{
    CDBTable table(true);
    table.GetParameters().SetString("md5sum", "abc");
    table.SetResultInfo("sql", "t", "", 1);
    table.AddColumn("id", ctInt64, 18);
    // AddRow makes the new row the current one, so each SetFirstInt64 writes into the row just
    // added. It sets the text as well as the typed value, as the "20" read back below shows.
    for (int64_t id : {10, 20}) {
        table.AddRow();
        table.SetFirstInt64(id);
    }
    table.SelectRow(0);
    EXPECT_EQ(table.GetInt32(), 10);
    table.SelectRow(2);
    EXPECT_EQ(table.GetInt32(), 10) << "an index at the count leaves the row";
    table.SelectRow(1);
    EXPECT_EQ(Cell(table, 0), "20");

    // Columns, rows and the statement go, and reading a value from the emptied table gives 0
    // instead of failing. The parameters belong to the next query, so they stay.
    table.ClearResult();
    EXPECT_EQ(table.GetColumnCount(), 0u);
    EXPECT_EQ(table.GetRowCount(), 0u);
    EXPECT_EQ(table.GetSQL(), "");
    EXPECT_EQ(table.GetInt32(), 0);
    EXPECT_TRUE(table.GetParameters().HasValue("md5sum"));
}

// --- The statement dictionary -------------------------------------------------------------

class SdkDBLayer : public ::testing::Test {
protected:
    // The layer is given the log's address, so the log must be declared first: it is then built
    // before the layer and destroyed after it.
    CRecordingLog log;
    CSQLiteLayer layer{&log};
};

TEST_F(SdkDBLayer, LabelsBecomeStatementsWithTheirParametersEscaped)
{
    struct Case {
        const char* label;
        std::vector<std::pair<std::string, std::string>> parameters;
        std::string statement;
    };
    // The length is given because the constructor would otherwise stop at the zero byte. The four
    // bytes 61 00 27 62 come back as the hex literal in the last update case.
    const std::string zeroByte("a\0'b", 4);
    // Labels match in any case. A value that looks like a placeholder is not substituted again. In
    // the update, id fills two places from one parameter, and an optional part without its value
    // disappears but leaves the spaces around it, so the runs of blanks in the expected texts
    // matter.
    const Case cases[] = {
        {"SQLDATABLOCK_SELECT", {{"md5sum", "abc"}}, "SELECT * FROM `datablock` WHERE `md5sum` = 'abc'"},
        {"sqlDataBlock_Select", {{"md5sum", "a'b"}}, "SELECT * FROM `datablock` WHERE `md5sum` = 'a''b'"},
        {"sqlDataBlock_Select_Verify",
         {{"md5sum", "{{md5sum}}"}},
         "SELECT `id`,`md5sum` FROM `datablock` WHERE `md5sum` = '{{md5sum}}'"},
        {"sqlDataBlock_Update", {{"id", "7"}}, "UPDATE `datablock` SET `id`='7'     WHERE `id`='7'"},
        {"sqlDataBlock_Update",
         {{"id", "7"}, {"name", "Start"}},
         "UPDATE `datablock` SET `id`='7'    ,`name`='Start'    WHERE `id`='7'"},
        {"sqlDataBlock_Update",
         {{"id", "7"}, {"data", zeroByte}},
         "UPDATE `datablock` SET `id`='7'     ,`data`=x'61002762'   WHERE `id`='7'"},
        {"sqlDataBlock_Insert", {}, "INSERT INTO `datablock` (`utctime`) VALUES ('0')"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        CParameters parameters;
        for (const auto& [key, value] : c.parameters)
            parameters.SetString(key, value);
        EXPECT_EQ(layer.GetSQL(c.label, parameters), c.statement);
        // The insert has no placeholders and would give the same statement again, so only cases
        // with parameters check that GetSQL used up the set. Whoever wants to repeat a statement
        // has to set its parameters anew.
        if (!c.parameters.empty()) {
            EXPECT_TRUE(parameters.Texts().empty()) << "a substituted set is emptied";
            EXPECT_EQ(layer.GetSQL(c.label, parameters), "") << "so the same set is missing them now";
        }
    }
    const std::vector<std::string> missing = log.With("DBLayerParamMissing");
    ASSERT_FALSE(missing.empty());
    // The first entry comes from the second call of the first case. The label is logged in lower
    // case, and the text ends at the missing placeholder, whose name stands between the arrows;
    // the quote before it is not shown.
    EXPECT_EQ(missing[0],
              "DBLayerParamMissing 0 0 \"sqldatablock_select\"->SQL: SELECT * FROM `datablock` WHERE "
              "`md5sum` = ->md5sum<-");
}

TEST_F(SdkDBLayer, TextsThatAreNoLabelComeBackAsGiven)
{
    CParameters parameters;
    // The mixed case in the literal shows that any lowering for the lookup must not touch the text
    // that is returned.
    EXPECT_EQ(layer.GetSQL("SELECT 'AbC' AS Name", parameters), "SELECT 'AbC' AS Name");
    EXPECT_TRUE(log.lines.empty()) << "plain SQL is no missing label";
    // The caller gets the text in its own case, while the log line names the lowered label that
    // was looked up.
    EXPECT_EQ(layer.GetSQL("sqlNoSuchLabel", parameters), "sqlNoSuchLabel");
    EXPECT_EQ(log.lines, std::vector<std::string>{"DBLayerLabelNotFound 0 0 Label [sqlnosuchlabel] not found."});
}

TEST_F(SdkDBLayer, UnquotedPlaceholdersTakeOnlyNumbersAndOptionalPartsNeedAllTheirValues)
{
    // The entity &#039; is a single quote once the XML is read. Square brackets enclose an
    // optional part, and {{b}} stands without quotes where {{a}} has them.
    ASSERT_TRUE(layer.LoadDictionary(R"(<sqldictionary id="2" name="t" version="1" module="17" protocol="1">
        <entry label="Numbers" sql="SELECT {{n}} FROM `t` [WHERE `a`=&#039;{{a}}&#039; AND `b`={{b}}]"/>
        <entry label="Adjacent" sql="SELECT &#039;{{a}}&#039;{{b}}&#039;"/>
        <entry label="AfterLiteral" sql="SELECT &#039;x&#039;{{b}}&#039;"/>
        <entry label="Plain" sql="SELECT &#039;{x}&#039;&#039;&#039;"/>
      </sqldictionary>)"));
    struct Case {
        std::vector<std::pair<std::string, std::string>> parameters;
        std::string statement;
    };
    // A missing b drops the whole WHERE part even though a is present. A value that is present but
    // no number is different: it empties the entire statement, also when its placeholder lies in
    // an optional part. "-12.5" counts as a number, while "1." and "(NULL)" do not.
    const Case cases[] = {
        {{{"n", "-12.5"}}, "SELECT -12.5 FROM `t` "},
        {{{"n", "1"}, {"a", "x"}}, "SELECT 1 FROM `t` "},
        {{{"n", "1"}, {"a", "x"}, {"b", "2"}}, "SELECT 1 FROM `t`  WHERE `a`='x' AND `b`=2 "},
        {{{"n", "1; DROP TABLE t"}}, ""},
        {{{"n", "1."}}, ""},
        {{{"n", "(NULL)"}}, ""},
        {{{"n", "1"}, {"a", "x"}, {"b", "2 OR 1=1"}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        CParameters parameters;
        for (const auto& [key, value] : c.parameters)
            parameters.SetString(key, value);
        EXPECT_EQ(layer.GetSQL("numbers", parameters), c.statement);
    }
    struct Adjacent {
        const char* b;
        const char* statement;
    };
    // In '{{a}}'{{b}}' the second placeholder has a quote on each side, but the one before it
    // belongs to the value of a. So b is treated as unquoted and must be a number.
    for (const Adjacent c : {Adjacent{" OR 1=1 --", ""}, Adjacent{"1", "SELECT 'x'1'"}}) {
        SCOPED_TRACE(c.b);
        CParameters parameters;
        parameters.SetString("a", "x");
        parameters.SetString("b", c.b);
        EXPECT_EQ(layer.GetSQL("adjacent", parameters), c.statement)
            << "the quote that closes the value before is no quote of the next placeholder";
    }
    // Here the quote before the placeholder ends the fixed text 'x'. Looking only at the
    // neighbouring characters would take b for quoted and escape "it's"; the right answer needs to
    // know whether a literal is open at that point.
    for (const Adjacent c : {Adjacent{"it's", ""}, Adjacent{"2", "SELECT 'x'2'"}}) {
        SCOPED_TRACE(c.b);
        CParameters parameters;
        parameters.SetString("b", c.b);
        EXPECT_EQ(layer.GetSQL("afterliteral", parameters), c.statement)
            << "a quote that closes a literal opens none for the placeholder";
    }
    // Single braces are no placeholder, and doubled quotes inside the literal must not be changed.
    CParameters none;
    EXPECT_EQ(layer.GetSQL("PLAIN", none), "SELECT '{x}'''") << "a statement without placeholders stays as stored";
    // Well-formed XML with another root element is refused.
    EXPECT_FALSE(layer.LoadDictionary("<other/>"));
}

TEST_F(SdkDBLayer, EscapingAndAssignments)
{
    // The third argument adds the surrounding quotes and the fourth selects hex. Doubling of inner
    // quotes happens either way, and unquoted hex keeps its x.
    EXPECT_EQ(layer.Escape("it's", 4, true, false), "'it''s'");
    EXPECT_EQ(layer.Escape("it's", 4, false, false), "it''s");
    const uint8_t bytes[] = {0x0A, 0x1B, 0xFF};
    EXPECT_EQ(layer.Escape(bytes, 3, true, true), "x'0A1BFF'");
    EXPECT_EQ(layer.Escape(bytes, 3, false, true), "x0A1BFF");
    EXPECT_EQ(layer.Assignment("name", "O'Neil"), "`name` = 'O''Neil'");
    EXPECT_EQ(layer.AssignmentInt64("t", -5), "`t` = '-5'");
    EXPECT_EQ(layer.AssignmentUInt32("t", 4000000000u), "`t` = '4000000000'");
    {
        // The decimal sign must stay a point even when the C locale writes a comma, or the
        // statement would carry a broken number. The check is skipped where no such locale could
        // be set.
        ravelo::test::CommaCLocale comma;
        if (comma.Active()) {
            EXPECT_EQ(layer.AssignmentDouble("t", 2.5), "`t` = '2.500000'");
        }
    }
    EXPECT_EQ(layer.AssignmentDouble("t", 2.5), "`t` = '2.500000'");
    // With six decimals 1e300 needs 301 digits before the point, 308 characters in all. The
    // assignment is still produced, with an empty value.
    EXPECT_EQ(layer.AssignmentDouble("t", 1e300), "`t` = ''") << "a value whose text does not fit";

    struct Case {
        EColumnType type;
        bool autoIncrement;
        bool notNull;
        const char* text;
    };
    // Types without a column form, ctVarText and ctUnknown, give an empty definition, so a caller
    // has to check for that before building a CREATE TABLE.
    for (const Case c :
         {Case{ctUInt8, false, true, "`c` tinyint(3) unsigned NOT NULL"},
          Case{ctInt16, false, false, "`c` int(5) default NULL"},
          Case{ctInt32, true, true, "`c` int(10) NOT NULL auto_increment"},
          Case{ctInt64, false, false, "`c` bigint(20) default NULL"},
          Case{ctDouble, false, false, "`c` double default NULL"}, Case{ctText, false, false, "`c` text default NULL"},
          Case{ctBlob, false, false, "`c` blob default NULL"}, Case{ctVarText, false, false, ""},
          Case{ctUnknown, false, false, ""}}) {
        EXPECT_EQ(layer.ColumnDefinition("c", c.type, c.autoIncrement, c.notNull), c.text);
    }
}

TEST_F(SdkDBLayer, ProfileMarksAreLoggedOnlyWhileProfiling)
{
    layer.ProfileMark(nullptr, LOG_DBG2, true);
    layer.ProfileMark("50% done", LOG_DBG2, true);
    EXPECT_TRUE(log.lines.empty());
    layer.SetProfiling(true);
    // A mark without a label writes no line even while profiling, which is why one line is
    // expected after these two calls.
    layer.ProfileMark(nullptr, LOG_DBG2, true);
    layer.ProfileMark("50% done", LOG_DBG2, true);
    ASSERT_EQ(log.lines.size(), 1u);
    // Only the start is compared, because the elapsed time that follows varies. The percent sign
    // has to come through unchanged, so the label must not be used as a format.
    EXPECT_EQ(log.lines[0].rfind("dblayerprofile 4 0 PROFILE: 50% done             [ELAP: ", 0), 0u) << log.lines[0];
    layer.ProfileMark(std::string(300, 'x').c_str(), LOG_DBG2, true);
    EXPECT_EQ(log.lines.back(), "dblayerprofile 4 0 ") << "a label too long for the profile text";
}

// --- The SQLite layer ---------------------------------------------------------------------

class SdkSQLiteLayer : public ::testing::Test {
protected:
    // A failed assertion here makes the framework skip the test body, so the tests can rely on an
    // open connection.
    void SetUp() override { ASSERT_TRUE(layer.Connect(db, "", "", "")); }
    // The last argument says whether the text is a dictionary label; here it is plain SQL.
    bool Run(const std::string& sql, CDBTable& table) { return layer.Query(table, sql, false); }
    static std::string Bytes(const CMessage& message)
    {
        return std::string(reinterpret_cast<const char*>(message.GetBody()), message.GetBodyLength());
    }

    // The order of the members matters: the path is built from the folder, and the layer, declared
    // last, is destroyed before the log and the folder it uses.
    TempFolder folder{"sdkdb"};
    const std::string db = folder.Path() + "/sdk.db";
    CRecordingLog log;
    CSQLiteLayer layer{&log};
};

TEST_F(SdkSQLiteLayer, TheDictionaryStatementsKeepDataBlocks)
{
    CDBTable table(true);
    // A statement that yields no rows of its own fills the table with one named "response", whose
    // column holds either the affected rows or the last inserted id.
    ASSERT_TRUE(layer.Query(table, "sqlDataBlock_Create", true));
    EXPECT_EQ(table.GetTableName(), "response");
    EXPECT_EQ(table.GetColumnName(0), "affectedrows");
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        ASSERT_TRUE(layer.Query(table, "sqlDataBlock_Create_MD5SumIndex", true));
        EXPECT_TRUE(layer.IndexExists("datablock", "DATABLOCK_MD5SUMINDEX"));
    }
    EXPECT_EQ(table.GetTableName(), "") << "the second run touches nothing";
    EXPECT_TRUE(log.With("SQLitelayerSQLError").empty()) << "creating the index again would fail";

    ASSERT_TRUE(layer.Query(table, "sqlDataBlock_Insert", true));
    EXPECT_EQ(table.GetTableName(), "response");
    EXPECT_EQ(table.GetColumnName(0), "lastinsertid");
    EXPECT_EQ(table.GetInt64(0), 1);
    EXPECT_EQ(Cell(table, 0), "1");
    CDBTable untyped(false);
    // This insert adds row 2, which the listing below shows with its defaults and the script at
    // the end updates.
    ASSERT_TRUE(layer.Query(untyped, "sqlDataBlock_Insert", true));
    EXPECT_EQ(Cell(untyped, 0), "") << "without typed values the id stays out";

    // A label query takes its values from the table's own parameters. The data has a zero byte in
    // the middle to show that nothing is cut on the way to the file.
    table.SetParameterInt64("id", 1);
    table.GetParameters().SetString("md5sum", "0123456789abcdef0123456789abcdef");
    table.GetParameters().SetString("name", "Finish 'A'");
    table.GetParameters().SetString("data", std::string("\x01\x00\x02", 3));
    ASSERT_TRUE(layer.Query(table, "sqlDataBlock_Update", true)) << table.GetError();
    EXPECT_EQ(Cell(table, 0), "1");
    EXPECT_EQ(Sqlite(db, "SELECT id, md5sum, name, hex(data) FROM datablock ORDER BY id"),
              "1|0123456789abcdef0123456789abcdef|Finish 'A'|010002\n2|0|0|\n");

    // The update used up the parameters, so the key must be set again for the select.
    table.GetParameters().SetString("md5sum", "0123456789abcdef0123456789abcdef");
    ASSERT_TRUE(layer.Query(table, "sqlDataBlock_Select", true));
    EXPECT_EQ(table.GetTableName(), "datablock");
    ASSERT_EQ(table.GetRowCount(), 1u);
    EXPECT_EQ(table.GetInt32(), 1);
    EXPECT_EQ(Cell(table, table.ColumnIndex("name")), "Finish 'A'");
    ASSERT_NE(table.GetCellBlob(), nullptr);
    EXPECT_EQ(*table.GetCellBlob(), (std::vector<uint8_t>{1, 0, 2}));

    // The same statements as the sqlite3 program runs them.
    CParameters update;
    update.SetString("id", "2");
    update.SetString("name", "it's");
    update.SetString("data", std::string("\0\xFF", 2));
    CParameters select;
    select.SetString("md5sum", "a'b");
    // No row has the key a'b, so the verifying select prints nothing and only the last line gives
    // output. The exit code of 0 shows that the program accepted all the statements as written.
    const std::string script = layer.GetSQL("sqlDataBlock_Update", update) + ";\n" +
                               layer.GetSQL("sqlDataBlock_Select_Verify", select) + ";\n" +
                               "SELECT name, hex(data) FROM datablock WHERE id = 2;\n";
    std::string output;
    EXPECT_EQ(SqliteScript(db, script, output), 0) << output;
    EXPECT_EQ(output, "it's|00FF\n");
}

TEST_F(SdkSQLiteLayer, RowsTakeTheirColumnTypesFromTheFirstRow)
{
    // Columns declared without a type keep each value in its own type, so one column can mix
    // integer, text, real and NULL.
    ASSERT_TRUE(layer.Execute("CREATE TABLE t (v, w)"));
    ASSERT_TRUE(layer.Execute("INSERT INTO t VALUES (5, 'abc  '), ('text', NULL), (2.5, x'00FF'), (NULL, '   ')"));
    CDBTable table(true);
    ASSERT_TRUE(Run("UPDATE t SET w = w WHERE rowid <= 3", table));
    EXPECT_EQ(table.GetTableName(), "response");
    EXPECT_EQ(Cell(table, 0), "3");
    ASSERT_TRUE(Run("SELECT v, w FROM t ORDER BY rowid", table));
    EXPECT_EQ(table.GetTableName(), "t");
    ASSERT_EQ(table.GetRowCount(), 4u);
    EXPECT_EQ(table.GetColumnType(0), ctInt64);
    EXPECT_EQ(table.GetColumnType(1), ctVarText);
    // The first row made column 0 an integer column, yet later values still keep their text.
    // Trailing blanks are dropped, NULL reads as empty, and the blob reads as empty because its
    // first byte is zero.
    const std::vector<std::string> expected = {"5|abc", "text|", "2.5|", "|"};
    for (uint32_t row = 0; row < 4; ++row) {
        table.SelectRow(row);
        EXPECT_EQ(Cell(table, 0) + "|" + Cell(table, 1), expected[row]) << row;
    }
    table.SelectRow(0);
    EXPECT_EQ(table.GetInt64(0), 5);
    table.SelectRow(2);
    ASSERT_NE(table.GetCellBlob(1), nullptr);
    // Two bytes of data and the ending zero.
    EXPECT_EQ(table.GetCellBlob(1)->size(), 3u) << "a blob in a text column is kept as long text";
}

TEST_F(SdkSQLiteLayer, FailuresAreReportedAndGiveFalse)
{
    ASSERT_TRUE(layer.Execute("CREATE TABLE t (v INTEGER)"));
    // The second value is the smallest 64-bit integer, which has no positive counterpart, so abs()
    // fails on row 2 after row 1 has already been read. That is the case where a partial result
    // has to be thrown away.
    ASSERT_TRUE(layer.Execute("INSERT INTO t VALUES (1), (-9223372036854775808)"));
    struct Case {
        const char* sql;
        const char* error;
    };
    for (const Case c : {Case{"SELECT 'it''s' FROM nowhere", "no such table: nowhere"},
                         Case{"SELECT abs(v) FROM t ORDER BY rowid", "integer overflow"},
                         Case{"INSERT INTO nowhere VALUES (1)", "no such table: nowhere"}, Case{"", "not an error"}}) {
        SCOPED_TRACE(c.sql);
        // Each case must see its own log lines only.
        log.lines.clear();
        CDBTable table(true);
        EXPECT_FALSE(Run(c.sql, table));
        EXPECT_EQ(table.GetTableName(), "empty");
        EXPECT_EQ(table.GetRowCount(), 0u) << "no part of a failed result is left";
        EXPECT_EQ(table.GetColumnCount(), 0u);
        if (std::strlen(c.sql) > 0) {
            EXPECT_EQ(table.GetError(), c.error);
            EXPECT_EQ(log.With("SQLitelayerSQLError"),
                      std::vector<std::string>{std::string("SQLitelayerSQLError 0 0 ") + c.error});
        }
    }
    CDBTable table(true);
    EXPECT_FALSE(Run("SELECT 'it''s' FROM nowhere", table));
    // The table keeps the failed statement in escaped form, with each single quote doubled.
    EXPECT_EQ(table.GetSQL(), "SELECT ''it''''s'' FROM nowhere");
    EXPECT_FALSE(layer.Execute(""));
    EXPECT_FALSE(layer.Execute("DROP TABLE nowhere"));

    CSQLiteLayer other(&log);
    // SQLite creates a missing file but not a missing folder, so this open fails.
    EXPECT_FALSE(other.Connect(folder.Path() + "/missing/x.db", "", "", ""));
    EXPECT_EQ(log.lines.back(), "SQLitelayerConnect 0 0 Error connecting to database on " + folder.Path() +
                                    "/missing/x.db (unable to open database file)");
    EXPECT_FALSE(other.IsConnected());
}

TEST_F(SdkSQLiteLayer, ValuesArePaddedToWhole4096AndSurviveReopening)
{
    EXPECT_EQ(layer.CreateKeyValueTable("file"), SQLITE_OK);
    EXPECT_EQ(layer.CreateKeyValueTable("file"), SQLITE_ERROR) << "an existing table is harmless";
    CMessage value;
    value.WriteBlock("0123456789", 10);
    ASSERT_TRUE(layer.PutValue("file", "k'1", value));
    EXPECT_EQ(Sqlite(db, "select length(value) from file"), "4096\n");
    // The second value is shorter than the first. The read below expects zeros right after "abc",
    // so nothing of "0123456789" may remain.
    CMessage second;
    second.WriteBlock("abc", 3);
    ASSERT_TRUE(layer.PutValue("file", "k'1", second));
    EXPECT_EQ(Sqlite(db, "select count(*), key from file"), "1|k'1\n") << "the same key updates its row";

    CMessage read;
    ASSERT_TRUE(layer.GetValue("file", "k'1", read));
    // The length read back is the padded one. The original length of 3 is not kept, so a reader
    // has to find the end of its data from the content.
    ASSERT_EQ(read.GetBodyLength(), 4096u);
    EXPECT_EQ(Bytes(read), std::string("abc") + std::string(4093, '\0'));
    EXPECT_EQ(read.GetCursor(), 0u);
    CMessage untouched;
    untouched.WriteBlock("xy", 2);
    // A missing key counts as success and leaves the message as it was; a caller that needs to
    // know must look at the message.
    ASSERT_TRUE(layer.GetValue("file", "missing", untouched));
    EXPECT_EQ(Bytes(untouched), "xy");

    ASSERT_TRUE(layer.BeginTransaction());
    // Lengths run from 0 to 6993. An empty value still takes 4096 bytes, 585*7 = 4095 fits in one
    // block, and 586*7 = 4102 is the first to need 8192.
    for (int i = 0; i < 1000; ++i) {
        CMessage message;
        message.WriteBlock(std::string(static_cast<size_t>(i * 7), 'v').data(), static_cast<size_t>(i * 7));
        ASSERT_TRUE(layer.PutValue("file", "key" + std::to_string(i), message));
    }
    ASSERT_TRUE(layer.CommitTransaction());
    ASSERT_TRUE(layer.DeleteValue("file", "k'1"));
    ASSERT_TRUE(layer.DeleteValue("file", "k'1")) << "a missing key is no failure";
    layer.Disconnect();
    EXPECT_EQ(Sqlite(db, "select count(*), min(length(value)), max(length(value)) from file"), "1000|4096|8192\n");
    ASSERT_TRUE(layer.Connect(db, "", "", ""));
    CMessage last;
    ASSERT_TRUE(layer.GetValue("file", "key999", last));
    EXPECT_EQ(last.GetBodyLength(), 8192u);
    // Even the second CreateKeyValueTable, which returned SQLITE_ERROR, wrote no line.
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(SdkSQLiteLayer, KeyValueFailuresAreReported)
{
    ASSERT_EQ(layer.CreateKeyValueTable("file"), SQLITE_OK);
    CMessage value;
    value.WriteBlock("old", 3);
    ASSERT_TRUE(layer.PutValue("file", "k", value));

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &other), SQLITE_OK);
    // The second connection now holds the write lock, so the layer's writes meet SQLITE_BUSY until
    // the ROLLBACK below.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr), SQLITE_OK);
    CMessage update;
    update.WriteBlock("new", 3);
    const Expected<void> put = layer.PutValue("file", "k", update);
    ASSERT_FALSE(put);
    EXPECT_EQ(put.error().code, SQLITE_BUSY);
    EXPECT_FALSE(layer.DeleteValue("file", "k"));
    // Whether the BEGIN or the first write after it meets the lock depends on the kind of
    // transaction, so either may fail. If the BEGIN went through, the rollback that follows must
    // end it before the layer is used again.
    EXPECT_FALSE(layer.BeginTransaction() && layer.Execute("INSERT INTO file VALUES ('x', 'y')"));
    layer.RollbackTransaction();
    sqlite3_exec(other, "ROLLBACK;", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(log.With("database"), (std::vector<std::string>{"database 0 0 database is locked [W, step2, k]",
                                                              "database 0 0 database is locked [D, step, k]"}));

    log.lines.clear();
    // A table name of 128 characters is refused by all four calls, each with one log line.
    const std::string longName(128, 't');
    EXPECT_NE(layer.CreateKeyValueTable(longName), SQLITE_OK);
    EXPECT_FALSE(layer.PutValue(longName, "k", value));
    EXPECT_FALSE(layer.GetValue(longName, "k", value));
    EXPECT_FALSE(layer.DeleteValue(longName, "k"));
    EXPECT_EQ(log.With("database").size(), 4u);
    EXPECT_EQ(log.With("database")[1], "database 0 0 string or blob too big [W, prepair1, k]");
    // The long name was not cut down to a shorter table either.
    EXPECT_EQ(Sqlite(db, "SELECT count(*) FROM sqlite_master WHERE type='table'"), "1\n");
    CMessage read;
    ASSERT_TRUE(layer.GetValue("file", "k", read));
    // The blocked put and delete left the old value in place.
    EXPECT_EQ(Bytes(read).substr(0, 3), "old");
}

}  // namespace
}  // namespace quelto
