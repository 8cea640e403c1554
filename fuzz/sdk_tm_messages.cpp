// Messages of an appliance's track-model module into the SDK's client of it: the input is a
// sequence of messages, each u8 message (one of the module's ids, or any id), u8 flags (bit 0 a
// module start and a setup reply first, bit 1 every kind requested first), u16 body length, the
// body. After every message the tables walk over distinct items, the routes are walked, and every
// held segment's bitmask is probed over and past its geometry.

#include <algorithm>
#include <set>

#include "fuzz/FuzzSupport.h"
#include "sdk/trackmodel/TMComm.h"

using namespace quelto;
using ravelo::fuzz::Require;

namespace {

constexpr uint32_t kIds[] = {0x130001, 0x130002, 0x130003, 0x130004, 0x130005, 0x130006, 0x130007, 0x130008,
                             0x130009, 0x13000A, 0x13000B, 0x13000C, 0x13000D, 0x13000E, 0x13000F, 0x130010,
                             0x130011, 0x130012, 0x130013, 0x130014, 0x130015, 0x130016, 0x130017, 0x130018,
                             0x130019, 0x13001A, 0x13001B, 0x13001C, 0x13001D};

struct SSink : CMessageSink {
    void SendMessage(CMessage* message) override { delete message; }
};

template <class T>
void Walk(uint32_t kind, const CCursorVector<T>& list)
{
    Require(kind != 4 || list.IsEmpty(), "a clear hands over an empty list");
    for (T* item : list)
        Require(item != nullptr && item->GetTypeName() != nullptr, "a notified item is live");
}

struct SChecker : CTMCommObserver {
    void OnSectorsChanged(uint32_t kind, uint32_t, const CCursorVector<CTMSector>& list) override { Walk(kind, list); }
    void OnSegmentsChanged(uint32_t kind, uint32_t, const CCursorVector<CTMSegment>& list) override
    {
        Walk(kind, list);
    }
    void OnSequenceSegmentsChanged(uint32_t kind, uint32_t, const CCursorVector<CTMSequenceSegment>& list) override
    {
        Walk(kind, list);
    }
};

template <class C>
std::set<const void*> Items(C& container)
{
    std::set<const void*> items;
    uint32_t n = 0;
    for (auto* item = container.GetHead(); item != nullptr; item = container.GetNext(), ++n)
        items.insert(item);
    Require(items.size() == n && n == container.GetCount(), "the table walks once over distinct items");
    return items;
}

void Consistent(CTMComm& comm)
{
    Items(comm.Sectors());
    Items(comm.Sequences());
    Items(comm.TrackSolutions());
    Items(comm.Groups());
    Items(comm.SequenceSegments());
    for (CTMSegment* segment : comm.Segments().GetItems()) {
        const uint32_t width = segment->m_block.bitmaskwidth;
        const uint32_t height = segment->m_block.bitmaskheight;
        for (uint32_t y : {0u, height / 2, height == 0 ? 0 : height - 1, height, 65535u})
            for (uint32_t x : {0u, width / 2, width == 0 ? 0 : width - 1, width, 65535u})
                segment->IsBitSet(x, y);
    }
    // Routes are ids: one that names no held sequence segment any more is only looked up.
    for (CTMSector* sector : comm.Sectors().GetItems())
        for (uint32_t id = sector->SequenceSegments().First(); id != kUnsetId; id = sector->SequenceSegments().Next())
            comm.FindSequenceSegment(id);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SSink sink;
    SChecker checker;
    CTMComm comm(&sink);
    comm.SetUserLevel(10);
    comm.AddObserver(&checker);
    size_t at = 0;
    while (at + 4 <= size) {
        const uint8_t which = data[at];
        const uint8_t flags = data[at + 1];
        size_t length = data[at + 2] | (size_t{data[at + 3]} << 8);
        at += 4;
        length = std::min(length, size - at);
        if ((flags & 2) != 0)
            for (uint32_t kind = 1; kind <= 6; ++kind)
                comm.RequestObjectData(true, kind);
        if ((flags & 1) != 0) {
            auto* started = new CMessage(CTMComm::kStarted, 0, 0, kTMVersion);
            started->SetSource(kTMModule, 1);
            comm.OnMessage(started);
            comm.SubscribeSystemSetup(0);
            auto* reply = new CMessage(CTMComm::kSubscribeSetup, 0, 0, kTMVersion);
            reply->SetSource(kTMModule, 1);
            reply->Write(uint32_t{0});
            reply->Rewind();
            comm.OnMessage(reply);
        }
        const uint32_t id = which < std::size(kIds) ? kIds[which] : 0x130000 | which;
        auto* message = new CMessage(id, 0, 0, kTMVersion);
        message->SetSource(kTMModule, 1);
        message->WriteBlock(data + at, length);
        message->Rewind();
        at += length;
        comm.OnMessage(message);
        Consistent(comm);
    }
    return 0;
}
