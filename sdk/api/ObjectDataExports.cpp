// The object-data exports: subscriptions, rights and availability by object kind, commit and
// rollback of every pending edit, and each kind's family made from its row.
#include "QueltoSDK.h"
#include "platform/HostLookup.h"
#include "sdk/api/ExportFrame.h"
#include "sdk/api/KORClient.h"
#include "sdk/api/ObjectFamily.h"

using quelto::CKORClientObserver;
using quelto::CObjectFamily;
using quelto::Guarded;

namespace {

// Gives C callers access to an SDK handle's object data: they subscribe to a kind, ask for rights
// and availability, walk and edit records, and send device, I/O and beacon commands. A call by
// kind number goes through a table to the module client that serves the kind, under that client's
// own number. The record exports are stamped out by macros, one set for a row type, and pass on to
// the family template of that row. Edits stay pending on the handle until commit or rollback
// settles them. The code here holds no changing state of its own; the handle passed in ties the
// calls together.
enum EModule { kNone, kHardware, kBeacon, kTrack, kApplication, kPicture };

// The second number is the module client's own and must not be mixed with the caller's kind: the
// caller's kind 1 is kind 3 at the hardware client. It has no use in the picture and kNone rows,
// which carry 0.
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

// The kind is unsigned, so one comparison covers the whole range. Null means a number past the
// table; a gap inside it still gives a row. Kind 9 yields the beacon row with number 1, while kind
// 3 yields a kNone row, which the callers have to turn into false themselves.
const SKind* KindOf(uint32_t kind) { return kind < CKORClientObserver::kKinds ? &kKinds[kind] : nullptr; }

// Serves both subscribe and unsubscribe, with the direction in the flag. The module client's
// answer becomes the result, so false can mean an unknown handle, an unknown kind or a refusal.
// Kind 10, for example, finds the first track row and asks the track client for its kind 1.
bool Subscribe(kor_handle* handle, uint32_t kind, bool on)
{
    const SKind* row = KindOf(kind);
    if (CKORClientObserver::FromHandle(handle) == nullptr || row == nullptr)
        return false;
    CKORClientObserver& h = *CKORClientObserver::FromHandle(handle);
    switch (row->module) {
    case kHardware:
        return h.HM().SetObjectDataRequested(on, row->moduleKind);
    case kBeacon:
        // The beacon client takes signed kind numbers. The value comes from the table, not from
        // the caller, so the cast cannot change it.
        return h.BM().SubscribeObjectData(on, static_cast<int32_t>(row->moduleKind));
    case kTrack:
        return h.TM().RequestObjectData(on, row->moduleKind);
    case kApplication:
        // The system setups come with the module's greeting: the module answers false for them.
        return h.AM().SubscribeKind(on, row->moduleKind);
    case kPicture:
        // Pictures have no module client in this switch: the wish is just noted on the handle.
        // Nothing can refuse it, so subscribing and unsubscribing both answer true.
        h.SetPictureSubscribed(on);
        return true;
    case kNone:
        return false;
    }
    // Each module has a case that returns, and the switch has no default. A module added to the
    // enum without a case of its own would end up here and answer false.
    return false;
}

// The next id of a sector's or a sequence's list (from its start with head); -1 without one.
template <class T>
uint32_t IdListStep(T* object, bool head)
{
    // Covers an unknown handle as well as an unknown id, since the exports pass null for both.
    if (object == nullptr)
        return quelto::kUnsetId;
    // The step takes no position, so the place in the walk is kept with the object's list and not
    // with the caller. A walk starts with the head call, and two walks over the same object at one
    // time would move each other on.
    return head ? object->SequenceSegments().First() : object->SequenceSegments().Next();
}

// The handle when its application manager is bound; null otherwise.
CKORClientObserver* BoundHandle(kor_handle* h)
{
    CKORClientObserver* handle = CKORClientObserver::FromHandle(h);
    return handle != nullptr && handle->IsApplicationManagerBound() ? handle : nullptr;
}

// Device commands also need the current system setup to be the active one.
CKORClientObserver* DeviceCommandHandle(kor_handle* h)
{
    // Builds on the bound test, so the setup is asked about only on a live, bound handle. Null
    // stands for three cases alike: no such handle, no bound application manager, or a current
    // setup that is not the active one. The device commands turn each of them into false.
    CKORClientObserver* handle = BoundHandle(h);
    return handle != nullptr && handle->IsCurrentSystemSetupActive() ? handle : nullptr;
}

// The sync method a connect leaves to the device.
constexpr uint8_t kAnySyncMethod = 255;
// A device's connect parameters: id, setup, loop, I/O terminal, RF base station, connection
// address and port, sync method; nothing of the second mask word.
constexpr uint64_t kConnectMask = 0x8031F;

}  // namespace

