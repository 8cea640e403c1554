#pragma once
// The pointer lists of the containers: a growable array in insertion order with one cursor, and the
// ordered index by key. Neither owns its objects; only DeleteAll deletes them.
//
// A walk starts with GetHead and goes on with GetNext; any change of the list invalidates the
// cursor, after which GetNext and GetPrevious give null until a new GetHead or GetTail. The cursor
// belongs to the list, so two walks of one list disturb each other.
//
// Threads: none; lists live in their containers on the thread that pumps the SDK object.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace quelto {

template <class T>
class CCursorVector {
public:
    bool Push(T* item)
    {
        m_items.push_back(item);
        m_cursor = kInvalid;
        return true;
    }
    void Clear()
    {
        m_items.clear();
        m_cursor = kInvalid;
    }
    void DeleteAll()
    {
        for (T* item : m_items)
            delete item;
        Clear();
    }
    T* GetHead()
    {
        m_cursor = m_items.empty() ? kInvalid : 0;
        return m_items.empty() ? nullptr : m_items[0];
    }
    T* GetNext()
    {
        if (m_cursor >= m_items.size())
            return nullptr;
        ++m_cursor;
        return m_cursor < m_items.size() ? m_items[m_cursor] : nullptr;
    }
    T* GetTail()
    {
        if (m_items.empty())
            return nullptr;
        m_cursor = m_items.size() - 1;
        return m_items[m_cursor];
    }
    // Moves the cursor to index; null (cursor unchanged) at or beyond the count.
    T* GetAt(size_t index)
    {
        if (index >= m_items.size())
            return nullptr;
        m_cursor = index;
        return m_items[index];
    }
    T* GetPrevious()
    {
        if (m_cursor == 0 || m_cursor == kInvalid)
            return nullptr;
        m_cursor = (m_cursor > m_items.size() ? m_items.size() : m_cursor) - 1;
        return m_items[m_cursor];
    }
    bool Remove(T* item)
    {
        for (size_t i = 0; i < m_items.size(); ++i) {
            if (m_items[i] == item) {
                m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(i));
                m_cursor = kInvalid;
                return true;
            }
        }
        return false;
    }
    // Every object pred selects, in one pass, without deleting them.
    template <class Pred>
    void RemoveIf(Pred&& pred)
    {
        m_items.erase(std::remove_if(m_items.begin(), m_items.end(), pred), m_items.end());
        m_cursor = kInvalid;
    }
    // [first, last) without deleting the objects.
    // Puts item in old's place; false when old is not listed.
    bool Replace(const T* old, T* item)
    {
        for (T*& held : m_items)
            if (held == old) {
                held = item;
                return true;
            }
        return false;
    }
    void Erase(size_t first, size_t last)
    {
        m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(first),
                      m_items.begin() + static_cast<std::ptrdiff_t>(last));
        m_cursor = kInvalid;
    }
    // Grows at least geometrically, so batch after batch reserving a little more stays linear.
    void Reserve(size_t n)
    {
        if (n > m_items.capacity())
            m_items.reserve(std::max(n, 2 * m_items.capacity()));
    }

    uint32_t GetCount() const { return static_cast<uint32_t>(m_items.size()); }
    bool IsEmpty() const { return m_items.empty(); }
    T* At(size_t i) const { return m_items[i]; }
    bool Contains(const T* item) const
    {
        for (T* held : m_items)
            if (held == item)
                return true;
        return false;
    }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    static constexpr size_t kInvalid = SIZE_MAX;
    std::vector<T*> m_items;
    size_t m_cursor = kInvalid;
};

template <class K, class T>
class CIndexMap {
public:
    T* Find(K key) const
    {
        auto at = m_map.find(key);
        return at == m_map.end() ? nullptr : at->second;
    }
    // Creates the entry or replaces the pointer; the replaced object is not deleted.
    void Set(K key, T* item) { m_map[key] = item; }
    bool Remove(K key) { return m_map.erase(key) != 0; }
    // The entry of key only when it points at item, so that a newer item of the same key stays.
    bool RemoveItem(K key, const T* item)
    {
        auto at = m_map.find(key);
        if (at == m_map.end() || at->second != item)
            return false;
        m_map.erase(at);
        return true;
    }
    void Clear() { m_map.clear(); }
    size_t GetCount() const { return m_map.size(); }
    auto begin() const { return m_map.begin(); }
    auto end() const { return m_map.end(); }

private:
    std::map<K, T*> m_map;
};

}  // namespace quelto
