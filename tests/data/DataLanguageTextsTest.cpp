// The English texts of the data model: registered beside the kernel's, they
// repeat none of its keys (nor their own), and they are what a program shows
// in English.

#include "framework/data/DataLanguageTexts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/kernel/LanguageTable.h"
#include "framework/kernel/Languages.h"
#include "tests/support/GlobalGuards.h"

namespace ravelo::test {
namespace {

TEST(DataLanguageTextsTest, RegisteredBesideTheKernelsTableWithoutARepeatedKey)
{
    EXPECT_TRUE(RegisterLanguageTable(DataLanguageTable()));
    const std::vector<LanguageTable> tables = GetLanguageTables();
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_STREQ(tables[0].name, "kernel");
    EXPECT_STREQ(tables[1].name, "data");

    std::vector<std::string> repeated;
    for (const DuplicateLanguageKey& d : FindDuplicateLanguageKeys(tables))
        repeated.push_back(d.key + " in " + d.firstTable + " and " + d.secondTable);
    EXPECT_EQ(repeated, std::vector<std::string>{});

    const LanguageTable data = DataLanguageTable();
    ASSERT_GT(data.count, 0u);
    for (size_t i = 0; i < data.count; ++i) {
        const std::string key = data.texts[i].key;
        EXPECT_EQ(key.rfind("lg", 0), 0u) << key;
        EXPECT_LE(std::string(data.texts[i].text).size(), CLanguages::kMaxTextLength) << key;
    }

    // A program's English texts take the registered tables.
    CLanguages languages;
    languages.Init("/nonexistent-program-folder/");
    EXPECT_EQ(languages.Translate("lgobsLabel_RunResultStatusOfficial"), "Official");
    EXPECT_EQ(TranslateDataText("lgLabel_Driver"), "Driver");
    const LanguagesGuard current(&languages);
    EXPECT_EQ(TranslateDataText("lgobsLabel_RunResultStatusProvisional"), "Provisional");
}

}  // namespace
}  // namespace ravelo::test
