// The track records' working list and its files: lap times as the file writes them, the export
// path rule, a written file as xmllint and an independent reader see it, the overwrite question of
// a re-import, and files that are refused with nothing changed.

#include "Libraries/SetupPage/TrackRecords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/widgets/LocalTimeText.h"
#include "tests/support/Command.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Xmllint.h"

namespace ravelo::test {
namespace {

TEST(TrackRecordsTest, LapTimesAreWrittenAsHoursMinutesSecondsAndTenths)
{
    struct Case {
        int64_t micros;
        const char* written;
    };
    for (const Case& c : {Case{83400000, "0:01:23.4"}, Case{0, "0:00:00.0"}, Case{3723500000, "1:02:03.5"},
                          Case{-1500000, "-0:00:01.5"}}) {
        EXPECT_EQ(CTrackRecords::FormatLapTime(c.micros), c.written);
        EXPECT_EQ(CTrackRecords::ParseLapTime(c.written), c.micros) << c.written;
    }
    // The shorter forms, and a fraction of more than one digit.
    struct Read {
        const char* text;
        int64_t micros;
    };
    for (const Read& r : {Read{"1:23.4", 83400000}, Read{"83.4", 83400000}, Read{"", 0}, Read{"0:00:01.25", 1250000}})
        EXPECT_EQ(CTrackRecords::ParseLapTime(r.text), r.micros) << r.text;
    struct Path {
        const char* chosen;
        const char* used;
    };
    for (const Path& p : {Path{"/r/x", "/r/x.xml"}, Path{"/r/Records.XML", "/r/Records.XML"},
                          Path{"/r/my.xml.bak", "/r/my.xml.bak"}, Path{"/r/x.txt", "/r/x.txt.xml"}})
        EXPECT_EQ(CTrackRecords::ExportPath(p.chosen), p.used);
}

TEST(TrackRecordsTest, AnExportIsReadBackAndReimportedRecordByRecord)
{
    TempFolder folder("records");
    CTrackRecords records;
    STrackRecordEntry* a = records.AddNew(0);
    a->m_class = "Open & <Pro>";
    a->m_comment = "J\xC3\xBCrgen \"fast\"";
    a->m_lapTime = 83400000;
    STrackRecordEntry* b = records.AddNew(1700000000000000);
    b->m_class = "Junior";
    b->m_lapTime = 61000000;
    // 1 July 1960: before 1970, written as the file's unsigned text and read back the same.
    constexpr int64_t k1960 = -299894400LL * 1000000;
    STrackRecordEntry* c = records.AddNew(k1960);
    c->m_class = "Veteran";
    c->m_lapTime = 70000000;
    const std::string path = folder.File("records.xml");
    ASSERT_EQ(records.Export(path), "");
    if (HaveXmllint()) {
        std::string messages;
        EXPECT_TRUE(XmllintAccepts(path, messages)) << messages;
    }
    std::string read;
    ASSERT_EQ(RunCommand("python3 " + std::string(RAVELO_SOURCE_DIR) + "/tests/setuppage/track_records_reader.py '" +
                             path + "'",
                         read),
              0)
        << read;
    EXPECT_EQ(read,
              "Open & <Pro>|J\xC3\xBCrgen \"fast\"|0:01:23.4|0\nJunior||0:01:01.0|1700000000000000\n"
              "Veteran||0:01:10.0|" +
                  std::to_string(static_cast<uint64_t>(k1960)) + "\n");

    // Every class is held: each record is asked about. No keeps the list, Yes takes the file's.
    std::vector<std::string> asked;
    a->m_lapTime = 90000000;
    ASSERT_EQ(records.Import(path,
                             [&](const std::string& c, const std::string& held, const std::string& imported) {
                                 asked.push_back(c + " " + held + " " + imported);
                                 return c == "Junior";
                             }),
              "");
    EXPECT_EQ(asked, (std::vector<std::string>{"Open & <Pro> 0:01:30.0 0:01:23.4", "Junior 0:01:01.0 0:01:01.0",
                                               "Veteran 0:01:10.0 0:01:10.0"}));
    ASSERT_EQ(records.GetCount(), 3);
    // Sorted by class: "Junior" before "Open".
    EXPECT_EQ(records.GetAt(0)->m_class, "Junior");
    EXPECT_EQ(records.GetAt(1)->m_lapTime, 90000000);

    // Into an empty list the file adds both.
    CTrackRecords fresh;
    ASSERT_EQ(fresh.Import(path, nullptr), "");
    ASSERT_EQ(fresh.GetCount(), 3);
    EXPECT_EQ(fresh.GetAt(1)->m_comment, "J\xC3\xBCrgen \"fast\"");
    EXPECT_EQ(fresh.GetAt(0)->m_date, 1700000000000000);
    EXPECT_EQ(fresh.GetAt(2)->m_date, k1960);
    EXPECT_EQ(LocalYear(k1960 / 1000000), 1960);

    // An export that cannot be written says why.
    EXPECT_NE(records.Export(folder.File("missing/records.xml")), "");
}

TEST(TrackRecordsTest, FilesThatAreNoRecordsAreRefusedAndChangeNothing)
{
    TempFolder folder("records");
    CTrackRecords records;
    records.AddNew(0)->m_class = "Open";
    ASSERT_EQ(records.Export(folder.File("good.xml")), "");
    const std::string good = ReadWholeFile(folder.File("good.xml"));
    struct Bad {
        const char* name;
        std::string bytes;
    };
    const Bad bad[] = {
        {"truncated", good.substr(0, good.size() / 2)},
        {"empty", ""},
        {"wrongroot", "<RECORDS><RECORD class=\"X\" laptime=\"0:01:00.0\"/></RECORDS>"},
        {"latin1", "<TRACKRECORDS><RECORD class=\"J\xFCrgen\" laptime=\"0:01:00.0\"/></TRACKRECORDS>"},
        {"huge", "<TRACKRECORDS>" + std::string(50u << 20, ' ') + "</TRACKRECORDS>"},
    };
    for (const Bad& b : bad) {
        const std::string path = folder.File(std::string(b.name) + ".xml");
        WriteWholeFile(path, b.bytes);
        bool asked = false;
        EXPECT_NE(records.Import(
                      path, [&](const std::string&, const std::string&, const std::string&) { return asked = true; }),
                  "")
            << b.name;
        EXPECT_FALSE(asked) << b.name;
        ASSERT_EQ(records.GetCount(), 1) << b.name;
        EXPECT_EQ(records.GetAt(0)->m_class, "Open");
    }
    EXPECT_NE(records.Import(folder.File("absent.xml"), nullptr), "");
}

}  // namespace
}  // namespace ravelo::test
