/*
 * Encodes the cells of one result row into the byte buffer it inherits, so that a row message is a
 * short head followed by a copy of those bytes. Numeric cells append the raw value and attribute
 * first and then a text, either the caller's or a default made by the text helpers. Writers only
 * append, so the order of calls is the column order, and a refill has to start from an emptied
 * buffer. The date and transponder options held by the row change the texts, not the raw values
 * sent beside them.
 */
#include "server/views/BaseViewRow.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <utility>

#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseDataCommInterface.h"
#include "framework/data/BasePassing.h"
#include "framework/data/BaseTxTranslation.h"
#include "framework/data/DataLanguageTexts.h"
#include "framework/kernel/IdentifierTexts.h"
#include "framework/kernel/Parameters.h"
#include "framework/kernel/TimeTexts.h"
#include "framework/kernel/Utf.h"

namespace ravelo {

namespace {

constexpr const char* kTransponderUsageMode = "TransponderUsageModeKey";
constexpr size_t kPointsTextLimit = 63;
constexpr size_t kThreeDecimalsLimit = 15;
constexpr size_t kTransponderTextLimit = 15;

// Decimals as the time texts take them: 255 is the default of one.
uint32_t Decimals(uint8_t decimals) { return decimals == CBaseViewRow::kDefaultDecimals ? 1u : decimals; }

std::string Printed(const char* format, double value)
{
    char text[CBaseViewRow::kNumberTextSize];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// "%0.3f" cut to a number text.
std::string ThreeDecimals(double value)
{
    std::string text = CBaseViewRow::FormatFixed(value, 3);
    // 1e30 prints as 31 digits plus ".000", 35 characters; the first 31 are kept, which leaves
    // room for a terminator in kNumberTextSize.
    if (text.size() >= CBaseViewRow::kNumberTextSize)
        text.resize(CBaseViewRow::kNumberTextSize - 1);
    return text;
}

// FormatTime, compact, with the decimals.
std::string TimeText(int64_t time, uint8_t decimals)
{
    char buffer[CBaseViewRow::kNumberTextSize] = {};
    FormatTime(buffer, sizeof buffer, time, true, Decimals(decimals), false);
    return buffer;
}

std::string Limited(std::string text, size_t limit)
{
    CutUtf8(text, limit);
    return text;
}

}  // namespace

CBaseViewRow::CBaseViewRow(uint32_t id) : CTTBuffer(kInitialSize), m_id(id) {}

// The options are copied into flags here, so a later change to the parameter set does not reach an
// existing row.
CBaseViewRow::CBaseViewRow(uint32_t id, const CParameters& viewParameters)
    : CTTBuffer(kInitialSize),
      m_id(id),
      m_namesInUppercase(viewParameters.HasValue(kNamesInUppercase)),
      m_standardizedDates(viewParameters.HasValue(kStandardizedDates)),
      m_fullTransponderNumbers(viewParameters.HasValue(kFullTransponderNumbers))
{
}

void CBaseViewRow::Clear() { Truncate(); }

void CBaseViewRow::WriteToBuffer(CTTBuffer& message) const
{
    // 4 + 4 + 2 + 4 bytes make the 14 of kHeadSize; a field added here has to be added there too.
    // An empty row still sends this head, with length 0.
    message.Write(m_id).Write(m_value).Write(m_position).Write(GetLength());
    if (GetLength() > 0)
        message.WriteRaw(GetData(), GetLength());
}

void CBaseViewRow::Compact()
{
    const uint32_t length = GetLength();
    if (length >= GetCapacity())
        return;
    AssignBody(std::as_const(*this).GetData(), length);
    // Qualified because this class's own SetPosition hides the buffer's: an unqualified call would
    // overwrite the row's m_position with the length cut to 16 bits.
    CTTBuffer::SetPosition(length);
}

// Writes the text alone; a caller building a string cell has to add the attribute byte itself.
void CBaseViewRow::WriteTextField(std::string_view text) { WriteText(std::string(text)); }

template <class F>
void CBaseViewRow::WriteTextOr(const char* text, F makeDefault)
{
    // Only nullptr asks for the default. An empty string counts as a given text and is sent empty,
    // and makeDefault does not run when a text is given.
    if (text != nullptr)
        WriteText(text);
    else
        WriteText(makeDefault());
}

// --- Cell writers ----------------------------------------------------------------------

void CBaseViewRow::WriteStringCell(const std::string& text, uint8_t attribute) { WriteText(text).Write(attribute); }

void CBaseViewRow::WriteTextCell(const char* text, uint8_t attribute)
{
    WriteText(text != nullptr ? text : "").Write(attribute);
}

void CBaseViewRow::WriteIntegerCell(int32_t value, uint8_t attribute, const char* text)
{
    Write(value).Write(attribute);
    WriteTextOr(text, [&] { return std::to_string(value); });
}

void CBaseViewRow::WriteDWordCell(uint32_t value, uint8_t attribute, const char* text)
{
    Write(value).Write(attribute);
    WriteTextOr(text, [&] { return value == 0xFFFFFFFFu ? std::string("-") : std::to_string(value); });
}

void CBaseViewRow::WriteDoubleCell(double value, uint8_t attribute, const char* text)
{
    // The bits of the double go out unrounded. Only the text loses precision: 0.0001 reads
    // "0.000", while 0.0 and -0.0 both read "-".
    Write(std::bit_cast<uint64_t>(value)).Write(attribute);
    WriteTextOr(text, [&] { return value == 0.0 ? std::string("-") : ThreeDecimals(value); });
}

void CBaseViewRow::WriteDateCell(uint32_t seconds, uint8_t attribute, const char* text)
{
    Write(seconds).Write(attribute);
    WriteTextOr(text, [&] { return FormatDate("%x", seconds); });
}

void CBaseViewRow::WriteDateTimeCell(uint32_t seconds, uint8_t attribute, const char* text)
{
    Write(seconds).Write(attribute);
    WriteTextOr(text, [&] { return FormatDate("%c", seconds); });
}

void CBaseViewRow::WriteTimeCell(int64_t time, uint8_t attribute, uint8_t decimals, const char* text)
{
    Write(time).Write(attribute);
    WriteTextOr(text, [&] { return TimeText(time, decimals); });
}

void CBaseViewRow::WriteDiffCell(int64_t difference, uint8_t attribute, uint8_t decimals, const char* text)
{
    Write(difference).Write(attribute);
    if (text != nullptr) {
        WriteText(text);
        return;
    }
    char buffer[kNumberTextSize] = {};
    FormatTimeDiff(buffer, sizeof buffer, difference, false, true, Decimals(decimals));
    WriteText(buffer);
}

void CBaseViewRow::WriteRunningTimeCell(int64_t time, int64_t reference, uint8_t direction, uint8_t attribute,
                                        uint8_t decimals, const char* text)
{
    const uint8_t fixedText = text != nullptr ? 1 : 0;
    // Decimals go out as passed, so 255 stays 255 here while the default text below resolves it to
    // one decimal. The attribute comes last of the fixed fields, unlike in the other numeric
    // cells.
    Write(time).Write(reference).Write(direction).Write(fixedText).Write(decimals).Write(attribute);
    WriteTextOr(text, [&] { return TimeText(time, decimals); });
}

void CBaseViewRow::WriteTransponderListCell(CBaseDataCommInterface& data, const CBaseCompetitor& competitor)
{
    const int count = competitor.GetTransponderCount();
    // The count goes first because it tells a reader how many numbers precede the text. Without
    // transponders the cell is a count of 0, the attribute and an empty text.
    Write(static_cast<uint32_t>(count)).Write(static_cast<uint8_t>(0));
    std::string text;
    for (int i = 0; i < count; ++i) {
        const uint32_t transponder = competitor.GetTransponder(i);
        // Numbers go straight into the row while their texts are gathered aside, since the one
        // joined text has to follow the last number.
        Write(transponder);
        if (i > 0)
            text += ", ";
        text += GetTransponderText(data, transponder, m_fullTransponderNumbers);
    }
    WriteText(text);
}

// Writes 10 cells plus one per additional field, and 7 more with fullSet. The columns have to be
// set up with the same flag and in the same order, or every cell after the first difference lands
// under the wrong column.
void CBaseViewRow::WriteCompetitorCells(CBaseDataCommInterface& data, const CBaseCompetitor& competitor, bool fullSet,
                                        uint8_t driverIndex, uint8_t attribute, bool upperCase,
                                        std::string_view statusLabel)
{
    const auto name = [&](const std::string& text) { return upperCase ? UpperCase(text) : text; };
    WriteStringCell(competitor.m_number, attribute);
    WriteStringCell(name(competitor.m_firstName), 0);
    WriteStringCell(name(competitor.m_lastName), 0);
    WriteStringCell(name(competitor.GetDriverDisplayName(driverIndex)), 0);
    WriteStringCell(competitor.m_class, 0);
    if (fullSet) {
        const double points = competitor.m_points + competitor.m_correctionPoints;
        // The points text replaces the default, which would show 12.5 as "12.500" and 0 as "-";
        // FormatPoints gives "12.5" and "0".
        WriteDoubleCell(points, 0, FormatPoints(points).c_str());
        WriteStringCell(competitor.m_comment, 0);
        WriteDWordCell(competitor.m_startPosition, 0, std::to_string(competitor.m_startPosition).c_str());
        WriteStringCell(competitor.m_gridComment, 0);
        const uint32_t hidden = competitor.IsHidden() ? 1 : 0;
        WriteDWordCell(hidden, 0, std::to_string(hidden).c_str());
        // This text and the attribute byte after it together form one string cell, so nothing may
        // be written between them.
        WriteTextField(statusLabel);
        Write(static_cast<uint8_t>(0));
        WriteTimeCell(competitor.m_minimumLapTime, 0, kDefaultDecimals);
    }
    // The count comes from the data store and not from the competitor, so the number of cells does
    // not depend on which competitor is shown.
    const int fields = data.GetFieldCount(3);
    for (int i = 0; i < fields; ++i)
        WriteStringCell(competitor.GetAdditionalField(i), attribute);
    WriteStringCell(competitor.m_registration, 0);
    WriteStringCell(competitor.m_driverRegistration, 0);
    WriteTransponderListCell(data, competitor);
    WriteStringCell(competitor.m_tla, 0);
    const uint32_t main = data.GetParameterInt64(kTransponderUsageMode) == 1 ? competitor.GetMainTransponder() : 0;
    // The dash is passed explicitly because the default text of a DWord 0 would be "0". The
    // temporary string behind c_str() lives until the call has returned.
    WriteDWordCell(main, 0, main == 0 ? "-" : GetTransponderText(data, main, m_fullTransponderNumbers).c_str());
}

// --- Texts ---------------------------------------------------------------------------

std::string CBaseViewRow::FormatPoints(double points)
{
    // Stays for values within 0.0001 of zero but not zero, such as 0.00005, and for NaN, which
    // fails all three comparisons.
    std::string text = "--";
    if (points > 0.0001)
        text = Printed("%g", points);
    else if (points < -0.0001)
        text = "-" + Printed("%g", -points);
    else if (points == 0.0)
        text = "0";
    return Limited(std::move(text), kPointsTextLimit);
}

std::string CBaseViewRow::FormatFixed(double value, int decimals)
{
    // std::to_chars makes the digits printf makes in the C locale without printf's
    // multi-precision path, the dearest step of filling a lap list (a speed per section).
    const char* point = std::localeconv()->decimal_point;
    // to_chars writes "." whatever the locale, so this path is taken only where printf would do
    // the same. Up to 17 decimals, the longest result is 309 + 1 + 1 + 17 = 328 characters, which
    // fits the array.
    if (std::isfinite(value) && decimals >= 0 && decimals <= 17 && point[0] == '.' && point[1] == '\0') {
        // Room for the largest double's 309 digits, sign, point and decimals.
        char digits[340];
        const auto [end, error] =
            std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, decimals);
        if (error == std::errc())
            return std::string(digits, end);
    }
    const std::string format = "%0." + std::to_string(decimals) + "f";
    // The first call only measures, without the terminator; the second may write size() + 1 bytes
    // because its terminator falls on the string's own. A negative result leaves the text empty.
    const int n = std::snprintf(nullptr, 0, format.c_str(), value);
    std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    if (n > 0)
        std::snprintf(text.data(), text.size() + 1, format.c_str(), value);
    return text;
}

std::string CBaseViewRow::FormatThreeDecimals(double value)
{
    // 1234567890123.5 becomes "1234567890123.500", 17 characters, and is cut to "1234567890123.5".
    return Limited(ThreeDecimals(value), kThreeDecimalsLimit);
}

std::string CBaseViewRow::FormatDate(const char* pattern, uint32_t seconds) const
{
    // A null pattern has to be replaced before the comparison below, as a string_view cannot be
    // built from a null pointer.
    const char* format = pattern != nullptr ? pattern : "";
    if (m_standardizedDates)
        format = std::string_view(format) == "%x" ? "%d-%m-%Y" : "%d-%m-%Y %H:%M:%S";
    char text[kDateTextSize] = {};
    FormatUserDateTime(text, sizeof text, format, seconds, false);
    return text;
}

std::string CBaseViewRow::GetTransponderText(CBaseDataCommInterface& data, uint32_t transponder, bool full)
{
    if (!full) {
        if (const CBaseTxTranslation* translation = data.GetTxTranslation(transponder))
            return translation->GetText();
    }
    char text[kTransponderTextLimit + 1] = {};
    FormatTransponderNumber(text, sizeof text, transponder);
    return text;
}

std::string CBaseViewRow::UpperCase(std::string_view text)
{
    std::string upper(text);
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF, which UTF-8 bytes from 0x80 up would be where char is signed.
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

std::string CBaseViewRow::GetFlagName(uint32_t flagType)
{
    // Only the low byte selects the flag: 0x0102 is treated as type 2.
    const uint32_t type = flagType & 0xFF;
    const char* key = type <= 4 ? GetFlagLanguageKey(type) : nullptr;
    return TranslateDataText(key != nullptr ? key : "lgText_Unknown");
}

}  // namespace ravelo
