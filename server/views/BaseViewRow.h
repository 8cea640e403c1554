#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/kernel/TTBuffer.h"

namespace ravelo {

class CBaseCompetitor;
class CBaseDataCommInterface;
class CParameters;

// One row of a result view: its cells already encoded for the wire in column order, so that a
// row message is built by copying bytes, with the row id, a position, a row value and three
// display options read from the view's parameter set.
//
// Cell forms (text = u32 length and the bytes):
//   0 DWord        u32 value, u8 attribute, text
//   1 Integer      i32 value, u8 attribute, text
//   2 MDouble      double value, u8 attribute, text
//   3 String       text, u8 attribute
//   4 ZTLTime      i64 time (µs), u8 attribute, text
//   5 RunningTime  i64 time, i64 reference, u8 direction, u8 fixed text, u8 decimals,
//                  u8 attribute, text
//   6 ZTLDiff      i64 difference, u8 attribute, text
//   7 Date         u32 seconds, u8 attribute, text
//   8 DateTime     u32 seconds, u8 attribute, text
//   9 Transponder  u32 count N, u8 attribute, N u32 numbers, text
// A writer given no text makes its default text; a text passed in is sent unchanged.
//
// Thread: the result manager's module thread only.
class CBaseViewRow : public CTTBuffer {
public:
    static constexpr uint32_t kInitialSize = 1024;
    static constexpr uint16_t kNoPosition = 0xFFFF;
    // Decimals 255 select the default of one decimal.
    static constexpr uint8_t kDefaultDecimals = 255;
    // Default texts of numbers and times are made in this many bytes, dates in kDateTextSize.
    static constexpr size_t kNumberTextSize = 32;
    static constexpr size_t kDateTextSize = 128;

    // Option keys; an option is on when the key holds a value other than "(NULL)".
    static constexpr const char* kNamesInUppercase = "NamesInUppercase";
    static constexpr const char* kStandardizedDates = "UseStandardizedLocale";
    static constexpr const char* kFullTransponderNumbers = "UseFullTransponderNumber";

    // All three options off.
    explicit CBaseViewRow(uint32_t id);
    CBaseViewRow(uint32_t id, const CParameters& viewParameters);
    ~CBaseViewRow() override = default;

    // Empties the row and writes one cell per column of its view, in column order.
    virtual void FillCells(CBaseDataCommInterface& data) = 0;

    // Empties the cell bytes; id, position, value and options stay.
    void Clear();
    // u32 id, u32 value, u16 position, u32 length L of the cells, the L cell bytes.
    void WriteToBuffer(CTTBuffer& message) const;
    // The bytes WriteToBuffer writes before the cells.
    static constexpr uint32_t kHeadSize = 14;
    // Gives the filled row a body of its own size, for a view that holds many rows filled once
    // (a lap list); a write after it grows the body again.
    void Compact();

    uint32_t GetId() const { return m_id; }
    uint16_t GetPosition() const { return m_position; }
    void SetPosition(uint16_t position) { m_position = position; }
    uint32_t GetValue() const { return m_value; }
    void SetValue(uint32_t value) { m_value = value; }
    bool IsNamesInUppercase() const { return m_namesInUppercase; }
    bool IsStandardizedDates() const { return m_standardizedDates; }
    bool IsFullTransponderNumbers() const { return m_fullTransponderNumbers; }

    // --- Cell writers (nullptr: the default text) ---
    void WriteStringCell(const std::string& text, uint8_t attribute);
    void WriteTextCell(const char* text, uint8_t attribute);
    // "%d".
    void WriteIntegerCell(int32_t value, uint8_t attribute, const char* text = nullptr);
    // "-" for 0xFFFFFFFF, else "%u".
    void WriteDWordCell(uint32_t value, uint8_t attribute, const char* text = nullptr);
    // "-" for exactly 0, else "%0.3f".
    void WriteDoubleCell(double value, uint8_t attribute, const char* text = nullptr);
    // FormatDate with "%x".
    void WriteDateCell(uint32_t seconds, uint8_t attribute, const char* text = nullptr);
    // FormatDate with "%c".
    void WriteDateTimeCell(uint32_t seconds, uint8_t attribute, const char* text = nullptr);
    // FormatTime, compact, with the decimals.
    void WriteTimeCell(int64_t time, uint8_t attribute, uint8_t decimals, const char* text = nullptr);
    // FormatTimeDiff without a plus sign, compact, with the decimals.
    void WriteDiffCell(int64_t difference, uint8_t attribute, uint8_t decimals, const char* text = nullptr);
    // Direction 1 counts up from time at reference, 0 down; with a text the cell's text is fixed.
    // Default text: FormatTime of time, compact, with the decimals.
    void WriteRunningTimeCell(int64_t time, int64_t reference, uint8_t direction, uint8_t attribute, uint8_t decimals,
                              const char* text = nullptr);
    // The competitor's transponders and their texts joined with ", ", attribute 0.
    void WriteTransponderListCell(CBaseDataCommInterface& data, const CBaseCompetitor& competitor);

    // The cells of the competitor column set (CBaseView::AddCompetitorColumns) with the same
    // full-set flag. statusLabel is the label of the competitor's status code in the form that
    // also labels the active, provisional and past-champion codes (the result row's label).
    void WriteCompetitorCells(CBaseDataCommInterface& data, const CBaseCompetitor& competitor, bool fullSet,
                              uint8_t driverIndex, uint8_t attribute, bool upperCase, std::string_view statusLabel);

    // --- Texts ---
    // "%g" above 0.0001, "-" and "%g" of the magnitude below -0.0001, "0" for exactly 0, "--"
    // for anything else; at most 63 bytes.
    static std::string FormatPoints(double points);
    // "%0.<decimals>f" as printf makes it.
    static std::string FormatFixed(double value, int decimals);
    // "%0.3f", at most 15 bytes.
    static std::string FormatThreeDecimals(double value);
    // The local time of seconds by pattern in the user's locale; with the standardised-dates
    // option "%x" becomes "%d-%m-%Y" and any other pattern "%d-%m-%Y %H:%M:%S". At most
    // kDateTextSize - 1 bytes, cut on a character boundary.
    std::string FormatDate(const char* pattern, uint32_t seconds) const;
    // The transponder translation's text unless full is set, else (or without one) the
    // transponder number's text; at most 15 bytes.
    static std::string GetTransponderText(CBaseDataCommInterface& data, uint32_t transponder, bool full);
    // Every byte through the C library's toupper (the "C" locale: ASCII letters only).
    static std::string UpperCase(std::string_view text);
    // The translation of the flag type's key (low byte); "lgText_Unknown" beyond 4.
    static std::string GetFlagName(uint32_t flagType);

private:
    void WriteTextField(std::string_view text);
    // The text given, else the one makeDefault makes.
    template <class F>
    void WriteTextOr(const char* text, F makeDefault);

    uint32_t m_id;
    uint16_t m_position = kNoPosition;
    uint32_t m_value = 0;
    bool m_namesInUppercase = false;
    bool m_standardizedDates = false;
    bool m_fullTransponderNumbers = false;
};

}  // namespace ravelo
