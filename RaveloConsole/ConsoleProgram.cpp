/*
 * Registers the language tables, pages and dialogs of the console's libraries through one call,
 * RegisterConsoleProgram. The texts go in first, then the pages and dialogs, with the result
 * designer installed among them.
 */
#include "RaveloConsole/ConsoleProgram.h"

#include "Libraries/DecoderPage/diagnostics/DataPage.h"
#include "Libraries/DecoderPage/simulator/SimulatorPage.h"
#include "Libraries/DistributionPage/Page/DistributionPage.h"
#include "Libraries/Online/upload/UploadDialog.h"
#include "Libraries/RegistrationPage/RegistrationDialogs.h"
#include "Libraries/RegistrationPage/RegistrationPage.h"
#include "Libraries/ResultMonitor/DesignerPagesLanguageTexts.h"
#include "Libraries/ResultMonitor/ResultDesigner.h"
#include "Libraries/ResultMonitor/ResultMonitorLanguageTexts.h"
#include "Libraries/ResultMonitor/announcer/AnnouncerPage.h"
#include "Libraries/ResultMonitor/page/ResultMonitorPage.h"
#include "Libraries/ResultMonitor/replay/ReplayPage.h"
#include "Libraries/ResultPage/championship/ChampionshipLanguageTexts.h"
#include "Libraries/ResultPage/dialogs/ChampionshipDialogs.h"
#include "Libraries/ResultPage/dialogs/PointsDialogs.h"
#include "Libraries/ResultPage/page/ChampionshipPage.h"
#include "Libraries/ResultPage/page/ResultPage.h"
#include "Libraries/ResultPage/panes/ResultPanesLanguageTexts.h"
#include "Libraries/SetupPage/SystemSetupPage.h"
#include "Libraries/SetupPage/settings/SettingsDialogs.h"
#include "Libraries/TimingPage/TimingPage.h"
#include "Libraries/Wizards/MergeDialog.h"
#include "console/widgets/WidgetsLanguageTexts.h"
#include "framework/kernel/LanguageTable.h"

namespace ravelo {

// A plain sequence without tests: no failure is reported to the caller, and another library joins
// by a call of its own.
void RegisterConsoleProgram()
{
    // The tables come before the pages and dialogs, so their texts are already registered when
    // those calls run.
    RegisterLanguageTable(WidgetsLanguageTable());
    RegisterLanguageTable(ResultMonitorLanguageTable());
    RegisterLanguageTable(DesignerPagesLanguageTable());
    RegisterLanguageTable(PointsLanguageTable());
    RegisterLanguageTable(Championship::ChampionshipLanguageTable());
    RegisterLanguageTable(ChampionshipDialogsLanguageTable());
    RegisterLanguageTable(ResultPanesLanguageTable());
    RegisterTimingPage();
    RegisterDistributionPage();
    RegisterDiagnosticsPage();
    RegisterSimulatorPage();
    RegisterRegistrationPage();
    RegisterChampionshipPage();
    RegisterResultPage();
    RegisterPointsDialogs();
    RegisterSettingsDialogs();
    RegisterSystemSetupPage();
    RegisterWizardDialogs();
    RegisterUploadDialogs();
    // Unlike its neighbours this call takes a value, the designer that ResultDesigner() returns.
    // It stands before the registration of the result monitor page, so the designer is in place
    // when that runs.
    InstallSequenceDesigner(ResultDesigner());
    RegisterResultMonitorPage();
    RegisterAnnouncerPage();
    RegisterReplayPage();
}

}  // namespace ravelo
