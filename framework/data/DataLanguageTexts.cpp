#include "framework/data/DataLanguageTexts.h"

#include "framework/kernel/Languages.h"

namespace ravelo {

namespace {

constexpr LanguageText kDataTexts[] = {
    // Stands for a driver without a name: "?? Driver 2 ??".
    {"lgLabel_Driver", "Driver"},
};

} // namespace

LanguageTable DataLanguageTable()
{
    return MakeLanguageTable("data", kDataTexts);
}

std::string TranslateDataText(const char* key)
{
    if (g_pLanguages != nullptr)
        return g_pLanguages->Translate(key);
    if (const char* text = FindBuiltInLanguageText(key))
        return text;
    return key;
}

} // namespace ravelo
