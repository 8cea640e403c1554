// Backups of the data manager (4), their check (6 and CDMBackupCheck) and restores (5).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "DataManagerFixture.h"
#include "server/ClientList.h"
#include "server/DMBackupCheck.h"
#include "server/DMTextConversion.h"
#include "server/DMTrack.h"
#include "server/DMTrackList.h"

namespace ravelo::test {
namespace {

namespace fs = std::filesystem;

constexpr uint16_t kConsole = 0x0100;
constexpr uint16_t kOther = 0x0101;

// Eight bytes: the version, then a zero that reads as a count of no records where the check looks
// at the count.
std::string Version(uint32_t version) { return Bytes().U32(version).U32(0).Get(); }

// --- The check --------------------------------------------------------------------------

struct SCheckCase {
    const char* what;
    std::map<std::string, std::string> files;  // name -> content
    // What CheckAll returns: 0 when every file passes, 1 when a file cannot be opened, holds no
    // whole version or is cut short, 2 when a file is newer than allowed.
    int expected;
};

// The limit handed to the check is 0x050D0000, so a track list of 0x050E0000 gives 2. Passing
// files have a limit of their own: 0x04020002 passes and 0x04020003 gives 2, though both lie below
// 0x050D0000. The case with two bad files shows the order: the one-byte Tracks.data gives 1 before
// the newer Runs.data could give 2. In the older field file a count of 2 with eight bytes behind
// it passes, while a count of 3 with three bytes behind it fails in the older run file.
TEST(DMBackupCheckTest, ResultsOfPreparedFolders)
{
    // clang-format off
    const SCheckCase cases[] = {
        {"an empty folder", {}, 0},
        {"current files", {{"Runs.data", Version(0x050D0000)}, {"Tracks.data", Version(0x03000000)}}, 0},
        {"an older passing file beside current runs", {{"Passings.dat", Version(0x03000000)}, {"Runs.data", Version(0x050D0000)}}, 0},
        {"an empty file", {{"Events.data", ""}}, 0},
        {"a newer track list", {{"Tracks.data", Version(0x050E0000)}}, 2},
        {"a newer track list spelt otherwise", {{"tracks.DATA", Version(0x050E0000)}}, 2},
        {"a newer notification list", {{"Notifications.data", Version(0x050E0000)}}, 2},
        {"a passing file newer than the passing layout", {{"Passings.data", Bytes().U32(0x04020003).Get()}}, 2},
        {"the current passing layout", {{"Passings.data", Bytes().U32(0x04020002).Get()}}, 0},
        {"the older passing name is the one checked", {{"Passings.dat", Version(0x03000000)}, {"Passings.data", Version(0x7F000000)}}, 0},
        {"three bytes hold no version", {{"Settings.data", std::string("\x01\x02\x03", 3)}}, 1},
        {"one byte holds no version", {{"Merges.data", std::string("\x05", 1)}}, 1},
        {"the first failing file decides", {{"Tracks.data", std::string("\x01", 1)}, {"Runs.data", Version(0x7F000000)}}, 1},
        {"the older event name before the current one", {{"EventSetup.dat", Version(0x7F000000)}, {"Events.data", Version(0x050D0000)}}, 2},
        {"an older run file cut after three of its bytes of records", {{"RunSetup.dat", Bytes().U32(0x04000000).U32(3).Get() + "abc"}}, 1},
        {"an older translation file cut in its count", {{"TxTranslationSetup.dat", Bytes().U32(0x03000000).Get() + "ab"}}, 1},
        {"an older field file whose bytes can hold its count", {{"Fields.data", Bytes().U32(0x03000000).U32(2).U32(0).U32(0).Get()}}, 0},
        {"a current run file is left to its load", {{"Runs.data", Bytes().U32(0x050D0000).U32(3).Get() + "abc"}}, 0},
    };
    // clang-format on
    for (const SCheckCase& c : cases) {
        // A new folder for each case, since a file left from the case before could decide the
        // result.
        TempFolder folder("check");
        for (const auto& [name, content] : c.files)
            WriteWholeFile(folder.Path() + "/" + name, content);
        EXPECT_EQ(CDMBackupCheck(0x050D0000, folder.Path()).CheckAll(), c.expected) << c.what;
    }
}

TEST(DMBackupCheckTest, ALinkOrAFolderUnderAListNameCannotBeOpened)
{
    TempFolder outside("outside");
    // The target holds a current version and would pass as a plain file, so the 1 below can only
    // come from the link.
    WriteWholeFile(outside.Path() + "/target", Version(0x050D0000));
    TempFolder folder("check");
    fs::create_symlink(outside.Path() + "/target", folder.Path() + "/Tracks.data");
    EXPECT_EQ(CDMBackupCheck(0x050D0000, folder.Path()).CheckAll(), 1);

    TempFolder other("check");
    fs::create_directory(other.Path() + "/Runs.data");
    EXPECT_EQ(CDMBackupCheck(0x050D0000, other.Path()).CheckAll(), 1);
}

// --- Backup, validation and restore through the messages ---------------------------------

class DataManagerBackupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dm.Start();
        dm.Subscribe(kConsole);
        dm.Subscribe(kOther);
        // Drops what starting and subscribing sent, so that a test finds only the messages and log
        // entries of its own steps.
        dm.sent.Clear();
    }
    // A restore sets the conversion code page outside the fixture's objects, so it would carry
    // over into the next test.
    void TearDown() override { SetConversionCodePage(0); }

