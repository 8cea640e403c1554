// The file-server client: requests while a file server is known, answers for the observers, and
// the whole round trip through a kernel to the real file server module.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/SocketPair.h"
#include "framework/kernel/WFComm.h"
#include "server/WebFileManager.h"
#include "tests/support/BoundModule.h"
#include "tests/support/FileServerFixture.h"
#include "tests/support/KernelTestHost.h"

namespace ravelo::test {
namespace {

// Sender and destination have to agree for these tests: the pair is announced for module 1 in
// OnModuleChanged, expected as the destination of requests, and set by Answer as the source.
constexpr uint32_t kServerKernel = 700;
constexpr int64_t kServerComputer = 0x0000123456789ABCll;

// What an observer was told, as text lines.
class RecordingObserver : public CFileObserver {
public:
    // Writes a line such as "list 0: 1/0/sub\b.txt/d1/42": request 0, then entry id 1, parent 0,
    // folder and name, depth 1 and size 42. A folder ends in "dir" in place of a size.
    void OnFileList(uint32_t requestId, const std::vector<SFileEntry>& entries) override
    {
        std::string line = "list " + std::to_string(requestId) + ":";
        // The parent id is unsigned in SFileEntry; the cast lets an entry without a parent, sent
        // as -1, read "-1" and not 4294967295.
        for (const SFileEntry& e : entries)
            line += " " + std::to_string(e.id) + "/" + std::to_string(static_cast<int32_t>(e.parentId)) + "/" +
                    e.folder + (e.folder.empty() ? "" : "\\") + e.name + "/d" + std::to_string(e.depth) +
                    (e.isFolder ? "/dir" : "/" + std::to_string(e.size));
        Add(line);
    }
    // The brackets stay even without content, so an empty file or a failed fetch shows as "[]" and
    // stray content cannot go unnoticed.
    void OnFile(uint32_t requestId, const std::vector<char>& content, bool ok, const std::string& text) override
    {
        Add("file " + std::to_string(requestId) + " " + (ok ? "ok " : "failed ") + text + " [" +
            std::string(content.begin(), content.end()) + "]");
    }
    void OnFileStored(uint32_t requestId, bool ok, const std::string& text) override
    {
        Add("stored " + std::to_string(requestId) + " " + (ok ? "ok " : "failed ") + text);
    }
    void OnFileDeleted(uint32_t requestId, bool ok, const std::string& text) override
    {
        Add("deleted " + std::to_string(requestId) + " " + (ok ? "ok " : "failed ") + text);
    }

    // In the kernel tests the answers arrive on the client module's thread while the test's thread
    // polls Count, so the lines are touched under the lock.
    void Add(const std::string& line)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.push_back(line);
    }
    // Returns a copy made under the lock, so a caller can compare it at leisure while further
    // answers come in.
    std::vector<std::string> Lines() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }
    // Goes through Lines and so takes the lock itself; calling it with m_mutex held would
    // deadlock.
    size_t Count() const { return Lines().size(); }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

// An answer of the file server as it would come over the kernel.
std::unique_ptr<CMessage> Answer(uint16_t type, const std::function<void(CMessage&)>& fill)
{
    // Module 0x38 is the receiver, the same id that SetUp binds the owner to, and module 1 the
    // sender.
    auto msg = std::make_unique<CMessage>(type, 0x38, 1, 1);
    msg->SetSource(1, kServerKernel, kServerComputer);
    fill(*msg);
    // Filling leaves the position behind the last field; the handler must start reading at the
    // request id.
    msg->Rewind();
    return msg;
}

// Tests CWFComm without a kernel: the test calls its methods directly, plays the file server
// through Answer, and looks at what went out in sent and what came back in observer.
class WFCommTest : public ::testing::Test {
protected:
    // Has to come before the first request, since sent.Messages() is where the tests look for what
    // comm sends through owner.
    void SetUp() override { sent.Bind(owner, 0x38, 1, 1); }

