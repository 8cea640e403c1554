#pragma once
// An event container that also keeps the current state of its kind: one record per key (device,
// I/O terminal, loop, loop trigger, transponder) holding the newest report, reported record by
// record. The records are the container's own copies, so they outlive the reported items and exist
// also when the container keeps no items.
//
// Policy: Key, KeyOf(item), kRecord (the owner's record notification), kKinds (bit per change kind
// that updates the state), kFullLoadNew (the change kind that reports a record created by a full
// load: 1, or 0 for the transponder status).
//
// Threads: the thread that pumps the SDK object.

#include <cstdint>
#include <map>
#include <memory>

#include "sdk/hardware/EventContainer.h"

namespace quelto {

template <class Base, auto Notify, class Policy>
class CCurrentStateContainer : public CEventContainer<Base, Notify> {
public:
    using T = typename Base::Element;
    using CK = typename Policy::Key;

    using CEventContainer<Base, Notify>::CEventContainer;

    T* FindCurrent(CK key) const
    {
        auto at = m_current.find(key);
        return at == m_current.end() ? nullptr : at->second.get();
    }
    // In key order over the whole index, with the index's cursor.
    T* GetCurrentHead()
    {
        m_cursor = m_current.begin();
        m_cursorValid = m_cursor != m_current.end();
        return m_cursorValid ? m_cursor->second.get() : nullptr;
    }
    T* GetCurrentNext()
    {
        if (!m_cursorValid || m_cursor == m_current.end())
            return nullptr;
        ++m_cursor;
        return m_cursor == m_current.end() ? nullptr : m_cursor->second.get();
    }
    uint32_t GetCurrentCount() const { return static_cast<uint32_t>(m_current.size()); }

protected:
    void ReportCleared() override { (this->m_owner->*Policy::kRecord)(4, nullptr); }

    // Newest report wins; an equal time replaces. The copy is walked backwards, so among equal
    // times in one batch the earliest is the one the record ends with.
    void UpdateCurrent(uint32_t kind, CCursorVector<T>& copy) override
    {
        if constexpr (requires(T t) { t.m_block.utctime; })
            UpdateNewest(kind, copy);
    }

    void UpdateNewest(uint32_t kind, CCursorVector<T>& copy)
    {
        if ((Policy::kKinds & (1u << kind)) == 0)
            return;
        for (uint32_t i = copy.GetCount(); i-- > 0;) {
            T* item = copy.At(i);
            const CK key = Policy::KeyOf(*item);
            T* record = FindCurrent(key);
            const bool created = record == nullptr;
            uint32_t note = 2;
            if (!created) {
                if (record->m_block.utctime > item->m_block.utctime)
                    continue;
            } else {
                record = Store(key, *item);
                note = kind == 0 ? Policy::kFullLoadNew : 1;
            }
            *record = *item;
            if (created)
                OnRecordCreated(record);
            (this->m_owner->*Policy::kRecord)(note, record);
        }
    }

    void ClearCurrent() override
    {
        m_current.clear();
        m_cursorValid = false;
        OnCurrentCleared();
    }

    // Every record that pred selects, in key order, each reported deleted before it goes.
    template <class Pred>
    void RemoveCurrentWhere(Pred&& pred)
    {
        typename Base::CNotifyScope scope(*this);
        for (auto at = m_current.begin(); at != m_current.end();) {
            if (!pred(*at->second)) {
                ++at;
                continue;
            }
            std::unique_ptr<T> record = std::move(at->second);
            at = m_current.erase(at);
            m_cursorValid = false;
            OnRecordRemoved(record.get());
            (this->m_owner->*Policy::kRecord)(3, record.get());
        }
    }

    T* Store(CK key, const T& item)
    {
        auto record = std::make_unique<T>(item.m_block.systemsetupid, item.m_block.id);
        T* raw = record.get();
        m_current[key] = std::move(record);
        return raw;
    }
    std::unique_ptr<T> Take(CK key)
    {
        auto at = m_current.find(key);
        if (at == m_current.end())
            return nullptr;
        std::unique_ptr<T> record = std::move(at->second);
        m_current.erase(at);
        m_cursorValid = false;
        return record;
    }

    // A record new to the index, its fields already the report's.
    virtual void OnRecordCreated(T*) {}
    virtual void OnRecordRemoved(T*) {}
    virtual void OnCurrentCleared() {}

    std::map<CK, std::unique_ptr<T>> m_current;
    typename std::map<CK, std::unique_ptr<T>>::iterator m_cursor{};
    bool m_cursorValid = false;
};

}  // namespace quelto