    // The request goes out in the name of kConsole, a subscriber from SetUp on. The caller owns
    // the reply, which is null when the message has no direct answer.
    std::unique_ptr<CMessage> Send(uint16_t type, const std::string& payload)
    {
        auto request = DataManagerHarness::Request(type, kConsole, payload);
        return dm.Handle(*request);
    }
    // A folder below the shared folder, made.
    std::string Staging(const std::string& name)
    {
        const std::string path = dm.Shared() + name + "/";
        fs::create_directories(path);
        return path;
    }
    std::unique_ptr<CMessage> Backup(const std::string& folder)
    {
        return Send(DATA_BACKUP, Bytes().Text(folder).Get());
    }
    // A restore is never answered directly, whether it succeeds or is refused. Tests tell the
    // outcome from the reload messages, the log and the data folder.
    void Restore(const std::string& folder, uint32_t move = 0, uint32_t codePage = 1252)
    {
        EXPECT_EQ(Send(DATA_RESTORE, Bytes().Text(folder).U32(move).U32(codePage).Get()), nullptr);
    }
    // Gives the check's result as the reply carries it, or -1 for no reply or one of another type,
    // so that a missing answer cannot pass for a 0.
    int Validate(const std::string& folder)
    {
        auto reply = Send(DATA_VALIDATE_BACKUP, Bytes().Text(folder).U32(0).Get());
        if (reply == nullptr || reply->GetType() != DATA_BACKUP_VALIDATED)
            return -1;
        uint32_t result = 99;
        reply->Rewind();
        reply->Read(result);
        return static_cast<int>(result);
    }
    // Sends the track in its buffer form as a console would, so the list changes in the running
    // data manager and the test itself writes no file.
    void AddTrack(const std::string& name)
    {
        CBaseTrack track;
        track.m_name = name;
        CTTBuffer form(64);
        track.Serialize(form, false);
        Send(TRACK_ADD, BytesOf(form));
    }
    // Asks for the full data set as kConsole. The result is also empty when no reply comes, so a
    // test that expects tracks has to check the size.
    std::vector<std::string> Tracks()
    {
        auto reply = Send(DATA_FULL_SET, {});
        return reply != nullptr ? ReadFullDataSet(BytesOf(*reply)).tracks : std::vector<std::string>{};
    }
    bool LoggedAtPriority10(const std::string& label) const
    {
        for (const CLogItem& item : dm.sent.LogItems())
            if (item.GetLabel() == label && item.GetPriority() == 10)
                return true;
        return false;
    }
    // Destinations in the order of sending, with repeats kept, so comparing the whole vector also
    // catches a reload sent twice.
    std::vector<uint16_t> ReloadsTo() const
    {
        std::vector<uint16_t> modules;
        for (CMessage* m : dm.sent.Messages())
            if (m->GetType() == DATA_RELOAD)
                modules.push_back(m->GetDestModule());
        return modules;
    }

    DataManagerHarness dm;
};

