#pragma once
// The export family every object kind offers (iteration, look-up, edits, user data, JSON and its
// notification), written once over a row type that names the kind's record, object, table and
// edit calls on the handle.
//
// Threads: the thread that pumps the SDK object.

#include <vector>

#include "QueltoSDK.h"
#include "sdk/api/KORClient.h"
#include "sdk/objects/ObjectJson.h"

namespace quelto {

template <class Row>
struct CObjectFamily {
    using Record = typename Row::Record;
    using Object = typename Row::Object;
    using Callback = void (*)(kor_handle*, uint32_t, const Record**, uint32_t, void*);

    static CKORClientObserver* Of(kor_handle* handle) { return CKORClientObserver::FromHandle(handle); }
    static const Record* Public(const Object* object) { return object == nullptr ? nullptr : &object->m_block; }

    static const Record* Head(kor_handle* h) { return h == nullptr ? nullptr : Public(Row::Table(*Of(h)).GetHead()); }
    static const Record* Next(kor_handle* h) { return h == nullptr ? nullptr : Public(Row::Table(*Of(h)).GetNext()); }
    static const Record* Find(kor_handle* h, uint32_t id)
    {
        return h == nullptr ? nullptr : Public(Row::Table(*Of(h)).Find(id));
    }
    static uint32_t Count(kor_handle* h) { return h == nullptr ? 0 : Row::Table(*Of(h)).GetCount(); }

    static Record* Insert(kor_handle* h, uint32_t id)
    {
        auto* modify = h == nullptr ? nullptr : Row::Insert(*Of(h), id);
        return modify == nullptr ? nullptr : modify->m_block;
    }
    static Record* Update(kor_handle* h, uint32_t id)
    {
        auto* modify = h == nullptr ? nullptr : Row::Update(*Of(h), id);
        return modify == nullptr ? nullptr : modify->m_block;
    }
    static bool Delete(kor_handle* h, uint32_t id) { return h != nullptr && Row::Delete(*Of(h), id); }

    // The open insert or update handle whose public record this is.
    static auto* ModifyOf(kor_handle* h, const Record* record)
    {
        auto& pending = Row::Table(*Of(h)).GetModifyVector();
        using Handle = std::remove_pointer_t<decltype(pending.m_new.GetHead())>;
        for (auto* list : {&pending.m_new, &pending.m_changed})
            for (Handle* modify : *list)
                if (modify->m_block == record)
                    return modify;
        return static_cast<Handle*>(nullptr);
    }
    static bool AddUserData(kor_handle* h, const Record* record, const char* key, const char* value)
    {
        auto* modify = h == nullptr || key == nullptr || value == nullptr ? nullptr : ModifyOf(h, record);
        if (modify == nullptr)
            return false;
        modify->GetObject().Extras().AddUserData(key, value);
        return true;
    }
    static bool RemoveUserData(kor_handle* h, const Record* record, const char* key)
    {
        auto* modify = h == nullptr || key == nullptr ? nullptr : ModifyOf(h, record);
        return modify != nullptr && modify->GetObject().Extras().RemoveUserData(key);
    }
    static bool GetUserData(kor_handle* h, uint32_t id, const char* key, char* buffer, uint32_t length)
    {
        const Object* object = h == nullptr ? nullptr : Row::Table(*Of(h)).Find(id);
        return object != nullptr && object->Extras().GetUserData(key, buffer, length);
    }
    // A text cut to the buffer stays there, terminated, and the answer is false.
    static bool ToJson(kor_handle* h, uint32_t id, char* buffer, uint32_t length)
    {
        Object* object = h == nullptr ? nullptr : Row::Table(*Of(h)).Find(id);
        bool cut = false;
        return object != nullptr && ObjectToJson(*object, object->GetJsonMask(), buffer, length, &cut) && !cut;
    }
    static bool FromJson(kor_handle* h, const Record* record, const char* text, uint32_t length)
    {
        auto* modify = h == nullptr ? nullptr : ModifyOf(h, record);
        return modify != nullptr && ObjectFromJson(modify->GetObject(), text, length);
    }

    static void SetCallback(kor_handle* h, Callback callback)
    {
        if (h != nullptr)
            Of(h)->SetKindCallback(Row::kKind, reinterpret_cast<void*>(callback));
    }
    // The kind's notification: change kind and the public records of the list.
    static void Notify(CKORClientObserver& handle, uint32_t kind, const CCursorVector<Object>& list)
    {
        auto callback = reinterpret_cast<Callback>(handle.GetKindCallback(Row::kKind));
        if (callback == nullptr)
            return;
        std::vector<const Record*> records;
        for (Object* object : list)
            records.push_back(&object->m_block);
        callback(handle.GetHandle(), kind, records.data(), static_cast<uint32_t>(records.size()),
                 handle.GetCallerContext());
    }
};

// -- the rows -------------------------------------------------------------------------------------

struct SLoopRow {
    using Record = kor_loop;
    using Object = CHMLoop;
    static constexpr uint32_t kKind = 2;
    static CLoopContainer& Table(CKORClientObserver& h) { return h.HM().Loops(); }
    static CHMModifyLoop* Insert(CKORClientObserver& h, uint32_t id) { return h.HM().InsertLoop(id); }
    static CHMModifyLoop* Update(CKORClientObserver& h, uint32_t id) { return h.HM().UpdateLoop(id); }
    static bool Delete(CKORClientObserver& h, uint32_t id) { return h.HM().DeleteLoop(id); }
};

}  // namespace quelto
