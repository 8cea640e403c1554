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
};

}  // namespace

LanguageTable ResultMonitorLanguageTable() { return MakeLanguageTable("resultmonitor", kResultMonitorTexts); }

}  // namespace ravelo
