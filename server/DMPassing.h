#pragma once

#include <cstdint>

#include "framework/data/BasePassing.h"

namespace ravelo {

class CConversionHelper;
class CTTBuffer;

// The data manager's passing with its record in "Passings.data" (60 bytes, little-endian):
//
//   u32 id, u8 bits, u32 decoder passing id, u32 decoder id, u32 timeline id, u32 transponder,
//   i64 rtc time, i64 utc time, i64 offset time, i32 utc offset in whole seconds, u32 the value
//   without a row key, u16 hits, u16 strength, u8 passing bits, u8 noise, u8 driver.
//
// Time of day, competitor id and calculated bits are not stored; a flag passing keeps the low
// byte of its calculated bits in its passing bits.
class CDMPassing : public CBasePassing {
public:
    static constexpr uint32_t kRecordSize = 60;
    static constexpr uint32_t kFileVersion = 0x04020002;

    explicit CDMPassing(uint32_t id = 0);
    ~CDMPassing() override = default;

    static uint32_t GetRecordSize() { return kRecordSize; }
    // Reads the record at the buffer's position; check the buffer's read flag after.
    void ReadRecord(CTTBuffer& buffer);
    void WriteRecord(CTTBuffer& buffer) const;

    // 0xFFFFFFFF without a transponder; 255 for a number without kind bits; else the kind - 1.
    uint32_t GetTransponderKind() const;
    // The passing-bits copy and the timeline's flags: 4 gives 8 (with 8: 24) and with 0x10 also
    // 32; 2 gives 0x40.
    void SetCalculatedBits(uint32_t timelineFlags);
    void ResetCalculatedBits() { m_calculatedBits = m_passingBits; }
    void SetDriver(uint8_t driver) { m_driver = driver; }
    // A flag passing keeps the low byte of its calculated bits as its passing bits.
    void StoreCalculatedBits();
    // A transponder passing's signal quality (strength minus noise, hits) by the helper's levels,
    // shifted right by 8, joins its calculated bits.
    void AddSignalQuality(const CConversionHelper& helper);
};

}  // namespace ravelo
