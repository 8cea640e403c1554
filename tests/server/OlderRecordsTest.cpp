// List files of older data versions, written by legacy_data.py from the older record layouts:
// the data manager reads them, writes them back in the current version, and the checker passes
// what it wrote. A file cut short is refused and kept as it was.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>

#include "DataFolderChecker.h"
#include "DataManagerFixture.h"
#include "framework/kernel/IdentifierTexts.h"
#include "framework/kernel/Parameters.h"
#include "server/DMAnnouncementContainer.h"
#include "server/DMCompetitor.h"
#include "server/DMCompetitorContainer.h"
#include "server/DMEvent.h"
#include "server/DMEventList.h"
#include "server/DMMerge.h"
#include "server/DMMergeList.h"
#include "server/DMMergeRow.h"
#include "server/DMRun.h"
#include "server/DMRunList.h"
#include "server/DMTextConversion.h"
#include "server/DMTrack.h"
#include "server/DMTrackList.h"
#include "tests/support/BufferBytes.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/WaitUntil.h"

namespace ravelo::test {
namespace {

// Runs the generator with its error output merged in. It prints nothing on success, so callers
// compare the result with "" and a failure shows its message. The arguments pass through a shell,
// which is why callers put paths in single quotes.
std::string Legacy(const std::string& arguments)
{
    return RunCommand(std::string(PYTHON_PATH) + " " + LEGACY_PATH + " " + arguments + " 2>&1");
}

// Eight upper-case digits without a prefix, so 0x0302FFFF gives "0302FFFF". The fixed width
// matters: the test of mangled records cuts the version back out of its command as eight
// characters.
std::string Hex(uint32_t version)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08X", version);
    return text;
}

// The cases share one pattern: write old files while no manager runs, Restart to load them,
// SaveAllModified to write them back, check the folder, and often Restart again to see what was
// really stored. Pointers taken from a manager belong to it and must be looked up again after a
// Restart.
class OlderRecordsTest : public ::testing::Test {
protected:
    // Each case starts on an empty data folder, with no data manager on it that could save.
    void WriteTracks(uint32_t version, const std::string& unit, int cut = 0)
    {
        dm.manager.reset();
        // Takes the object store along with the list files, so a loop over several versions does
        // not see values of the case before.
        std::filesystem::remove_all(dm.Data());
        std::filesystem::create_directories(dm.Data());
        // A cut of 0 leaves the argument out, and the generator writes the whole file.
        const std::string out = Legacy("tracks " + Hex(version) + " " + unit + " '" + dm.Data() + "Tracks.data'" +
                                       (cut > 0 ? " " + std::to_string(cut) : ""));
        ASSERT_EQ(out, "");
    }

    // Takes the generator's own arguments as one text: version, id, parent and track in hex, then
    // the status of the competitor. It empties the folder, so it has to come before WriteAlso.
    void WriteEvents(const std::string& arguments, int cut = 0)
    {
        dm.manager.reset();
        std::filesystem::remove_all(dm.Data());
        std::filesystem::create_directories(dm.Data());
        const std::string out = Legacy("events " + arguments + " '" + dm.Data() + "Events.data'" +
                                       (cut > 0 ? " " + std::to_string(cut) : ""));
        ASSERT_EQ(out, "");
    }

    // One more file of an older version into the data folder as it is.
    void WriteAlso(const std::string& command, const std::string& file, int cut = 0)
    {
        // Neither stops the manager nor clears the folder; call it between WriteEvents and
        // Restart.
        const std::string out =
            Legacy(command + " '" + dm.Data() + file + "'" + (cut > 0 ? " " + std::to_string(cut) : ""));
        ASSERT_EQ(out, "");
    }

    // Compares whole lines, so a message with more text around it does not count.
    bool WasLogged(const std::string& label, const std::string& text) const
    {
        const std::vector<std::string> logged = dm.Logged(label);
        return std::find(logged.begin(), logged.end(), text) != logged.end();
    }

    // Counts the keys that begin with the prefix and have a value that is not empty. The tool
    // prints the number with a line feed, at which stoi stops; output without a number makes stoi
    // throw.
    int StoredValues(const std::string& prefix)
    {
        return std::stoi(Sqlite(dm.Data() + "Objects.data",
                                "SELECT count(*) FROM file WHERE key LIKE '" + prefix + "%' AND length(value) > 0;"));
    }

    DataManagerHarness dm;
};

// --- Tracks -----------------------------------------------------------------------------

struct SOldTrackCase {
    // The first two fields go to the generator; the rest are what the loaded track must show.
    uint32_t version;
    const char* unit;
    // The unit is compared with its case: "Miles" means miles, while "miles" does not.
    bool miles;
    // The expected limits differ by a factor of ten between the versions: 100 and 500 at
    // 0x02050000, 1000 and 5000 from 0x03010000.
    uint32_t separation;
    uint32_t timeout;
    bool placed;  // timelines renamed and placed
};

// clang-format off
const SOldTrackCase kOldTracks[] = {
    {0x02050000, "Miles", true,  100,  500,  false},
    {0x02050000, "miles", false, 100,  500,  false},
    {0x03010000, "Miles", true,  1000, 5000, true},
    {0x0301FFFF, "Km",    false, 1000, 5000, true},
};
// clang-format on

TEST_F(OlderRecordsTest, OlderTracksAreReadAndWrittenBackInTheCurrentVersion)
{
    for (const SOldTrackCase& c : kOldTracks) {
        SCOPED_TRACE(Hex(c.version) + " " + c.unit);
        WriteTracks(c.version, c.unit);
        dm.Restart();
        const CDMTrack* track = dm.manager->FindTrack(5);
        ASSERT_NE(track, nullptr);
        // The bytes C3 A9 are é in UTF-8; in code page 1252 it is the single byte E9.
        EXPECT_EQ(track->m_name, "Circuit de l'\xC3\xA9t\xC3\xA9");
        EXPECT_EQ(track->m_venue, "Zolder");
        EXPECT_EQ(track->IsMiles(), c.miles);
        EXPECT_EQ(track->m_photocellSeparation, c.separation);
        EXPECT_EQ(track->m_photocellTimeout, c.timeout);
        EXPECT_EQ(track->m_decimals, 3);
        EXPECT_EQ(track->m_layoutFile, "Tracks\\defaultsetup.xml");
        EXPECT_EQ(track->m_pictureFile, "Tracks\\defaulttrackpit.jpg");

        // The count is fatal because the timelines are looked up and dereferenced below.
        ASSERT_EQ(track->GetTimelineCount(), 2);
        const CBaseTimeline* line = track->GetTimeline(0x0101);
        const CBaseTimeline* pit = track->GetTimeline(0x0401);
        ASSERT_NE(line, nullptr);
        ASSERT_NE(pit, nullptr);
        // A pit-in timeline lies in the pit.
        EXPECT_EQ(pit->m_flags, 0x0A | CBaseTimeline::kFlagInPit);
        // EXPECT_EQ compares doubles without a tolerance, so the distance has to come through
        // unrounded.
        EXPECT_EQ(pit->m_distanceFromSf, 0.3);
        if (c.placed) {
            // From 0x03010000 the expected names are the standard ones and the positions are set;
            // the older version keeps its own names, "Ligne" and "Pits", with the pit line at 0.
            EXPECT_EQ(pit->m_name, "Start/Finish Pits");
            EXPECT_EQ(pit->m_shortName, "S/F Pit");
            EXPECT_EQ(pit->m_xPos, 43.0);
            EXPECT_EQ(pit->m_yPos, 54.0);
            EXPECT_EQ(line->m_name, "Start/Finish");
            EXPECT_EQ(line->m_shortName, "S/F");
            EXPECT_EQ(line->m_yPos, 74.0);
        } else {
            EXPECT_EQ(pit->m_name, "Pits");
            EXPECT_EQ(pit->m_shortName, "");
            EXPECT_EQ(pit->m_xPos, 0.0);
            EXPECT_EQ(line->m_name, "Ligne");
        }

        // Sections name their timelines by the old index; an index no timeline had stays.
        const CBaseSection* lap = track->GetSection(1);
        const CBaseSection* pitLane = track->GetSection(2);
        ASSERT_NE(lap, nullptr);
        ASSERT_NE(pitLane, nullptr);
        EXPECT_EQ(lap->m_entryTimelineId, 0x0101u);
        EXPECT_EQ(lap->m_exitTimelineId, 0x0101u);
        EXPECT_EQ(pitLane->m_entryTimelineId, 0x0401u);
        EXPECT_EQ(pitLane->m_exitTimelineId, 9u);
        const CBaseTrackRecord* record = track->GetTrackRecord(7);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->m_class, "S\xC3\xA9rie");
        EXPECT_EQ(record->m_lapTime, 81234567);

        // The check below reads the files on disk, so the list has to be saved first.
        dm.manager->SaveAllModified();
        const SChecked checked = Check(dm.Shared());
        EXPECT_EQ(checked.exit, 0) << checked.All();
        // The count covers the whole file, of which the test looks at track 5 alone.
        EXPECT_TRUE(checked.Has("ok Tracks.data: 2 tracks, version 0x050D0000")) << checked.All();
        // The second load goes through the current layout. A limit that was converted again on
        // this load would show as a wrong separation below.
        dm.Restart();
        ASSERT_NE(dm.manager->FindTrack(5), nullptr);
        EXPECT_EQ(dm.manager->FindTrack(5)->m_name, "Circuit de l'\xC3\xA9t\xC3\xA9");
        EXPECT_EQ(dm.manager->FindTrack(5)->m_photocellSeparation, c.separation);
    }
}

