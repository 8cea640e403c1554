#pragma once
// The hardware manager's event kinds behind one face, by their type names, for tests and fuzz
// targets that walk every kind: construct one with its keys, reach its block and the size of its
// binary form.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "sdk/objects/DateActivity.h"
#include "sdk/objects/HMCANMessage.h"
#include "sdk/objects/HMDeviceStatus.h"
#include "sdk/objects/HMDriverInfo.h"
#include "sdk/objects/HMIOEvent.h"
#include "sdk/objects/HMIOStatus.h"
#include "sdk/objects/HMLoopStatus.h"
#include "sdk/objects/HMLoopTrigger.h"
#include "sdk/objects/HMManualEvent.h"
#include "sdk/objects/HMPassing.h"
#include "sdk/objects/HMPassingTrigger.h"
#include "sdk/objects/HMRFTransponderGPSInfo.h"
#include "sdk/objects/HMRFTransponderSpeedInfo.h"
#include "sdk/objects/HMTransponderStatus.h"

namespace ravelo::test {

struct SEventKind {
    std::string name;
    std::unique_ptr<quelto::CTTObject> (*make)(uint32_t systemSetupId, uint32_t id);
    std::span<uint8_t> (*block)(quelto::CTTObject& object);
    uint32_t (*wireSize)(quelto::CTTObject& object, uint32_t version);
};

template <class T>
SEventKind EventKindOf(const char* name)
{
    SEventKind kind;
    kind.name = name;
    kind.make = [](uint32_t systemSetupId, uint32_t id) -> std::unique_ptr<quelto::CTTObject> {
        return std::make_unique<T>(systemSetupId, id);
    };
    kind.block = [](quelto::CTTObject& object) {
        auto& typed = dynamic_cast<T&>(object);
        return std::span<uint8_t>(reinterpret_cast<uint8_t*>(&typed.m_block), sizeof typed.m_block);
    };
    kind.wireSize = [](quelto::CTTObject& object, uint32_t version) {
        if constexpr (requires(T t) { t.GetWireSize(version); })
            return dynamic_cast<T&>(object).GetWireSize(version);
        else
            return T::kWireSize;
    };
    return kind;
}

inline const std::vector<SEventKind>& EventKinds()
{
    static const std::vector<SEventKind> kinds = {
        EventKindOf<quelto::CHMPassing>("passing"),
        EventKindOf<quelto::CHMPassingTrigger>("passingtrigger"),
        EventKindOf<quelto::CHMManualEvent>("manualevent"),
        EventKindOf<quelto::CHMLoopTrigger>("looptrigger"),
        EventKindOf<quelto::CHMIOStatus>("iostatus"),
        EventKindOf<quelto::CHMIOEvent>("ioevent"),
        EventKindOf<quelto::CHMDriverInfo>("driverinfo"),
        EventKindOf<quelto::CHMTransponderStatus>("transponderstatus"),
        EventKindOf<quelto::CDateActivity>("dateactivity"),
        EventKindOf<quelto::CHMLoopStatus>("loopstatus"),
        EventKindOf<quelto::CHMDeviceStatus>("devicestatus"),
        EventKindOf<quelto::CHMRFTransponderSpeedInfo>("rftransponderspeedinfo"),
        EventKindOf<quelto::CHMRFTransponderGPSInfo>("rftranspondergpsinfo"),
        EventKindOf<quelto::CHMCANMessage>("canmessage"),
    };
    return kinds;
}

inline const SEventKind* FindEventKind(const std::string& name)
{
    for (const SEventKind& kind : EventKinds())
        if (kind.name == name)
            return &kind;
    return nullptr;
}

}  // namespace ravelo::test
