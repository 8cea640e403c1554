// The assign-passing window on a result-manager client fed module 5's messages and views: which
// passings queue, the window as each kind shows it, what Assign and Delete send for competitor
// and driver items, the numbers handed to a competitor without transponder, and what drops the
// queue.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidgetItem>

#include <cstring>
#include <string>
#include <vector>

#include "Libraries/TimingPage/AssignPassingDialog.h"
#include "Libraries/TimingPage/camera/CMComm.h"
#include "Libraries/TimingPage/camera/CameraLanguageTexts.h"
#include "Libraries/TimingPage/camera/FrameViewerCtrl.h"
#include "console/controls/ZTLDateTimeCtrl.h"
#include "console/controls/ZTLTreeCtrl.h"
#include "framework/data/BaseRun.h"
#include "framework/data/DataMessages.h"
#include "framework/views/RMMessages.h"
#include "framework/views/TTView.h"
#include "platform/MessageBox.h"
#include "tests/timingpage/CameraHello.h"
#include "tests/timingpage/OperatorDialogFixture.h"
#include "tests/views/ViewTestSupport.h"

namespace ravelo::test {
namespace {

constexpr uint32_t kNone = 0xFFFFFFFF;
constexpr int64_t kTenOClock = 10 * 3600 * 1000000ll;

const CViewWriter& Combined()
{
    static const CViewWriter writer(
        {{"lgHeader_No", kCellString}, {"lgHeader_Run_or_Group", kCellDWord}, {"lgHeader_CompetitorID", kCellDWord}});
    return writer;
}
const CViewWriter& Results()
{
    static const CViewWriter writer({{"lgHeader_No", kCellString}, {"lgHeader_HasManuals", kCellDWord}});
    return writer;
}

class AssignPassingDialogTest : public OperatorDialogFixture {
protected:
    void TearDown() override
    {
        platform::SetMessageBoxHandler({});
        OperatorDialogFixture::TearDown();
    }
    void Open(CAssignPassingDialog& dialog)
    {
        // The data set's run belongs to no event it holds: it goes to the first one.
        ASSERT_NE(Comm().GetFirstEvent(), nullptr);
        Run().m_eventId = Comm().GetFirstEvent()->m_id;
        dialog.Initialize(&m_module, &Comm(), nullptr, nullptr, nullptr, nullptr);
        dialog.SetRun(&Run());
        Rows(RM_LAPVIEW_ALL_ROWS, {});
        Clear();
    }
    void RunCompetitors(const std::vector<SEntry>& list) { Send(RUN_SUBSCRIBE, kRun, list); }
    void EventCompetitors(const std::vector<SEntry>& list) { Send(EVENT_SUBSCRIBE, Run().m_eventId, list); }
    // The views as module 5 serves them once the window opened them: rows of (number, owner, id).
    static void Views(CAssignPassingDialog& dialog, const std::vector<SRowDef>& combined,
                      const std::vector<SRowDef>& results = {})
    {
        ASSERT_NE(dialog.GetCompetitorsView(), nullptr);
        Results().ApplyLayout(*dialog.GetResultsView());
        Results().ApplyWhole(*dialog.GetResultsView(), {}, results);
        Combined().ApplyLayout(*dialog.GetCompetitorsView());
        Combined().ApplyWhole(*dialog.GetCompetitorsView(), {}, combined);
    }
    static std::string Owner(uint32_t owner) { return std::to_string(owner); }

    static SRMLapRowFields Passing(uint32_t kind, int64_t seconds, uint32_t competitor = kNone)
    {
        SRMLapRowFields f;
        f.m_flags = kind << 2;
        f.m_competitorId = competitor;
        f.m_transponder = 0;
        f.m_passingTime = kTenOClock + seconds * kOneSecond;
        return f;
    }
    void Add(uint32_t key, const SRMLapRowFields& f) { Rows(RM_LAPVIEW_NEW_ROW, {{key, f}}); }

