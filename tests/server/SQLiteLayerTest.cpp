// The server's key/value store on a real SQLite file: the factory, the table, padded values,
// insert and update, missing keys, the reports of failing steps and statements, and what the
// connection leaves on disk while a transaction is open.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "DataManagerFixture.h"
#include "framework/kernel/TTBuffer.h"
#include "server/DBTable.h"
#include "server/SQLiteLayer.h"

namespace ravelo::test {
namespace {

class SQLiteLayerTest : public ::testing::Test {
protected:
    std::string Db() const { return folder.File("Objects.data"); }
    std::unique_ptr<CDBLayer> Open()
    {
        std::unique_ptr<CDBLayer> layer = CreateDBLayer(&log, "sqlite", Db(), "", "", "", 0);
        EXPECT_NE(layer, nullptr);
        if (layer != nullptr) {
            EXPECT_EQ(layer->CreateTable("file"), SQLITE_OK);
        }
        return layer;
    }
    static std::string Content(const CTTBuffer& buffer)
    {
        return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetLength());
    }
    static Expected<void> Set(CDBLayer& layer, const std::string& key, const std::string& bytes)
    {
        CTTBuffer value(16);
        value.WriteRaw(bytes.data(), static_cast<uint32_t>(bytes.size()));
        return layer.SetValue("file", key, value);
    }
    static std::string Get(CDBLayer& layer, const std::string& key)
    {
        CTTBuffer value(16);
        EXPECT_TRUE(layer.GetValue("file", key, value));
        return Content(value);
    }

    TempFolder folder{"sqlite"};
    RecordingLog log;
};

TEST_F(SQLiteLayerTest, OnlyTheSqliteKindsMakeAConnectedLayer)
{
    struct Case {
        const char* kind;
        bool made;
    };
    for (const Case c :
         {Case{"sqlite", true}, Case{"sqlite3", true}, Case{"SQLite", false}, Case{"mysql", false}, Case{"", false}}) {
        SCOPED_TRACE(c.kind);
        std::unique_ptr<CDBLayer> layer = CreateDBLayer(&log, c.kind, Db(), "", "", "", 0);
        EXPECT_EQ(layer != nullptr, c.made);
        if (layer != nullptr) {
            EXPECT_TRUE(layer->IsConnected());
        }
    }
    EXPECT_TRUE(log.lines.empty()) << "a kind the factory does not know is no failure to report";
}

TEST_F(SQLiteLayerTest, AFailedConnectionIsReportedAndGivesNoLayer)
{
    const std::string missing = folder.File("no-such-folder/Objects.data");
    EXPECT_EQ(CreateDBLayer(&log, "sqlite", missing, "", "", "", 0), nullptr);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].label, "SQLitelayerConnect");
    EXPECT_EQ(log.lines[0].text, "Error connecting to database on " + missing + " (unable to open database file)");
    EXPECT_EQ(log.lines[0].priority, 10);
}

TEST_F(SQLiteLayerTest, TheTableIsMadeOnceAndASecondCreationIsTheQuietGeneralError)
{
    std::unique_ptr<CDBLayer> layer = Open();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->CreateTable("file"), SQLITE_ERROR);
    EXPECT_TRUE(log.With("database").empty());
    EXPECT_EQ(Sqlite(Db(), ".schema"), "CREATE TABLE file (key TEXT PRIMARY KEY, value BLOB);\n");
    ASSERT_TRUE(Set(*layer, "event80000005", "kept"));
    EXPECT_EQ(Get(*layer, "event80000005").substr(0, 4), "kept") << "the store works as before";
}

TEST_F(SQLiteLayerTest, ValuesArePaddedWithZerosToTheNextWhole4096)
{
    std::unique_ptr<CDBLayer> layer = Open();
    ASSERT_NE(layer, nullptr);
    struct Case {
        uint32_t length;
        uint32_t stored;
    };
    for (const Case c : {Case{0, 4096}, Case{1, 4096}, Case{100, 4096}, Case{4095, 4096}, Case{4096, 8192},
                         Case{4097, 8192}, Case{8192, 12288}}) {
        SCOPED_TRACE(c.length);
        std::string bytes(c.length, '\0');
        for (uint32_t i = 0; i < c.length; ++i)
            bytes[i] = static_cast<char>('a' + i % 26);
        const std::string key = "run" + std::to_string(c.length);
        ASSERT_TRUE(Set(*layer, key, bytes));
        const std::string got = Get(*layer, key);
        ASSERT_EQ(got.size(), c.stored);
        EXPECT_EQ(got.substr(0, c.length), bytes);
        EXPECT_EQ(got.substr(c.length), std::string(c.stored - c.length, '\0'));
        EXPECT_EQ(Sqlite(Db(), "SELECT length(value) FROM file WHERE key='" + key + "'"),
                  std::to_string(c.stored) + "\n");
    }
}

TEST_F(SQLiteLayerTest, SettingAKeyAgainUpdatesItsOneRowAndMissingKeysAreQuiet)
{
    std::unique_ptr<CDBLayer> layer = Open();
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(Set(*layer, "merge20000003", "first"));
    ASSERT_TRUE(Set(*layer, "merge20000003", "second"));
    EXPECT_EQ(Sqlite(Db(), "SELECT count(*) FROM file"), "1\n");
    EXPECT_EQ(Get(*layer, "merge20000003").substr(0, 6), "second");

    EXPECT_EQ(Get(*layer, "merge20000004"), "") << "a missing key leaves the buffer empty";
    EXPECT_TRUE(layer->DeleteValue("file", "merge20000004"));
    EXPECT_TRUE(layer->DeleteValue("file", "merge20000003"));
    EXPECT_EQ(Sqlite(Db(), "SELECT count(*) FROM file"), "0\n");
    EXPECT_TRUE(log.With("database").empty());
}

