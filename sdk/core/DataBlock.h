#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "sdk/core/Clocks.h"
#include "sdk/core/TTObject.h"

namespace quelto {

// A named piece of bytes known by the MD5 of its content (32 lower-case hex digits). Record: u32
// id, i64 UTC time, 40-byte MD5 text, 40-byte name, u32 length and the data; reading starts at the
// time, the list reader having taken the id.
// Threads: none; a block belongs to its list or its cache.
class CDataBlock : public CTTObject {
public:
    static constexpr size_t kTextField = 40;
    static constexpr size_t kRecordHead = 96;  // the record without its data

    explicit CDataBlock(int32_t id = -1);

    void Serialize(CTTBuffer& buffer, bool read) override;
    void SerializeParameters(CParameters& parameters, bool read) override;

    // A name of 40 characters or more leaves the name empty; the bytes are copied, then hashed.
    void SetData(const char* name, const void* bytes, uint32_t length);
    void ComputeMD5();

    int32_t GetId() const { return m_id; }
    int64_t GetUtcTime() const { return m_utcTime; }
    const char* GetMD5() const { return m_md5; }
    const char* GetName() const { return m_name; }
    const uint8_t* GetData() const { return m_data.empty() ? nullptr : m_data.data(); }
    uint32_t GetLength() const { return static_cast<uint32_t>(m_data.size()); }

protected:
    int32_t m_id;
    int64_t m_utcTime = kNoTime;
    char m_md5[kTextField] = {};
    char m_name[kTextField] = {};
    std::vector<uint8_t> m_data;
};

// The old single-block message: 32 bytes passed over, u32 length and the data. The block keeps a
// new block's id, time and name; its hash is that of its data, so that each legacy block has a
// key of its own in a cache.
class CLegacyDataBlock : public CDataBlock {
public:
    CLegacyDataBlock() = default;
    void Serialize(CTTBuffer& buffer, bool read) override;
};

// A block made by the SDK to send.
class CModifyDataBlock : public CDataBlock {
public:
    CModifyDataBlock() = default;
};

using CDataBlockList = std::vector<std::unique_ptr<CDataBlock>>;

// u32 count and the records, in message order. Reading stops at the first record that does not
// read whole (the list then holds the blocks before it).
CDataBlockList ReadBlockList(CTTBuffer& buffer);
// Pointers to the list's blocks, for the observers that look at them.
std::vector<CDataBlock*> BlockPointers(const CDataBlockList& list);

}  // namespace quelto