TEST_F(DataManagerBackupTest, ABackupCopiesEveryDataFileAsItIsSaved)
{
    AddTrack("Spa");
    const std::string folder = Staging("Staging/one");
    WriteWholeFile(folder + "Other.txt", "stays");
    // A stale file under a list's name has to be overwritten, while Other.txt, which is no data
    // file, has to survive.
    WriteWholeFile(folder + "Tracks.data", "an older copy");
    auto reply = Backup(folder);
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->GetType(), DATA_BACKUP);
    EXPECT_EQ(reply->GetLength(), 0u);

    size_t compared = 0;
    for (const auto& entry : fs::directory_iterator(dm.Data())) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file() || entry.path().extension() != ".data")
            continue;
        EXPECT_EQ(ReadWholeFile(folder + name), ReadWholeFile(dm.Data() + name)) << name;
        ++compared;
    }
    // Without this lower bound the loop would also pass on a data folder with no files to compare.
    EXPECT_GE(compared, 10u) << "the lists, the passing file and the object store";
    EXPECT_EQ(ReadWholeFile(folder + "Other.txt"), "stays");
    EXPECT_NE(ReadWholeFile(folder + "Tracks.data").find("Spa"), std::string::npos) << "saved before the copy";
    EXPECT_EQ(dm.Logged("backupcreate"), std::vector<std::string>{"Backup created in directory: " + folder});
}

TEST_F(DataManagerBackupTest, FoldersOutsideTheSharedFolderAreRefused)
{
    TempFolder outside("outside");
    fs::create_directories(dm.Shared() + "Staging");
    fs::create_symlink(outside.Path(), dm.Shared() + "Staging/link");
    // The second path begins with the shared folder but climbs above it, and the link lies inside
    // by name but leads outside, so comparing the start of the path would not be enough to refuse
    // them. The others are a relative path, two existing folders that are not shared, and one that
    // does not exist.
    const std::string cases[] = {
        outside.Path(),
        dm.Shared() + "Staging/../../" + fs::path(outside.Path()).filename().string(),
        dm.Shared() + "Staging/link",
        "Staging",
        dm.Data(),
        dm.Backup(),
        dm.Shared() + "Missing",
    };
    for (const std::string& folder : cases) {
        dm.sent.Clear();
        auto reply = Backup(folder);
        ASSERT_NE(reply, nullptr) << folder << ": the client still gets its answer";
        EXPECT_TRUE(LoggedAtPriority10("backupcreate")) << folder;
        EXPECT_TRUE(dm.Logged("backupcreate").size() == 1) << folder;
        // Validation accepts more than a backup does: the data folder and its backup folder give 0
        // here although a backup into them was just refused. The remaining folders give 1.
        EXPECT_EQ(Validate(folder), folder == dm.Data() || folder == dm.Backup() ? 0 : 1) << folder;
    }
    EXPECT_TRUE(fs::is_empty(outside.Path())) << "nothing written outside";

    // A restore from outside changes nothing and tells nobody.
    WriteWholeFile(outside.Path() + "/Tracks.data", Version(0x050D0000));
    const auto before = FolderSnapshot(dm.Data());
    dm.sent.Clear();
    // The file outside has a current version and would pass the check, so what stops this restore
    // is where the folder lies.
    Restore(outside.Path());
    Restore(dm.Shared() + "Staging/link");
    EXPECT_EQ(FolderSnapshot(dm.Data()), before);
    EXPECT_TRUE(ReloadsTo().empty());
    EXPECT_TRUE(LoggedAtPriority10("backuprestore"));
}

TEST_F(DataManagerBackupTest, ABackupTargetLinkIsReplacedNotWrittenThrough)
{
    TempFolder outside("outside");
    WriteWholeFile(outside.Path() + "/victim", "untouched");
    const std::string folder = Staging("Staging/linked");
    // The link sits where the backup puts its track list. Opening that name for writing would
    // follow the link and overwrite the victim.
    fs::create_symlink(outside.Path() + "/victim", folder + "Tracks.data");
    Backup(folder);
    EXPECT_EQ(ReadWholeFile(outside.Path() + "/victim"), "untouched");
    EXPECT_FALSE(fs::is_symlink(folder + "Tracks.data"));
    EXPECT_EQ(ReadWholeFile(folder + "Tracks.data"), ReadWholeFile(dm.Data() + "Tracks.data"));
}

