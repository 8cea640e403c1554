#include "sdk/objects/HMHardwareManagerSettings.h"

#include <algorithm>

namespace quelto {

namespace {

constexpr int32_t kDefaults[CHMHardwareManagerSettings::kWordCount] = {
    0,   0,   60,  120, 150,  60,  59,   -65,    -66,    -70, -69, 60, 600,   300,  3000, 150, 300,
    210, 600, 140, 300, 3000, 280, 2800, 600000, 550000, 10,  -65, 70, 10000, 5000, 900,  850, 0,
};

}  // namespace

CHMHardwareManagerSettings::CHMHardwareManagerSettings(uint32_t key)
{
    std::copy(std::begin(kDefaults), std::end(kDefaults), m_words);
    m_words[0] = static_cast<int32_t>(key);
}

void CHMHardwareManagerSettings::Serialize(CTTBuffer& buffer, bool read)
{
    if (!read) {
        buffer.Write(static_cast<uint32_t>(m_words[0])).WriteBlock(m_words, sizeof m_words);
        return;
    }
    int32_t words[kWordCount];
    buffer.ReadBlock(words, sizeof words);
    if (buffer.IsReadFailed())
        return;
    words[0] = m_words[0];
    std::copy(std::begin(words), std::end(words), m_words);
}

}  // namespace quelto
