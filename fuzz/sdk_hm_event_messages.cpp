// Event-data messages into the hardware manager's event-data client: the input is a sequence of
// steps, each u8 message (any id the configuration client routes to event data) or a call of the
// client (subscribe, options, window, setup, edits, commit, observer), u8 flags (protocol version
// 0x1000042 to 0x1000045, user level), u16 body length, the body. Messages are handed over as the
// configuration client does (dispatching, then a deferred window). After every step each store
// walks once over distinct objects, its index names only them, and what the observer was handed
// was live.

#include <algorithm>
#include <cstring>
#include <vector>

#include "fuzz/ContainerChecks.h"
#include "fuzz/EventChecks.h"
#include "sdk/hardware/HMComm.h"

using namespace quelto;
using ravelo::fuzz::Require;

namespace {

constexpr uint32_t kVersions[] = {0x1000042, 0x1000043, 0x1000044, 0x1000045};
constexpr uint32_t kKey = 3;

class CDropQueue : public CBaseMessageQueue {
public:
    void Push(CMessage* message) override { delete message; }
    uint64_t GetQueuedBytes() override { return 0; }
};

const std::vector<uint32_t>& EventIds()
{
    static const std::vector<uint32_t> ids = [] {
        std::vector<uint32_t> out;
        for (uint32_t id = 0x30000; id <= 0x30300; ++id)
            if (CHMComm::IsEventDataId(id))
                out.push_back(id);
        return out;
    }();
    return ids;
}

using SChecker = ravelo::fuzz::EventListChecker;

void Call(CHMEventData& client, SChecker& checker, uint8_t call, uint32_t argument)
{
    switch (call % 8) {
    case 0:
        client.Subscribe((argument & 0x100) == 0, argument % 37);
        break;
    case 1:
        client.SetSubscriptionOptions(argument % 37, argument & 1, argument & 2, argument >> 8);
        break;
    case 2:
        client.SetTimeWindow(argument % 3 == 0 ? CHMEventData::kOpenTime : int64_t{argument}, CHMEventData::kOpenTime,
                             CParameters());
        break;
    case 3:
        client.SetSystemSetup(argument % 3 + 4, (argument & 0x100) == 0);
        break;
    case 4:
        client.InsertCANMessage();
        client.InsertManualEvent();
        client.UpdateManualEvent(argument % 32);
        client.UpdatePassing(argument % 32);
        client.UpdateTransponderActivity(argument % 32);
        break;
    case 5:
        if (argument % 2 == 0)
            client.CommitChanges(argument);
        else
            client.DiscardChanges();
        break;
    case 6:
        client.SetConnection(argument, kVersions[argument % 4]);
        break;
    default:
        if (argument % 2 == 0)
            checker.DetachEventData(&client);
        else
            checker.AttachEventData(&client);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint32_t>& ids = EventIds();
    CDropQueue queue;
    SChecker checker;
    CHMEventData client(kKey, queue);
    checker.AttachEventData(&client);
    client.SetConnection(9, 0x1000045);
    client.SetTimeWindow(CHMEventData::kOpenTime, CHMEventData::kOpenTime, CParameters());
    client.SetSystemSetup(5, true);
    size_t at = 0;
    while (at + 4 <= size) {
        const uint8_t which = data[at];
        const uint8_t flags = data[at + 1];
        size_t length = data[at + 2] | (size_t{data[at + 3]} << 8);
        at += 4;
        length = std::min(length, size - at);
        client.SetUserLevel((flags >> 2) * 4);
        if (which >= ids.size()) {
            uint32_t argument = 0;
            std::memcpy(&argument, data + at, std::min<size_t>(length, 4));
            Call(client, checker, flags, argument);
        } else {
            auto* message = new CMessage(ids[which], 3, 0, kVersions[flags & 3]);
            message->SetSource(3, 7);
            message->SetContextId(kKey);
            message->WriteBlock(data + at, length);
            message->Rewind();
            client.m_dispatching = true;
            client.OnMessage(message);
            client.m_dispatching = false;
            client.ApplyDeferredWindow();
        }
        at += length;
        ravelo::fuzz::Consistent(client.CANMessages());
        ravelo::fuzz::Consistent(client.DateActivities());
        ravelo::fuzz::Consistent(client.DeviceStatuses());
        ravelo::fuzz::Consistent(client.DriverInfos());
        ravelo::fuzz::Consistent(client.IOEvents());
        ravelo::fuzz::Consistent(client.IOStatuses());
        ravelo::fuzz::Consistent(client.LoopTriggers());
        ravelo::fuzz::Consistent(client.LoopStatuses());
        ravelo::fuzz::Consistent(client.ManualEvents());
        ravelo::fuzz::Consistent(client.Passings());
        ravelo::fuzz::Consistent(client.PassingTriggers());
        ravelo::fuzz::Consistent(client.GPSInfos());
        ravelo::fuzz::Consistent(client.SpeedInfos());
        ravelo::fuzz::Consistent(client.TransponderActivities());
        ravelo::fuzz::Consistent(client.TransponderStatuses());
    }
    return 0;
}
