// The merge records of data versions below 0x03030000 and the merge rows below 0x05000000.

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

#include "framework/data/ListIo.h"
#include "framework/kernel/TTBuffer.h"
#include "server/DMAnnouncementContainer.h"
#include "server/DMMerge.h"
#include "server/DMMergeRow.h"

namespace ravelo {

namespace {

// The row layouts differ only in which parts they hold and where the cells are. Newest first; a
// row takes the first layout whose version it reaches.
struct SRowLayout {
    uint32_t firstVersion;
    bool gaps;        // the two 64-bit row values after the row byte
    bool cellsFirst;  // the counted cells follow the total cell (else they end the row, long)
    bool status;      // a status after the comment
};

// clang-format off
constexpr SRowLayout kRowLayouts[] = {
    // first       gaps   first  status
    {0x04020002, true,  true,  true},
    {0x0302026C, true,  true,  false},
    {0x030101CB, true,  false, false},
    {0x00000000, false, false, false},
};
// clang-format on

// Up to it even the total cell of a row is in the long form.
constexpr uint32_t kLastLongTotalVersion = 0x030101C5;
// Merges above it store their parameters in the current form, else as counted pairs.
constexpr uint32_t kLastPairParametersVersion = 0x03020293;
// Merges above it hold their announcements in the record.
constexpr uint32_t kLastMergeWithoutAnnouncementsVersion = 0x03000192;
constexpr uint32_t kEventIdBit = 0x80000000;

}  // namespace

bool CDMMergeRow::ReadOldRecord(CTTBuffer& buffer, uint32_t version)
{
    const SRowLayout& layout = *std::find_if(std::begin(kRowLayouts), std::end(kRowLayouts),
                                             [version](const SRowLayout& l) { return version >= l.firstVersion; });
    buffer.Read(m_rowId).Read(m_position).Read(m_rowByte);
    if (layout.gaps)
        buffer.Read(m_gapToLeader).Read(m_gapToPrevious);
    m_total->ReadOldRecord(buffer, version, version <= kLastLongTotalVersion);
    m_cells.RemoveAll();
    const auto readCells = [&](bool longForm) {
        uint32_t count = 0;
        buffer.Read(count);
        for (uint32_t i = 0; i < count && !buffer.IsReadFailed(); ++i) {
            auto cell = std::make_unique<CBaseMergeCell>();
            cell->ReadOldRecord(buffer, version, longForm);
            if (buffer.IsReadFailed())
                return;
            m_cells.Add(cell.release());
        }
    };
    if (layout.cellsFirst)
        readCells(false);
    ReadIdentity(buffer);
    if (layout.status)
        buffer.Read(m_status);
    listio::ReadValues(buffer, m_transponders);
    listio::ReadTexts(buffer, m_additional);
    if (!layout.cellsFirst)
        readCells(true);
    return !buffer.IsReadFailed();
}

bool CDMMerge::ReadOldRecord(CTTBuffer& buffer, uint32_t version)
{
    uint32_t reserved = 0;
    std::vector<uint32_t> values;
    buffer.Read(m_id).Read(reserved).Read(m_flags).Read(m_eventId).ReadText(m_name).Read(m_kind);
    listio::ReadValues(buffer, values);
    m_runIds.insert(m_runIds.end(), values.begin(), values.end());
    if (version > kLastPairParametersVersion) {
        m_parameters.Serialize(buffer, true);
    } else {
        m_parameters.Reset();
        m_parameters.ReadPairs(buffer);
    }
    if (buffer.IsReadFailed())
        return false;
    SetId(m_id);
    if (m_eventId != kNoId)
        m_eventId |= kEventIdBit;

    // The rows and announcements move to the object store with the next save, before the list
    // file is written and the older file goes.
    TakeOverChildren();
    if (!ReadRows(buffer, version))
        return false;
    if (version > kLastMergeWithoutAnnouncementsVersion && !GetAnnouncements()->Load(buffer, version))
        return false;
    // Every older record is below 5.0.0.
    ConvertToUtf8(version);
    return true;
}

}  // namespace ravelo
