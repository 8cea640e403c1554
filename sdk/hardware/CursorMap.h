#pragma once
// An ordered map from key to object pointer with one walk cursor. It owns nothing unless its
// delete operations are used.
//
// Threads: none; it lives in its owner on the thread that pumps the SDK object.

#include <map>
#include <vector>

namespace quelto {

template <class K, class T>
class CCursorMap {
public:
    T* Find(K key) const
    {
        auto it = m_items.find(key);
        return it == m_items.end() ? nullptr : it->second;
    }
    void Set(K key, T* item)
    {
        m_items[key] = item;
        m_cursor = m_items.end();
    }
    bool Erase(K key)
    {
        m_cursor = m_items.end();
        return m_items.erase(key) != 0;
    }
    bool EraseDelete(K key)
    {
        T* item = Find(key);
        delete item;
        return Erase(key) && item != nullptr;
    }
    void DeleteAll()
    {
        for (auto& [key, item] : m_items)
            delete item;
        m_items.clear();
        m_cursor = m_items.end();
    }
    // Head and next in key order; null when empty or at the end. A change ends the walk.
    T* GetHead()
    {
        m_cursor = m_items.begin();
        return m_cursor == m_items.end() ? nullptr : m_cursor->second;
    }
    T* GetNext()
    {
        if (m_cursor == m_items.end() || ++m_cursor == m_items.end())
            return nullptr;
        return m_cursor->second;
    }
    size_t GetCount() const { return m_items.size(); }
    // The keys as they are now, for a walk whose steps may add or erase entries.
    std::vector<K> GetKeys() const
    {
        std::vector<K> keys;
        keys.reserve(m_items.size());
        for (const auto& entry : m_items)
            keys.push_back(entry.first);
        return keys;
    }

private:
    std::map<K, T*> m_items;
    typename std::map<K, T*>::iterator m_cursor = m_items.end();
};

}  // namespace quelto
