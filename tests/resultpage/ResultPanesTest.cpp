// The results console's band and lap prompt offscreen, on a scripted result manager: where the
// band puts its pairs with and without qualification requirements, the elapsed time without a
// value, whole long titles, a merge or an unknown item, repaints only for the shown run; the lap
// prompt refusing what is no lap and taking the number a text starts with.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QPushButton>
#include <QTest>

#include "Libraries/DecoderPage/widgets/DecoderSettingsDialog.h"
#include "Libraries/ResultPage/panes/ResultHeaderCtrl.h"
#include "Libraries/ResultPage/panes/ResultPanesLanguageTexts.h"
#include "Libraries/ResultPage/panes/ResultsOfLapDialog.h"
#include "Libraries/ResultPage/panes/RunResultDialog.h"
#include "console/controls/UITheme.h"
#include "console/controls/ZTLTabCtrl.h"
#include "console/widgets/RMCompetitorChart.h"
#include "console/widgets/RMReportListCtrl.h"
#include "console/widgets/RMRunResultListCtrl.h"
#include "framework/kernel/Languages.h"
#include "framework/views/TTView.h"
#include "platform/MessageBox.h"
#include "tests/feeds/ScriptedResultManager.h"
#include "tests/resultpage/EnglishTexts.h"
#include "tests/support/BoundModule.h"
#include "tests/support/GlobalGuards.h"
#include "tests/support/KernelTestHost.h"
#include "tests/support/QtTestApp.h"

namespace ravelo::test {
namespace {

using UIThemeGuard = GlobalGuard<CUITheme, g_pUITheme>;

constexpr uint32_t kEventId = 0x80000001;
constexpr uint32_t kRaceId = 0x40000001;
constexpr uint32_t kOtherId = 0x40000002;
constexpr uint32_t kMergeId = 0x20000003;
constexpr int64_t kNoTime = 0x7FFFFFFFFFFFFFFF;

// The panes' texts join the English tables before the languages object is made.
void UsePaneTexts()
{
    static const bool registered = (RegisterLanguageTable(ResultPanesLanguageTable()), true);
    (void)registered;
    UseEnglishTexts();
}

std::string T(const char* key) { return g_pLanguages->Translate(key); }

const std::vector<SViewColumn> kRunInfoColumns = {{"lgHeader_ElapsedTime", kCellZTLTime},
                                                  {"lgHeader_NotQualifiedDescription", kCellString},
                                                  {"lgHeader_BestLapBy", kCellString},
                                                  {"lgHeader_Best_Laptime", kCellString}};

// A console's result-manager client on a scripted manager, and the band on it.
struct SBand {
    explicit SBand(OwnerModule& module, SentMessages& sent) : comm(&module, 1), rm(comm, sent) {}

    // The race (official, uploaded) and another run of one event, the race's run info of the
    // row given (no row for empty cells).
    void Connect(const std::string& eventName, const SViewCells& info)
    {
        rm.DefineView("lgView_RunInfo", kRunInfoColumns,
                      info.empty() ? std::vector<SViewRow>{} : std::vector<SViewRow>{{1, info}});
        rm.DefineView("lgView_Competitors", {{"lgHeader_No", kCellString}});
        SDataSet set;
        set.events.push_back({kEventId, eventName, "E"});
        SRunSpec race{kRaceId, kEventId, "Final", "F", CBaseRun::kTypeRace};
        race.resultStatus = 3;
        race.uploaded = true;
        set.runs = {race, {kOtherId, kEventId, "Heat", "H", CBaseRun::kTypeRace}};
        set.merges.push_back({kMergeId, kEventId, "Overall", CBaseMerge::kKindPoints});
        rm.Connect(set);
        header.SetComm(&comm);
        header.resize(1000, CResultHeaderCtrl::kHeight);
    }
    void Show(uint32_t id, const std::string& classFilter = "")
    {
        header.SetObject(id, classFilter);
        rm.Pump();
    }

