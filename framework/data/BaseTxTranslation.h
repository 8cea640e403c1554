#pragma once

#include <cstdint>
#include <string>

#include "framework/kernel/TTObject.h"

namespace ravelo {

class CParameters;
class CTTBuffer;

// A transponder value paired with the text it stands for; the data store
// keys translations by the value.
class CBaseTxTranslation : public CTTObject {
public:
    static constexpr uint32_t kNoId = 0xFFFFFFFF;

    CBaseTxTranslation();
    ~CBaseTxTranslation() override;
    CBaseTxTranslation(const CBaseTxTranslation&) = default;
    CBaseTxTranslation& operator=(const CBaseTxTranslation&) = default;

    std::string GetText() const { return m_text; }

    // A translation has no row form.
    void SerializeRow(CParameters& row, bool read, uint32_t mask) override {}
    // Buffer form; reading starts after the id, which the caller has read.
    void Serialize(CTTBuffer& buffer, bool read) override;

    uint32_t m_id = kNoId;  // the whole transponder value, kind bits included
    std::string m_text;
};

}  // namespace ravelo
