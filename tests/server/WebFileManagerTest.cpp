// The file server module answering requests directly: listings, fetches, stores and deletions,
// names that try to leave their folder, and the program folder that other programs only read.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/SocketPair.h"
#include "server/WebFileManager.h"
#include "tests/support/BoundModule.h"
#include "tests/support/FileServerFixture.h"

namespace ravelo::test {
namespace {

// Sends hand-built request messages straight into CWebFileManager::HandleMessage and checks both
// the reply and what is left on disk. The helpers List, Fetch, Store and Delete each build a
// request with a fixed id of their own, pass it through Call and unpack the reply into Entry or
// Answer values. SentMessages is bound to the module before each test and collects the log items
// it sends. The sender's identity is part of each request, since the module gives programs other
// than its own process fewer rights.
constexpr uint16_t kClientModule = 0x38;

// One file or folder of a listing, its members in the order in which List reads them from the
// reply.
struct Entry {
    uint32_t id = 0;
    // The id of the entry for the containing folder, or -1 for an entry directly in the requested
    // folder.
    int32_t parent = 0;
    std::string name;
    // The containing folder as a path with backslashes, counted from the root of the kind and not
    // from the requested folder.
    std::string folder;
    std::string reserved;
    uint32_t depth = 0;
    uint32_t isFolder = 0;
    uint32_t size = 0;
    uint32_t time = 0;
};

// The default values read as a failure with request id 0, which is what the helpers return when
// the module gives no reply at all.
struct Answer {
    uint32_t requestId = 0;
    uint32_t ok = 0;
    std::string text;
    std::vector<char> content;
    // Set when the reply ended too early or had bytes left over, so a wrong layout shows up even
    // if the values look right.
    bool cutShort = false;
};

// Where a request claims to come from; Request changes either the process id or the computer id,
// not both.
enum class Peer { kThisProcess, kOtherProcess, kOtherComputer };

class WebFileManagerTest : public ::testing::Test {
protected:
    void SetUp() override { sent.Bind(module, CWebFileManager::kModuleId, Pid(), Computer()); }

    uint32_t Pid() const { return static_cast<uint32_t>(::getpid()); }
    int64_t Computer() const { return static_cast<int64_t>(folders.package->GetComputerId()); }

    // Builds a request addressed to the module and lets fill write its fields. The rewind after
    // that matters: the module has to read from the first field, not from where writing stopped.
    std::unique_ptr<CMessage> Request(uint16_t type, Peer peer, const std::function<void(CMessage&)>& fill)
    {
        auto msg = std::make_unique<CMessage>(type, CWebFileManager::kModuleId, Pid(), Computer());
        switch (peer) {
        case Peer::kThisProcess:
            msg->SetSource(kClientModule, Pid(), Computer());
            break;
        case Peer::kOtherProcess:
            msg->SetSource(kClientModule, Pid() + 1, Computer());
            break;
        case Peer::kOtherComputer:
            // The process id stays equal to the server's own, so a check that compares process ids
            // alone would take this peer for the server itself.
            msg->SetSource(kClientModule, Pid(), Computer() + 1);
            break;
        }
        msg->SetFlags(true, false, 0, 0);
        fill(*msg);
        msg->Rewind();
        return msg;
    }

    // Takes ownership of the raw reply pointer and rewinds the reply for reading. A null result is
    // passed on, and each caller has to handle it.
    std::unique_ptr<CMessage> Call(std::unique_ptr<CMessage> request)
    {
        std::unique_ptr<CMessage> reply(module.HandleMessage(request.get()));
        if (reply) {
            EXPECT_EQ(reply->GetType(), request->GetType());
            EXPECT_EQ(reply->GetDestination(), request->GetSource()) << "the reply goes back to the requester";
            reply->Rewind();
        }
        return reply;
    }

