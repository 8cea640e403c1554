/*
 * Finds or creates the entry for a block of cells and limits how many stale ones pile up between
 * walks.
 */
#include "server/views/CellCache.h"

#include <algorithm>
#include <functional>

namespace ravelo {

size_t CCellCache::SHash::operator()(const SKey& key) const
{
    size_t h = std::hash<const void*>()(key.source);
    h ^= std::hash<uint64_t>()(key.detail * 0x9E3779B97F4A7C15ull + key.block) + 0x9E3779B9u + (h << 6) + (h >> 2);
    return h;
}

CCellCache::SEntry& CCellCache::Find(const SKey& key, uint64_t walk)
{
    if (walk != m_walk) {
        // Checked only when the walk changes, so entries already filled in the current walk are
        // kept.
        if (m_entries.size() > 2 * m_mostInWalk + 1024)
            m_entries.clear();
        m_walk = walk;
        m_inWalk = 0;
    }
    SEntry& entry = m_entries[key];
    if (entry.walk != walk)
        m_mostInWalk = std::max(m_mostInWalk, ++m_inWalk);
    return entry;
}

}  // namespace ravelo
