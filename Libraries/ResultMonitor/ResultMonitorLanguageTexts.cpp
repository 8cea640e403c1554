#include "Libraries/ResultMonitor/ResultMonitorLanguageTexts.h"

namespace ravelo {

namespace {

constexpr LanguageText kResultMonitorTexts[] = {
    {"lgLabel_DoubleClickForProperties", "Double-click for properties"},
    {"lgLabel_Monitor", "Monitor"},
    {"lgLabel_New_Sequence", "New sequence"},
    {"lgMenu_Exit_Fullscreen", "Exit full screen"},
    {"lgMenu_New", "New..."},
    {"lgMenu_Cut", "Cut"},
    {"lgMenu_Copy", "Copy"},
    {"lgMenu_Paste", "Paste"},
    {"lgMenu_Delete", "Delete"},
    {"lgMenu_Send_Back", "Send to back"},
    {"lgMenu_Bring_Front", "Bring to front"},
    {"lgMenu_Properties", "Properties..."},
};

}  // namespace

LanguageTable ResultMonitorLanguageTable() { return MakeLanguageTable("resultmonitor", kResultMonitorTexts); }

}  // namespace ravelo
