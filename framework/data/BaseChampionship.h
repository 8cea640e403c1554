#pragma once

#include <cstdint>
#include <string>

#include "framework/kernel/TTObject.h"

namespace ravelo {

class CParameters;
class CTTBuffer;

// A championship; its definition is an XML document text that the
// championship pages write and read. The other two texts are carried.
class CBaseChampionship : public CTTObject {
public:
    static constexpr uint32_t kNoId = 0xFFFFFFFF;

    CBaseChampionship();
    ~CBaseChampionship() override;
    CBaseChampionship(const CBaseChampionship&) = default;
    CBaseChampionship& operator=(const CBaseChampionship&) = default;

    std::string GetDefinition() const { return m_definition; }

    // A championship has no row form.
    void SerializeRow(CParameters& row, bool read, uint32_t mask) override {}
    // Buffer form; reading starts after the id, which the caller has read.
    void Serialize(CTTBuffer& buffer, bool read) override;

    uint32_t m_id = kNoId;
    std::string m_definition;
    std::string m_secondText;
    std::string m_thirdText;
};

}  // namespace ravelo