TEST_F(OlderRecordsTest, AnOlderTrackFileCutShortIsKeptAsItWas)
{
    for (int cut : {1, 9, 60}) {
        SCOPED_TRACE(cut);
        WriteTracks(0x03010000, "Miles", cut);
        // Taken before the manager starts, so the comparison covers both the load and the save.
        const std::string stored = ReadWholeFile(dm.Data() + "Tracks.data");
        dm.Restart();
        EXPECT_EQ(dm.manager->FindTrack(5), nullptr);
        // The save must not put the empty list left by the failed load over the damaged file,
        // which may still hold data worth recovering.
        dm.manager->SaveAllModified();
        EXPECT_EQ(ReadWholeFile(dm.Data() + "Tracks.data"), stored);
        const std::vector<std::string> logged = dm.Logged("datamanager");
        EXPECT_NE(std::find(logged.begin(), logged.end(), "Error loading track data. File is damaged"), logged.end());
    }
}

// --- Events -----------------------------------------------------------------------------

struct SOldEventCase {
    // Up to 0x02050000 a stored id is raised by one and gets the top bit: 4 becomes 0x80000005.
    // From 0x03000000 it gets just the bit: 5 becomes 0x80000005. Track ids follow the same split,
    // without the bit: 2 becomes 3, but 4 stays 4.
    uint32_t version;
    uint32_t id, parent, track;  // as stored
    // The parent does not follow one rule. At 0x01040000 a stored parent is dropped, at 0x01050000
    // even 0xFFFFFFFF gives a parent, 0x80000003, and from 0x02000005 on 0xFFFFFFFF means none.
    uint32_t wantId, wantParent, wantTrack;
    // The number is renumbered by version: a stored 2 becomes 8 at 0x02000005 but 7 at 0x02050000,
    // and a stored 4 becomes 7 from 0x03000000. Rows below 0x02000000 hold 0 in both, as no
    // competitor is expected there.
    int stored;  // the status of its competitor
    uint8_t status;
    // Set from 0x03000000. Older events get an empty description, and their end date equals the
    // start date, 1000 instead of 2000.
    bool description;  // and an end date of its own
};

// clang-format off
const SOldEventCase kOldEvents[] = {
    {0x01040000, 3, 0x80000009, 2, 0x80000004, CBaseEvent::kNone, 3, 0, 0, false},
    {0x01050000, 0, 0xFFFFFFFF, 2, 0x80000001, 0x80000003,        3, 0, 0, false},
    {0x01050000, 0, 6,          2, 0x80000001, 0x80000007,        3, 0, 0, false},
    {0x02000005, 0, 0xFFFFFFFF, 1, 0x80000001, CBaseEvent::kNone, 2, 2, 8, false},
    {0x02050000, 4, 1,          1, 0x80000005, 0x80000002,        2, 5, 7, false},
    {0x03000000, 5, 2,          4, 0x80000005, 0x80000002,        4, 5, 7, true},
    {0x0302FFFF, 5, 0xFFFFFFFF, 4, 0x80000005, CBaseEvent::kNone, 4, 5, 7, true},
};
// clang-format on

TEST_F(OlderRecordsTest, OlderEventsAreRenumberedAndTheirCompetitorsMoveToTheStore)
{
    constexpr uint16_t kConsole = 0x38;
    for (const SOldEventCase& c : kOldEvents) {
        char arguments[96];
        std::snprintf(arguments, sizeof arguments, "%08X %X %X %X %d", c.version, c.id, c.parent, c.track, c.stored);
        SCOPED_TRACE(arguments);
        WriteEvents(arguments);
        dm.Restart();
        // Looked up by the new id, so a wrong renumbering already fails here.
        CDMEvent* event = dm.manager->FindEvent(c.wantId);
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(event->m_parentId, c.wantParent);
        EXPECT_EQ(event->m_trackId, c.wantTrack);
        EXPECT_EQ(event->m_name, "Grand Prix d'\xC3\xA9t\xC3\xA9");
        EXPECT_EQ(event->m_shortName, "GP");
        EXPECT_EQ(event->m_description, c.description ? "Saison" : "");
        EXPECT_EQ(event->m_startDate, 1000u);
        EXPECT_EQ(event->m_endDate, c.description ? 2000u : 1000u);
        dm.manager->SaveAllModified();
        const SChecked checked = Check(dm.Shared());
        EXPECT_EQ(checked.exit, 0) << checked.All();
        // A sub-event whose parent is not in the file is dropped as an orphan when saved.
        const bool root = c.wantParent == CBaseEvent::kNone;
        // The file holds one event besides the case's own: 2 with a root event, 1 when the
        // sub-event has been dropped.
        EXPECT_TRUE(checked.Has(std::string("ok Events.data: ") + (root ? "2" : "1") + " events, version 0x050D0000"))
            << checked.All();
        // A dropped sub-event cannot be found after the next start, so the rest applies to root
        // events.
        if (!root)
            continue;

        // What the next start finds: the event in the current file, its competitor in the store.
        dm.Restart();
        // The event found earlier went with the old manager, so it is looked up again.
        event = dm.manager->FindEvent(c.wantId);
        ASSERT_NE(event, nullptr);
        // The subscription comes before the competitors are looked at, as it does for the runs,
        // merges and database below.
        event->Subscribe(kConsole, DataManagerHarness::kKernel, DataManagerHarness::kComputer);
        ASSERT_NE(event->GetCompetitors(), nullptr);
        if (c.version < 0x02000000) {
            EXPECT_EQ(event->GetCompetitors()->GetCount(), 0);
            continue;
        }
        ASSERT_EQ(event->GetCompetitors()->GetCount(), 1);
        CBaseCompetitor* competitor = event->GetCompetitors()->GetCompetitors().GetFirst();
        ASSERT_NE(competitor, nullptr);
        EXPECT_EQ(competitor->m_firstName, "J\xC3\xA9r\xC3\xB4me");
        EXPECT_EQ(competitor->m_status, c.status);
        // The parentheses keep the macro from splitting the braced list at its comma.
        EXPECT_EQ(competitor->m_transponders, (std::vector<uint32_t>{1234, 5678}));
    }
}

TEST_F(OlderRecordsTest, AnOlderEventFileCutShortIsKeptAndNothingIsStored)
{
    for (int cut : {1, 7, 40}) {
        SCOPED_TRACE(cut);
        // A root event with id 5 and track 4, whose competitor has status 1.
        WriteEvents("03010000 5 FFFFFFFF 4 1", cut);
        const std::string stored = ReadWholeFile(dm.Data() + "Events.data");
        dm.Restart();
        EXPECT_EQ(dm.manager->FindEvent(0x80000005), nullptr);
        dm.manager->SaveAllModified();
        EXPECT_EQ(ReadWholeFile(dm.Data() + "Events.data"), stored);
        // The key of an event is "event" and its id in hex. No row may exist at all, so a load
        // that fails halfway leaves nothing behind in the store.
        EXPECT_EQ(Sqlite(dm.Data() + "Objects.data", "SELECT count(*) FROM file WHERE key = 'event80000005';"), "0\n");
        const std::vector<std::string> logged = dm.Logged("datamanager");
        EXPECT_NE(std::find(logged.begin(), logged.end(), "Error loading event data. File is damaged"), logged.end());
    }
}

// --- Runs -------------------------------------------------------------------------------

struct SOldRunCase {
    // The version decides the layout, the file the generator writes to, and whether the record
    // holds its competitors and announcements itself.
    uint32_t version;
    const char* stored;  // id, event, distance, race time (stored units), the "type" parameter
    // Below 0x02000000 the run id is raised by one, so 4 becomes 0x40000005; later it just gets
    // the bit, 0x40000004. The event id is raised up to version 2 and kept from 0x03000000: 0
    // becomes 0x80000001, while 5 becomes 0x80000005.
    uint32_t id, event;
    // Below 0x03000000 the method is 0. Later it follows from which limits are set: 1 without a
    // distance (FFFF), 2 without a time (7FFFFFFFFFFFFFFF), 4 with both.
    uint8_t finish;
    // Times up to 0x02000000 are multiplied by 100: hex 7530 is 30000 and gives 3000000, and
    // 1C9C380 is 30000000 and gives 3000000000, more than a signed 32-bit integer holds. At
    // 0x02010000 the same 1C9C380 stays 30000000.
    int64_t raceTime, minimumLapTime;
    uint32_t flags;
    // At 0x0302028C and 0x03020291 the qualification comes from the parameter: "bestlaptime:2.5"
    // gives type 2 with 2.5, and "bestlaptime_topx" gives type 3 with 3000. At 0x03030000 the same
    // parameter has no effect, and from 0x04020000 type 2 with 1.5 is expected without one.
    uint8_t type, qualification;
    double qualificationValue;
    int penalties;  // 0: none; 1: in 100 µs units; 2: in µs
};

