/*
 * Files blocks in a map by their MD5 text and sets displaced ones aside, so that pointers given
 * out by FindBlock outlive a replacement.
 */
#include "sdk/core/DataBlockCache.h"

namespace quelto {

void CDataBlockMemoryCache::ClearBlocks()
{
    m_blocks.clear();
    m_replaced.clear();
}

CDataBlock* CDataBlockMemoryCache::FindBlock(const std::string& md5)
{
    const auto found = m_blocks.find(md5);
    return found == m_blocks.end() ? nullptr : found->second.get();
}

void CDataBlockMemoryCache::StoreBlocks(CDataBlockList blocks)
{
    for (auto& block : blocks) {
        if (block == nullptr)
            break;
        // Creates an empty slot for a new text; a filled one means the text was already stored,
        // perhaps earlier in this list.
        auto& slot = m_blocks[block->GetMD5()];
        if (slot != nullptr)
            m_replaced.push_back(std::move(slot));
        slot = std::move(block);
    }
}

CDataBlockDiskCache::CDataBlockDiskCache(uint32_t instance) { OpenSharedTime(true, instance); }

}  // namespace quelto
