#pragma once
// A passing as the first hit of a transponder reports it ("passingtrigger").

#include <cstddef>

#include "sdk/objects/HMEventObject.h"

namespace quelto {

class CHMPassingTrigger final : public CHMEventObject<ZEV::CPassingTrigger, CHMPassingTrigger> {
public:
    static constexpr size_t kZoneByte = 38;

    CHMPassingTrigger(uint32_t systemSetupId, uint32_t id);

    static std::span<const SRecordField> Fields();
    // "transponderid" comes as the printed code or a number, for the transponder type in flags.
    void AfterNamedRead(const CParameters& parameters);
};

}  // namespace quelto
