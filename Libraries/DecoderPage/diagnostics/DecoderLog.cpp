/*
 * Reads two kinds of text file: a table that gives decoder numbers their timelines, and a decoder
 * log whose event lines become new passings in the client. Both go through ReadLogLines, which
 * cuts a file into CR LF lines piece by piece. The import gives each line to ReadDecoderLogLine
 * and commits the passings after each piece. The table has to be read first, because a log line
 * counts only if its decoder is in the map. Malformed lines are counted as skipped and reading
 * goes on.
 */
#include "Libraries/DecoderPage/diagnostics/DecoderLog.h"

#include <cstring>
#include <fstream>
#include <limits>

#include "framework/data/BasePassing.h"
#include "framework/kernel/TextConversion.h"
#include "framework/kernel/TimeTexts.h"
#include "framework/views/RMComm.h"

namespace ravelo {

namespace {

constexpr int64_t kSecond = 1000000;

// The text without the blanks around it.
std::string Trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A whole decimal (or hexadecimal) number between the blanks, up to limit; false for anything else.
bool ReadNumber(const std::string& field, int base, bool sign, uint64_t limit, int64_t& value)
{
    std::string text = Trimmed(field);
    bool negative = false;
    if (sign && !text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        text.erase(0, 1);
    }
    // The prefix goes only if something follows it: "0x1F" is read as 31, while "0x" alone keeps
    // its x and is refused as not a digit.
    if (base == 16 && text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.erase(0, 2);
    if (text.empty())
        return false;
    uint64_t number = 0;
    for (const char c : text) {
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            return false;
        number = number * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
        // Tested after each digit, so the number stays far below the 64-bit limit however long the
        // text is. A negative number may reach one more: with INT32_MAX, "-2147483648" is accepted
        // and "2147483648" is not.
        if (number > limit + (negative ? 1 : 0))
            return false;
    }
    value = negative ? -static_cast<int64_t>(number) : static_cast<int64_t>(number);
    return true;
}

// Seconds with an optional fraction ("36672.123"), nothing else.
bool IsSecondsText(const std::string& field)
{
    const std::string text = Trimmed(field);
    const size_t dot = text.find('.');
    const std::string whole = text.substr(0, dot);
    const std::string fraction = dot == std::string::npos ? std::string() : text.substr(dot + 1);
    const auto digits = [](const std::string& part) {
        return part.find_first_not_of("0123456789") == std::string::npos;
    };
    // Twelve digits at most keep the time within 64 bits once it is counted in microseconds. A
    // second dot lands in the fraction and fails the digit test there.
    return !whole.empty() && whole.size() <= 12 && digits(whole) && digits(fraction);
}

// The seconds from 1970 to the start of the day "year/month/day"; false for anything that is not
// such a day. The day count is the log's own: months counted from March.
bool ReadDateSeconds(const std::string& token, int64_t& seconds)
{
    int64_t parts[3] = {};
    size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        // The last part takes the whole remainder, so "2024/5/6/7" fails because "6/7" is not a
        // number.
        const size_t slash = i < 2 ? token.find('/', start) : token.size();
        if (slash == std::string::npos || !ReadNumber(token.substr(start, slash - start), 10, false, 9999, parts[i]))
            return false;
        start = slash + 1;
    }
    const int64_t year = parts[0];
    const int64_t month = parts[1];
    const int64_t day = parts[2];
    if (year < 1970 || month < 1 || month > 12 || day < 1 || day > 31)
        return false;
    // January and February become months 11 and 12 of the year before, which puts the leap day at
    // the end of the counted year.
    const int64_t m = month > 2 ? month - 2 : month + 10;
    const int64_t y = month > 2 ? year : year - 1;
    const int64_t days = 365 * y + y / 4 - y / 100 + y / 400 + 367 * m / 12 + day;
    // The constant is the same count for 1970/1/1: m is 11, y is 1969 and days is 719499, times
    // 86400 gives 62164713600, so that day yields 0.
    seconds = days * 86400 - int64_t{62164713600};
    // The log's day counts are 32-bit: a later day has no place in them.
    return seconds <= std::numeric_limits<uint32_t>::max();
}

}  // namespace

// Finds the first place where name stands and takes what follows one separator character, up to
// one of ends: "decoder=7,hits=3" gives "7". A missing name or end gives an empty value and still
// true; false is returned just for a value above kMaxLogValue.
bool GetLogValue(const std::string& rest, const char* name, const char* ends, std::string& value)
{
    value.clear();
    const size_t at = rest.find(name);
    if (at == std::string::npos)
        return true;
    const size_t start = at + std::strlen(name) + 1;
    const size_t end = rest.find_first_of(ends, at);
    // An end directly after the name, as in "decoder,", lies before the start and leaves the value
    // empty.
    if (end == std::string::npos || end < start)
        return true;
    if (end - start > kMaxLogValue)
        return false;
    value = rest.substr(start, end - start);
    return true;
}

bool ReadLogLines(const std::string& path, const std::function<void(const std::string&)>& onLine,
                  const std::function<void()>& afterPiece, size_t& cutTail)
{
    cutTail = 0;
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open())
        return false;
    std::string buffer;
    char piece[kDecoderLogPiece];
    for (;;) {
        file.read(piece, sizeof piece);
        // The last read usually comes up short and sets the stream's fail state, so the byte count
        // decides and not the stream.
        const std::streamsize got = file.gcount();
        if (got <= 0)
            break;
        // A CR LF may have been split between the pieces: look from the last byte before.
        size_t from = buffer.empty() ? 0 : buffer.size() - 1;
        buffer.append(piece, static_cast<size_t>(got));
        size_t start = 0;
        for (size_t end = buffer.find("\r\n", from); end != std::string::npos; end = buffer.find("\r\n", start)) {
            // The CR stays on the line, because it ends the last value for GetLogValue.
            onLine(buffer.substr(start, end - start + 1));
            start = end + 2;
        }
        // The unfinished line stays in the buffer and is completed by the next piece.
        buffer.erase(0, start);
        afterPiece();
    }
    // Text after the last CR LF is not given to onLine; its size is reported so that the caller
    // can count it.
    cutTail = buffer.size();
    return true;
}

