#include "Libraries/ResultMonitor/ResultMonitorLanguageTexts.h"

#include "console/controls/ControlsLanguageTexts.h"

namespace ravelo {

namespace {

constexpr LanguageText kResultMonitorTexts[] = {
    {"lgLabel_DoubleClickForProperties", "Double-click for properties"},
    {"lgLabel_Monitor", "Monitor"},
    {"lgLabel_New_Sequence", "New sequence"},
    {"lgMenu_Exit_Fullscreen", "Exit full screen"},
    {"lgMenu_New", "New..."},
    {"lgMenu_Send_Back", "Send to back"},
    {"lgMenu_Bring_Front", "Bring to front"},
    {"lgTitle_New_Control", "New control"},
    {"lgLabel_WeatherData", "Weather data"},
    {"lgLabel_Web", "Web"},
    {"lgLabel_List", "List"},
    {"lgLabel_Line", "Line"},
    {"lgLabel_Picture", "Picture"},
    {"lgTitle_Background", "Background"},
    {"lgLabel_Background_Settings", "Background settings"},
    {"lgLabel_Color", "Colour"},
    {"lgLabel_Custom", "Custom"},
    {"lgButton_Use_Original_Size", "Use original size"},
    {"lgLabel_Picture_Files", "Picture files"},
    {"lgTitle_Open_Picture", "Open picture"},
    {"lgLabel_ScreenSaver", "Screen saver"},
    {"lgLabel_Resolution", "Resolution"},
    {"lgLabel_Enable_Monitor", "Enable monitor"},
    {"lgButton_Select_Sequence", "Select sequence..."},
    {"lgButton_Edit_Sequence", "Edit sequence..."},
    {"lgTitle_Color", "Colour"},
    {"lgTitle_Font", "Font"},
    {"lgLabel_Name:", "Name:"},
    {"lgLabel_Select_a_Color", "Select a colour"},
    {"lgLabel_Select_a_Font", "Select a font"},
    {"lgLabel_Double_Click_to_Change_Color", "Click the sample to change the colour"},
    {"lgLabel_Double_Click_To_Change_the_Font", "Click the sample to change the font"},
    {"lgLabel_ColumnExample", "Example"},
    {"lgTitle_Properties", "Properties"},
    {"lgLabel_X:", "X:"},
    {"lgLabel_Y:", "Y:"},
    {"lgLabel_Width:", "Width:"},
    {"lgLabel_Height:", "Height:"},
    {"lgButton_Play_All_Screens", "Play all screens"},
    {"lgButton_Stop_All_Screens", "Stop all screens"},
    {"lgButton_Open", "Open..."},
    {"lgButton_Save_As", "Save as..."},
    {"lgLabel_Configuration", "Configuration"},
    {"lgLabel_Configuration_Files", "Monitor configurations"},
    {"lgTitle_Open_Configuration", "Open a monitor configuration"},
    {"lgTitle_Save_Configuration_As", "Save the monitor configuration as"},
    {"lgLabel_ScreenSaver_Minutes", "Screen saver after (minutes)"},
    {"lgCombo_No_Template", "No template"},
    {"lgCombo_Results", "Results"},
    {"lgCombo_AtTheLine", "At the line"},
    {"lgButton_Automatically_Switch_To_Current_Run", "Follow the run in progress"},
    {"lgButton_FullScreen", "Full screen"},
    {"lgobsRadio_Low_Precision", "Sections: low precision"},
    {"lgobsRadio_High_Precision", "Sections: high precision"},
    {"lgLabel_Template", "Template"},
    {"lgLabel_Page_Time_Seconds", "Page time (seconds)"},
    {"lgMsgGeneral_Invalid_Theme_Name",
     "This name cannot be stored in a theme. Use letters, digits, blanks, \"-\" and \".\", and start with a letter."},
    {"lgButton_Add", "Add..."},
    {"lgButton_Adjust_To_Screen", "Adjust to screen"},
    {"lgButton_Disabled_In_Sequence", "Disabled in sequence"},
    {"lgButton_Edit_Background", "Background..."},
    {"lgButton_Edit_Theme", "Edit theme..."},
    {"lgButton_Exit_Full_Screen", "Exit full screen"},
    {"lgButton_Play_Full_Screen", "Play full screen"},
    {"lgButton_Sequence_Settings", "Sequence settings..."},
    {"lgLabel_All", "All"},
    {"lgLabel_Colors", "Colours"},
    {"lgLabel_Edit_the_Theme", "Edit the theme"},
    {"lgLabel_Edit_the_Theme_Extra", "Fonts and colours of the sequence; changes take effect at once."},
    {"lgLabel_Fonts", "Fonts"},
    {"lgLabel_Grid:", "Grid:"},
    {"lgLabel_Resolutions", "Resolutions"},
    {"lgLabel_Screen_Settings", "Screen settings"},
    {"lgLabel_Screen_Timeout:", "Screen timeout:"},
    {"lgLabel_Screens", "Screens"},
    {"lgLabel_Select_a_Sequence", "Select a sequence"},
    {"lgLabel_Select_a_Theme", "Select a theme"},
    {"lgLabel_Select_a_Theme_Extra", "The theme gives the new sequence its fonts and colours."},
    {"lgLabel_Sequence_Files", "Sequence files"},
    {"lgLabel_Sequence_Info", "Sequence"},
    {"lgLabel_Sequence_Settings", "Sequence settings"},
    {"lgLabel_Special_Colors", "Special colours"},
    {"lgLabel_Theme_Files", "Theme files"},
    {"lgLabel_Timeout:", "Timeout:"},
    {"lgLabel_UserText", "User text"},
    {"lgMenu_Delete_Screen", "Delete screen"},
    {"lgMenu_Duplicate_Screen", "Duplicate screen"},
    {"lgMenu_Edit_Screen", "Screen settings..."},
    {"lgMenu_Insert_Screen", "Insert screen"},
    {"lgMsgGeneral_Save_Sequence", "Do you want to save the sequence?"},
    {"lgMsgGeneral_Sequence_Not_Read", "This sequence file cannot be read; nothing of it is opened."},
    {"lgMsgGeneral_Theme_Not_Read", "This theme file cannot be read; the theme stays as it was."},
    {"lgMsgGenerel_Invalid_Size", "Please enter a width and a height of at least 1 pixel."},
    {"lgTitle_Edit_Theme_Dialog", "Edit theme"},
    {"lgTitle_Invalid_Size", "Invalid size"},
    {"lgTitle_New_Sequence", "New sequence"},
    {"lgTitle_Open_Sequence", "Open sequence"},
    {"lgTitle_Open_Theme", "Open theme"},
    {"lgTitle_Save_Sequence", "Save sequence"},
    {"lgTitle_Save_Sequence_As", "Save sequence as"},
    {"lgTitle_Save_Theme", "Save theme"},
    {"lgTitle_Screen", "Screen"},
    {"lgTitle_Select_a_Sequence", "Select a sequence"},
    {"lgTitle_Select_a_Theme", "Select a theme"},
    {"lgTitle_Sequence", "Sequence"},
    {"lgTitle_Sequence_Editor", "Sequence editor"},
};

// Keys whose text other tables of the program hold: this library's fallback only, so that the
// program registers each key once.
constexpr LanguageText kSharedTexts[] = {
    {"lgButton_Delete", "Delete"},
    {"lgButton_Edit", "Edit..."},
    {"lgButton_New", "New..."},
    {"lgButton_Save", "&Save"},
    {"lgMsgWarning_Failed_to_Write_File", "The file could not be written:"},
};

}  // namespace

LanguageTable ResultMonitorLanguageTable() { return MakeLanguageTable("resultmonitor", kResultMonitorTexts); }

std::string DesignerText(const std::string& key)
{
    std::string text = TranslateKey(key);
    if (text != key)
        return text;
    for (const LanguageText& pair : kSharedTexts)
        if (key == pair.key)
            return pair.text;
    return text;
}

}  // namespace ravelo
