// The track file reader and layout against the independent script, refusals, and the
// track model's edge cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "Libraries/DecoderPage/Core.h"
#include "Libraries/DecoderPage/TrackFile.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TrackSimSupport.h"

namespace ravelo::test {
namespace {

// Loads track files into the core and compares the result with an independent script that writes
// and dumps the same format. WriteTrack has the script turn a JSON description into a .ttt file,
// ScriptDump returns the script's reading of a file, and DumpTrack gives the core's. Refusal tests
// load a good oval first, because damaged content clears the track already loaded while an
// unreadable name leaves it in place. Generated files live in a temporary folder per test.
const std::string kSource = RAVELO_SOURCE_DIR;
// Built from kSource, so it has to stay below it: these objects are initialised in the order they
// stand.
const std::string kTracks = kSource + "/Libraries/DecoderPage/tracks/";

// Returns the script's output even when the script fails; a caller that cares about the exit code
// passes `status`.
std::string ScriptDump(const std::string& file, int* status = nullptr)
{
    std::string out;
    const int code = RunCommand(TrackScript(kSource) + " dump '" + file + "'", out);
    if (status != nullptr)
        *status = code;
    return out;
}

// Writes the description with the script's writer and returns the file.
std::string WriteTrack(TempFolder& folder, const std::string& name, const std::string& json, int version = 4)
{
    // The file names come from `name` alone, so a second call with the same name and folder
    // overwrites the first track.
    const std::string desc = folder.Path() + "/" + name + ".json";
    const std::string file = folder.Path() + "/" + name + ".ttt";
    WriteWholeFile(desc, json);
    std::string out;
    // EXPECT and not ASSERT, because ASSERT needs a void function. If the script fails, the test
    // is marked as failed but the path is still returned.
    EXPECT_EQ(
        RunCommand(TrackScript(kSource) + " write '" + desc + "' '" + file + "' --version " + std::to_string(version),
                   out),
        0);
    return file;
}

// `version` is the number DumpTrack is told to print, so that its text can match the script's dump
// of that file.
struct SScriptCase {
    const char* name;
    std::string file;
    int version;
};

TEST(TrackFile, ReaderAndLayoutAgreeWithTheScript)
{
    TempFolder folder("ttt");
    const std::string multiloop = ReadWholeFile(kTracks + "multiloop.json");
    const SScriptCase cases[] = {
        {"oval", kTracks + "oval.ttt", 4},
        {"road", kTracks + "road.ttt", 4},
        {"multiloop", kTracks + "multiloop.ttt", 4},
        {"version 1", WriteTrack(folder, "v1", multiloop, 1), 1},
        {"version 4", WriteTrack(folder, "v4", multiloop, 4), 4},
    };
    std::map<std::string, std::string> layouts;
    for (const SScriptCase& c : cases) {
        SCOPED_TRACE(c.name);
        CCore core;
        ASSERT_TRUE(core.LoadTrack(c.file));
        // Keeps two empty dumps from passing as agreement.
        ASSERT_FALSE(core.m_mainPoints.empty());
        const std::string expected = ScriptDump(c.file);
        EXPECT_EQ(DumpTrack(core, c.version), expected);
        // Dumped with the same version number for each file, so that the layouts can be compared
        // without it.
        layouts[c.name] = DumpTrack(core, 0);
    }
    // The version value is not interpreted: both files give the same track.
    EXPECT_EQ(layouts["version 1"], layouts["version 4"]);
}

TEST(TrackFile, CommittedTracksAreWhatTheirDescriptionsWrite)
{
    TempFolder folder("ttt");
    for (const char* name : {"oval", "road", "multiloop"}) {
        SCOPED_TRACE(name);
        const std::string written = WriteTrack(folder, name, ReadWholeFile(kTracks + name + ".json"));
        // Compared byte for byte, so a change to a description needs its .ttt file written anew.
        EXPECT_EQ(ReadWholeFile(written), ReadWholeFile(kTracks + name + ".ttt"));
    }
}

// Overwrites four bytes at `at`, lowest byte first: 1000 is 0x3E8 and becomes E8 03 00 00. The
// cast to unsigned makes -1 four FF bytes. The caller must keep `at` + 4 within the string, as the
// index is not checked.
void PutInt(std::string& bytes, size_t at, int32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF);
}

TEST(TrackFile, ShortOrOverstatedFilesAreRefusedAndLeaveNoTrack)
{
    TempFolder folder("ttt");
    const std::string good = ReadWholeFile(kTracks + "oval.ttt");
    // Version and main section count take 4 bytes each, then come the oval's four main sections.
    // The offset holds only while the oval has four of them.
    const size_t pitCountAt = 4 + 4 + 4 * STrackFile::kSectionSize;
    struct SCase {
        const char* name;
        std::string bytes;
    };
    std::string hugeSections = good, negativeSections = good, hugeLoops = good, hugePit = good;
    PutInt(hugeSections, 4, 0x7FFFFFFF);
    PutInt(negativeSections, 4, -1);
    PutInt(hugePit, pitCountAt, 1000);
    // The loop count follows the pit count and five pit sections, so this offset depends on the
    // oval's pit as well.
    PutInt(hugeLoops, pitCountAt + 4 + 5 * STrackFile::kSectionSize, 200000);
    const SCase cases[] = {
        {"empty", ""},
        {"version only", good.substr(0, 4)},
        {"in a section", good.substr(0, 30)},
        {"before the last field", good.substr(0, good.size() - 1)},
        {"main sections beyond the file", hugeSections},
        {"negative section count", negativeSections},
        {"pit sections beyond the file", hugePit},
        {"loops beyond the file", hugeLoops},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = folder.Path() + "/bad.ttt";
        WriteWholeFile(file, c.bytes);
        CCore core;
        // Gives the refused load a track to clear; on a fresh core the three empty checks below
        // would prove nothing.
        ASSERT_TRUE(core.LoadTrack(kTracks + "oval.ttt"));
        EXPECT_FALSE(core.LoadTrack(file));
        EXPECT_TRUE(core.m_mainPoints.empty());
        EXPECT_TRUE(core.m_mainSections.empty());
        EXPECT_TRUE(core.m_activeLoops.empty());
        int status = 0;
        EXPECT_EQ(ScriptDump(file, &status), "refused\n");
        // The script refuses the same files with exit code 2, so reader and script agree on what
        // is damaged.
        EXPECT_EQ(status, 2);
    }
}

// A track's memory follows its points: a track of as many points as one holds loads, one point
// more or a file of 10,000 full sections is refused with the reason, as is a file over 1 MiB.
TEST(TrackFile, TracksBeyondWhatATrackHoldsAreRefusedWithTheReason)
{
    TempFolder folder("ttt");
    // Builds `full` main sections of 255 steps, one of `rest` steps and a pit of 12. The rest
    // section has no comma after it and so closes the list properly, even when `full` is 0.
    const auto sections = [](int full, int rest) {
        std::string json = R"({"start_width": [10, 20], "pit_branch": 1, "main": [)";
        for (int k = 0; k < full; ++k)
            json += R"({"steps": 255},)";
        return json + R"({"steps": )" + std::to_string(rest) + R"(}], "pit": [{"steps": 12}]})";
    };
    // 392 full sections, 28 and the pit's 12 steps: 100,000 points.
    const int64_t limit = CCore::kMaxTrackPoints;
    // 392 * 255 is 99,960, and 28 + 12 bring it to 100,000. If the limit changes, the section
    // counts of the cases must change with it.
    ASSERT_EQ(392 * 255 + 28 + 12, limit);
    const struct {
        const char* name;
        std::string file;
        const char* reason;  // empty: loaded
    } cases[] = {
        {"as many points as a track holds", WriteTrack(folder, "limit", sections(392, 28)), ""},
        {"one point more", WriteTrack(folder, "over", sections(392, 29)), "100001 track points, more than"},
        {"10,000 full sections", WriteTrack(folder, "huge", sections(10000, 1)), "2550013 track points, more than"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CCore core;
        ASSERT_TRUE(core.LoadTrack(kTracks + "oval.ttt"));
        EXPECT_EQ(core.LoadTrack(c.file), std::string(c.reason).empty());
        // An empty reason is found in any string, so for the track that loads this line checks
        // nothing; the refused ones must name their count, such as 10,000 * 255 + 1 + 12 =
        // 2,550,013.
        EXPECT_NE(core.GetTrackError().find(c.reason), std::string::npos) << core.GetTrackError();
        // Main and pit points count together towards the limit. After a refusal the sum is 0, so
        // the oval loaded before is gone too.
        EXPECT_EQ(static_cast<int64_t>(core.m_mainPoints.size() + core.m_pitPoints.size()),
                  std::string(c.reason).empty() ? limit : 0);
    }
    const std::string large = folder.Path() + "/large.ttt";
    std::string bytes = ReadWholeFile(cases[0].file);
    // One byte over the limit, starting with the bytes of a track that loads.
    bytes.resize(1024 * 1024 + 1);
    WriteWholeFile(large, bytes);
    CCore core;
    ASSERT_TRUE(core.LoadTrack(kTracks + "oval.ttt"));
    EXPECT_FALSE(core.LoadTrack(large));
    EXPECT_NE(core.GetTrackError().find("larger than a track file (1 MiB)"), std::string::npos) << core.GetTrackError();
}

TEST(TrackFile, UnreadableNamesKeepTheTrack)
{
    TempFolder folder("ttt");
    // The content is a good track; only the missing extension makes the name unacceptable.
    const std::string noDot = folder.Path() + "/oval";
    WriteWholeFile(noDot, ReadWholeFile(kTracks + "oval.ttt"));
    for (const std::string& name : {std::string(), noDot, folder.Path() + "/missing.ttt"}) {
        SCOPED_TRACE(name);
        CCore core;
        ASSERT_TRUE(core.LoadTrack(kTracks + "oval.ttt"));
        const size_t points = core.m_mainPoints.size();
        EXPECT_FALSE(core.LoadTrack(name));
        // Unlike damaged content, these names are turned down before the loaded track is touched.
        EXPECT_EQ(core.m_mainPoints.size(), points);
    }
}

// A straight track of one section with the given loops and start point.
std::string Straight(const std::string& extra)
{
    // The main track has 20 + 40 = 60 points, indices 0 to 59, and the pit has 12. The branch is
    // at section 1, so the pit leaves at point 20. `extra` closes the object and must not end in a
    // comma.
    return R"({"start_width": [10, 20], "pit_branch": 1, "main": [{"steps": 20}, {"steps": 40, "left_ramp": 20,
               "left_target": 30}], "pit": [{"steps": 12}], )" +
           extra + "}";
}

