/*
 * Supplies the built-in English wording of the competitor editors as a constant table of key and
 * text, handed out under the name "registration".
 */
#include "Libraries/RegistrationPage/RegistrationLanguageTexts.h"

namespace ravelo {

namespace {

// The keys are matched as plain strings, so their spelling, irregular ones such as
// "lgLabel_3thTransponder" included, has to stay equal to what the callers ask for. Texts with %s
// or %d are format strings: "To do: %d" takes a number and "Add to group %s" a string, so a
// changed wording must keep the same placeholders in number and kind. The run and event forms of
// "Create a new competitor in %s" have separate keys, so either can be reworded alone.
constexpr LanguageText kRegistrationTexts[] = {
    {"lgTitle_Competitor_Settings", "Competitor Settings"},
    {"lgLabel_CarBike_Details", "Car/Bike details"},
    {"lgLabel_Competitor_Details", "Competitor details"},
    {"lgButton_Auto_Generate", "Auto generate"},
    {"lgLabel_Team", "Team"},
    {"lgLabel_First_Name", "First name"},
    {"lgLabel_Last_Name", "Last name"},
    {"lgLabel_Number", "Number"},
    {"lgLabel_Label", "Label"},
    {"lgLabel_Class", "Class"},
    {"lgLabel_Transponder", "Transponder"},
    {"lgLabel_2ndTransponder", "2nd transponder"},
    {"lgLabel_3thTransponder", "3rd transponder"},
    {"lgLabel_4thTransponder", "4th transponder"},
    {"lgLabel_5thTransponder", "5th transponder"},
    {"lgLabel_6thTransponder", "6th transponder"},
    {"lgLabel_Main", "Main"},
    {"lgButton_Edit_Drivers", "Edit drivers"},
    {"lgLabel_Required", "* Required fields"},
    {"lgButton_Next", "Next"},
    {"lgLabel_ToDo", "To do: %d"},
    {"lgLabel_Modify_Competitor", "Modify competitor"},
    {"lgLabel_Create_New_Run_Competitor", "Create a new competitor in %s"},
    {"lgLabel_Create_New_Event_Competitor", "Create a new competitor in %s"},
    {"lgLabel_Competitor_Database", "Competitor Database"},
    {"lgLabel_Group", "Group"},
    {"lgButton_Add_to_Database", "Add to competitor database"},
    {"lgButton_Add_to_Group", "Add to group %s"},
    {"lgButton_Add_to_Run", "Add to the empty runs of %s"},
    {"lgButton_Update_to_Database", "Update in competitor database"},
    {"lgButton_Update_to_Group", "Update in group %s"},
    {"lgButton_Update_to_Run", "Update in the empty runs of %s"},
    {"lgobsMessageWarning_CompetitorAlreadyDeletedCannotEdit",
     "This competitor cannot be edited, because it was deleted in another console"},
    {"lgobsMessageWarning_CompetitorAlreadyDeletedCannotSave",
     "The changes to this competitor cannot be saved, because it was deleted in another console"},
    {"lgobsTitle_CompetitorAlreadyDeleted", "Competitor deleted"},
    {"lgMsgWarning_Invalid_Transponder_Specified",
     "Transponder %s is an invalid Transponder Number. Do you want to use it anyway?"},
    {"lgTitle_Invalid_Transponder", "Invalid transponder"},
    {"lgMsGeneral_Transponder_In_Use_By_Question",
     "Transponder is already in use by %s.\r\nAre you sure you want to use this transponder?"},
    {"lgTitle_Transponder_Warning", "Transponder warning"},
    {"lgMsgGeneral_Please_Fill_in_Registration", "Please fill in the registration code field."},
    {"lgMsgGeneral_Car_Already_in_Database", "Car with this registration already in database."},
    {"lgTitle_Please_Check_Registration", "Please check the registration"},
    {"lgTitle_Driver_ID_Editor", "Driver ID editor"},
    {"lgLabel_Specify_Transponders", "Specify the transponder and the name of each driver."},
    {"lgHeader_Driver", "Driver"},
};

}  // namespace

// The array is passed whole, without a count, so a new entry needs no change here. It has static
// storage, so its texts remain valid for as long as the program runs, whether or not the table
// copies them.
LanguageTable RegistrationLanguageTable() { return MakeLanguageTable("registration", kRegistrationTexts); }

}  // namespace ravelo
