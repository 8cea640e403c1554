/*
 * Pairs the keys that the championship dialogs use for titles, labels, buttons and list entries
 * with English words, and hands the pairs to the caller as one named language table. The dialogs
 * refer to a text by its key alone, so a wording can change here without touching them, while a
 * renamed key has to change in both places.
 */
#include "Libraries/ResultPage/dialogs/ChampionshipDialogs.h"

namespace ravelo {

namespace {

// Keys stand here without a trailing colon, although a dialog may add one: the display dialog asks
// for "lgLabel_Select_Layout:" and the row is "lgLabel_Select_Layout". Two keys may share a text
// and still be separate entries, as "lgLabel_Layout" (the frame's heading) and
// "lgLabel_Select_Layout" (the label in front of the list) both read "Layout". The rows are not in
// strict alphabetical order, so search for a key before adding it.
constexpr LanguageText kTexts[] = {
    {"lgButton_Apply_to_all_championships", "Apply to all championships"},
    {"lgButton_Next", "Next"},
    {"lgButton_Previous", "Previous"},
    {"lgCombo_AllValid", "All results count"},
    {"lgCombo_EventRunTotals", "Event and run totals"},
    {"lgCombo_EventTotals", "Event totals"},
    {"lgCombo_GroupCar", "Number"},
    {"lgCombo_GroupCarClass", "Number and class"},
    {"lgCombo_GroupDriverRegistration", "Driver registration"},
    {"lgCombo_LessPoints", "Least points"},
    {"lgCombo_MostPoints", "Most points"},
    {"lgCombo_Most_Rounds_Won", "Most rounds won"},
    {"lgCombo_Most_Runs_Won", "Most runs won"},
    {"lgCombo_Points_of_All_Rounds", "Points of all rounds"},
    {"lgCombo_Points_of_Last_Round", "Points of the last round"},
    {"lgCombo_Points_of_Last_Run", "Points of the last run"},
    {"lgCombo_Result_of_Last_Round", "Result of the last round"},
    {"lgCombo_Result_of_Last_Run", "Result of the last run"},
    {"lgCombo_RunTotals", "Run totals"},
    {"lgCombo_Valid_Events", "Best events count"},
    {"lgCombo_Valid_Runs", "Best runs count"},
    {"lgHeader_Number", "Number"},
    {"lgLabel_Championship_Display_Options", "Championship display options"},
    {"lgLabel_Championship_Name", "Name"},
    {"lgLabel_Championship_Wizard", "Championship details"},
    {"lgLabel_Championship_Wizard_Special", "Name the championship and choose how its standings are made."},
    {"lgLabel_ChampionshipFooter1", "Footer line 1"},
    {"lgLabel_ChampionshipFooter2", "Footer line 2"},
    {"lgLabel_ChampionshipFooter3", "Footer line 3"},
    {"lgLabel_Competitor_Tasks", "Competitor tasks"},
    {"lgLabel_Add_a_Competitor", "Add a competitor"},
    {"lgLabel_Edit_a_Competitor", "Edit a competitor"},
    {"lgLabel_Delete_a_Competitor", "Delete a competitor"},
    {"lgLabel_Date", "Date"},
    {"lgLabel_Display_Options", "How the standings look"},
    {"lgLabel_Event_Name", "Event name"},
    {"lgLabel_Edit_Points", "Edit a competitor's result"},
    {"lgLabel_Event_Result", "Event result"},
    {"lgLabel_Event_Results_Info", "Event result"},
    {"lgLabel_Event_Results_Info_Special", "The competitors of the round with their points per result."},
    {"lgLabel_Footer_Text", "Footer text"},
    {"lgLabel_Layout", "Layout"},
    {"lgLabel_Orientation", "Orientation"},
    {"lgLabel_Print_Championship_Info", "Print championships"},
    {"lgLabel_Print_Championship_Info_Special", "Tick the championships to print and choose the layout."},
    {"lgLabel_Result", "Result"},
    {"lgLabel_Select_Championships", "Championships"},
    {"lgLabel_Select_Layout", "Layout"},
    {"lgLabel_Sort_Method", "Sort method"},
    {"lgLabel_This_Result_was_added", "This result was added"},
    {"lgLabel_Tie_Solver", "Tie solver"},
    {"lgLabel_Unique_Identifier", "Competitor identified by"},
    {"lgLabel_Valid_Count", "Number of results"},
    {"lgLabel_Valid_Results", "Valid results"},
    {"lgLabel_a_New_Championship", "A new championship"},
    {"lgTitle_Championship_Details", "Championship details"},
    {"lgTitle_Edit_Competitor_Result", "Edit competitor result"},
    {"lgTitle_Print_Championship", "Print championships"},
    {"lgobsLabel_DQ_Counts_As_Zero", "Disqualified counts as zero"},
};

}  // namespace

// The array has static storage, so its strings stay valid for the whole run, whatever the table
// keeps of them. A row added to the array is included without any count to update, because the
// array is passed whole.
LanguageTable ChampionshipDialogsLanguageTable() { return MakeLanguageTable("championship dialogs", kTexts); }

}  // namespace ravelo
