#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "framework/data/Subjects.h"
#include "server/views/BaseViewRow.h"

namespace ravelo {

// The cell bytes of a block of cells that several views of one run write alike, made by the first
// row that writes them and copied by the others. An entry holds for one walk of a result table's
// change notification (CResultsSubject::GetResultsWalk): within it the results and the data store
// stay as they are, so the bytes depend only on the key; the next walk makes them anew, and
// outside a walk every row writes its own.
//
// Thread: the result manager's module thread only; no locks.
class CCellCache {
public:
    enum EBlock : uint32_t { kCompetitorCells = 1, kLaptimeCells = 2, kPitCells = 3 };
    // What the block's bytes depend on beside the walk: the object they show and the writer's
    // own inputs (attributes, options) packed into detail.
    struct SKey {
        const void* source;
        EBlock block;
        uint64_t detail;
        bool operator==(const SKey&) const = default;
    };

    // Appends the block to the row: the bytes made under the key in this walk, else what write
    // appends (kept for the rest of the walk).
    template <class F>
    void Write(CBaseViewRow& row, const SKey& key, F&& write);

private:
    struct SHash {
        size_t operator()(const SKey& key) const;
    };
    struct SEntry {
        uint64_t walk = 0;
        std::vector<uint8_t> bytes;
    };
    // The entry to use in the walk. Rows made anew leave keys that never come back: the entries
    // are let go when they are more than twice the most a walk has used.
    SEntry& Find(const SKey& key, uint64_t walk);

    std::unordered_map<SKey, SEntry, SHash> m_entries;
    uint64_t m_walk = 0;
    size_t m_inWalk = 0;  // entries made in m_walk
    size_t m_mostInWalk = 0;
};

template <class F>
void CCellCache::Write(CBaseViewRow& row, const SKey& key, F&& write)
{
    const uint64_t walk = CResultsSubject::GetResultsWalk();
    if (walk == 0) {
        write();
        return;
    }
    SEntry& entry = Find(key, walk);
    if (entry.walk == walk) {
        if (!entry.bytes.empty())
            row.WriteRaw(entry.bytes.data(), static_cast<uint32_t>(entry.bytes.size()));
        return;
    }
    const uint32_t start = row.GetLength();
    std::forward<F>(write)();
    const uint8_t* data = std::as_const(row).GetData();
    entry.bytes.assign(data + start, data + row.GetLength());
    entry.walk = walk;
}

}  // namespace ravelo
