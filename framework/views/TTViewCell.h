#pragma once
// Cells of a result-table row. A cell carries a typed value that sorting
// uses, the text exactly as the server formatted it (UTF-8, shown unchanged)
// and an attribute byte that displays map to colours of their own. Only the
// running-time cell formats its text again, from the package clock, so that a
// running clock ticks on without new messages.
//
// Buffer forms (attribute u8, text = u32 length and bytes):
//   DWord, Integer, Date, DateTime   value u32, attribute, text
//   MDouble                          value as IEEE 754 double, attribute, text
//   ZTLTime, ZTLDiff                 value i64, attribute, text
//   RunningTime                      value i64, reference i64, counting up u8,
//                                    stopped u8, decimals u8, attribute, text
//   String                           text, attribute (text first in this kind only)
//   Transponder                      count u32, attribute, count values u32, text
// A received text longer than the kind's capacity less one is cut and the
// rest of it skipped; the string cell grows instead.
//
// Cells live on the thread of the view that holds them (TTView.h).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/kernel/TTObject.h"

namespace ravelo {

// Column types: each names the cell kind of the column's cells.
enum ECellType : uint8_t {
    kCellDWord = 0,
    kCellInteger = 1,
    kCellMDouble = 2,
    kCellString = 3,
    kCellZTLTime = 4,
    kCellRunningTime = 5,
    kCellZTLDiff = 6,
    kCellDate = 7,
    kCellDateTime = 8,
    kCellTransponder = 9,
};
constexpr uint8_t kCellTypeCount = 10;

class CTTViewCell : public CTTObject {
public:
    // No time, in every 64-bit time value.
    static constexpr int64_t kNoTime = 0x7FFFFFFFFFFFFFFF;

    // A cell has no row form.
    void SerializeRow(CParameters& row, bool read, uint32_t flags) override {}

    virtual uint8_t GetType() const = 0;
    // The typed value where the kind has one of this width, else 0.
    virtual uint32_t GetDWord() const { return 0; }
    virtual int64_t GetInt64() const { return 0; }
    // Only the DWord and Integer kinds answer with their value: sorting by a
    // date column goes through GetDWord.
    virtual int32_t GetInt() const { return 0; }
    virtual double GetDouble() const { return 0.0; }
    virtual const char* GetText() const = 0;
    // The transponder values of a transponder cell; null for other kinds.
    virtual const std::vector<uint32_t>* GetTransponders() const { return nullptr; }
    // A new cell of this kind in its blank state; nothing of this cell is copied.
    virtual std::unique_ptr<CTTViewCell> CreateBlank() const = 0;
    // Sets the text as a received one is kept: cut to the capacity less one
    // byte, except in the string cell, which grows.
    virtual void SetText(std::string_view text) = 0;

    uint8_t GetAttribute() const { return m_attribute; }
    void SetAttribute(uint8_t attribute) { m_attribute = attribute; }

protected:
    uint8_t m_attribute = 0;
};

// A blank cell of the kind a column type names; null for a type outside 0 to 9.
std::unique_ptr<CTTViewCell> CreateViewCell(uint8_t type);

// Cells made in place, as a row keeps its cells in one block: the bytes a cell of the type takes
// there (a multiple of kViewCellAlignment; 0 for a type outside 0 to 9), and a blank one made at
// place, which holds that many bytes aligned to kViewCellAlignment (null for such a type). A cell
// made so is destroyed in place, never deleted.
inline constexpr size_t kViewCellAlignment = alignof(std::max_align_t);
size_t ViewCellSize(uint8_t type);
CTTViewCell* CreateViewCellAt(uint8_t type, void* place);

// A cell whose text lives in a buffer of fixed capacity (terminator included).
template <uint32_t Capacity>
class CTTFixedTextCell : public CTTViewCell {
public:
    static constexpr uint32_t kCapacity = Capacity;

    const char* GetText() const override { return m_text; }
    void SetText(std::string_view text) override;

protected:
    // Keeps at most keep - 1 bytes of the stored text and skips the rest.
    void ReadText(CTTBuffer& buffer, uint32_t keep = Capacity);
    void WriteText(CTTBuffer& buffer) const;

    // Mutable: the running-time cell rewrites its text when it is read.
    mutable char m_text[Capacity] = {};
};

// The kinds whose form is value, attribute, text.
template <typename T, uint32_t Capacity>
class CTTValueCell : public CTTFixedTextCell<Capacity> {
public:
    explicit CTTValueCell(T blank) : m_value(blank) {}

    void Serialize(CTTBuffer& buffer, bool read) override;

