#pragma once
// The track model's objects: track-solution groups, track solutions, segments, sequences, sequence
// segments and sectors, each as its public record (the C header's block of the kind), its CTTObject
// part with the common extras, and its edit handle. Sectors and sequences also keep the sequence
// segments their route is made of (filled by the client, never on the wire); segments keep their
// picture bitmask.
//
// The C interface hands out the address of the block itself, a struct of its own, so the block
// does not sit at a fixed distance from the start of the object.
//
// Threads: none; objects live in their containers on the thread that pumps the SDK object.

#include <cstdint>
#include <vector>

#include "sdk/objects/HMConfigObject.h"

namespace quelto {

namespace ZEV {

// A segment also answers which cells of its bitmask are set.
class CSegment : public CConfigRecord<kor_segment> {
public:
    // Coordinates are taken as 16-bit values; false outside the width or height or without bytes.
    virtual bool IsBitSet(uint32_t x, uint32_t y) const = 0;
};

class CModifySegment : public CModifyRecord<kor_segment> {
public:
    // Replaces geometry and cells: the width rounds up to a multiple of 8 (0 stays 0, 65529 and
    // above wrap to 0), one spare row of bytes beyond the height.
    virtual void CreateBitmask(uint32_t x, uint32_t y, uint32_t width, uint32_t height) = 0;
    virtual bool SetBit(uint32_t x, uint32_t y) = 0;
};

using CTrackSolutionGroup = CConfigRecord<kor_tracksolutiongroup>;
using CTrackSolution = CConfigRecord<kor_tracksolution>;
using CSequence = CConfigRecord<kor_sequence>;
using CSequenceSegment = CConfigRecord<kor_sequencesegment>;
using CSector = CConfigRecord<kor_sector>;

using CModifyTrackSolutionGroup = CModifyRecord<kor_tracksolutiongroup>;
using CModifyTrackSolution = CModifyRecord<kor_tracksolution>;
using CModifySequence = CModifyRecord<kor_sequence>;
using CModifySequenceSegment = CModifyRecord<kor_sequencesegment>;
using CModifySector = CModifyRecord<kor_sector>;

}  // namespace ZEV

// Sequence-segment ids with one cursor: Set places it on the first id; First and Next give -1 at
// the end or on an empty list.
class CTMIdList {
public:
    void Set(std::vector<uint32_t> ids)
    {
        m_ids = std::move(ids);
        m_cursor = 0;
    }
    uint32_t First()
    {
        if (m_ids.empty())
            return kUnsetId;
        m_cursor = 0;
        return m_ids.front();
    }
    uint32_t Next()
    {
        if (m_cursor >= m_ids.size())
            return kUnsetId;
        ++m_cursor;
        return m_cursor < m_ids.size() ? m_ids[m_cursor] : kUnsetId;
    }
    const std::vector<uint32_t>& Ids() const { return m_ids; }

private:
    std::vector<uint32_t> m_ids;
    size_t m_cursor = 0;
};

class CTMTrackSolutionGroup final : public CHMConfigObject<ZEV::CTrackSolutionGroup, CTMTrackSolutionGroup> {
public:
    static constexpr uint64_t kExtrasBit = 0x20;
    static constexpr uint64_t kJsonMask = 0xFFFFFFFFFFFFFFDF;

    CTMTrackSolutionGroup(uint32_t systemSetupId, uint32_t id);
    static std::span<const SRecordField> Fields();
};

class CTMTrackSolution final : public CHMConfigObject<ZEV::CTrackSolution, CTMTrackSolution> {
public:
    static constexpr uint64_t kExtrasBit = 0x2000;
    static constexpr uint64_t kJsonMask = 0xFFFFFFFFFFFFDFFF;

    CTMTrackSolution(uint32_t systemSetupId, uint32_t id);
    static std::span<const SRecordField> Fields();

    // The loop and input fields travel as hexadecimal text, two digits a byte in byte order; a
    // text with more bytes than its field leaves the field cleared.
    void SerializeParameters(CParameters& parameters, bool read) override;

    bool IsFlagSet0() const { return (m_block.flags & 0x1) != 0; }
};

class CTMSegment final : public CHMConfigObject<ZEV::CSegment, CTMSegment> {
public:
    static constexpr uint64_t kExtrasBit = 0x2000;
    static constexpr uint64_t kJsonMask = 0xFFFFFFFFFFFFDFFF;

