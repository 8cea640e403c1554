#include "Libraries/ResultPage/panes/ResultPanesLanguageTexts.h"

namespace ravelo {

namespace {

constexpr LanguageText kResultPanesTexts[] = {
    {"lgButton_DeselectAll", "Deselect all"},
    {"lgButton_SelectAll", "Select all"},
    {"lgButton_SelectEven", "Select even"},
    {"lgButton_SelectOdd", "Select odd"},
    {"lgButton_SelectQualified", "Select qualified"},
    {"lgLabel_Best_Sections", "Best sections"},
    {"lgLabel_Copy_Competitors", "Copy competitors"},
    {"lgLabel_Copy_Competitors_Special", "Copy competitors of this result into another run"},
    {"lgLabel_Copy_Tasks", "Copy tasks"},
    {"lgLabel_No_Results_to_Display", "There are no results to display."},
    {"lgLabel_NotAllowedForALiveMerge", "Not allowed for a live merge"},
    {"lgLabel_Result_Of_Lap", "Result of lap"},
    {"lgLabel_Results_Available_When_Calculated", "The results are available once the merge is calculated."},
    {"lgLabel_Select_Competitors_to_Copy", "Select the competitors to copy"},
    {"lgLabel_Select_a_Group_or_Run_to_Copy_to", "Select the run to copy to"},
    {"lgLabel_Stint_Times", "Stint times"},
    {"lgMsgGeneral_Apply_New_Position", "Give %s position %d?"},
    {"lgMsgGeneral_Please_Enter_a_Valid_Lap", "Please enter a lap of 1 or more."},
    {"lgTitle_Apply_Position", "Apply position"},
    {"lgTitle_Copy_Competitors", "Copy Competitors"},
    {"lgobsLabel_ResultStatus", "Result status"},
    {"lgobsLabel_Uploaded", "Uploaded"},
};

}  // namespace

LanguageTable ResultPanesLanguageTable() { return MakeLanguageTable("resultpanes", kResultPanesTexts); }

}  // namespace ravelo
