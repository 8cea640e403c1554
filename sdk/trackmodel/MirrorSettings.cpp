#include "sdk/trackmodel/MirrorSettings.h"

#include <utility>

namespace quelto {

void CMirrorSettings::Serialize(CTTBuffer& buffer, bool read)
{
    if (!read) {
        buffer.Write(static_cast<uint8_t>(m_on ? 1 : 0));
        for (const std::string& text : m_texts)
            buffer.Write(text);
        return;
    }
    uint8_t on = 0;
    std::string texts[3];
    buffer.Read(on);
    for (std::string& text : texts)
        buffer.Read(text);
    if (buffer.IsReadFailed())
        return;
    m_on = on == 1;
    for (int i = 0; i < 3; ++i)
        m_texts[i] = std::move(texts[i]);
}

void CMirrorStatus::Serialize(CTTBuffer& buffer, bool read)
{
    if (!read) {
        buffer.Write(m_state).Write(m_text);
        return;
    }
    uint8_t state = 0;
    std::string text;
    buffer.Read(state).Read(text);
    if (buffer.IsReadFailed())
        return;
    m_state = state;
    m_text = std::move(text);
}

}  // namespace quelto
