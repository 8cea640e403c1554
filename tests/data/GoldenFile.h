#pragma once
// Reads the expected stored records that tests/data/golden/make_golden.py
// writes from the record layouts.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framework/kernel/TTBuffer.h"

namespace ravelo::test {

inline std::vector<uint8_t> ReadGolden(const std::string& name)
{
    std::ifstream in(std::string(RAVELO_SOURCE_DIR) + "/tests/data/golden/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A buffer holding the bytes, positioned at the start.
inline void FillBuffer(CTTBuffer& buffer, const std::vector<uint8_t>& bytes)
{
    buffer.WriteRaw(bytes.data(), static_cast<uint32_t>(bytes.size()));
    buffer.Rewind();
}

inline std::vector<uint8_t> BufferBytes(const CTTBuffer& buffer)
{
    return std::vector<uint8_t>(buffer.GetData(), buffer.GetData() + buffer.GetLength());
}

}  // namespace ravelo::test