extern "C" {

ZEV_API bool kor_objectdata_subscribe(kor_handle* handle, uint32_t kind)
{
    // Made before the handle is looked up and kept until the export returns, so it spans the
    // lookup and all the work. The other exports begin the same way, and a new one should keep
    // that order.
    const quelto::CHandleCall call(handle);
    return Guarded("kor_objectdata_subscribe", false, [&] { return Subscribe(handle, kind, true); });
}

ZEV_API bool kor_objectdata_unsubscribe(kor_handle* handle, uint32_t kind)
{
    const quelto::CHandleCall call(handle);
    // Takes the same route as subscribing with the flag turned off, so the same kinds are refused,
    // and the picture kind answers true even if it was not subscribed before.
    return Guarded("kor_objectdata_unsubscribe", false, [&] { return Subscribe(handle, kind, false); });
}

ZEV_API bool kor_objectdata_is_allowed(kor_handle* handle, uint32_t kind, uint32_t access)
{
    const quelto::CHandleCall call(handle);
    const SKind* row = KindOf(kind);
    // Access numbers run from 0 to 3. A higher one is turned away here, before a module client
    // sees it.
    if (CKORClientObserver::FromHandle(handle) == nullptr || row == nullptr || access > 3)
        return false;
    CKORClientObserver& h = *CKORClientObserver::FromHandle(handle);
    // Without a bound application manager no right is granted for any kind. Subscribing and the
    // availability query do not make this test, so they can answer true while this one still says
    // false.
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
    // Takes the picture kind and the gap in the table. A client can therefore subscribe to
    // pictures, kind 18, although this query answers false for them at each access number.
    default:
        return false;
    }
}

ZEV_API bool kor_objectdata_is_available(kor_handle* handle, uint32_t kind)
{
    const quelto::CHandleCall call(handle);
    const SKind* row = KindOf(kind);
    if (CKORClientObserver::FromHandle(handle) == nullptr || row == nullptr)
        return false;
    CKORClientObserver& h = *CKORClientObserver::FromHandle(handle);
    switch (row->module) {
    case kHardware:
        return h.HM().IsObjectDataAvailable(row->moduleKind);
    case kBeacon:
        // The beacon client has one answer for its configuration data as a whole, so the row's
        // number is not passed. That fits the table, where kind 9 is the one beacon row.
        return h.BM().IsConfigDataAvailable();
    case kTrack:
        return h.TM().IsAvailable(row->moduleKind);
    case kApplication:
        // The table has two application rows, and whatever is not the system setups is answered as
        // competitors. A third application row would need a branch of its own here, or it would
        // report the competitors' state.
        return row->moduleKind == quelto::AM_SYSTEM_SETUPS ? h.AM().AreSystemSetupsAvailable()
                                                           : h.AM().AreCompetitorsAvailable();
    default:
        return false;
    }
}

// Nothing is returned: a handle that is not known is passed over silently, and the caller learns
// nothing from the call itself about how the commit went.
ZEV_API void kor_changes_commit(kor_handle* handle)
{
    const quelto::CHandleCall call(handle);
    if (CKORClientObserver::FromHandle(handle) != nullptr)
        Guarded("kor_changes_commit", [&] { CKORClientObserver::FromHandle(handle)->CommitChanges(0); });
}

// The counterpart of the commit, for the same handle-wide set of edits. It takes no record or
// kind, so a caller cannot drop one edit and keep the rest with it.
ZEV_API void kor_changes_rollback(kor_handle* handle)
{
    const quelto::CHandleCall call(handle);
    if (CKORClientObserver::FromHandle(handle) != nullptr)
        Guarded("kor_changes_rollback", [&] { CKORClientObserver::FromHandle(handle)->RollbackChanges(); });
}

