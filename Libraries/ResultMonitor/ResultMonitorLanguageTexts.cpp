#include "Libraries/ResultMonitor/ResultMonitorLanguageTexts.h"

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
};

}  // namespace

LanguageTable ResultMonitorLanguageTable() { return MakeLanguageTable("resultmonitor", kResultMonitorTexts); }

}  // namespace ravelo
