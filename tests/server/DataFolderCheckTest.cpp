// The independent data-folder checker (check_data_folder.py) against what the data manager
// writes, and the data manager against values that the checker writes from the record tables:
// both sides must agree on every field of every record, through a real "Objects.data".

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "DataFolderChecker.h"
#include "DataManagerFixture.h"
#include "framework/data/BaseRun.h"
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

// The first part of the client triple; the tests fill the other two with 1 and 2.
constexpr uint16_t kConsole = 0x38;

// The manager and the checker meet only through files in the temporary folder, so a mistake in the
// record layout on one side shows up as a difference in the checker's output.
class DataFolderCheckTest : public ::testing::Test {
protected:
    void SetUp() override { dm.Start(); }
    std::string Db() const { return dm.Data() + "Objects.data"; }

    DataManagerHarness dm;
};

// Sets fields to values that are easy to misread, such as negative, 16-bit and non-ASCII ones,
// saves them and compares the checker's listing as text.
TEST_F(DataFolderCheckTest, WhatTheDataManagerWritesPassesFieldByField)
{
    const CDMFieldList& fields = dm.manager->GetGeneralFields();
    {
        CDMStoredRun run(*dm.manager, 0x1A, &fields);
        // The children exist only while the object is loaded, so it needs a client before
        // GetCompetitors can be filled.
        run.Subscribe(kConsole, 1, 2);
        auto* c = new CDMCompetitor;
        c->m_id = 4;
        c->m_number = "44";
        c->m_lastName = "Ek";
        // The checker lists this in decimal: 0x20000010 is 536870928.
        c->m_transponders = {0x20000010};
        c->m_drivers = {"A", "B"};
        // Two values are set although there are ten general fields. The listing shows [x,y], so
        // saving does not fill up the rest.
        c->m_additional = {"x", "y"};
        c->m_points = 2.5;
        // The field takes 16 bits and the checker reads it as unsigned, so -1 is listed as 65535,
        // the same figure as the start position 0xFFFF below.
        c->m_correctionLaps = -1;
        c->m_startPosition = 0xFFFF;
        c->m_minimumLapTime = 30000000;
        run.GetCompetitors()->SetAt(4, c);
        auto* a = new CDMAnnouncement;
        a->m_id = 2;
        a->m_timestamp = 1234567;
        a->m_flags = 1;
        // The text is non-ASCII, so the match below also covers the encoding that both sides use
        // for strings.
        a->m_text = "Caf\u00e9";
        run.GetAnnouncements()->Insert(a);
        run.SetModified();
        ASSERT_TRUE(run.SaveObject(true));

        CDMMerge merge(*dm.manager, 3);
        merge.Subscribe(kConsole, 1, 2);
        auto* row = new CDMMergeRow;
        row->m_rowId = 1;
        row->m_number = "9";
        row->m_status = 2;
        auto* cell = new CBaseMergeCell;
        // Listed as runid=1073741850, which is 0x4000001A. The cell's competitor id is not set
        // here and comes out as 4294967295, or 0xFFFFFFFF.
        cell->m_runId = 0x4000001A;
        cell->m_points = 10.0;
        row->AddCell(cell);
        merge.GetRows()->SetAt(1, row);
        merge.SetModified();
        ASSERT_TRUE(merge.SaveObject(true));

        // An event without children is the smallest value: the version and one zero count, 8
        // bytes, padded to 4096 in the store.
        CDMEvent event(*dm.manager, 7, &fields);
        event.Subscribe(kConsole, 1, 2);
        event.SetModified();
        ASSERT_TRUE(event.SaveObject(true));
    }
    // The fields live in their own file, so they are written separately from the three objects for
    // the checker to find them.
    dm.manager->SaveFields(0);

    // The second argument asks for the listing of single records, which the field checks below
    // search.
    const SChecked checked = Check(dm.Shared(), true);
    // The checker's whole output is attached to the failure, since a missing line alone would not
    // show which field differs.
    EXPECT_EQ(checked.exit, 0) << checked.All();
    EXPECT_TRUE(checked.Has("ok FieldInfo.data: 10 fields, version 0x050D0000")) << checked.All();
    EXPECT_TRUE(checked.Has("ok Objects.data: integrity ok, 3 values")) << checked.All();
    EXPECT_TRUE(
        checked.Has("run4000001A competitor id=4 registration= comment= transponders=[536870928] "
                    "drivers=[A,B] additional=[x,y] flags=0 number=44 class= startposition=65535 "
                    "gridcomment= status=0 driverregistration= firstname= lastname=Ek points=2.5 "
                    "selectedmaintransponderindex=0 unkeyed= correctiontotaltime=0 correctionlaps=65535 "
                    "correctionbestlaptime=0 correctionpoints=0.0 correctionposition=0 "
                    "minimumlaptime=30000000"))
        << checked.All();
    EXPECT_TRUE(checked.Has("run4000001A announcement id=2 timestamp=1234567 flags=1 text=Caf\u00e9")) << checked.All();
    EXPECT_EQ(checked.Starting("merge20000003 row ").size(), 1u);
    EXPECT_NE(checked.All().find("cells=[runid=1073741850 competitorid=4294967295"), std::string::npos);
    EXPECT_TRUE(checked.Has("event80000007 version=0x050D0000 bytes=8 stored=4096")) << checked.All();
    // The third general field, counted from 0, stands for the whole field file: its caption, key,
    // numbers and empty choices must all match.
    EXPECT_TRUE(
        checked.Has("FieldInfo.data field 2 caption=Make key=lgHeader_CarAdditional2 numbers=50,100,0,0,0 "
                    "choices="))
        << checked.All();
}

