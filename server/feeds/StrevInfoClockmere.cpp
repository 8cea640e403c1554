/*
 * Each flag text is padded to six characters, so "Red" carries three trailing blanks and an
 * unknown letter gives six; a "no laps" value becomes "0".
 */
#include "server/feeds/StrevInfoClockmere.h"

namespace ravelo {

std::string CStrevInfoClockmere::FlagName(char letter) const
{
    switch (letter) {
    case 'G':
    case 'U':
    case 'K':
        return "Green ";
    case 'Y':
        return "Yellow";
    case 'R':
        return "Red   ";
    default:
        return "      ";
    }
}

std::string CStrevInfoClockmere::FormatLapsToGo(int32_t value) const
{
    return IsNoLapsToGo(value) ? "0" : std::to_string(value);
}

}  // namespace ravelo