// A short name that keeps the table in its columns.
constexpr int64_t kNone = CBaseRun::kNoTime;

// clang-format off
const SOldRunCase kOldRuns[] = {
    // version   stored                                      id          event       fin race time     min lap flags type q  value
    {0x01040000, "4 0 A 7530 -",                              0x40000005, 0x80000001, 0, 3000000,      30000, 0x3C, 2, 0, 0,    0},
    {0x01050000, "4 0 A 7530 -",                              0x40000005, 0x80000001, 0, 3000000,      30000, 0x5C, 2, 0, 0,    0},
    {0x02000000, "4 0 A 1C9C380 -",                           0x40000004, 0x80000001, 0, 3000000000LL, 30000, 0x14, 2, 0, 0,    1},
    {0x02000000, "4 0 A FFFFFFFF -",                          0x40000004, 0x80000001, 0, kNone,        30000, 0x14, 2, 0, 0,    1},
    {0x02010000, "4 0 A 1C9C380 -",                           0x40000004, 0x80000001, 0, 30000000,     30000, 0x14, 2, 0, 0,    2},
    {0x03000000, "7 5 FFFF 7530 -",                           0x40000007, 0x80000005, 1, 30000,        30000, 0x14, 2, 0, 0,    0},
    {0x03000000, "7 5 A 7FFFFFFFFFFFFFFF -",                  0x40000007, 0x80000005, 2, kNone,        30000, 0x14, 2, 0, 0,    0},
    {0x0302028C, "7 5 A 7530 bestlaptime:2.5",                0x40000007, 0x80000005, 4, 30000,        30000, 0x14, 2, 2, 2.5,  0},
    {0x03020291, "7 5 A 7530 bestlaptime_topx",               0x40000007, 0x80000005, 4, 30000,        30000, 0x14, 2, 3, 3000, 0},
    {0x03020291, "7 5 A 7530 -",                              0x40000007, 0x80000005, 4, 30000,        30000, 0x14, 2, 0, 0,    0},
    {0x03030000, "7 5 A 7530 bestlaptime_topx",               0x40000007, 0x80000005, 4, 30000,        30000, 0x14, 2, 0, 0,    0},
    {0x04020000, "7 5 A 7530 -",                              0x40000007, 0x80000005, 4, 30000,        30000, 0x14, 2, 2, 1.5,  0},
    {0x05080000, "7 5 A 7530 -",                              0x40000007, 0x80000005, 4, 30000,        30000, 0x14, 2, 2, 1.5,  0},
    {0x05090000, "7 5 A 7530 -",                              0x40000007, 0x80000005, 4, 30000,        30000, 0x14, 2, 2, 1.5,  0},
};
// clang-format on

TEST_F(OlderRecordsTest, OlderRunsAreConvertedAndTheirCompetitorsMoveToTheStore)
{
    constexpr uint16_t kConsole = 0x38;
    for (const SOldRunCase& c : kOldRuns) {
        SCOPED_TRACE(Hex(c.version) + " " + c.stored);
        // The cases below 3.0 are written under the old file name, which the manager has to find
        // and replace.
        const bool older = c.version < 0x03000000;
        // Up to 0x0302FFFF a run record carries its competitors and announcements, which have to
        // move to the store; in later cases there is nothing to move.
        const bool children = c.version <= 0x0302FFFF;
        char event[64];
        // The generator wants the event id without its top bit. At 0x0302FFFF an id is not raised,
        // so 0x80000001 goes in as 1 and is 0x80000001 again after the load.
        std::snprintf(event, sizeof event, "0302FFFF %X FFFFFFFF 4 1", c.event & 0x7FFFFFFF);
        WriteEvents(event);
        WriteAlso("runs " + Hex(c.version) + " " + c.stored, older ? "RunSetup.dat" : "Runs.data");
        dm.Restart();
        CDMRun* run = dm.manager->GetRuns().Find(c.id);
        ASSERT_NE(run, nullptr);
        EXPECT_EQ(run->m_eventId, c.event);
        EXPECT_EQ(run->m_name, "Course d'\xC3\xA9t\xC3\xA9");
        // The literal is split because a hex escape takes in all the hex digits that follow: in
        // "\xA9ambule" the "a" would belong to the escape.
        EXPECT_EQ(run->m_shortName,
                  "Pr\xC3\xA9"
                  "ambule");
        EXPECT_EQ(run->m_fieldValues.at(0), "Sec");
        EXPECT_EQ(run->m_finishMethod, c.finish);
        // Method 1 has no distance, which stays 0xFFFF; the other rows store hex A, that is 10.
        EXPECT_EQ(run->m_raceDistance, c.finish == 1 ? 0xFFFF : 10);
        EXPECT_EQ(run->m_raceTime, c.raceTime);
        EXPECT_EQ(run->m_minimumLapTime, c.minimumLapTime);
        EXPECT_EQ(run->m_flags, c.flags);
        EXPECT_EQ(run->m_type, c.type);
        EXPECT_EQ(run->m_qualificationType, c.qualification);
        EXPECT_EQ(run->m_qualificationValue, c.qualificationValue);
        ASSERT_EQ(run->GetRangeCount(), 1);
        EXPECT_EQ(run->GetRange(0)->m_value, 1000u);
        if (c.version >= 0x03000000) {
            EXPECT_EQ(run->GetParameterString("meteo"), "Ensoleill\xC3\xA9");
        }
        // Checked in both directions: the line must be there below 5.0.0 and must be missing from
        // 5.0.0 on.
        EXPECT_EQ(WasLogged("datamanager", "Run data (V" + FormatVersion(c.version) + ") will be converted to Unicode"),
                  c.version < 0x05000000);

        dm.manager->SaveAllModified();
        const SChecked checked = Check(dm.Shared());
        EXPECT_EQ(checked.exit, 0) << checked.All();
        EXPECT_TRUE(checked.Has("ok Runs.data: 2 runs, version 0x050D0000")) << checked.All();
        // The old file must go once Runs.data is written. For cases that wrote Runs.data
        // themselves this holds anyway.
        EXPECT_FALSE(std::filesystem::exists(dm.Data() + "RunSetup.dat"));
        // One value holds all the children of the run; a run that brought none leaves no value
        // that is not empty.
        EXPECT_EQ(StoredValues("run"), children ? 1 : 0);

        // What the next start finds: the run in the current file, its children in the store.
        dm.Restart();
        run = dm.manager->GetRuns().Find(c.id);
        ASSERT_NE(run, nullptr);
        // Reads the time back from the current layout, where it must not be multiplied again:
        // 3000000 has to stay 3000000.
        EXPECT_EQ(run->m_raceTime, c.raceTime);
        EXPECT_EQ(run->m_qualificationType, c.qualification);
        run->Subscribe(kConsole, DataManagerHarness::kKernel, DataManagerHarness::kComputer);
        ASSERT_NE(run->GetCompetitors(), nullptr);
        // Without children in the record there are no announcements or competitors to compare.
        if (!children)
            continue;
        ASSERT_EQ(run->GetAnnouncements()->GetCount(), 1);
        EXPECT_EQ(run->GetAnnouncements()->GetFirst()->m_text, "Drapeau \xC3\xA0 damier");
        ASSERT_EQ(run->GetCompetitors()->GetCount(), 1);
        CBaseCompetitor* competitor = run->GetCompetitors()->GetCompetitors().GetFirst();
        ASSERT_NE(competitor, nullptr);
        EXPECT_EQ(competitor->m_firstName, "J\xC3\xA9r\xC3\xB4me");
        // The competitor layouts from 2.2 on hold corrections; a penalty of 2.x replaces them.
        const bool corrections = c.version >= 0x02020000;
        // There are three outcomes. With a penalty in the record the total time is 500000, whether
        // it was stored in units of 100 µs or 1 µs; without one, records from 0x02020000 give the
        // competitor's own 100, and older ones 0.
        EXPECT_EQ(competitor->m_correctionTotalTime, c.penalties != 0 ? 500000 : (corrections ? 100 : 0));
        EXPECT_EQ(competitor->m_correctionLaps, c.penalties != 0 ? 3 : (corrections ? 2 : 0));
    }
}

