#pragma once
// The export family every object kind offers (iteration, look-up, edits, user data, JSON and its
// notification), written once over a row type that names the kind's record, object, table and
// edit calls on the handle.
//
// Threads: the thread that pumps the SDK object.

#include <vector>

#include "QueltoSDK.h"
#include "sdk/api/KORClient.h"
#include "sdk/core/SdkLog.h"
#include "sdk/objects/ObjectJson.h"

namespace quelto {

template <class Row>
struct CObjectFamily {
    using Record = typename Row::Record;
    using Object = typename Row::Object;
    using Callback = void (*)(kor_handle*, uint32_t, const Record**, uint32_t, void*);

    static CKORClientObserver* Of(kor_handle* handle) { return CKORClientObserver::FromHandle(handle); }
    static const Record* Public(const Object* object) { return object == nullptr ? nullptr : &object->m_block; }

    static const Record* Head(kor_handle* h)
    {
        return Of(h) == nullptr ? nullptr : Public(Row::Table(*Of(h)).GetHead());
    }
    static const Record* Next(kor_handle* h)
    {
        return Of(h) == nullptr ? nullptr : Public(Row::Table(*Of(h)).GetNext());
    }
    // A row may look its kind up by another key (the device id, a GUID, a zone's name).
    template <class Key>
    static const Record* Find(kor_handle* h, Key key)
    {
        if (Of(h) == nullptr)
            return nullptr;
        if constexpr (requires { Row::Find(*Of(h), key); })
            return Public(Row::Find(*Of(h), key));
        else
            return Public(Row::Table(*Of(h)).Find(key));
    }
    static uint32_t Count(kor_handle* h) { return Of(h) == nullptr ? 0 : Row::Table(*Of(h)).GetCount(); }

    template <class Key>
    static Record* Insert(kor_handle* h, Key key)
    {
        auto* modify = Of(h) == nullptr ? nullptr : Row::Insert(*Of(h), key);
        return modify == nullptr ? nullptr : modify->m_block;
    }
    template <class Key>
    static Record* Update(kor_handle* h, Key key)
    {
        auto* modify = Of(h) == nullptr ? nullptr : Row::Update(*Of(h), key);
        return modify == nullptr ? nullptr : modify->m_block;
    }
    template <class Key>
    static bool Delete(kor_handle* h, Key key)
    {
        return Of(h) != nullptr && Row::Delete(*Of(h), key);
    }

