#pragma once
// A CAN message exchanged with a transponder ("canmessage"), and the edit handle through which a
// caller sends one.

#include <cstddef>

#include "sdk/objects/HMEventObject.h"

namespace quelto {

class CHMCANMessage final : public CHMEventObject<ZEV::CCANMessage, CHMCANMessage> {
public:
    static constexpr size_t kZoneByte = 55;
    static constexpr uint32_t kDefaultFlags = 0x00000700;
    static constexpr uint32_t kLegacySize = 72;
    static constexpr uint32_t kLegacyBlockSize = 64;
    static constexpr uint32_t kMaxDataLength = 8;

    CHMCANMessage(uint32_t systemSetupId, uint32_t id);

    // 88 bytes above protocol 0x1000042, the legacy 72 up to it.
    uint32_t GetWireSize(uint32_t version) const override;
    uint32_t GetLegacySize() const { return kLegacySize; }
    void Serialize(CTTBuffer& buffer, bool read) override;
    // The layout of protocol 0x1000042 and older: the key words and a 64-byte block without the
    // second time pair. Reading keeps the id and the second pair, takes the system-setup id and
    // sets the state to 1.
    void SerializeLegacy(CTTBuffer& buffer, bool read);
    // Writes "systemsetupid" and "transportid" whatever the mask. Reading takes the transponder,
    // the time to expire and the frame from "canid", "canrtr", "candatalength" and "candata".
    void SerializeParameters(CParameters& parameters, bool read) override;
    static std::span<const SRecordField> Fields();
    void AfterRead() { m_block.timeofday2 = LocalTimeOrUnset(m_block.utctime2, ZoneByte()); }

    uint32_t GetState() const { return (m_block.flags >> 12) & 0xF; }
    bool IsStateBelowTwo() const { return GetState() < 2; }
    // The transport id while the state is 0 or 1, else -1.
    uint32_t GetTransportId() const { return IsStateBelowTwo() ? m_block.transportid : kUnsetId; }
    void SetStateOne() { m_block.flags = (m_block.flags & ~0xF000u) | 0x1000u; }
    // Bits 8 to 10 set, bit 11 clear, the others kept.
    void ResetFlags() { m_block.flags = (m_block.flags & ~0xF00u) | 0x700u; }
    // Clears the header and the eight data bytes, then stores the header and at most eight bytes.
    void SetFrame(uint16_t identifier, uint16_t remote, uint16_t length, const uint8_t* data);
};

// The embedded message has system-setup id 0xFFFFFFFF and id 0.
class CHMModifyCANMessage final : public CHMModifyEventObject<CHMCANMessage> {
public:
    CHMModifyCANMessage() : CHMModifyEventObject<CHMCANMessage>(kUnsetId, 0) {}
    using CHMModifyEventObject<CHMCANMessage>::operator=;
};

}  // namespace quelto