    CRMComm comm;
    CScriptedResultManager rm;
    CResultHeaderCtrl header;
};

class ResultPanesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QtTestApp();
        UsePaneTexts();
        m_theme.Build();
    }
    // A fresh client for each band.
    std::unique_ptr<SBand> MakeBand()
    {
        m_sent = std::make_unique<SentMessages>();
        m_module = std::make_unique<OwnerModule>();
        m_sent->Bind(*m_module, 0x38, 77, kTestComputer);
        return std::make_unique<SBand>(*m_module, *m_sent);
    }

    TestEnvironment m_environment;
    CUITheme m_theme;
    UIThemeGuard m_themeGuard{&m_theme};
    std::unique_ptr<OwnerModule> m_module;
    std::unique_ptr<SentMessages> m_sent;
};

struct SPairCase {
    int x;
    std::string label;
    std::string value;
};

std::vector<SPairCase> Pairs(const CResultHeaderCtrl::SContent& content)
{
    std::vector<SPairCase> pairs;
    for (const auto& pair : content.pairs)
        pairs.push_back({pair.x, pair.label.toStdString(), pair.value.toStdString()});
    return pairs;
}

bool operator==(const SPairCase& a, const SPairCase& b)
{
    return a.x == b.x && a.label == b.label && a.value == b.value;
}

void PrintTo(const SPairCase& p, std::ostream* os) { *os << p.x << " " << p.label << "=" << p.value; }

// The status and uploaded pairs move right by 200 when the requirements pair is drawn; an
// elapsed time without a value reads "-"; each pair ends where the next to its right begins.
TEST_F(ResultPanesTest, HeaderPlacesItsPairsByTheRequirementsAndShowsNoElapsedTimeAsDash)
{
    const std::string best = T("lgHeader_BestTm") + " " + T("lgLabel_by") + " Ann";
    const std::string status = T("lgobsLabel_ResultStatus");
    const std::string official = T("lgobsLabel_RunResultStatusOfficial");
    const std::string uploaded = T("lgobsLabel_Uploaded");
    const std::string yes = T("lgLabel_Yes");
    const struct {
        const char* name;
        SViewCells info;
        std::vector<SPairCase> pairs;
    } cases[] = {
        {"without requirements",
         {{"lgHeader_ElapsedTime", int64_t{83'450'000}},
          {"lgHeader_BestLapBy", std::string("Ann")},
          {"lgHeader_Best_Laptime", std::string("41.203")}},
         {{40, T("lgLabel_Elapsed"), "0:01:23.4"},
          {170, best, "41.203"},
          {400, status, official},
          {550, uploaded, yes}}},
        {"with requirements, no elapsed time",
         {{"lgHeader_ElapsedTime", kNoTime},
          {"lgHeader_NotQualifiedDescription", std::string("3 laps")},
          {"lgHeader_BestLapBy", std::string("Ann")},
          {"lgHeader_Best_Laptime", std::string("41.203")}},
         {{40, T("lgLabel_Elapsed"), "-"},
          {400, T("lgLabel_Qualification_Requirements"), "3 laps"},
          {170, best, "41.203"},
          {600, status, official},
          {750, uploaded, yes}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<SBand> band = MakeBand();
        band->Connect("Club day", c.info);
        band->Show(kRaceId);
        CResultHeaderCtrl& header = band->header;
        const CResultHeaderCtrl::SContent content = header.Describe();
        EXPECT_EQ(content.title.toStdString(), "Club day - Final");
        EXPECT_EQ(Pairs(content), c.pairs);
        for (const auto& pair : content.pairs) {
            int next = 0;
            for (const auto& other : content.pairs)
                if (other.x > pair.x && (next == 0 || other.x < next))
                    next = other.x;
            EXPECT_EQ(pair.right, next == 0 ? 0 : next - 10) << pair.x;
        }
        header.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&header));
        EXPECT_FALSE(
            SaveScreenshot(header, std::string("ResultHeaderCtrl_") + (c.pairs.size() == 5 ? "requirements" : "run"))
                .empty());
    }
}

