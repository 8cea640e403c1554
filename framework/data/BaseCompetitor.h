#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/kernel/TTObject.h"

namespace ravelo {

class CParameters;
class CTTBuffer;
class CXmlDocument;

// Transponder values: low 29 bits the number, top 3 bits the kind; 0 = none.
constexpr uint32_t kTransponderNumberMask = 0x1FFFFFFF;
constexpr uint32_t kTransponderNotGiven = 0xFFFFFFFF;  // a row without a transponder key
constexpr uint32_t GetTransponderNumber(uint32_t value) { return value & kTransponderNumberMask; }
constexpr uint8_t GetTransponderKind(uint32_t value) { return static_cast<uint8_t>(value >> 29); }

// One competitor of an event or run: race number, class, names,
// registrations, transponders, drivers, additional texts, grid data and the
// corrections an official applies to the result.
class CBaseCompetitor : public CTTObject {
public:
    static constexpr uint8_t kFlagHidden = 0x01;
    static constexpr uint32_t kNoId = 0xFFFFFFFF;
    static constexpr uint8_t kNotFound = 255;
    static constexpr uint8_t kFullName = 255;  // driver index of the competitor itself
    static constexpr int kAdditionalFields = 8;
    // The XML form carries one "additional<n>" per additional text; a reader looks for at least
    // this many, the most general fields a data folder keeps.
    static constexpr size_t kXmlAdditionalTexts = 10;
    // Lists grow by index only up to this many entries; larger indexes are
    // refused so that a wild index cannot exhaust memory.
    static constexpr unsigned kMaxListIndex = 255;

    // Row mask bits.
    static constexpr uint32_t kRowId = 0x1;
    static constexpr uint32_t kRowNumber = 0x4;
    static constexpr uint32_t kRowClass = 0x8;
    static constexpr uint32_t kRowFirstName = 0x10;
    static constexpr uint32_t kRowLastName = 0x20;
    static constexpr uint32_t kRowRegistration = 0x80;
    static constexpr uint32_t kRowDriverRegistration = 0x100;
    static constexpr uint32_t kRowComment = 0x200;
    static constexpr uint32_t kRowStatus = 0x400;
    static constexpr uint32_t kRowSelectedMainTransponder = 0x800;
    static constexpr uint32_t kRowStartPosition = 0x1000;
    static constexpr uint32_t kRowGridComment = 0x2000;
    static constexpr uint32_t kRowPoints = 0x4000;
    static constexpr uint32_t kRowHasCorrections = 0x8000;
    static constexpr uint32_t kRowCorrectionTotalTime = 0x10000;
    static constexpr uint32_t kRowCorrectionBestLapTime = 0x20000;
    static constexpr uint32_t kRowCorrectionLaps = 0x40000;
    static constexpr uint32_t kRowCorrectionPoints = 0x80000;
    static constexpr uint32_t kRowCorrectionPosition = 0x100000;
    static constexpr uint32_t kRowMinimumLapTime = 0x200000;
    static constexpr uint32_t kRowTransponder = 0x400000;
    static constexpr uint32_t kRowAdditional1 = 0x800000;  // up to 0x40000000 for field 8

    CBaseCompetitor();
    ~CBaseCompetitor() override;
    CBaseCompetitor(const CBaseCompetitor&) = default;
    CBaseCompetitor& operator=(const CBaseCompetitor&) = default;

    std::string GetNumber() const { return m_number; }
    std::string GetClass() const { return m_class; }
    std::string GetFirstName() const { return m_firstName; }
    std::string GetLastName() const { return m_lastName; }
    std::string GetRegistration() const { return m_registration; }
    std::string GetDriverRegistration() const { return m_driverRegistration; }
    void SetGridComment(const std::string& text) { m_gridComment = text; }
    bool IsHidden() const { return (m_flags & kFlagHidden) != 0; }

    // Additional field at a 0-based index (field 1 is index 0); empty beyond the list.
    std::string GetAdditionalField(int index) const;
    // Appends empty texts until the index exists, then replaces that entry.
    void SetAdditional(int index, const std::string& text);

    std::string GetDriverName(uint8_t index) const;
    // Nothing for an empty text; otherwise grows the list as needed.
    void SetDriverName(uint8_t index, const std::string& text);
    // 255 gives the full name; otherwise the driver's name, or for a missing
    // name the full name (no drivers at all) or "?? <Driver> n ??".
    std::string GetDriverDisplayName(uint8_t index) const;
    // Full name: firstname, a blank and lastname (either may be missing).
    void UpdateName();

    // The number (low 29 bits) at the index and, when asked, its kind;
    // 0 and kind 0 beyond the list.
    uint32_t GetTransponder(int index, uint8_t* kind = nullptr) const;
    // The whole value at the selected index; 0 when that lies beyond the list.
    uint32_t GetMainTransponder() const;
    // Index of the value, 255 when absent.
    uint8_t FindTransponder(uint32_t value) const;
    // As FindTransponder, but 0 when absent or at 255.
    uint8_t MainIndexOf(uint32_t value) const;
    // Nothing for 0 or a value already held; fills with 0 up to the index.
    void SetTransponder(unsigned index, uint32_t value);
    // Nothing for 0; fills with 0 up to the index; duplicates allowed.
    void PutTransponder(unsigned index, uint32_t value);
    // Removes the value; the main transponder stays selected where it can.
    void RemoveTransponder(uint32_t value);
    void ClearTransponders();
    // True when the value is now the main transponder.
    bool SetMainTransponder(uint32_t value);
    int GetTransponderCount() const { return static_cast<int>(m_transponders.size()); }

    // The identity of the source without id, flags, results and corrections;
    // with withTransponders also its transponder numbers (kinds dropped) and
    // its drivers.
    void CopyFrom(const CBaseCompetitor& source, bool withTransponders);

    void SerializeRow(CParameters& row, bool read, uint32_t mask) override;
    // Buffer form; reading starts after the id, which the caller has read.
    void Serialize(CTTBuffer& buffer, bool read) override;
    // Attributes of the current element.
    virtual void SerializeXml(CXmlDocument& document, bool read);
    // One tab-separated line for log texts.
    virtual std::string ToTextLine() const;

    uint32_t m_id = kNoId;
    uint8_t m_flags = 0;  // other bits carried unchanged
    std::string m_number;
    std::string m_class;
    std::string m_firstName;
    std::string m_lastName;
    std::string m_name;  // full name
    std::string m_tla;
    std::string m_registration;
    std::string m_driverRegistration;
    uint16_t m_startPosition = 0;
    uint8_t m_status = 0;
    double m_points = 0.0;
    std::string m_comment;
    std::string m_gridComment;
    uint8_t m_selectedMainTransponderIndex = 0;
    std::vector<uint32_t> m_transponders;
    std::vector<std::string> m_additional;
    std::vector<std::string> m_drivers;
    int32_t m_hasCorrections = 0;  // row form only
    int64_t m_correctionTotalTime = 0;
    int64_t m_correctionBestLapTime = 0;
    int16_t m_correctionLaps = 0;
    double m_correctionPoints = 0.0;
    int16_t m_correctionPosition = 0;
    int64_t m_minimumLapTime = 0;
};

}  // namespace ravelo
