/*
 * Defines the named fields of an RF base station, the values a fresh one starts with and the
 * repair of its mode after a binary read. The field table pairs each key with a mask bit, and the
 * header's JSON masks clear some of those bits, so renumbering a row means changing the masks too.
 */
#include "sdk/objects/HMRFBaseStation.h"

#include <cstddef>

namespace quelto {

namespace {

// In the named writer's order.
constexpr SRecordField kFields[] = {
    QUELTO_FIELD(kor_rfbasestation, id, UInt32, 0x1, false),
    QUELTO_FIELD(kor_rfbasestation, systemsetupid, UInt32, 0x2, false),
    QUELTO_FIELD(kor_rfbasestation, groupid, UInt32, 0x4, true),
    QUELTO_FIELD(kor_rfbasestation, name, Text, 0x800, true),
    QUELTO_FIELD(kor_rfbasestation, description, Text, 0x1000, true),
    QUELTO_FIELD(kor_rfbasestation, twowayid, UInt32, 0x8, true),
    QUELTO_FIELD(kor_rfbasestation, order, UInt32, 0x10, true),
    QUELTO_FIELD(kor_rfbasestation, xpos, UInt32, 0x80, true),
    QUELTO_FIELD(kor_rfbasestation, ypos, UInt32, 0x100, true),
    QUELTO_FIELD(kor_rfbasestation, latitude, Int32, 0x200, true),
    QUELTO_FIELD(kor_rfbasestation, longitude, Int32, 0x400, true),
    QUELTO_FIELD(kor_rfbasestation, mode, UInt8, 0x2000, true),
    QUELTO_FIELD(kor_rfbasestation, timesliceslot, UInt8, 0x4000, true),
    QUELTO_FIELD(kor_rfbasestation, flags, UInt32, 0x20, true),
    QUELTO_FIELD(kor_rfbasestation, statusflags, UInt32, 0x40, true),
};

}  // namespace

CHMRFBaseStation::CHMRFBaseStation(uint32_t systemSetupId, uint32_t id)
    : CHMConfigObject("rfbasestation", systemSetupId, id)
{
    // Zero is a real coordinate, so an unknown position needs a mark of its own.
    m_block.order = kUnsetId;
    m_block.latitude = kUnsetCoordinate;
    m_block.longitude = kUnsetCoordinate;
}

std::span<const SRecordField> CHMRFBaseStation::Fields() { return kFields; }

void CHMRFBaseStation::CorrectRead()
{
    // Modes 0 to 2 pass unchanged, while a 3 becomes 0.
    if (m_block.mode > kModeMax)
        m_block.mode = 0;
}

}  // namespace quelto
