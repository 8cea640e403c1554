#pragma once
// Records kept one per device id, read from messages whose records travel behind the id's two
// words (low half first). A record that does not fit its message is dropped with a log line and
// reported to nobody; a held record then stays as it was (the records refuse a cut whole).
//
// Threads: the thread that pumps the SDK object.

#include <cstdint>
#include <map>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "sdk/core/Message.h"
#include "sdk/core/SdkLog.h"
#include "sdk/objects/DeviceBlockRecord.h"

namespace quelto {

template <class T>
std::unique_ptr<T> MakeKeyedRecord(uint32_t low, uint32_t high)
{
    if constexpr (std::is_constructible_v<T, uint32_t, uint32_t>)
        return std::make_unique<T>(low, high);
    else
        return std::make_unique<T>(DeviceKey(low, high));
}

// Reads the id's two words and the record behind them into a new record; null (and the message
// failed) when either does not fit.
template <class T>
std::unique_ptr<T> ReadKeyedRecord(CMessage& message, uint64_t& key)
{
    uint32_t low = 0, high = 0;
    message.Read(low).Read(high);
    if (message.IsReadFailed())
        return nullptr;
    key = DeviceKey(low, high);
    auto record = MakeKeyedRecord<T>(low, high);
    record->Serialize(message, true);
    return message.IsReadFailed() ? nullptr : std::move(record);
}

inline void LogDroppedRecord(const char* what, uint32_t messageId)
{
    WriteSdkLog("[SDK] The %s message 0x%x does not hold its records; it is dropped.\n", what, messageId);
}

// u32 count and that many keyed records, all read before any is used; empty and false (logged)
// when they do not all fit.
template <class T>
bool ReadKeyedRecords(CMessage& message, const char* what, std::vector<std::pair<uint64_t, std::unique_ptr<T>>>& out)
{
    message.Rewind();
    uint32_t count = 0;
    message.Read(count);
    if (!message.IsReadFailed() && count <= message.GetRemaining() / 8) {
        for (uint32_t i = 0; i < count; ++i) {
            uint64_t key = 0;
            std::unique_ptr<T> record = ReadKeyedRecord<T>(message, key);
            if (record == nullptr)
                break;
            out.emplace_back(key, std::move(record));
        }
    }
    if (!message.IsReadFailed() && out.size() == count)
        return true;
    LogDroppedRecord(what, message.GetId());
    out.clear();
    return false;
}

// K: the map's order (the RF base stations order their ids as signed numbers).
template <class K, class T>
class CKeyedRecordMap {
public:
    // One keyed record: notify(1, new record) or notify(2, the held one it updated).
    template <class F>
    void ReadOne(CMessage& message, const char* what, F&& notify)
    {
        message.Rewind();
        uint32_t low = 0, high = 0;
        message.Read(low).Read(high);
        const K key = static_cast<K>(DeviceKey(low, high));
        if (!message.IsReadFailed()) {
            if (T* held = Find(key)) {
                held->Serialize(message, true);
                if (!message.IsReadFailed()) {
                    notify(2u, held);
                    return;
                }
            } else {
                auto record = MakeKeyedRecord<T>(low, high);
                record->Serialize(message, true);
                if (!message.IsReadFailed()) {
                    T* kept = record.get();
                    m_records.emplace(key, std::move(record));
                    notify(1u, kept);
                    return;
                }
            }
        }
        LogDroppedRecord(what, message.GetId());
    }

    // A count and keyed records: one notification per record, none when the message is dropped.
    template <class F>
    void ReadList(CMessage& message, const char* what, F&& notify)
    {
        std::vector<std::pair<uint64_t, std::unique_ptr<T>>> read;
        if (!ReadKeyedRecords<T>(message, what, read))
            return;
        for (auto& [key, record] : read) {
            if (T* held = Find(static_cast<K>(key))) {
                *held = *record;
                notify(2u, held);
            } else {
                T* kept = record.get();
                m_records.emplace(static_cast<K>(key), std::move(record));
                notify(1u, kept);
            }
        }
    }

    // notify(3, record) before the record goes.
    template <class F>
    void Remove(K key, F&& notify)
    {
        auto at = m_records.find(key);
        if (at == m_records.end())
            return;
        notify(3u, at->second.get());
        m_records.erase(at);
    }

    T* Find(K key) const
    {
        auto at = m_records.find(key);
        return at == m_records.end() ? nullptr : at->second.get();
    }
    bool IsEmpty() const { return m_records.empty(); }
    size_t GetCount() const { return m_records.size(); }
    void Clear() { m_records.clear(); }

private:
    std::map<K, std::unique_ptr<T>> m_records;
};

}  // namespace quelto