// A kind's family: every export calls the family template of its row.
#define KOR_FAMILY_READ_BY(name, Row, count, Key)                                 \
    ZEV_API void kor_notify_##name(kor_handle* h, kor_##name##_callback callback) \
    {                                                                             \
        const quelto::CHandleCall call(h);                                        \
        CObjectFamily<Row>::SetCallback(h, callback);                             \
    }                                                                             \
    ZEV_API const kor_##name* kor_##name##_get_head(kor_handle* h)                \
    {                                                                             \
        const quelto::CHandleCall call(h);                                        \
        return CObjectFamily<Row>::Head(h);                                       \
    }                                                                             \
    ZEV_API const kor_##name* kor_##name##_get_next(kor_handle* h)                \
    {                                                                             \
        const quelto::CHandleCall call(h);                                        \
        return CObjectFamily<Row>::Next(h);                                       \
    }                                                                             \
    ZEV_API const kor_##name* kor_##name##_find(kor_handle* h, Key id)            \
    {                                                                             \
        const quelto::CHandleCall call(h);                                        \
        return CObjectFamily<Row>::Find(h, id);                                   \
    }                                                                             \
    ZEV_API uint32_t kor_##name##_##count(kor_handle* h)                          \
    {                                                                             \
        const quelto::CHandleCall call(h);                                        \
        return CObjectFamily<Row>::Count(h);                                      \
    }
// For kinds with a numeric id. The count argument is pasted into the export's name: with get_count
// the loop row gives kor_loop_get_count, with count the sector row gives kor_sector_count.
// Changing the argument renames an export that clients link against.
#define KOR_FAMILY_READ(name, Row, count) KOR_FAMILY_READ_BY(name, Row, count, uint32_t)
// The name is used twice, pasted into the function and turned into the text handed to Guarded, so
// both stay in step. The null is cast because Guarded needs a result of the record's pointer type,
// which a bare nullptr would not give.
#define KOR_FAMILY_INSERT_BY(name, Row, Key)                                      \
    ZEV_API kor_##name* kor_##name##_insert(kor_handle* h, Key id)                \
    {                                                                             \
        const quelto::CHandleCall call(h);                                        \
        return Guarded("kor_" #name "_insert", static_cast<kor_##name*>(nullptr), \
                       [&] { return CObjectFamily<Row>::Insert(h, id); });        \
    }
#define KOR_FAMILY_INSERT(name, Row) KOR_FAMILY_INSERT_BY(name, Row, uint32_t)
// For records that belong to another one. The caller names the owner by its record, not by its id,
// and the Owner type in the signature keeps a record of the wrong kind from being passed. The
// pointer is handed on as it came, null included.
#define KOR_FAMILY_OWNED_INSERT(name, Row, Owner)                                           \
    ZEV_API kor_##name* kor_##name##_insert(kor_handle* h, const Owner* owner, uint32_t id) \
    {                                                                                       \
        const quelto::CHandleCall call(h);                                                  \
        return Guarded("kor_" #name "_insert", static_cast<kor_##name*>(nullptr),           \
                       [&] { return CObjectFamily<Row>::InsertOwned(h, owner, id); });      \
    }
