// What RaveloConsole registers: its English texts (the tables of its own start, then the
// application's) hold every key once, so no key's text depends on which table came first; and
// the dialog library's online dialogs.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/shell/ConsoleApp.h"
#include "console/shell/ConsoleProgram.h"
#include "console/shell/DialogLib.h"
#include "framework/kernel/LanguageTable.h"

namespace ravelo::test {
namespace {

class ConsoleLanguageTablesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        RegisterConsoleProgram();
        CConsoleApp::RegisterLanguageTables();
    }
};

TEST_F(ConsoleLanguageTablesTest, EveryKeyStandsInOneTable)
{
    std::vector<std::string> repeated;
    for (const DuplicateLanguageKey& d : FindDuplicateLanguageKeys(GetLanguageTables()))
        repeated.push_back(d.key + " in " + d.firstTable + " and " + d.secondTable);
    EXPECT_EQ(repeated, std::vector<std::string>{});
}

// Keys that pages of different libraries share, each with the one text it keeps, and the result
// monitor's own texts among the program's.
TEST_F(ConsoleLanguageTablesTest, SharedKeysKeepOneTextAndTheResultMonitorsTextsAreThere)
{
    const struct {
        const char* key;
        const char* text;
    } cases[] = {
        {"lgLabel_Or", "or"},
        {"lgLabel_Top_X", "of the Top"},
        {"lgLabel_Timing", "Rezoze"},
        {"lgLabel_Qualification_Requirements", "Qualification Requirements"},
        {"lgLabel_Best_Laptime", "Best lap time"},
        {"lgMenu_Export", "Export"},
        {"lgMenu_Print", "Print"},
        {"lgLabel_Image", "Image"},
        {"lgMenu_Properties", "Properties..."},
        {"lgTitle_Connect_Device_Finish", "Connecting to the %s"},
        {"lgTitle_Connect_Device_Finish_Special", "Waiting for the %s to answer"},
        {"lgMenu_Bring_Front", "Bring to front"},
        {"lgLabel_New_Sequence", "New sequence"},
        {"lgobsLabel_Warning_Level_Settings", "Warning levels"},
    };
    for (const auto& c : cases) {
        const char* text = FindBuiltInLanguageText(c.key);
        EXPECT_STREQ(text != nullptr ? text : "(none)", c.text) << c.key;
    }
}

// The upload wizard, the account settings and the automatic upload open through the dialog
// library of the program as it starts.
TEST_F(ConsoleLanguageTablesTest, TheUploadDialogsHaveTheirFactories)
{
    for (EDialogKind kind : {EDialogKind::kUpload, EDialogKind::kUploadSettings, EDialogKind::kAutoUpload})
        EXPECT_TRUE(HasDialogFactory(kind)) << static_cast<int>(kind);
}

}  // namespace
}  // namespace ravelo::test
