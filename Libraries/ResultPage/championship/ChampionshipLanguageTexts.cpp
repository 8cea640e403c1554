/*
 * Holds the championship texts as key and English text pairs and looks texts up by key. Translate
 * returns a text as it stands, while TranslateWithText also puts a caller's value into it. The
 * second one asks the language object when there is one and otherwise fills in the text that
 * Translate returns.
 */
#include "Libraries/ResultPage/championship/ChampionshipLanguageTexts.h"

#include "framework/data/DataLanguageTexts.h"
#include "framework/kernel/Languages.h"

namespace ravelo::Championship {

namespace {

// Column captions the result views already register ("lgHeader_Pos", "lgHeader_Name", ...) and the
// print-out's "lgLabel_Page" are not repeated here.
constexpr LanguageText kTexts[] = {
    {"lgHeader_Drop", "Drop"},
    {"lgHeader_Total", "Total"},
    {"lgLabel_Dropped", "Dropped"},
    {"lgLabel_Event_Legend", "Event Legend"},
    {"lgLabel_First_Place", "1st place"},
    {"lgLabel_Legend", "Legend"},
    {"lgLabel_Manage_ChampionShip", "Manage championships"},
    {"lgLabel_Move_Up", "Place up"},
    {"lgLabel_New_Championship", "New championship"},
    {"lgLabel_New_Event_Result", "Add event result"},
    {"lgLabel_No_Result_Added",
     "No event added to the championship yet. Click on 'Add event result' or click on the following link:"},
    {"lgLabel_Printed", "Printed:"},
    {"lgLabel_Season", "Season"},
    {"lgLabel_Second_Place", "2nd place"},
    {"lgLabel_Select_Another_Championship", "Click here to select another championship"},
    {"lgLabel_Select_a_Championship", "Select a championship"},
    {"lgLabel_Tasks", "Tasks"},
    {"lgLabel_Third_Place", "3rd place"},
    {"lgTitle_Championship_Standings_of", "Championship Standings of %s"},
    {"lgTitle_Championships", "Championships"},
};

}  // namespace

LanguageTable ChampionshipLanguageTable() { return MakeLanguageTable("championship", kTexts); }

std::string Translate(const std::string& key) { return TranslateDataText(key.c_str()); }

std::string TranslateWithText(const std::string& key, const std::string& text)
{
    if (g_pLanguages != nullptr)
        return g_pLanguages->TranslateWithText(key, text);
    std::string format = Translate(key);
    const size_t at = format.find("%s");
    // Only the first "%s" gives way to text, and the result is not searched again, so a "%s"
    // inside text stays. "Championship Standings of %s" with "Club Cup" becomes "Championship
    // Standings of Club Cup". A format without "%s" comes back unchanged and text is dropped.
    return at == std::string::npos ? format : format.replace(at, 2, text);
}

}  // namespace ravelo::Championship
