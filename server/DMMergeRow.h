#pragma once

#include <cstdint>

#include "framework/data/BaseMergeRow.h"

namespace ravelo {

class CTTBuffer;

// A merge row (a competitor with its merged result) as the data manager stores it:
//
//   u32 row id, u16 position, u8 row byte, i64 gap to leader, i64 gap to previous, the total
//   cell, u32 n + n cells, registration, driverregistration, number, firstname, lastname, class,
//   f64 points, comment, u8 status, u32 n + n u32 transponders, u32 n + n driver names,
//   u32 n + n additional texts.
//
// A cell is the buffer form of CBaseMergeCell. Texts below 5.0.0 are in the ANSI code page;
// status codes of rows stored before 5.9.0 are renumbered to the current codes.
class CDMMergeRow : public CBaseMergeRow {
public:
    // Rows of older versions have layouts of their own. Rows from kFirstEitherLayoutVersion on
    // were stored with or without the driver list: read without it unless told otherwise.
    static constexpr uint32_t kFirstEitherLayoutVersion = 0x04020003;
    static constexpr uint32_t kFirstCurrentVersion = 0x05000000;
    static bool HasEitherLayout(uint32_t version)
    {
        return version >= kFirstEitherLayoutVersion && version < kFirstCurrentVersion;
    }

    CDMMergeRow() = default;
    ~CDMMergeRow() override = default;

    // False for a record that runs past the end of the buffer (its read flag set) or a version
    // whose layout this reader does not know.
    // currentLayout: a row of HasEitherLayout in the current layout.
    bool ReadRecord(CTTBuffer& buffer, uint32_t version, bool currentLayout = false);
    // The layouts below kFirstCurrentVersion (no driver list; up to 3.2.619 the cells end the
    // row in their long form, up to 3.1.458 without the two gaps). False when cut short.
    bool ReadOldRecord(CTTBuffer& buffer, uint32_t version);
    void WriteRecord(CTTBuffer& buffer) const;

    // The status renumbering of competitors and rows stored before 5.0.0 (codes of 5 or more
    // up by one, then codes of 1 or more up by one) and from 5.0.0 to before 5.9.0 (codes of 1
    // or more up by one).
    static uint8_t RenumberStatus(uint8_t status, uint32_t version);

private:
    // Registration, driver registration, number, first and last name, class, f64 points, comment:
    // the part that every stored row layout holds alike.
    void ReadIdentity(CTTBuffer& buffer);
    // The texts of rows below 5.0.0 become UTF-8; the status is renumbered.
    void AfterRead(uint32_t version);
};

}  // namespace ravelo
