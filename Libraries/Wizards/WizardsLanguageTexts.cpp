/*
 * Holds the English wording of the export and merge wizards as pairs of language key and text. The
 * pairs sit in an unnamed namespace, so other code reaches them through WizardsLanguageTable,
 * which wraps them under the name "wizards".
 */
#include "Libraries/Wizards/WizardsLanguageTexts.h"

namespace ravelo {

namespace {

// Keys have to match the strings used at the lookups letter for letter. "lgTitle_Select_a_File"
// and "lgTitle_Select_File" are two entries whose texts differ in the article and in capitals, so
// changing one leaves the other as it was.
constexpr LanguageText kWizardsTexts[] = {
    {"lgTitle_Export_Passing_Wizard", "Export Passings"},
    {"lgLabel_Export_Passing_General_Page_Special", "Choose the file and the columns to export."},
    {"lgLabel_Export_Passing_Finish_Page_Special", "The passings were exported."},
    {"lgTitle_Select_a_File", "Select a file"},
    {"lgButton_Current_Columns", "Export the columns shown now"},
    {"lgButton_Passing_Columns", "Export all passing columns"},
    {"lgButton_Open_File", "Open the file"},
    {"lgLabel_Web_Page", "Web page"},
    {"lgTitle_Export", "Export"},
    {"lgHeader_Passings_of", "Passings of"},
    {"lgHeader_Results_of", "Results of"},
    {"lgMsgGeneral_Please_Select_File", "Please select a file."},
    {"lgTitle_Select_File", "Select File"},
    {"lgMsgGeneral_Unable_to_create_export", "Unable to create the export file."},
    {"lgTitle_Export_Error", "Export Error"},
    {"lgMsgGeneral_Unable_to_open_exported_file", "Unable to open the exported file."},
    {"lgTitle_Open_Export_File_Error", "Open Export File Error"},
    {"lgLabel_New_Merge", "New merge"},
    {"lgTitle_Merge_Wizard", "Merge Wizard"},
    {"lgLabel_Select_Merge_Type", "Quick merge"},
    {"lgLabel_Select_Merge_Type_Special", "Name the merge, choose its type and tick the runs and merges it combines"},
    {"lgLabel_Merge_Type", "Type"},
    {"lgCombo_MergeBestLaptime", "Best lap time"},
    {"lgCombo_MergeLap", "Laps"},
    {"lgCombo_MergeMostPoints", "Most points"},
    {"lgCombo_MergeLessPoints", "Least points"},
};

}  // namespace

// The array has static storage, so its key and text pointers stay valid for the whole run.
LanguageTable WizardsLanguageTable() { return MakeLanguageTable("wizards", kWizardsTexts); }

}  // namespace ravelo