    std::vector<Entry> List(uint32_t kind, const std::string& folder, Peer peer = Peer::kThisProcess)
    {
        auto reply = Call(Request(CWebFileManager::kListFolder, peer, [&](CMessage& m) {
            m.Write(static_cast<uint32_t>(71)).Write(kind).WriteText(folder);
        }));
        std::vector<Entry> entries;
        if (!reply) {
            // A fatal assertion cannot be used in a function that returns a value, so the failure
            // is recorded and an empty list returned. A test expecting an empty listing therefore
            // still fails when there was no reply.
            ADD_FAILURE() << "no reply";
            return entries;
        }
        uint32_t requestId = 0;
        uint32_t count = 0;
        reply->Read(requestId).Read(count);
        EXPECT_EQ(requestId, 71u);
        for (uint32_t i = 0; i < count; ++i) {
            Entry e;
            reply->Read(e.id).Read(e.parent).ReadText(e.name).ReadText(e.folder).ReadText(e.reserved);
            reply->Read(e.depth).Read(e.isFolder).Read(e.size).Read(e.time);
            entries.push_back(e);
        }
        EXPECT_FALSE(reply->IsReadFailed());
        // Leftover bytes would mean that more was written than the count announces.
        EXPECT_EQ(reply->GetRemaining(), 0u) << "the count covers every entry";
        return entries;
    }

    // Reads the id, the result and the text. A content block follows only in a successful fetch,
    // so callers pass withContent for fetches and a failed one is read without it.
    Answer ReadAnswer(CMessage& reply, bool withContent)
    {
        Answer a;
        reply.Read(a.requestId).Read(a.ok).ReadText(a.text);
        if (withContent && a.ok != 0)
            reply.ReadBlock(a.content);
        a.cutShort = reply.IsReadFailed() || reply.GetRemaining() != 0;
        return a;
    }

    Answer Fetch(uint32_t kind, const std::string& name, Peer peer = Peer::kThisProcess)
    {
        auto reply = Call(Request(CWebFileManager::kFetchFile, peer, [&](CMessage& m) {
            m.Write(static_cast<uint32_t>(72)).Write(kind).WriteText(name);
        }));
        return reply ? ReadAnswer(*reply, true) : Answer{};
    }

    // The request carries the id, the kind, the name, a zero, the overwrite flag and then the
    // content block. An overwrite of 0 makes the store fail if the file exists.
    Answer Store(uint32_t kind, const std::string& name, const std::string& content, uint32_t overwrite,
                 Peer peer = Peer::kThisProcess)
    {
        auto reply = Call(Request(CWebFileManager::kStoreFile, peer, [&](CMessage& m) {
            m.Write(static_cast<uint32_t>(73)).Write(kind).WriteText(name).Write(static_cast<uint32_t>(0));
            m.Write(overwrite).WriteBlock(std::vector<char>(content.begin(), content.end()));
        }));
        return reply ? ReadAnswer(*reply, false) : Answer{};
    }

    Answer Delete(uint32_t kind, const std::string& name, Peer peer = Peer::kThisProcess)
    {
        auto reply = Call(Request(CWebFileManager::kDeleteFile, peer, [&](CMessage& m) {
            m.Write(static_cast<uint32_t>(74)).Write(kind).WriteText(name);
        }));
        return reply ? ReadAnswer(*reply, false) : Answer{};
    }

    // Computes the time a listing should show for a file: the low half of a Windows file time,
    // which counts 100 ns ticks from 1601.
    static uint32_t LowFileTime(const std::string& path)
    {
        struct stat info {};
        ::stat(path.c_str(), &info);
        // Seconds become ticks by a factor of 10,000,000 and nanoseconds by a division by 100, so
        // 250 ns count as 2 ticks. The last term moves the start from 1970 back to 1601. The sum
        // needs 64 bits.
        const uint64_t ticks = static_cast<uint64_t>(info.st_mtim.tv_sec) * 10000000ull +
                               static_cast<uint64_t>(info.st_mtim.tv_nsec) / 100u + 116444736000000000ull;
        // Only the low 32 bits are kept, which wrap about every 429 seconds, so the value can tell
        // two times apart but not put them in order.
        return static_cast<uint32_t>(ticks);
    }

