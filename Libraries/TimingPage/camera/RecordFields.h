#pragma once
// One buffer operation for both directions of a record's field, as the camera records use it.

#include <array>
#include <string>
#include <vector>

#include "framework/kernel/TTBuffer.h"

namespace ravelo::camera_fields {

template <typename T>
void Field(CTTBuffer& buffer, bool read, T& value)
{
    if (read)
        buffer.Read(value);
    else
        buffer.Write(value);
}

template <typename T, size_t N>
void Fields(CTTBuffer& buffer, bool read, std::array<T, N>& values)
{
    for (T& value : values)
        Field(buffer, read, value);
}

inline void TextField(CTTBuffer& buffer, bool read, std::string& value)
{
    if (read)
        buffer.ReadText(value);
    else
        buffer.WriteText(value);
}

// ReadBlock keeps the old bytes when the count is 0, so a reused record is emptied first.
inline void BlockField(CTTBuffer& buffer, bool read, std::vector<char>& value)
{
    if (read) {
        value.clear();
        buffer.ReadBlock(value);
    } else {
        buffer.WriteBlock(value);
    }
}

}  // namespace ravelo::camera_fields
