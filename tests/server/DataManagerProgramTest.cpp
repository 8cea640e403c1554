// The data manager in the real RaveloServer on a temporary data folder, with a console program
// on the kernel link: its files, the subscription protocol, the full data set, field changes and
// their broadcasts, what survives a restart, refused files, an unwritable data folder, and
// crashes in the middle of saves.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "DataManagerFixture.h"
#include "framework/data/BaseField.h"
#include "framework/kernel/TTBuffer.h"
#include "tests/support/ServerProcess.h"

namespace ravelo::test {
namespace {

std::string Hex(const std::string& bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

std::string FromHex(const std::string& hex)
{
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

// Steps of the client program.
std::string Send(const char* module, uint16_t type, const std::string& hex = {})
{
    return std::string(module) + ":send:" + std::to_string(type) + ":" + hex;
}
std::string Wait(const char* module, uint16_t type) { return std::string(module) + ":wait:" + std::to_string(type); }
std::string Subscribe(const char* module, uint32_t protocol)
{
    return Send(module, DATA_SUBSCRIBE, Hex(Bytes().U32(1).U32(protocol).Get()));
}
std::string FieldDelete(uint32_t kind, uint32_t index) { return Hex(Bytes().U32(kind).U32(index).Get()); }

std::string FieldAdd(uint32_t kind, const std::string& caption)
{
    CTTBuffer buffer(16);
    buffer.Write(kind);
    CBaseField field;
    field.m_firstText = caption;
    field.m_secondText = "lg" + caption;
    field.Serialize(buffer, false);
    return Hex(BytesOf(buffer));
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string ClientProgram() { return std::string(RAVELO_BINARY_DIR) + "/tests/server/DataManagerClientProgram"; }

std::string Checker() { return std::string(PYTHON_PATH) + " " + CHECKER_PATH; }

// The checker's verdict on the folder: its exit code and lines.
std::pair<int, std::vector<std::string>> Check(const std::string& folder)
{
    const std::vector<std::string> lines = Lines(RunCommand(Checker() + " '" + folder + "' --dump; echo EXIT:$?"));
    int exit = -1;
    std::vector<std::string> rest;
    for (const std::string& line : lines) {
        if (line.rfind("EXIT:", 0) == 0)
            exit = std::stoi(line.substr(5));
        else
            rest.push_back(line);
    }
    return {exit, rest};
}

// The captions of the general fields in the field file, as the checker reads them.
std::vector<std::string> StoredCaptions(const std::string& folder, const std::string& file = "FieldInfo.data")
{
    std::vector<std::string> captions;
    const std::string prefix = file + " field ";
    for (const std::string& line : Check(folder).second) {
        if (line.rfind(prefix, 0) != 0)
            continue;
        const size_t at = line.find("caption=");
        const size_t end = line.find(" key=");
        captions.push_back(line.substr(at + 8, end - at - 8));
    }
    return captions;
}

const std::vector<std::string> kDefaultCaptions = {
    "Nat/State",       "Sponsor", "Make",
    "Hometown",        "Club",    "Model/Engine",
    "Tires",           "E-mail",  "Starting Grid Comment",
    "Caused Accident",
};

// The payload of the first line "<module> got <type> from 4 <hex>".
std::string Payload(const std::vector<std::string>& lines, const std::string& module, int type)
{
    const std::string prefix = module + " got " + std::to_string(type) + " from 4 ";
    for (const std::string& line : lines)
        if (line.rfind(prefix, 0) == 0)
            return FromHex(line.substr(prefix.size()));
    return "<none>";
}

class DataManagerProgramTest : public ::testing::Test {
protected:
    std::string Data() const { return environment.DataFolder() + "Data/"; }

    std::unique_ptr<ChildProgram> StartServer(const std::string& name,
                                              const std::map<std::string, std::string>& extra = {})
    {
        auto server =
            std::make_unique<ChildProgram>(environment, ServerProgram(), name, std::vector<std::string>{}, extra);
        EXPECT_TRUE(server->WaitOut("Discovery port")) << server->Out() << server->Err();
        EXPECT_TRUE(WaitUntil([&] { return CanConnect(environment.kernelPort); }, 10s));
        return server;
    }
    void StopServer(ChildProgram& server)
    {
        ASSERT_TRUE(server.Signal(SIGTERM));
        EXPECT_EQ(server.WaitExit(20s), 0) << server.Err();
    }
    // Runs the client's steps to their end; its lines.
    std::vector<std::string> RunClient(const std::vector<std::string>& steps, const std::string& name = "client")
    {
        std::vector<std::string> arguments = {std::to_string(environment.kernelPort)};
        arguments.insert(arguments.end(), steps.begin(), steps.end());
        ChildProgram client(environment, ClientProgram(), name, arguments, ClientOverrides(name));
        EXPECT_EQ(client.WaitExit(40s), 0) << client.Out() << client.Err();
        return Lines(client.Out());
    }
    // The client's own folders and named objects: the server's may belong to another user.
    std::map<std::string, std::string> ClientOverrides(const std::string& name) const
    {
        return {{"RAVELO_DATA_DIR", environment.root + "/" + name + "-data"},
                {"RAVELO_RUNTIME_DIR", environment.root + "/" + name + "-run"},
                {"RAVELO_OBJECT_PREFIX", "cli" + std::to_string(::getpid()) + "-"},
                {"RAVELO_DEBUG_LOG", environment.root + "/" + name + "-debug.log"}};
    }
    SFullDataSet FullSet()
    {
        const std::vector<std::string> lines =
            RunClient({Subscribe("A", CDataManager::kProtocol), Wait("A", DATA_SUBSCRIBE), Send("A", DATA_FULL_SET),
                       Wait("A", DATA_FULL_SET)},
                      "fullset");
        return ReadFullDataSet(Payload(lines, "A", DATA_FULL_SET));
    }

    ServerEnvironment environment;
};

TEST_F(DataManagerProgramTest, AFreshFolderGetsItsStoreAndAtTheEndTheDefaultFields)
{
    std::unique_ptr<ChildProgram> server = StartServer("server");
    ASSERT_TRUE(WaitUntil(
        [&] {
            return std::filesystem::exists(Data() + "Objects.data") &&
                   std::filesystem::exists(Data() + "FieldInfo.data");
        },
        10s));
    EXPECT_EQ(std::filesystem::file_size(Data() + "FieldInfo.data"), 0u);
    EXPECT_TRUE(std::filesystem::is_directory(Data() + "Backup"));
    EXPECT_EQ(Sqlite(Data() + "Objects.data", ".tables"), "file\n");
    EXPECT_EQ(Sqlite(Data() + "Objects.data", "PRAGMA integrity_check"), "ok\n");
    StopServer(*server);
    EXPECT_EQ(server->Err(), "");

    EXPECT_EQ(StoredCaptions(environment.DataFolder()), kDefaultCaptions);
    const auto [exit, lines] = Check(environment.DataFolder());
    EXPECT_EQ(exit, 0);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "ok FieldInfo.data: 10 fields, version 0x050D0000"), lines.end());
}

TEST_F(DataManagerProgramTest, SubscriptionFullDataSetAndFieldChangesOverTheLink)
{
    std::unique_ptr<ChildProgram> server = StartServer("server");
    const std::vector<std::string> lines = RunClient({
        Subscribe("A", CDataManager::kProtocol),
        Wait("A", DATA_SUBSCRIBE),
        Subscribe("B", 0x01010000),
        Wait("B", DATA_REFUSED),
        Send("A", DATA_FULL_SET),
        Wait("A", DATA_FULL_SET),
        Send("A", FIELD_DELETE, FieldDelete(3, 9)),
        Wait("A", FIELD_DELETE),
        Wait("A", EVENT_LIST),
        Wait("A", RUN_LIST),
        Wait("A", MERGE_LIST),
        Send("A", FIELD_ADD, FieldAdd(3, "Team")),
        Wait("A", FIELD_ADD),
        Wait("A", EVENT_LIST),
        Wait("A", RUN_LIST),
        Wait("A", MERGE_LIST),
        Send("A", FIELD_ADD, FieldAdd(1, "Organiser")),
        Wait("A", FIELD_ADD),
        Wait("A", EVENT_LIST),
        "B:sync",
        "S:loaded",
    });
    ASSERT_EQ(lines.back(), "DONE");

    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    EXPECT_EQ(Payload(lines, "A", DATA_SUBSCRIBE), Bytes().Text(host).Get());
    EXPECT_EQ(Payload(lines, "B", DATA_REFUSED), "");

    const SFullDataSet set = ReadFullDataSet(Payload(lines, "A", DATA_FULL_SET));
    EXPECT_TRUE(set.restEmpty);
    ASSERT_EQ(set.captions.size(), 4u);
    EXPECT_EQ(set.captions[0].size(), 0u);
    EXPECT_EQ(set.captions[1], (std::vector<std::string>{"Chief", "Race Director", "Other", "Sport", "Sponsor"}));
    EXPECT_EQ(set.captions[2], std::vector<std::string>{"Weather"});
    EXPECT_EQ(set.captions[3], kDefaultCaptions);

    // The broadcasts of the general field, in their order, and nothing for the refused client.
    std::vector<int> fromDataManager;
    for (const std::string& line : lines) {
        if (line.rfind("A got ", 0) == 0 && line.find(" from 4") != std::string::npos)
            fromDataManager.push_back(std::stoi(line.substr(6, line.find(' ', 6) - 6)));
        EXPECT_FALSE(line.rfind("B got ", 0) == 0 && line.find(" from 4 ") != std::string::npos &&
                     line.rfind("B got 2 from 4", 0) != 0)
            << "a refused client gets no broadcasts: " << line;
    }
    EXPECT_EQ(fromDataManager,
              (std::vector<int>{DATA_SUBSCRIBE, DATA_FULL_SET, FIELD_DELETE, EVENT_LIST, RUN_LIST, MERGE_LIST,
                                FIELD_ADD, EVENT_LIST, RUN_LIST, MERGE_LIST, FIELD_ADD, EVENT_LIST}));
    EXPECT_EQ(Payload(lines, "A", FIELD_ADD), FromHex(FieldAdd(3, "Team")));

    // The client's own data store read the full data set and followed the changes.
    std::vector<std::string> expected(kDefaultCaptions.begin(), kDefaultCaptions.end() - 1);
    expected.push_back("Team");
    std::string captions;
    for (const std::string& c : expected)
        captions += (captions.empty() ? "" : "|") + c;
    EXPECT_NE(std::find(lines.begin(), lines.end(), "S fields 0 6 1 10 [" + captions + "]"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), std::string("S host ") + host), lines.end());

    StopServer(*server);
    EXPECT_EQ(StoredCaptions(environment.DataFolder()), expected);

    // After a restart the added general field is there; the event fields are their defaults again.
    server = StartServer("server-again");
    const SFullDataSet again = FullSet();
    EXPECT_EQ(again.captions.at(3), expected);
    EXPECT_EQ(again.captions.at(1).size(), 5u);
    StopServer(*server);
    EXPECT_EQ(Check(environment.DataFolder()).first, 0);
}

TEST_F(DataManagerProgramTest, StoredFieldFilesLoadTheirFirstTenOrAreKeptUnread)
{
    struct Case {
        const char* name;
        std::string content;
        std::vector<std::string> loaded;
        bool kept;
    };
    std::vector<std::string> first10;
    for (int i = 0; i < 10; ++i)
        first10.push_back("F" + std::to_string(i));
    const std::vector<Case> cases = {
        {"twelve fields", FieldFile(0x050D0000, 12), first10, false},
        {"unknown version", FieldFile(0x02010000, 3), kDefaultCaptions, true},
        {"newer version", FieldFile(0x050D0001, 3), kDefaultCaptions, true},
    };
    std::filesystem::create_directories(Data());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteWholeFile(Data() + "FieldInfo.data", c.content);
        std::unique_ptr<ChildProgram> server = StartServer(std::string("server-") + c.content.substr(0, 1));
        EXPECT_EQ(FullSet().captions.at(3), c.loaded);
        StopServer(*server);
        if (c.kept)
            EXPECT_TRUE(ReadWholeFile(Data() + "FieldInfo.data") == c.content) << "written over at shutdown";
        else
            EXPECT_EQ(StoredCaptions(environment.DataFolder()), c.loaded);
    }
}

// The data folder cannot be written: the field list is saved into the backup folder, reported
// as failwrite, and read from there at the next start.
TEST_F(DataManagerProgramTest, AnUnwritableDataFolderSavesIntoTheBackupFolderAndReadsItBack)
{
    std::filesystem::create_directories(Data() + "Backup");
    std::string program = ServerProgram();
    std::vector<std::string> arguments;
    if (RunningAsRoot()) {
        // Root writes everywhere: the server runs as nobody, on a folder it owns.
        if (!std::filesystem::exists("/usr/bin/setpriv"))
            GTEST_SKIP() << "setpriv is needed to run the server without root's rights";
        ASSERT_EQ(RunCommand("chown -R 65534:65534 '" + environment.root + "'; echo $?"), "0\n");
        ASSERT_EQ(::chmod(environment.root.c_str(), 0755), 0);
        arguments = {"--reuid=65534", "--regid=65534", "--clear-groups", program};
        program = "/usr/bin/setpriv";
    }
    ASSERT_EQ(::chmod(Data().c_str(), 0555), 0);
    std::vector<std::string> expected(kDefaultCaptions.begin(), kDefaultCaptions.end() - 1);
    expected.push_back("Kept");
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ChildProgram server(environment, program, "server" + std::to_string(round), arguments);
        ASSERT_TRUE(server.WaitOut("Discovery port")) << server.Out() << server.Err();
        ASSERT_TRUE(WaitUntil([&] { return CanConnect(environment.kernelPort); }, 10s));
        std::vector<std::string> steps = {Subscribe("A", CDataManager::kProtocol), Wait("A", DATA_SUBSCRIBE)};
        if (round == 0)
            steps.insert(steps.end(), {Send("A", FIELD_DELETE, FieldDelete(3, 9)), Wait("A", FIELD_DELETE),
                                       Send("A", FIELD_ADD, FieldAdd(3, "Kept")), Wait("A", FIELD_ADD)});
        steps.insert(steps.end(), {Send("A", DATA_FULL_SET), Wait("A", DATA_FULL_SET)});
        const std::vector<std::string> lines = RunClient(steps, "client" + std::to_string(round));
        EXPECT_EQ(ReadFullDataSet(Payload(lines, "A", DATA_FULL_SET)).captions.at(3), expected);
        ASSERT_TRUE(server.Signal(SIGTERM));
        EXPECT_EQ(server.WaitExit(20s), 0);
        EXPECT_NE(server.Err().find("Failed to write [ " + Data() + "Backup/FieldsInfo.data ] datafile."),
                  std::string::npos)
            << server.Err();
        EXPECT_FALSE(std::filesystem::exists(Data() + "FieldInfo.data"));
    }
    EXPECT_EQ(StoredCaptions(environment.DataFolder(), "FieldsInfo.data"), expected);
    std::string log;
    for (const auto& entry : std::filesystem::directory_iterator(environment.DataFolder() + "Log"))
        if (entry.path().extension() == ".log")
            log += ReadWholeFile(entry.path().string());
    EXPECT_NE(log.find("\tfailwrite\tFailed to write [ " + Data() +
                       "Backup/FieldsInfo.data ]. Data is saved in backup directory.\t10\t"),
              std::string::npos);
    EXPECT_NE(log.find("\tdatamanager\tNewer copy [ " + Data() + "Backup/FieldsInfo.data ] read instead of [ " +
                       Data() + "FieldInfo.data ].\t10\t"),
              std::string::npos);
    ::chmod(Data().c_str(), 0755);
}

