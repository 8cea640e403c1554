// The data manager in the real RaveloServer on a temporary data folder, with a console program
// on the kernel link: its files, the subscription protocol, the full data set, field changes and
// their broadcasts, what survives a restart, refused files, an unwritable data folder,
// crashes in the middle of saves, and the translations, championships, settings and
// notifications with their copies.

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "ClientProgramSteps.h"
#include "DataManagerFixture.h"
#include "DecoderStandIn.h"
#include "RecordHex.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseField.h"
#include "framework/data/BaseMerge.h"
#include "framework/data/BaseMergeRow.h"
#include "framework/data/BasePassing.h"
#include "framework/data/BaseRun.h"
#include "framework/data/BaseTrack.h"
#include "framework/kernel/TTBuffer.h"
#include "framework/views/DMMessages.h"
#include "server/DMPassing.h"
#include "tests/support/HostileClients.h"
#include "tests/support/LinkTestSupport.h"
#include "tests/support/Sanitizers.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/Xmllint.h"

namespace ravelo::test {
namespace {

// Steps of the client program.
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

class DataManagerProgramTest : public ClientProgramFixture {
protected:
    std::string Data() const { return environment.DataFolder() + "Data/"; }

    SFullDataSet FullSet()
    {
        const std::vector<std::string> lines =
            RunClient({Subscribe("A", CDataManager::kProtocol), Wait("A", DATA_SUBSCRIBE), Send("A", DATA_FULL_SET),
                       Wait("A", DATA_FULL_SET)},
                      "fullset");
        return ReadFullDataSet(Payload(lines, "A", DATA_FULL_SET));
    }
};

TEST_F(DataManagerProgramTest, AFreshFolderGetsItsStoreAndAtTheEndTheDefaultFields)
{
    std::unique_ptr<ChildProgram> server = StartServer("server");
    ASSERT_TRUE(WaitUntil(
        [&] {
            return std::filesystem::exists(Data() + "Objects.data") &&
                   std::filesystem::exists(Data() + "FieldInfo.data");
        },
        kProgramWait));
    EXPECT_EQ(std::filesystem::file_size(Data() + "FieldInfo.data"), 0u);
    EXPECT_TRUE(std::filesystem::is_directory(Data() + "Backup"));
    EXPECT_EQ(Sqlite(Data() + "Objects.data", ".tables"), "file\n");
    EXPECT_EQ(Sqlite(Data() + "Objects.data", "PRAGMA integrity_check"), "ok\n");
    StopServer(*server);
    EXPECT_EQ(ServerErrors(server->Err()), "");

    EXPECT_EQ(StoredCaptions(environment.DataFolder()), kDefaultCaptions);
    const auto [exit, lines] = Check(environment.DataFolder());
    EXPECT_EQ(exit, 0);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "ok FieldInfo.data: 10 fields, version 0x050D0000"), lines.end());
    EXPECT_EQ(ReadWholeFile(Data() + "Passings.data"), Bytes().U32(0x04020002).Get());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "ok Passings.data: 0 passings"), lines.end());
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
        Send("A", FIELD_DELETE, FieldDelete(1, 4)),
        Wait("A", FIELD_DELETE),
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
    EXPECT_EQ(set.tracks, kFreshTracks);
    EXPECT_EQ(set.events, kFreshEvents);
    EXPECT_EQ(set.runs, kFreshRuns);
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
                                FIELD_ADD, EVENT_LIST, RUN_LIST, MERGE_LIST, FIELD_DELETE, EVENT_LIST}));
    EXPECT_EQ(Payload(lines, "A", FIELD_ADD), FromHex(FieldAdd(3, "Team")));

    // The client's own data store read the full data set and followed the changes.
    std::vector<std::string> expected(kDefaultCaptions.begin(), kDefaultCaptions.end() - 1);
    expected.push_back("Team");
    std::string captions;
    for (const std::string& c : expected)
        captions += (captions.empty() ? "" : "|") + c;
    EXPECT_NE(std::find(lines.begin(), lines.end(), "S fields 0 4 1 10 [" + captions + "]"), lines.end());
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

