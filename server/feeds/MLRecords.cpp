/*
 * Formats values and cells as record fields, joins fields into bodies, and wraps bodies into
 * framed records for the stream. The free functions hold no state; CMLWriter adds the stream's
 * current separator, time unit and text encoding to them. A derived writer builds a body from the
 * field helpers and passes it to SendRecord, which frames it through BuildRecord. Repeats are
 * paced by RepeatDue with a counter that the caller owns, one for each record letter.
 */
#include "server/feeds/MLRecords.h"

#include <charconv>
#include <cstdio>

#include "framework/data/BaseRun.h"
#include "framework/kernel/TextConversion.h"
#include "framework/views/RMComm.h"
#include "framework/views/TTView.h"
#include "framework/views/TTViewCell.h"
#include "server/feeds/OutputStreamMLFeed.h"
#include "server/feeds/OutputStreamRISFeed.h"

namespace ravelo {

namespace {

constexpr uint32_t kWindowsLatin = 1252;
// 51 times 86,400 seconds, in microseconds.
constexpr int64_t kFiftyOneDays = 4406400000000;
constexpr int64_t kOneDay = 86400000000;

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// At most maxBytes bytes, not ending inside a UTF-8 sequence.
void CutOnBoundary(std::string& text, size_t maxBytes, bool latin)
{
    if (maxBytes == 0 || text.size() <= maxBytes)
        return;
    // text[cut] is the first byte dropped. If it continues a UTF-8 sequence, the cut moves back to
    // that sequence's lead byte: "abc" plus a two-byte character, cut to 4 bytes, leaves "abc". In
    // Latin text every byte is a character.
    size_t cut = maxBytes;
    if (!latin)
        while (cut > 0 && IsContinuationByte(text[cut]))
            --cut;
    text.resize(cut);
}

}  // namespace

std::string MLNumber(uint32_t value)
{
    char text[12];
    std::snprintf(text, sizeof text, "%X", value);
    return text;
}

std::string MLTime(int64_t micros, bool useMilliseconds)
{
    // Tested before the day limit, which the no-time value would also exceed.
    if (micros == kMLNoTime)
        return "0";
    if (micros >= kFiftyOneDays)
        micros %= kOneDay;
    // 1,234,567 microseconds give 12345 and "3039", or 1234 and "4D2" with milliseconds.
    const int64_t quotient = micros / (useMilliseconds ? 1000 : 100);
    return MLNumber(static_cast<uint32_t>(quotient));
}

std::string MLSeconds(int64_t micros) { return MLNumber(static_cast<uint32_t>(micros / 1000000)); }

std::string MLDecimal(double value)
{
    char text[32];
    // to_chars writes no terminating zero, so the string is built from the end pointer. 123.456
    // gives "123.5".
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 4);
    return std::string(text, result.ptr);
}

char MLFlagLetter(uint32_t flagType, uint32_t special)
{
    // A special flag of 1 or more decides the letter alone; the flag type counts only when the
    // special flag is 0.
    switch (special) {
    case 0:
        break;
    case 1:
        return 'W';
    case 2:
        return 'K';
    case 3:
        return 'C';
    default:
        return ' ';
    }
    static constexpr char kByType[] = {'U', 'G', 'Y', 'Y', 'R'};
    return flagType < sizeof kByType ? kByType[flagType] : ' ';
}

// 0x20000 holds type 2 and gives "Y"; 0x80000 holds special 1 and gives "W", whatever the type
// bits say.
char MLStatusFlagLetter(uint32_t status) { return MLFlagLetter((status >> 16) & 7, (status >> 19) & 7); }

size_t MLRateIndex(char letter)
{
    // The stream's rate keys begin with their record letter.
    for (size_t i = 0; i < COutputStreamMLFeed::kRateCount; ++i)
        if (COutputStreamMLFeed::RateKey(i).front() == letter)
            return i;
    return COutputStreamMLFeed::kRateCount;
}

std::string MLTextField(const std::string& text, const std::string& separator, bool latin, size_t maxBytes)
{
    std::string field = text;
    for (char& c : field)
        if (c == '\r' || c == '\n')
            c = ' ';
    // Converted before the separator search and the cut, so both work on the bytes that are sent
    // and maxBytes counts output bytes.
    if (latin)
        field = Utf8ToCodePage(kWindowsLatin, field);
    if (!separator.empty())
        ReplaceAll(field, separator, "?");
    // Comes last, because replacing a longer separator by "?" shortens the text.
    CutOnBoundary(field, maxBytes, latin);
    return field;
}

CMLBody& CMLBody::Add(std::string_view field)
{
    // A flag and not a test for empty text: an empty first field must still be followed by a
    // separator, or the later fields would move up by one.
    if (!m_first)
        m_text += m_separator;
    m_first = false;
    m_text += field;
    return *this;
}

