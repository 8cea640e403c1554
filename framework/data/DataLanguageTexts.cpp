#include "framework/data/DataLanguageTexts.h"

#include <string_view>

#include "framework/kernel/Languages.h"

namespace ravelo {

namespace {

// clang-format off
constexpr LanguageText kDataTexts[] = {
    // Stands for a driver without a name: "?? Driver 2 ??".
    {"lgLabel_Driver", "Driver"},

    // Result status of a run.
    {"lgobsLabel_RunResultStatusNone", "None"},
    {"lgobsLabel_RunResultStatusActive", "Active"},
    {"lgobsLabel_RunResultStatusProvisional", "Provisional"},
    {"lgobsLabel_RunResultStatusOfficial", "Official"},

    // The flags of a run (the stop flag's text is the kernel's "Run stopped").
    {"lgLabel_Warmup_Flag", "Warmup Flag"},
    {"lgLabel_Green_Flag", "Green Flag"},
    {"lgLabel_Yellow_Flag", "Yellow Flag"},
    {"lgLabel_YellowNC_Flag", "Yellow Flag (not counting)"},
    {"lgLabel_Red_Flag", "Red Flag"},
    {"lglabel_White_Flag", "White Flag"},
    {"lgLabel_Finish_Flag", "Finish Flag"},

    // The names of the built-in points schemes.
    {"lgLabel_Ascending_Points", "Ascending points"},
    {"lgLabel_Descending_Points", "Descending points"},

    // Why a track layout file is refused.
    {"lgMsgGeneral_Track_File_Too_Many_Timelines", "it has more than %s timelines, the most a track holds"},
    {"lgMsgGeneral_Track_File_Too_Many_Sections", "it has more than %s sections, the most a track holds"},
    {"lgMsgGeneral_Track_File_Timeline_Twice", "it has timeline %s more than once"},
};
// clang-format on

}  // namespace

LanguageTable DataLanguageTable() { return MakeLanguageTable("data", kDataTexts); }

std::string TranslateDataText(const char* key)
{
    if (g_pLanguages != nullptr)
        return g_pLanguages->Translate(key);
    if (const char* text = FindBuiltInLanguageText(key))
        return text;
    for (const LanguageText& pair : kDataTexts) {
        if (std::string_view(pair.key) == key)
            return pair.text;
    }
    return key;
}

}  // namespace ravelo