// Only the general fields are stored, and a load keeps ten of them: an 11th, or a track, event
// or run field, would be shown and then gone with its values at the next start. Such an add is
// refused and announced to nobody; the field file, a fresh console and a restart read the lists
// as the accepted changes left them.
TEST_F(DataManagerProgramTest, AFieldAddThatCouldNotLastIsRefusedAndAnnouncedToNobody)
{
    struct Case {
        const char* name;
        std::vector<std::string> before;  // steps that make room, with their broadcasts awaited
        uint32_t kind;
        std::vector<int> told;  // what module 4 sends for the row, the rename that follows it last
    };
    const std::vector<Case> cases = {
        {"an 11th general field", {}, 3, {FIELD_MODIFY}},
        {"a track field", {}, 0, {FIELD_MODIFY}},
        {"an event field", {}, 1, {FIELD_MODIFY}},
        {"a run field", {}, 2, {FIELD_MODIFY}},
        {"a tenth general field after a deletion",
         {Send("A", FIELD_DELETE, FieldDelete(3, 9)), Wait("A", FIELD_DELETE), Wait("A", MERGE_LIST)},
         3,
         {FIELD_DELETE, EVENT_LIST, RUN_LIST, MERGE_LIST, FIELD_ADD, EVENT_LIST, RUN_LIST, MERGE_LIST, FIELD_MODIFY}},
    };
    std::unique_ptr<ChildProgram> server = StartServer("server");
    std::vector<std::string> steps = {Subscribe("A", CDataManager::kProtocol), Wait("A", DATA_SUBSCRIBE)};
    for (size_t i = 0; i < cases.size(); ++i) {
        steps.insert(steps.end(), cases[i].before.begin(), cases[i].before.end());
        steps.push_back(Send("A", FIELD_ADD, FieldAdd(cases[i].kind, "Added" + std::to_string(i))));
        // Module 4 takes a link's messages in order: what it sent before the rename's broadcast
        // is all the add brought.
        CTTBuffer rename(32);
        rename.Write(uint32_t{3}).Write(uint32_t{0});
        CBaseField field;
        field.m_firstText = "Renamed" + std::to_string(i);
        field.Serialize(rename, false);
        steps.push_back(Send("A", FIELD_MODIFY, Hex(BytesOf(rename))));
        steps.push_back(Wait("A", FIELD_MODIFY));
    }
    const std::vector<std::string> lines = RunClient(steps, "adds");
    ASSERT_EQ(lines.back(), "DONE");
    std::vector<std::vector<int>> told(1);
    for (const std::string& line : lines) {
        if (line.rfind("A got ", 0) != 0 || line.find(" from 4 ") == std::string::npos)
            continue;
        const int type = std::stoi(line.substr(6, line.find(' ', 6) - 6));
        if (type == DATA_SUBSCRIBE)
            continue;
        told.back().push_back(type);
        if (type == FIELD_MODIFY)
            told.emplace_back();
    }
    ASSERT_EQ(told.size(), cases.size() + 1);
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(told[i], cases[i].told) << cases[i].name;
    EXPECT_EQ(Payload(lines, "A", FIELD_ADD), FromHex(FieldAdd(3, "Added4")));

    std::vector<std::string> expected = kDefaultCaptions;
    expected.front() = "Renamed4";
    expected.back() = "Added4";
    std::string captions;
    for (const std::string& c : expected)
        captions += (captions.empty() ? "" : "|") + c;
    const auto readBack = [&](const std::string& name) {
        const std::vector<std::string> fresh = RunClient({"S:loaded"}, name);
        EXPECT_NE(std::find(fresh.begin(), fresh.end(), "S fields 0 5 1 10 [" + captions + "]"), fresh.end()) << name;
    };
    readBack("fresh");
    StopServer(*server);
    const std::string file = ReadWholeFile(Data() + "FieldInfo.data");
    EXPECT_EQ(StoredCaptions(environment.DataFolder()), expected);

    server = StartServer("server-again");
    readBack("after-restart");
    StopServer(*server);
    EXPECT_TRUE(ReadWholeFile(Data() + "FieldInfo.data") == file);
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

// Eight bytes of a first-version list file, with a count that its bytes cannot hold: each list
// refuses its file at once with one line and keeps it, whatever the count says.
TEST_F(DataManagerProgramTest, OldListFilesWithCountsTheirBytesCannotHoldAreRefusedAtOnce)
{
    struct SList {
        const char* file;
        const char* line;  // the one line its load writes
    };
    const std::vector<SList> lists = {
        {"FieldInfo.data", "Error loading field info data. "},
        {"Tracks.data", "Error loading track data. File is damaged"},
        {"Events.data", "Error loading event data. File is damaged"},
        {"Runs.data", "Error loading run data. File is damaged"},
        {"Merges.data", "Error loading merge data. File is damaged"},
        {"TxTranslations.data", "Error loading tx translation data. File is damaged"},
        {"Championships.data", "Championship data not or partially loaded. File is damaged"},
        {"Notifications.data", "Notifications data not or partially loaded. File is damaged"},
        {"Settings.data", "Setting data not loaded. File is damaged"},
        {"Passings.data", "Passings.dat file converted from version: 1.0.0"},
    };
    for (const uint32_t count : {1u, 1000000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(count);
        std::filesystem::remove_all(Data());
        std::filesystem::create_directories(Data());
        const std::string bytes = Bytes().U32(0x01000000).U32(count).Get();
        for (const SList& list : lists)
            WriteWholeFile(Data() + list.file, bytes);
        const size_t logBefore = environment.DayLog().size();

        const auto started = std::chrono::steady_clock::now();
        std::unique_ptr<ChildProgram> server = StartServer("server-" + std::to_string(count));
        EXPECT_EQ(FullSet().captions.at(3), kDefaultCaptions);
        const auto took = std::chrono::steady_clock::now() - started;
        StopServer(*server);
        EXPECT_LT(took, std::chrono::seconds(10));

        const std::string log = environment.DayLog().substr(logBefore);
        const auto countOf = [&log](const std::string& part) {
            size_t n = 0;
            for (size_t at = log.find(part); at != std::string::npos; at = log.find(part, at + 1))
                ++n;
            return n;
        };
        EXPECT_EQ(countOf("will be converted"), 0u);
        for (const SList& list : lists) {
            EXPECT_EQ(countOf(list.line), 1u) << list.file << "\n" << log;
            if (std::string(list.file) == "Passings.data")
                continue;  // converted: it held no passing
            // Kept where it was, or moved aside once the list was written.
            const bool kept =
                ReadWholeFile(Data() + list.file) == bytes || ReadWholeFile(Data() + list.file + ".unread-1") == bytes;
            EXPECT_TRUE(kept) << list.file;
        }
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
        std::unique_ptr<ChildProgram> serverProgram;
        ASSERT_EQ(
            StartServerListening(environment, serverProgram, "server" + std::to_string(round), arguments, {}, program),
            ServerStart::kListening)
            << serverProgram->Out() << serverProgram->Err();
        ChildProgram& server = *serverProgram;
        ASSERT_TRUE(WaitUntil([&] { return CanConnect(environment.kernelPort); }, kProgramWait));
        std::vector<std::string> steps = {Subscribe("A", CDataManager::kProtocol), Wait("A", DATA_SUBSCRIBE)};
        if (round == 0)
            steps.insert(steps.end(), {Send("A", FIELD_DELETE, FieldDelete(3, 9)), Wait("A", FIELD_DELETE),
                                       Send("A", FIELD_ADD, FieldAdd(3, "Kept")), Wait("A", FIELD_ADD)});
        steps.insert(steps.end(), {Send("A", DATA_FULL_SET), Wait("A", DATA_FULL_SET)});
        const std::vector<std::string> lines = RunClient(steps, "client" + std::to_string(round));
        EXPECT_EQ(ReadFullDataSet(Payload(lines, "A", DATA_FULL_SET)).captions.at(3), expected);
        ASSERT_TRUE(server.Signal(SIGTERM));
        EXPECT_EQ(server.WaitExit(kProgramWait), 0);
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

// The server is killed at a random moment while a client renames fields and every timer tick
// saves: after each kill the field file holds the list as it was at some save, whole.
TEST_F(DataManagerProgramTest, AKillInTheMiddleOfSavesLeavesTheFieldFileOldOrNew)
{
    constexpr int kRounds = 6;
    constexpr int kRenames = 60;
    const std::map<std::string, std::string> fast = {{"RAVELO_DATA_TIMER_MS", "100"}, {"RAVELO_DATA_SAVE_MS", "0"}};
    std::mt19937 random(static_cast<unsigned>(::getpid()));
    std::uniform_int_distribution<int> delay(150, 700);
    const auto start = std::chrono::steady_clock::now();
    // The field file as the next round finds it: empty in a fresh folder, whose store starts
    // with the default fields and writes them at its first save.
    std::vector<std::string> previous;
    int savedRenames = 0;
    for (int round = 0; round < kRounds && std::chrono::steady_clock::now() - start < 60s; ++round) {
        SCOPED_TRACE(round);
        const std::string prefix = "R" + std::to_string(round) + "-";
        std::unique_ptr<ChildProgram> server = StartServer("server" + std::to_string(round), fast);
        std::vector<std::string> arguments = {std::to_string(environment.kernelPort),
                                              Subscribe("A", CDataManager::kProtocol), Wait("A", DATA_SUBSCRIBE),
                                              "A:renamefields:" + std::to_string(kRenames) + ":" + prefix};
        ChildProgram client(environment, ClientProgram(), "client" + std::to_string(round), arguments,
                            ClientOverrides("client"));
        // The kill is timed from the subscription, so that a slow start still leaves saves to cut.
        EXPECT_TRUE(client.WaitOut("step 1 ok")) << client.Out();
        std::this_thread::sleep_for(std::chrono::milliseconds(delay(random)));
        ASSERT_TRUE(server->Signal(SIGKILL));
        server->WaitExit(kProgramWait);
        client.WaitExit(kProgramWait);

        // Old content is the file as the round found it (a kill before the first save keeps it);
        // each save writes the list loaded at the round's start with the round's first renames
        // in the order they were sent.
        const std::vector<std::string> stored = StoredCaptions(environment.DataFolder());
        EXPECT_EQ(Sqlite(Data() + "Objects.data", "PRAGMA integrity_check"), "ok\n");
        const std::vector<std::string>& loaded = previous.empty() ? kDefaultCaptions : previous;
        const bool old = stored == previous;
        previous = stored;
        if (old)
            continue;
        ASSERT_EQ(loaded.size(), static_cast<size_t>(CDataManager::kMaxGeneralFields));
        int renamed = -1;
        std::vector<std::string> saved = loaded;
        for (int n = 0; n <= kRenames && renamed < 0; ++n) {
            if (saved == stored)
                renamed = n;
            else if (n < kRenames)
                saved[n % CDataManager::kMaxGeneralFields] = prefix + std::to_string(n);
        }
        EXPECT_GE(renamed, 0) << ::testing::PrintToString(stored);
        savedRenames += std::max(renamed, 0);
    }
    EXPECT_GT(savedRenames, 0) << "the kills came while saves were going on";
    // A last start removes what the kills left and passes every check; the data manager has
    // loaded (and so cleaned up) once it answers a subscription, so the stop can't come first.
    std::unique_ptr<ChildProgram> server = StartServer("server-last");
    RunClient({Subscribe("A", CDataManager::kProtocol), Wait("A", DATA_SUBSCRIBE)}, "client-last");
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
        writer.WaitExit(kProgramWait);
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

// --- Tracks, events, competitors and merges over the link -----------------------------------

namespace lists {

using namespace records;

std::string MergeHex(uint32_t id, const std::string& name, uint32_t event, uint32_t live, uint8_t flags = 0,
                     std::vector<uint32_t> runs = {})
{
    CBaseMerge merge;
    merge.m_id = id;
    merge.m_name = name;
    merge.m_eventId = event;
    merge.m_option = live;
    merge.m_flags = flags;
    merge.m_runIds = std::move(runs);
    return FormHex(merge);
}

std::string NamedRunHex(uint32_t id, const std::string& name, uint32_t event, uint32_t flags)
{
    CBaseRun run;
    run.m_id = id;
    run.m_name = name;
    run.m_eventId = event;
    run.m_flags = flags;
    return FormHex(run);
}

std::string RowsHex(uint32_t merge, const std::vector<uint32_t>& ids)
{
    CTTBuffer buffer(64);
    buffer.Write(merge).Write(static_cast<uint32_t>(ids.size()));
    for (uint32_t id : ids) {
        CBaseMergeRow row;
        row.m_rowId = id;
        row.m_number = std::to_string(id);
        row.Serialize(buffer, false);
    }
    return Hex(BytesOf(buffer));
}

// The lines of one module that start with the prefix, the prefix cut off.
std::vector<std::string> With(const std::vector<std::string>& lines, const std::string& prefix)
{
    std::vector<std::string> found;
    for (const std::string& line : lines)
        if (line.rfind(prefix, 0) == 0)
            found.push_back(line.substr(prefix.size()));
    return found;
}

std::vector<std::string> WithoutDeleted(const std::vector<std::string>& lines)
{
    std::vector<std::string> kept;
    for (const std::string& line : lines)
        if (line.rfind("deleted ", 0) != 0)
            kept.push_back(line);
    return kept;
}

// The types a module got, in order.
std::vector<int> TypesOf(const std::vector<std::string>& lines, const std::string& module)
{
    std::vector<int> types;
    for (const std::string& line : With(lines, module + " got "))
        types.push_back(std::stoi(line));
    return types;
}

// The race of the run tests: track "Ring" (1) with timeline 1, the root event "Cup" on it, its
// group "Group" whose competitor "7" holds transponder 501, and the group's run "Race".
constexpr uint32_t kRing = 1;
constexpr uint32_t kCup = 0x80000001;
constexpr uint32_t kGroup = 0x80000002;
constexpr uint32_t kRaceRun = 0x40000001;
constexpr uint32_t kStopped = CBaseRun::kDefaultFlags;

// A client's 113 (first word -1, the run id) or module 3's 80 (a word the data manager passes
// over): the count and each passing's buffer form at timeline 1.
std::string PassingsHex(uint32_t first, const std::vector<uint32_t>& transponders)
{
    CTTBuffer buffer(64);
    buffer.Write(first).Write(static_cast<uint32_t>(transponders.size()));
    for (uint32_t transponder : transponders) {
        CBasePassing passing;
        passing.m_transponder = transponder;
        passing.m_timelineId = kRing;
        passing.Serialize(buffer, false);
    }
    return Hex(BytesOf(buffer));
}

std::string RaceRunHex(uint32_t flags)
{
    CBaseRun run;
    run.m_id = kRaceRun;
    run.m_name = "Race";
    run.m_eventId = kGroup;
    run.m_flags = flags;
    return FormHex(run);
}

// The steps that make the race up to its stopped run; the cup as given, the group's competitors
// as given ("7" with 501 unless told).
std::vector<std::string> RaceSetUp(const std::string& cupHex,
                                   const std::vector<CBaseCompetitor>& group = {Competitor("7", "R7", 501)})
{
    return {
        Subscribe("A", CDataManager::kProtocol),
        Wait("A", DATA_SUBSCRIBE),
        Send("A", TRACK_ADD, TrackHex("Ring")),
        Wait("A", TRACK_ADD),
        Send("A", TIMELINE_ADD, U32Hex(kRing) + TimelineHex(1, 0)),
        Wait("A", TIMELINE_ADD),
        Send("A", EVENT_ADD, cupHex),
        Wait("A", EVENT_ADD),
        Send("A", EVENT_ADD, EventHex(0, "Group", 0, kCup, 0xFFFFFFFF)),
        Wait("A", EVENT_ADD),
        Send("A", EVENT_SUBSCRIBE, U32Hex(kGroup)),
        Wait("A", EVENT_SUBSCRIBE),
        Send("A", COMPETITOR_ADD, CompetitorsHex(kGroup, group)),
        Wait("A", COMPETITOR_ADD),
        Send("A", RUN_ADD, RaceRunHex(kStopped)),
        Wait("A", RUN_ADD),
        // Two passings before the start belong to no run.
        Send("A", PASSINGS_ADDED, PassingsHex(0xFFFFFFFF, {501, 502})),
    };
}

// What client A of a race was told once 501 and 999 came after the start (112 at the start), a
// competitor "70" of the run took 501, and the run stopped: the 98s (the group's, the automatic
// add, the run's own), the 113, the 114, the 99 of the competitor that gave 501 up, the 68.
void ExpectRaceTold(const std::vector<std::string>& lines)
{
    const std::vector<std::string> added = With(lines, "A got 98 from 4 ");
    ASSERT_EQ(added.size(), 3u);
    EXPECT_EQ(added[1].substr(0, 16), U32Hex(kRaceRun) + U32Hex(1)) << "the automatic add, announced once";
    EXPECT_EQ(PassingsOf(Payload(lines, "A", PASSINGS)), std::vector<std::string>{}) << "the range opened at 2";
    const std::vector<std::string> taken = With(lines, "A got 113 from 4 ");
    ASSERT_EQ(taken.size(), 1u) << "no 113 without a current run";
    EXPECT_EQ(PassingsOf(FromHex(taken[0])), (std::vector<std::string>{"2 501 0 255", "3 999 -1 255"}));
    const std::vector<std::string> changed = With(lines, "A got 114 from 4 ");
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(PassingsOf(FromHex(changed[0])), std::vector<std::string>{"2 501 1 255"});
    const std::vector<std::string> modified = With(lines, "A got 99 from 4 ");
    ASSERT_EQ(modified.size(), 1u);
    EXPECT_EQ(modified[0].substr(0, 16), U32Hex(kRaceRun) + U32Hex(1)) << "the added one gave 501 up";
    const std::vector<std::string> ranges = With(lines, "A got 68 from 4 ");
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0].substr(0, 32), U32Hex(kRaceRun) + U32Hex(0) + U32Hex(2) + U32Hex(3))
        << "range 0 closed at the last stored passing";
}

}  // namespace lists

// The name of every event, run or merge that a module was told of with the type, with "-" after
// it when it came deleted: "Cup", "Stray-".
template <class T>
std::vector<std::string> ToldOf(const std::vector<std::string>& lines, const std::string& module, int type)
{
    std::vector<std::string> told;
    const std::string prefix = module + " got " + std::to_string(type) + " from 4 ";
    for (const std::string& line : lines) {
        if (line.rfind(prefix, 0) != 0)
            continue;
        const std::string bytes = FromHex(line.substr(prefix.size()));
        CTTBuffer buffer(static_cast<uint32_t>(bytes.size()));
        buffer.WriteRaw(bytes.data(), static_cast<uint32_t>(bytes.size()));
        buffer.SetPosition(0);
        T object;
        buffer.Read(object.m_id);
        object.Serialize(buffer, true);
        told.push_back(object.m_name + (object.IsDeleted() ? "-" : ""));
    }
    return told;
}

// Each list with an older file name: an older file that is refused (cut in its records, or of a
// newer version) beside a good current file. The current file is read, the list is changed once
// and written, and the refused file is kept aside so that it no longer hides the current one. A
// backup holding only a cut older run file is refused by its check and not restored.
TEST_F(DataManagerProgramTest, ARefusedOlderFileLeavesTheCurrentFileBesideItReadAndKept)
{
    using namespace lists;
    constexpr uint32_t kNone = 0xFFFFFFFF;
    constexpr uint32_t kCup = 0x80000001;
    const auto runHex = [](const std::string& name) {
        CBaseRun run;
        run.m_name = name;
        run.m_eventId = kCup;
        run.m_flags = kStopped;
        return FormHex(run);
    };
    const auto translation = [](uint32_t transponder, const std::string& text) {
        return Hex(Bytes().U32(transponder).Text(text).Get());
    };
    struct SList {
        const char* older;
        const char* current;
        std::vector<std::string> makeKept;                          // steps made before any older file lies beside
        std::function<std::vector<std::string>(int round)> change;  // the one change in each round after
    };
    const std::vector<SList> lists = {
        {"Fields.data",
         "FieldInfo.data",
         {Send("A", FIELD_DELETE, FieldDelete(3, 9)), Wait("A", FIELD_DELETE),
          Send("A", FIELD_ADD, FieldAdd(3, "Kept")), Wait("A", FIELD_ADD)},
         [](int) {
             return std::vector<std::string>{Send("A", FIELD_DELETE, FieldDelete(3, 0)), Wait("A", FIELD_DELETE)};
         }},
        {"EventSetup.dat",
         "Events.data",
         {Send("A", EVENT_ADD, EventHex(0, "Cup", 0, kNone, kNone)), Wait("A", EVENT_ADD)},
         [](int round) {
             return std::vector<std::string>{
                 Send("A", EVENT_ADD, EventHex(0, "Changed " + std::to_string(round), 0, kNone, kNone)),
                 Wait("A", EVENT_ADD)};
         }},
        {"RunSetup.dat",
         "Runs.data",
         {Send("A", RUN_ADD, runHex("Kept run")), Wait("A", RUN_ADD)},
         [&](int round) {
             return std::vector<std::string>{Send("A", RUN_ADD, runHex("Changed run " + std::to_string(round))),
                                             Wait("A", RUN_ADD)};
         }},
        {"TxTranslationSetup.dat",
         "TxTranslations.data",
         {Send("A", TXTRANSLATION_ADD, translation(12, "Kept")), Wait("A", TXTRANSLATION_ADD)},
         [&](int round) {
             return std::vector<std::string>{Send("A", TXTRANSLATION_ADD, translation(12 + round, "Changed")),
                                             Wait("A", TXTRANSLATION_ADD)};
         }},
    };
    const auto run = [&](const std::string& name, int round) {
        std::vector<std::string> steps = {Subscribe("A", CDataManager::kProtocol), Wait("A", DATA_SUBSCRIBE)};
        for (const SList& list : lists)
            for (const std::string& step : round == 0 ? list.makeKept : list.change(round))
                steps.push_back(step);
        std::unique_ptr<ChildProgram> server = StartServer(name);
        const std::vector<std::string> lines = RunClient(steps, name + "-client");
        EXPECT_EQ(lines.back(), "DONE") << name;
        StopServer(*server);
    };
    run("make", 0);
    // Three records announced, three bytes of them: cut. A version above the current one: newer.
    const std::string cut = Bytes().U32(0x03000000).U32(3).Get() + "abc";
    const std::string newer = Bytes().U32(0x050E0000).U32(0).Get();
    int round = 0;
    for (const std::string& refused : {cut, newer}) {
        ++round;
        SCOPED_TRACE(round);
        for (const SList& list : lists)
            WriteWholeFile(Data() + list.older, refused);
        run("change-" + std::to_string(round), round);
        for (const SList& list : lists) {
            EXPECT_FALSE(std::filesystem::exists(Data() + list.older)) << list.older;
            EXPECT_EQ(ReadWholeFile(Data() + list.older + ".unread-" + std::to_string(round)), refused) << list.older;
        }
    }
    std::unique_ptr<ChildProgram> server = StartServer("again");
    const SFullDataSet set = FullSet();
    // Fields: "Kept" added, then the first two defaults deleted by the changes.
    std::vector<std::string> fields(kDefaultCaptions.begin() + 2, kDefaultCaptions.end() - 1);
    fields.push_back("Kept");
    EXPECT_EQ(set.captions.at(3), fields);
    const auto names = [](const std::vector<std::string>& told) {
        std::vector<std::string> named;
        for (const std::string& one : told)
            named.push_back(one.substr(9));
        std::sort(named.begin(), named.end());
        return named;
    };
    const std::vector<std::string> events = names(set.events);
    for (const char* name : {"Cup", "Changed 1", "Changed 2"})
        EXPECT_TRUE(std::binary_search(events.begin(), events.end(), name)) << name;
    const std::vector<std::string> runs = names(set.runs);
    for (const char* name : {"Kept run", "Changed run 1", "Changed run 2"})
        EXPECT_TRUE(std::binary_search(runs.begin(), runs.end(), name)) << name;
    EXPECT_EQ(set.translations, (std::vector<std::string>{"12 Kept", "13 Changed", "14 Changed"}));

    // The restore row: the check refuses a backup that holds only a cut older run file, and the
    // restore of it changes nothing.
    const std::string staging = environment.DataFolder() + "Staging/cut/";
    std::filesystem::create_directories(staging);
    WriteWholeFile(staging + "RunSetup.dat", cut);
    const std::vector<std::string> lines = RunClient({
        Subscribe("A", CDataManager::kProtocol),
        Wait("A", DATA_SUBSCRIBE),
        Send("A", DATA_VALIDATE_BACKUP, Hex(Bytes().Text(staging).U32(0).Get())),
        Wait("A", DATA_BACKUP_VALIDATED),
        Send("A", DATA_RESTORE, Hex(Bytes().Text(staging).U32(0).U32(1252).Get())),
        Send("A", DATA_VALIDATE_BACKUP, Hex(Bytes().Text(staging).U32(0).Get())),
        Wait("A", DATA_BACKUP_VALIDATED),
    });
    ASSERT_EQ(lines.back(), "DONE");
    EXPECT_EQ(With(lines, "A got 7 from 4 "),
              (std::vector<std::string>{Hex(Bytes().U32(1).Get()), Hex(Bytes().U32(1).Get())}));
    EXPECT_TRUE(With(lines, "A got 1 from 4").empty()) << "no reload";
    EXPECT_FALSE(std::filesystem::exists(Data() + "RunSetup.dat"));
    StopServer(*server);
    EXPECT_NE(environment.DayLog().find("(the backup check gives 1)"), std::string::npos);
    server = StartServer("after-restore");
    EXPECT_EQ(FullSet().runs, set.runs);
    StopServer(*server);
    EXPECT_EQ(Check(environment.DataFolder()).first, 0);
}

// An event under a parent that does not exist or under itself, and the runs and merges of such
// an event, are deleted as they come: every client is told so at once, and the next start finds
// what the clients hold. The run template is not renamed, or that start would make a second one.
TEST_F(DataManagerProgramTest, EventsRunsAndMergesWithoutARootAreDeletedAtOnceAndTheTemplateKeepsItsName)
{
    using namespace lists;
    constexpr uint32_t kNone = 0xFFFFFFFF;
    const uint32_t cup = 0x80000001;
    const uint32_t stray = 0x80000002;
    const uint32_t loop = 0x80000003;
    const uint32_t heat = 0x80000004;
    const auto runHex = [](const std::string& name, uint32_t event) {
        CBaseRun run;
        run.m_name = name;
        run.m_eventId = event;
        run.m_flags = kStopped;
        return FormHex(run);
    };
    std::unique_ptr<ChildProgram> server = StartServer("server");
    const std::vector<std::string> lines = RunClient({
        Subscribe("A", CDataManager::kProtocol),
        Wait("A", DATA_SUBSCRIBE),
        Subscribe("B", CDataManager::kProtocol),
        Wait("B", DATA_SUBSCRIBE),
        Send("A", EVENT_ADD, EventHex(0, "Cup", 0, kNone, kNone)),
        Wait("A", EVENT_ADD),
        Send("A", EVENT_ADD, EventHex(0, "Stray", 0, 0x8000FFFF, kNone)),
        Wait("A", EVENT_ADD),
        Send("A", EVENT_ADD, EventHex(0, "Loop", CBaseEvent::kFlagActive, kNone, kNone)),
        Wait("A", EVENT_ADD),
        Send("A", EVENT_MODIFY, EventHex(loop, "Loop", CBaseEvent::kFlagActive, loop, kNone)),
        Wait("A", EVENT_MODIFY),
        Send("A", EVENT_ADD, EventHex(0, "Heat", 0, cup, kNone)),
        Wait("A", EVENT_ADD),
        Send("A", RUN_ADD, runHex("Stray run", stray)),
        Wait("A", RUN_ADD),
        Send("A", RUN_ADD, runHex("Heat run", heat)),
        Wait("A", RUN_ADD),
        Send("A", MERGE_ADD, MergeHex(0, "Stray merge", stray, 0)),
        Wait("A", MERGE_ADD),
        Send("A", MERGE_ADD, MergeHex(0, "Cup merge", cup, 0)),
        Wait("A", MERGE_ADD),
        // The run template keeps its name, whatever a client sends.
        Send("A", RUN_MODIFY,
             [] {
                 CBaseRun renamed;
                 renamed.m_id = 0x40000000;
                 renamed.m_name = "Renamed";
                 renamed.m_eventId = kNone;
                 return FormHex(renamed);
             }()),
        Wait("A", RUN_MODIFY),
    });
    for (const char* module : {"A", "B"}) {
        SCOPED_TRACE(module);
        EXPECT_EQ(ToldOf<CBaseEvent>(lines, module, EVENT_ADD),
                  (std::vector<std::string>{"Cup", "Stray-", "Loop", "Heat"}));
        EXPECT_EQ(ToldOf<CBaseEvent>(lines, module, EVENT_MODIFY), std::vector<std::string>{"Loop-"});
        EXPECT_EQ(ToldOf<CBaseRun>(lines, module, RUN_ADD), (std::vector<std::string>{"Stray run-", "Heat run"}));
        EXPECT_EQ(ToldOf<CBaseRun>(lines, module, RUN_MODIFY), std::vector<std::string>{"Def@ult Run Properties"});
        EXPECT_EQ(ToldOf<CBaseMerge>(lines, module, MERGE_ADD),
                  (std::vector<std::string>{"Stray merge-", "Cup merge"}));
    }
    StopServer(*server);
    const std::string log = environment.DayLog();
    EXPECT_NE(log.find("The event 'Stray' [0x80000002] has no parent event [0x8000FFFF] and is deleted"),
              std::string::npos);
    EXPECT_NE(log.find("The event 'Loop' [0x80000003] has no parent event [0x80000003] and is deleted"),
              std::string::npos);

    // What the clients were told deleted is gone; the rest is there.
    server = StartServer("again");
    const SFullDataSet after = FullSet();
    StopServer(*server);
    EXPECT_EQ(after.events, (std::vector<std::string>{IdAndName(0x80000000, "Competitor Database"),
                                                      IdAndName(cup, "Cup"), IdAndName(heat, "Heat")}));
    EXPECT_EQ(after.runs, (std::vector<std::string>{IdAndName(0x40000000, "Def@ult Run Properties"),
                                                    IdAndName(0x40000002, "Heat run")}));
    EXPECT_EQ(after.merges, std::vector<std::string>{IdAndName(0x20000001, "Cup merge")});
}

// The run template holds the settings of new runs: whatever event or start a client gives it,
// every client is told it back without either, the started race stays the current run and takes
// the passings, and the next start finds the template as it was.
TEST_F(DataManagerProgramTest, TheRunTemplateIsNeitherStartedNorGivenAnEvent)
{
    using namespace lists;
    constexpr uint32_t kTemplate = 0x40000000;
    struct SCase {
        const char* what;
        uint32_t event;
        uint32_t flags;
    };
    const SCase cases[] = {
        {"given the group", kGroup, kStopped},
        {"started in the group", kGroup, kStopped | CBaseRun::kFlagActive},
        {"started without an event", 0xFFFFFFFF, kStopped | CBaseRun::kFlagActive},
    };
    std::unique_ptr<ChildProgram> server = StartServer("server");
    std::vector<std::string> steps = RaceSetUp(EventHex(0, "Cup", 0, 0xFFFFFFFF, kRing));
    steps.insert(steps.end(), {Send("A", RUN_MODIFY, RaceRunHex(kStopped | CBaseRun::kFlagActive)),
                               Wait("A", RUN_MODIFY), Send("A", PASSINGS, U32Hex(kRaceRun)), Wait("A", PASSINGS)});
    for (const SCase& c : cases) {
        CBaseRun run;
        run.m_id = kTemplate;
        run.m_name = CBaseRun::kTemplateName;
        run.m_eventId = c.event;
        run.m_flags = c.flags;
        steps.insert(steps.end(),
                     {Send("A", RUN_MODIFY, FormHex(run)), Wait("A", RUN_MODIFY),
                      Send("A", PASSINGS_ADDED, PassingsHex(0xFFFFFFFF, {501})), Wait("A", PASSINGS_ADDED)});
    }
    const std::vector<std::string> lines = RunClient(steps);
    ASSERT_EQ(lines.back(), "DONE");
    std::vector<std::string> told;
    for (const std::string& hex : With(lines, "A got " + std::to_string(RUN_MODIFY) + " from 4 ")) {
        const std::string bytes = FromHex(hex);
        CTTBuffer buffer(static_cast<uint32_t>(bytes.size()));
        buffer.WriteRaw(bytes.data(), static_cast<uint32_t>(bytes.size()));
        buffer.SetPosition(0);
        CBaseRun run;
        buffer.Read(run.m_id);
        run.Serialize(buffer, true);
        if (run.m_id == kTemplate)
            told.push_back(run.m_name + (run.IsActive() ? " started" : "") +
                           (run.m_eventId != 0xFFFFFFFF ? " with an event" : ""));
    }
    EXPECT_EQ(told, std::vector<std::string>(std::size(cases), CBaseRun::kTemplateName));
    const std::vector<std::string> taken = With(lines, "A got 113 from 4 ");
    ASSERT_EQ(taken.size(), std::size(cases));
    for (size_t i = 0; i < taken.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(taken[i].substr(0, 16), U32Hex(kRaceRun) + U32Hex(1)) << "the race takes the passing";
    }
    StopServer(*server);
    EXPECT_EQ(environment.DayLogCount("\truntemplate\t"), std::size(cases)) << environment.DayLog();

    server = StartServer("again");
    const SFullDataSet after = FullSet();
    StopServer(*server);
    EXPECT_EQ(after.runs,
              (std::vector<std::string>{IdAndName(kTemplate, CBaseRun::kTemplateName), IdAndName(kRaceRun, "Race")}));
    EXPECT_EQ(environment.DayLogCount("Run 'Def@ult Run Properties'"), 0u) << environment.DayLog();
}

// "Runs.data" cut inside its last record: that run is not loaded, while its competitors stay in
// the store. A run a console makes next takes an id above every run the store holds, so that
// its start deletes nothing of the lost run's, also when the list is written and read again.
TEST_F(DataManagerProgramTest, ARunMadeAfterADamagedRunsFileTakesNoStoredRunsId)
{
    using namespace lists;
    constexpr uint32_t kHeat = 0x40000002;
    CBaseRun heat;
    heat.m_id = kHeat;
    heat.m_name = "Heat";
    heat.m_eventId = kGroup;
    heat.m_flags = kStopped;
    std::unique_ptr<ChildProgram> server = StartServer("server");
    std::vector<std::string> steps = RaceSetUp(EventHex(0, "Cup", 0, 0xFFFFFFFF, kRing));
    for (const std::string& step :
         {Send("A", RUN_ADD, FormHex(heat)), Wait("A", RUN_ADD), Send("A", RUN_SUBSCRIBE, U32Hex(kHeat)),
          Wait("A", RUN_SUBSCRIBE), Send("A", COMPETITOR_ADD, CompetitorsHex(kHeat, {Competitor("9", "R9", 909)})),
          Wait("A", COMPETITOR_ADD), Send("A", RUN_UNSUBSCRIBE, U32Hex(kHeat))})
        steps.push_back(step);
    ASSERT_EQ(RunClient(steps).back(), "DONE");
    StopServer(*server);
    const auto heatCompetitors = [&] {
        std::vector<std::string> found;
        for (const std::string& line : Check(environment.DataFolder()).second)
            if (line.rfind("run40000002 competitor ", 0) == 0)
                found.push_back(line);
        return found;
    };
    const std::vector<std::string> stored = heatCompetitors();
    ASSERT_EQ(stored.size(), 1u);

    const std::string runs = ReadWholeFile(Data() + "Runs.data");
    WriteWholeFile(Data() + "Runs.data", runs.substr(0, runs.size() - 5));
    for (const char* round : {"damaged", "written"}) {
        SCOPED_TRACE(round);
        server = StartServer(std::string("server-") + round);
        const std::vector<std::string> lines =
            RunClient({Subscribe("A", CDataManager::kProtocol), Wait("A", DATA_SUBSCRIBE),
                       Send("A", RUN_ADD, RaceRunHex(kStopped)), Wait("A", RUN_ADD), Send("A", DATA_FULL_SET),
                       Wait("A", DATA_FULL_SET)},
                      std::string("client-") + round);
        ASSERT_EQ(lines.back(), "DONE");
        const std::string added = Payload(lines, "A", RUN_ADD);
        const uint32_t expected = std::string(round) == "damaged" ? 0x40000003 : 0x40000004;
        EXPECT_EQ(added.substr(0, 4), Bytes().U32(expected).Get()) << "above the lost run's stored id";
        const std::vector<std::string> names = ReadFullDataSet(Payload(lines, "A", DATA_FULL_SET)).runs;
        EXPECT_EQ(std::count_if(names.begin(), names.end(),
                                [](const std::string& run) { return run.find("Heat") != std::string::npos; }),
                  0);
        StopServer(*server);
        EXPECT_EQ(heatCompetitors(), stored) << "the lost run's competitors are kept";
        EXPECT_EQ(ReadWholeFile(Data() + "Runs.data.unread-1"), runs.substr(0, runs.size() - 5));
    }
}

TEST_F(DataManagerProgramTest, TracksEventsAndMergesReachEveryClientAndSurviveARestart)
{
    using namespace lists;
    const uint32_t ring = 1;
    const uint32_t cup = 0x80000001;
    const uint32_t race = 0x80000003;
    const uint32_t series = 0x80000004;
    const uint32_t overall = 0x20000000;
    std::unique_ptr<ChildProgram> server = StartServer("server", {{"RAVELO_DATA_TIMER_MS", "200"}});
    const std::vector<std::string> lines = RunClient({
        Subscribe("A", CDataManager::kProtocol),
        Wait("A", DATA_SUBSCRIBE),
        Subscribe("B", CDataManager::kProtocol),
        Wait("B", DATA_SUBSCRIBE),
        "M:open",
        // Tracks: the photocell clamp, the order of a late timeline, sections renumbered.
        Send("A", TRACK_ADD, TrackHex("Ring", 0, 5000, 3000)),
        Wait("A", TRACK_ADD),
        Send("A", TIMELINE_ADD, U32Hex(ring) + TimelineHex(0x101, 0)),
        Send("A", TIMELINE_ADD, U32Hex(ring) + TimelineHex(0x0A01, 1)),
        Send("A", TIMELINE_ADD, U32Hex(ring) + TimelineHex(0x0A02, 2)),
        Send("A", TIMELINE_ADD, U32Hex(ring) + TimelineHex(0x0A03, 7)),
        Wait("A", TIMELINE_ADD),
        Wait("A", TIMELINE_ADD),
        Wait("A", TIMELINE_ADD),
        Wait("A", TIMELINE_ADD),
        Send("A", SECTION_ADD, U32Hex(ring) + SectionHex(1, 0x0A01, 0x0A02, 0)),
        Wait("A", SECTION_ADD),
        Send("A", SECTION_ADD, U32Hex(ring) + SectionHex(2, 0x101, 0x0A01, 1)),
        Wait("A", SECTION_ADD),
        Wait("A", SECTION_MODIFY),
        Wait("A", SECTION_MODIFY),
        Send("A", SECTION_ADD, U32Hex(ring) + SectionHex(3, 0x0A02, 0x0A03, 2)),
        Wait("A", SECTION_ADD),
        Send("A", TIMELINE_DELETE, U32Hex(ring) + U32Hex(0x0A02)),
        Wait("A", TIMELINE_DELETE),
        Send("A", TRACK_MODIFY, U32Hex(ring) + TrackHex("Ring", 0, 5000, 3000).substr(8)),
        Wait("A", TRACK_MODIFY),
        // Events: the active flag moves; a competitor takes a transponder from its holder.
        Send("A", EVENT_ADD, EventHex(0, "Cup", CBaseEvent::kFlagActive, 0xFFFFFFFF, ring)),
        Wait("A", EVENT_ADD),
        Send("A", EVENT_ADD, EventHex(0, "Heat", 0, cup, ring)),
        Wait("A", EVENT_ADD),
        Send("A", EVENT_ADD, EventHex(0, "Race", CBaseEvent::kFlagActive, 0xFFFFFFFF, ring)),
        Wait("A", EVENT_ADD),
        Wait("B", EVENT_ADD),
        Wait("B", EVENT_ADD),
        Wait("B", EVENT_ADD),
        Send("A", EVENT_SUBSCRIBE, U32Hex(race)),
        Wait("A", EVENT_SUBSCRIBE),
        Send("A", COMPETITOR_ADD, CompetitorsHex(race, "7", "ABC", 1234)),
        Wait("A", COMPETITOR_ADD),
        Send("A", COMPETITOR_ADD, CompetitorsHex(race, "8", "", 1234)),
        Wait("A", COMPETITOR_ADD),
        Send("A", COMPETITOR_ADD, CompetitorsHex(race, "9", "", 555)),
        Wait("A", COMPETITOR_ADD),
        Send("A", COMPETITOR_ADD, CompetitorsHex(race, "10", "", 555)),
        Wait("A", COMPETITOR_ADD),
        Send("A", EVENT_UNSUBSCRIBE, U32Hex(race)),
        "A:sync",
        "M:observe:80000003",
        "M:wait:51",
        // Merges: rows get the next ids, a deletion with an unknown row does nothing, the live
        // merge is cleared by the timer.
        Send("A", MERGE_ADD, MergeHex(0, "Overall", race, 0)),
        Wait("A", MERGE_ADD),
        Wait("B", MERGE_ADD),
        Send("A", MERGE_SUBSCRIBE, U32Hex(overall)),
        Wait("A", MERGE_SUBSCRIBE),
        Send("A", MERGE_ROWS_ADD, RowsHex(overall, {5, 5})),
        Wait("A", MERGE_ROWS_ADD),
        Send("A", MERGE_ROWS_DELETE, U32Hex(overall) + U32Hex(2) + U32Hex(0) + U32Hex(9)),
        "A:sync",
        Send("A", MERGE_MODIFY, MergeHex(overall, "Overall", race, 1)),
        Wait("A", MERGE_ROWS_DELETE),
        Wait("A", MERGE_MODIFY),
        Wait("A", MERGE_MODIFY),
        Send("A", MERGE_MODIFY, MergeHex(overall, "Overall", race, 0)),
        "A:sync",
        // Deletions: an event with its sub-event and merge, a track with its event.
        Send("A", EVENT_ADD, EventHex(0, "Series", 0, 0xFFFFFFFF, 0xFFFFFFFF)),
        Wait("A", EVENT_ADD),
        Send("A", EVENT_ADD, EventHex(0, "Round", 0, series, 0xFFFFFFFF)),
        Wait("A", EVENT_ADD),
        Send("A", MERGE_ADD, MergeHex(0, "Standings", series, 0)),
        Wait("A", MERGE_ADD),
        Send("A", EVENT_MODIFY, EventHex(series, "Series", CBaseEvent::kFlagDeleted, 0xFFFFFFFF, 0xFFFFFFFF)),
        Wait("A", EVENT_MODIFY),
        Wait("A", EVENT_MODIFY),
        Send("A", TRACK_ADD, TrackHex("Old")),
        Wait("A", TRACK_ADD),
        Send("A", EVENT_ADD, EventHex(0, "On Old", 0, 0xFFFFFFFF, 2)),
        Wait("A", EVENT_ADD),
        Send("A", TRACK_MODIFY, U32Hex(2) + TrackHex("Old", CBaseTrack::kFlagDeleted).substr(8)),
        Wait("A", TRACK_MODIFY),
        // The last change reaches M after every earlier one.
        Send("A", TRACK_ADD, TrackHex("End")),
        "M:wait:33",
        "M:wait:33",
        "M:wait:33",
        "M:dump",
        "N:open",
        "N:observe:80000003",
        "N:wait:51",
        "N:dump",
    });
    // A's last message may come after M's, and its line after "DONE".
    ASSERT_NE(std::find(lines.begin(), lines.end(), "DONE"), lines.end());

    // The clamps and the orders as broadcast.
    CTTBuffer added(16);
    const std::string firstTrack = Payload(lines, "A", TRACK_ADD);
    added.WriteRaw(firstTrack.data(), static_cast<uint32_t>(firstTrack.size()));
    added.SetPosition(0);
    CBaseTrack track;
    added.Read(track.m_id);
    track.Serialize(added, true);
    EXPECT_EQ(track.m_id, ring);
    EXPECT_EQ(track.m_photocellSeparation, 20u);
    EXPECT_EQ(track.m_photocellTimeout, 5000u);
    const std::vector<std::string> timelines = With(lines, "A got 35 from 4 ");
    ASSERT_EQ(timelines.size(), 4u);
    EXPECT_EQ(timelines[3].substr(0, 16), U32Hex(ring) + U32Hex(0x0A03)) << timelines[3];
    CTTBuffer late(16);
    const std::string lateBytes = FromHex(timelines[3]).substr(8);
    late.WriteRaw(lateBytes.data(), static_cast<uint32_t>(lateBytes.size()));
    late.SetPosition(0);
    CBaseTimeline clamped;
    clamped.Serialize(late, true);
    EXPECT_EQ(clamped.m_order, 2) << "order 7 of a fourth timeline";

    // What A got, in order: each section renumbering after its 38, the former active event's 50
    // before the reply 49, the takeovers before the additions.
    const std::vector<int> types = TypesOf(lines, "A");
    std::vector<int> competitorTypes;
    for (int type : types)
        if (type >= COMPETITOR_ADD && type <= COMPETITOR_DELETE)
            competitorTypes.push_back(type);
    EXPECT_EQ(competitorTypes, (std::vector<int>{98, 99, 98, 98, 100, 98}));
    // Between the second and the third 38 the two sections that moved; after the third (which
    // moves nothing) none until the timeline deletion.
    std::vector<int> sectionTypes;
    for (int type : types)
        if (type == SECTION_ADD || type == SECTION_MODIFY || type == TIMELINE_DELETE)
            sectionTypes.push_back(type);
    ASSERT_GE(sectionTypes.size(), 6u);
    EXPECT_EQ(
        std::vector<int>(sectionTypes.begin(), sectionTypes.begin() + 6),
        (std::vector<int>{SECTION_ADD, SECTION_ADD, SECTION_MODIFY, SECTION_MODIFY, SECTION_ADD, TIMELINE_DELETE}));
    const auto firstEventChange = std::find(types.begin(), types.end(), EVENT_MODIFY);
    ASSERT_NE(firstEventChange, types.end());
    EXPECT_EQ(*(firstEventChange + 1), EVENT_ADD) << "Cup loses the flag before Race is answered";
    const std::vector<std::string> rowDeletes = With(lines, "A got 85 from 4 ");
    ASSERT_FALSE(rowDeletes.empty());
    EXPECT_EQ(rowDeletes[0], U32Hex(overall) + U32Hex(2) + U32Hex(0) + U32Hex(1))
        << "rows 0 and 1, cleared by the timer; the deletion naming row 9 did nothing";
    EXPECT_EQ(Sqlite(Data() + "Objects.data", "SELECT key FROM file WHERE key LIKE 'event%'"), "event80000003\n");

    // The console's mirror followed every change as the full data set has it.
    const std::vector<std::string> mirror = With(lines, "M mirror ");
    const std::vector<std::string> loaded = With(lines, "N mirror ");
    EXPECT_EQ(mirror, loaded);
    EXPECT_EQ(std::count_if(mirror.begin(), mirror.end(),
                            [](const std::string& line) { return line.rfind("deleted event ", 0) == 0; }),
              3)
        << "Series, Round and On Old";
    EXPECT_EQ(std::count_if(mirror.begin(), mirror.end(),
                            [](const std::string& line) { return line.rfind("competitor ", 0) == 0; }),
              3)
        << "7 without its transponder, 8, and 10 in place of 9";

    StopServer(*server);
    EXPECT_EQ(ServerErrors(server->Err()), "");
    const auto [exit, checked] = Check(environment.DataFolder());
    EXPECT_EQ(exit, 0);
    for (const char* file : {"ok Tracks.data: 3 tracks", "ok Events.data: 4 events", "ok Merges.data: 1 merges"})
        EXPECT_TRUE(std::any_of(checked.begin(), checked.end(), [&](const std::string& line) {
            return line.rfind(file, 0) == 0;
        })) << file;
    std::string log;
    for (const auto& entry : std::filesystem::directory_iterator(environment.DataFolder() + "Log"))
        if (entry.path().extension() == ".log")
            log += ReadWholeFile(entry.path().string());
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n') > 0, true);
    size_t deletions = 0;
    for (size_t at = log.find("\ttrackdelete\t"); at != std::string::npos; at = log.find("\ttrackdelete\t", at + 1))
        ++deletions;
    EXPECT_EQ(deletions, 1u);

    std::unique_ptr<ChildProgram> again = StartServer("again");
    const std::vector<std::string> after = RunClient({"N:open", "N:observe:80000003", "N:wait:51", "N:dump"}, "after");
    ASSERT_NE(std::find(after.begin(), after.end(), "DONE"), after.end());
    EXPECT_EQ(With(after, "N mirror "), WithoutDeleted(loaded));
    StopServer(*again);
    EXPECT_EQ(Check(environment.DataFolder()).first, 0);
}

TEST_F(DataManagerProgramTest, PassingsOfAClientGoOnFromTheirIndexesAfterARestart)
{
    // 113: run id, count, each passing's buffer form (its id is replaced by the record index).
    const auto passings = [](uint32_t count, uint32_t transponder) {
        CTTBuffer buffer(64);
        buffer.Write(static_cast<uint32_t>(0xFFFFFFFF)).Write(count);
        for (uint32_t i = 0; i < count; ++i) {
            CBasePassing passing(77);
            passing.m_transponder = transponder + i;
            passing.m_rtcTime = 1000000ll * i;
            passing.Serialize(buffer, false);
        }
        return Hex(BytesOf(buffer));
    };
    const auto range = [](uint32_t first, uint32_t last) {
        return Hex(Bytes().U32(0xFFFFFFFF).U32(first).U32(last).Get());
    };
    // The ids and transponders of a 112 answer.
    const auto answered = [](const std::string& payload) {
        CTTBuffer buffer(16);
        buffer.WriteRaw(payload.data(), static_cast<uint32_t>(payload.size()));
        buffer.SetPosition(0);
        int32_t run = 0;
        uint32_t count = 0;
        buffer.Read(run).Read(count);
        std::vector<std::pair<uint32_t, uint32_t>> found;
        for (uint32_t i = 0; i < count && !buffer.IsReadFailed(); ++i) {
            CBasePassing passing;
            buffer.Read(passing.m_id);
            passing.Serialize(buffer, true);
            found.emplace_back(passing.m_id, passing.m_transponder);
        }
        return found;
    };
    std::unique_ptr<ChildProgram> server = StartServer("server");
    std::vector<std::string> lines = RunClient({Subscribe("A", CDataManager::kProtocol), Wait("A", DATA_SUBSCRIBE),
                                                Send("A", PASSINGS_ADDED, passings(30, 5000)),
                                                Send("A", PASSINGS, range(5, 0xFFFFFFFF)), Wait("A", PASSINGS)});
    ASSERT_EQ(lines.back(), "DONE");
    std::vector<std::pair<uint32_t, uint32_t>> got = answered(Payload(lines, "A", PASSINGS));
    ASSERT_EQ(got.size(), 25u);
    EXPECT_EQ(got.front(), (std::pair<uint32_t, uint32_t>{5, 5005}));
    EXPECT_EQ(got.back(), (std::pair<uint32_t, uint32_t>{29, 5029}));
    StopServer(*server);
    EXPECT_EQ(std::filesystem::file_size(Data() + "Passings.data"), 4u + 30 * 60);

    server = StartServer("again");
    lines = RunClient(
        {Subscribe("A", CDataManager::kProtocol), Wait("A", DATA_SUBSCRIBE),
         Send("A", PASSINGS_ADDED, passings(2, 9000)), Send("A", PASSINGS, range(29, 0xFFFFFFFF)), Wait("A", PASSINGS)},
        "after");
    ASSERT_EQ(lines.back(), "DONE");
    got = answered(Payload(lines, "A", PASSINGS));
    EXPECT_EQ(got, (std::vector<std::pair<uint32_t, uint32_t>>{{29, 5029}, {30, 9000}, {31, 9001}}));
    StopServer(*server);
    const auto [exit, checked] = Check(environment.DataFolder());
    EXPECT_EQ(exit, 0);
    EXPECT_NE(std::find(checked.begin(), checked.end(), "ok Passings.data: 32 passings"), checked.end());
}

// A passing file cut by a full disk or a pulled stick: in its records (at 93,992 bytes, 28 bytes
// into the record after 1,566 whole ones) or in its version word (2 bytes of a file that held
// 3,000). The log names the file and the bytes set aside, every console finds the notice, the
// next passing takes the next index, and the next start has nothing more to say.
TEST_F(DataManagerProgramTest, ACutPassingFileIsNamedInTheLogAndToldToEveryConsole)
{
    CTTBuffer file(4 + 3000 * CDMPassing::kRecordSize);
    file.Write(static_cast<uint32_t>(0x04020002));
    for (uint32_t i = 0; i < 3000; ++i) {
        CDMPassing passing(i);
        passing.m_transponder = 7000 + i;
        passing.WriteRecord(file);
    }
    const std::string whole = BytesOf(file);
    struct SCase {
        size_t cut;
        uint32_t count;
        std::string told;
    };
    const std::vector<SCase> cases = {
        {93992, 1566, " ] ends inside a record: 1566 passings read, the 28 bytes after them set aside as [ "},
        {2, 0,
         " ] is cut inside its version: it held no whole passing and starts again empty; its 2 bytes set aside "
         "as [ "},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.cut);
        std::filesystem::remove_all(Data());
        std::filesystem::create_directories(Data());
        WriteWholeFile(Data() + "Passings.data", whole.substr(0, c.cut));
        const size_t logBefore = environment.DayLog().size();
        std::unique_ptr<ChildProgram> server = StartServer("server-" + std::to_string(c.cut));
        const std::vector<std::string> lines = RunClient(
            {Subscribe("A", CDataManager::kProtocol), Wait("A", DATA_SUBSCRIBE), Send("A", DATA_FULL_SET),
             Wait("A", DATA_FULL_SET), Send("A", PASSINGS_ADDED, lists::PassingsHex(0xFFFFFFFF, {9999})),
             Send("A", PASSINGS, Hex(Bytes().U32(0xFFFFFFFF).U32(c.count).U32(0xFFFFFFFF).Get())), Wait("A", PASSINGS)},
            "client-" + std::to_string(c.cut));
        ASSERT_EQ(lines.back(), "DONE");
        const std::string told =
            "Passing file [ " + Data() + "Passings.data" + c.told + Data() + "Passings.data.unread-1 ].";
        EXPECT_EQ(ReadFullDataSet(Payload(lines, "A", DATA_FULL_SET)).notifications,
                  std::vector<std::string>{"0 0 " + told});
        EXPECT_EQ(PassingsOf(Payload(lines, "A", PASSINGS)),
                  std::vector<std::string>{std::to_string(c.count) + " 9999 -1 255"})
            << "the next index";
        StopServer(*server);
        EXPECT_NE(environment.DayLog().find(told, logBefore), std::string::npos);
        EXPECT_EQ(environment.DayLog().find("Passings.dat file converted", logBefore), std::string::npos);
        const size_t kept = c.count == 0 ? 0 : 4 + 60 * c.count;
        EXPECT_EQ(ReadWholeFile(Data() + "Passings.data.unread-1"), whole.substr(kept, c.cut - kept));
        EXPECT_EQ(Check(environment.DataFolder()).first, 0);

        server = StartServer("again-" + std::to_string(c.cut));
        StopServer(*server);
        const std::string log = environment.DayLog().substr(logBefore);
        EXPECT_EQ(log.find("Passing file [ "), log.rfind("Passing file [ ")) << "told once";
    }
}

// A failed save left newer copies of the settings, the notifications and the championships in
// the backup folder: the next start reads them, writes them back into the data folder, and a
// backup made before any change holds them.
TEST_F(DataManagerProgramTest, ListsReadFromTheirNewerBackupCopiesAreWrittenBackAndBackedUp)
{
    const auto text = [](const std::string& t) { return Bytes().Text(t).Get(); };
    const auto u32 = [](uint32_t v) { return Bytes().U32(v).Get(); };
    const auto notice = [](const std::string& t) { return Bytes().U32(0).U8(0).U32(1700000000).Text(t).Get(); };
    const std::vector<std::string> files = {"Settings.data", "Notifications.data", "Championships.data"};
    const auto change = [&](const std::string& name, const std::vector<std::pair<uint16_t, std::string>>& messages) {
        std::vector<std::string> steps = {Subscribe("A", CDataManager::kProtocol), Wait("A", DATA_SUBSCRIBE)};
        for (const auto& [type, payload] : messages) {
            steps.push_back(Send("A", type, Hex(payload)));
            steps.push_back(Wait("A", type));
        }
        std::unique_ptr<ChildProgram> server = StartServer(name);
        EXPECT_EQ(RunClient(steps, name + "-client").back(), "DONE");
        StopServer(*server);
        std::vector<std::string> saved;
        for (const std::string& file : files)
            saved.push_back(ReadWholeFile(Data() + file));
        return saved;
    };
    const std::vector<std::string> stale =
        change("old", {{SETTING_ADD, text("hit_low") + text("5")},
                       {NOTIFICATION_ADD, notice("Old")},
                       {CHAMPIONSHIP_ADD, u32(0) + text("<c/>") + text("Old cup") + text("")}});
    const std::vector<std::string> newest =
        change("new", {{SETTING_MODIFY, text("hit_low") + text("7")},
                       {NOTIFICATION_MODIFY, notice("New")},
                       {CHAMPIONSHIP_MODIFY, u32(0) + text("<c/>") + text("New cup") + text("")}});
    for (size_t i = 0; i < files.size(); ++i) {
        ASSERT_NE(stale[i], newest[i]) << files[i];
        WriteWholeFile(Data() + "Backup/" + files[i], newest[i]);
        WriteWholeFile(Data() + files[i], stale[i]);
        std::filesystem::last_write_time(Data() + files[i],
                                         std::filesystem::last_write_time(Data() + "Backup/" + files[i]) - 1h);
    }
    const std::string staging = environment.DataFolder() + "Staging/made/";
    std::filesystem::create_directories(staging);
    std::unique_ptr<ChildProgram> server = StartServer("copies");
    ASSERT_EQ(RunClient({Subscribe("A", CDataManager::kProtocol), Wait("A", DATA_SUBSCRIBE),
                         Send("A", DATA_BACKUP, Hex(Bytes().Text(staging).Get())), Wait("A", DATA_BACKUP)},
                        "backup")
                  .back(),
              "DONE");
    StopServer(*server);
    for (size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(ReadWholeFile(staging + files[i]), newest[i]) << files[i];
        EXPECT_EQ(ReadWholeFile(Data() + files[i]), newest[i]) << files[i];
        std::filesystem::remove(Data() + "Backup/" + files[i]);
    }
    server = StartServer("again");
    const SFullDataSet set = FullSet();
    EXPECT_EQ(set.settings.GetValue("hit_low"), "7");
    EXPECT_EQ(set.notifications, std::vector<std::string>{"0 0 New"});
    EXPECT_EQ(set.championships, std::vector<std::string>{"0 New cup"});
    StopServer(*server);
}

TEST_F(DataManagerProgramTest, SmallListsReachEveryClientAndANotificationSurvivesAKill)
{
    using namespace lists;
    const auto text = [](const std::string& t) { return Bytes().Text(t).Get(); };
    const auto u32 = [](uint32_t v) { return Bytes().U32(v).Get(); };
    const std::string notice = Bytes().U32(0).U8(0).U32(1700000000).Text("Check the loop").Get();
    struct SStep {
        uint16_t type;
        std::string payload;
    };
    // clang-format off
    const SStep steps[] = {
        {TXTRANSLATION_ADD, u32(12) + text("12a")},
        {TXTRANSLATION_ADD, u32(13) + text("13")},
        {TXTRANSLATION_MODIFY, u32(12) + text("12b")},
        {TXTRANSLATION_DELETE, u32(13)},
        {CHAMPIONSHIP_ADD, u32(0) + text("<c/>") + text("Cup") + text("")},
        {CHAMPIONSHIP_ADD, u32(0) + text("") + text("Gone") + text("")},
        {CHAMPIONSHIP_DELETE, u32(1)},
        {CHAMPIONSHIP_MODIFY, u32(0) + text("<d/>") + text("Cup") + text("3")},
        {SETTING_ADD, text("hit_low") + text("5")},
        {SETTING_MODIFY, text("TransponderUsageModeKey") + text("2")},
        {SETTING_DELETE, text("hit_normal")},
        {NOTIFICATION_ADD, notice},
        {NOTIFICATION_MODIFY, Bytes().U32(0).U8(2).U32(1700000000).Text("Check the loop").Get()},
    };
    // clang-format on
    std::vector<std::string> program = {Subscribe("A", CDataManager::kProtocol), Wait("A", DATA_SUBSCRIBE),
                                        Subscribe("B", CDataManager::kProtocol), Wait("B", DATA_SUBSCRIBE)};
    for (const SStep& step : steps) {
        program.push_back(Send("A", step.type, Hex(step.payload)));
        program.push_back(Wait("A", step.type));
        program.push_back(Wait("B", step.type));
    }
    std::unique_ptr<ChildProgram> server =
        StartServer("server", {{"RAVELO_DATA_TIMER_MS", "200"}, {"RAVELO_DATA_SAVE_MS", "0"}});
    const std::vector<std::string> lines = RunClient(program);
    ASSERT_NE(std::find(lines.begin(), lines.end(), "DONE"), lines.end());
    // Every reply to A reached B as the same message.
    for (const SStep& step : steps) {
        const std::string prefix = " got " + std::to_string(step.type) + " from 4 ";
        EXPECT_EQ(With(lines, "A" + prefix), With(lines, "B" + prefix)) << step.type;
    }
    EXPECT_EQ(With(lines, "A got 129 from 4 "), std::vector<std::string>{Hex(u32(12) + text("12b"))});
    EXPECT_EQ(With(lines, "A got 259 from 4 "), std::vector<std::string>{Hex(u32(1))});

    // The periodic save writes the notification as last changed: a kill after it loses nothing.
    const std::string notifications = Data() + "Notifications.data";
    const std::string saved =
        Bytes().U32(kDataVersion).U32(1).U32(0).U8(2).U32(1700000000).Text("Check the loop").Get();
    EXPECT_TRUE(WaitUntil(
        [&] { return std::filesystem::exists(notifications) && ReadWholeFile(notifications) == saved; }, kProgramWait));
    ASSERT_TRUE(server->Signal(SIGKILL));
    server->WaitExit(kProgramWait);

    server = StartServer("again");
    const SFullDataSet set = FullSet();
    EXPECT_EQ(set.translations, std::vector<std::string>{"12 12b"});
    EXPECT_EQ(set.championships, std::vector<std::string>{"0 Cup"});
    EXPECT_EQ(set.notifications, std::vector<std::string>{"0 2 Check the loop"});
    EXPECT_EQ(set.settings.GetValue("hit_low"), "5");
    EXPECT_EQ(set.settings.GetValue("hit_normal"), "12") << "a removed start value comes back at the start";
    EXPECT_EQ(set.settings.GetValue("TransponderUsageModeKey"), "2");
    StopServer(*server);
    EXPECT_EQ(ServerErrors(server->Err()), "");

    const auto [exit, checked] = Check(environment.DataFolder());
    EXPECT_EQ(exit, 0);
    for (const char* file : {"ok TxTranslations.data: 1 tx translations", "ok Championships.data: 1 championships",
                             "ok Notifications.data: 1 notifications", "ok Settings.data: 7 settings"})
        EXPECT_TRUE(std::any_of(checked.begin(), checked.end(), [&](const std::string& line) {
            return line.rfind(file, 0) == 0;
        })) << file;
    EXPECT_NE(std::find(checked.begin(), checked.end(), "Settings.data setting hit_low=5"), checked.end());
}

// A track, event, run, merge, championship and notification deleted with the highest id of its
// list, saved (its file leaves it out) and the server killed: after the restart each list hands
// out a new id, so that the merge that listed the deleted run pulls in no other.
TEST_F(DataManagerProgramTest, IdsOfDeletedRecordsAreNeverHandedOutAgainAfterAKill)
{
    using namespace lists;
    const auto text = [](const std::string& t) { return Bytes().Text(t).Get(); };
    const auto u32 = [](uint32_t v) { return Bytes().U32(v).Get(); };
    const auto notice = [&](uint32_t id, uint8_t flags, const std::string& t) {
        return Hex(u32(id) + Bytes().U8(flags).U32(1700000000).Get() + text(t));
    };
    const auto championship = [&](const std::string& name) { return Hex(u32(0) + text("") + text(name) + text("")); };
    // The id at the front of each payload A got of the type, in order.
    const auto ids = [](const std::vector<std::string>& lines, uint16_t type) {
        std::vector<uint32_t> found;
        for (const std::string& hex : With(lines, "A got " + std::to_string(type) + " from 4 ")) {
            const std::string bytes = FromHex(hex);
            uint32_t id = 0;
            if (bytes.size() >= 4)
                std::memcpy(&id, bytes.data(), 4);
            found.push_back(id);
        }
        return found;
    };

    const uint32_t kept = 1, gone = 2;  // tracks after the template 0
    const uint32_t cup = 0x80000001, goneEvent = 0x80000002;
    const uint32_t heat = 0x40000001, goneRun = 0x40000002;
    const uint32_t sum = 0x20000000, goneMerge = 0x20000001;
    std::unique_ptr<ChildProgram> server =
        StartServer("server", {{"RAVELO_DATA_TIMER_MS", "200"}, {"RAVELO_DATA_SAVE_MS", "0"}});
    std::vector<std::string> lines = RunClient({
        Subscribe("A", CDataManager::kProtocol),
        Wait("A", DATA_SUBSCRIBE),
        Send("A", TRACK_ADD, TrackHex("Kept")),
        Wait("A", TRACK_ADD),
        Send("A", TRACK_ADD, TrackHex("Gone")),
        Wait("A", TRACK_ADD),
        Send("A", TRACK_MODIFY, U32Hex(gone) + TrackHex("Gone", CBaseTrack::kFlagDeleted).substr(8)),
        Wait("A", TRACK_MODIFY),
        Send("A", EVENT_ADD, EventHex(0, "Kept", 0, 0xFFFFFFFF, kept)),
        Wait("A", EVENT_ADD),
        Send("A", EVENT_ADD, EventHex(0, "Gone", 0, 0xFFFFFFFF, kept)),
        Wait("A", EVENT_ADD),
        Send("A", EVENT_MODIFY, EventHex(goneEvent, "Gone", CBaseEvent::kFlagDeleted, 0xFFFFFFFF, kept)),
        Wait("A", EVENT_MODIFY),
        Send("A", RUN_ADD, NamedRunHex(0, "Kept", cup, CBaseRun::kDefaultFlags)),
        Wait("A", RUN_ADD),
        Send("A", RUN_ADD, NamedRunHex(0, "Gone", cup, CBaseRun::kDefaultFlags)),
        Wait("A", RUN_ADD),
        Send("A", MERGE_ADD, MergeHex(0, "Kept", cup, 0, 0, {goneRun})),
        Wait("A", MERGE_ADD),
        Send("A", MERGE_ADD, MergeHex(0, "Gone", cup, 0, 0, {heat})),
        Wait("A", MERGE_ADD),
        Send("A", RUN_MODIFY, NamedRunHex(goneRun, "Gone", cup, CBaseRun::kDefaultFlags | CBaseRun::kFlagDeleted)),
        Wait("A", RUN_MODIFY),
        Send("A", MERGE_MODIFY, MergeHex(goneMerge, "Gone", cup, 0, CBaseMerge::kFlagDeleted, {heat})),
        Wait("A", MERGE_MODIFY),
        Send("A", CHAMPIONSHIP_ADD, championship("Kept")),
        Wait("A", CHAMPIONSHIP_ADD),
        Send("A", CHAMPIONSHIP_ADD, championship("Gone")),
        Wait("A", CHAMPIONSHIP_ADD),
        Send("A", CHAMPIONSHIP_DELETE, U32Hex(1)),
        Wait("A", CHAMPIONSHIP_DELETE),
        Send("A", NOTIFICATION_ADD, notice(0, 0, "Kept")),
        Wait("A", NOTIFICATION_ADD),
        Send("A", NOTIFICATION_ADD, notice(0, 0, "Gone")),
        Wait("A", NOTIFICATION_ADD),
        Send("A", NOTIFICATION_MODIFY, notice(1, 1, "Gone")),
        Wait("A", NOTIFICATION_MODIFY),
    });
    ASSERT_NE(std::find(lines.begin(), lines.end(), "DONE"), lines.end());
    ASSERT_EQ(ids(lines, TRACK_ADD), (std::vector<uint32_t>{kept, gone}));
    ASSERT_EQ(ids(lines, EVENT_ADD), (std::vector<uint32_t>{cup, goneEvent}));
    ASSERT_EQ(ids(lines, RUN_ADD), (std::vector<uint32_t>{heat, goneRun}));
    ASSERT_EQ(ids(lines, MERGE_ADD), (std::vector<uint32_t>{sum, goneMerge}));
    ASSERT_EQ(ids(lines, CHAMPIONSHIP_ADD), (std::vector<uint32_t>{0, 1}));
    ASSERT_EQ(ids(lines, NOTIFICATION_ADD), (std::vector<uint32_t>{0, 1}));

    // Every file saved without its deleted record, then the kill.
    const char* files[] = {"Tracks.data", "Events.data",        "Runs.data",
                           "Merges.data", "Championships.data", "Notifications.data"};
    for (const char* file : files) {
        const std::string path = Data() + file;
        EXPECT_TRUE(WaitUntil(
            [&] {
                const std::string bytes = std::filesystem::exists(path) ? ReadWholeFile(path) : std::string();
                return bytes.find("Kept") != std::string::npos && bytes.find("Gone") == std::string::npos;
            },
            kProgramWait))
            << file;
    }
    ASSERT_TRUE(server->Signal(SIGKILL));
    server->WaitExit(kProgramWait);

    server = StartServer("again");
    lines = RunClient({
        Subscribe("A", CDataManager::kProtocol),
        Wait("A", DATA_SUBSCRIBE),
        Send("A", TRACK_ADD, TrackHex("New")),
        Wait("A", TRACK_ADD),
        Send("A", EVENT_ADD, EventHex(0, "New", 0, 0xFFFFFFFF, kept)),
        Wait("A", EVENT_ADD),
        Send("A", RUN_ADD, NamedRunHex(0, "New", cup, CBaseRun::kDefaultFlags)),
        Wait("A", RUN_ADD),
        Send("A", MERGE_ADD, MergeHex(0, "New", cup, 0, 0, {heat})),
        Wait("A", MERGE_ADD),
        Send("A", CHAMPIONSHIP_ADD, championship("New")),
        Wait("A", CHAMPIONSHIP_ADD),
        Send("A", NOTIFICATION_ADD, notice(0, 0, "New")),
        Wait("A", NOTIFICATION_ADD),
        Send("A", DATA_FULL_SET),
        Wait("A", DATA_FULL_SET),
    });
    ASSERT_NE(std::find(lines.begin(), lines.end(), "DONE"), lines.end());
    EXPECT_EQ(ids(lines, TRACK_ADD), std::vector<uint32_t>{gone + 1});
    EXPECT_EQ(ids(lines, EVENT_ADD), std::vector<uint32_t>{goneEvent + 1});
    EXPECT_EQ(ids(lines, RUN_ADD), std::vector<uint32_t>{goneRun + 1});
    EXPECT_EQ(ids(lines, MERGE_ADD), std::vector<uint32_t>{goneMerge + 1});
    EXPECT_EQ(ids(lines, CHAMPIONSHIP_ADD), std::vector<uint32_t>{2});
    EXPECT_EQ(ids(lines, NOTIFICATION_ADD), std::vector<uint32_t>{2});
    // The new run has an id of its own, not the one the merge lists.
    const SFullDataSet set = ReadFullDataSet(Payload(lines, "A", DATA_FULL_SET));
    EXPECT_EQ(set.runs, (std::vector<std::string>{IdAndName(0x40000000, "Def@ult Run Properties"),
                                                  IdAndName(heat, "Kept"), IdAndName(goneRun + 1, "New")}));
    EXPECT_EQ(set.merges, (std::vector<std::string>{IdAndName(sum, "Kept"), IdAndName(goneMerge + 1, "New")}));
    StopServer(*server);
    EXPECT_EQ(ServerErrors(server->Err()), "");
}

// The competitor database and the two templates, asked to go, to be renamed or re-parented, and
// a track and a run asked to take a template's name: after a restart each is what it was, with
// the database's competitors and the event on the track template.
TEST_F(DataManagerProgramTest, TheDatabaseAndTheTemplatesKeepTheirNamesAndStayAfterARestart)
{
    using namespace lists;
    constexpr uint32_t kDatabase = 0x80000000, kCupEvent = 0x80000001;
    constexpr uint32_t kRunTemplate = 0x40000000, kHeat = 0x40000001;
    std::unique_ptr<ChildProgram> server = StartServer("server");
    std::vector<std::string> lines = RunClient({
        Subscribe("A", CDataManager::kProtocol),
        Wait("A", DATA_SUBSCRIBE),
        Send("A", TRACK_ADD, TrackHex("Ring")),
        Wait("A", TRACK_ADD),
        Send("A", EVENT_ADD, EventHex(0, "Cup", 0, 0xFFFFFFFF, 0)),
        Wait("A", EVENT_ADD),
        Send("A", RUN_ADD, NamedRunHex(0, "Heat", kCupEvent, CBaseRun::kDefaultFlags)),
        Wait("A", RUN_ADD),
        Send("A", EVENT_SUBSCRIBE, U32Hex(kDatabase)),
        Wait("A", EVENT_SUBSCRIBE),
        Send("A", COMPETITOR_ADD, CompetitorsHex(kDatabase, "77", "R77", 7777)),
        Wait("A", COMPETITOR_ADD),
        // The database deleted, renamed and put under the cup.
        Send("A", EVENT_MODIFY, EventHex(kDatabase, "Mine", CBaseEvent::kFlagDeleted, kCupEvent, 1)),
        Wait("A", EVENT_MODIFY),
        // The track template deleted and renamed; a track and an add taking its name.
        Send("A", TRACK_MODIFY, U32Hex(0) + TrackHex("Oval", CBaseTrack::kFlagDeleted).substr(8)),
        Wait("A", TRACK_MODIFY),
        Send("A", TRACK_MODIFY, U32Hex(1) + TrackHex(CBaseTrack::kTemplateName).substr(8)),
        Wait("A", TRACK_MODIFY),
        Send("A", TRACK_ADD, TrackHex(CBaseTrack::kTemplateName)),
        // The run template renamed and deleted; a run and an add taking its name.
        Send("A", RUN_MODIFY,
             NamedRunHex(kRunTemplate, "Final", CBaseRun::kNoId, CBaseRun::kDefaultFlags | CBaseRun::kFlagDeleted)),
        Wait("A", RUN_MODIFY),
        Send("A", RUN_MODIFY, NamedRunHex(kHeat, CBaseRun::kTemplateName, kCupEvent, CBaseRun::kDefaultFlags)),
        Wait("A", RUN_MODIFY),
        Send("A", RUN_ADD, NamedRunHex(0, CBaseRun::kTemplateName, kCupEvent, CBaseRun::kDefaultFlags)),
        "A:sync",
    });
    ASSERT_NE(std::find(lines.begin(), lines.end(), "DONE"), lines.end());
    // Each was answered as it stays; the adds under a template's name made nothing.
    std::vector<int> answered;
    for (const std::string& line : With(lines, "A got "))
        if (line.find(" from 4 ") != std::string::npos)
            answered.push_back(std::stoi(line));
    EXPECT_EQ(answered,
              (std::vector<int>{DATA_SUBSCRIBE, TRACK_ADD, EVENT_ADD, RUN_ADD, EVENT_SUBSCRIBE, COMPETITOR_ADD,
                                EVENT_MODIFY, TRACK_MODIFY, TRACK_MODIFY, RUN_MODIFY, RUN_MODIFY}));
    StopServer(*server);

    server = StartServer("again");
    lines = RunClient({
        Subscribe("A", CDataManager::kProtocol),
        Wait("A", DATA_SUBSCRIBE),
        Send("A", DATA_FULL_SET),
        Wait("A", DATA_FULL_SET),
        Send("A", EVENT_SUBSCRIBE, U32Hex(kDatabase)),
        Wait("A", EVENT_SUBSCRIBE),
    });
    ASSERT_NE(std::find(lines.begin(), lines.end(), "DONE"), lines.end());
    const SFullDataSet set = ReadFullDataSet(Payload(lines, "A", DATA_FULL_SET));
    EXPECT_EQ(set.tracks, (std::vector<std::string>{IdAndName(0, CBaseTrack::kTemplateName), IdAndName(1, "Ring")}));
    EXPECT_EQ(set.events,
              (std::vector<std::string>{IdAndName(kDatabase, "Competitor Database"), IdAndName(kCupEvent, "Cup")}));
    EXPECT_EQ(set.runs,
              (std::vector<std::string>{IdAndName(kRunTemplate, CBaseRun::kTemplateName), IdAndName(kHeat, "Heat")}));
    EXPECT_NE(Payload(lines, "A", EVENT_SUBSCRIBE).find("R77"), std::string::npos) << "the database's competitor";
    StopServer(*server);
    EXPECT_EQ(ServerErrors(server->Err()), "");
}

// An event deleted with its group, the group's run and the event's merge, each with stored
// competitors or rows: no stored value of any of them is left in the object store, also after a
// restart.
TEST_F(DataManagerProgramTest, ADeletedEventTakesTheStoredObjectsOfItsChildrenWithIt)
{
    using namespace lists;
    constexpr uint32_t kCupEvent = 0x80000001, kGroupEvent = 0x80000002, kRun = 0x40000001, kMerge = 0x20000000;
    const auto keys = [&] {
        return Sqlite(Data() + "Objects.data", "SELECT key FROM file WHERE key NOT LIKE 'nextid%' ORDER BY key");
    };
    std::unique_ptr<ChildProgram> server =
        StartServer("server", {{"RAVELO_DATA_TIMER_MS", "200"}, {"RAVELO_DATA_SAVE_MS", "0"}});
    std::vector<std::string> lines = RunClient({
        Subscribe("A", CDataManager::kProtocol),
        Wait("A", DATA_SUBSCRIBE),
        Send("A", EVENT_ADD, EventHex(0, "Cup", 0, 0xFFFFFFFF, 0)),
        Wait("A", EVENT_ADD),
        Send("A", EVENT_ADD, EventHex(0, "Group", 0, kCupEvent, 0)),
        Wait("A", EVENT_ADD),
        Send("A", RUN_ADD, NamedRunHex(0, "Race", kGroupEvent, CBaseRun::kDefaultFlags)),
        Wait("A", RUN_ADD),
        Send("A", MERGE_ADD, MergeHex(0, "Sum", kCupEvent, 0, 0, {kRun})),
        Wait("A", MERGE_ADD),
        Send("A", EVENT_SUBSCRIBE, U32Hex(kGroupEvent)),
        Wait("A", EVENT_SUBSCRIBE),
        Send("A", COMPETITOR_ADD, CompetitorsHex(kGroupEvent, "7", "R7", 501)),
        Wait("A", COMPETITOR_ADD),
        Send("A", EVENT_UNSUBSCRIBE, U32Hex(kGroupEvent)),
        Send("A", RUN_SUBSCRIBE, U32Hex(kRun)),
        Wait("A", RUN_SUBSCRIBE),
        Send("A", COMPETITOR_ADD, CompetitorsHex(kRun, "7", "R7", 501)),
        Wait("A", COMPETITOR_ADD),
        Send("A", RUN_UNSUBSCRIBE, U32Hex(kRun)),
        Send("A", MERGE_SUBSCRIBE, U32Hex(kMerge)),
        Wait("A", MERGE_SUBSCRIBE),
        Send("A", MERGE_ROWS_ADD, RowsHex(kMerge, {5})),
        Wait("A", MERGE_ROWS_ADD),
        Send("A", MERGE_UNSUBSCRIBE, U32Hex(kMerge)),
        "A:sync",
    });
    ASSERT_NE(std::find(lines.begin(), lines.end(), "DONE"), lines.end());
    const std::string stored = "event80000002\nmerge20000000\nrun40000001\n";
    ASSERT_TRUE(WaitUntil([&] { return keys() == stored; }, kProgramWait)) << keys();

    lines = RunClient({
        Subscribe("A", CDataManager::kProtocol),
        Wait("A", DATA_SUBSCRIBE),
        Send("A", EVENT_MODIFY, EventHex(kCupEvent, "Cup", CBaseEvent::kFlagDeleted, 0xFFFFFFFF, 0)),
        Wait("A", EVENT_MODIFY),
        "A:sync",
    });
    ASSERT_NE(std::find(lines.begin(), lines.end(), "DONE"), lines.end());
    EXPECT_TRUE(WaitUntil([&] { return keys().empty(); }, kProgramWait)) << keys();
    StopServer(*server);
    server = StartServer("again");
    StopServer(*server);
    EXPECT_EQ(keys(), "");
    EXPECT_EQ(ServerErrors(server->Err()), "");
}

// A general field deleted while one event, run and merge of each pair is followed and the other
// only stored: after a restart every competitor and row holds each value under its own field.
class DeletedFieldTest : public DataManagerProgramTest, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(DeletedFieldTest, EveryStoredValueStaysUnderItsOwnField)
{
    using namespace lists;
    const uint32_t deletedIndex = GetParam();
    std::vector<std::string> values;
    for (int i = 0; i < 10; ++i)
        values.push_back("v" + std::to_string(i));
    CBaseCompetitor competitor = Competitor("7", "R7", 501);
    competitor.m_additional = values;
    const auto rowHex = [&](uint32_t merge) {
        CTTBuffer buffer(64);
        buffer.Write(merge).Write(uint32_t{1});
        CBaseMergeRow row;
        row.m_rowId = 0;
        row.m_number = "7";
        row.m_additional = values;
        row.Serialize(buffer, false);
        return Hex(BytesOf(buffer));
    };
    // Loaded (followed at the deletion) and stored ones of each kind.
    const uint32_t events[] = {0x80000001, 0x80000002}, runs[] = {0x40000001, 0x40000002},
                   merges[] = {0x20000000, 0x20000001};
    std::vector<std::string> steps = {Subscribe("A", CDataManager::kProtocol), Wait("A", DATA_SUBSCRIBE)};
    for (int k = 0; k < 2; ++k)
        steps.insert(steps.end(), {Send("A", EVENT_ADD, EventHex(0, "Cup", 0, 0xFFFFFFFF, 0)), Wait("A", EVENT_ADD),
                                   Send("A", RUN_ADD, NamedRunHex(0, "Race", events[0], CBaseRun::kDefaultFlags)),
                                   Wait("A", RUN_ADD), Send("A", MERGE_ADD, MergeHex(0, "Sum", events[0], 0)),
                                   Wait("A", MERGE_ADD)});
    for (int k = 0; k < 2; ++k) {
        steps.insert(steps.end(),
                     {Send("A", EVENT_SUBSCRIBE, U32Hex(events[k])), Wait("A", EVENT_SUBSCRIBE),
                      Send("A", COMPETITOR_ADD, CompetitorsHex(events[k], {competitor})), Wait("A", COMPETITOR_ADD),
                      Send("A", RUN_SUBSCRIBE, U32Hex(runs[k])), Wait("A", RUN_SUBSCRIBE),
                      Send("A", COMPETITOR_ADD, CompetitorsHex(runs[k], {competitor})), Wait("A", COMPETITOR_ADD),
                      Send("A", MERGE_SUBSCRIBE, U32Hex(merges[k])), Wait("A", MERGE_SUBSCRIBE),
                      Send("A", MERGE_ROWS_ADD, rowHex(merges[k])), Wait("A", MERGE_ROWS_ADD)});
    }
    steps.insert(steps.end(),
                 {Send("A", EVENT_UNSUBSCRIBE, U32Hex(events[1])), Send("A", RUN_UNSUBSCRIBE, U32Hex(runs[1])),
                  Send("A", MERGE_UNSUBSCRIBE, U32Hex(merges[1])), "A:sync",
                  Send("A", FIELD_DELETE, FieldDelete(3, deletedIndex)), Wait("A", FIELD_DELETE)});
    std::unique_ptr<ChildProgram> server = StartServer("server");
    std::vector<std::string> lines = RunClient(steps);
    ASSERT_NE(std::find(lines.begin(), lines.end(), "DONE"), lines.end());
    StopServer(*server);

    server = StartServer("again");
    steps = {Subscribe("A", CDataManager::kProtocol), Wait("A", DATA_SUBSCRIBE)};
    for (int k = 0; k < 2; ++k)
        steps.insert(steps.end(), {Send("A", EVENT_SUBSCRIBE, U32Hex(events[k])), Wait("A", EVENT_SUBSCRIBE),
                                   Send("A", RUN_SUBSCRIBE, U32Hex(runs[k])), Wait("A", RUN_SUBSCRIBE),
                                   Send("A", MERGE_SUBSCRIBE, U32Hex(merges[k])), Wait("A", MERGE_SUBSCRIBE)});
    lines = RunClient(steps);
    ASSERT_NE(std::find(lines.begin(), lines.end(), "DONE"), lines.end());
    StopServer(*server);

    std::vector<std::string> expected = values;
    expected.erase(expected.begin() + deletedIndex);
    // The first competitor or row of each answer: owner id, count, then the id and the record.
    const auto firstValues = [](const std::string& hex, bool row) {
        const std::string bytes = FromHex(hex);
        CTTBuffer buffer(64);
        buffer.WriteRaw(bytes.data(), static_cast<uint32_t>(bytes.size()));
        buffer.SetPosition(0);
        uint32_t owner = 0, count = 0, id = 0;
        buffer.Read(owner).Read(count).Read(id);
        CBaseMergeRow mergeRow;
        CBaseCompetitor competitor;
        CBaseCompetitor& read = row ? static_cast<CBaseCompetitor&>(mergeRow) : competitor;
        read.Serialize(buffer, true);
        return count == 1 && !buffer.IsReadFailed() ? read.m_additional : std::vector<std::string>{"unread"};
    };
    const char* kinds[] = {"event", "run", "merge"};
    const uint16_t answers[] = {EVENT_SUBSCRIBE, RUN_SUBSCRIBE, MERGE_SUBSCRIBE};
    for (int kind = 0; kind < 3; ++kind) {
        const std::vector<std::string> got = With(lines, "A got " + std::to_string(answers[kind]) + " from 4 ");
        ASSERT_EQ(got.size(), 2u) << kinds[kind];
        for (int k = 0; k < 2; ++k)
            EXPECT_EQ(firstValues(got[k], kind == 2), expected) << kinds[kind] << (k == 0 ? " loaded" : " stored");
    }
}

INSTANTIATE_TEST_SUITE_P(FirstMiddleLast, DeletedFieldTest, ::testing::Values(0u, 4u, 9u));

TEST_F(DataManagerProgramTest, AStartedRunTakesPassingsWithItsGroupsCompetitorsAndStops)
{
    using namespace lists;
    std::unique_ptr<ChildProgram> server = StartServer("server");
    std::vector<std::string> steps = RaceSetUp(EventHex(0, "Cup", 0, 0xFFFFFFFF, kRing));
    for (const std::string& step : {
             Send("A", RUN_MODIFY, RaceRunHex(kStopped | CBaseRun::kFlagActive)),
             Wait("A", RUN_MODIFY),
             Send("A", PASSINGS, U32Hex(kRaceRun)),
             Wait("A", PASSINGS),
             Send("A", PASSINGS_ADDED, PassingsHex(0xFFFFFFFF, {501, 999})),
             Wait("A", COMPETITOR_ADD),
             Wait("A", PASSINGS_ADDED),
             // A competitor of the run takes 501 from the one added from the group.
             Send("A", COMPETITOR_ADD, CompetitorsHex(kRaceRun, "70", "R70", 501)),
             Wait("A", COMPETITOR_ADD),
             Wait("A", PASSINGS_CHANGED),
             Send("A", RUN_MODIFY, RaceRunHex(kStopped)),
             Wait("A", RUN_MODIFY),
             Wait("A", RANGE_MODIFY),
         })
        steps.push_back(step);
    const std::vector<std::string> lines = RunClient(steps);
    ASSERT_EQ(lines.back(), "DONE");
    ExpectRaceTold(lines);
    StopServer(*server);
    EXPECT_EQ(ServerErrors(server->Err()), "");
    EXPECT_EQ(std::filesystem::file_size(Data() + "Passings.data"), 4u + 4 * 60);

    // After a restart the run reads its range back with the competitors it holds.
    server = StartServer("again");
    const std::vector<std::string> after =
        RunClient({Subscribe("A", CDataManager::kProtocol), Wait("A", DATA_SUBSCRIBE),
                   Send("A", PASSINGS, U32Hex(kRaceRun)), Wait("A", PASSINGS)},
                  "after");
    ASSERT_EQ(after.back(), "DONE");
    EXPECT_EQ(PassingsOf(Payload(after, "A", PASSINGS)), (std::vector<std::string>{"2 501 1 255", "3 999 -1 255"}));
    StopServer(*server);
    EXPECT_EQ(Check(environment.DataFolder()).first, 0);
}

namespace lists {

// A setting change of client A, answered once module 4 has it.
std::vector<std::string> SetUsageMode(int mode)
{
    return {Send("A", SETTING_MODIFY, Hex(Bytes().Text("TransponderUsageModeKey").Text(std::to_string(mode)).Get())),
            Wait("A", SETTING_MODIFY)};
}

// The competitors of a 51 or 73 reply, or of a 98 or 99: "<number> <transponder values>".
std::vector<std::string> CompetitorsOf(const std::string& payload)
{
    std::unique_ptr<CTTBuffer> buffer = BufferOf(payload);
    uint32_t owner = 0;
    uint32_t count = 0;
    buffer->Read(owner).Read(count);
    std::vector<std::string> found;
    for (uint32_t i = 0; i < count && !buffer->IsReadFailed(); ++i) {
        CBaseCompetitor c;
        buffer->Read(c.m_id);
        c.Serialize(*buffer, true);
        std::string line = c.m_number;
        for (uint32_t t : c.m_transponders)
            line += " " + std::to_string(t);
        found.push_back(line);
    }
    return found;
}

}  // namespace lists

// "Objects.data" cut as a full disk or a pulled stick cuts it: the damaged file is kept aside and
// every value it still gives (as sqlite3 reads the cut file) is in the fresh store, every console
// finds the notice, and a competitor a console adds then is there after an orderly restart.
TEST_F(DataManagerProgramTest, ADamagedObjectStoreIsReadIntoAFreshOneThatKeepsEveryChange)
{
    using namespace lists;
    constexpr uint32_t kEvents = 6;
    const auto eventId = [](uint32_t i) { return 0x80000001 + i; };
    std::vector<std::string> steps = {Subscribe("A", CDataManager::kProtocol), Wait("A", DATA_SUBSCRIBE),
                                      Send("A", TRACK_ADD, TrackHex("Ring")), Wait("A", TRACK_ADD)};
    for (uint32_t i = 0; i < kEvents; ++i) {
        std::vector<CBaseCompetitor> many;
        for (uint32_t c = 0; c < 40; ++c)
            many.push_back(Competitor(std::to_string(i * 100 + c), "R" + std::to_string(i), 1000 + i * 100 + c));
        for (const std::string& step :
             {Send("A", EVENT_ADD, EventHex(0, "E" + std::to_string(i), 0, 0xFFFFFFFF, kRing)), Wait("A", EVENT_ADD),
              Send("A", EVENT_SUBSCRIBE, U32Hex(eventId(i))), Wait("A", EVENT_SUBSCRIBE),
              Send("A", COMPETITOR_ADD, CompetitorsHex(eventId(i), many)), Wait("A", COMPETITOR_ADD),
              Send("A", EVENT_UNSUBSCRIBE, U32Hex(eventId(i)))})
            steps.push_back(step);
    }
    std::unique_ptr<ChildProgram> server = StartServer("server");
    ASSERT_EQ(RunClient(steps).back(), "DONE");
    StopServer(*server);
    const std::string folder = environment.root + "/whole";
    std::filesystem::copy(Data(), folder, std::filesystem::copy_options::recursive);
    const std::string store = ReadWholeFile(folder + "/Objects.data");
    ASSERT_GT(store.size(), 8 * 4096u);

    // The events' competitor counts as a console that follows each event is told them.
    const auto followed = [&](const std::string& name) {
        std::vector<std::string> follow = {Subscribe("A", CDataManager::kProtocol), Wait("A", DATA_SUBSCRIBE),
                                           Send("A", DATA_FULL_SET), Wait("A", DATA_FULL_SET)};
        for (uint32_t i = 0; i < kEvents; ++i) {
            follow.push_back(Send("A", EVENT_SUBSCRIBE, U32Hex(eventId(i))));
            follow.push_back(Wait("A", EVENT_SUBSCRIBE));
        }
        const std::vector<std::string> lines = RunClient(follow, name);
        EXPECT_EQ(lines.back(), "DONE");
        std::vector<size_t> counts;
        for (const std::string& reply : With(lines, "A got 51 from 4 "))
            counts.push_back(CompetitorsOf(FromHex(reply)).size());
        return std::make_pair(counts, ReadFullDataSet(Payload(lines, "A", DATA_FULL_SET)).notifications);
    };
    for (const size_t cut : {size_t{2}, size_t{4096 + 100}, store.size() / 2 + 1000, store.size() - 4096 - 10}) {
        SCOPED_TRACE(cut);
        std::filesystem::remove_all(Data());
        std::filesystem::copy(folder, Data(), std::filesystem::copy_options::recursive);
        WriteWholeFile(Data() + "Objects.data", store.substr(0, cut));
        // What sqlite3 still reads of each event's value, from a copy of the cut file.
        const std::string oracle = environment.root + "/cut.data";
        WriteWholeFile(oracle, store.substr(0, cut));
        std::vector<size_t> readable;
        for (uint32_t i = 0; i < kEvents; ++i) {
            char key[32];
            std::snprintf(key, sizeof key, "event%X", static_cast<unsigned>(eventId(i)));
            const bool read = !Sqlite(oracle, std::string("PRAGMA writable_schema=ON; SELECT length(hex(value)) FROM "
                                                          "file WHERE key='") +
                                                  key + "'")
                                   .empty();
            readable.push_back(read ? 40 : 0);
        }
        std::filesystem::remove(oracle);
        // Where the cut falls in the tree decides what remains: the cut before the last page keeps
        // values whatever else the store holds.
        if (cut == store.size() - 4096 - 10) {
            EXPECT_GT(std::count(readable.begin(), readable.end(), 40u), 0)
                << "a cut before the last page keeps values";
        }

        server = StartServer("server-" + std::to_string(cut));
        const auto [counts, notices] = followed("follow-" + std::to_string(cut));
        EXPECT_EQ(counts, readable);
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_NE(notices[0].find("Object store [ " + Data() + "Objects.data ] is damaged ("), std::string::npos)
            << notices[0];
        EXPECT_NE(notices[0].find(" the damaged file is kept as [ " + Data() + "Objects.data.unread-1 ]."),
                  std::string::npos)
            << notices[0];
        EXPECT_EQ(ReadWholeFile(Data() + "Objects.data.unread-1"), store.substr(0, cut));
        const std::vector<std::string> added =
            RunClient({Subscribe("A", CDataManager::kProtocol), Wait("A", DATA_SUBSCRIBE),
                       Send("A", EVENT_SUBSCRIBE, U32Hex(eventId(0))), Wait("A", EVENT_SUBSCRIBE),
                       Send("A", COMPETITOR_ADD, CompetitorsHex(eventId(0), {Competitor("98", "New", 98)})),
                       Wait("A", COMPETITOR_ADD)},
                      "add-" + std::to_string(cut));
        ASSERT_EQ(added.back(), "DONE");
        StopServer(*server);

        server = StartServer("again-" + std::to_string(cut));
        std::vector<size_t> after = readable;
        after[0] += 1;
        EXPECT_EQ(followed("again-" + std::to_string(cut)).first, after) << "the added competitor is kept";
        StopServer(*server);
        EXPECT_EQ(Check(environment.DataFolder()).first, 0);
    }
}

// A damaged store that cannot be moved aside (every name for it taken), or a store that cannot be
// opened at all (a folder in its place): the server runs without one, tells every console so in
// a notice, and refuses a console's change of competitors instead of acknowledging what it would
// not keep; nothing is broadcast, the log names the refusal, and a restart shows no such change.
TEST_F(DataManagerProgramTest, AStoreThatCannotBeUsedRefusesChangesToStoredObjectsAndEveryConsoleIsTold)
{
    using namespace lists;
    constexpr uint32_t kEvent = 0x80000001;
    std::unique_ptr<ChildProgram> server = StartServer("server");
    ASSERT_EQ(RunClient({Subscribe("A", CDataManager::kProtocol), Wait("A", DATA_SUBSCRIBE),
                         Send("A", TRACK_ADD, TrackHex("Ring")), Wait("A", TRACK_ADD),
                         Send("A", EVENT_ADD, EventHex(0, "Cup", 0, 0xFFFFFFFF, kRing)), Wait("A", EVENT_ADD),
                         Send("A", EVENT_SUBSCRIBE, U32Hex(kEvent)), Wait("A", EVENT_SUBSCRIBE),
                         Send("A", COMPETITOR_ADD, CompetitorsHex(kEvent, "7", "R7", 501)), Wait("A", COMPETITOR_ADD)})
                  .back(),
              "DONE");
    StopServer(*server);
    const std::string folder = environment.root + "/whole";
    std::filesystem::copy(Data(), folder, std::filesystem::copy_options::recursive);
    const std::string store = Data() + "Objects.data";

    struct SCase {
        const char* name;
        std::function<void()> spoil;
        const char* reason;
    };
    const std::vector<SCase> cases = {
        {"names taken",
         [&] {
             WriteWholeFile(store, ReadWholeFile(store).substr(0, 2));
             for (int n = 1; n < 1000; ++n)
                 WriteWholeFile(store + ".unread-" + std::to_string(n), "");
         },
         "; it cannot be moved aside); "},
        {"folder in its place",
         [&] {
             std::filesystem::remove(store);
             std::filesystem::create_directory(store);
         },
         "); "},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(Data());
        std::filesystem::copy(folder, Data(), std::filesystem::copy_options::recursive);
        c.spoil();
        const size_t refusedBefore = environment.DayLogCount(" refused: the object store [ " + store);
        server = StartServer(std::string("spoilt-") + c.name);
        const auto follow = [&](const std::string& name, const std::vector<std::string>& more) {
            std::vector<std::string> steps = {Subscribe("A", CDataManager::kProtocol),
                                              Wait("A", DATA_SUBSCRIBE),
                                              Subscribe("B", CDataManager::kProtocol),
                                              Wait("B", DATA_SUBSCRIBE),
                                              Send("A", DATA_FULL_SET),
                                              Wait("A", DATA_FULL_SET),
                                              Send("B", DATA_FULL_SET),
                                              Wait("B", DATA_FULL_SET),
                                              Send("A", EVENT_SUBSCRIBE, U32Hex(kEvent)),
                                              Wait("A", EVENT_SUBSCRIBE)};
            steps.insert(steps.end(), more.begin(), more.end());
            const std::vector<std::string> lines = RunClient(steps, name);
            EXPECT_EQ(lines.back(), "DONE");
            return lines;
        };
        // The change, and then a request answered after it: by then any broadcast of it is out.
        const std::vector<std::string> lines =
            follow(std::string("change-") + c.name, {Send("A", COMPETITOR_ADD, CompetitorsHex(kEvent, "8", "R8", 502)),
                                                     Send("A", COMPETITOR_ADD, CompetitorsHex(kEvent, "9", "R9", 503)),
                                                     Send("A", DATA_FULL_SET), Wait("A", DATA_FULL_SET)});
        for (const char* module : {"A", "B"}) {
            const std::vector<std::string> notices =
                ReadFullDataSet(Payload(lines, module, DATA_FULL_SET)).notifications;
            ASSERT_EQ(notices.size(), 1u) << module;
            EXPECT_NE(notices[0].find("Object store [ " + store + " ] cannot be used ("), std::string::npos)
                << notices[0];
            EXPECT_NE(notices[0].find(std::string(c.reason) +
                                      "stored objects load empty and changes to them are refused until it opens."),
                      std::string::npos)
                << notices[0];
        }
        EXPECT_EQ(With(lines, "A got 98 from 4 "), std::vector<std::string>{}) << "a refused change is not told";
        EXPECT_EQ(With(lines, "B got 98 from 4 "), std::vector<std::string>{});
        EXPECT_EQ(environment.DayLogCount(" refused: the object store [ " + store) - refusedBefore, 2u);
        StopServer(*server);

        server = StartServer(std::string("again-") + c.name);
        const std::vector<std::string> again = follow(std::string("again-") + c.name, {});
        EXPECT_EQ(CompetitorsOf(FromHex(With(again, "A got 51 from 4 ").at(0))).size(), 0u)
            << "no competitor that was refused, none of the unusable store";
        StopServer(*server);
    }
}

// A console follows the race's competitors, nobody its passings. Whatever the transponder usage
// mode, the first passing of a transponder of the event tree adds its competitor to the run (0
// and 2 as 1); only mode 1 drops a decoder passing of a transponder other than the holder's main
// one, and a main one with driver bits is still the holder's.
TEST_F(DataManagerProgramTest, EveryUsageModeAddsTheCompetitorOfTheEventTreeToTheCurrentRun)
{
    using namespace lists;
    const uint32_t withDriver = (2u << 29) | 503u;
    std::unique_ptr<ChildProgram> server = StartServer("server");
    // The group's "7" holds 501, its main one, and 502.
    CBaseCompetitor seven = Competitor("7", "R7", 501);
    seven.m_transponders = {501, 502};
    std::vector<std::string> steps =
        RaceSetUp(EventHex(0, "Cup", 0, 0xFFFFFFFF, kRing), {seven, Competitor("8", "R8", 504)});
    const auto add = [&](const std::vector<std::string>& more) { steps.insert(steps.end(), more.begin(), more.end()); };
    add({Send("A", RUN_SUBSCRIBE, U32Hex(kRaceRun)), Wait("A", RUN_SUBSCRIBE),
         Send("A", COMPETITOR_ADD, CompetitorsHex(kRaceRun, "9", "R9", withDriver)), Wait("A", COMPETITOR_ADD),
         Send("A", RUN_MODIFY, RaceRunHex(kStopped | CBaseRun::kFlagActive)), Wait("A", RUN_MODIFY)});
    add(SetUsageMode(0));
    add({Send("A", PASSINGS_ADDED, PassingsHex(0xFFFFFFFF, {501})), Wait("A", COMPETITOR_ADD),
         Wait("A", PASSINGS_ADDED)});
    add(SetUsageMode(2));
    add({Send("A", PASSINGS_ADDED, PassingsHex(0xFFFFFFFF, {504})), Wait("A", COMPETITOR_ADD),
         Wait("A", PASSINGS_ADDED)});
    add(SetUsageMode(1));
    add({Send("A", PASSINGS_ADDED, PassingsHex(0xFFFFFFFF, {502, 503})), Wait("A", PASSINGS_ADDED),
         Send("A", RUN_MODIFY, RaceRunHex(kStopped)), Wait("A", RUN_MODIFY), Wait("A", RANGE_MODIFY),
         Send("A", RUN_SUBSCRIBE, U32Hex(kRaceRun)), Wait("A", RUN_SUBSCRIBE)});
    const std::vector<std::string> lines = RunClient(steps);
    ASSERT_EQ(lines.back(), "DONE");
    std::vector<std::string> added;
    for (const std::string& hex : With(lines, "A got 98 from 4 " + U32Hex(kRaceRun)))
        for (const std::string& c : CompetitorsOf(FromHex(U32Hex(kRaceRun) + hex)))
            added.push_back(c);
    EXPECT_EQ(added, (std::vector<std::string>{"9 " + std::to_string(withDriver), "7 501 502", "8 504"}));
    // The run's range: 501, 504 and 503; 502 went nowhere.
    const std::vector<std::string> ranges = With(lines, "A got 68 from 4 ");
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0].substr(0, 32), U32Hex(kRaceRun) + U32Hex(0) + U32Hex(2) + U32Hex(4));
    // Each 113 names the race. Whether it carries the passing too depends on whether the result
    // manager follows the race by then: the data feed's views, opened when its client links to
    // the result manager, take the current run, and on a slow machine that is after the race became
    // current. The range and the stored records tell what the run took.
    const std::vector<std::string> told = With(lines, "A got 113 from 4 ");
    ASSERT_EQ(told.size(), 3u);
    for (const std::string& hex : told)
        EXPECT_EQ(hex.substr(0, 8), U32Hex(kRaceRun)) << hex;
    StopServer(*server);
    const std::string file = ReadWholeFile(Data() + "Passings.data");
    ASSERT_EQ(file.size(), 4u + 5 * 60);
    std::vector<uint32_t> stored;
    for (size_t i = 0; i < 5; ++i)
        stored.push_back(StoredPassing(file, i).transponder);
    EXPECT_EQ(stored, (std::vector<uint32_t>{501, 502, 501, 504, 503}));
}

