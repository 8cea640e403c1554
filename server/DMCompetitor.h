#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/data/BaseCompetitor.h"

namespace ravelo {

class CDMFieldList;
class CTTBuffer;

// A status at or above the threshold grows by one: older versions numbered fewer statuses.
uint8_t ShiftStatusCode(uint8_t status, uint8_t threshold);

// A competitor of an event or run as the data manager stores it in the object store. The
// stored record orders the fields differently from the buffer form of messages:
//
//   u32 id, registration, comment, u32 n + n u32 transponders, u32 n + n driver names,
//   u32 n + n additional texts, u8 flags, number, class, u16 startposition, gridcomment,
//   u8 status, driverregistration, firstname, lastname, f64 points, u8 selected main
//   transponder index, the unkeyed text, i64 correction total time, u16 correction laps,
//   i64 correction best lap time, f64 correction points, u16 correction position,
//   i64 minimum lap time.
class CDMCompetitor : public CBaseCompetitor {
public:
    // Records of older versions have layouts of their own.
    static constexpr uint32_t kFirstCurrentVersion = 0x050D0000;

    // A record reader's blank: everything as CBaseCompetitor makes it.
    CDMCompetitor() = default;
    // A new competitor of a container: every text empty, every number 0, no transponders, no
    // drivers, hidden.
    explicit CDMCompetitor(uint32_t id);
    ~CDMCompetitor() override = default;

    // The identity of the other (registration, number, class, driver registration, names, the
    // selected main transponder index, the unkeyed text, the additional texts at the other's
    // length) and, with withTransponders, its transponders and drivers. Transponders keep their
    // whole values: other subsystems keep a driver number in the top bits. Comment, grid
    // comment, status, start position, points, corrections, minimum lap time and flags stay.
    void CopyFrom(const CBaseCompetitor& other, bool withTransponders);
    // Position of the exact value in the transponder list; 255 when absent.
    uint8_t TransponderIndex(uint32_t value) const { return FindTransponder(value); }
    void AppendTransponder(uint32_t value) { m_transponders.push_back(value); }
    void AppendAdditional(const std::string& text) { m_additional.push_back(text); }

    // Reads a record stored by version: stored transponders 0 are dropped and the additional
    // texts are fitted to fields (when given). False for a record that runs past the end of
    // the buffer (its read flag set) or a version whose layout this reader does not know.
    bool Read(CTTBuffer& buffer, uint32_t version, const CDMFieldList* fields);
    void Write(CTTBuffer& buffer) const;
    // The layouts below kFirstCurrentVersion, their texts converted and their statuses
    // renumbered; false for a record cut short.
    bool ReadOldRecord(CTTBuffer& buffer, uint32_t version, const CDMFieldList* fields);
    // The texts of a record stored in the ANSI code page.
    void ConvertToUtf8();

    // The entries of the competitor database of "EventSetup.dat" below 2.2 (they hold no id).
    // Below 2.0: u32 old number (registration "C" and driver registration "D" with it), u8
    // hidden, skip u32, u32 transponder, skip u32, the counted texts of the oldest layout.
    bool ReadOldDatabaseEntry(CTTBuffer& buffer);
    // 2.0 and 2.1: registration, skip u32, skip u8, number, class, the counted transponders,
    // the counted additional texts, then the counted keys of its person records (personKeys).
    bool ReadPersonDatabaseEntry(CTTBuffer& buffer, std::vector<std::string>& personKeys);
    // What the conversion of an older record does after its layout: texts in UTF-8, the status
    // renumbered, transponders 0 dropped, the additional texts fitted (when fitted and given).
    void AfterOldRecord(uint32_t version, bool fitted, const CDMFieldList* fields);

private:
    // u32 count, then u32 transponder and driver name pairs.
    void ReadTransponderPairs(CTTBuffer& buffer);
    // u32 count of texts: number, first name, last name, class, then additional texts.
    void TakeOldTexts(CTTBuffer& buffer);
};

}  // namespace ravelo
