// List files of older data versions, written by legacy_data.py from the older record layouts:
// the data manager reads them, writes them back in the current version, and the checker passes
// what it wrote. A file cut short is refused and kept as it was.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "DataFolderChecker.h"
#include "DataManagerFixture.h"
#include "server/DMTrack.h"
#include "server/DMTrackList.h"

namespace ravelo::test {
namespace {

std::string Legacy(const std::string& arguments)
{
    return RunCommand(std::string(PYTHON_PATH) + " " + LEGACY_PATH + " " + arguments + " 2>&1");
}

std::string Hex(uint32_t version)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08X", version);
    return text;
}

class OlderRecordsTest : public ::testing::Test {
protected:
    // Each case starts on an empty data folder, with no data manager on it that could save.
    void WriteTracks(uint32_t version, const std::string& unit, int cut = 0)
    {
        dm.manager.reset();
        std::filesystem::remove_all(dm.Data());
        std::filesystem::create_directories(dm.Data());
        const std::string out = Legacy("tracks " + Hex(version) + " " + unit + " '" + dm.Data() + "Tracks.data'" +
                                       (cut > 0 ? " " + std::to_string(cut) : ""));
        ASSERT_EQ(out, "");
    }

    DataManagerHarness dm;
};

// --- Tracks -----------------------------------------------------------------------------

struct SOldTrackCase {
    uint32_t version;
    const char* unit;
    bool miles;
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
        EXPECT_EQ(track->m_name, "Circuit de l'\xC3\xA9t\xC3\xA9");
        EXPECT_EQ(track->m_venue, "Zolder");
        EXPECT_EQ(track->IsMiles(), c.miles);
        EXPECT_EQ(track->m_photocellSeparation, c.separation);
        EXPECT_EQ(track->m_photocellTimeout, c.timeout);
        EXPECT_EQ(track->m_decimals, 3);
        EXPECT_EQ(track->m_layoutFile, "Tracks\\defaultsetup.xml");
        EXPECT_EQ(track->m_pictureFile, "Tracks\\defaulttrackpit.jpg");

        ASSERT_EQ(track->GetTimelineCount(), 2);
        const CBaseTimeline* line = track->GetTimeline(0x0101);
        const CBaseTimeline* pit = track->GetTimeline(0x0401);
        ASSERT_NE(line, nullptr);
        ASSERT_NE(pit, nullptr);
        // A pit-in timeline lies in the pit.
        EXPECT_EQ(pit->m_flags, 0x0A | CBaseTimeline::kFlagInPit);
        EXPECT_EQ(pit->m_distanceFromSf, 0.3);
        if (c.placed) {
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

        dm.manager->SaveAllModified();
        const SChecked checked = Check(dm.Shared());
        EXPECT_EQ(checked.exit, 0) << checked.All();
        EXPECT_TRUE(checked.Has("ok Tracks.data: 2 tracks, version 0x050D0000")) << checked.All();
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
        const std::string stored = ReadWholeFile(dm.Data() + "Tracks.data");
        dm.Restart();
        EXPECT_EQ(dm.manager->FindTrack(5), nullptr);
        dm.manager->SaveAllModified();
        EXPECT_EQ(ReadWholeFile(dm.Data() + "Tracks.data"), stored);
        const std::vector<std::string> logged = dm.Logged("datamanager");
        EXPECT_NE(std::find(logged.begin(), logged.end(), "Error loading track data. File is damaged"), logged.end());
    }
}

}  // namespace
}  // namespace ravelo::test
