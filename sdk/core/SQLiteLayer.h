#pragma once

#include <string>

#include "sdk/core/DBLayer.h"

struct sqlite3;

namespace quelto {

// The database layer on an SQLite file. Statements that change data answer with a one-row
// "response" table: "lastinsertid" after an insert, "affectedrows" after create, delete, update
// or replace. Key/value tables keep message bodies padded with zeros to whole 4096 bytes; keys
// are bound, never written into a statement. No busy handler: a file another connection holds
// fails the statement at once, reported like any engine failure.
//
// Reports: "SQLitelayerConnect" when a connection fails, "SQLitelayerSQLError" when a statement
// fails (also while stepping through rows), "database" for each failing step of the key/value
// operations ("<engine message> [<C|W|R|D>, <stage>, <key or table>]"), all at level 0.
//
// Threads: one thread at a time uses a layer; no lock of its own.
class CSQLiteLayer : public CDBLayer {
public:
    explicit CSQLiteLayer(CTTLogWriter* log);
    ~CSQLiteLayer() override;

    void Disconnect() override;
    bool Query(CDBTable& table, const std::string& text, bool isLabel) override;
    bool Execute(const std::string& sql) override;
    bool IsConnected() const override { return m_db != nullptr; }
    // Opens (creates when missing) the file named by location; the other texts are not used.
    bool Connect(const std::string& location, const std::string& text2, const std::string& text3,
                 const std::string& text4) override;
    std::string Escape(const void* bytes, size_t length, bool quoted, bool hex) const override;
    // Empty for ctVarText and ctUnknown.
    std::string ColumnDefinition(const std::string& name, EColumnType type, bool autoIncrement,
                                 bool notNull) const override;
    std::string Assignment(const std::string& name, const std::string& value) const override;
    std::string AssignmentInt64(const std::string& name, int64_t value) const override;
    std::string AssignmentUInt32(const std::string& name, uint32_t value) const override;
    // Six decimals with a decimal point whatever the locale.
    std::string AssignmentDouble(const std::string& name, double value) const override;
    bool BeginTransaction() override;
    bool CommitTransaction() override;
    bool RollbackTransaction() override;
    int CreateKeyValueTable(const std::string& table) override;
    Expected<void> PutValue(const std::string& table, const std::string& key, CMessage& message) override;
    // The key's value as the message body, read position at its start; a missing key leaves the
    // message as it was.
    Expected<void> GetValue(const std::string& table, const std::string& key, CMessage& message) override;
    Expected<void> DeleteValue(const std::string& table, const std::string& key) override;
    bool IndexExists(const std::string& table, const std::string& index) override;

    // true when statement creates an index (the names between its first four backticks) that
    // exists already.
    bool SkipExistingIndex(const std::string& statement);
    bool SetLastInsertIdResponse(CDBTable& table, const std::string& statement);
    bool SetAffectedRowsResponse(CDBTable& table, const std::string& statement);

private:
    // Result info "empty" with the engine's message, reported.
    void Fail(CDBTable& table, const std::string& statement);
    std::string EscapeText(const std::string& text) const { return Escape(text.data(), text.size(), false, false); }
    bool RunTransactionStatement(const char* statement);

    sqlite3* m_db = nullptr;
};

}  // namespace quelto
