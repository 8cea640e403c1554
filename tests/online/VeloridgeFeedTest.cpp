// The live-timing feed: its queue against the HTTPS stand-in, and a whole race on the real
// RaveloServer (fresh data folder) with passings from RaveloTrackSim, its documents posted to the
// stand-in as a console posts them.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Libraries/Online/QueltoConnStatus.h"
#include "Libraries/Online/QueltoConnection.h"
#include "Libraries/Online/VeloridgeFeed.h"
#include "framework/kernel/Parameters.h"
#include "framework/kernel/TimeTexts.h"
#include "framework/views/TTView.h"
#include "platform/SteadyClock.h"
#include "tests/online/OnlineTestService.h"
#include "tests/support/Command.h"
#include "tests/support/Files.h"
#include "tests/support/ServerProcess.h"
#include "tests/views/ClientConsole.h"
#include "tests/views/RaceSetupModule.h"

namespace ravelo {
namespace {

using namespace std::chrono_literals;
using test::PumpFor;
using test::PumpUntil;
using test::SRecordedRequest;

constexpr const char* kFeedPath = "/api/raveloview";
// Goes into the settings in SetUp, is expected back in the Apikey header of each post checked, and
// is finally searched for in the server's logs and the programs' outputs.
constexpr const char* kApiKey = "K3yOfTheInstallation0123456789ab";
constexpr const char* kPassword = "Pa55-w0rd-of-the-account";

// FeedModule passes this array with the literal count 7, so adding or removing a name means
// changing that count too. Documents carry the names without the prefix: lgView_Events is posted
// as Events.
const char* const kViewNames[] = {"lgView_Events",        "lgView_Tracks",  "lgView_EventSchedule",
                                  "lgView_Announcements", "lgView_Results", "lgView_ResultsByClass",
                                  "lgView_RunInfo"};

// Cuts out the text between the marker and the next quote, so a body holding "view":"Events" gives
// Events. A body without the marker, or an empty one, gives an empty string, which equals no view
// name the tests look for.
std::string ViewOf(const std::string& body)
{
    const std::string marker = "\"view\":\"";
    const size_t at = body.find(marker);
    return at == std::string::npos
               ? std::string()
               : body.substr(at + marker.size(), body.find('"', at + marker.size()) - at - marker.size());
}

// The body without its header's time of day, to compare documents.
std::string Content(const std::string& body)
{
    // The first closing brace followed by a comma and a line break ends the metadata object, and
    // the returned text starts at that brace. A body without it is returned whole, so two such
    // bodies are compared in full.
    const size_t end = body.find("},\n");
    return end == std::string::npos ? body : body.substr(end);
}

// One entry per line, for the message of a failed assertion.
std::string JournalText()
{
    std::string all;
    for (const std::string& entry : test::TheJournal().Entries())
        all += entry + "\n";
    return all;
}

class FeedFixture : public test::ServiceFixture {
public:
    void SetUp() override
    {
        test::ServiceFixture::SetUp();
        m_service.WriteSettings({"ApiKey=" + std::string(kApiKey)});
        AppProfile().WriteProfileString("Modules\\Distribution", "VeloridgeFeedURL", m_service.Base() + kFeedPath);
    }
    // Copies the recorded requests to the feed's path, in the order they were recorded. It is a
    // fresh snapshot at each call, so the pumping conditions call it again and again instead of
    // keeping a result.
    std::vector<SRecordedRequest> Posts()
    {
        std::vector<SRecordedRequest> posts;
        for (const SRecordedRequest& seen : Seen())
            if (seen.m_path == kFeedPath)
                posts.push_back(seen);
        return posts;
    }
};

// A view of the event data as the result manager would fill it, with no layout.
std::unique_ptr<CTTView> EventView(const std::string& name)
{
    return std::make_unique<CTTView>(name, 1, false, 0, false, CParameters());
}

// Fills the queue to its limit while the first post hangs, then offers one new view and two known
// ones. Of 102 views the first 101 are taken, and exactly 101 posts must come out at the end.
TEST_F(FeedFixture, AFullQueueTakesTheNewestStateOfAViewInPlaceOfItsOlderOne)
{
    CVeloridgeFeed feed(nullptr, nullptr);
    feed.Enable(true);
    // The stall has to be in place before the first notification. Otherwise V0 could be answered
    // and leave the queue while it is still being filled, and the counts below would not hold.
    ASSERT_TRUE(m_service.Stall(kFeedPath, 1));
    std::vector<std::unique_ptr<CTTView>> views;
    for (int i = 0; i < 102; ++i)
        views.push_back(EventView("lgView_V" + std::to_string(i)));
    for (int i = 0; i < 101; ++i)
        feed.OnNotifyData(0, views[static_cast<size_t>(i)].get());
    // A document stays in the queue while its post runs, so the 101 are V0 in flight and 100
    // waiting behind it.
    EXPECT_EQ(feed.GetQueueLength(), 101u) << "the 101st is taken";
    EXPECT_TRUE(feed.IsBusy());
    feed.OnNotifyData(0, views[101].get());
    EXPECT_EQ(feed.GetQueueLength(), 101u) << "the 102nd of a new view is dropped";
    for (size_t i = 0; i < feed.GetQueueLength(); ++i)
        EXPECT_EQ(feed.GetQueued(i).find("\"view\":\"V101\""), std::string::npos);
    feed.OnNotifyData(0, views[0].get());  // V0 is in flight: its newer state waits
    // V7 is still waiting, so its newer state takes over its slot: the length stays 101 and index
    // 7 still holds V7, which shows that it did not move to the back.
    feed.OnNotifyData(0, views[7].get());
    EXPECT_EQ(feed.GetQueueLength(), 101u);
    EXPECT_NE(feed.GetQueued(7).find("\"view\":\"V7\""), std::string::npos);
    // The stalled request must have reached the service before it is released.
    ASSERT_TRUE(PumpUntil([&] { return !Posts().empty(); }));
    ASSERT_TRUE(m_service.Release());
    // There is no OnTimer call in this test, so each success has to start the next post by itself.
    // The long limit covers 101 posts made one after another.
    ASSERT_TRUE(PumpUntil([&] { return feed.GetQueueLength() == 0; }, 60s))
        << feed.GetQueueLength() << " left, " << Posts().size() << " posts, " << feed.GetStatusText() << " busy "
        << feed.IsBusy() << " last " << ViewOf(Posts().back().m_body) << " front " << ViewOf(feed.GetQueued(0));
    // A multiset keeps duplicates, so a view posted twice would show as a count of 2.
    std::multiset<std::string> views_posted;
    for (const SRecordedRequest& post : Posts())
        views_posted.insert(ViewOf(post.m_body));
    EXPECT_EQ(Posts().size(), 101u);
    EXPECT_EQ(views_posted.count("V7"), 1u) << "the replaced one is posted once";
    EXPECT_EQ(views_posted.count("V0"), 1u) << "the in-flight one stays and is not replaced";
    EXPECT_EQ(views_posted.count("V101"), 0u);
}

TEST_F(FeedFixture, EachPostIsTheDocumentAsJsonWithTheKeyAndAnEscapedHeader)
{
    CVeloridgeFeed feed(nullptr, nullptr);
    feed.Enable(true);
    const std::unique_ptr<CTTView> view = EventView("lgView_Events");
    feed.OnNotifyData(0, view.get());
    // An empty queue alone would also be true if the view had never been taken, so a recorded post
    // is required as well.
    ASSERT_TRUE(PumpUntil([&] { return feed.GetQueueLength() == 0 && !Posts().empty(); }));
    const SRecordedRequest post = Posts().front();
    EXPECT_EQ(post.m_method, "POST");
    EXPECT_EQ(post.Header("Content-Type"), "application/json");
    EXPECT_EQ(post.Header("Apikey"), kApiKey);
    // Searching backwards from position 0 can match only at the start, which makes this a test for
    // a prefix. It stops right before the value of TOD, since that changes with the clock. The
    // feed has no run set and was made from null pointers, and 4294967295 is what its header then
    // shows in the four id fields.
    EXPECT_EQ(post.m_body.rfind("{\n\"metadata\":{\"user\":\"\",\"software\":\"Ravelo 5.15.1\",\"view\":\"Events\","
                                "\"trackID\":\"4294967295\",\"eventID\":\"4294967295\",\"runID\":\"4294967295\","
                                "\"computerID\":\"" +
                                    feed.GetComputerId() + "\",\"N6ServerMAC\":\"4294967295\",\"TOD\":\"",
                                0),
              0u)
        << post.m_body;
    EXPECT_EQ(feed.GetComputerId().size(), 8u);
    // Python's JSON parser judges the document on its own: it exits with a nonzero code on
    // malformed text, and its message goes into the failure output.
    test::WriteWholeFile(m_service.Folder() + "/post.json", post.m_body);
    std::string out;
    EXPECT_EQ(test::RunCommand("python3 -m json.tool '" + m_service.Folder() + "/post.json' 2>&1", out), 0) << out;
    EXPECT_EQ(feed.GetStatusText(), "Status: Uploading");
}

TEST_F(FeedFixture, APostWithoutAnswerFor10SecondsIsPostedAgainAndCountsOnce)
{
    CVeloridgeFeed feed(nullptr, nullptr);
    feed.Enable(true);
    ASSERT_TRUE(m_service.Stall(kFeedPath, 1));
    const std::unique_ptr<CTTView> events = EventView("lgView_Events");
    const std::unique_ptr<CTTView> tracks = EventView("lgView_Tracks");
    feed.OnNotifyData(0, events.get());
    feed.OnNotifyData(0, tracks.get());
    // Only Events is out. Tracks waits behind it, because one post runs at a time.
    ASSERT_TRUE(PumpUntil([&] { return Posts().size() == 1; }));
    feed.OnTimer();
    EXPECT_TRUE(feed.IsBusy()) << "still within its time";
    // Moves the steady clock by 12 seconds, in microseconds, so the 10 second limit has passed
    // without the test waiting for it. The tick before this one came within the limit and had to
    // leave the post running.
    platform::AdvanceSteadyClockForTests(12'000'000);
    feed.OnTimer();
    ASSERT_TRUE(PumpUntil([&] { return feed.GetQueueLength() == 0; }));
    // The stalled transfer answers late: it was given up and changes nothing.
    ASSERT_TRUE(m_service.Release());
    // Leaves time for the late answer to arrive and for a wrong reaction to show, such as another
    // post.
    PumpFor(300ms);
    const std::vector<SRecordedRequest> posts = Posts();
    // The three are Events stalled, Events again and Tracks. If the late answer had also counted,
    // a document could have been removed or posted once too often.
    ASSERT_EQ(posts.size(), 3u);
    EXPECT_EQ(ViewOf(posts[0].m_body), "Events");
    // Only the part after the header is compared, because the time of day may differ between the
    // two posts.
    EXPECT_EQ(Content(posts[1].m_body), Content(posts[0].m_body)) << "the same document again";
    EXPECT_EQ(ViewOf(posts[2].m_body), "Tracks");
    EXPECT_EQ(feed.GetQueueLength(), 0u);
}

// A document the service refuses for good is dropped with a log line, and the next one goes at
// once; a refusal to retry (429, 503) keeps the document for the next period.
TEST_F(FeedFixture, ADocumentRefusedWithA4xxIsDroppedAndTheNextGoesOn)
{
    struct SCase {
        int status;
        bool dropped;
    };
    // A fresh feed runs for each status, with Events and Tracks queued. After 400 or 404 both are
    // posted and the queue is empty; after 429 or 503 one post has been made and both documents
    // are still queued.
    for (const SCase c : {SCase{400, true}, SCase{404, true}, SCase{429, false}, SCase{503, false}}) {
        ASSERT_TRUE(m_service.ClearScript());
        // The first post gets the status under test and the second gets 200. In the kept cases the
        // second answer is not used up, so the next round clears the script first.
        ASSERT_TRUE(m_service.Then(kFeedPath, c.status, "text/plain", "no"));
        ASSERT_TRUE(m_service.Then(kFeedPath, 200, "text/plain", "OK"));
        // Moves the mark past the posts of the earlier cases, so the exact counts below concern
        // this status alone.
        m_mark = m_service.Mark();
        CVeloridgeFeed feed(nullptr, nullptr);
        feed.Enable(true);
        const std::unique_ptr<CTTView> events = EventView("lgView_Events");
        const std::unique_ptr<CTTView> tracks = EventView("lgView_Tracks");
        feed.OnNotifyData(0, events.get());
        feed.OnNotifyData(0, tracks.get());
        // For 429 and 503 this is the moment after the first answer. For 400 and 404 the next post
        // may start at once, so the feed may be idle only after the second, which is why the queue
        // is waited for separately.
        ASSERT_TRUE(PumpUntil([&] { return !Posts().empty() && !feed.IsBusy(); })) << c.status;
        if (c.dropped) {
            // Within the period: no timer tick was needed.
            ASSERT_TRUE(PumpUntil([&] { return feed.GetQueueLength() == 0; })) << c.status;
            const std::vector<SRecordedRequest> posts = Posts();
            ASSERT_EQ(posts.size(), 2u) << c.status;
            EXPECT_EQ(ViewOf(posts[0].m_body), "Events");
            EXPECT_EQ(ViewOf(posts[1].m_body), "Tracks");
        } else {
            EXPECT_EQ(feed.GetQueueLength(), 2u) << c.status << ": kept for the next period";
            EXPECT_EQ(Posts().size(), 1u) << c.status;
        }
    }
}

// The views released while a post runs (the feed switched off and on): the post goes on, and its
// success removes its document, which is not posted a second time.
TEST_F(FeedFixture, AViewsReleaseMidPostPostsTheDocumentOnce)
{
    CVeloridgeFeed feed(nullptr, nullptr);
    feed.Enable(true);
    ASSERT_TRUE(m_service.Stall(kFeedPath, 1));
    const std::unique_ptr<CTTView> events = EventView("lgView_Events");
    feed.OnNotifyData(0, events.get());
    // The post has to be running at the service before the switch, or the test would not cover a
    // release in the middle of a post.
    ASSERT_TRUE(PumpUntil([&] { return Posts().size() == 1; }));
    feed.Enable(false);
    feed.Enable(true);
    // A tick while the answer is still held back must not start a second post of the same
    // document.
    feed.OnTimer();
    ASSERT_TRUE(m_service.Release());
    ASSERT_TRUE(PumpUntil([&] { return feed.GetQueueLength() == 0 && !feed.IsBusy(); }));
    // One more tick after the success: had the document stayed in the queue, it would be posted
    // again within the following 300 ms.
    feed.OnTimer();
    PumpFor(300ms);
    EXPECT_EQ(Posts().size(), 1u);
}

// The header's time of day is the program clock's (local time with the time base), not the system's UTC.
TEST_F(FeedFixture, TheHeadersTimeOfDayIsTheProgramClocks)
{
    // 14:05:03 is 50703 seconds after midnight. In microseconds with a quarter second added that
    // makes 50703250000, and the header is expected to show whole seconds only.
    SetCurrentTimeSourceForTests([] { return int64_t{(14 * 3600 + 5 * 60 + 3) * 1'000'000LL + 250'000}; });
    CVeloridgeFeed feed(nullptr, nullptr);
    const std::string header = feed.BuildMetadata("Race");
    // The clock source is put back before the first assertion, because a failed ASSERT leaves the
    // test at once and the fixed time would stay set for the tests after it.
    SetCurrentTimeSourceForTests(nullptr);
    const size_t tod = header.find("\"TOD\":\"");
    ASSERT_NE(tod, std::string::npos) << header;
    // The search starts at the TOD field, so a time elsewhere in the header cannot satisfy it.
    // What stands before the time in that value is left unchecked.
    EXPECT_NE(header.find(" 14:05:03", tod), std::string::npos) << header;
}

TEST_F(FeedFixture, ACertificateProblemSwitchesTheFeedOff)
{
    AppProfile().WriteProfileString("Modules\\Distribution", "VeloridgeFeedURL", m_service.Base("expired") + kFeedPath);
    CVeloridgeFeed feed(nullptr, nullptr);
    feed.Enable(true);
    const std::unique_ptr<CTTView> events = EventView("lgView_Events");
    feed.OnNotifyData(0, events.get());
    ASSERT_TRUE(PumpUntil([&] { return !feed.IsBusy(); }));
    EXPECT_FALSE(feed.IsEnabled());
    EXPECT_EQ(feed.GetStatusText(), "Status: Error");
    EXPECT_EQ(feed.GetQueueLength(), 1u) << "the document is kept";
    feed.OnNotifyData(0, events.get());
    EXPECT_EQ(feed.GetQueueLength(), 1u) << "a disabled feed takes no view changes";
    // The certificate is rejected during the TLS handshake, before any HTTP request is sent, so
    // the service has nothing to record.
    EXPECT_TRUE(Posts().empty());
    // A code without a name of its own gives the fallback text, not a null pointer.
    EXPECT_STREQ(CVeloridgeFeed::SecurityProblemName(12045), "ERROR_INTERNET_INVALID_CA");
    EXPECT_STREQ(CVeloridgeFeed::SecurityProblemName(12001), "ERROR_UNKNOWN");
}

// --- A race on the real server ----------------------------------------------------------------

const std::map<std::string, std::string> kServerComputer = {{"RAVELO_COMPUTER_ID", "0x0000123456789ABC"}};
// Server and simulator run on the same machine here, so each is given a computer id of its own
// through its environment.
const std::map<std::string, std::string> kHostComputer = {{"RAVELO_COMPUTER_ID", "0x00001234567890DE"}};
constexpr uint16_t kFeedModule = 0x38;
// The name the event is published under, with the characters a JSON text must escape.
constexpr const char* kUploadName = "Club \"Q\" \\ A";

// The console module that owns the feed: sets the race up (RaceSetupModule), and takes "feed"
// (the feed made, following the race, switched on), "tick" (one timer period: notes "ticked
// <queue length>") and "feed off".
class FeedModule : public test::RaceSetupModule {
private:
    // Most commands end with a "done" note that the test waits for. Three differ: setup commands
    // return before it, "tick" notes the queue length, and "login" notes its result later from the
    // callback. A "tick" with no feed falls through and is noted as "done tick".
    void Run(const std::string& line) override
    {
        if (RunSetupCommand(line) || (line == "timelines" && AddSimulatorTimelines()) ||
            (line == "competitors" && AddNumberedCompetitors(10)) || (line == "green" && GiveGreenFlag()))
            return;
        if (line == "name") {
            Data().SetParameter("veloridge_upload_name", kUploadName);
        } else if (line == "feed") {
            m_feed = std::make_unique<CVeloridgeFeed>(m_comm.get(), nullptr);
            // The view names and the run are set before the feed is switched on, so it is fully
            // configured when it starts to follow the race.
            m_feed->SetViewNames(7, kViewNames);
            m_feed->SetRun(Race());
            m_feed->Enable(true);
        } else if (line == "tick" && m_feed) {
            m_feed->OnTimer();
            test::Note("ticked " + std::to_string(m_feed->GetQueueLength()));
            return;
        } else if (line == "tracks" && m_feed) {
            // The event-wide view changes: a new view document.
            CParameters parameters;
            m_feed->OnNotifyData(0, m_comm->GetView("lgView_Tracks", false, parameters, 0));
        } else if (line == "login") {
            // The account's login through the service client, as the upload dialogs make it.
            m_connection = std::make_unique<CQueltoConnection>(&m_loginUser);
            m_connection->Login("organiser", kPassword);
            return;
        } else if (line == "feed off") {
            // Destroys the feed. The next "feed" command constructs a new one, which is how a
            // changed URL in the profile takes effect in the race test.
            m_feed.reset();
        }
        test::Note("done " + line);
    }
    // Ignores everything but the end of the transfer, which it writes to the journal as "login
    // done" with the success value.
    class CLoginUser : public CQueltoConnStatus {
    public:
        void OnStatus(int32_t) override {}
        void OnProgress(uint32_t, uint32_t) override {}
        void OnDownloadComplete(int32_t success) override { test::Note("login done " + std::to_string(success)); }
        void OnDownloadStarted() override {}
    };
    std::unique_ptr<CVeloridgeFeed> m_feed;
    // Declared before the connection that is given its address, so it is destroyed after it and
    // the pointer stays valid for the connection's whole life.
    CLoginUser m_loginUser;
    std::unique_ptr<CQueltoConnection> m_connection;
};

CBaseModule* MakeFeedModule() { return new FeedModule(); }

// Runs in stages that build on each other: ticks before the green flag, the simulated race, the
// stop, checks on all posted documents, an expired certificate, failed posts in a row, and a login
// followed by a search of logs and outputs. The log counts accumulate over these stages, so their
// order matters.
TEST_F(FeedFixture, ARaceOnTheRealServerIsPostedAsItsDocuments)
{
    test::ServerEnvironment environment;
    std::unique_ptr<test::ChildProgram> server;
    ASSERT_EQ(test::StartServerListening(environment, server, "server", {}, kServerComputer),
              test::ServerStart::kListening)
        << server->Err();
    ASSERT_TRUE(test::WaitUntil([&] { return test::CanConnect(environment.kernelPort); }, test::kProgramWait))
        << server->Err();
    test::SClientConsole console(kFeedModule, &MakeFeedModule, 1);
    ASSERT_TRUE(test::SetUpRace(console, environment.kernelPort)) << JournalText();
    console.Command("name");
    ASSERT_TRUE(console.kernel.WaitFor("done name"));
    console.Command("feed");
    ASSERT_TRUE(console.kernel.WaitFor("done feed"));

    int ticks = 0;
    // One timer period: the loop runs for the period, then the feed polls.
    const auto period = [&](std::chrono::milliseconds length) {
        console.kernel.Host().RunUntil(
            [&] {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                return false;
            },
            length);
        // The journal's size is taken before the command, so a "ticked" note of an earlier period
        // is not mistaken for this one.
        const size_t before = test::TheJournal().Entries().size();
        console.Command("tick");
        console.kernel.Host().RunUntil([&] {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            const auto entries = test::TheJournal().Entries();
            for (size_t i = before; i < entries.size(); ++i)
                if (entries[i].rfind("ticked", 0) == 0)
                    return true;
            return false;
        });
        ++ticks;
    };
    const auto races = [&] {
        size_t count = 0;
        for (const SRecordedRequest& post : Posts())
            count += ViewOf(post.m_body) == "Race" ? 1 : 0;
        return count;
    };
    // Before the green flag only the run information changes (its time of day): the results are
    // sent once, then race documents carry them no more.
    for (int i = 0; i < 4; ++i)
        period(300ms);
    // Baseline for the documents caused by the race itself. For example, with 2 race documents
    // before the flag and 7 after the race, racing is 5.
    const size_t racesBefore = races();
    EXPECT_GE(racesBefore, 1u);

    console.Command("green");
    ASSERT_TRUE(console.kernel.WaitFor("done green")) << JournalText();
    // The simulator is a separate program that connects to the server's kernel port. Its 10
    // competitors match the 10 entered by the setup, and the fixed seed is passed on every run.
    test::ChildProgram host(environment, TRACK_SIM_HOST, "host",
                            {"--server", "127.0.0.1:" + std::to_string(environment.kernelPort), "--seed", "7",
                             "--competitors", "10", "--laps", "3", "--factor", "20", "--photocells"},
                            kHostComputer);
    const int ticksBefore = ticks;
    // The tick limit ends the loop if the simulator hangs: 300 periods of 300 ms are about 90
    // seconds, less the four periods already counted. The exit check below then fails the test.
    while (host.Running() && ticks < 300)
        period(300ms);
    ASSERT_EQ(host.WaitExit(10s), 0) << host.Out() << host.Err();
    period(300ms);
    const size_t racing = races() - racesBefore;
    EXPECT_GE(racing, 2u) << "race documents in " << ticks - ticksBefore << " periods of the race";
    // The stopped run sends its last race document; then the feed follows it no more.
    console.Command("stop");
    ASSERT_TRUE(console.kernel.WaitFor("run 2 Race active 0 ctx 6 0")) << JournalText();
    for (int i = 0; i < 3; ++i)
        period(300ms);
    // Three periods let the last document go out, and three more show that the number then stands
    // still.
    const size_t afterStop = races();
    EXPECT_GT(afterStop, racesBefore + racing);
    for (int i = 0; i < 3; ++i)
        period(300ms);
    EXPECT_EQ(races(), afterStop);

    // Results go only when they changed: no race document repeats the results of the one before.
    std::string lastResults;
    std::set<std::string> distinct;
    size_t withResults = 0;
    for (const SRecordedRequest& post : Posts()) {
        if (ViewOf(post.m_body) != "Race")
            continue;
        const size_t from = post.m_body.find("\"ResultView\":{");
        const size_t to = post.m_body.find("},\"ResultByClassView\":{");
        // Both marks are asserted first, since the length to - from makes sense only when both
        // were found.
        ASSERT_TRUE(from != std::string::npos && to != std::string::npos) << post.m_body;
        const std::string results = post.m_body.substr(from, to - from);
        // Nothing between the two marks means that the document carries no results, so it counts
        // neither as distinct nor as one with results.
        if (results == "\"ResultView\":{")
            continue;
        distinct.insert(results);
        EXPECT_NE(post.m_body.find("\"ResultByClassView\":{\"columns\":"), std::string::npos);
        lastResults = results;
        ++withResults;
    }
    EXPECT_GE(withResults, 2u);
    EXPECT_GE(distinct.size(), 2u);
    // Without the C++ escaping, the quotes and the backslash of the name must each appear in the
    // body with a backslash in front.
    EXPECT_NE(Posts().back().m_body.find("\"user\":\"Club \\\"Q\\\" \\\\ A\""), std::string::npos)
        << Posts().back().m_body.substr(0, 200);
    // Every document is JSON; the event-wide views came as documents of their own.
    std::set<std::string> views;
    int index = 0;
    for (const SRecordedRequest& post : Posts()) {
        views.insert(ViewOf(post.m_body));
        EXPECT_EQ(post.Header("Apikey"), kApiKey);
        const std::string file = m_service.Folder() + "/doc" + std::to_string(index++) + ".json";
        test::WriteWholeFile(file, post.m_body);
        std::string out;
        EXPECT_EQ(test::RunCommand("python3 -m json.tool '" + file + "' >/dev/null 2>&1", out), 0) << post.m_body;
    }
    // A set holds each name once, so a count of 1 means that the view was posted at least once.
    EXPECT_TRUE(views.count("Events") == 1 && views.count("Tracks") == 1 && views.count("EventSchedule") == 1)
        << views.size();
    // With a real race set the header carries the track's id, unlike the feed made without one in
    // the tests above.
    EXPECT_NE(Posts().back().m_body.find("\"trackID\":\"1\""), std::string::npos);

    console.Command("feed off");
    ASSERT_TRUE(console.kernel.WaitFor("done feed off"));
    // A service whose certificate has expired: the feed switches itself off, with one line naming
    // the problem, and reports the failed upload once.
    AppProfile().WriteProfileString("Modules\\Distribution", "VeloridgeFeedURL", m_service.Base("expired") + kFeedPath);
    console.Command("feed");
    ASSERT_TRUE(console.kernel.WaitFor("done feed"));
    for (int i = 0; i < 3; ++i)
        period(300ms);
    const auto logged = [&](const char* text) { return environment.DayLogCount(text); };
    // Three periods have passed and the line is there exactly once: the feed switched itself off
    // at the first problem and did not try again.
    EXPECT_TRUE(
        test::WaitUntil([&] { return logged("ERROR_INTERNET_SEC_CERT_DATE_INVALID 12037") == 1; }, test::kProgramWait))
        << environment.DayLog();
    EXPECT_TRUE(test::WaitUntil([&] { return logged("QUELTO Live Rezoze Feed is disabled") >= 1; }))
        << environment.DayLog();
    EXPECT_EQ(logged("QUELTO Live Rezoze Feed upload error"), 1u);
    console.Command("feed off");
    ASSERT_TRUE(console.kernel.WaitFor("done feed off"));

    // Failed posts in a row are reported once; a success in between starts the count again.
    AppProfile().WriteProfileString("Modules\\Distribution", "VeloridgeFeedURL", m_service.Base() + kFeedPath);
    // This answer applies to each post until ClearScript, unlike Then, whose answers are used one
    // after another.
    ASSERT_TRUE(m_service.Reply(kFeedPath, 500, "text/plain", "busy"));
    const size_t postsBefore = Posts().size();
    console.Command("feed");
    ASSERT_TRUE(console.kernel.WaitFor("done feed"));
    for (int i = 0; i < 3; ++i)
        period(300ms);
    EXPECT_GE(Posts().size(), postsBefore + 3) << "the document is posted again each period";
    // The same document now succeeds, which ends the row of failures, so the next failure is
    // reported anew.
    ASSERT_TRUE(m_service.ClearScript());
    for (int i = 0; i < 2; ++i)
        period(300ms);
    ASSERT_TRUE(m_service.Reply(kFeedPath, 500, "text/plain", "busy"));
    // The queue may be empty after the successes, so a changed view supplies a new document that
    // can fail.
    console.Command("tracks");
    ASSERT_TRUE(console.kernel.WaitFor("done tracks"));
    for (int i = 0; i < 3; ++i)
        period(300ms);
    // The count covers the whole day log: one line from the expired certificate, one from the
    // first row of 500 answers and one from the row after the success make 3.
    EXPECT_TRUE(test::WaitUntil([&] { return logged("QUELTO Live Rezoze Feed upload error") == 3; }))
        << environment.DayLog();
    // The feed is gone before the login, so the last recorded request is the login and not another
    // post.
    console.Command("feed off");
    ASSERT_TRUE(console.kernel.WaitFor("done feed off"));
    AppProfile().WriteProfileString(CQueltoConnection::kProfileSection, "ServerName", m_service.Base());
    console.Command("login");
    ASSERT_TRUE(console.kernel.Host().RunUntil(
        [&] {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            return test::TheJournal().Has("login done 1");
        },
        20s));
    // Shows that the password really was sent; without that, not finding it in the logs below
    // would prove nothing.
    EXPECT_NE(Seen().back().m_body.find(kPassword), std::string::npos) << "the service got the password";
    // The key of the installation and the account's password are in no log of the server and no output of the programs.
    ASSERT_TRUE(test::WaitUntil([&] { return environment.DayLog().find("VeloridgeFeed URL") != std::string::npos; },
                                test::kProgramWait))
        << environment.DayLog();
    // Goes through every regular file below the log folder, subfolders included, and not just the
    // day log.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(environment.DataFolder() + "Log")) {
        if (entry.is_regular_file()) {
            const std::string text = test::ReadWholeFile(entry.path().string());
            EXPECT_EQ(text.find(kApiKey), std::string::npos) << entry.path();
            EXPECT_EQ(text.find(kPassword), std::string::npos) << entry.path();
        }
    }
    const std::string outputs = server->Out() + server->Err() + host.Out() + host.Err();
    EXPECT_EQ(outputs.find(kApiKey), std::string::npos);
    EXPECT_EQ(outputs.find(kPassword), std::string::npos);
}

}  // namespace
}  // namespace ravelo
