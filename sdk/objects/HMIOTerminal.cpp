#include "sdk/objects/HMIOTerminal.h"

#include <cstddef>
#include <iterator>

namespace quelto {

namespace {

constexpr uint64_t kExtras = CHMIOTerminal::kExtrasBit;

// In the named writer's order. The wireless-input hold-off travels under its own key; the named
// reader leaves it to the binary form.
constexpr SRecordField kFields[] = {
    QUELTO_FIELD(kor_ioterminal, id, UInt32, 0x1, false),
    QUELTO_FIELD(kor_ioterminal, systemsetupid, UInt32, 0x2, false),
    QUELTO_FIELD(kor_ioterminal, name, Text, 0x200, true),
    QUELTO_FIELD(kor_ioterminal, description, Text, 0x400, true),
    QUELTO_FIELD(kor_ioterminal, order, UInt32, 0x4, true),
    QUELTO_FIELD(kor_ioterminal, xpos, UInt32, 0x20, true),
    QUELTO_FIELD(kor_ioterminal, ypos, UInt32, 0x40, true),
    QUELTO_FIELD(kor_ioterminal, latitude, Int32, 0x80, true),
    QUELTO_FIELD(kor_ioterminal, longitude, Int32, 0x100, true),
    QUELTO_FIELD(kor_ioterminal, flags, UInt32, 0x8, true),
    QUELTO_FIELD(kor_ioterminal, statusflags, UInt32, 0x10, true),
    QUELTO_ELEMENT("input0holdoff", kor_ioterminal, inputholdoff, 0, UInt16, kExtras, true),
    QUELTO_ELEMENT("io0flags", kor_ioterminal, ioflags, 0, UInt8, kExtras, true),
    QUELTO_ELEMENT("input1holdoff", kor_ioterminal, inputholdoff, 1, UInt16, kExtras, true),
    QUELTO_ELEMENT("io1flags", kor_ioterminal, ioflags, 1, UInt8, kExtras, true),
    QUELTO_ELEMENT("input2holdoff", kor_ioterminal, inputholdoff, 2, UInt16, kExtras, true),
    QUELTO_ELEMENT("io2flags", kor_ioterminal, ioflags, 2, UInt8, kExtras, true),
    QUELTO_ELEMENT("input3holdoff", kor_ioterminal, inputholdoff, 3, UInt16, kExtras, true),
    QUELTO_ELEMENT("io3flags", kor_ioterminal, ioflags, 3, UInt8, kExtras, true),
    QUELTO_ELEMENT("input4holdoff", kor_ioterminal, inputholdoff, 4, UInt16, kExtras, true),
    QUELTO_ELEMENT("io4flags", kor_ioterminal, ioflags, 4, UInt8, kExtras, true),
    QUELTO_ELEMENT("input5holdoff", kor_ioterminal, inputholdoff, 5, UInt16, kExtras, true),
    QUELTO_ELEMENT("io5flags", kor_ioterminal, ioflags, 5, UInt8, kExtras, true),
    QUELTO_ELEMENT("input6holdoff", kor_ioterminal, inputholdoff, 6, UInt16, kExtras, true),
    QUELTO_ELEMENT("io6flags", kor_ioterminal, ioflags, 6, UInt8, kExtras, true),
    QUELTO_ELEMENT("input7holdoff", kor_ioterminal, inputholdoff, 7, UInt16, kExtras, true),
    QUELTO_ELEMENT("io7flags", kor_ioterminal, ioflags, 7, UInt8, kExtras, true),
    QUELTO_FIELD(kor_ioterminal, toggle1period, UInt16, kExtras, true),
    QUELTO_FIELD(kor_ioterminal, toggle2period, UInt16, kExtras, true),
    QUELTO_FIELD(kor_ioterminal, wirelessinputholdoff, UInt16, kExtras, false),
};

// The layout of protocol 0x1000042 and older; the ids are the key words' again, never read.
constexpr SLegacyField kLegacyFields[] = {
    QUELTO_LEGACY_WORD(0, kor_ioterminal, id),           QUELTO_LEGACY_WORD(4, kor_ioterminal, systemsetupid),
    QUELTO_LEGACY_WORD(8, kor_ioterminal, order),        QUELTO_LEGACY_WORD(12, kor_ioterminal, flags),
    QUELTO_LEGACY_WORD(16, kor_ioterminal, statusflags), QUELTO_LEGACY_WORD(20, kor_ioterminal, xpos),
    QUELTO_LEGACY_WORD(24, kor_ioterminal, ypos),        QUELTO_LEGACY_WORD(28, kor_ioterminal, latitude),
    QUELTO_LEGACY_WORD(32, kor_ioterminal, longitude),   QUELTO_LEGACY_TEXT(37, kor_ioterminal, name),
    QUELTO_LEGACY_TEXT(53, kor_ioterminal, description),
};
constexpr std::span<const SLegacyField> kLegacyRead(kLegacyFields + 2, std::size(kLegacyFields) - 2);
constexpr size_t kLegacyMarker = 36;

}  // namespace

CHMIOTerminal::CHMIOTerminal(uint32_t systemSetupId, uint32_t id) : CHMConfigObject("ioterminal", systemSetupId, id)
{
    m_block.order = kUnsetId;
    m_block.latitude = kUnsetCoordinate;
    m_block.longitude = kUnsetCoordinate;
    m_block.toggle1period = 500;
    m_block.toggle2period = 250;
    m_block.wirelessinputholdoff = 80;
    for (uint16_t& holdoff : m_block.inputholdoff)
        holdoff = 40;
    for (uint8_t& flags : m_block.ioflags)
        flags = 3;
}

std::span<const SRecordField> CHMIOTerminal::Fields() { return kFields; }

void CHMIOTerminal::SerializeLegacy(CTTBuffer& buffer, bool read)
{
    SerializeLegacyForm<kLegacyBlockSize>(buffer, read, read ? kLegacyRead : std::span(kLegacyFields), kLegacyMarker);
}

}  // namespace quelto