    // Declared before the module, so the folders are set up before it is constructed and outlive
    // it.
    FileServerFolders folders;
    SentMessages sent;
    CWebFileManager module;
};

TEST_F(WebFileManagerTest, ListingIsDepthFirstWithParentsDepthsAndFolders)
{
    WriteWholeFile(folders.Data("a.txt"), "12345");
    WriteWholeFile(folders.Data("sub/b.txt"), "xy");
    WriteWholeFile(folders.Data("sub/deeper/c.txt"), "");
    WriteWholeFile(folders.Data("z.txt"), "last");

    const std::vector<Entry> entries = List(1, "");
    ASSERT_EQ(entries.size(), 6u);
    struct Expected {
        const char* name;
        int32_t parent;
        const char* folder;
        uint32_t depth;
        uint32_t isFolder;
    };
    // The parent column holds indexes into this same table: "deeper" is entry 3 inside entry 1,
    // and "c.txt" points to 3. The contents of "sub" come before "z.txt" because a folder is
    // walked as soon as it is listed.
    const Expected expected[] = {
        {"a.txt", -1, "", 0, 0},           {"sub", -1, "", 0, 1},
        {"b.txt", 1, "sub", 1, 0},         {"deeper", 1, "sub", 1, 1},
        {"c.txt", 3, "sub\\deeper", 2, 0}, {"z.txt", -1, "", 0, 0},
    };
    for (size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        // The id is the position in the list, which is what makes the parent numbers usable.
        EXPECT_EQ(entries[i].id, i);
        EXPECT_EQ(entries[i].name, expected[i].name);
        EXPECT_EQ(entries[i].parent, expected[i].parent);
        EXPECT_EQ(entries[i].folder, expected[i].folder);
        EXPECT_EQ(entries[i].depth, expected[i].depth);
        EXPECT_EQ(entries[i].isFolder, expected[i].isFolder);
        EXPECT_EQ(entries[i].reserved, "");
    }
    EXPECT_EQ(entries[0].size, 5u);
    EXPECT_EQ(entries[0].time, LowFileTime(folders.Data("a.txt")));
    EXPECT_EQ(entries[2].size, 2u);
}

TEST_F(WebFileManagerTest, ListingOfASubfolderNamesFoldersFromTheRequestedOne)
{
    WriteWholeFile(folders.Data("Tracks/a.txt"), "a");
    WriteWholeFile(folders.Data("Tracks/sub/b.txt"), "b");
    const std::vector<Entry> entries = List(1, "Tracks");
    ASSERT_EQ(entries.size(), 3u);
    // The folder text still begins with "Tracks" although the listing started there, so a client
    // can use it with the kind alone.
    EXPECT_EQ(entries[0].folder, "Tracks");
    EXPECT_EQ(entries[1].name, "sub");
    EXPECT_EQ(entries[2].name, "b.txt");
    EXPECT_EQ(entries[2].parent, 1);
    // Parent and depth start from the requested folder, but this text does not: "sub" is entry 1
    // and its file is told as "Tracks\sub".
    EXPECT_EQ(entries[2].folder, "Tracks\\sub");
}

TEST_F(WebFileManagerTest, MissingFoldersAndUnknownKindsListNothing)
{
    WriteWholeFile(folders.Data("a.txt"), "a");
    EXPECT_TRUE(List(1, "missing").empty());
    EXPECT_TRUE(List(1, "a.txt").empty()) << "a file is no folder";
    EXPECT_TRUE(List(5, "").empty());
    // The low byte of 0x101 is 1, so a kind shortened to one byte would wrongly list the data
    // folder.
    EXPECT_TRUE(List(0x101, "").empty()) << "only the kinds 0 to 2 name folders";
}

TEST_F(WebFileManagerTest, FetchSendsTheWholeFileOrTheMissingText)
{
    // The pattern runs through all 256 byte values, zero included, because 7 is odd. Content
    // handled as text would stop at the very first byte.
    std::string big(10000, '\0');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7);
    WriteWholeFile(folders.Data("Print/big.bin"), big);
    WriteWholeFile(folders.Program("Languages/x.lang"), "lang");

    Answer a = Fetch(1, "Print\\big.bin");
    EXPECT_EQ(a.requestId, 72u);
    EXPECT_EQ(a.ok, 1u);
    EXPECT_EQ(a.text, "Print\\big.bin") << "the name as requested";
    EXPECT_EQ(std::string(a.content.begin(), a.content.end()), big);
    EXPECT_FALSE(a.cutShort);

    // Forward slashes in a name are taken as well as backslashes.
    a = Fetch(0, "Languages/x.lang");
    EXPECT_EQ(a.ok, 1u);
    EXPECT_EQ(std::string(a.content.begin(), a.content.end()), "lang");

