#pragma once
// Counted lists in the buffer forms: a u32 count, then the items. Reading
// replaces the list and stops at the first read that runs out of bytes, so
// that a damaged count costs only the bytes that are really there.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "framework/kernel/TTBuffer.h"

namespace ravelo::listio {

// Replaces list by a counted list read with readItem (buffer, item).
template <class T, class ReadItem>
void ReadCounted(CTTBuffer& buffer, std::vector<T>& list, ReadItem readItem)
{
    list.clear();
    uint32_t count = 0;
    buffer.Read(count);
    for (uint32_t i = 0; i < count && !buffer.IsReadFailed(); ++i) {
        T item{};
        readItem(buffer, item);
        if (buffer.IsReadFailed())
            break;
        list.push_back(std::move(item));
    }
}

inline void WriteTexts(CTTBuffer& buffer, const std::vector<std::string>& list)
{
    buffer.Write(static_cast<uint32_t>(list.size()));
    for (const std::string& item : list)
        buffer.WriteText(item);
}

inline void ReadTexts(CTTBuffer& buffer, std::vector<std::string>& list)
{
    ReadCounted(buffer, list, [](CTTBuffer& b, std::string& item) { b.ReadText(item); });
}

inline void WriteValues(CTTBuffer& buffer, const std::vector<uint32_t>& list)
{
    buffer.Write(static_cast<uint32_t>(list.size()));
    for (uint32_t item : list)
        buffer.Write(item);
}

inline void ReadValues(CTTBuffer& buffer, std::vector<uint32_t>& list)
{
    ReadCounted(buffer, list, [](CTTBuffer& b, uint32_t& item) { b.Read(item); });
}

// Fields of older layouts that are read and not used; a read past the end sets the buffer's
// read flag as any read does.
inline void SkipBytes(CTTBuffer& buffer, uint32_t bytes)
{
    uint8_t skipped[8];
    while (bytes > 0 && !buffer.IsReadFailed()) {
        const uint32_t n = bytes < sizeof skipped ? bytes : static_cast<uint32_t>(sizeof skipped);
        buffer.ReadRaw(skipped, n);
        bytes -= n;
    }
}

inline void SkipText(CTTBuffer& buffer)
{
    std::string skipped;
    buffer.ReadText(skipped);
}

inline void SkipTexts(CTTBuffer& buffer)
{
    std::vector<std::string> skipped;
    ReadTexts(buffer, skipped);
}

inline void SkipValues(CTTBuffer& buffer)
{
    std::vector<uint32_t> skipped;
    ReadValues(buffer, skipped);
}

}  // namespace ravelo::listio
