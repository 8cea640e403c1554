// The multiloop and RIS writers on real streams, fed by a result-manager
// client that follows a scripted module 5: the records reach a TCP client on
// loopback that parses them as bytes and checks them against the record
// table (ml_records.py), and tables of the value formats.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "FeedTestSupport.h"
#include "MLScenario.h"
#include "framework/kernel/ZTLSettings.h"
#include "server/feeds/OutputStreamRISFeed.h"
#include "tests/support/KernelTestHost.h"
#include "tests/support/ScriptPeer.h"
#include "tests/support/TestPorts.h"
#include "tests/support/WaitUntil.h"

namespace ravelo::test {
namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

// --- Value formats ---------------------------------------------------------------------

TEST(MLRecordFormats, TimesNumbersAndFlagLetters)
{
    struct SCase {
        int64_t micros;
        bool milliseconds;
        const char* text;
    };
    // clang-format off
    const SCase times[] = {
        {kMLNoTime, false, "0"}, {0, false, "0"}, {0, true, "0"},
        {1500000, false, "3A98"}, {1500000, true, "5DC"},
        {4406400000000, false, "0"},                       // exactly 51 days: midnight
        {4406400000000 + 36000 * kSecond, true, "2255100"}, // 10:00 of day 51
        {30 * 3600 * kSecond, true, "66FF300"},             // 30 hours stay 30 hours
        {-1000, true, "FFFFFFFF"},
    };
    // clang-format on
    for (const SCase& c : times)
        EXPECT_EQ(MLTime(c.micros, c.milliseconds), c.text) << c.micros;
    EXPECT_EQ(MLNumber(0), "0");
    EXPECT_EQ(MLNumber(255), "FF");
    EXPECT_EQ(MLNumber(0xFFFFFFFF), "FFFFFFFF");
    EXPECT_EQ(MLSeconds(3725 * kSecond + 999999), "E8D");

    struct SFlag {
        uint32_t type;
        uint32_t special;
        char letter;
    };
    // clang-format off
    const SFlag flags[] = {
        {0, 0, 'U'}, {1, 0, 'G'}, {2, 0, 'Y'}, {3, 0, 'Y'}, {4, 0, 'R'}, {5, 0, ' '}, {7, 0, ' '},
        {1, 1, 'W'}, {4, 2, 'K'}, {0, 3, 'C'}, {1, 4, ' '}, {1, 7, ' '},
    };
    // clang-format on
    for (const SFlag& f : flags)
        EXPECT_EQ(MLFlagLetter(f.type, f.special), f.letter) << f.type << "/" << f.special;
    EXPECT_EQ(MLStatusFlagLetter((2u << 16) | (1u << 19)), 'W');

    struct SDecimal {
        double value;
        const char* text;
    };
    const SDecimal decimals[] = {{4.5 * 0.621371192, "2.796"}, {2.5, "2.5"},       {0, "0"},
                                 {12345.0, "1.234e+04"},       {0.00001, "1e-05"}, {9999.4, "9999"}};
    for (const SDecimal& d : decimals)
        EXPECT_EQ(MLDecimal(d.value), d.text) << d.value;
}

TEST(MLRecordFormats, TextFieldsKeepTheFraming)
{
    struct SCase {
        std::string text;
        std::string separator;
        bool latin;
        size_t maxBytes;
        std::string field;
    };
    // clang-format off
    const SCase cases[] = {
        {kAccented, "\xA6", true, 0, "\xC6r\xF8 ?"},                     // Windows-1252, '?' for Ц
        {kAccented, "\xC2\xA6", false, 0, kAccented},                      // UTF-8 stays
        {"a\xC2\xA6" "b", "\xA6", true, 0, "a?b"},                         // the separator character
        {"a\xC2\xA6" "b", "\xC2\xA6", false, 0, "a?b"},
        {"line one\r\nline two", "\xA6", true, 0, "line one  line two"},
        {"a|b", "|", false, 0, "a?b"},                                     // a configured separator
        {kAccented, "\xC2\xA6", false, 4, "\xC3\x86r"},                    // no half of ø
        {kAccented, "\xA6", true, 4, "\xC6r\xF8 "},
        {"12345", "\xA6", true, 4, "1234"},
    };
    // clang-format on
    for (const SCase& c : cases)
        EXPECT_EQ(MLTextField(c.text, c.separator, c.latin, c.maxBytes), c.field) << c.text;
}

// --- Writers on real streams -----------------------------------------------------------------

// The checker of one feed.
class CRecordChecker {
public:
    // driverId: "C" carries the driver name ("SendDriverID").
    CRecordChecker(uint16_t port, const std::string& separatorHex, int extras, bool driverId)
        : m_peer({"/usr/bin/env", "python3", std::string(RAVELO_SOURCE_DIR) + "/tests/feeds/ml_records.py",
                  std::to_string(port), separatorHex, std::to_string(extras), driverId ? "1" : "0"})
    {
    }
    bool Connected() { return m_peer.WaitLine("connected", 10s) == "connected"; }
    std::string Ask(const std::string& command)
    {
        m_peer.Send(command);
        return m_peer.WaitLine("", 60s);
    }
    // The records of a type, "UPDATE|REF|RUN|fields...".
    Lines Show(const std::string& type)
    {
        m_peer.Send("show " + type);
        Lines lines;
        for (std::string line = m_peer.WaitLine("", 20s); !line.empty() && line != "end";
             line = m_peer.WaitLine("", 20s))
            lines.push_back(line);
        return lines;
    }

private:
    ScriptPeer m_peer;
};

std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, '|'))
        fields.push_back(field);
    if (!line.empty() && line.back() == '|')
        fields.emplace_back();
    return fields;
}

