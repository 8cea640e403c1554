#include "server/SQLiteLayer.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstring>

#include "framework/kernel/TTBuffer.h"
#include "framework/kernel/TTLogWriter.h"
#include "platform/SteadyClock.h"
#include "server/DBTable.h"

namespace ravelo {

namespace {

constexpr size_t kMaxReportText = 1024;
constexpr uint32_t kPadding = 4096;

std::string Limited(const std::string& text)
{
    return text.size() > kMaxReportText ? text.substr(0, kMaxReportText) : text;
}

// The statement for the table, or "" when it does not fit the statement size.
std::string Statement(const char* format, const std::string& table)
{
    char text[CSQLiteLayer::kStatementSize];
    const int n = std::snprintf(text, sizeof text, format, table.c_str());
    if (n < 0 || static_cast<size_t>(n) >= sizeof text)
        return {};
    return text;
}

bool IsFailure(int result) { return result != SQLITE_OK && result != SQLITE_ROW && result != SQLITE_DONE; }

// Owns a prepared statement; finalising hands back the engine's result.
class CStatement {
public:
    CStatement() = default;
    ~CStatement()
    {
        if (m_stmt != nullptr)
            sqlite3_finalize(m_stmt);
    }
    CStatement(const CStatement&) = delete;
    CStatement& operator=(const CStatement&) = delete;

