// The line-up window on a result-manager client fed module 5's lap rows: a flag row opens it with
// the proposed lap; back to last completed lap deletes the laps after it (or nothing under
// yellow) and Undo brings them back; race up to the yellow waits for the next lead lap, or under
// red for the leader, whose crossing moves the flag row.

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <string>
#include <vector>

#include "Libraries/Printing/PrintingLanguageTexts.h"
#include "Libraries/TimingPage/LineupDialog.h"
#include "Libraries/TimingPage/LineupListCtrl.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseTrack.h"
#include "framework/data/DataLanguageTexts.h"
#include "framework/data/DataMessages.h"
#include "framework/data/PassingList.h"
#include "framework/data/Run.h"
#include "framework/kernel/Languages.h"
#include "platform/MessageBox.h"
#include "tests/support/Files.h"
#include "tests/timingpage/OperatorDialogFixture.h"

namespace ravelo::test {
namespace {

constexpr uint32_t kYellow = 2;
constexpr uint32_t kRed = 4;

class LineupDialogTest : public OperatorDialogFixture {
protected:
    void SetUp() override
    {
        // The print button's text is the printing table's, which RaveloConsole registers.
        static const bool registered =
            RegisterLanguageTable(DataLanguageTable()) && RegisterLanguageTable(PrintingLanguageTable());
        (void)registered;
        OperatorDialogFixture::SetUp();
        Run().m_type = CBaseRun::kTypeRace;
    }
    void TearDown() override
    {
        platform::SetMessageBoxHandler({});
        OperatorDialogFixture::TearDown();
    }
    // The dialog on the run with the method and scheme, competitors 1-4 and an empty lap view.
    void Open(CLineupDialog& dialog, int method, int scheme = 1)
    {
        SetSetting("Lineup Method", std::to_string(method));
        SetSetting("Lineup Scheme", std::to_string(scheme));
        dialog.Initialize(&m_module, &Comm(), nullptr, nullptr, nullptr, nullptr);
        dialog.SetRun(&Run());
        Competitors({{1, "1", "A"}, {2, "2", "A"}, {3, "3", "A"}, {4, "4", "A"}});
        Rows(RM_LAPVIEW_ALL_ROWS, {});
        Clear();
    }
    static std::pair<uint32_t, SRMLapRowFields> Crossing(uint32_t key, uint32_t competitor, uint16_t lead,
                                                         int64_t seconds, uint32_t flagType = 1)
    {
        SRMLapRowFields f;
        f.m_competitorId = competitor;
        f.m_lead = lead;
        f.m_lapCount = lead;
        f.m_flags = flagType << 16;
        f.m_passingTime = seconds * kOneSecond;
        return {key, f};
    }
    static std::pair<uint32_t, SRMLapRowFields> Flag(uint32_t key, uint32_t type, uint16_t lead, int64_t seconds)
    {
        SRMLapRowFields f;
        f.m_flags = (CRMLapViewRow::kKindFlag << 2) | (type << 16);
        f.m_lead = lead;
        f.m_passingTime = seconds * kOneSecond;
        return {key, f};
    }
    // Four competitors through lead laps 5 to 7, the leader (1) always first.
    std::vector<std::pair<uint32_t, SRMLapRowFields>> Race()
    {
        std::vector<std::pair<uint32_t, SRMLapRowFields>> rows;
        uint32_t key = 1;
        for (uint16_t lap = 5; lap <= 7; ++lap)
            for (uint32_t c = 1; c <= 4; ++c)
                rows.push_back(Crossing(key++, c, lap, lap * 100 + c));
        return rows;
    }
    std::vector<uint32_t> DeletedKeys() const
    {
        std::vector<uint32_t> out;
        for (const SSentRow& row : SentChangedRows())
            if ((row.flags & CRMLapViewRow::kFlagDeleted) != 0)
                out.push_back(row.key);
        return out;
    }
    static bool WaitDone(const CLineupDialog& d)
    {
        return QTest::qWaitFor([&] { return d.GetList()->IsBuilt(); }, 4000);
    }
};

// The flag row opens the window with the lap the method proposes.
TEST_F(LineupDialogTest, AFlagProposesTheLap)
{
    struct Case {
        int method;
        uint32_t flag;
        int lap;
        int low, high;
    } cases[] = {
        {1, kYellow, 6, 5, 7},
        {1, kRed, 6, 5, 7},
        {2, kYellow, 8, 5, 9},
        {2, kRed, 7, 5, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "method " << c.method << " flag " << c.flag);
        CLineupDialog dialog;
        Open(dialog, c.method);
        Rows(RM_LAPVIEW_NEW_ROW, {Flag(100, c.flag, 7, 800)});
        ASSERT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.GetLapEdit(), c.lap);
        EXPECT_EQ(dialog.GetLapRange(), std::make_pair(c.low, c.high));
        if (c.method == 1 && c.flag == kRed) {
            SaveScreenshot(dialog, "lineup_dialog_red_flag");
            std::vector<std::string> buttons;
            for (const QPushButton* button : dialog.findChildren<QPushButton*>())
                buttons.push_back(button->text().toStdString());
            EXPECT_EQ(buttons, (std::vector<std::string>{"&Make Lineup", "Print", "&Save", "Undo Lineup", "Close"}));
        }
    }
}

// Back to the last completed lap: under yellow nothing is deleted and lap 6 is lined up after
// 1.5 s; under red the rows after lead lap 6 go deleted at the server, and Undo clears them again,
// also after the lap view was loaded again in between (its rows then are new ones).
TEST_F(LineupDialogTest, BackToLastCompletedLap)
{
    struct Case {
        uint32_t flag;
        std::vector<uint32_t> deleted;
        bool reloaded;
    } cases[] = {
        {kYellow, {}, false},
        {kRed, {12, 11, 10, 9}, false},
        {kRed, {12, 11, 10, 9}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flag " << c.flag << (c.reloaded ? ", reloaded" : ""));
        CLineupDialog dialog;
        Open(dialog, 1);
        std::vector<std::pair<uint32_t, SRMLapRowFields>> rows = Race();
        Rows(RM_LAPVIEW_ALL_ROWS, rows);
        Rows(RM_LAPVIEW_NEW_ROW, {Flag(100, c.flag, 7, 750)});
        ASSERT_EQ(dialog.GetLapEdit(), 6);
        dialog.MakeLineup();
        EXPECT_EQ(dialog.GetStatus(), "Calculating Lineup");
        EXPECT_FALSE(dialog.GetList()->IsBuilt());
        if (c.flag == kRed) {
            // The lap rows come back changed.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !SentChangedRows().empty(); }, 3000));
            EXPECT_EQ(DeletedKeys(), c.deleted);
            std::vector<std::pair<uint32_t, SRMLapRowFields>> changed;
            for (uint32_t key : c.deleted) {
                auto row = rows[key - 1];
                row.second.m_flags |= CRMLapViewRow::kFlagDeleted;
                changed.push_back(row);
            }
            Rows(RM_LAPVIEW_CHANGED_ROWS, changed);
            for (const auto& [key, fields] : changed)
                rows[key - 1].second = fields;
        }
        ASSERT_TRUE(WaitDone(dialog));
        EXPECT_EQ(dialog.GetList()->GetLap(), 6);
        EXPECT_EQ(DeletedKeys(), c.deleted);
        EXPECT_EQ(dialog.GetList()->GetEntries().size(), 4u);
        if (c.flag == kRed) {
            SaveScreenshot(dialog, "lineup_dialog_made");
            if (c.reloaded) {
                rows.push_back(Flag(100, c.flag, 7, 750));
                Rows(RM_LAPVIEW_ALL_ROWS, rows);
            }
            platform::SetMessageBoxHandler([](const std::string&, const std::string&, uint32_t) { return IDYES; });
            Clear();
            dialog.UndoLineup();
            std::vector<uint32_t> restored;
            for (const SSentRow& row : SentChangedRows())
                if ((row.flags & CRMLapViewRow::kFlagDeleted) == 0)
                    restored.push_back(row.key);
            EXPECT_EQ(restored, c.deleted);
        }
    }
}

// The link goes while Undo's question is open, and the run and its lap view with it: Yes then
// restores nothing and reads nothing of them.
TEST_F(LineupDialogTest, UndoAnsweredAfterALostLinkRestoresNothing)
{
    CLineupDialog dialog;
    Open(dialog, 1);
    Rows(RM_LAPVIEW_ALL_ROWS, Race());
    Rows(RM_LAPVIEW_NEW_ROW, {Flag(100, kRed, 7, 750)});
    dialog.MakeLineup();
    ASSERT_TRUE(dialog.ExecuteBackToLastCompletedLap());
    ASSERT_EQ(DeletedKeys(), (std::vector<uint32_t>{12, 11, 10, 9}));
    platform::SetMessageBoxHandler([this](const std::string&, const std::string&, uint32_t) {
        Comm().OnModuleChanged(RESULT_MANAGER_MODULE, kManagerKernel, kManagerComputer, 0);
        return IDYES;
    });
    Clear();
    dialog.UndoLineup();
    EXPECT_EQ(Comm().GetRun(kRun), nullptr);
    EXPECT_TRUE(SentChangedRows().empty());
}

// A passing the window holds turns kind 5 and leaves the run's list: back to the last completed
// lap under red then reads only the passings the list still holds.
TEST_F(LineupDialogTest, APassingTheRunsListDropsIsNotReadByTheBackToLastCompletedLap)
{
    CLineupDialog dialog;
    Open(dialog, 1);
    Rows(RM_LAPVIEW_ALL_ROWS, Race());
    Rows(RM_LAPVIEW_NEW_ROW, {Flag(100, kRed, 7, 750)});
    // The passings of each competitor's transponder, the list the window asked for; then passing
    // 1 again, as kind 5.
    const auto passings = [](std::vector<CBasePassing> list) {
        return [list](CMessage& m) mutable {
            m.Write(kRun).Write(static_cast<uint32_t>(list.size()));
            for (CBasePassing& p : list)
                p.Serialize(m, false);
        };
    };
    std::vector<CBasePassing> list;
    for (uint32_t id = 1; id <= 8; ++id) {
        CBasePassing p(id);
        p.m_transponder = 1000 + (id - 1) % 4;
        p.m_competitorId = 1 + (id - 1) % 4;
        p.SetTime(1000000 + id);
        list.push_back(p);
    }
    Deliver(PASSINGS, passings(list));
    CBasePassing dropped = list[0];
    dropped.m_bits = CBasePassing::kKindDropped;
    Deliver(PASSINGS_ADDED, passings({dropped}));
    ASSERT_EQ(dynamic_cast<CRun&>(Run()).GetPassingList().GetCount(), 7);
    ASSERT_EQ(dialog.GetLapEdit(), 6);
    dialog.MakeLineup();
    ASSERT_TRUE(dialog.ExecuteBackToLastCompletedLap());
    EXPECT_EQ(DeletedKeys(), (std::vector<uint32_t>{12, 11, 10, 9}));
}

// Race up to the yellow: the line-up of lap 7 follows the first row of lead lap 8.
TEST_F(LineupDialogTest, RaceUpToTheYellowWaitsForTheNextLeadLap)
{
    CLineupDialog dialog;
    Open(dialog, 2);
    std::vector<std::pair<uint32_t, SRMLapRowFields>> rows = Race();
    Rows(RM_LAPVIEW_ALL_ROWS, rows);
    Rows(RM_LAPVIEW_NEW_ROW, {Flag(100, kYellow, 7, 750)});
    ASSERT_EQ(dialog.GetLapEdit(), 8);
    dialog.MakeLineup();
    QTest::qWait(200);
    EXPECT_FALSE(dialog.GetList()->IsBuilt());
    Rows(RM_LAPVIEW_NEW_ROW, {Crossing(13, 1, 8, 801, kYellow)});
    ASSERT_TRUE(WaitDone(dialog));
    EXPECT_EQ(dialog.GetList()->GetLap(), 7);
    EXPECT_TRUE(DeletedKeys().empty());
}

// Race up to the yellow under red: the window waits until one who crossed under green in the
// flag's lead lap crosses under red in it; the flag row then moves 10 us before that crossing
// and the line-up follows a second later; a second trigger starts nothing.
TEST_F(LineupDialogTest, UnderRedTheFlagMovesToTheLeader)
{
    CLineupDialog dialog;
    Open(dialog, 2);
    std::vector<std::pair<uint32_t, SRMLapRowFields>> rows = Race();
    Rows(RM_LAPVIEW_ALL_ROWS, rows);
    Rows(RM_LAPVIEW_NEW_ROW, {Flag(100, kRed, 7, 750)});
    dialog.MakeLineup();
    EXPECT_EQ(dialog.GetStatus(), "Race up to the Yellow, waiting for Leader");
    EXPECT_NE(dialog.GetState() & CLineupDialog::kStateWaitLeader, 0u);
    // Competitor 9 is not in the field: it does not end the wait.
    Rows(RM_LAPVIEW_NEW_ROW, {Crossing(20, 9, 7, 760, kRed)});
    EXPECT_NE(dialog.GetState() & CLineupDialog::kStateWaitLeader, 0u);
    Rows(RM_LAPVIEW_NEW_ROW, {Crossing(21, 2, 7, 770, kRed)});
    EXPECT_EQ(dialog.GetState() & CLineupDialog::kStateWaitLeader, 0u);
    const std::vector<SSentRow> sent = SentChangedRows();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].key, 100u);
    EXPECT_EQ(sent[0].passingTime, 770 * kOneSecond - 10);
    ASSERT_TRUE(WaitDone(dialog));
    EXPECT_NE(dialog.GetState() & CLineupDialog::kStateDone, 0u);
    Rows(RM_LAPVIEW_NEW_ROW, {Crossing(22, 3, 8, 800)});
    QTest::qWait(200);
    EXPECT_EQ(dialog.GetList()->GetLap(), 7);
}

