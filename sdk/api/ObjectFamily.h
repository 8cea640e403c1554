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
        return object != nullptr && ObjectToJson(*object, JsonMask(*object), buffer, length, &cut) && !cut;
    }
    static uint64_t JsonMask(const Object& object)
    {
        if constexpr (requires { object.GetJsonMask(); })
            return object.GetJsonMask();
        else
            return Object::kJsonMask;
    }
    // The kinds whose records belong to a track solution: its id goes into the new record.
    static Record* InsertOwned(kor_handle* h, const kor_tracksolution* owner, uint32_t id)
    {
        auto* modify = h == nullptr || owner == nullptr ? nullptr : Row::Insert(*Of(h), owner->id, id);
        return modify == nullptr ? nullptr : modify->m_block;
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

// A kind of the hardware manager: its public record, object, kind number, table and edit calls.
#define QUELTO_HM_ROW(Row, RecordType, ObjectType, kindNumber, TableName, Name)                     \
    struct Row {                                                                                    \
        using Record = RecordType;                                                                  \
        using Object = ObjectType;                                                                  \
        static constexpr uint32_t kKind = kindNumber;                                               \
        static auto& Table(CKORClientObserver& h) { return h.HM().TableName(); }                    \
        static auto* Insert(CKORClientObserver& h, uint32_t id) { return h.HM().Insert##Name(id); } \
        static auto* Update(CKORClientObserver& h, uint32_t id) { return h.HM().Update##Name(id); } \
        static bool Delete(CKORClientObserver& h, uint32_t id) { return h.HM().Delete##Name(id); }  \
    };

QUELTO_HM_ROW(SIOTerminalRow, kor_ioterminal, CHMIOTerminal, 1, IOTerminals, IOTerminal)
QUELTO_HM_ROW(SLoopRow, kor_loop, CHMLoop, 2, Loops, Loop)
QUELTO_HM_ROW(SRFBaseStationGroupRow, kor_rfbasestationgroup, CHMRFBaseStationGroup, 5, RFBaseStationGroups,
              RFBaseStationGroup)
QUELTO_HM_ROW(SRFTransponderRow, kor_rftransponder, CHMRFTransponder, 6, RFTransponders, RFTransponder)
QUELTO_HM_ROW(STransponderRow, kor_transponder, CHMTransponder, 7, Transponders, Transponder)
QUELTO_HM_ROW(STransponderGroupRow, kor_transpondergroup, CHMTransponderGroup, 8, TransponderGroups, TransponderGroup)

// A kind of the track model; owned kinds insert under a track solution.
#define QUELTO_TM_ROW(Row, RecordType, ObjectType, kindNumber, TableName, Name, ...)                \
    struct Row {                                                                                    \
        using Record = RecordType;                                                                  \
        using Object = ObjectType;                                                                  \
        static constexpr uint32_t kKind = kindNumber;                                               \
        static auto& Table(CKORClientObserver& h) { return h.TM().TableName(); }                    \
        static auto* Insert(CKORClientObserver& h, __VA_ARGS__ uint32_t id)                         \
        {                                                                                           \
            return h.TM().Insert##Name(QUELTO_TM_OWNER_##Name id);                                  \
        }                                                                                           \
        static auto* Update(CKORClientObserver& h, uint32_t id) { return h.TM().Update##Name(id); } \
        static bool Delete(CKORClientObserver& h, uint32_t id) { return h.TM().Delete##Name(id); }  \
    };
#define QUELTO_TM_OWNER_Sector owner,
#define QUELTO_TM_OWNER_Sequence owner,
#define QUELTO_TM_OWNER_SequenceSegment owner,
#define QUELTO_TM_OWNER_Segment
#define QUELTO_TM_OWNER_TrackSolution
#define QUELTO_TM_OWNER_TrackSolutionGroup

QUELTO_TM_ROW(SSectorRow, kor_sector, CTMSector, 10, Sectors, Sector, uint32_t owner, )
QUELTO_TM_ROW(SSegmentRow, kor_segment, CTMSegment, 11, Segments, Segment)
QUELTO_TM_ROW(SSequenceRow, kor_sequence, CTMSequence, 12, Sequences, Sequence, uint32_t owner, )
QUELTO_TM_ROW(SSequenceSegmentRow, kor_sequencesegment, CTMSequenceSegment, 13, SequenceSegments, SequenceSegment,
              uint32_t owner, )
QUELTO_TM_ROW(STrackSolutionRow, kor_tracksolution, CTMTrackSolution, 14, TrackSolutions, TrackSolution)
QUELTO_TM_ROW(STrackSolutionGroupRow, kor_tracksolutiongroup, CTMTrackSolutionGroup, 15, Groups, TrackSolutionGroup)

}  // namespace quelto