TEST_F(OlderRecordsTest, AnOlderRunFileCutShortIsKeptAndNothingIsStored)
{
    for (int cut : {1, 9, 120}) {
        SCOPED_TRACE(cut);
        WriteEvents("0302FFFF 5 FFFFFFFF 4 1");
        // The event file is whole and only the run file is cut, so the error and the missing run
        // come from the run file alone.
        WriteAlso("runs 03020291 7 5 A 7530 -", "RunSetup.dat", cut);
        const std::string stored = ReadWholeFile(dm.Data() + "RunSetup.dat");
        dm.Restart();
        EXPECT_EQ(dm.manager->GetRuns().Find(0x40000007), nullptr);
        dm.manager->SaveAllModified();
        EXPECT_EQ(ReadWholeFile(dm.Data() + "RunSetup.dat"), stored);
        // The competitors of a refused run must not reach the store, where they would belong to no
        // run.
        EXPECT_EQ(StoredValues("run"), 0);
        EXPECT_TRUE(WasLogged("datamanager", "Error loading run data. File is damaged"));
    }
}

// --- Merges -----------------------------------------------------------------------------

TEST_F(OlderRecordsTest, OlderMergesMoveTheirRowsToTheStore)
{
    constexpr uint16_t kConsole = 0x38;
    // A merge of no event keeps that (and is dropped as an orphan when saved).
    WriteEvents("0302FFFF 5 FFFFFFFF 4 1");
    // FFFFFFFF stands for no event here. It must load as kNoId and not get the event bit like a
    // real id.
    WriteAlso("merges 03000000 FFFFFFFF", "Merges.data");
    dm.Restart();
    ASSERT_NE(dm.manager->GetMerges().Find(0x20000002), nullptr);
    EXPECT_EQ(dm.manager->GetMerges().Find(0x20000002)->m_eventId, CBaseMerge::kNoId);

    // The three versions lie on both sides of 0x03000192, where announcements were added to the
    // merge record, and end with the last version below 3.3.
    for (const uint32_t version : {0x03000000u, 0x03020294u, 0x0302FFFFu}) {
        SCOPED_TRACE(Hex(version));
        WriteEvents("0302FFFF 5 FFFFFFFF 4 1");
        WriteAlso("merges " + Hex(version) + " 5", "Merges.data");
        dm.Restart();
        CDMMerge* merge = dm.manager->GetMerges().Find(0x20000002);
        ASSERT_NE(merge, nullptr);
        EXPECT_EQ(merge->m_eventId, 0x80000005u);
        EXPECT_EQ(merge->m_name, "Fusion d'\xC3\xA9t\xC3\xA9");
        EXPECT_EQ(merge->m_kind, 1);
        // The parentheses keep the comma of the list from splitting the macro's arguments.
        EXPECT_EQ(merge->m_runIds, (std::vector<uint32_t>{1, 2}));
        EXPECT_EQ(merge->m_parameters.GetValue("PointsScheme"), "Bar\xC3\xA8me");
        EXPECT_TRUE(
            WasLogged("datamanager", "Merge data (V" + FormatVersion(version) + ") will be converted to Unicode"));
        dm.manager->SaveAllModified();
        const SChecked checked = Check(dm.Shared());
        EXPECT_EQ(checked.exit, 0) << checked.All();
        EXPECT_TRUE(checked.Has("ok Merges.data: 1 merges, version 0x050D0000")) << checked.All();
        // The rows of the merge move out of the list file into one value of the store.
        EXPECT_EQ(StoredValues("merge"), 1);

        dm.Restart();
        merge = dm.manager->GetMerges().Find(0x20000002);
        ASSERT_NE(merge, nullptr);
        merge->Subscribe(kConsole, DataManagerHarness::kKernel, DataManagerHarness::kComputer);
        ASSERT_EQ(merge->GetRowCount(), 1);
        // Lookup takes the row id, not a position.
        CBaseMergeRow* row = merge->GetRows()->Lookup(3);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->m_lastName, "Dupr\xC3\xA9");
        ASSERT_EQ(row->GetCellCount(), 1);
        EXPECT_EQ(row->GetFirstCell()->m_text, "\xC3\x89t\xC3\xA9");
        // Of the three versions, 0x03000000 has no announcements and the other two have one.
        EXPECT_EQ(merge->GetAnnouncements()->GetCount(), version > 0x03000192 ? 1 : 0);
    }
}

TEST_F(OlderRecordsTest, AnOlderMergeFileCutShortIsKeptAndNothingIsStored)
{
    // The cuts are larger than for the other lists, so that they fall into different places of a
    // longer record.
    for (int cut : {1, 30, 200}) {
        SCOPED_TRACE(cut);
        WriteEvents("0302FFFF 5 FFFFFFFF 4 1");
        WriteAlso("merges 03020294 5", "Merges.data", cut);
        const std::string stored = ReadWholeFile(dm.Data() + "Merges.data");
        dm.Restart();
        EXPECT_EQ(dm.manager->GetMerges().Find(0x20000002), nullptr);
        dm.manager->SaveAllModified();
        EXPECT_EQ(ReadWholeFile(dm.Data() + "Merges.data"), stored);
        EXPECT_EQ(StoredValues("merge"), 0);
        EXPECT_TRUE(WasLogged("datamanager", "Error loading merge data. File is damaged"));
    }
}

// --- The competitor database of "EventSetup.dat" ------------------------------------------

TEST_F(OlderRecordsTest, TheCompetitorDatabaseOfAnOldEventFileMovesToTheStore)
{
    constexpr uint16_t kConsole = 0x38;
    for (const uint32_t version : {0x01050000u, 0x02000000u, 0x02010191u}) {
        SCOPED_TRACE(Hex(version));
        WriteEvents("0302FFFF 5 FFFFFFFF 4 1");
        // WriteEvents serves to clear the folder here. Its Events.data is removed, so that
        // EventSetup.dat is the one event file the manager finds.
        std::filesystem::remove(dm.Data() + "Events.data");
        WriteAlso("database " + Hex(version), "EventSetup.dat");
        dm.Restart();
        dm.manager->SaveAllModified();
        EXPECT_FALSE(std::filesystem::exists(dm.Data() + "EventSetup.dat"));
        // The competitor database is stored like the competitors of an event, under id 0x80000000.
        EXPECT_EQ(StoredValues("event80000000"), 1);
        dm.Restart();
        CDMEvent* database = dm.manager->GetEvents().GetDatabase();
        ASSERT_NE(database, nullptr);
        database->Subscribe(kConsole, DataManagerHarness::kKernel, DataManagerHarness::kComputer);
        ASSERT_EQ(database->GetCompetitors()->GetCount(), 2);
        CBaseCompetitor* first = database->GetCompetitors()->GetCompetitors().GetFirst();
        // GetNext goes on from where GetFirst stopped, so the two calls have to stay in this
        // order.
        CBaseCompetitor* second = database->GetCompetitors()->GetCompetitors().GetNext();
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(first->m_number, "17");
        EXPECT_EQ(first->m_class, "Pro");
        EXPECT_EQ(first->m_firstName, "J\xC3\xA9r\xC3\xB4me");
        EXPECT_EQ(first->m_transponders, std::vector<uint32_t>{1234});
        EXPECT_EQ(first->m_additional.at(0), "a1");
        EXPECT_EQ(second->m_transponders, std::vector<uint32_t>{});
        // Below 2.0 the registrations are "C17" and "D17" and the competitor is hidden. From 2.0
        // on a person record supplies the driver and the competitor is visible.
        if (version < 0x02000000) {
            EXPECT_EQ(first->m_registration, "C17");
            EXPECT_EQ(first->m_driverRegistration, "D17");
            // Only the person records of 2.0 and 2.1 rename "Gate$".
            EXPECT_EQ(first->m_lastName, "Gate$");
            EXPECT_TRUE(first->m_flags & CBaseCompetitor::kFlagHidden);
            EXPECT_EQ(second->m_firstName, "Zo\xC3\xA9");
            continue;
        }
        // The key that names a person gives the driver; one that names none changes nothing.
        EXPECT_EQ(first->m_registration, "R\xC3\xA9g");
        EXPECT_EQ(first->m_driverRegistration, "P1");
        EXPECT_EQ(first->m_lastName, "Dupr\xC3\xA9");
        // The fraction of the points is kept above 0x02010190: 0x02010191 gives 12.5 and
        // 0x02000000 gives 12.0.
        EXPECT_EQ(first->m_points, version > 0x02010190 ? 12.5 : 12.0);
        EXPECT_EQ(first->m_additional.at(1), "p1");
        EXPECT_FALSE(first->m_flags & CBaseCompetitor::kFlagHidden);
        EXPECT_EQ(second->m_firstName, "");
        EXPECT_EQ(second->m_lastName, "ClassCompetitor");
    }
}

