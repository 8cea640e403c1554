// Batches from an appliance into the hardware manager's event containers: the input is a sequence
// of messages, each u8 container (of the fifteen), u8 operation (full load, added, changed,
// removed, the current-state id, request results), u8 flags (index, keep items, setup filter,
// protocol version), u16 body length, the body. After every message the container's table, index
// and current state must agree with each other and with what its observer was told.

#include <algorithm>
#include <set>
#include <tuple>

#include "fuzz/ContainerChecks.h"
#include "fuzz/FuzzSupport.h"
#include "sdk/hardware/EventContainers.h"
#include "sdk/hardware/PassingContainer.h"

using namespace quelto;
using ravelo::fuzz::Require;

namespace {

constexpr uint32_t kVersions[] = {0x1000042, 0x1000043, 0x1000044, 0x1000045};

// Every list it is handed holds live items; a clear hands over an empty one; a deletion hands over
// items no longer in the table.
struct SChecker : CHMEventDataObserver {
    template <class T>
    void List(uint32_t kind, CCursorVector<T>& list)
    {
        ravelo::fuzz::CheckNotifiedList(kind, list);
    }
    void OnCANMessages(uint32_t k, uint32_t, CCursorVector<CHMCANMessage>& l) override { List(k, l); }
    void OnDateActivities(uint32_t k, uint32_t, CCursorVector<CDateActivity>& l) override { List(k, l); }
    void OnDeviceStatuses(uint32_t k, uint32_t, CCursorVector<CHMDeviceStatus>& l) override { List(k, l); }
    void OnDriverInfos(uint32_t k, uint32_t, CCursorVector<CHMDriverInfo>& l) override { List(k, l); }
    void OnIOEvents(uint32_t k, uint32_t, CCursorVector<CHMIOEvent>& l) override { List(k, l); }
    void OnIOStatuses(uint32_t k, uint32_t, CCursorVector<CHMIOStatus>& l) override { List(k, l); }
    void OnLoopTriggers(uint32_t k, uint32_t, CCursorVector<CHMLoopTrigger>& l) override { List(k, l); }
    void OnLoopStatuses(uint32_t k, uint32_t, CCursorVector<CHMLoopStatus>& l) override { List(k, l); }
    void OnManualEvents(uint32_t k, uint32_t, CCursorVector<CHMManualEvent>& l) override { List(k, l); }
    void OnPassings(uint32_t k, uint32_t, CCursorVector<CHMPassing>& l) override { List(k, l); }
    void OnPassingTriggers(uint32_t k, uint32_t, CCursorVector<CHMPassingTrigger>& l) override { List(k, l); }
    void OnRFTransponderGPSInfos(uint32_t k, uint32_t, CCursorVector<CHMRFTransponderGPSInfo>& l) override
    {
        List(k, l);
    }
    void OnRFTransponderSpeedInfos(uint32_t k, uint32_t, CCursorVector<CHMRFTransponderSpeedInfo>& l) override
    {
        List(k, l);
    }
    void OnTransponderActivities(uint32_t k, uint32_t, CCursorVector<CTransponderActivity>& l) override { List(k, l); }
    void OnTransponderStatuses(uint32_t k, uint32_t, CCursorVector<CHMTransponderStatus>& l) override { List(k, l); }
    template <class T>
    void Record(uint32_t kind, T* record)
    {
        Require((kind == 4) == (record == nullptr), "a record with every kind but 4");
    }
    void OnCurrentDeviceStatus(uint32_t k, CHMDeviceStatus* r) override { Record(k, r); }
    void OnCurrentDriverInfo(uint32_t k, CHMDriverInfo* r) override { Record(k, r); }
    void OnCurrentIOStatus(uint32_t k, CHMIOStatus* r) override { Record(k, r); }
    void OnCurrentLoopStatus(uint32_t k, CHMLoopStatus* r) override { Record(k, r); }
    void OnCurrentLoopTrigger(uint32_t k, CHMLoopTrigger* r) override { Record(k, r); }
    void OnCurrentTransponderStatus(uint32_t k, CHMTransponderStatus* r) override { Record(k, r); }
};

template <class C>
void Consistent(C& container)
{
    const std::set<const void*> items = ravelo::fuzz::CheckTable(container);
    if constexpr (requires { container.GetCurrentHead(); }) {
        uint32_t current = 0;
        for (auto* record = container.GetCurrentHead(); record != nullptr; record = container.GetCurrentNext())
            Require(items.count(record) == 0 && ++current <= container.GetCurrentCount(),
                    "current records are own copies");
        Require(current == container.GetCurrentCount(), "the current walk covers the index");
    }
}

template <class C>
void Apply(C& container, uint8_t operation, uint8_t flags, CMessage& message)
{
    container.SetOptions((flags & 1) != 0, (flags & 2) != 0, 0xFFFFFFFF);
    if ((flags & 4) != 0)
        container.SubscribeData(true, true, 5);
    const uint32_t base = container.GetBaseId();
    switch (operation % 6) {
    case 4:
        message.SetId(container.GetCurrentId() != 0 ? container.GetCurrentId() : base);
        container.HandleBatch(message);
        break;
    case 5:
        if constexpr (requires { container.OnRequestItems(message); })
            container.OnRequestItems(message);
        break;
    default:
        message.SetId(base + operation % 6);
        container.HandleBatch(message);
    }
    if ((flags & 8) != 0)
        container.Clear((flags & 16) != 0);
    Consistent(container);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SChecker checker;
    SChecker* o = &checker;
    std::tuple<CCANMessageContainer, CDateActivityContainer, CDeviceStatusContainer, CDriverInfoContainer,
               CIOEventContainer, CIOStatusContainer, CLoopTriggerContainer, CLoopStatusContainer,
               CManualEventContainer, CPassingContainer, CPassingTriggerContainer, CRFTransponderGPSInfoContainer,
               CRFTransponderSpeedInfoContainer, CTransponderActivityContainer, CTransponderStatusContainer>
        containers(o, o, o, o, o, o, o, o, o, o, o, o, o, o, o);
    size_t at = 0;
    while (at + 5 <= size) {
        const uint8_t which = data[at] % 15;
        const uint8_t operation = data[at + 1];
        const uint8_t flags = data[at + 2];
        size_t length = data[at + 3] | (size_t{data[at + 4]} << 8);
        at += 5;
        length = std::min(length, size - at);
        CMessage message(0, 3, 0, kVersions[(flags >> 5) & 3]);
        message.WriteBlock(data + at, length);
        message.Rewind();
        at += length;
        uint8_t index = 0;
        std::apply([&](auto&... c) { ((index++ == which ? Apply(c, operation, flags, message) : void()), ...); },
                   containers);
    }
    return 0;
}
