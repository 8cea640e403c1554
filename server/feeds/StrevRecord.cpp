/*
 * Builds one record by appending fields in call order, each call returning the record so that
 * calls can be chained. Text and times pass through the stream's quoting, while numbers and bare
 * texts are written without it. The cell readers supply the field values and give a fixed fallback
 * for a cell the row does not have.
 */
#include "server/feeds/StrevRecord.h"

#include <cmath>

#include "framework/views/TTViewRow.h"
#include "server/feeds/FeedTime.h"
#include "server/feeds/OutputStream.h"

namespace ravelo {

CStrevRecord::CStrevRecord(const COutputStream& stream, const char* name) : m_stream(stream), m_line("$")
{
    m_line += name;
    m_line += ',';
}

// The constructor has already written the comma after the name, so the first field adds none: name
// "G" with Number(3) and Bare("12") gives "$G,3,12".
void CStrevRecord::Separate()
{
    if (!m_first)
        m_line += ',';
    m_first = false;
}

CStrevRecord& CStrevRecord::Text(const std::string& text)
{
    Separate();
    m_line += m_stream.Quote(text);
    return *this;
}

CStrevRecord& CStrevRecord::Bare(std::string text)
{
    // Without quotes these characters would split the field or the record, so "1,5" becomes "1 5".
    for (char& c : text)
        if (c == ',' || c == '"' || c == '\r' || c == '\n')
            c = ' ';
    Separate();
    m_line += text;
    return *this;
}

CStrevRecord& CStrevRecord::Number(int64_t value)
{
    Separate();
    m_line += std::to_string(value);
    return *this;
}

CStrevRecord& CStrevRecord::Time(int64_t micros, bool milliseconds) { return Text(StrevTime(micros, milliseconds)); }

std::string StrevTime(int64_t micros, bool milliseconds) { return FormatFeedTime(micros, false, milliseconds ? 3 : 0); }

std::string CellText(const CTTViewRow& row, int column)
{
    const CTTViewCell* cell = row.GetCell(column);
    return cell != nullptr ? std::string(cell->GetText()) : std::string();
}

int32_t CellInt(const CTTViewRow& row, int column)
{
    const CTTViewCell* cell = row.GetCell(column);
    return cell != nullptr ? cell->GetInt() : 0;
}

int64_t CellTime(const CTTViewRow& row, int column)
{
    const CTTViewCell* cell = row.GetCell(column);
    // A missing cell gives the no-time value, as 0 would read as a real time.
    return cell != nullptr ? cell->GetInt64() : CTTViewCell::kNoTime;
}

double CellDouble(const CTTViewRow& row, int column)
{
    const CTTViewCell* cell = row.GetCell(column);
    return cell != nullptr ? cell->GetDouble() : 0.0;
}

// Gives thousandths, cut off and not rounded, from 0 to 999999: 187.4326 becomes 187432, and
// 1000.0 is held at 999999.
int64_t StrevSpeed(double value)
{
    constexpr double kLimit = 999999.0;
    const double scaled = std::trunc(value * 1000.0);
    // NaN and values beyond the limit are dealt with before the casts, because converting them to
    // an integer could be undefined.
    if (std::isnan(scaled) || scaled <= 0.0)
        return 0;
    return scaled >= kLimit ? static_cast<int64_t>(kLimit) : static_cast<int64_t>(scaled);
}

}  // namespace ravelo