TEST_F(OlderRecordsTest, AnOldEventFileWithItsDatabaseCutShortIsKeptAndNothingIsStored)
{
    for (int cut : {1, 20}) {
        SCOPED_TRACE(cut);
        WriteEvents("0302FFFF 5 FFFFFFFF 4 1");
        std::filesystem::remove(dm.Data() + "Events.data");
        WriteAlso("database 02000000", "EventSetup.dat", cut);
        const std::string stored = ReadWholeFile(dm.Data() + "EventSetup.dat");
        dm.Restart();
        dm.manager->SaveAllModified();
        EXPECT_EQ(ReadWholeFile(dm.Data() + "EventSetup.dat"), stored);
        // The prefix covers the events as well as the database, so nothing of the file may have
        // reached the store.
        EXPECT_EQ(StoredValues("event"), 0);
        EXPECT_TRUE(WasLogged("datamanager", "Error loading event data. File is damaged"));
    }
}

// --- Texts of records below 5.0.0 --------------------------------------------------------

struct SConversionCase {
    // The sport is changed on its own terms, apart from the text conversion: "1" becomes "996" at
    // 0x04FFFFFF, and "13" becomes "999" at 0x05000000, where no texts are converted. "2" and
    // "996" stay.
    uint32_t version;
    const char* sport;
    const char* wantSport;
    bool converted;  // logged, and the stored competitors written back at once
};

// clang-format off
const SConversionCase kConversions[] = {
    {0x03030000, "2",   "2",   true},
    {0x04FFFFFF, "1",   "996", true},
    {0x05000000, "13",  "999", false},
    {0x050D0000, "996", "996", false},
};
// clang-format on

TEST_F(OlderRecordsTest, AnEventBelowFiveIsConvertedAndItsStoredCompetitorsRewrittenAtOnce)
{
    constexpr uint16_t kConsole = 0x38;
    for (const SConversionCase& c : kConversions) {
        SCOPED_TRACE(Hex(c.version));
        // Clears the folder; the next line writes Events.data again in the version of the case.
        WriteEvents("0302FFFF 9 FFFFFFFF 4 1");
        WriteAlso("event " + Hex(c.version) + " " + c.sport, "Events.data");
        // Puts competitors of version 0x04FFFFFF into the store under the key of event 5, as a
        // server of that time would have left them beside the list file.
        ASSERT_EQ(Legacy("value event80000005 04FFFFFF 5 '" + dm.Data() + "Objects.data'"), "");
        dm.Restart();
        CDMEvent* event = dm.manager->FindEvent(0x80000005);
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(event->m_name, "Grand Prix d'\xC3\xA9t\xC3\xA9");
        EXPECT_EQ(event->m_textLines.at(3), c.wantSport);
        EXPECT_EQ(
            WasLogged("datamanager", "Event data (V" + FormatVersion(c.version) + ") will be converted to Unicode"),
            c.converted);
        // The value is current once the load is over, or still the one stored.
        EXPECT_EQ(Sqlite(dm.Data() + "Objects.data",
                         "SELECT hex(substr(value, 1, 4)) FROM file WHERE key = 'event80000005';"),
                  c.converted ? "00000D05\n" : "FFFFFF04\n");
        // A value the load left alone is converted when it is read, so the competitor comes out
        // the same in both cases: the stored status 5 is 7.
        event->Subscribe(kConsole, DataManagerHarness::kKernel, DataManagerHarness::kComputer);
        ASSERT_EQ(event->GetCompetitors()->GetCount(), 1);
        CBaseCompetitor* competitor = event->GetCompetitors()->GetCompetitors().GetFirst();
        EXPECT_EQ(competitor->m_firstName, "J\xC3\xA9r\xC3\xB4me");
        EXPECT_EQ(competitor->m_status, 7);
    }
}

TEST(TextConversionTest, TextsAreTakenInTheConversionCodePage)
{
    // The byte 8C tells the code pages apart: it is Œ (C5 92) in 1252 and Ś (C5 9A) in 1250. E9 is
    // é in both.
    struct SCase {
        uint32_t codePage;
        const char* stored;
        const char* want;
    };
    // clang-format off
    const SCase cases[] = {
        {0,    "\x8C\xE9", "\xC5\x92\xC3\xA9"},  // 0 is 1252
        {1252, "\x8C\xE9", "\xC5\x92\xC3\xA9"},
        {1250, "\x8C\xE9", "\xC5\x9A\xC3\xA9"},
        {1250, "",           ""},
    };
    // clang-format on
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.codePage);
        // The code page holds for the whole process until it is set again.
        SetConversionCodePage(c.codePage);
        std::string text = c.stored;
        ConvertTextToUtf8(text);
        EXPECT_EQ(text, c.want);
        CParameters parameters;
        // The same byte is used as key and in the value, which shows that the conversion touches
        // the value alone.
        parameters.SetString("\x8C", c.stored);
        parameters.SetString("none", CParameters::kNull);
        ConvertParametersToUtf8(parameters);
        EXPECT_EQ(parameters.GetValue("\x8C"), c.want) << "the key stays as it is";
        // A null value must stay null and not turn into some converted text.
        EXPECT_EQ(parameters.GetValue("none"), CParameters::kNull);
    }
    // Back to the default, so that tests running later in this process do not convert with 1250.
    SetConversionCodePage(0);
}

TEST_F(OlderRecordsTest, PointsSchemesAreConvertedOnceWithAnOlderRunFile)
{
    const std::string points = dm.Shared() + "Points/";
    const std::string scheme = "<POINTS name=\"Bar\xC3\xA8me\"/>";
    // The folder exists in both rounds. Without a scheme the count of 0 must still be logged.
    for (const bool withScheme : {true, false}) {
        SCOPED_TRACE(withScheme);
        WriteEvents("0302FFFF 5 FFFFFFFF 4 1");
        // A run file below 5.0.0 is what starts the conversion of the schemes.
        WriteAlso("runs 04020000 7 5 A 7530 -", "Runs.data");
        std::filesystem::remove_all(points);
        std::filesystem::create_directories(points);
        if (withScheme) {
            // iconv writes the scheme in code page 1252, where è is the single byte E8. The single
            // quotes keep the shell from reading the double quotes of the XML.
            ASSERT_EQ(RunCommand("printf '%s' '" + scheme + "' | iconv -f UTF-8 -t CP1252 > '" + points +
                                 "Bar\xC3\xA8me.xml'"),
                      "");
        }
        dm.Restart();
        const std::vector<std::string> logged = dm.Logged("datamanager");
        EXPECT_NE(std::find(logged.begin(), logged.end(),
                            std::string(withScheme ? "1" : "0") + " pointsschemes have been converted to Unicode"),
                  logged.end());
        // The runs are written in the current version at once, so no later start converts again.
        EXPECT_EQ(ReadWholeFile(dm.Data() + "Runs.data").substr(0, 4), std::string("\x00\x00\x0D\x05", 4));
        // The rest compares the scheme file, which this round does not have.
        if (!withScheme)
            continue;
        EXPECT_EQ(ReadWholeFile(points + "Bar\xC3\xA8me.xml"), scheme);
        // Converting the scheme a second time would read C3 A8 as two characters and write C3 83
        // C2 A8, which the next check would catch.
        dm.Restart();
        EXPECT_EQ(ReadWholeFile(points + "Bar\xC3\xA8me.xml"), scheme);
        const std::vector<std::string> again = dm.Logged("datamanager");
        EXPECT_EQ(
            std::count_if(again.begin(), again.end(),
                          [](const std::string& line) { return line.find("pointsschemes") != std::string::npos; }),
            0);
    }
}

// --- Cut and mangled records --------------------------------------------------------------

// The bytes of the one record of a list file the generator wrote (after version and count).
std::string OnlyRecord(const std::string& command, const TempFolder& folder)
{
    // The file is written again on each call; the returned bytes do not depend on it any more.
    const std::string path = folder.File("list.data");
    // EXPECT and not ASSERT, because fatal assertions compile only in functions that return void.
    EXPECT_EQ(Legacy(command + " '" + path + "'"), "");
    // Skips four bytes of version and four of count. substr throws if the file is shorter than
    // these eight bytes.
    return ReadWholeFile(path).substr(8);
}