// The server is killed at a random moment while a client adds fields and every timer tick
// saves: after each kill the field file holds the list as it was at some save, whole.
TEST_F(DataManagerProgramTest, AKillInTheMiddleOfSavesLeavesTheFieldFileOldOrNew)
{
    constexpr int kRounds = 6;
    constexpr int kFields = 60;
    const std::map<std::string, std::string> fast = {{"RAVELO_DATA_TIMER_MS", "100"}, {"RAVELO_DATA_SAVE_MS", "0"}};
    std::mt19937 random(static_cast<unsigned>(::getpid()));
    std::uniform_int_distribution<int> delay(150, 700);
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::string> previous = kDefaultCaptions;
    size_t savedFields = 0;
    for (int round = 0; round < kRounds && std::chrono::steady_clock::now() - start < 60s; ++round) {
        SCOPED_TRACE(round);
        const std::string prefix = "R" + std::to_string(round) + "-";
        std::unique_ptr<ChildProgram> server = StartServer("server" + std::to_string(round), fast);
        std::vector<std::string> arguments = {std::to_string(environment.kernelPort),
                                              Subscribe("A", CDataManager::kProtocol), Wait("A", DATA_SUBSCRIBE),
                                              "A:addfields:" + std::to_string(kFields) + ":" + prefix};
        ChildProgram client(environment, ClientProgram(), "client" + std::to_string(round), arguments,
                            ClientOverrides("client"));
        std::this_thread::sleep_for(std::chrono::milliseconds(delay(random)));
        ASSERT_TRUE(server->Signal(SIGKILL));
        server->WaitExit(10s);
        client.WaitExit(20s);

        // Old content is the file as the round found it (a kill before the first save keeps it);
        // each save writes the list loaded at the round's start, trimmed to the general-field
        // limit, then some of the round's fields in the order they were sent.
        const std::vector<std::string> stored = StoredCaptions(environment.DataFolder());
        EXPECT_EQ(Sqlite(Data() + "Objects.data", "PRAGMA integrity_check"), "ok\n");
        const std::vector<std::string> base(
            previous.begin(), previous.begin() + std::min<size_t>(previous.size(), CDataManager::kMaxGeneralFields));
        const bool old = stored == previous;
        previous = stored;
        if (old)
            continue;
        ASSERT_GE(stored.size(), base.size());
        ASSERT_LE(stored.size(), base.size() + kFields);
        EXPECT_TRUE(std::equal(base.begin(), base.end(), stored.begin()));
        for (size_t i = base.size(); i < stored.size(); ++i)
            EXPECT_EQ(stored[i], prefix + std::to_string(i - base.size()));
        savedFields += stored.size() - base.size();
    }
    EXPECT_GT(savedFields, 0u) << "the kills came while saves were going on";
    // A last start removes what the kills left and passes every check.
    std::unique_ptr<ChildProgram> server = StartServer("server-last");
    StopServer(*server);
    const auto [exit, lines] = Check(environment.DataFolder());
    EXPECT_EQ(exit, 0) << lines.front();
}

