#pragma once
// The table of one kind of appliance object that a module client mirrors: the kept objects in
// arrival order (the table order the C interface walks), their index by key, the objects of the
// batch being notified, and the request state by which the table asks the appliance for its data.
//
// Batches: base id + 0 full list, + 1 new, + 2 changed, + 3 deleted; body u32 count, then per object
// u32 setup id, the key (u32, or u32 low and u32 high for 64-bit keys) and the object's binary form.
// Objects are indexed by their own id (which the kinds that take their keys from the block may
// read differently from the key words). A batch is read whole before anything of it is applied: one whose items do not all fit its body
// is dropped with a log line and changes nothing.
//
// Change kinds of NotifyChanges: 0 full list (or replay), 1 new, 2 changed, 3 deleted, 4 cleared.
//
// Threads: the thread that pumps the SDK object; nothing is locked. Notifications run inside the
// batch (or the clear) that causes them.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "sdk/core/Message.h"
#include "sdk/core/Parameters.h"
#include "sdk/core/SdkLog.h"
#include "sdk/objects/CursorVector.h"
#include "sdk/objects/MessageSink.h"

namespace quelto {

inline constexpr uint32_t kNoItemLimit = 0xFFFFFFFF;
inline constexpr int64_t kOpenTime = 0x7FFFFFFFFFFFFFFF;
inline constexpr uint32_t kNoSetup = 0xFFFFFFFF;

// The body of every data request: setup id, window, requested limit, the on byte, the request
// parameters.
inline void WriteDataRequest(CMessage& message, uint32_t setupId, int64_t begin, int64_t end, uint32_t limit, bool on,
                             CParameters& parameters)
{
    message.Write(setupId).Write(begin).Write(end).Write(limit);
    message.Write(static_cast<uint8_t>(on ? 1 : 0));
    parameters.Serialize(message, false);
}

template <class K, class T>
class CZTLContainer {
public:
    using Key = K;
    using Element = T;

    CZTLContainer(uint32_t baseId, const char* typeName) : m_baseId(baseId), m_typeName(typeName) {}
    CZTLContainer(const CZTLContainer&) = delete;
    CZTLContainer& operator=(const CZTLContainer&) = delete;
    // Observers are not told.
    virtual ~CZTLContainer() { m_items.DeleteAll(); }

    // A clear asked for while the table notifies (a callback that stops its kind) waits until
    // the outermost notification has returned, so the batch ends on the state it was applied in.
    void Clear(bool forgetSetup)
    {
        if (m_notifyDepth > 0) {
            m_clearPending = true;
            m_clearForget = m_clearForget || forgetSetup;
            return;
        }
        ClearTable(forgetSetup);
    }
    bool IsClearPending() const { return m_clearPending; }
    virtual bool Accept(const T&, uint32_t) { return true; }
    virtual void NotifyChanges(uint32_t kind, uint32_t requestId) = 0;

    // The kind's key of an object: its own GetIndexKey where it has one, else its id.
    static K KeyOf(const T& item)
    {
        if constexpr (requires { item.GetIndexKey(); })
            return static_cast<K>(item.GetIndexKey());
        else
            return static_cast<K>(item.m_block.id);
    }

    // -- batches (the caller keeps the message) ------------------------------------------------

    void OnFullLoad(CMessage& message)
    {
        std::vector<SIncoming> incoming;
        if (!ReadBatch(message, incoming))
            return;
        if (m_allData)
            Clear(false);
        CNotifyScope scope(*this);
        // A callback may switch caching: what goes is decided by the state the batch was applied in.
        const bool kept = m_keepItems;
        ApplyItems(incoming, true);
        WriteSdkLog("[SDK] All data (%3u items, '%s') has been received.\n", m_changes.GetCount(), m_typeName);
        if (kept)
            m_changes.Clear();
        m_allData = true;
        NotifyChanges(0, message.GetRequestId());
        if (!kept)
            m_changes.DeleteAll();
    }

    void OnItemsAdded(CMessage& message)
    {
        std::vector<SIncoming> incoming;
        if (!ReadBatch(message, incoming))
            return;
        CNotifyScope scope(*this);
        const bool kept = m_keepItems;
        ApplyItems(incoming);
        if (!m_changes.IsEmpty())
            NotifyChanges(1, message.GetRequestId());
        if (!kept) {
            m_changes.DeleteAll();
            return;
        }
        m_changes.Clear();
        TrimToLimit();
    }

