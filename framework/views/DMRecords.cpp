/*
 * Reads the smaller decoder-manager records from message buffers and builds the display text and
 * key of a loop-trigger box. Boxes, appliances and terminals go through ReadWholeRecord, which
 * leaves the record unchanged when the buffer runs out. Loop triggers and the two notices read
 * straight into their members, so after a failed read they may be partly filled. Field order is
 * the message layout throughout and must not follow the declarations instead.
 */
#include "framework/views/DMRecords.h"

#include <cstdio>

#include "framework/data/FieldIo.h"
#include "framework/kernel/TTBuffer.h"
#include "framework/views/DMDecoder.h"
#include "framework/views/DecoderLanguageTexts.h"
#include "framework/views/WholeRecord.h"

namespace ravelo {

// --- Loop-trigger box ------------------------------------------------------

CDMPingBox::~CDMPingBox() = default;

bool CDMPingBox::ReadBody(CTTBuffer& buffer)
{
    return ReadWholeRecord(*this, buffer, [&](CDMPingBox& b) {
        buffer.Read(b.m_decoderId)
            .Read(b.m_timeA)
            .Read(b.m_timeB)
            .Read(b.m_timeC)
            .Read(b.m_value5)
            .Read(b.m_strength)
            .Read(b.m_temperature)
            .Read(b.m_value8)
            .Read(b.m_value9)
            .Read(b.m_value10)
            .Read(b.m_flag);
    });
}

std::string CDMPingBox::GetText() const
{
    // One byte more than kMaxText holds the terminator; snprintf cuts a longer text to 254 bytes
    // and still terminates it.
    char text[kMaxText + 1];
    // The temperature is divided as an integer, so the fraction is dropped: 205 is shown as 20,
    // and so is 209.
    std::snprintf(text, sizeof text, "%s: %s\t%s: %d\t%s: %d", TranslateDecoderText("lgLabel_LoopTrigger").c_str(),
                  m_name.c_str(), TranslateDecoderText("lgLabel_Strength").c_str(), static_cast<int>(m_strength),
                  TranslateDecoderText("lgLabel_Temperature").c_str(), static_cast<int>(m_temperature / 10));
    return text;
}

// The key depends on m_decoderId, which ReadBody sets, so a box made from its name alone gives its
// final key only after the body is read.
std::string CDMPingBox::GetKey() const { return PingBoxKey(m_name, m_decoderId); }

std::string PingBoxKey(const std::string& name, uint32_t decoderId) { return name + DecoderMacText(decoderId); }

// --- Loop trigger ----------------------------------------------------------

CDMLoopTrigger::CDMLoopTrigger() = default;

CDMLoopTrigger::~CDMLoopTrigger() = default;

void CDMLoopTrigger::SerializeRow(CParameters&, bool, uint32_t) {}

void CDMLoopTrigger::Serialize(CTTBuffer& buffer, bool read)
{
    // Both branches must list the same fields in the same order. Neither reports a failure, so the
    // caller has to check the buffer after reading.
    if (read) {
        buffer.Read(m_utcTime).Read(m_secondTime).Read(m_id).Read(m_systemSetupId).Read(m_triggerId).Read(m_loopId);
        fieldio::ReadDouble(buffer, m_strength);
        fieldio::ReadDouble(buffer, m_temperature);
        buffer.Read(m_flags).Read(m_timelineId);
        return;
    }
    buffer.Write(m_utcTime).Write(m_secondTime).Write(m_id).Write(m_systemSetupId).Write(m_triggerId).Write(m_loopId);
    fieldio::WriteDouble(buffer, m_strength);
    fieldio::WriteDouble(buffer, m_temperature);
    buffer.Write(m_flags).Write(m_timelineId);
}

// --- Appliance -------------------------------------------------------------

CKORAppliance::~CKORAppliance() = default;

bool CKORAppliance::ReadBody(CTTBuffer& buffer)
{
    return ReadWholeRecord(*this, buffer,
                           [&](CKORAppliance& a) { buffer.ReadText(a.m_name).Read(a.m_value).Read(a.m_state); });
}

// --- I/O terminal ----------------------------------------------------------

CDMIOTerminal::~CDMIOTerminal() = default;

bool CDMIOTerminal::Read(CTTBuffer& buffer)
{
    // This form replaces the id as well, whereas ReadTexts keeps the one the terminal already has.
    return ReadWholeRecord(*this, buffer,
                           [&](CDMIOTerminal& t) { buffer.Read(t.m_id).ReadText(t.m_name).ReadText(t.m_secondText); });
}

bool CDMIOTerminal::ReadTexts(CTTBuffer& buffer)
{
    return ReadWholeRecord(*this, buffer,
                           [&](CDMIOTerminal& t) { buffer.ReadText(t.m_name).ReadText(t.m_secondText); });
}

// --- Notices ---------------------------------------------------------------

bool CDMNotice90::ReadBody(CTTBuffer& buffer)
{
    // m_valueB comes before m_valueA in the message, the reverse of their declaration. The two
    // head values are not read here; the caller takes them from the buffer beforehand.
    buffer.Read(m_first)
        .Read(m_valueB)
        .Read(m_valueA)
        .Read(m_second)
        .Read(m_valueC)
        .Read(m_valueD)
        .Read(m_valueE)
        .Read(m_valueF)
        .Read(m_valueG);
    // One check at the end covers the whole chain, because a failed read stays marked on the
    // buffer.
    return !buffer.IsReadFailed();
}

bool CDMNotice91::ReadBody(CTTBuffer& buffer)
{
    buffer.Read(m_valueA).Read(m_value16a).Read(m_value8).Read(m_value16b);
    // The array's size sets how many values are read, six here, so resizing it would shift every
    // field after it.
    for (uint32_t& value : m_values)
        buffer.Read(value);
    buffer.Read(m_value64a).Read(m_value16c).Read(m_value64b).Read(m_value64c);
    return !buffer.IsReadFailed();
}

}  // namespace ravelo