// A program writing transactions of ten run values is killed at random moments: the store is
// whole after each kill, and all ten values are of one round, no older than the last commit.
TEST_F(DataManagerProgramTest, AKillInTheMiddleOfStoreWritesLeavesWholeRounds)
{
    constexpr int kRounds = 8;
    const std::string db = environment.root + "/Objects.data";
    std::mt19937 random(static_cast<unsigned>(::getpid()) + 1);
    std::uniform_int_distribution<int> delay(30, 400);
    const auto start = std::chrono::steady_clock::now();
    int last = 0;  // the round the store holds
    for (int round = 0; round < kRounds && std::chrono::steady_clock::now() - start < 40s; ++round) {
        SCOPED_TRACE(round);
        ChildProgram writer(environment, std::string(RAVELO_BINARY_DIR) + "/tests/server/StoreWriterProgram",
                            "writer" + std::to_string(round), {db, std::to_string(last + 1)});
        std::this_thread::sleep_for(std::chrono::milliseconds(delay(random)));
        ASSERT_TRUE(writer.Signal(SIGKILL));
        writer.WaitExit(10s);
        int committed = last;
        for (const std::string& line : Lines(writer.Out()))
            if (line.rfind("committed ", 0) == 0)
                committed = std::stoi(line.substr(10));

        EXPECT_EQ(Sqlite(db, "PRAGMA integrity_check"), "ok\n");
        if (committed == 0 && Sqlite(db, "SELECT count(*) FROM file") != "10\n")
            continue;
        // The announcement text of every value: "round <n>", found after the competitors.
        std::vector<std::string> texts;
        std::filesystem::create_directories(environment.root + "/check/Data");
        std::filesystem::copy_file(db, environment.root + "/check/Data/Objects.data",
                                   std::filesystem::copy_options::overwrite_existing);
        const auto [exit, lines] = Check(environment.root + "/check");
        EXPECT_EQ(exit, 0);
        for (const std::string& line : lines)
            if (line.find(" announcement ") != std::string::npos)
                texts.push_back(line.substr(line.find("text=") + 5));
        ASSERT_EQ(texts.size(), 10u);
        EXPECT_EQ(std::count(texts.begin(), texts.end(), texts.front()), 10) << "one round in all ten values";
        const int stored = std::stoi(texts.front().substr(6));
        EXPECT_GE(stored, committed);
        EXPECT_LE(stored, committed + 1);
        last = stored;
    }
}

}  // namespace
}  // namespace ravelo::test