    // A held object takes the incoming state; one not held is listed only by a table that keeps
    // nothing (it passes every batch through). Objects still held when caching was switched off
    // stay until the next full load or clear: only the passed-through ones are deleted.
    void OnItemsChanged(CMessage& message)
    {
        std::vector<SIncoming> incoming;
        if (!ReadBatch(message, incoming))
            return;
        CNotifyScope scope(*this);
        std::vector<std::unique_ptr<T>> passed;
        for (SIncoming& in : incoming) {
            if (T* held = UpdateHeld(in)) {
                m_changes.Push(held);
            } else if (!m_keepItems && !Filtered(in.setupId)) {
                m_changes.Push(in.item.get());
                passed.push_back(std::move(in.item));
            }
        }
        if (!m_changes.IsEmpty())
            NotifyChanges(2, message.GetRequestId());
        m_changes.Clear();
    }

    void OnItemsRemoved(CMessage& message)
    {
        std::vector<SIncoming> incoming;
        if (!ReadBatch(message, incoming))
            return;
        CNotifyScope scope(*this);
        // Out of the index one by one, out of the table in one pass.
        std::unordered_set<const T*> removed;
        for (SIncoming& in : incoming) {
            if (T* held = UpdateHeld(in)) {
                m_changes.Push(held);
                m_index.RemoveItem(KeyOf(*held), held);
                removed.insert(held);
            }
        }
        if (!removed.empty())
            m_items.RemoveIf([&](const T* item) { return removed.contains(item); });
        if (!m_changes.IsEmpty())
            NotifyChanges(3, message.GetRequestId());
        m_changes.DeleteAll();
    }

    // The four batches of the kind (base id + 0 to + 3); false for another id. The caller keeps the
    // message.
    bool HandleBatch(CMessage& message)
    {
        const uint32_t id = message.GetId();
        if (id == m_baseId)
            OnFullLoad(message);
        else if (id == m_baseId + 1)
            OnItemsAdded(message);
        else if (id == m_baseId + 2)
            OnItemsChanged(message);
        else if (id == m_baseId + 3)
            OnItemsRemoved(message);
        else
            return false;
        return true;
    }

    // The whole table (or, with caching off, the empty change list) to a newly registered observer,
    // as kind 0 with request id 0; nothing before the first full list. notify(list).
    template <class F>
    void ReplayTo(F&& notify)
    {
        if (!m_allData)
            return;
        CNotifyScope scope(*this);
        CCursorVector<T> copy = m_keepItems ? m_items : m_changes;
        notify(copy);
    }

    // -- requests ------------------------------------------------------------------------------

    // The hardware manager (module 3) unless another module is named.
    void SetConnection(CMessageSink* sink, uint32_t connectionId, uint32_t contextId, uint32_t protocolVersion,
                       uint16_t destinationModule = 3)
    {
        m_sink = sink;
        m_connectionId = connectionId;
        m_contextId = contextId;
        m_version = protocolVersion;
        m_destinationModule = destinationModule;
    }
    void SetRequestWindow(int64_t begin, int64_t end, const CParameters& parameters)
    {
        m_begin = begin;
        m_end = end;
        m_requestParameters = parameters;
    }
    // At an event subscription; the item limit goes back to none. An index switched on or off
    // over a held table is rebuilt from it or dropped, so it never names what the table lost.
    void SetOptions(bool indexed, bool keepItems, uint32_t requestedLimit)
    {
        if (indexed != m_indexed) {
            m_index.Clear();
            if (indexed)
                for (T* item : m_items)
                    m_index.Set(KeyOf(*item), item);
        }
        m_indexed = indexed;
        m_keepItems = keepItems;
        m_requestedLimit = requestedLimit;
        m_itemLimit = kNoItemLimit;
    }
    void SetItemLimit(uint32_t limit) { m_itemLimit = limit; }

    // Records the wish; sends the request when the subscription state changes and a setup, a sink
    // and readiness are there. A stop that goes out empties the table and forgets the setup.
    bool SubscribeData(bool on, bool ready, uint32_t setupId)
    {
        m_setupId = setupId;
        m_setupFilter = true;
        m_wanted = on;
        if (setupId == kNoSetup || on == m_subscribed || m_sink == nullptr || !ready)
            return false;
        m_subscribed = on;
        SendDataRequest(m_baseId, on);
        if (!on)
            Clear(true);
        return true;
    }
    void SendDataRequest(uint32_t messageId, bool on) { SendRequest(messageId, on, m_setupId); }

    // A message addressed like every request of the table: request id 0, its context id.
    std::unique_ptr<CMessage> NewMessage(uint32_t messageId) const
    {
        auto message = std::make_unique<CMessage>(messageId, m_destinationModule, m_connectionId, m_version);
        message->SetRequestId(0);
        message->SetContextId(m_contextId);
        return message;
    }
    // False, and the message gone, without a sink.
    bool Send(std::unique_ptr<CMessage> message)
    {
        if (m_sink == nullptr)
            return false;
        m_sink->SendMessage(message.release());
        return true;
    }

