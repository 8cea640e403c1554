// The Strevon writers on a result-manager client fed by a scripted module 5,
// writing to a Strevon stream whose TCP clients are on loopback: record
// tables, the followed race checked line by line by an independent Python
// client, the scoreboard feed's resend when a client connects, the idle clock
// records and the time text.

#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "FeedTestSupport.h"
#include "ScriptedResults.h"
#include "framework/data/BaseRun.h"
#include "server/feeds/DatafeedModule.h"
#include "server/feeds/FeedTime.h"
#include "server/feeds/OutputStreamStrevon.h"
#include "server/feeds/ScoreboardFeed.h"
#include "server/feeds/StrevInfoBase.h"
#include "server/feeds/StrevInfoClockmere.h"
#include "server/feeds/StrevPassings.h"
#include "server/feeds/StrevRaceQual.h"
#include "server/feeds/StrevRecord.h"
#include "tests/support/ScriptPeer.h"
#include "tests/support/TestPorts.h"
#include "tests/support/WaitUntil.h"
#include "tests/views/RMCommFixture.h"

namespace ravelo::test {
namespace {

// The run nearly all tests here follow. The exception opens kOtherRun to show that the two are
// told apart.
constexpr uint32_t kRun = kActiveRun;

// --- Tables ------------------------------------------------------------------------

TEST(FeedTimeTest, TextsOfTheTable)
{
    struct SCase {
        int64_t value;
        // Compact leaves out leading units that are zero: 75500000 microseconds give "1:15.5".
        // From one hour on the parts have two digits again, as in "01:02:05.25".
        bool compact;
        // The digits are cut, not rounded, and 9 stands for no fraction at all: 61999999 gives
        // "00:01:01".
        int decimals;
        const char* text;
    };
    // 20000 whole days plus ten hours, in microseconds. The days are dropped and "10:00:00" is
    // left, whereas a plain duration of 30 hours keeps its "30:00:00".
    const int64_t tenOClock = 20000LL * 86400000000LL + 36000000000LL;
    // clang-format off
    const SCase cases[] = {
        {kNoValue, true, 3, "0.000"},
        {kNoValue, false, 3, "00:00:00.000"},
        {75500000, true, 1, "1:15.5"},
        {3725250000, true, 2, "01:02:05.25"},
        {30 * 3600000000LL, false, 0, "30:00:00"},
        {tenOClock, false, 0, "10:00:00"},
        {45600, true, 4, "0.0456"},
        {6000, false, 3, "00:00:00.006"},
        {61999999, false, 9, "00:01:01"},
        {-1500000, true, 1, "-1.5"},
    };
    // clang-format on
    for (const SCase& c : cases)
        EXPECT_EQ(FormatFeedTime(c.value, c.compact, c.decimals), c.text) << c.value;
}

TEST(StrevonTablesTest, NameRule)
{
    struct SCase {
        const char* first;
        const char* last;
        const char* name;
        const char* firstField;
        const char* lastField;
    };
    // clang-format off
    const SCase cases[] = {
        {"Anna", "Berg", "Anna Berg", "Anna", "Berg"},
        {"Ann", "Bergman", "Anna Berg", "", "Anna Berg"},
        {"Bert", "Berg", "Anna Berg", "", "Anna Berg"},
        {"", "", "Anna Berg", "", ""},
        {"Anna Berg and more", "", "Anna Berg", "", "Anna Berg"},
        {"anna", "Berg", "Anna Berg", "", "Anna Berg"},
    };
    // clang-format on
    for (const SCase& c : cases) {
        // First and last name are used separately only when joined by a space they equal the full
        // name exactly, including case. Otherwise the full name goes into the last name field and
        // the first stays empty: "Ann" and "Bergman" do not make "Anna Berg". When both parts are
        // empty, both fields stay empty.
        const SStrevNames names = StrevNameFields(c.first, c.last, c.name);
        EXPECT_EQ(names.first, c.firstField) << c.first << "/" << c.last;
        EXPECT_EQ(names.last, c.lastField) << c.first << "/" << c.last;
    }
}

TEST(StrevonTablesTest, SpeedsAndFlagLetters)
{
    // The speed is sent in thousandths and cut: 123.4567 becomes 123456. Six digits are the limit,
    // so 2000 becomes 999999.
    EXPECT_EQ(StrevSpeed(123.4567), 123456);
    EXPECT_EQ(StrevSpeed(2000), 999999);
    // 999.999 has no exact binary form, so this also shows that the cut does not slip to 999998.
    EXPECT_EQ(StrevSpeed(999.999), 999999);
    EXPECT_EQ(StrevSpeed(0), 0);
    struct SCase {
        int type;
        // Any value but 0 overrides the type: type 1 alone gives 'G', with special 2 it gives 'K',
        // and with special 4 a blank.
        int special;
        char letter;
    };
    // clang-format off
    const SCase cases[] = {{0, 0, 'U'}, {1, 0, 'G'}, {2, 0, 'Y'}, {3, 0, 'Y'}, {4, 0, 'R'}, {5, 0, ' '},
                           {0, 1, 'W'}, {1, 2, 'K'}, {4, 3, 'C'}, {1, 4, ' '}};
    // clang-format on
    for (const SCase& c : cases)
        EXPECT_EQ(StrevFlagLetter(c.type, c.special), c.letter) << c.type << "/" << c.special;
}

// --- The writers on a scripted module 5 ---------------------------------------------

struct SClientBytes {
    uint32_t queued = 0;
    // Counts from the moment the client connected and is never set back, which is why readers
    // compare it with a running total of their own.
    uint32_t sent = 0;
};

// The stream's status block, the TCP clients' part.
std::vector<SClientBytes> ClientBytes(COutputStream& stream)
{
    CTTBuffer buffer(256);
    stream.WriteStatus(buffer);
    buffer.Rewind();
    // The block starts with four numbers about the serial port. They are read only to get to the
    // client count behind them.
    uint32_t serial[4] = {};
    uint32_t count = 0;
    buffer.Read(serial[0]).Read(serial[1]).Read(serial[2]).Read(serial[3]).Read(count);
    std::vector<SClientBytes> clients;
    // IsReadFailed ends the loop when the block is shorter than its count promises.
    for (uint32_t i = 0; i < count && !buffer.IsReadFailed(); ++i) {
        std::string name;
        uint32_t reserved = 0, address = 0, handle = 0, rate = 0;
        SClientBytes c;
        // The reads follow the order in which the block was written. The fields that are not
        // needed must be read too, or the two byte counts would be taken from the wrong place.
        buffer.ReadText(name).Read(reserved).Read(address).Read(handle).Read(c.queued).Read(c.sent).Read(rate);
        clients.push_back(c);
    }
    return clients;
}

// A TCP client of the stream that reads whole lines.
class CLineClient {
public:
    explicit CLineClient(uint16_t port) : m_fd(ConnectLoopback(port)) {}
    bool Valid() const { return m_fd.Valid(); }
    // Reads until bytes in all came.
    std::vector<std::string> ReadUntil(uint64_t bytes)
    {
        // The argument is a total since the connection, not a number of new bytes. If 100 bytes
        // came earlier and the stream has sent 160, this call waits for 60 more and returns only
        // their lines. After ten seconds it returns what it has.
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (m_total < bytes && std::chrono::steady_clock::now() < deadline) {
            pollfd p{m_fd.Get(), POLLIN, 0};
            // The short poll brings the loop back to the deadline check when nothing arrives.
            if (::poll(&p, 1, 200) != 1)
                continue;
            char buffer[4096];
            const ssize_t n = ::read(m_fd.Get(), buffer, sizeof buffer);
            if (n <= 0)
                break;
            m_total += static_cast<uint64_t>(n);
            m_partial.append(buffer, static_cast<size_t>(n));
        }
        std::vector<std::string> lines;
        // Only complete lines are taken out. The start of a line whose end has not come yet stays
        // in m_partial for the next call.
        for (size_t end; (end = m_partial.find("\r\n")) != std::string::npos;) {
            lines.push_back(m_partial.substr(0, end));
            m_partial.erase(0, end + 2);
        }
        return lines;
    }

private:
    ScopedFd m_fd;
    // Never reset, so that it stays comparable with the stream's own count of sent bytes.
    uint64_t m_total = 0;
    std::string m_partial;
};

// Runs the real writers between a script and real TCP clients. A test changes cars or laps in
// m_results, which delivers them as messages to the result-manager client; the writers turn them
// into records on m_stream, and a client on loopback reads them. SentTo tells how many bytes the
// client must have received before its lines may be judged, so no test has to guess a waiting
// time.
class StrevonWritersTest : public RMCommFixture {
protected:
    void SetUp() override
    {
        Load();
        m_port = FreeTcpPorts(1);
        ASSERT_NE(m_port, 0);
        // The settings must be in the module before LoadSettings below reads them.
        for (const auto& [key, value] :
             std::vector<std::pair<std::string, std::string>>{{"Enable", "1"},
                                                              {"ComPort", "0"},
                                                              {"TCPIPPort", std::to_string(m_port)},
                                                              {"EnableSR", "1"},
                                                              {"EnableSP", "1"},
                                                              {"CorEnable", "1"},
                                                              {"NumberOfLines", "75"}})
            m_feedModule.Set("Strevon/" + key, value);
        m_stream = std::make_unique<COutputStreamStrevon>(m_feedModule, "DataFeed", "Strevon", 50000);
        m_stream->LoadSettings();
        // A client that connected before the server listens would be refused.
        ASSERT_TRUE(WaitUntil([this] { return m_stream->GetServer().IsListening(); }));
        m_results = std::make_unique<CScriptedResults>(
            [this](uint16_t type, const std::function<void(CMessage&)>& fill) { Deliver(type, fill); }, m_sent, kRun);
        // Built first because the passings writer and the information writer both take a reference
        // to it.
        m_raceQual = std::make_unique<CStrevRaceQual>(Comm(), *m_stream);
        m_passings = std::make_unique<CStrevPassings>(Comm(), *m_raceQual);
        MakeInfo(false);
    }
    void TearDown() override
    {
        // The reverse of the order in SetUp: each writer goes before the object it was given a
        // reference to, and the stream goes last.
        m_info.reset();
        m_passings.reset();
        m_raceQual.reset();
        m_stream.reset();
    }

