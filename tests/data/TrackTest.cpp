/*
 * Checks a track's defaults, its buffer and row forms, its setters and how it looks after its
 * children. The setters raise values that are too small, while both serialized forms store what
 * they read, so the two ways in are tested apart. Children are put in by hand, each into a map by
 * id and into one or more ordered lists. The track owns them and deletes each one once, however
 * many containers hold it.
 */
#include "framework/data/BaseTrack.h"

#include <gtest/gtest.h>

#include "framework/kernel/Parameters.h"
#include "framework/kernel/TTBuffer.h"
#include "tests/data/EntityRecord.h"
#include "tests/data/GoldenFile.h"

namespace ravelo::test {
namespace {

TEST(TrackTest, NewTrackDefaults)
{
    CBaseTrack t;
    EXPECT_EQ(t.GetTypeName(), "track");
    EXPECT_EQ(t.m_id, 0u);
    EXPECT_EQ(t.m_flags, 0);
    EXPECT_EQ(t.GetPhotocellSeparation(), 20u);
    EXPECT_EQ(t.GetPhotocellTimeout(), 0u);
    EXPECT_EQ(t.GetDecimals(), 3);
    EXPECT_EQ(t.GetLength(), 0.0);
    EXPECT_FALSE(t.IsMiles());
    EXPECT_EQ(t.m_intermediatePositions, 0u);
    EXPECT_EQ(t.GetFirstTimeline(), nullptr);
    EXPECT_EQ(t.GetFirstSection(), nullptr);
    EXPECT_EQ(t.GetFirstTrackRecord(), nullptr);
}

TEST(TrackTest, StoredRecordReadAndWrittenBackUnchanged)
{
    const auto bytes = ReadGolden("track.bin");
    ASSERT_FALSE(bytes.empty());
    CBaseTrack t;
    // The record holds two values, so three stale ones show whether the read replaces the list:
    // appending or overwriting in place would leave at least one behind.
    t.m_fieldValues = {"stale", "stale", "stale"};
    EXPECT_EQ(ReadAndWriteBack(bytes, t, &CBaseTrack::m_id), bytes);
    EXPECT_EQ(t.m_id, 0x21u);
    EXPECT_TRUE(t.IsMiles());
    EXPECT_EQ(t.m_name, "N\xC3\xBCrburgring");
    EXPECT_EQ(t.m_venue, "Eifel");
    // 3.2735 has no exact binary form. The comparison holds because the record stores the full
    // double, without rounding to text.
    EXPECT_EQ(t.m_length, 3.2735);
    EXPECT_EQ(t.m_remoteStartLength, 0.125);
    EXPECT_EQ(t.m_photocellSeparation, 40u);
    EXPECT_EQ(t.m_photocellTimeout, 600u);
    EXPECT_EQ(t.m_decimals, 2) << "the buffer form stores what it reads";
    EXPECT_EQ(t.m_pictureFile, "Tracks\\pic.png");
    EXPECT_EQ(t.m_layoutFile, "Tracks\\defaultsetup.xml");
    EXPECT_EQ(t.m_fieldValues, (std::vector<std::string>{"a", "b \xC3\xA9"}));
    EXPECT_EQ(t.m_intermediatePositions, 1u);
}

TEST(TrackTest, PhotocellAndDecimalSetters)
{
    struct Case {
        uint32_t separation;  // set first
        uint32_t timeout;
        uint32_t storedSeparation;
        uint32_t storedTimeout;
    };
    // A separation below 20 becomes 20. A time-out of 0 stays 0; any other is raised to at least
    // 400 and to at least the separation. So 100 becomes 400 with separation 20 but 500 with
    // separation 500, while 401 and 1000 stay.
    const Case cases[] = {
        {5, 0, 20, 0},          {35, 0, 35, 0},     {500, 0, 500, 0}, {500, 100, 500, 500},
        {500, 1000, 500, 1000}, {20, 100, 20, 400}, {20, 1, 20, 400}, {0, 401, 20, 401},
    };
    for (const Case& c : cases) {
        CBaseTrack t;
        // The separation has to be set first, since the lower limit of the time-out depends on it.
        t.SetPhotocellSeparation(c.separation);
        t.SetPhotocellTimeout(c.timeout);
        EXPECT_EQ(t.GetPhotocellSeparation(), c.storedSeparation) << c.separation << "/" << c.timeout;
        EXPECT_EQ(t.GetPhotocellTimeout(), c.storedTimeout) << c.separation << "/" << c.timeout;
    }

    CBaseTrack t;
    t.SetDecimals(2);
    EXPECT_EQ(t.GetDecimals(), 3);
    CParameters row;
    row.SetString("decimals", "2");
    t.SerializeRow(row, true, 0);
    EXPECT_EQ(t.GetDecimals(), 2) << "the row stores what it reads";
    CParameters photocell;
    // Through the setters these two would become 20 and 400; the row read keeps 5 and 7.
    photocell.SetUInt("photocellseparation", 5);
    photocell.SetUInt("photocelltimeout", 7);
    t.SerializeRow(photocell, true, 0);
    EXPECT_EQ(t.GetPhotocellSeparation(), 5u);
    EXPECT_EQ(t.GetPhotocellTimeout(), 7u);
}

TEST(TrackTest, RowUnits)
{
    struct Case {
        const char* units;  // null: key absent
        bool miles;
    };
    // Only the exact text "m" means miles. Everything else, a missing key included, means
    // kilometres.
    const Case cases[] = {{"m", true}, {"mi", false}, {"M", false}, {"k", false}, {"", false}, {nullptr, false}};
    for (const Case& c : cases) {
        CParameters row;
        if (c.units != nullptr)
            row.SetString("units", c.units);
        // Starting from both states shows that the read sets the flag as well as clears it.
        for (bool before : {false, true}) {
            CBaseTrack t;
            t.SetMiles(before);
            // The deleted mark is another bit of the same m_flags, so reading the units must
            // change its own bit only.
            t.m_flags |= CBaseTrack::kFlagDeleted;
            t.SerializeRow(row, true, 0);
            EXPECT_EQ(t.IsMiles(), c.miles) << (c.units ? c.units : "<absent>");
            EXPECT_TRUE(t.IsDeleted());
        }
    }

    CBaseTrack t;
    CParameters km;
    t.SerializeRow(km, false, CBaseTrack::kRowUnits);
    EXPECT_EQ(km.GetValue("units"), "k");
    t.SetMiles(true);
    CParameters mi;
    t.SerializeRow(mi, false, CBaseTrack::kRowUnits);
    EXPECT_EQ(mi.GetValue("units"), "m");
}

TEST(TrackTest, RowWithEveryKeyReadsBackWithoutTheId)
{
    CBaseTrack t;
    t.m_id = 77;
    t.m_name = "Track & Co";
    t.m_venue = "V";
    t.m_length = 4.5;
    t.SetMiles(true);
    t.m_remoteStartLength = 0.25;
    t.m_photocellSeparation = 50;
    t.m_photocellTimeout = 800;
    t.m_decimals = 4;
    CParameters row;
    // 0x1FF has nine bits set, one for each of the nine keys.
    t.SerializeRow(row, false, 0x1FF);
    EXPECT_EQ(row.GetTextCount(), 9);
    for (const char* key : {"id", "name", "venue", "length", "units", "remotestartlength", "photocellseparation",
                            "photocelltimeout", "decimals"})
        EXPECT_TRUE(row.HasValue(key)) << key;
    EXPECT_EQ(row.GetValue("id"), "77");

    // Nine passes, from 1 to 0x100, show that no bit writes two keys and none writes nothing.
    for (uint32_t bit = 1; bit <= 0x100; bit <<= 1) {
        CParameters one;
        t.SerializeRow(one, false, bit);
        EXPECT_EQ(one.GetTextCount(), 1) << bit;
    }

    CBaseTrack back;
    back.m_id = 5;
    back.SerializeRow(row, true, 0);
    // The row carries id 77, but a track keeps its own id when read from a row. A timeline takes
    // the id from the row.
    EXPECT_EQ(back.m_id, 5u);
    EXPECT_EQ(back.m_name, "Track & Co");
    EXPECT_EQ(back.m_venue, "V");
    EXPECT_EQ(back.m_length, 4.5);
    EXPECT_TRUE(back.IsMiles());
    EXPECT_EQ(back.m_remoteStartLength, 0.25);
    EXPECT_EQ(back.m_photocellSeparation, 50u);
    EXPECT_EQ(back.m_photocellTimeout, 800u);
    EXPECT_EQ(back.m_decimals, 4);

    // Missing keys leave their fields, but for the units.
    CParameters empty;
    back.SerializeRow(empty, true, 0);
    EXPECT_EQ(back.m_name, "Track & Co");
    EXPECT_EQ(back.m_photocellTimeout, 800u);
    EXPECT_FALSE(back.IsMiles());
}

// A track holding children the way the concrete track fills it.
class TrackWithChildren : public ::testing::Test {
protected:
    // Enters the record in the map by id only. The test adds it to the ordered list itself, and so
    // decides the order. The record belongs to m_track from here on and must not be deleted by the
    // caller.
    CBaseTrackRecord* AddRecord(uint32_t id, const char* recordClass, int64_t lapTime)
    {
        auto* r = new CBaseTrackRecord;
        r->m_id = id;
        r->m_class = recordClass;
        r->m_lapTime = lapTime;
        m_track.m_trackRecordsById.SetAt(id, r);
        return r;
    }