    int Prepare(sqlite3* db, const std::string& text)
    {
        if (text.empty())
            return SQLITE_MISUSE;
        return sqlite3_prepare_v2(db, text.c_str(), static_cast<int>(text.size()), &m_stmt, nullptr);
    }
    sqlite3_stmt* Get() const { return m_stmt; }
    int Finalize()
    {
        const int result = sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        return result;
    }

private:
    sqlite3_stmt* m_stmt = nullptr;
};

}  // namespace

std::unique_ptr<CDBLayer> CreateDBLayer(CTTLogWriter* owner, const std::string& kind, const std::string& database,
                                        const std::string& user, const std::string& password,
                                        const std::string& options, int number)
{
    if (kind != "sqlite" && kind != "sqlite3")
        return nullptr;
    auto layer = std::make_unique<CSQLiteLayer>(owner);
    if (!layer->Connect(database, user, password, options, number))
        return nullptr;
    return layer;
}

void CDBLayer::WriteLog(const std::string& category, const std::string& text, uint8_t priority, uint32_t code)
{
    if (m_owner != nullptr)
        m_owner->WriteLog(category, text, priority, code);
}

CSQLiteLayer::CSQLiteLayer(CTTLogWriter* owner) : CDBLayer(owner) {}

CSQLiteLayer::~CSQLiteLayer() { Disconnect(); }

void CSQLiteLayer::Disconnect()
{
    if (m_db == nullptr)
        return;
    // Every statement is finalised by the operation that made it, so the close cannot be
    // refused for statements left open.
    sqlite3_close(m_db);
    m_db = nullptr;
}

bool CSQLiteLayer::Connect(const std::string& database, const std::string&, const std::string&, const std::string&, int)
{
    Disconnect();
    sqlite3* db = nullptr;
    const int result = sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (result != SQLITE_OK) {
        const std::string error = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(result);
        if (db != nullptr)
            sqlite3_close(db);
        char text[kMaxReportText * 2 + 64];
        std::snprintf(text, sizeof text, "Error connecting to database on %s (%s)", Limited(database).c_str(),
                      Limited(error).c_str());
        WriteLog("SQLitelayerConnect", text, 10, 0);
        return false;
    }
    m_db = db;
    // The rollback journal and a full sync at each commit: what a crash leaves is the state
    // before or after the last commit. A file that is not a database refuses these; its
    // statements fail later and are reported there.
    sqlite3_exec(m_db, "PRAGMA journal_mode=DELETE;", nullptr, nullptr, nullptr);
    sqlite3_exec(m_db, "PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr);
    return true;
}

std::string CSQLiteLayer::EscapeText(const std::string& text) const
{
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        escaped += c;
        if (c == '\'')
            escaped += '\'';
    }
    return escaped;
}

void CSQLiteLayer::Profile(const std::string& statement, int64_t startMicroseconds)
{
    const double elapsed = static_cast<double>(platform::SteadyMicroseconds() - startMicroseconds) / 1000.0;
    char text[kMaxReportText + 64];
    std::snprintf(text, sizeof text, "SQL: %-20s [ELAP: %8.3f ms]", Limited(EscapeText(statement)).c_str(), elapsed);
    WriteLog("SQLitelayerProfile", text, 240, 0);
}

bool CSQLiteLayer::Query(CDBTable& table, const std::string& statement)
{
    const int64_t start = platform::SteadyMicroseconds();
    table.ClearResult();
    if (m_db == nullptr) {
        table.SetResultInfo(EscapeText(statement), "empty", "not connected", 0);
        WriteLog("SQLitelayerSQLError", "not connected", 10, 0);
        return false;
    }
    CStatement prepared;
    if (prepared.Prepare(m_db, statement) != SQLITE_OK) {
        const std::string error = sqlite3_errmsg(m_db);
        table.SetResultInfo(EscapeText(statement), "empty", error, 0);
        WriteLog("SQLitelayerSQLError", error, 10, 0);
        return false;
    }
    const int columns = sqlite3_column_count(prepared.Get());
    const char* origin = columns > 0 ? sqlite3_column_table_name(prepared.Get(), 0) : nullptr;
    table.SetResultInfo(EscapeText(statement), origin != nullptr ? origin : "empty", {},
                        static_cast<uint32_t>(columns));
    int result = SQLITE_ROW;
    while (result == SQLITE_ROW)
        result = sqlite3_step(prepared.Get());
    // A statement that stops on an error (a commit that finds the file locked, a full disk)
    // is reported like one that cannot be prepared: the caller must know that it did not run.
    bool ran = result == SQLITE_DONE;
    if (!ran) {
        const std::string error = sqlite3_errmsg(m_db);
        table.SetResultInfo(EscapeText(statement), "empty", error, 0);
        WriteLog("SQLitelayerSQLError", error, 10, 0);
    }
    prepared.Finalize();
    Profile(statement, start);
    return ran;
}

Expected<void> CSQLiteLayer::RunTransactionStatement(const char* statement)
{
    CDBTable scratch;
    if (!Query(scratch, statement))
        return Unexpected(scratch.GetError().empty() ? std::string("not run") : scratch.GetError());
    return {};
}

Expected<void> CSQLiteLayer::BeginTransaction() { return RunTransactionStatement("BEGIN TRANSACTION;"); }

Expected<void> CSQLiteLayer::CommitTransaction() { return RunTransactionStatement("COMMIT TRANSACTION;"); }

Expected<void> CSQLiteLayer::RollbackTransaction() { return RunTransactionStatement("ROLLBACK TRANSACTION;"); }

Expected<void> CSQLiteLayer::Report(int result, const char* operation, const char* stage, const std::string& key)
{
    if (!IsFailure(result))
        return {};
    const std::string error = m_db != nullptr ? sqlite3_errmsg(m_db) : sqlite3_errstr(result);
    const std::string text = Limited(error) + " [" + operation + ", " + stage + ", " + Limited(key) + "]";
    WriteLog("database", text, 100, static_cast<uint32_t>(result));
    return Unexpected(result, text);
}

int CSQLiteLayer::CreateTable(const std::string& table)
{
    if (m_db == nullptr)
        return SQLITE_MISUSE;
    const std::string statement = Statement("CREATE TABLE %s (key TEXT PRIMARY KEY, value BLOB)", table);
    if (statement.empty())
        return SQLITE_TOOBIG;
    const int result = sqlite3_exec(m_db, statement.c_str(), nullptr, nullptr, nullptr);
    if (result != SQLITE_OK && result != SQLITE_ERROR)
        (void)Report(result, "C", "exec", table);
    return result;
}

Expected<void> CSQLiteLayer::GetValue(const std::string& table, const std::string& key, CTTBuffer& buffer)
{
    if (m_db == nullptr)
        return Unexpected(SQLITE_MISUSE, "not connected");
    const std::string statement = Statement("SELECT value FROM %s WHERE key = ?", table);
    for (int attempt = 0;; ++attempt) {
        CStatement prepared;
        if (const int result = prepared.Prepare(m_db, statement); result != SQLITE_OK)
            return Report(result == SQLITE_MISUSE ? SQLITE_TOOBIG : result, "R", "prepair", key);
        sqlite3_bind_text(prepared.Get(), 1, key.c_str(), -1, SQLITE_STATIC);
        const int step = sqlite3_step(prepared.Get());
        Expected<void> outcome;
        if (step == SQLITE_ROW) {
            const int length = sqlite3_column_bytes(prepared.Get(), 0);
            const void* blob = sqlite3_column_blob(prepared.Get(), 0);
            buffer.SetPosition(0);
            if (length > 0 && blob != nullptr) {
                if (!buffer.Grow(static_cast<uint32_t>(length)))
                    outcome = Unexpected(SQLITE_NOMEM, "value too large");
                else
                    std::memcpy(buffer.GetData(), blob, static_cast<size_t>(length));
            }
            buffer.SetPosition(0);
        } else if (step != SQLITE_DONE) {
            outcome = Report(step, "R", "step", key);
        }
        const int finalized = prepared.Finalize();
        if (finalized == SQLITE_SCHEMA && attempt < kMaxSchemaRetries) {
            buffer.SetLength(0);
            continue;
        }
        if (!outcome)
            return outcome;
        return Report(finalized, "R", "finalize", key);
    }
}

Expected<void> CSQLiteLayer::SetValue(const std::string& table, const std::string& key, CTTBuffer& buffer)
{
    if (m_db == nullptr)
        return Unexpected(SQLITE_MISUSE, "not connected");
    // Zeros up to the next whole 4096, so that no bytes of the process's memory reach the file.
    const uint32_t length = buffer.GetLength();
    const uint32_t padding = kPadding - length % kPadding;
    buffer.SetPosition(length);
    if (!buffer.Grow(padding))
        return Unexpected(SQLITE_TOOBIG, "value too large");
    std::memset(buffer.GetData() + length, 0, padding);
    const uint32_t stored = buffer.GetLength();

    std::string write;
    {
        CStatement select;
        if (const int result = select.Prepare(m_db, Statement("SELECT `key` FROM %s WHERE key=?", table));
            result != SQLITE_OK)
            return Report(result == SQLITE_MISUSE ? SQLITE_TOOBIG : result, "W", "prepair1", key);
        sqlite3_bind_text(select.Get(), 1, key.c_str(), -1, SQLITE_STATIC);
        const int step = sqlite3_step(select.Get());
        if (IsFailure(step))
            return Report(step, "W", "step1", key);
        write = step == SQLITE_ROW ? Statement("UPDATE %s SET value=? WHERE key=?", table)
                                   : Statement("INSERT INTO %s(value, key) VALUES(?, ?)", table);
        if (Expected<void> finalized = Report(select.Finalize(), "W", "finalize1", key); !finalized)
            return finalized;
    }
    for (int attempt = 0;; ++attempt) {
        CStatement prepared;
        if (const int result = prepared.Prepare(m_db, write); result != SQLITE_OK)
            return Report(result, "W", "prepair2", key);
        sqlite3_bind_blob(prepared.Get(), 1, buffer.GetData(), static_cast<int>(stored), SQLITE_STATIC);
        sqlite3_bind_text(prepared.Get(), 2, key.c_str(), -1, SQLITE_STATIC);
        const int step = sqlite3_step(prepared.Get());
        Expected<void> outcome;
        if (step != SQLITE_DONE)
            outcome = Report(step, "W", "step2", key);
        const int finalized = prepared.Finalize();
        if (finalized == SQLITE_SCHEMA && attempt < kMaxSchemaRetries)
            continue;
        if (!outcome)
            return outcome;
        return Report(finalized, "W", "finalize2", key);
    }
}

Expected<void> CSQLiteLayer::DeleteValue(const std::string& table, const std::string& key)
{
    if (m_db == nullptr)
        return Unexpected(SQLITE_MISUSE, "not connected");
    const std::string statement = Statement("DELETE FROM %s WHERE key = ?", table);
    for (int attempt = 0;; ++attempt) {
        CStatement prepared;
        if (const int result = prepared.Prepare(m_db, statement); result != SQLITE_OK)
            return Report(result == SQLITE_MISUSE ? SQLITE_TOOBIG : result, "D", "prepair", key);
        sqlite3_bind_text(prepared.Get(), 1, key.c_str(), -1, SQLITE_STATIC);
        const int step = sqlite3_step(prepared.Get());
        Expected<void> outcome;
        if (step != SQLITE_DONE)
            outcome = Report(step, "D", "step", key);
        const int finalized = prepared.Finalize();
        if (finalized == SQLITE_SCHEMA && attempt < kMaxSchemaRetries)
            continue;
        if (!outcome)
            return outcome;
        return Report(finalized, "D", "finalize", key);
    }
}

}  // namespace ravelo