TEST(TrackFile, LoopRecordsAndStartPoint)
{
    TempFolder folder("ttt");
    const std::string file = WriteTrack(folder, "loops", Straight(R"(
        "start_point": 5,
        "main_loops": [{"id": -1, "number": -1, "point": 3}, {"id": 7, "number": -1, "point": 4},
                       {"id": 9, "number": 3, "point": 100}],
        "pit_loops": [{"number": 2, "point": 5}],
        "pit_sf": {"number": 2, "point": 6, "kind": 0},
        "sf": {"number": 1, "point": 10})"));
    CCore core;
    ASSERT_TRUE(core.LoadTrack(file));
    // Two main loops and one pit loop: the record with both id and number -1 is not kept.
    ASSERT_EQ(core.m_loops.size(), 3u);
    // This count still includes the record that was not kept, so it must not be used as the number
    // of main loops in m_loops.
    EXPECT_EQ(core.m_mainLoopCount, 3);
    EXPECT_EQ(core.m_pitLoopCount, 1);
    // With number -1 the loop takes its id, 7, as its number.
    EXPECT_EQ(core.m_loops[0]->m_loopNumber, 7);
    EXPECT_EQ(core.m_loops[0]->m_point, core.m_mainPoints[4].get());
    EXPECT_FALSE(core.m_loops[1]->IsPlaced());  // point 100 is beyond the main track
    EXPECT_EQ(core.m_loops[2]->m_kind, CLoop::kPitLane);
    EXPECT_EQ(core.m_loops[2]->m_point, core.m_pitPoints[5].get());
    // The record says kind 0, but its place in the file decides the kind.
    EXPECT_EQ(core.m_pitStartFinishLoop.m_kind, CLoop::kPitStartFinish);
    EXPECT_EQ(core.m_pitStartFinishLoop.m_point, core.m_pitPoints[6].get());
    EXPECT_EQ(core.m_startPoint, core.m_mainPoints[5].get());
    // The pit entry is the count of main points before the branch section, whatever the file says.
    EXPECT_EQ(core.m_pitEntryIndex, 20);
    // Placed loops in order: start/finish, the ordinary ones, then the pit's.
    ASSERT_EQ(core.m_activeLoops.size(), 0u);
    core.RebuildActiveLoops();
    // Five loops are known, two start/finish ones and three in m_loops; the one at point 100 has
    // no place and is left out.
    ASSERT_EQ(core.m_activeLoops.size(), 4u);
    EXPECT_EQ(core.m_activeLoops[0], &core.m_startFinishLoop);
    EXPECT_EQ(core.m_activeLoops[1], core.m_loops[0].get());
    EXPECT_EQ(core.m_activeLoops[2], core.m_loops[2].get());
    EXPECT_EQ(core.m_activeLoops[3], &core.m_pitStartFinishLoop);
}

TEST(TrackFile, StartPointZeroOrBeyondIsTheFirstPoint)
{
    TempFolder folder("ttt");
    // 60 is the first index past the 60 main points, so it tests the edge of the range.
    for (int start : {0, 60, 1000, -3}) {
        SCOPED_TRACE(start);
        CCore core;
        ASSERT_TRUE(
            core.LoadTrack(WriteTrack(folder, "start", Straight(R"("start_point": )" + std::to_string(start)))));
        EXPECT_EQ(core.m_startPoint, core.m_mainPoints.front().get());
    }
}

TEST(TrackFile, WidthRampOverTwentyOfFortySteps)
{
    TempFolder folder("ttt");
    CCore core;
    ASSERT_TRUE(core.LoadTrack(WriteTrack(folder, "ramp", Straight(R"("start_point": 0)"))));
    // The second section: 40 steps, left from 10 to 30 over 20 steps; the right side stays.
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        // The first section fills points 0 to 19, so step i of the second is point 20 + i.
        const CTrackPoint& p = *core.m_mainPoints[20 + i];
        // The width grows by (30 - 10) / 20 = 1 per step: 29 at step 19, then the target of 30
        // from step 20 on.
        EXPECT_EQ(p.m_leftWidth, i < 20 ? 10 + i : 30);
        EXPECT_EQ(p.m_rightWidth, 20);
    }
}

