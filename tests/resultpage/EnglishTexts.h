#pragma once
// The English texts of the points dialogs, the championship pages and print-outs, the controls, the timing console and the framework's
// column captions, as RaveloConsole loads them: the dialogs a test opens (and its screenshots) show
// texts, not keys. The languages object lives for the process.

#include "Libraries/ResultPage/championship/ChampionshipLanguageTexts.h"
#include "Libraries/ResultPage/dialogs/ChampionshipDialogs.h"
#include "Libraries/ResultPage/dialogs/PointsDialogs.h"
#include "Libraries/TimingPage/TimingLanguageTexts.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/widgets/WidgetsLanguageTexts.h"
#include "framework/kernel/Languages.h"
#include "framework/views/FrameworkLanguageTables.h"

namespace ravelo::test {

inline void UseEnglishTexts()
{
    static CLanguages* languages = [] {
        RegisterLanguageTable(PointsLanguageTable());
        RegisterLanguageTable(Championship::ChampionshipLanguageTable());
        RegisterLanguageTable(ChampionshipDialogsLanguageTable());
        RegisterLanguageTable(ControlsLanguageTable());
        RegisterLanguageTable(WidgetsLanguageTable());
        // The timing console's buttons and labels the dialogs share ("lgButton_Delete", "lgLabel_Results").
        RegisterLanguageTable(TimingLanguageTable());
        RegisterFrameworkLanguageTables();
        auto* made = new CLanguages();
        made->Init("/nonexistent/");
        return made;
    }();
    g_pLanguages = languages;
}

}  // namespace ravelo::test