    // The open insert or update handle whose public record this is; null, with the table's line
    // unless quiet, for any other record (a committed object's among them).
    static auto* ModifyOf(kor_handle* h, const Record* record, bool quiet = false)
    {
        auto& table = Row::Table(*Of(h));
        auto& pending = table.GetModifyVector();
        using Handle = std::remove_pointer_t<decltype(pending.m_new.GetHead())>;
        if (record == nullptr)
            return static_cast<Handle*>(nullptr);
        for (auto* list : {&pending.m_new, &pending.m_changed})
            for (Handle* modify : *list)
                if (modify->m_block == record)
                    return modify;
        if (!quiet)
            WriteSdkLog("[SDK] The %s modify handle is not found.\n", table.GetTypeName());
        return static_cast<Handle*>(nullptr);
    }
    // The open edit that the user-data and JSON calls name by its record. The track model's kinds
    // ask for a subscribed setup and the update right first, each refusal with its line, and only
    // then say that the record is no open edit.
    static auto* EditOf(kor_handle* h, const Record* record)
    {
        if constexpr (requires { Row::GetModify(*Of(h), ModifyOf(h, record, true)); }) {
            CKORClientObserver& handle = *Of(h);
            auto* open = record == nullptr ? nullptr : ModifyOf(h, record, true);
            auto* edit = Row::GetModify(handle, open);
            if (edit == nullptr && open == nullptr && record != nullptr &&
                handle.TM().IsAllowed(Row::kModuleKind, CTMComm::kUpdate))
                WriteSdkLog("[SDK] The %s modify handle is not found.\n", Row::Table(handle).GetTypeName());
            return edit;
        } else {
            return ModifyOf(h, record);
        }
    }
    static bool AddUserData(kor_handle* h, const Record* record, const char* key, const char* value)
    {
        auto* modify = Of(h) == nullptr || key == nullptr || value == nullptr ? nullptr : EditOf(h, record);
        if (modify == nullptr)
            return false;
        modify->GetObject().Extras().AddUserData(key, value);
        return true;
    }
    static bool RemoveUserData(kor_handle* h, const Record* record, const char* key)
    {
        auto* modify = Of(h) == nullptr || key == nullptr ? nullptr : EditOf(h, record);
        return modify != nullptr && modify->GetObject().Extras().RemoveUserData(key);
    }
    static bool GetUserData(kor_handle* h, uint32_t id, const char* key, char* buffer, uint32_t length)
    {
        const Object* object = Of(h) == nullptr ? nullptr : Row::Table(*Of(h)).Find(id);
        return object != nullptr && object->Extras().GetUserData(key, buffer, length);
    }
    // A text cut to the buffer stays there, terminated, and the answer is false.
    static bool ToJson(kor_handle* h, uint32_t id, char* buffer, uint32_t length)
    {
        Object* object = Of(h) == nullptr ? nullptr : Row::Table(*Of(h)).Find(id);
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
    // The kinds whose records belong to another (a track solution, an RF base-station group): the
    // owner's id goes into the new record.
    template <class Owner>
    static Record* InsertOwned(kor_handle* h, const Owner* owner, uint32_t id)
    {
        auto* modify = Of(h) == nullptr || owner == nullptr ? nullptr : Row::Insert(*Of(h), owner->id, id);
        return modify == nullptr ? nullptr : modify->m_block;
    }
    static bool FromJson(kor_handle* h, const Record* record, const char* text, uint32_t length)
    {
        auto* modify = Of(h) == nullptr ? nullptr : EditOf(h, record);
        return modify != nullptr && ObjectFromJson(modify->GetObject(), text, length);
    }

    static void SetCallback(kor_handle* h, Callback callback)
    {
        if (Of(h) != nullptr)
            Of(h)->SetKindCallback(Row::kKind, reinterpret_cast<void*>(callback));
    }
    // The kind's notification: change kind and the public records of the list.
    template <class List>
    static void Notify(CKORClientObserver& handle, uint32_t kind, const List& list)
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

// The read-only kinds of the hardware manager.
struct SDeviceRow {
    using Record = kor_device;
    using Object = CHMDevice;
    static constexpr uint32_t kKind = 0;
    static auto& Table(CKORClientObserver& h) { return h.HM().Devices(); }
};
struct SLoopPresetRow {
    using Record = kor_looppreset;
    using Object = CHMLoopPreset;
    static constexpr uint32_t kKind = 3;
    static auto& Table(CKORClientObserver& h) { return h.HM().LoopPresets(); }
};
// An RF base station inserts under its group.
struct SRFBaseStationRow {
    using Record = kor_rfbasestation;
    using Object = CHMRFBaseStation;
    static constexpr uint32_t kKind = 4;
    static auto& Table(CKORClientObserver& h) { return h.HM().RFBaseStations(); }
    static auto* Insert(CKORClientObserver& h, uint32_t groupId, uint32_t id)
    {
        return h.HM().InsertRFBaseStation(groupId, id);
    }
    static auto* Update(CKORClientObserver& h, uint32_t id) { return h.HM().UpdateRFBaseStation(id); }
    static bool Delete(CKORClientObserver& h, uint32_t id) { return h.HM().DeleteRFBaseStation(id); }
};

// The beacon manager's download configurations (no user data or JSON).
struct SBeaconDownloadConfigRow {
    using Record = kor_beacondownloadconfig;
    using Object = CBMBeaconDownloadConfig;
    static constexpr uint32_t kKind = 9;
    static auto& Table(CKORClientObserver& h) { return h.BM().Configs(); }
    static auto* Insert(CKORClientObserver& h, uint32_t id) { return h.BM().InsertBeaconDownloadConfig(id); }
    static auto* Update(CKORClientObserver& h, uint32_t id) { return h.BM().UpdateBeaconDownloadConfig(id); }
    static bool Delete(CKORClientObserver& h, uint32_t id) { return h.BM().DeleteBeaconDownloadConfig(id); }
};

// The application manager's kinds: competitors by GUID, system setups by id, time zones by name.
struct SCompetitorRow {
    using Record = kor_competitor;
    using Object = CAMCompetitor;
    static constexpr uint32_t kKind = 16;
    static auto& Table(CKORClientObserver& h) { return h.AM().Competitors(); }
    static CAMCompetitor* Find(CKORClientObserver& h, const char* guid)
    {
        return guid == nullptr ? nullptr : h.AM().FindCompetitorByGuid(guid);
    }
    static auto* Insert(CKORClientObserver& h, const char* guid) { return h.AM().InsertCompetitor(guid); }
    static auto* Update(CKORClientObserver& h, const char* guid) { return h.AM().UpdateCompetitor(guid); }
    static bool Delete(CKORClientObserver& h, const char* guid) { return h.AM().DeleteCompetitor(guid); }
};
struct SSystemSetupRow {
    using Record = kor_systemsetup;
    using Object = CAMSystemSetup;
    static constexpr uint32_t kKind = 17;
    static auto& Table(CKORClientObserver& h) { return h.AM().SystemSetups(); }
    static auto* Insert(CKORClientObserver& h, uint32_t id) { return h.AM().InsertSystemSetup(id); }
    // An id not in the table gives null before the rights are asked.
    static CAMModifySystemSetup* Update(CKORClientObserver& h, uint32_t id)
    {
        return h.AM().FindSystemSetup(id) == nullptr ? nullptr : h.AM().UpdateSystemSetup(id);
    }
    static bool Delete(CKORClientObserver& h, uint32_t id) { return h.AM().DeleteSystemSetup(id); }
};
struct STimezoneRow {
    using Record = kor_timezone;
    using Object = CAMTimezone;
    static constexpr uint32_t kKind = CKORClientObserver::kTimezoneSlot;
    static auto& Table(CKORClientObserver& h) { return h.AM().Timezones(); }
    static CAMTimezone* Find(CKORClientObserver& h, const char* name)
    {
        return name == nullptr ? nullptr : h.AM().Timezones().FindByName(name);
    }
};

// A kind of the track model; owned kinds insert under a track solution.
#define QUELTO_TM_ROW(Row, RecordType, ObjectType, kindNumber, TableName, Name, ...)                             \
    struct Row {                                                                                                 \
        using Record = RecordType;                                                                               \
        using Object = ObjectType;                                                                               \
        static constexpr uint32_t kKind = kindNumber;                                                            \
        static constexpr uint32_t kModuleKind = CTMComm::k##TableName;                                           \
        static auto& Table(CKORClientObserver& h) { return h.TM().TableName(); }                                 \
        static auto* GetModify(CKORClientObserver& h, const auto* open) { return h.TM().GetModify##Name(open); } \
        static auto* Insert(CKORClientObserver& h, __VA_ARGS__ uint32_t id)                                      \
        {                                                                                                        \
            return h.TM().Insert##Name(QUELTO_TM_OWNER_##Name id);                                               \
        }                                                                                                        \
        static auto* Update(CKORClientObserver& h, uint32_t id) { return h.TM().Update##Name(id); }              \
        static bool Delete(CKORClientObserver& h, uint32_t id) { return h.TM().Delete##Name(id); }               \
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
