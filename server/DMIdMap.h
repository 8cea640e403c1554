#pragma once

#include <algorithm>
#include <cstdint>

#include "framework/kernel/ObjectMap.h"
#include "framework/kernel/TTBuffer.h"

namespace ravelo {

// The owning map of a small list's records under their u32 keys, with the next free id: it
// passes every key added. T has the public m_id and the buffer form of its record class.
//
// Used only on the data manager's thread.
template <class T>
class CDMIdMap {
public:
    CDMIdMap() = default;
    ~CDMIdMap() { m_records.RemoveAll(); }
    CDMIdMap(const CDMIdMap&) = delete;
    CDMIdMap& operator=(const CDMIdMap&) = delete;

    // Deletes every record; the next id back to 0.
    void Clear()
    {
        m_records.RemoveAll();
        m_nextId = 0;
    }
    // Takes the record; one held under its key is deleted.
    void Add(T* record)
    {
        T* replaced = m_records.SetAt(record->m_id, record);
        if (replaced != record)
            delete replaced;
        if (record->m_id >= m_nextId)
            m_nextId = record->m_id + 1;
    }
    void Delete(uint32_t id)
    {
        T* held = m_records.Lookup(id);
        m_records.RemoveKey(id);
        delete held;
    }
    T* Find(uint32_t id) const { return m_records.Lookup(id); }
    int GetCount() const { return m_records.GetCount(); }
    uint32_t GetNextId() const { return m_nextId; }
    // The next id never goes below id.
    void RaiseNextId(uint32_t id) { m_nextId = std::max(m_nextId, id); }
    const CObjectMap<uint32_t, T>& GetRecords() const { return m_records; }

    // u32 count, each buffer form in key order.
    void WriteAll(CTTBuffer& buffer) const
    {
        buffer.Write(static_cast<uint32_t>(m_records.GetCount()));
        typename CObjectMap<uint32_t, T>::Position at;
        for (T* record = m_records.GetFirst(at); record != nullptr; record = m_records.GetNext(at))
            record->Serialize(buffer, false);
    }

private:
    CObjectMap<uint32_t, T> m_records;  // owning
    uint32_t m_nextId = 0;
};

}  // namespace ravelo
