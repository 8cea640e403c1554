#pragma once
// Small helpers shared by the entity forms: doubles in the buffer as the
// eight bytes of the IEEE value, and row reads that leave a field unchanged
// when its key is absent or "(NULL)".

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "framework/kernel/Parameters.h"
#include "framework/kernel/TTBuffer.h"

namespace ravelo::fieldio {

inline void WriteDouble(CTTBuffer& buffer, double value) { buffer.Write(std::bit_cast<uint64_t>(value)); }

inline void ReadDouble(CTTBuffer& buffer, double& value)
{
    uint64_t bits = 0;
    buffer.Read(bits);
    value = std::bit_cast<double>(bits);
}

namespace detail {

// Sets the field from what the getter read, only when it found a value.
template <class Value, class Field>
void ReadRowWith(bool (CParameters::*get)(std::string_view, Value&) const, const CParameters& row, const char* key,
                 Field& field)
{
    Value v{};
    if ((row.*get)(key, v))
        field = static_cast<Field>(std::move(v));
}

}  // namespace detail

inline void ReadRow(const CParameters& row, const char* key, uint32_t& field)
{
    detail::ReadRowWith(&CParameters::GetUInt, row, key, field);
}

inline void ReadRow(const CParameters& row, const char* key, int32_t& field)
{
    detail::ReadRowWith(&CParameters::GetInt, row, key, field);
}

inline void ReadRow(const CParameters& row, const char* key, uint8_t& field)
{
    detail::ReadRowWith(&CParameters::GetUInt8, row, key, field);
}

// 16-bit fields travel as signed text.
inline void ReadRow(const CParameters& row, const char* key, int16_t& field)
{
    detail::ReadRowWith(&CParameters::GetInt16, row, key, field);
}

inline void ReadRow(const CParameters& row, const char* key, uint16_t& field)
{
    detail::ReadRowWith(&CParameters::GetInt16, row, key, field);
}

inline void ReadRow(const CParameters& row, const char* key, int64_t& field)
{
    detail::ReadRowWith(&CParameters::GetInt64, row, key, field);
}

inline void ReadRow(const CParameters& row, const char* key, double& field)
{
    detail::ReadRowWith(&CParameters::GetDouble, row, key, field);
}

inline void ReadRow(const CParameters& row, const char* key, std::string& field)
{
    detail::ReadRowWith(&CParameters::GetString, row, key, field);
}

}  // namespace ravelo::fieldio
