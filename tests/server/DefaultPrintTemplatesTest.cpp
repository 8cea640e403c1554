// The templates beside the server program go into both paper folders of the data folder, the track
// layouts with their pictures into its "Tracks", each only where no file of its name is yet; other
// files and a missing folder are passed over.

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "server/DefaultPrintTemplates.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

namespace ravelo::test {
namespace {

TEST(DefaultPrintTemplatesTest, EachMissingTemplateIsCopiedAndNoneIsOverwritten)
{
    TempFolder folder("seed");
    const std::string program = folder.Path() + "/program/";
    const std::string data = folder.Path() + "/data/";
    std::filesystem::create_directories(program + "PrintTemplates");
    std::filesystem::create_directories(data + "Print/Letter");
    WriteWholeFile(program + "PrintTemplates/Race.pmt", "race");
    WriteWholeFile(program + "PrintTemplates/QualifyReduced.pmt", "qualify");
    WriteWholeFile(program + "PrintTemplates/StartingGrid.PMT", "grid");
    WriteWholeFile(program + "PrintTemplates/README.txt", "not a template");
    WriteWholeFile(data + "Print/Letter/Race.pmt", "the operator's own");

    EXPECT_EQ(SeedDefaultPrintTemplates(program, data), 5);
    const struct {
        const char* path;
        const char* content;
    } expected[] = {{"Print/A4/Race.pmt", "race"},
                    {"Print/A4/QualifyReduced.pmt", "qualify"},
                    {"Print/Letter/Race.pmt", "the operator's own"},
                    {"Print/Letter/QualifyReduced.pmt", "qualify"},
                    // Named as the grid editor asks for it.
                    {"Print/Letter/StartingGrid.PMT", "grid"}};
    for (const auto& e : expected)
        EXPECT_EQ(ReadWholeFile(data + e.path), e.content) << e.path;
    EXPECT_FALSE(std::filesystem::exists(data + "Print/A4/README.txt"));
    // A second start finds everything there.
    EXPECT_EQ(SeedDefaultPrintTemplates(program, data), 0);
    // Without installed templates nothing happens.
    EXPECT_EQ(SeedDefaultPrintTemplates(folder.Path() + "/none/", data), 0);
}

TEST(DefaultPrintTemplatesTest, EachMissingTrackLayoutAndPictureIsCopiedAndNoneIsOverwritten)
{
    TempFolder folder("layouts");
    const std::string program = folder.Path() + "/program/";
    const std::string data = folder.Path() + "/data/";
    std::filesystem::create_directories(program + "TrackLayouts");
    std::filesystem::create_directories(data + "Tracks");
    WriteWholeFile(program + "TrackLayouts/defaultsetup.xml", "layout");
    WriteWholeFile(program + "TrackLayouts/defaulttrack.png", "picture");
    WriteWholeFile(program + "TrackLayouts/oval.xml", "oval");
    WriteWholeFile(program + "TrackLayouts/notes.txt", "no layout");
    WriteWholeFile(data + "Tracks/oval.xml", "the operator's own");

    EXPECT_EQ(SeedDefaultTrackLayouts(program, data), 2);
    EXPECT_EQ(ReadWholeFile(data + "Tracks/defaultsetup.xml"), "layout");
    EXPECT_EQ(ReadWholeFile(data + "Tracks/defaulttrack.png"), "picture");
    EXPECT_EQ(ReadWholeFile(data + "Tracks/oval.xml"), "the operator's own");
    EXPECT_FALSE(std::filesystem::exists(data + "Tracks/notes.txt"));
    EXPECT_EQ(SeedDefaultTrackLayouts(program, data), 0);
    // A data folder without its "Tracks" yet gets one.
    EXPECT_EQ(SeedDefaultTrackLayouts(program, folder.Path() + "/fresh/"), 3);
    EXPECT_EQ(SeedDefaultTrackLayouts(folder.Path() + "/none/", data), 0);
}

}  // namespace
}  // namespace ravelo::test
