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
};
// clang-format on

}  // namespace

LanguageTable PrintingLanguageTable() { return MakeLanguageTable("printing", kPrintingTexts); }

}  // namespace ravelo