// Every cut of an older run or merge record is refused, and bytes changed anywhere in it never
// make a reader read past the data (the sanitizer builds see any overrun).
TEST_F(OlderRecordsTest, OlderRunAndMergeRecordsCutOrMangledAreReadSafely)
{
    TempFolder folder("records");
    // The runs and merges below are built on dm.manager, so a manager has to be there.
    dm.Restart();
    std::vector<std::string> commands;
    for (const SOldRunCase& c : kOldRuns)
        commands.push_back("runs " + Hex(c.version) + " " + c.stored);
    for (const uint32_t version : {0x03000000u, 0x03020294u})
        commands.push_back("merges " + Hex(version) + " 5");
    // A fixed seed, so that a failing round comes back with the same bytes on the next run.
    uint32_t seed = 12345;
    for (const std::string& command : commands) {
        SCOPED_TRACE(command);
        const bool run = command.rfind("runs", 0) == 0;
        // In "runs 0302028C 7 5 A 7530 ..." the first space is at 4, so the eight characters from
        // 5 are the version, read as hex.
        const uint32_t version =
            static_cast<uint32_t>(std::stoul(command.substr(command.find(' ') + 1, 8), nullptr, 16));
        const std::string bytes = OnlyRecord(command, folder);
        // Each read gets a new object and a new buffer, so nothing left by an earlier, broken
        // record can affect the next one.
        const auto read = [&](const std::string& record) {
            auto buffer = BufferOf(record);
            if (run) {
                CDMRun target(*dm.manager, nullptr);
                return target.Read(*buffer, version, nullptr);
            }
            CDMMerge target(*dm.manager);
            return target.Read(*buffer, version);
        };
        // The whole record has to be accepted first; otherwise the refusals below would say
        // nothing about the cuts.
        ASSERT_TRUE(read(bytes));
        // Runs from the empty record to one byte short of the whole.
        for (size_t length = 0; length < bytes.size(); ++length)
            EXPECT_FALSE(read(bytes.substr(0, length))) << length;
        for (int round = 0; round < 200; ++round) {
            std::string mangled = bytes;
            for (int n = 0; n < 3; ++n) {
                // A linear congruential step; unsigned arithmetic wraps at 32 bits by definition.
                // From 12345 the first step gives 0xD3DC167E, so the byte 0xD3 goes to position
                // 0xD3DC16 modulo the length. Three draws may hit the same position.
                seed = seed * 1103515245u + 12345u;
                mangled[(seed >> 8) % mangled.size()] = static_cast<char>(seed >> 24);
            }
            (void)read(mangled);
        }
    }
}

// The 2.x layouts from 2.2 on store no head fields: the run keeps what it had before the read
// (no event, the default flags and name) and takes only the common tail, penalties included.
TEST_F(OlderRecordsTest, A2xRunRecordWithoutHeadFieldsReadsOnlyTheCommonTail)
{
    TempFolder folder("records");
    dm.Restart();
    // The first and the last version of the range that has this layout.
    for (const uint32_t version : {0x02020000u, 0x02FFFFFFu}) {
        SCOPED_TRACE(Hex(version));
        const std::string bytes = OnlyRecord("runs " + Hex(version) + " 7 5 A 7530 -", folder);
        auto buffer = BufferOf(bytes);
        CDMRun run(*dm.manager, nullptr);
        ASSERT_TRUE(run.Read(*buffer, version, nullptr));
        // Nothing may be left over, or the reader has taken the layout for a shorter one.
        EXPECT_EQ(buffer->GetRemaining(), 0u);
        // The id 7 and event 5 given to the generator do not show up: the id is the bare run bit,
        // and the event is none.
        EXPECT_EQ(run.m_id, 0x40000000u);
        EXPECT_EQ(run.m_eventId, CBaseRun::kNoId);
        EXPECT_EQ(run.m_name, "New Run");
        EXPECT_EQ(run.m_flags, CBaseRun::kDefaultFlags);
        EXPECT_EQ(run.m_fieldValues.at(0), "Sec");
        ASSERT_EQ(run.GetRangeCount(), 1);
        EXPECT_EQ(run.GetRange(0)->m_value, 1000u);
        ASSERT_NE(run.GetAnnouncements(), nullptr);
        ASSERT_EQ(run.GetAnnouncements()->GetCount(), 1);
        EXPECT_EQ(run.GetAnnouncements()->GetFirst()->m_text, "Drapeau \xC3\xA0 damier");
        ASSERT_NE(run.GetCompetitors(), nullptr);
        ASSERT_EQ(run.GetCompetitors()->GetCount(), 1);
        const CBaseCompetitor* competitor = run.GetCompetitors()->GetCompetitors().GetFirst();
        ASSERT_NE(competitor, nullptr);
        EXPECT_EQ(competitor->m_firstName, "J\xC3\xA9r\xC3\xB4me");
        // Both penalties of the record replace the competitor's own corrections.
        EXPECT_EQ(competitor->m_correctionTotalTime, 500000);
        EXPECT_EQ(competitor->m_correctionLaps, 3);
        // The shorter layout has its own read path, so its cuts are tried here too; the table of
        // older runs has no version from this range.
        for (size_t length = 0; length < bytes.size(); ++length) {
            auto cut = BufferOf(bytes.substr(0, length));
            CDMRun read(*dm.manager, nullptr);
            EXPECT_FALSE(read.Read(*cut, version, nullptr)) << length;
        }
    }
}

// --- The server program ---------------------------------------------------------------

// The real server converts a folder of older files: what it writes at shutdown is all current
// and passes the checker, with the stored ANSI texts in UTF-8.
TEST(OlderRecordsProgramTest, TheServerWritesAnOlderFolderBackInTheCurrentVersion)
{
    using namespace std::chrono_literals;
    ServerEnvironment environment;
    const std::string data = environment.DataFolder() + "Data/";
    std::filesystem::create_directories(data);
    ASSERT_EQ(Legacy("tracks 02050000 Miles '" + data + "Tracks.data'"), "");
    // The event has a competitor with status 5, whose value the store must hold after the
    // shutdown.
    ASSERT_EQ(Legacy("events 0302FFFF 5 FFFFFFFF 4 5 '" + data + "Events.data'"), "");
    {
        // The inner block ends the server before the checker opens the files.
        std::unique_ptr<ChildProgram> server;
        ASSERT_EQ(StartServerListening(environment, server, "server"), ServerStart::kListening)
            << server->Out() << server->Err();
        // The data manager has loaded its lists once it has made its store and field file.
        ASSERT_TRUE(WaitUntil(
            [&] {
                return std::filesystem::exists(data + "Objects.data") &&
                       std::filesystem::exists(data + "FieldInfo.data");
            },
            kProgramWait));
        // SIGTERM asks for an orderly shutdown, in which the lists are written; exit code 0 shows
        // that it was completed.
        ASSERT_TRUE(server->Signal(SIGTERM));
        EXPECT_EQ(server->WaitExit(kProgramWait), 0) << server->Err();
    }
    const SChecked checked = Check(environment.DataFolder(), true);
    EXPECT_EQ(checked.exit, 0) << checked.All();
    for (const char* line :
         {"ok Tracks.data: 2 tracks, version 0x050D0000", "ok Events.data: 2 events, version 0x050D0000",
          // The event's competitors and the six lists' kept next ids.
          "ok Objects.data: integrity ok, 7 values"})
        EXPECT_TRUE(checked.Has(line)) << line << "\n" << checked.All();
    // Looks at the raw bytes, so the texts have to be UTF-8 in the file itself and not just after
    // a load.
    EXPECT_NE(ReadWholeFile(data + "Tracks.data").find("Circuit de l'\xC3\xA9t\xC3\xA9"), std::string::npos);
    EXPECT_NE(ReadWholeFile(data + "Events.data").find("Grand Prix d'\xC3\xA9t\xC3\xA9"), std::string::npos);
}

