#pragma once
// A key/value table in an SQLite file: the statements, the zero padding of values and the retry
// after a schema change that the server's object store and QueltoSDK's database layer share.
// Keys and values are always bound, never written into a statement; only the table name, which
// the caller chooses, is.

#include <cstdint>
#include <string>

#include "platform/Expected.h"

struct sqlite3;

namespace ravelo::platform {

// Statements are formatted into this many bytes; a table name that does not fit fails the
// operation (reported).
constexpr size_t kKeyValueStatementSize = 128;
// A finalisation that keeps reporting a schema change repeats the operation at most this often.
constexpr int kKeyValueSchemaRetries = 8;
// Stored values are whole multiples of this many bytes.
constexpr uint32_t kKeyValuePadding = 4096;

// The zero bytes to append to a value of length bytes: up to the next whole kKeyValuePadding,
// a whole kKeyValuePadding more when it is one already.
inline uint32_t KeyValuePaddingFor(uint32_t length) { return kKeyValuePadding - length % kKeyValuePadding; }

// Where the operations report a step whose result is not success, row or done: the engine's
// result and "<engine message> [<operation C|W|R|D>, <stage>, <key, or the table for C>]".
class CKeyValueReport {
public:
    virtual ~CKeyValueReport() = default;
    virtual void Report(int result, const std::string& text) = 0;
};

// What a read value goes into.
class CKeyValueTarget {
public:
    virtual ~CKeyValueTarget() = default;
    // Replaces the content by the bytes; false when they do not fit.
    virtual bool Assign(const void* bytes, uint32_t length) = 0;
    // Back to empty, before an attempt is repeated.
    virtual void Clear() = 0;
};

// The engine's result of "CREATE TABLE <table> (key TEXT PRIMARY KEY, value BLOB)"; an existing
// table gives the general error (1), which is not reported. SQLITE_TOOBIG (reported) for a name
// that does not fit.
int CreateKeyValueTable(sqlite3* db, const std::string& table, CKeyValueReport& report);
// Inserts the key's row or updates the one that exists; the bytes are stored as given (the caller
// pads them).
Expected<void> PutKeyValue(sqlite3* db, const std::string& table, const std::string& key, const void* bytes,
                           uint32_t length, CKeyValueReport& report);
// The key's value into target; a missing key leaves it as it was and is a success.
Expected<void> GetKeyValue(sqlite3* db, const std::string& table, const std::string& key, CKeyValueTarget& target,
                           CKeyValueReport& report);
// Removes the key's row; a missing key is a success.
Expected<void> DeleteKeyValue(sqlite3* db, const std::string& table, const std::string& key, CKeyValueReport& report);

}  // namespace ravelo::platform