    SentMessages sent;
    OwnerModule owner;
    // Members are built in the order they are declared, so owner exists before comm gets its
    // address, and it outlives comm on the way down.
    CWFComm comm{&owner};
    RecordingObserver observer;
};

// A request without a server returns -1, sends no message and leaves nothing pending, so its
// observer will not wait for an answer. Announcing module 4 changes nothing, because the file
// server is module 1.
TEST_F(WFCommTest, NothingIsSentWhileNoFileServerIsKnown)
{
    EXPECT_EQ(comm.RequestFileList(1, "", &observer), -1);
    EXPECT_EQ(comm.RequestFile(1, "a.txt", &observer), -1);
    EXPECT_EQ(comm.DeleteFile(1, "a.txt", &observer), -1);
    EXPECT_EQ(comm.SendFile(1, "a.txt", &observer, 0, 1, {'x'}), -1);
    comm.OnModuleChanged(4, kServerKernel, kServerComputer, true);  // not the file server
    EXPECT_EQ(comm.RequestFile(1, "a.txt", &observer), -1);
    EXPECT_TRUE(sent.Messages().empty());
    EXPECT_EQ(comm.GetPendingCount(), 0);
}

// The four kinds of request share one counter: ids run 0, 1, 2, 3 in the order of the calls,
// whatever the kind. An answer can therefore be matched by its id alone.
TEST_F(WFCommTest, RequestsCarryTheirPayloadsToTheKnownFileServer)
{
    comm.OnModuleChanged(1, kServerKernel, kServerComputer, true);
    EXPECT_EQ(comm.RequestFileList(1, "Tracks", &observer), 0);
    EXPECT_EQ(comm.RequestFile(2, "Print\\a.pmt", &observer), 1);
    EXPECT_EQ(comm.SendFile(1, "Points\\p.xml", &observer, 0, 1, {'a', 'b', 'c'}), 2);
    EXPECT_EQ(comm.DeleteFile(0, "old.txt", &observer), 3);

    const std::vector<CMessage*> messages = sent.Messages();
    ASSERT_EQ(messages.size(), 4u);
    // Message types in the order of the calls above: list, fetch, store, delete. Answers come back
    // under the same numbers.
    const uint16_t types[] = {16, 18, 19, 21};
    for (size_t i = 0; i < messages.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(messages[i]->GetType(), types[i]);
        EXPECT_EQ(messages[i]->GetDestination(), (SMessageAddress{1, kServerKernel, kServerComputer}));
        // Starts at a value that is none of the expected ids, so a read that stored nothing would
        // show.
        uint32_t id = 99;
        messages[i]->Read(id);
        EXPECT_EQ(id, i);
    }
    uint32_t kind = 0;
    std::string name;
    // The loop has already read the id, so reading goes on at the second field.
    messages[0]->Read(kind).ReadText(name);
    EXPECT_EQ(kind, 1u);
    EXPECT_EQ(name, "Tracks");
    EXPECT_EQ(messages[0]->GetRemaining(), 0u);

    // Both start at the opposite of what is expected, so a field left unread cannot pass. The
    // order of the fields is id, kind, name, reserved, overwrite, content.
    uint32_t reserved = 7;
    uint32_t overwrite = 0;
    std::vector<char> content;
    messages[2]->Read(kind).ReadText(name).Read(reserved).Read(overwrite).ReadBlock(content);
    EXPECT_EQ(kind, 1u);
    EXPECT_EQ(name, "Points\\p.xml");
    EXPECT_EQ(reserved, 0u);
    EXPECT_EQ(overwrite, 1u);
    EXPECT_EQ(std::string(content.begin(), content.end()), "abc");
    EXPECT_EQ(messages[2]->GetRemaining(), 0u);
    // No answer has been handled yet, so all four requests still wait.
    EXPECT_EQ(comm.GetPendingCount(), 4);
}

// With the limit at 1000 bytes, 2000 bytes of content are refused with -1, while 900 bytes plus
// the other fields still fit. The refused store leaves nothing pending, hence a count of 1.
TEST_F(WFCommTest, AStoreTooLargeForALinkIsNotSent)
{
    comm.OnModuleChanged(1, kServerKernel, kServerComputer, true);
    // The limit is static and so shared by the whole process; it is kept here to be put back.
    const uint32_t saved = CSocketPair::GetMaxPayload();
    CSocketPair::SetMaxPayload(1000);
    const int big = comm.SendFile(1, "big.bin", &observer, 0, 1, std::vector<char>(2000, 'b'));
    const int fits = comm.SendFile(1, "fits.bin", &observer, 0, 1, std::vector<char>(900, 'f'));
    // Restored before the checks, because a failing ASSERT leaves the function at once and later
    // tests would run with the small limit.
    CSocketPair::SetMaxPayload(saved);
    EXPECT_EQ(big, -1);
    // Any valid id will do: the test does not settle whether a refused store uses one up.
    EXPECT_GE(fits, 0);
    ASSERT_EQ(sent.Messages().size(), 1u);
    EXPECT_LE(sent.Messages()[0]->GetLength(), 1000u);
    EXPECT_EQ(comm.GetPendingCount(), 1);
}

// Sends one request of each kind and a second fetch, then answers them all twice. The second round
// must add no lines, because the first one removed the requests from the pending ones.
TEST_F(WFCommTest, EachAnswerReachesItsObserverOnceAndIsThenForgotten)
{
    comm.OnModuleChanged(1, kServerKernel, kServerComputer, true);
    const int list = comm.RequestFileList(1, "", &observer);
    const int fetchOk = comm.RequestFile(1, "a.txt", &observer);
    const int fetchFailed = comm.RequestFile(1, "b.txt", &observer);
    const int store = comm.SendFile(1, "c.txt", &observer, 0, 0, {});
    const int remove = comm.DeleteFile(1, "d.txt", &observer);

    // The list holds const pointers, but the messages behind them are not const, so they can be
    // handled, rewound and handled again.
    const auto answers = {
        Answer(16,
               [&](CMessage& m) {
                   // A list answer is the request id, the number of entries and then the entries
                   // one after another.
                   m.Write(static_cast<uint32_t>(list)).Write(static_cast<uint32_t>(2));
                   // An entry has id, parent and three texts, of which the first is the name and
                   // the second the folder. Here "sub" lies at the top, so its parent is -1.
                   m.Write(static_cast<uint32_t>(0)).Write(static_cast<int32_t>(-1)).WriteText("sub").WriteText("");
                   // Of the four numbers the first is the depth, the second the folder flag and
                   // the third the size. The observer does not print the last, but it must be
                   // there for the next entry to start in the right place.
                   m.WriteText("").Write(0u).Write(1u).Write(0u).Write(0u);
                   m.Write(static_cast<uint32_t>(1)).Write(static_cast<int32_t>(0)).WriteText("b.txt");
                   m.WriteText("sub").WriteText("").Write(1u).Write(0u).Write(42u).Write(9u);
               }),
        Answer(18,
               [&](CMessage& m) {
                   // A fetch answer has id, success flag and text, followed by the content as a
                   // block.
                   m.Write(static_cast<uint32_t>(fetchOk)).Write(1u).WriteText("a.txt");
                   m.WriteBlock(std::vector<char>{'h', 'i'});
               }),
        Answer(18,
               [&](CMessage& m) {
                   // A failed fetch ends after the text. The missing block is no error and gives
                   // empty content.
                   m.Write(static_cast<uint32_t>(fetchFailed)).Write(0u).WriteText("Cannot find file:\r\nx");
               }),
        Answer(19,
               [&](CMessage& m) {
                   m.Write(static_cast<uint32_t>(store)).Write(0u).WriteText("File already exists:\r\nc");
               }),
        Answer(21, [&](CMessage& m) { m.Write(static_cast<uint32_t>(remove)).Write(1u).WriteText("/data/d.txt"); }),
    };
    for (const auto& a : answers)
        EXPECT_EQ(comm.HandleMessage(*a), 0);
    // The same answers again: their requests are done.
    for (const auto& a : answers) {
        // The first round read the messages to their end; without this the second would fail for
        // want of an id and prove nothing about finished requests.
        a->Rewind();
        comm.HandleMessage(*a);
    }

    const std::vector<std::string> expected = {
        "list 0: 0/-1/sub/d0/dir 1/0/sub\\b.txt/d1/42",
        "file 1 ok a.txt [hi]",
        "file 2 failed Cannot find file:\r\nx []",
        "stored 3 failed File already exists:\r\nc",
        "deleted 4 ok /data/d.txt",
    };
    EXPECT_EQ(observer.Lines(), expected);
    EXPECT_EQ(comm.GetPendingCount(), 0);
}

// Removing an observer drops its own pending requests and leaves those of others, so the count
// falls from 2 to 1. Late answers to dropped requests and answers with an id that was never given
// out reach nobody.
TEST_F(WFCommTest, RemovedObserversAndUnknownAnswersAreIgnored)
{
    comm.OnModuleChanged(1, kServerKernel, kServerComputer, true);
    RecordingObserver other;
    const int mine = comm.RequestFile(1, "a.txt", &observer);
    const int theirs = comm.RequestFile(1, "a.txt", &other);
    comm.RemoveObserver(&observer);
    EXPECT_EQ(comm.GetPendingCount(), 1);

    // Builds a failed fetch answer for the given id.
    auto answer = [&](int id) {
        return Answer(18, [&](CMessage& m) { m.Write(static_cast<uint32_t>(id)).Write(0u).WriteText("no"); });
    };
    comm.HandleMessage(*answer(mine));
    comm.HandleMessage(*answer(theirs));
    comm.HandleMessage(*answer(1234));  // never sent
    EXPECT_TRUE(observer.Lines().empty());
    EXPECT_EQ(other.Count(), 1u);

    // Must exist before the message is handled to catch the debug text. Type 20 is 0x14 in the
    // text, and the modules are given as sender and receiver.
    DebugPrintCapture capture;
    auto strange = Answer(20, [](CMessage& m) { m.Write(0u); });
    comm.HandleMessage(*strange);
    EXPECT_EQ(capture.Joined(), "Message 0x00000014 not implemented (0x0001 -> 0x0038)!\r\n");
}

// An answer that breaks off must neither invent entries nor be lost: the observer still hears once
// about each request.
TEST_F(WFCommTest, AnAnswerCutShortGivesWhatArrivedWhole)
{
    comm.OnModuleChanged(1, kServerKernel, kServerComputer, true);
    const int list = comm.RequestFileList(1, "", &observer);
    const int fetch = comm.RequestFile(1, "a.txt", &observer);
    comm.HandleMessage(*Answer(16, [&](CMessage& m) {
        // Claims a million entries but carries one whole entry and the start of a second. The
        // count is not to be relied on; the list ends with the last complete entry.
        m.Write(static_cast<uint32_t>(list)).Write(static_cast<uint32_t>(1000000));
        m.Write(0u).Write(static_cast<int32_t>(-1)).WriteText("a").WriteText("").WriteText("");
        m.Write(0u).Write(0u).Write(1u).Write(0u);
        m.Write(1u).Write(static_cast<int32_t>(-1)).WriteText("b");  // the rest is missing
    }));
    comm.HandleMessage(*Answer(18, [&](CMessage& m) {
        // The success flag is set, but the block announces 100 bytes and none follow. The fetch is
        // reported as failed, with its text kept and no content.
        m.Write(static_cast<uint32_t>(fetch)).Write(1u).WriteText("a.txt").Write(static_cast<uint32_t>(100));
    }));
    EXPECT_EQ(observer.Lines(), (std::vector<std::string>{"list 0: 0/-1/a/d0/1", "file 1 failed a.txt []"}));
}

// A server is told apart by its kernel and computer, so neither the arrival nor the departure of
// the second one touches the first. After the first has left, the next one announced is taken.
TEST_F(WFCommTest, TheFileServerInUseChangesOnlyWhenItGoesAway)
{
    comm.OnModuleChanged(1, kServerKernel, kServerComputer, true);
    comm.OnModuleChanged(1, 800, 0x0000BBBBBBBBBBBBll, true);  // a second server: the first stays
    comm.OnModuleChanged(1, 800, 0x0000BBBBBBBBBBBBll, false);
    EXPECT_EQ(comm.GetFileServerKernel(), kServerKernel);

    comm.OnModuleChanged(1, kServerKernel, kServerComputer, false);
    EXPECT_FALSE(comm.IsConnected());
    // Refused without using up an id: the request after the next announcement gets 0.
    EXPECT_EQ(comm.RequestFile(1, "a.txt", &observer), -1);

    comm.OnModuleChanged(1, 900, 0x0000CCCCCCCCCCCCll, true);
    EXPECT_EQ(comm.RequestFile(1, "a.txt", &observer), 0) << "ids are never reused";
    ASSERT_EQ(sent.Messages().size(), 1u);
    EXPECT_EQ(sent.Messages()[0]->GetDestination(), (SMessageAddress{1, 900, 0x0000CCCCCCCCCCCCll}));
}

// --- Through a kernel to the file server module ------------------------------------

// The test's work for the client module, run on the module's thread.
std::function<void(CWFComm&)>& ClientWork()
{
    // Static in a function, so that a test can set it and the module, which the kernel creates
    // through a plain function pointer, can reach it.
    static std::function<void(CWFComm&)> work;
    return work;
}
// Written on the client module's thread and polled on the test's, hence atomic.
std::atomic<bool> g_fileServerKnown{false};
constexpr uint16_t kRunWork = 0x7001;
constexpr uint16_t kClientId = 0x38;

// A minimal client around CWFComm. It passes on what a real module would: messages from the file
// server and news of modules. Besides that it runs the test's work on its own thread.
class FileClientModule : public CBaseModule {
public:
    CMessage* HandleMessage(CMessage* msg) override
    {
        // Sorted by sender first, so an answer can't be taken for the test's own message whatever
        // its type.
        if (msg->GetSourceModule() == CWFComm::kFileServerModule)
            m_comm.HandleMessage(*msg);
        else if (msg->GetType() == kRunWork && ClientWork())
            ClientWork()(m_comm);
        return nullptr;
    }
    void SendToClients(CMessage* msg, bool) override { delete msg; }
    void OnModuleChanged(uint16_t moduleId, uint32_t kernelId, int64_t computerId, uint32_t active) override
    {
        // comm is told before the flag is set, so a test that sees the flag can send at once.
        m_comm.OnModuleChanged(moduleId, kernelId, computerId, active != 0);
        g_fileServerKnown = m_comm.IsConnected();
    }

private:
    CWFComm m_comm{this};
};

CBaseModule* MakeFileClient() { return new FileClientModule(); }

class WFCommKernelTest : public ::testing::Test {
protected:
    // The flag is global and may still be true from an earlier test, so it is reset before the
    // kernel starts.
    void SetUp() override
    {
        g_fileServerKnown = false;
        ASSERT_TRUE(host.StartReady());
        host.Kernel().AddModule(GetFileServerModule());
        ModuleDescriptor client;
        client.moduleId = kClientId;
        std::snprintf(client.name, sizeof client.name, "%s", "Main Module");
        client.factory = &MakeFileClient;
        host.Kernel().AddModule(client);
        host.Kernel().StartAllModules();
        // Until the file server is announced, requests return -1 and bring no answer, and Run
        // would wait in vain.
        ASSERT_TRUE(host.RunUntil([&] { return g_fileServerKnown.load(); }));
    }
    // The kernel goes first, as its client module uses ClientWork and reports to observer; the
    // work is cleared after that.
    void TearDown() override
    {
        host.DeleteKernel();
        ClientWork() = nullptr;
    }

