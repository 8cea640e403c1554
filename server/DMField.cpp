/*
 * Converts one field definition between memory and its file form. Reading follows the data version
 * the file was written with and leaves a member at its present value where that version stored
 * nothing; writing knows just the newest layout.
 */
#include "server/DMField.h"

#include "framework/data/ListIo.h"
#include "framework/kernel/TTBuffer.h"
#include "server/DMTextConversion.h"

namespace ravelo {

namespace {

constexpr uint32_t kFirstVersionWithKey = 0x01000000;
// The low 16 bits are the third part of the version: 0x0192 is 402, so this is 3.0.402, and
// 3.0.403 would already be read with the extra byte.
constexpr uint32_t kLastVersionWithoutNumber5 = 0x03000192;

}  // namespace

CDMField::CDMField(const std::string& caption, const std::string& key, uint32_t number1, uint8_t number2,
                   uint8_t number3, uint32_t number4)
{
    m_firstText = caption;
    m_secondText = key;
    m_firstNumber = number1;
    m_firstByte = number2;
    m_secondByte = number3;
    m_secondNumber = number4;
}

void CDMField::ReadFile(CTTBuffer& buffer, uint32_t version)
{
    uint32_t reserved = 0;
    buffer.Read(reserved).ReadText(m_firstText);
    if (version >= kFirstVersionWithKey)
        buffer.ReadText(m_secondText).Read(m_firstNumber);
    buffer.Read(m_firstByte).Read(m_secondByte).Read(m_secondNumber);
    if (version > kLastVersionWithoutNumber5)
        buffer.Read(m_thirdByte);
    std::vector<std::string> choices;
    listio::ReadTexts(buffer, choices);
    // Appended without clearing, and the conversion below runs over the whole list, so the field
    // has to be a fresh one: choices already in it would be converted a second time.
    for (std::string& choice : choices)
        m_texts.push_back(std::move(choice));
    if (version < kUtf8DataVersion) {
        ConvertTextToUtf8(m_firstText);
        ConvertTextToUtf8(m_secondText);
        for (std::string& choice : m_texts)
            ConvertTextToUtf8(choice);
    }
}

void CDMField::WriteFile(CTTBuffer& buffer)
{
    buffer.Write(static_cast<uint32_t>(0));
    Serialize(buffer, false);
}

}  // namespace ravelo
