#pragma once

#include <locale.h>

namespace ravelo::platform {

// The user's locale as the environment names it (LC_ALL, then the category's own variable such
// as LC_TIME, then LANG), made once for the whole process on first use; the "C" locale when the
// environment names one that is not installed. Texts formatted with it (strftime_l) follow the
// user's conventions while the process locale stays "C": number texts keep their decimal point
// and no thread's formatting depends on another's.
//
// Threads: any; the first call makes the locale, later calls only read it.
locale_t UserLocale();

}  // namespace ravelo::platform
