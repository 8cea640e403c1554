// Events, runs and merges keep their children in the real object store of a data manager on a
// temporary folder: keys, when values are written, what old, newer and damaged values load, and
// how failed writes, failed commits and a missing store keep the changes.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "DataManagerFixture.h"
#include "framework/kernel/TTBuffer.h"
#include "server/DMAnnouncement.h"
#include "server/DMCompetitor.h"
#include "server/DMCompetitorContainer.h"
#include "server/DMEvent.h"
#include "server/DMMerge.h"
#include "server/DMMergeRow.h"
#include "server/DMStoredObject.h"

namespace ravelo::test {
namespace {

// A client is the triple passed to Subscribe and Unsubscribe. The tests change just the first
// value, kConsole or kOther, to get two distinct clients on one kernel and computer.
constexpr uint16_t kConsole = 0x38;
constexpr uint16_t kOther = 0x39;
constexpr uint32_t kKernel = 77;
constexpr int64_t kComputer = 0x1234;

// Store and Stored go through the manager's object store, while Rows opens the database by its
// path and therefore sees committed rows. The harness outlives the test body, so objects built
// there on a reference to its manager are destroyed before that manager.
class DMStoredObjectTest : public ::testing::Test {
protected:
    void SetUp() override { dm.Start(); }

    std::string Db() const { return dm.Data() + "Objects.data"; }
    // Gives one "key|length" line per row, each ended by a newline, and an empty string for an
    // empty table. The sort by key keeps the expected text independent of the order of writing.
    std::string Rows() const { return Sqlite(Db(), "SELECT key, length(value) FROM file ORDER BY key"); }
    // Plants a value under a key before an object loads it. A failed ASSERT in here returns from
    // this helper and not from the calling test.
    void Store(const std::string& key, const std::string& bytes)
    {
        CTTBuffer value(16);
        value.WriteRaw(bytes.data(), static_cast<uint32_t>(bytes.size()));
        ASSERT_TRUE(dm.manager->SetObject(key, value));
    }
    // Returns the whole stored value with its zero padding, which is why callers cut it with
    // substr before comparing it with the bytes they wrote. EXPECT is used because ASSERT cannot
    // stand in a function that returns a value.
    std::string Stored(const std::string& key)
    {
        CTTBuffer value(16);
        EXPECT_TRUE(dm.manager->GetObject(key, value));
        return std::string(reinterpret_cast<const char*>(value.GetData()), value.GetLength());
    }
    // Picks the log items of priority 10 in the order they were sent. The result is a new vector
    // each time, so a later call also sees items logged in between.
    std::vector<CLogItem> PriorityTen() const
    {
        std::vector<CLogItem> items;
        for (const CLogItem& item : dm.sent.LogItems())
            if (item.GetPriority() == 10)
                items.push_back(item);
        return items;
    }
    // The pointer that SetAt hands back is deleted, and deleting null does nothing, so a new id
    // needs no check. Id 4 gets transponder 1004. The ten empty values match the ten general
    // fields.
    static void AddCompetitor(CObjectMap<uint32_t, CDMCompetitor>& map, uint32_t id, const std::string& number)
    {
        auto* c = new CDMCompetitor;
        c->m_id = id;
        c->m_number = number;
        c->m_transponders = {1000 + id};
        c->m_additional.assign(10, "");
        delete map.SetAt(id, c);
    }
    // The same for a container whose Insert takes no key: the id has to be in the competitor
    // before it is inserted. No transponder is set here.
    static void AddCompetitor(CDMCompetitorContainer& competitors, uint32_t id, const std::string& number)
    {
        auto* c = new CDMCompetitor(id);
        c->m_number = number;
        c->m_additional.assign(10, "");
        competitors.Insert(c);
    }
    // Ids 1 and 3 get the timestamps 1000000 and 3000000. The product is computed in 32 bits, so
    // ids have to stay below 4295.
    static void AddAnnouncement(CDMAnnouncementContainer& announcements, uint32_t id, const std::string& text)
    {
        auto* a = new CDMAnnouncement;
        a->m_id = id;
        a->m_timestamp = 1000000 * id;
        a->m_text = text;
        announcements.Insert(a);
    }