// The limits start inverted, so the first point sets all four of them.
struct SExtent {
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
};

SExtent MainExtent(const CCore& core)
{
    SExtent e;
    for (const auto& p : core.m_mainPoints) {
        e.minX = std::min(e.minX, p->m_x);
        e.maxX = std::max(e.maxX, p->m_x);
        e.minY = std::min(e.minY, p->m_y);
        e.maxY = std::max(e.maxY, p->m_y);
    }
    return e;
}

TEST(TrackFile, FitTrackScalesAndCentresTheMainTrack)
{
    for (const char* name : {"oval", "road", "multiloop"}) {
        SCOPED_TRACE(name);
        CCore core;
        ASSERT_TRUE(core.LoadTrack(kTracks + name + ".ttt"));
        // Has to be measured before the fit, which moves and scales the points.
        const SExtent before = MainExtent(core);
        core.FitTrack(800, 600);
        // The tighter side decides, with 50 added to the height. A track of 400 by 250 gives 800 /
        // 400 = 2 and 600 / 300 = 2, so the scale would be 2 * 0.85 = 1.7 times the initial one.
        const double expected = std::min(800 / (before.maxX - before.minX), 600 / (before.maxY - before.minY + 50)) *
                                CCore::kInitialScale * 0.85;
        EXPECT_DOUBLE_EQ(core.m_scale, expected);
        const SExtent after = MainExtent(core);
        // The middle of the extent lands on the middle of the 800 by 600 area, within 1.5 units.
        EXPECT_NEAR((after.minX + after.maxX) / 2, 400, 1.5);
        EXPECT_NEAR((after.minY + after.maxY) / 2, 300, 1.5);
        EXPECT_EQ(core.m_redraw, 1);
    }
}

}  // namespace
}  // namespace ravelo::test
