/*
 * Converts a port to and from its message form, an untagged sequence in which position alone
 * identifies a field. ReadBody and WriteFullForm must therefore keep the same order and types,
 * apart from the id that only the latter handles.
 */
#include "framework/views/DMPort.h"

#include "framework/kernel/TTBuffer.h"
#include "framework/views/WholeRecord.h"

namespace ravelo {

CDMPort::~CDMPort() = default;

bool CDMPort::ReadBody(CTTBuffer& buffer)
{
    // The fields go into p, not straight into the members, so that a buffer ending after
    // m_baudRate, for example, leaves the port as it was.
    return ReadWholeRecord(*this, buffer, [&](CDMPort& p) {
        buffer.Read(p.m_type)
            .Read(p.m_active)
            .Read(p.m_value3)
            .Read(p.m_serialPort)
            .Read(p.m_baudRate)
            .Read(p.m_dataBits)
            .Read(p.m_parity)
            .Read(p.m_stopBits)
            .ReadText(p.m_host)
            .Read(p.m_tcpPort)
            .ReadText(p.m_text2)
            .ReadText(p.m_text3)
            .Read(p.m_value13)
            .Read(p.m_value14);
    });
}

void CDMPort::WriteFullForm(CTTBuffer& buffer) const
{
    buffer.Write(m_id)
        .Write(m_type)
        .Write(m_active)
        .Write(m_value3)
        .Write(m_serialPort)
        .Write(m_baudRate)
        .Write(m_dataBits)
        .Write(m_parity)
        .Write(m_stopBits)
        .WriteText(m_host)
        .Write(m_tcpPort)
        .WriteText(m_text2)
        .WriteText(m_text3)
        .Write(m_value13)
        .Write(m_value14);
}

}  // namespace ravelo