    CTMSegment(uint32_t systemSetupId, uint32_t id);
    static std::span<const SRecordField> Fields();

    // After the extras: u32 byte count and the bytes. A count the body cannot hold leaves the
    // segment as it was and the read-failure flag set.
    void Serialize(CTTBuffer& buffer, bool read) override;
    // "bitmaskdata" as a blob, written only when there are bytes.
    void SerializeParameters(CParameters& parameters, bool read) override;

    // Every access is bounded by the byte count: a received geometry need not match it.
    bool IsBitSet(uint32_t x, uint32_t y) const override;
    void CreateBitmask(uint32_t x, uint32_t y, uint32_t width, uint32_t height);
    bool SetBit(uint32_t x, uint32_t y);
    void CopyFrom(const CTMSegment& source);

    const std::vector<uint8_t>& Bitmask() const { return m_bitmask; }

private:
    // The byte of cell (x, y), or null when the cell lies outside the geometry or the bytes.
    const uint8_t* CellByte(uint16_t x, uint16_t y) const;

    std::vector<uint8_t> m_bitmask;
};

class CTMSequence final : public CHMConfigObject<ZEV::CSequence, CTMSequence> {
public:
    static constexpr uint64_t kExtrasBit = 0x80;
    static constexpr uint64_t kJsonMask = 0xFFFFFFFFFFFFFF7F;

    CTMSequence(uint32_t systemSetupId, uint32_t id);
    static std::span<const SRecordField> Fields();

    CTMIdList& SequenceSegments() { return m_sequenceSegments; }

private:
    CTMIdList m_sequenceSegments;
};

class CTMSequenceSegment final : public CHMConfigObject<ZEV::CSequenceSegment, CTMSequenceSegment> {
public:
    static constexpr uint64_t kExtrasBit = 0x400;
    static constexpr uint64_t kJsonMask = 0xFFFFFFFFFFFFFBFF;

    CTMSequenceSegment(uint32_t systemSetupId, uint32_t id);
    static std::span<const SRecordField> Fields();
};

class CTMSector final : public CHMConfigObject<ZEV::CSector, CTMSector> {
public:
    static constexpr uint64_t kExtrasBit = 0x200;
    static constexpr uint64_t kJsonMask = 0xFFFFFFFFFFFFFDFF;

    CTMSector(uint32_t systemSetupId, uint32_t id);
    static std::span<const SRecordField> Fields();

    // Bit 3 of flags selects the route rule.
    bool IsFlagSet3() const { return (m_block.flags & 0x8) != 0; }
    CTMIdList& SequenceSegments() { return m_sequenceSegments; }
    void SetRoute(std::vector<uint32_t> ids, int64_t length)
    {
        m_sequenceSegments.Set(std::move(ids));
        m_length = length;
    }
    int64_t GetLength() const { return m_length; }

private:
    CTMIdList m_sequenceSegments;
    int64_t m_length = 0;
};

using CTMModifyTrackSolutionGroup = CHMModifyObject<CTMTrackSolutionGroup>;
using CTMModifyTrackSolution = CHMModifyObject<CTMTrackSolution>;
using CTMModifySequence = CHMModifyObject<CTMSequence>;
using CTMModifySequenceSegment = CHMModifyObject<CTMSequenceSegment>;
using CTMModifySector = CHMModifyObject<CTMSector>;

// The segment's handle also draws its bitmask.
class CTMModifySegment final : public CHMModifyHandle<CTMSegment, ZEV::CModifySegment> {
public:
    using CHMModifyHandle<CTMSegment, ZEV::CModifySegment>::operator=;

    void AddUserData(const char* key, const char* value) override { GetObject().Extras().AddUserData(key, value); }
    bool RemoveUserData(const char* key) override { return GetObject().Extras().RemoveUserData(key); }
    void CreateBitmask(uint32_t x, uint32_t y, uint32_t width, uint32_t height) override
    {
        GetObject().CreateBitmask(x, y, width, height);
    }
    bool SetBit(uint32_t x, uint32_t y) override { return GetObject().SetBit(x, y); }
};

}  // namespace quelto