    // Runs work on the client module's thread and waits until the observer has heard lines.
    void Run(const std::function<void(CWFComm&)>& work, size_t lines)
    {
        // Set before the message is posted, since the module reads it when the message arrives.
        // The previous work has ended by then: its answer was handled on the same thread after it.
        ClientWork() = work;
        PostFromTest(host.Kernel(), new CMessage(kRunWork, kClientId, 0, 0));
        // The number of lines is the total since the start of the test, not the number this work
        // adds. A timeout leaves Run but not the calling test.
        ASSERT_TRUE(host.RunUntil([&] { return observer.Count() >= lines; })) << observer.Count();
    }

    FileServerFolders folders;
    TestHost host;
    RecordingObserver observer;
};

// One request for each Run, so the ids 0 to 6 follow the order of the steps, and each step builds
// on the files the one before left behind.
TEST_F(WFCommKernelTest, StoreListFetchAndDeleteThroughTheFileServer)
{
    std::filesystem::create_directories(folders.Data("Tracks"));
    Run([&](CWFComm& comm) { comm.SendFile(1, "Tracks\\layout.xml", &observer, 0, 0, {'<', 'x', '/', '>'}); }, 1);
    // Overwriting is off, so this store fails. The size 4 and the content "<x/>" in the next two
    // answers show that the first file was kept.
    Run([&](CWFComm& comm) { comm.SendFile(1, "Tracks\\layout.xml", &observer, 0, 0, {'y'}); }, 2);
    Run([&](CWFComm& comm) { comm.RequestFileList(1, "Tracks", &observer); }, 3);
    Run([&](CWFComm& comm) { comm.RequestFile(1, "Tracks\\layout.xml", &observer); }, 4);
    // The name climbs out of the folder with "..". It has to come back as a failure without
    // content, although a file of that name exists outside.
    Run([&](CWFComm& comm) { comm.RequestFile(1, "..\\outside\\secret.txt", &observer); }, 5);
    Run([&](CWFComm& comm) { comm.DeleteFile(1, "Tracks\\layout.xml", &observer); }, 6);
    Run([&](CWFComm& comm) { comm.DeleteFile(1, "Tracks\\layout.xml", &observer); }, 7);

    // Texts are compared in full: a successful store repeats the requested name, while a delete
    // gives the path below this folder.
    const std::string folder = folders.Folder(1);
    const std::vector<std::string> expected = {
        "stored 0 ok Tracks\\layout.xml",
        "stored 1 failed File already exists:\r\n" + folder + "\\Tracks\\layout.xml",
        "list 2: 0/-1/Tracks\\layout.xml/d0/4",
        "file 3 ok Tracks\\layout.xml [<x/>]",
        "file 4 failed Cannot find file:\r\n..\\outside\\secret.txt\r\nRefused: the name leads out of its folder "
        "(\"..\") []",
        "deleted 5 ok " + folder + "Tracks\\layout.xml",
        "deleted 6 failed Cannot find file:\r\n" + folder + "Tracks\\layout.xml",
    };
    EXPECT_EQ(observer.Lines(), expected);
    EXPECT_EQ(ReadWholeFile(folders.Outside("secret.txt")), "outside secret");
}

}  // namespace
}  // namespace ravelo::test
