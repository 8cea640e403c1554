// Messages of an appliance's application manager into the SDK's client of it: the input is a
// sequence of messages, each u8 message (one of the module's ids, or any id), u8 flags (bit 0
// version 0x100000B rather than 0x100000A, bits 1-2 the context id, bit 3 a greeting first), u16
// body length, the body. After every message the competitor indexes name only held competitors,
// the tables walk over distinct items, and every notified list holds live items.

#include <algorithm>
#include <set>

#include "fuzz/FuzzSupport.h"
#include "sdk/appliance/AMComm.h"

using namespace quelto;
using ravelo::fuzz::Require;

namespace {

// Builds a fresh CAMComm for each input and feeds it the messages cut from the bytes, so state
// carries over between messages but not between inputs. SChecker inspects the lists while
// notifications run, and Consistent compares tables and indexes after each message. The ids listed
// here are reached through small values of a message's first byte.
constexpr uint32_t kIds[] = {0x100001, 0x100002, 0x100003, 0x100004, 0x100007, 0x100009, 0x10000A, 0x10000B,
                             0x10000C, 0x100018, 0x100019, 0x10001A, 0x10001B, 0x10001C, 0x100020, 0x100021,
                             0x100022, 0x100023, 0x100024, 0x100025, 0x100026, 0x100027, 0x100028, 0x100031,
                             0x100032, 0x100033, 0x100034, 0x100100, 0x100101};

struct SSink : CMessageSink {
    // The sink owns what the client sends and frees it at once.
    void SendMessage(CMessage* message) override { delete message; }
};

// Calling a method on the item reads it, so a freed item left in the list is touched here.
template <class T>
void Walk(const CCursorVector<T>& list)
{
    for (T* item : list)
        Require(item != nullptr && item->GetTypeName() != nullptr, "a notified item is live");
}

struct SChecker : CAMCommObserver, CAMEventDataObserver {
    CAMComm* comm = nullptr;
    void OnCompetitorsChanged(uint32_t kind, uint32_t, const CCursorVector<CAMCompetitor>& list) override
    {
        // Kind 4 is a clear; other kinds may bring an empty list as well.
        Require(kind != 4 || list.IsEmpty(), "a clear hands over an empty list");
        Walk(list);
    }
    void OnSystemSetupsChanged(uint32_t kind, uint32_t, const CCursorVector<CAMSystemSetup>& list) override
    {
        Require(kind != 4 || list.IsEmpty(), "a clear hands over an empty list");
        Walk(list);
    }
    void OnSystemSetupsReceived(uint32_t, const std::vector<CAMSystemSetup*>& list) override
    {
        // Byte 63 must be zero however long the text in the message was.
        for (auto* setup : list)
            Require(setup->m_block.description[63] == '\0', "texts stay terminated");
    }
    void OnTimezonesChanged(uint32_t, uint32_t, const std::vector<CAMTimezone*>& list) override
    {
        for (auto* zone : list)
            zone->GetOffset(0);
    }
    void OnLogsChanged(uint32_t, uint32_t, const CCursorVector<CLog>& list) override { Walk(list); }
    void OnClientSessionsChanged(uint32_t, uint32_t, const CCursorVector<CAMClientSession>& list) override
    {
        Walk(list);
    }
};

// Walks with the container's own cursor and returns the items' addresses. Three steps over two
// distinct items give n = 3 but a set of 2, which fails the check.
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

void Consistent(CAMComm& comm)
{
    const auto competitors = Items(comm.Competitors());
    for (auto* competitor : comm.Competitors().GetItems()) {
        CAMCompetitor* byGuid = comm.FindCompetitorByGuid(competitor->m_block.guid);
        // A GUID may lead to no competitor or to a different one, but not to one outside the
        // table. Only the address is looked up, so a stale pointer is caught without reading it.
        Require(byGuid == nullptr || competitors.count(byGuid) == 1, "a GUID names a held competitor");
        for (uint32_t number : {competitor->m_block.maintransponder, competitor->m_block.backuptransponder}) {
            CAMCompetitor* owner = comm.FindTransponderOwner(number);
            Require(owner == nullptr || competitors.count(owner) == 1, "a transponder names a held competitor");
        }
    }
    Require(comm.Competitors().GetGuidIndexSize() <= competitors.size(), "no more GUIDs than competitors");
    // Three competitors allow at most six entries, one for the main and one for the backup
    // transponder.
    Require(comm.Competitors().GetTransponderIndexSize() <= 2 * competitors.size(), "two numbers a competitor");
    Items(comm.SystemSetups());
    comm.GetTimezoneCorrection(0);
    // Ids without event data give null and are skipped.
    for (uint32_t id : {0u, 1u, 2u, 3u})
        if (CAMEventData* data = comm.FindEventData(id)) {
            Items(data->Logs());
            Items(data->ClientSessions());
        }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The sink and the checker are declared before comm, so they outlive it and stay valid while
    // it is destroyed.
    SSink sink;
    SChecker checker;
    CAMComm comm(&sink);
    comm.SetUserLevel(10);
    comm.AddObserver(&checker);
    for (int i = 0; i < 3; ++i)
        comm.CreateEventData()->AddObserver(&checker);
    size_t at = 0;
    // A message needs its four head bytes; one to three bytes left at the end are ignored.
    while (at + 4 <= size) {
        const uint8_t which = data[at];
        const uint8_t flags = data[at + 1];
        // The low byte comes first: 0x2C 0x01 gives 300.
        size_t length = data[at + 2] | (size_t{data[at + 3]} << 8);
        at += 4;
        // A length beyond the input is cut to what is left, so the last message may be shorter
        // than announced.
        length = std::min(length, size - at);
        const uint32_t version = (flags & 1) != 0 ? 0x100000B : 0x100000A;
        if ((flags & 8) != 0) {
            auto* greeting = new CMessage(CAMComm::kGreeting, 0, 0, version);
            greeting->SetSource(0x10, 1);
            // The message is handed over here and not touched or freed afterwards.
            comm.OnMessage(greeting);
            comm.SubscribeKind(true, AM_COMPETITORS);
        }
        // The table has 29 ids: 2 gives 0x100003 and 28 gives 0x100101, while 29 falls through to
        // 0x10001D.
        const uint32_t id = which < std::size(kIds) ? kIds[which] : 0x100000 | which;
        auto* message = new CMessage(id, 0, 0, version);
        message->SetSource(0x10, 1);
        // Flags of 0x06 give context 3.
        message->SetContextId((flags >> 1) & 3);
        message->WriteBlock(data + at, length);
        message->Rewind();
        at += length;
        comm.OnMessage(message);
        Consistent(comm);
    }
    return 0;
}
