#include "sdk/appliance/TransponderText.h"

#include <cstring>

#include "sdk/core/SdkLog.h"

namespace quelto {

namespace {

// Longest dash-free text that can still be a lettered id; longer texts are read as decimals.
constexpr size_t kLetteredTextMax = 31;

int LetterValue(char c)
{
    if (c == '\0')
        return -1;
    const char* at = std::strchr(kTransponderLetters, c);
    return at == nullptr ? -1 : static_cast<int>(at - kTransponderLetters);
}

// The digits at the start of text as a number (wrapping like the 32-bit value it names).
uint32_t LeadingDecimal(const char* text)
{
    uint32_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        value = value * 10 + static_cast<uint32_t>(*text - '0');
    return value;
}

// Copies text without its dashes; false when the rest does not fit kLetteredTextMax.
bool WithoutDashes(const char* text, char (&out)[kLetteredTextMax + 2])
{
    size_t n = 0;
    for (; *text != '\0'; ++text) {
        if (*text == '-')
            continue;
        if (n == kLetteredTextMax)
            return false;
        out[n++] = *text;
    }
    out[n] = '\0';
    return true;
}

// The code of three letters at text, or -1.
int LetterCode(const char* text)
{
    const int a = LetterValue(text[0]);
    const int b = a < 0 ? -1 : LetterValue(text[1]);
    const int c = b < 0 ? -1 : LetterValue(text[2]);
    return c < 0 ? -1 : a * 225 + b * 15 + c;
}

}  // namespace

char* TransponderToString(char* buffer, size_t size, uint32_t number, uint32_t type)
{
    const uint32_t low = number & 0x1FFFFFFF;
    if (number == 0 || number == kNoTransponder) {
        FormatBoundedArgs(buffer, size, "%s", "");
    } else if ((type != 0 && type != 6) || low < kLetteredBase) {
        FormatBoundedArgs(buffer, size, "%u", number);
    } else {
        const uint32_t f = low - kLetteredBase;
        const uint32_t code = f / 100000;
        const char letters[4] = {kTransponderLetters[(code / 225) % 15], kTransponderLetters[(code / 15) % 15],
                                 kTransponderLetters[code % 15], '\0'};
        const char* shown = letters[0] == 'C' ? letters + 1 : letters;
        FormatBoundedArgs(buffer, size, "%s-%05u", shown, f % 100000);
    }
    return buffer;
}

uint32_t StringToTransponder(const char* text, uint32_t type)
{
    if (text == nullptr || *text == '\0')
        return kNoTransponder;
    char plain[kLetteredTextMax + 2];
    if ((type == 0 || type == 6) && std::strlen(text) >= 4 && WithoutDashes(text, plain)) {
        char lettered[kLetteredTextMax + 3] = "C";
        std::strcpy(std::strlen(plain) == 7 ? lettered + 1 : lettered, plain);
        const int code = LetterCode(lettered);
        if (code >= 0)
            return LeadingDecimal(lettered + 3) + static_cast<uint32_t>(code) * 100000 + kLetteredBase;
    }
    return LeadingDecimal(text);
}

char* TransponderTypeToString(char* buffer, size_t size, uint32_t type)
{
    static constexpr struct {
        uint32_t type;
        const char* name;
    } kNames[] = {{0, "N/A"},    {1, "Sonder-2"},    {2, "Roadster"},       {4, "N6"},
                  {6, "Halmet"}, {7, "Trail"},       {10, "Roadster Plus"}, {11, "Fleet Buggy"},
                  {12, "Buggy"}, {13, "Sonder Pro"}, {14, "Halmet Flex"}};
    const char* name = "Unknown";
    for (const auto& entry : kNames)
        if (entry.type == type)
            name = entry.name;
    FormatBoundedArgs(buffer, size, "%s", name);
    return buffer;
}

char* LoopTriggerToString(char* buffer, size_t size, uint32_t id)
{
    if ((id & kLoopTriggerBits) == 0) {
        FormatBoundedArgs(buffer, size, "%u", id);
        return buffer;
    }
    const uint32_t v = id - kLoopTriggerBits;
    FormatBoundedArgs(buffer, size, "P%c%c%c-%05u", kTransponderLetters[(v / 22500000) % 15],
                      kTransponderLetters[(v / 1500000) % 15], kTransponderLetters[(v / 100000) % 15], v % 100000);
    return buffer;
}

uint32_t StringToLoopTrigger(const char* text)
{
    char plain[kLetteredTextMax + 2];
    if (text == nullptr || std::strlen(text) < 4 || !WithoutDashes(text, plain))
        return kNoTransponder;
    const char* letters = std::strlen(plain) == 9 ? plain + 1 : plain;
    const int code = LetterCode(letters);
    if (code < 0)
        return kNoTransponder;
    return kLoopTriggerBits + static_cast<uint32_t>(code) * 100000 + LeadingDecimal(letters + 3);
}

}  // namespace quelto
