/*
 * Checks the XML form of a run in both directions. The fixture's helpers write a run to an
 * element's text, read such text into a run, and pick single attributes out of it. Start moments
 * are written as local date and time without a zone, so every test picks a zone first, and writing
 * and reading only agree while that zone stays the same. The tests go from full round trips over
 * flag combinations to single written values, hand-written input with missing or odd attributes,
 * and a comparison with xmllint when that is installed.
 */
#include "framework/data/BaseRun.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "framework/kernel/XmlDocument.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Xmllint.h"
#include "tests/support/ZoneGuard.h"

namespace ravelo::test {
namespace {

// A minimum lap time or race time with this value has no attribute in the XML, and a lap time
// beyond the accepted limit is also read as this value.
constexpr int64_t kNoTime = 0x7FFFFFFFFFFFFFFF;

// Every test runs under a zone of its choosing; the process's zone is put
// back afterwards.
class RunXmlTest : public ::testing::Test {
protected:
    void SetUp() override { m_file = m_folder.File("runs.xml"); }

    void UseZone(const char* zone) { m_zone.Use(zone); }

    // Places the document on the run element before serializing, since the attributes belong to
    // that element. The checks are EXPECT and not ASSERT because googletest's fatal assertions
    // need a function that returns void.
    static std::string Write(CBaseRun& run)
    {
        CXmlDocument doc;
        EXPECT_TRUE(doc.SetDocumentUtf8("<run/>"));
        EXPECT_TRUE(doc.FindElementUtf8("run"));
        run.SerializeXml(doc, false);
        return doc.GetDocumentText();
    }

    // A failed ASSERT leaves only this helper, not the test that called it, so the caller goes on
    // with a run that was not read.
    static void Read(const std::string& text, CBaseRun& run)
    {
        CXmlDocument doc;
        ASSERT_TRUE(doc.SetDocumentUtf8(text));
        ASSERT_TRUE(doc.FindElementUtf8("run"));
        run.SerializeXml(doc, true);
    }

    // Gives a marker text for a missing attribute, so tests can tell it from one that is present
    // but empty.
    static std::string Attribute(const std::string& text, const char* name)
    {
        CXmlDocument doc;
        EXPECT_TRUE(doc.SetDocumentUtf8(text));
        EXPECT_TRUE(doc.FindElementUtf8("run"));
        // Widens the name character by character, which is correct for plain ASCII names only.
        std::u16string wide(name, name + std::char_traits<char>::length(name));
        if (!doc.HasAttribute(wide.c_str()))
            return "<absent>";
        return doc.GetAttributeText(name);
    }

    // Runs xmllint on the file; its exit code and what it printed.
    int Lint(const std::string& arguments, std::string& output)
    {
        return RunXmllint(arguments + " '" + m_file + "'", output);
    }

