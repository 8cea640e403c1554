/*
 * Holds the control library's built-in pairs of key and English text, and translates keys through
 * g_pLanguages, either one whole key or those embedded in a longer text. The translating functions
 * do not read the pairs here directly; they ask g_pLanguages and return their input unchanged
 * while that pointer is null.
 */
#include "console/controls/ControlsLanguageTexts.h"

#include <cctype>

#include "framework/kernel/Languages.h"

namespace ravelo {

namespace {

constexpr LanguageText kControlsTexts[] = {
    {"lgLabel_ThereAreNoItemsToView", "There are no items to view."},
    {"lgMenu_Size_To_Fit", "Size to fit"},
    {"lgLabel_Publish_Tasks", "Publish tasks"},
    {"lgMenu_More_Columns", "More columns..."},
    {"lgLabel_CSV_Files", "CSV files"},
    {"lgLabel_TXT_Files", "Text files"},
    {"lgLabel_HTML_Files", "HTML files"},
    {"lgLabel_Generated_on", "Generated on"},
    {"lgLabel_Page", "Page"},
    {"lgTitle_Save_PDF_File", "Save PDF file"},
    {"lgLabel_PDF_Files", "PDF files"},
    {"lgTitle_Open_Image_File", "Open picture"},
    {"lgTitle_Save_Image_File", "Save picture"},
    {"lgTitle_Wizard", "Wizard"},
    {"lgTitle_Column_Settings", "Column settings"},
    {"lgLabel_Select_The_Columns_To_Display", "Select the columns to display:"},
    {"lgButton_Close", "Close"},
    {"lgHeader_General", "General"},
    {"lgButton_OK", "OK"},
    {"lgButton_Cancel", "Cancel"},
    {"lgButton_Wiz_Back", "< Back"},
    {"lgButton_Wiz_Next", "Next >"},
    {"lgButton_Finish", "Finish"},
    // Words the console's libraries share: each stands here once.
    {"lgButton_Yes", "Yes"},
    {"lgButton_No", "No"},
    {"lgButton_Browse", "Browse..."},
    {"lgMenu_Cut", "Cut"},
    {"lgMenu_Copy", "Copy"},
    {"lgMenu_Paste", "Paste"},
    {"lgMenu_Delete", "Delete"},
    {"lgMenu_Properties", "Properties..."},
    {"lgMenu_Export", "Export"},
    {"lgMenu_Print", "Print"},
    {"lgLabel_Image", "Image"},
    {"lgLabel_General", "General"},
    {"lgLabel_Label", "Label"},
    {"lgLabel_Date", "Date"},
    {"lgLabel_Time", "Time"},
    {"lgLabel_Group", "Group"},
    {"lgLabel_Transponder", "Transponder"},
    {"lgLabel_Timing", "Rezoze"},
    {"lgLabel_Timelines", "Timelines"},
    {"lgLabel_Options", "Options"},
    {"lgLabel_Race_Results", "Race Results"},
    {"lgButton_Refresh", "Refresh"},
};

}  // namespace

LanguageTable ControlsLanguageTable() { return MakeLanguageTable("controls", kControlsTexts); }

std::string TranslateKey(const std::string& key)
{
    return g_pLanguages != nullptr ? g_pLanguages->Translate(key) : key;
}

std::string TranslateKeysInText(const std::string& text)
{
    // The cast is needed because std::isalnum is undefined for negative values, which non-ASCII
    // UTF-8 bytes are where char is signed.
    const auto wordCharacter = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; };
    const auto keyStart = [&](size_t at) {
        // A key starts only at a word's beginning: in "S1 lgLabel_Best" position 3 qualifies,
        // while the "lg" in "algLabel" does not, as a letter stands before it.
        if (text.compare(at, 2, "lg") != 0 || (at > 0 && wordCharacter(text[at - 1])))
            return false;
        // Any letter: the table also holds "lgobs…", "lgcycle…" and misspelt keys such as
        // "lglabel_White_Flag"; a word that is no key comes back as it was.
        return at + 2 < text.size() && std::isalpha(static_cast<unsigned char>(text[at + 2])) != 0;
    };
    // Spares texts without any "lg" the copying character by character.
    if (g_pLanguages == nullptr || text.find("lg") == std::string::npos)
        return text;
    std::string out;
    size_t at = 0;
    while (at < text.size()) {
        if (!keyStart(at)) {
            out += text[at++];
            continue;
        }
        // keyStart has already matched three word characters, so end always moves past at and the
        // loop makes progress. In "S1 lgLabel_Best" the key runs from 3 to 15.
        size_t end = at;
        while (end < text.size() && wordCharacter(text[end]))
            ++end;
        // The translation goes straight to the output and is not scanned again, so a key inside a
        // translated text is not expanded here.
        out += g_pLanguages->Translate(text.substr(at, end - at));
        at = end;
    }
    return out;
}

}  // namespace ravelo