// Lines that start with the prefix.
Lines Starting(const Lines& lines, const std::string& prefix)
{
    Lines out;
    for (const std::string& line : lines)
        if (line.rfind(prefix, 0) == 0)
            out.push_back(line);
    return out;
}

class MLWritersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_sent.Bind(m_module, 32, 1, kTestComputer);
        m_port = FreeTcpPorts(2);
        ASSERT_NE(m_port, 0);
        Configure("Multiloop", m_port);
        Configure("RIS", static_cast<uint16_t>(m_port + 1));
    }
    void TearDown() override
    {
        m_feeds.clear();
        m_rm.reset();
        m_comm.reset();
        m_ml.reset();
        m_ris.reset();
    }

    void Configure(const std::string& feed, uint16_t port)
    {
        m_module.KernelSetSetting(feed + "/Enable", "1");
        m_module.KernelSetSetting(feed + "/TCPIPPort", std::to_string(port));
    }
    void Set(const std::string& key, const std::string& value) { m_module.KernelSetSetting(key, value); }

    // Streams, client and writers; the scripted module 5 sends the data.
    void Start(const SDataSet& set)
    {
        m_ml = std::make_unique<COutputStreamMLFeed>(m_module, "DataFeed", "Multiloop", 50003);
        m_ris = std::make_unique<COutputStreamRISFeed>(m_module, "DataFeed", "RIS", 51000);
        m_ml->LoadSettings();
        m_ris->LoadSettings();
        ASSERT_TRUE(WaitUntil([this] { return m_ml->GetServer().IsListening() && m_ris->GetServer().IsListening(); }));
        m_comm = std::make_unique<CRMComm>(&m_module, 1);
        m_rm = std::make_unique<CScriptedResultManager>(*m_comm, m_sent);
        m_rm->DefineView("lgView_Results", kResultColumns);
        m_rm->DefineView("lgView_RunInfo", kRunInfoColumns);
        m_rm->DefineView("lgView_Announcements", kAnnouncementColumns);
        m_rm->DefineView("lgView_Competitors", kCompetitorColumns);
        m_rm->Connect(set);
        ASSERT_NE(m_comm->GetRun(set.runs.front().id), nullptr) << "the data set";
        ASSERT_EQ(m_comm->GetTrackCount(), static_cast<int>(set.tracks.size()));
        m_feeds.push_back(std::make_unique<SFeedWriters>(*m_comm, *m_ml, false));
        m_feeds.push_back(std::make_unique<SFeedWriters>(*m_comm, *m_ris, true));
    }
    // Checkers on both feeds, connected before anything is sent.
    void Connect(int extras, bool risDriverId = false)
    {
        m_mlChecker = std::make_unique<CRecordChecker>(m_port, "a6", extras, false);
        m_risChecker = std::make_unique<CRecordChecker>(static_cast<uint16_t>(m_port + 1), "c2a6", extras, risDriverId);
        ASSERT_TRUE(m_mlChecker->Connected() && m_risChecker->Connected());
        ASSERT_NO_FATAL_FAILURE(AdmitClients(*m_ml, 1));
        ASSERT_NO_FATAL_FAILURE(AdmitClients(*m_ris, 1));
    }
    // The RIS writers come to views that are open already.
    void Open(uint32_t run)
    {
        for (auto& feed : m_feeds) {
            feed->Open(run);
            m_rm->Pump();
        }
    }
    // Ticks of 200 ms on the clock, as the feed's timer gives them.
    void Ticks(int count)
    {
        for (int i = 0; i < count; ++i) {
            m_nextTick += 200ms;
            std::this_thread::sleep_until(m_nextTick);
            for (auto& feed : m_feeds)
                feed->Tick(200);
            m_rm->Pump();
        }
    }
    void StartClock() { m_nextTick = std::chrono::steady_clock::now(); }

    TestEnvironment m_env{CPackage::kProgramServer};
    CFeedTestModule m_module;
    SentMessages m_sent;
    uint16_t m_port = 0;
    std::unique_ptr<COutputStreamMLFeed> m_ml;
    std::unique_ptr<COutputStreamRISFeed> m_ris;
    std::unique_ptr<CRMComm> m_comm;
    std::unique_ptr<CScriptedResultManager> m_rm;
    std::vector<std::unique_ptr<SFeedWriters>> m_feeds;  // multiloop, RIS
    std::unique_ptr<CRecordChecker> m_mlChecker;
    std::unique_ptr<CRecordChecker> m_risChecker;
    std::chrono::steady_clock::time_point m_nextTick;
};

