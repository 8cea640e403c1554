// Batches from an appliance into the hardware manager's event containers: the input is a sequence
// of messages, each u8 container (of the fifteen), u8 operation (full load, added, changed,
// removed, the current-state id, request results), u8 flags (index, keep items, setup filter,
// protocol version), u16 body length, the body. After every message the container's table, index
// and current state must agree with each other and with what its observer was told.

#include <algorithm>
#include <set>
#include <tuple>

#include "fuzz/ContainerChecks.h"
#include "fuzz/EventChecks.h"
#include "fuzz/FuzzSupport.h"
#include "sdk/hardware/EventContainers.h"
#include "sdk/hardware/PassingContainer.h"

using namespace quelto;
using ravelo::fuzz::Require;

namespace {

constexpr uint32_t kVersions[] = {0x1000042, 0x1000043, 0x1000044, 0x1000045};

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
    ravelo::fuzz::Consistent(container);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ravelo::fuzz::EventListChecker checker;
    ravelo::fuzz::EventListChecker* o = &checker;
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