// A title far beyond 255 bytes stays whole (the band elides it when drawing); an unknown run
// leaves only the frame; a view without rows leaves the second line empty.
TEST_F(ResultPanesTest, HeaderKeepsLongTitlesWholeAndShowsNothingForUnknownItems)
{
    const std::string longName(400, 'x');
    std::unique_ptr<SBand> band = MakeBand();
    band->Connect(longName, {});
    band->Show(kOtherId);
    CResultHeaderCtrl& header = band->header;
    CResultHeaderCtrl::SContent content = header.Describe();
    EXPECT_EQ(content.title.toStdString(), longName + " - Heat");
    EXPECT_GE(content.image, 0);
    EXPECT_TRUE(content.pairs.empty()) << "a run info without rows";
    header.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&header));
    EXPECT_FALSE(SaveScreenshot(header, "ResultHeaderCtrl_long_title").empty());
    for (uint32_t id : {uint32_t{0x40000077}, uint32_t{0x20000005}, CResultHeaderCtrl::kNone}) {
        band->Show(id);
        content = header.Describe();
        EXPECT_EQ(content.image, -1) << std::hex << id;
        EXPECT_TRUE(content.title.isEmpty()) << std::hex << id;
        EXPECT_TRUE(content.pairs.empty()) << std::hex << id;
    }
    EXPECT_EQ(header.GetRunInfoView(), nullptr);
    EXPECT_EQ(header.GetCompetitorsView(), nullptr);
}

// A change of another run asks for no repaint; a change of the shown one and a row of its run
// info do. Showing a run opens its run info with the class filter and its competitors.
TEST_F(ResultPanesTest, HeaderRepaintsForTheShownRunOnly)
{
    std::unique_ptr<SBand> band = MakeBand();
    band->Connect("Club day", {{"lgHeader_ElapsedTime", int64_t{1'000'000}}});
    band->Show(kRaceId, "GT");
    CResultHeaderCtrl& header = band->header;
    CScriptedResultManager& rm = band->rm;
    ASSERT_NE(header.GetRunInfoView(), nullptr);
    ASSERT_NE(header.GetCompetitorsView(), nullptr);
    std::string filter;
    header.GetRunInfoView()->GetParameters().GetString("ClassFilter", filter);
    EXPECT_EQ(filter, "GT");
    int before = header.GetRepaintRequests();
    rm.ChangeRun({kOtherId, kEventId, "Heat renamed", "H", CBaseRun::kTypeRace});
    EXPECT_EQ(header.GetRepaintRequests(), before) << "another run";
    SRunSpec race{kRaceId, kEventId, "Final", "F", CBaseRun::kTypeRace};
    race.resultStatus = 2;
    rm.ChangeRun(race);
    EXPECT_GT(header.GetRepaintRequests(), before) << "the shown run";
    EXPECT_EQ(Pairs(header.Describe())[2].value, T("lgobsLabel_RunResultStatusProvisional"));
    before = header.GetRepaintRequests();
    rm.ChangeRows("lgView_RunInfo", {{1, {{"lgHeader_ElapsedTime", int64_t{2'000'000}}}}});
    EXPECT_GT(header.GetRepaintRequests(), before) << "a run-info row";
    EXPECT_EQ(Pairs(header.Describe())[0].value, "0:00:02.0");
}

// A merge shows its picture and title only, though its competitors view is open; it has no
// run-info view. A change of the merge repaints, a change of a run does not.
TEST_F(ResultPanesTest, HeaderShowsAMergesPictureAndTitleOnly)
{
    std::unique_ptr<SBand> band = MakeBand();
    band->Connect("Club day", {{"lgHeader_ElapsedTime", int64_t{1'000'000}}});
    band->Show(kMergeId);
    CResultHeaderCtrl& header = band->header;
    const CResultHeaderCtrl::SContent content = header.Describe();
    EXPECT_EQ(content.title.toStdString(), "Club day - Overall");
    EXPECT_EQ(content.image, 15) << "neither live nor stopped";
    EXPECT_TRUE(content.pairs.empty());
    EXPECT_EQ(header.GetRunInfoView(), nullptr);
    EXPECT_NE(header.GetCompetitorsView(), nullptr);
    const int before = header.GetRepaintRequests();
    band->rm.ChangeRun({kRaceId, kEventId, "Final", "F", CBaseRun::kTypeRace});
    EXPECT_EQ(header.GetRepaintRequests(), before) << "a run";
    header.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&header));
    EXPECT_FALSE(SaveScreenshot(header, "ResultHeaderCtrl_merge").empty());
}

