/*
 * Moves the fields of one section between memory and two outside forms, a row of named values and
 * a buffer where position alone tells the fields apart. In the row form the mask counts only for
 * writing; a read goes through the whole list of keys. In the buffer form both branches must keep
 * the same field sequence, with the id as the one value that is written but not read back.
 */
#include "framework/data/BaseSection.h"

#include "framework/data/FieldIo.h"
#include "framework/kernel/Parameters.h"
#include "framework/kernel/TTBuffer.h"

namespace ravelo {

CBaseSection::CBaseSection() = default;

CBaseSection::~CBaseSection() = default;

void CBaseSection::SerializeRow(CParameters& row, bool read, uint32_t mask)
{
    if (read) {
        fieldio::ReadRow(row, "UniqueID", m_uniqueId);
        fieldio::ReadRow(row, "name", m_name);
        fieldio::ReadRow(row, "shortname", m_shortName);
        fieldio::ReadRow(row, "length", m_length);
        fieldio::ReadRow(row, "order", m_order);
        fieldio::ReadRow(row, "entrytimelineid", m_entryTimelineId);
        fieldio::ReadRow(row, "exittimelineid", m_exitTimelineId);
        fieldio::ReadRow(row, "stoptimeout", m_stopTimeout);
        fieldio::ReadRow(row, "trackindex", m_trackIndex);
        fieldio::ReadRow(row, "pitindex", m_pitIndex);
        return;
    }
    // The bits are independent: mask 0x0A (0x2 + 0x8) writes name and length only, and mask 0
    // leaves the row as it was.
    if (mask & kRowUniqueId)
        row.SetUInt8("UniqueID", m_uniqueId);
    if (mask & kRowName)
        row.SetString("name", m_name);
    if (mask & kRowShortName)
        row.SetString("shortname", m_shortName);
    if (mask & kRowLength)
        row.SetDouble("length", m_length);
    if (mask & kRowOrder)
        row.SetUInt8("order", m_order);
    if (mask & kRowEntryTimeline)
        row.SetUInt("entrytimelineid", m_entryTimelineId);
    if (mask & kRowExitTimeline)
        row.SetUInt("exittimelineid", m_exitTimelineId);
    if (mask & kRowStopTimeout)
        row.SetInt64("stoptimeout", m_stopTimeout);
    if (mask & kRowTrackIndex)
        row.SetUInt8("trackindex", m_trackIndex);
    if (mask & kRowPitIndex)
        row.SetUInt8("pitindex", m_pitIndex);
}

void CBaseSection::Serialize(CTTBuffer& buffer, bool read)
{
    // The id is already off the buffer, so m_uniqueId keeps its present value; reading it here
    // would take the flags byte for the id and shift every later field.
    if (read) {
        buffer.Read(m_flags).ReadText(m_name).ReadText(m_shortName);
        fieldio::ReadDouble(buffer, m_length);
        buffer.Read(m_entryTimelineId)
            .Read(m_exitTimelineId)
            .Read(m_order)
            .Read(m_stopTimeout)
            .Read(m_trackIndex)
            .Read(m_pitIndex);
        return;
    }
    buffer.Write(m_uniqueId).Write(m_flags).WriteText(m_name).WriteText(m_shortName);
    fieldio::WriteDouble(buffer, m_length);
    // Entry and exit ids have the same type, so swapping them in one branch only would exchange
    // them without any error.
    buffer.Write(m_entryTimelineId)
        .Write(m_exitTimelineId)
        .Write(m_order)
        .Write(m_stopTimeout)
        .Write(m_trackIndex)
        .Write(m_pitIndex);
}

}  // namespace ravelo