// The real server converts the older runs, merges and points schemes of a folder: the runs and
// the merge go to the current files and their children to the store, the points scheme to UTF-8;
// a second start converts nothing again.
TEST(OlderRecordsProgramTest, TheServerConvertsOlderRunsMergesAndPointsSchemesOnce)
{
    using namespace std::chrono_literals;
    ServerEnvironment environment;
    const std::string data = environment.DataFolder() + "Data/";
    const std::string points = environment.DataFolder() + "Points/";
    const std::string scheme = "<POINTS name=\"Bar\xC3\xA8me\"/>";
    std::filesystem::create_directories(data);
    std::filesystem::create_directories(points);
    // Events and runs go in under their old file names and the merge under the current one, so one
    // start has to cope with both. They belong together: the run and the merge name event 5.
    ASSERT_EQ(Legacy("events 0302FFFF 5 FFFFFFFF 4 5 '" + data + "EventSetup.dat'"), "");
    ASSERT_EQ(Legacy("runs 03020291 7 5 A 7530 bestlaptime_topx '" + data + "RunSetup.dat'"), "");
    ASSERT_EQ(Legacy("merges 03000000 5 '" + data + "Merges.data'"), "");
    ASSERT_EQ(RunCommand("printf '%s' '" + scheme + "' | iconv -f UTF-8 -t CP1252 > '" + points + "Club.xml'"), "");
    // The test starts the server twice. A failed ASSERT leaves this lambda alone; the test goes on
    // after it.
    const auto runServer = [&] {
        std::unique_ptr<ChildProgram> server;
        ASSERT_EQ(StartServerListening(environment, server, "server"), ServerStart::kListening)
            << server->Out() << server->Err();
        // The server may be stopped only once its lists are loaded; the field file is the sign of
        // that.
        ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(data + "FieldInfo.data"); }, kProgramWait));
        ASSERT_TRUE(server->Signal(SIGTERM));
        EXPECT_EQ(server->WaitExit(kProgramWait), 0) << server->Err();
    };
    runServer();
    const SChecked checked = Check(environment.DataFolder(), true);
    EXPECT_EQ(checked.exit, 0) << checked.All();
    for (const char* line : {"ok Events.data: 2 events, version 0x050D0000", "ok Runs.data: 2 runs, version 0x050D0000",
                             "ok Merges.data: 1 merges, version 0x050D0000",
                             // The three converted objects and the six lists' kept next ids.
                             "ok Objects.data: integrity ok, 9 values"})
        EXPECT_TRUE(checked.Has(line)) << line << "\n" << checked.All();
    for (const char* older : {"EventSetup.dat", "RunSetup.dat"})
        EXPECT_FALSE(std::filesystem::exists(data + older)) << older;
    EXPECT_NE(ReadWholeFile(data + "Runs.data").find("Course d'\xC3\xA9t\xC3\xA9"), std::string::npos);
    EXPECT_NE(ReadWholeFile(data + "Merges.data").find("Fusion d'\xC3\xA9t\xC3\xA9"), std::string::npos);
    EXPECT_EQ(ReadWholeFile(points + "Club.xml"), scheme);

    // Taken between the two starts; the second one must leave the run file the same byte for byte.
    const std::string runs = ReadWholeFile(data + "Runs.data");
    runServer();
    // A second conversion would turn the two bytes of è into four.
    EXPECT_EQ(ReadWholeFile(points + "Club.xml"), scheme) << "converted once";
    EXPECT_EQ(ReadWholeFile(data + "Runs.data"), runs);
    EXPECT_EQ(Check(environment.DataFolder(), true).exit, 0);
}

// --- Competitors ------------------------------------------------------------------------

// One competitor record of the version as the generator writes it.
std::string OldCompetitor(uint32_t version, int status, const TempFolder& folder)
{
    // The generator writes a bare competitor record here, without the version and count of a list
    // file, so no bytes are skipped.
    const std::string path = folder.File("competitor.bin");
    EXPECT_EQ(Legacy("competitor " + Hex(version) + " " + std::to_string(status) + " '" + path + "'"), "");
    return ReadWholeFile(path);
}

// The rows run from newer to older versions, and fields drop out on the way; a field missing from
// a layout must get its default.
struct SOldCompetitorCase {
    uint32_t version;
    // Status numbers shift with the version: 3 stays 3 at 0x050C0000 but becomes 4 at 0x05080000,
    // and 5 becomes 7 at 0x04FFFFFF. 0 stays 0.
    int stored;
    uint8_t status;
    // Present from 0x0302028C, empty at 0x03020200.
    const char* grid;
    // 1 from 0x05080000; at 0x05010000 and below the index is 0.
    uint8_t selectedMain;
    // 4 from 0x03010200; at 0x030101C6 and below there is no position correction and the field is
    // 0.
    int16_t position;
    // 0 at 0x03000000 alone; from 0x030101C6 on the record holds it.
    int64_t minimumLapTime;
};

// clang-format off
const SOldCompetitorCase kOldCompetitors[] = {
    {0x050C0000, 3, 3, "g", 1, 4, 30000},
    {0x05080000, 3, 4, "g", 1, 4, 30000},
    {0x05010000, 3, 4, "g", 0, 4, 30000},
    {0x04FFFFFF, 5, 7, "g", 0, 4, 30000},
    {0x04FFFFFF, 0, 0, "g", 0, 4, 30000},
    {0x04020000, 2, 3, "g", 0, 4, 30000},
    {0x03030000, 1, 2, "g", 0, 4, 30000},
    {0x03020292, 4, 5, "g", 0, 4, 30000},
    {0x03020290, 4, 5, "g", 0, 4, 30000},
    {0x0302028D, 4, 5, "g", 0, 4, 30000},
    {0x0302028C, 4, 5, "g", 0, 4, 30000},
    {0x03020200, 4, 5, "",  0, 4, 30000},
    {0x03010200, 4, 5, "",  0, 4, 30000},
    {0x030101C6, 4, 5, "",  0, 0, 30000},
    {0x03000000, 4, 5, "",  0, 0, 0},
};
// clang-format on

TEST(OlderCompetitorsTest, EveryLayoutIsReadWithItsTextsConvertedAndItsStatusRenumbered)
{
    TempFolder folder("competitor");
    for (const SOldCompetitorCase& c : kOldCompetitors) {
        SCOPED_TRACE(Hex(c.version) + " status " + std::to_string(c.stored));
        const std::string bytes = OldCompetitor(c.version, c.stored, folder);
        auto buffer = BufferOf(bytes);
        CDMCompetitor read;
        ASSERT_TRUE(read.Read(*buffer, c.version, nullptr));
        // Every byte must be used. A field skipped at the end of a layout would otherwise go
        // unnoticed.
        EXPECT_EQ(buffer->GetRemaining(), 0u);
        EXPECT_EQ(read.m_id, 0x0102u);
        EXPECT_EQ(read.m_registration, "R\xC3\xA9g");
        EXPECT_EQ(read.m_comment, "c");
        EXPECT_EQ(read.m_transponders, (std::vector<uint32_t>{1234, 5678}));
        EXPECT_EQ(read.m_drivers, std::vector<std::string>{"Driver A"});
        EXPECT_EQ(read.m_additional, std::vector<std::string>{"a1"});
        EXPECT_EQ(read.m_number, "17");
        EXPECT_EQ(read.m_class, "Pro");
        EXPECT_EQ(read.m_startPosition, 3);
        EXPECT_EQ(read.m_gridComment, c.grid);
        EXPECT_EQ(read.m_status, c.status);
        EXPECT_EQ(read.m_driverRegistration, "DR");
        EXPECT_EQ(read.m_firstName, "J\xC3\xA9r\xC3\xB4me");
        // "Gate$" stays as it is in these layouts, unlike in the 2.x records of the next test.
        EXPECT_EQ(read.m_lastName, "Gate$");
        EXPECT_EQ(read.m_points, 12.5);
        EXPECT_EQ(read.m_selectedMainTransponderIndex, c.selectedMain);
        EXPECT_EQ(read.m_correctionTotalTime, 100);
        EXPECT_EQ(read.m_correctionLaps, 2);
        EXPECT_EQ(read.m_correctionBestLapTime, 50);
        EXPECT_EQ(read.m_correctionPoints, 1.5);
        EXPECT_EQ(read.m_correctionPosition, c.position);
        EXPECT_EQ(read.m_minimumLapTime, c.minimumLapTime);
    }
}

TEST(OlderCompetitorsTest, TheTwoOldestLayoutsTakeTheirFieldsFromOtherPlaces)
{
    TempFolder folder("competitor");
    {
        SCOPED_TRACE("up to 0x01FFFFFF");
        auto buffer = BufferOf(OldCompetitor(0x01050000, 0, folder));
        CDMCompetitor read;
        ASSERT_TRUE(read.Read(*buffer, 0x01050000, nullptr));
        EXPECT_EQ(read.m_id, 0x0102u);
        // A competitor of this layout comes out hidden, as in the database of the same version.
        EXPECT_TRUE(read.m_flags & CBaseCompetitor::kFlagHidden);
        EXPECT_EQ(read.m_registration, "C17");
        EXPECT_EQ(read.m_driverRegistration, "D17");
        EXPECT_EQ(read.m_transponders, (std::vector<uint32_t>{1234, 5678}));
        EXPECT_EQ(read.m_number, "17");
        EXPECT_EQ(read.m_firstName, "J\xC3\xA9r\xC3\xB4me");
        // The last name is "ClassCompetitor" here, although a 1.x database keeps "Gate$".
        EXPECT_EQ(read.m_lastName, "ClassCompetitor");
        EXPECT_EQ(read.m_class, "Pro");
        EXPECT_EQ(read.m_additional, std::vector<std::string>{"a1"});
    }
    // The second version is the first one whose points keep their fraction.
    for (const uint32_t version : {0x02000000u, 0x02010188u}) {
        SCOPED_TRACE(Hex(version));
        auto buffer = BufferOf(OldCompetitor(version, 2, folder));
        CDMCompetitor read;
        ASSERT_TRUE(read.Read(*buffer, version, nullptr));
        EXPECT_EQ(buffer->GetRemaining(), 0u);
        EXPECT_EQ(read.m_id, 0x00010002u);
        EXPECT_EQ(read.m_registration, "R\xC3\xA9g");
        // Old status 2 is 6, and two renumberings later 8.
        EXPECT_EQ(read.m_status, 8);
        EXPECT_EQ(read.m_startPosition, 3);
        EXPECT_EQ(read.m_driverRegistration, "DR");
        EXPECT_EQ(read.m_lastName, "ClassCompetitor");
        // The order matters: "f2" and "f1" come before the additional field of the record.
        EXPECT_EQ(read.m_additional, (std::vector<std::string>{"f2", "f1", "a1"}));
        // The limit differs from the database's: 0x02010188 already gives 12.5 here.
        EXPECT_EQ(read.m_points, version >= 0x02010188 ? 12.5 : 12.0);
    }
}