    DataManagerHarness dm;
};

// The owner bit is 0x80000000 for events, 0x40000000 for runs and 0x20000000 for merges, followed
// by eight digits in the key: run 0x1A becomes 4000001A. The bit is merged in and not added, so
// ids 5 and 0x80000005 name the same event.
TEST_F(DMStoredObjectTest, KeysCarryTheOwnerBitInUpperCaseHexadecimal)
{
    const CDMFieldList& fields = dm.manager->GetGeneralFields();
    EXPECT_EQ(CDMEvent(*dm.manager, 5, &fields).GetKey(), "event80000005");
    EXPECT_EQ(CDMEvent(*dm.manager, 0x80000005, &fields).GetKey(), "event80000005");
    EXPECT_EQ(CDMStoredRun(*dm.manager, 0x1A, &fields).GetKey(), "run4000001A");
    EXPECT_EQ(CDMMerge(*dm.manager, 3).GetKey(), "merge20000003");
}

TEST_F(DMStoredObjectTest, TheLastSubscriberToLeaveSavesOnceAndOnlyAChange)
{
    // The run has no value in the store yet, and subscribing still loads it, as an empty run.
    CDMStoredRun run(*dm.manager, 0x1A, &dm.manager->GetGeneralFields());
    EXPECT_TRUE(run.Subscribe(kConsole, kKernel, kComputer));
    EXPECT_TRUE(run.IsLoaded());
    EXPECT_TRUE(run.Unsubscribe(kConsole, kKernel, kComputer));
    EXPECT_FALSE(run.IsLoaded());
    EXPECT_EQ(Rows(), "") << "an object followed without a change writes nothing";

    // Subscribing again after the unload loads the object afresh, so one object can go through
    // several rounds of load and save.
    run.Subscribe(kConsole, kKernel, kComputer);
    EXPECT_FALSE(run.Subscribe(kConsole, kKernel, kComputer)) << "a second subscription of one client";
    run.Subscribe(kOther, kKernel, kComputer);
    EXPECT_EQ(run.GetClientCount(), 2);
    AddCompetitor(*run.GetCompetitors(), 4, "44");
    run.SetModified();
    // One client is still following, so the change stays in memory and the table stays empty until
    // the other one leaves.
    run.Unsubscribe(kConsole, kKernel, kComputer);
    EXPECT_EQ(Rows(), "");
    EXPECT_TRUE(run.IsLoaded());
    run.Unsubscribe(kOther, kKernel, kComputer);
    EXPECT_EQ(Rows(), "run4000001A|4096\n") << "a value of about 100 bytes is stored as 4096";
    EXPECT_FALSE(run.IsLoaded());
    // The client list goes away with the last client, and an Unsubscribe that finds no such client
    // reports false.
    EXPECT_EQ(run.GetClients(), nullptr);
    EXPECT_FALSE(run.Unsubscribe(kOther, kKernel, kComputer));
}

TEST_F(DMStoredObjectTest, ChildrenComeBackAsTheyWereSaved)
{
    const CDMFieldList& fields = dm.manager->GetGeneralFields();
    std::string saved;
    {
        // The scope destroys the first run, so the second one below can get its children from the
        // store alone.
        CDMStoredRun run(*dm.manager, 0x1A, &fields);
        run.Subscribe(kConsole, kKernel, kComputer);
        // Ids go in as 9 then 2 and announcements as 3 then 1, so the stored order shows sorting
        // by id and not the order of insertion.
        AddCompetitor(*run.GetCompetitors(), 9, "9");
        AddCompetitor(*run.GetCompetitors(), 2, "2");
        AddAnnouncement(*run.GetAnnouncements(), 3, "Pit lane open");
        AddAnnouncement(*run.GetAnnouncements(), 1, "Green flag");
        run.SetModified();
        ASSERT_TRUE(run.SaveObject(true));
        EXPECT_FALSE(run.IsModified());
        EXPECT_TRUE(run.IsLoaded()) << "a save leaves a followed object loaded";
        saved = Stored("run4000001A");
    }
    // Value: version, competitors 2 then 9, announcements 1 then 3.
    EXPECT_EQ(saved.substr(0, 12), Bytes().U32(0x050D0000).U32(2).U32(2).Get());
    // The twelve bytes checked above are the version, the competitor count 2 and the first
    // competitor's id 2.
    CDMStoredRun again(*dm.manager, 0x1A, &fields);
    again.Subscribe(kConsole, kKernel, kComputer);
    ASSERT_EQ(again.GetCompetitors()->GetCount(), 2);
    EXPECT_EQ(again.GetCompetitors()->Lookup(9)->m_number, "9");
    // The next id is one above the highest loaded id: 9 gives 10 here although 3 to 8 are free,
    // and announcement 3 gives 4 below.
    EXPECT_EQ(again.GetNextCompetitorId(), 10u);
    ASSERT_EQ(again.GetAnnouncements()->GetCount(), 2);
    EXPECT_EQ(again.GetAnnouncements()->GetAnnouncement(3)->m_text, "Pit lane open");
    EXPECT_EQ(again.GetAnnouncements()->GetNextId(), 4u);
    // Nothing has changed since the load. The mark asks for a rewrite; without it the comparison
    // could pass against the value of the first save.
    again.SetModified();
    ASSERT_TRUE(again.SaveObject(false));
    EXPECT_TRUE(Stored("run4000001A") == saved) << "what was read is written the same";
}

TEST_F(DMStoredObjectTest, NewerValuesLeaveEventsEmptyButMergesReadThem)
{
    // 0x050E0000 lies above the 0x050D0000 that saves write. The count of 1 promises a competitor,
    // so an attempt to read it would show in the count or the log.
    Store("event80000005", Bytes().U32(0x050E0000).U32(1).Get() + std::string(200, 'x'));
    CDMEvent event(*dm.manager, 5, &dm.manager->GetGeneralFields());
    // Loading happens inside Subscribe, so the count is taken just before it and leaves out what
    // startup logged.
    const size_t logsBefore = dm.sent.LogItems().size();
    event.Subscribe(kConsole, kKernel, kComputer);
    EXPECT_EQ(event.GetCompetitors()->GetCount(), 0);
    EXPECT_EQ(dm.sent.LogItems().size(), logsBefore) << "nothing is logged";

    CDMMergeRow row;
    row.m_rowId = 6;
    row.m_number = "66";
    CTTBuffer rowBytes(16);
    // The row is written by its own WriteRecord, so under the higher version number the bytes have
    // the current layout. The 0 after it is an empty count following the rows.
    row.WriteRecord(rowBytes);
    Store("merge20000003", Bytes().U32(0x050E0000).U32(1).Get() +
                               std::string(reinterpret_cast<const char*>(rowBytes.GetData()), rowBytes.GetLength()) +
                               Bytes().U32(0).Get());
    CDMMerge merge(*dm.manager, 3);
    merge.Subscribe(kConsole, kKernel, kComputer);
    ASSERT_EQ(merge.GetRows()->GetCount(), 1);
    EXPECT_EQ(merge.GetRows()->Lookup(6)->m_number, "66");
}

TEST_F(DMStoredObjectTest, ADamagedValueLoadsNothingAndIsKeptWhenReplaced)
{
    // Padding zeros read as empty records: the damage must reach past the stored length.
    const std::string damaged = Bytes().U32(0x050D0000).U32(100000).U32(1).Text("only part").Get();
    // A count of 100000 cannot fit in the 4096 bytes stored, so reading is bound to run off the
    // end, after a first record with id 1.
    Store("run40000002", damaged);
    CDMStoredRun run(*dm.manager, 2, &dm.manager->GetGeneralFields());
    run.Subscribe(kConsole, kKernel, kComputer);
    EXPECT_EQ(run.GetCompetitors()->GetCount(), 0) << "not even the records before the damage";
    // Exactly one item is expected, so the load reports the damage once.
    ASSERT_EQ(PriorityTen().size(), 1u);
    EXPECT_EQ(PriorityTen()[0].GetMessage(),
              "Stored value [ run40000002 ] cannot be read (damaged) and was not loaded.");

    // The load left the damaged bytes under their key. The save on the last Unsubscribe first
    // copies them to the "-unread-1" key and then writes the new value with one competitor of id
    // 1.
    AddCompetitor(*run.GetCompetitors(), 1, "1");
    run.SetModified();
    run.Unsubscribe(kConsole, kKernel, kComputer);
    EXPECT_EQ(Stored("run40000002-unread-1").substr(0, damaged.size()), damaged);
    EXPECT_EQ(Stored("run40000002").substr(0, 12), Bytes().U32(0x050D0000).U32(1).U32(1).Get());
}

TEST_F(DMStoredObjectTest, ValuesThatCannotBeReadAreNotLoadedAndNotLost)
{
    // An older layout whose comment runs past the end of the value.
    const std::string older = Bytes().U32(0x05080000).U32(1).U32(7).Text("older layout").U32(0x7FFFFFFF).Get();
    Store("event80000007", older);
    CDMEvent event(*dm.manager, 7, &dm.manager->GetGeneralFields());
    // The comment claims 0x7FFFFFFF bytes, far more than the value holds, so the length has to be
    // checked against the end in the reader for older layouts too.
    event.Subscribe(kConsole, kKernel, kComputer);
    EXPECT_EQ(event.GetCompetitors()->GetCount(), 0);
    ASSERT_FALSE(PriorityTen().empty());
    EXPECT_EQ(PriorityTen().back().GetMessage(),
              "Stored value [ event80000007 ] cannot be read (damaged) and was not loaded.");
    // The event is saved without any competitor. Even an empty replacement must not overwrite the
    // unread value before it is copied aside.
    event.SetModified();
    ASSERT_TRUE(event.SaveObject(true));
    EXPECT_EQ(Stored("event80000007-unread-1").substr(0, older.size()), older);
}

// Another connection holds the write lock: the save fails, and the object stays loaded and
// modified without clients until a later save gets through.
TEST_F(DMStoredObjectTest, AFailedWriteKeepsTheObjectModifiedAndLoaded)
{
    CDMMerge merge(*dm.manager, 3);
    merge.Subscribe(kConsole, kKernel, kComputer);
    AddAnnouncement(*merge.GetAnnouncements(), 0, "Final");
    merge.SetModified();

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(Db().c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's write lock at once, whereas a plain BEGIN would take none
    // before its first statement. The merge's save then finds the store locked.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr), SQLITE_OK);
    // The last client leaves and the save fails, so the usual unload must not happen: memory holds
    // the one copy of the change.
    merge.Unsubscribe(kConsole, kKernel, kComputer);
    EXPECT_TRUE(merge.IsLoaded());
    EXPECT_TRUE(merge.IsModified());
    EXPECT_FALSE(merge.SaveObject(true));
    // The lock has to be released before the retry below, which would otherwise fail like the one
    // above.
    sqlite3_exec(other, "ROLLBACK;", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(Rows(), "");

    ASSERT_TRUE(merge.SaveObject(true));
    EXPECT_FALSE(merge.IsLoaded()) << "stored, and no client follows it";
    EXPECT_EQ(Rows(), "merge20000003|4096\n");
    // The merge was unloaded, so this text comes from the store. It also shows that 0 is a valid
    // announcement id.
    merge.Subscribe(kOther, kKernel, kComputer);
    EXPECT_EQ(merge.GetAnnouncements()->GetAnnouncement(0)->m_text, "Final");
}

// A save inside a transaction counts once the commit is through; a commit that fails leaves
// the object modified.
TEST_F(DMStoredObjectTest, AFailedCommitKeepsTheObjectModified)
{
    CDMEvent event(*dm.manager, 1, &dm.manager->GetGeneralFields());
    event.Subscribe(kConsole, kKernel, kComputer);
    AddCompetitor(*event.GetCompetitors(), 1, "1");
    event.SetModified();

    // The manager's transaction is opened first, so the save below succeeds as a write but is not
    // yet final.
    ASSERT_TRUE(dm.manager->BeginTransaction());
    ASSERT_TRUE(event.SaveObject(true));
    EXPECT_TRUE(event.IsModified()) << "not yet committed";
    sqlite3* reader = nullptr;
    // A plain BEGIN takes no lock. The SELECT takes the shared one, and the open transaction keeps
    // it after the SELECT has finished.
    ASSERT_EQ(sqlite3_open(Db().c_str(), &reader), SQLITE_OK);
    // The reader's open transaction holds its shared lock, which the commit cannot get past.
    ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM file;", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_FALSE(dm.manager->CommitTransaction());
    sqlite3_exec(reader, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(reader);
    EXPECT_TRUE(event.IsModified());
    EXPECT_EQ(Rows(), "") << "the transaction was rolled back";

    // The event is still marked modified, so the same steps can simply be repeated. The mark goes
    // after the commit succeeds.
    ASSERT_TRUE(dm.manager->BeginTransaction());
    ASSERT_TRUE(event.SaveObject(true));
    ASSERT_TRUE(dm.manager->CommitTransaction());
    EXPECT_FALSE(event.IsModified());
    EXPECT_EQ(Rows(), "event80000001|4096\n");
}

// While the store cannot be opened objects load empty and keep their changes; once it opens
// again, the value that was never read is kept aside before the first save replaces it.
TEST_F(DMStoredObjectTest, AStoreThatCannotBeOpenedIsTriedAgainAndLosesNothing)
{
    // A valid run with no competitors and no announcements: the version and two zero counts.
    Store("run40000005", Bytes().U32(0x050D0000).U32(0).U32(0).Get());
    const std::string before = Stored("run40000005");
    // The manager goes first, so the database is no longer open when it is renamed.
    dm.manager.reset();
    std::filesystem::rename(Db(), dm.Data() + "Objects.away");
    // A directory under the database's name makes opening fail, since SQLite cannot open a
    // directory as a file.
    std::filesystem::create_directories(Db());
    dm.Restart();
    EXPECT_FALSE(dm.manager->HasObjectStore());
    bool reported = false;
    // rfind with position 0 matches at the start of the message alone, so the reason that follows
    // the path is left open.
    for (const CLogItem& item : PriorityTen())
        reported |= item.GetMessage().rfind("Object store [ " + Db() + " ] cannot be used", 0) == 0;
    EXPECT_TRUE(reported);

    CDMStoredRun run(*dm.manager, 5, &dm.manager->GetGeneralFields());
    // With no store there is nothing to read, so the run loads empty although a value exists in
    // the renamed file.
    run.Subscribe(kConsole, kKernel, kComputer);
    AddAnnouncement(*run.GetAnnouncements(), 0, "While away");
    run.SetModified();
    run.Unsubscribe(kConsole, kKernel, kComputer);
    EXPECT_TRUE(run.IsLoaded());
    EXPECT_TRUE(run.IsModified());

    // The directory is empty, so remove can delete it, and it has to go before the file can take
    // its name back.
    std::filesystem::remove(Db());
    std::filesystem::rename(dm.Data() + "Objects.away", Db());
    // The manager opens the store again during this call, without a restart.
    dm.manager->SaveAllModified();
    EXPECT_TRUE(dm.manager->HasObjectStore());
    ASSERT_TRUE(run.SaveObject(true));
    EXPECT_FALSE(run.IsLoaded());
    // The run never saw this value, so its save treats it like an unreadable one and keeps a copy.
    EXPECT_EQ(Stored("run40000005-unread-1").substr(0, before.size()), before);
    run.Subscribe(kOther, kKernel, kComputer);
    EXPECT_EQ(run.GetAnnouncements()->GetAnnouncement(0)->m_text, "While away");
    EXPECT_EQ(Sqlite(Db(), "PRAGMA integrity_check"), "ok\n");
}

}  // namespace
}  // namespace ravelo::test
