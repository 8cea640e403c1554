#pragma once

#include <sqlite3.h>

#include <string>

namespace ravelo::platform {

// Owns one prepared SQLite statement; finalising hands back the engine's result, and one left
// open is finalised with its owner.
class CSQLiteStatement {
public:
    CSQLiteStatement() = default;
    ~CSQLiteStatement()
    {
        if (m_stmt != nullptr)
            sqlite3_finalize(m_stmt);
    }
    CSQLiteStatement(const CSQLiteStatement&) = delete;
    CSQLiteStatement& operator=(const CSQLiteStatement&) = delete;

    // The whole text; without a connection, or for an empty text (which the engine would take as
    // no statement at all), SQLITE_MISUSE.
    int Prepare(sqlite3* db, const std::string& text)
    {
        if (db == nullptr || text.empty())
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

}  // namespace ravelo::platform
