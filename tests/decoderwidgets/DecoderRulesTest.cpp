// The decoder widgets' decisions without a window: the list-mode filter, the decoder order, cell
// texts and colours, picture indices, information rows, list-box sort keys, problem and tooltip
// texts, marker pictures and the picture sizes of the track overview.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Libraries/DecoderPage/widgets/DecoderRules.h"
#include "Libraries/DecoderPage/widgets/QRVImages.h"
#include "tests/decoderwidgets/DecoderSpecs.h"

namespace ravelo::test {
namespace {

// Read down the columns, the table gives one rule per mode: 1 takes every decoder that is not
// hidden, 2 the present ones without a port, 3 those with a port but no connection, hidden or not,
// 4 those with a port that are not hidden, and 5 the present ones with neither port nor
// connection.
TEST(DecoderRulesTest, ListModesAdmitByPresencePortConnectionAndHiddenFlag)
{
    struct Case {
        const char* what;
        DecoderSpec spec;
        bool admitted[5];  // modes 1 to 5
    } cases[] = {
        {"connected with a port", {.connected = true, .port = 4}, {true, false, false, true, false}},
        {"lost, port kept", {.connected = false, .port = 4}, {true, false, true, true, false}},
        {"present, no port", {.connected = false, .port = kDMNone}, {true, true, false, false, true}},
        {"connected, no port yet", {.connected = true, .port = kDMNone}, {true, true, false, false, false}},
        {"absent, no port",
         {.connected = false, .port = kDMNone, .present = false},
         {true, false, false, false, false}},
        {"hidden with a port", {.connected = false, .port = 4, .hidden = true}, {false, false, true, false, false}},
    };
    for (const Case& c : cases) {
        const CDMDecoder d = MakeDecoder(c.spec);
        // Modes count from 1 and the array from 0, hence mode - 1. The empty filter used here
        // excludes nothing, so the result depends on the decoder's state alone.
        for (int mode = 1; mode <= 5; ++mode)
            EXPECT_EQ(DecoderMatchesListMode(d, 0, mode, ""), c.admitted[mode - 1]) << c.what << " mode " << mode;
        // A mode past the last one admits nothing, even decoders that modes 1 to 5 accept.
        EXPECT_FALSE(DecoderMatchesListMode(d, 0, 6, "")) << c.what;
        EXPECT_FALSE(DecoderMatchesListMode(d, 1, 1, "")) << c.what << ": another device kind";
    }
    // The filter is found in the name, or the name in the filter.
    const CDMDecoder named = MakeDecoder({.name = "Pit lane"});
    EXPECT_TRUE(DecoderMatchesListMode(named, 0, 1, "Pit"));
    EXPECT_TRUE(DecoderMatchesListMode(named, 0, 1, "Pit lane east"));
    // Neither text contains the other, so even mode 1, which admits this decoder under the other
    // two filters, turns it away.
    EXPECT_FALSE(DecoderMatchesListMode(named, 0, 1, "Start"));
}

TEST(DecoderRulesTest, CompareDecodersPutsConnectionFirstThenTheKeyThenTheAddressWord)
{
    // Name and address both oppose the connection order: "B" and the larger word belong to the
    // connected decoder. The checks below can therefore pass only if connection is compared before
    // the key.
    const CDMDecoder on = MakeDecoder({.id = 1, .connected = true, .name = "B", .ip = 0x0200000A});
    const CDMDecoder off = MakeDecoder({.id = 2, .connected = false, .name = "A", .ip = 0x0100000A});
    // Not connected last ascending, first descending, whatever the key.
    EXPECT_TRUE(CompareDecoders(on, off, 2, true, nullptr));
    EXPECT_FALSE(CompareDecoders(off, on, 2, true, nullptr));
    EXPECT_TRUE(CompareDecoders(off, on, 2, false, nullptr));
    // Equal names: the IPv4 word as stored (last octet weighs most).
    const CDMDecoder low = MakeDecoder({.id = 3, .name = "Same", .ip = 0xFF00000A});   // 10.0.0.255
    const CDMDecoder high = MakeDecoder({.id = 4, .name = "Same", .ip = 0x0100000B});  // 11.0.0.1
    EXPECT_TRUE(CompareDecoders(high, low, 2, true, nullptr));
    EXPECT_TRUE(CompareDecoders(low, high, 2, false, nullptr));
    // Key 31 by the timeline order; a missing timeline goes after ascending.
    auto track = MakeTrack({5, 6});
    // The addresses 9, 1 and 0 run against the track order 5, 6, missing. A comparison that used
    // the address too early would fail here, and the same pair turns round once no track is
    // passed.
    const CDMDecoder first = MakeDecoder({.id = 5, .timeline = 5, .ip = 9});
    const CDMDecoder second = MakeDecoder({.id = 6, .timeline = 6, .ip = 1});
    const CDMDecoder foreign = MakeDecoder({.id = 7, .timeline = 99, .ip = 0});
    EXPECT_TRUE(CompareDecoders(first, second, 31, true, track.get()));
    EXPECT_TRUE(CompareDecoders(second, foreign, 31, true, track.get()));
    EXPECT_TRUE(CompareDecoders(foreign, second, 31, false, track.get()));
    // Without a track key 31 falls to the address word.
    EXPECT_TRUE(CompareDecoders(second, first, 31, true, nullptr));
    // Strict: a decoder never goes before itself.
    EXPECT_FALSE(CompareDecoders(first, first, 31, true, track.get()));
    // Sorting with std::sort needs a strict order. Descending is checked too, because merely
    // negating the ascending answer would give true for two equal decoders.
    EXPECT_FALSE(CompareDecoders(first, first, 2, false, nullptr));
}

TEST(DecoderRulesTest, TimebaseDifferencesShowTheirTextAndColour)
{
    CDMDecoder reference = MakeDecoder({.id = 1});
    reference.m_sync.m_utcSyncTime = 10'000'000;
    reference.m_sync.m_rtcSyncTime = 10'000'000;
    reference.m_sync.m_sync[3] = 0;
    struct Case {
        // The colour follows the size of the difference, not its sign: up to 999 is green, 1000 to
        // 2999 amber, and from 3000 red. The values sit on both sides of each limit.
        int64_t difference;
        COLORREF back;
        // Null means that only the colour is checked for this row.
        const char* text;
    } cases[] = {
        {0, kDecoderGreen, "0"},        {999, kDecoderGreen, nullptr},  {-999, kDecoderGreen, nullptr},
        {1000, kDecoderAmber, nullptr}, {2999, kDecoderAmber, nullptr}, {3000, kDecoderRed, nullptr},
        {-3000, kDecoderRed, nullptr},
    };
    SDecoderListContext context;
    context.reference = &reference;
    context.listMode = 4;
    for (const Case& c : cases) {
        CDMDecoder d = MakeDecoder({.id = 2});
        // The difference is reference minus decoder, so a positive value means the decoder's time
        // is behind: for 999 it is set to 9'999'001. Both times get the same shift, so columns 62
        // and 64 must show the same colour.
        d.m_sync.m_utcSyncTime = reference.m_sync.m_utcSyncTime - c.difference;
        d.m_sync.m_rtcSyncTime = reference.m_sync.m_rtcSyncTime - c.difference;
        EXPECT_EQ(GetTimebaseDifference(d, &reference, true), c.difference);
        EXPECT_EQ(DecoderListCellColors(64, d, context), (SCellColors{kDecoderWhite, c.back})) << c.difference;
        EXPECT_EQ(DecoderListCellColors(62, d, context), (SCellColors{kDecoderWhite, c.back})) << c.difference;
        if (c.text != nullptr) {
            EXPECT_EQ(DecoderListCellText(64, d, context).text, c.text);
        }
    }
    // Unset sync times: n/a on red; the reference itself: "Timebase" white on green.
    CDMDecoder unset = MakeDecoder({.id = 3});
    // A zero UTC sync time counts as unset. Without this case the column would show a huge
    // difference of 10'000'000 instead of n/a.
    unset.m_sync.m_utcSyncTime = 0;
    EXPECT_EQ(DecoderListCellText(64, unset, context).text, "n/a");
    EXPECT_EQ(DecoderListCellColors(64, unset, context).back, kDecoderRed);
    EXPECT_EQ(DecoderListCellText(62, reference, context).text, "Timebase");
    EXPECT_EQ(DecoderListCellText(67, reference, context).text, "Timebase");
    EXPECT_EQ(DecoderListCellColors(62, reference, context), (SCellColors{kDecoderWhite, kDecoderGreen}));
    // Without a reference: empty and uncoloured.
    SDecoderListContext none;
    none.listMode = 4;
    // The same decoder gave n/a above; a missing reference is decided before the unset time and
    // leaves the cell blank.
    EXPECT_EQ(DecoderListCellText(64, unset, none).text, "");
    EXPECT_EQ(DecoderListCellColors(64, unset, none), (SCellColors{kDecoderBlack, kDecoderWhite}));
}

TEST(DecoderRulesTest, CellTextsAndColoursOfTheDecoderList)
{
    auto track = MakeTrack({1, 2});
    SDecoderListContext noTrack;
    noTrack.listMode = 4;
    SDecoderListContext withTrack = noTrack;
    withTrack.track = track.get();
    // The address is stored with its first octet in the lowest byte: C0, A8, 01, 0A reads as
    // 192.168.1.10.
    CDMDecoder d = MakeDecoder({.id = 7, .timeline = 2, .ip = 0x0A01A8C0});
    // Keys 1 and 31 without a track: "- ?? -" in red; with the track: the timeline's names in black.
    EXPECT_EQ(DecoderListCellText(1, d, noTrack).text, "- ?? -");
    EXPECT_EQ(DecoderListCellText(31, d, noTrack).text, "- ?? -");
    EXPECT_EQ(DecoderListCellColors(1, d, noTrack).text, kDecoderRed);
    EXPECT_EQ(DecoderListCellColors(31, d, noTrack).text, kDecoderRed);
    EXPECT_EQ(DecoderListCellText(1, d, withTrack).text, "T2");
    EXPECT_EQ(DecoderListCellText(31, d, withTrack).text, "Timeline 2");
    EXPECT_EQ(DecoderListCellColors(31, d, withTrack).text, kDecoderBlack);
    d.m_timelineId = 42;
    EXPECT_EQ(DecoderListCellText(1, d, withTrack).text, "??");
    EXPECT_EQ(DecoderListCellColors(1, d, withTrack).text, kDecoderRed);
    EXPECT_EQ(DecoderListCellText(11, d, noTrack).text, "192.168.1.10");
    // Temperature and voltage bytes of 80 or less: empty.
    struct Byte {
        // Both bytes count tenths. Voltage keeps the decimal, so 126 is 12.6, while temperature is
        // rounded to a whole number, so 126 becomes 13 and 81 becomes 8. 80 is the last value that
        // stays empty.
        uint8_t value;
        const char* temperature;
        const char* voltage;
    } bytes[] = {{80, "", ""}, {81, "8", "8.1"}, {126, "13", "12.6"}};
    for (const Byte& b : bytes) {
        CDMDecoder s = MakeDecoder({});
        // After the id come the GPS, NTP and clock states, then the problem mask. A state of 2
        // raises no problem, 1 a warning and 0 an error for NTP and clock; GPS counts as not OK
        // for both 0 and 1.
        CDMStatus status = MakeStatus(s.m_id, 2, 2, 2, 0);
        status.m_temperature = b.value;
        status.m_voltage = b.value;
        s.AddStatus(status);
        EXPECT_EQ(DecoderListCellText(52, s, noTrack).text, b.temperature) << int(b.value);
        EXPECT_EQ(DecoderListCellText(55, s, noTrack).text, b.voltage) << int(b.value);
    }
    // A lost decoder is light grey in the timeline view, an absent one grey in the connect list.
    const CDMDecoder lost = MakeDecoder({.connected = false, .present = false});
    EXPECT_EQ(DecoderListCellColors(2, lost, noTrack).text, kDecoderLightGrey);
    SDecoderListContext connect;
    connect.listMode = 5;
    // The decoder is the same as in the check before; only the list mode changes the shade.
    EXPECT_EQ(DecoderListCellColors(2, lost, connect).text, kDecoderGrey);
    // GPS not locked on a GPS decoder: red.
    CDMDecoder gps = MakeDecoder({.timeSource = kTimeSourceGps});
    gps.AddStatus(MakeStatus(gps.m_id, 0x01, 2, 2, 0));
    EXPECT_EQ(DecoderListCellText(41, gps, noTrack).text, "n/a");
    EXPECT_EQ(DecoderListCellText(41, gps, noTrack).image, 9);
    EXPECT_EQ(DecoderListCellColors(41, gps, noTrack).text, kDecoderRed);
    EXPECT_EQ(DecoderListColumns(4).size(), 30u);
    EXPECT_EQ(DecoderListColumns(5).size(), 10u);
}

TEST(DecoderRulesTest, PictureIndexByTheLowByteOfTheTypeAndTheActiveState)
{
    struct Case {
        // Only the low byte selects the picture: 0x117 ends in 0x17, which is 23, and 0x206 ends
        // in 6, so each shares its row values with the plain type. Some types, such as 32 and 240,
        // look the same active and inactive.
        uint32_t type;
        int active;
        int inactive;
    } cases[] = {{1, 1, 2},  {9, 1, 2},    {4, 3, 4},     {6, 3, 4},  {23, 25, 6},  {0x117, 25, 6},
                 {32, 0, 0}, {38, 37, 38}, {240, 29, 29}, {10, 5, 6}, {0x206, 3, 4}};
    for (const Case& c : cases) {
        EXPECT_EQ(CQRVImages::GetImageIndex(c.type, true), c.active) << c.type;
        EXPECT_EQ(CQRVImages::GetImageIndex(c.type, false), c.inactive) << c.type;
    }
    EXPECT_EQ(CQRVImages::GetImageResourceId(32, true), 16508u);
    EXPECT_EQ(CQRVImages::GetImageResourceId(23, true), 16602u);
}

TEST(DecoderRulesTest, InformationRowsFollowOptionsTimeSourceAndController)
{
    CDMDecoder d = MakeDecoder({.name = "Finish"});
    d.m_features = 0x0001 | 0x0004 | 0x8000;
    // The second argument picks the column: 0 is the label, 1 the value. The three feature bits
    // set above give the three words.
    EXPECT_EQ(DecoderInfoText(4, 1, d, nullptr, "1 GMT"), "gps, flash, dev");
    EXPECT_EQ(DecoderInfoText(1, 1, d, nullptr, ""), "Finish");
    EXPECT_EQ(DecoderInfoText(17, 0, d, nullptr, ""), "Squelch");
    EXPECT_EQ(DecoderInfoText(18, 1, d, nullptr, ""), "240 ms");
    EXPECT_EQ(DecoderInfoText(9, 1, d, nullptr, ""), "") << "no controller";
    for (int row : {11, 12, 13})
        EXPECT_EQ(DecoderInfoText(row, 1, d, nullptr, "1 GMT"), "") << "no GPS time source, row " << row;
    // This must follow the loop above, which needs another time source to prove that rows 11 to 13
    // stay empty even when a time zone text is passed.
    d.m_sync.m_method = kTimeSourceGps;
    // The last two arguments are the noise level, 10, and the satellite count, 7, which row 12
    // shows.
    CDMStatus status = MakeStatus(d.m_id, 0x01, 0, 2, 0, 10, 7);
    d.AddStatus(status);
    EXPECT_EQ(DecoderInfoText(11, 1, d, &status, "1 GMT"), "GPS is selected but not locked");
    EXPECT_EQ(DecoderInfoText(12, 1, d, &status, "1 GMT"), "7");
    EXPECT_EQ(DecoderInfoText(13, 1, d, &status, "1 GMT"), "1 GMT (system timezone)");
    EXPECT_TRUE(IsInfoHeadingRow(16));
    EXPECT_FALSE(IsInfoHeadingRow(17));
    EXPECT_EQ(DecoderInfoText(22, 0, d, nullptr, ""), "");
}

TEST(DecoderRulesTest, SortKeysOfTheListBoxItems)
{
    auto track = MakeTrack({1, 2, 3});
    const CBaseTimeline& second = *track->GetTimeline(2);
    const CDMDecoder onSecond = MakeDecoder({.id = 9, .timeline = 2, .ip = 0x0A01A8C0});
    const CDMDecoder elsewhere = MakeDecoder({.id = 3, .timeline = 3, .ip = 5});
    // Mode 2 with a reference timeline: decoders on it first, then the others.
    EXPECT_EQ(DecoderItemSortKey(onSecond, 2, &second), 0);
    EXPECT_EQ(DecoderItemSortKey(elsewhere, 2, &second), 0x100000000);
    EXPECT_EQ(DecoderItemSortKey(onSecond, 3, &second), 0x0A01A8C0);
    // Timeline box: foreign decoders, then decoders by timeline order, then empty timelines.
    EXPECT_EQ(DecoderTimelineItemSortKey(elsewhere, nullptr), int64_t{0x10000} << 32 | 3);
    // Group 2, place 1 for the second timeline, decoder id 9.
    EXPECT_EQ(DecoderTimelineItemSortKey(onSecond, &second), int64_t{0x20001} << 32 | 9);
    EXPECT_EQ(TimelineItemSortKey(second), int64_t{0x30001} << 32);
    EXPECT_LT(DecoderTimelineItemSortKey(elsewhere, nullptr), DecoderTimelineItemSortKey(onSecond, &second));
    // The group outweighs the place: a decoder on the second timeline still goes before the empty
    // first timeline.
    EXPECT_LT(DecoderTimelineItemSortKey(onSecond, &second), TimelineItemSortKey(*track->GetTimeline(1)));
    EXPECT_EQ(DecoderTypeInfo(6).image, 3);
    EXPECT_STREQ(DecoderTypeInfo(77).nameKey, "lgLabel_Unknown");
}

TEST(DecoderRulesTest, ProblemTextsOverlaysAndNoiseOfATimelineRow)
{
    CDMDecoder d = MakeDecoder({.timeSource = kTimeSourceNtp});
    EXPECT_EQ(TimelineProblemText(d), "") << "no status";
    EXPECT_EQ(TimelineRowOverlay(d, true, false), 0);
    // GPS state 0 adds no text because this decoder takes its time from NTP. Compared with mask
    // 0x2D in the tooltip test, 0x2F adds bit 0x02, the synchronization problem.
    d.AddStatus(MakeStatus(d.m_id, 0, 0x01, 0x01, 0x2F));
    EXPECT_EQ(
        TimelineProblemText(d),
        "Clock warning, Loop not OK, Synchronization not OK, NTP warning, Noise not OK, Temperature not OK, Power "
        "not OK");
    EXPECT_EQ(TimelineRowOverlay(d, true, false), 4);
    EXPECT_EQ(TimelineRowOverlay(d, true, true), 2);
    EXPECT_EQ(TimelineRowOverlay(d, false, true), 3);
    d.m_connected = 0;
    // A lost connection wins over the problems in the status: the same arguments gave 2 while the
    // decoder was connected.
    EXPECT_EQ(TimelineRowOverlay(d, true, true), 1);
    CDMDecoder gps = MakeDecoder({.timeSource = kTimeSourceGps});
    gps.AddStatus(MakeStatus(gps.m_id, 0, 2, 2, 0, 33, 255));
    EXPECT_EQ(TimelineNoiseText(gps), "Noise level: 33") << "satellite count 255";
    // The status added last is the one read, so the text now has a real satellite count. A count
    // of 255 is treated as unknown and left out.
    gps.AddStatus(MakeStatus(gps.m_id, 1, 2, 2, 0, 33, 6));
    EXPECT_EQ(TimelineNoiseText(gps), "Noise level: 33 - Satellites: 6");
    EXPECT_EQ(GpsPicture(gps), 18);
    EXPECT_EQ(TimelineProblemText(gps), "GPS not OK");
}

TEST(DecoderRulesTest, TooltipListsProblemsInItsOrder)
{
    const std::string head = "TYPE\tDecoder 4.2\r\nMAC\t02-7A-3C-10-00-01\r\nIP\t192.168.1.10\r\n";
    struct Case {
        const char* what;
        uint8_t timeSource;
        CDMStatus status;
        // Line breaks are part of the contract: problems from the mask each end with one, while
        // clock, NTP and GPS lines end without one. The leading break makes a blank line after the
        // address.
        std::string tail;
    } cases[] = {
        {"mask 0x2D", 0, MakeStatus(1, 2, 2, 2, 0x2D),
         "\r\nLoop not OK\r\nNoise not OK\r\nTemperature not OK\r\nPower not OK\r\n"},
        {"connection bit alone", 0, MakeStatus(1, 2, 2, 2, 0x1F), "\r\nConnection not OK\r\n"},
        {"NTP warning with source 1", kTimeSourceGps, MakeStatus(1, 2, 0x01, 2, 0), ""},
        {"NTP warning with source 2", kTimeSourceNtp, MakeStatus(1, 2, 0x01, 2, 0), "\r\nNTP warning"},
        {"clock error, GPS", kTimeSourceGps, MakeStatus(1, 0, 2, 0, 0), "\r\nClock error\r\nGPS not OK"},
    };
    for (const Case& c : cases) {
        CDMDecoder d = MakeDecoder({.id = 1, .timeSource = c.timeSource});
        // Mask 0x1F has bit 0x10 for the connection, which hides the loop, noise and other bits
        // set beside it. 0x2D lacks that bit, so its four problems are listed one by one.
        d.AddStatus(c.status);
        EXPECT_EQ(DecoderTooltipText({&d}, nullptr), head + c.tail) << c.what;
    }
    EXPECT_EQ(DecoderTooltipText({}, nullptr), "No decoder selected");
    // Two decoders: each block on a new line; a lost one reports its connection only.
    CDMDecoder a = MakeDecoder({.id = 1, .timeSource = kTimeSourceNtp});
    a.AddStatus(MakeStatus(1, 2, 0, 2, 0));
    // This decoder has no status; its connection line comes from the connected flag and follows
    // the address without a blank line, unlike the connection bit in a mask.
    const CDMDecoder b = MakeDecoder({.id = 2, .connected = false, .name = "Pit"});
    EXPECT_EQ(
        DecoderTooltipText({&a, &b}, nullptr),
        head + "\r\nNTP error\r\nTYPE\tPit 4.2\r\nMAC\t02-7A-3C-10-00-02\r\nIP\t192.168.1.10\r\nConnection not OK\r\n");
}

TEST(DecoderRulesTest, MarkerPicturesInBothStyles)
{
    // The pair is the picture and its overlay. An empty marker has a picture of its own in both
    // styles.
    EXPECT_EQ(TrackItemNormalPicture({}, 0), (SPicture{5, 0}));
    EXPECT_EQ(TrackItemNormalPicture({}, 2 | 4), (SPicture{6, 3}));
    EXPECT_EQ(TrackItemCompactPicture({}), 33);
    CDMDecoder ok = MakeDecoder({.id = 1, .type = 6});
    CDMDecoder noisy = MakeDecoder({.id = 2});
    noisy.AddStatus(MakeStatus(2, 2, 2, 2, kProblemNoise));
    // Only the first decoder counts in the normal style; the compact one takes the worst.
    EXPECT_EQ(TrackItemNormalPicture({&ok, &noisy}, 0), (SPicture{3, 0}));
    EXPECT_EQ(TrackItemNormalPicture({&noisy, &ok}, 0), (SPicture{1, 4}));
    // The compact pictures rise with severity: 30 without a problem, 31 with one, 32 for a lost
    // decoder. The order in the list does not matter for them.
    EXPECT_EQ(TrackItemCompactPicture({&ok, &noisy}), 31);
    CDMDecoder lost = MakeDecoder({.id = 3, .connected = false});
    EXPECT_EQ(TrackItemNormalPicture({&lost}, 0), (SPicture{2, 1}));
    EXPECT_EQ(TrackItemCompactPicture({&ok, &lost}), 32);
    // The compact style ignores clock and NTP problems; the normal one ignores GPS.
    CDMDecoder clock = MakeDecoder({.id = 4, .timeSource = kTimeSourceNtp});
    clock.AddStatus(MakeStatus(4, 2, 0, 0, 0));
    EXPECT_EQ(TrackItemCompactPicture({&clock}), 30);
    EXPECT_EQ(TrackItemNormalPicture({&clock}, 0).overlay, 4);
    CDMDecoder gps = MakeDecoder({.id = 5, .timeSource = kTimeSourceGps});
    gps.AddStatus(MakeStatus(5, 0, 2, 2, 0));
    // The same decoder is a problem in the compact style and has no overlay in the normal one, so
    // the two styles can disagree about a marker.
    EXPECT_EQ(TrackItemCompactPicture({&gps}), 31);
    EXPECT_EQ(TrackItemNormalPicture({&gps}, 0).overlay, 0);
}

TEST(DecoderRulesTest, PictureSizesAndMarkerPlaces)
{
    // An inch is 2540 HIMETRIC and is taken as 96 pixels.
    EXPECT_EQ(HimetricToPixels(2540), 96);
    EXPECT_EQ(TrackPictureSize(2540, 1270), (SPictureSize{96, 48}));
    // 20000 HIMETRIC high is 755 pixels: cut to 500, the width by the same ratio.
    EXPECT_EQ(TrackPictureSize(40000, 20000), (SPictureSize{1511 * 500 / 755, 500}));
    EXPECT_EQ(PixelsToHimetric(96), 2540);
    EXPECT_EQ(PixelsToHimetric(401), 10610);  // 10609.58 rounded
    // Positions are percentages of the picture size, with fractions of a pixel dropped: 33.3
    // percent of 400 is 133.2, so 133.
    EXPECT_EQ(MarkerPosition(50, 50, 400, 200), (SMarkerPlace{200, 100}));
    EXPECT_EQ(MarkerPosition(33.3, 0, 400, 200), (SMarkerPlace{133, 0}));
    // The largest allowed position is 30 below the size, 400 - 30 = 370, and negative positions
    // move to 0.
    EXPECT_EQ(ClampMarker(990, 400), 370);
    EXPECT_EQ(ClampMarker(-5, 400), 0);
}

}  // namespace
}  // namespace ravelo::test