// Passings a console committed to a run that has stopped are stored in a range of that run's own:
// while the next run is current its range steps over them, and without a current run no range
// is open. They go out as the stopped run's 113, and after a restart each run reads back its own
// passings only.
TEST_F(DataManagerProgramTest, PassingsForAStoppedRunGoIntoARangeOfThatRunsOwn)
{
    using namespace lists;
    const uint32_t next = 0x40000002;
    CBaseRun nextRun;
    nextRun.m_name = "Next";
    nextRun.m_eventId = kGroup;
    nextRun.m_flags = kStopped | CBaseRun::kFlagActive;
    const std::string startNext = FormHex(nextRun);
    nextRun.m_id = next;
    nextRun.m_flags = kStopped;
    const std::string stopNext = FormHex(nextRun);
    std::unique_ptr<ChildProgram> server = StartServer("server");
    std::vector<std::string> steps = RaceSetUp(EventHex(0, "Cup", 0, 0xFFFFFFFF, kRing));
    for (const std::string& step : {
             Send("A", RUN_MODIFY, RaceRunHex(kStopped | CBaseRun::kFlagActive)),
             Wait("A", RUN_MODIFY),
             Send("A", PASSINGS_ADDED, PassingsHex(kRaceRun, {501})),
             Wait("A", PASSINGS_ADDED),
             Send("A", RUN_MODIFY, RaceRunHex(kStopped)),
             Wait("A", RUN_MODIFY),
             Send("A", RUN_ADD, startNext),
             Wait("A", RUN_ADD),
             // Next holds no passing yet: its range begins after the stray one.
             Send("A", PASSINGS_ADDED, PassingsHex(kRaceRun, {777})),
             Wait("A", RANGE_MODIFY),
             Send("A", PASSINGS_ADDED, PassingsHex(0xFFFFFFFF, {778})),
             Wait("A", PASSINGS_ADDED),
             // Now it does: its range ends before the stray one and a new one follows.
             Send("A", PASSINGS_ADDED, PassingsHex(kRaceRun, {779})),
             Wait("A", RANGE_ADD),
             Send("A", PASSINGS_ADDED, PassingsHex(next, {780})),
             Wait("A", PASSINGS_ADDED),
             Send("A", RUN_MODIFY, stopNext),
             Wait("A", RUN_MODIFY),
             // No current run.
             Send("A", PASSINGS_ADDED, PassingsHex(kRaceRun, {781})),
             std::string("A:sync"),
         })
        steps.push_back(step);
    const std::vector<std::string> lines = RunClient(steps);
    ASSERT_EQ(lines.back(), "DONE");
    // Whatever a run took went out as its 113: the stopped run's passings as the stopped run's.
    for (const std::string& hex : With(lines, "A got 113 from 4 "))
        for (const std::string& p : PassingsOf(FromHex(hex)))
            for (const char* late : {" 777 ", " 779 ", " 781 "}) {
                if (p.find(late) != std::string::npos) {
                    EXPECT_EQ(hex.substr(0, 8), U32Hex(kRaceRun)) << p;
                }
            }
    StopServer(*server);
    const std::string file = ReadWholeFile(Data() + "Passings.data");
    ASSERT_EQ(file.size(), 4u + 8 * 60);
    for (const auto& [index, transponder] : std::vector<std::pair<size_t, uint32_t>>{{3, 777}, {5, 779}, {7, 781}})
        EXPECT_EQ(StoredPassing(file, index).transponder, transponder) << index;

    server = StartServer("again");
    EXPECT_EQ(FullSet().ranges, (std::vector<std::string>{"40000000", "40000001 2-2 3-3 5-5 7-7", "40000002 4-4 6-6"}));
    const std::vector<std::string> after = RunClient(
        {Subscribe("A", CDataManager::kProtocol), Wait("A", DATA_SUBSCRIBE), Send("A", PASSINGS, U32Hex(kRaceRun)),
         Wait("A", PASSINGS), Send("A", PASSINGS, U32Hex(next)), Wait("A", PASSINGS)},
        "after");
    ASSERT_EQ(after.back(), "DONE");
    std::vector<std::vector<std::string>> read;
    for (const std::string& hex : With(after, "A got 112 from 4 ")) {
        read.emplace_back();
        for (const std::string& p : PassingsOf(FromHex(hex)))
            read.back().push_back(p.substr(0, p.find(' ', p.find(' ') + 1)));
    }
    EXPECT_EQ(read, (std::vector<std::vector<std::string>>{{"2 501", "3 777", "5 779", "7 781"}, {"4 778", "6 780"}}));
    StopServer(*server);
    EXPECT_EQ(Check(environment.DataFolder()).first, 0);
}

