#pragma once

#include <cstdint>

#include "framework/kernel/TTObject.h"

namespace ravelo {

class CParameters;
class CTTBuffer;

// One detection at a timeline: a transponder, photocell, flag event or manual
// entry seen by a decoder, with its signal data and its assignment to a
// competitor. The buffer form (80 bytes) is also the record of the passing
// files.
class CBasePassing : public CTTObject {
public:
    // Passing bits.
    static constexpr uint8_t kBitDeleted = 0x01;
    static constexpr uint8_t kBitInvalid = 0x02;
    static constexpr uint8_t kKindMask = 0x1C;
    // Kinds, already shifted into bits 2 to 4.
    static constexpr uint8_t kKindTransponder = 0x00;
    static constexpr uint8_t kKindPhotocell1 = 0x04;
    static constexpr uint8_t kKindPhotocell2 = 0x08;
    static constexpr uint8_t kKindManual = 0x0C;
    static constexpr uint8_t kKindFlag = 0x10;
    static constexpr uint8_t kKindDropped = 0x14;  // a run's passing list leaves these out
    static constexpr uint8_t kKindPhotocell3 = 0x18;

    static constexpr uint32_t kNoCompetitor = 0xFFFFFFFF;
    static constexpr uint8_t kNoDriver = 255;
    static constexpr uint32_t kBufferSize = 80;

    explicit CBasePassing(uint32_t id = 0);
    ~CBasePassing() override;
    CBasePassing(const CBasePassing&) = default;
    CBasePassing& operator=(const CBasePassing&) = default;

    // The number without its kind bits; 0xFFFFFFFF stays as it is.
    uint32_t GetTransponder() const;
    // The kind field (bits & kKindMask).
    uint8_t GetKind() const { return static_cast<uint8_t>(m_bits & kKindMask); }
    bool IsPhotocell() const;
    bool IsDeleted() const { return (m_bits & kBitDeleted) != 0; }
    // 1, 2 or 3 when bits 18 to 20 of the calculated bits hold 1, 2 or 4; else 0.
    int GetCalculatedLevel() const;

    // rtctime, utctime and timeofday all become the time; both offsets 0.
    void SetTime(int64_t time);
    // Recomputes timeofday from the UTC time (when asked and present) or the
    // RTC time plus its offset, cut towards zero to the process's
    // TimeResolution; returns the part cut off.
    int64_t UpdateTimeOfDay(bool useUtc);

    // Row form: all keys always; the mask is not used.
    void SerializeRow(CParameters& row, bool read, uint32_t mask) override;
    // Buffer form; reading starts after the id, which the caller has read.
    void Serialize(CTTBuffer& buffer, bool read) override;

    // Widest first: a followed run holds every passing, and padding would be a tenth of it.
    int64_t m_timeOfDay = 0;
    int64_t m_rtcTime = 0;
    int64_t m_utcTime = 0;  // 0 = none
    int64_t m_offsetTime = 0;
    int64_t m_utcOffsetTime = 0;
    uint32_t m_id;
    uint32_t m_decoderPassingId = 0;
    uint32_t m_decoderId = 0;
    uint32_t m_transponder = 0;  // low 29 bits number, top 3 bits kind
    uint32_t m_timelineId = 0;
    uint32_t m_reserved = 0;  // buffer form only
    uint32_t m_competitorId = kNoCompetitor;
    uint32_t m_calculatedBits = 0;
    uint16_t m_hits = 0;
    uint16_t m_strength = 0;
    uint8_t m_bits = 0;
    uint8_t m_driver = kNoDriver;
    uint8_t m_noise = 0;
    uint8_t m_passingBits = 0;  // carried unchanged
};

// The level decoding of a 3-bit field: 1, 2, 4 give 1, 2, 3; anything else 0.
int DecodeLevelBits(uint32_t threeBits);
// The level held in bits 26 to 28 of a lap row's bit word.
int GetLapRowLevel(uint32_t value);

// The language key of a flag event's flag (low byte of its calculated bits),
// or null for a value that names no flag.
const char* GetFlagLanguageKey(uint32_t flag);

}  // namespace ravelo
