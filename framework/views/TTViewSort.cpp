// Sorting and filtering of a view's ordered rows.

#include <strings.h>

#include <algorithm>
#include <functional>
#include <unordered_set>

#include "framework/kernel/TextConversion.h"
#include "framework/kernel/Utf.h"
#include "framework/views/TTView.h"
#include "platform/CaseMapping.h"

namespace ravelo {

namespace {

// How rows compare by the sort column.
enum class ESortRule {
    kNone,    // time differences: the order is left as it is
    kDigits,  // the digits value of the texts ("lgHeader_No", "lgHeader_ShortNr")
    kNumber,  // an integer key: GetDWord, GetInt or GetInt64 by type
    kDouble,
    kString,       // leading integer, text without case, then a secondary column
    kTransponder,  // leading integers when both have one, else text without case
};

// A row with its keys, taken once per sort.
struct SSortEntry {
    CTTViewRow* row;
    int64_t number = 0;
    double real = 0.0;
    const char* text = "";
    int64_t secondNumber = 0;
    int64_t secondDigits = 0;
};

// The decimal digits of the text in order, every other character dropped,
// read as a signed 32-bit number (0 without a digit); at most 255 digits count.
int32_t DigitsValue(const char* text)
{
    char digits[255];
    size_t n = 0;
    for (const char* p = text; *p != '\0' && n < sizeof digits; ++p) {
        if (*p >= '0' && *p <= '9')
            digits[n++] = *p;
    }
    return ParseWholeNumber(std::string_view(digits, n));
}

// The text in Unicode upper case, as the TLAs are made; bytes that are no UTF-8 stay as they are.
std::string UpperText(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (size_t i = 0; i < text.size();) {
        const CodePointRead c = ReadUtf8Char(bytes + i, text.size() - i);
        if (c.valid)
            AppendUtf8(out, platform::ToUpperCase(c.codePoint));
        else
            out.append(text, i, c.units);
        i += c.units;
    }
    return out;
}

template <class T>
int Compare(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

int CompareNoCaseText(const char* a, const char* b) { return Compare(::strcasecmp(a, b), 0); }

// Equal keys: ascending puts the row at the lower address first, descending
// leaves them as equal.
bool Before(int order, const SSortEntry& a, const SSortEntry& b, bool ascending)
{
    if (order != 0)
        return ascending ? order < 0 : order > 0;
    return ascending && std::less<const CTTViewRow*>()(a.row, b.row);
}

int CompareByRule(ESortRule rule, bool hasSecondary, const SSortEntry& a, const SSortEntry& b)
{
    switch (rule) {
    case ESortRule::kDouble:
        return Compare(a.real, b.real);
    case ESortRule::kString: {
        int order = Compare(a.number, b.number);
        if (order == 0)
            order = CompareNoCaseText(a.text, b.text);
        if (order != 0 || !hasSecondary)
            return order;
        order = Compare(a.secondNumber, b.secondNumber);
        return order != 0 ? order : Compare(a.secondDigits, b.secondDigits);
    }
    case ESortRule::kTransponder:
        if (a.number != 0 && b.number != 0)
            return Compare(a.number, b.number);
        return CompareNoCaseText(a.text, b.text);
    default:
        return Compare(a.number, b.number);
    }
}

const char* TextOf(const CTTViewCell* cell) { return cell != nullptr ? cell->GetText() : ""; }

}  // namespace

void CTTView::Sort()
{
    SortRows(m_ordered);
    SortRows(m_changed);
}

void CTTView::SortRows(std::vector<CTTViewRow*>& rows) const
{
    const CTTColumn* column = GetColumn(m_sortIndex);
    if (column == nullptr || rows.size() < 2)
        return;
    ESortRule rule = ESortRule::kNone;
    if (column->GetKey() == "lgHeader_No" || column->GetKey() == "lgHeader_ShortNr") {
        rule = ESortRule::kDigits;
    } else {
        switch (column->GetType()) {
        case kCellDWord:
        case kCellDate:
        case kCellDateTime:
        case kCellInteger:
        case kCellZTLTime:
        case kCellRunningTime:
            rule = ESortRule::kNumber;
            break;
        case kCellMDouble:
            rule = ESortRule::kDouble;
            break;
        case kCellString:
            rule = ESortRule::kString;
            break;
        case kCellTransponder:
            rule = ESortRule::kTransponder;
            break;
        default:
            return;
        }
    }
    int secondary = -1;
    if (rule == ESortRule::kString) {
        const bool results = m_name == "lgView_Results" || m_name == "lgView_MergeResults";
        secondary = FindColumnIndex(results ? "lgHeader_Pos" : "lgHeader_No");
    }

    std::vector<SSortEntry> entries;
    entries.reserve(rows.size());
    const uint8_t type = column->GetType();
    for (CTTViewRow* row : rows) {
        SSortEntry entry{row};
        const CTTViewCell* cell = row->GetCell(m_sortIndex);
        if (rule == ESortRule::kDigits) {
            entry.number = DigitsValue(TextOf(cell));
        } else if (cell != nullptr) {
            switch (type) {
            case kCellInteger:
                entry.number = cell->GetInt();
                break;
            case kCellZTLTime:
            case kCellRunningTime:
                entry.number = cell->GetInt64();  // a running time's live value
                break;
            case kCellMDouble:
                entry.real = cell->GetDouble();
                break;
            case kCellString:
                entry.text = cell->GetText();
                entry.number = ParseWholeNumber(entry.text);
                break;
            case kCellTransponder:
                entry.text = cell->GetText();
                // Transponder numbers use all 32 bits.
                entry.number = ParseUnsignedWholeNumber(entry.text);
                break;
            default:
                entry.number = cell->GetDWord();
                break;
            }
        }
        if (secondary >= 0) {
            const CTTViewCell* second = row->GetCell(secondary);
            entry.secondNumber = second != nullptr ? second->GetInt() : 0;
            entry.secondDigits = DigitsValue(TextOf(second));
        }
        entries.push_back(entry);
    }
    // A merge sort: it stays within the rows even when the keys of the
    // received texts and doubles (NaN) do not order consistently.
    const bool ascending = m_ascending;
    const bool hasSecondary = secondary >= 0;
    std::stable_sort(entries.begin(), entries.end(), [&](const SSortEntry& a, const SSortEntry& b) {
        return Before(CompareByRule(rule, hasSecondary, a, b), a, b, ascending);
    });
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = entries[i].row;
}

void CTTView::SetSortColumn(const std::string& key, bool ascending)
{
    m_sortKey = key;
    m_ascending = ascending;
    m_sortIndex = FindColumnIndex(key);
    RemoveSeparatorRows();
    Sort();
    InsertSeparatorRows();
    // No message is being applied: the separator rows do not stay in the changed rows.
    m_changed.clear();
}

// --- Filter ---------------------------------------------------------------------------

void CTTView::ResolveFilterColumns()
{
    m_filterColumns.clear();
    for (size_t i = 0; i < m_filterKeys.size(); ++i) {
        const int index = FindColumnIndex(m_filterKeys[i]);
        if (index < 0)
            continue;
        // A key without a value of its own is paired with the empty text.
        SFilterColumn column{index, i < m_filterValues.size() ? m_filterValues[i] : std::string(), {}};
        column.upperValue = UpperText(column.value);
        m_filterColumns.push_back(std::move(column));
    }
}

void CTTView::SetFilter(std::vector<std::string> keys, std::vector<std::string> values, int mode, bool partial)
{
    if (!m_private)
        return;
    m_filterKeys = std::move(keys);
    m_filterValues = std::move(values);
    ResolveFilterColumns();
    m_filterMode = mode;
    m_filterPartial = partial;
    m_filterActive = true;
    for (const auto& entry : m_rows)
        m_changed.push_back(entry.second.get());
    ApplyFilter();
    m_changed.clear();
}

void CTTView::ApplyFilter() { FilterRows(m_changed); }

void CTTView::FilterRows(const std::vector<CTTViewRow*>& rows)
{
    if (!m_private || !m_filterActive)
        return;
    // A few rows (a live update) are looked up one by one; many (a new filter) in one pass over
    // the ordered rows, which row by row would take time by the square of the rows.
    constexpr size_t kFewRows = 16;
    if (rows.size() <= kFewRows) {
        for (CTTViewRow* row : rows) {
            if (IsHidden(*row))
                TakeOutOfOrdered(row);
            else if (!IsOrdered(row))
                m_ordered.push_back(row);
        }
        return;
    }
    std::unordered_set<const CTTViewRow*> hidden;
    std::vector<CTTViewRow*> shown;
    for (CTTViewRow* row : rows) {
        if (IsHidden(*row))
            hidden.insert(row);
        else
            shown.push_back(row);
    }
    std::erase_if(m_ordered, [&hidden](const CTTViewRow* row) { return hidden.count(row) != 0; });
    std::unordered_set<const CTTViewRow*> ordered(m_ordered.begin(), m_ordered.end());
    for (CTTViewRow* row : shown)
        if (ordered.insert(row).second)
            m_ordered.push_back(row);
}

bool CTTView::IsHidden(const CTTViewRow& row) const
{
    const auto text = [&row](const SFilterColumn& column) { return TextOf(row.GetCell(column.index)); };
    const auto equals = [&](const SFilterColumn& column) { return column.value == text(column); };
    const auto matches = [&](const SFilterColumn& column) {
        if (!m_filterPartial)
            return equals(column);
        return UpperText(text(column)).find(column.upperValue) != std::string::npos;
    };
    const auto& columns = m_filterColumns;
    switch (m_filterMode) {
    case kFilterAllEqual:
        return !std::all_of(columns.begin(), columns.end(), equals);
    case kFilterAnyMatches:
        return std::none_of(columns.begin(), columns.end(), matches);
    case kFilterAnyDiffers:
        return std::all_of(columns.begin(), columns.end(), matches);
    case kFilterNoneEqual:
        return std::any_of(columns.begin(), columns.end(), equals);
    default:
        return false;
    }
}

void CTTView::ShowAllRows()
{
    m_filterKeys.clear();
    m_filterValues.clear();
    m_filterColumns.clear();
    m_filterActive = false;
    m_filterMode = kFilterAnyMatches;
    m_changed.clear();
    m_ordered.clear();
    for (const auto& entry : m_rows)
        m_ordered.push_back(entry.second.get());
    Sort();
}

}  // namespace ravelo