// Passings for a stopped run after the runs list was last saved: the range they get and the
// current run's range stepping over them change no runs-list message, yet a normal restart
// reads those ranges back, so the late passings stay the stopped run's.
TEST_F(DataManagerProgramTest, RangesChangedByPassingsForAStoppedRunAreSaved)
{
    using namespace lists;
    CBaseRun nextRun;
    nextRun.m_name = "Next";
    nextRun.m_eventId = kGroup;
    nextRun.m_flags = kStopped | CBaseRun::kFlagActive;
    std::unique_ptr<ChildProgram> server =
        StartServer("server", {{"RAVELO_DATA_TIMER_MS", "200"}, {"RAVELO_DATA_SAVE_MS", "0"}});
    std::vector<std::string> steps = RaceSetUp(EventHex(0, "Cup", 0, 0xFFFFFFFF, kRing));
    for (const std::string& step : {
             Send("A", RUN_MODIFY, RaceRunHex(kStopped | CBaseRun::kFlagActive)),
             Wait("A", RUN_MODIFY),
             Send("A", PASSINGS_ADDED, PassingsHex(kRaceRun, {501})),
             Wait("A", PASSINGS_ADDED),
             Send("A", RUN_MODIFY, RaceRunHex(kStopped)),
             Wait("A", RUN_MODIFY),
             Send("A", RUN_ADD, FormHex(nextRun)),
             Wait("A", RUN_ADD),
             Send("A", PASSINGS_ADDED, PassingsHex(0xFFFFFFFF, {778})),
             Wait("A", PASSINGS_ADDED),
         })
        steps.push_back(step);
    // Two saves of the runs since the set-up began: its changes are written and the list is no
    // longer marked (a list is saved only while marked).
    const size_t saved = environment.DayLogCount("runs saved");
    ASSERT_EQ(RunClient(steps, "setup").back(), "DONE");
    ASSERT_TRUE(WaitUntil([&] { return environment.DayLogCount("runs saved") >= saved + 2; }, kProgramWait));
    const std::vector<std::string> late =
        RunClient({Subscribe("A", CDataManager::kProtocol), Wait("A", DATA_SUBSCRIBE),
                   Send("A", PASSINGS_ADDED, PassingsHex(kRaceRun, {777})), Wait("A", RANGE_ADD), Wait("A", RANGE_ADD)},
                  "late");
    ASSERT_EQ(late.back(), "DONE");
    const std::vector<std::string> told = FullSet().ranges;
    StopServer(*server);

    server = StartServer("again");
    EXPECT_EQ(FullSet().ranges, told);
    EXPECT_EQ(told, (std::vector<std::string>{"40000000", "40000001 2-2 4-4", "40000002 3-3 5--1"}));
    const std::vector<std::string> after = RunClient(
        {Subscribe("A", CDataManager::kProtocol), Wait("A", DATA_SUBSCRIBE), Send("A", PASSINGS, U32Hex(kRaceRun)),
         Wait("A", PASSINGS), Send("A", PASSINGS, U32Hex(0x40000002)), Wait("A", PASSINGS)},
        "after");
    ASSERT_EQ(after.back(), "DONE");
    std::vector<std::vector<std::string>> read;
    for (const std::string& hex : With(after, "A got 112 from 4 ")) {
        read.emplace_back();
        for (const std::string& p : PassingsOf(FromHex(hex)))
            read.back().push_back(p.substr(0, p.find(' ', p.find(' ') + 1)));
    }
    EXPECT_EQ(read, (std::vector<std::vector<std::string>>{{"2 501", "4 777"}, {"3 778"}}));
    StopServer(*server);
}