TEST_F(MLWritersTest, ARaceOnBothFeedsFollowsTheRecordTable)
{
    Set("Multiloop/FRepeatRate", "1");
    Set("Multiloop/CRepeatRate", "0");
    Set("RIS/CRepeatRate", "2");
    Set("RIS/SendDriverID", "1");
    Start(RaceDataSet());
    Connect(1, true);
    m_rm->DefineView("lgView_Results", kResultColumns,
                     {ResultRow(7, "7", 1, 5, 90 * kSecond), ResultRow(9, "99", 2, 5, 91 * kSecond)});
    m_rm->DefineView("lgView_RunInfo", kRunInfoColumns, {RunInfoRow(1, 1, -1)});
    m_rm->DefineView("lgView_Announcements", kAnnouncementColumns, {AnnouncementRow(1, "Welcome", 0)});
    m_rm->DefineView("lgView_Competitors", kCompetitorColumns,
                     {CompetitorRow(7, "7", kAccented), CompetitorRow(9, "99", "Bee")});
    StartClock();
    Open(kRace);
    Ticks(2);
    // Laps 5 to 6 for 7; a last lap time only for 9; two updates of 7 in one tick.
    m_rm->ChangeRows("lgView_Results", {ResultRow(7, "7", 1, 6, 89 * kSecond)});
    m_rm->ChangeRows("lgView_Results", {ResultRow(7, "7", 1, 6, 88 * kSecond), ResultRow(9, "99", 2, 5, 92 * kSecond)});
    Ticks(1);
    // Announcements: a two-line one added, edited, the first deleted.
    m_rm->AddRows("lgView_Announcements", {AnnouncementRow(2, "Yellow in S2\r\nCar 7 " + kAccented, 3)});
    Ticks(1);
    m_rm->ChangeRows("lgView_Announcements", {AnnouncementRow(2, "Yellow cleared", 3)});
    m_rm->RemoveRows("lgView_Announcements", {AnnouncementRow(1, "Welcome", 0)});
    Ticks(1);
    // Lap rows: an invalid lap twice unchanged, then changed; two manual
    // passings and a transponder row assigned in one batch.
    const uint32_t kManual = CRMLapViewRow::kKindManual;
    m_rm->NewLapRow(kRace, LapRow(100, 2, 0, 7, kTimelineSF, 500 * kSecond));
    m_rm->ChangeLapRows(kRace, {LapRow(100, 2, 0, 7, kTimelineSF, 500 * kSecond)});
    m_rm->ChangeLapRows(kRace, {LapRow(100, 2, 0, 7, kTimelineSF, 501 * kSecond)});
    m_rm->NewLapRow(kRace, LapRow(101, 0, kManual, 0xFFFFFFFF, kTimelineSF, 510 * kSecond));
    m_rm->NewLapRow(kRace, LapRow(102, 0, kManual, 0xFFFFFFFF, kTimelinePit, 511 * kSecond));
    m_rm->NewLapRow(kRace, LapRow(103, 0, 0, 0xFFFFFFFF, kTimelineSF, 512 * kSecond));
    m_rm->ChangeLapRows(kRace, {LapRow(101, 0, kManual, 7, kTimelineSF, 510 * kSecond),
                                LapRow(102, 0, kManual, 9, kTimelinePit, 511 * kSecond),
                                LapRow(103, 0, 0, 9, kTimelineSF, 512 * kSecond)});
    // Section results of competitor 7 at section 3, twice; one at a section
    // not sent to the feed; a passing at a timeline sent and one not.
    m_rm->SectionResult(kRace, 500, 7, 3, 30 * kSecond, 520 * kSecond, 6);
    m_rm->SectionResult(kRace, 501, 7, 3, 29 * kSecond, 610 * kSecond, 7);
    m_rm->SectionResult(kRace, 502, 7, 4, 29 * kSecond, 610 * kSecond, 7);
    m_rm->TimelinePassing(kRace, {600, 9, kTimelinePit, 3u << 2}, 36000 * kSecond, 530 * kSecond);
    m_rm->TimelinePassing(kRace, {601, 9, kTimelineI2, 0}, 36000 * kSecond, 531 * kSecond);
    Ticks(2);
    // Flag change to yellow with a lead change; then the same letter again.
    m_rm->ChangeRows("lgView_RunInfo", {RunInfoRow(2, 2, -2)});
    Ticks(1);
    m_rm->ChangeRows("lgView_RunInfo", {RunInfoRow(3, 2, -2)});
    Ticks(2);
    // 9 leaves the results and comes back: new again.
    m_rm->RemoveRows("lgView_Results", {ResultRow(9, "99", 2, 5, 92 * kSecond)});
    Ticks(1);
    m_rm->AddRows("lgView_Results", {ResultRow(9, "99", 2, 5, 92 * kSecond)});
    Ticks(17);

    for (CRecordChecker* checker : {m_mlChecker.get(), m_risChecker.get()}) {
        ASSERT_NE(checker->Ask("quiet 0.3"), "");
        EXPECT_EQ(checker->Ask("check"), "ok");
        EXPECT_EQ(checker->Ask("heartbeat"), "ok");
        const Lines c = checker->Show("C");
        // 7: N with 5 laps, R in the resend, N with 6 laps; 9: N, R, then U.
        EXPECT_EQ(Starting(c, "N|70005|R1|").size(), 1u);
        EXPECT_EQ(Starting(c, "N|70006|R1|").size(), 1u) << "two updates in one tick give one record";
        EXPECT_EQ(Starting(c, "U|90005|R1|").size(), 1u);
        EXPECT_EQ(Starting(c, "N|90005|R1|").size(), 2u) << "a row that came back";
        const Lines a = checker->Show("A");
        ASSERT_GE(a.size(), 4u);
        EXPECT_EQ(Starting(a, "N|2|R1|2|A|N|").size(), 1u);
        EXPECT_EQ(Starting(a, "U|2|R1|2|M|N|").size(), 1u);
        EXPECT_EQ(Starting(a, "U|1|R1|1|D|H|").size(), 1u);
        const Lines i = checker->Show("I");
        // The lap row's number is its competitor's number, not the car's registration code.
        EXPECT_EQ(i, (Lines{"N|64|R1|7|64|7A120|", "U|64|R1|7|64|7A120|", "R|64|R1|7|64|7A508|"}));
        const Lines l = checker->Show("L");
        EXPECT_EQ(Starting(l, "N|65|R1|7|7|SF|M|").size(), 1u) << "every assigned manual passing";
        EXPECT_EQ(Starting(l, "N|66|R1|99|9|PIT|M|").size(), 1u);
        EXPECT_EQ(Starting(l, "N|258|R1|99|9|PIT|M|").size(), 1u) << "timeline passing in the pit";
        EXPECT_EQ(l.size(), 3u);
        const Lines f = checker->Show("F");
        EXPECT_EQ(Starting(f, "U|2|R1|G|").size(), 1u);
        EXPECT_EQ(Starting(f, "N|2|R1|Y|").size(), 1u) << "yellow that does not count is still Y";
        const Lines h = checker->Show("H");
        ASSERT_FALSE(h.empty());
        EXPECT_EQ(Fields(h.back())[6], "FFFFFFFE");
        EXPECT_EQ(Fields(h.front())[6], "0");
        const Lines t = checker->Show("T");
        ASSERT_FALSE(t.empty());
        EXPECT_EQ(t.front(), "N|3|R1|Ring|Venue|2.796|4|S1|19685|SF|I1|S2|59055|I1|I2|S3|98425|I2|SF");
        const Lines r = checker->Show("R");
        ASSERT_FALSE(r.empty());
        EXPECT_EQ(r.front(), "N|40000001|R1|Meeting|MTG|Group A|Final|R|5F000000");
    }
    // Section records: a new section start on the multiloop feed, one record
    // per competitor and section on RIS.
    const Lines mlSections = m_mlChecker->Show("S");
    EXPECT_EQ(Starting(mlSections, "N|1F40003|R1|7|1F4|S3|").size(), 1u);
    EXPECT_EQ(Starting(mlSections, "N|1F50003|R1|7|1F5|S3|").size(), 1u);
    const Lines risSections = m_risChecker->Show("S");
    EXPECT_EQ(Starting(risSections, "N|70003|R1|7|7|S3|").size(), 1u);
    EXPECT_EQ(Starting(risSections, "U|70003|R1|7|7|S3|").size(), 1u);
    // Texts on the multiloop feed in Windows-1252, on RIS in UTF-8; the
    // announcement's line break is a blank.
    EXPECT_EQ(Starting(m_mlChecker->Show("E"), "N|7|R1|7|7|\\xC6r\\xF8 ?|2|2|GT|Team X|7|").size(), 1u);
    EXPECT_EQ(Starting(m_risChecker->Show("E"), "N|7|R1|7|7|\\xC3\\x86r\\xC3\\xB8 \\xD0\\xA6|2|2|GT|Team X|7|").size(),
              1u);
    const Lines twoLines = Starting(m_mlChecker->Show("A"), "N|2|R1|2|A|N|");
    ASSERT_EQ(twoLines.size(), 1u);
    EXPECT_NE(twoLines.front().find("|Yellow in S2  Car 7 \\xC6r\\xF8 ?|"), std::string::npos) << twoLines.front();
    // Repeats: "F" every 7 ticks at rate 1, "C" every 12 at rate 2; none
    // at rate 0.
    EXPECT_EQ(m_mlChecker->Ask("repeats F 1").rfind("ok", 0), 0u);
    EXPECT_EQ(m_risChecker->Ask("repeats C 2").rfind("ok", 0), 0u);
    EXPECT_EQ(Starting(m_mlChecker->Show("C"), "R|").size(), 0u);
    // The driver name only where "SendDriverID" is on.
    EXPECT_EQ(Fields(m_mlChecker->Show("C").front()).back(), "3");
    EXPECT_EQ(Fields(m_risChecker->Show("C").front()).back(), "Driver 7");
}