// A manual line-up of the last completed lead lap, at once: while it is made the status blinks
// the scheme it is made on, above the list the lap's caption.
TEST_F(LineupDialogTest, ManualLineup)
{
    struct SCase {
        int scheme;
        const char* status;
        const char* shot;
    };
    const SCase cases[] = {
        {1, "Creating the Lineup based on Track Order", "lineup_dialog_creating_track_order"},
        {2, "Creating the Lineup based on Race Result", "lineup_dialog_creating_race_result"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.scheme);
        CLineupDialog dialog;
        Open(dialog, 1, c.scheme);
        Rows(RM_LAPVIEW_ALL_ROWS, Race());
        dialog.OpenForLap();
        ASSERT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.GetLapEdit(), 6);
        EXPECT_EQ(dialog.GetLapRange(), std::make_pair(0, 8));
        dialog.MakeLineup();
        // Before the track order's first step, 50 ms on.
        EXPECT_EQ(dialog.GetStatus(), c.status);
        auto* caption = dialog.findChild<QLabel*>(QString::number(CLineupDialog::kListCaptionId));
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(caption->text().toStdString(), "Lineup Results of Lap 6:");
        SaveScreenshot(dialog, c.shot);
        if (c.scheme == 2) {
            // The results of the lap are not served here: the status keeps blinking.
            auto* status = dialog.findChild<QWidget*>(QString::number(CLineupDialog::kStatusId));
            ASSERT_NE(status, nullptr);
            const bool shown = status->isVisible();
            EXPECT_TRUE(QTest::qWaitFor([&] { return status->isVisible() != shown; }, 2000)) << "blinks";
            EXPECT_TRUE(QTest::qWaitFor([&] { return status->isVisible() == shown; }, 2000)) << "blinks";
        } else {
            ASSERT_TRUE(WaitDone(dialog));
            EXPECT_EQ(dialog.GetList()->GetEntries().size(), 4u);
            EXPECT_EQ(dialog.GetStatus(), "Change the lineup by drag and drop the competitor");
            SaveScreenshot(dialog, "lineup_dialog_manual");
        }
    }
}

