#include "console/widgets/WidgetsLanguageTexts.h"

namespace ravelo {

namespace {

constexpr LanguageText kWidgetsTexts[] = {
    {"lgLabel_General", "General"},
    {"lgMenu_Modify", "&Modify %s\t(Enter)"},
    {"lgMenu_Remove_Competitor", "&Delete %s\t(Delete)"},
    {"lgMenu_Modify_Competitors", "&Modify competitors\t(Enter)"},
    {"lgMenu_Remove_Competitors", "&Delete competitors\t(Delete)"},
    {"lgMenu_Active", "&Active"},
    {"lgMenu_DNS", "Did Not Start (DNS)"},
    {"lgMenu_DNF", "Did Not Finish (DNF)"},
    {"lgMenu_DQ", "DQ (Disqualified)"},
    {"lgMenu_Competitor_Keeps_Position", "Competitor keeps position?"},
    {"lgCombo_Yes", "Yes"},
    {"lgCombo_No", "No"},
    {"lgCombo_No_Keep_Best", "No (but keep best laptime)"},
    {"lgobsMenu_Garage", "Garage"},
    {"lgMenu_Penalties_Corrections", "&Corrections and Penalties"},
    {"lgMenu_Print_Results", "Print results"},
    {"lgMenu_Export_Results", "&Export Results"},
    {"lgMenu_Change_Column_Settings", "Choose columns"},
    {"lgMsgGeneral_Delete_the_selected_competitors", "Delete the selected competitor(s)"},
    {"lgTitle_Confirm_Competitor_Delete", "Confirm competitor delete"},
    {"lgLabel_Yes", "Yes"},
    {"lgLabel_No", "No"},
    {"lgLabel_Leaders", "Leaders report"},
    {"lgLabel_Pit_Stops", "Pit stops report"},
    {"lgLabel_Flags", "Flags report"},
    {"lgLabel_Driver_Report", "Driver report"},
    {"lgLabel_Stint_Times_Report", "Stint times report"},
};

}  // namespace

LanguageTable WidgetsLanguageTable() { return MakeLanguageTable("widgets", kWidgetsTexts); }

}  // namespace ravelo