    T GetValue() const { return m_value; }
    void SetValue(T value) { m_value = value; }

protected:
    T m_value;
};

class CTTDWordCell : public CTTValueCell<uint32_t, 64> {
public:
    CTTDWordCell() : CTTValueCell(0) {}
    uint8_t GetType() const override { return kCellDWord; }
    uint32_t GetDWord() const override { return m_value; }
    int32_t GetInt() const override { return static_cast<int32_t>(m_value); }
    std::unique_ptr<CTTViewCell> CreateBlank() const override { return std::make_unique<CTTDWordCell>(); }
};

class CTTIntegerCell : public CTTValueCell<int32_t, 12> {
public:
    CTTIntegerCell() : CTTValueCell(0) {}
    uint8_t GetType() const override { return kCellInteger; }
    uint32_t GetDWord() const override { return static_cast<uint32_t>(m_value); }
    int32_t GetInt() const override { return m_value; }
    std::unique_ptr<CTTViewCell> CreateBlank() const override { return std::make_unique<CTTIntegerCell>(); }
};

class CTTMDoubleCell : public CTTValueCell<double, 32> {
public:
    CTTMDoubleCell() : CTTValueCell(0.0) {}
    uint8_t GetType() const override { return kCellMDouble; }
    double GetDouble() const override { return m_value; }
    std::unique_ptr<CTTViewCell> CreateBlank() const override { return std::make_unique<CTTMDoubleCell>(); }
};

class CTTZTLTimeCell : public CTTValueCell<int64_t, 25> {
public:
    CTTZTLTimeCell() : CTTValueCell(kNoTime) {}
    uint8_t GetType() const override { return kCellZTLTime; }
    int64_t GetInt64() const override { return m_value; }
    std::unique_ptr<CTTViewCell> CreateBlank() const override { return std::make_unique<CTTZTLTimeCell>(); }
};

// The value is a gap: a time difference in µs, or laps in the top 16 bits.
class CTTZTLDiffCell : public CTTValueCell<int64_t, 20> {
public:
    CTTZTLDiffCell() : CTTValueCell(kNoTime) {}
    uint8_t GetType() const override { return kCellZTLDiff; }
    int64_t GetInt64() const override { return m_value; }
    std::unique_ptr<CTTViewCell> CreateBlank() const override { return std::make_unique<CTTZTLDiffCell>(); }
};

// Seconds since 1970.
class CTTDateCell : public CTTValueCell<uint32_t, 128> {
public:
    CTTDateCell() : CTTValueCell(0) {}
    uint8_t GetType() const override { return kCellDate; }
    uint32_t GetDWord() const override { return m_value; }
    std::unique_ptr<CTTViewCell> CreateBlank() const override { return std::make_unique<CTTDateCell>(); }
};

class CTTDateTimeCell : public CTTValueCell<uint32_t, 128> {
public:
    CTTDateTimeCell() : CTTValueCell(0) {}
    uint8_t GetType() const override { return kCellDateTime; }
    uint32_t GetDWord() const override { return m_value; }
    std::unique_ptr<CTTViewCell> CreateBlank() const override { return std::make_unique<CTTDateTimeCell>(); }
};

// The text is the value. Its capacity starts at 16 and grows to fit any text.
class CTTStringCell : public CTTViewCell {
public:
    static constexpr uint32_t kInitialCapacity = 16;

    uint8_t GetType() const override { return kCellString; }
    const char* GetText() const override { return m_text.c_str(); }
    void SetText(std::string_view text) override;
    std::unique_ptr<CTTViewCell> CreateBlank() const override { return std::make_unique<CTTStringCell>(); }
    void Serialize(CTTBuffer& buffer, bool read) override;

    uint32_t GetCapacity() const { return m_capacity; }

private:
    std::string m_text;
    uint32_t m_capacity = kInitialCapacity;
};

// A clock: value was valid at reference (package clock, µs). Unless stopped,
// the text is formatted again from the live value whenever it is read; a
// stopped cell shows the text it received but still gives the live value.
class CTTRunningTimeCell : public CTTFixedTextCell<25> {
public:
    // Decimals from the process's time precision (TimeDecimals[0]).
    CTTRunningTimeCell();

    uint8_t GetType() const override { return kCellRunningTime; }
    // value +- (now - reference); the value itself when either is no time.
    int64_t GetInt64() const override;
    const char* GetText() const override;
    std::unique_ptr<CTTViewCell> CreateBlank() const override { return std::make_unique<CTTRunningTimeCell>(); }
    void Serialize(CTTBuffer& buffer, bool read) override;

    int64_t GetValue() const { return m_value; }
    int64_t GetReference() const { return m_reference; }
    bool IsCountingUp() const { return m_countingUp != 0; }
    bool IsStopped() const { return m_stopped != 0; }
    uint8_t GetDecimals() const { return m_decimals; }
    void SetClock(int64_t value, int64_t reference, bool countingUp, bool stopped, uint8_t decimals);

private:
    int64_t m_value = kNoTime;
    int64_t m_reference = kNoTime;
    uint8_t m_countingUp = 1;
    uint8_t m_stopped = 0;
    uint8_t m_decimals;
};

// Transponder values (29-bit number, 3-bit kind) with the server's text of
// them. Of a received text only 63 bytes are kept.
class CTTTransponderCell : public CTTFixedTextCell<256> {
public:
    static constexpr uint32_t kKeptText = 64;

    uint8_t GetType() const override { return kCellTransponder; }
    // The first value; 0 for an empty list.
    uint32_t GetDWord() const override { return m_values.empty() ? 0 : m_values.front(); }
    const std::vector<uint32_t>* GetTransponders() const override { return &m_values; }
    std::unique_ptr<CTTViewCell> CreateBlank() const override { return std::make_unique<CTTTransponderCell>(); }
    void Serialize(CTTBuffer& buffer, bool read) override;

    void SetTransponders(std::vector<uint32_t> values) { m_values = std::move(values); }

private:
    std::vector<uint32_t> m_values;
};

}  // namespace ravelo
