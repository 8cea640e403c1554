/*
 * Searches the time pattern of the user's locale for a conversion that prints a 12-hour hour.
 */
#include "platform/UserClock.h"

#include <langinfo.h>

#include <string_view>

#include "platform/UserLocale.h"

namespace ravelo::platform {

bool UserUsesTwelveHourClock()
{
    const char* format = nl_langinfo_l(T_FMT, UserLocale());
    if (format == nullptr)
        return false;
    const std::string_view text(format);
    for (size_t i = text.find('%'); i != std::string_view::npos && i + 1 < text.size(); i = text.find('%', i + 2)) {
        // "%OI" and "%EI" name the same field in alternative digits.
        size_t at = i + 1;
        if ((text[at] == 'O' || text[at] == 'E') && at + 1 < text.size())
            ++at;
        if (text[at] == 'I' || text[at] == 'l' || text[at] == 'r')
            return true;
    }
    return false;
}

}  // namespace ravelo::platform
