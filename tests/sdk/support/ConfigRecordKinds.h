#pragma once
// The hardware configuration kinds behind one face, by their type names, for tests, fuzz targets
// and benchmarks that walk every kind: construct one with its keys, reach its block, its extras and
// the mask of its JSON text.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "sdk/objects/HMDevice.h"
#include "sdk/objects/HMIOTerminal.h"
#include "sdk/objects/HMLoop.h"
#include "sdk/objects/HMLoopPreset.h"
#include "sdk/objects/HMRFBaseStation.h"
#include "sdk/objects/HMRFBaseStationGroup.h"
#include "sdk/objects/HMRFTransponder.h"
#include "sdk/objects/HMTransponder.h"
#include "sdk/objects/HMTransponderGroup.h"

namespace ravelo::test {

struct SConfigKind {
    std::string name;
    bool wideKey;  // the device: a 64-bit id after the system-setup id
    std::unique_ptr<quelto::CTTObject> (*make)(uint32_t systemSetupId, uint64_t id);
    std::span<uint8_t> (*block)(quelto::CTTObject& object);
    quelto::CHMRecordExtras* (*extras)(quelto::CTTObject& object);  // null for the loop preset
    uint64_t (*jsonMask)(quelto::CTTObject& object);                // 0: no JSON mask of its own
};

template <class T>
SConfigKind ConfigKindOf(const char* name)
{
    SConfigKind kind;
    kind.name = name;
    kind.wideKey = std::is_same_v<T, quelto::CHMDevice>;
    kind.make = [](uint32_t systemSetupId, uint64_t id) -> std::unique_ptr<quelto::CTTObject> {
        if constexpr (std::is_same_v<T, quelto::CHMDevice>)
            return std::make_unique<T>(systemSetupId, id);
        else
            return std::make_unique<T>(systemSetupId, static_cast<uint32_t>(id));
    };
    kind.block = [](quelto::CTTObject& object) {
        auto& typed = dynamic_cast<T&>(object);
        return std::span<uint8_t>(reinterpret_cast<uint8_t*>(&typed.m_block), sizeof typed.m_block);
    };
    kind.extras = [](quelto::CTTObject& object) -> quelto::CHMRecordExtras* {
        if constexpr (std::is_same_v<T, quelto::CHMLoopPreset>)
            return nullptr;
        else
            return &dynamic_cast<T&>(object).Extras();
    };
    kind.jsonMask = [](quelto::CTTObject& object) -> uint64_t {
        if constexpr (requires(T t) { t.GetJsonMask(); })
            return dynamic_cast<T&>(object).GetJsonMask();
        else
            return 0;
    };
    return kind;
}

inline const std::vector<SConfigKind>& ConfigKinds()
{
    static const std::vector<SConfigKind> kinds = {
        ConfigKindOf<quelto::CHMLoop>("loop"),
        ConfigKindOf<quelto::CHMLoopPreset>("looppreset"),
        ConfigKindOf<quelto::CHMRFBaseStation>("rfbasestation"),
        ConfigKindOf<quelto::CHMRFBaseStationGroup>("rfbasestationgroup"),
        ConfigKindOf<quelto::CHMIOTerminal>("ioterminal"),
        ConfigKindOf<quelto::CHMRFTransponder>("rftransponder"),
        ConfigKindOf<quelto::CHMTransponder>("transponder"),
        ConfigKindOf<quelto::CHMTransponderGroup>("transpondergroup"),
        ConfigKindOf<quelto::CHMDevice>("device"),
    };
    return kinds;
}

inline const SConfigKind* FindConfigKind(const std::string& name)
{
    for (const SConfigKind& kind : ConfigKinds())
        if (kind.name == name)
            return &kind;
    return nullptr;
}

}  // namespace ravelo::test