// Transponder values of a run's competitors with driver bits: whoever takes a number takes it
// from every holder, whatever bits either value carries, and no number is held twice, also after
// a restart.
TEST_F(DataManagerProgramTest, ATakeoverWithDriverBitsLeavesNoNumberHeldTwice)
{
    using namespace lists;
    const auto bits = [](uint32_t driver, uint32_t number) { return (driver << 29) | number; };
    CBaseRun heat;
    heat.m_name = "Heat";
    heat.m_flags = kStopped;
    CBaseCompetitor y = Competitor("Y", "RY", 1234);
    y.m_id = 1;
    y.m_transponders = {1234, bits(5, 777)};
    std::unique_ptr<ChildProgram> server = StartServer("server");
    const std::vector<std::string> lines = RunClient({
        Subscribe("A", CDataManager::kProtocol),
        Wait("A", DATA_SUBSCRIBE),
        Send("A", RUN_ADD, FormHex(heat)),
        Wait("A", RUN_ADD),
        Send("A", RUN_SUBSCRIBE, U32Hex(kRaceRun)),
        Wait("A", RUN_SUBSCRIBE),
        // X holds 1234 with driver bits; Y takes the plain number.
        Send("A", COMPETITOR_ADD, CompetitorsHex(kRaceRun, {Competitor("X", "RX", bits(2, 1234))})),
        Wait("A", COMPETITOR_ADD),
        Send("A", COMPETITOR_ADD, CompetitorsHex(kRaceRun, {Competitor("Y", "RY", 1234)})),
        Wait("A", COMPETITOR_ADD),
        // Z without registration holds 1235 with bits; W takes it with other bits: Z goes.
        Send("A", COMPETITOR_ADD, CompetitorsHex(kRaceRun, {Competitor("Z", "", bits(3, 1235))})),
        Wait("A", COMPETITOR_ADD),
        Send("A", COMPETITOR_ADD, CompetitorsHex(kRaceRun, {Competitor("W", "RW", bits(1, 1235))})),
        Wait("A", COMPETITOR_ADD),
        // X gets 777 plainly; Y changed to hold it with bits takes it back.
        Send("A", COMPETITOR_MODIFY, CompetitorsHex(kRaceRun, {[&] {
                                                        CBaseCompetitor x = Competitor("X", "RX", 777);
                                                        x.m_id = 0;
                                                        return x;
                                                    }()})),
        Wait("A", COMPETITOR_MODIFY),
        Send("A", COMPETITOR_MODIFY, CompetitorsHex(kRaceRun, {y})),
        Wait("A", COMPETITOR_MODIFY),
        Send("A", RUN_UNSUBSCRIBE, U32Hex(kRaceRun)),
        Send("A", RUN_SUBSCRIBE, U32Hex(kRaceRun)),
        Wait("A", RUN_SUBSCRIBE),
    });
    ASSERT_EQ(lines.back(), "DONE");
    const std::vector<std::string> expected = {"X", "Y 1234 " + std::to_string(bits(5, 777)),
                                               "W " + std::to_string(bits(1, 1235))};
    const std::vector<std::string> subscribed = With(lines, "A got 73 from 4 ");
    ASSERT_EQ(subscribed.size(), 2u);
    EXPECT_EQ(CompetitorsOf(FromHex(subscribed[1])), expected);
    EXPECT_EQ(With(lines, "A got 100 from 4 ").size(), 1u) << "Z, without registration, went";
    StopServer(*server);

    server = StartServer("again");
    const std::vector<std::string> after =
        RunClient({Subscribe("A", CDataManager::kProtocol), Wait("A", DATA_SUBSCRIBE),
                   Send("A", RUN_SUBSCRIBE, U32Hex(kRaceRun)), Wait("A", RUN_SUBSCRIBE)},
                  "after");
    ASSERT_EQ(after.back(), "DONE");
    EXPECT_EQ(CompetitorsOf(Payload(after, "A", RUN_SUBSCRIBE)), expected);
    StopServer(*server);
}

