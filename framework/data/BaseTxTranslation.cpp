/*
 * Moves a translation through a buffer: writing puts the id before the text, while reading fills
 * in the text alone.
 */
#include "framework/data/BaseTxTranslation.h"

#include "framework/kernel/TTBuffer.h"

namespace ravelo {

CBaseTxTranslation::CBaseTxTranslation() = default;

CBaseTxTranslation::~CBaseTxTranslation() = default;

void CBaseTxTranslation::Serialize(CTTBuffer& buffer, bool read)
{
    if (read) {
        buffer.ReadText(m_text);
        return;
    }
    buffer.Write(m_id).WriteText(m_text);
}

}  // namespace ravelo
