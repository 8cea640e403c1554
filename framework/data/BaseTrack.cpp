/*
 * Keeps a track's own settings within their limits, moves them to and from rows and buffers, and
 * tears down the children. The setters correct a value that is out of range instead of rejecting
 * it, and the time-out limit depends on the separation stored at that moment. Timelines, sections
 * and records take no part in either serialized form here; the code touches them only in the
 * destructor and in the record search.
 */
#include "framework/data/BaseTrack.h"

#include "framework/data/FieldIo.h"
#include "framework/data/ListIo.h"
#include "framework/kernel/Parameters.h"
#include "framework/kernel/TTBuffer.h"

namespace ravelo {

CBaseTrack::CBaseTrack() : CTTObject("track") {}

CBaseTrack::~CBaseTrack()
{
    // The vectors hold plain pointers to objects owned by the maps, so they are emptied first;
    // after RemoveAll those pointers would dangle.
    m_timelines.Clear();
    m_sections.Clear();
    m_bestLapSections.Clear();
    m_courseSections.Clear();
    m_pitSections.Clear();
    m_trackRecords.Clear();
    m_timelinesById.RemoveAll();
    m_sectionsById.RemoveAll();
    m_trackRecordsById.RemoveAll();
}

void CBaseTrack::SetMiles(bool miles)
{
    if (miles)
        m_flags |= kFlagMiles;
    else
        m_flags &= static_cast<uint8_t>(~kFlagMiles);
}

void CBaseTrack::SetPhotocellSeparation(uint32_t value)
{
    // Zero has no special meaning here, unlike for the time-out: 0 and 5 both become 20.
    m_photocellSeparation = value < kMinPhotocellSeparation ? kMinPhotocellSeparation : value;
}

// Set the separation first, since raising it later does not raise a time-out already stored. With
// a separation of 500, a value of 100 goes to 400 and then to 500; with a separation of 20 it
// stops at 400.
void CBaseTrack::SetPhotocellTimeout(uint32_t value)
{
    if (value != 0) {
        if (value < kMinPhotocellTimeout)
            value = kMinPhotocellTimeout;
        if (value < m_photocellSeparation)
            value = m_photocellSeparation;
    }
    m_photocellTimeout = value;
}

void CBaseTrack::SetDecimals(uint8_t) { m_decimals = kDecimals; }

CBaseTrackRecord* CBaseTrack::FindTrackRecord(const std::string& recordClass)
{
    // The vector runs fastest first, so the first match is the fastest. The walk shares its cursor
    // with GetFirstTrackRecord and GetNextTrackRecord, so calling this inside such a loop loses
    // the caller's place.
    for (CBaseTrackRecord* record = m_trackRecords.GetFirst(); record != nullptr; record = m_trackRecords.GetNext()) {
        if (record->m_class == recordClass)
            return record;
    }
    return nullptr;
}

void CBaseTrack::SerializeRow(CParameters& row, bool read, uint32_t mask)
{
    if (read) {
        fieldio::ReadRow(row, "name", m_name);
        fieldio::ReadRow(row, "venue", m_venue);
        fieldio::ReadRow(row, "length", m_length);
        fieldio::ReadRow(row, "remotestartlength", m_remoteStartLength);
        fieldio::ReadRow(row, "photocellseparation", m_photocellSeparation);
        fieldio::ReadRow(row, "photocelltimeout", m_photocellTimeout);
        fieldio::ReadRow(row, "decimals", m_decimals);
        std::string units;
        // Only the exact text "m" selects miles. "k", other text or a failed lookup clears the
        // flag, so the unit does not keep its earlier value.
        SetMiles(row.GetString("units", units) && units == "m");
        return;
    }
    if (mask & kRowId)
        row.SetUInt("id", m_id);
    if (mask & kRowName)
        row.SetString("name", m_name);
    if (mask & kRowVenue)
        row.SetString("venue", m_venue);
    if (mask & kRowLength)
        row.SetDouble("length", m_length);
    if (mask & kRowUnits)
        row.SetString("units", IsMiles() ? "m" : "k");
    if (mask & kRowRemoteStartLength)
        row.SetDouble("remotestartlength", m_remoteStartLength);
    if (mask & kRowPhotocellSeparation)
        row.SetUInt("photocellseparation", m_photocellSeparation);
    if (mask & kRowPhotocellTimeout)
        row.SetUInt("photocelltimeout", m_photocellTimeout);
    if (mask & kRowDecimals)
        row.SetUInt8("decimals", m_decimals);
}

void CBaseTrack::Serialize(CTTBuffer& buffer, bool read)
{
    if (read) {
        buffer.Read(m_flags).ReadText(m_name).ReadText(m_venue);
        fieldio::ReadDouble(buffer, m_length);
        fieldio::ReadDouble(buffer, m_remoteStartLength);
        // The picture file comes before the layout file, the reverse of their declaration; both
        // are texts, so a mix-up would go unnoticed.
        buffer.Read(m_photocellSeparation)
            .Read(m_photocellTimeout)
            .Read(m_decimals)
            .ReadText(m_pictureFile)
            .ReadText(m_layoutFile);
        listio::ReadTexts(buffer, m_fieldValues);
        buffer.Read(m_intermediatePositions);
        return;
    }
    buffer.Write(m_id).Write(m_flags).WriteText(m_name).WriteText(m_venue);
    fieldio::WriteDouble(buffer, m_length);
    fieldio::WriteDouble(buffer, m_remoteStartLength);
    buffer.Write(m_photocellSeparation)
        .Write(m_photocellTimeout)
        .Write(m_decimals)
        .WriteText(m_pictureFile)
        .WriteText(m_layoutFile);
    listio::WriteTexts(buffer, m_fieldValues);
    buffer.Write(m_intermediatePositions);
}

}  // namespace ravelo
