#pragma once

#include <map>
#include <unordered_set>
#include <utility>

namespace ravelo {

// Map from a key to an object pointer, kept in ascending key order, with one
// built-in walk cursor and a caller-held Position for walks that must run at
// the same time. Numeric keys ascend by value (signed keys: negatives first);
// std::string keys ascend byte by byte as unsigned bytes, a prefix first.
// The map never deletes on its own: an owning holder calls RemoveAll.
//
// Threads: no lock; the owner's thread only.
template <class K, class T>
class CObjectMap {
    using Entries = std::map<K, T*>;
    using Iterator = typename Entries::iterator;
    using ConstIterator = typename Entries::const_iterator;

public:
    // A caller-held place in a walk; default-constructed it stands nowhere.
    // It stays valid while its entry stays in the map.
    class Position {
    public:
        Position() = default;

    private:
        friend class CObjectMap;
        ConstIterator m_it{};
        bool m_valid = false;
    };

    CObjectMap() = default;
    virtual ~CObjectMap() = default;

    // Copies are shallow. A copied or moved-to map starts without a cursor:
    // the old cursor belongs to the other tree (its end is part of it).
    CObjectMap(const CObjectMap& other) : m_entries(other.m_entries) {}
    CObjectMap& operator=(const CObjectMap& other)
    {
        if (this != &other) {
            m_entries = other.m_entries;
            m_hasCursor = false;
        }
        return *this;
    }
    CObjectMap(CObjectMap&& other) noexcept : m_entries(std::move(other.m_entries)) { other.Clear(); }
    CObjectMap& operator=(CObjectMap&& other) noexcept
    {
        if (this != &other) {
            m_entries = std::move(other.m_entries);
            m_hasCursor = false;
            other.Clear();
        }
        return *this;
    }

    // Makes the key map to the pointer; an existing entry keeps its place.
    // The pointer the key held before is not deleted: it is returned (null
    // for a new key) so that a caller that owns it can dispose of it.
    T* SetAt(const K& key, T* object)
    {
        auto [it, inserted] = m_entries.try_emplace(key, object);
        if (inserted)
            return nullptr;
        T* previous = it->second;
        it->second = object;
        return previous;
    }

    // Null both for a missing key and for an entry that holds null.
    T* Lookup(const K& key) const
    {
        auto it = m_entries.find(key);
        return it == m_entries.end() ? nullptr : it->second;
    }

    // The object is not deleted. Removing the entry under the built-in
    // cursor resets the cursor. A caller-held Position on that entry
    // becomes unusable.
    void RemoveKey(const K& key)
    {
        auto it = m_entries.find(key);
        if (it == m_entries.end())
            return;
        if (m_hasCursor && m_cursor == it)
            m_hasCursor = false;
        m_entries.erase(it);
    }

    int GetCount() const { return static_cast<int>(m_entries.size()); }

    // Walk with the built-in cursor; it ends at the first null pointer.
    T* GetFirst()
    {
        if (m_entries.empty())
            return nullptr;
        m_cursor = m_entries.begin();
        m_hasCursor = true;
        return m_cursor->second;
    }

    T* GetNext()
    {
        if (!m_hasCursor || m_cursor == m_entries.end())
            return nullptr;
        ++m_cursor;
        return m_cursor == m_entries.end() ? nullptr : m_cursor->second;
    }

    // Walk with a caller-held position; the built-in cursor is not touched.
    T* GetFirst(Position& position) const
    {
        if (m_entries.empty())
            return nullptr;
        position.m_it = m_entries.cbegin();
        position.m_valid = true;
        return position.m_it->second;
    }

    // A walk with a caller-held position from the first key not below key.
    T* GetFirstFrom(const K& key, Position& position) const
    {
        position.m_it = m_entries.lower_bound(key);
        position.m_valid = true;
        return position.m_it == m_entries.cend() ? nullptr : position.m_it->second;
    }

    T* GetNext(Position& position) const
    {
        if (!position.m_valid || position.m_it == m_entries.cend())
            return nullptr;
        ++position.m_it;
        return position.m_it == m_entries.cend() ? nullptr : position.m_it->second;
    }

    // Deletes every object in ascending key order while all entries are
    // still in place, then removes the entries. A pointer held under several
    // keys is deleted once only. An object's destructor must not change
    // this map.
    void RemoveAll()
    {
        static_assert(sizeof(T) > 0, "RemoveAll needs the complete element type");
        if (m_entries.size() > 1) {
            std::unordered_set<T*> deleted;
            deleted.reserve(m_entries.size());
            for (auto& entry : m_entries) {
                if (entry.second != nullptr && deleted.insert(entry.second).second)
                    delete entry.second;
            }
        } else if (!m_entries.empty()) {
            delete m_entries.begin()->second;
        }
        Clear();
    }

    // Removes every entry without deleting anything.
    void Clear()
    {
        m_entries.clear();
        m_hasCursor = false;
    }

private:
    Entries m_entries;
    Iterator m_cursor{};
    bool m_hasCursor = false;
};

}  // namespace ravelo
