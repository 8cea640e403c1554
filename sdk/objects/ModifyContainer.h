#pragma once
// A table whose objects the caller edits: the pending new, changed and deleted handles, sent in one
// commit (one message per non-empty list at base id + 1, + 2, + 3).
//
// Threads: the thread that pumps the SDK object.

#include <type_traits>

#include "sdk/objects/ZTLContainer.h"

namespace quelto {

// The object a handle writes into a commit: the edit frame's embedded object, or the handle itself.
template <class TModify>
auto& HandleObject(TModify& handle)
{
    if constexpr (requires { handle.GetObject(); })
        return handle.GetObject();
    else
        return handle;
}

// The pending edits; owns every handle in its three lists.
template <class T, class TModify>
class CModifyVector {
public:
    CModifyVector() = default;
    CModifyVector(const CModifyVector&) = delete;
    CModifyVector& operator=(const CModifyVector&) = delete;
    virtual ~CModifyVector() { DeleteAll(); }

    void DeleteAll()
    {
        m_new.DeleteAll();
        m_changed.DeleteAll();
        m_deleted.DeleteAll();
    }
    bool IsEmpty() const { return m_new.IsEmpty() && m_changed.IsEmpty() && m_deleted.IsEmpty(); }

    CCursorVector<TModify> m_new;
    CCursorVector<TModify> m_changed;
    CCursorVector<TModify> m_deleted;
};

template <class K, class T, class TModify>
class CModifyContainer : public CZTLContainer<K, T> {
public:
    using CZTLContainer<K, T>::CZTLContainer;

    // Sends the pending edits and drops them. Without a sink nothing is sent, the edits stay pending
    // (a later commit sends them, a rollback drops them) and the result is false.
    virtual bool Commit(uint32_t requestId, bool final)
    {
        if (m_modify.IsEmpty())
            return true;
        if (this->m_sink == nullptr) {
            WriteSdkLog("[SDK] The %s changes are not sent (no connection); they stay pending.\n", this->m_typeName);
            return false;
        }
        CCursorVector<TModify>* lists[] = {&m_modify.m_new, &m_modify.m_changed, &m_modify.m_deleted};
        for (uint32_t n = 0; n < 3; ++n) {
            CCursorVector<TModify>& list = *lists[n];
            if (list.IsEmpty())
                continue;
            auto message = this->NewMessage(this->m_baseId + 1 + n);
            message->SetRequestId(requestId);
            message->SetFinal(final);
            message->Write(list.GetCount());
            for (TModify* handle = list.GetHead(); handle != nullptr; handle = list.GetNext())
                HandleObject(*handle).Serialize(*message, false);
            this->Send(std::move(message));
        }
        m_modify.DeleteAll();
        return true;
    }

    // A handle on a fresh object of the setup, created by the next commit. With checkId the data
    // must be there and the id neither kept nor pending.
    TModify* Insert(uint32_t setupId, uint32_t id, bool checkId)
    {
        if (checkId) {
            if (!this->CheckModifiable())
                return nullptr;
            bool used = this->Find(id) != nullptr;
            for (TModify* open : m_modify.m_new)
                used = used || this->KeyOf(HandleObject(*open)) == id;
            if (used) {
                WriteSdkLog("[SDK] The %s ID '%u' is already in use.\n", this->m_typeName, id);
                return nullptr;
            }
        }
        TModify* handle = MakeHandle(nullptr, setupId, id);
        m_modify.m_new.Push(handle);
        return handle;
    }
    // A new handle copied from an object the caller gives (not necessarily kept here).
    TModify* NewHandleFrom(const T& source)
    {
        TModify* handle = MakeHandle(&source, 0, 0);
        m_modify.m_new.Push(handle);
        return handle;
    }

    // The change handle of a kept object: the open one of the id, else a copy of the object.
    TModify* Update(K id)
    {
        if (!this->CheckModifiable())
            return nullptr;
        T* held = this->Find(id);
        if (held == nullptr) {
            WriteSdkLog("[SDK] The %s ID '%u' is not found.\n", this->m_typeName, static_cast<uint32_t>(id));
            return nullptr;
        }
        for (TModify* open : m_modify.m_changed)
            if (this->KeyOf(HandleObject(*open)) == id)
                return open;
        TModify* handle = MakeHandle(held, 0, 0);
        m_modify.m_changed.Push(handle);
        return handle;
    }

    // The open new or changed handle whose public record the caller holds; null (and a log line
    // unless the record is null) for any other.
    template <class Public>
    TModify* GetModifyHandle(const Public* publicRecord)
    {
        if (publicRecord == nullptr)
            return nullptr;
        for (CCursorVector<TModify>* list : {&m_modify.m_changed, &m_modify.m_new})
            for (TModify* open : *list)
                if (static_cast<const Public*>(open) == publicRecord)
                    return open;
        WriteSdkLog("[SDK] The %s modify handle is not found.\n", this->m_typeName);
        return nullptr;
    }

    // A kept object to be deleted by the next commit.
    bool Delete(K id)
    {
        if (!this->CheckModifiable())
            return false;
        T* held = this->Find(id);
        if (held == nullptr) {
            WriteSdkLog("[SDK] The %s ID '%u' is not found.\n", this->m_typeName, static_cast<uint32_t>(id));
            return false;
        }
        m_modify.m_deleted.Push(MakeHandle(held, 0, 0));
        return true;
    }

    void ClearModify() { m_modify.DeleteAll(); }
    CModifyVector<T, TModify>& GetModifyVector() { return m_modify; }

private:
    // A handle on a copy of source, or on a fresh object with the two ids, built with them where
    // the kind can be, so that what it derives from them (a transponder's label) is there.
    static TModify* MakeHandle(const T* source, uint32_t setupId, uint32_t id)
    {
        TModify* handle = nullptr;
        if constexpr (std::is_constructible_v<TModify, uint32_t, uint32_t>)
            handle = source == nullptr ? new TModify(setupId, id) : new TModify();
        else
            handle = new TModify();
        auto& object = HandleObject(*handle);
        if (source == nullptr) {
            if constexpr (requires { object.m_block.systemsetupid; })
                object.m_block.systemsetupid = setupId;
            object.m_block.id = id;
        } else if constexpr (requires { *handle = *source; }) {
            *handle = *source;
        } else {
            object.m_block = source->m_block;
        }
        return handle;
    }

    CModifyVector<T, TModify> m_modify;
};

}  // namespace quelto