TEST_F(DataManagerBackupTest, ARestoreBringsBackTheBackupAndResetsEverySubscriber)
{
    AddTrack("Spa");
    const std::string folder = Staging("Staging/season");
    Backup(folder);
    AddTrack("Monza");
    const std::vector<std::string> withMonza = Tracks();
    // One track is there from the start, then Spa and Monza. The backup was made before Monza, so
    // two remain after the restore.
    ASSERT_EQ(withMonza.size(), 3u);
    EXPECT_EQ(Validate(folder), 0);

    dm.sent.Clear();
    Restore(folder, 0, 1250);
    // The console that asked for the restore is told to reload like the other subscriber.
    EXPECT_EQ(ReloadsTo(), (std::vector<uint16_t>{kConsole, kOther}));
    EXPECT_EQ(GetConversionCodePage(), 1250u);
    EXPECT_EQ(dm.Logged("backuprestore"),
              (std::vector<std::string>{"Backup restored from directory: " + folder, "Code page set to 1250"}));
    EXPECT_EQ(dm.manager->GetClients().GetCount(), 0);
    EXPECT_TRUE(Tracks().empty()) << "a former subscriber must subscribe again";

    dm.Subscribe(kConsole);
    const std::vector<std::string> restored = Tracks();
    ASSERT_EQ(restored.size(), 2u);
    // An entry has nine characters ahead of the track's name.
    EXPECT_EQ(restored.back().substr(9), "Spa");
    EXPECT_NE(ReadWholeFile(dm.Backup() + "Tracks.data").find("Monza"), std::string::npos)
        << "the replaced file is kept in the backup folder";
    EXPECT_TRUE(fs::exists(folder + "Tracks.data")) << "copied, not moved";
    // Until here the tracks could come from memory; the restart makes the data manager read them
    // from the data folder again.
    dm.Restart();
    dm.Subscribe(kConsole);
    EXPECT_EQ(Tracks(), restored) << "the restored files are the ones read after a restart";
}

TEST_F(DataManagerBackupTest, ARestoreWithoutObjectStoreSetsTheStoreAsideAndMoveEmptiesTheFolder)
{
    const std::string folder = Staging("Staging/tracks-only");
    Backup(folder);
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename() != "Tracks.data")
            fs::remove(entry.path());
    const std::string eventsBefore = ReadWholeFile(dm.Data() + "Events.data");
    // Copying and then removing leaves the track list under a lower-case name only, as the single
    // file of the backup.
    WriteWholeFile(folder + "tracks.data", ReadWholeFile(folder + "Tracks.data"));
    fs::remove(folder + "Tracks.data");

    Restore(folder, 1);
    EXPECT_TRUE(fs::exists(dm.Backup() + "Objects.data")) << "set aside, not deleted";
    EXPECT_TRUE(fs::exists(dm.Data() + "Objects.data")) << "a new, empty store";
    EXPECT_TRUE(fs::exists(dm.Data() + "Tracks.data")) << "restored under the data manager's spelling";
    EXPECT_FALSE(fs::exists(dm.Data() + "tracks.data"));
    // A list the backup does not hold keeps its file byte for byte; the object store is the
    // exception and starts anew.
    EXPECT_EQ(ReadWholeFile(dm.Data() + "Events.data"), eventsBefore);
    EXPECT_TRUE(fs::is_empty(folder)) << "moved";
}

TEST_F(DataManagerBackupTest, AFailingRestoreLeavesTheDataFolderAsItWas)
{
    AddTrack("Spa");
    const std::string folder = Staging("Staging/broken");
    Backup(folder);
    AddTrack("Monza");
    // Puts Monza on disk before the snapshots are taken. Otherwise a save during the restore could
    // change the files and look like a trace of the failed restore.
    dm.manager->SaveAllModified();

    struct SFault {
        const char* what;
        std::function<void()> prepare;
    };
    // The faults are functions so that each is set up only when its turn comes. A folder under the
    // temporary name makes that copy fail, and the newer Runs.data makes the check give 2.
    const SFault faults[] = {
        {"a copy fails after the first one", [&] { fs::create_directory(dm.Data() + "Merges.data.restoring"); }},
        {"the backup check fails", [&] { WriteWholeFile(folder + "Runs.data", Version(0x7F000000)); }},
    };
    for (const SFault& fault : faults) {
        fault.prepare();
        // Taken after the fault is prepared, so the planted folder counts as part of the state to
        // keep. Temporary copies left behind by the restore would show up as a difference.
        const auto before = FolderSnapshot(dm.Data());
        dm.sent.Clear();
        Restore(folder);
        EXPECT_TRUE(ReloadsTo().empty()) << fault.what;
        EXPECT_TRUE(LoggedAtPriority10("backuprestore")) << fault.what;
        auto after = FolderSnapshot(dm.Data());
        EXPECT_EQ(after, before) << fault.what;
        EXPECT_EQ(Tracks().size(), 3u) << fault.what << ": the lists are as they were";
        // Clears the first fault, so that the second restore fails because of its own. In the
        // second round there is nothing to remove.
        fs::remove_all(dm.Data() + "Merges.data.restoring");
    }
}

}  // namespace
}  // namespace ravelo::test