std::vector<const CTTViewRow*> MLReportedRows(int code, const CTTView& view)
{
    const auto& rows = code == CTTView::kNotifyWholeRowSet ? view.GetOrderedRows() : view.GetChangedRows();
    // The list holds the view's row pointers, not copies, so it is meant for use within the
    // notification.
    std::vector<const CTTViewRow*> out;
    for (const CTTViewRow* row : rows)
        if (row->GetId() != CTTViewRow::kNoId)
            out.push_back(row);
    return out;
}

uint32_t MLCellNumber(const CTTViewCell* cell)
{
    if (cell == nullptr)
        return 0;
    switch (cell->GetType()) {
    case kCellZTLTime:
    case kCellZTLDiff:
    case kCellRunningTime:
        return static_cast<uint32_t>(cell->GetInt64());
    case kCellMDouble:
        // The step through 64 bits lets a negative value wrap in a defined way: -1.0 becomes
        // FFFFFFFF.
        return static_cast<uint32_t>(static_cast<int64_t>(cell->GetDouble()));
    default:
        return cell->GetDWord();
    }
}

int64_t MLCellTime(const CTTViewCell* cell)
{
    if (cell == nullptr)
        return kMLNoTime;
    switch (cell->GetType()) {
    case kCellZTLTime:
    case kCellZTLDiff:
    case kCellRunningTime:
        return cell->GetInt64();
    case kCellInteger:
        // Integer cells keep their sign when widened, while the default branch widens without one:
        // -1 stays -1 here, but 0xFFFFFFFF there becomes 4294967295.
        return cell->GetInt();
    default:
        return cell->GetDWord();
    }
}

CMLWriter::CMLWriter(CRMComm* client, COutputStreamMLFeed* stream)
    : m_client(client), m_stream(stream), m_latin(dynamic_cast<COutputStreamRISFeed*>(stream) == nullptr)
{
}

CBaseRun* CMLWriter::GetRun() const { return m_runId == kNoRun ? nullptr : m_client->GetRun(m_runId); }

std::string CMLWriter::Separator() const { return m_stream->GetFieldSeparator(); }

bool CMLWriter::UseMilliseconds() const { return m_stream->GetUseMilliseconds() != 0; }

std::string CMLWriter::Text(const std::string& text, size_t maxBytes) const
{
    return MLTextField(text, Separator(), m_latin, maxBytes);
}

std::string CMLWriter::NumberField(const CTTViewCell* cell) const
{
    return cell != nullptr ? MLNumber(MLCellNumber(cell)) : std::string();
}

std::string CMLWriter::TimeField(const CTTViewCell* cell) const
{
    return cell != nullptr ? Time(MLCellTime(cell)) : std::string();
}

std::string CMLWriter::TextField(const CTTViewCell* cell, size_t maxBytes) const
{
    return cell != nullptr ? Text(cell->GetText(), maxBytes) : std::string();
}

std::string CMLWriter::DecimalField(const CTTViewCell* cell) const
{
    if (cell == nullptr)
        return {};
    // Other cell types are read as signed 32-bit values, so 0xFFFFFFFF goes out as "-1".
    return MLDecimal(cell->GetType() == kCellMDouble ? cell->GetDouble() : static_cast<int32_t>(MLCellNumber(cell)));
}

std::string CMLWriter::BuildRecord(char type, char update, const std::string& reference, const std::string& body) const
{
    const std::string separator = Separator();
    const CBaseRun* run = GetRun();
    std::string record = m_stream->GetStartOfRecord();
    record += type;
    record += separator;
    record += update;
    record += separator;
    record += reference;
    record += separator;
    // Without a run the name stays empty, but the separators around it remain and the body keeps
    // its place.
    if (run != nullptr)
        record += Text(run->GetShortName());
    record += separator;
    record += body;
    record += m_stream->GetDelimiterText();
    return record;
}

void CMLWriter::SendRecord(char type, char update, const std::string& reference, const std::string& body, uint32_t kind,
                           uint32_t subkind, uint32_t id)
{
    m_stream->Send(kind, subkind, id, 0, BuildRecord(type, update, reference, body));
}

bool CMLWriter::RepeatDue(char letter, uint32_t& counter, uint32_t interval) const
{
    const uint32_t rate = m_stream->GetRepeatRate(MLRateIndex(letter));
    if (rate == 0 || interval == 0)
        return false;
    const uint32_t taken = counter++;
    // The counter is compared before its increase. With rate 5 and interval 200 the limit is 25,
    // so 26 calls return false and the 27th is due. An interval above 1000 makes the limit 0, and
    // every second call is due.
    if (taken <= rate * (1000 / interval))
        return false;
    counter = 0;
    return true;
}

}  // namespace ravelo
