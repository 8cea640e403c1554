#include "Libraries/DecoderPage/simulator/SimulatorTexts.h"

#include <iterator>
#include <string_view>

#include "console/controls/ControlsLanguageTexts.h"

namespace ravelo {

namespace {

constexpr LanguageText kTexts[] = {
    {"lgLabel_Race", "Race"},
};

}  // namespace

LanguageTable SimulatorLanguageTable() { return {"simulator", kTexts, std::size(kTexts)}; }

std::string SimulatorText(const char* key)
{
    std::string text = TranslateKey(key);
    if (text != key)
        return text;
    if (const char* builtIn = FindBuiltInLanguageText(key))
        return builtIn;
    for (const LanguageText& pair : kTexts)
        if (std::string_view(pair.key) == key)
            return pair.text;
    return text;
}

}  // namespace ravelo