TEST_F(DataFolderCheckTest, ValuesWrittenFromTheTablesLoadAndAreWrittenBackTheSame)
{
    // The echo prints the checker's exit status, so comparing with "0" and a newline requires
    // success and no other output.
    ASSERT_EQ(RunCommand(Checker() + " --write-sample '" + Db() + "'; echo $?"), "0\n");
    // This listing is taken before the manager has loaded or saved any of the values. It is the
    // reference for the comparison at the end.
    const SChecked before = Check(dm.Shared(), true);
    ASSERT_EQ(before.exit, 0) << before.All();

    const CDMFieldList& fields = dm.manager->GetGeneralFields();
    CDMEvent event(*dm.manager, 0x21, &fields);
    CDMStoredRun run(*dm.manager, 0x22, &fields);
    CDMMerge merge(*dm.manager, 0x23);
    // The values were put in the database by another process, so the objects are subscribed after
    // that; subscribing is what loads them. The base class pointer lets one loop serve all three
    // kinds.
    for (CDMStoredObject* object : std::vector<CDMStoredObject*>{&event, &run, &merge})
        object->Subscribe(kConsole, 1, 2);

    ASSERT_EQ(event.GetCompetitors()->GetCount(), 2);
    // Id 3 must exist, and the null check stops the test before the pointer is used.
    const CBaseCompetitor* c = event.GetCompetitors()->GetCompetitor(3);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->m_number, "33");
    EXPECT_EQ(c->m_lastName, "Str\u00f6m");
    EXPECT_EQ(c->m_name, "J\u00f6rg Str\u00f6m");
    // The stored list is 0 and 4003; reading skips the 0, so one transponder is left.
    EXPECT_EQ(c->m_transponders, std::vector<uint32_t>{4003}) << "the stored 0 is dropped";
    // Two values are stored, nat and sponsor. Loading adds eight empty ones to reach the number of
    // general fields.
    EXPECT_EQ(c->m_additional.size(), 10u) << "fitted to the ten general fields";
    EXPECT_EQ(c->m_points, 3.5);
    EXPECT_EQ(c->m_correctionPoints, 0.25);
    // A negative time must keep its sign, just as the fractions above must come back exactly; 3.5
    // and 0.25 have exact binary forms, so plain equality works.
    EXPECT_EQ(c->m_correctionTotalTime, -2000000);
    EXPECT_EQ(c->m_tla, "JST");
    ASSERT_EQ(run.GetAnnouncements()->GetCount(), 2);
    EXPECT_EQ(run.GetAnnouncements()->GetAnnouncement(0)->m_text, "Gr\u00fcn");
    // The next id is one above the highest loaded, so the two announcements reach up to id 4.
    EXPECT_EQ(run.GetAnnouncements()->GetNextId(), 5u);
    ASSERT_EQ(merge.GetRows()->GetCount(), 1);
    // The map hands out the row by its base type, and the cast reaches the members that belong to
    // the merge row.
    const auto* row = static_cast<const CDMMergeRow*>(merge.GetRows()->Lookup(2));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->m_status, 4);
    EXPECT_EQ(row->GetCellCount(), 1);
    EXPECT_EQ(row->GetTotal()->m_points, 25.0);
    // Unlike the event's competitor, the row is not fitted to the general fields and still has two
    // values after loading.
    EXPECT_EQ(row->m_additional, (std::vector<std::string>{"nat", "sponsor"})) << "merge rows keep their values";

    for (CDMStoredObject* object : std::vector<CDMStoredObject*>{&event, &run, &merge}) {
        // Nothing was edited, so the mark is what gets each value written again from memory.
        object->SetModified();
        ASSERT_TRUE(object->SaveObject(true));
    }
    const SChecked after = Check(dm.Shared(), true);
    ASSERT_EQ(after.exit, 0) << after.All();
    // Only what the reading changes on purpose differs: zero transponders and the fitted values.
    auto normalised = [](std::string line) {
        // Each pattern turns one side into the other: "transponders=[0,4003]" from before the load
        // becomes "[4003]", and the ten values written after it shrink back to [nat,sponsor].
        // Other differences remain visible.
        for (const char* from : {"transponders=[0,", "additional=[nat,sponsor,,,,,,,,]"}) {
            const std::string to =
                std::string(from) == "transponders=[0," ? "transponders=[" : "additional=[nat,sponsor]";
            // The search starts again from the beginning after each replacement. It ends because
            // every replacement is shorter than its pattern, so the line keeps shrinking.
            for (size_t at = line.find(from); at != std::string::npos; at = line.find(from))
                line.replace(at, std::string(from).size(), to);
        }
        return line;
    };
    // Only record lines are compared. The summary line of a value gives its byte count, which
    // changes when the fitted values are written.
    std::vector<std::string> expected;
    for (const std::string& line : before.lines)
        if (line.find(" competitor ") != std::string::npos || line.find(" row ") != std::string::npos ||
            line.find(" announcement ") != std::string::npos)
            expected.push_back(normalised(line));
    std::vector<std::string> got;
    for (const std::string& line : after.lines)
        if (line.find(" competitor ") != std::string::npos || line.find(" row ") != std::string::npos ||
            line.find(" announcement ") != std::string::npos)
            got.push_back(normalised(line));
    EXPECT_EQ(got, expected);
    // Two empty lists would also be equal, so the count proves that records were compared. The
    // event's two competitors, the run's two announcements and the merge's row make up five of the
    // seven.
    EXPECT_EQ(expected.size(), 7u);
}

