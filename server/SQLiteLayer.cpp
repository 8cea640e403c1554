#include "server/SQLiteLayer.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstring>

#include "framework/kernel/TTBuffer.h"
#include "framework/kernel/TTLogWriter.h"
#include "platform/SQLiteKeyValue.h"
#include "platform/SQLiteStatement.h"
#include "platform/SteadyClock.h"
#include "server/DBTable.h"

namespace ravelo {

namespace {

constexpr size_t kMaxReportText = 1024;

std::string Limited(const std::string& text)
{
    return text.size() > kMaxReportText ? text.substr(0, kMaxReportText) : text;
}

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
    platform::CSQLiteStatement prepared;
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

namespace {

// The key/value operations' reports, as "database" lines of the layer's owner.
class CDatabaseReport : public platform::CKeyValueReport {
public:
    explicit CDatabaseReport(CDBLayer& layer) : m_layer(layer) {}
    void Report(int result, const std::string& text) override
    {
        m_layer.WriteLog("database", text, 100, static_cast<uint32_t>(result));
    }

private:
    CDBLayer& m_layer;
};

// A read value into the buffer, read position at its start.
class CBufferTarget : public platform::CKeyValueTarget {
public:
    explicit CBufferTarget(CTTBuffer& buffer) : m_buffer(buffer) {}
    bool Assign(const void* bytes, uint32_t length) override
    {
        Clear();
        if (length > 0) {
            if (!m_buffer.Grow(length))
                return false;
            std::memcpy(m_buffer.GetData(), bytes, length);
        }
        m_buffer.SetPosition(0);
        return true;
    }
    void Clear() override
    {
        m_buffer.SetLength(0);
        m_buffer.SetPosition(0);
    }

private:
    CTTBuffer& m_buffer;
};

}  // namespace

int CSQLiteLayer::CreateTable(const std::string& table)
{
    CDatabaseReport report(*this);
    return platform::CreateKeyValueTable(m_db, table, report);
}

Expected<void> CSQLiteLayer::GetValue(const std::string& table, const std::string& key, CTTBuffer& buffer)
{
    if (m_db == nullptr)
        return Unexpected(SQLITE_MISUSE, "not connected");
    CDatabaseReport report(*this);
    CBufferTarget target(buffer);
    return platform::GetKeyValue(m_db, table, key, target, report);
}

Expected<void> CSQLiteLayer::SetValue(const std::string& table, const std::string& key, CTTBuffer& buffer)
{
    if (m_db == nullptr)
        return Unexpected(SQLITE_MISUSE, "not connected");
    // Zeros up to the next whole 4096, so that no bytes of the process's memory reach the file.
    const uint32_t length = buffer.GetLength();
    const uint32_t padding = platform::KeyValuePaddingFor(length);
    buffer.SetPosition(length);
    if (!buffer.Grow(padding))
        return Unexpected(SQLITE_TOOBIG, "value too large");
    std::memset(buffer.GetData() + length, 0, padding);
    CDatabaseReport report(*this);
    return platform::PutKeyValue(m_db, table, key, buffer.GetData(), buffer.GetLength(), report);
}

Expected<void> CSQLiteLayer::DeleteValue(const std::string& table, const std::string& key)
{
    if (m_db == nullptr)
        return Unexpected(SQLITE_MISUSE, "not connected");
    CDatabaseReport report(*this);
    return platform::DeleteKeyValue(m_db, table, key, report);
}

Expected<void> CSQLiteLayer::ForEachKey(const std::string& table, const std::function<void(const std::string&)>& take)
{
    if (m_db == nullptr)
        return Unexpected(SQLITE_MISUSE, "not connected");
    platform::CSQLiteStatement prepared;
    if (prepared.Prepare(m_db, "SELECT key FROM \"" + table + "\";") != SQLITE_OK)
        return Unexpected(sqlite3_errcode(m_db), sqlite3_errmsg(m_db));
    int result = SQLITE_ROW;
    while ((result = sqlite3_step(prepared.Get())) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(prepared.Get(), 0));
        if (text != nullptr)
            take(std::string(text, static_cast<size_t>(sqlite3_column_bytes(prepared.Get(), 0))));
    }
    if (result != SQLITE_DONE)
        return Unexpected(result, sqlite3_errmsg(m_db));
    return {};
}

Expected<void> CSQLiteLayer::CheckIntegrity()
{
    if (m_db == nullptr)
        return Unexpected(SQLITE_MISUSE, "not connected");
    platform::CSQLiteStatement prepared;
    if (const int prepare = prepared.Prepare(m_db, "PRAGMA quick_check;"); prepare != SQLITE_OK)
        return Unexpected(prepare, sqlite3_errmsg(m_db));
    std::string first;
    int result = SQLITE_ROW;
    while ((result = sqlite3_step(prepared.Get())) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(prepared.Get(), 0));
        if (first.empty() && text != nullptr)
            first = text;
    }
    if (result != SQLITE_DONE)
        return Unexpected(result, sqlite3_errmsg(m_db));
    if (first != "ok")
        return Unexpected(SQLITE_CORRUPT, first);
    return {};
}

}  // namespace ravelo
