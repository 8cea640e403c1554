/*
 * Holds pairs of a language key and its English text and wraps them as one table named "printing".
 * The keys are plain strings, so a key here has to match the spelling used where the text is
 * looked up, letter for letter, and changing one side alone breaks the link. Several keys may
 * carry the same text: lgHint_Delete and lgMenu_Delete both read "Delete", yet stay separate
 * entries so that a hint and a menu item can be worded differently.
 */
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
    {"lgHint_Print_Preview", "Print preview"},
    {"lgLabel_Page_Controls", "Pages"},
    {"lgLabel_Edit_Template", "Edit template"},
    {"lgLabel_Style", "Style"},
    {"lgLabel_General", "General"},
    {"lgButton_Edit_Template", "Edit printout"},
    {"lgCombo_Change_Font", "Font"},
    {"lgLabel_UseOwnFont", "Use own font"},
    {"lgButton_HeaderFooter", "Header and footer"},
    {"lgButton_Print", "Print"},
    {"lgButton_SaveAsPDF", "Save as PDF"},
    {"lgButton_GridSize", "Grid size"},
    {"lgButton_Select_Font", "Select font"},
    {"lgHint_First", "First page"},
    {"lgHint_Previous", "Previous page"},
    {"lgHint_Next", "Next page"},
    {"lgHint_Last", "Last page"},
    {"lgHint_Zoom_In", "Zoom in"},
    {"lgHint_Zoom_Out", "Zoom out"},
    {"lgHint_EditPintOut", "Edit the printout's header and footer"},
    {"lgHint_Edit_Arrow", "Select"},
    {"lgHint_Edit_Line", "Draw a line"},
    {"lgHint_Edit_Text", "Place a text"},
    {"lgHint_Edit_Picture", "Place a picture"},
    {"lgHint_Create_Table", "Place a table"},
    {"lgHint_Create_LapChart", "Place a lap chart"},
    {"lgHint_Edit_Grid", "Grid"},
    {"lgHint_ChangeFont", "Change the font"},
    {"lgHint_Save", "Save the template"},
    {"lgHint_SaveAs", "Save the template as"},
    {"lgHint_HeaderFooter", "Header and footer templates"},
};
// clang-format on

}  // namespace

// Builds the table on each call and registers nothing itself; that is left to the caller. The
// array has static storage and its entries are string literals, so the texts live as long as the
// program. A new text needs only a new row in the array, with no count to adjust here.
LanguageTable PrintingLanguageTable() { return MakeLanguageTable("printing", kPrintingTexts); }

}  // namespace ravelo
