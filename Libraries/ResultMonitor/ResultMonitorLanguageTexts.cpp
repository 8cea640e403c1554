#include "Libraries/ResultMonitor/ResultMonitorLanguageTexts.h"

namespace ravelo {

namespace {

constexpr LanguageText kResultMonitorTexts[] = {
    {"lgLabel_DoubleClickForProperties", "Double-click for properties"},
    {"lgLabel_Monitor", "Monitor"},
    {"lgLabel_New_Sequence", "New sequence"},
    {"lgMenu_Exit_Fullscreen", "Exit full screen"},
};

}  // namespace

LanguageTable ResultMonitorLanguageTable() { return MakeLanguageTable("resultmonitor", kResultMonitorTexts); }

}  // namespace ravelo
