// Language files in the program folder: listed, selected, and their texts
// used as formats with arguments, as every label of the programs is.

#include <filesystem>
#include <string>

#include "framework/kernel/LanguageTable.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/TTBuffer.h"
#include "fuzz/FuzzSupport.h"

using namespace ravelo;

namespace {

// clang-format off
constexpr LanguageText kTexts[] = {
    {"lgLabel_Plain", "Plain"},
    {"lgLabel_Number", "Lap %d of %u"},
    {"lgLabel_Text", "%s and %ls"},
    {"lgLabel_Mixed", "%d %s %.2f %x"},
};
// clang-format on

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::filesystem::create_directories(fuzz::FilePath("Languages"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The file has to be in place before Init, which is handed the folder above it.
    ravelo::test::WriteWholeFile(fuzz::FilePath("Languages/fuzz.lang"), fuzz::Bytes(data, size));
    CLanguages languages;
    languages.Init(kTexts, static_cast<int>(std::size(kTexts)), fuzz::Folder().Path() + "/");
    // Selects the first language that is not the built-in English. If the listing has none, the
    // texts below come from whatever Init left selected.
    for (CLanguage* language = languages.GetFirstLanguage(); language != nullptr;
         language = languages.GetNextLanguage()) {
        if (language->GetId() != CLanguages::kEnglishId) {
            languages.SelectLanguage(language->GetId());
            break;
        }
    }
    languages.Translate("lgLabel_Plain");
    // The arguments fit the built-in text, giving "Lap 3 of 7"; a text from the file may ask for
    // other types or more arguments.
    languages.TranslateFormat(std::string_view("lgLabel_Number"), 3, 7u);
    languages.TranslateFormat(std::string_view("lgLabel_Text"), std::string("one"), std::u16string(u"two"));
    // The built-in text gives "-1 x 2.50 ff".
    languages.TranslateFormat(std::string_view("lgLabel_Mixed"), -1, std::string("x"), 2.5, 255u);
    CTTBuffer buffer(64);
    languages.Serialize(buffer, false);
    buffer.Rewind();
    CLanguages copy;
    // The flag picks the direction: false wrote the table above, true reads it back, from the
    // start thanks to the rewind.
    copy.Serialize(buffer, true);
    return 0;
}
