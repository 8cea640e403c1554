#pragma once
// The hardware manager's settings: 34 signed words carried unchanged (word 0 is the record's key),
// with no named form. The hardware-manager client owns one and fills it from the settings message.

#include <cstdint>

#include "sdk/core/TTObject.h"

namespace quelto {

class CHMHardwareManagerSettings final : public CTTObject {
public:
    static constexpr int kWordCount = 34;

    explicit CHMHardwareManagerSettings(uint32_t key = 0);

    // Word 0, then the whole 136-byte block. Reading starts after word 0 (its reader skips it) and
    // keeps word 0; a block that does not fit leaves the settings as they were.
    void Serialize(CTTBuffer& buffer, bool read) override;

    int32_t m_words[kWordCount];
};

}  // namespace quelto
