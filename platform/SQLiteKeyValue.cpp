#include "platform/SQLiteKeyValue.h"

#include "platform/SQLiteStatement.h"

#include <cstdio>

namespace ravelo::platform {

namespace {

constexpr size_t kMaxReportText = 1024;

std::string Limited(const std::string& text)
{
    return text.size() > kMaxReportText ? text.substr(0, kMaxReportText) : text;
}

// The statement for the table, or "" when it does not fit the statement size.
std::string Statement(const char* format, const std::string& table)
{
    char text[kKeyValueStatementSize];
    const int n = std::snprintf(text, sizeof text, format, table.c_str());
    if (n < 0 || static_cast<size_t>(n) >= sizeof text)
        return {};
    return text;
}

bool IsFailure(int result) { return result != SQLITE_OK && result != SQLITE_ROW && result != SQLITE_DONE; }

// Reports a result that is not success, row or done; returns it as a failure, or success.
Expected<void> Check(sqlite3* db, CKeyValueReport& report, int result, const char* operation, const char* stage,
                     const std::string& key)
{
    if (!IsFailure(result))
        return {};
    // A statement that did not fit was never given to the engine, whose message would be stale.
    const std::string error = db != nullptr && result != SQLITE_TOOBIG ? sqlite3_errmsg(db) : sqlite3_errstr(result);
    const std::string text = Limited(error) + " [" + operation + ", " + stage + ", " + Limited(key) + "]";
    report.Report(result, text);
    return Unexpected(result, text);
}

// Prepares a key/value statement; one that did not fit its size is SQLITE_TOOBIG.
int Prepare(CSQLiteStatement& statement, sqlite3* db, const std::string& text)
{
    if (db != nullptr && text.empty())
        return SQLITE_TOOBIG;
    return statement.Prepare(db, text);
}

// Runs attempt (which steps a prepared statement and gives its outcome) until its statement's
// finalisation reports no schema change, at most kKeyValueSchemaRetries times more.
template <typename Attempt>
Expected<void> WithSchemaRetry(sqlite3* db, CKeyValueReport& report, const std::string& statement,
                               const char* operation, const char* prepareStage, const char* finalizeStage,
                               const std::string& key, Attempt attempt)
{
    for (int round = 0;; ++round) {
        CSQLiteStatement prepared;
        if (const int result = Prepare(prepared, db, statement); result != SQLITE_OK)
            return Check(db, report, result, operation, prepareStage, key);
        Expected<void> outcome = attempt(prepared.Get());
        const int finalized = prepared.Finalize();
        if (finalized == SQLITE_SCHEMA && round < kKeyValueSchemaRetries)
            continue;
        if (!outcome)
            return outcome;
        return Check(db, report, finalized, operation, finalizeStage, key);
    }
}

}  // namespace

int CreateKeyValueTable(sqlite3* db, const std::string& table, CKeyValueReport& report)
{
    if (db == nullptr)
        return SQLITE_MISUSE;
    const std::string statement = Statement("CREATE TABLE %s (key TEXT PRIMARY KEY, value BLOB)", table);
    if (statement.empty()) {
        (void)Check(db, report, SQLITE_TOOBIG, "C", "exec", table);
        return SQLITE_TOOBIG;
    }
    const int result = sqlite3_exec(db, statement.c_str(), nullptr, nullptr, nullptr);
    if (result != SQLITE_ERROR)
        (void)Check(db, report, result, "C", "exec", table);
    return result;
}

Expected<void> PutKeyValue(sqlite3* db, const std::string& table, const std::string& key, const void* bytes,
                           uint32_t length, CKeyValueReport& report)
{
    std::string write;
    {
        CSQLiteStatement select;
        if (const int result = Prepare(select, db, Statement("SELECT `key` FROM %s WHERE key=?", table));
            result != SQLITE_OK)
            return Check(db, report, result, "W", "prepair1", key);
        sqlite3_bind_text(select.Get(), 1, key.c_str(), static_cast<int>(key.size()), SQLITE_STATIC);
        const int step = sqlite3_step(select.Get());
        if (IsFailure(step))
            return Check(db, report, step, "W", "step1", key);
        write = step == SQLITE_ROW ? Statement("UPDATE %s SET value=? WHERE key=?", table)
                                   : Statement("INSERT INTO %s(value, key) VALUES(?, ?)", table);
        if (Expected<void> finalized = Check(db, report, select.Finalize(), "W", "finalize1", key); !finalized)
            return finalized;
    }
    return WithSchemaRetry(db, report, write, "W", "prepair2", "finalize2", key,
                           [&](sqlite3_stmt* stmt) -> Expected<void> {
                               sqlite3_bind_blob(stmt, 1, bytes, static_cast<int>(length), SQLITE_STATIC);
                               sqlite3_bind_text(stmt, 2, key.c_str(), static_cast<int>(key.size()), SQLITE_STATIC);
                               const int step = sqlite3_step(stmt);
                               if (step != SQLITE_DONE)
                                   return Check(db, report, step, "W", "step2", key);
                               return {};
                           });
}

Expected<void> GetKeyValue(sqlite3* db, const std::string& table, const std::string& key, CKeyValueTarget& target,
                           CKeyValueReport& report)
{
    bool taken = false;
    return WithSchemaRetry(db, report, Statement("SELECT value FROM %s WHERE key = ?", table), "R", "prepair",
                           "finalize", key, [&](sqlite3_stmt* stmt) -> Expected<void> {
                               if (taken) {
                                   target.Clear();
                                   taken = false;
                               }
                               sqlite3_bind_text(stmt, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_STATIC);
                               const int step = sqlite3_step(stmt);
                               if (step == SQLITE_ROW) {
                                   const int length = sqlite3_column_bytes(stmt, 0);
                                   const void* blob = sqlite3_column_blob(stmt, 0);
                                   taken = true;
                                   if (!target.Assign(blob, blob != nullptr ? static_cast<uint32_t>(length) : 0))
                                       return Unexpected(SQLITE_NOMEM, "value too large");
                                   return {};
                               }
                               if (step != SQLITE_DONE)
                                   return Check(db, report, step, "R", "step", key);
                               return {};
                           });
}

Expected<void> DeleteKeyValue(sqlite3* db, const std::string& table, const std::string& key, CKeyValueReport& report)
{
    return WithSchemaRetry(db, report, Statement("DELETE FROM %s WHERE key = ?", table), "D", "prepair", "finalize",
                           key, [&](sqlite3_stmt* stmt) -> Expected<void> {
                               sqlite3_bind_text(stmt, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_STATIC);
                               const int step = sqlite3_step(stmt);
                               if (step != SQLITE_DONE)
                                   return Check(db, report, step, "D", "step", key);
                               return {};
                           });
}

}  // namespace ravelo::platform