// The checker itself finds the faults it is there for.
TEST_F(DataFolderCheckTest, TheCheckerRefusesDamagedFiles)
{
    dm.manager->SaveFields(0);
    // The untouched folder must pass first; otherwise a later failure could not be put down to the
    // damage done in a case.
    ASSERT_EQ(Check(dm.Shared()).exit, 0);
    // The manager is gone before files are changed under it, so it can neither hold them open nor
    // write them again.
    dm.manager.reset();
    // The intact bytes are kept in memory, both to build the damaged versions and to restore the
    // file.
    const std::string fields = ReadWholeFile(dm.Data() + "FieldInfo.data");
    // A run whose one range reaches past the (empty) passing file.
    CTTBuffer runs(64);
    CBaseRun run;
    run.m_id = 0x40000001;
    // Version and a count of one run, then the run's parts in the order the checker reads them.
    // The last line adds one range from 0 to 5, which cannot hold with 0 passings.
    runs.Write(kDataVersion).Write(static_cast<uint32_t>(1));
    run.WriteCore(runs);
    run.WriteFieldValues(runs);
    run.WriteParameters(runs);
    runs.Write(static_cast<uint32_t>(1)).Write(0u).Write(5u).Write(0u).Write(0u).Write(0u).Write(0u);
    // One way to break the folder and the matching way back. The closures capture the file
    // contents and the fixture by reference, so they have to run within this test.
    struct Case {
        const char* name;
        std::function<void()> damage;
        // Has to undo exactly its own damage, because the next case starts from the same folder.
        // Deleting every row is enough for the database, which holds none at the start.
        std::function<void()> repair;
        // A part of the output that names the intended fault. In the case with the count past the
        // value, 8 bytes and 4088 zeros make 4096, so the size rule is met and the count,
        // little-endian FFFF0000 or 65535, is what fails.
        const char* found;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"field file cut short", [&] { WriteWholeFile(dm.Data() + "FieldInfo.data", fields.substr(0, 100)); },
         [&] { WriteWholeFile(dm.Data() + "FieldInfo.data", fields); }, "FAIL FieldInfo.data: runs past the end"},
        {"bytes after the fields", [&] { WriteWholeFile(dm.Data() + "FieldInfo.data", fields + "x"); },
         [&] { WriteWholeFile(dm.Data() + "FieldInfo.data", fields); }, "FAIL FieldInfo.data: 1 bytes after"},
        {"value not padded", [&] { Sqlite(Db(), "INSERT INTO file VALUES('run40000001', zeroblob(100))"); },
         [&] { Sqlite(Db(), "DELETE FROM file"); }, "FAIL Objects.data: key run40000001: blob value of 100 bytes"},
        {"next id cut short", [&] { Sqlite(Db(), "INSERT INTO file VALUES('nextidRuns.data', X'00000D05')"); },
         [&] { Sqlite(Db(), "DELETE FROM file"); },
         "FAIL Objects.data: key nextidRuns.data: blob value of 4 bytes, not whole 4096s"},
        {"key without owner bit", [&] { Sqlite(Db(), "INSERT INTO file VALUES('run1', zeroblob(4096))"); },
         [&] { Sqlite(Db(), "DELETE FROM file"); }, "FAIL Objects.data: key run1: id without its owner bit"},
        {"count past the value",
         [&] { Sqlite(Db(), "INSERT INTO file VALUES('event80000001', CAST(X'00000D05FFFF0000' || zeroblob(4088) AS BLOB))"); },
         [&] { Sqlite(Db(), "DELETE FROM file"); }, "FAIL Objects.data: key event80000001: runs past the end"},
        {"stored deleted notification",
         [&] { WriteWholeFile(dm.Data() + "Notifications.data", Bytes().U32(kDataVersion).U32(1).U32(0).U8(1).U32(0).Text("n").Get()); },
         [&] { WriteWholeFile(dm.Data() + "Notifications.data", Bytes().U32(kDataVersion).U32(0).Get()); },
         "FAIL Notifications.data: notification 0x00000000 is flagged deleted"},
        {"championship reserved byte",
         [&] { WriteWholeFile(dm.Data() + "Championships.data", Bytes().U32(kDataVersion).U32(1).U32(0).U8(1).Text("").Text("C").Text("").Get()); },
         [&] { WriteWholeFile(dm.Data() + "Championships.data", Bytes().U32(kDataVersion).U32(0).Get()); },
         "FAIL Championships.data: championship 0x00000000: a reserved field is not 0"},
        {"bytes after the settings",
         [&] { WriteWholeFile(dm.Data() + "Settings.data", Bytes().U32(kDataVersion).U32(0).U32(0).U8(0).Get()); },
         [&] { std::filesystem::remove(dm.Data() + "Settings.data"); }, "FAIL Settings.data: 1 bytes after the settings"},
        {"translation cut short",
         [&] { WriteWholeFile(dm.Data() + "TxTranslations.data", Bytes().U32(kDataVersion).U32(1).U32(5).Get()); },
         [&] { WriteWholeFile(dm.Data() + "TxTranslations.data", Bytes().U32(kDataVersion).U32(0).Get()); },
         "FAIL TxTranslations.data: runs past the end"},
        {"run range past the passings", [&] { WriteWholeFile(dm.Data() + "Runs.data", BytesOf(runs)); },
         [&] { std::filesystem::remove(dm.Data() + "Runs.data"); },
         "FAIL Runs.data: run 0x40000001 range 0 is 0 to 5 with 0 passings"},
        {"temporary file", [&] { WriteWholeFile(dm.Data() + "FieldInfo.data.Ab12Cd", "x"); },
         [&] { std::filesystem::remove(dm.Data() + "FieldInfo.data.Ab12Cd"); },
         "FAIL FieldInfo.data.Ab12Cd: a temporary file"},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Adds the case name to any failure in this round, as the checks below are shared by the
        // whole table.
        SCOPED_TRACE(c.name);
        c.damage();
        const SChecked checked = Check(dm.Shared());
        // Python also exits with 1 on an uncaught exception, so the status alone proves little;
        // the message searched for next ties it to the damage.
        EXPECT_EQ(checked.exit, 1) << checked.All();
        EXPECT_NE(checked.All().find(c.found), std::string::npos) << checked.All();
        // The checks above are EXPECT and not ASSERT, so this runs even after a mismatch and later
        // cases are not affected.
        c.repair();
    }
    // A repair that left something behind would still let later cases find their own message. This
    // last run shows that the folder passes again.
    EXPECT_EQ(Check(dm.Shared()).exit, 0);
}

}  // namespace
}  // namespace ravelo::test
