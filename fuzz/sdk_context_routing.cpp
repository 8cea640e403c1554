// Frames of any module, protocol version and context id through one appliance connection with two
// bound handles, each with all its module clients: the input is a sequence of frames, each u8 op
// (bits 0-1 the context: 0 the connection itself, 1 and 2 the handles, 3 none; bit 2 a forced
// close by the server before it, bit 3 the module's stop for that context before it, bit 4 a
// commit before it, bit 5 a rollback, bit 6 the context bound again), u8 module (below 9 one of
// the appliance's modules, else the byte), u8 version (below 12 one of the versions the clients
// speak or refuse, else 0x1000000 plus the byte), u16 low half of the message id, u16 body length
// and the body; the frame's source address is its context, as in a module's start message. After
// every frame each handle's tables walk once over distinct objects, their indexes name objects of
// their keys, and every notified list holds live records.

#include <algorithm>
#include <functional>
#include <set>

#include "QueltoSDK.h"
#include "fuzz/FuzzSupport.h"
#include "sdk/api/KORClient.h"

using namespace quelto;
using ravelo::fuzz::Require;

namespace {

class SDiscard : public CBaseMessageQueue {
public:
    void Push(CMessage* message) override { delete message; }
    uint64_t GetQueuedBytes() override { return 0; }
};

constexpr uint16_t kModules[] = {2, 3, 0x10, 0x11, 0x13, 0x29, 0x2A, 0x2B, 0x25};
constexpr uint32_t kVersions[] = {0x1000042, 0x1000043, 0x1000044, 0x1000045, 0x1000046, 0x100000A,
                                  0x100000B, 0x1000008, 0x1000006, 0x1000001, 0x1000002, 0x1000003};

template <class Table>
void CheckTable(Table& table)
{
    std::set<const void*> seen;
    uint32_t n = 0;
    for (auto* item : table.GetItems()) {
        ++n;
        Require(seen.insert(item).second, "an object stands once in its table");
        // An addition of a key already held keeps both objects, the index naming the newer.
        const auto* found = table.Find(Table::KeyOf(*item));
        Require(found == nullptr || Table::KeyOf(*found) == Table::KeyOf(*item), "the index names its key's object");
    }
    Require(n == table.GetCount(), "the walk covers the table");
}

void CheckHandle(CKORClientObserver& h)
{
    CheckTable(h.HM().Devices());
    CheckTable(h.HM().IOTerminals());
    CheckTable(h.HM().Loops());
    CheckTable(h.HM().LoopPresets());
    CheckTable(h.HM().RFBaseStations());
    CheckTable(h.HM().RFBaseStationGroups());
    CheckTable(h.HM().RFTransponders());
    CheckTable(h.HM().Transponders());
    CheckTable(h.HM().TransponderGroups());
    CheckTable(h.BM().Configs());
    CheckTable(h.TM().Sectors());
    CheckTable(h.TM().Segments());
    CheckTable(h.TM().Sequences());
    CheckTable(h.TM().SequenceSegments());
    CheckTable(h.TM().TrackSolutions());
    CheckTable(h.TM().Groups());
    CheckTable(h.AM().Competitors());
    CheckTable(h.AM().SystemSetups());
}

// A notified list: change kind 0 to 4, records that are there (a clear lists none).
template <class Record>
void Notified(kor_handle*, uint32_t kind, const Record** records, uint32_t count, void*)
{
    Require(kind <= 4, "change kind");
    Require(kind != 4 || count == 0, "a clear lists nothing");
    volatile uint8_t sum = 0;
    for (uint32_t i = 0; i < count; ++i) {
        Require(records[i] != nullptr, "a notified record is there");
        sum = sum + reinterpret_cast<const uint8_t*>(records[i])[0];
    }
}

void Watch(kor_handle* h)
{
    kor_notify_device(h, Notified<kor_device>);
    kor_notify_loop(h, Notified<kor_loop>);
    kor_notify_rfbasestation(h, Notified<kor_rfbasestation>);
    kor_notify_transponder(h, Notified<kor_transponder>);
    kor_notify_beacondownloadconfig(h, Notified<kor_beacondownloadconfig>);
    kor_notify_sector(h, Notified<kor_sector>);
    kor_notify_segment(h, Notified<kor_segment>);
    kor_notify_competitor(h, Notified<kor_competitor>);
    kor_notify_systemsetup(h, Notified<kor_systemsetup>);
    kor_notify_timezone(h, Notified<kor_timezone>);
    for (uint32_t kind = 0; kind < CKORClientObserver::kKinds; ++kind)
        kor_objectdata_subscribe(h, kind);
}

void Event(CKORClientConnection& connection, uint32_t n, const std::function<void(CMessage&)>& body)
{
    CMessage event(kStreamEventBase + n);
    body(event);
    event.Rewind();
    connection.HandleStreamEvent(n, event);
}

void Bind(CKORClientConnection& connection, uint32_t context)
{
    Event(connection, STREAM_EVENT_SERVICE_BOUND,
          [&](CMessage& m) { m.Write(context).Write(uint32_t{7}).Write(uint16_t{10}); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SDiscard sdkQueue;
    CKORClientConnection connection(nullptr);
    CKORClientObserver* handles[2] = {};
    for (uint32_t id = 1; id <= 2; ++id) {
        auto context = std::make_unique<CKORClientObserver>(id, &connection, &sdkQueue, nullptr);
        handles[id - 1] = context.get();
        Require(connection.AddContext(std::move(context)) != nullptr, "the two handles register");
        Watch(handles[id - 1]->GetHandle());
        Bind(connection, id);
    }
    size_t at = 0;
    while (at + 7 <= size) {
        const uint8_t op = data[at];
        const uint16_t module = data[at + 1] < std::size(kModules) ? kModules[data[at + 1]] : data[at + 1];
        const uint32_t version =
            data[at + 2] < std::size(kVersions) ? kVersions[data[at + 2]] : 0x1000000 + data[at + 2];
        const uint32_t id = (uint32_t{module} << 16) | data[at + 3] | (uint32_t{data[at + 4]} << 8);
        size_t length = data[at + 5] | (size_t{data[at + 6]} << 8);
        at += 7;
        length = std::min(length, size - at);
        const uint32_t context = op & 3;
        if (op & 4)
            Event(connection, STREAM_EVENT_STATE, [](CMessage& m) { m.Write(uint32_t{9}); });
        if (op & 8)
            Event(connection, STREAM_EVENT_MODULE_STOPPED, [&](CMessage& m) { m.Write(context).Write(module); });
        if (op & 16)
            connection.CommitChanges(0);
        if (op & 32)
            connection.RollbackChanges();
        if (op & 64)
            Bind(connection, context);
        auto* message = new CMessage(id, 0, 0, version);
        message->SetSource(module, context);
        message->SetContextId(context);
        message->WriteBlock(data + at, length);
        at += length;
        message->PushHeader(kStreamEventBase + STREAM_EVENT_DATA);
        message->SetClientId(context);
        connection.HandleStreamData(STREAM_EVENT_DATA, message);
        for (CKORClientObserver* handle : handles)
            CheckHandle(*handle);
    }
    return 0;
}
