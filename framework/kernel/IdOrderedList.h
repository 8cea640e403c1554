#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ravelo {

// Objects kept in the order of their id (the field m_id, which must not change while an object is
// held): the lookups and walks of a CObjectMap at one pointer per entry instead of a tree node,
// for lists that grow to millions (a run's passings). Ids that come in ascending order are
// appended; another one is inserted in place. A walk's position remembers the id it stands on,
// so entries added or removed while it walks do not unsettle it.
//
// Not owning until RemoveAll, like CObjectMap; not thread-safe.
template <class T>
class CIdOrderedList {
public:
    class Position {
    public:
        Position() = default;

    private:
        friend class CIdOrderedList;
        size_t m_index = 0;
        uint32_t m_id = 0;
        bool m_valid = false;
    };

    CIdOrderedList() = default;
    CIdOrderedList(const CIdOrderedList&) = delete;
    CIdOrderedList& operator=(const CIdOrderedList&) = delete;

    // Makes the id name the object; the object held under it before is returned (null for a new
    // id), not deleted.
    T* SetAt(uint32_t id, T* object)
    {
        if (m_entries.empty() || m_entries.back()->m_id < id) {
            m_entries.push_back(object);
            return nullptr;
        }
        auto it = Find(id);
        if (it != m_entries.end() && (*it)->m_id == id) {
            T* previous = *it;
            *it = object;
            return previous;
        }
        m_entries.insert(it, object);
        return nullptr;
    }

    T* Lookup(uint32_t id) const
    {
        auto it = Find(id);
        return it != m_entries.end() && (*it)->m_id == id ? *it : nullptr;
    }

    // The object is not deleted.
    void RemoveKey(uint32_t id)
    {
        auto it = Find(id);
        if (it != m_entries.end() && (*it)->m_id == id)
            m_entries.erase(it);
    }

    int GetCount() const { return static_cast<int>(m_entries.size()); }

    // Walk with the built-in cursor.
    T* GetFirst() { return GetFirst(m_cursor); }
    T* GetNext() { return GetNext(m_cursor); }

    // Walk with a caller-held position; the built-in cursor is not touched.
    T* GetFirst(Position& position) const { return StandAt(0, position); }
    // A walk from the first id not below id.
    T* GetFirstFrom(uint32_t id, Position& position) const
    {
        return StandAt(static_cast<size_t>(Find(id) - m_entries.begin()), position);
    }
    T* GetNext(Position& position) const
    {
        if (!position.m_valid)
            return nullptr;
        const bool inPlace = position.m_index < m_entries.size() && m_entries[position.m_index]->m_id == position.m_id;
        const size_t next =
            inPlace ? position.m_index + 1
                    : static_cast<size_t>(
                          std::upper_bound(m_entries.begin(), m_entries.end(), position.m_id,
                                           [](uint32_t value, const T* entry) { return value < entry->m_id; }) -
                          m_entries.begin());
        return StandAt(next, position);
    }

    // Deletes every object in id order, then lets go of the entries and their room.
    void RemoveAll()
    {
        for (T* object : m_entries)
            delete object;
        Clear();
    }

    // Lets go of every entry and its room without deleting anything.
    void Clear()
    {
        std::vector<T*>().swap(m_entries);
        m_cursor = Position();
    }

private:
    typename std::vector<T*>::const_iterator Find(uint32_t id) const
    {
        return std::lower_bound(m_entries.begin(), m_entries.end(), id,
                                [](const T* entry, uint32_t value) { return entry->m_id < value; });
    }
    typename std::vector<T*>::iterator Find(uint32_t id)
    {
        return std::lower_bound(m_entries.begin(), m_entries.end(), id,
                                [](const T* entry, uint32_t value) { return entry->m_id < value; });
    }
    T* StandAt(size_t index, Position& position) const
    {
        position.m_valid = index < m_entries.size();
        if (!position.m_valid)
            return nullptr;
        position.m_index = index;
        position.m_id = m_entries[index]->m_id;
        return m_entries[index];
    }

    std::vector<T*> m_entries;
    Position m_cursor;
};

}  // namespace ravelo
