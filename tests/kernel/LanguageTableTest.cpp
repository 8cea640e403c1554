/*
 * Checks the tables of built-in texts, first as plain data and then through the registry that
 * CLanguages draws on. Duplicate keys are looked for within one table and between several, and a
 * table that repeats a registered key is refused. The last test follows one extra key from
 * registration through the merged texts to a formatted translation. It changes state shared by the
 * whole process, so its expected table count holds only while nothing else in the program
 * registers a table.
 */
#include "framework/kernel/LanguageTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/kernel/Languages.h"
#include "tests/support/LanguageFiles.h"

namespace ravelo::test {
namespace {

// Turns each duplicate into "key firstTable secondTable", so that a failed comparison prints
// readable lines.
std::vector<std::string> Describe(const std::vector<DuplicateLanguageKey>& duplicates)
{
    std::vector<std::string> lines;
    for (const DuplicateLanguageKey& d : duplicates)
        lines.push_back(d.key + " " + d.firstTable + " " + d.secondTable);
    return lines;
}

TEST(LanguageTableTest, KernelTableHasOnlyLanguageKeysEachOnce)
{
    const LanguageTable kernel = KernelLanguageTable();
    ASSERT_GT(kernel.count, 0u);
    EXPECT_TRUE(FindDuplicateLanguageKeys({kernel}).empty());
    for (size_t i = 0; i < kernel.count; ++i) {
        ASSERT_NE(kernel.texts[i].key, nullptr);
        ASSERT_NE(kernel.texts[i].text, nullptr);
        // rfind with start position 0 can match only at the beginning, which makes this a prefix
        // test.
        EXPECT_EQ(std::string(kernel.texts[i].key).rfind("lg", 0), 0u) << kernel.texts[i].key;
        EXPECT_LE(std::string(kernel.texts[i].text).size(), CLanguages::kMaxTextLength);
    }
}

TEST(LanguageTableTest, DuplicatesAreFoundWithinAndAcrossTables)
{
    static constexpr LanguageText kFirst[] = {{"lgLabel_A", "A"}, {"lgLabel_B", "B"}, {"lgLabel_A", "A again"}};
    static constexpr LanguageText kSecond[] = {{"lgLabel_C", "C"}, {"lgLabel_B", "B too"}, {"lgLabel_Lap", "Lap"}};
    const std::vector<LanguageTable> tables = {KernelLanguageTable(), MakeLanguageTable("first", kFirst),
                                               MakeLanguageTable("second", kSecond)};
    // The A key repeats inside one table, so that table is named twice; B and Lap repeat across
    // tables, and the earlier table is named first.
    EXPECT_EQ(
        Describe(FindDuplicateLanguageKeys(tables)),
        (std::vector<std::string>{"lgLabel_A first first", "lgLabel_B first second", "lgLabel_Lap kernel second"}));
}

// Every table registered in this program together: the union must not
// repeat a key. Later subsystems register theirs in the same way.
TEST(LanguageTableTest, RegisteredTablesMergeIntoTheBuiltInTexts)
{
    static constexpr LanguageText kExtra[] = {{"lgLabel_TestExtra", "Extra %d"}};
    EXPECT_TRUE(RegisterLanguageTable(MakeLanguageTable("extra", kExtra)));
    // The table's name is new but its key is not, so the key decides.
    EXPECT_FALSE(RegisterLanguageTable(MakeLanguageTable("extra again", kExtra)));
    EXPECT_FALSE(RegisterLanguageTable(KernelLanguageTable()));

    const std::vector<LanguageTable> tables = GetLanguageTables();
    // The kernel's table is present without being registered here, and the two refused tables left
    // nothing behind.
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_STREQ(tables[0].name, "kernel");
    EXPECT_EQ(Describe(FindDuplicateLanguageKeys(tables)), std::vector<std::string>{});
    EXPECT_EQ(MergeLanguageTables(tables).size(), KernelLanguageTable().count + 1);
    EXPECT_STREQ(FindBuiltInLanguageText("lgLabel_TestExtra"), "Extra %d");
    EXPECT_STREQ(FindBuiltInLanguageText("lgLabel_Laps"), "Laps");
    EXPECT_EQ(FindBuiltInLanguageText("lgLabel_Nowhere"), nullptr);

    ProgramFolder folder;
    CLanguages languages;
    // This form of Init gets no table, so the texts come from the registered ones; with no
    // language file in the folder, English is the only language listed.
    languages.Init(folder.Path());
    EXPECT_EQ(languages.TranslateFormat(u"lgLabel_TestExtra", 3), "Extra 3");
    EXPECT_EQ(languages.Translate("lgLabel_CarBike"), "Car/Bike");
    CLanguage* english = languages.GetFirstLanguage();
    ASSERT_NE(english, nullptr);
    EXPECT_EQ(english->GetName(), "English");
    EXPECT_EQ(languages.GetNextLanguage(), nullptr);
}

}  // namespace
}  // namespace ravelo::test
