#pragma once
// What the application manager tells of its databases, carried without interpretation: a database's
// information (u32 number, then a 16-byte block that repeats it and holds 12 bytes of data) and the
// index status (264 bytes).
//
// Threads: none; objects live in their tables on the thread that pumps the SDK object.

#include <cstdint>
#include <cstring>

#include "sdk/core/TTObject.h"

namespace quelto {

class CAMDatabaseInfo final : public CTTObject {
public:
    struct SBlock {
        uint32_t id;
        uint8_t data[12];
    };
    static_assert(sizeof(SBlock) == 16);

    explicit CAMDatabaseInfo(uint32_t id) { m_block.id = id; }
    // Reading takes the block (the number in it included); the leading number is the caller's.
    void Serialize(CTTBuffer& buffer, bool read) override
    {
        if (!read) {
            buffer.Write(m_block.id).WriteBlock(&m_block, sizeof m_block);
            return;
        }
        SBlock block;
        buffer.ReadBlock(&block, sizeof block);
        if (!buffer.IsReadFailed())
            m_block = block;
    }
    void ClearData() { std::memset(m_block.data, 0, sizeof m_block.data); }

    SBlock m_block{};
};

class CAMDatabaseIndexStatus final : public CTTObject {
public:
    static constexpr uint32_t kSize = 264;

    void Serialize(CTTBuffer& buffer, bool read) override
    {
        if (!read) {
            buffer.WriteBlock(m_block, kSize);
            return;
        }
        uint8_t block[kSize];
        buffer.ReadBlock(block, kSize);
        if (!buffer.IsReadFailed())
            std::memcpy(m_block, block, kSize);
    }

    uint8_t m_block[kSize] = {};
};

}  // namespace quelto
