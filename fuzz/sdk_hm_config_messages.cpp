// Module-3 configuration messages into the hardware-manager client: the input is a sequence of
// steps, each u8 message (the presence messages, the setup reply, the settings and the four
// batches of the nine tables) or a call of the client (subscribe, request kinds, edits, commit,
// rights), u8 flags (protocol version 0x1000042 to 0x1000045, user level), u16 body length, the
// body. After every step each table walks once over distinct objects, its index names only them,
// and what the observers were handed was live.

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "fuzz/ContainerChecks.h"
#include "sdk/hardware/HMComm.h"

using namespace quelto;
using ravelo::fuzz::Require;

namespace {

// Indexed by the low two bits of the flags, so the table must keep four entries.
constexpr uint32_t kVersions[] = {0x1000042, 0x1000043, 0x1000044, 0x1000045};
// Each entry is the first of four consecutive message ids, one per batch operation of a table.
// Slot 5 gives kBases[1] + 1 = 0x30023. No two of these ranges overlap.
constexpr uint32_t kBases[] = {0x30012, 0x30022, 0x30026, 0x3011C, 0x30204, 0x30200, 0x30208, 0x30042, 0x3003E};
// Reached by the slots just after the 36 batch ids: slot 37 gives 0x30002.
constexpr uint32_t kPresence[] = {0x30001, 0x30002, 0x30003, 0x30005, 0x30069};

// Deletes each message the client sends and reports nothing queued, so no backlog is ever visible
// to the client.
class CDropQueue : public CBaseMessageQueue {
public:
    void Push(CMessage* message) override { delete message; }
    uint64_t GetQueuedBytes() override { return 0; }
};

// Every list it is handed holds objects it can read.
struct SChecker : CHMCommObserver {
    // The list is not const because the walk moves its own cursor. The general list check runs
    // first, then every item is read.
    template <class T>
    void List(uint32_t kind, CCursorVector<T>& list)
    {
        ravelo::fuzz::CheckNotifiedList(kind, list);
        for (T* item = list.GetHead(); item != nullptr; item = list.GetNext())
            m_sum += static_cast<uint64_t>(item->m_block.id);  // reads each object
    }
    // The sum is not checked; it only gives the reads a result to go into.
    uint64_t m_sum = 0;
    void OnDevicesChanged(uint32_t k, uint32_t, CCursorVector<CHMDevice>& l) override { List(k, l); }
    void OnIOTerminalsChanged(uint32_t k, uint32_t, CCursorVector<CHMIOTerminal>& l) override { List(k, l); }
    void OnLoopsChanged(uint32_t k, uint32_t, CCursorVector<CHMLoop>& l) override { List(k, l); }
    void OnLoopPresetsChanged(uint32_t k, uint32_t, CCursorVector<CHMLoopPreset>& l) override { List(k, l); }
    void OnRFBaseStationsChanged(uint32_t k, uint32_t, CCursorVector<CHMRFBaseStation>& l) override { List(k, l); }
    void OnRFBaseStationGroupsChanged(uint32_t k, uint32_t, CCursorVector<CHMRFBaseStationGroup>& l) override
    {
        List(k, l);
    }
    void OnRFTranspondersChanged(uint32_t k, uint32_t, CCursorVector<CHMRFTransponder>& l) override { List(k, l); }
    void OnTranspondersChanged(uint32_t k, uint32_t, CCursorVector<CHMTransponder>& l) override { List(k, l); }
    void OnTransponderGroupsChanged(uint32_t k, uint32_t, CCursorVector<CHMTransponderGroup>& l) override
    {
        List(k, l);
    }
};

// Turns one step into a client call: the flags byte picks the call and the body supplies the
// argument. Remainders keep ids small, so separate steps often name the same object.
void Call(CHMComm& comm, uint8_t call, uint32_t argument)
{
    switch (call % 8) {
    case 0:
        // Gives a setup number from 5 to 7.
        comm.SubscribeSystemSetup(argument % 3 + 5);
        break;
    case 1:
        // Bit 8 of the argument turns the request off, and the remainder picks the kind from 0 to
        // 10: 0x103 is 259, so kind 6 is turned off.
        comm.SetObjectDataRequested((argument & 0x100) == 0, argument % 11);
        break;
    case 2:
        // Every fourth argument inserts with an unset id. Argument 36 inserts a loop that way,
        // while the update and the deletion both use id 4.
        comm.InsertLoop(argument % 4 == 0 ? kUnsetId : argument % 32);
        comm.UpdateTransponder(argument % 32);
        comm.DeleteIOTerminal(argument % 32);
        break;
    case 3:
        comm.CommitChanges(argument);
        break;
    case 4:
        comm.DiscardChanges();
        break;
    case 5:
        comm.InsertRFBaseStation(argument % 8, argument % 4 == 0 ? kUnsetId : argument % 32);
        comm.SetIOTerminalOutputState(argument % 32, 1, 1);
        break;
    case 6:
        comm.IdentifyDevice(argument % 32);
        comm.FindTransponderByName("1");
        comm.FindRFTransponderByName("1");
        break;
    default:
        // An even argument removes, so the id is 0 or 2; an odd one creates.
        if (argument % 2 == 0)
            comm.RemoveEventData(argument % 4);
        else
            comm.CreateEventData();
    }
}

}  // namespace

