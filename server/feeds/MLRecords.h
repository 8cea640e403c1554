#pragma once
// The record syntax and value formats of the multiloop feed and its RIS
// variant, shared by the three writers (CMLInformation, CMLData, CMLResults):
//
//   <start>Type<sep>Update<sep>Reference<sep>RunShortName<sep>Body<end>
//
// and CMLWriter, the base that holds the client, the stream and the followed
// run, wraps bodies into records and hands them to the stream.
//
// Thread: the data-feed module's thread, like the stream's send operation.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ravelo {

class CBaseRun;
class COutputStreamMLFeed;
class CRMComm;
class CTTView;
class CTTViewCell;
class CTTViewRow;

// The no-time value of every 64-bit time.
inline constexpr int64_t kMLNoTime = 0x7FFFFFFFFFFFFFFF;

// Upper-case hexadecimal of the value as 32 bits: 0, FF, FFFFFFFF.
std::string MLNumber(uint32_t value);
// No time gives "0"; 51 days or more count from midnight; then tenths of
// milliseconds (milliseconds with useMilliseconds), truncated, as a number.
std::string MLTime(int64_t micros, bool useMilliseconds);
// Whole seconds as a number.
std::string MLSeconds(int64_t micros);
// "%.4g", whatever the process locale.
std::string MLDecimal(double value);
// The letter of a flag type (0-7) and special flag (0-7): U G Y Y R, W K C,
// a blank for the rest.
char MLFlagLetter(uint32_t flagType, uint32_t special);
// The letter of the flag bits of a status word (16-18 type, 19-21 special).
char MLStatusFlagLetter(uint32_t status);
// The index of a record letter among the stream's repeat rates
// ("HACEFIRSTV"); 10 (no rate) for any other letter.
size_t MLRateIndex(char letter);

// A text as one field of a record. Latin (the multiloop feed's single-byte
// separator) writes it in Windows-1252 with '?' for what that lacks; else it
// stays UTF-8. CR and LF become blanks and every separator inside '?', so a
// field never breaks the framing; maxBytes (0: no limit) cuts it on a
// character boundary.
std::string MLTextField(const std::string& text, const std::string& separator, bool latin, size_t maxBytes = 0);

// The fields of one body, joined by the separator.
class CMLBody {
public:
    explicit CMLBody(std::string separator) : m_separator(std::move(separator)) {}
    CMLBody& Add(std::string_view field);
    CMLBody& Add(char letter) { return Add(std::string_view(&letter, 1)); }
    const std::string& Text() const { return m_text; }

private:
    std::string m_separator;
    std::string m_text;
    bool m_first = true;
};

// The rows a view notification reports: every row for a whole view (also
// the one a view that is open already gives a new observer), else the
// changed ones; never a group separator row.
std::vector<const CTTViewRow*> MLReportedRows(int code, const CTTView& view);

// Cells as the records read them; a null cell (a column the view lacks)
// gives an empty field, or 0 where the writer needs a value.
uint32_t MLCellNumber(const CTTViewCell* cell);
int64_t MLCellTime(const CTTViewCell* cell);

class CMLWriter {
public:
    static constexpr uint32_t kNoRun = 0xFFFFFFFF;

    // Neither is owned; both outlive the writer.
    CMLWriter(CRMComm* client, COutputStreamMLFeed* stream);
    virtual ~CMLWriter() = default;
    CMLWriter(const CMLWriter&) = delete;
    CMLWriter& operator=(const CMLWriter&) = delete;

    // The followed run, looked up by id at each use: the data store may
    // replace or delete it. Null without one.
    CBaseRun* GetRun() const;
    uint32_t GetRunId() const { return m_runId; }

protected:
    // The record around a body, with the stream's texts of this moment.
    std::string BuildRecord(char type, char update, const std::string& reference, const std::string& body) const;
    // Builds the record and hands it to the stream; id is the row the record
    // is about (its low 20 bits end up in the serial key).
    void SendRecord(char type, char update, const std::string& reference, const std::string& body, uint32_t kind,
                    uint32_t subkind, uint32_t id = 0);
    // Counts a timer call against the repeat rate of the letter: true when
    // the repeat is due (the counter starts again). A rate of 0 never is.
    bool RepeatDue(char letter, uint32_t& counter, uint32_t interval) const;

    std::string Separator() const;
    bool UseMilliseconds() const;
    std::string Time(int64_t micros) const { return MLTime(micros, UseMilliseconds()); }
    std::string Text(const std::string& text, size_t maxBytes = 0) const;
    std::string NumberField(const CTTViewCell* cell) const;
    std::string TimeField(const CTTViewCell* cell) const;
    std::string TextField(const CTTViewCell* cell, size_t maxBytes = 0) const;
    std::string DecimalField(const CTTViewCell* cell) const;

    CRMComm* m_client;              // not owned
    COutputStreamMLFeed* m_stream;  // not owned
    uint32_t m_runId = kNoRun;
    // Texts go out in Windows-1252 on the multiloop feed, UTF-8 on RIS.
    bool m_latin;
};

}  // namespace ravelo
