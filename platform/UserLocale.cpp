#include "platform/UserLocale.h"

namespace ravelo::platform {

locale_t UserLocale()
{
    // Never freed: formatting threads may use it until the process ends.
    static const locale_t locale = [] {
        locale_t made = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(0));
        if (made == static_cast<locale_t>(0))
            made = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
        return made;
    }();
    return locale;
}

}  // namespace ravelo::platform

#if defined(__SANITIZE_ADDRESS__)
// newlocale keeps the list it makes of LOCPATH for the rest of the process; made once, it is
// not a leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:__argz_add_sep\n"; }
// Without the table of suppressions used on the error output of every program.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif
