#pragma once
// What the fuzz targets of QueltoSDK's tables check after every message: a notified list holds
// only live objects (a clear hands over none), and a table walks once over distinct objects whose
// index names only them, each under its own id.

#include <cstdint>
#include <set>

#include "fuzz/FuzzSupport.h"
#include "sdk/objects/CursorVector.h"

namespace ravelo::fuzz {

template <class T>
void CheckNotifiedList(uint32_t kind, quelto::CCursorVector<T>& list)
{
    Require(kind <= 4, "change kind");
    if (kind == 4)
        Require(list.IsEmpty(), "a clear hands over an empty list");
    uint32_t n = 0;
    for (T* item = list.GetHead(); item != nullptr; item = list.GetNext())
        ++n;
    Require(n == list.GetCount(), "the walk covers the list, none of it null");
}

// The table's objects, for further checks.
template <class C>
std::set<const void*> CheckTable(C& table)
{
    std::set<const void*> items;
    uint32_t n = 0;
    for (auto* item = table.GetHead(); item != nullptr; item = table.GetNext(), ++n)
        items.insert(item);
    Require(n == table.GetCount() && items.size() == n, "the table walks once over distinct items");
    if (!table.IsIndexed())
        Require(table.GetIndex().GetCount() == 0, "no index without indexing");
    for (const auto& [key, item] : table.GetIndex()) {
        Require(items.count(item) == 1, "every indexed item is in the table");
        Require(C::KeyOf(*item) == key, "indexed under its own id");
    }
    return items;
}

}  // namespace ravelo::fuzz
