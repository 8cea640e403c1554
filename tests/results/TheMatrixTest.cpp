// The action table: defaults, the file over them and written back, and the lookup of a lap's
// status word with its previous row.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "server/results/TheMatrix.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

namespace ravelo::test {
namespace {

// Written by golden/make_action_table.py from the record tables.
std::string Golden()
{
    return ReadWholeFile(std::string(RAVELO_SOURCE_DIR) + "/tests/results/golden/ResultCalculation.config");
}

std::string ConfigFile(const TempFolder& folder) { return CTheMatrix::PathIn(folder.Path()); }

// Serialises each word low byte first, so 0x11 becomes the bytes 11 00. The shifts fix that order
// whatever the host's endianness, which matters because the result is compared with file bytes.
std::string Words(std::initializer_list<uint16_t> words)
{
    std::string bytes;
    for (uint16_t w : words) {
        bytes += static_cast<char>(w & 0xFF);
        bytes += static_cast<char>(w >> 8);
    }
    return bytes;
}

TEST(TheMatrixTest, AFreshFolderGetsTheDefaultTableWrittenOut)
{
    TempFolder folder("matrix");
    CTheMatrix matrix;
    ASSERT_TRUE(matrix.Load(folder.Path()));
    const std::string written = ReadWholeFile(ConfigFile(folder));
    // 720 bytes are 360 words of two bytes. Checking the size first makes a truncated table
    // obvious before the byte comparison.
    EXPECT_EQ(written.size(), 720u);
    EXPECT_EQ(written, Golden());
    EXPECT_EQ(matrix.GetWords(), CTheMatrix::Defaults());
}

// Load both reads the file and rewrites it, so each case checks the bytes left on disk as well as
// the words in memory.
TEST(TheMatrixTest, AShortFileKeepsItsWordsAndIsCompletedToTheWholeTable)
{
    struct SCase {
        const char* name;
        std::string bytes;
        int covered;  // words the file replaces
    };
    const SCase cases[] = {
        {"ten bytes", Words({0x11, 0x22, 0x33, 0x44, 0x55}), 5},
        // A trailing half word changes nothing.
        {"eleven bytes", Words({0x11, 0x22, 0x33, 0x44, 0x55}) + "\x7F", 5},
        {"empty", "", 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, because Load completes the file and a later case must not
        // find that full table.
        TempFolder folder("matrix");
        ::mkdir((folder.Path() + "/Config").c_str(), 0700);
        WriteWholeFile(ConfigFile(folder), c.bytes);
        CTheMatrix matrix;
        ASSERT_TRUE(matrix.Load(folder.Path()));
        std::string expected = Golden();
        // Only whole words are laid over the golden table. With eleven bytes, covered is 5, so 10
        // bytes are taken and the trailing 7F must not appear in the file.
        expected.replace(0, static_cast<size_t>(c.covered) * 2, c.bytes.substr(0, static_cast<size_t>(c.covered) * 2));
        EXPECT_EQ(ReadWholeFile(ConfigFile(folder)), expected);
        // The words count up in steps of 0x11, so word 4 is 0x55 and a shifted or swapped word
        // shows.
        for (int i = 0; i < c.covered; ++i)
            EXPECT_EQ(matrix.GetWord(i), 0x11 * (i + 1));
        // The first word past the file's data must still be the default. In the eleven byte case
        // this is the word whose low byte the stray 7F would have changed.
        EXPECT_EQ(matrix.GetWord(c.covered), CTheMatrix::Defaults()[static_cast<size_t>(c.covered)]);
    }
}

TEST(TheMatrixTest, AFailedWriteBackIsReportedWithThePathAndTheTableStillServes)
{
    TempFolder folder("matrix");
    // A folder where the file should be: it opens for neither reading nor writing.
    ::mkdir((folder.Path() + "/Config").c_str(), 0700);
    ::mkdir(ConfigFile(folder).c_str(), 0700);
    CTheMatrix matrix;
    const Expected<void> loaded = matrix.Load(folder.Path());
    // Stops the test on an unexpected success, since error() is read next.
    ASSERT_FALSE(loaded);
    EXPECT_NE(loaded.error().text.find(ConfigFile(folder)), std::string::npos) << loaded.error().text;
    EXPECT_EQ(matrix.GetWords(), CTheMatrix::Defaults());
    // 1 << 16 is flag type 1 with all else zero, the same as Status(1, 0, 0), so this is the green
    // after green lookup.
    EXPECT_EQ(matrix.GetAction(1u << 16, 1u << 16), 7);
}

// Packs a status word: validity from bit 0, the pit flag in bit 11, type from bit 16 and special
// from bit 19. Status(2, 1, 2) gives 0xA0002. Nothing is masked, so a type above 7 would spill
// into special.
constexpr uint32_t Status(uint32_t type, uint32_t special, uint32_t validity, bool pit = false)
{
    return (type << 16) | (special << 19) | validity | (pit ? 1u << 11 : 0u);
}

// Best lap is bit 0x2 of the action, so taking it away turns 7 into 5. SetBestInPit(1) keeps the
// bit for a pit lap and for a lap with no previous row, but not when the previous row was under
// warm-up.
TEST(TheMatrixTest, GetActionReadsTheWordAndTakesAwayBestLapAfterPitOrWarmUp)
{
    struct SCase {
        const char* name;
        uint32_t a;
        uint32_t b;
        int bestInPit;
        uint16_t action;
    };
    const uint32_t green = Status(1, 0, 0);
    const SCase cases[] = {
        {"green lap after a green lap", green, green, 0, 7},
        {"no previous row", green, CTheMatrix::kNoPreviousRow, 0, 5},
        {"no previous row, best in pit", green, CTheMatrix::kNoPreviousRow, 1, 7},
        {"previous row under warm-up", green, Status(0, 0, 0), 0, 5},
        {"previous row under warm-up, best in pit", green, Status(0, 0, 0), 1, 5},
        {"validity 3 reads as deleted", Status(1, 0, 3), green, 0, 0},
        {"not counting normally", Status(2, 1, 2), green, 0, 5},
        {"pit lap", Status(1, 0, 0, true), green, 0, 5},
        {"pit lap, best in pit", Status(1, 0, 0, true), green, 1, 7},
        {"previous row in the pit", green, Status(1, 0, 0, true), 0, 5},
        {"yellow finish", Status(2, 2, 0), green, 0, 7},
        {"green after the finish", Status(1, 3, 0), green, 0, 0},
        {"yellow without position changes", Status(3, 0, 0), green, 0, 0},
        {"red", Status(4, 0, 0), green, 0, 0},
        {"flag type 5 is outside the table", Status(5, 0, 0), green, 0, 0},
        // Its index would land on yellow/normal inside the table.
        {"special 4 is outside the table", Status(1, 4, 0), green, 0, 0},
        {"flag type 7, special 7", Status(7, 7, 0), green, 0, 0},
    };
    TempFolder folder("matrix");
    CTheMatrix matrix;
    ASSERT_TRUE(matrix.Load(folder.Path()));
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Set for every case, as the one matrix is shared and would otherwise carry the setting
        // over from the case before.
        matrix.SetBestInPit(c.bestInPit);
        EXPECT_EQ(matrix.GetAction(c.a, c.b), c.action);
    }
}

TEST(TheMatrixTest, BitsOtherThanBestLapPassThroughFromTheFile)
{
    TempFolder folder("matrix");
    ::mkdir((folder.Path() + "/Config").c_str(), 0700);
    std::string all;
    // Word 1 becomes 0xFF and the others 0xF8, so a lookup that hits the wrong index is visible.
    // The high nibble is set throughout to show that those bits survive.
    for (int i = 0; i < CTheMatrix::kWordCount; ++i)
        all += Words({static_cast<uint16_t>(0xF0 | (i == 1 ? 0xF : 0x8))});
    WriteWholeFile(ConfigFile(folder), all);
    CTheMatrix matrix;
    ASSERT_TRUE(matrix.Load(folder.Path()));
    // Warm-up, pit bit: index 1.
    EXPECT_EQ(matrix.GetAction(Status(0, 0, 0, true), Status(1, 0, 0)), 0xFD);
    matrix.SetBestInPit(1);
    // With the setting on, bit 0x2 stays and 0xFD becomes 0xFF. The warm-up here belongs to the
    // lap itself, not to its previous row, so it does not remove the bit.
    EXPECT_EQ(matrix.GetAction(Status(0, 0, 0, true), Status(1, 0, 0)), 0xFF);
    EXPECT_EQ(matrix.GetAction(Status(0, 0, 0), Status(1, 0, 0)), 0xF8);
}

}  // namespace
}  // namespace ravelo::test
