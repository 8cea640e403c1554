// The catalogue of a result-monitor page: sequence and theme files found by name in their folders
// (sequences recursively), each header read once, folder settings relative to the shared data
// folder or taken as they stand, and monitors numbered over the display devices.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "Libraries/ResultMonitor/ResultMonitorCatalog.h"
#include "framework/kernel/FileHelpers.h"
#include "framework/kernel/Languages.h"
#include "tests/resultmonitor/MonitorTestSupport.h"
#include "tests/support/GlobalGuards.h"
#include "tests/support/KernelTestHost.h"
#include "tests/support/TempFolder.h"

namespace ravelo::test {
namespace {

// The text of a small sequence file. `extra` goes inside the start tag right after the filter
// attribute, so it must begin with a space, as in " adjusttoscreen=\"1\"". Name and extra go in
// unescaped.
std::string Sequence(const std::string& name, const std::string& extra = "")
{
    return "<?xml version=\"1.0\"?>\r\n<sequence name=\"" + name + "\" width=\"1920\" height=\"1080\" filter=\"race\"" +
           extra + "><theme/></sequence>";
}

// A failed ASSERT leaves only the function it stands in: here the failure is recorded, but the
// calling test runs on without the file.
void Write(const std::string& path, const std::string& text)
{
    ASSERT_EQ(WriteFileAtomically(path, text, 0644), 0) << path;
}

// A set makes the comparison independent of the order in which the folders are walked. It would
// also hide a file listed twice, so the first test checks the size of the list as well.
std::set<std::string> SequenceFiles(const CResultMonitorCatalog& catalog)
{
    std::set<std::string> files;
    for (const auto& entry : catalog.GetSequences())
        files.insert(entry->GetFileName());
    return files;
}

class ResultMonitorCatalogTest : public ::testing::Test {
protected:
    ResultMonitorCatalogTest()
    {
        MonitorTestApp();
        m_languages.Init("/nonexistent/");
    }

    // The folder ends in a slash, so the tests append names to it directly.
    std::string Shared() { return m_environment.Package().GetFolder(CPackage::kFolderSharedData); }

