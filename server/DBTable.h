#pragma once

#include <cstdint>
#include <string>

namespace ravelo {

// The result of one general statement. The server runs only statements without rows through
// it (the transaction statements), so it keeps what the statement was and how it ended: the
// statement text (single quotes doubled), the table it read ("empty" without one), the
// engine's error text (empty after success) and the number of result columns.
class CDBTable {
public:
    CDBTable() = default;

    void ClearResult()
    {
        m_statement.clear();
        m_tableName.clear();
        m_error.clear();
        m_columns = 0;
    }
    void SetResultInfo(const std::string& statement, const std::string& tableName, const std::string& error,
                       uint32_t columns)
    {
        m_statement = statement;
        m_tableName = tableName;
        m_error = error;
        m_columns = columns;
    }

    const std::string& GetStatement() const { return m_statement; }
    const std::string& GetTableName() const { return m_tableName; }
    const std::string& GetError() const { return m_error; }
    uint32_t GetColumnCount() const { return m_columns; }

private:
    std::string m_statement;
    std::string m_tableName;
    std::string m_error;
    uint32_t m_columns = 0;
};

}  // namespace ravelo
