/*
 * Supplies the English wording for the keys that the points dialogs pass to TranslateKey and
 * DialogControl. Keys are plain strings, so a misspelt one still compiles; rename a key here and
 * at its uses together. The entries stand in byte order of their keys, and a new one belongs at
 * its sorted place. One text can serve two purposes: lgTitle_Select_Scheme is also what the class
 * list shows in a row that has no scheme yet.
 */
#include "Libraries/ResultPage/dialogs/PointsDialogs.h"

namespace ravelo {

namespace {

// The English texts of the points dialogs, behind the language files.
constexpr LanguageText kPointsTexts[] = {
    {"lgButton_Combine_Classes", "Combine classes"},
    {"lgButton_Edit", "Edit..."},
    {"lgButton_LivePoints", "Live points"},
    {"lgButton_New", "New..."},
    {"lgCombo_BasedOnPosition", "Based on position"},
    {"lgCombo_FixedPoints", "Fixed points"},
    {"lgCombo_NoPoints", "No points"},
    {"lgHeader_Points_Scheme", "Points scheme"},
    {"lgLabel_Other", "Other results"},
    {"lgLabel_Point_Schemes", "Points schemes"},
    {"lgLabel_Points_Data", "Points per position"},
    {"lgLabel_Points_Edit_Note", "Click a row to change its points; Delete removes a row."},
    {"lgLabel_Points_Finish", "Points assigned"},
    {"lgLabel_Points_Finish_Special",
     "The results with their points. Finish keeps them; Cancel puts back the points held before."},
    {"lgLabel_Points_Scheme_Name", "Name of the points scheme"},
    {"lgLabel_Points_Scheme_Page", "Points schemes"},
    {"lgLabel_Points_Scheme_Page_Special",
     "Choose one scheme for all classes, or a scheme per class or group of combined classes."},
    {"lgLabel_Select_a_scheme_per_class", "Select a scheme per class"},
    {"lgLabel_Use_one_scheme", "Use one scheme for all classes"},
    {"lgMsgGeneral_Combine_Classes", "Do you want to combine the selected classes into one group?"},
    {"lgMsgGeneral_Delete_Selected_Points_Scheme", "Do you want to delete the selected points scheme?"},
    {"lgMsgGeneral_Please_Enter_Only_Numbers", "Please enter numbers only."},
    {"lgMsgGeneral_Please_Select_Points_Scheme", "Please select a points scheme."},
    {"lgMsgGeneral_Please_Specify_Scheme_Name", "Please enter a name for the points scheme."},
    {"lgMsgGeneral_Scheme_Exists_Specify_Other_Name",
     "A points scheme of this name exists. Please enter another name."},
    {"lgMsgWarning_Failed_to_Write_File", "The file could not be written:"},
    {"lgTitle_Combine_Classes", "Combine classes"},
    {"lgTitle_Delete_Points_Scheme", "Delete points scheme"},
    {"lgTitle_Edit_Points", "Edit points scheme"},
    {"lgTitle_Enter_Numbers_Only", "Numbers only"},
    {"lgTitle_Points_Wizard", "Points wizard"},
    {"lgTitle_Scheme_Name_Already_Exists", "Name already in use"},
    {"lgTitle_Select_Scheme", "Select a scheme"},
    {"lgTitle_Select_Scheme_Dialog", "Select a points scheme"},
    {"lgTitle_Specify_Scheme_Name", "Name missing"},
};

}  // namespace

// Each call makes the table again from the same constant array. The array has static storage, so
// its entries last as long as the program does. It is passed whole, without a count, so adding a
// text means adding a line above and nothing else.
LanguageTable PointsLanguageTable() { return MakeLanguageTable("points", kPointsTexts); }

}  // namespace ravelo
