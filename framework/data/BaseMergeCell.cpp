/*
 * Moves one merge cell through a buffer, in the current layout by Serialize and in stored older
 * layouts by ReadOldRecord, which hands later versions on to Serialize. Neither checks for a
 * failed read.
 */
#include "framework/data/BaseMergeCell.h"

#include "framework/data/FieldIo.h"
#include "framework/data/ListIo.h"
#include "framework/kernel/TTBuffer.h"

namespace ravelo {

CBaseMergeCell::CBaseMergeCell() = default;

CBaseMergeCell::~CBaseMergeCell() = default;

void CBaseMergeCell::Serialize(CTTBuffer& buffer, bool read)
{
    // The stored order differs from the field order: the best lap speed
    // comes before the second-best lap time, the points before the extra value.
    if (read) {
        buffer.Read(m_runId).Read(m_competitorId).Read(m_position).Read(m_bestLapTime).Read(m_bestLapNumber);
        fieldio::ReadDouble(buffer, m_bestLapSpeed);
        buffer.Read(m_secondBestLapTime).Read(m_secondBestLapNumber);
        fieldio::ReadDouble(buffer, m_secondBestLapSpeed);
        buffer.Read(m_laps).Read(m_totalTime);
        fieldio::ReadDouble(buffer, m_points);
        buffer.Read(m_extra).ReadText(m_text);
        return;
    }
    buffer.Write(m_runId).Write(m_competitorId).Write(m_position).Write(m_bestLapTime).Write(m_bestLapNumber);
    fieldio::WriteDouble(buffer, m_bestLapSpeed);
    buffer.Write(m_secondBestLapTime).Write(m_secondBestLapNumber);
    fieldio::WriteDouble(buffer, m_secondBestLapSpeed);
    buffer.Write(m_laps).Write(m_totalTime);
    fieldio::WriteDouble(buffer, m_points);
    buffer.Write(m_extra).WriteText(m_text);
}

void CBaseMergeCell::ReadOldRecord(CTTBuffer& buffer, uint32_t version, bool longForm)
{
    constexpr uint32_t kLastWideVersion = 0x0302026A;
    constexpr int kLongFormTexts = 6;
    // The limit itself still has the old layout: 0x0302026A takes the branch below, 0x0302026B the
    // buffer form.
    if (version > kLastWideVersion) {
        Serialize(buffer, true);
    } else {
        // These values take four bytes each in the old layout; reading them straight into the
        // 16-bit members would consume too little and shift everything after them.
        uint32_t bestLapNumber = 0;
        uint32_t secondBestLapNumber = 0;
        uint32_t laps = 0;
        buffer.Read(m_runId).Read(m_position).Read(m_bestLapTime).Read(bestLapNumber);
        fieldio::ReadDouble(buffer, m_bestLapSpeed);
        buffer.Read(m_secondBestLapTime).Read(secondBestLapNumber);
        fieldio::ReadDouble(buffer, m_secondBestLapSpeed);
        buffer.Read(laps).Read(m_totalTime);
        fieldio::ReadDouble(buffer, m_points);
        // Narrowing keeps the "none" mark intact, as 0xFFFFFFFF becomes 0xFFFF.
        m_bestLapNumber = static_cast<uint16_t>(bestLapNumber);
        m_secondBestLapNumber = static_cast<uint16_t>(secondBestLapNumber);
        m_laps = static_cast<uint16_t>(laps);
    }
    // The long tail follows either layout; after the buffer form it overwrites the extra value and
    // text already read.
    if (!longForm)
        return;
    // Skipped items must still be consumed, or the extra value would be read from the wrong place.
    for (int i = 0; i < kLongFormTexts; ++i)
        listio::SkipText(buffer);
    buffer.Read(m_extra).ReadText(m_text);
    listio::SkipValues(buffer);
    listio::SkipTexts(buffer);
}

}  // namespace ravelo
