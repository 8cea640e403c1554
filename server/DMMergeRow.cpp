/*
 * Reads and writes one merge row and brings rows of older versions to the current form. ReadRecord
 * picks the layout by version, and both paths end in AfterRead, which converts texts and status
 * codes, so the rest of the program sees current values only. WriteRecord knows just the current
 * layout.
 */
#include "server/DMMergeRow.h"

#include <algorithm>

#include "framework/data/FieldIo.h"
#include "framework/data/ListIo.h"
#include "framework/kernel/TTBuffer.h"
#include "server/DMTextConversion.h"

namespace ravelo {

namespace {

constexpr uint32_t kFirstVersionWithCurrentCodes = 0x05090000;

void ConvertTexts(CBaseMergeRow& row)
{
    for (std::string* text : {&row.m_registration, &row.m_driverRegistration, &row.m_number, &row.m_firstName,
                              &row.m_lastName, &row.m_class, &row.m_comment})
        ConvertTextToUtf8(*text);
    for (std::string& text : row.m_drivers)
        ConvertTextToUtf8(text);
    for (std::string& text : row.m_additional)
        ConvertTextToUtf8(text);
    ConvertTextToUtf8(row.GetTotal()->m_text);
    CObjectVector<CBaseMergeCell> cells = row.GetCells();
    for (CBaseMergeCell* cell = cells.GetFirst(); cell != nullptr; cell = cells.GetNext())
        ConvertTextToUtf8(cell->m_text);
}

}  // namespace

// Below 5.0.0 the order of the two steps matters: 5 becomes 6 and then 7, while 4 becomes 5 and
// stops. Reversed, 4 would reach 5 first and then wrongly go on to 6. Code 0 never changes.
uint8_t CDMMergeRow::RenumberStatus(uint8_t status, uint32_t version)
{
    if (version < kUtf8DataVersion) {
        if (status >= 5)
            ++status;
        if (status >= 1)
            ++status;
    } else if (version < kFirstVersionWithCurrentCodes) {
        if (status >= 1)
            ++status;
    }
    return status;
}

bool CDMMergeRow::ReadRecord(CTTBuffer& buffer, uint32_t version, bool currentLayout)
{
    // A row of version 0x04020005 is read in the old layout by default and in the current one with
    // currentLayout set; for 0x04020002 the argument has no effect.
    if (version < kFirstCurrentVersion && !(currentLayout && HasEitherLayout(version))) {
        if (!ReadOldRecord(buffer, version))
            return false;
        AfterRead(version);
        return true;
    }
    buffer.Read(m_rowId);
    ReadResultPart(buffer);
    ReadIdentity(buffer);
    buffer.Read(m_status);
    listio::ReadValues(buffer, m_transponders);
    listio::ReadTexts(buffer, m_drivers);
    listio::ReadTexts(buffer, m_additional);
    if (buffer.IsReadFailed())
        return false;
    AfterRead(version);
    return true;
}

// Shared by the old and the current reader, so a change here alters how both read.
void CDMMergeRow::ReadIdentity(CTTBuffer& buffer)
{
    buffer.ReadText(m_registration)
        .ReadText(m_driverRegistration)
        .ReadText(m_number)
        .ReadText(m_firstName)
        .ReadText(m_lastName)
        .ReadText(m_class);
    fieldio::ReadDouble(buffer, m_points);
    buffer.ReadText(m_comment);
}

// Must run once per row read: a second pass would shift the status again, such as 1 to 2 and then
// 3.
void CDMMergeRow::AfterRead(uint32_t version)
{
    if (version < kUtf8DataVersion)
        ConvertTexts(*this);
    m_status = RenumberStatus(m_status, version);
    UpdateName();
}

// The order must match ReadRecord field by field, as nothing in the record marks where a field
// starts.
void CDMMergeRow::WriteRecord(CTTBuffer& buffer) const
{
    buffer.Write(m_rowId);
    WriteResultPart(buffer);
    buffer.WriteText(m_registration)
        .WriteText(m_driverRegistration)
        .WriteText(m_number)
        .WriteText(m_firstName)
        .WriteText(m_lastName)
        .WriteText(m_class);
    fieldio::WriteDouble(buffer, m_points);
    buffer.WriteText(m_comment).Write(m_status);
    listio::WriteValues(buffer, m_transponders);
    listio::WriteTexts(buffer, m_drivers);
    listio::WriteTexts(buffer, m_additional);
}

}  // namespace ravelo
