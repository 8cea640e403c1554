#pragma once
// One lap row of a lap view: a passing, flag or marker of a run as the result
// manager classified it, under the result manager's row key.
//
// Server form (read): competitor id u32, transponder u32, driver index u8,
// backup transponder u32, spare value u32, flags u32, lap count u16, lead
// value u16, lap time i64, passing time i64, backup passing time i64,
// elapsed time i64, photocell time i64, time A i64, time B i64, marker value
// u32, hits u16, strength u16, noise u8 (90 bytes).
// Client form (written): key u32, then the same without the competitor id.
//
// Thread: the thread of the module that owns the result-manager client.

#include <cstdint>
#include <string>

namespace ravelo {

class CBaseCompetitor;
class CTTBuffer;

// The fields that travel; a reader fills a copy and takes it only whole.
struct SRMLapRowFields {
    static constexpr int64_t kNoTime = 0x7FFFFFFFFFFFFFFF;

    uint32_t m_key = 0xFFFFFFFF;  // -1 for a row the client created
    uint32_t m_flags = 0;
    uint32_t m_competitorId = 0xFFFFFFFF;  // -1 unassigned
    uint32_t m_transponder = 0;            // 29-bit number, 3 kind bits; -1 none
    uint32_t m_backupTransponder = 0;
    uint32_t m_spare = 255;
    uint16_t m_hits = 0;
    uint16_t m_strength = 0;
    uint8_t m_noise = 0;
    uint8_t m_driverIndex = 255;
    uint16_t m_lapCount = 0;
    uint16_t m_lead = 0;
    int64_t m_lapTime = 0;
    int64_t m_passingTime = kNoTime;
    int64_t m_backupPassingTime = kNoTime;
    int64_t m_timeA = kNoTime;
    int64_t m_timeB = kNoTime;
    int64_t m_elapsedTime = kNoTime;
    int64_t m_photocellTime = kNoTime;
    uint32_t m_marker = 0;
};

class CRMLapViewRow : public SRMLapRowFields {
public:
    // Row kinds (flags bits 2-4).
    enum EKind : uint32_t {
        kKindTransponder = 0,
        kKindPhotocell1 = 1,
        kKindPhotocell2 = 2,
        kKindManual = 3,
        kKindFlag = 4,
        kKindOther5 = 5,
        kKindCamera = 6,
        kKindOther7 = 7,
    };
    static constexpr uint32_t kFlagDeleted = 1u << 0;
    static constexpr uint32_t kFlagSecondMarker = 1u << 1;
    static constexpr uint32_t kFlagMarker6 = 1u << 6;
    static constexpr uint32_t kFlagPit = 1u << 11;
    static constexpr uint32_t kFlagNoFlagText = 1u << 21;
    static constexpr uint32_t kServerBodySize = 90;
    static constexpr uint32_t kClientFormSize = 90;

    CRMLapViewRow() = default;

    // The server form into the fields; on a short read nothing changes and
    // the result is false.
    bool ReadServerBody(CTTBuffer& buffer);
    void WriteClientForm(CTTBuffer& buffer) const;

    uint32_t GetKind() const { return (m_flags >> 2) & 7u; }
    bool IsTimed() const { return m_passingTime != kNoTime; }
    // The fields without their top three bits; -1 stays -1.
    uint32_t GetTransponder() const { return Number(m_transponder); }
    uint32_t GetBackupTransponder() const { return Number(m_backupTransponder); }
    uint8_t GetDriverIndex() const { return m_driverIndex; }
    // The competitor's display name of the row's driver; else the row's text.
    std::string GetDriverName() const;
    // The competitor's number when it has a registration (its car's code), else "??".
    std::string GetCompetitorNumber() const;
    bool HasNoRegistration() const;
    // 1, 2 or 3 from bits 26-28; any other pattern 0.
    int GetTransponderKind() const;
    bool IsManual() const { return GetKind() == kKindManual; }
    bool IsPhotocell() const;
    void SetDeleted(bool on) { SetBits(kFlagDeleted, on); }
    void SetSecondMarker(bool on) { SetBits(kFlagSecondMarker, on); }
    void SetMarker6(bool on) { SetBits(kFlagMarker6, on); }
    void SetPit(bool on) { SetBits(kFlagPit, on); }
    void MakeFlagRow() { m_flags = (m_flags & ~(7u << 2)) | (kKindFlag << 2); }
    void SetFlag(uint32_t colour, uint32_t type);
    // Kind 3 with bit 1 set.
    void MakeManualRow() { m_flags = (m_flags & ~(7u << 2)) | (kKindManual << 2) | kFlagSecondMarker; }
    // Bits 16-18 and 19-21.
    uint32_t GetFlagColour() const { return (m_flags >> 16) & 7u; }
    uint32_t GetFlagType() const { return (m_flags >> 19) & 7u; }

    // Client only: not on the wire.
    uint32_t m_clientWord = 0;
    const CBaseCompetitor* m_competitor = nullptr;  // not owned; the run's competitor
    std::string m_text;                             // label of a row without competitor

private:
    static uint32_t Number(uint32_t value) { return value == 0xFFFFFFFF ? value : value & 0x1FFFFFFF; }
    void SetBits(uint32_t bits, bool on) { m_flags = on ? (m_flags | bits) : (m_flags & ~bits); }
};

// A changed copy of a row on a lap view's change set: every travelling
// field but the driver index, which goes as 255.
class CRMModifyLapViewRow : public CRMLapViewRow {
public:
    CRMModifyLapViewRow() = default;
    explicit CRMModifyLapViewRow(const CRMLapViewRow& row)
    {
        static_cast<SRMLapRowFields&>(*this) = row;
        m_driverIndex = 255;
    }
};

// A timeline passing of the run (0x8005), carried to the observers. The
// result manager sends 48 bytes: four u32, two i64, three u32, two u16.
class CRMTimelinePassing {
public:
    static constexpr uint32_t kSize = 48;

    uint32_t m_values[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    int64_t m_times[2] = {SRMLapRowFields::kNoTime, SRMLapRowFields::kNoTime};
    uint32_t m_words[3] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    uint16_t m_shorts[2] = {0, 0};
    int64_t m_clientTime = SRMLapRowFields::kNoTime;  // client only

    bool Read(CTTBuffer& buffer);
};

// A section result of the run (0x8006, 0x8007), 56 bytes on the wire.
class CRMSectionResult {
public:
    static constexpr uint32_t kSize = 56;

    uint32_t m_ids[3] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    int64_t m_time = SRMLapRowFields::kNoTime;
    int64_t m_value = 0;
    uint16_t m_shorts[2] = {0xFFFF, 0xFFFF};
    int64_t m_times[3] = {SRMLapRowFields::kNoTime, SRMLapRowFields::kNoTime, SRMLapRowFields::kNoTime};
    uint32_t m_clientValue = 0xFFFFFFFF;  // client only

    bool Read(CTTBuffer& buffer);
};

}  // namespace ravelo
