/*
 * Sends scoreboard records to TCP directly and to the serial port through a queue whose keys hold
 * the kind above a running sequence number. Those keys let Send address all waiting records of one
 * kind as a range, to drop or trim them. The last kind and the sequence carry over from one Send
 * to the next.
 */
#include "server/feeds/OutputStreamStrevon.h"

#include "framework/kernel/BaseModule.h"
#include "framework/kernel/TTBuffer.h"

namespace ravelo {

namespace {

// The kind takes the top four bits, which leaves 28 for the sequence. Kind 3 therefore spans
// 0x30000000 to 0x3FFFFFFF.
constexpr uint32_t kSequenceMask = 0x0FFFFFFF;

constexpr uint32_t FirstKey(uint32_t kind) { return kind << 28; }
constexpr uint32_t LastKey(uint32_t kind) { return (kind << 28) | kSequenceMask; }

}  // namespace

COutputStreamStrevon::COutputStreamStrevon(CBaseModule& module, std::string section, std::string feedName,
                                           uint16_t tcpPort)
    : COutputStream(module, std::move(section), std::move(feedName), tcpPort)
{
}

void COutputStreamStrevon::LoadSettings()
{
    COutputStream::LoadSettings();
    m_enableSP = static_cast<uint32_t>(GetInt("EnableSP", 0));
    m_enableSR = static_cast<uint32_t>(GetInt("EnableSR", 0));
    m_corEnable = static_cast<uint32_t>(GetInt("CorEnable", static_cast<int>(m_corEnable)));
    m_numberOfLines = static_cast<uint32_t>(GetInt("NumberOfLines", 75));
    Open();
}

void COutputStreamStrevon::SaveSettings()
{
    COutputStream::SaveSettings();
    SetInt("EnableSP", m_enableSP);
    SetInt("EnableSR", m_enableSR);
    SetInt("CorEnable", m_corEnable);
    SetInt("NumberOfLines", m_numberOfLines);
}

bool COutputStreamStrevon::ReadSettings(CTTBuffer& in)
{
    SStreamSettings block;
    const bool baseRead = ReadStreamBlock(in, block);
    uint32_t corEnable = 0;
    uint32_t enableSP = 0;
    uint32_t enableSR = 0;
    uint32_t numberOfLines = 0;
    // CorEnable comes first in the block, unlike in the stored settings; WriteSettings uses the
    // same order.
    in.Read(corEnable).Read(enableSP).Read(enableSR).Read(numberOfLines);
    if (!baseRead || in.IsReadFailed()) {
        LogBadBlock();
        return false;
    }
    ApplyStreamSettings(block);
    m_corEnable = corEnable;
    m_enableSP = enableSP;
    m_enableSR = enableSR;
    m_numberOfLines = numberOfLines;
    return true;
}

void COutputStreamStrevon::WriteSettings(CTTBuffer& out)
{
    COutputStream::WriteSettings(out);
    out.Write(m_corEnable).Write(m_enableSP).Write(m_enableSR).Write(m_numberOfLines);
}

void COutputStreamStrevon::Send(uint32_t kind, const std::string& text)
{
    if (m_hold != 0 && kind != 1)
        return;
    kind &= 15;
    // Returns before the last kind and the sequence change, so a resend for joining clients does
    // not count as a new full resend on the serial line.
    if (m_joining) {
        m_server->SendToAll(text);
        return;
    }
    if (m_serial->IsOpen()) {
        // After kinds 3, 2, 3 the last record clears the older resend; a further 3 finds
        // m_lastKind equal to 3 and is added behind it.
        if (kind == 3 && m_lastKind != 3)
            m_serial->RemoveKeys(FirstKey(3), LastKey(3));
        // Kind 2 with sequence 7 gives 0x20000007. The mask keeps a large count from spilling into
        // the kind bits.
        m_serial->QueueIfOpen(FirstKey(kind) | (m_sequence & kSequenceMask), 0, text);
        // Kind 3 is trimmed first because a later resend can replace it. Kind 1 is not trimmed
        // here.
        m_serial->TrimKeys(kMaxSerialBacklog, FirstKey(3), LastKey(3));
        m_serial->TrimKeys(kMaxSerialBacklog, FirstKey(2), LastKey(2));
    }
    m_lastKind = kind;
    m_server->SendToAll(text);
    ++m_sequence;
}

}  // namespace ravelo
