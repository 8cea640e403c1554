#include "sdk/objects/HMLoop.h"

#include <cstddef>
#include <iterator>

namespace quelto {

namespace {

constexpr uint64_t kExtras = CHMLoop::kExtrasBit;

// In the named writer's order.
constexpr SRecordField kFields[] = {
    QUELTO_FIELD(kor_loop, id, UInt32, 0x1, false),
    QUELTO_FIELD(kor_loop, systemsetupid, UInt32, 0x2, false),
    QUELTO_FIELD(kor_loop, looppresetid, UInt32, 0x4, true),
    QUELTO_FIELD(kor_loop, name, Text, 0x10000, true),
    QUELTO_FIELD(kor_loop, description, Text, 0x20000, true),
    QUELTO_FIELD(kor_loop, twowayid, UInt32, 0x8, true),
    QUELTO_FIELD(kor_loop, order, UInt32, 0x10, true),
    QUELTO_FIELD(kor_loop, xpos, UInt32, 0x100, true),
    QUELTO_FIELD(kor_loop, ypos, UInt32, 0x200, true),
    QUELTO_FIELD(kor_loop, latitude0, Int32, 0x400, true),
    QUELTO_FIELD(kor_loop, latitude1, Int32, 0x800, true),
    QUELTO_FIELD(kor_loop, longitude0, Int32, 0x1000, true),
    QUELTO_FIELD(kor_loop, longitude1, Int32, 0x2000, true),
    QUELTO_FIELD(kor_loop, squelch, UInt16, 0x4000, true),
    QUELTO_FIELD(kor_loop, gatetime, UInt16, 0x8000, true),
    QUELTO_FIELD(kor_loop, flags, UInt32, 0x20, true),
    QUELTO_FIELD(kor_loop, timingflags, UInt32, 0x40, true),
    QUELTO_FIELD(kor_loop, statusflags, UInt32, 0x80, true),
    QUELTO_ELEMENT("looptrigger0", kor_loop, looptrigger, 0, UInt32, kExtras, false),
    QUELTO_ELEMENT("looptrigger1", kor_loop, looptrigger, 1, UInt32, kExtras, false),
    QUELTO_ELEMENT("looptrigger2", kor_loop, looptrigger, 2, UInt32, kExtras, false),
};

// The layout of protocol 0x1000042 and older; the ids are the key words' again, never read.
constexpr SLegacyField kLegacyFields[] = {
    QUELTO_LEGACY_WORD(0, kor_loop, id),          QUELTO_LEGACY_WORD(4, kor_loop, systemsetupid),
    QUELTO_LEGACY_WORD(8, kor_loop, twowayid),    QUELTO_LEGACY_WORD(12, kor_loop, order),
    QUELTO_LEGACY_WORD(16, kor_loop, flags),      QUELTO_LEGACY_WORD(20, kor_loop, statusflags),
    QUELTO_LEGACY_WORD(24, kor_loop, xpos),       QUELTO_LEGACY_WORD(28, kor_loop, ypos),
    QUELTO_LEGACY_WORD(32, kor_loop, latitude0),  QUELTO_LEGACY_WORD(36, kor_loop, latitude1),
    QUELTO_LEGACY_WORD(40, kor_loop, longitude0), QUELTO_LEGACY_WORD(44, kor_loop, longitude1),
    QUELTO_LEGACY_TEXT(49, kor_loop, name),       QUELTO_LEGACY_TEXT(65, kor_loop, description),
};
constexpr std::span<const SLegacyField> kLegacyRead(kLegacyFields + 2, std::size(kLegacyFields) - 2);
constexpr size_t kLegacyMarker = 48;

}  // namespace

CHMLoop::CHMLoop(uint32_t systemSetupId, uint32_t id) : CHMConfigObject("loop", systemSetupId, id)
{
    m_block.order = kUnsetId;
    m_block.latitude0 = kUnsetCoordinate;
    m_block.latitude1 = kUnsetCoordinate;
    m_block.longitude0 = kUnsetCoordinate;
    m_block.longitude1 = kUnsetCoordinate;
    for (uint32_t& trigger : m_block.looptrigger)
        trigger = kUnsetId;
    m_block.squelch = 0xDECC;
    m_block.gatetime = 250;
}

std::span<const SRecordField> CHMLoop::Fields() { return kFields; }

void CHMLoop::CorrectRead()
{
    if (m_block.twowayid > kTwoWayIdMax)
        m_block.twowayid = 0;
}

void CHMLoop::SerializeLegacy(CTTBuffer& buffer, bool read)
{
    SerializeLegacyForm<kLegacyBlockSize>(buffer, read, read ? kLegacyRead : std::span(kLegacyFields), kLegacyMarker);
}

}  // namespace quelto