// The client holds on to the queue, so the queue is declared first and destroyed last. Each step
// is either a message or a call, and both end in the same table checks.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CDropQueue queue;
    CHMComm comm(queue, nullptr);
    SChecker checker;
    checker.AttachComm(&comm);
    size_t at = 0;
    while (at + 4 <= size) {
        const uint8_t which = data[at];
        const uint8_t flags = data[at + 1];
        size_t length = data[at + 2] | (size_t{data[at + 3]} << 8);
        at += 4;
        length = std::min(length, size - at);
        // The level is set before the step acts, from 0 to 252 in steps of 4. Bit 2 of the flags
        // counts in both the level and the call number: flags 0x0B means level 8 and call 3, a
        // commit.
        comm.SetUserLevel((flags >> 2) * 4);
        constexpr size_t kBatchIds = std::size(kBases) * 4;
        // There are 36 + 5 + 1 = 42 slots, the last being a client call. Bytes 252 to 255 wrap
        // round to slots 0 to 3.
        const size_t slot = which % (kBatchIds + std::size(kPresence) + 1);
        if (slot == kBatchIds + std::size(kPresence)) {
            // A body shorter than four bytes leaves the rest of the argument zero, and an empty
            // one gives 0; bytes past the fourth are ignored.
            uint32_t argument = 0;
            std::memcpy(&argument, data + at, std::min<size_t>(length, 4));
            Call(comm, flags, argument);
        } else {
            const uint32_t id = slot < kBatchIds ? kBases[slot / 4] + slot % 4 : kPresence[slot - kBatchIds];
            auto* message = new CMessage(id, 3, 0, kVersions[flags & 3]);
            message->SetSource(3, 7);
            message->WriteBlock(data + at, length);
            message->Rewind();
            comm.OnMessage(message);
        }
        at += length;
        // Runs after calls as well as messages, since edits, commits and discards can change the
        // tables too.
        ravelo::fuzz::CheckTable(comm.Devices());
        ravelo::fuzz::CheckTable(comm.IOTerminals());
        ravelo::fuzz::CheckTable(comm.Loops());
        ravelo::fuzz::CheckTable(comm.LoopPresets());
        ravelo::fuzz::CheckTable(comm.RFBaseStations());
        ravelo::fuzz::CheckTable(comm.RFBaseStationGroups());
        ravelo::fuzz::CheckTable(comm.RFTransponders());
        ravelo::fuzz::CheckTable(comm.Transponders());
        ravelo::fuzz::CheckTable(comm.TransponderGroups());
    }
    return 0;
}