    // googletest builds a new fixture for each test, so the zone guard and the folder last for one
    // test and are not shared.
    ZoneGuard m_zone;
    TempFolder m_folder{"runxml"};
    std::string m_file;
};

// Every field the XML form carries.
void ExpectSameXmlFields(const CBaseRun& a, const CBaseRun& b, const std::string& where)
{
    // Ids, upload state and result status are not compared. The flags are compared as a whole
    // word, so a bit that is neither carried by the XML nor a default of a new run would fail
    // here.
    EXPECT_EQ(a.m_name, b.m_name) << where;
    EXPECT_EQ(a.m_shortName, b.m_shortName) << where;
    EXPECT_EQ(a.m_dateTime, b.m_dateTime) << where;
    EXPECT_EQ(a.m_type, b.m_type) << where;
    EXPECT_EQ(a.m_flags, b.m_flags) << where;
    EXPECT_EQ(a.m_minimumLapTime, b.m_minimumLapTime) << where;
    EXPECT_EQ(a.m_finishMethod, b.m_finishMethod) << where;
    EXPECT_EQ(a.m_raceTime, b.m_raceTime) << where;
    EXPECT_EQ(a.m_raceDistance, b.m_raceDistance) << where;
    EXPECT_EQ(a.m_qualificationType, b.m_qualificationType) << where;
    EXPECT_EQ(a.m_qualificationValue, b.m_qualificationValue) << where;
}

// Start moments around the year: summer and winter, both days on which
// daylight saving time changes in Europe and in America (away from the
// repeated hour, which local text cannot tell apart), and 1970-01-01.
// clang-format off
constexpr uint32_t kMoments[] = {
    1'719'835'200,  // 2024-07-01 12:00:00 UTC
    1'704'110'463,  // 2024-01-01 12:01:03 UTC
    1'711'890'000,  // 2024-03-31 13:00 UTC: spring-forward day in Berlin
    1'711'846'800,  // 2024-03-31 01:00 UTC: the first hour of summer time
    1'730'041'200,  // 2024-10-27 15:00 UTC: fall-back day in Berlin
    1'710'082'800,  // 2024-03-10 15:00 UTC: spring-forward day in New York
    1'730'653'200,  // 2024-11-03 17:00 UTC: fall-back day in New York
    0,
};
// clang-format on

constexpr const char* kZones[] = {"UTC", "Europe/Berlin", "America/New_York"};

// Three start methods, three first-lap settings and all 128 combinations of seven yes/no bits give
// 1152 runs for each zone. The other fields follow the counter n with different divisors, so their
// values meet in many combinations.
TEST_F(RunXmlTest, EveryFlagCombinationIsWellFormedAndReadsBackEqual)
{
    const uint32_t starts[] = {0, CBaseRun::kFlagStartFlag, CBaseRun::kFlagStartStaggered};
    // The from-green setting is used together with 0x8 because reading "laptimefromgreen" sets
    // both bits; 0x1000 alone would come back as 0x1008.
    const uint32_t firstLaps[] = {0, CBaseRun::kFlagCountFirstLap,
                                  CBaseRun::kFlagCountFirstLap | CBaseRun::kFlagFirstLapFromGreen};
    const uint32_t yesNo[] = {CBaseRun::kFlagTimeDuringRed,   CBaseRun::kFlagLapsDuringRed,
                              CBaseRun::kFlagNoCopyFromGroup, CBaseRun::kFlagDeletePassingsDuringRed,
                              CBaseRun::kFlagAllSectionTimes, CBaseRun::kFlagPitStopsDuringRed,
                              CBaseRun::kFlagOnlyCountdown};
    // A value per criterion that the form keeps exactly.
    const double qualificationValues[] = {0.0, 12.0, 101.25, 0.5, 65'250'000.0, 3.0, 2.0, 40.0, 1.0};

    for (const char* zone : kZones) {
        UseZone(zone);
        std::vector<CBaseRun*> runs;
        std::vector<std::string> texts;
        int n = 0;
        for (uint32_t start : starts) {
            for (uint32_t firstLap : firstLaps) {
                for (uint32_t bits = 0; bits < (1u << std::size(yesNo)); ++bits, ++n) {
                    auto* run = new CBaseRun;
                    run->m_flags = CBaseRun::kFlagAlwaysSet | start | firstLap;
                    for (size_t i = 0; i < std::size(yesNo); ++i) {
                        if (bits & (1u << i))
                            run->m_flags |= yesNo[i];
                    }
                    // The name holds the characters that XML must escape, both kinds of quotes and
                    // a non-ASCII letter.
                    run->m_name = "Lauf <" + std::to_string(n) + "> & \"Finale\" 'x' \xC3\xBC";
                    run->m_shortName = n % 2 ? "R&1" : "";
                    run->m_dateTime = kMoments[n % std::size(kMoments)];
                    run->m_type = static_cast<uint8_t>(n % 3);
                    // Steps of 1000 microseconds keep whole milliseconds, the finest part the text
                    // can hold. The result stays below 31 seconds, far from the limit of one hour
                    // for this attribute.
                    run->m_minimumLapTime = n % 4 == 0 ? kNoTime : 30'000'000 + 1000 * (n % 1000);
                    run->m_finishMethod = static_cast<uint8_t>(n % 7);
                    // Also in whole milliseconds: for n = 7 this is 8 times ten minutes plus 7000
                    // microseconds, or 1:20:00.007.
                    run->m_raceTime = n % 5 == 0 ? kNoTime : int64_t{600'000'000} * (n % 13 + 1) + 1000 * n;
                    // 0xFFFF means no lap limit and leaves the attribute out; the other runs get 0
                    // to 99 laps.
                    run->m_raceDistance = n % 6 == 0 ? 0xFFFF : static_cast<uint16_t>(n % 100);
                    run->m_qualificationType = static_cast<uint8_t>(n % 9);
                    // Uses the same index as the criterion above, because the criterion decides
                    // how the value is written. Criterion 4, for instance, is a time and gets
                    // 65,250,000, while criterion 1 keeps whole numbers only and gets 12.
                    run->m_qualificationValue = qualificationValues[n % 9];
                    runs.push_back(run);
                    texts.push_back(Write(*run));
                }
            }
        }

        // The whole set as one run file, for an independent XML reader.
        {
            // The enclosing block closes the stream, so the file is complete on disk before
            // xmllint opens it.
            std::ofstream file(m_file, std::ios::binary);
            file << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<runs>\n";
            for (const std::string& text : texts)
                file << text << "\n";
            file << "</runs>\n";
        }
        // Without xmllint this step is left out and the round trip below still runs.
        if (HaveXmllint()) {
            std::string output;
            EXPECT_EQ(Lint("--noout", output), 0) << zone << ": " << output;
        }

        for (size_t i = 0; i < runs.size(); ++i) {
            CBaseRun back;
            Read(texts[i], back);
            ExpectSameXmlFields(*runs[i], back, std::string(zone) + " #" + std::to_string(i) + " " + texts[i]);
            // Stops at the first difference, which would otherwise repeat for many runs. A failure
            // reported by xmllint counts too, so then only one run is read back.
            if (HasFailure())
                break;
        }
        // Placed after the loop and not inside it, so the runs are freed even when the loop ends
        // early.
        for (CBaseRun* run : runs)
            delete run;
        if (HasFailure())
            break;
    }
}

// The offset comes from the run's own date, not from the day the test runs: Berlin adds two hours
// in July and one in January. The local date can differ from the UTC date, as 22:15 UTC on July 1
// is 0:15:00 on July 2 in Berlin. Hours have no leading zero.
TEST_F(RunXmlTest, DateAndTimeAreTheLocalTimeOfTheRunsOwnDay)
{
    struct Case {
        const char* zone;
        uint32_t moment;
        const char* date;
        const char* time;
    };
    // clang-format off
    const Case cases[] = {
        {"UTC", 1'719'835'200, "2024-07-01", "12:00:00"},
        {"Europe/Berlin", 1'719'835'200, "2024-07-01", "14:00:00"},  // summer time
        {"Europe/Berlin", 1'704'110'463, "2024-01-01", "13:01:03"},  // winter time
        {"Europe/Berlin", 1'711'890'000, "2024-03-31", "15:00:00"},
        {"Europe/Berlin", 1'719'872'100, "2024-07-02", "0:15:00"},   // after local midnight
        {"America/New_York", 1'719'835'200, "2024-07-01", "8:00:00"},
        {"America/New_York", 0, "1969-12-31", "19:00:00"},
    };
    // clang-format on
    for (const Case& c : cases) {
        // The zone has to be in place before Write and must not change until Read is done, because
        // the text does not say which zone it uses.
        UseZone(c.zone);
        CBaseRun run;
        run.m_dateTime = c.moment;
        const std::string text = Write(run);
        EXPECT_EQ(Attribute(text, "date"), c.date) << c.zone << " " << c.moment;
        EXPECT_EQ(Attribute(text, "time"), c.time) << c.zone << " " << c.moment;
        CBaseRun back;
        Read(text, back);
        // Moment 0 falls on the last day of 1969 in New York and must still come back as 0, not as
        // a failed conversion.
        EXPECT_EQ(back.m_dateTime, c.moment) << c.zone;
    }
}

TEST_F(RunXmlTest, NewRunWritesNoOptionalAttributes)
{
    UseZone("UTC");
    CBaseRun run;
    // The two unset times and the distance 0xFFFF leave their attributes out completely.
    const std::string text = Write(run);
    for (const char* name : {"minimumlaptime", "autofinishtime", "autofinishlaps"})
        EXPECT_EQ(Attribute(text, name), "<absent>") << name;
    // These attributes are written even when they hold a default. The value for qualification is
    // present but empty, and stopclockduringred is "yes" because its bit, 0x100, means that time
    // goes on.
    struct Expect {
        const char* name;
        const char* value;
    };
    // clang-format off
    const Expect expected[] = {
        {"name", "New Run"},        {"shortname", ""},             {"date", "1970-01-01"},
        {"time", "0:00:00"},        {"type", "practice"},          {"startmethod", "flag"},
        {"stopclockduringred", "yes"}, {"countlapsred", "no"},     {"countpitstopsred", "no"},
        {"deletepassingsduringred", "no"}, {"countallsectiontimes", "no"}, {"copygroupcompetitor", "no"},
        {"countfirst", "none"},     {"autofinishmethod", "none"},  {"onlyshowcountdown", "no"},
        {"qualificationtype", "none"}, {"qualificationvalue", ""},
    };
    // clang-format on
    for (const Expect& e : expected)
        EXPECT_EQ(Attribute(text, e.name), e.value) << e.name;
}

TEST_F(RunXmlTest, WrittenValues)
{
    UseZone("UTC");
    struct Case {
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*set)(CBaseRun&);
        const char* name;
        const char* value;
    };
    // clang-format off
    const Case cases[] = {
        {[](CBaseRun& r) { r.m_type = 2; }, "type", "race"},
        {[](CBaseRun& r) { r.m_type = 1; }, "type", "qualify"},
        {[](CBaseRun& r) { r.m_flags = 0x70; }, "startmethod", "staggered"},
        {[](CBaseRun& r) { r.m_flags = 0x10; }, "startmethod", "firstpassing"},
        {[](CBaseRun& r) { r.m_flags |= 0x100; }, "stopclockduringred", "no"},
        {[](CBaseRun& r) { r.m_flags |= 0x2000; }, "copygroupcompetitor", "yes"},
        {[](CBaseRun& r) { r.m_flags |= 0x1000; }, "countfirst", "laptimefromgreen"},
        {[](CBaseRun& r) { r.m_flags |= 0x8; }, "countfirst", "lap"},
        {[](CBaseRun& r) { r.m_minimumLapTime = 3'600'000'000; }, "minimumlaptime", "1:00:00.000"},
        {[](CBaseRun& r) { r.m_minimumLapTime = 45'678'900; }, "minimumlaptime", "45.678"},
        {[](CBaseRun& r) { r.m_raceTime = 1'800'000'000; }, "autofinishtime", "30:00.000"},
        {[](CBaseRun& r) { r.m_raceDistance = 0; }, "autofinishlaps", "0"},
        {[](CBaseRun& r) { r.m_raceDistance = 65534; }, "autofinishlaps", "65534"},
        {[](CBaseRun& r) { r.m_finishMethod = 6; }, "autofinishmethod", "individualontime"},
        {[](CBaseRun& r) { r.m_finishMethod = 7; }, "autofinishmethod", "none"},
        {[](CBaseRun& r) { r.m_qualificationType = 9; }, "qualificationtype", "none"},
        {[](CBaseRun& r) { r.m_qualificationType = 1, r.m_qualificationValue = 12.9; }, "qualificationvalue", "12"},
        {[](CBaseRun& r) { r.m_qualificationType = 8, r.m_qualificationValue = -2.5; }, "qualificationvalue", "-2"},
        {[](CBaseRun& r) { r.m_qualificationType = 2, r.m_qualificationValue = 101.25; }, "qualificationvalue", "101.25"},
        {[](CBaseRun& r) { r.m_qualificationType = 5, r.m_qualificationValue = 3; }, "qualificationvalue", "3"},
        {[](CBaseRun& r) { r.m_qualificationType = 4, r.m_qualificationValue = 65'250'000; }, "qualificationvalue", "1:05.250"},
        {[](CBaseRun& r) { r.m_qualificationType = 4, r.m_qualificationValue = 1e300; }, "qualificationvalue", ""},
        {[](CBaseRun& r) { r.m_qualificationType = 0, r.m_qualificationValue = 7; }, "qualificationvalue", ""},
    };
    // clang-format on
    for (const Case& c : cases) {
        CBaseRun run;
        c.set(run);
        EXPECT_EQ(Attribute(Write(run), c.name), c.value) << c.name;
    }
}

// Reading treats missing and unknown text differently from field to field, so each rule has its
// own case. Words must match exactly: "Race" is not a race, and "NO" does not count as "no". Only
// "yes" sets countlapsred, while copygroupcompetitor stays set on an unknown word. A minimum lap
// time of one hour is accepted, but one millisecond more is read as no time.
TEST_F(RunXmlTest, HandWrittenAttributes)
{
    UseZone("UTC");
    constexpr uint32_t kStart = CBaseRun::kDefaultFlags;
    struct Case {
        const char* attributes;
        void (*check)(const CBaseRun&);
    };
    // clang-format off
    const Case cases[] = {
        {R"(minimumlaptime="1:00:00.000")", [](const CBaseRun& r) { EXPECT_EQ(r.m_minimumLapTime, 3'600'000'000); }},
        {R"(minimumlaptime="1:00:00.001")", [](const CBaseRun& r) { EXPECT_EQ(r.m_minimumLapTime, kNoTime); }},
        {R"(minimumlaptime="")", [](const CBaseRun& r) { EXPECT_EQ(r.m_minimumLapTime, 5); }},
        {R"(autofinishtime="1:30:00.500" autofinishlaps="12")",
         [](const CBaseRun& r) {
             // One and a half hours are 5,400 seconds, and the .500 adds 500,000 microseconds.
             EXPECT_EQ(r.m_raceTime, 5'400'500'000);
             EXPECT_EQ(r.m_raceDistance, 12);
         }},
        {R"(name="x")",
         [](const CBaseRun& r) {
             // Missing attributes follow two rules: limits and finish method keep their values,
             // while short name, start moment, type and start method fall back to defaults.
             EXPECT_EQ(r.m_raceTime, 6) << "absent: kept";
             EXPECT_EQ(r.m_raceDistance, 7);
             EXPECT_EQ(r.m_finishMethod, 2);
             EXPECT_EQ(r.m_shortName, "") << "absent names are empty";
             EXPECT_EQ(r.m_dateTime, 0u);
             EXPECT_EQ(r.m_type, 0);
             EXPECT_EQ(r.m_flags & 0x60, 0x20u) << "no start method is the start flag";
         }},
        {R"(qualificationtype="min-laptime" qualificationvalue="1:05.250")",
         [](const CBaseRun& r) {
             // The criterion makes the value a time, so 1:05.250 is stored as microseconds and not
             // as a plain number.
             EXPECT_EQ(r.m_qualificationType, 4);
             EXPECT_EQ(r.m_qualificationValue, 65'250'000.0);
         }},
        {R"(qualificationtype="max-position" qualificationvalue="7.9")",
         [](const CBaseRun& r) {
             // A position is a whole number, so the fraction is cut off and not rounded.
             EXPECT_EQ(r.m_qualificationType, 1);
             EXPECT_EQ(r.m_qualificationValue, 7.0);
         }},
        {R"(qualificationtype="max-avg-best-laptime" qualificationvalue="62.5")",
         [](const CBaseRun& r) { EXPECT_EQ(r.m_qualificationValue, 62.5); }},
        {R"(qualificationtype="fastest" qualificationvalue="3")",
         [](const CBaseRun& r) {
             // The criterion itself still changes, from 3 to 0; only the number stays.
             EXPECT_EQ(r.m_qualificationType, 0);
             EXPECT_EQ(r.m_qualificationValue, 9.5) << "an unknown criterion leaves the value";
         }},
        {R"(qualificationtype="min-laps")",
         [](const CBaseRun& r) {
             EXPECT_EQ(r.m_qualificationType, 3) << "without a value nothing changes";
             EXPECT_EQ(r.m_qualificationValue, 9.5);
         }},
        {R"(type="race")", [](const CBaseRun& r) { EXPECT_EQ(r.m_type, 2); }},
        {R"(type="qualify")", [](const CBaseRun& r) { EXPECT_EQ(r.m_type, 1); }},
        {R"(type="Race")", [](const CBaseRun& r) { EXPECT_EQ(r.m_type, 0); }},
        {R"(startmethod="staggered")", [](const CBaseRun& r) { EXPECT_EQ(r.m_flags & 0x60, 0x40u); }},
        {R"(startmethod="firstpassing")", [](const CBaseRun& r) { EXPECT_EQ(r.m_flags & 0x60, 0u); }},
        {R"(startmethod="")", [](const CBaseRun& r) { EXPECT_EQ(r.m_flags & 0x60, 0x20u); }},
        {R"(stopclockduringred="no")", [](const CBaseRun& r) { EXPECT_TRUE(r.m_flags & 0x100); }},
        {R"(stopclockduringred="NO")", [](const CBaseRun& r) { EXPECT_FALSE(r.m_flags & 0x100); }},
        {R"(countlapsred="yes")", [](const CBaseRun& r) { EXPECT_TRUE(r.m_flags & 0x400); }},
        {R"(countlapsred="true")", [](const CBaseRun& r) { EXPECT_FALSE(r.m_flags & 0x400); }},
        {R"(copygroupcompetitor="yes")", [](const CBaseRun& r) { EXPECT_TRUE(r.m_flags & 0x2000); }},
        {R"(copygroupcompetitor="maybe")", [](const CBaseRun& r) { EXPECT_TRUE(r.m_flags & 0x2000); }},
        {R"(copygroupcompetitor="no")", [](const CBaseRun& r) { EXPECT_FALSE(r.m_flags & 0x2000); }},
        {R"(countfirst="lap")", [](const CBaseRun& r) { EXPECT_EQ(r.m_flags & 0x1008, 0x8u); }},
        {R"(countfirst="laptimefromgreen")", [](const CBaseRun& r) { EXPECT_EQ(r.m_flags & 0x1008, 0x1008u); }},
        {R"(countfirst="both")", [](const CBaseRun& r) { EXPECT_EQ(r.m_flags & 0x1008, 0u); }},
        {R"(autofinishmethod="timeandlaps")", [](const CBaseRun& r) { EXPECT_EQ(r.m_finishMethod, 3); }},
        {R"(autofinishmethod="sometimes")", [](const CBaseRun& r) { EXPECT_EQ(r.m_finishMethod, 0); }},
    };
    // clang-format on
    for (const Case& c : cases) {
        CBaseRun run;
        // Values that show whether the read changed them.
        run.m_flags = kStart | 0x1008 | 0x2000 | 0x400 | 0x100;
        // None of these is the default of a new run, so a kept value can be told from one that was
        // reset.
        run.m_minimumLapTime = 5;
        run.m_raceTime = 6;
        run.m_raceDistance = 7;
        run.m_finishMethod = 2;
        run.m_qualificationType = 3;
        run.m_qualificationValue = 9.5;
        run.m_dateTime = 99;
        Read(std::string("<run ") + c.attributes + "/>", run);
        SCOPED_TRACE(c.attributes);
        c.check(run);
    }

    // Flags that the form does not name stay as they are.
    CBaseRun run;
    // These bits have no attribute and must survive. An empty element still adds 0x20, since a
    // missing start method means the start flag, so 0x217 becomes 0x237.
    run.m_flags = 0x1 | 0x2 | 0x4 | 0x10 | 0x200;
    Read("<run/>", run);
    EXPECT_EQ(run.m_flags, 0x1u | 0x2u | 0x4u | 0x10u | 0x200u | 0x20u);
}

// Here another parser undoes the escaping, so a mistake that our own writer and reader share would
// still be noticed.
TEST_F(RunXmlTest, AttributesAsAnotherReaderSeesThem)
{
    if (!HaveXmllint())
        GTEST_SKIP() << "xmllint is not installed";
    UseZone("Europe/Berlin");
    CBaseRun run;
    run.m_name = "A & <B> \"q\"";
    run.m_dateTime = 1'719'835'200;
    run.m_qualificationType = 4;
    run.m_qualificationValue = 65'250'000;
    // The stream is a temporary that closes at the end of this statement, so xmllint finds the
    // finished file.
    std::ofstream(m_file, std::ios::binary) << Write(run);
    // clang-format off
    const std::pair<const char*, const char*> expected[] = {
        {"name", "A & <B> \"q\""}, {"time", "14:00:00"}, {"qualificationvalue", "1:05.250"}};
    for (const auto& [name, value] : expected) {
        std::string output;
        EXPECT_EQ(Lint(std::string("--xpath \"string(/run/@") + name + ")\"", output), 0) << output;
        // xmllint ends its output with a line break that is not part of the attribute.
        while (!output.empty() && output.back() == '\n')
            output.pop_back();
        EXPECT_EQ(output, value) << name;
    }
    // clang-format on
}

}  // namespace
}  // namespace ravelo::test