TEST_F(DataManagerProgramTest, AClientsManyPassingsFillTheCurrentRunsRangeAndAnswerInTenThousands)
{
    using namespace lists;
    const uint32_t run = 0x40000001;
    const auto runHex = [&](uint32_t flags) {
        CBaseRun form;
        form.m_id = run;
        form.m_name = "Long";
        form.m_flags = flags;
        return FormHex(form);
    };
    std::unique_ptr<ChildProgram> server = StartServer("server");
    const std::vector<std::string> lines = RunClient({
        Subscribe("A", CDataManager::kProtocol),
        Wait("A", DATA_SUBSCRIBE),
        Send("A", RUN_ADD, runHex(CBaseRun::kDefaultFlags | CBaseRun::kFlagActive)),
        Wait("A", RUN_ADD),
        "A:passings:25000:100000",
        Wait("A", PASSINGS_ADDED),
        Send("A", PASSINGS, Hex(Bytes().U32(0xFFFFFFFF).U32(5).U32(0xFFFFFFFF).Get())),
        Wait("A", PASSINGS),
        Send("A", RUN_MODIFY, runHex(CBaseRun::kDefaultFlags | CBaseRun::kFlagHasResults)),
        Wait("A", RUN_MODIFY),
    });
    ASSERT_EQ(lines.back(), "DONE");
    const std::vector<std::string> got = PassingsOf(Payload(lines, "A", PASSINGS));
    ASSERT_EQ(got.size(), 10000u) << "at most ten thousand in one answer, the last ones";
    EXPECT_EQ(got.front(), "15000 115000 -1 255");
    EXPECT_EQ(got.back(), "24999 124999 -1 255");
    EXPECT_EQ(PassingsOf(Payload(lines, "A", PASSINGS_ADDED)).size(), 0u) << "nobody follows the run's passings";
    StopServer(*server);
    EXPECT_EQ(std::filesystem::file_size(Data() + "Passings.data"), 4u + 25000 * 60);
    const auto [exit, checked] = Check(environment.DataFolder());
    EXPECT_EQ(exit, 0);
    EXPECT_NE(std::find(checked.begin(), checked.end(), "ok Passings.data: 25000 passings"), checked.end());
    EXPECT_TRUE(std::any_of(checked.begin(), checked.end(),
                            [](const std::string& line) { return line.rfind("ok Runs.data: 2 runs", 0) == 0; }));
}

// A run with more passings than one answer carries: a console's store that follows it gets them
// in parts, asks for each next one, and holds every passing once, in order. Each part stays far
// below the links' frame limit.
TEST_F(DataManagerProgramTest, AConsoleFollowsARunWhosePassingsComeInParts)
{
    // Under the ThreadSanitizer the server takes minutes to write 200,500 passings; its threads are
    // those every other case here runs.
    if (kThreadSanitizer)
        GTEST_SKIP() << "too slow under the ThreadSanitizer";
    using namespace lists;
    constexpr uint32_t kCount = 2 * kPassingsPerPart + 500;
    std::unique_ptr<ChildProgram> server = StartServer("server");
    // The race's range opens at 2, after the two passings of the set-up.
    std::vector<std::string> steps = RaceSetUp(EventHex(0, "Cup", 0, 0xFFFFFFFF, kRing));
    steps.insert(steps.end(), {
                                  Send("A", RUN_MODIFY, RaceRunHex(kStopped | CBaseRun::kFlagActive)),
                                  Wait("A", RUN_MODIFY),
                                  "A:passings:" + std::to_string(kCount) + ":100000",
                                  Wait("A", PASSINGS_ADDED),
                                  "M:open",
                                  "M:observerun:40000001",
                                  "M:wait:112",
                                  "M:wait:112",
                                  "M:wait:112",
                                  "M:dump",
                                  // A further part for a client that does not follow is no answer.
                                  Send("A", PASSINGS, U32Hex(kRaceRun) + U32Hex(5)),
                                  Send("A", RUN_SUBSCRIBE, U32Hex(kRaceRun)),
                                  Wait("A", RUN_SUBSCRIBE),
                              });
    const std::vector<std::string> lines = RunClient(steps);
    ASSERT_EQ(lines.back(), "DONE");
    std::vector<uint32_t> held;
    for (const std::string& line : lines)
        if (line.rfind("M mirror passing ", 0) == 0)
            held.push_back(static_cast<uint32_t>(std::stoul(line.substr(17))));
    ASSERT_EQ(held.size(), kCount);
    for (uint32_t i = 0; i < kCount; ++i)
        ASSERT_EQ(held[i], i + 2);
    EXPECT_EQ(With(lines, "A got " + std::to_string(PASSINGS) + " from 4 "), std::vector<std::string>{});
    StopServer(*server);
}

