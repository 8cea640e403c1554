// The test appliance through the real RaveloServer (module 3 over QueltoSDK) into a console of this
// process with a race of three. The appliance is cut off for ten seconds while it goes on timing,
// then comes back and resends its memory, timing a lap while it answers module 3's new stream:
// that lap reaches the race by itself, the console's restore dialog offers exactly the passings
// made while the appliance was away, and restoring them all gives every appliance passing once in
// "Passings.data" and the standings the appliance's passings give. The timing page's monitor
// windows read module 3: transponders the appliance finds incompatible with its sport are listed
// during the run, and a console's manual passing request is no passing to count.
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Libraries/SetupPage/RestoreDialog.h"
#include "Libraries/TimingPage/IncompatibleTransponderDialog.h"
#include "Libraries/TimingPage/PassingCounterDialog.h"
#include "Libraries/TimingPage/TimingLanguageTexts.h"
#include "console/controls/ZTLListCtrl.h"
#include "framework/data/DataMessages.h"
#include "framework/data/PassingList.h"
#include "framework/data/Run.h"
#include "framework/kernel/Package.h"
#include "framework/views/DMComm.h"
#include "framework/views/DMDecoder.h"
#include "framework/views/RMComm.h"
#include "framework/views/TTColumn.h"
#include "framework/views/TTView.h"
#include "framework/views/TTViewCell.h"
#include "framework/views/TTViewObserver.h"
#include "framework/views/TTViewRow.h"
#include "tests/sdk/support/TestAppliance.h"
#include "tests/setuppage/SetupConsoleFixture.h"
#include "tests/support/Command.h"
#include "tests/support/EnvironmentGuard.h"

