#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sdk/core/Parameters.h"

namespace quelto {

class CTTObject;

// Column types of a result table.
enum EColumnType : int32_t {
    ctUInt8 = 0,
    ctInt16 = 1,
    ctInt32 = 2,
    ctInt64 = 3,
    ctDouble = 4,
    ctText = 5,
    ctBlob = 6,
    ctVarText = 7,
    ctUnknown = 8,
};

// The result of one query and the parameters of its statement. Every row keeps its cells' texts
// in one allocation (one fixed slot per column) and, with typed values on, the machine form of
// its columns of types ctUInt8 to ctDouble in a second one; blob and long-text cells keep byte
// vectors of their own. Getters and RowSetContent work on the current row.
//
// A text longer than its slot keeps what fits (the typed value still comes from the whole text).
//
// Threads: none; a table belongs to whoever runs the query.
class CDBTable {
public:
    explicit CDBTable(bool typed);
    virtual ~CDBTable();
    CDBTable(const CDBTable&) = delete;
    CDBTable& operator=(const CDBTable&) = delete;

    CParameters& GetParameters() { return m_parameters; }

    // Stores the three texts and makes room for columns columns; none is defined yet.
    void SetResultInfo(const std::string& sql, const std::string& tableName, const std::string& error,
                       uint32_t columns);
    // false, nothing added, for ctUnknown or a column beyond the declared count.
    bool AddColumn(const std::string& name, EColumnType type, uint32_t size);
    // A zero-filled row, made current; its index.
    int32_t AddRow();
    // One cell of the current row; nothing without a current row or without bytes.
    void RowSetContent(int32_t column, const void* bytes, uint32_t length);
    void SelectRow(uint32_t index);
    void ClearResult();

    // -1 when no column has exactly that name.
    int32_t ColumnIndex(const std::string& name) const;
    bool GetCellText(int32_t column, char* buffer, size_t size) const;
    bool GetCellText(const std::string& column, char* buffer, size_t size) const
    {
        return GetCellText(ColumnIndex(column), buffer, size);
    }
    const std::vector<uint8_t>* GetCellBlob(int32_t column) const;
    const std::vector<uint8_t>* GetCellBlob() const { return GetCellBlob(ColumnIndex("data")); }

    // 0 without typed values, a current row or an integer column; a narrower column is widened
    // without sign extension, a wider one cut to the lower bits.
    uint8_t GetUInt8(int32_t column) const { return static_cast<uint8_t>(TypedBits(column)); }
    int16_t GetInt16(int32_t column) const { return static_cast<int16_t>(TypedBits(column)); }
    int32_t GetInt32(int32_t column) const { return static_cast<int32_t>(TypedBits(column)); }
    int32_t GetInt32() const { return GetInt32(ColumnIndex("id")); }
    int64_t GetInt64(int32_t column) const { return static_cast<int64_t>(TypedBits(column)); }
    int64_t GetInt64(const std::string& column) const { return GetInt64(ColumnIndex(column)); }

    void SetParameterInt64(const std::string& name, int64_t value) { m_parameters.SetInt64(name, value); }
    // The object's parameter form into the table's parameters.
    void FillParameters(CTTObject& object);
    // With typed values and column 0 of ctInt64: column 0 of the current row, typed and as text.
    void SetFirstInt64(int64_t value);

    const std::string& GetSQL() const { return m_sql; }
    const std::string& GetTableName() const { return m_tableName; }
    const std::string& GetError() const { return m_error; }
    uint32_t GetDeclaredColumnCount() const { return m_declaredColumns; }
    uint32_t GetColumnCount() const { return static_cast<uint32_t>(m_columns.size()); }
    uint32_t GetRowCount() const { return static_cast<uint32_t>(m_rows.size()); }
    EColumnType GetColumnType(int32_t column) const;
    const std::string& GetColumnName(int32_t column) const;
    uint32_t GetRowTextSize() const { return m_rowTextSize; }
    uint32_t GetRowTypedSize() const { return m_rowTypedSize; }
    uint32_t GetSlotSize(int32_t column) const;

private:
    struct SColumn {
        std::string name;
        EColumnType type = ctUnknown;
        uint32_t slotSize = 0;
        uint32_t slotOffset = 0;
        uint32_t typedSize = 0;
        uint32_t typedOffset = 0;
    };
    struct SRow {
        std::unique_ptr<char[]> texts;
        std::unique_ptr<uint8_t[]> typed;
        std::vector<std::unique_ptr<std::vector<uint8_t>>> bytes;
    };

    const SColumn* Column(int32_t column) const;
    // The column's typed value as unsigned bits of its width.
    uint64_t TypedBits(int32_t column) const;
    void StoreTyped(const SColumn& column, const char* text, size_t length);

    CParameters m_parameters;
    const bool m_typed;
    uint32_t m_rowTextSize = 0;
    uint32_t m_rowTypedSize = 0;
    uint32_t m_declaredColumns = 0;
    std::string m_sql;
    std::string m_tableName;
    std::string m_error;
    std::vector<SColumn> m_columns;
    std::vector<SRow> m_rows;
    SRow* m_current = nullptr;
};

}  // namespace quelto
