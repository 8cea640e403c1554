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
};
// clang-format on

}  // namespace

LanguageTable PrintingLanguageTable() { return MakeLanguageTable("printing", kPrintingTexts); }

}  // namespace ravelo
