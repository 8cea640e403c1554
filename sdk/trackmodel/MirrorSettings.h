#pragma once
// What the mirror manager keeps of one appliance: its settings (on or off and three texts the SDK
// only passes on) with their edit form, and its status (a state byte and a text). The binary forms
// are counted texts without terminators; they do not depend on the protocol version.
//
// Threads: none; held by the mirror-manager client on the thread that pumps the SDK object.

#include <cstdint>
#include <string>

#include "sdk/core/TTObject.h"

namespace quelto {

class CMirrorSettings : public CTTObject {
public:
    CMirrorSettings() { m_typeName = "mirrorsettings"; }

    // u8 on (1) or off, then the three texts as u32 count and bytes. A read that runs past the
    // body leaves the settings as they were.
    void Serialize(CTTBuffer& buffer, bool read) override;

    bool m_on = false;
    std::string m_texts[3];
};

class CModifyMirrorSettings final : public CMirrorSettings {};

class CMirrorStatus final : public CTTObject {
public:
    CMirrorStatus() { m_typeName = "mirrorstatus"; }

    // u8 state, then the text as u32 count and bytes; all or nothing as above.
    void Serialize(CTTBuffer& buffer, bool read) override;

    uint8_t m_state = 0;
    std::string m_text;
};

}  // namespace quelto
