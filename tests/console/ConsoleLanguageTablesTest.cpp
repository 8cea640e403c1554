// What RaveloConsole registers: its English texts (the tables of its own start, then the
// application's) hold every key once, so no key's text depends on which table came first, and
// every key its code names, so none shows raw on screen; and the dialog library's online dialogs.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Libraries/DecoderPage/diagnostics/DiagnosticsTexts.h"
#include "Libraries/DecoderPage/simulator/SimulatorTexts.h"
#include "Libraries/DecoderPage/widgets/DecoderWidgetTexts.h"
#include "Libraries/DistributionPage/AppFeed/AppFeedLanguageTexts.h"
#include "Libraries/ResultMonitor/LabelTextPage.h"
#include "Libraries/ResultMonitor/ResultListCtrl.h"
#include "RaveloConsole/ConsoleApp.h"
#include "RaveloConsole/ConsoleProgram.h"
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

// Every language key the console's code names in a string literal has its English text in the
// tables the program registers, and no table holds an empty text: without one the operator reads
// the key itself ("lgLabel_Unassigned_Manual" in the passing list, "lgLabel_Advanced" in the
// championship details). The decoder libraries look up their own tables after the registered ones,
// for their own files only. View names ("lgView_...") name the server's views,
// never a text; the extra fields' columns ("lgHeader_CarAdditional<i>") show the names the event's
// field list gives them.
TEST_F(ConsoleLanguageTablesTest, EveryKeyTheCodeNamesHasItsEnglishText)
{
    // The libraries that look up their own tables, and only their own files find texts there.
    const std::pair<const char*, std::vector<LanguageTable>> owners[] = {
        {"Libraries/DecoderPage/",
         {DiagnosticsLanguageTable(), DecoderWidgetLanguageTable(), DecoderDialogLanguageTable(),
          SimulatorLanguageTable()}},
        {"Libraries/DistributionPage/AppFeed/", {AppFeedLanguageTable()}},
    };
    const auto ownText = [&](const std::string& file, const std::string& key) {
        for (const auto& [folder, tables] : owners)
            if (file.rfind(folder, 0) == 0)
                for (const LanguageTable& table : tables)
                    for (size_t i = 0; i < table.count; ++i)
                        if (key == table.texts[i].key)
                            return true;
        return false;
    };
    const std::regex literal("\"(lg[A-Za-z]+_[A-Za-z0-9_]*[A-Za-z0-9])\"");
    const std::string root = RAVELO_SOURCE_DIR;
    std::set<std::string> missing;
    size_t keys = 0;
    for (const char* folder : {"console", "Libraries", "framework/data", "framework/views"}) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root + "/" + folder)) {
            const std::string extension = entry.path().extension().string();
            if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h"))
                continue;
            std::ifstream file(entry.path());
            std::stringstream text;
            text << file.rdbuf();
            const std::string source = text.str();
            for (std::sregex_iterator it(source.begin(), source.end(), literal), end; it != end; ++it) {
                const std::string key = (*it)[1].str();
                if (key.rfind("lgView_", 0) == 0 || key.rfind("lgHeader_CarAdditional", 0) == 0)
                    continue;
                ++keys;
                const std::string file = std::filesystem::relative(entry.path(), root).string();
                // The product's package gives the extra flag the stop's text as it starts.
                const std::string shown = key == "lgLabel_Extra_Flag" ? "lgLabel_Run_Stopped" : key;
                if (FindBuiltInLanguageText(shown) == nullptr && !ownText(file, key))
                    missing.insert(key + " in " + file);
            }
        }
    }
    EXPECT_GT(keys, 1000u) << "the scan found the sources";
    std::string listed;
    for (const std::string& key : missing)
        listed += key + "\n";
    EXPECT_TRUE(missing.empty()) << missing.size() << " keys without a text:\n" << listed;

    std::vector<std::string> empty;
    for (const LanguageTable& table : GetLanguageTables())
        for (size_t i = 0; i < table.count; ++i)
            if (table.texts[i].text == nullptr || *table.texts[i].text == '\0')
                empty.push_back(std::string(table.texts[i].key) + " in " + table.name);
    EXPECT_EQ(empty, std::vector<std::string>{});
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

// The views the designer's list and label pages offer by name show as words: the scan above skips
// view names, which elsewhere only name the server's views.
TEST_F(ConsoleLanguageTablesTest, TheViewsTheDesignerOffersHaveTheirTexts)
{
    std::vector<std::string> names = CLabelTextPage::GetViewNames();
    for (int i = 0; i < CResultListCtrl::kAvailableViewCount; ++i)
        names.push_back(CResultListCtrl::GetAvailableViewName(i));
    std::vector<std::string> raw;
    for (const std::string& name : names)
        if (FindBuiltInLanguageText(name) == nullptr)
            raw.push_back(name);
    EXPECT_EQ(raw, std::vector<std::string>{});
    const char* runInfo = FindBuiltInLanguageText("lgView_RunInfo");
    EXPECT_STREQ(runInfo != nullptr ? runInfo : "(none)", "Run information");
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