namespace ravelo::test {
namespace {

constexpr int kCompetitors = 3;
constexpr int64_t kSecond = 1'000'000;
constexpr int64_t kLapUs = 60 * kSecond;
// Laps 0 to 3 live, then up to three while the appliance is away.
constexpr int kLiveLaps = 4;
constexpr int kLaps = kLiveLaps + 3;

class OutageModule : public SetupConsoleModule {
public:
    ~OutageModule() override { m_pane.DetachView(m_pane.GetViews().empty() ? nullptr : m_pane.GetViews()[0]); }
    bool Green(int64_t time) { return GiveGreenFlag(time); }
    CRun* RaceOfTest() { return RaceRun(); }
    // The race's passings followed in this console's result store.
    void FollowPassings() { m_comm->RequestRunPassings(RaceRun()->m_id); }
    // The results of the race, as a console's results pane shows them.
    CTTView* OpenResults()
    {
        CParameters parameters;
        parameters.SetUInt("UniqueID", RaceRun()->m_id);
        CTTView* view = m_comm->GetView("lgView_Results", false, parameters, 0);
        m_pane.AttachView(view);
        return view;
    }
    // The data manager's passings into the direct store.
    void LoadDirect()
    {
        std::unique_ptr<CMessage> request = Direct()->CreateMessage(PASSINGS);
        request->Write(0xFFFFFFFFu).Write(0u).Write(0xFFFFFFFFu);
        Direct()->SendMessage(std::move(request));
    }

private:
    // What a results pane is to its view: the one that keeps it open.
    class CPane : public CTTViewObserver {
        void OnViewUpdate(int, CTTView&) override {}
    } m_pane;
};

CBaseModule* MakeOutageModule() { return new OutageModule(); }

struct SCrossing {
    uint32_t id;  // the appliance's passing id
    uint32_t transponder;
    int64_t utc;
};

class ApplianceConsoleServerTest : public SetupConsoleServerTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_appliance.Started());
        ASSERT_TRUE(m_appliance.Command(std::string(R"({"cmd": "config", "accounts": {"operator": {"password":)"
                                                    R"( "Race-Pw1", "level": 10}}, "time_offset_us": )") +
                                        std::to_string(TestAppliance::RealClockOffsetUs()) +
                                        R"(, "on_bound": [{"cmd": "am_greet"}, {"cmd": "hm_start"}]})"));
        ASSERT_TRUE(m_appliance.Command(R"({"cmd": "am_setups", "setups": [{"id": 5, "description": "Track",
            "timezoneid": "UTC"}], "active": 5})"));
        ASSERT_TRUE(m_appliance.Command(R"({"cmd": "hm_tables", "tables": {
            "device": [{"id": 4097, "systemsetupid": 5, "loopid": 1, "type": 51, "statusflags": 3,
                        "syncmethod": 1, "connectionip": 167772170, "name": "Line"}],
            "loop": [{"id": 1, "systemsetupid": 5, "statusflags": 1, "name": "L1", "description": "Line"}],
            "transponder": [{"id": 1001, "systemsetupid": 5}, {"id": 1002, "systemsetupid": 5, "flags": 512}]}})"));
        std::filesystem::create_directories(m_environment.DataFolder() + "Config");
        WriteWholeFile(m_environment.DataFolder() + "Config/Server.xml",
                       "<?xml version=\"1.0\"?>\r\n<Kernel><KORConnection>enabled</KORConnection></Kernel>\r\n");
        m_environment.overrides["QUELTO_CA_FILE"] = m_certificates.CaFile();
        m_environment.overrides["TZ"] = "UTC0";
        StartConsole(&MakeOutageModule, false);
        if (HasFatalFailure())
            return;
        // The race twenty minutes ago, in whole seconds; the zone byte of every passing is 0, so
        // its time of day is its UTC time.
        const int64_t now =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
                .count();
        m_base = (now - 20 * 60 * kSecond) / kSecond * kSecond;
        uint32_t id = 100;
        for (int lap = 0; lap < kLaps; ++lap)
            for (int c = 1; c <= kCompetitors; ++c)
                m_crossings.push_back(
                    {++id, kFirstTransponder - 1 + static_cast<uint32_t>(c), m_base + lap * kLapUs + c * kSecond});
    }
    static OutageModule* Module() { return static_cast<OutageModule*>(SetupConsoleModule::Made()); }

    std::string Item(const SCrossing& c) const
    {
        return "{\"id\": " + std::to_string(c.id) +
               ", \"systemsetupid\": 5, \"loopid\": 1, \"transponderid\": " + std::to_string(c.transponder) +
               ", \"utctime\": " + std::to_string(c.utc) + ", \"flags\": 0, \"strength\": 100, \"hits\": 5}";
    }
    std::string Items(size_t from, size_t to) const
    {
        std::string items;
        for (size_t i = from; i < to; ++i)
            items += (i == from ? "" : ", ") + Item(m_crossings[i]);
        return "[" + items + "]";
    }
    // The crossings of laps [first, end) as live passings.
    bool Live(int first, int end)
    {
        return m_appliance.Command(R"({"cmd": "hm_live", "kind": "passing", "batch": 3, "items": )" +
                                   Items(first * kCompetitors, end * kCompetitors) + "}");
    }
    // The race's passings the console's result store holds, the green flag left out.
    std::multiset<std::pair<uint32_t, int64_t>> RacePassings()
    {
        std::multiset<std::pair<uint32_t, int64_t>> held;
        CPassingList& list = Module()->RaceOfTest()->GetPassingList();
        for (CBasePassing* p = list.GetFirst(); p != nullptr; p = list.GetNext())
            if (p->GetTransponder() != 0 && p->GetTransponder() != 0xFFFFFFFF)
                held.insert({p->GetTransponder(), p->m_timeOfDay});
        return held;
    }
    std::multiset<std::pair<uint32_t, int64_t>> Expected(size_t from, size_t to) const
    {
        std::multiset<std::pair<uint32_t, int64_t>> expected;
        for (size_t i = from; i < to; ++i)
            expected.insert({m_crossings[i].transponder, m_crossings[i].utc});
        return expected;
    }
    std::string Held()
    {
        std::string text = "held:";
        for (const auto& [transponder, time] : RacePassings())
            text += " " + std::to_string(transponder) + "@" + std::to_string(time - m_base);
        return text;
    }
    uint32_t ConnectionState() { return Module()->DM()->GetConnectionState(); }
    // Module 3 connected to the appliance through the console's client, the appliance's decoder
    // on the race's start/finish line.
    void ConnectLine()
    {
        CDMComm& dm = *Module()->DM();
        dm.ConnectAppliance("appliance", "127.0.0.1:" + std::to_string(m_appliance.Port()), "operator", "Race-Pw1", 255,
                            0);
        ASSERT_TRUE(Pump([&] { return dm.GetDecoder(1) != nullptr; })) << m_server->Err();
        // The console learns from the server's modules that its decoders are an appliance's.
        EXPECT_TRUE(dm.IsApplianceSource());
        CModifyDecoder* line = dm.ModifyDecoder(1);
        ASSERT_NE(line, nullptr);
        line->m_timelineId = kTimelineStartFinish;
        dm.Commit();
        ASSERT_TRUE(Pump([&] { return dm.GetDecoder(1)->m_timelineId == kTimelineStartFinish; }));
    }

    TestCertificates m_certificates;
    TestAppliance m_appliance{m_certificates};
    int64_t m_base = 0;
    std::vector<SCrossing> m_crossings;
};

