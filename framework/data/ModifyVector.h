#pragma once

#include <memory>
#include <type_traits>

#include "framework/kernel/ObjectVector.h"

namespace ravelo {

// The pending changes of one entity kind: change copies of new objects, of
// changed objects and of objects to remove, each list in the order the copies
// were made. The change set owns every copy on its lists; a commit sends the
// lists and then clears them.
//
// Lives on the thread of the module that owns the holder; not locked.
template <class T, class TModify>
class CModifyVector {
    static_assert(std::is_base_of_v<T, TModify>, "a change copy derives from its entity");

public:
    CModifyVector() = default;
    virtual ~CModifyVector() { Clear(); }
    CModifyVector(const CModifyVector&) = delete;
    CModifyVector& operator=(const CModifyVector&) = delete;

    // Each appends the copy and returns it; the change set owns it from here.
    TModify* AddNew(std::unique_ptr<TModify> copy) { return Append(m_added, std::move(copy)); }
    TModify* AddModified(std::unique_ptr<TModify> copy) { return Append(m_modified, std::move(copy)); }
    TModify* AddDeleted(std::unique_ptr<TModify> copy) { return Append(m_deleted, std::move(copy)); }
    // The same with a new copy of source, or a fresh object for null.
    TModify* AddNewCopy(const T* source) { return Append(m_added, CopyOf(source)); }
    TModify* AddModifiedCopy(const T* source) { return Append(m_modified, CopyOf(source)); }
    TModify* AddDeletedCopy(const T* source) { return Append(m_deleted, CopyOf(source)); }

    // The lists keep their own cursors, which the commit walks.
    CObjectVector<TModify>& GetAddList() { return m_added; }
    CObjectVector<TModify>& GetModifyList() { return m_modified; }
    CObjectVector<TModify>& GetDeleteList() { return m_deleted; }

    bool IsEmpty() const { return m_added.GetCount() == 0 && m_modified.GetCount() == 0 && m_deleted.GetCount() == 0; }

    // Destroys the copies of the add list, then the modify list, then the
    // delete list, and empties the three lists.
    void Clear()
    {
        m_added.RemoveAll();
        m_modified.RemoveAll();
        m_deleted.RemoveAll();
    }

private:
    static std::unique_ptr<TModify> CopyOf(const T* source)
    {
        auto copy = std::make_unique<TModify>();
        if (source != nullptr)
            *copy = *source;
        return copy;
    }
    static TModify* Append(CObjectVector<TModify>& list, std::unique_ptr<TModify> copy)
    {
        TModify* held = copy.get();
        if (held != nullptr)
            list.Add(copy.release());
        return held;
    }

    CObjectVector<TModify> m_added;     // owning
    CObjectVector<TModify> m_modified;  // owning
    CObjectVector<TModify> m_deleted;   // owning
};

}  // namespace ravelo