    void MakeInfo(bool legacy)
    {
        // The old writer is destroyed before the new one is built. A plain assignment would build
        // first, and for a moment two information writers would work on the same run.
        m_info.reset();
        if (legacy)
            m_info = std::make_unique<CStrevInfoClockmere>(Comm(), *m_raceQual);
        else
            m_info = std::make_unique<CStrevInfoBase>(Comm(), *m_raceQual);
    }

    // Ten cars, five of the class GT3 and five of Cup, met alternately.
    void AddCars()
    {
        // Car 1 gets number "11" and class GT3, car 2 gets "12" and Cup, and so on up to "20".
        // Expected records below rely on this offset of ten between id and number.
        for (uint32_t i = 1; i <= 10; ++i) {
            SScriptCar car;
            car.id = i;
            car.number = std::to_string(10 + i);
            car.firstName = "First" + std::to_string(i);
            car.lastName = "Last" + std::to_string(i);
            car.name = car.firstName + " " + car.lastName;
            car.className = i % 2 == 1 ? "GT3" : "Cup";
            car.transponders = std::to_string(5000 + i) + "," + std::to_string(6000 + i);
            car.additional0 = "Team " + std::to_string(i);
            m_results->cars.push_back(car);
        }
    }

    // The feed's order on a run: race and qualifying lines, run information,
    // passings; the scripted module answers the openings.
    void OpenRun()
    {
        // All three writers open the run before the script answers, so that none misses the
        // answers.
        m_raceQual->OpenRun(kRun);
        m_info->OpenRun(kRun);
        m_passings->OpenRun(kRun);
        m_results->Answer();
    }