    // Whether change handles may be opened on kept objects; logs why not.
    bool CheckModifiable() const
    {
        if (!m_wanted)
            WriteSdkLog("[SDK] The %s data is not requested.\n", m_typeName);
        else if (!m_allData)
            WriteSdkLog("[SDK] The %s data is not yet available.\n", m_typeName);
        else if (!m_keepItems)
            WriteSdkLog("[SDK] The %s data is not available (caching is disabled).\n", m_typeName);
        else
            return true;
        return false;
    }

    // -- reading -------------------------------------------------------------------------------

    T* Find(K key) const { return m_indexed && m_keepItems ? m_index.Find(key) : nullptr; }
    T* GetHead() { return m_items.GetHead(); }
    T* GetNext() { return m_items.GetNext(); }
    T* GetTail() { return m_items.GetTail(); }
    T* GetPrevious() { return m_items.GetPrevious(); }
    T* GetAt(uint32_t index) { return m_items.GetAt(index); }
    uint32_t GetCount() const { return m_items.GetCount(); }
    CCursorVector<T>& GetItems() { return m_items; }
    const CIndexMap<K, T>& GetIndex() const { return m_index; }

    uint32_t GetBaseId() const { return m_baseId; }
    const char* GetTypeName() const { return m_typeName; }
    bool IsWanted() const { return m_wanted; }
    bool IsSubscribed() const { return m_subscribed; }
    uint32_t GetSetupId() const { return m_setupId; }
    bool HasSetupFilter() const { return m_setupFilter; }
    bool IsAllDataReceived() const { return m_allData; }
    bool KeepsItems() const { return m_keepItems; }
    bool IsIndexed() const { return m_indexed; }
    uint32_t GetItemLimit() const { return m_itemLimit; }
    uint32_t GetVersion() const { return m_version; }
    bool HasSink() const { return m_sink != nullptr; }

protected:
    // Every notification of the table runs inside one; a clear asked for meanwhile runs when the
    // outermost ends.
    class CNotifyScope {
    public:
        explicit CNotifyScope(CZTLContainer& table) : m_table(table) { ++m_table.m_notifyDepth; }
        CNotifyScope(const CNotifyScope&) = delete;
        CNotifyScope& operator=(const CNotifyScope&) = delete;
        ~CNotifyScope()
        {
            if (--m_table.m_notifyDepth == 0 && m_table.m_clearPending) {
                const bool forget = std::exchange(m_table.m_clearForget, false);
                m_table.m_clearPending = false;
                m_table.ClearTable(forget);
            }
        }

    private:
        CZTLContainer& m_table;
    };

    // The clear itself; a clear asked for by its kind-4 callback finds the table empty.
    virtual void ClearTable(bool forgetSetup)
    {
        CNotifyScope scope(*this);
        const bool held = !m_items.IsEmpty() || m_allData;
        m_changes.Clear();
        m_index.Clear();
        CCursorVector<T> aside = m_items;
        m_items.Clear();
        if (held)
            NotifyChanges(4, 0);
        aside.DeleteAll();
        m_allData = false;
        if (forgetSetup) {
            m_subscribed = false;
            m_setupId = kNoSetup;
        }
    }

    struct SIncoming {
        uint32_t setupId;
        K key;
        std::unique_ptr<T> item;
    };

    void SendRequest(uint32_t messageId, bool on, uint32_t setupId)
    {
        auto message = NewMessage(messageId);
        WriteDataRequest(*message, setupId, m_begin, m_end, m_requestedLimit, on, m_requestParameters);
        Send(std::move(message));
    }

    static void ReadKey(CTTBuffer& buffer, uint32_t& setupId, K& key)
    {
        buffer.Read(setupId);
        if constexpr (sizeof(K) == 8) {
            uint32_t low = 0, high = 0;
            buffer.Read(low).Read(high);
            key = static_cast<K>((uint64_t{high} << 32) | low);
        } else {
            buffer.Read(key);
        }
    }

