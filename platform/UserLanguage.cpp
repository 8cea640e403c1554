/*
 * Maps the two-letter language at the start of a locale name to a number by a linear table search;
 * the environment lookup picks the name and passes it on.
 */
#include "platform/UserLanguage.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace ravelo::platform {

namespace {

struct LanguageCode {
    const char* code;
    uint32_t id;
};

// ISO 639-1 codes and their primary language identifiers.
// clang-format off
constexpr LanguageCode kLanguages[] = {
    {"ar", 0x01}, {"bg", 0x02}, {"ca", 0x03}, {"zh", 0x04}, {"cs", 0x05}, {"da", 0x06}, {"de", 0x07},
    {"el", 0x08}, {"en", 0x09}, {"es", 0x0A}, {"fi", 0x0B}, {"fr", 0x0C}, {"he", 0x0D}, {"hu", 0x0E},
    {"is", 0x0F}, {"it", 0x10}, {"ja", 0x11}, {"ko", 0x12}, {"nl", 0x13}, {"nb", 0x14}, {"no", 0x14},
    {"nn", 0x14}, {"pl", 0x15}, {"pt", 0x16}, {"ro", 0x18}, {"ru", 0x19}, {"hr", 0x1A}, {"sk", 0x1B},
    {"sq", 0x1C}, {"sv", 0x1D}, {"th", 0x1E}, {"tr", 0x1F}, {"id", 0x21}, {"uk", 0x22}, {"sl", 0x24},
    {"et", 0x25}, {"lv", 0x26}, {"lt", 0x27}, {"vi", 0x2A},
};
// clang-format on

}  // namespace

uint32_t LanguageIdFromLocaleName(const char* locale)
{
    if (locale == nullptr)
        return 0;
    size_t n = 0;
    while (locale[n] >= 'a' && locale[n] <= 'z')
        ++n;
    // The run of lower-case letters must be exactly two long: "de_DE.UTF-8" stops at '_' and gives
    // 0x07, while "C" (0 letters) and "deu" (3) give 0.
    if (n != 2)
        return 0;
    for (const LanguageCode& entry : kLanguages) {
        if (std::strncmp(entry.code, locale, 2) == 0)
            return entry.id;
    }
    return 0;
}

uint32_t GetUserDefaultLanguageId()
{
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // The first non-empty variable decides alone: with LC_ALL=C and LANG=de_DE the answer is
        // 0, not 7.
        if (value != nullptr && *value != '\0')
            return LanguageIdFromLocaleName(value);
    }
    return 0;
}

}  // namespace ravelo::platform