TEST_F(MLWritersTest, TrackAndRunRecordsFollowUnitsRunTypesAndEvents)
{
    constexpr uint32_t kOvalEvent = 0x80000003;
    constexpr uint32_t kOval = 5;
    SDataSet set = RaceDataSet();
    set.tracks.push_back({kOval,
                          "Oval",
                          "Speedway",
                          2.5,
                          true,
                          {Timeline(kTimelineSF, "SF", 0, kFeed)},
                          {Section(1, "M1", 0.25, 0x0A09, kTimelineSF, CBaseSection::kFlagSendToFeed)}});
    set.events.push_back({kOvalEvent, "Oval meeting", "OVL", CBaseEvent::kNone, kOval});
    struct SCase {
        SRunSpec run;
        const char* runRecord;
        const char* trackRecord;  // none when empty
    };
    const char* ring = "Ring|Venue|2.796|4|S1|19685|SF|I1|S2|59055|I1|I2|S3|98425|I2|SF";
    const uint32_t single = CBaseRun::kFlagAlwaysSet | 0x80;
    // clang-format off
    const SCase cases[] = {
        {{0x40000011, kGroup, "Practice", "P1", 0}, "Meeting|MTG|Group A|Practice|P|0", ring},
        {{0x40000012, kGroup, "Qualifying", "Q1", 1}, "Meeting|MTG|Group A|Qualifying|Q|0", ring},
        {{0x40000013, kGroup, "Single", "S1", 1, single}, "Meeting|MTG|Group A|Single|S|0", ring},
        {{0x40000014, kGroup, "Race", "R2", 2, CBaseRun::kFlagAlwaysSet, 0x12AB}, "Meeting|MTG|Group A|Race|R|12AB", ring},
        {{0x40000015, kGroup, "Other", "O1", 3}, "Meeting|MTG|Group A|Other||0", ring},
        {{0x40000016, kOvalEvent, "Oval race", "OR", 2}, "||Oval meeting|Oval race|R|0", "Oval|Speedway|2.5|1|M1|15840||SF"},
        {{0x40000017, CBaseEvent::kNone, "Loose", "L1", 2}, "|||Loose|R|0", nullptr},
    };
    // clang-format on
    for (const SCase& c : cases)
        set.runs.push_back(c.run);
    Start(set);
    Connect(1);
    CMLData& data = m_feeds.front()->data;
    int expected = 0;
    for (const SCase& c : cases) {
        data.OpenRun(c.run.id);
        data.CloseRun();
        expected += c.trackRecord != nullptr ? 2 : 1;
    }
    // A run the client does not hold: nothing from the data and results writers.
    data.OpenRun(0x4000FFFF);
    m_feeds.front()->results->OpenRun(0x4000FFFF);
    m_feeds.front()->results->OnTimer(200);
    EXPECT_EQ(m_feeds.front()->results->GetRunId(), CMLWriter::kNoRun);
    // A change of an unrelated event with the same texts sends nothing; a
    // renamed parent event changes the run record.
    data.OpenRun(0x40000011);
    m_rm->ChangeEvent({kOvalEvent, "Oval meeting", "OVL", CBaseEvent::kNone, kOval});
    m_rm->ChangeEvent({kRootEvent, "Meeting 2", "MTG", CBaseEvent::kNone, kTrack});
    expected += 3;
    ASSERT_EQ(m_mlChecker->Ask("wait " + std::to_string(expected) + " 10"), std::to_string(expected));
    ASSERT_EQ(m_mlChecker->Ask("quiet 0.3"), std::to_string(expected));
    EXPECT_EQ(m_mlChecker->Ask("check"), "ok");

    Lines runs;
    Lines tracks;
    for (const SCase& c : cases) {
        runs.push_back("N|" + MLNumber(c.run.id) + "|" + c.run.shortName + "|" + c.runRecord);
        if (c.trackRecord != nullptr)
            tracks.push_back("N|" + MLNumber(c.run.id == 0x40000016 ? kOval : kTrack) + "|" + c.run.shortName + "|" +
                             c.trackRecord);
    }
    runs.push_back("N|40000011|P1|Meeting|MTG|Group A|Practice|P|0");
    runs.push_back("U|40000011|P1|Meeting 2|MTG|Group A|Practice|P|0");
    tracks.push_back("N|3|P1|" + std::string(ring));
    EXPECT_EQ(m_mlChecker->Show("R"), runs);
    EXPECT_EQ(m_mlChecker->Show("T"), tracks);
}

