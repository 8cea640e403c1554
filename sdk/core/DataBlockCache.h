#pragma once

#include <map>
#include <string>

#include "sdk/core/DataBlock.h"
#include "sdk/core/TTTime.h"

namespace quelto {

// Where received blocks are kept by their MD5 text.
class CDataBlockCacheDelegate {
public:
    virtual ~CDataBlockCacheDelegate() = default;
    virtual void ClearBlocks() = 0;
    // The block stored under exactly that text, or null; the cache keeps it.
    virtual CDataBlock* FindBlock(const std::string& md5) = 0;
    // Takes the blocks, in list order up to a null entry.
    virtual void StoreBlocks(CDataBlockList blocks) = 0;
};

// Blocks in memory, owned. A block replaced under its text is kept (its data may still be in a
// caller's hands) until the cache is cleared or destroyed.
// Threads: the thread that pumps the SDK object.
class CDataBlockMemoryCache : public CDataBlockCacheDelegate {
public:
    CDataBlockMemoryCache() = default;
    ~CDataBlockMemoryCache() override = default;
    CDataBlockMemoryCache(const CDataBlockMemoryCache&) = delete;
    CDataBlockMemoryCache& operator=(const CDataBlockMemoryCache&) = delete;

    void ClearBlocks() override;
    CDataBlock* FindBlock(const std::string& md5) override;
    void StoreBlocks(CDataBlockList blocks) override;

    size_t GetCount() const { return m_blocks.size(); }
    size_t GetReplacedCount() const { return m_replaced.size(); }

private:
    std::map<std::string, std::unique_ptr<CDataBlock>> m_blocks;
    CDataBlockList m_replaced;
};

// The service-manager client's cache; the same behaviour.
class CRODataBlockMemoryCache : public CDataBlockMemoryCache {};

// The SDK object's cache, shared by all its connections. Creating it resets the machine's shared
// time block for the package's instance.
class CDataBlockDiskCache : public CDataBlockMemoryCache, public CTTTime {
public:
    explicit CDataBlockDiskCache(uint32_t instance);

    void OutputLogItem(CLogItem&) override {}
};

}  // namespace quelto