// Update returns a writable record, where find returns a const one, so changes are to go through
// update. The key type must match the one given to the kind's read and insert macros; for
// competitors that is a string in all three. Kept apart from the extras so that a kind can have
// one without the other.
#define KOR_FAMILY_CHANGE_BY(name, Row, Key)                                                              \
    ZEV_API kor_##name* kor_##name##_update(kor_handle* h, Key id)                                        \
    {                                                                                                     \
        const quelto::CHandleCall call(h);                                                                \
        return Guarded("kor_" #name "_update", static_cast<kor_##name*>(nullptr),                         \
                       [&] { return CObjectFamily<Row>::Update(h, id); });                                \
    }                                                                                                     \
    ZEV_API bool kor_##name##_delete(kor_handle* h, Key id)                                               \
    {                                                                                                     \
        const quelto::CHandleCall call(h);                                                                \
        return Guarded("kor_" #name "_delete", false, [&] { return CObjectFamily<Row>::Delete(h, id); }); \
    }
// The changing exports, adding and removing user data and reading JSON in, take the record. Those
// that hand data out take an id and write into the caller's buffer of the given length. That id is
// a 32-bit number even for competitors, whose find, insert, update and delete take a string.
#define KOR_FAMILY_EXTRAS(name, Row)                                                                                   \
    ZEV_API bool kor_##name##_add_userdata(kor_handle* h, const kor_##name* record, const char* key,                   \
                                           const char* value)                                                          \
    {                                                                                                                  \
        const quelto::CHandleCall call(h);                                                                             \
        return Guarded("kor_" #name "_add_userdata", false,                                                            \
                       [&] { return CObjectFamily<Row>::AddUserData(h, record, key, value); });                        \
    }                                                                                                                  \
    ZEV_API bool kor_##name##_remove_userdata(kor_handle* h, const kor_##name* record, const char* key)                \
    {                                                                                                                  \
        const quelto::CHandleCall call(h);                                                                             \
        return Guarded("kor_" #name "_remove_userdata", false,                                                         \
                       [&] { return CObjectFamily<Row>::RemoveUserData(h, record, key); });                            \
    }                                                                                                                  \
    ZEV_API bool kor_##name##_get_userdata(kor_handle* h, uint32_t id, const char* key, char* buffer, uint32_t length) \
    {                                                                                                                  \
        const quelto::CHandleCall call(h);                                                                             \
        return Guarded("kor_" #name "_get_userdata", false,                                                            \
                       [&] { return CObjectFamily<Row>::GetUserData(h, id, key, buffer, length); });                   \
    }                                                                                                                  \
    ZEV_API bool kor_##name##_to_json(kor_handle* h, uint32_t id, char* buffer, uint32_t length)                       \
    {                                                                                                                  \
        const quelto::CHandleCall call(h);                                                                             \
        return Guarded("kor_" #name "_to_json", false,                                                                 \
                       [&] { return CObjectFamily<Row>::ToJson(h, id, buffer, length); });                             \
    }                                                                                                                  \
    ZEV_API bool kor_##name##_from_json(kor_handle* h, const kor_##name* record, const char* text, uint32_t length)    \
    {                                                                                                                  \
        const quelto::CHandleCall call(h);                                                                             \
        return Guarded("kor_" #name "_from_json", false,                                                               \
                       [&] { return CObjectFamily<Row>::FromJson(h, record, text, length); });                         \
    }
// Fixes the change exports to a numeric key, so a kind keyed by string has to name the two parts
// itself, as competitors do below. The macros expand to whole function definitions, which is why
// their uses carry no semicolon.
#define KOR_FAMILY_EDIT(name, Row) KOR_FAMILY_CHANGE_BY(name, Row, uint32_t) KOR_FAMILY_EXTRAS(name, Row)
// The full set for a kind that stands on its own: five read exports, one insert, update and
// delete, and five extras. One line such as the loop's therefore makes 13 exports, from
// kor_notify_loop to kor_loop_from_json.
#define KOR_FAMILY(name, Row) \
    KOR_FAMILY_READ(name, Row, get_count) KOR_FAMILY_INSERT(name, Row) KOR_FAMILY_EDIT(name, Row)
// As the full set, but insert asks for the track solution that is to own the record, and the count
// export ends in _count. RF base stations are spelled out part by part below because their owner
// is a base station group and their count export ends in _get_count.
#define KOR_OWNED_FAMILY(name, Row) \
    KOR_FAMILY_READ(name, Row, count) KOR_FAMILY_OWNED_INSERT(name, Row, kor_tracksolution) KOR_FAMILY_EDIT(name, Row)
// Differs from KOR_FAMILY in the count export's name alone: kor_tracksolution_count here, against
// kor_segment_get_count there.
#define KOR_MODEL_FAMILY(name, Row) \
    KOR_FAMILY_READ(name, Row, count) KOR_FAMILY_INSERT(name, Row) KOR_FAMILY_EDIT(name, Row)

