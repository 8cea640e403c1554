#pragma once
// The application manager's event data: log items ("logitem", 328 bytes) and client sessions (152
// bytes), each a fixed block after the CTTObject part. Binary form: u32 setup id (none), u32 id,
// the block; reading keeps the id given at construction.
//
// Threads: none; objects live in their tables on the thread that pumps the SDK object.

#include <cstdint>
#include <span>

#include "sdk/appliance/AMListObject.h"

namespace quelto {

struct SLogBlock {
    int64_t utctime;
    int64_t userfield;
    uint32_t id;
    uint16_t moduleid;
    uint8_t level;
    char label[50];
    char message[255];
};
static_assert(sizeof(SLogBlock) == 328 && offsetof(SLogBlock, label) == 23 && offsetof(SLogBlock, message) == 73);

struct SClientSessionBlock {
    int64_t utcbegintime;
    int64_t utcendtime;
    uint32_t id;
    uint32_t connectionid;
    uint32_t userid;
    uint32_t korserviceid;
    uint32_t level;
    uint32_t remoteip;
    uint32_t networkrecvtotal;
    uint32_t networksenttotal;
    uint32_t networkavgrtt;
    uint32_t flags;
    char appname[32];
    char hostname[32];
    char osversion[32];
};
static_assert(sizeof(SClientSessionBlock) == 152 && offsetof(SClientSessionBlock, appname) == 56);

// A block after the key words, bounded on reading, texts terminated.
template <class Block>
class CAMBlockObject : public CTTObject {
public:
    void Serialize(CTTBuffer& buffer, bool read) override
    {
        if (!read) {
            buffer.Write(kUnsetId).Write(m_block.id).WriteBlock(&m_block, sizeof m_block);
            return;
        }
        Block block;
        buffer.ReadBlock(&block, sizeof block);
        if (buffer.IsReadFailed())
            return;
        block.id = m_block.id;
        TerminateTexts(&block, Texts());
        m_block = block;
    }
    virtual std::span<const STextMember> Texts() const = 0;

    Block m_block{};
};

class CLog final : public CAMBlockObject<SLogBlock> {
public:
    CLog(uint32_t systemSetupId = kUnsetId, uint32_t id = kUnsetId);
    void SerializeParameters(CParameters& parameters, bool read) override;
    std::span<const STextMember> Texts() const override;
};

class CAMClientSession final : public CAMBlockObject<SClientSessionBlock> {
public:
    CAMClientSession(uint32_t systemSetupId = kUnsetId, uint32_t id = kUnsetId);
    // Every key whatever the mask; reading takes nothing.
    void SerializeParameters(CParameters& parameters, bool read) override;
    std::span<const STextMember> Texts() const override;
};

}  // namespace quelto
