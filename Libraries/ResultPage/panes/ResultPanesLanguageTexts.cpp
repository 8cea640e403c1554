/*
 * Holds the built-in English wording for the result panes as pairs of key and text, and hands them
 * out as one table named "resultpanes". The panes ask for a text by its key through the language
 * object, so a key has to match the string in the calling code letter for letter.
 */
#include "Libraries/ResultPage/panes/ResultPanesLanguageTexts.h"

namespace ravelo {

namespace {

// The entries are in byte order of their keys, with capitals before the underscore and the
// underscore before small letters: "lgButton_ClearPoints" comes before "lgButton_Clear_Merge", and
// "lgLabel_Select_Group_For_Merge" before "lgLabel_Select_a_Group_or_Run_to_Copy_to". Keeping that
// order puts a duplicate key right beside its twin. Texts with %s or %d are format strings, so a
// changed wording must keep the same placeholders in the same order, as in "Give %s position %d?".
// Some keys the panes use are not listed here, among them lgLabel_Elapsed and lgLabel_Yes of the
// header band.
constexpr LanguageText kResultPanesTexts[] = {
    {"lgButton_Announcements", "Announcements"},
    {"lgButton_AssignPoints", "Assign points"},
    {"lgButton_Calculate_Merge", "Calculate merge"},
    {"lgButton_ClearPoints", "Clear points"},
    {"lgButton_Clear_Merge", "Clear merge"},
    {"lgButton_Copy_to_Run", "Copy to run"},
    {"lgButton_DeselectAll", "Deselect all"},
    {"lgButton_EditPointsScheme", "Points schemes"},
    {"lgButton_Export_Laptimes", "Export lap times"},
    {"lgButton_Export_Points", "Export points"},
    {"lgButton_Export_Results", "Export results"},
    {"lgButton_Modify_Merge", "Modify merge"},
    {"lgButton_New_Merge", "New merge"},
    {"lgButton_New_Merge_Easy", "New merge (quick)"},
    {"lgButton_Penalties", "Penalties"},
    {"lgButton_ResultPostProcessing", "Results"},
    {"lgButton_SelectAll", "Select all"},
    {"lgButton_SelectEven", "Select even"},
    {"lgButton_SelectOdd", "Select odd"},
    {"lgButton_SelectQualified", "Select qualified"},
    {"lgButton_Start_Live_Merge", "Start live merge"},
    {"lgButton_Stop_Live_Merge", "Stop live merge"},
    {"lgLabel_Best_Sections", "Best sections"},
    {"lgLabel_Copy_Competitors", "Copy competitors"},
    {"lgLabel_Copy_Competitors_Special", "Copy competitors of this result into another run"},
    {"lgLabel_Copy_Tasks", "Copy tasks"},
    {"lgLabel_Create_Starting_Grid", "Starting grid"},
    {"lgLabel_Merged_Result_Tasks", "Merge tasks"},
    {"lgLabel_No_Results_to_Display", "There are no results to display."},
    {"lgLabel_NotAllowedForALiveMerge", "Not allowed for a live merge"},
    {"lgLabel_Result_Of_Lap", "Result of lap"},
    {"lgLabel_Result_Tasks", "Result tasks"},
    {"lgLabel_Results_Available_When_Calculated", "The results are available once the merge is calculated."},
    {"lgLabel_Select_Competitors_to_Copy", "Select the competitors to copy"},
    {"lgLabel_Select_Group_For_Merge", "Select the group of the new merge"},
    {"lgLabel_Select_a_Group_or_Run_to_Copy_to", "Select the run to copy to"},
    {"lgLabel_Stint_Times", "Stint times"},
    {"lgMenu_Results_of_is_Starting_Grid_For", "The results of %s are the starting grid for"},
    {"lgMenu_Starting_Grid_For_Is_Based_On", "The starting grid of %s is based on"},
    {"lgMenu_Starting_Grid_Wizard", "Starting grid wizard..."},
    {"lgMsgGeneral_Advanced_Print_Not_Available", "Advanced printing is not available on this system."},
    {"lgMsgGeneral_Apply_New_Position", "Give %s position %d?"},
    {"lgMsgGeneral_Clear_Merge", "Clear the results of the selected merge?"},
    {"lgMsgGeneral_Clear_Points", "Clear the points of every competitor of %s?"},
    {"lgMsgGeneral_Merge_Already_Live", "A merge is live already. Stop it before starting another."},
    {"lgMsgGeneral_Please_Enter_a_Valid_Lap", "Please enter a lap of 1 or more."},
    {"lgMsgGeneral_Please_Select_Merge", "Please select a merge first."},
    {"lgMsgGeneral_RecalculateMerge", "The merge is calculated already. Calculate it again?"},
    {"lgTitle_Apply_Position", "Apply position"},
    {"lgTitle_Clear_Merge", "Clear Merge"},
    {"lgTitle_Confirm_Clear_Points", "Clear Points"},
    {"lgTitle_Copy_Competitors", "Copy Competitors"},
    {"lgTitle_Merge_Already_Live", "Merge Already Live"},
    {"lgTitle_RecalculateMerge", "Recalculate Merge"},
    {"lgTitle_Select_a_Merge", "Select a Merge"},
    {"lgobsButton_Export_Day_Passings", "Export day passings"},
    {"lgobsButton_Make_Official", "Make official"},
    {"lgobsLabel_ResultStatus", "Result status"},
    {"lgobsLabel_Uploaded", "Uploaded"},
};

}  // namespace

// The array has static storage, so its strings live until the program ends and outlast a table
// that merely points to them.
LanguageTable ResultPanesLanguageTable() { return MakeLanguageTable("resultpanes", kResultPanesTexts); }

}  // namespace ravelo
