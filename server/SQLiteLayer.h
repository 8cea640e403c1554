#pragma once

#include <cstdint>
#include <string>

#include "platform/SQLiteKeyValue.h"
#include "server/DBLayer.h"

struct sqlite3;
struct sqlite3_stmt;

namespace ravelo {

// The database layer on an SQLite file. The connection keeps SQLite's rollback journal with
// synchronous FULL, so that a crash at any moment leaves every value as it was before or after
// the write that was under way. No statement is cached: each operation prepares and finalises
// its own.
//
// Reports: "SQLitelayerConnect" (priority 10) when a connection fails; "SQLitelayerSQLError"
// (10) when a general statement fails; "SQLitelayerProfile" (240) with the time of each general
// statement; "database" (100) for each failing step of the key/value operations, with the text
// "<engine message> [<operation R|W|D|C>, <stage>, <key or table>]".
//
// Lives on its owner's thread; no lock.
class CSQLiteLayer : public CDBLayer {
public:
    explicit CSQLiteLayer(CTTLogWriter* owner);
    ~CSQLiteLayer() override;

    void Disconnect() override;
    bool Query(CDBTable& table, const std::string& statement) override;
    bool IsConnected() const override { return m_db != nullptr; }
    bool Connect(const std::string& database, const std::string& user, const std::string& password,
                 const std::string& options, int number) override;
    std::string EscapeText(const std::string& text) const override;

    Expected<void> BeginTransaction() override;
    Expected<void> CommitTransaction() override;
    Expected<void> RollbackTransaction() override;

    int CreateTable(const std::string& table) override;
    Expected<void> GetValue(const std::string& table, const std::string& key, CTTBuffer& buffer) override;
    Expected<void> SetValue(const std::string& table, const std::string& key, CTTBuffer& buffer) override;
    Expected<void> DeleteValue(const std::string& table, const std::string& key) override;
    Expected<void> CheckIntegrity() override;
    Expected<void> ForEachKey(const std::string& table, const std::function<void(const std::string&)>& take) override;

    // Statement texts of the key/value operations are formatted into this many bytes; a table
    // name that does not fit fails the operation.
    static constexpr size_t kStatementSize = platform::kKeyValueStatementSize;

private:
    Expected<void> RunTransactionStatement(const char* statement);
    void Profile(const std::string& statement, int64_t startMicroseconds);

    sqlite3* m_db = nullptr;
};

}  // namespace ravelo