TEST_F(SQLiteLayerTest, AKeyWithQuotesIsBoundNotWrittenIntoTheStatement)
{
    std::unique_ptr<CDBLayer> layer = Open();
    ASSERT_NE(layer, nullptr);
    const std::string key = "x'); DROP TABLE file; --";
    ASSERT_TRUE(Set(*layer, key, "v"));
    EXPECT_EQ(Get(*layer, key).substr(0, 1), "v");
    EXPECT_EQ(Sqlite(Db(), "SELECT count(*) FROM file"), "1\n");
}

// Another connection holds the file's write lock: every write step of the layer fails at once
// with the engine's busy result, is reported, and leaves the stored value as it was.
TEST_F(SQLiteLayerTest, AWriteThatTheEngineRefusesIsReportedAndChangesNothing)
{
    std::unique_ptr<CDBLayer> layer = Open();
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(Set(*layer, "run4000001A", "old"));

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(Db().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr), SQLITE_OK);

    const Expected<void> set = Set(*layer, "run4000001A", "new");
    EXPECT_FALSE(set);
    EXPECT_EQ(set.error().code, SQLITE_BUSY);
    const Expected<void> removed = layer->DeleteValue("file", "run4000001A");
    EXPECT_FALSE(removed);
    const std::vector<SLogLine> reports = log.With("database");
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].text, "database is locked [W, step2, run4000001A]");
    EXPECT_EQ(reports[0].priority, 100);
    EXPECT_EQ(reports[0].code, static_cast<uint32_t>(SQLITE_BUSY));
    EXPECT_EQ(reports[1].text, "database is locked [D, step, run4000001A]");
    EXPECT_EQ(Get(*layer, "run4000001A").substr(0, 3), "old") << "readers are not held up by the write lock";

    sqlite3_exec(other, "ROLLBACK;", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_TRUE(Set(*layer, "run4000001A", "new"));
    EXPECT_EQ(Get(*layer, "run4000001A").substr(0, 3), "new");
}

// A commit that cannot take the file (a reader holds it) is reported, and after the rollback the
// transaction's writes are gone; the file keeps its old content.
TEST_F(SQLiteLayerTest, AFailedCommitIsReportedAndItsWritesAreRolledBack)
{
    std::unique_ptr<CDBLayer> layer = Open();
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(Set(*layer, "event80000001", "old"));
    ASSERT_TRUE(layer->BeginTransaction());
    ASSERT_TRUE(Set(*layer, "event80000001", "new"));
    EXPECT_TRUE(std::filesystem::exists(Db() + "-journal")) << "the rollback journal holds the old pages";

    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open(Db().c_str(), &reader), SQLITE_OK);
    sqlite3_stmt* select = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(reader, "SELECT value FROM file", -1, &select, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(select), SQLITE_ROW);  // the reader now holds its shared lock

    EXPECT_FALSE(layer->CommitTransaction());
    const std::vector<SLogLine> errors = log.With("SQLitelayerSQLError");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text, "database is locked");
    EXPECT_EQ(errors[0].priority, 10);
    EXPECT_TRUE(layer->RollbackTransaction());
    sqlite3_finalize(select);
    sqlite3_close(reader);

    EXPECT_EQ(Get(*layer, "event80000001").substr(0, 3), "old");
    EXPECT_FALSE(std::filesystem::exists(Db() + "-journal"));
    EXPECT_EQ(Sqlite(Db(), "PRAGMA integrity_check"), "ok\n");
}

TEST_F(SQLiteLayerTest, GeneralStatementsAreTimedAndTheirFailuresReported)
{
    std::unique_ptr<CDBLayer> layer = Open();
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(layer->BeginTransaction());
    ASSERT_TRUE(layer->CommitTransaction());
    const std::vector<SLogLine> profile = log.With("SQLitelayerProfile");
    ASSERT_EQ(profile.size(), 2u);
    EXPECT_EQ(profile[0].text.rfind("SQL: BEGIN TRANSACTION;   [ELAP: ", 0), 0u) << profile[0].text;
    EXPECT_EQ(profile[0].text.substr(profile[0].text.size() - 4), " ms]");
    EXPECT_EQ(profile[0].priority, 240);

    CDBTable table;
    EXPECT_FALSE(layer->Query(table, "SELECT 'it''s' FROM nowhere"));
    EXPECT_EQ(table.GetStatement(), "SELECT ''it''''s'' FROM nowhere");
    EXPECT_EQ(table.GetTableName(), "empty");
    EXPECT_EQ(table.GetError(), "no such table: nowhere");
    const std::vector<SLogLine> errors = log.With("SQLitelayerSQLError");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text, "no such table: nowhere");
    EXPECT_EQ(layer->EscapeText("a'b''c"), "a''b''''c");
}

TEST_F(SQLiteLayerTest, AnOverlongTableNameFailsTheOperation)
{
    std::unique_ptr<CDBLayer> layer = Open();
    ASSERT_NE(layer, nullptr);
    const std::string longName(CSQLiteLayer::kStatementSize, 't');
    EXPECT_NE(layer->CreateTable(longName), SQLITE_OK);
    CTTBuffer value(16);
    value.Write(static_cast<uint32_t>(7));
    EXPECT_FALSE(layer->SetValue(longName, "k", value));
    EXPECT_FALSE(layer->GetValue(longName, "k", value));
    EXPECT_EQ(Sqlite(Db(), "SELECT count(*) FROM sqlite_master WHERE type='table'"), "1\n");
}

}  // namespace
}  // namespace ravelo::test
