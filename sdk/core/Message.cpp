#include "sdk/core/Message.h"

#include <cstring>

#include "sdk/core/SdkLog.h"

namespace quelto {

CMessage::CMessage(uint32_t id, uint16_t destinationModule, uint32_t destinationAddress, uint32_t version)
{
    SetId(id);
    SetWord16(40, destinationModule);
    SetWord32(32, destinationAddress);
    SetVersion(version);
}

void CMessage::SetDestination(uint16_t module)
{
    SetWord16(40, module);
    SetWord32(32, 0);
}

void CMessage::SetSource(uint16_t module, uint32_t address)
{
    SetWord16(42, module);
    SetWord32(36, address);
}

void CMessage::SetFinal(bool final)
{
    SetWord16(46, static_cast<uint16_t>(final ? (Word16(46) | 1) : (Word16(46) & ~1u)));
}

void CMessage::PushHeader(uint32_t id)
{
    if (m_saved >= 3) {
        WriteSdkLog("Warning: trying to push a header on a full stack\n");
        return;
    }
    std::memcpy(m_stack[m_saved++].data(), GetData(), kHeaderLength);
    SetId(id);
    SetDestination(0);
    SetVersion(0);
}

void CMessage::PopHeader()
{
    if (m_saved == 0) {
        WriteSdkLog("Warning: trying to pop a header from an empty stack\n");
        return;
    }
    std::memcpy(GetData(), m_stack[--m_saved].data(), kHeaderLength);
}

void CMessage::Assign(const CMessage& other)
{
    CTTBuffer::Assign(other);
    SetRequestId(other.GetRequestId());
    Rewind();
}

}  // namespace quelto