    CBaseTrack m_track;
};

TEST_F(TrackWithChildren, FindTrackRecordTakesTheFastestOfExactlyThatClass)
{
    CBaseTrackRecord* slow = AddRecord(1, "Pro", 62'000'000);
    CBaseTrackRecord* fast = AddRecord(2, "Pro", 61'000'000);
    CBaseTrackRecord* other = AddRecord(3, "Junior", 60'000'000);
    // Lap-time order, fastest first.
    m_track.m_trackRecords.Add(other);
    // The order of the list is the reverse of the ids here: the slow "Pro" record has id 1, so a
    // search in id order would return the wrong one. The fastest record of all is "Junior" and
    // must not be taken for "Pro".
    m_track.m_trackRecords.Add(fast);
    m_track.m_trackRecords.Add(slow);

    EXPECT_EQ(m_track.FindTrackRecord("Pro"), fast);
    EXPECT_EQ(m_track.FindTrackRecord("Junior"), other);
    // Class names are compared exactly: case and a trailing space count, and an empty name finds
    // nothing.
    EXPECT_EQ(m_track.FindTrackRecord("pro"), nullptr);
    EXPECT_EQ(m_track.FindTrackRecord("Pro "), nullptr);
    EXPECT_EQ(m_track.FindTrackRecord(""), nullptr);
    EXPECT_EQ(m_track.GetTrackRecord(3), other);
    EXPECT_EQ(m_track.GetTrackRecord(4), nullptr);
}

TEST_F(TrackWithChildren, DestroyingTheTrackDeletesItsChildren)
{
    // Under the address sanitizer a child left behind shows as a leak, one
    // deleted twice as a double free.
    auto* track = new CBaseTrack;
    for (uint32_t id : {0x0101u, 0x0A01u}) {
        auto* timeline = new CBaseTimeline;
        timeline->m_id = id;
        track->m_timelinesById.SetAt(id, timeline);
        track->m_timelines.Add(timeline);
    }
    // The section goes into the map and three lists, four pointers to one object that may be
    // deleted only once.
    auto* section = new CBaseSection;
    section->m_uniqueId = 1;
    section->m_flags |= CBaseSection::kFlagBestLap;
    track->m_sectionsById.SetAt(1, section);
    track->m_sections.Add(section);
    track->m_bestLapSections.Add(section);
    track->m_courseSections.Add(section);
    auto* record = new CBaseTrackRecord;
    record->m_id = 9;
    track->m_trackRecordsById.SetAt(9, record);
    track->m_trackRecords.Add(record);
    EXPECT_EQ(track->GetTimelineCount(), 2);
    EXPECT_EQ(track->GetFirstBestLapSection(), section);
    EXPECT_EQ(track->GetNextBestLapSection(), nullptr);
    delete track;
}

}  // namespace
}  // namespace ravelo::test