    // One tick of the feed's timer on an active run.
    void Tick()
    {
        m_raceQual->Flush();
        m_info->FlushPending();
    }

    // The bytes the server of the stream (the fixture's by default) has sent
    // to its client at index, once nothing waits.
    uint64_t SentTo(size_t index, COutputStream* stream = nullptr)
    {
        std::vector<SClientBytes> clients;
        // Waits until the queue of every client is empty, not only that of the client asked for.
        // On a timeout the test is marked as failed and the count seen last is returned, or 0 if
        // there is no such client.
        EXPECT_TRUE(WaitUntil([&] {
            clients = ClientBytes(stream != nullptr ? *stream : *m_stream);
            if (clients.size() <= index)
                return false;
            for (const SClientBytes& c : clients)
                if (c.queued != 0)
                    return false;
            return true;
        }));
        return clients.size() > index ? clients[index].sent : 0;
    }

    // A console's settings block that changes only "CorEnable" and "NumberOfLines".
    void SetCorEnable(bool on) { SetLineSettings(on, m_stream->GetNumberOfLines()); }
    void SetLineSettings(bool corEnable, uint32_t numberOfLines)
    {
        CTTBuffer block(256);
        m_stream->WriteSettings(block);
        block.Rewind();
        CTTBuffer changed(256);
        // The settings block ends with four 32-bit numbers: CorEnable, EnableSP, EnableSR and
        // NumberOfLines. Everything before these 16 bytes is copied unchanged and the four are
        // written anew. A field added at the end of the block would have to be added here as well.
        changed.WriteRaw(block.GetData(), block.GetLength() - 16);
        changed.Write(uint32_t{corEnable ? 1u : 0u}).Write(m_stream->GetEnableSP()).Write(m_stream->GetEnableSR());
        changed.Write(numberOfLines);
        changed.Rewind();
        ASSERT_TRUE(m_stream->ReadSettings(changed));
        // Reading the values back shows that the replaced numbers landed in the right fields.
        ASSERT_EQ(m_stream->GetCorEnable(), corEnable ? 1u : 0u);
        ASSERT_EQ(m_stream->GetNumberOfLines(), numberOfLines);
    }

    // Waits until the server of the stream (the fixture's by default) has taken count clients.
    void WaitClients(size_t count, COutputStream* stream = nullptr)
    {
        COutputStream& server = stream != nullptr ? *stream : *m_stream;
        // A client's connect can succeed before the server has accepted it, so a test must wait
        // here before it sends anything that client is meant to get.
        ASSERT_TRUE(WaitUntil([&] { return server.GetServer().GetClientCount() >= count; }));
    }

    // The checker's answer to "report": every line up to "end", with the
    // lines received ("raw ...") first when dump is set.
    static std::vector<std::string> Report(ScriptPeer& checker, uint64_t bytes, bool dump = false)
    {
        checker.Send("report " + std::to_string(bytes) + (dump ? " dump" : ""));
        std::vector<std::string> answer;
        for (;;) {
            // An empty line ends the answer just as "end" does, so a checker that falls silent
            // cannot keep the loop going.
            const std::string line = checker.WaitLine("", 30s);
            if (line.empty() || line == "end")
                return answer;
            answer.push_back(line);
        }
    }
    // Whole lines must match: "board SR 1,2,3,4,5" is not found in an answer that lists a sixth
    // position.
    static bool Has(const std::vector<std::string>& answer, const std::string& line)
    {
        return std::find(answer.begin(), answer.end(), line) != answer.end();
    }
    // Gives the failing lines as one text, in the order of the answer. Comparing it with "" prints
    // them all when a test fails.
    static std::string Failures(const std::vector<std::string>& answer)
    {
        std::string out;
        for (const std::string& line : answer)
            if (line.rfind("fail", 0) == 0)
                out += line + "\n";
        return out;
    }
    // The prefix must include the comma where one record name begins another: "$C" would also find
    // "$COMP" and "$COR", "$C," does not.
    static std::vector<std::string> Starting(const std::vector<std::string>& lines, const std::string& prefix)
    {
        std::vector<std::string> out;
        for (const std::string& line : lines)
            if (line.rfind(prefix, 0) == 0)
                out.push_back(line);
        return out;
    }

    std::unique_ptr<ScriptPeer> Checker()
    {
        auto checker = std::make_unique<ScriptPeer>(
            std::vector<std::string>{"/usr/bin/python3", HelperPath("strevon_checker.py"), std::to_string(m_port)});
        // The checker reports its own side of the connection only. Tests still call WaitClients
        // for the server's side.
        EXPECT_EQ(checker->WaitLine("", 10s), "connected");
        return checker;
    }

