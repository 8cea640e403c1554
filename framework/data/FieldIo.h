#pragma once
// Small helpers shared by the entity forms: doubles in the buffer as the
// eight bytes of the IEEE value, and row reads that leave a field unchanged
// when its key is absent or "(NULL)".

#include <bit>
#include <cstdint>
#include <string>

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

inline void ReadRow(const CParameters& row, const char* key, uint32_t& field)
{
    uint32_t v;
    if (row.GetUInt(key, v))
        field = v;
}

inline void ReadRow(const CParameters& row, const char* key, int32_t& field)
{
    int32_t v;
    if (row.GetInt(key, v))
        field = v;
}

inline void ReadRow(const CParameters& row, const char* key, uint8_t& field)
{
    uint8_t v;
    if (row.GetUInt8(key, v))
        field = v;
}

// 16-bit fields travel as signed text.
inline void ReadRow(const CParameters& row, const char* key, int16_t& field)
{
    int16_t v;
    if (row.GetInt16(key, v))
        field = v;
}

inline void ReadRow(const CParameters& row, const char* key, uint16_t& field)
{
    int16_t v;
    if (row.GetInt16(key, v))
        field = static_cast<uint16_t>(v);
}

inline void ReadRow(const CParameters& row, const char* key, int64_t& field)
{
    int64_t v;
    if (row.GetInt64(key, v))
        field = v;
}

inline void ReadRow(const CParameters& row, const char* key, double& field)
{
    double v;
    if (row.GetDouble(key, v))
        field = v;
}

inline void ReadRow(const CParameters& row, const char* key, std::string& field)
{
    std::string v;
    if (row.GetString(key, v))
        field = std::move(v);
}

} // namespace ravelo::fieldio
