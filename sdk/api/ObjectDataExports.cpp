// The object-data exports: subscriptions, rights and availability by object kind, commit and
// rollback of every pending edit, and each kind's family made from its row.
#include "QueltoSDK.h"
#include "sdk/api/ExportFrame.h"
#include "sdk/api/KORClient.h"
#include "sdk/api/ObjectFamily.h"

using quelto::CKORClientObserver;
using quelto::CObjectFamily;
using quelto::Guarded;

namespace {

enum EModule { kNone, kHardware, kBeacon, kTrack, kApplication, kPicture };

struct SKind {
    EModule module;
    uint32_t moduleKind;
};

// By object kind: the module client that serves it and the kind's number there.
constexpr SKind kKinds[CKORClientObserver::kKinds] = {
    {kHardware, 1}, {kHardware, 3},    {kHardware, 4},    {kNone, 0},      {kHardware, 6},
    {kHardware, 7}, {kHardware, 8},    {kHardware, 9},    {kHardware, 10}, {kBeacon, 1},
    {kTrack, 1},    {kTrack, 2},       {kTrack, 3},       {kTrack, 4},     {kTrack, 5},
    {kTrack, 6},    {kApplication, 1}, {kApplication, 4}, {kPicture, 0},
};

const SKind* KindOf(uint32_t kind) { return kind < CKORClientObserver::kKinds ? &kKinds[kind] : nullptr; }

bool Subscribe(kor_handle* handle, uint32_t kind, bool on)
{
    const SKind* row = KindOf(kind);
    if (handle == nullptr || row == nullptr)
        return false;
    CKORClientObserver& h = *CKORClientObserver::FromHandle(handle);
    switch (row->module) {
    case kHardware:
        return h.HM().SetObjectDataRequested(on, row->moduleKind);
    case kBeacon:
        return h.BM().SubscribeObjectData(on, static_cast<int32_t>(row->moduleKind));
    case kTrack:
        return h.TM().RequestObjectData(on, row->moduleKind);
    case kApplication:
        // The system setups come with the module's greeting; only competitors are asked for.
        return row->moduleKind == quelto::AM_SYSTEM_SETUPS || h.AM().SubscribeKind(on, row->moduleKind);
    case kPicture:
        h.SetPictureSubscribed(on);
        return true;
    case kNone:
        return false;
    }
    return false;
}

// The next id of a sector's or a sequence's list (from its start with head); -1 without one.
template <class T>
uint32_t IdListStep(T* object, bool head)
{
    if (object == nullptr)
        return quelto::kUnsetId;
    return head ? object->SequenceSegments().First() : object->SequenceSegments().Next();
}

// The open segment edit of a public record, with the track model's checks and texts (setup,
// update right, handle found).
quelto::CTMModifySegment* SegmentEdit(kor_handle* h, const kor_segment* record)
{
    CKORClientObserver& handle = *CKORClientObserver::FromHandle(h);
    const auto* open = record == nullptr ? nullptr : CObjectFamily<quelto::SSegmentRow>::ModifyOf(h, record);
    return handle.TM().GetModifySegment(open);
}

}  // namespace