// Records the texts of the message boxes and answers OK.
class Messages {
public:
    Messages()
    {
        platform::SetMessageBoxHandler([this](const std::string& text, const std::string&, uint32_t) {
            texts.push_back(text);
            return IDOK;
        });
    }
    ~Messages() { platform::SetMessageBoxHandler({}); }
    std::vector<std::string> texts;
};

// The empty field, 0 and a negative lap are refused and keep the prompt open; a text that starts
// with digits is taken as its number; the arrows stay within 1 to 10000.
TEST_F(ResultPanesTest, LapPromptRefusesWhatIsNoLapAndReadsLeadingDigits)
{
    const struct {
        const char* text;
        bool accepted;
        int lap;
    } cases[] = {{"", false, 0},    {"0", false, 0},     {"-1", false, 0},
                 {"abc", false, 0}, {"12abc", true, 12}, {"10000", true, 10000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Messages messages;
        CResultsOfLapDialog dialog;
        ASSERT_TRUE(dialog.Create());
        dialog.open();
        auto* edit = dialog.findChild<CUTF8Edit*>(QString::number(CResultsOfLapDialog::kLapEditId));
        ASSERT_NE(edit, nullptr);
        EXPECT_TRUE(edit->text().isEmpty()) << "the field starts empty";
        edit->setText(QString::fromUtf8(c.text));
        QTest::mouseClick(dialog.GetDlgItem<QPushButton>(IDOK), Qt::LeftButton);
        EXPECT_EQ(dialog.isVisible(), !c.accepted);
        if (c.accepted) {
            EXPECT_EQ(dialog.result(), IDOK);
            EXPECT_EQ(dialog.GetLap(), c.lap);
            EXPECT_TRUE(messages.texts.empty());
        } else {
            EXPECT_EQ(messages.texts, std::vector<std::string>{T("lgMsgGeneral_Please_Enter_a_Valid_Lap")});
            if (std::string(c.text) == "abc") {
                EXPECT_FALSE(SaveScreenshot(dialog, "ResultsOfLapDialog").empty());
            }
        }
        dialog.close();
    }
    CResultsOfLapDialog dialog;
    ASSERT_TRUE(dialog.Create());
    auto* edit = dialog.findChild<CUTF8Edit*>(QString::number(CResultsOfLapDialog::kLapEditId));
    auto* spin = dialog.findChild<CSpinButton*>(QString::number(CResultsOfLapDialog::kLapSpinId));
    edit->setText("9999");
    spin->Step(1);
    spin->Step(1);
    EXPECT_EQ(edit->text(), "10000");
    edit->setText("");
    spin->Step(-1);
    EXPECT_EQ(edit->text(), "1");
}

// Tracks 1 (a pit-counter timeline, one section), 2 (a lap line and pit lane flagged lap counter
// and in pit, no section), 3 (plain); a race, a qualify and a practice on track 1, races on
// tracks 2 and 3, a race without track, and a running race.
SDataSet TabsDataSet()
{
    SDataSet set;
    CBaseTimeline pitCounter;
    pitCounter.m_id = 0x0101;
    pitCounter.m_flags = CBaseTimeline::kFlagPitCounter;
    CBaseTimeline pitLane;
    pitLane.m_id = 0x0201;
    pitLane.m_flags = CBaseTimeline::kFlagLapCounter | CBaseTimeline::kFlagInPit;
    CBaseTimeline line;
    line.m_id = 0x0101;
    set.tracks.push_back({1, "Ring", "V", 1.2, false, {pitCounter}, {MakeSection(0, "S1", 0)}});
    set.tracks.push_back({2, "Oval", "V", 0.8, false, {line, pitLane}, {}});
    set.tracks.push_back({3, "Kart", "V", 0.5, false, {line}, {}});
    for (uint32_t track = 1; track <= 3; ++track)
        set.events.push_back({0x80000000u + track, "Event " + std::to_string(track), "E", CBaseEvent::kNone, track});
    set.events.push_back({0x80000009, "No track", "N"});
    set.runs = {{0x40000001, 0x80000001, "Race", "R", CBaseRun::kTypeRace},
                {0x40000002, 0x80000001, "Qualify", "Q", CBaseRun::kTypeQualifying},
                {0x40000003, 0x80000001, "Practice", "P", CBaseRun::kTypePractice},
                {0x40000004, 0x80000002, "Oval race", "O", CBaseRun::kTypeRace},
                {0x40000005, 0x80000003, "Kart race", "K", CBaseRun::kTypeRace},
                {0x40000006, 0x80000009, "Loose race", "L", CBaseRun::kTypeRace},
                {0x40000007, 0x80000003, "Running", "X", CBaseRun::kTypeRace,
                 CBaseRun::kFlagAlwaysSet | CBaseRun::kFlagActive}};
    return set;
}

// Which tabs a run has: the class filter drops the by-class tab; practice and qualify never have
// Best Sections, Leaders and Result of Lap; a race on a track without sections has no Best
// Sections; the driver tabs only in driver-ID mode; pit stops by the track's timelines.
TEST_F(ResultPanesTest, RunPaneTabsFollowTheRunTrackFilterAndTransponderUsage)
{
    std::unique_ptr<SBand> band = MakeBand();
    band->rm.Connect(TabsDataSet());
    using D = CRunResultDialog;
    const struct {
        uint32_t run;
        const char* filter;
        bool driverId;
        std::vector<int> tabs;
    } cases[] = {
        {0x40000001,
         "",
         false,
         {D::kTabResults, D::kTabResultsByClass, D::kTabFlags, D::kTabPitStops, D::kTabBestSections, D::kTabLeaders,
          D::kTabResultOfLap, D::kTabRunInfo}},
        {0x40000001,
         "GT",
         true,
         {D::kTabResults, D::kTabFlags, D::kTabDriverReport, D::kTabStintTimes, D::kTabPitStops, D::kTabBestSections,
          D::kTabLeaders, D::kTabResultOfLap, D::kTabRunInfo}},
        {0x40000002, "", false, {D::kTabResults, D::kTabResultsByClass, D::kTabFlags, D::kTabPitStops, D::kTabRunInfo}},
        {0x40000003, "", false, {D::kTabResults, D::kTabResultsByClass, D::kTabFlags, D::kTabPitStops, D::kTabRunInfo}},
        {0x40000004,
         "",
         false,
         {D::kTabResults, D::kTabResultsByClass, D::kTabFlags, D::kTabPitStops, D::kTabLeaders, D::kTabResultOfLap,
          D::kTabRunInfo}},
        {0x40000005,
         "",
         false,
         {D::kTabResults, D::kTabResultsByClass, D::kTabFlags, D::kTabLeaders, D::kTabResultOfLap, D::kTabRunInfo}},
        {0x40000006, "", false, {D::kTabResults, D::kTabResultsByClass, D::kTabFlags, D::kTabRunInfo}},
    };
    for (const auto& c : cases) {
        CBaseRun* run = band->comm.GetRun(c.run);
        ASSERT_NE(run, nullptr) << std::hex << c.run;
        EXPECT_EQ(D::TabCodes(*run, c.filter, c.driverId), c.tabs) << run->GetName() << " " << c.filter;
    }
}

// Run A on its Flags tab, then nothing (a merge shows), then A again: Flags again; run B opens
// Results. A tab switch empties the search. A running race gets the chart and 100 pixels less
// for the tabs; the lap prompt cancelled leaves no list shown.
TEST_F(ResultPanesTest, RunPaneRemembersTheTabOfTheRunAndNarrowsTheTabsForTheChart)
{
    std::unique_ptr<SBand> band = MakeBand();
    band->rm.DefineView("lgView_Results", {{"lgHeader_No", kCellString}, {"lgHeader_Name", kCellString}},
                        {{1, {{"lgHeader_No", std::string("7")}, {"lgHeader_Name", std::string("Ann")}}},
                         {2, {{"lgHeader_No", std::string("9")}, {"lgHeader_Name", std::string("Bob")}}}});
    band->rm.DefineView("lgView_FlagInfo", {{"lgHeader_Flag", kCellString}});
    band->rm.Connect(TabsDataSet());
    CRunResultDialog pane;
    ASSERT_TRUE(pane.Create());
    pane.SetComm(nullptr, &band->comm);
    pane.resize(900, 500);
    pane.show();
    CBaseRun* a = band->comm.GetRun(0x40000001);
    CBaseRun* b = band->comm.GetRun(0x40000005);
    pane.ShowRun(a, "");
    band->rm.Pump();
    EXPECT_EQ(pane.GetOpenTab(), CRunResultDialog::kTabResults);
    EXPECT_EQ(pane.GetCurrentList(), pane.GetResultList());
    ASSERT_NE(pane.GetResultList()->GetOpenView(), nullptr);
    ASSERT_EQ(pane.GetResultList()->GetItemCount(), 2);
    pane.GetSearch()->setText("ann");
    EXPECT_EQ(pane.GetResultList()->GetItemCount(), 1) << "found case-blind in a shown column";
    pane.GetSearch()->setText("");
    EXPECT_EQ(pane.GetResultList()->GetItemCount(), 2) << "an empty search shows all";
    pane.GetSearch()->setText("ann");
    EXPECT_TRUE(pane.findChild<QPushButton*>(QString::number(CRunResultDialog::kShowAllId))->isEnabled());
    pane.GetTabs()->setCurrentIndex(2);  // Flags
    EXPECT_EQ(pane.GetOpenTab(), CRunResultDialog::kTabFlags);
    EXPECT_EQ(pane.GetCurrentList(), pane.GetReportList());
    EXPECT_TRUE(pane.GetSearch()->text().isEmpty()) << "a tab switch empties the search";
    EXPECT_FALSE(pane.findChild<QPushButton*>(QString::number(CRunResultDialog::kShowAllId))->isEnabled());
    pane.Clear();
    EXPECT_EQ(pane.GetTabs()->count(), 0);
    pane.ShowRun(a, "");
    EXPECT_EQ(pane.GetOpenTab(), CRunResultDialog::kTabFlags) << "A again";
    EXPECT_EQ(pane.GetTabs()->tabData(pane.GetTabs()->currentIndex()).toInt(), CRunResultDialog::kTabFlags);
    pane.ShowRun(b, "");
    EXPECT_EQ(pane.GetOpenTab(), CRunResultDialog::kTabResults) << "another run";
    EXPECT_EQ(pane.GetChart(), nullptr);
    const int fullWidth = pane.GetTabs()->width();
    pane.ShowRun(band->comm.GetRun(0x40000007), "");
    band->rm.Pump();
    ASSERT_NE(pane.GetChart(), nullptr) << "a running race";
    EXPECT_EQ(pane.GetTabs()->width(), fullWidth - CRunResultDialog::kChartWidth);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    EXPECT_FALSE(SaveScreenshot(pane, "RunResultDialog_chart").empty());
    pane.EnableChart(false);
    EXPECT_EQ(pane.GetChart(), nullptr);
    EXPECT_EQ(pane.GetTabs()->width(), fullWidth);
    WhenOpen<CResultsOfLapDialog>([](CResultsOfLapDialog* prompt) { prompt->OnCancel(); });
    pane.SelectTab(CRunResultDialog::kTabResultOfLap);
    EXPECT_EQ(pane.GetCurrentList(), nullptr) << "cancelled lap prompt";
    EXPECT_EQ(pane.GetOpenTab(), CRunResultDialog::kTabResultOfLap);
    pane.ShowRun(a, "");
    band->rm.Pump();
    EXPECT_FALSE(SaveScreenshot(pane, "RunResultDialog").empty());
}

}  // namespace
}  // namespace ravelo::test