    TestEnvironment m_environment;
    CLanguages m_languages;
    // Members are destroyed in reverse order, so the guard, which holds the address of
    // m_languages, goes before the object it points to.
    LanguagesGuard m_guard{&m_languages};
    TempFolder m_folder{"catalog"};
};

TEST_F(ResultMonitorCatalogTest, ListsFilesByNameAndReadsEachHeaderOnce)
{
    const std::string seq = m_folder.Path() + "/seq";
    const std::string themes = m_folder.Path() + "/themes";
    // create_directories returns true only when it made something, so this also proves that the
    // folder starts out fresh.
    ASSERT_TRUE(std::filesystem::create_directories(seq + "/club"));
    ASSERT_TRUE(std::filesystem::create_directories(themes + "/old"));
    struct SFile {
        std::string name;
        std::string text;
        bool listed;
    };
    // The extension has to occur in the name but need not end it: race.xseq.bak is listed,
    // race.xsq is not, and .xseq alone is enough. The header then decides: theme.xseq has the
    // wrong root element and broken.xseq does not parse, so neither is listed.
    const SFile files[] = {
        {"race.xseq", Sequence("Race", " adjusttoscreen=\"1\""), true},
        {"race.xseq.bak", Sequence("Backup"), true},
        {"race.xsq", Sequence("Short"), false},
        {"club/inner.xseq", Sequence("lgLabel_Monitor"), true},
        {"theme.xseq", "<theme name=\"x\"/>", false},
        {"broken.xseq", "<sequence", false},
        {".xseq", Sequence("Shortest name"), true},
    };
    for (const SFile& file : files)
        Write(seq + "/" + file.name, file.text);
    // Of these four only dark.xtheme may be listed. The others fail by a cut extension, by lying
    // in a subfolder and by having a sequence as root element.
    Write(themes + "/dark.xtheme", "<theme name=\"Dark\" description=\"Night races\"/>");
    Write(themes + "/dark.xthem", "<theme name=\"Cut\"/>");
    Write(themes + "/old/inner.xtheme", "<theme name=\"Inner\"/>");
    Write(themes + "/seq.xtheme", Sequence("No theme"));

    CResultMonitorCatalog catalog(seq, themes);
    EXPECT_EQ(catalog.GetSequencesFolder(), seq) << "an absolute folder stands as it is";
    std::set<std::string> expected;
    for (const SFile& file : files)
        if (file.listed)
            expected.insert(seq + "/" + file.name);
    EXPECT_EQ(SequenceFiles(catalog), expected);

    CAvailableSequence* race = catalog.GetOrAddSequence(seq + "/race.xseq");
    ASSERT_NE(race, nullptr);
    EXPECT_EQ(race->m_name, "Race");
    EXPECT_EQ(race->m_nWidth, 1920);
    EXPECT_EQ(race->m_nHeight, 1080);
    EXPECT_EQ(race->m_filter, "race");
    EXPECT_TRUE(race->m_bAdjustToScreen);
    // m_nIndex is the entry's position in the list, so it can be used to get back to the same
    // object.
    EXPECT_EQ(catalog.GetSequences()[static_cast<size_t>(race->m_nIndex)].get(), race);
    EXPECT_EQ(catalog.GetOrAddSequence(seq + "/club/inner.xseq")->GetDisplayName(), "Monitor")
        << "a name that is a language key shows translated";

    ASSERT_EQ(catalog.GetThemes().size(), 1u) << "themes are not searched in subfolders";
    EXPECT_EQ(catalog.GetThemes()[0]->m_name, "Dark");
    EXPECT_EQ(catalog.GetThemes()[0]->m_description, "Night races");

    // Edited after listing: still listed as first read; a new file joins at a rescan.
    Write(seq + "/race.xseq", Sequence("Renamed"));
    Write(seq + "/club/new.xseq", Sequence("New"));
    catalog.RescanSequences();
    // The file on disk now says "Renamed", but the rescan keeps the entry it has for a known path
    // and does not read the header again.
    EXPECT_EQ(catalog.GetOrAddSequence(seq + "/race.xseq")->m_name, "Race");
    ASSERT_NE(catalog.GetOrAddSequence(seq + "/club/new.xseq"), nullptr);
    // Four files were listed at first and new.xseq makes five. Adding known files again at the
    // rescan would give more.
    EXPECT_EQ(catalog.GetSequences().size(), expected.size() + 1);

    // A configured path: listed; an existing file elsewhere; else the same name in the folder.
    Write(m_folder.Path() + "/elsewhere.xseq", Sequence("Elsewhere"));
    // The same object as before the rescan, not just an equal one, so the pointer taken earlier
    // still holds.
    EXPECT_EQ(catalog.FindSequence(seq + "/race.xseq"), race);
    EXPECT_EQ(catalog.FindSequence(m_folder.Path() + "/elsewhere.xseq")->m_name, "Elsewhere");
    // The backslashes count as separators here too: only race.xseq.bak is left of the path, and
    // that name is found in the sequences folder.
    EXPECT_EQ(catalog.FindSequence("C:\\Ravelo\\Sequences\\race.xseq.bak")->m_name, "Backup");
    EXPECT_EQ(catalog.FindSequence("/nowhere/missing.xseq"), nullptr);
}

TEST_F(ResultMonitorCatalogTest, RelativeAndEmptyFoldersLieInTheSharedDataFolder)
{
    ASSERT_TRUE(std::filesystem::create_directories(Shared() + "deep"));
    Write(Shared() + "deep/top.xseq", Sequence("Top"));
    Write(Shared() + "top.xtheme", "<theme name=\"Top\"/>");

    CResultMonitorCatalog relative("Sequences", "Themes");
    EXPECT_EQ(relative.GetSequencesFolder(), Shared() + "Sequences/");
    EXPECT_EQ(relative.GetThemesFolder(), Shared() + "Themes/");
    EXPECT_TRUE(std::filesystem::is_directory(Shared() + "Sequences")) << "the folder is made";
    EXPECT_TRUE(relative.GetSequences().empty());
    Write(Shared() + "Sequences/late.xseq", Sequence("Late"));
    relative.RescanSequences();
    ASSERT_EQ(SequenceFiles(relative), std::set<std::string>{Shared() + "Sequences/late.xseq"});

    // Both folders are now the shared folder itself. Sequences are only checked for being present,
    // but the themes must number exactly one, so top.xtheme has to be the only theme directly in
    // that folder.
    CResultMonitorCatalog empty("", "");
    EXPECT_EQ(empty.GetSequencesFolder(), Shared());
    const std::set<std::string> files = SequenceFiles(empty);
    EXPECT_TRUE(files.count(Shared() + "deep/top.xseq")) << "the shared folder itself, searched recursively";
    EXPECT_TRUE(files.count(Shared() + "Sequences/late.xseq"));
    ASSERT_EQ(empty.GetThemes().size(), 1u);
    EXPECT_EQ(empty.GetThemes()[0]->m_name, "Top");
}

TEST_F(ResultMonitorCatalogTest, MonitorsAreNumberedOverTheDevicesThatAreNotMirrors)
{
    // The mirror stands first on purpose: DP-1 must still get number 0, which shows that mirrors
    // are left out before counting.
    std::vector<SDisplayDevice> devices = {
        {"mirror", "Mirror driver", QRect(0, 0, 800, 600), true, nullptr},
        {"DP-1", "Studio display", QRect(0, 0, 1920, 1080), false, nullptr},
        {"HDMI-1", "", QRect(1920, 0, 1280, 720), false, nullptr},
        {"VGA-1", "", QRect(), false, nullptr},
    };
    // The lambda captures by reference, so assigning to `devices` later changes what the next
    // EnumerateMonitors sees.
    CResultMonitorCatalog catalog(m_folder.Path(), m_folder.Path(), [&devices] { return devices; });
    catalog.EnumerateMonitors();
    struct SExpected {
        std::string device;
        std::string description;
        bool active;
        QRect rect;
    };
    // A device without a description is named by its number plus one: HDMI-1 has number 1 and
    // becomes "Monitor 2". VGA-1 has an empty rectangle, so it is numbered but not active.
    const SExpected expected[] = {
        {"DP-1", "Studio display", true, QRect(0, 0, 1920, 1080)},
        {"HDMI-1", "Monitor 2", true, QRect(1920, 0, 1280, 720)},
        {"VGA-1", "Monitor 3", false, QRect()},
    };
    ASSERT_EQ(catalog.GetMonitors().size(), std::size(expected));
    for (int32_t number = 0; number < 3; ++number) {
        const CMonitorInfo* monitor = catalog.GetMonitor(number);
        ASSERT_NE(monitor, nullptr);
        EXPECT_EQ(monitor->m_deviceName, expected[number].device);
        EXPECT_EQ(monitor->GetDescription(), expected[number].description);
        EXPECT_EQ(monitor->m_bActive, expected[number].active) << number;
        EXPECT_EQ(monitor->m_rect, expected[number].rect) << number;
    }
    EXPECT_EQ(catalog.GetMonitor(3), nullptr);

    // Devices change: known numbers keep their names and take the new state; a number that
    // does not come up again keeps its last state.
    devices = {{"DP-2", "Other", QRect(0, 0, 1024, 768), false, nullptr}, {"HDMI-1", "", QRect(), false, nullptr}};
    catalog.EnumerateMonitors();
    // Monitors are matched by number, not by device name: DP-2 comes up as number 0 and brings its
    // rectangle, while the description stays that of DP-1.
    EXPECT_EQ(catalog.GetMonitor(0)->GetDescription(), "Studio display");
    EXPECT_EQ(catalog.GetMonitor(0)->m_rect, QRect(0, 0, 1024, 768));
    EXPECT_FALSE(catalog.GetMonitor(1)->m_bActive);
    EXPECT_EQ(catalog.GetMonitor(2)->GetDescription(), "Monitor 3");

    // The application's own screens by default.
    CResultMonitorCatalog screens(m_folder.Path(), m_folder.Path());
    screens.EnumerateMonitors();
    ASSERT_FALSE(screens.GetMonitors().empty());
    EXPECT_TRUE(screens.GetMonitor(0)->m_bActive);
    EXPECT_NE(screens.GetMonitor(0)->m_pScreen, nullptr);
}

}  // namespace
}  // namespace ravelo::test
