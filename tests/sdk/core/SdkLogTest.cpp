/*
 * Checks the log writer, the log item and the SDK package without a database. Writing goes through
 * CTTTime, which filters by level and formats the text before handing an item to OutputLogItem,
 * where the test class collects it. The items are then taken through both of their forms, the byte
 * buffer and the named parameters. The package test redirects the environment to temporary
 * folders, because the documents folder is derived from it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "sdk/core/LogItem.h"
#include "sdk/core/Package.h"
#include "sdk/core/Parameters.h"
#include "sdk/core/TTTime.h"
#include "tests/support/EnvironmentGuard.h"
#include "tests/support/TempFolder.h"

namespace quelto {
namespace {

class KeptItems : public CTTTime {
public:
    void OutputLogItem(CLogItem& item) override { items.push_back(item.GetMessage()); }
    std::vector<std::string> items;
};

TEST(SdkLog, WriterFiltersAndCutsLines)
{
    KeptItems writer;
    writer.WriteLog("l", LOG_DBG1, 0, "dropped");
    writer.WriteLog("l", LOG_ERROR, 0, "kept %d", 0);
    // A text of 300 characters is cut to 255, but one of 5000 comes out empty; its item is still
    // delivered.
    writer.WriteLog("l", LOG_INFO, 0, "%s", std::string(300, 'x').c_str());
    writer.WriteLog("l", LOG_INFO, 0, "%s", std::string(5000, 'y').c_str());
    ASSERT_EQ(writer.items.size(), 3u);
    EXPECT_EQ(writer.items[0], "kept 0");
    EXPECT_EQ(writer.items[1], std::string(255, 'x'));
    EXPECT_EQ(writer.items[2], "");
}

TEST(SdkLog, ProfileTexts)
{
    KeptItems writer;
    const std::string first = writer.Profile("step", true);
    EXPECT_EQ(first.rfind("PROFILE: step                 [ELAP: ", 0), 0u) << first;
    EXPECT_EQ(first.back(), ']');
    // Without a label the call returns the previous text again, elapsed time included.
    EXPECT_EQ(writer.Profile(nullptr, true), first);
}

TEST(SdkLog, ItemForms)
{
    CLogItem item(1700000000000000, "label", "message", 3, -9);
    CTTBuffer buffer;
    item.Serialize(buffer, false);
    // The terms add up to 43 bytes; each string is a 4-byte length and its characters without an
    // ending zero.
    EXPECT_EQ(buffer.GetBodyLength(), 4u + 2 + 8 + (4 + 5) + (4 + 7) + 1 + 8);
    buffer.Rewind();
    uint32_t id = 1;
    // The type id comes first and is read by the caller, which needs it to construct the item
    // before the rest is read.
    buffer.Read(id);
    CLogItem back(id);
    back.Serialize(buffer, true);
    EXPECT_EQ(back.GetUtcTime(), 1700000000000000);
    EXPECT_EQ(back.GetLabel(), "label");
    EXPECT_EQ(back.GetMessage(), "message");
    EXPECT_EQ(back.GetLevel(), 3);
    EXPECT_EQ(back.GetUserField(), -9);
    EXPECT_STREQ(back.GetTypeName(), "logitem");

    CParameters all;
    item.SerializeParameters(all, false);
    EXPECT_TRUE(all.Exists("moduleid"));
    EXPECT_EQ(all.GetValue("utctime"), "1700000000000000");
    // The mask has every bit set but the lowest, and that bit stands for moduleid.
    CParameters masked("", ~uint64_t{1});
    item.SerializeParameters(masked, false);
    EXPECT_FALSE(masked.Exists("moduleid"));

    CParameters in;
    // Values are cut to the field's width: 300 - 256 = 44 and 65537 - 65536 = 1. A null text
    // leaves the label unchanged.
    in.SetString("level", "300");
    in.SetString("moduleid", "65537");
    in.SetString("label", CParameters::kNull);
    CLogItem read(0, "keep", "m", 1, 0);
    read.SerializeParameters(in, true);
    EXPECT_EQ(read.GetLevel(), 44);
    EXPECT_EQ(read.GetModuleId(), 1);
    EXPECT_EQ(read.GetLabel(), "keep");
}

TEST(SdkPackage, VersionAndDocumentsFolder)
{
    ravelo::test::TempFolder home("sdkhome");
    ravelo::test::EnvironmentGuard env("HOME", home.Path());
    // With this variable unset the folder falls back to Documents under HOME.
    env.Unset("XDG_DOCUMENTS_DIR");
    env.Set("XDG_CONFIG_HOME", home.File("config"));
    CQueltoSDKPackage package;
    EXPECT_TRUE(package.Init());
    EXPECT_EQ(VersionText(package.GetVersion()), "4.7.47066");
    EXPECT_EQ(package.GetInstance(), 0u);
    EXPECT_EQ(package.GetLanguageId(), 1033u);
    EXPECT_EQ(package.GetFolder(2), home.Path() + "/Documents/Quelto Razaru Rezoze/");
    EXPECT_TRUE(std::filesystem::is_directory(package.GetFolder(2)));
    EXPECT_EQ(package.GetFolder(1), std::filesystem::current_path().string() + "/");

    ravelo::test::TempFolder documents("sdkdocs");
    env.Set("XDG_DOCUMENTS_DIR", documents.Path());
    CQueltoSDKPackage second;
    EXPECT_EQ(second.GetFolder(2), documents.Path() + "/Quelto Razaru Rezoze/");
}

}  // namespace
}  // namespace quelto