// A weekend of 24-hour races in one run, followed by a console's store; run by hand
// (--gtest_also_run_disabled_tests): prints the time and the peak memory of the follow beside the
// time to read the passing file.
TEST_F(DataManagerProgramTest, DISABLED_BenchAConsoleFollowsTwoMillionPassings)
{
    using namespace lists;
    using Clock = std::chrono::steady_clock;
    constexpr uint32_t kBatch = 100000;
    constexpr uint32_t kBatches = 20;
    std::unique_ptr<ChildProgram> server = StartServer("server");
    std::vector<std::string> steps = RaceSetUp(EventHex(0, "Cup", 0, 0xFFFFFFFF, kRing));
    steps.insert(steps.end(),
                 {Send("A", RUN_MODIFY, RaceRunHex(kStopped | CBaseRun::kFlagActive)), Wait("A", RUN_MODIFY)});
    for (uint32_t i = 0; i < kBatches; ++i)
        steps.insert(steps.end(), {"A:passings:" + std::to_string(kBatch) + ":" + std::to_string(100000 + i * kBatch),
                                   Wait("A", PASSINGS_ADDED)});
    steps.push_back("M:open");
    const size_t followStep = steps.size();
    steps.push_back("M:observerun:40000001");
    for (uint32_t i = 0; i < (kBatches * kBatch + kPassingsPerPart - 1) / kPassingsPerPart; ++i)
        steps.push_back("M:wait:112");
    const size_t lastStep = steps.size() - 1;
    steps.push_back("A:hold");
    std::unique_ptr<ChildProgram> client = StartClient(steps, "client");
    ASSERT_TRUE(client->WaitOut("step " + std::to_string(followStep - 1) + " ok\n", 600s)) << client->Out();
    const Clock::time_point start = Clock::now();
    ASSERT_TRUE(client->WaitOut("step " + std::to_string(lastStep) + " ok\n", 600s)) << client->Out();
    const double follow = std::chrono::duration<double>(Clock::now() - start).count();
    const int64_t clientPeak = PeakResidentMiB(client->Pid());
    const int64_t serverPeak = PeakResidentMiB(server->Pid());
    (void)client->Signal(SIGTERM);
    (void)client->WaitExit(kProgramWait);
    StopServer(*server);
    const Clock::time_point read = Clock::now();
    const std::string file = ReadWholeFile(Data() + "Passings.data");
    uint64_t sum = 0;
    for (size_t at = 4; at + 60 <= file.size(); at += 60)
        sum += static_cast<uint8_t>(file[at + 17]);
    const double reading = std::chrono::duration<double>(Clock::now() - read).count();
    std::printf(
        "follow of %u passings: %.2f s, peak client %lld MiB, server %lld MiB; reading the %zu-byte passing "
        "file: %.3f s (%llu)\n",
        kBatches * kBatch, follow, static_cast<long long>(clientPeak), static_cast<long long>(serverPeak), file.size(),
        reading, static_cast<unsigned long long>(sum));
    EXPECT_EQ(file.size(), 4u + 60u * (kBatches * kBatch + 2));
}

// Subscribers A and B, a track with one timeline, an event and its started run 0x40000001; with
// follow, A follows the run's passings, without which the run takes none.
std::vector<std::string> StartedRunSteps(const std::string& name, bool follow)
{
    using namespace lists;
    CBaseRun started;
    started.m_name = name;
    started.m_eventId = 0x80000001;
    started.m_flags |= CBaseRun::kFlagActive;
    std::vector<std::string> steps = {Subscribe("A", CDataManager::kProtocol),
                                      Wait("A", DATA_SUBSCRIBE),
                                      Subscribe("B", CDataManager::kProtocol),
                                      Wait("B", DATA_SUBSCRIBE),
                                      Send("A", TRACK_ADD, TrackHex("Ring")),
                                      Wait("A", TRACK_ADD),
                                      Send("A", TIMELINE_ADD, U32Hex(1) + TimelineHex(1, 0)),
                                      Wait("A", TIMELINE_ADD),
                                      Send("A", EVENT_ADD, EventHex(0, "Cup", 0, 0xFFFFFFFF, 1)),
                                      Wait("A", EVENT_ADD),
                                      Send("A", RUN_ADD, FormHex(started)),
                                      Wait("A", RUN_ADD)};
    if (follow) {
        steps.push_back(Send("A", PASSINGS, U32Hex(0x40000001)));
        steps.push_back(Wait("A", PASSINGS));
    }
    return steps;
}

TEST_F(DataManagerProgramTest, AKillWhilePassingsStreamKeepsEveryPassingASubscriberWasTold)
{
    using namespace lists;
    const uint32_t run = 0x40000001;
    CBaseRun started;
    started.m_name = "Stream";
    started.m_eventId = 0x80000001;
    started.m_flags |= CBaseRun::kFlagActive;
    std::unique_ptr<ChildProgram> server = StartServer("server");
    std::vector<std::string> steps = {std::to_string(environment.kernelPort),
                                      Subscribe("A", CDataManager::kProtocol),
                                      Wait("A", DATA_SUBSCRIBE),
                                      Subscribe("B", CDataManager::kProtocol),
                                      Wait("B", DATA_SUBSCRIBE),
                                      Send("A", TRACK_ADD, TrackHex("Ring")),
                                      Wait("A", TRACK_ADD),
                                      Send("A", TIMELINE_ADD, U32Hex(1) + TimelineHex(1, 0)),
                                      Wait("A", TIMELINE_ADD),
                                      Send("A", EVENT_ADD, EventHex(0, "Cup", 0, 0xFFFFFFFF, 1)),
                                      Wait("A", EVENT_ADD),
                                      Send("A", RUN_ADD, FormHex(started)),
                                      Wait("A", RUN_ADD),
                                      Send("A", PASSINGS, U32Hex(run)),
                                      Wait("A", PASSINGS)};
    // Enough that the kill, after the first hundred notices, comes while the stream still runs:
    // 15,000 passings were all stored before a kill on this machine.
    constexpr int kBatches = 3000;
    constexpr int kPerBatch = 50;
    for (int i = 0; i < kBatches; ++i)
        steps.push_back("A:passings:" + std::to_string(kPerBatch) + ":" + std::to_string(100000 + kPerBatch * i));
    // The client stays until it is ended.
    for (int i = 0; i <= kBatches; ++i)
        steps.push_back(Wait("B", PASSINGS_ADDED));
    ChildProgram client(environment, ClientProgram(), "client", steps, ClientOverrides("client"));
    const auto toldLines = [&] {
        std::vector<std::string> told;
        const std::string out = client.Out();
        const std::string whole = out.substr(0, out.rfind('\n') + 1);
        for (const std::string& line : With(Lines(whole), "B got 113 from 4 "))
            told.push_back(line);
        return told;
    };
    ASSERT_TRUE(WaitUntil([&] { return toldLines().size() >= 100; }, 30s)) << client.Out();
    ::kill(server->Pid(), SIGKILL);
    server->WaitExit(kProgramWait);
    const std::vector<std::string> told = toldLines();

    const std::string file = ReadWholeFile(Data() + "Passings.data");
    ASSERT_GE(file.size(), 4u);
    // A kill inside a write of many records may leave part of the last one (the kernel stops a
    // write between pages): only records of a batch nobody was told of yet, which the restart sets
    // aside.
    const uint32_t stored = static_cast<uint32_t>((file.size() - 4) / 60);
    const bool endsInsideARecord = (file.size() - 4) % 60 != 0;
    size_t checked = 0;
    for (const std::string& hex : told) {
        for (const std::string& passing : PassingsOf(FromHex(hex))) {
            std::istringstream fields(passing);
            uint32_t id = 0;
            uint32_t transponder = 0;
            fields >> id >> transponder;
            ASSERT_LT(id, stored) << "told of passing " << id << " but the file holds " << stored;
            const SStoredPassing record = StoredPassing(file, id);
            EXPECT_EQ(record.id, id);
            EXPECT_EQ(record.transponder, transponder) << "passing " << id;
            EXPECT_EQ(transponder, 100000 + id) << "every batch stored in order";
            ++checked;
        }
    }
    EXPECT_GE(checked, 100u * kPerBatch);
    EXPECT_LT(stored, static_cast<uint32_t>(kBatches * kPerBatch)) << "the kill came while passings streamed";
    if (!endsInsideARecord) {
        EXPECT_EQ(Check(environment.DataFolder()).first, 0);
    }

    // New passings go on from the stored count.
    server = StartServer("again");
    const std::vector<std::string> after = RunClient(
        {Subscribe("A", CDataManager::kProtocol), Wait("A", DATA_SUBSCRIBE), "A:passings:1:7",
         Send("A", PASSINGS, Hex(Bytes().U32(0xFFFFFFFF).U32(stored).U32(0xFFFFFFFF).Get())), Wait("A", PASSINGS)},
        "after");
    ASSERT_EQ(after.back(), "DONE");
    EXPECT_EQ(PassingsOf(Payload(after, "A", PASSINGS)),
              std::vector<std::string>{std::to_string(stored) + " 7 -1 255"});
    StopServer(*server);
    EXPECT_EQ(Check(environment.DataFolder()).first, 0);
}

// A burst of passings into a running race, from a client's 113s or from module 3's 80s: the
// server of its own folder with a subscriber B that hears of every passing the run takes.
class PassingBurst : public ClientProgramRunner {
public:
    static constexpr uint32_t kPassings = 10000;
    static constexpr uint32_t kFirstTransponder = 100000;

    explicit PassingBurst(bool fromDecoder) : m_fromDecoder(fromDecoder)
    {
        if (m_fromDecoder)
            EnableKorConnection(environment);
        m_server = StartServer("server");
        if (m_fromDecoder)
            m_decoder = StartDecoderStandIn(environment.kernelPort);
    }
    bool Ready() const { return m_server != nullptr && (!m_fromDecoder || m_decoder != nullptr); }
    ChildProgram& Server() { return *m_server; }
    // The race set up, then the burst; the client stays until it is ended.
    void Start()
    {
        std::vector<std::string> steps = StartedRunSteps("Burst", true);
        const size_t followed = steps.size() - 1;
        // Module 3 sends one passing a message, the client five.
        const uint32_t messages = m_fromDecoder ? kPassings : kPassings / 5;
        for (uint32_t i = 0; !m_fromDecoder && i < messages; ++i)
            steps.push_back("A:passings:5:" + std::to_string(kFirstTransponder + 5 * i));
        for (uint32_t i = 0; i <= messages; ++i)
            steps.push_back(Wait("B", PASSINGS_ADDED));
        m_client = StartClient(steps, "client");
        if (m_fromDecoder) {
            ASSERT_TRUE(m_client->WaitOut("step " + std::to_string(followed) + " ok\n", 60s)) << m_client->Out();
            ASSERT_TRUE(
                m_decoder->Send("3 passings " + std::to_string(kPassings) + " " + std::to_string(kFirstTransponder)));
        }
    }
    // Every passing B was told of, as id and transponder.
    std::vector<std::pair<uint32_t, uint32_t>> Told() const
    {
        std::vector<std::pair<uint32_t, uint32_t>> told;
        const std::string out = m_client->Out();
        for (const std::string& line : lists::With(Lines(out.substr(0, out.rfind('\n') + 1)), "B got 113 from 4 ")) {
            for (const std::string& passing : PassingsOf(FromHex(line))) {
                std::istringstream fields(passing);
                uint32_t id = 0;
                uint32_t transponder = 0;
                fields >> id >> transponder;
                told.emplace_back(id, transponder);
            }
        }
        return told;
    }
    size_t ToldMessages() const
    {
        const std::string out = m_client->Out();
        size_t count = 0;
        for (size_t at = out.find("B got 113 "); at != std::string::npos; at = out.find("B got 113 ", at + 1))
            ++count;
        return count;
    }
    // The file holds the burst's first passings in order, each once under its index, and every
    // passing B was told of; the number stored.
    uint32_t CheckFile()
    {
        const std::string file = ReadWholeFile(environment.DataFolder() + "Data/Passings.data");
        EXPECT_GE(file.size(), 4u);
        // A kill inside a write that crosses a page may leave part of a record behind, never told
        // of: the load ignores it, and the next append writes over it.
        const uint32_t stored = file.size() < 4 ? 0 : static_cast<uint32_t>((file.size() - 4) / 60);
        EXPECT_LE(stored, kPassings);
        for (uint32_t id = 0; id < stored; ++id) {
            const SStoredPassing record = StoredPassing(file, id);
            if (record.id != id || record.transponder != kFirstTransponder + id) {
                ADD_FAILURE() << "record " << id << " holds passing " << record.id << " of " << record.transponder;
                break;
            }
        }
        for (const auto& [id, transponder] : Told()) {
            EXPECT_LT(id, stored) << "told of passing " << id << " but the file holds " << stored;
            EXPECT_EQ(transponder, kFirstTransponder + id) << "passing " << id;
        }
        return stored;
    }

    // After the kill: a new start goes on under the next id.
    void ExpectNextIdAfterRestart(uint32_t stored)
    {
        m_server = StartServer("again");
        const std::vector<std::string> after = RunClient(
            {Subscribe("A", CDataManager::kProtocol), Wait("A", DATA_SUBSCRIBE), "A:passings:1:7",
             Send("A", PASSINGS, Hex(Bytes().U32(0xFFFFFFFF).U32(stored).U32(0xFFFFFFFF).Get())), Wait("A", PASSINGS)},
            "after");
        EXPECT_EQ(PassingsOf(Payload(after, "A", PASSINGS)),
                  std::vector<std::string>{std::to_string(stored) + " 7 -1 255"});
        StopServer(*m_server);
    }

private:
    bool m_fromDecoder;
    std::unique_ptr<ChildProgram> m_server;
    std::unique_ptr<PeerProcess> m_decoder;
    std::unique_ptr<ChildProgram> m_client;
};

// Kills at random moments of bursts from both sides: whatever a subscriber heard of is stored,
// nothing twice, ids dense. The rounds alternate the sources and stop early when time runs out.
TEST_F(DataManagerProgramTest, AKillDuringABurstKeepsEveryAcknowledgedPassingOnceUnderDenseIds)
{
    constexpr int kRounds = 30;
    const auto deadline = std::chrono::steady_clock::now() + 150s;
    std::mt19937 random(20261227);
    int rounds = 0;
    int cut = 0;
    for (; rounds < kRounds && std::chrono::steady_clock::now() < deadline; ++rounds) {
        const bool fromDecoder = rounds % 2 == 1;
        SCOPED_TRACE(std::string("round ") + std::to_string(rounds) +
                     (fromDecoder ? " from module 3" : " from a client"));
        PassingBurst burst(fromDecoder);
        ASSERT_TRUE(burst.Ready());
        burst.Start();
        // Somewhere in the burst, by the records in the file, once the subscriber heard of some.
        const uintmax_t at =
            4 + 60 * std::uniform_int_distribution<uintmax_t>(1, PassingBurst::kPassings * 9 / 10)(random);
        const std::string file = burst.environment.DataFolder() + "Data/Passings.data";
        (void)WaitUntil(
            [&] {
                std::error_code error;
                return std::filesystem::file_size(file, error) >= at && !error && burst.ToldMessages() > 0;
            },
            30s);
        ASSERT_TRUE(burst.Server().Signal(SIGKILL));
        burst.Server().WaitExit(kProgramWait);
        const uint32_t stored = burst.CheckFile();
        if (stored < PassingBurst::kPassings)
            ++cut;
        if (!fromDecoder && rounds % 3 == 0)
            burst.ExpectNextIdAfterRestart(stored);
        if (HasFailure())
            break;
    }
    std::printf("%d rounds, %d cut in the middle of their burst\n", rounds, cut);
    EXPECT_GE(rounds, 10) << "too few rounds in the time";
    EXPECT_GE(cut, rounds / 3) << "the kills came while passings streamed";
}

// A whole burst under strace: every passing stored and told, and the appends queued behind each
// other shared their syncs.
TEST_F(DataManagerProgramTest, AppendsQueuedBehindEachOtherShareTheirSyncs)
{
    for (const bool fromDecoder : {false, true}) {
        SCOPED_TRACE(fromDecoder ? "from module 3" : "from a client");
        PassingBurst burst(fromDecoder);
        ASSERT_TRUE(burst.Ready());
        const std::string counts = burst.environment.root + "/fdatasync.txt";
        ChildProgram strace(
            burst.environment, "/usr/bin/strace", "strace",
            {"-f", "-c", "-e", "trace=fdatasync", "-o", counts, "-p", std::to_string(burst.Server().Pid())});
        if (!WaitUntil([&] { return strace.Err().find("attached") != std::string::npos || !strace.Running(); }, 10s) ||
            !strace.Running())
            GTEST_SKIP() << "strace cannot attach here: " << strace.Err();
        burst.Start();
        const size_t messages = fromDecoder ? PassingBurst::kPassings : PassingBurst::kPassings / 5;
        ASSERT_TRUE(WaitUntil([&] { return burst.ToldMessages() >= messages; }, 120s))
            << burst.ToldMessages() << " messages told";
        // strace leaves before the server stops: the leak check at the server's exit stops its
        // threads by tracing them, which an attached tracer forbids.
        ASSERT_TRUE(strace.Signal(SIGINT));
        strace.WaitExit(kProgramWait);
        StopServer(burst.Server());
        EXPECT_EQ(burst.Told().size(), PassingBurst::kPassings);
        EXPECT_EQ(burst.CheckFile(), PassingBurst::kPassings);
        uint32_t syncs = 0;
        for (const std::string& line : Lines(ReadWholeFile(counts))) {
            std::istringstream columns(line);
            std::vector<std::string> words;
            for (std::string word; columns >> word;)
                words.push_back(word);
            if (words.size() >= 5 && words.back() == "fdatasync")
                syncs = static_cast<uint32_t>(std::stoul(words[3]));
        }
        EXPECT_GT(syncs, 0u) << ReadWholeFile(counts);
        // The client's 2,000 messages arrive faster than any disk syncs, so they queue and share:
        // one sync a message would be 2,000. Module 3's 10,000 come at the pace of its link, which
        // the data manager may keep up with: never more than one sync a message, fewer when they
        // queue.
        if (fromDecoder)
            EXPECT_LE(syncs, PassingBurst::kPassings) << "syncs for " << PassingBurst::kPassings << " messages";
        else
            EXPECT_LT(syncs, PassingBurst::kPassings / 20) << "syncs for " << PassingBurst::kPassings << " passings";
        std::printf("%s: %u syncs for %u passings\n", fromDecoder ? "module 3" : "client", syncs,
                    PassingBurst::kPassings);
    }
}

