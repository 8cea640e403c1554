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
