#include "framework/kernel/FileHelpers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/kernel/DebugPrint.h"
#include "platform/Folders.h"
#include "tests/support/EnvironmentGuard.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

namespace ravelo::test {
namespace {

namespace fs = std::filesystem;

class FileHelpersTest : public testing::Test {
protected:
    void SetUp() override { m_dir = m_folder.Path(); }

    std::string Path(const std::string& name) const { return m_dir + "/" + name; }

    std::vector<std::string> Search(const std::string& folder, const std::string& pattern)
    {
        std::vector<std::string> names;
        FindFileData data;
        FindHandle handle = FindFirstInFolder(data, folder, pattern);
        if (handle == kInvalidFind)
            return names;
        do
            names.push_back(data.name + (data.isFolder ? "/" : ""));
        while (FindNextInFolder(data, handle) == 0);
        EXPECT_EQ(handle, kInvalidFind);
        return names;
    }

    TempFolder m_folder{"files"};
    std::string m_dir;
};

TEST_F(FileHelpersTest, WriteReadSeekAndLength)
{
    int h = kInvalidFile;
    ASSERT_EQ(OpenFileForWrite(h, Path("a.txt"), true), 0);
    ASSERT_NE(h, kInvalidFile);
    EXPECT_EQ(WriteUtf8Bom(h), 3);
    EXPECT_EQ(WriteToFile(h, "hello", 5), 5);
    EXPECT_EQ(SeekTo(h, 4), 0);
    int64_t length = 0;
    EXPECT_EQ(GetFileLength(h, length), 0);
    EXPECT_EQ(length, 8);
    char buffer[16] = {};
    EXPECT_EQ(ReadFromFile(h, buffer, 2), 2);  // the position stayed at 4
    EXPECT_EQ(std::string(buffer, 2), "el");
    EXPECT_EQ(SeekToEnd(h), 0);
    EXPECT_EQ(WriteToFile(h, "!", 1), 1);
    EXPECT_EQ(ReadFromFile(h, buffer, sizeof buffer), 0);  // at the end
    EXPECT_EQ(FlushFile(h), 0);
    EXPECT_EQ(CloseFile(h), 0);
    EXPECT_EQ(ReadWholeFile(Path("a.txt")), "\xEF\xBB\xBFhello!");

    // Without truncate the content stays and writing starts at the front.
    ASSERT_EQ(OpenFileForWrite(h, Path("a.txt"), false), 0);
    EXPECT_EQ(WriteToFile(h, "XYZ", 3), 3);
    EXPECT_EQ(CloseFile(h), 0);
    EXPECT_EQ(ReadWholeFile(Path("a.txt")), "XYZhello!");

    ASSERT_EQ(OpenFileForRead(h, Path("a.txt")), 0);
    EXPECT_EQ(ReadFromFile(h, buffer, sizeof buffer), 9);
    EXPECT_EQ(WriteToFile(h, "no", 2), -1);  // read only
    EXPECT_EQ(CloseFile(h), 0);

    ASSERT_EQ(OpenFileForWrite(h, Path("a.txt"), true), 0);
    EXPECT_EQ(GetFileLength(h, length), 0);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(CloseFile(h), 0);

    ASSERT_EQ(OpenFileForWrite(h, Path("new.txt"), false), 0);  // created
    EXPECT_EQ(CloseFile(h), 0);
    EXPECT_EQ(FileExists(Path("new.txt")), 1);
}

TEST_F(FileHelpersTest, FailuresGiveSystemErrorNumbers)
{
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
    int h = 12345;
    EXPECT_EQ(OpenFileForRead(h, Path("missing")), ENOENT);
    EXPECT_EQ(h, kInvalidFile);
    EXPECT_EQ(OpenFileForRead(h, m_dir), EISDIR);
    EXPECT_EQ(h, kInvalidFile);
    EXPECT_EQ(OpenFileForRead(h, Path("fifo")), EINVAL);  // and does not wait for a writer
    h = 12345;
    EXPECT_EQ(OpenFileForWrite(h, Path("no/such/folder.txt"), true), ENOENT);
    EXPECT_EQ(h, kInvalidFile);
    EXPECT_EQ(OpenFileForWrite(h, m_dir, false), EISDIR);
    EXPECT_EQ(DeleteFileUtf8(Path("missing")), ENOENT);
    EXPECT_EQ(MoveFileUtf8(Path("missing"), Path("other")), ENOENT);

    char buffer[4];
    int64_t length = 0;
    EXPECT_EQ(ReadFromFile(kInvalidFile, buffer, 4), -1);
    EXPECT_EQ(WriteToFile(kInvalidFile, buffer, 4), -1);
    EXPECT_EQ(WriteUtf8Bom(kInvalidFile), -1);
    EXPECT_EQ(CloseFile(kInvalidFile), EBADF);
    EXPECT_EQ(FlushFile(kInvalidFile), EBADF);
    EXPECT_EQ(GetFileLength(kInvalidFile, length), EBADF);
    EXPECT_EQ(SeekTo(kInvalidFile, 0), EBADF);
    EXPECT_EQ(SeekToEnd(kInvalidFile), EBADF);

    ASSERT_EQ(OpenFileForWrite(h, Path("a"), true), 0);
    EXPECT_EQ(SeekTo(h, -1), EINVAL);
    CloseFile(h);
}

TEST_F(FileHelpersTest, FileExistsOnlyForReadableFiles)
{
    WriteWholeFile(Path("file"), "x");
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
    struct Case {
        std::string path;
        int exists;
    };
    const Case cases[] = {{Path("file"), 1}, {Path("missing"), 0}, {m_dir, 0}, {Path("fifo"), 0}, {"", 0}};
    for (const Case& c : cases) {
        int out = -1;
        EXPECT_EQ(FileExists(c.path, &out), c.exists) << c.path;
        EXPECT_EQ(out, c.exists) << c.path;
    }
}

TEST_F(FileHelpersTest, BackslashPathsReachTheFileSystemAsFolders)
{
    EXPECT_EQ(ToNativePath("Log\\2024\\a.log"), "Log/2024/a.log");
    EXPECT_EQ(ToNativePath("/data/Config\\Module0004.xml"), "/data/Config/Module0004.xml");
    EXPECT_EQ(ToNativePath("plain"), "plain");

    ASSERT_TRUE(fs::create_directory(Path("Config")));
    int h = kInvalidFile;
    ASSERT_EQ(OpenFileForWrite(h, m_dir + "\\Config\\Server.xml", true), 0);
    EXPECT_EQ(WriteToFile(h, "<Kernel/>", 9), 9);
    EXPECT_EQ(CloseFile(h), 0);
    EXPECT_EQ(ReadWholeFile(Path("Config/Server.xml")), "<Kernel/>");
    EXPECT_EQ(FileExists(m_dir + "\\Config\\Server.xml"), 1);
    EXPECT_EQ(Search(m_dir + "\\Config", "*.xml"), std::vector<std::string>{"Server.xml"});
    EXPECT_EQ(MoveFileUtf8(m_dir + "\\Config\\Server.xml", m_dir + "\\Config\\Old.xml"), 0);
    EXPECT_EQ(DeleteFileUtf8(m_dir + "\\Config\\Old.xml"), 0);
    EXPECT_EQ(DeleteFolderFiles(m_dir + "\\Config"), 0);
    EXPECT_FALSE(fs::exists(Path("Config")));
}

TEST_F(FileHelpersTest, MoveNeverReplacesAnExistingTarget)
{
    WriteWholeFile(Path("a"), "first");
    WriteWholeFile(Path("b"), "second");
    EXPECT_EQ(MoveFileUtf8(Path("a"), Path("b")), EEXIST);
    EXPECT_EQ(ReadWholeFile(Path("a")), "first");
    EXPECT_EQ(ReadWholeFile(Path("b")), "second");

    EXPECT_EQ(MoveFileUtf8(Path("a"), Path("c")), 0);
    EXPECT_FALSE(fs::exists(Path("a")));
    EXPECT_EQ(ReadWholeFile(Path("c")), "first");

    ASSERT_TRUE(fs::create_directory(Path("folder")));
    WriteWholeFile(Path("folder/inside"), "x");
    EXPECT_EQ(MoveFileUtf8(Path("folder"), Path("moved")), 0);
    EXPECT_EQ(ReadWholeFile(Path("moved/inside")), "x");
}

TEST_F(FileHelpersTest, MoveCopiesAcrossFileSystems)
{
    struct stat here, shm;
    if (stat(m_dir.c_str(), &here) != 0 || stat("/dev/shm", &shm) != 0 || here.st_dev == shm.st_dev)
        GTEST_SKIP() << "no second file system at hand";
    char other[] = "/dev/shm/ravelo-move-XXXXXX";
    ASSERT_NE(mkdtemp(other), nullptr);
    const std::string source = std::string(other) + "/data.bin";
    const std::string content(200000, '\x5A');
    WriteWholeFile(source, content);
    WriteWholeFile(Path("taken"), "keep");
    EXPECT_EQ(MoveFileUtf8(source, Path("taken")), EEXIST);
    EXPECT_EQ(ReadWholeFile(Path("taken")), "keep");
    EXPECT_EQ(MoveFileUtf8(source, Path("data.bin")), 0);
    EXPECT_EQ(ReadWholeFile(Path("data.bin")), content);
    EXPECT_FALSE(fs::exists(source));
    fs::remove_all(other);
}

TEST_F(FileHelpersTest, FolderSearchListsMatchesInNameOrder)
{
    for (const char* name : {"b.txt", "a.TXT", "c.log", "d", "ab.txt"})
        WriteWholeFile(Path(name), "abc");
    ASSERT_TRUE(fs::create_directory(Path("sub")));
    struct Case {
        std::string pattern;
        std::vector<std::string> names;
    };
    // clang-format off
    const Case cases[] = {
        {"*.txt", {"a.TXT", "ab.txt", "b.txt"}},
        {"*.*", {"a.TXT", "ab.txt", "b.txt", "c.log", "d", "sub/"}},
        {"*", {"a.TXT", "ab.txt", "b.txt", "c.log", "d", "sub/"}},
        {"?.log", {"c.log"}},
        {"a*", {"a.TXT", "ab.txt"}},
        {"A?.TXT", {"ab.txt"}},
        {"x*", {}},
        {"D", {"d"}},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(Search(m_dir, c.pattern), c.names) << c.pattern;

    FindFileData data;
    FindHandle handle = FindFirstInFolder(data, m_dir, "b.txt");
    ASSERT_NE(handle, kInvalidFind);
    EXPECT_EQ(data.size, 3);
    EXPECT_FALSE(data.isFolder);
    EXPECT_GT(data.modifyTime, int64_t{1600000000} * 1000000);
    EXPECT_EQ(FindNextInFolder(data, handle), -1);
    EXPECT_EQ(handle, kInvalidFind);
    EXPECT_EQ(FindNextInFolder(data, handle), -1);  // an ended search stays ended

    handle = FindFirstInFolder(data, m_dir, "*");
    ASSERT_NE(handle, kInvalidFind);
    FindCloseInFolder(handle);  // stopping early frees the search
    EXPECT_EQ(handle, kInvalidFind);

    EXPECT_EQ(FindFirstInFolder(data, Path("missing"), "*"), kInvalidFind);
    // folder + separator + pattern must fit in 511 bytes.
    const std::string longest(511 - m_dir.size() - 1, '*');
    EXPECT_EQ(Search(m_dir, longest).size(), 6u);
    EXPECT_EQ(FindFirstInFolder(data, m_dir, longest + "*"), kInvalidFind);
    EXPECT_EQ(errno, ENAMETOOLONG);
}

TEST_F(FileHelpersTest, DeleteFolderFilesKeepsSubfoldersAndLinkTargets)
{
    ASSERT_TRUE(fs::create_directory(Path("f")));
    for (const char* name : {"f/1", "f/2.txt", "outside"})
        WriteWholeFile(Path(name), "x");
    fs::create_symlink(Path("outside"), Path("f/link"));
    EXPECT_EQ(DeleteFolderFiles(Path("f")), 0);
    EXPECT_FALSE(fs::exists(Path("f")));
    EXPECT_EQ(ReadWholeFile(Path("outside")), "x");

    ASSERT_TRUE(fs::create_directories(Path("g/sub")));
    WriteWholeFile(Path("g/file"), "x");
    WriteWholeFile(Path("g/sub/kept"), "x");
    EXPECT_EQ(DeleteFolderFiles(Path("g")), ENOTEMPTY);
    EXPECT_FALSE(fs::exists(Path("g/file")));
    EXPECT_TRUE(fs::exists(Path("g/sub/kept")));

    EXPECT_EQ(DeleteFolderFiles(Path("missing")), ENOENT);
}

TEST_F(FileHelpersTest, TempFileNamesAreNewFiles)
{
    EnvironmentGuard env("TMPDIR", m_dir);

    const std::string first = MakeTempFileName(u"rvl", ".tmp.gz");
    const std::string second = MakeTempFileName(u"rvl", ".tmp.gz");
    const std::string odd = MakeTempFileName(u"a/b\u00E9", "");
    env.Set("TMPDIR", Path("missing"));
    const std::string none = MakeTempFileName(u"rvl", ".x");
    env.Restore();

    for (const std::string& name : {first, second}) {
        EXPECT_EQ(name.rfind(m_dir + "/rvl", 0), 0u) << name;
        EXPECT_EQ(name.substr(name.size() - 7), ".tmp.gz");
        EXPECT_TRUE(fs::is_regular_file(name)) << name;
        EXPECT_EQ(fs::file_size(name), 0u);
    }
    EXPECT_NE(first, second);
    EXPECT_EQ(odd.rfind(m_dir + "/a_b\xC3\xA9", 0), 0u) << odd;
    EXPECT_TRUE(fs::is_regular_file(odd));
    EXPECT_EQ(none, "");
}

TEST(JoinPathTest, OneSlashBetweenFolderAndName)
{
    struct Case {
        const char* folder;
        const char* name;
        const char* joined;
    };
    // clang-format off
    const Case cases[] = {
        {"/data", "Config", "/data/Config"},
        {"/data/", "Config", "/data/Config"},
        {"/", "etc", "/etc"},
        {"", "Config", "Config"},  // relative stays relative
        {"/data", "", "/data/"},   // the folder as a folder path
        {"/data/", "", "/data/"},
        {"", "", ""},
        {"a", "b/c.xml", "a/b/c.xml"},
        {"C:\\data\\", "Log/", "C:\\data\\/Log/"},  // '\\' is left to ToNativePath
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(platform::JoinPath(c.folder, c.name), c.joined) << c.folder << " + " << c.name;
}

// The running program's file under any of its names, and nothing else.
TEST_F(FileHelpersTest, TheRunningProgramIsKnownByItsFile)
{
    const std::string program = fs::read_symlink("/proc/self/exe").string();
    const std::string copy = Path("copy");
    fs::copy_file(program, copy);
    fs::create_symlink(program, Path("link"));
    struct Case {
        std::string path;
        bool followLink;
        bool running;
    };
    for (const Case& c : {Case{program, false, true}, Case{Path("link"), true, true}, Case{Path("link"), false, false},
                          Case{copy, true, false}, Case{Path("missing"), true, false}})
        EXPECT_EQ(platform::IsRunningProgramFile(c.path, c.followLink), c.running) << c.path << " " << c.followLink;
}

TEST_F(FileHelpersTest, FoldersAreCreatedOnceAndOnlyAsFolders)
{
    struct Case {
        const char* name;
        int error;  // of platform::CreateFolder
    };
    WriteWholeFile(Path("file"), "x");
    ASSERT_EQ(::mkdir(Path("there").c_str(), 0755), 0);
    // clang-format off
    const Case cases[] = {
        {"new", 0},
        {"there", 0},            // an existing folder is no error
        {"file", ENOTDIR},       // a file of that name is
        {"missing/new", ENOENT}, // one level only
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Expected<void> made = platform::CreateFolder(Path(c.name).c_str());
        EXPECT_EQ(made.has_value(), c.error == 0);
        EXPECT_EQ(made.error().code, c.error);
        EXPECT_EQ(fs::is_directory(Path(c.name)), c.error == 0);
    }

    // In the system's spelling, failures on the debug output.
    DebugPrintCapture capture;
    EnsureFolder(m_dir + "\\spelled");
    EXPECT_TRUE(fs::is_directory(Path("spelled")));
    EXPECT_TRUE(capture.Texts().empty());
    EnsureFolder(Path("file"));
    EXPECT_EQ(capture.Texts(), (std::vector<std::string>{"Failed to create the folder " + Path("file") +
                                                         ", error: " + std::to_string(ENOTDIR) + "\r\n"}));
}

}  // namespace
}  // namespace ravelo::test
