/*
 * Builds the result of a query in memory and reads it back cell by cell. SetResultInfo declares
 * the column count, AddColumn gives each column its place by running offsets, AddRow allocates a
 * row from the totals reached so far, and RowSetContent fills its cells. Columns therefore have to
 * be complete before the first row is added. Writers and getters share m_current, which AddRow and
 * SelectRow move and ClearResult resets.
 */
#include "sdk/core/DBTable.h"

#include <algorithm>
#include <cstring>

#include "sdk/core/TTObject.h"
#include "sdk/core/TextHelpers.h"

namespace quelto {

namespace {

// Text and blob types give 0, so such columns take no room in a row's typed block.
uint32_t TypedSize(EColumnType type)
{
    switch (type) {
    case ctUInt8:
        return 1;
    case ctInt16:
        return 2;
    case ctInt32:
        return 4;
    case ctInt64:
    case ctDouble:
        return 8;
    default:
        return 0;
    }
}

// Relies on the enum's order: the numeric types are 0 to 4 and come before ctText.
bool HasTypedValue(EColumnType type) { return type <= ctDouble; }

// An optional "-", then digits, in 64 bits (wrapping as the C library's conversions do).
int64_t DecimalValue(const char* text, size_t length)
{
    // Reading stops at the first character that is not a digit: "12.7" gives 12, while "", "abc"
    // and "+5" give 0.
    size_t at = 0;
    const bool negative = at < length && text[at] == '-';
    if (negative)
        ++at;
    uint64_t value = 0;
    for (; at < length && text[at] >= '0' && text[at] <= '9'; ++at)
        value = value * 10 + static_cast<uint64_t>(text[at] - '0');
    // Two's complement negation in unsigned arithmetic, where wrapping is defined: for "-12" value
    // is 12 and ~12 + 1 is the bit pattern of -12.
    return static_cast<int64_t>(negative ? ~value + 1 : value);
}

}  // namespace

CDBTable::CDBTable(bool typed) : m_parameters("", CParameters::kAllFields), m_typed(typed) {}

CDBTable::~CDBTable() = default;

void CDBTable::SetResultInfo(const std::string& sql, const std::string& tableName, const std::string& error,
                             uint32_t columns)
{
    m_sql = sql;
    m_tableName = tableName;
    m_error = error;
    m_declaredColumns = columns;
    m_columns.reserve(columns);
}

bool CDBTable::AddColumn(const std::string& name, EColumnType type, uint32_t size)
{
    // The enum is a signed 32-bit integer underneath, so a cast value can also lie below ctUInt8.
    if (type < ctUInt8 || type >= ctUnknown || m_columns.size() >= m_declaredColumns)
        return false;
    SColumn column;
    column.name = name;
    column.type = type;
    // Blobs and long texts live in SRow::bytes and need only a one-byte slot. The others get at
    // least 7 bytes, one of them for the closing zero. A ctInt32 of size 4, a ctText of size 20
    // and a ctBlob get slots of 7, 20 and 1 bytes at offsets 0, 7 and 27, 28 in all; only the
    // first adds typed bytes, 4.
    column.slotSize = type == ctBlob || type == ctVarText ? 1 : std::max<uint32_t>(size, 7);
    column.slotOffset = m_rowTextSize;
    column.typedSize = TypedSize(type);
    column.typedOffset = m_rowTypedSize;
    m_rowTextSize += column.slotSize;
    m_rowTypedSize += column.typedSize;
    m_columns.push_back(std::move(column));
    return true;
}

int32_t CDBTable::AddRow()
{
    SRow row;
    // make_unique zero-fills the array, so a cell never set has an empty slot and a typed value of
    // 0.
    row.texts = std::make_unique<char[]>(std::max<uint32_t>(m_rowTextSize, 1));
    if (m_typed)
        row.typed = std::make_unique<uint8_t[]>(std::max<uint32_t>(m_rowTypedSize, 1));
    row.bytes.resize(m_columns.size());
    m_rows.push_back(std::move(row));
    // Must follow push_back: growing the vector moves the rows and would leave an older pointer
    // dangling.
    m_current = &m_rows.back();
    return static_cast<int32_t>(m_rows.size()) - 1;
}

void CDBTable::SelectRow(uint32_t index)
{
    // An index out of range leaves the current row as it was.
    if (index < m_rows.size())
        m_current = &m_rows[index];
}

// The shared range check. A -1 from ColumnIndex ends here as null, so look-ups by name need no
// check of their own.
const CDBTable::SColumn* CDBTable::Column(int32_t column) const
{
    if (column < 0 || static_cast<size_t>(column) >= m_columns.size())
        return nullptr;
    return &m_columns[static_cast<size_t>(column)];
}

void CDBTable::RowSetContent(int32_t index, const void* bytes, uint32_t length)
{
    const SColumn* column = Column(index);
    if (m_current == nullptr || bytes == nullptr || column == nullptr)
        return;
    const auto* data = static_cast<const uint8_t*>(bytes);
    char* slot = m_current->texts.get() + column->slotOffset;
    if (column->type == ctBlob || column->type == ctVarText) {
        slot[0] = 0;
        // An empty blob gets no vector, so in a new row GetCellBlob gives null for it; an empty
        // long text still gets one, holding just its closing zero.
        if (column->type == ctBlob && length == 0)
            return;
        auto& cell = m_current->bytes[static_cast<size_t>(index)];
        if (cell == nullptr)
            cell = std::make_unique<std::vector<uint8_t>>();
        cell->assign(data, data + length);
        if (column->type == ctVarText)
            cell->push_back(0);
        return;
    }
    // With a slot of 7, "12345678" is kept as "123456", while StoreTyped below still sees all
    // eight digits.
    const size_t kept = std::min<size_t>(length, column->slotSize - 1);
    std::memcpy(slot, data, kept);
    slot[kept] = 0;
    if (m_typed && HasTypedValue(column->type))
        StoreTyped(*column, reinterpret_cast<const char*>(data), length);
}

void CDBTable::StoreTyped(const SColumn& column, const char* text, size_t length)
{
    uint8_t* typed = m_current->typed.get() + column.typedOffset;
    if (column.type == ctDouble) {
        // The text comes with a length and need not end in a zero, hence the copy before parsing.
        const double value = ParseDecimal(std::string(text, length).c_str());
        std::memcpy(typed, &value, sizeof value);
        return;
    }
    // A value too large for its column keeps its low bytes: "300" in a ctUInt8 column (300 = 256 +
    // 44) is stored as 44.
    int64_t value = DecimalValue(text, length);
    if (column.type != ctInt64)
        value = static_cast<int32_t>(value);
    // Little-endian machine: the lower bytes are the narrower value.
    std::memcpy(typed, &value, column.typedSize);
}

uint64_t CDBTable::TypedBits(int32_t index) const
{
    const SColumn* column = Column(index);
    if (!m_typed || m_current == nullptr || column == nullptr || column->type > ctInt64)
        return 0;
    // Starting from zero leaves the upper bytes clear. A ctInt16 cell of -2 gives 0xFFFE, which
    // GetInt16 turns back into -2 but GetInt32 reports as 65534.
    uint64_t bits = 0;
    std::memcpy(&bits, m_current->typed.get() + column->typedOffset, column->typedSize);
    return bits;
}

void CDBTable::SetFirstInt64(int64_t value)
{
    if (!m_typed || m_current == nullptr || m_columns.empty() || m_columns[0].type != ctInt64)
        return;
    const std::string text = std::to_string(value);
    const SColumn& column = m_columns[0];
    std::memcpy(m_current->typed.get() + column.typedOffset, &value, sizeof value);
    // The typed value is whole even if the text is cut; the longest 64-bit number has 20
    // characters and needs a slot of 21.
    const size_t kept = std::min<size_t>(text.size(), column.slotSize - 1);
    char* slot = m_current->texts.get() + column.slotOffset;
    std::memcpy(slot, text.data(), kept);
    slot[kept] = 0;
}

int32_t CDBTable::ColumnIndex(const std::string& name) const
{
    for (size_t i = 0; i < m_columns.size(); ++i) {
        // Case matters, and of several columns with the same name the first wins.
        if (m_columns[i].name == name)
            return static_cast<int32_t>(i);
    }
    return -1;
}

bool CDBTable::GetCellText(int32_t index, char* buffer, size_t size) const
{
    const SColumn* column = Column(index);
    if (column == nullptr || column->type == ctBlob || m_current == nullptr || buffer == nullptr || size == 0)
        return false;
    if (column->type == ctVarText) {
        const auto& cell = m_current->bytes[static_cast<size_t>(index)];
        if (cell == nullptr)
            return false;
        // The cell's size counts its closing zero: "abc" is 4 bytes, and a buffer of 3 receives
        // "ab" and a zero.
        const size_t n = std::min(size - 1, cell->size());
        std::memcpy(buffer, cell->data(), n);
        buffer[n] = 0;
        return true;
    }
    const char* slot = m_current->texts.get() + column->slotOffset;
    // A null cell reads as an empty text and still returns true; false is kept for a cell that
    // cannot be read as text.
    if (std::strncmp(slot, CParameters::kNull, std::strlen(CParameters::kNull)) == 0) {
        buffer[0] = 0;
        return true;
    }
    const size_t n = std::min(size - 1, std::strlen(slot));
    std::memcpy(buffer, slot, n);
    buffer[n] = 0;
    return true;
}

const std::vector<uint8_t>* CDBTable::GetCellBlob(int32_t index) const
{
    if (Column(index) == nullptr || m_current == nullptr)
        return nullptr;
    // The row owns the vector. Adding rows moves only the pointer to it, so the result outlives
    // AddRow, but not ClearResult.
    return m_current->bytes[static_cast<size_t>(index)].get();
}

void CDBTable::FillParameters(CTTObject& object) { object.SerializeParameters(m_parameters, false); }

void CDBTable::ClearResult()
{
    m_columns.clear();
    m_rows.clear();
    // The rows are gone, so the pointer must go too; the sizes below restart the offsets for the
    // next AddColumn. The statement's parameters stay.
    m_current = nullptr;
    m_rowTextSize = 0;
    m_rowTypedSize = 0;
    m_declaredColumns = 0;
    m_sql.clear();
    m_tableName.clear();
    m_error.clear();
}

EColumnType CDBTable::GetColumnType(int32_t column) const
{
    const SColumn* c = Column(column);
    return c != nullptr ? c->type : ctUnknown;
}

const std::string& CDBTable::GetColumnName(int32_t column) const
{
    // Gives the returned reference something lasting to refer to when there is no such column.
    static const std::string none;
    const SColumn* c = Column(column);
    return c != nullptr ? c->name : none;
}

uint32_t CDBTable::GetSlotSize(int32_t column) const
{
    const SColumn* c = Column(column);
    return c != nullptr ? c->slotSize : 0;
}

}  // namespace quelto
