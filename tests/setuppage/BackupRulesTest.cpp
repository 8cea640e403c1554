// The backup wizard's rules: which file is which kind, the archive's name, the code pages of
// legacy backups and the archiver's argument vectors.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Libraries/SetupPage/BackupRules.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

namespace ravelo::test {
namespace {

// Checks the rules as plain functions, mostly through tables of inputs and expected answers. No
// archiver is started: argument vectors are compared as values and listings are given as text. The
// disk matters only where a rule asks it, for the existence of a chosen file and for the free
// space of a folder. Each table row is independent, and most failures print the row's input.
TEST(BackupRulesTest, FileKindsFollowTheNameThenTheFile)
{
    TempFolder folder("backup-rules");
    for (const char* name : {"old.BACKUP", "season.wzd", "anything.bin"})
        WriteWholeFile(folder.Path() + "/" + name, "x");
    // The endings .ykm, .jhp and .qvk decide by name alone, in any letter case. Every other name
    // needs an existing file: .backup then gives LegacyList, and an unknown ending such as .bin
    // counts as LegacyPackedList rather than None.
    struct Case {
        std::string name;
        BackupFileKind kind;
    } cases[] = {
        {"a.YKM", BackupFileKind::LegacyNamedList},      // no file needed
        {"a.ykm.qvk", BackupFileKind::LegacyNamedList},  // the first test wins
        {"b.jhp", BackupFileKind::LegacyArchive},
        {"c.Qvk", BackupFileKind::CurrentArchive},
        {"old.BACKUP", BackupFileKind::LegacyList},
        {"missing.backup", BackupFileKind::None},
        {"season.wzd", BackupFileKind::LegacyPackedList},
        {"anything.bin", BackupFileKind::LegacyPackedList},
        {"missing.wzd", BackupFileKind::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DetectBackupFileKind(folder.Path() + "/" + c.name), c.kind) << c.name;
    EXPECT_FALSE(IsLegacyBackupKind(BackupFileKind::CurrentArchive));
    EXPECT_FALSE(IsLegacyBackupKind(BackupFileKind::None));
    EXPECT_TRUE(IsLegacyBackupKind(BackupFileKind::LegacyArchive));
    EXPECT_TRUE(IsArchiveKind(BackupFileKind::LegacyArchive));
    EXPECT_FALSE(IsArchiveKind(BackupFileKind::LegacyPackedList));

    // The extension is looked for anywhere in the name and in any letter case, so "a.qvk.old"
    // stays as typed. Another extension is kept and added to: "a.zip" becomes "a.zip.qvk".
    struct Name {
        const char* typed;
        const char* used;
    } names[] = {{"/d/Backup", "/d/Backup.qvk"},
                 {"/d/Backup.QVK", "/d/Backup.QVK"},
                 {"/d/a.qvk.old", "/d/a.qvk.old"},
                 {"/d/a.zip", "/d/a.zip.qvk"}};
    for (const Name& n : names)
        EXPECT_EQ(WithBackupExtension(n.typed), n.used);
}

TEST(BackupRulesTest, CodePagesAndTheLocalesOne)
{
    const std::vector<BackupCodePage>& pages = BackupCodePages();
    // The order of the list is checked as well as its length: it starts at 1250, ends at 874 and
    // has Greek at index 3, so it is not sorted by number.
    ASSERT_EQ(pages.size(), 14u);
    EXPECT_EQ(pages.front().codePage, 1250u);
    EXPECT_EQ(pages.back().codePage, 874u);
    EXPECT_EQ(CodePageDescriptionKey(pages[3]), "lgLabel_CodePage_GreekLanguages");
    // The territory can decide, not just the language: zh_CN gives 936 and zh_TW gives 950. The
    // encoding suffix may be missing, as in el_GR, a modifier such as @latin changes nothing, and
    // C and POSIX fall back to 1252.
    struct Case {
        const char* locale;
        uint32_t codePage;
    } cases[] = {{"cs_CZ.UTF-8", 1250},
                 {"ru_RU.UTF-8", 1251},
                 {"de_DE.UTF-8", 1252},
                 {"el_GR", 1253},
                 {"tr_TR.UTF-8", 1254},
                 {"ja_JP.UTF-8", 932},
                 {"zh_CN.UTF-8", 936},
                 {"zh_TW.UTF-8", 950},
                 {"ko_KR.UTF-8", 949},
                 {"th_TH", 874},
                 {"C", 1252},
                 {"POSIX", 1252},
                 {"", 1252},
                 {"sr_RS@latin", 1251}};
    for (const Case& c : cases) {
        EXPECT_EQ(AnsiCodePageOfLocale(c.locale), c.codePage) << c.locale;
        bool listed = false;
        for (const BackupCodePage& page : pages)
            listed = listed || page.codePage == c.codePage;
        EXPECT_TRUE(listed) << c.locale;  // the preselected entry is always one of the list
    }
}

TEST(BackupRulesTest, ArchiverArgumentsAreAVectorOfWholePaths)
{
    // Quotes and spaces stay unescaped because each element is one whole argument. The folders are
    // relative names, so the archiver has to be started in the data folder. The type is given by
    // -t7z, as the temporary name does not end in an archive extension.
    auto backup = BackupArchiveArguments("/usr/bin/7za", "/media/usb/Backup \"Sun\" 27 Dec.qvk.tmp-1");
    ASSERT_TRUE(backup);
    EXPECT_EQ(*backup,
              (std::vector<std::string>{"/usr/bin/7za", "a", "-t7z", "-ssw",
                                        "/media/usb/Backup \"Sun\" 27 Dec.qvk.tmp-1", "Data/RestoreBackup", "Points",
                                        "Tracks", "Print/A4", "Print/Letter", "Templates", "Config", "Log"}));
    // A restore names what to leave out, not what to take. With {false, true, false} the first
    // flag adds -x!Data and the third -x!Config, while -x!Log is always there. The order counts,
    // since whole vectors are compared.
    struct Case {
        RestoreSelection selection;
        std::vector<std::string> excluded;
    } cases[] = {
        {{true, true, true}, {"-x!Log"}},
        {{false, true, false}, {"-x!Config", "-x!Data", "-x!Log"}},
        {{true, false, false}, {"-x!Print", "-x!Config", "-x!Log"}},
    };
    for (const Case& c : cases) {
        auto restore =
            RestoreArchiveArguments("/usr/bin/7za", "/a/b.qvk", "/d/Data/RestoreBackup/restore-1", c.selection);
        ASSERT_TRUE(restore);
        // With -y the archiver does not stop to ask a question nobody would answer. The target
        // folder is attached to -o without a space, as the switch requires.
        std::vector<std::string> expected = {"/usr/bin/7za", "x", "/a/b.qvk", "-y",
                                             "-o/d/Data/RestoreBackup/restore-1"};
        expected.insert(expected.end(), c.excluded.begin(), c.excluded.end());
        EXPECT_EQ(*restore, expected);
    }
    // Paths the archiver could take for a switch, that break a line, or are too long are refused.
    for (const std::string& bad : {std::string("-sdel.qvk"), std::string("relative.qvk"), std::string("/a/b\n.qvk"),
                                   std::string("/a/\x01.qvk"), "/" + std::string(1024, 'x'), std::string()}) {
        // The long path has 1025 characters, the slash included. Both functions refuse the same
        // paths by returning no vector at all, so there is nothing a caller could start by
        // mistake.
        EXPECT_FALSE(BackupArchiveArguments("/usr/bin/7za", bad)) << bad;
        EXPECT_FALSE(RestoreArchiveArguments("/usr/bin/7za", bad, "/t", {})) << bad;
    }
}

TEST(BackupRulesTest, ListingsWithNamesLeadingOutsideAreRefused)
{
    // Only the "Path = " lines count; sizes and blank lines are skipped. A carriage return at the
    // end is dropped and backslashes become slashes, so entries compare equal however they were
    // written.
    auto good = SafeArchiveEntries("Path = Points\nSize = 0\n\nPath = Points/a.dat\r\nPath = Data\\RestoreBackup\n");
    ASSERT_TRUE(good);
    EXPECT_EQ(*good, (std::vector<std::string>{"Points", "Points/a.dat", "Data/RestoreBackup"}));
    // One bad entry refuses the whole listing, even after a good one like Points. In the last
    // listing "a" is undone by the first "..", and the second then leads above the start.
    for (const char* bad :
         {"Path = ../x\n", "Path = Points\nPath = /etc/x\n", "Path = C:\\x\n", "Path = a\\..\\..\\b\n"})
        EXPECT_FALSE(SafeArchiveEntries(bad)) << bad;
    // A folder that cannot be queried counts as having no room, so a caller needs no separate
    // error case.
    EXPECT_EQ(FreeBytesForUser("/no/such/folder"), 0u);
    EXPECT_GT(FreeBytesForUser("/"), 0u);
}

}  // namespace
}  // namespace ravelo::test
