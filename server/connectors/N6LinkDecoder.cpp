/*
 * Fills and copies the decoder fields that stand for one timing line: SetLine gives the identity,
 * SetActive moves the connected flag and the port together.
 */
#include "server/connectors/N6LinkDecoder.h"

#include "server/connectors/DecoderRecords.h"

namespace ravelo {

N6LinkDecoder::N6LinkDecoder()
{
    m_decoderType = kDecoderType;
    m_timelineId = kDMNone;
    m_portId = kDMNone;
    m_notConfigured = 0;
    m_sync.m_method = 0;
}

void N6LinkDecoder::SetLine(uint32_t lineId, const std::string& lineName)
{
    m_id = lineId;
    m_displayId = lineId;
    m_name = lineName;
    m_enabled = 1;
}

void N6LinkDecoder::SetActive(bool active)
{
    m_connected = active ? 1 : 0;
    m_portId = active ? 1 : kDMNone;
}

bool N6LinkDecoder::ReadSettings(CTTBuffer& buffer)
{
    if (!ReadDecoderSettings(buffer, *this))
        return false;
    // Set only after a successful read, so it replaces whatever second timeline the decoder had,
    // while a failed read changes nothing.
    m_secondTimelineId = 0xFFFF;
    return true;
}

void N6LinkDecoder::CopyFrom(const N6LinkDecoder& other)
{
    static_cast<SDMDecoderFields&>(*this) = other;
    m_sync = other.m_sync;
}

void N6LinkDecoder::Write(CTTBuffer& buffer) const { WriteDecoderRecord(buffer, *this); }

}  // namespace ravelo
