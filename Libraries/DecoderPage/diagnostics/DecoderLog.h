#pragma once
// Decoder message logs ("YRD Messages Received*.txt") and the tables that map their decoder
// numbers to timelines ("DecoderTimeline*.txt"), read back into passings. Both are text files of
// CR LF lines, read in pieces; a line that does not read (a value too long for its field, a number
// that is none, a line cut off at the file's end) is left out and counted. Qt-free.
//
// Thread: the caller's (the console's GUI thread for the data store).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace ravelo {

class CRMComm;

using DecoderTimelineMap = std::map<int32_t, uint32_t>;

// What a reading did: whether the file opened, the passings it made, the lines it left out.
struct SDecoderLogResult {
    bool opened = false;
    int passings = 0;
    int skipped = 0;
};

// One passing line of a log, read.
struct SDecoderLogPassing {
    int32_t decoder = 0;
    uint32_t timeline = 0;
    uint32_t transponder = 0;
    uint16_t hits = 0;
    uint16_t strength = 0;
    int64_t time = 0;  // µs since 1970
};

enum class EDecoderLogLine { kOther, kPassing, kMalformed };

constexpr size_t kDecoderLogPiece = 4096;
constexpr size_t kMaxLogValue = 31;

// The value of name in a log line's message: from one character after the name's first occurrence
// to before the next of the end characters. False when the value is longer than kMaxLogValue; an
// absent name or a value without an end gives an empty value.
bool GetLogValue(const std::string& rest, const char* name, const char* ends, std::string& value);

// Reads the file read-only in pieces of at most kDecoderLogPiece bytes and hands on every line
// ended by CR LF (its CR kept); afterPiece runs once the piece's lines are handled. The count of
// bytes at the end that no line end closes goes to cutTail. False when the file cannot be opened.
bool ReadLogLines(const std::string& path, const std::function<void(const std::string&)>& onLine,
                  const std::function<void()>& afterPiece, size_t& cutTail);

// The table file: per line "name <tab> decoder <tab> timeline in hexadecimal"; a later line of a
// decoder replaces the earlier one. Empty lines are passed over.
SDecoderLogResult ReadDecoderTimelineFile(const std::string& path, DecoderTimelineMap& map);

// One log line, its CR kept: a passing of a decoder in the table, another line, or a passing line
// that does not read.
EDecoderLogLine ReadDecoderLogLine(std::string line, const DecoderTimelineMap& map, SDecoderLogPassing& passing);

// Every passing of the log whose decoder the table holds goes to the server for the active run,
// one commit after each piece.
SDecoderLogResult ImportDecoderLogFile(const std::string& path, const DecoderTimelineMap& map, CRMComm& comm);

}  // namespace ravelo
