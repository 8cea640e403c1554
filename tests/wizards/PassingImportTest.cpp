// The passing import's reader on decoder files written by the independent R5 packer of
// hostile_clients.py: bytes that a decoder left between its records cost no passing.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "Libraries/Wizards/PassingImport.h"
#include "framework/data/ModifyPassing.h"
#include "tests/support/Command.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitUntil.h"

namespace ravelo::test {
namespace {

using namespace std::chrono_literals;

// Sixty passings of the decoder, ids 1 to 60, with the bytes of the junk expression written in
// front of the passings named by the positions expression (Python, k the passing id).
std::string WriteFile(const TempFolder& folder, const std::string& name, const std::string& junk, int decoder = 7)
{
    const std::string file = folder.Path() + "/" + name + ".r5";
    const std::string writer = folder.Path() + "/" + name + ".py";
    FILE* script = std::fopen(writer.c_str(), "w");
    if (script == nullptr)
        return {};
    std::fprintf(script,
                 "import sys, struct\n"
                 "sys.path.insert(0, '%s/tests/support')\n"
                 "from hostile_clients import r5_record\n"
                 "def passing(pid):\n"
                 "    return r5_record(1, [(1, struct.pack('<I', pid)), (3, struct.pack('<I', 1000 + pid)),\n"
                 "        (16, struct.pack('<q', 36000000000 + pid * 1000000)), (0x81, struct.pack('<I', %d))])\n"
                 "junk = {%s}\n"
                 "out = b''.join(junk.get(k, b'') + passing(k) for k in range(1, 61))\n"
                 "open(sys.argv[1], 'wb').write(out)\n",
                 RAVELO_SOURCE_DIR, decoder, junk.c_str());
    std::fclose(script);
    std::string output;
    if (RunCommand("python3 '" + writer + "' '" + file + "' 2>&1", output) != 0) {
        ADD_FAILURE() << output;
        return {};
    }
    return file;
}

TEST(PassingImportTest, BytesBetweenRecordsCostNoPassing)
{
    TempFolder folder("passing-import");
    struct SCase {
        const char* name;
        const char* junk;  // Python dict items: passing id -> bytes before it
        size_t broken;     // start bytes that began no good record
    };
    const SCase cases[] = {
        {"a stray start byte", "10: b'\\x8e'", 1},
        {"a stray start byte and noise", "10: b'\\x8e\\x01\\x02'", 1},
        {"a record cut short", "20: passing(99)[:15]", 1},
        {"strays before the first and the last", "1: b'\\x8e', 60: b'\\x8e\\x8e'", 3},
        // The reader's first 1024-byte piece ends with the strays before passing 27.
        {"strays at the pieces' seam", "26: b'\\x8e', 27: b'\\x8e' * 9", 10},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = WriteFile(folder, "case" + std::to_string(&c - cases), c.junk);
        ASSERT_FALSE(file.empty());
        CPassingImport import;
        import.SetFileList(file);
        import.StartReading();
        ASSERT_TRUE(WaitUntil([&] { return !import.IsBusy(); }, 30s));
        ASSERT_EQ(import.GetReports().size(), 1u);
        EXPECT_EQ(import.GetReports()[0].passings, 60u);
        EXPECT_EQ(import.GetReports()[0].broken, c.broken);
        std::vector<uint32_t> ids;
        for (const auto& passing : import.GetPassings())
            ids.push_back(passing.m_decoderPassingId);
        std::vector<uint32_t> expected;
        for (uint32_t id = 1; id <= 60; ++id)
            expected.push_back(id);
        EXPECT_EQ(ids, expected);
    }
}

// Files of sixty passings each (decoders 7, 8, 9; "7 again" repeats the first): the file that
// would pass the limit is left out whole and no file after it is read; repeats take no room.
TEST(PassingImportTest, TheFileThatPassesThePassingLimitIsLeftOutWhole)
{
    TempFolder folder("passing-limit");
    const std::string files[] = {WriteFile(folder, "d7", "", 7), WriteFile(folder, "d8", "", 8),
                                 WriteFile(folder, "d9", "", 9)};
    for (const std::string& file : files)
        ASSERT_FALSE(file.empty());
    struct SCase {
        size_t limit;
        std::vector<int> order;  // indexes into files
        const char* reports;     // per file: passings read, or the reason it was left out
        size_t held;
        int firstOver;  // index into order, -1 for none
    };
    const SCase cases[] = {
        {100, {0, 1, 2}, "60 Too many passings|Too many passings|", 60, 1},
        {120, {0, 1, 2}, "60 60 Too many passings|", 120, 2},
        {180, {0, 1, 2}, "60 60 60 ", 180, -1},
        {59, {0, 1}, "Too many passings|Too many passings|", 0, 0},
        {60, {0, 0, 1}, "60 0 Too many passings|", 60, 2},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE("limit " + std::to_string(c.limit) + ", " + c.reports);
        std::string list;
        for (int i : c.order)
            list += (list.empty() ? "" : ";") + files[i];
        CPassingImport import;
        import.SetPassingLimit(c.limit);
        import.SetFileList(list);
        import.StartReading();
        ASSERT_TRUE(WaitUntil([&] { return !import.IsBusy(); }, 30s));
        std::string reports;
        for (const auto& report : import.GetReports())
            reports += report.skipped.empty() ? std::to_string(report.passings) + " " : report.skipped + "|";
        EXPECT_EQ(reports, c.reports);
        EXPECT_EQ(import.GetPassings().size(), c.held);
        for (const auto& passing : import.GetPassings())
            EXPECT_LE(passing.m_decoderId, 7u + static_cast<uint32_t>(c.held / 60) - 1);
        EXPECT_EQ(import.GetFirstFileOverLimit(), c.firstOver < 0 ? std::string() : files[c.order[c.firstOver]]);
    }
}

}  // namespace
}  // namespace ravelo::test