// What a kind leaves out of this list is what clients cannot do with it. Devices, loop presets and
// time zones get the read exports and no insert, update or delete; devices are steered by the
// commands further down. Download configurations can be edited but have no user data or JSON.
// Devices are keyed by 64-bit ids, competitors and time zones by strings, the rest by 32-bit ids.
KOR_FAMILY_READ_BY(device, quelto::SDeviceRow, get_count, int64_t)
KOR_FAMILY(ioterminal, quelto::SIOTerminalRow)
KOR_FAMILY(loop, quelto::SLoopRow)
KOR_FAMILY_READ(looppreset, quelto::SLoopPresetRow, get_count)
KOR_FAMILY_READ(rfbasestation, quelto::SRFBaseStationRow, get_count)
KOR_FAMILY_OWNED_INSERT(rfbasestation, quelto::SRFBaseStationRow, kor_rfbasestationgroup)
KOR_FAMILY_EDIT(rfbasestation, quelto::SRFBaseStationRow)
KOR_FAMILY(rfbasestationgroup, quelto::SRFBaseStationGroupRow)
KOR_FAMILY(rftransponder, quelto::SRFTransponderRow)
KOR_FAMILY(transponder, quelto::STransponderRow)
KOR_FAMILY(transpondergroup, quelto::STransponderGroupRow)
KOR_FAMILY_READ(beacondownloadconfig, quelto::SBeaconDownloadConfigRow, get_count)
KOR_FAMILY_INSERT(beacondownloadconfig, quelto::SBeaconDownloadConfigRow)
KOR_FAMILY_CHANGE_BY(beacondownloadconfig, quelto::SBeaconDownloadConfigRow, uint32_t)
KOR_OWNED_FAMILY(sector, quelto::SSectorRow)
KOR_FAMILY(segment, quelto::SSegmentRow)
KOR_OWNED_FAMILY(sequence, quelto::SSequenceRow)
KOR_OWNED_FAMILY(sequencesegment, quelto::SSequenceSegmentRow)
KOR_MODEL_FAMILY(tracksolution, quelto::STrackSolutionRow)
KOR_MODEL_FAMILY(tracksolutiongroup, quelto::STrackSolutionGroupRow)
KOR_FAMILY_READ_BY(competitor, quelto::SCompetitorRow, get_count, const char*)
KOR_FAMILY_INSERT_BY(competitor, quelto::SCompetitorRow, const char*)
KOR_FAMILY_CHANGE_BY(competitor, quelto::SCompetitorRow, const char*)
KOR_FAMILY_EXTRAS(competitor, quelto::SCompetitorRow)
KOR_FAMILY(systemsetup, quelto::SSystemSetupRow)
KOR_FAMILY_READ_BY(timezone, quelto::STimezoneRow, get_count, const char*)

ZEV_API uint32_t kor_sector_sequencesegmentid_get_head(kor_handle* h, uint32_t id)
{
    const quelto::CHandleCall call(h);
    // The conditional gives the null the pointer type that FindSector returns, from which the
    // template takes its type. The handle must be tested before the track client is reached
    // through it.
    return IdListStep(
        CKORClientObserver::FromHandle(h) == nullptr ? nullptr : CKORClientObserver::FromHandle(h)->TM().FindSector(id),
        true);
}

ZEV_API uint32_t kor_sector_sequencesegmentid_get_next(kor_handle* h, uint32_t id)
{
    const quelto::CHandleCall call(h);
    // The sector is looked up again by id at each step, so no pointer is kept between calls. If
    // the sector is gone by then, the walk ends with the unset id.
    return IdListStep(
        CKORClientObserver::FromHandle(h) == nullptr ? nullptr : CKORClientObserver::FromHandle(h)->TM().FindSector(id),
        false);
}

ZEV_API uint32_t kor_sequence_sequencesegmentid_get_head(kor_handle* h, uint32_t id)
{
    const quelto::CHandleCall call(h);
    // The id is looked up among the sequences here. A sector and a sequence with the same number
    // are different objects, and each walk moves on in its own object's list.
    return IdListStep(CKORClientObserver::FromHandle(h) == nullptr
                          ? nullptr
                          : CKORClientObserver::FromHandle(h)->TM().FindSequence(id),
                      true);
}

ZEV_API uint32_t kor_sequence_sequencesegmentid_get_next(kor_handle* h, uint32_t id)
{
    const quelto::CHandleCall call(h);
    return IdListStep(CKORClientObserver::FromHandle(h) == nullptr
                          ? nullptr
                          : CKORClientObserver::FromHandle(h)->TM().FindSequence(id),
                      false);
}

ZEV_API const kor_sequencesegment* kor_sequencesegment_get_at_point(kor_handle* h, const kor_tracksolution* solution,
                                                                    uint32_t x, uint32_t y)
{
    const quelto::CHandleCall call(h);
    // The solution is read for its id alone, so it must be a readable record, and null is turned
    // away before that read.
    if (CKORClientObserver::FromHandle(h) == nullptr || solution == nullptr)
        return nullptr;
    quelto::CTMSequenceSegment* part = CKORClientObserver::FromHandle(h)->SequenceSegmentAt(solution->id, x, y);
    // The result points into the object the SDK holds and is not a copy. The caller must not free
    // it, and it is good only as long as that object lives.
    return part == nullptr ? nullptr : &part->m_block;
}

