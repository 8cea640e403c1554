#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/Expected.h"

namespace ravelo {

class CDBTable;
class CTTBuffer;
class CTTLogWriter;

// The database layer as the server uses it: one connection, the transaction statements and a
// table of key/value rows whose values are byte buffers. Every report goes to the owner's log.
//
// Used only on its owner module's thread; no lock (the engine's own locking guards the file
// against other processes).
class CDBLayer {
public:
    // owner: not owned; null drops every report.
    explicit CDBLayer(CTTLogWriter* owner) : m_owner(owner) {}
    virtual ~CDBLayer() = default;
    CDBLayer(const CDBLayer&) = delete;
    CDBLayer& operator=(const CDBLayer&) = delete;

    virtual void Disconnect() = 0;
    // A general statement: its result into table; false when it could not be prepared or did
    // not run to its end (both reported).
    virtual bool Query(CDBTable& table, const std::string& statement) = 0;
    virtual bool IsConnected() const = 0;
    // Closes an open connection, then opens the database (created when missing). Only database
    // is used.
    virtual bool Connect(const std::string& database, const std::string& user, const std::string& password,
                         const std::string& options, int number) = 0;
    // The text with every single quote doubled.
    virtual std::string EscapeText(const std::string& text) const = 0;

    virtual Expected<void> BeginTransaction() = 0;
    virtual Expected<void> CommitTransaction() = 0;
    virtual Expected<void> RollbackTransaction() = 0;

    // The engine's result of creating the key/value table; an existing table gives its
    // general error (1), which is not reported.
    virtual int CreateTable(const std::string& table) = 0;
    // The key's value into buffer (expected empty), read position at its start; a missing key
    // leaves the buffer empty and is a success.
    virtual Expected<void> GetValue(const std::string& table, const std::string& key, CTTBuffer& buffer) = 0;
    // Stores the buffer's content as the key's value, replacing one that exists. The buffer is
    // first padded with zeros to the next multiple of 4096 bytes (a whole 4096 more when it is
    // one already) and stored with that length.
    virtual Expected<void> SetValue(const std::string& table, const std::string& key, CTTBuffer& buffer) = 0;
    // Removes the key's row; a missing key is a success.
    virtual Expected<void> DeleteValue(const std::string& table, const std::string& key) = 0;
    // The engine's quick check of the whole file: a failure's code is the engine's (its
    // damage codes when the file is malformed), its text the first problem found.
    virtual Expected<void> CheckIntegrity() = 0;
    // Each key of the table to take, in the table's order; a failure after some keys (a damaged
    // file) reports what stopped the walk.
    virtual Expected<void> ForEachKey(const std::string& table,
                                      const std::function<void(const std::string&)>& take) = 0;

    // To the owner's log operation; dropped without an owner.
    void WriteLog(const std::string& category, const std::string& text, uint8_t priority, uint32_t code);

protected:
    CTTLogWriter* m_owner;
};

// "sqlite" and "sqlite3" make a connected SQLite layer; any other kind, or a connection that
// fails (reported by the layer), gives none.
std::unique_ptr<CDBLayer> CreateDBLayer(CTTLogWriter* owner, const std::string& kind, const std::string& database,
                                        const std::string& user, const std::string& password,
                                        const std::string& options, int number);

}  // namespace ravelo
