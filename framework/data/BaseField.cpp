/*
 * Moves a custom field definition into and out of a buffer through one function, whose read and
 * write chains must list the same members in the same order and widths, because the buffer carries
 * nothing that names a value.
 */
#include "framework/data/BaseField.h"

#include "framework/data/ListIo.h"
#include "framework/kernel/TTBuffer.h"

namespace ravelo {

CBaseField::CBaseField() = default;

CBaseField::~CBaseField() = default;

void CBaseField::Serialize(CTTBuffer& buffer, bool read)
{
    if (read) {
        buffer.ReadText(m_firstText)
            .ReadText(m_secondText)
            .Read(m_firstNumber)
            .Read(m_firstByte)
            .Read(m_secondByte)
            .Read(m_secondNumber)
            .Read(m_thirdByte);
        // Reading hands the list over last, just as writing does.
        listio::ReadTexts(buffer, m_texts);
        return;
    }
    buffer.WriteText(m_firstText)
        .WriteText(m_secondText)
        .Write(m_firstNumber)
        .Write(m_firstByte)
        .Write(m_secondByte)
        .Write(m_secondNumber)
        .Write(m_thirdByte);
    listio::WriteTexts(buffer, m_texts);
}

}  // namespace ravelo
