#include "server/feeds/FeedText.h"

#include "framework/kernel/TextConversion.h"
#include "framework/kernel/Utf.h"

namespace ravelo {

namespace {

constexpr uint32_t kWindowsLatin = 1252;

}  // namespace

char FeedFlagLetter(uint32_t flagType, uint32_t special)
{
    switch (special) {
    case 0:
        break;
    case 1:
        return 'W';
    case 2:
        return 'K';
    case 3:
        return 'C';
    default:
        return ' ';
    }
    static constexpr char kByType[] = {'U', 'G', 'Y', 'Y', 'R'};
    return flagType < sizeof kByType ? kByType[flagType] : ' ';
}

std::string FeedFieldText(std::string text, bool latin)
{
    for (char& c : text)
        if (c == '\r' || c == '\n')
            c = ' ';
    // A text stored in an older code page is repaired first: the conversion takes only UTF-8, and the
    // UTF-8 feeds must not carry the raw bytes.
    RepairUtf8(text);
    return latin ? Utf8ToCodePage(kWindowsLatin, text) : text;
}

}  // namespace ravelo
