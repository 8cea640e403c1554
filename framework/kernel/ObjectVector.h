#pragma once

#include <cstddef>
#include <unordered_set>
#include <utility>
#include <vector>

namespace ravelo {

// Ordered sequence of object pointers with one built-in walk cursor.
// The vector never deletes on its own: a holder that owns the objects calls
// RemoveAll (which deletes them); a holder that only refers to them calls
// Clear or lets the vector die. Two walks with the built-in cursor must not
// interleave.
//
// Threads: no lock; the owner's thread only.
template <class T>
class CObjectVector {
public:
    CObjectVector() = default;
    virtual ~CObjectVector() = default;

    // Copies are shallow (the same pointers, the same cursor): a copy never
    // owns anything more than the original does.
    CObjectVector(const CObjectVector&) = default;
    CObjectVector& operator=(const CObjectVector&) = default;
    CObjectVector(CObjectVector&& other) noexcept : m_slots(std::move(other.m_slots)), m_cursor(other.m_cursor)
    {
        other.m_slots.clear();
        other.m_cursor = kNone;
    }
    CObjectVector& operator=(CObjectVector&& other) noexcept
    {
        if (this != &other) {
            m_slots = std::move(other.m_slots);
            m_cursor = other.m_cursor;
            other.m_slots.clear();
            other.m_cursor = kNone;
        }
        return *this;
    }

    // Appends the pointer; with unique set, a pointer already held is not
    // added again and the index of its first slot is returned.
    int Add(T* object, bool unique = false)
    {
        if (unique) {
            const int found = Find(object);
            if (found >= 0)
                return found;
        }
        m_slots.push_back(object);
        return static_cast<int>(m_slots.size() - 1);
    }

    // Takes out the first slot holding the pointer; later slots keep their
    // order. The object itself is left alone.
    bool Remove(T* object)
    {
        for (std::size_t i = 0; i < m_slots.size(); ++i) {
            if (m_slots[i] == object) {
                m_slots.erase(m_slots.begin() + static_cast<std::ptrdiff_t>(i));
                return true;
            }
        }
        return false;
    }

    int Find(T* object) const
    {
        for (std::size_t i = 0; i < m_slots.size(); ++i) {
            if (m_slots[i] == object)
                return static_cast<int>(i);
        }
        return -1;
    }

    int GetCount() const { return static_cast<int>(m_slots.size()); }

    // Places the cursor on the slot so that GetNext continues after it; an
    // index past the end yields null and leaves the cursor alone.
    T* GetAt(unsigned index)
    {
        if (index >= m_slots.size())
            return nullptr;
        m_cursor = index;
        return m_slots[index];
    }

    // A walk ends at the first null, so a null slot hides the slots behind it.
    T* GetFirst()
    {
        if (m_slots.empty())
            return nullptr;
        m_cursor = 0;
        return m_slots[0];
    }

    T* GetNext()
    {
        if (m_cursor == kNone || m_cursor == kEnd)
            return nullptr;
        if (m_cursor + 1 >= m_slots.size()) {
            m_cursor = kEnd;
            return nullptr;
        }
        ++m_cursor;
        return m_slots[m_cursor];
    }

    // Deletes every object while all slots are still in place, then empties
    // the vector. A pointer held in several slots is deleted once only.
    // An object's destructor must not change this vector.
    void RemoveAll()
    {
        static_assert(sizeof(T) > 0, "RemoveAll needs the complete element type");
        if (m_slots.size() > 1) {
            std::unordered_set<T*> deleted;
            deleted.reserve(m_slots.size());
            for (std::size_t i = 0; i < m_slots.size(); ++i) {
                T* object = m_slots[i];
                if (object != nullptr && deleted.insert(object).second)
                    delete object;
            }
        } else if (!m_slots.empty()) {
            delete m_slots[0];
        }
        Clear();
    }

    // Empties without deleting; the capacity is kept.
    void Clear()
    {
        m_slots.clear();
        m_cursor = kNone;
    }

private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    static constexpr std::size_t kEnd = static_cast<std::size_t>(-2);

    std::vector<T*> m_slots;
    std::size_t m_cursor = kNone;
};

}  // namespace ravelo
