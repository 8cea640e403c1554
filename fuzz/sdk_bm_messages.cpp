// Messages of an appliance's beacon manager into the SDK's client of it: the input is a sequence of
// messages, each u8 message (one of the module's ids, or any id), u8 flags (bits 0-1 the context
// id, bit 2 a start and a setup reply first, bit 3 a log request), u16 body length, the body. After
// every message the tables walk over distinct items, indexes name held items, logs hold their
// readings, and every notified list holds live items.

#include <algorithm>
#include <set>

#include "fuzz/FuzzSupport.h"
#include "sdk/appliance/BMComm.h"

using namespace quelto;
using ravelo::fuzz::Require;

namespace {

// A message byte below 20 is a position in this table, so inserting or reordering ids changes what
// an existing input means. Every id shares the upper half 0x29, which is also used to build ids
// for larger bytes.
constexpr uint32_t kIds[] = {0x290001, 0x290002, 0x290003, 0x290004, 0x290005, 0x290006, 0x290007,
                             0x290008, 0x290009, 0x29000A, 0x29000B, 0x29000C, 0x29000D, 0x29000E,
                             0x29000F, 0x290010, 0x290011, 0x290012, 0x290013, 0x290014};

// Takes ownership of what the client sends and drops it. No request is ever answered from here:
// replies reach the client only as messages fed by the loop below.
struct SSink : CMessageSink {
    void SendMessage(CMessage* message) override { delete message; }
};

template <class T>
void Walk(uint32_t kind, const CCursorVector<T>& list)
{
    // Change kind 4 is a clear, so its list must be empty; the other kinds may list items.
    Require(kind != 4 || list.IsEmpty(), "a clear hands over an empty list");
    // Calling a method on each item touches the object itself, which a null check alone would not
    // do.
    for (T* item : list)
        Require(item != nullptr && item->GetTypeName() != nullptr, "a notified item is live");
}

struct SChecker : CBMCommObserver, CBMEventDataObserver {
    void OnBeaconDownloadConfigs(uint32_t kind, uint32_t, const CCursorVector<CBMBeaconDownloadConfig>& list) override
    {
        Walk(kind, list);
    }
    void OnBeaconDownloadStatus(uint32_t kind, uint32_t, const CCursorVector<CBMBeaconDownloadStatus>& list) override
    {
        Walk(kind, list);
    }
    void OnBeaconDownloadTrigger(uint32_t kind, uint32_t, const CCursorVector<CBMBeaconDownloadTrigger>& list) override
    {
        Walk(kind, list);
    }
    void OnBeaconLogs(uint32_t kind, uint32_t, const CCursorVector<CBMBeaconLog>& list) override
    {
        Walk(kind, list);
        // The log keeps the position of this inner walk, so GetHeadData must come before the first
        // GetNextData.
        for (CBMBeaconLog* log : list)
            for (CBMBeaconData* data = log->GetHeadData(); data != nullptr; data = log->GetNextData())
                Require(data->GetTypeName() != nullptr, "a reading is live");
    }
};

// Walks a table by its own cursor and compares three numbers: steps taken, distinct pointers and
// the reported count. A walk over a, b, a takes 3 steps but collects 2 pointers, and fails.
template <class C>
void Items(C& container)
{
    std::set<const void*> items;
    uint32_t n = 0;
    for (auto* item = container.GetHead(); item != nullptr; item = container.GetNext(), ++n) {
        items.insert(item);
        auto* found = container.Find(item->m_block.id);
        // Find may return null or a different item with the same id. The result is compared as a
        // pointer and not dereferenced, so a stale index entry is reported rather than read.
        Require(found == nullptr || std::find(container.GetItems().begin(), container.GetItems().end(), found) !=
                                        container.GetItems().end(),
                "the index names a held item");
    }
    Require(items.size() == n && n == container.GetCount(), "the table walks once over distinct items");
}

void Consistent(CBMComm& comm)
{
    Items(comm.Configs());
    // An id without event data is passed over.
    for (uint32_t id : {1u, 2u, 3u})
        if (CBMEventData* data = comm.FindEventData(id)) {
            Items(data->Statuses());
            Items(data->Triggers());
            // Trigger 12 is the one the main loop requests logs for.
            for (uint32_t trigger : {0u, 1u, 12u}) {
                uint32_t n = 0;
                for (CBMBeaconLog* log = data->Logs().GetFirstLog(trigger); log != nullptr;
                     log = data->Logs().GetNextLog(trigger))
                    ++n;
                Require(n == data->Logs().GetLogCount(trigger), "a trigger's logs walk once");
            }
        }
}

}  // namespace

// The sink and the checker are declared before the client, so they are destroyed after it and stay
// valid for as long as it can call them.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SSink sink;
    SChecker checker;
    CBMComm comm(&sink);
    comm.SetUserLevel(10);
    comm.AddObserver(&checker);
    comm.SubscribeObjectData(true, BM_CONFIGS);
    // The three event data differ in their options: i = 0 gives statuses true/true and triggers
    // false/true, i = 1 gives false/true and true/true, i = 2 gives true/false and false/false.
    for (uint32_t i = 0; i < 3; ++i) {
        CBMEventData* eventData = comm.CreateEventData();
        eventData->SetTimeRange(0, kOpenTime, CParameters());
        eventData->AddObserver(&checker);
        eventData->SetOptions(BM_STATUS, i != 1, i != 2, kUnsetId);
        eventData->SetOptions(BM_TRIGGERS, i == 1, i != 2, kUnsetId);
        eventData->Subscribe(true, BM_STATUS);
        eventData->Subscribe(true, BM_TRIGGERS);
    }
    size_t at = 0;
    while (at + 4 <= size) {
        const uint8_t which = data[at];
        const uint8_t flags = data[at + 1];
        // The length is little-endian: bytes 0x34 0x12 give 0x1234. It is cut to what remains only
        // after the header is skipped; the loop condition keeps that subtraction from wrapping.
        size_t length = data[at + 2] | (size_t{data[at + 3]} << 8);
        at += 4;
        length = std::min(length, size - at);
        // Hands a new message to the client, which takes it over; nothing here touches it
        // afterwards. Rewind puts the read position back at the start of the body just written.
        auto feed = [&](uint32_t id, const void* body, size_t n) {
            auto* message = new CMessage(id, 0, 0, kBMVersion);
            message->SetSource(kBMModule, 1);
            message->SetContextId(flags & 3);
            message->WriteBlock(body, n);
            message->Rewind();
            comm.OnMessage(message);
        };
        // The subscription goes out between the start message and the setup reply, and the reply
        // carries the same setup number, 3, that was subscribed.
        if ((flags & 4) != 0) {
            const uint32_t setup = 3;
            feed(CBMComm::kStarted, nullptr, 0);
            comm.SubscribeSystemSetup(setup);
            feed(CBMComm::kSubscribeSetup, &setup, sizeof setup);
        }
        // The request comes before this step's message, which has the same context id and so can
        // act as its reply.
        if ((flags & 8) != 0)
            if (CBMEventData* eventData = comm.FindEventData(flags & 3))
                eventData->RequestBeaconLogs(12);
        // Byte 0 gives 0x290001 and byte 19 gives 0x290014. From 20 on the byte is the low part
        // itself, so 20 gives 0x290014 again and 0x30 gives 0x290030.
        const uint32_t id = which < std::size(kIds) ? kIds[which] : 0x290000 | which;
        feed(id, data + at, length);
        at += length;
        Consistent(comm);
    }
    return 0;
}