// How the appliance comes back: the laps it timed while it was away, and the lap it times while
// module 3 asks for its stream again (after the reconnect, before the stream's history is answered).
struct SComeBack {
    const char* name;
    int awayLaps;
};

void PrintTo(const SComeBack& c, std::ostream* os) { *os << c.name; }

class ApplianceComeBackTest : public ApplianceConsoleServerTest, public ::testing::WithParamInterface<SComeBack> {};

TEST_P(ApplianceComeBackTest, WhatTheApplianceMadeWhileAwayIsRestoredOnceAndWhatItMadeMeanwhileGoesOnLive)
{
    const int awayLaps = GetParam().awayLaps;
    CDMComm& dm = *Module()->DM();
    ConnectLine();
    ASSERT_FALSE(HasFatalFailure());
    Module()->FollowPassings();
    ASSERT_TRUE(Module()->Green(m_base - 10 * kSecond));

    // The setup page's restore dialog lives, hidden, from the page's start.
    CRestoreDialog dialog(Module(), Module()->DM(), Module()->RM(), Module()->Direct());
    dialog.Create();
    ASSERT_TRUE(Live(0, kLiveLaps));
    const size_t live = kLiveLaps * kCompetitors;
    ASSERT_TRUE(Pump([&] { return RacePassings() == Expected(0, live); })) << Held();
    // As the console's main module does once subscribed: the data manager's passings in the
    // direct store, which the dialog checks against.
    QElapsedTimer asked;
    ASSERT_TRUE(Pump([&] {
        if (!asked.isValid() || asked.elapsed() > 1000) {
            Module()->LoadDirect();
            asked.restart();
        }
        size_t held = 0;
        for (CBasePassing* p = Module()->Direct()->GetFirstPassing(); p != nullptr;
             p = Module()->Direct()->GetNextPassing())
            held += p->GetTransponder() >= kFirstTransponder ? 1 : 0;
        return held == live;
    }));

    // Away for ten seconds; the appliance goes on timing meanwhile (its memory holds what it sent
    // and what it made since).
    ASSERT_TRUE(m_appliance.Command(R"({"cmd": "down"})"));
    const size_t away = live + static_cast<size_t>(awayLaps * kCompetitors);
    m_crossings.resize(away);
    ASSERT_TRUE(m_appliance.Command(R"({"cmd": "hm_events", "kind": "passing", "items": )" + Items(0, away) + "}"));
    QElapsedTimer outage;
    outage.start();
    ASSERT_TRUE(Pump([&] { return ConnectionState() != 5; })) << "the link never dropped";
    Pump([&] { return outage.elapsed() >= 10000; }, 11000);
    EXPECT_NE(ConnectionState(), 5u);
    // Back, the appliance takes its time over the history of the stream module 3 asks for, and
    // times a lap meanwhile: those crossings are only in that history.
    ASSERT_TRUE(m_appliance.Command(R"({"cmd": "hm_hold", "kinds": ["passing"]})"));
    ASSERT_TRUE(m_appliance.Command(R"({"cmd": "up"})"));
    ASSERT_TRUE(Pump(
        [&] {
            return m_appliance
                .WaitEvent(
                    [](const Json::Value& v, const std::string&) {
                        return v["event"].asString() == "hm_request" && v["held"].asBool();
                    },
                    std::chrono::milliseconds(20))
                .has_value();
        },
        60000))
        << "state " << ConnectionState();
    // A second ahead of this computer's clock, which the server's view of the appliance's follows
    // to within a little.
    const int64_t meanwhile =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
                .count() /
            kSecond * kSecond +
        kSecond;
    uint32_t id = m_crossings.back().id + 100;
    for (int lap = 0; lap < 2; ++lap)
        for (int c = 1; c <= kCompetitors; ++c)
            m_crossings.push_back(
                {++id, kFirstTransponder - 1 + static_cast<uint32_t>(c), meanwhile + lap * 10 * kSecond + c * kSecond});
    const size_t made = away + kCompetitors;
    ASSERT_TRUE(m_appliance.Command(R"({"cmd": "hm_events", "kind": "passing", "items": )" + Items(0, made) + "}"));
    ASSERT_TRUE(m_appliance.Command(R"({"cmd": "hm_answer"})"));

    // The lap timed meanwhile reaches the race by itself; module 3 holds what the appliance
    // made while it was away and never sent, and tells every client. Then a lap live again.
    const auto inRace = [&](size_t through) {
        auto held = Expected(0, live);
        for (const auto& p : Expected(away, through))
            held.insert(p);
        return held;
    };
    ASSERT_TRUE(Pump([&] { return RacePassings() == inRace(made); }, 30000))
        << Held() << "\ncandidates " << dm.GetRestoreCandidates().GetCount();
    const int awayCount = awayLaps * kCompetitors;
    ASSERT_TRUE(Pump([&] { return dm.GetRestoreCandidates().GetCount() == awayCount; }, 30000))
        << dm.GetRestoreCandidates().GetCount() << " candidates";
    ASSERT_TRUE(m_appliance.Command(R"({"cmd": "hm_live", "kind": "passing", "batch": 3, "items": )" +
                                    Items(made, m_crossings.size()) + "}"));
    ASSERT_TRUE(Pump([&] { return RacePassings() == inRace(m_crossings.size()); })) << Held();
    EXPECT_EQ(dm.GetRestoreCandidates().GetCount(), awayCount);

    if (awayCount == 0) {
        EXPECT_FALSE(dialog.isVisible()) << "a restore dialog with nothing to restore";
    } else {
        // The dialog popped up by itself a moment after the list came, and offers exactly the
        // crossings of the outage: the data manager holds the others.
        ASSERT_TRUE(Pump([&] { return dialog.isVisible(); }, 30000))
            << dm.GetRestoreCandidates().GetCount() << " candidates";
        std::multiset<std::pair<uint32_t, int64_t>> offered;
        for (const CBasePassing* p : dialog.GetRows())
            offered.insert({p->GetTransponder(), p->m_timeOfDay});
        EXPECT_EQ(offered, Expected(live, away));
        SaveScreenshot(dialog, "restore_after_outage");

        // Restoring them all: every crossing once in the race, the held list empty everywhere.
        dialog.SelectAllRows(true);
        dialog.OnOK();
        ASSERT_TRUE(Pump([&] { return RacePassings() == Expected(0, m_crossings.size()); }))
            << RacePassings().size() << " of " << m_crossings.size();
        EXPECT_TRUE(Pump([&] { return dm.GetRestoreCandidates().GetCount() == 0 && dialog.GetRows().empty(); }));
    }

    // The standings: every competitor's laps (the first crossing after the green flag starts
    // the first lap) and race time (from the green flag) from the appliance's crossings.
    CTTView* results = Module()->OpenResults();
    ASSERT_NE(results, nullptr);
    std::map<std::string, std::pair<int, int64_t>> expected;
    for (const SCrossing& c : m_crossings) {
        auto& [laps, time] = expected[std::to_string(c.transponder - kFirstTransponder + 1)];
        laps = time == 0 ? 0 : laps + 1;
        time = std::max(time, c.utc - (m_base - 10 * kSecond));
    }
    std::map<std::string, std::pair<int, int64_t>> shown;
    ASSERT_TRUE(Pump([&] {
        shown.clear();
        for (const CTTViewRow* row : results->GetOrderedRows()) {
            const CTTViewCell* number = results->GetCell(*row, "lgHeader_No");
            const CTTViewCell* laps = results->GetCell(*row, "lgHeader_Laps");
            const CTTViewCell* time = results->GetCell(*row, "lgHeader_TotalTm");
            if (number != nullptr && laps != nullptr && time != nullptr)
                shown[number->GetText()] = {laps->GetInt(), time->GetInt64()};
        }
        return shown == expected;
    })) <<
        [&] {
            std::string text = std::to_string(results->GetRowCount()) + " rows, columns";
            for (int i = 0; i < results->GetColumnCount(); ++i)
                text += " " + results->GetColumn(i)->GetKey();
            text += "\n";
            for (const auto& [number, value] : shown)
                text += number + ": " + std::to_string(value.first) + " laps " + std::to_string(value.second) + "\n";
            return text;
        }();

    // The passing file holds each of the appliance's passings once, and the green flag.
    StopServer();
    std::string dump;
    RunCommand(std::string(PYTHON_PATH) + " " + CHECKER_PATH + " '" + m_environment.DataFolder() + "' --dump", dump);
    EXPECT_NE(dump.find("ok Passings.data: " + std::to_string(m_crossings.size() + 1) + " passings"), std::string::npos)
        << dump.substr(0, 3000);
    for (const SCrossing& c : m_crossings) {
        const std::string passingId = " decoderpassingid=" + std::to_string(c.id) + " ";
        const size_t first = dump.find(passingId);
        EXPECT_NE(first, std::string::npos) << c.id;
        EXPECT_EQ(dump.find(passingId, first + 1), std::string::npos) << c.id << " twice";
    }
}

