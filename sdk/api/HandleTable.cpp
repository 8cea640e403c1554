#include "sdk/api/HandleTable.h"

#include <mutex>
#include <unordered_map>

namespace quelto {

namespace {

struct SEntry {
    EHandleKind kind;
    void* object;
};

struct STable {
    std::mutex lock;  // guards everything below
    std::unordered_map<uintptr_t, SEntry> entries;
    // Steps of 16 keep the numbers aligned like addresses; far above what a C caller would make
    // up by accident.
    uintptr_t next = 0x5A000000;
};

STable& Table()
{
    static STable table;
    return table;
}

}  // namespace

uintptr_t CHandleTable::Add(EHandleKind kind, void* object)
{
    STable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    table.next += 16;
    table.entries.emplace(table.next, SEntry{kind, object});
    return table.next;
}

void CHandleTable::Remove(uintptr_t handle)
{
    STable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    table.entries.erase(handle);
}

void* CHandleTable::Find(uintptr_t handle, EHandleKind kind)
{
    if (handle == 0)
        return nullptr;
    STable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    const auto found = table.entries.find(handle);
    return found == table.entries.end() || found->second.kind != kind ? nullptr : found->second.object;
}

}  // namespace quelto
