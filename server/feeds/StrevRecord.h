#pragma once
// One Strevon record line: "$", the name, ",", the fields separated by ","
// and "\r\n". Text fields go through the stream's quoting; number fields are
// written bare, and a comma, double quote, CR or LF in one (cell texts such
// as a transponder list) becomes a blank so that the line keeps its field
// count.
//
// Thread: the data-feed module's thread, like the stream.

#include <cstdint>
#include <string>

namespace ravelo {

class COutputStream;
class CTTViewRow;

class CStrevRecord {
public:
    CStrevRecord(const COutputStream& stream, const char* name);

    CStrevRecord& Text(const std::string& text);
    CStrevRecord& Bare(std::string text);
    CStrevRecord& Number(int64_t value);
    // Quoted "hh:mm:ss", with milliseconds ".mmm" when asked.
    CStrevRecord& Time(int64_t micros, bool milliseconds);

    std::string Line() const { return m_line + "\r\n"; }

private:
    void Separate();

    const COutputStream& m_stream;
    std::string m_line;
    bool m_first = true;
};

// The Strevon time text: "hh:mm:ss" and with milliseconds ".mmm"; the
// no-value marker is 0, times of 51 days and more give their time of day.
std::string StrevTime(int64_t micros, bool milliseconds);

// Cells of a view row by column index (-1 or an index outside the row: no
// cell). Without a cell: "", 0, the no-value marker, 0.0.
std::string CellText(const CTTViewRow& row, int column);
int32_t CellInt(const CTTViewRow& row, int column);
int64_t CellTime(const CTTViewRow& row, int column);
double CellDouble(const CTTViewRow& row, int column);

// A speed field: the value times 1000, truncated, from 0 to 999999.
int64_t StrevSpeed(double value);

}  // namespace ravelo
