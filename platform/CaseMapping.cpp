#include "platform/CaseMapping.h"

#include <locale.h>
#include <wctype.h>

namespace ravelo::platform {

namespace {

// Made once and kept for the life of the process.
locale_t Utf8Tables()
{
    // clang-format off
    static const locale_t tables = [] {
        locale_t made = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
        if (made == static_cast<locale_t>(0))
            made = newlocale(LC_CTYPE_MASK, "C.utf8", static_cast<locale_t>(0));
        return made;
    }();
    // clang-format on
    return tables;
}

}  // namespace

uint32_t ToUpperCase(uint32_t codePoint)
{
    const locale_t tables = Utf8Tables();
    if (tables == static_cast<locale_t>(0))
        return codePoint >= 'a' && codePoint <= 'z' ? codePoint - ('a' - 'A') : codePoint;
    return static_cast<uint32_t>(towupper_l(static_cast<wint_t>(codePoint), tables));
}

}  // namespace ravelo::platform