TEST_F(MLWritersTest, InformationRecordsFollowFlagLettersLeaderAndReset)
{
    SDataSet set = RaceDataSet();
    set.runs.front().flags = CBaseRun::kFlagAlwaysSet;  // not active
    Start(set);
    Connect(1);
    CMLInformation& info = m_feeds.front()->info;
    // No run: the feed's heartbeats with the no-run body, from 2 after a reset.
    info.Reset();
    for (int i = 0; i < 3; ++i)
        info.SendHeartbeat("");
    m_rm->DefineView("lgView_RunInfo", kRunInfoColumns, {RunInfoRow(1, 1, -1)});
    info.OpenRun(kRace);
    m_rm->Pump();
    SViewRow extra = RunInfoRow(2, 1, -1);
    extra.cells["lgHeader_FlagSpecial"] = int64_t{3};
    // Yellow: a new letter; the extra flag never sends "F"; yellow that does
    // not count is the same letter.
    for (const SViewRow& row : {RunInfoRow(2, 1, -1), extra, RunInfoRow(3, 1, -1)})
        m_rm->ChangeRows("lgView_RunInfo", {row});
    // As after a separator change: the next row sends what was forgotten.
    info.Reset();
    m_rm->ChangeRows("lgView_RunInfo", {RunInfoRow(3, 1, -1)});
    info.AddHeartbeatAge(1000);
    info.OnTimer(200);
    ASSERT_EQ(m_mlChecker->Ask("wait 14 10"), "14");
    ASSERT_EQ(m_mlChecker->Ask("quiet 0.3"), "14");
    EXPECT_EQ(m_mlChecker->Ask("check"), "ok");

    const Lines h = m_mlChecker->Show("H");
    ASSERT_EQ(h.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        const std::vector<std::string> f = Fields(h[static_cast<size_t>(i)]);
        ASSERT_EQ(f.size(), 8u);
        EXPECT_EQ(f[1], MLNumber(static_cast<uint32_t>(i + 2)));
        EXPECT_EQ(f[2] + f[3] + "|" + f[5] + "|" + f[6] + "|" + f[7], "C|0|FFFF|0");
    }
    // An inactive run: "C" in the bodies, while the view's letters decide.
    EXPECT_EQ(h[3], "N|2|R1|C|8CA0|927C0|0|0");
    const std::string flagBody = "|R1|C|0|0|0|0|0|0|0|7|1|151.2";
    EXPECT_EQ(m_mlChecker->Show("F"), (Lines{"U|2" + flagBody, "R|2" + flagBody, "N|2" + flagBody, "U|2" + flagBody}));
    const std::string leaderBody = "|R1|7|7|0|0|1";
    EXPECT_EQ(m_mlChecker->Show("N"), (Lines{"N|1" + leaderBody, "R|1" + leaderBody, "N|1" + leaderBody}));
    const Lines v = m_mlChecker->Show("V");
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(Starting(v, "N|1|R1|1|5|Multiloop feed ").size(), 2u);
    EXPECT_EQ(Starting(v, "R|1|R1|1|5|Multiloop feed ").size(), 1u);
}

}  // namespace
}  // namespace ravelo::test
