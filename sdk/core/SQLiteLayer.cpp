#include "sdk/core/SQLiteLayer.h"

#include <sqlite3.h>

#include <cctype>
#include <cstring>

#include "platform/SQLiteKeyValue.h"
#include "platform/SQLiteStatement.h"
#include "sdk/core/Message.h"
#include "sdk/core/SdkLog.h"
#include "sdk/core/TTLogWriter.h"

namespace quelto {

namespace {

using ravelo::Unexpected;
using ravelo::platform::CSQLiteStatement;

std::string LowerCase(const std::string& text)
{
    std::string lower = text;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

const char* DefinitionText(EColumnType type)
{
    switch (type) {
    case ctUInt8:
        return "tinyint(3) unsigned";
    case ctInt16:
        return "int(5)";
    case ctInt32:
        return "int(10)";
    case ctInt64:
        return "bigint(20)";
    case ctDouble:
        return "double";
    case ctText:
        return "text";
    case ctBlob:
        return "blob";
    default:
        return nullptr;
    }
}

// The key/value operations' reports, as "database" lines.
class CDatabaseReport : public ravelo::platform::CKeyValueReport {
public:
    explicit CDatabaseReport(CTTLogWriter* log) : m_log(log) {}
    void Report(int, const std::string& text) override
    {
        if (m_log != nullptr)
            m_log->WriteLog("database", LOG_ERROR, 0, "%s", text.c_str());
    }

private:
    CTTLogWriter* m_log;
};

// A read value as the message body.
class CMessageTarget : public ravelo::platform::CKeyValueTarget {
public:
    explicit CMessageTarget(CMessage& message) : m_message(message) {}
    bool Assign(const void* bytes, uint32_t length) override
    {
        uint8_t* body = m_message.Reset(length, true);
        if (body == nullptr)
            return false;
        if (length > 0)
            std::memcpy(body, bytes, length);
        return true;
    }
    void Clear() override { m_message.Reset(0, true); }

private:
    CMessage& m_message;
};

}  // namespace

CSQLiteLayer::CSQLiteLayer(CTTLogWriter* log) : CDBLayer(log) {}

CSQLiteLayer::~CSQLiteLayer() { Disconnect(); }

void CSQLiteLayer::Disconnect()
{
    if (m_db == nullptr)
        return;
    sqlite3_reset_auto_extension();
    sqlite3_close(m_db);
    m_db = nullptr;
}

bool CSQLiteLayer::Connect(const std::string& location, const std::string&, const std::string&, const std::string&)
{
    Disconnect();
    sqlite3* db = nullptr;
    const int result = sqlite3_open_v2(location.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (result == SQLITE_OK) {
        m_db = db;
        return true;
    }
    const std::string error = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(result);
    if (db != nullptr)
        sqlite3_close(db);
    Log("SQLitelayerConnect", LOG_ERROR, "Error connecting to database on " + location + " (" + error + ")");
    return false;
}

std::string CSQLiteLayer::Escape(const void* bytes, size_t length, bool quoted, bool hex) const
{
    static const char kDigits[] = "0123456789ABCDEF";
    const auto* data = static_cast<const uint8_t*>(bytes);
    std::string out;
    out.reserve(2 * length + 3);
    if (hex)
        out += 'x';
    if (quoted)
        out += '\'';
    for (size_t i = 0; i < length; ++i) {
        if (hex) {
            out += kDigits[data[i] >> 4];
            out += kDigits[data[i] & 0xF];
        } else {
            out += static_cast<char>(data[i]);
            if (data[i] == '\'')
                out += '\'';
        }
    }
    if (quoted)
        out += '\'';
    return out;
}

std::string CSQLiteLayer::ColumnDefinition(const std::string& name, EColumnType type, bool autoIncrement,
                                           bool notNull) const
{
    const char* definition = DefinitionText(type);
    if (definition == nullptr)
        return {};
    std::string text = "`" + name + "` " + definition + (notNull ? " NOT NULL" : " default NULL");
    if (autoIncrement)
        text += " auto_increment";
    return text;
}

std::string CSQLiteLayer::Assignment(const std::string& name, const std::string& value) const
{
    return "`" + name + "` = '" + EscapeText(value) + "'";
}

std::string CSQLiteLayer::AssignmentInt64(const std::string& name, int64_t value) const
{
    return Assignment(name, std::to_string(value));
}

std::string CSQLiteLayer::AssignmentUInt32(const std::string& name, uint32_t value) const
{
    return Assignment(name, std::to_string(value));
}

std::string CSQLiteLayer::AssignmentDouble(const std::string& name, double value) const
{
    char text[128];
    FormatBoundedArgs(text, sizeof text, "%0.6f", value);
    // The C library writes the locale's decimal sign; SQL wants a point.
    if (char* comma = std::strchr(text, ','); comma != nullptr)
        *comma = '.';
    return Assignment(name, text);
}

void CSQLiteLayer::Fail(CDBTable& table, const std::string& statement)
{
    const std::string error = m_db != nullptr ? sqlite3_errmsg(m_db) : "not connected";
    table.SetResultInfo(EscapeText(statement), "empty", error, 0);
    Log("SQLitelayerSQLError", LOG_ERROR, error);
}

bool CSQLiteLayer::Query(CDBTable& table, const std::string& text, bool isLabel)
{
    ProfileMark(nullptr, LOG_DBG2, true);
    const std::string statement = isLabel ? GetSQL(text, table.GetParameters()) : text;
    table.ClearResult();
    const std::string lower = LowerCase(statement);
    if (StartsWith(lower, "create") && lower.find("index") != std::string::npos && SkipExistingIndex(statement))
        return true;
    CSQLiteStatement prepared;
    if (prepared.Prepare(m_db, statement) != SQLITE_OK) {
        Fail(table, statement);
        return false;
    }
    const bool insert = StartsWith(lower, "insert");
    if (insert || StartsWith(lower, "create") || StartsWith(lower, "delete") || StartsWith(lower, "update") ||
        StartsWith(lower, "replace")) {
        if (sqlite3_step(prepared.Get()) != SQLITE_DONE) {
            Fail(table, statement);
            return false;
        }
        prepared.Finalize();
        return insert ? SetLastInsertIdResponse(table, statement) : SetAffectedRowsResponse(table, statement);
    }

    ProfileMark("Running the query", LOG_DBG3, false);
    sqlite3_stmt* stmt = prepared.Get();
    const int columns = sqlite3_column_count(stmt);
    const char* origin = columns > 0 ? sqlite3_column_table_name(stmt, 0) : nullptr;
    table.SetResultInfo(EscapeText(statement), origin != nullptr ? origin : "empty", {},
                        static_cast<uint32_t>(columns));
    ProfileMark("Building columns", LOG_DBG3, false);
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (table.GetRowCount() == 0) {
            for (int c = 0; c < columns; ++c) {
                const int storage = sqlite3_column_type(stmt, c);
                const EColumnType type = storage == SQLITE_INTEGER ? ctInt64
                                         : storage == SQLITE_FLOAT ? ctDouble
                                         : storage == SQLITE_BLOB  ? ctBlob
                                                                   : ctVarText;
                const char* name = sqlite3_column_name(stmt, c);
                table.AddColumn(name != nullptr ? name : "", type, 18);
            }
        }
        table.AddRow();
        for (int c = 0; c < columns; ++c) {
            if (sqlite3_column_type(stmt, c) == SQLITE_BLOB) {
                const void* blob = sqlite3_column_blob(stmt, c);
                table.RowSetContent(c, blob, static_cast<uint32_t>(sqlite3_column_bytes(stmt, c)));
                continue;
            }
            const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
            if (value == nullptr) {
                static const char kZero = 0;
                table.RowSetContent(c, &kZero, 1);
                continue;
            }
            size_t length = static_cast<size_t>(sqlite3_column_bytes(stmt, c));
            while (length > 0 && value[length - 1] == ' ')
                --length;
            table.RowSetContent(c, value, static_cast<uint32_t>(length));
        }
    }
    // A step that fails part-way (a locked or damaged file) must not pass for the whole result.
    if (step != SQLITE_DONE) {
        table.ClearResult();
        Fail(table, statement);
        return false;
    }
    prepared.Finalize();
    ProfileMark(statement.c_str(), LOG_DBG2, true);
    return true;
}

bool CSQLiteLayer::Execute(const std::string& sql)
{
    if (sql.empty())
        return false;
    CSQLiteStatement prepared;
    if (prepared.Prepare(m_db, sql) != SQLITE_OK || sqlite3_step(prepared.Get()) != SQLITE_DONE) {
        Log("SQLitelayerSQLError", LOG_ERROR, m_db != nullptr ? sqlite3_errmsg(m_db) : "not connected");
        return false;
    }
    return true;
}

bool CSQLiteLayer::SetLastInsertIdResponse(CDBTable& table, const std::string& statement)
{
    table.SetResultInfo(EscapeText(statement), "response", {}, 1);
    table.AddColumn("lastinsertid", ctInt64, 16);
    table.AddRow();
    table.SetFirstInt64(sqlite3_last_insert_rowid(m_db));
    return true;
}

bool CSQLiteLayer::SetAffectedRowsResponse(CDBTable& table, const std::string& statement)
{
    const std::string text = std::to_string(sqlite3_changes(m_db));
    table.SetResultInfo(EscapeText(statement), "response", {}, 1);
    table.AddColumn("affectedrows", ctText, 2);
    table.AddRow();
    table.RowSetContent(0, text.data(), static_cast<uint32_t>(text.size()));
    return true;
}

bool CSQLiteLayer::RunTransactionStatement(const char* statement)
{
    CDBTable scratch(false);
    return Query(scratch, statement, false);
}

bool CSQLiteLayer::BeginTransaction() { return RunTransactionStatement("BEGIN TRANSACTION;"); }

bool CSQLiteLayer::CommitTransaction() { return RunTransactionStatement("COMMIT TRANSACTION;"); }

bool CSQLiteLayer::RollbackTransaction() { return RunTransactionStatement("ROLLBACK TRANSACTION;"); }

bool CSQLiteLayer::SkipExistingIndex(const std::string& statement)
{
    size_t ticks[4];
    size_t from = 0;
    for (size_t& tick : ticks) {
        tick = statement.find('`', from);
        if (tick == std::string::npos)
            return false;
        from = tick + 1;
    }
    const std::string index = statement.substr(ticks[0] + 1, ticks[1] - ticks[0] - 1);
    const std::string table = statement.substr(ticks[2] + 1, ticks[3] - ticks[2] - 1);
    return IndexExists(table, index);
}

bool CSQLiteLayer::IndexExists(const std::string& table, const std::string& index)
{
    // A backtick in the name stays inside the quoted name.
    std::string quoted;
    for (char c : table) {
        quoted += c;
        if (c == '`')
            quoted += '`';
    }
    char statement[ravelo::platform::kKeyValueStatementSize];
    if (FormatBoundedArgs(statement, sizeof statement, "PRAGMA index_list(`%s`)", quoted.c_str()) == 0)
        return false;
    CDBTable list(true);
    if (!Query(list, statement, false))
        return false;
    const std::string wanted = LowerCase(index);
    const int32_t name = list.ColumnIndex("name");
    for (uint32_t row = 0; row < list.GetRowCount(); ++row) {
        list.SelectRow(row);
        char text[128];
        if (list.GetCellText(name, text, sizeof text) && LowerCase(text) == wanted)
            return true;
    }
    return false;
}

int CSQLiteLayer::CreateKeyValueTable(const std::string& table)
{
    CDatabaseReport report(GetLog());
    return ravelo::platform::CreateKeyValueTable(m_db, table, report);
}

Expected<void> CSQLiteLayer::PutValue(const std::string& table, const std::string& key, CMessage& message)
{
    if (m_db == nullptr)
        return Unexpected(SQLITE_MISUSE, "not connected");
    // Zeros up to the next whole 4096, so that no bytes of the process's memory reach the file.
    const uint32_t length = message.GetBodyLength();
    const uint32_t padding = ravelo::platform::KeyValuePaddingFor(length);
    message.SetCursor(length);
    if (!message.Grow(padding))
        return Unexpected(SQLITE_TOOBIG, "value too large");
    std::memset(message.GetBody() + length, 0, padding);
    CDatabaseReport report(GetLog());
    return ravelo::platform::PutKeyValue(m_db, table, key, message.GetBody(), message.GetBodyLength(), report);
}

Expected<void> CSQLiteLayer::GetValue(const std::string& table, const std::string& key, CMessage& message)
{
    if (m_db == nullptr)
        return Unexpected(SQLITE_MISUSE, "not connected");
    CDatabaseReport report(GetLog());
    CMessageTarget target(message);
    return ravelo::platform::GetKeyValue(m_db, table, key, target, report);
}

Expected<void> CSQLiteLayer::DeleteValue(const std::string& table, const std::string& key)
{
    if (m_db == nullptr)
        return Unexpected(SQLITE_MISUSE, "not connected");
    CDatabaseReport report(GetLog());
    return ravelo::platform::DeleteKeyValue(m_db, table, key, report);
}

}  // namespace quelto