    struct SSent {
        uint32_t key;
        uint32_t transponder;
        uint32_t flags;
        int64_t time;
        bool operator==(const SSent&) const = default;
    };
    std::vector<SSent> SentRows() const
    {
        std::vector<SSent> out;
        for (const CMessage* m : Sent(RM_LAPVIEW_CHANGED_ROWS)) {
            const uint8_t* bytes = m->GetData();
            uint32_t count = 0;
            std::memcpy(&count, bytes + 4, 4);
            for (uint32_t i = 0; i < count; ++i) {
                const uint8_t* row = bytes + 8 + i * CRMLapViewRow::kClientFormSize;
                SSent sent{};
                std::memcpy(&sent.key, row, 4);
                std::memcpy(&sent.transponder, row + 4, 4);
                std::memcpy(&sent.flags, row + 17, 4);
                std::memcpy(&sent.time, row + 33, 8);
                out.push_back(sent);
            }
        }
        return out;
    }
    static std::string Label(CAssignPassingDialog& d, int id) { return d.GetDlgItem<QLabel>(id)->text().toStdString(); }
    static QTreeWidgetItem* Select(CAssignPassingDialog& d, uint32_t rowKey, int driver = -1)
    {
        QTreeWidgetItem* item = d.FindItem(rowKey);
        if (item != nullptr && driver >= 0)
            item = item->child(driver);
        d.GetTree()->setCurrentItem(item);
        return item;
    }
};

// Only unassigned photocell, manual and camera passings queue; each kind shows its header and
// whether its time can be changed, centred on the screen.
TEST_F(AssignPassingDialogTest, EachKindShowsItsHeaderAndTimeRule)
{
    const struct {
        const char* name;
        SRMLapRowFields row;
        bool queued;
        const char* header;
        bool timeEditable;
    } cases[] = {
        {"photocell 1", Passing(1, 5), true, "Assign a Photocell Passing", false},
        {"photocell 2", Passing(2, 5), true, "Assign a Photocell Passing", false},
        {"manual", Passing(3, 5), true, "Assign a Passing", true},
        {"camera input", Passing(6, 5), true, "Assign a camera input", true},
        {"transponder", Passing(0, 5), false, "", false},
        {"manual with a competitor", Passing(3, 5, 1), false, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CAssignPassingDialog dialog;
        Open(dialog);
        Add(20, c.row);
        EXPECT_EQ(dialog.GetBuffer().size(), c.queued ? 1u : 0u);
        EXPECT_EQ(dialog.isVisible(), c.queued);
        if (!c.queued)
            continue;
        EXPECT_EQ(Label(dialog, CAssignPassingDialog::kHeaderTextId), c.header);
        EXPECT_EQ(dialog.GetDlgItem<CZTLDateTimeCtrl>(CAssignPassingDialog::kPickerId)->isEnabled(), c.timeEditable);
        EXPECT_EQ(dialog.GetDlgItem<CZTLDateTimeCtrl>(CAssignPassingDialog::kPickerId)->GetTime(), c.row.m_passingTime);
        EXPECT_EQ(Label(dialog, CAssignPassingDialog::kBufferCountId), "In buffer: 0");
        const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
        EXPECT_LE((dialog.frameGeometry().center() - centre).manhattanLength(), 4);
        if (((c.row.m_flags >> 2) & 7u) == 1) {
            Views(dialog, {{1, 0, {"7", Owner(kRun), "1"}}});
            SaveScreenshot(dialog, "assign_passing_photocell");
        }
    }
}

// Two manual passings: the first shown with one in the buffer; assigning it to a run competitor
// sends his transponder with the picked time and in-pits mark, and shows the second.
TEST_F(AssignPassingDialogTest, AssigningTheFirstShowsTheNext)
{
    CAssignPassingDialog dialog;
    Open(dialog);
    RunCompetitors({{1, "7", {1007}}, {2, "8", {1008}}});
    Add(20, Passing(3, 5));
    Add(21, Passing(3, 9));
    Views(dialog, {{1, 0, {"7", Owner(kRun), "1"}}, {2, 0, {"8", Owner(kRun), "2"}}},
          {{1, 0, {"7", "0"}}, {2, 0, {"8", "1"}}});
    EXPECT_EQ(dialog.GetBuffer(), (std::vector<uint32_t>{20, 21}));
    EXPECT_EQ(Label(dialog, CAssignPassingDialog::kBufferCountId), "In buffer: 1");
    // Competitor 8 has manual passings already: he stands under the first root.
    EXPECT_EQ(dialog.FindItem(1)->parent(), dialog.GetRunRoot());
    EXPECT_EQ(dialog.FindItem(2)->parent(), dialog.GetManualRoot());
    EXPECT_EQ(dialog.FindItem(1)->text(0).toStdString(), "7 - Driver 7");
    SaveScreenshot(dialog, "assign_passing_manual");

    // Nothing selected, or a root: nothing happens.
    dialog.GetTree()->setCurrentItem(dialog.GetRunRoot());
    dialog.Assign();
    EXPECT_TRUE(SentRows().empty());
    EXPECT_EQ(dialog.GetBuffer().size(), 2u);

    Select(dialog, 1);
    dialog.GetDlgItem<QCheckBox>(CAssignPassingDialog::kInPitsId)->setChecked(true);
    dialog.Assign();
    EXPECT_EQ(SentRows(),
              (std::vector<SSent>{{20, 1007, (3u << 2) | CRMLapViewRow::kFlagPit, kTenOClock + 5 * kOneSecond}}));
    // A competitor with a transponder is not changed.
    EXPECT_TRUE(Sent(COMPETITOR_MODIFY).empty());
    EXPECT_EQ(dialog.FindItem(1)->parent(), dialog.GetManualRoot());
    EXPECT_EQ(dialog.GetBuffer(), (std::vector<uint32_t>{21}));
    EXPECT_EQ(Label(dialog, CAssignPassingDialog::kBufferCountId), "In buffer: 0");
    EXPECT_FALSE(dialog.GetDlgItem<QCheckBox>(CAssignPassingDialog::kInPitsId)->isChecked());
    EXPECT_EQ(dialog.GetDlgItem<CZTLDateTimeCtrl>(CAssignPassingDialog::kPickerId)->GetTime(),
              kTenOClock + 9 * kOneSecond);

    // The result manager links the second meanwhile: it leaves the buffer and the window hides.
    Rows(RM_LAPVIEW_CHANGED_ROWS, {{21, Passing(3, 9, 2)}});
    EXPECT_TRUE(dialog.GetBuffer().empty());
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.GetCompetitorsView(), nullptr);
}

// The transponder a passing gets, by the picked item and what the competitor holds: his own, his
// driver's, or for none the first number from 10000 no run competitor holds; a driver marks its
// index + 1 in the top three bits. An event competitor joins the run.
TEST_F(AssignPassingDialogTest, TheTransponderByItemAndCompetitor)
{
    constexpr uint32_t kEventCompetitor = 40;
    const struct {
        const char* name;
        bool event;
        std::vector<uint32_t> transponders;
        int driver;
        uint32_t sent;
        std::vector<SSentCompetitor> added;
        std::vector<SSentCompetitor> changed;
    } cases[] = {
        {"run competitor", false, {1009}, -1, 1009, {}, {}},
        {"driver 2 of one transponder", false, {1009}, 1, 1009u | (2u << 29), {}, {}},
        {"driver 2 of two transponders", false, {1009, 2009}, 1, 2009, {}, {}},
        {"run competitor without transponder", false, {}, -1, 10002, {}, {{kRun, "9", {10002}}}},
        {"zero transponder, driver 1", false, {0}, 0, 10002u | (1u << 29), {}, {{kRun, "9", {10002}}}},
        {"event competitor without transponder", true, {}, -1, 10002, {{kRun, "9", {10002}}}, {}},
        {"event competitor with transponder", true, {1009}, -1, 1009, {{kRun, "9", {1009}}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CAssignPassingDialog dialog;
        Open(dialog);
        // Run numbers 10000 and 10001 are taken, also with a marker in the top bits.
        std::vector<SEntry> run = {{1, "7", {10000}}, {2, "8", {10001u | (1u << 29)}}};
        if (!c.event)
            run.push_back({3, "9", c.transponders, {"Anna", "Bert"}});
        RunCompetitors(run);
        // The event's competitors come once the shown window follows them.
        Add(20, Passing(3, 5));
        if (c.event)
            EventCompetitors({{kEventCompetitor, "9", c.transponders, {"Anna", "Bert"}}});
        const uint32_t owner = c.event ? Run().m_eventId : kRun;
        Views(dialog, {{5, 0, {"9", Owner(owner), std::to_string(c.event ? kEventCompetitor : 3)}}});
        ASSERT_NE(dialog.FindItem(5), nullptr);
        ASSERT_EQ(dialog.FindItem(5)->childCount(), 2);
        EXPECT_EQ(dialog.FindItem(5)->child(1)->text(0).toStdString(), "2 - Bert");
        Select(dialog, 5, c.driver);
        Clear();
        dialog.Assign();
        EXPECT_EQ(SentCompetitors(COMPETITOR_ADD), c.added);
        EXPECT_EQ(SentCompetitors(COMPETITOR_MODIFY), c.changed);
        EXPECT_TRUE(dialog.GetBuffer().empty());
        // A competitor given a number: the passing waits until the run holds it, or the result
        // manager would find nobody with it.
        const bool waits = !c.added.empty() || !c.changed.empty();
        EXPECT_EQ(dialog.GetWaitingCount(), waits ? 1u : 0u);
        if (waits) {
            EXPECT_TRUE(SentRows().empty());
            const std::vector<uint32_t> held = (c.added.empty() ? c.changed : c.added)[0].transponders;
            Send(c.added.empty() ? COMPETITOR_MODIFY : COMPETITOR_ADD, kRun, {{c.added.empty() ? 3u : 44u, "9", held}});
            EXPECT_EQ(dialog.GetWaitingCount(), 0u);
        }
        ASSERT_EQ(SentRows().size(), 1u);
        EXPECT_EQ(SentRows()[0].transponder, c.sent);
    }
}

// When every number from 10000 to 15999 is held, the operator hears it and nothing is assigned.
TEST_F(AssignPassingDialogTest, NoFreeNumberAssignsNothing)
{
    CAssignPassingDialog dialog;
    Open(dialog);
    std::vector<SEntry> run;
    for (uint32_t n = CAssignPassingDialog::kFirstFreeNumber; n <= CAssignPassingDialog::kLastFreeNumber; ++n)
        run.push_back({n, std::to_string(n), {n}});
    run.push_back({1, "1", {}});
    RunCompetitors(run);
    Add(20, Passing(3, 5));
    Views(dialog, {{5, 0, {"1", Owner(kRun), "1"}}});
    std::vector<std::string> boxes;
    platform::SetMessageBoxHandler([&](const std::string& text, const std::string&, uint32_t) {
        boxes.push_back(text);
        return IDOK;
    });
    Select(dialog, 5);
    dialog.Assign();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("10000 to 15999"), std::string::npos) << boxes[0];
    EXPECT_TRUE(SentRows().empty());
    EXPECT_TRUE(Sent(COMPETITOR_MODIFY).empty());
    EXPECT_EQ(dialog.GetBuffer().size(), 1u);
}

// A row the passing list hands in with a competitor: OK and no tree; it writes only the time and
// the in-pits mark. Delete marks the shown row; Close drops the rest unchanged.
TEST_F(AssignPassingDialogTest, HandedInRowsDeleteAndClose)
{
    CAssignPassingDialog dialog;
    Open(dialog);
    RunCompetitors({{1, "7", {1007}}});
    SRMLapRowFields held = Passing(3, 5, 1);
    held.m_transponder = 1007;
    Add(19, held);
    ASSERT_TRUE(dialog.GetBuffer().empty());
    dialog.AddRow(*Comm().GetLapView(kRun)->FindRow(19));
    dialog.AddRow(*Comm().GetLapView(kRun)->FindRow(19));
    Add(20, Passing(3, 7));
    Add(21, Passing(1, 8));
    EXPECT_EQ(dialog.GetBuffer(), (std::vector<uint32_t>{19, 20, 21}));
    EXPECT_EQ(dialog.GetDlgItem<QPushButton>(IDOK)->text().toStdString(), "OK");
    EXPECT_FALSE(dialog.GetTree()->isEnabled());
    SaveScreenshot(dialog, "assign_passing_handed_in");

    dialog.GetDlgItem<CZTLDateTimeCtrl>(CAssignPassingDialog::kPickerId)->SetTime(kTenOClock + 6 * kOneSecond);
    dialog.GetDlgItem<QCheckBox>(CAssignPassingDialog::kInPitsId)->setChecked(true);
    dialog.Assign();
    EXPECT_EQ(SentRows(),
              (std::vector<SSent>{{19, 1007, (3u << 2) | CRMLapViewRow::kFlagPit, kTenOClock + 6 * kOneSecond}}));
    EXPECT_EQ(dialog.GetDlgItem<QPushButton>(IDOK)->text().toStdString(), "Assign");
    EXPECT_TRUE(dialog.GetTree()->isEnabled());

    Clear();
    dialog.Delete();
    EXPECT_EQ(SentRows(),
              (std::vector<SSent>{{20, 0, (3u << 2) | CRMLapViewRow::kFlagDeleted, kTenOClock + 7 * kOneSecond}}));
    EXPECT_EQ(dialog.GetBuffer(), (std::vector<uint32_t>{21}));

    Clear();
    dialog.OnCancel();
    EXPECT_TRUE(dialog.GetBuffer().empty());
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(Sent(RM_LAPVIEW_CHANGED_ROWS).empty());
}

// A camera passing shows its photo right of the tree while the camera server is linked: the
// finish camera asked once per passing for its UTC time, or its RTC time without one; a manual
// passing, or a camera passing without the server, shows none.
TEST_F(AssignPassingDialogTest, ACameraPassingShowsItsPhotoWhileTheCameraServerIsLinked)
{
    constexpr int64_t kCameraPc = 0x0000AA0000000001;
    constexpr int64_t kUtc = 1'700'000'000'250'000;
    static const bool registered = RegisterLanguageTable(CameraLanguageTable());
    (void)registered;
    CCMComm camera(&m_module);
    CAssignPassingDialog dialog;
    ASSERT_NE(Comm().GetFirstEvent(), nullptr);
    Run().m_eventId = Comm().GetFirstEvent()->m_id;
    dialog.Initialize(&m_module, &Comm(), &camera, nullptr, nullptr, nullptr);
    dialog.SetRun(&Run());
    Rows(RM_LAPVIEW_ALL_ROWS, {});
    const auto requests = [&] {
        std::vector<std::tuple<uint32_t, uint32_t, int64_t>> out;
        for (const CMessage* m : Sent(CCMComm::kFrames)) {
            uint32_t cam = 0, base = 0;
            int64_t time = 0;
            std::memcpy(&cam, m->GetData() + 8, 4);
            std::memcpy(&base, m->GetData() + 12, 4);
            std::memcpy(&time, m->GetData() + 16, 8);
            out.emplace_back(cam, base, time);
        }
        return out;
    };
    SRMLapRowFields unlinked = Passing(CRMLapViewRow::kKindCamera, 5);
    unlinked.m_timeB = kUtc;
    Add(1, unlinked);
    ASSERT_TRUE(dialog.isVisible());
    ASSERT_NE(dialog.GetViewer(), nullptr);
    EXPECT_FALSE(dialog.GetViewer()->isVisibleTo(&dialog)) << "no camera server";
    EXPECT_TRUE(requests().empty());
    const int narrow = dialog.width();
    dialog.OnCancel();
    Clear();

    camera.OnModuleState(CCMComm::kModuleId, 111, kCameraPc, true);
    SendCameraHello(camera, 111, kCameraPc);
    ASSERT_TRUE(camera.IsConnected());
    SRMLapRowFields utc = Passing(CRMLapViewRow::kKindCamera, 6);
    utc.m_timeA = kUtc - 3'600'000'000;
    utc.m_timeB = kUtc;
    SRMLapRowFields rtc = Passing(CRMLapViewRow::kKindCamera, 7);
    rtc.m_timeA = kUtc - 1'000'000;
    rtc.m_timeB = 0;
    Add(2, utc);
    Add(3, rtc);
    Add(4, Passing(CRMLapViewRow::kKindManual, 8));
    ASSERT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.GetViewer()->isVisibleTo(&dialog));
    EXPECT_GT(dialog.width(), narrow) << "the window widens to the photo";
    EXPECT_GE(dialog.GetViewer()->geometry().left(), dialog.GetTree()->geometry().right());
    SaveScreenshot(dialog, "assign_passing_camera");
    // Row 3 and 4 arriving showed row 2 again: it is not asked for again.
    using Request = std::tuple<uint32_t, uint32_t, int64_t>;
    EXPECT_EQ(requests(), (std::vector<Request>{{0x101, 1, kUtc}}));
    dialog.Delete();
    EXPECT_EQ(requests(), (std::vector<Request>{{0x101, 1, kUtc}, {0x101, 0, kUtc - 1'000'000}}));
    dialog.Delete();
    EXPECT_FALSE(dialog.GetViewer()->isVisibleTo(&dialog)) << "a manual passing has no photo";
    EXPECT_EQ(requests().size(), 2u);
}

}  // namespace
}  // namespace ravelo::test
