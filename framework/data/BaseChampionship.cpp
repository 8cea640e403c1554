/*
 * Stores a championship in a buffer as its id and three texts; reading takes the texts in the same
 * order, after the id.
 */
#include "framework/data/BaseChampionship.h"

#include "framework/kernel/TTBuffer.h"

namespace ravelo {

CBaseChampionship::CBaseChampionship() = default;

CBaseChampionship::~CBaseChampionship() = default;

void CBaseChampionship::Serialize(CTTBuffer& buffer, bool read)
{
    if (read) {
        buffer.ReadText(m_definition).ReadText(m_secondText).ReadText(m_thirdText);
        return;
    }
    buffer.Write(m_id).WriteText(m_definition).WriteText(m_secondText).WriteText(m_thirdText);
}

}  // namespace ravelo
