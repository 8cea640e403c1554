#pragma once

#include <cstdint>

namespace ravelo::platform {

// The user's default language as a language identifier whose low byte is the
// primary language (9 English, 7 German, 12 French ...), read from the
// locale environment (LC_ALL, LC_MESSAGES, LANG). 0 when it names no
// language that has such an identifier (also for "C" and "POSIX").
uint32_t GetUserDefaultLanguageId();

// The same for a locale text such as "de_DE.UTF-8"; 0 when unknown.
uint32_t LanguageIdFromLocaleName(const char* locale);

}  // namespace ravelo::platform