    // Emptied here so that the log item found below comes from this fetch and not from an earlier
    // one.
    sent.Clear();
    a = Fetch(1, "Print\\missing.bin");
    EXPECT_EQ(a.ok, 0u);
    EXPECT_EQ(a.text, "Cannot find file:\r\n" + folders.Folder(1) + "\\Print\\missing.bin");
    EXPECT_FALSE(a.cutShort);
    EXPECT_TRUE(sent.HasLog("filenotfound"));

    WriteWholeFile(folders.Data("empty.txt"), "");
    // An empty file is a success with an empty block, which a client must be able to tell from a
    // missing file.
    a = Fetch(1, "empty.txt");
    EXPECT_EQ(a.ok, 1u);
    EXPECT_TRUE(a.content.empty());
    EXPECT_FALSE(a.cutShort);

    EXPECT_EQ(Fetch(1, "Print").ok, 0u) << "a folder is no file";
}

TEST_F(WebFileManagerTest, AFileTooLargeForALinkIsNotSent)
{
    WriteWholeFile(folders.Data("big.bin"), std::string(3000, 'b'));
    WriteWholeFile(folders.Data("fits.bin"), std::string(900, 'f'));
    // The limit is static and would carry over into later tests, so it is put back before any
    // expectation is checked. With 1000 bytes allowed, the 3000-byte file is over the limit and
    // the 900-byte one leaves room for the reply's other fields.
    const uint32_t saved = CSocketPair::GetMaxPayload();
    CSocketPair::SetMaxPayload(1000);
    const Answer big = Fetch(1, "big.bin");
    const Answer fits = Fetch(1, "fits.bin");
    CSocketPair::SetMaxPayload(saved);

    EXPECT_EQ(big.ok, 0u);
    // The peer gets the same text as for a missing file; only the log tells that the size was the
    // reason.
    EXPECT_EQ(big.text, "Cannot find file:\r\n" + folders.Folder(1) + "\\big.bin");
    EXPECT_TRUE(sent.HasLog("filetoolarge"));
    EXPECT_EQ(fits.ok, 1u);
    EXPECT_EQ(fits.content.size(), 900u);
}

TEST_F(WebFileManagerTest, StoreCreatesRefusesOrReplaces)
{
    // The first store into a folder nobody made yet makes it.
    Answer a = Store(1, "Points\\scheme.xml", "first", 0);
    EXPECT_EQ(a.requestId, 73u);
    EXPECT_EQ(a.ok, 1u);
    EXPECT_EQ(a.text, "Points\\scheme.xml");
    EXPECT_FALSE(a.cutShort);
    EXPECT_EQ(ReadWholeFile(folders.Data("Points/scheme.xml")), "first");

    // The same name without the overwrite flag: the store is refused and the first content has to
    // survive.
    a = Store(1, "Points\\scheme.xml", "second", 0);
    EXPECT_EQ(a.ok, 0u);
    EXPECT_EQ(a.text, "File already exists:\r\n" + folders.Folder(1) + "\\Points\\scheme.xml");
    EXPECT_EQ(ReadWholeFile(folders.Data("Points/scheme.xml")), "first");

    a = Store(1, "Points\\scheme.xml", "second", 1);
    EXPECT_EQ(a.ok, 1u);
    EXPECT_EQ(ReadWholeFile(folders.Data("Points/scheme.xml")), "second");

    // Empty content with the overwrite flag empties the file; it does not delete it.
    a = Store(1, "Points\\scheme.xml", "", 1);
    EXPECT_EQ(a.ok, 1u);
    EXPECT_TRUE(std::filesystem::exists(folders.Data("Points/scheme.xml")));
    EXPECT_EQ(ReadWholeFile(folders.Data("Points/scheme.xml")), "");

    EXPECT_EQ(Store(1, "Points", "x", 1).ok, 0u) << "a folder is not replaced by a file";
    EXPECT_EQ(Snapshot(folders.root + "/data/Points"), (std::map<std::string, std::string>{{"scheme.xml", ""}}))
        << "no temporary files are left behind";
}

TEST_F(WebFileManagerTest, AStoreMakesTheMissingFoldersOfItsNameButNoneThroughALinkOrIntoTheServersAreas)
{
    // Two ways for a missing parent folder to be refused: a link that leads out of the data
    // folder, and a plain file standing where a folder is needed.
    folders.Link(folders.root + "/outside", folders.Data("linkdir"));
    WriteWholeFile(folders.Data("plain.txt"), "a file");
    const auto outsideBefore = Snapshot(folders.root + "/outside");
    struct Case {
        const char* name;
        Peer peer;
        bool stored;
    };
    // clang-format off
    const Case cases[] = {
        {"Points\\club.xml",                  Peer::kOtherProcess,  true},
        {"Print\\A4\\Custom\\report.pmt",     Peer::kOtherComputer, true},
        {"ResultMonitor/Sequences/live.xseq", Peer::kThisProcess,   true},
        {"linkdir\\new\\planted.txt",         Peer::kThisProcess,   false},
        {"plain.txt\\below.txt",              Peer::kThisProcess,   false},
        {"Config\\Sub\\planted.txt",          Peer::kOtherProcess,  false},
        {"Data\\Sub\\planted.txt",            Peer::kOtherComputer, false},
        {"Log\\Sub\\planted.txt",             Peer::kOtherProcess,  false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Answer a = Store(1, c.name, "content", 0, c.peer);
        EXPECT_EQ(a.ok, c.stored ? 1u : 0u) << a.text;
        // Requests may use backslashes, but the test looks on a disk where only the slash
        // separates folders.
        std::string path = c.name;
        std::replace(path.begin(), path.end(), '\\', '/');
        if (c.stored) {
            EXPECT_EQ(ReadWholeFile(folders.Data(path)), "content");
        } else {
            // The peer hears the name it sent and why, never a folder of the server's computer.
            EXPECT_EQ(a.text.rfind("Unable to open file:\r\n" + std::string(c.name) + "\r\nRefused: ", 0), 0u)
                << a.text;
            EXPECT_EQ(a.text.find(folders.root), std::string::npos) << a.text;
            // Creating the parents first and refusing afterwards would leave empty folders behind,
            // so the refusal has to come before any folder is made.
            EXPECT_FALSE(std::filesystem::is_directory(std::filesystem::path(folders.Data(path)).parent_path()))
                << "no folder is made for a refused store";
        }
    }
    EXPECT_EQ(Snapshot(folders.root + "/outside"), outsideBefore) << "nothing is made behind a link";
}

TEST_F(WebFileManagerTest, AFailedWriteKeepsTheOldContentAndSaysSo)
{
    WriteWholeFile(folders.Data("Print/report.pmt"), "old report");
    // Files may not grow beyond 100 bytes while the store runs: the write fails half-way.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // The default action of this signal would end the test program at the limit. When it is
    // ignored, the write returns an error instead and the module can react to it.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered, since an ordinary user may raise that again but not a
    // lowered hard limit.
    small.rlim_cur = 100;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const Answer a = Store(1, "Print\\report.pmt", std::string(5000, 'n'), 1);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // Limit and handler are back in place before the expectations, because any file the test
    // program writes would otherwise be held to 100 bytes.
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(a.ok, 0u);
    EXPECT_EQ(a.text, "Unable to open file:\r\n" + folders.Folder(1) + "\\Print\\report.pmt");
    // The old report survives although the write began, so new content must not go into the
    // existing file directly.
    EXPECT_EQ(ReadWholeFile(folders.Data("Print/report.pmt")), "old report");
    EXPECT_EQ(Snapshot(folders.root + "/data/Print").size(), 1u) << "no temporary file is left behind";
    EXPECT_TRUE(sent.HasLog("failwrite"));
}

TEST_F(WebFileManagerTest, AFailedDeletionIsNotReportedAsDone)
{
    // Folder permissions do not stop the superuser, so the failure this test needs could not be
    // produced.
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser deletes in read-only folders";
    WriteWholeFile(folders.Data("Locked/file.txt"), "old");
    // Read and execute without write: the file can still be reached, but no entry of the folder
    // can be added or removed. Deleting depends on the folder's permission, not on the file's.
    std::filesystem::permissions(folders.Data("Locked"),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const Answer stored = Store(1, "Locked\\file.txt", "new", 1);
    const Answer deleted = Delete(1, "Locked\\file.txt");
    // Given back before the checks, so that the temporary folder can be removed even when one of
    // them fails.
    std::filesystem::permissions(folders.Data("Locked"), std::filesystem::perms::owner_all);

    EXPECT_EQ(stored.ok, 0u);
    EXPECT_EQ(deleted.ok, 0u);
    // A deletion that was tried and failed has its own text, different from that of a missing or
    // refused file.
    EXPECT_EQ(deleted.text, "Unable to delete file:\r\n" + folders.Folder(1) + "Locked\\file.txt");
    EXPECT_EQ(ReadWholeFile(folders.Data("Locked/file.txt")), "old");
}

// A deletion answers with the folder and the name joined, both on success and when the file is
// missing, while a fetch or store that succeeds repeats the name as requested.
TEST_F(WebFileManagerTest, DeleteAnswersWithTheFullPath)
{
    WriteWholeFile(folders.Data("Tracks/old.xml"), "x");
    Answer a = Delete(1, "Tracks\\old.xml");
    EXPECT_EQ(a.requestId, 74u);
    EXPECT_EQ(a.ok, 1u);
    EXPECT_EQ(a.text, folders.Folder(1) + "Tracks\\old.xml");
    EXPECT_FALSE(std::filesystem::exists(folders.Data("Tracks/old.xml")));

    a = Delete(1, "Tracks\\old.xml");
    EXPECT_EQ(a.ok, 0u);
    EXPECT_EQ(a.text, "Cannot find file:\r\n" + folders.Folder(1) + "Tracks\\old.xml");
    EXPECT_EQ(Delete(1, "Tracks").ok, 0u) << "folders are not deleted";
    EXPECT_TRUE(std::filesystem::is_directory(folders.Data("Tracks")));
}

TEST_F(WebFileManagerTest, NamesThatLeaveTheFolderAreRefusedAndTouchNothingOutside)
{
    WriteWholeFile(folders.Data("inside.txt"), "inside");
    folders.Link(folders.root + "/outside", folders.Data("linkdir"));
    folders.Link(folders.Outside("secret.txt"), folders.Data("linkfile"));
    // The target does not exist yet. A store that followed this link would create it outside,
    // which a check of existing files alone would miss.
    folders.Link(folders.Outside("created.txt"), folders.Data("dangling"));
    folders.Link("../outside/secret.txt", folders.Data("Sub/relative"));
    // Both snapshots are taken after the links are made, so that any later difference comes from
    // the requests.
    const auto outsideBefore = Snapshot(folders.root + "/outside");
    const auto dataBefore = Snapshot(folders.root + "/data");

    // clang-format off
    const char* names[] = {
        "..\\outside\\secret.txt",
        "../outside/secret.txt",
        "Sub\\..\\..\\outside\\secret.txt",
        "/etc/passwd",
        "\\outside\\secret.txt",
        "\\\\server\\share\\x.txt",
        "C:\\Windows\\win.ini",
        "c:secret.txt",
        "linkdir\\secret.txt",
        "linkfile",
        "dangling",
        "Sub\\relative",
    };
    // clang-format on
    for (const char* name : names) {
        SCOPED_TRACE(name);
        sent.Clear();
        Answer f = Fetch(1, name);
        EXPECT_EQ(f.ok, 0u);
        EXPECT_TRUE(f.content.empty());
        Answer s = Store(1, name, "planted", 1);
        EXPECT_EQ(s.ok, 0u);
        Answer d = Delete(1, name);
        EXPECT_EQ(d.ok, 0u);
        EXPECT_TRUE(List(1, name).empty());
        // The fetch, the store, the deletion and the listing make four. The assertion is fatal
        // because the first item is read below.
        ASSERT_EQ(sent.LogItems().size(), 4u) << "one log item per refusal";
        for (const CLogItem& item : sent.LogItems())
            EXPECT_EQ(item.GetLabel(), "filerefused") << item.GetMessage();
        // The peer reads the name it sent and the log's reason, no folder of the server.
        const std::string logged = sent.LogItems()[0].GetMessage();
        // The reason is what follows the last colon and space in the log message. A drive name
        // such as "C:\Windows" does not disturb this, as no space follows its colon.
        const std::string reason = logged.substr(logged.rfind(": ") + 2);
        // All three answers are compared with the reason of the first log item, so the same name
        // has to be refused for the same reason whatever the request.
        EXPECT_EQ(f.text, "Cannot find file:\r\n" + std::string(name) + "\r\nRefused: " + reason);
        EXPECT_EQ(s.text, "Unable to open file:\r\n" + std::string(name) + "\r\nRefused: " + reason);
        EXPECT_EQ(d.text, "Cannot find file:\r\n" + std::string(name) + "\r\nRefused: " + reason);
    }
    EXPECT_EQ(Snapshot(folders.root + "/outside"), outsideBefore);
    EXPECT_EQ(Snapshot(folders.root + "/data"), dataBefore);
    // Checks the dangling link once more by name: its target was not created by the store.
    EXPECT_FALSE(std::filesystem::exists(folders.Outside("created.txt")));
}

TEST_F(WebFileManagerTest, LinksThatStayInsideWork)
{
    WriteWholeFile(folders.Data("Tracks/real.xml"), "track");
    // A relative target is resolved from the folder of the link, so this one leads to the file
    // beside it.
    folders.Link("real.xml", folders.Data("Tracks/alias.xml"));
    folders.Link(folders.root + "/data/Tracks", folders.Data("Shortcut"));
    folders.Link(folders.root + "/outside", folders.Data("Tracks/away"));

    Answer a = Fetch(1, "Tracks\\alias.xml");
    EXPECT_EQ(a.ok, 1u);
    EXPECT_EQ(std::string(a.content.begin(), a.content.end()), "track");
    EXPECT_EQ(Fetch(1, "Shortcut\\real.xml").ok, 1u);

    // Replacing the name itself would turn the link into a plain file and leave the real one
    // unchanged; the store has to write to the link's target.
    EXPECT_EQ(Store(1, "Tracks\\alias.xml", "changed", 1).ok, 1u);
    EXPECT_EQ(ReadWholeFile(folders.Data("Tracks/real.xml")), "changed") << "the file behind the link changes";
    EXPECT_TRUE(std::filesystem::is_symlink(folders.Data("Tracks/alias.xml")));

    // Links inside are listed as what they point to, links out are left out.
    const std::vector<Entry> entries = List(1, "Tracks");
    std::vector<std::string> names;
    for (const Entry& e : entries)
        names.push_back(e.name);
    // The link called "away" leads outside and is missing here, while "alias.xml" counts as a
    // file.
    EXPECT_EQ(names, (std::vector<std::string>{"alias.xml", "real.xml"}));
    const std::vector<Entry> top = List(1, "");
    ASSERT_FALSE(top.empty());
    EXPECT_EQ(top.front().name, "Shortcut");
    EXPECT_EQ(top.front().isFolder, 1u);
    // Shortcut, Tracks and the two files below Tracks make four. The files are not repeated below
    // Shortcut, which also keeps a link to a parent folder from being walked forever.
    EXPECT_EQ(top.size(), 1u + 1u + 2u) << "a linked folder is not walked twice";

    EXPECT_EQ(Delete(1, "Tracks\\alias.xml").ok, 1u);
    EXPECT_FALSE(std::filesystem::exists(folders.Data("Tracks/alias.xml")));
    EXPECT_EQ(ReadWholeFile(folders.Data("Tracks/real.xml")), "changed") << "deleting a link keeps its target";
}

TEST_F(WebFileManagerTest, TheProgramFolderIsReadOnlyForOtherPrograms)
{
    WriteWholeFile(folders.Program("keep.txt"), "program file");
    struct Case {
        Peer peer;
        bool writes;
    };
    // Only the server's own process may write. The third peer has the same process id on another
    // computer and must still be refused.
    const Case cases[] = {
        {Peer::kThisProcess, true},
        {Peer::kOtherProcess, false},
        {Peer::kOtherComputer, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.peer));
        // Each peer starts with an empty log, so a refusal logged for one cannot satisfy the check
        // for the next.
        sent.Clear();
        EXPECT_EQ(List(0, "", c.peer).size(), 1u);
        EXPECT_EQ(Fetch(0, "keep.txt", c.peer).ok, 1u) << "reading is allowed for everybody";

        const Answer s = Store(0, "new.txt", "x", 1, c.peer);
        const Answer d = Delete(0, "keep.txt", c.peer);
        EXPECT_EQ(s.ok, c.writes ? 1u : 0u);
        EXPECT_EQ(d.ok, c.writes ? 1u : 0u);
        EXPECT_EQ(std::filesystem::exists(folders.Program("new.txt")), c.writes);
        // The deletion runs after the store, so for a permitted peer the folder now holds the new
        // file and no longer the old one.
        EXPECT_EQ(std::filesystem::exists(folders.Program("keep.txt")), !c.writes);
        if (!c.writes) {
            EXPECT_EQ(s.text,
                      "Unable to open file:\r\nnew.txt\r\nRefused: the program folder is read-only for other "
                      "programs");
            // A refused deletion uses the text of a missing file, and names the file as sent
            // without the server's folder.
            EXPECT_EQ(d.text,
                      "Cannot find file:\r\nkeep.txt\r\nRefused: the program folder is read-only for other "
                      "programs");
            EXPECT_TRUE(sent.HasLog("filerefused"));
        }
        // Other folders take writes from every program.
        EXPECT_EQ(Store(1, "shared.txt", "x", 1, c.peer).ok, 1u);
        EXPECT_EQ(Delete(1, "shared.txt", c.peer).ok, 1u);

        // Puts the folder back to exactly one file, since the next peer's listing is expected to
        // have one entry. Removing a file that is not there is no error.
        std::filesystem::remove(folders.Program("new.txt"));
        WriteWholeFile(folders.Program("keep.txt"), "program file");
    }
}

TEST_F(WebFileManagerTest, CutShortRequestsGetTheFailureForm)
{
    struct Case {
        uint16_t type;
        const char* text;
    };
    const Case cases[] = {
        {CWebFileManager::kFetchFile, "Cannot find file:\r\n"},
        {CWebFileManager::kStoreFile, "Unable to open file:\r\n"},
        {CWebFileManager::kDeleteFile, "Cannot find file:\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // The id and the kind, but the name's length promises more than there is.
        auto reply = Call(Request(c.type, Peer::kThisProcess, [](CMessage& m) {
            // The id and kind can be read before the name fails, so the reply can still carry id 9
            // and the peer can match it to its request.
            m.Write(static_cast<uint32_t>(9)).Write(static_cast<uint32_t>(1)).Write(static_cast<uint32_t>(50));
        }));
        ASSERT_TRUE(reply);
        // Read without content, because a failed fetch sends none.
        const Answer a = ReadAnswer(*reply, false);
        EXPECT_EQ(a.requestId, 9u);
        EXPECT_EQ(a.ok, 0u);
        EXPECT_EQ(a.text.rfind(c.text, 0), 0u) << a.text;
    }
    // Here the name is complete, but the message ends before the overwrite flag and the content.
    // The missing content must not be taken for an empty file, so nothing may be created.
    auto reply = Call(Request(CWebFileManager::kStoreFile, Peer::kThisProcess, [](CMessage& m) {
        m.Write(static_cast<uint32_t>(9)).Write(static_cast<uint32_t>(1)).WriteText("x.txt");
    }));
    ASSERT_TRUE(reply);
    EXPECT_EQ(ReadAnswer(*reply, false).ok, 0u) << "a store without its content";
    EXPECT_FALSE(std::filesystem::exists(folders.Data("x.txt")));
}

TEST_F(WebFileManagerTest, OtherMessagesGetNoReplyAndOneDebugLine)
{
    // The capture has to exist before the message is handled, or the line would be printed before
    // anything listens.
    DebugPrintCapture capture;
    auto request = Request(0x63, Peer::kThisProcess, [](CMessage&) {});
    EXPECT_EQ(module.HandleMessage(request.get()), nullptr);
    // The type is printed with eight hex digits and then the source and destination modules with
    // four each: 0x38 is the client module of these tests and 1 the file server.
    EXPECT_EQ(capture.Joined(), "Message 0x00000063 not implemented (0x0038 -> 0x0001)!\r\n");
    // The module's description must carry the same id that requests are addressed to.
    EXPECT_EQ(GetFileServerModule().moduleId, 1);
    EXPECT_STREQ(GetFileServerModule().name, "File Server");
    EXPECT_EQ(GetFileServerModule().threadFlag, 0u);
}

}  // namespace
}  // namespace ravelo::test