INSTANTIATE_TEST_SUITE_P(, ApplianceComeBackTest,
                         ::testing::Values(SComeBack{"NothingTimedWhileAway", 0},
                                           SComeBack{"ThreeLapsTimedWhileAway", 3}),
                         [](const ::testing::TestParamInfo<SComeBack>& info) { return info.param.name; });

// The incompatible transponders window and the passing counter of a timing page, on the
// console's client of module 3, during the running race.
TEST_F(ApplianceConsoleServerTest, TheTimingWindowsHearTheAppliancesTranspondersAndNoEmptyPassing)
{
    EnvironmentGuard sound("RAVELO_SOUND_OUTPUT", "none");
    static const bool texts = RegisterLanguageTable(TimingLanguageTable());
    ASSERT_TRUE(texts);
    m_languages.Init("/nonexistent/");
    CIncompatibleTransponderDialog incompatible(Module(), Module()->DM(), Module()->RMComm());
    ASSERT_TRUE(incompatible.Create());
    CPassingCounterDialog counter(Module(), Module()->DM(), Module()->RMComm());
    ASSERT_TRUE(counter.Create());
    const auto rows = [&] {
        std::vector<std::string> shown;
        CZTLListCtrl& list = *incompatible.GetList();
        for (int row = 0; row < list.GetItemCount(); ++row)
            shown.push_back(list.GetItemTextUTF8(row, 0) + "|" + list.GetItemTextUTF8(row, 1));
        return shown;
    };
    // The complete load at the connect names 1002, competitor 2's: the window shows itself.
    ConnectLine();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(Pump([&] { return incompatible.isVisible(); })) << rows().size() << " rows";
    EXPECT_EQ(rows(), std::vector<std::string>{"1002|2"});
    incompatible.hide();
    // A new transponder the appliance takes in as compatible changes nothing; then it finds 1001
    // incompatible too (a change): newest on top.
    ASSERT_TRUE(m_appliance.Command(R"({"cmd": "hm_batch", "kind": "transponder", "op": 1, "items": [
        {"id": 1003, "systemsetupid": 5, "flags": 0}]})"));
    ASSERT_TRUE(m_appliance.Command(R"({"cmd": "hm_batch", "kind": "transponder", "op": 2, "items": [
        {"id": 1001, "systemsetupid": 5, "flags": 512}]})"));
    ASSERT_TRUE(Pump([&] { return incompatible.isVisible(); })) << rows().size() << " rows";
    EXPECT_EQ(rows(), (std::vector<std::string>{"1001|1", "1002|2"}));
    SaveScreenshot(incompatible, "appliance_incompatible_transponders");

    // A manual or replayed crossing asks module 3 (321): nothing comes back to count; the
    // appliance's next crossing counts once.
    Module()->DM()->RequestManualPassing();
    ASSERT_TRUE(Live(0, 1));
    ASSERT_TRUE(Pump([&] { return counter.GetCount() >= kCompetitors; }));
    Pump([] { return false; }, 300);
    EXPECT_EQ(counter.GetCount(), kCompetitors);
}

}  // namespace
}  // namespace ravelo::test