    // Every item of the body, or false (nothing kept, one log line) when they do not all fit.
    bool ReadBatch(CMessage& message, std::vector<SIncoming>& incoming) const
    {
        message.Rewind();
        uint32_t count = 0;
        message.Read(count);
        constexpr uint32_t kKeyBytes = 4 + sizeof(K);
        if (!message.IsReadFailed() && count <= message.GetRemaining() / kKeyBytes) {
            incoming.reserve(count);
            for (uint32_t i = 0; i < count; ++i) {
                SIncoming in{};
                ReadKey(message, in.setupId, in.key);
                in.item = std::make_unique<T>(in.setupId, in.key);
                in.item->Serialize(message, true);
                if (message.IsReadFailed())
                    break;
                incoming.push_back(std::move(in));
            }
        }
        if (!message.IsReadFailed() && incoming.size() == count)
            return true;
        WriteSdkLog("[SDK] The %s batch 0x%x does not hold its %u items; it is dropped.\n", m_typeName, message.GetId(),
                    count);
        incoming.clear();
        return false;
    }

    bool Filtered(uint32_t setupId) const { return m_setupFilter && setupId != m_setupId; }

    // The held object an incoming item names, brought to the item's state; null when the item is
    // of another setup or names nothing held.
    T* UpdateHeld(SIncoming& in)
    {
        if (Filtered(in.setupId))
            return nullptr;
        T* held = Find(KeyOf(*in.item));
        if (held != nullptr)
            *held = *in.item;
        return held;
    }

    // Objects of the subscribed setup go to the change list and, kept, to the table and the index.
    // An object of a key the table holds already brings the held object to its state, listed
    // once: in a full list (asOneTable), which names each key once, and in every batch of an
    // indexed table, whose index and deletions know one object per key.
    void ApplyItems(std::vector<SIncoming>& incoming, bool asOneTable = false)
    {
        const bool merge = m_keepItems && (asOneTable || m_indexed);
        // The index names what the table holds; a table kept without one is looked up here.
        std::unordered_map<K, T*> unindexed;
        if (merge && !m_indexed)
            for (T* item : m_items)
                unindexed[KeyOf(*item)] = item;
        auto held = [&](K key) -> T* {
            if (m_indexed)
                return m_index.Find(key);
            auto at = unindexed.find(key);
            return at == unindexed.end() ? nullptr : at->second;
        };
        std::unordered_set<const T*> listed;
        if (m_keepItems)
            m_items.Reserve(m_items.GetCount() + incoming.size());
        m_changes.Reserve(incoming.size());
        for (SIncoming& in : incoming) {
            if (Filtered(in.setupId))
                continue;
            const K key = KeyOf(*in.item);
            if (merge) {
                if (T* kept = held(key)) {
                    *kept = *in.item;
                    if (listed.insert(kept).second)
                        m_changes.Push(kept);
                    continue;
                }
            }
            T* item = in.item.release();
            if (m_keepItems) {
                m_items.Push(item);
                if (m_indexed)
                    m_index.Set(key, item);
                else if (merge)
                    unindexed[key] = item;
            }
            if (merge)
                listed.insert(item);
            m_changes.Push(item);
        }
    }

    // With an item limit, a table that has reached it drops its oldest limit / 50 + 1 objects,
    // notified as deleted (request id 0).
    void TrimToLimit()
    {
        if (m_itemLimit == kNoItemLimit || m_items.GetCount() < m_itemLimit)
            return;
        const uint32_t n = std::min(m_items.GetCount(), m_itemLimit / 50 + 1);
        for (uint32_t i = 0; i < n; ++i) {
            T* item = m_items.At(i);
            m_index.RemoveItem(KeyOf(*item), item);
            m_changes.Push(item);
        }
        m_items.Erase(0, n);
        NotifyChanges(3, 0);
        m_changes.DeleteAll();
    }

    // The list a notification of kind hands over: the table for a full list kept, else the batch.
    CCursorVector<T> ReportedList(uint32_t kind) const { return kind == 0 && m_keepItems ? m_items : m_changes; }

    uint32_t m_baseId;
    uint32_t m_version = 0xFFFFFFFF;
    const char* m_typeName;
    bool m_wanted = false;
    bool m_subscribed = false;
    uint32_t m_setupId = kNoSetup;
    bool m_setupFilter = false;
    CMessageSink* m_sink = nullptr;
    uint16_t m_destinationModule = 0;
    uint32_t m_connectionId = 0xFFFFFFFF;
    bool m_allData = false;
    int64_t m_begin = kOpenTime;
    int64_t m_end = kOpenTime;
    CParameters m_requestParameters;
    uint32_t m_contextId = 0;
    bool m_indexed = true;
    bool m_keepItems = true;
    uint32_t m_requestedLimit = 0xFFFFFFFF;
    uint32_t m_itemLimit = kNoItemLimit;
    CIndexMap<K, T> m_index;
    CCursorVector<T> m_items;
    CCursorVector<T> m_changes;
    uint32_t m_notifyDepth = 0;
    bool m_clearPending = false;
    bool m_clearForget = false;
};

}  // namespace quelto