    // Declared before m_stream because the stream keeps working with this module; members are
    // destroyed in reverse order.
    CFeedTestModule m_feedModule;
    uint16_t m_port = 0;
    std::unique_ptr<COutputStreamStrevon> m_stream;
    std::unique_ptr<CScriptedResults> m_results;
    std::unique_ptr<CStrevRaceQual> m_raceQual;
    std::unique_ptr<CStrevPassings> m_passings;
    // Holds either variant: MakeInfo puts a CStrevInfoClockmere here for the legacy feed, and the
    // tests call both through the base class.
    std::unique_ptr<CStrevInfoBase> m_info;
};

TEST_F(StrevonWritersTest, FollowedRaceMeetsTheRecordTableAndTheSendingRules)
{
    AddCars();
    // Connected before the run is opened, so this client sees every record from the first on and
    // its counts can be exact.
    std::unique_ptr<ScriptPeer> first = Checker();
    WaitClients(1);
    OpenRun();
    Tick();
    // Three laps of every car, each followed by the feed's tick.
    for (int lap = 1; lap <= 3; ++lap) {
        for (uint32_t car = 1; car <= 10; ++car) {
            // Car 1 has the shortest lap but the lowest speed, car 10 the longest lap and the
            // highest speed, so an order by time cannot pass for one by speed. Lap times grow by 7
            // microseconds per lap, which leaves lap 1 the best. Car 3 has 60003007 in its first
            // lap.
            m_results->Passing(car, 60000000 + car * 1000 + lap * 7, 100.0 + car);
            Tick();
        }
    }
    // A manual passing without competitor, assigned later: one "$J" then.
    SScriptLap manual;
    manual.kind = CRMLapViewRow::kKindManual;
    manual.laps = 4;
    manual.lapTime = 61000000;
    manual.elapsed = 250000000;
    const uint32_t manualKey = m_results->AddLap(manual);
    // A passing without competitor cannot become a "$J" yet, so the writer keeps its key until the
    // lap is assigned.
    EXPECT_TRUE(m_passings->IsWaiting(manualKey));
    Tick();
    m_results->Lap(manualKey).competitor = 3;
    m_results->ChangeLap(manualKey);
    // The assigned lap must also count for car 3 itself, so its result changes along with the lap
    // view.
    m_results->CountLap(3, 61000000, 103.0);
    m_results->SendChanges();
    m_results->ChangeLap(manualKey);  // changes again: no second "$J"
    Tick();
    // A finish passing corrected by 6 ms, reported again with the same value.
    const uint32_t finish = m_results->Passing(1, 59000000, 101.0);
    Tick();
    m_results->Lap(finish).special = 2;
    m_results->Lap(finish).correction = 6000;
    // The first report gives the "$COR" with +0:00:00.006 for 6000 microseconds. The second brings
    // the same value and must give none, hence "count COR 1" below.
    m_results->ChangeLap(finish);
    m_results->ChangeLap(finish);
    // A client that comes now gets the feed's resend of everything.
    std::unique_ptr<ScriptPeer> second = Checker();
    WaitClients(2);
    m_info->ResendAll();
    m_raceQual->ResendAll();
    // A class change to a new class, then a competitor leaves.
    m_results->Car(4).className = "Touring";
    m_results->SendChanges();
    Tick();
    // Copied now, since the car is gone from the script after the next line.
    const std::string removedNumber = m_results->Car(6).number;
    m_results->Remove(6);
    Tick();
    Tick();

    // The index is the order of connecting: the first checker was accepted before the second was
    // started.
    for (auto [checker, index] : {std::pair<ScriptPeer*, size_t>{first.get(), 0}, {second.get(), 1}}) {
        const std::vector<std::string> answer = Report(*checker, SentTo(index));
        ASSERT_FALSE(answer.empty());
        EXPECT_EQ(Failures(answer), "") << "client " << index;
        // Nine positions without a gap: after car 6 left, the cars behind it moved up.
        EXPECT_TRUE(Has(answer, "board G 1,2,3,4,5,6,7,8,9")) << "client " << index;
        EXPECT_TRUE(Has(answer, "board H 1,2,3,4,5,6,7,8,9")) << "client " << index;
        EXPECT_TRUE(Has(answer, "board SR 1,2,3,4,5,6,7,8,9")) << "client " << index;
        EXPECT_TRUE(Has(answer, "board SP 1,2,3,4,5,6,7,8,9")) << "client " << index;
        for (const std::string& line : Starting(answer, "numbers "))
            EXPECT_EQ(line.find(removedNumber), std::string::npos) << line;
        // Exact counts hold only for the client that was there from the start. The second one came
        // after the laps.
        if (index == 0) {
            // 30 transponder laps, the manual passing once, the finish.
            EXPECT_TRUE(Has(answer, "count J 32")) << ::testing::PrintToString(Starting(answer, "count"));
            EXPECT_TRUE(Has(answer, "count COR 1"));
            EXPECT_TRUE(Has(answer, "cor +0:00:00.006"));
        }
    }
}

TEST_F(StrevonWritersTest, FeedResendsEverythingToEveryClientWhenOneConnects)
{
    // The scoreboard feed with writers and a stream of its own on the fixture's port and settings.
    m_info.reset();
    m_passings.reset();
    m_raceQual.reset();
    m_stream.reset();
    SentMessages sent;
    CDatafeedModule module;
    sent.Bind(module, CDatafeedModule::kModuleId, 1, 1);
    // Both modules share one settings store through these two functions, so the new stream finds
    // the values SetUp has written.
    module.KernelGetSetting = m_feedModule.KernelGetSetting;
    module.KernelSetSetting = m_feedModule.KernelSetSetting;
    CScoreboardFeed feed(module, Comm());
    auto owned = std::make_unique<COutputStreamStrevon>(module, "DataFeed", "Strevon", 50000);
    // Taken before the feed becomes the owner. It stays valid because the feed keeps the stream
    // until the end of the test.
    COutputStreamStrevon& stream = *owned;
    feed.SetStream(std::move(owned));
    ASSERT_TRUE(WaitUntil([&] { return stream.GetServer().IsListening(); }));

    AddCars();
    std::unique_ptr<ScriptPeer> first = Checker();
    WaitClients(1, &stream);
    CBaseRun* run = Comm().GetRun(kRun);
    ASSERT_NE(run, nullptr);
    feed.Follow(*run);
    m_results->Answer();
    // With the whole feed under test, its timer takes the place of the fixture's Tick.
    feed.OnTimer(200);
    for (int lap = 1; lap <= 2; ++lap) {
        for (uint32_t car = 1; car <= 10; ++car) {
            m_results->Passing(car, 60000000 + car * 1000 + lap * 7, 100.0 + car);
            feed.OnTimer(200);
        }
    }
    // Right after a lap, the tick that meets the new client resends every
    // line and record to both clients.
    std::unique_ptr<ScriptPeer> second = Checker();
    WaitClients(2, &stream);
    // A single tick must do it: no lap and no further change follows before the new client is
    // judged.
    feed.OnTimer(200);
    std::vector<std::string> answer = Report(*second, SentTo(1, &stream));
    EXPECT_EQ(Failures(answer), "") << "the new client";
    for (const char* record : {"G", "H", "SR", "SP"}) {
        EXPECT_TRUE(Has(answer, std::string("board ") + record + " 1,2,3,4,5,6,7,8,9,10")) << record;
        EXPECT_TRUE(Has(answer, std::string("numbers ") + record + " 11,12,13,14,15,16,17,18,19,20")) << record;
    }
    EXPECT_TRUE(Has(answer, "count A 10"));
    EXPECT_TRUE(Has(answer, "count COMP 10"));
    EXPECT_TRUE(Has(answer, "count C 2"));
    // A resend repeats tables and positions, but not the laps that were driven before the client
    // came.
    EXPECT_TRUE(Starting(answer, "count J").empty());
    // After the next lap a single position line sent again is no resend.
    m_results->Passing(1, 60000000, 101.0);
    feed.OnTimer(200);
    const std::vector<std::string> shown = Starting(Report(*first, SentTo(0, &stream), true), "raw $H,5,");
    ASSERT_FALSE(shown.empty());
    // Cuts off the "raw " that the checker puts before each received line in a dump.
    const std::string unchanged = shown.back().substr(4);
    // Sent straight through the stream, past the writers, which would not repeat an unchanged
    // line. The checker must complain about exactly this line, which proves that an empty list of
    // failures elsewhere means something.
    stream.Send(2, unchanged + "\r\n");
    answer = Report(*first, SentTo(0, &stream));
    EXPECT_EQ(Failures(answer), "fail unchanged line sent again '" + unchanged + "'\n") << "the first client";
    // Two laps of ten cars and the one lap after the resend.
    EXPECT_TRUE(Has(answer, "count J 21"));
}

TEST_F(StrevonWritersTest, RecordsOfOneCarFollowTheFieldRules)
{
    SScriptCar car;
    car.id = 7;
    car.number = "7";
    car.firstName = "Anna";
    car.lastName = "Berg";
    car.name = "Anna Berg";
    car.className = "GT3";
    car.transponders = "4711,4712";
    car.additional0 = std::string(45, 'a') + "\xC3\xA9\xC3\xA9\xC3\xA9";  // 51 bytes: the cut keeps whole characters
    // A quotation mark inside a text becomes an apostrophe, since it would end the field. The
    // comma may stay because the field is quoted.
    car.additional1 = "x,\"y\"";
    m_results->cars.push_back(car);
    m_results->info.length = "2.3";
    // A negative number of laps to go leaves as 9999 in this variant.
    m_results->info.lapsToGo = -1;
    CLineClient client(m_port);
    ASSERT_TRUE(client.Valid());
    WaitClients(1);
    OpenRun();
    // Both values are cut, not rounded: 62345678 microseconds become 00:01:02.345, and 123.4567
    // becomes 123456.
    m_results->Passing(7, 62345678, 123.4567);
    Tick();
    const std::vector<std::string> lines = client.ReadUntil(SentTo(0));
    // The text leaves with one byte per character, so each é is a single E9. Of the 51 UTF-8 bytes
    // 49 are kept; a limit of 50 would fall in the middle of the third é.
    const std::string cut = "\"" + std::string(45, 'a') + "\xE9\xE9\"";
    EXPECT_EQ(Starting(lines, "$E,\"TRACKLENGTH\"").at(0), "$E,\"TRACKLENGTH\",\"2.300\"");
    EXPECT_EQ(Starting(lines, "$C,").at(0), "$C,1,\"GT3\"");
    // Only the first of the two transponders, 4711, goes into the record.
    EXPECT_EQ(Starting(lines, "$A").at(0), "$A,\"7\",\"7\",4711,\"Anna\",\"Berg\"," + cut + ",1");
    EXPECT_EQ(Starting(lines, "$COMP").at(0), "$COMP,\"7\",\"7\",1,\"Anna\",\"Berg\"," + cut + ",\"x,'y'\"");
    // The record carries the last two digits of the run's number.
    EXPECT_EQ(Starting(lines, "$B").at(0), "$B," + std::to_string(kRun % 100) + ",\"Final\"");
    EXPECT_EQ(Starting(lines, "$F").at(0).substr(0, 8), "$F,9999,");
    const std::vector<std::string> j = Starting(lines, "$J");
    ASSERT_EQ(j.size(), 1u);
    EXPECT_EQ(j[0], "$J,\"7\",\"00:01:02.345\",\"00:01:02.345\"");
    // The last line counts, because an earlier one may show the position before the lap.
    EXPECT_EQ(Starting(lines, "$SR").back(), "$SR,1,\"7\",1,\"00:01:02.345\",123456");
    EXPECT_EQ(Starting(lines, "$SP").back(), "$SP,1,\"7\",1,\"00:01:02.345\",123456");
}

TEST_F(StrevonWritersTest, BestLapWithoutValueAndTopSpeedAndClassNumbering)
{
    AddCars();
    // 65535 is treated as no time at all. It must give 00:00:00.000 and not the 65 milliseconds it
    // would be as a value.
    m_results->Car(1).bestLap = 65535;
    m_results->Car(1).bestSpeed = 2000;
    CLineClient client(m_port);
    WaitClients(1);
    OpenRun();
    Tick();
    std::vector<std::string> lines = client.ReadUntil(SentTo(0));
    // Classes are numbered in the order in which they are met: car 1 brings GT3, car 2 brings Cup.
    EXPECT_EQ(Starting(lines, "$C,"), (std::vector<std::string>{"$C,1,\"GT3\"", "$C,2,\"Cup\""}));
    const std::vector<std::string> h = Starting(lines, "$H,");
    ASSERT_FALSE(h.empty());
    EXPECT_NE(std::find(h.begin(), h.end(), "$H,1,\"11\",0,\"00:00:00.000\""), h.end());
    const std::vector<std::string> sp = Starting(lines, "$SP,1,");
    ASSERT_FALSE(sp.empty());
    EXPECT_EQ(sp.back(), "$SP,1,\"11\",0,\"00:00:00.000\",999999");
    // After a reset the numbering starts again: Cup is met first now.
    std::reverse(m_results->cars.begin(), m_results->cars.end());
    m_info->CloseRun();
    m_info->OpenRun(kRun);
    m_results->Answer();
    lines = client.ReadUntil(SentTo(0));
    EXPECT_EQ(Starting(lines, "$C,").at(0), "$C,1,\"Cup\"");
}

TEST_F(StrevonWritersTest, LapsToGoAndFlagNamesOfBothVariants)
{
    CBaseRun* run = Comm().GetRun(kRun);
    ASSERT_NE(run, nullptr);
    ASSERT_TRUE(run->IsActive());
    struct SCase {
        bool legacy;
        // In the newer variant 0 laps to go gives 9999 only when the run has both a distance and a
        // race time. With kNoValue as time or 0xFFFF as distance it gives 0. The legacy variant
        // sends 0 in either case, and for -1 too.
        uint16_t distance;
        int64_t raceTime;
        int lapsToGo;
        int flag;
        // The newer variant shows "Finish" for special 2, while the legacy one ignores that value
        // and keeps "Green ".
        int special;
        const char* start;  // of the "$F" record
        const char* flagName;
    };
    // clang-format off
    const SCase cases[] = {
        {false, 20, 600000000, -1, 1, 0, "$F,9999,", "\"Green \""},
        {false, 20, 600000000, 0, 1, 2, "$F,9999,", "\"Finish\""},
        {false, 20, kNoValue, 0, 0, 0, "$F,0,", "\"      \""},
        {false, 0xFFFF, 600000000, 0, 2, 0, "$F,0,", "\"Yellow\""},
        {false, 20, 600000000, 5, 4, 0, "$F,5,", "\"Red   \""},
        {true, 20, 600000000, -1, 1, 2, "$F,0,", "\"Green \""},
        {true, 20, 600000000, 0, 0, 0, "$F,0,", "\"Green \""},
        {true, 20, 600000000, 3, 3, 0, "$F,3,", "\"Yellow\""},
        {true, 20, 600000000, 3, 1, 1, "$F,3,", "\"      \""},
    };
    // clang-format on
    CLineClient client(m_port);
    WaitClients(1);
    int64_t second = 0;
    for (const SCase& c : cases) {
        // Set on the run itself before the writer is built and opened, so that its first record
        // already uses them.
        run->m_raceDistance = c.distance;
        run->m_raceTime = c.raceTime;
        MakeInfo(c.legacy);
        m_results->info.lapsToGo = c.lapsToGo;
        m_results->info.flag = c.flag;
        m_results->info.special = c.special;
        m_results->info.timeToGo = kNoValue;
        // Each case gets another time of day, 1000000 for the first and 2000000 for the second, so
        // no record can equal the one before it.
        m_results->info.timeOfDay = (++second) * 1000000;
        m_info->OpenRun(kRun);
        m_results->Answer();
        const std::vector<std::string> f = Starting(client.ReadUntil(SentTo(0)), "$F");
        // One opening gives exactly one flag record. The client returns only new lines, so those
        // of earlier cases are not counted again.
        ASSERT_EQ(f.size(), 1u) << c.start;
        EXPECT_EQ(f[0].substr(0, std::string(c.start).size()), c.start);
        // Flag names are padded to six characters, which makes eight with the quotation marks.
        EXPECT_EQ(f[0].substr(f[0].size() - 8), c.flagName) << f[0];
        // A time to go without value is sent as zero.
        EXPECT_NE(f[0].find(",\"00:00:00\","), std::string::npos) << f[0];
    }
}

TEST_F(StrevonWritersTest, CorrectionsOnlyOfFinishPassingsWithCorEnable)
{
    AddCars();
    CLineClient client(m_port);
    WaitClients(1);
    OpenRun();
    const uint32_t finish = m_results->Passing(2, 60000000, 100.0);
    const uint32_t plain = m_results->Passing(3, 60000000, 100.0);
    Tick();
    // Takes the lines sent so far out of the way, so that each step below sees only its own.
    client.ReadUntil(SentTo(0));
    // The steps build on each other: the second expects nothing because the first has already sent
    // the same correction. Their order must be kept.
    struct SStep {
        uint32_t key;
        uint32_t special;
        int32_t correction;
        bool clear;          // the lap view is emptied first
        bool corEnable;      // the stream's setting
        const char* record;  // "" for none
    };
    // clang-format off
    const SStep steps[] = {
        {finish, 2, 6000, false, true, "$COR,\"12\",\"12\",1,\"00:01:00.000\",\"+0:00:00.006\""},
        {finish, 2, 6000, false, true, ""},
        {finish, 2, -250000, false, true, "$COR,\"12\",\"12\",1,\"00:01:00.000\",\"-0:00:00.250\""},
        {finish, 2, -250000, true, true, "$COR,\"12\",\"12\",1,\"00:01:00.000\",\"-0:00:00.250\""},
        {finish, 2, 0, false, true, ""},
        {finish, 2, 7000, false, false, ""},
        {plain, 0, 6000, false, true, ""},
    };
    // clang-format on
    for (const SStep& step : steps) {
        SetCorEnable(step.corEnable);
        // Emptying the view makes the writer forget which corrections it has sent. The same
        // -250000 is therefore reported once more in the fourth step, where the third had just
        // sent it.
        if (step.clear)
            m_passings->OnLapViewCleared(*Comm().FindLapView(kRun));
        m_results->Lap(step.key).special = step.special;
        m_results->Lap(step.key).correction = step.correction;
        // No tick follows: a correction is sent as soon as the changed lap is reported.
        m_results->ChangeLap(step.key);
        const std::vector<std::string> cor = Starting(client.ReadUntil(SentTo(0)), "$COR");
        if (*step.record == '\0')
            EXPECT_TRUE(cor.empty()) << step.correction;
        else
            EXPECT_EQ(cor, std::vector<std::string>{step.record}) << step.correction;
    }
}

TEST_F(StrevonWritersTest, PassingsWithoutCompetitorAndLapsThatOneViewMissed)
{
    AddCars();
    CLineClient client(m_port);
    WaitClients(1);
    OpenRun();
    Tick();
    client.ReadUntil(SentTo(0));
    // A transponder nobody has, and a photocell passing that has its competitor.
    SScriptLap unknown;
    unknown.lapTime = 60000000;
    // With neither competitor nor a later assignment this lap must never reach the client. The
    // count of five lines below would not hold otherwise.
    m_results->AddLap(unknown);
    SScriptLap photocell;
    photocell.kind = CRMLapViewRow::kKindPhotocell1;
    photocell.competitor = 5;
    photocell.lapTime = 61000000;
    m_results->AddLap(photocell);
    // The lap record is held back so that it can leave together with the new position lines of its
    // car.
    EXPECT_TRUE(m_raceQual->HasWaitingLapRecord(5));
    // Neither view reports car 5: after one whole tick its lap goes out with
    // the lines it holds.
    Tick();
    EXPECT_TRUE(m_raceQual->HasWaitingLapRecord(5));
    Tick();
    EXPECT_FALSE(m_raceQual->HasWaitingLapRecord(5));
    std::vector<std::string> lines = client.ReadUntil(SentTo(0));
    ASSERT_EQ(lines.size(), 5u);
    // The lap time is the 61000000 set above. The second time is zero because the script gave no
    // elapsed time.
    EXPECT_EQ(lines[0], "$J,\"15\",\"00:01:01.000\",\"00:00:00.000\"");
    EXPECT_EQ(lines[1].substr(0, 3), "$G,");
    EXPECT_EQ(lines[2].substr(0, 4), "$SR,");
    EXPECT_EQ(lines[3].substr(0, 3), "$H,");
    EXPECT_EQ(lines[4].substr(0, 4), "$SP,");
    for (const std::string& line : lines)
        EXPECT_NE(line.find("\"15\""), std::string::npos) << line;
}

TEST_F(StrevonWritersTest, ChangedCompetitorRepeatsTheLinesOfItsPositions)
{
    AddCars();
    // Done before the run is opened, so the positions are already settled in the first answer.
    // Times rise with the id, which puts car 4 in fourth place.
    for (uint32_t car = 1; car <= 10; ++car)
        m_results->CountLap(car, 60000000 + car * 1000, 100.0);
    CLineClient client(m_port);
    WaitClients(1);
    OpenRun();
    Tick();
    client.ReadUntil(SentTo(0));
    // Car 4 is fourth in both orders; a new class: "$C", then its records,
    // then the lines of position 4.
    m_results->Car(4).className = "Touring";
    m_results->SendChanges();
    // Read without a tick: a changed competitor is sent at once. Touring is the third class met,
    // after GT3 and Cup, and so gets number 3.
    const std::vector<std::string> lines = client.ReadUntil(SentTo(0));
    ASSERT_EQ(lines.size(), 7u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[0], "$C,3,\"Touring\"");
    EXPECT_EQ(lines[1].substr(0, 8), "$A,\"14\",");
    EXPECT_EQ(lines[2].substr(0, 11), "$COMP,\"14\",");
    EXPECT_EQ(lines[3].substr(0, 9), "$G,4,\"14\"");
    EXPECT_EQ(lines[4].substr(0, 9), "$H,4,\"14\"");
    EXPECT_EQ(lines[5].substr(0, 10), "$SP,4,\"14\"");
    EXPECT_EQ(lines[6].substr(0, 10), "$SR,4,\"14\"");
    // Hidden now: its records are dropped and a full refresh leaves it out.
    m_results->Car(4).hidden = 1;
    m_results->SendChanges();
    Tick();
    const std::vector<std::string> refresh = client.ReadUntil(SentTo(0));
    ASSERT_FALSE(refresh.empty());
    // The refresh begins with "$I", ahead of the records that build the tables up again.
    EXPECT_EQ(refresh[0].substr(0, 3), "$I,");
    EXPECT_TRUE(Starting(refresh, "$A,\"14\"").empty());
    EXPECT_EQ(Starting(refresh, "$A,").size(), 9u);
}

TEST_F(StrevonWritersTest, SpeedLinesOnlyUpToTheNumberOfLines)
{
    // The limit must be in place before the run is opened, as lines already sent would stay on the
    // checker's board.
    SetLineSettings(true, 5);
    AddCars();
    std::unique_ptr<ScriptPeer> checker = Checker();
    WaitClients(1);
    OpenRun();
    for (uint32_t car = 1; car <= 10; ++car) {
        m_results->Passing(car, 60000000 + car * 1000, 100.0);
        Tick();
    }
    const std::vector<std::string> answer = Report(*checker, SentTo(0));
    EXPECT_EQ(Failures(answer), "");
    // The limit holds for the two speed tables only; race and qualifying lines still cover all ten
    // cars.
    EXPECT_TRUE(Has(answer, "board G 1,2,3,4,5,6,7,8,9,10"));
    EXPECT_TRUE(Has(answer, "board H 1,2,3,4,5,6,7,8,9,10"));
    EXPECT_TRUE(Has(answer, "board SR 1,2,3,4,5"));
    EXPECT_TRUE(Has(answer, "board SP 1,2,3,4,5"));
}

TEST_F(StrevonWritersTest, RunNumberIsTheFollowedRunsEvenWhenAnotherIsActive)
{
    CLineClient client(m_port);
    WaitClients(1);
    // Only the information writer is opened, and on the run that is not active. A writer that
    // looked up the active run would send the wrong number.
    m_info->OpenRun(kOtherRun);
    m_results->Answer();
    const std::vector<std::string> b = Starting(client.ReadUntil(SentTo(0)), "$B,");
    ASSERT_FALSE(b.empty());
    EXPECT_EQ(b[0], "$B," + std::to_string(kOtherRun % 100) + ",\"Final\"");
    // The record shows just two digits, so the check above would prove nothing if both runs ended
    // in the same ones.
    EXPECT_NE(kOtherRun % 100, kActiveRun % 100);
}

TEST_F(StrevonWritersTest, BareFieldsKeepTheFieldCount)
{
    CStrevRecord record(*m_stream, "A");
    // A bare field has no quotation marks around it, so a comma in it would add a field and a line
    // end would break the record. Each such character, and a quotation mark, becomes one space:
    // "1\"2\r\n" turns into 1, space, 2 and two spaces. A quoted text only needs its inner
    // quotation marks changed.
    record.Bare("47,11").Bare("1\"2\r\n").Text("a\"b").Number(-3);
    EXPECT_EQ(record.Line(), "$A,47 11,1 2  ,\"a'b\",-3\r\n");
}

TEST_F(StrevonWritersTest, IdleFlagRecordAtMostOnceASecond)
{
    for (const bool legacy : {false, true}) {
        MakeInfo(legacy);
        std::unique_ptr<ScriptPeer> checker = Checker();
        const auto start = std::chrono::steady_clock::now();
        // About eleven ticks fall into these 2.2 seconds. A record for each tick would be far
        // above the upper bound of four, and at least two must come in that time.
        while (std::chrono::steady_clock::now() - start < 2200ms) {
            m_info->IdleTick();
            std::this_thread::sleep_for(200ms);
        }
        const std::vector<std::string> answer = Report(*checker, SentTo(0));
        EXPECT_EQ(Failures(answer), "");
        const std::vector<std::string> flags = Starting(answer, "flags ");
        ASSERT_GE(flags.size(), 2u);
        ASSERT_LE(flags.size(), 4u);
        for (const std::string& f : flags) {
            // The variants fill an idle record differently: the legacy one sends 9999 and
            // 59:59:59, the other zeros and a blank flag name. Between start and end stands the
            // time of day, which is left unchecked.
            const std::string expected = legacy ? "flags 9999,\"59:59:59\",\"" : "flags 0,\"00:00:00\",\"";
            EXPECT_EQ(f.substr(0, expected.size()), expected) << f;
            const std::string end = legacy ? ",\"00:00:00\",\"None  \"" : ",\"00:00:00\",\"      \"";
            EXPECT_EQ(f.substr(f.size() - end.size()), end) << f;
        }
        checker->Stop();
        // The next variant's checker must become client 0, the one SentTo(0) reads, so the old
        // connection has to be gone first.
        ASSERT_TRUE(WaitUntil([&] { return m_stream->GetServer().GetClientCount() == 0; }));
    }
}

}  // namespace
}  // namespace ravelo::test
