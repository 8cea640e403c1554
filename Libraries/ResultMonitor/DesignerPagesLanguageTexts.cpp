/*
 * Supplies the built-in English words for the language keys that the property pages and the column
 * style dialog put on their controls, packed as one named table.
 */
#include "Libraries/ResultMonitor/DesignerPagesLanguageTexts.h"

namespace ravelo {

namespace {

// Keys are matched as whole strings, so the colon is part of them: "lgLabel_WeatherDataLocation:"
// and "lgLabel_WeatherDataLocation" are two entries with two texts. The left side has to equal the
// literal in the layout code letter for letter, while the right side can be reworded freely. Both
// font pickers of the column dialog use "lgLabel_Select_a_Font:" and so both show "Font:"; the
// group around them tells them apart. Keep the "lg" prefix on new keys, because
// TranslateDesignerTexts skips control texts without it.
constexpr LanguageText kDesignerPagesTexts[] = {
    {"lgLabel_Header", "Header"},
    {"lgLabel_Rows", "Rows"},
    {"lgLabel_Select_a_Font:", "Font:"},
    {"lgLabel_Select_a_Background_Color:", "Background colour:"},
    {"lgLabel_Select_a_Text_Color:", "Text colour:"},
    {"lgLabel_Select_a_Header_Bg_Color:", "Header background:"},
    {"lgLabel_Select_a_Header_Fg_Color:", "Header text colour:"},
    {"lgLabel_Select_a_Even_Bg_Color:", "Even rows' background:"},
    {"lgLabel_Select_a_Even_Fg_Color:", "Even rows' text colour:"},
    {"lgLabel_Select_a_Odd_Bg_Color:", "Odd rows' background:"},
    {"lgLabel_Select_a_Odd_Fg_Color:", "Odd rows' text colour:"},
    {"lgButton_Fixed_Row_Height", "Fixed row height"},
    {"lgButton_Fixed_Header_Row_Height", "Fixed header height"},
    {"lgButton_Hide_Header_Row", "Hide the header row"},
    {"lgLabel_Do_Not_Use", "Do not use"},
    {"lgLabel_Border", "Border"},
    {"lgLabel_Alignment", "Alignment"},
    {"lgLabel_Select_a_Border_Width:", "Border width:"},
    {"lgLabel_Select_a_Border_Color:", "Border colour:"},
    {"lgLabel_Select_a_Border_Margin:", "Border margin:"},
    {"lgLabel_Alignment:", "Horizontal:"},
    {"lgLabel_Vertical_Alignment:", "Vertical:"},
    {"lgLabel_Top", "Top"},
    {"lgLabel_Bottom", "Bottom"},
    {"lgLabel_Template", "Template"},
    {"lgLabel_UserText", "User text"},
    {"lgHeader_Info", "Info"},
    {"lgHeader_Extra_Info", "Extra info"},
    {"lgLabel_Type:", "Type:"},
    {"lgButton_Add", "Add"},
    {"lgButton_Remove", "Remove"},
    {"lgLabel_Text:", "Text:"},
    {"lgLabel_Select_Template:", "Template:"},
    {"lgLabel_Column:", "Column:"},
    {"lgLabel_Select_a_Color:", "Colour:"},
    {"lgLabel_Select_Line_Width:", "Line width:"},
    {"lgButton_Use_Flag_Color", "Use the flag's colour"},
    {"lgButton_Use_Flag_Image", "Use the flag's picture"},
    {"lgLabel_WeatherDataLocation:", "Weather data folder:"},
    {"lgLabel_WeatherDataLocation", "Weather data folder"},
    {"lgTitle_Select_WeatherData_Location", "Select the folder the weather station writes to"},
    {"lgLabel_GraphUpdates", "Graph updates"},
    {"lgLabel_GraphRefreshRate", "Reload the graphs every"},
    {"lgLabel_GraphSwitchRate", "Switch the graph every"},
};

}  // namespace

// The array has static storage, so its entries stay valid after this returns, however the table
// refers to them.
LanguageTable DesignerPagesLanguageTable() { return MakeLanguageTable("designerpages", kDesignerPagesTexts); }

}  // namespace ravelo