ZEV_API bool kor_sequencesegment_set_state_at_point(kor_handle* h, const kor_tracksolution* solution, uint32_t x,
                                                    uint32_t y, uint8_t state)
{
    const quelto::CHandleCall call(h);
    if (CKORClientObserver::FromHandle(h) == nullptr || solution == nullptr)
        return false;
    CKORClientObserver& handle = *CKORClientObserver::FromHandle(h);
    quelto::CTMSequenceSegment* part = handle.SequenceSegmentAt(solution->id, x, y);
    // The piece found at the point serves to supply its id. The edit is then opened by that id, as
    // a client would do through the update export.
    quelto::CTMModifySequenceSegment* modify =
        part == nullptr ? nullptr : handle.TM().UpdateSequenceSegment(part->m_block.id);
    if (modify == nullptr)
        return false;
    // Written to the edit, not to the piece that was found, and stored as given. True therefore
    // says that the edit was made, not that the appliance has taken it; that is left to the
    // commit.
    modify->m_block->status = state;
    return true;
}

ZEV_API void kor_segment_bitmask_create(kor_handle* h, const kor_segment* record, uint32_t x, uint32_t y,
                                        uint32_t width, uint32_t height)
{
    const quelto::CHandleCall call(h);
    // EditOf leads from the caller's record to the edit object behind it. Without one nothing is
    // created, and since the export returns nothing the caller is not told.
    if (quelto::CTMModifySegment* segment = CKORClientObserver::FromHandle(h) == nullptr
                                                ? nullptr
                                                : CObjectFamily<quelto::SSegmentRow>::EditOf(h, record))
        segment->CreateBitmask(x, y, width, height);
}

ZEV_API bool kor_segment_bitmask_set_bit(kor_handle* h, const kor_segment* record, uint32_t x, uint32_t y)
{
    const quelto::CHandleCall call(h);
    quelto::CTMModifySegment* segment =
        CKORClientObserver::FromHandle(h) == nullptr ? nullptr : CObjectFamily<quelto::SSegmentRow>::EditOf(h, record);
    // False stands for an unknown handle, a record with no edit behind it and a bit that SetBit
    // turns down; the caller cannot tell them apart by the result.
    return segment != nullptr && segment->SetBit(x, y);
}

ZEV_API bool kor_segment_bitmask_bit_is_set(kor_handle* h, uint32_t id, uint32_t x, uint32_t y)
{
    const quelto::CHandleCall call(h);
    if (CKORClientObserver::FromHandle(h) == nullptr)
        return false;
    // Reads the segment that the track client holds under the id. The set-bit export writes to an
    // edit object instead, so the two calls work on different objects.
    const quelto::CTMSegment* segment = CKORClientObserver::FromHandle(h)->TM().FindSegment(id);
    if (segment == nullptr) {
        // An unknown segment and a clear bit both answer false; the log line is what tells them
        // apart.
        quelto::WriteSdkLog("[SDK] The segment ID '%u' is not found.\n", id);
        return false;
    }
    return segment->IsBitSet(x, y);
}

ZEV_API int64_t kor_sector_get_length(kor_handle* h, uint32_t id)
{
    const quelto::CHandleCall call(h);
    // An unknown handle gives 0, so a caller should not take 0 by itself as a measured length.
    return CKORClientObserver::FromHandle(h) == nullptr ? 0 : CKORClientObserver::FromHandle(h)->GetSectorLength(id);
}

// -- device commands and the other specials ----------------------------------------------------

ZEV_API bool kor_device_connect(kor_handle* h, int64_t id, uint32_t loopId, uint32_t ioTerminalId,
                                uint32_t rfBaseStationId)
{
    const quelto::CHandleCall call(h);
    return Guarded("kor_device_connect", false, [&] {
        CKORClientObserver* handle = DeviceCommandHandle(h);
        const quelto::CHMDevice* device = handle == nullptr ? nullptr : handle->HM().FindDevice(id);
        // The device must already be known to the hardware client. One that is not can be reached
        // through the manual connect, which asks for a host and port and does no such lookup.
        if (device == nullptr)
            return false;
        // A device the appliance knows by its id is connected so; any other at its address.
        if ((device->m_block.statusflags & 7) > 1)
            return handle->HM().ConnectDevice(id, loopId, ioTerminalId, rfBaseStationId);
        // Reached when the low three status bits hold 0 or 1. Flags of 9 give 9 & 7 = 1 and come
        // here; flags of 10 give 2 and have been connected by id above. Address and port come from
        // the device's own record, and the sync method is left to the device.
        return handle->HM().ConnectDeviceManual(device->m_block.connectionip, device->m_block.connectionport, loopId,
                                                ioTerminalId, rfBaseStationId, kAnySyncMethod);
    });
}

