#include "framework/data/BaseMergeCell.h"

#include "framework/data/FieldIo.h"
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

}  // namespace ravelo