// The disk fills while passings stream: what of a batch could not be stored is cut off again,
// so that after a kill the file holds exactly the passings the server counted as stored.
TEST_F(DataManagerProgramTest, AFullDiskThenAKillLeavesExactlyThePassingsTheServerCountedAsStored)
{
    using namespace lists;
    // A small file system for the data folder, in a mount namespace of this test's own.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        GTEST_SKIP() << "no mount namespace here: " << std::strerror(errno);
    std::filesystem::create_directories(Data());
    if (::mount("tmpfs", Data().c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "no tmpfs here: " << std::strerror(errno);
    struct SUnmount {
        std::string folder;
        ~SUnmount() { ::umount2(folder.c_str(), MNT_DETACH); }
    } unmount{Data()};

    CBaseRun started;
    started.m_name = "Stream";
    started.m_eventId = 0x80000001;
    started.m_flags |= CBaseRun::kFlagActive;
    std::unique_ptr<ChildProgram> server = StartServer("server");
    std::vector<std::string> steps = {std::to_string(environment.kernelPort),
                                      Subscribe("A", CDataManager::kProtocol),
                                      Wait("A", DATA_SUBSCRIBE),
                                      Subscribe("B", CDataManager::kProtocol),
                                      Wait("B", DATA_SUBSCRIBE),
                                      Send("A", TRACK_ADD, TrackHex("Ring")),
                                      Wait("A", TRACK_ADD),
                                      Send("A", TIMELINE_ADD, U32Hex(1) + TimelineHex(1, 0)),
                                      Wait("A", TIMELINE_ADD),
                                      Send("A", EVENT_ADD, EventHex(0, "Cup", 0, 0xFFFFFFFF, 1)),
                                      Wait("A", EVENT_ADD),
                                      Send("A", RUN_ADD, FormHex(started)),
                                      Wait("A", RUN_ADD)};
    // Far more than the file system holds.
    constexpr int kBatches = 1000;
    for (int i = 0; i < kBatches; ++i)
        steps.push_back("A:passings:5:" + std::to_string(100000 + 5 * i));
    // Answered once every batch before it was handled.
    steps.push_back(Send("A", PASSINGS, U32Hex(0x40000001)));
    steps.push_back(Wait("A", PASSINGS));
    ChildProgram client(environment, ClientProgram(), "client", steps, ClientOverrides("client"));
    EXPECT_EQ(client.WaitExit(120s), 0) << client.Out();
    ::kill(server->Pid(), SIGKILL);
    server->WaitExit(kProgramWait);
    EXPECT_NE(environment.DayLog().find("those passings are not stored"), std::string::npos) << "the disk never filled";

    // What the server counts as stored: the run's passings as it answered at the end.
    const std::vector<std::string> acknowledged = PassingsOf(Payload(Lines(client.Out()), "A", PASSINGS));
    const std::string file = ReadWholeFile(Data() + "Passings.data");
    ASSERT_GE(file.size(), 4u);
    EXPECT_EQ((file.size() - 4) % 60, 0u) << "whole records only";
    const uint32_t stored = static_cast<uint32_t>((file.size() - 4) / 60);
    EXPECT_EQ(stored, acknowledged.size()) << "the file holds passings that were reported as not stored";
    EXPECT_LT(stored, static_cast<uint32_t>(kBatches * 5));
    for (uint32_t id = 0; id < stored && id < acknowledged.size(); ++id) {
        EXPECT_EQ(StoredPassing(file, id).transponder, 100000 + id) << "passing " << id;
        EXPECT_EQ(acknowledged[id].rfind(std::to_string(id) + " " + std::to_string(100000 + id) + " ", 0), 0u)
            << acknowledged[id];
    }
}

TEST_F(DataManagerProgramTest, DecoderPassingsTakeTheRunsGroupCompetitorsAndAConsoleMirrorsTheRun)
{
    using namespace lists;
    // The root event's fourth text line is its special setting, which module 3 hears of.
    const std::string cupHex = [&] {
        CBaseEvent event;
        event.m_name = "Cup";
        event.m_parentId = 0xFFFFFFFF;
        event.m_trackId = kRing;
        event.m_textLines = {"", "", "", "996", ""};
        return FormHex(event);
    }();
    // With the KOR connection the server registers no module 3 of its own: the one of another
    // program is the one the data manager binds to.
    EnableKorConnection(environment);
    std::unique_ptr<ChildProgram> server = StartServer("server");

    // Module 3 in a program of its own, linked to the server.
    PeerOptions options;
    options.programType = CPackage::kProgramSecondServer;
    options.modules = "3";
    options.program = DM_PEER_PATH;
    options.connectPort = environment.kernelPort;
    PeerProcess decoder(options, FreeKernelPortBase());
    ASSERT_NE(decoder.WaitReady(), 0u);
    ASSERT_FALSE(decoder.WaitLine("3 got " + std::to_string(DM_REGISTER) + " ").empty());

    std::vector<std::string> steps = RaceSetUp(cupHex);
    const std::vector<std::string> rest = {
        "M:open",
        "M:observerun:40000001",
        "M:wait:73",
        "M:wait:112",
        Send("A", RUN_MODIFY, RaceRunHex(kStopped | CBaseRun::kFlagActive)),
        Wait("A", RUN_MODIFY),
        Send("A", PASSINGS, U32Hex(kRaceRun)),
        Wait("A", PASSINGS),
        "M:wait:66",
        // The test has module 3 send its passings here.
        Wait("A", COMPETITOR_ADD),
        Wait("A", PASSINGS_ADDED),
        "M:wait:98",
        "M:wait:113",
        // A competitor of the run takes 501 from the one added from the group.
        Send("A", COMPETITOR_ADD, CompetitorsHex(kRaceRun, "70", "R70", 501)),
        Wait("A", COMPETITOR_ADD),
        Wait("A", PASSINGS_CHANGED),
        "M:wait:114",
        Send("A", RUN_MODIFY, RaceRunHex(kStopped)),
        Wait("A", RUN_MODIFY),
        Wait("A", RANGE_MODIFY),
        "M:wait:68",
        "M:dump",
    };
    const size_t decoderStep =
        steps.size() + static_cast<size_t>(std::find(rest.begin(), rest.end(), "M:wait:66") - rest.begin());
    steps.insert(steps.end(), rest.begin(), rest.end());
    std::unique_ptr<ChildProgram> client = StartClient(steps, "client");
    ASSERT_TRUE(client->WaitOut("step " + std::to_string(decoderStep) + " ok\n", 30s)) << client->Out();

    // The start told module 3 the root event's special setting.
    EXPECT_NE(decoder.WaitLine("3 got 307 ").find(" " + U32Hex(996)), std::string::npos);
    ASSERT_TRUE(decoder.Send("3 send " + std::to_string(DM_PASSINGS) + " " + PassingsHex(0, {501, 999})));
    ASSERT_EQ(client->WaitExit(40s), 0) << client->Out() << client->Err();
    const std::vector<std::string> lines = Lines(client->Out());
    ASSERT_EQ(lines.back(), "DONE");
    ExpectRaceTold(lines);

    // The console's store holds the run as the data manager told it: the stopped run, its closed
    // range, both competitors and the passings with the competitor that took 501.
    const std::vector<std::string> mirror = With(lines, "M mirror ");
    const auto runLine = std::find(mirror.begin(), mirror.end(), "run " + With(lines, "A got 66 from 4 ").back());
    ASSERT_NE(runLine, mirror.end()) << "the run as the last 66 gave it";
    const std::vector<std::string> expected = {
        "range " + With(lines, "A got 68 from 4 ").at(0).substr(16),
        "competitor " + With(lines, "A got 99 from 4 ").at(0).substr(16),
        "competitor " + With(lines, "A got 98 from 4 ").at(2).substr(16),
        "passing 2 501 1 255",
        "passing 3 999 -1 255",
    };
    const size_t after = std::min(expected.size(), static_cast<size_t>(mirror.end() - runLine - 1));
    EXPECT_EQ(std::vector<std::string>(runLine + 1, runLine + 1 + static_cast<std::ptrdiff_t>(after)), expected);
    // And the track, its timeline and the events as the data manager answered A.
    std::vector<std::string> answered = {"track " + With(lines, "A got 33 from 4 ").at(0),
                                         "timeline " + With(lines, "A got 35 from 4 ").at(0).substr(8)};
    for (const std::string& event : With(lines, "A got 49 from 4 "))
        answered.push_back("event " + event);
    for (const std::string& line : answered)
        EXPECT_NE(std::find(mirror.begin(), mirror.end(), line), mirror.end()) << line;
    StopServer(*server);
    EXPECT_EQ(std::filesystem::file_size(Data() + "Passings.data"), 4u + 4 * 60);
    EXPECT_EQ(Check(environment.DataFolder()).first, 0);
}

TEST_F(DataManagerProgramTest, BackupsAreCheckedRestoredToEveryClientAndKeptInsideTheSharedFolder)
{
    using namespace lists;
    const std::string shared = environment.DataFolder();
    const std::string staging = shared + "Staging/";
    const std::string outside = environment.root + "/outside";
    for (const char* folder : {"one", "short", "newer"})
        std::filesystem::create_directories(staging + folder);
    WriteWholeFile(staging + "short/Tracks.data", std::string("\x05\x0D", 2));
    WriteWholeFile(staging + "newer/Tracks.data", Bytes().U32(0x050E0000).U32(0).Get());
    const auto folderHex = [](const std::string& folder) { return Hex(Bytes().Text(folder).Get()); };
    const auto validate = [](const std::string& folder) { return Hex(Bytes().Text(folder).U32(0).Get()); };

    std::unique_ptr<ChildProgram> server = StartServer("server");
    std::vector<std::string> lines = RunClient({
        Subscribe("A", CDataManager::kProtocol),
        Wait("A", DATA_SUBSCRIBE),
        Send("A", TRACK_ADD, TrackHex("Spa")),
        Wait("A", TRACK_ADD),
        Send("A", DATA_BACKUP, folderHex(staging + "one")),
        Wait("A", DATA_BACKUP),
        Send("A", DATA_BACKUP, folderHex(outside)),
        Wait("A", DATA_BACKUP),
        Send("A", DATA_VALIDATE_BACKUP, validate(staging + "one")),
        Wait("A", DATA_BACKUP_VALIDATED),
        Send("A", DATA_VALIDATE_BACKUP, validate(staging + "short")),
        Wait("A", DATA_BACKUP_VALIDATED),
        Send("A", DATA_VALIDATE_BACKUP, validate(staging + "newer")),
        Wait("A", DATA_BACKUP_VALIDATED),
        Send("A", DATA_VALIDATE_BACKUP, validate(outside)),
        Wait("A", DATA_BACKUP_VALIDATED),
    });
    ASSERT_NE(std::find(lines.begin(), lines.end(), "DONE"), lines.end());
    EXPECT_EQ(With(lines, "A got 7 from 4 "),
              (std::vector<std::string>{Hex(Bytes().U32(0).Get()), Hex(Bytes().U32(1).Get()), Hex(Bytes().U32(2).Get()),
                                        Hex(Bytes().U32(1).Get())}));
    EXPECT_TRUE(std::filesystem::is_empty(outside)) << "nothing written outside the shared folder";
    int compared = 0;
    for (const auto& entry : std::filesystem::directory_iterator(Data())) {
        if (entry.path().extension() != ".data")
            continue;
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(std::system(("cmp -s '" + entry.path().string() + "' '" + staging + "one/" + name + "'").c_str()), 0)
            << name;
        ++compared;
    }
    EXPECT_GE(compared, 10);

    // Both clients are told; a client that subscribes again sees the backup's tracks.
    const std::string restore = Hex(Bytes().Text(staging + "one").U32(0).U32(1252).Get());
    lines = RunClient({
        Subscribe("A", CDataManager::kProtocol),
        Wait("A", DATA_SUBSCRIBE),
        Subscribe("B", CDataManager::kProtocol),
        Wait("B", DATA_SUBSCRIBE),
        Send("A", TRACK_ADD, TrackHex("Monza")),
        Wait("A", TRACK_ADD),
        Send("A", DATA_RESTORE, restore),
        Wait("A", DATA_RELOAD),
        Wait("B", DATA_RELOAD),
    });
    ASSERT_NE(std::find(lines.begin(), lines.end(), "DONE"), lines.end());
    std::vector<std::string> tracks = FullSet().tracks;
    ASSERT_EQ(tracks.size(), 2u);
    EXPECT_EQ(tracks.back().substr(9), "Spa");

    // A restore from outside, or one whose copy fails midway, leaves the data folder as it was.
    std::filesystem::create_directories(Data() + "Merges.data.restoring");
    WriteWholeFile(outside + "/Tracks.data", ReadWholeFile(staging + "one/Tracks.data"));
    const auto before = FolderSnapshot(Data());
    lines = RunClient({
        Subscribe("A", CDataManager::kProtocol),
        Wait("A", DATA_SUBSCRIBE),
        Send("A", DATA_RESTORE, Hex(Bytes().Text(outside).U32(0).U32(0).Get())),
        Send("A", DATA_RESTORE, restore),
        Send("A", DATA_VALIDATE_BACKUP, validate(staging + "one")),
        Wait("A", DATA_BACKUP_VALIDATED),
    });
    EXPECT_TRUE(With(lines, "A got 1 from 4").empty());
    auto after = FolderSnapshot(Data());
    after.erase("Log");
    auto expected = before;
    expected.erase("Log");
    EXPECT_EQ(after, expected);
    StopServer(*server);
    EXPECT_EQ(Check(shared).first, 0);
}

// A restore names the code page of the PC whose older files it brings: their 8-bit texts come
// back as UTF-8 from that code page, written at once, so that a server killed right after the
// restore does not convert them again with its own code page at the next start. What the server
// writes passes the checker.
TEST_F(DataManagerProgramTest, ARestoreConvertsTheTextsOfOlderFilesFromTheCodePageItNames)
{
    using namespace lists;
    // "Łódź ő": its letters are 0xA3 0xF3 0x9F 0xF5 in code page 1250, other letters in 1252.
    const std::string name =
        "\xC5\x81\xC3\xB3"
        "d\xC5\xBA \xC5\x91";
    const std::string staging = environment.DataFolder() + "Staging/older/";
    std::filesystem::create_directories(staging);
    const std::string legacy = "PYTHONUTF8=1 LEGACY_CODE_PAGE=cp1250 LEGACY_NAME='" + name + "' " +
                               std::string(PYTHON_PATH) + " " + LEGACY_PATH;
    ASSERT_EQ(RunCommand(legacy + " tracks 03010000 Km '" + staging + "Tracks.data' 2>&1"), "");
    ASSERT_EQ(RunCommand(legacy + " events 0302FFFF 5 FFFFFFFF 4 5 '" + staging + "Events.data' 2>&1"), "");
    ASSERT_EQ(ReadWholeFile(staging + "Tracks.data").find(name), std::string::npos) << "stored in 8 bits";

    const auto expectName = [&](const SFullDataSet& set) {
        EXPECT_NE(std::find(set.tracks.begin(), set.tracks.end(), IdAndName(5, name)), set.tracks.end());
        EXPECT_NE(std::find(set.events.begin(), set.events.end(), IdAndName(0x80000005, name)), set.events.end());
    };
    for (const int end : {SIGTERM, SIGKILL}) {
        SCOPED_TRACE(end);
        std::unique_ptr<ChildProgram> server = StartServer("server-" + std::to_string(end));
        const std::vector<std::string> lines = RunClient({
            Subscribe("A", CDataManager::kProtocol),
            Wait("A", DATA_SUBSCRIBE),
            Send("A", DATA_RESTORE, Hex(Bytes().Text(staging).U32(0).U32(1250).Get())),
            Wait("A", DATA_RELOAD),
        });
        ASSERT_NE(std::find(lines.begin(), lines.end(), "DONE"), lines.end());
        expectName(FullSet());
        ASSERT_TRUE(server->Signal(end));
        server->WaitExit(kProgramWait);

        const auto [exit, checked] = Check(environment.DataFolder());
        EXPECT_EQ(exit, 0);
        for (const char* line :
             {"ok Tracks.data: 2 tracks, version 0x050D0000", "ok Events.data: 2 events, version 0x050D0000"})
            EXPECT_NE(std::find(checked.begin(), checked.end(), line), checked.end()) << line;
        for (const char* file : {"Tracks.data", "Events.data"})
            EXPECT_NE(ReadWholeFile(Data() + file).find(name), std::string::npos) << file;

        server = StartServer("again-" + std::to_string(end));
        expectName(FullSet());
        StopServer(*server);
    }
}

// The texts of an older track restored under a code page: the whole stored length is
// converted, a zero byte in it included, and a code page without a conversion reads as 1252, so
// that what the server writes under its version is UTF-8, also after a restart.
TEST_F(DataManagerProgramTest, ARestoreConvertsWholeTextsAndReadsAnUnknownCodePageAsAnsi)
{
    using namespace lists;
    struct SCase {
        uint32_t codePage;
        std::string stored;  // the track's name in its 8 bits
        std::string name;    // as it comes back
    };
    const std::vector<SCase> cases = {
        {1252, std::string("ab\0\xE9z", 5), std::string("ab\0\xC3\xA9z", 6)},
        {1361, "Caf\xE9", "Caf\xC3\xA9"},
        {1250, std::string("\xA3\0d\x9F", 4), std::string("\xC5\x81\0d\xC5\xBA", 6)},
    };
    const std::string legacy = std::string(PYTHON_PATH) + " " + LEGACY_PATH;
    std::unique_ptr<ChildProgram> server = StartServer("server");
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.codePage);
        const std::string staging = environment.DataFolder() + "Staging/" + std::to_string(c.codePage) + "/";
        std::filesystem::create_directories(staging);
        // A name of the stored length in ASCII, replaced by the stored bytes.
        const std::string placeholder(c.stored.size(), 'Q');
        ASSERT_EQ(RunCommand("LEGACY_NAME=" + placeholder + " " + legacy + " tracks 03010000 Km '" + staging +
                             "Tracks.data' 2>&1"),
                  "");
        std::string bytes = ReadWholeFile(staging + "Tracks.data");
        const size_t at = bytes.find(placeholder);
        ASSERT_NE(at, std::string::npos);
        bytes.replace(at, placeholder.size(), c.stored);
        WriteWholeFile(staging + "Tracks.data", bytes);
        ASSERT_EQ(RunClient({Subscribe("A", CDataManager::kProtocol), Wait("A", DATA_SUBSCRIBE),
                             Send("A", DATA_RESTORE, Hex(Bytes().Text(staging).U32(0).U32(c.codePage).Get())),
                             Wait("A", DATA_RELOAD)},
                            "restore-" + std::to_string(c.codePage))
                      .back(),
                  "DONE");
        const std::vector<std::string> tracks = FullSet().tracks;
        EXPECT_NE(std::find(tracks.begin(), tracks.end(), IdAndName(5, c.name)), tracks.end());
        StopServer(*server);
        EXPECT_NE(ReadWholeFile(Data() + "Tracks.data").find(c.name), std::string::npos);
        EXPECT_EQ(Check(environment.DataFolder()).first, 0);
        server = StartServer("again-" + std::to_string(c.codePage));
        const std::vector<std::string> again = FullSet().tracks;
        EXPECT_NE(std::find(again.begin(), again.end(), IdAndName(5, c.name)), again.end());
    }
    StopServer(*server);
}

TEST_F(DataManagerProgramTest, TheEventStructureGoesOutAsXmlAndIntoAnotherEventOnce)
{
    using namespace lists;
    const uint32_t season = 0x80000001;
    const uint32_t juniors = 0x80000002;
    const uint32_t other = 0x80000003;
    CBaseRun heat;
    heat.m_name = "Heat 1";
    heat.m_eventId = juniors;
    heat.m_dateTime = 1778371200 + 86400 + 52215;
    std::unique_ptr<ChildProgram> server = StartServer("server");
    std::vector<std::string> lines = RunClient({
        Subscribe("A", CDataManager::kProtocol),
        Wait("A", DATA_SUBSCRIBE),
        Send("A", EVENT_ADD, EventHex(0, "Season", 0, 0xFFFFFFFF, 0xFFFFFFFF)),
        Wait("A", EVENT_ADD),
        Send("A", EVENT_ADD, EventHex(0, "Juniors", 0, season, 0xFFFFFFFF)),
        Wait("A", EVENT_ADD),
        Send("A", EVENT_ADD, EventHex(0, "Other season", 0, 0xFFFFFFFF, 0xFFFFFFFF)),
        Wait("A", EVENT_ADD),
        Send("A", EVENT_SUBSCRIBE, U32Hex(juniors)),
        Wait("A", EVENT_SUBSCRIBE),
        Send("A", COMPETITOR_ADD, CompetitorsHex(juniors, "7", "R7", 501)),
        Wait("A", COMPETITOR_ADD),
        Send("A", RUN_ADD, FormHex(heat)),
        Wait("A", RUN_ADD),
        Send("A", RUN_FILE_EXPORT, U32Hex(season)),
        Wait("A", RUN_FILE_EXPORT),
    });
    ASSERT_NE(std::find(lines.begin(), lines.end(), "DONE"), lines.end());
    CTTBuffer reply(16);
    const std::string payload = Payload(lines, "A", RUN_FILE_EXPORT);
    reply.WriteRaw(payload.data(), static_cast<uint32_t>(payload.size()));
    reply.SetPosition(0);
    uint32_t id = 0;
    std::string document;
    reply.Read(id).ReadText(document);
    EXPECT_EQ(id, season);
    const std::string path = environment.root + "/runs.xml";
    WriteWholeFile(path, document);
    if (HaveXmllint()) {
        std::string messages;
        EXPECT_TRUE(XmllintAccepts(path, messages)) << messages << document;
    }
    EXPECT_NE(document.find("registration=\"R7\""), std::string::npos) << document;

    const std::string import = Hex(Bytes().U32(other).Text(document).Get());
    lines = RunClient({
        Subscribe("A", CDataManager::kProtocol),
        Wait("A", DATA_SUBSCRIBE),
        Send("A", RUN_FILE_IMPORT, import),
        Wait("A", RUN_FILE_IMPORT),
        Send("A", RUN_FILE_IMPORT, import),
        Wait("A", RUN_FILE_IMPORT),
    });
    EXPECT_EQ(With(lines, "A got 288 from 4 "), (std::vector<std::string>{U32Hex(other), U32Hex(other)}));
    // The group, its competitor, then its run; the second time the same ones are changed.
    EXPECT_EQ(TypesOf(lines, "A"),
              (std::vector<int>{DATA_SUBSCRIBE, EVENT_ADD, EVENT_MODIFY, COMPETITOR_ADD, RUN_ADD, RUN_MODIFY,
                                RUN_FILE_IMPORT, EVENT_MODIFY, COMPETITOR_MODIFY, RUN_MODIFY, RUN_FILE_IMPORT}))
        << "the second import finds everything and creates nothing";
    const SFullDataSet set = FullSet();
    EXPECT_EQ(std::count_if(set.events.begin(), set.events.end(),
                            [](const std::string& e) { return e.substr(9) == "Juniors"; }),
              2);
    EXPECT_EQ(
        std::count_if(set.runs.begin(), set.runs.end(), [](const std::string& r) { return r.substr(9) == "Heat 1"; }),
        2);
    StopServer(*server);
    EXPECT_EQ(Check(environment.DataFolder()).first, 0);
}

}  // namespace
}  // namespace ravelo::test
