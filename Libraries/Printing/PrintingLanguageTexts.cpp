#include "Libraries/Printing/PrintingLanguageTexts.h"

namespace ravelo {

namespace {

// clang-format off
constexpr LanguageText kPrintingTexts[] = {
    {"lgLabel_PlaceYourTextHere", "Place your text here"},
    {"lgHeader_No_Current_Run", "No current run"},
    {"lgHint_Delete", "Delete"},
    {"lgHint_Change_Colors", "Change colours"},
    {"lgHint_Text", "Text"},
    {"lgButton_Background", "Background"},
    {"lgButton_Gradient_Background", "Gradient background"},
    {"lgLabel_Screen", "Screen"},
    {"lgMsgGeneral_Save_Template_Modification", "The template has been changed. Save the changes?"},
    {"lgMsgError_Unable_Open_File", "Unable to open the file."},
    {"lgLabel_Resultviewer", "Result viewer"},
    {"lgMenu_Cut", "Cut"},
    {"lgMenu_Copy", "Copy"},
    {"lgMenu_Copy_As_Child", "Copy as continuation"},
    {"lgMenu_Paste", "Paste"},
    {"lgMenu_Delete", "Delete"},
    {"lgMenu_Bring_to_Front", "Bring to front"},
    {"lgMenu_Send_To_Back", "Send to back"},
    {"lgMenu_Deselect", "Deselect"},
    {"lgMenu_Properties", "Properties"},
    {"lgMsgWarning_No_Enabled_Screens", "No screen is enabled for the show."},
};
// clang-format on

}  // namespace

LanguageTable PrintingLanguageTable() { return MakeLanguageTable("printing", kPrintingTexts); }

}  // namespace ravelo
