#include "framework/views/TTViewCell.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <type_traits>

#include "framework/kernel/Package.h"
#include "framework/kernel/TTBuffer.h"
#include "framework/kernel/TimeTexts.h"

namespace ravelo {

namespace {

// Calls make with the cell class of the type; make() without one for a type outside 0 to 9.
template <typename Make>
auto WithCellKind(uint8_t type, Make&& make)
{
    switch (type) {
    case kCellDWord:
        return make(static_cast<CTTDWordCell*>(nullptr));
    case kCellInteger:
        return make(static_cast<CTTIntegerCell*>(nullptr));
    case kCellMDouble:
        return make(static_cast<CTTMDoubleCell*>(nullptr));
    case kCellString:
        return make(static_cast<CTTStringCell*>(nullptr));
    case kCellZTLTime:
        return make(static_cast<CTTZTLTimeCell*>(nullptr));
    case kCellRunningTime:
        return make(static_cast<CTTRunningTimeCell*>(nullptr));
    case kCellZTLDiff:
        return make(static_cast<CTTZTLDiffCell*>(nullptr));
    case kCellDate:
        return make(static_cast<CTTDateCell*>(nullptr));
    case kCellDateTime:
        return make(static_cast<CTTDateTimeCell*>(nullptr));
    case kCellTransponder:
        return make(static_cast<CTTTransponderCell*>(nullptr));
    default:
        return make();
    }
}

}  // namespace

std::unique_ptr<CTTViewCell> CreateViewCell(uint8_t type)
{
    return WithCellKind(
        type, []<typename Cell = void>(Cell* = nullptr)->std::unique_ptr<CTTViewCell> {
            if constexpr (std::is_same_v<Cell, void>)
                return nullptr;
            else
                return std::make_unique<Cell>();
        });
}

size_t ViewCellSize(uint8_t type)
{
    return WithCellKind(
        type, []<typename Cell = void>(Cell* = nullptr)->size_t {
            if constexpr (std::is_same_v<Cell, void>) {
                return 0;
            } else {
                static_assert(alignof(Cell) <= kViewCellAlignment);
                return (sizeof(Cell) + kViewCellAlignment - 1) / kViewCellAlignment * kViewCellAlignment;
            }
        });
}

CTTViewCell* CreateViewCellAt(uint8_t type, void* place)
{
    return WithCellKind(
        type, [place]<typename Cell = void>(Cell* = nullptr)->CTTViewCell * {
            if constexpr (std::is_same_v<Cell, void>)
                return nullptr;
            else
                return new (place) Cell();
        });
}

// --- Fixed texts ---------------------------------------------------------------

template <uint32_t Capacity>
void CTTFixedTextCell<Capacity>::SetText(std::string_view text)
{
    const size_t n = std::min<size_t>(text.size(), Capacity - 1);
    std::memcpy(m_text, text.data(), n);
    m_text[n] = '\0';
}

template <uint32_t Capacity>
void CTTFixedTextCell<Capacity>::ReadText(CTTBuffer& buffer, uint32_t keep)
{
    buffer.ReadText(m_text, keep);
}

template <uint32_t Capacity>
void CTTFixedTextCell<Capacity>::WriteText(CTTBuffer& buffer) const
{
    buffer.WriteText(m_text);
}

template class CTTFixedTextCell<12>;
template class CTTFixedTextCell<20>;
template class CTTFixedTextCell<25>;
template class CTTFixedTextCell<32>;
template class CTTFixedTextCell<64>;
template class CTTFixedTextCell<128>;
template class CTTFixedTextCell<256>;

// --- Value, attribute, text -----------------------------------------------------

namespace {

// Doubles travel as their eight IEEE 754 bytes.
void ReadValue(CTTBuffer& buffer, double& value)
{
    uint64_t bits = 0;
    buffer.Read(bits);
    value = std::bit_cast<double>(bits);
}

void WriteValue(CTTBuffer& buffer, double value) { buffer.Write(std::bit_cast<uint64_t>(value)); }

template <typename T>
void ReadValue(CTTBuffer& buffer, T& value)
{
    buffer.Read(value);
}

template <typename T>
void WriteValue(CTTBuffer& buffer, T value)
{
    buffer.Write(value);
}

}  // namespace

template <typename T, uint32_t Capacity>
void CTTValueCell<T, Capacity>::Serialize(CTTBuffer& buffer, bool read)
{
    if (read) {
        ReadValue(buffer, m_value);
        buffer.Read(this->m_attribute);
        this->ReadText(buffer);
    } else {
        WriteValue(buffer, m_value);
        buffer.Write(this->m_attribute);
        this->WriteText(buffer);
    }
}

template class CTTValueCell<uint32_t, 64>;
template class CTTValueCell<int32_t, 12>;
template class CTTValueCell<double, 32>;
template class CTTValueCell<int64_t, 25>;
template class CTTValueCell<int64_t, 20>;
template class CTTValueCell<uint32_t, 128>;

// --- String ----------------------------------------------------------------------

void CTTStringCell::SetText(std::string_view text)
{
    m_text.assign(text);
    if (text.size() >= m_capacity)
        m_capacity = static_cast<uint32_t>(text.size() + 1);
}

void CTTStringCell::Serialize(CTTBuffer& buffer, bool read)
{
    if (read) {
        std::string text;
        buffer.ReadText(text);
        SetText(text);
        buffer.Read(m_attribute);
    } else {
        buffer.WriteText(m_text.c_str());
        buffer.Write(m_attribute);
    }
}

// --- Running time ------------------------------------------------------------------

CTTRunningTimeCell::CTTRunningTimeCell() : m_decimals(static_cast<uint8_t>(TimeDecimals[0].load())) {}

int64_t CTTRunningTimeCell::GetInt64() const
{
    if (m_reference == kNoTime || m_value == kNoTime)
        return m_value;
    const int64_t elapsed = GetCurrentTimeMicros() - m_reference;
    return m_countingUp != 0 ? m_value + elapsed : m_value - elapsed;
}

const char* CTTRunningTimeCell::GetText() const
{
    // Decimals above 4 leave the text alone: FormatTime refuses them.
    if (m_stopped == 0 && m_value != kNoTime && m_reference != kNoTime)
        FormatTime(m_text, kCapacity, GetInt64(), true, m_decimals, false);
    return m_text;
}

void CTTRunningTimeCell::Serialize(CTTBuffer& buffer, bool read)
{
    if (read) {
        buffer.Read(m_value).Read(m_reference).Read(m_countingUp).Read(m_stopped).Read(m_decimals);
        buffer.Read(m_attribute);
        ReadText(buffer);
    } else {
        buffer.Write(m_value).Write(m_reference).Write(m_countingUp).Write(m_stopped).Write(m_decimals);
        buffer.Write(m_attribute);
        WriteText(buffer);
    }
}

void CTTRunningTimeCell::SetClock(int64_t value, int64_t reference, bool countingUp, bool stopped, uint8_t decimals)
{
    m_value = value;
    m_reference = reference;
    m_countingUp = countingUp ? 1 : 0;
    m_stopped = stopped ? 1 : 0;
    m_decimals = decimals;
}

// --- Transponder ---------------------------------------------------------------------

void CTTTransponderCell::Serialize(CTTBuffer& buffer, bool read)
{
    if (read) {
        uint32_t count = 0;
        buffer.Read(count).Read(m_attribute);
        // The list grows value by value as the bytes are there, never from the count alone.
        m_values.clear();
        for (uint32_t i = 0; i < count && !buffer.IsReadFailed(); ++i) {
            uint32_t value = 0;
            buffer.Read(value);
            if (!buffer.IsReadFailed())
                m_values.push_back(value);
        }
        ReadText(buffer, kKeptText);
    } else {
        buffer.Write(static_cast<uint32_t>(m_values.size())).Write(m_attribute);
        for (uint32_t value : m_values)
            buffer.Write(value);
        WriteText(buffer);
    }
}

}  // namespace ravelo