// A line holds a first column that is ignored, a signed decimal decoder and a hexadecimal
// timeline, separated by tabs. Blank lines are not counted as skipped. If a decoder occurs twice,
// the later line wins.
SDecoderLogResult ReadDecoderTimelineFile(const std::string& path, DecoderTimelineMap& map)
{
    SDecoderLogResult result;
    size_t tail = 0;
    result.opened = ReadLogLines(
        path,
        [&](const std::string& whole) {
            std::string line = whole.substr(0, whole.size() - 1);
            if (Trimmed(line).empty())
                return;
            const size_t first = line.find('\t');
            const size_t second = first == std::string::npos ? first : line.find('\t', first + 1);
            int64_t decoder = 0;
            int64_t timeline = 0;
            if (second == std::string::npos ||
                !ReadNumber(line.substr(first + 1, second - first - 1), 10, true, INT32_MAX, decoder) ||
                !ReadNumber(line.substr(second + 1), 16, false, UINT32_MAX, timeline)) {
                ++result.skipped;
                return;
            }
            map[static_cast<int32_t>(decoder)] = static_cast<uint32_t>(timeline);
        },
        [] {}, tail);
    result.skipped += tail > 0 ? 1 : 0;
    return result;
}

// The line is taken by value because splitting off the leading tokens shortens it. The passing is
// complete only when kPassing is returned; a malformed line may have set its decoder and timeline
// already.
EDecoderLogLine ReadDecoderLogLine(std::string line, const DecoderTimelineMap& map, SDecoderLogPassing& passing)
{
    bool end = false;
    const std::string date = SplitFirstToken(line, " ", end);
    (void)SplitFirstToken(line, " ", end);
    (void)SplitFirstToken(line, " ", end);
    (void)SplitFirstToken(line, ":", end);
    const std::string& rest = line;
    if (rest.size() < 5 || rest.find("event") == std::string::npos)
        return EDecoderLogLine::kOther;
    std::string text;
    int64_t number = 0;
    if (!GetLogValue(rest, "decoder", ",\r", text) || !ReadNumber(text, 10, true, INT32_MAX, number))
        return EDecoderLogLine::kMalformed;
    const auto table = map.find(static_cast<int32_t>(number));
    // A decoder outside the table is not an error. The date and the other fields are checked after
    // this, so faults in such lines are not counted.
    if (table == map.end())
        return EDecoderLogLine::kOther;
    passing.decoder = table->first;
    passing.timeline = table->second;
    int64_t day = 0;
    if (!ReadDateSeconds(date, day))
        return EDecoderLogLine::kMalformed;
    const struct {
        const char* name;
        // Each limit is that of the type the value is cast to below, so 65536 hits make the line
        // malformed instead of wrapping to 0.
        uint64_t limit;
    } fields[] = {{"transponder", UINT32_MAX}, {"hits", UINT16_MAX}, {"strength", UINT16_MAX}};
    int64_t values[3] = {};
    for (size_t i = 0; i < 3; ++i)
        if (!GetLogValue(rest, fields[i].name, ",\r", text) || !ReadNumber(text, 10, false, fields[i].limit, values[i]))
            return EDecoderLogLine::kMalformed;
    if (!GetLogValue(rest, "time", ",\r", text) || !IsSecondsText(text))
        return EDecoderLogLine::kMalformed;
    passing.transponder = static_cast<uint32_t>(values[0]);
    passing.hits = static_cast<uint16_t>(values[1]);
    passing.strength = static_cast<uint16_t>(values[2]);
    // The log gives seconds within the day, and the day's start is added in microseconds: for
    // 1970/1/2 that is 86400 * 1000000.
    passing.time = ParseSecondsText(text.c_str()) + day * kSecond;
    return EDecoderLogLine::kPassing;
}

// Lines that are not events, or are of other decoders, pass without being counted.
SDecoderLogResult ImportDecoderLogFile(const std::string& path, const DecoderTimelineMap& map, CRMComm& comm)
{
    SDecoderLogResult result;
    size_t tail = 0;
    result.opened = ReadLogLines(
        path,
        [&](const std::string& line) {
            SDecoderLogPassing read;
            switch (ReadDecoderLogLine(line, map, read)) {
            case EDecoderLogLine::kPassing: {
                CModifyPassing* passing = comm.NewPassing();
                // A negative decoder number wraps into the unsigned id: -1 becomes 0xFFFFFFFF.
                passing->m_decoderId = static_cast<uint32_t>(read.decoder);
                passing->m_timelineId = read.timeline;
                passing->m_passingBits = 2;
                passing->m_transponder = read.transponder;
                passing->m_hits = read.hits;
                passing->m_strength = read.strength;
                passing->SetTime(read.time);
                ++result.passings;
                break;
            }
            case EDecoderLogLine::kMalformed:
                ++result.skipped;
                break;
            case EDecoderLogLine::kOther:
                break;
            }
        },
        [&] { comm.CommitPassings(0, 0); }, tail);
    // An unfinished last line counts as one skipped line, whatever its length.
    result.skipped += tail > 0 ? 1 : 0;
    return result;
}

}  // namespace ravelo