ZEV_API bool kor_device_connect_manual(kor_handle* h, const char* host, uint16_t port, uint32_t loopId,
                                       uint32_t ioTerminalId, uint32_t rfBaseStationId)
{
    const quelto::CHandleCall call(h);
    return Guarded("kor_device_connect_manual", false, [&] {
        CKORClientObserver* handle = DeviceCommandHandle(h);
        if (handle == nullptr)
            return false;
        // A null host and a name that does not resolve both become address 0, which is handed on,
        // so the hardware client's answer decides the result. The handle is tested first, so no
        // name is looked up for a handle that may not send device commands.
        const uint32_t address = host == nullptr ? 0 : ravelo::platform::ResolveIPv4(host).value_or(0u);
        return handle->HM().ConnectDeviceManual(address, port, loopId, ioTerminalId, rfBaseStationId, kAnySyncMethod);
    });
}

ZEV_API bool kor_device_disconnect(kor_handle* h, int64_t id)
{
    const quelto::CHandleCall call(h);
    CKORClientObserver* handle = DeviceCommandHandle(h);
    // Unlike connecting, this does not look the device up first: the id goes straight to the
    // hardware client, whose answer is returned. The setting commands and identify below work the
    // same way and share the same conditions on the handle.
    return handle != nullptr && handle->HM().DisconnectDevice(id);
}

ZEV_API bool kor_device_set_syncmethod(kor_handle* h, int64_t id, uint8_t method)
{
    const quelto::CHandleCall call(h);
    CKORClientObserver* handle = DeviceCommandHandle(h);
    return handle != nullptr && handle->HM().SetDeviceSyncMethod(id, method);
}

ZEV_API bool kor_device_set_autoreconnect(kor_handle* h, int64_t id, bool on)
{
    const quelto::CHandleCall call(h);
    CKORClientObserver* handle = DeviceCommandHandle(h);
    return handle != nullptr && handle->HM().SetDeviceAutoReconnect(id, on);
}

ZEV_API bool kor_device_set_master(kor_handle* h, int64_t id, bool on)
{
    const quelto::CHandleCall call(h);
    CKORClientObserver* handle = DeviceCommandHandle(h);
    return handle != nullptr && handle->HM().SetDeviceMaster(id, on);
}

ZEV_API bool kor_device_set_check_sync_pulse(kor_handle* h, int64_t id, bool on)
{
    const quelto::CHandleCall call(h);
    CKORClientObserver* handle = DeviceCommandHandle(h);
    return handle != nullptr && handle->HM().SetDeviceCheckSyncPulse(id, on);
}

ZEV_API bool kor_device_identify(kor_handle* h, int64_t id)
{
    const quelto::CHandleCall call(h);
    CKORClientObserver* handle = DeviceCommandHandle(h);
    return handle != nullptr && handle->HM().IdentifyDevice(id);
}

ZEV_API bool kor_device_connect_to_json(kor_handle* h, int64_t id, char* buffer, uint32_t length)
{
    const quelto::CHandleCall call(h);
    return Guarded("kor_device_connect_to_json", false, [&] {
        // Writing the parameters out sends nothing to the device, so a live handle is enough;
        // neither a bound manager nor an active setup is asked for.
        quelto::CHMDevice* device = CKORClientObserver::FromHandle(h) == nullptr
                                        ? nullptr
                                        : CKORClientObserver::FromHandle(h)->HM().FindDevice(id);
        bool cut = false;
        // The mask has eight bits set, one for each connect parameter, so other device fields stay
        // out of the text. A text cut to fit the buffer counts as a failure even if the call
        // itself succeeded, because cut JSON could not be read back. On false the buffer is not to
        // be used.
        return device != nullptr && quelto::ObjectToJson(*device, kConnectMask, buffer, length, &cut) && !cut;
    });
}