// Save writes the line-up with the run's event, the event above it and the track in its header
// lines; without an event above, that line starts with "on".
TEST_F(LineupDialogTest, SaveNamesTheEventAboveTheRunsEventAndTheTrack)
{
    CBaseEvent* event = Comm().GetFirstEvent();
    CBaseEvent* above = Comm().GetNextEvent();
    ASSERT_NE(event, nullptr);
    ASSERT_NE(above, nullptr);
    const uint32_t keptEvent = Run().m_eventId;
    Run().m_eventId = event->m_id;
    const std::string track = Run().GetTrack() != nullptr ? Run().GetTrack()->GetName() : std::string();
    const std::string lineupOf = TranslateKey("lgHeader_Lineup_of");
    const uint32_t kept = event->m_parentId;
    // The operator's last export of the line-up was HTML.
    AppProfile().WriteProfileInt("ListCtrl", TranslateKey("lgLabel_Save_Lineup"), 3);
    struct Case {
        uint32_t parent;
        std::string second;
    };
    const Case cases[] = {{above->m_id, above->GetName() + " on " + track}, {CBaseEvent::kNone, " on " + track}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second);
        event->m_parentId = c.parent;
        CLineupDialog dialog;
        Open(dialog, 1);
        Rows(RM_LAPVIEW_ALL_ROWS, Race());
        dialog.OpenForLap();
        dialog.MakeLineup();
        ASSERT_TRUE(WaitDone(dialog));
        const std::string path = m_env.DataFolder() + "/lineup.html";
        std::filesystem::remove(path);
        WhenOpen<QFileDialog>([path](QFileDialog* files) { ChooseFile(files, path); });
        dialog.GetDlgItem<QPushButton>(CLineupDialog::kSaveId)->click();
        const std::string html = ReadWholeFile(path);
        EXPECT_NE(html.find("<title>" + lineupOf + " " + event->GetName() + " " + Run().GetName() + "</title>"),
                  std::string::npos)
            << html;
        EXPECT_NE(html.find(">" + c.second + "</div>"), std::string::npos) << html;
        EXPECT_NE(html.find(">" + lineupOf + " " + event->GetName() + " - " + Run().GetName() + "</div>"),
                  std::string::npos)
            << html;
    }
    event->m_parentId = kept;
    Run().m_eventId = keptEvent;
}

}  // namespace
}  // namespace ravelo::test