extern "C" {

ZEV_API bool kor_objectdata_subscribe(kor_handle* handle, uint32_t kind)
{
    return Guarded("kor_objectdata_subscribe", false, [&] { return Subscribe(handle, kind, true); });
}

ZEV_API bool kor_objectdata_unsubscribe(kor_handle* handle, uint32_t kind)
{
    return Guarded("kor_objectdata_unsubscribe", false, [&] { return Subscribe(handle, kind, false); });
}

ZEV_API bool kor_objectdata_is_allowed(kor_handle* handle, uint32_t kind, uint32_t access)
{
    const SKind* row = KindOf(kind);
    if (handle == nullptr || row == nullptr || access > 3)
        return false;
    CKORClientObserver& h = *CKORClientObserver::FromHandle(handle);
    if (!h.IsApplicationManagerBound())
        return false;
    switch (row->module) {
    case kHardware:
        return h.HM().IsObjectDataAllowed(row->moduleKind, access);
    case kBeacon:
        return h.BM().IsAllowed(static_cast<int32_t>(row->moduleKind), access);
    case kTrack:
        return h.TM().IsAllowed(row->moduleKind, access);
    case kApplication:
        return h.AM().IsAllowed(row->moduleKind, access);
    default:
        return false;
    }
}

ZEV_API bool kor_objectdata_is_available(kor_handle* handle, uint32_t kind)
{
    const SKind* row = KindOf(kind);
    if (handle == nullptr || row == nullptr)
        return false;
    CKORClientObserver& h = *CKORClientObserver::FromHandle(handle);
    switch (row->module) {
    case kHardware:
        return h.HM().IsObjectDataAvailable(row->moduleKind);
    case kBeacon:
        return h.BM().IsConfigDataAvailable();
    case kTrack:
        return h.TM().IsAvailable(row->moduleKind);
    case kApplication:
        return row->moduleKind == quelto::AM_SYSTEM_SETUPS ? h.AM().AreSystemSetupsAvailable()
                                                           : h.AM().AreCompetitorsAvailable();
    default:
        return false;
    }
}

ZEV_API void kor_changes_commit(kor_handle* handle)
{
    if (handle != nullptr)
        Guarded("kor_changes_commit", [&] { CKORClientObserver::FromHandle(handle)->CommitChanges(0); });
}

ZEV_API void kor_changes_rollback(kor_handle* handle)
{
    if (handle != nullptr)
        Guarded("kor_changes_rollback", [&] { CKORClientObserver::FromHandle(handle)->RollbackChanges(); });
}

// A kind's family: every export calls the family template of its row.
#define KOR_FAMILY_READ(name, Row, count)                                                                  \
    ZEV_API void kor_notify_##name(kor_handle* h, kor_##name##_callback callback)                          \
    {                                                                                                      \
        CObjectFamily<Row>::SetCallback(h, callback);                                                      \
    }                                                                                                      \
    ZEV_API const kor_##name* kor_##name##_get_head(kor_handle* h) { return CObjectFamily<Row>::Head(h); } \
    ZEV_API const kor_##name* kor_##name##_get_next(kor_handle* h) { return CObjectFamily<Row>::Next(h); } \
    ZEV_API const kor_##name* kor_##name##_find(kor_handle* h, uint32_t id)                                \
    {                                                                                                      \
        return CObjectFamily<Row>::Find(h, id);                                                            \
    }                                                                                                      \
    ZEV_API uint32_t kor_##name##_##count(kor_handle* h) { return CObjectFamily<Row>::Count(h); }
#define KOR_FAMILY_INSERT(name, Row)                                              \
    ZEV_API kor_##name* kor_##name##_insert(kor_handle* h, uint32_t id)           \
    {                                                                             \
        return Guarded("kor_" #name "_insert", static_cast<kor_##name*>(nullptr), \
                       [&] { return CObjectFamily<Row>::Insert(h, id); });        \
    }
#define KOR_FAMILY_OWNED_INSERT(name, Row)                                                              \
    ZEV_API kor_##name* kor_##name##_insert(kor_handle* h, const kor_tracksolution* owner, uint32_t id) \
    {                                                                                                   \
        return Guarded("kor_" #name "_insert", static_cast<kor_##name*>(nullptr),                       \
                       [&] { return CObjectFamily<Row>::InsertOwned(h, owner, id); });                  \
    }
#define KOR_FAMILY_EDIT(name, Row)                                                                                     \
    ZEV_API kor_##name* kor_##name##_update(kor_handle* h, uint32_t id)                                                \
    {                                                                                                                  \
        return Guarded("kor_" #name "_update", static_cast<kor_##name*>(nullptr),                                      \
                       [&] { return CObjectFamily<Row>::Update(h, id); });                                             \
    }                                                                                                                  \
    ZEV_API bool kor_##name##_delete(kor_handle* h, uint32_t id)                                                       \
    {                                                                                                                  \
        return Guarded("kor_" #name "_delete", false, [&] { return CObjectFamily<Row>::Delete(h, id); });              \
    }                                                                                                                  \
    ZEV_API bool kor_##name##_add_userdata(kor_handle* h, const kor_##name* record, const char* key,                   \
                                           const char* value)                                                          \
    {                                                                                                                  \
        return Guarded("kor_" #name "_add_userdata", false,                                                            \
                       [&] { return CObjectFamily<Row>::AddUserData(h, record, key, value); });                        \
    }                                                                                                                  \
    ZEV_API bool kor_##name##_remove_userdata(kor_handle* h, const kor_##name* record, const char* key)                \
    {                                                                                                                  \
        return Guarded("kor_" #name "_remove_userdata", false,                                                         \
                       [&] { return CObjectFamily<Row>::RemoveUserData(h, record, key); });                            \
    }                                                                                                                  \
    ZEV_API bool kor_##name##_get_userdata(kor_handle* h, uint32_t id, const char* key, char* buffer, uint32_t length) \
    {                                                                                                                  \
        return Guarded("kor_" #name "_get_userdata", false,                                                            \
                       [&] { return CObjectFamily<Row>::GetUserData(h, id, key, buffer, length); });                   \
    }                                                                                                                  \
    ZEV_API bool kor_##name##_to_json(kor_handle* h, uint32_t id, char* buffer, uint32_t length)                       \
    {                                                                                                                  \
        return Guarded("kor_" #name "_to_json", false,                                                                 \
                       [&] { return CObjectFamily<Row>::ToJson(h, id, buffer, length); });                             \
    }                                                                                                                  \
    ZEV_API bool kor_##name##_from_json(kor_handle* h, const kor_##name* record, const char* text, uint32_t length)    \
    {                                                                                                                  \
        return Guarded("kor_" #name "_from_json", false,                                                               \
                       [&] { return CObjectFamily<Row>::FromJson(h, record, text, length); });                         \
    }
#define KOR_FAMILY(name, Row) \
    KOR_FAMILY_READ(name, Row, get_count) KOR_FAMILY_INSERT(name, Row) KOR_FAMILY_EDIT(name, Row)
#define KOR_OWNED_FAMILY(name, Row) \
    KOR_FAMILY_READ(name, Row, count) KOR_FAMILY_OWNED_INSERT(name, Row) KOR_FAMILY_EDIT(name, Row)

#define KOR_MODEL_FAMILY(name, Row) \
    KOR_FAMILY_READ(name, Row, count) KOR_FAMILY_INSERT(name, Row) KOR_FAMILY_EDIT(name, Row)

KOR_FAMILY(ioterminal, quelto::SIOTerminalRow)
KOR_FAMILY(loop, quelto::SLoopRow)
KOR_FAMILY(rfbasestationgroup, quelto::SRFBaseStationGroupRow)
KOR_FAMILY(rftransponder, quelto::SRFTransponderRow)
KOR_FAMILY(transponder, quelto::STransponderRow)
KOR_FAMILY(transpondergroup, quelto::STransponderGroupRow)
KOR_OWNED_FAMILY(sector, quelto::SSectorRow)
KOR_FAMILY(segment, quelto::SSegmentRow)
KOR_OWNED_FAMILY(sequence, quelto::SSequenceRow)
KOR_OWNED_FAMILY(sequencesegment, quelto::SSequenceSegmentRow)
KOR_MODEL_FAMILY(tracksolution, quelto::STrackSolutionRow)
KOR_MODEL_FAMILY(tracksolutiongroup, quelto::STrackSolutionGroupRow)

ZEV_API uint32_t kor_sector_sequencesegmentid_get_head(kor_handle* h, uint32_t id)
{
    return IdListStep(h == nullptr ? nullptr : CKORClientObserver::FromHandle(h)->TM().FindSector(id), true);
}

ZEV_API uint32_t kor_sector_sequencesegmentid_get_next(kor_handle* h, uint32_t id)
{
    return IdListStep(h == nullptr ? nullptr : CKORClientObserver::FromHandle(h)->TM().FindSector(id), false);
}

ZEV_API uint32_t kor_sequence_sequencesegmentid_get_head(kor_handle* h, uint32_t id)
{
    return IdListStep(h == nullptr ? nullptr : CKORClientObserver::FromHandle(h)->TM().FindSequence(id), true);
}

ZEV_API uint32_t kor_sequence_sequencesegmentid_get_next(kor_handle* h, uint32_t id)
{
    return IdListStep(h == nullptr ? nullptr : CKORClientObserver::FromHandle(h)->TM().FindSequence(id), false);
}

ZEV_API const kor_sequencesegment* kor_sequencesegment_get_at_point(kor_handle* h, const kor_tracksolution* solution,
                                                                    uint32_t x, uint32_t y)
{
    if (h == nullptr || solution == nullptr)
        return nullptr;
    quelto::CTMSequenceSegment* part = CKORClientObserver::FromHandle(h)->SequenceSegmentAt(solution->id, x, y);
    return part == nullptr ? nullptr : &part->m_block;
}

ZEV_API bool kor_sequencesegment_set_state_at_point(kor_handle* h, const kor_tracksolution* solution, uint32_t x,
                                                    uint32_t y, uint8_t state)
{
    if (h == nullptr || solution == nullptr)
        return false;
    CKORClientObserver& handle = *CKORClientObserver::FromHandle(h);
    quelto::CTMSequenceSegment* part = handle.SequenceSegmentAt(solution->id, x, y);
    quelto::CTMModifySequenceSegment* modify =
        part == nullptr ? nullptr : handle.TM().UpdateSequenceSegment(part->m_block.id);
    if (modify == nullptr)
        return false;
    modify->m_block->status = state;
    return true;
}

ZEV_API void kor_segment_bitmask_create(kor_handle* h, const kor_segment* record, uint32_t x, uint32_t y,
                                        uint32_t width, uint32_t height)
{
    if (quelto::CTMModifySegment* segment = h == nullptr ? nullptr : SegmentEdit(h, record))
        segment->CreateBitmask(x, y, width, height);
}

ZEV_API bool kor_segment_bitmask_set_bit(kor_handle* h, const kor_segment* record, uint32_t x, uint32_t y)
{
    quelto::CTMModifySegment* segment = h == nullptr ? nullptr : SegmentEdit(h, record);
    return segment != nullptr && segment->SetBit(x, y);
}

ZEV_API bool kor_segment_bitmask_bit_is_set(kor_handle* h, uint32_t id, uint32_t x, uint32_t y)
{
    if (h == nullptr)
        return false;
    const quelto::CTMSegment* segment = CKORClientObserver::FromHandle(h)->TM().FindSegment(id);
    if (segment == nullptr) {
        quelto::WriteSdkLog("[SDK] The segment ID '%u' is not found.\n", id);
        return false;
    }
    return segment->IsBitSet(x, y);
}

ZEV_API int64_t kor_sector_get_length(kor_handle* h, uint32_t id)
{
    return h == nullptr ? 0 : CKORClientObserver::FromHandle(h)->GetSectorLength(id);
}

}  // extern "C"
