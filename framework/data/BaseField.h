#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/kernel/TTObject.h"

namespace ravelo {

class CParameters;
class CTTBuffer;

// A custom field definition. A field has no id: it is known by its type and
// its position in the data store's list of that type, and the field values
// of tracks, runs and competitors follow that order. The values are carried
// for the dialogs that edit them.
class CBaseField : public CTTObject {
public:
    CBaseField();
    ~CBaseField() override;
    CBaseField(const CBaseField&) = default;
    CBaseField& operator=(const CBaseField&) = default;

    // A field has no row form.
    void SerializeRow(CParameters& row, bool read, uint32_t mask) override {}
    // Buffer form, the same in both directions; reading replaces the texts.
    void Serialize(CTTBuffer& buffer, bool read) override;

    std::string m_firstText;
    std::string m_secondText;
    uint32_t m_firstNumber = 50;
    uint8_t m_firstByte = 30;
    uint8_t m_secondByte = 0;
    uint32_t m_secondNumber = 0;
    uint8_t m_thirdByte = 0;
    std::vector<std::string> m_texts;
};

}  // namespace ravelo
