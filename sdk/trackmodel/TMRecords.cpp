/*
 * Moves the track model's records between their C blocks and two outside forms, named parameters
 * and the byte buffer. The field tables pair a member with its key, type and mask bit, and each
 * class exposes its table through Fields(). Track solutions and segments override the shared path
 * for their hexadecimal fields and cell bitmask. Within one record the bits must differ from each
 * other and from the class's kExtrasBit, since one field mask selects among them when writing.
 */
#include "sdk/trackmodel/TMRecords.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>

#include "sdk/core/TextHelpers.h"

namespace quelto {

namespace {

// Each table in the named writer's order.
constexpr SRecordField kGroupFields[] = {
    QUELTO_FIELD(kor_tracksolutiongroup, id, UInt32, 0x1, true),
    QUELTO_FIELD(kor_tracksolutiongroup, systemsetupid, UInt32, 0x2, false),
    QUELTO_FIELD(kor_tracksolutiongroup, flags, UInt32, 0x4, true),
    QUELTO_FIELD(kor_tracksolutiongroup, name, Text, 0x8, true),
    QUELTO_FIELD(kor_tracksolutiongroup, description, Text, 0x10, true),
};

// The loop and input fields are written and read as hexadecimal text after these.
constexpr SRecordField kSolutionFields[] = {
    QUELTO_FIELD(kor_tracksolution, id, UInt32, 0x1, true),
    QUELTO_FIELD(kor_tracksolution, systemsetupid, UInt32, 0x2, false),
    QUELTO_FIELD(kor_tracksolution, flags, UInt32, 0x4, true),
    QUELTO_FIELD(kor_tracksolution, length, Int64, 0x8, true),
    QUELTO_FIELD(kor_tracksolution, groupid, UInt32, 0x10, true),
    QUELTO_FIELD(kor_tracksolution, name, Text, 0x20, true),
    QUELTO_FIELD(kor_tracksolution, description, Text, 0x40, true),
};

// A member copied as raw bytes. The width is in bytes and must equal the member's size, because a
// read clears exactly that many bytes from the offset.
struct SHexField {
    const char* key;
    size_t offset;
    size_t width;
    uint64_t mask;
    bool read;  // "pitouts" is written but never read
};

// The bits carry on from the 0x40 of the last plain field and end just before kExtrasBit (0x2000).
// A width above 32 would also need a larger text buffer in SerializeParameters.
constexpr SHexField kSolutionHexFields[] = {
    {"lapcounters", offsetof(kor_tracksolution, lapcounters), 16, 0x80, true},
    {"pitins", offsetof(kor_tracksolution, pitins), 8, 0x100, true},
    {"pitcounters", offsetof(kor_tracksolution, pitcounters), 8, 0x200, true},
    {"pitouts", offsetof(kor_tracksolution, pitouts), 8, 0x400, false},
    {"blendline", offsetof(kor_tracksolution, blendline), 4, 0x800, true},
    {"inputs", offsetof(kor_tracksolution, inputs), 32, 0x1000, true},
};

// Split over two tables so that the bitmask bytes can be written between geometry and texts. The
// three parts share one mask: 0x1 to 0x200 here, 0x400 for the bytes, 0x800 and 0x1000 for the
// texts.
constexpr SRecordField kSegmentFields[] = {
    QUELTO_FIELD(kor_segment, id, UInt32, 0x1, false),
    QUELTO_FIELD(kor_segment, systemsetupid, UInt32, 0x2, true),
    QUELTO_FIELD(kor_segment, loopid1, UInt32, 0x4, true),
    QUELTO_FIELD(kor_segment, loopid2, UInt32, 0x8, true),
    QUELTO_FIELD(kor_segment, flags, UInt32, 0x10, true),
    QUELTO_FIELD(kor_segment, length, Int64, 0x20, true),
    QUELTO_FIELD(kor_segment, bitmaskx, UInt16, 0x40, true),
    QUELTO_FIELD(kor_segment, bitmasky, UInt16, 0x80, true),
    QUELTO_FIELD(kor_segment, bitmaskwidth, UInt16, 0x100, true),
    QUELTO_FIELD(kor_segment, bitmaskheight, UInt16, 0x200, true),
};
constexpr uint64_t kBitmaskDataBit = 0x400;
constexpr SRecordField kSegmentTexts[] = {
    QUELTO_FIELD(kor_segment, name, Text, 0x800, true),
    QUELTO_FIELD(kor_segment, description, Text, 0x1000, true),
};
constexpr char kBitmaskDataKey[] = "bitmaskdata";

constexpr SRecordField kSequenceFields[] = {
    QUELTO_FIELD(kor_sequence, id, UInt32, 0x1, true),
    QUELTO_FIELD(kor_sequence, systemsetupid, UInt32, 0x2, false),
    QUELTO_FIELD(kor_sequence, tracksolutionid, UInt32, 0x4, true),
    QUELTO_FIELD(kor_sequence, weight, UInt32, 0x8, true),
    QUELTO_FIELD(kor_sequence, name, Text, 0x10, true),
    QUELTO_FIELD(kor_sequence, description, Text, 0x20, true),
    QUELTO_FIELD(kor_sequence, flags, UInt32, 0x40, false),
};

// "status" is written between "order" and "entryloopid" under a higher bit.
constexpr SRecordField kSequenceSegmentFields[] = {
    QUELTO_FIELD(kor_sequencesegment, id, UInt32, 0x1, true),
    QUELTO_FIELD(kor_sequencesegment, systemsetupid, UInt32, 0x2, false),
    QUELTO_FIELD(kor_sequencesegment, tracksolutionid, UInt32, 0x4, true),
    QUELTO_FIELD(kor_sequencesegment, sequenceid, UInt32, 0x8, true),
    QUELTO_FIELD(kor_sequencesegment, segmentid, UInt32, 0x10, true),
    QUELTO_FIELD(kor_sequencesegment, order, UInt32, 0x20, true),
    QUELTO_FIELD(kor_sequencesegment, status, UInt8, 0x100, true),
    QUELTO_FIELD(kor_sequencesegment, entryloopid, UInt32, 0x40, true),
    QUELTO_FIELD(kor_sequencesegment, exitloopid, UInt32, 0x80, true),
    QUELTO_FIELD(kor_sequencesegment, flags, UInt32, 0x200, false),
};

constexpr SRecordField kSectorFields[] = {
    QUELTO_FIELD(kor_sector, id, UInt32, 0x1, true),
    QUELTO_FIELD(kor_sector, systemsetupid, UInt32, 0x2, false),
    QUELTO_FIELD(kor_sector, tracksolutionid, UInt32, 0x4, true),
    QUELTO_FIELD(kor_sector, order, UInt32, 0x8, true),
    QUELTO_FIELD(kor_sector, entryloopid, UInt32, 0x10, true),
    QUELTO_FIELD(kor_sector, exitloopid, UInt32, 0x20, true),
    QUELTO_FIELD(kor_sector, name, Text, 0x40, true),
    QUELTO_FIELD(kor_sector, description, Text, 0x80, true),
    QUELTO_FIELD(kor_sector, flags, UInt32, 0x100, true),
};

// One input descriptor as it stands after construction: the value 0x0FFFFFFFF0014190.
constexpr uint8_t kInputDefault[8] = {0x90, 0x41, 0x01, 0xF0, 0xFF, 0xFF, 0xFF, 0x0F};

}  // namespace

CTMTrackSolutionGroup::CTMTrackSolutionGroup(uint32_t systemSetupId, uint32_t id)
    : CHMConfigObject("tracksolutiongroup", systemSetupId, id)
{
}

std::span<const SRecordField> CTMTrackSolutionGroup::Fields() { return kGroupFields; }

CTMTrackSolution::CTMTrackSolution(uint32_t systemSetupId, uint32_t id)
    : CHMConfigObject("tracksolution", systemSetupId, id)
{
    // Four 8-byte descriptors fill the 32 bytes, at offsets 0, 8, 16 and 24; the copy stays inside
    // the array only while its size is a multiple of 8.
    for (size_t i = 0; i < sizeof m_block.inputs; i += sizeof kInputDefault)
        std::memcpy(m_block.inputs + i, kInputDefault, sizeof kInputDefault);
    m_block.flags = 0x30000;
    m_block.blendline = kUnsetId;
    for (uint32_t* loops : {m_block.pitins, m_block.pitcounters, m_block.pitouts})
        loops[0] = loops[1] = kUnsetId;
    for (uint32_t& loop : m_block.lapcounters)
        loop = kUnsetId;
}

std::span<const SRecordField> CTMTrackSolution::Fields() { return kSolutionFields; }

void CTMTrackSolution::SerializeParameters(CParameters& parameters, bool read)
{
    auto* block = reinterpret_cast<uint8_t*>(&m_block);
    if (read) {
        ReadRecordFields(parameters, block, kSolutionFields);
        for (const SHexField& field : kSolutionHexFields) {
            if (!field.read || !parameters.HasValue(field.key))
                continue;
            uint8_t* member = block + field.offset;
            // Cleared first, so a text shorter than the field leaves zeros behind it and not the
            // tail of the old value.
            std::memset(member, 0, field.width);
            bool overflow = false;
            HexStringToBytes(parameters.GetValue(field.key), member, field.width, overflow);
            if (overflow)
                std::memset(member, 0, field.width);
        }
        return;
    }
    WriteRecordFields(parameters, block, kSolutionFields);
    const uint64_t mask = parameters.GetFieldMask();
    for (const SHexField& field : kSolutionHexFields) {
        if ((mask & field.mask) == 0)
            continue;
        // Room for the widest field, inputs: 32 bytes make 64 digits, plus the terminator. The
        // digits follow memory order, so on a little-endian host a blendline of 0x12 becomes
        // "12000000".
        char text[2 * 32 + 1] = {};
        bool overflow = false;
        BytesToHex(block + field.offset, field.width, text, sizeof text, overflow);
        parameters.SetString(field.key, text);
    }
    if ((mask & kExtrasBit) != 0)
        m_extras.WriteNamed(parameters);
}

CTMSegment::CTMSegment(uint32_t systemSetupId, uint32_t id) : CHMConfigObject("segment", systemSetupId, id)
{
    m_block.loopid1 = kUnsetId;
    m_block.loopid2 = kUnsetId;
}

std::span<const SRecordField> CTMSegment::Fields() { return kSegmentFields; }

void CTMSegment::Serialize(CTTBuffer& buffer, bool read)
{
    if (!read) {
        WriteCurrent(buffer);
        buffer.Write(m_bitmask);
        return;
    }
    // The whole form or nothing: the held segment stays as it was when the bytes run out.
    const kor_segment block = m_block;
    // ReadCurrent changes the block and the extras in place, so both are copied before it runs.
    // m_bitmask needs no copy, since it is replaced only after both reads have succeeded.
    const CHMRecordExtras extras = m_extras;
    std::vector<uint8_t> bytes;
    if (ReadCurrent(buffer) && !buffer.Read(bytes).IsReadFailed()) {
        m_bitmask = std::move(bytes);
        return;
    }
    m_block = block;
    m_extras = extras;
}

void CTMSegment::SerializeParameters(CParameters& parameters, bool read)
{
    if (read) {
        ReadRecordFields(parameters, &m_block, kSegmentFields);
        ReadRecordFields(parameters, &m_block, kSegmentTexts);
        // An absent key keeps the held cells, while a key whose value gives no blob empties them.
        // The byte count is not matched against the geometry here.
        if (parameters.HasValue(kBitmaskDataKey)) {
            const CParameters::Blob* blob = parameters.GetBlob(kBitmaskDataKey);
            m_bitmask = blob != nullptr ? *blob : std::vector<uint8_t>{};
        }
        return;
    }
    WriteRecordFields(parameters, &m_block, kSegmentFields);
    if ((parameters.GetFieldMask() & kBitmaskDataBit) != 0 && !m_bitmask.empty())
        parameters.SetBlob(kBitmaskDataKey, std::make_unique<CParameters::Blob>(m_bitmask));
    WriteRecordFields(parameters, &m_block, kSegmentTexts);
    if ((parameters.GetFieldMask() & kExtrasBit) != 0)
        m_extras.WriteNamed(parameters);
}

const uint8_t* CTMSegment::CellByte(uint16_t x, uint16_t y) const
{
    if (m_bitmask.empty() || x >= m_block.bitmaskwidth || y >= m_block.bitmaskheight)
        return nullptr;
    // Rows follow each other without padding, one bit a cell: with a width of 16 a row takes 2
    // bytes, so cell (10, 3) lies in byte 3 * 2 + 1 = 7.
    const size_t index = size_t{y} * (m_block.bitmaskwidth / 8u) + x / 8u;
    return index < m_bitmask.size() ? &m_bitmask[index] : nullptr;
}

bool CTMSegment::IsBitSet(uint32_t x, uint32_t y) const
{
    const uint8_t* byte = CellByte(static_cast<uint16_t>(x), static_cast<uint16_t>(y));
    // The leftmost cell of a byte is its highest bit: x = 10 gives 10 % 8 = 2 and the mask 0x20.
    // The full x agrees here with the 16-bit x above, as 65536 is a multiple of 8.
    return byte != nullptr && (*byte & (0x80u >> (x % 8u))) != 0;
}

bool CTMSegment::SetBit(uint32_t x, uint32_t y)
{
    const uint8_t* byte = CellByte(static_cast<uint16_t>(x), static_cast<uint16_t>(y));
    if (byte == nullptr)
        return false;
    // CellByte returns a pointer to const, so its distance from the start is used to reach the
    // writable element.
    m_bitmask[static_cast<size_t>(byte - m_bitmask.data())] |= static_cast<uint8_t>(0x80u >> (x % 8u));
    return true;
}

void CTMSegment::CreateBitmask(uint32_t x, uint32_t y, uint32_t width, uint32_t height)
{
    const auto width16 = static_cast<uint16_t>(width);
    m_block.bitmaskx = static_cast<uint16_t>(x);
    m_block.bitmasky = static_cast<uint16_t>(y);
    // Width 13 becomes (13 + 7) / 8 * 8 = 16. The sum is worked out in unsigned int and cut to 16
    // bits last, which is why 65529 gives 65536 and then 0.
    m_block.bitmaskwidth = static_cast<uint16_t>((width16 + 7u) / 8u * 8u);
    m_block.bitmaskheight = width16 == 0 ? 0 : static_cast<uint16_t>(height);
    // Width 16 and height 4 give (4 + 1) * 2 = 10 bytes; adding in size_t keeps a height of 65535
    // from wrapping. CellByte's height test keeps IsBitSet and SetBit out of the spare row.
    const size_t count = (size_t{m_block.bitmaskheight} + 1) * (m_block.bitmaskwidth / 8u);
    m_bitmask.assign(count, 0);
}

void CTMSegment::CopyFrom(const CTMSegment& source)
{
    CHMConfigObject::CopyFrom(source);
    // The cells lie outside the block and would otherwise stay those of the old picture under the
    // copied geometry.
    m_bitmask = source.m_bitmask;
}

CTMSequence::CTMSequence(uint32_t systemSetupId, uint32_t id) : CHMConfigObject("sequence", systemSetupId, id)
{
    // The route code compares weights as signed numbers, so this -1 sorts a sequence ahead of
    // those weighing 0 or more.
    m_block.weight = kUnsetId;
}

std::span<const SRecordField> CTMSequence::Fields() { return kSequenceFields; }

CTMSequenceSegment::CTMSequenceSegment(uint32_t systemSetupId, uint32_t id)
    : CHMConfigObject("sequencesegment", systemSetupId, id)
{
    m_block.sequenceid = kUnsetId;
    m_block.segmentid = kUnsetId;
    m_block.entryloopid = kUnsetId;
    m_block.exitloopid = kUnsetId;
}

std::span<const SRecordField> CTMSequenceSegment::Fields() { return kSequenceSegmentFields; }

CTMSector::CTMSector(uint32_t systemSetupId, uint32_t id) : CHMConfigObject("sector", systemSetupId, id)
{
    // Read as a signed -1 by SectorOrderLess, so a sector without an order comes before those
    // numbered from 0.
    m_block.order = kUnsetId;
    m_block.entryloopid = kUnsetId;
    m_block.exitloopid = kUnsetId;
}

std::span<const SRecordField> CTMSector::Fields() { return kSectorFields; }

}  // namespace quelto