ZEV_API bool kor_device_connect_from_json(kor_handle* h, const char* text, uint32_t length)
{
    const quelto::CHandleCall call(h);
    return Guarded("kor_device_connect_from_json", false, [&] {
        CKORClientObserver* handle = DeviceCommandHandle(h);
        // A local device that just receives the parsed fields. It does not join the devices the
        // hardware client holds and is gone when the call returns.
        quelto::CHMDevice wanted(0, 0);
        if (handle == nullptr || text == nullptr || !quelto::ObjectFromJson(wanted, text, length))
            return false;
        const kor_device& d = wanted.m_block;
        // An address in the text wins over the id. Text written by the export above for a device
        // with an address is thus connected by that address, even where kor_device_connect would
        // have gone by id. The sync method comes from the text here instead of being left to the
        // device.
        if (d.connectionip != 0)
            return handle->HM().ConnectDeviceManual(d.connectionip, d.connectionport, d.loopid, d.ioterminalid,
                                                    d.rfbasestationid, d.syncmethod);
        // Without an address the id has to name the device. This form of connect takes no sync
        // method, so one given in the text has no effect on this path.
        return handle->HM().ConnectDevice(static_cast<int64_t>(d.id), d.loopid, d.ioterminalid, d.rfbasestationid);
    });
}

ZEV_API bool kor_ioterminal_output_set_state(kor_handle* h, uint32_t id, uint32_t output, uint32_t state)
{
    const quelto::CHandleCall call(h);
    // Terminal outputs need a bound application manager but, unlike the device commands, not an
    // active system setup.
    CKORClientObserver* handle = BoundHandle(h);
    // The interface takes 32-bit numbers and the hardware client 8-bit ones. Output and state are
    // to lie between 0 and 255, as the cast keeps the low eight bits: 256 would arrive as 0.
    return handle != nullptr &&
           handle->HM().SetIOTerminalOutputState(id, static_cast<uint8_t>(output), static_cast<uint8_t>(state));
}

ZEV_API bool kor_ioterminal_analogoutput_set_dac(kor_handle* h, uint32_t id, uint32_t output, uint32_t dac)
{
    const quelto::CHandleCall call(h);
    CKORClientObserver* handle = BoundHandle(h);
    // The DAC value passes through the same narrowing as the output number, so 255 is the highest
    // value that arrives unchanged.
    return handle != nullptr &&
           handle->HM().SetIOTerminalAnalogOutput(id, static_cast<uint8_t>(output), static_cast<uint8_t>(dac));
}

ZEV_API const kor_competitor* kor_competitor_find_transponder_owner(kor_handle* h, uint32_t transponder)
{
    const quelto::CHandleCall call(h);
    const quelto::CAMCompetitor* owner =
        CKORClientObserver::FromHandle(h) == nullptr
            ? nullptr
            : CKORClientObserver::FromHandle(h)->AM().FindTransponderOwner(transponder);
    // Points into the competitor the application client holds, so the caller reads it but does not
    // own it. Null means no owner was found or the handle is unknown.
    return owner == nullptr ? nullptr : &owner->m_block;
}

ZEV_API const kor_systemsetup* kor_systemsetup_in_use(kor_handle* h)
{
    const quelto::CHandleCall call(h);
    const quelto::CAMSystemSetup* setup = CKORClientObserver::FromHandle(h) == nullptr
                                              ? nullptr
                                              : CKORClientObserver::FromHandle(h)->AM().GetSystemSetupInUse();
    // Null is a normal answer while no setup is in use, so callers have to test for it before
    // reading the record.
    return setup == nullptr ? nullptr : &setup->m_block;
}

ZEV_API bool kor_beacondownload_cancel(kor_handle* h)
{
    const quelto::CHandleCall call(h);
    // Needs just a live handle: neither the bound manager nor the active setup is tested here, and
    // the beacon client's answer is the result.
    return CKORClientObserver::FromHandle(h) != nullptr &&
           CKORClientObserver::FromHandle(h)->BM().CancelBeaconDownload();
}

ZEV_API bool kor_beacondownload_manual(kor_handle* h, uint32_t value, int64_t value2)
{
    const quelto::CHandleCall call(h);
    // Both values reach the beacon client as the caller gave them, with no check or conversion on
    // the way.
    return CKORClientObserver::FromHandle(h) != nullptr &&
           CKORClientObserver::FromHandle(h)->BM().StartManualBeaconDownload(value, value2);
}

}  // extern "C"
