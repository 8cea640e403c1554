#include "Libraries/ResultPage/panes/ResultPanesLanguageTexts.h"

namespace ravelo {

namespace {

constexpr LanguageText kResultPanesTexts[] = {
    {"lgLabel_Best_Sections", "Best sections"},
    {"lgLabel_Result_Of_Lap", "Result of lap"},
    {"lgLabel_Stint_Times", "Stint times"},
    {"lgMsgGeneral_Please_Enter_a_Valid_Lap", "Please enter a lap of 1 or more."},
    {"lgobsLabel_ResultStatus", "Result status"},
    {"lgobsLabel_Uploaded", "Uploaded"},
};

}  // namespace

LanguageTable ResultPanesLanguageTable() { return MakeLanguageTable("resultpanes", kResultPanesTexts); }

}  // namespace ravelo