// --- Merge rows -------------------------------------------------------------------------

std::string OldRow(uint32_t version, int status, const TempFolder& folder)
{
    // A bare row record, like the competitor's.
    const std::string path = folder.File("row.bin");
    EXPECT_EQ(Legacy("row " + Hex(version) + " " + std::to_string(status) + " '" + path + "'"), "");
    return ReadWholeFile(path);
}

struct SOldRowCase {
    uint32_t version;
    // A stored 1 becomes 2 in the two version 4 rows and 0 in the version 3 rows.
    uint8_t status;  // stored 1
    // Both gaps are read from 0x030101CB; before that they are kNoGap.
    bool gaps;
    // The text of the total is missing in the middle of the range: it is there at 0x030101C5,
    // empty from 0x030101CA to 0x0302026A, and back from 0x0302026B.
    const char* total;
};

// clang-format off
const SOldRowCase kOldRows[] = {
    {0x04030000, 2, true,  "Total"},
    {0x04020002, 2, true,  "Total"},
    {0x03030000, 0, true,  "Total"},
    {0x0302026C, 0, true,  "Total"},
    {0x0302026B, 0, true,  "Total"},
    {0x0302026A, 0, true,  ""},
    {0x030101CB, 0, true,  ""},
    {0x030101CA, 0, false, ""},
    {0x030101C5, 0, false, "Total"},
};
// clang-format on

TEST(OlderMergeRowsTest, EveryRowLayoutIsReadWithItsCells)
{
    TempFolder folder("row");
    for (const SOldRowCase& c : kOldRows) {
        SCOPED_TRACE(Hex(c.version));
        const std::string bytes = OldRow(c.version, 1, folder);
        auto buffer = BufferOf(bytes);
        CDMMergeRow row;
        ASSERT_TRUE(row.ReadRecord(*buffer, c.version));
        EXPECT_EQ(buffer->GetRemaining(), 0u);
        EXPECT_EQ(row.m_rowId, 3u);
        EXPECT_EQ(row.m_position, 1);
        EXPECT_EQ(row.m_gapToLeader, c.gaps ? 100 : CBaseMergeRow::kNoGap);
        EXPECT_EQ(row.m_gapToPrevious, c.gaps ? 200 : CBaseMergeRow::kNoGap);
        // The total is a cell of its own that belongs to no run.
        EXPECT_EQ(row.GetTotal()->m_runId, 0xFFFFFFFFu);
        EXPECT_EQ(row.GetTotal()->m_text, c.total);
        EXPECT_EQ(row.m_registration, "R\xC3\xA9g");
        EXPECT_EQ(row.m_firstName, "J\xC3\xA9r\xC3\xB4me");
        EXPECT_EQ(row.m_points, 12.5);
        EXPECT_EQ(row.m_status, c.status);
        EXPECT_EQ(row.m_transponders, (std::vector<uint32_t>{1234, 0}));
        EXPECT_EQ(row.m_additional, std::vector<std::string>{"a1"});
        ASSERT_EQ(row.GetCellCount(), 1);
        const CBaseMergeCell* cell = row.GetFirstCell();
        EXPECT_EQ(cell->m_runId, 0x40000001u);
        // The older cells hold no competitor id, and their lap numbers are the low 16 bits.
        EXPECT_EQ(cell->m_competitorId, c.version > 0x0302026A ? 7u : CBaseMergeCell::kNoId);
        EXPECT_EQ(cell->m_bestLapNumber, 3);
        EXPECT_EQ(cell->m_secondBestLapNumber, 4);
        EXPECT_EQ(cell->m_laps, 10);
        EXPECT_EQ(cell->m_totalTime, 610000000);
        EXPECT_EQ(cell->m_points, 20.0);
        EXPECT_EQ(cell->m_text, "\xC3\x89t\xC3\xA9");
        // Includes cuts inside the cells at the end, which must refuse the whole row and not
        // return it with fewer cells.
        for (size_t length = 0; length < bytes.size(); ++length) {
            auto cut = BufferOf(bytes.substr(0, length));
            CDMMergeRow read;
            EXPECT_FALSE(read.ReadRecord(*cut, c.version)) << length;
        }
    }
}

// A merge's stored rows of 4.3.0 were written without a driver list or in the current layout:
// the merge reads either, and a value that reads in neither is not loaded.
TEST_F(OlderRecordsTest, StoredMergeRowsOfEitherLayoutBetweenTheirVersionsAreRead)
{
    constexpr uint16_t kConsole = 0x38;
    // Two row layouts were stored under this one version number, so the number alone cannot tell
    // the reader which it has.
    constexpr uint32_t kVersion = 0x04030000;
    TempFolder folder("row");
    // Gives the bytes of the second layout: the current writer includes the driver list. Its last
    // name has no accent, so it also tells the two cases apart.
    CDMMergeRow current;
    current.m_rowId = 3;
    current.m_lastName = "Dupre";
    current.m_status = 1;
    current.m_drivers = {"Driver"};
    current.m_additional = {"a1"};
    CTTBuffer written(256);
    current.WriteRecord(written);
    struct SCase {
        const char* what;
        std::string row;
        std::string lastName;
        std::vector<std::string> drivers;
        bool read;
    };
    // The third row is the first one cut to 40 bytes, which fits neither layout.
    const std::vector<SCase> cases = {
        {"without a driver list", OldRow(kVersion, 1, folder), "Dupr\xC3\xA9", {}, true},
        {"with a driver list", BytesOf(written), "Dupre", {"Driver"}, true},
        {"cut in its cells", OldRow(kVersion, 1, folder).substr(0, 40), "", {}, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        WriteEvents("0302FFFF 5 FFFFFFFF 4 1");
        WriteAlso("merges 0302FFFF 5", "Merges.data");
        dm.Restart();
        dm.manager->SaveAllModified();
        // The manager must be gone before the store is changed from outside, or it could still
        // write its own value over the new one.
        dm.manager.reset();
        // The value as stored: version, 1 for the one row, the bytes of the row, and a closing
        // zero word.
        const std::string value = Bytes().U32(kVersion).U32(1).Get() + c.row + Bytes().U32(0).Get();
        // The full name picks the Hex that takes bytes; the plain name would find the one above,
        // which formats a version number. changes() has to print 1, so a key pattern that matches
        // no row fails here and not later.
        ASSERT_EQ(Sqlite(dm.Data() + "Objects.data", "UPDATE file SET value = X'" + ravelo::test::Hex(value) +
                                                         "' WHERE key LIKE 'merge%';" + "SELECT changes();"),
                  "1\n");
        dm.Restart();
        CDMMerge* merge = dm.manager->GetMerges().Find(0x20000002);
        ASSERT_NE(merge, nullptr);
        merge->Subscribe(kConsole, DataManagerHarness::kKernel, DataManagerHarness::kComputer);
        // The merge itself is still there, since it comes from the list file; only its rows are
        // missing.
        if (!c.read) {
            EXPECT_EQ(merge->GetRowCount(), 0);
            continue;
        }
        ASSERT_EQ(merge->GetRowCount(), 1);
        const CBaseMergeRow* row = merge->GetRows()->Lookup(3);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->m_lastName, c.lastName);
        EXPECT_EQ(row->m_drivers, c.drivers);
        EXPECT_EQ(row->m_additional, std::vector<std::string>{"a1"});
        // Both rows hold status 1, and both become 2: the renumbering goes by the version of the
        // value, not by the layout of the row.
        EXPECT_EQ(row->m_status, 2);
    }
}

TEST(OlderCompetitorsTest, EveryCutOfAnOlderRecordIsRefused)
{
    TempFolder folder("competitor");
    // The three oldest layouts are not in the table and are added by hand.
    std::vector<uint32_t> versions = {0x01050000, 0x02000000, 0x02010188};
    for (const SOldCompetitorCase& c : kOldCompetitors)
        versions.push_back(c.version);
    for (const uint32_t version : versions) {
        SCOPED_TRACE(Hex(version));
        const std::string bytes = OldCompetitor(version, 1, folder);
        // Stops one byte short of the whole record, which the tests above show to be accepted.
        for (size_t length = 0; length < bytes.size(); ++length) {
            auto buffer = BufferOf(bytes.substr(0, length));
            CDMCompetitor read;
            EXPECT_FALSE(read.Read(*buffer, version, nullptr)) << length;
        }
    }
}

}  // namespace
}  // namespace ravelo::test
