#pragma once

#include <cstdint>
#include <string>

#include "framework/data/BaseField.h"

namespace ravelo {

class CTTBuffer;

// One custom field definition of the data manager: caption (first text), language key (second
// text), numbers 1 to 5 and the choice texts of CBaseField.
//
// File form ("FieldInfo.data"): u32 0 (reserved), then the buffer form of CBaseField; versions up
// to 0.255.x lack key and number 1, versions up to 3.0.402 lack number 5, and texts below 5.0.0
// are in the ANSI code page.
class CDMField : public CBaseField {
public:
    CDMField() = default;
    // A field from a definition; number 5 is 0 and there are no choices.
    CDMField(const std::string& caption, const std::string& key, uint32_t number1, uint8_t number2, uint8_t number3,
             uint32_t number4);
    ~CDMField() override = default;

    void AddChoice(const std::string& text) { m_texts.push_back(text); }

    // Reads the file form written with the data version; check the buffer's read flag after.
    void ReadFile(CTTBuffer& buffer, uint32_t version);
    void WriteFile(CTTBuffer& buffer);
};

}  // namespace ravelo
