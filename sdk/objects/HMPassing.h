#pragma once
// A transponder passing a loop ("passing"), with the algorithm that found it, and the edit handle
// through which a caller changes one.

#include <cstddef>

#include "sdk/objects/HMEventObject.h"

namespace quelto {

class CHMPassing final : public CHMEventObject<ZEV::CPassing, CHMPassing> {
public:
    static constexpr size_t kZoneByte = 42;
    // The block grew an RF base station from this protocol version on.
    static constexpr uint32_t kCurrentProtocolFirst = 0x1000044;
    static constexpr uint32_t kLegacyBlockSize = 48;
    static constexpr uint64_t kAlgorithmBit = 0x800;

    CHMPassing(uint32_t systemSetupId, uint32_t id);

    // 68 bytes from protocol 0x1000044 on, 60 before.
    uint32_t GetWireSize(uint32_t version) const override;
    // The key words, the block (before 0x1000044 the 48-byte legacy block, without the RF base
    // station, which reads as unset), the algorithm.
    void Serialize(CTTBuffer& buffer, bool read) override;
    void SerializeParameters(CParameters& parameters, bool read) override;

    static std::span<const SRecordField> Fields();
    // "transponderid" comes as the printed code or a number, for the transponder type in flags.
    void AfterNamedRead(const CParameters& parameters);
    // An edit handle takes the block but its spare bytes, and the algorithm.
    void CopyFrom(const CHMPassing& source);

    uint32_t GetAlgorithm() const { return m_algorithm; }
    void SetAlgorithm(uint32_t algorithm) { m_algorithm = algorithm; }

private:
    uint32_t m_algorithm = 0;
};

using CHMModifyPassing = CHMModifyEventObject<CHMPassing>;

}  // namespace quelto
