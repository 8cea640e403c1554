#include "Libraries/ResultMonitor/ResultMonitorLanguageTexts.h"

namespace ravelo {

namespace {

constexpr LanguageText kResultMonitorTexts[] = {
    {"lgLabel_DoubleClickForProperties", "Double-click for properties"},
};

}  // namespace

LanguageTable ResultMonitorLanguageTable() { return MakeLanguageTable("resultmonitor", kResultMonitorTexts); }

}  // namespace ravelo
