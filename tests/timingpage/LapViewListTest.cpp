// The timing console's passing list offscreen, on a result-manager client fed module 5's messages
// and a decoder-manager client told the appliance link's state: following the newest passing,
// the competitor filter, the mark commands as change sets or appliance updates, dragging manual
// passings, the switch-transponder menu and the cell colours.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <QFileDialog>
#include <QLineEdit>
#include <QPaintEvent>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

#include "Libraries/TimingPage/LapViewListCtrl.h"
#include "Libraries/TimingPage/TimingLanguageTexts.h"
#include "Libraries/Wizards/ExportPassingDialog.h"
#include "Libraries/Wizards/WizardsLanguageTexts.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/Profile.h"
#include "console/controls/UITheme.h"
#include "console/controls/ZTLMenu.h"
#include "console/widgets/WidgetsLanguageTexts.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/DataLanguageTexts.h"
#include "framework/kernel/LanguageTable.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/TimeTexts.h"
#include "framework/views/DMComm.h"
#include "framework/views/DMMessages.h"
#include "framework/views/RMLapView.h"
#include "framework/views/ViewLanguageTexts.h"
#include "tests/feeds/LapRowServerBody.h"
#include "tests/support/EnvironmentGuard.h"
#include "tests/support/Files.h"
#include "tests/support/GlobalGuards.h"
#include "tests/support/LanguageFiles.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/ScriptPeer.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitUntil.h"
#include "tests/timingpage/ApplianceLink.h"
#include "tests/views/RMCommFixture.h"

namespace ravelo::test {
namespace {

using UIThemeGuard = GlobalGuard<CUITheme, g_pUITheme>;

constexpr uint32_t kRun = kOtherRun;
constexpr uint32_t kFlag = 0xFFFFFFFF;  // competitor of a flag row
constexpr int64_t kSecond = 1000000;
constexpr uint32_t kManual = CRMLapViewRow::kKindManual;
constexpr uint32_t kFlagKind = CRMLapViewRow::kKindFlag;

int64_t Clock(int h, int m, int s, int ms = 0) { return ((h * 60LL + m) * 60LL + s) * kSecond + ms * 1000LL; }

struct SRow {
    uint32_t key;
    uint32_t competitor;
    int64_t time;
    uint32_t kind = 0;
    uint32_t extraFlags = 0;
    uint32_t transponder = 0;
    uint32_t manualEvent = 0;  // the backup-transponder field of a manual passing
    uint16_t lead = 1;
    int64_t lapTime = 60 * kSecond;
    int64_t utc = SRMLapRowFields::kNoTime;
};

// A changed row as the client sent it: key, flags, transponder and passing time.
struct SSentRow {
    uint32_t key;
    uint32_t flags;
    uint32_t transponder;
    int64_t time;
};

template <class T>
T At(const uint8_t* bytes, size_t offset)
{
    T value;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}

class LapViewListTest : public RMCommFixture {
protected:
    void SetUp() override
    {
        QtTestApp();
        static const bool registered =
            RegisterLanguageTable(ControlsLanguageTable()) && RegisterLanguageTable(WidgetsLanguageTable()) &&
            RegisterLanguageTable(TimingLanguageTable()) && RegisterLanguageTable(WizardsLanguageTable()) &&
            RegisterLanguageTable(ViewLanguageTable()) && RegisterLanguageTable(DataLanguageTable()) &&
            RegisterLanguageTable(KernelLanguageTable());
        (void)registered;
        m_languages.Init(m_env.Package().GetFolder(CPackage::kFolderProgram));
        m_theme.Build();
        std::filesystem::create_directories(m_env.DataFolder() + "/Config");
        AppProfile().SetPath(m_env.ConfigFile("Ravelo.ini"));
        Load();
    }
    void TearDown() override { AppProfile().SetPath(""); }

    // Competitors with ids and numbers; a minimum lap time on the first when given.
    void Competitors(const std::vector<std::pair<uint32_t, std::string>>& list, int64_t minimumLap = 0)
    {
        Deliver(RUN_SUBSCRIBE, [&](CMessage& m) {
            m.Write(kRun).Write(static_cast<uint32_t>(list.size()));
            for (size_t i = 0; i < list.size(); ++i) {
                CBaseCompetitor c;
                c.m_id = list[i].first;
                c.m_number = list[i].second;
                c.m_registration = list[i].second;
                c.m_firstName = "Driver";
                c.m_lastName = list[i].second;
                c.m_transponders.push_back(1000 + list[i].first);
                if (i == 0)
                    c.m_minimumLapTime = minimumLap;
                c.Serialize(m, false);
            }
            m.Write(uint32_t{0});
        });
    }
    static SRMLapRowFields Fields(const SRow& r)
    {
        SRMLapRowFields f;
        f.m_competitorId = r.competitor;
        f.m_flags = (r.kind << 2) | r.extraFlags;
        f.m_transponder = r.transponder;
        f.m_backupTransponder = r.manualEvent;
        f.m_lapCount = 1;
        f.m_lead = r.lead;
        f.m_passingTime = r.time;
        f.m_lapTime = r.lapTime;
        f.m_timeB = r.utc;
        f.m_marker = 0;
        return f;
    }
    void Rows(uint16_t type, const std::vector<SRow>& rows)
    {
        Deliver(type, [&](CMessage& m) {
            m.Write(kRun);
            if (type != RM_LAPVIEW_NEW_ROW)
                m.Write(static_cast<uint32_t>(rows.size()));
            for (const SRow& r : rows) {
                m.Write(r.key);
                WriteLapRowServerBody(m, Fields(r));
            }
        });
    }
    // The list on the run; the competitors answer the subscription the lap view makes.
    void Open(const std::vector<std::pair<uint32_t, std::string>>& competitors, const std::vector<SRow>& rows,
              int height = 300, int64_t minimumLap = 0)
    {
        Run().m_type = CBaseRun::kTypeRace;
        m_list.Init(nullptr, &Comm(), &m_dm, nullptr);
        m_list.LoadColumnSettings("OperatorLapViewListCtrl");
        m_list.resize(900, height);
        m_list.show();
        m_list.SetRun(&Run());
        Competitors(competitors, minimumLap);
        Rows(RM_LAPVIEW_ALL_ROWS, rows);
        Clear();
    }
    CBaseRun& Run() { return *Comm().GetRun(kRun); }
    void Select(const std::vector<int>& indices)
    {
        m_list.SelectAll(false);
        for (int index : indices)
            m_list.SetItemState(index, LVIS_SELECTED, LVIS_SELECTED);
    }
    // The rows of every 0x8002 the client sent.
    std::vector<SSentRow> SentRows() const
    {
        std::vector<SSentRow> out;
        for (const CMessage* m : Sent(RM_LAPVIEW_CHANGED_ROWS)) {
            const uint8_t* bytes = m->GetData();
            const uint32_t count = At<uint32_t>(bytes, 4);
            for (uint32_t i = 0; i < count; ++i) {
                const uint8_t* row = bytes + 8 + i * CRMLapViewRow::kClientFormSize;
                out.push_back(
                    {At<uint32_t>(row, 0), At<uint32_t>(row, 17), At<uint32_t>(row, 4), At<int64_t>(row, 33)});
            }
        }
        return out;
    }
    // The appliance link as module 3 reports it.
    void ApplianceLink(uint32_t connected, uint32_t changesAllowed)
    {
        ReportApplianceLink(m_dm, connected, changesAllowed);
        Clear();
    }
    // The 339s sent: time, manual-event id, transponder, deleted, invalid, pit.
    struct SManual {
        int64_t time;
        uint32_t id;
        uint32_t transponder;
        uint8_t deleted;
        uint8_t invalid;
        uint8_t pit;
        bool operator==(const SManual&) const = default;
    };
    std::vector<SManual> SentManualEvents() const
    {
        std::vector<SManual> out;
        for (const CMessage* m : Sent(DM_UPDATE_MANUAL_EVENT)) {
            const uint8_t* b = m->GetData();
            out.push_back({At<int64_t>(b, 0), At<uint32_t>(b, 8), At<uint32_t>(b, 12), b[16], b[17], b[18]});
        }
        return out;
    }

    // The application comes before the list widget below.
    bool m_app = [] {
        QtTestApp();
        return true;
    }();
    CLanguages m_languages;
    LanguagesGuard m_languagesGuard{&m_languages};
    CUITheme m_theme;
    UIThemeGuard m_themeGuard{&m_theme};
    CDMComm m_dm{&m_module};
    CLapViewListCtrl m_list;
};

std::vector<SRow> Passings(int count, uint32_t competitors)
{
    std::vector<SRow> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back({static_cast<uint32_t>(100 + i), static_cast<uint32_t>(1 + i % competitors), Clock(10, 0, i * 5),
                        0, 0, 1001u + static_cast<uint32_t>(i % competitors)});
    return rows;
}

// Rows come in passing order; a new passing is followed at the bottom and leaves a list that the
// operator scrolled up alone.
TEST_F(LapViewListTest, TheListFollowsTheNewestPassingOnlyFromTheLastPage)
{
    std::vector<SRow> rows = Passings(40, 3);
    std::swap(rows[3], rows[20]);
    Open({{1, "1"}, {2, "2"}, {3, "3"}}, rows, 200);
    ASSERT_EQ(m_list.GetItemCount(), 40);
    for (int i = 1; i < 40; ++i)
        ASSERT_LT(m_list.GetRow(i - 1)->m_passingTime, m_list.GetRow(i)->m_passingTime) << i;
    QScrollBar* bar = m_list.verticalScrollBar();
    EXPECT_EQ(bar->value(), bar->maximum()) << "the loaded list shows its last row";

    Rows(RM_LAPVIEW_NEW_ROW, {{200, 1, Clock(10, 4, 0), 0, 0, 1001}});
    EXPECT_EQ(m_list.GetItemCount(), 41);
    EXPECT_EQ(bar->value(), bar->maximum()) << "followed at the bottom";
    EXPECT_EQ(m_list.GetItemTextUTF8(40, m_list.FindColumnIndex(1)), "1");
    test::SaveScreenshot(m_list, "LapViewList");

    bar->setValue(0);
    Rows(RM_LAPVIEW_NEW_ROW, {{201, 2, Clock(10, 4, 5), 0, 0, 1002}});
    EXPECT_EQ(m_list.GetItemCount(), 42);
    EXPECT_EQ(bar->value(), 0) << "a scrolled-up list stays where the operator left it";
}

// What the list's viewport painted, as one region.
class CPaintedRegion : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
    QRegion painted;
};

// A new passing: coming last on a list that shows all its rows, it is drawn alone; coming late
// (its time before others), its place and every row below, whose numbers moved, are drawn again;
// coming last on a full list that follows it, the rows move up and only it is drawn.
TEST_F(LapViewListTest, ANewPassingDrawsTheRowsFromItsPlaceDownAndALastOneAlone)
{
    const struct {
        const char* name;
        int rows;
        int height;
        int64_t time;
        int place;
        bool alone;
    } cases[] = {
        {"last", 10, 400, Clock(10, 1, 0), 10, true},
        {"late", 10, 400, Clock(10, 0, 12), 3, false},
        {"followed", 40, 200, Clock(10, 4, 0), 40, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Open({{1, "1"}, {2, "2"}, {3, "3"}}, Passings(c.rows, 3), c.height);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_list));
        QTest::qWait(20);
        CPaintedRegion region;
        m_list.viewport()->installEventFilter(&region);
        Rows(RM_LAPVIEW_NEW_ROW, {{200, 1, c.time, 0, 0, 1001}});
        ASSERT_EQ(m_list.GetItemCount(), c.rows + 1);
        ASSERT_EQ(m_list.GetRow(c.place)->m_key, 200u);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !region.painted.isEmpty(); }, 2000));
        QTest::qWait(20);
        m_list.viewport()->removeEventFilter(&region);
        const QRect moved =
            m_list.GetItemRect(c.place).united(m_list.GetItemRect(c.rows)).intersected(m_list.viewport()->rect());
        EXPECT_TRUE(region.painted.contains(QRect(0, moved.top(), m_list.viewport()->width(), moved.height())));
        if (c.alone) {
            EXPECT_GE(region.painted.boundingRect().top(), moved.top()) << "no row above it";
        }
        EXPECT_EQ(m_list.GetItemTextUTF8(c.rows, m_list.FindColumnIndex(0)), std::to_string(c.rows + 1));
    }
    const QScrollBar* bar = m_list.verticalScrollBar();
    EXPECT_EQ(bar->value(), bar->maximum()) << "the full list followed its newest passing";
    test::SaveScreenshot(m_list, "LapViewListFollowed");
}

// Filtered to competitor 7, a new flag row joins the list and competitor 9's passing does not;
// showing all again brings every row back.
TEST_F(LapViewListTest, AFilterTakesNewFlagsAndItsCompetitorsPassingsOnly)
{
    std::vector<std::pair<uint32_t, std::string>> list;
    for (uint32_t id = 1; id <= 9; ++id)
        list.push_back({id, std::to_string(id)});
    Open(list, Passings(18, 9));
    m_list.ShowPassingsOf({7});
    ASSERT_EQ(m_list.GetItemCount(), 2);
    Rows(RM_LAPVIEW_NEW_ROW, {{300, kFlag, Clock(10, 5, 0), kFlagKind, 2u << 16}});
    Rows(RM_LAPVIEW_NEW_ROW, {{301, 9, Clock(10, 5, 1), 0, 0, 1009}});
    ASSERT_EQ(m_list.GetItemCount(), 3);
    EXPECT_EQ(m_list.GetRow(2)->m_key, 300u);
    m_list.ShowAllPassings();
    EXPECT_EQ(m_list.GetItemCount(), 20);
}

// Delete on a selection of a passing and a flag marks both; invalidate leaves the flag; validate
// and undelete clear the marks. Each goes out as one change set.
TEST_F(LapViewListTest, MarkCommandsGoOutAsOneChangeSetAndInvalidateSkipsFlags)
{
    Open({{1, "1"}, {2, "2"}},
         {{10, 1, Clock(10, 0, 0), 0, 0, 1001},
          {11, kFlag, Clock(10, 0, 1), kFlagKind, 1u << 16},
          {12, 2, Clock(10, 0, 2), 0, CRMLapViewRow::kFlagDeleted | CRMLapViewRow::kFlagSecondMarker, 1002}});
    const struct {
        unsigned command;
        std::vector<int> selection;
        std::vector<std::pair<uint32_t, uint32_t>> keysAndMarks;  // the deleted and invalid bits
    } cases[] = {
        {CLapViewListCtrl::kDelete, {0, 1}, {{10, 1}, {11, 1}}},
        {CLapViewListCtrl::kInvalidate, {0, 1}, {{10, 2}}},
        {CLapViewListCtrl::kUndelete, {2}, {{12, 2}}},
        {CLapViewListCtrl::kValidate, {2}, {{12, 1}}},
    };
    for (const auto& c : cases) {
        Clear();
        Select(c.selection);
        m_list.OnCommand(c.command);
        EXPECT_EQ(Sent(RM_LAPVIEW_CHANGED_ROWS).size(), 1u) << c.command;
        std::vector<std::pair<uint32_t, uint32_t>> seen;
        for (const SSentRow& row : SentRows()) {
            seen.push_back({row.key, row.flags & 3u});
            if (c.command == CLapViewListCtrl::kInvalidate || c.command == CLapViewListCtrl::kValidate) {
                EXPECT_NE(row.flags & CRMLapViewRow::kFlagMarker6, 0u) << "set by hand";
            }
        }
        EXPECT_EQ(seen, c.keysAndMarks) << c.command;
        EXPECT_EQ(m_list.GetSelectedCount(), 0);
    }
}

// A manual passing of the appliance goes to module 3 as 339 while the link is up with changes
// allowed; without the allowance it is a change set like any other row.
TEST_F(LapViewListTest, AnAppliancesManualPassingIsChangedAtTheApplianceOnlyWhileChangesAreAllowed)
{
    const int64_t time = Clock(10, 0, 5);
    Open({{1, "1"}, {2, "2"}}, {{10, 1, time, kManual, 0, 1001, 77}, {11, 2, Clock(10, 0, 9), 0, 0, 1002}});
    for (const uint32_t allowed : {1u, 0u}) {
        ApplianceLink(1, allowed);
        EXPECT_EQ(m_list.IsApplianceRule(), allowed != 0);
        Select({0});
        m_list.OnCommand(CLapViewListCtrl::kDelete);
        if (allowed != 0) {
            EXPECT_EQ(SentManualEvents(), (std::vector<SManual>{{time + GetTimeZoneBiasMicros(), 77, 1001, 1, 0, 0}}));
            EXPECT_TRUE(Sent(RM_LAPVIEW_CHANGED_ROWS).empty());
        } else {
            EXPECT_TRUE(SentManualEvents().empty());
            ASSERT_EQ(SentRows().size(), 1u);
            EXPECT_EQ(SentRows()[0].flags & 1u, 1u);
        }
    }
}

// A manual passing at 10:00:05 dropped on a row before it lands a millisecond before that row,
// dropped on a later one a millisecond after it; under the appliance rule the drop sends 339 with
// the target's transponder.
TEST_F(LapViewListTest, ADroppedManualPassingTakesTheTargetsTimeAndUnderTheApplianceItsTransponder)
{
    Open({{1, "1"}, {2, "2"}, {3, "3"}}, {{10, 1, Clock(10, 0, 3), 0, 0, 1001},
                                          {11, 2, Clock(10, 0, 5), kManual, 0, 1002, 55},
                                          {12, 3, Clock(10, 0, 7), 0, 0, 1003}});
    const struct {
        int target;
        int64_t time;
    } drops[] = {{0, Clock(10, 0, 2, 999)}, {2, Clock(10, 0, 7, 1)}};
    for (const auto& d : drops) {
        Clear();
        m_list.DropRow(1, d.target);
        ASSERT_EQ(SentRows().size(), 1u);
        EXPECT_EQ(SentRows()[0].key, 11u);
        EXPECT_EQ(SentRows()[0].time, d.time);
        EXPECT_EQ(SentRows()[0].transponder, 1002u) << "only the time changes";
        EXPECT_TRUE(m_list.GetItemState(d.target, LVIS_SELECTED) != 0);
    }
    ApplianceLink(1, 1);
    m_list.DropRow(1, 2);
    EXPECT_EQ(SentManualEvents(),
              (std::vector<SManual>{{Clock(10, 0, 7, 1) + GetTimeZoneBiasMicros(), 55, 1003, 0, 0, 0}}));
    EXPECT_TRUE(Sent(RM_LAPVIEW_CHANGED_ROWS).empty());
    // Only manual passings and flags are dragged, and not while filtered.
    EXPECT_EQ(m_list.OnBeginDrag(0), 0);
    EXPECT_NE(m_list.OnBeginDrag(1), 0);
    m_list.ShowPassingsOf({2});
    EXPECT_EQ(m_list.OnBeginDrag(0), 0);
}

// The list's own English captions and menu texts, where other lists share the key with other
// texts; a selected language's own text of a caption key is shown instead.
TEST_F(LapViewListTest, CaptionsAndMenuTextsAreTheListsOwnUnlessALanguageHasItsOwn)
{
    Open({{1, "7"}, {2, "8"}}, {{10, 1, Clock(10, 0, 3), 0, 0, 1001}});
    const auto caption = [](const CLapViewListCtrl& list, unsigned long key) {
        const CZTLHeaderColumn* column = list.GetColumns().Lookup(key);
        return column != nullptr ? column->m_strCaption : std::string("(none)");
    };
    const std::pair<unsigned long, const char*> english[] = {{1, "No."}, {5, "Lap Tm"},     {12, "Photocell Time"},
                                                             {13, "Tx"}, {14, "Backup Tx"}, {0, "#"}};
    for (const auto& [key, text] : english)
        EXPECT_EQ(caption(m_list, key), text) << key;
    Select({0});
    CZTLMenu menu;
    ASSERT_TRUE(m_list.BuildContextMenu(menu));
    std::map<unsigned, std::string> texts;
    for (int i = 0; i < menu.GetMenuItemCount(); ++i)
        texts[menu.GetItem(i)->m_nCommand] = menu.GetItem(i)->m_pszText.toStdString();
    EXPECT_EQ(texts[CLapViewListCtrl::kMakeUnrelated], "Make &Unrelated");
    EXPECT_EQ(texts[CLapViewListCtrl::kShowPassingsOf], "&Show passings of selected competitor(s)");

    const std::string program = m_env.Package().GetFolder(CPackage::kFolderProgram);
    std::filesystem::create_directories(program + "/Languages");
    WriteWholeFile(program + "/Languages/German.lang",
                   MakeLanguageFile(7, 7, "Deutsch", {{"lgHeader_No", "Nr."}, {"lgHeader_Laptime", "Rundenzeit"}}));
    m_languages.Init(program);
    ASSERT_TRUE(m_languages.SelectLanguage(7));
    CLapViewListCtrl translated;
    translated.Init(nullptr, &Comm(), &m_dm, nullptr);
    EXPECT_EQ(caption(translated, 1), "Nr.");
    EXPECT_EQ(caption(translated, 5), "Rundenzeit");
    SaveScreenshot(m_list, "lap_view_list_captions");
}

// The submenu lists the other competitors by number value, 2 before 10, without the row's own;
// its commands are their own range, so ids that meet the list's fixed commands or pass 16 bits
// still switch the right competitors.
TEST_F(LapViewListTest, SwitchTransponderListsOthersByNumberAndSwitchesLargeIds)
{
    Open({{70000, "10"}, {33999, "2"}, {5, "5"}}, {{10, 70000, Clock(10, 0, 3), 0, 0, 71000}});
    Select({0});
    CZTLMenu menu;
    ASSERT_TRUE(m_list.BuildContextMenu(menu));
    const CZTLMenu* popup = nullptr;
    for (int i = 0; i < menu.GetMenuItemCount(); ++i)
        if (menu.GetItem(i)->m_pPopup != nullptr)
            popup = menu.GetItem(i)->m_pPopup;
    ASSERT_NE(popup, nullptr);
    std::vector<std::string> entries;
    for (int i = 0; i < popup->GetMenuItemCount(); ++i) {
        entries.push_back(popup->GetItem(i)->m_pszText.toStdString());
        EXPECT_GE(popup->GetItem(i)->m_nCommand, CLapViewListCtrl::kFirstSwitch);
    }
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].substr(0, 2), "2 ");
    EXPECT_EQ(entries[1].substr(0, 2), "5 ");
    EXPECT_NE(entries[0].find("\t["), std::string::npos) << "the first transponder";

    m_list.OnCommand(popup->GetItem(0)->m_nCommand);
    // One commit carries both changed competitors: the row's (70000) and 33999.
    ASSERT_EQ(Types().size(), 1u);
    const CMessage* sent = m_sent.Messages().front();
    const std::string bytes(reinterpret_cast<const char*>(sent->GetData()), sent->GetLength());
    for (const uint32_t id : {70000u, 33999u}) {
        char le[4];
        std::memcpy(le, &id, 4);
        EXPECT_NE(bytes.find(std::string(le, 4)), std::string::npos) << id;
    }
}

// A lap under the competitor's minimum is drawn as invalid even with bit 1 clear; deleted rows,
// flag rows and the selection take their own colours.
TEST_F(LapViewListTest, CellColoursFollowMarksMinimumLapAndFlags)
{
    Open({{1, "1"}, {2, "2"}},
         {{10, 1, Clock(10, 0, 3), 0, 0, 1001, 0, 1, 65 * kSecond},
          {11, 2, Clock(10, 0, 4), 0, CRMLapViewRow::kFlagSecondMarker, 1002, 0, 1},
          {12, 2, Clock(10, 0, 5), 0, CRMLapViewRow::kFlagDeleted, 1002, 0, 2},
          {13, kFlag, Clock(10, 0, 6), kFlagKind, 4u << 16, 0, 0, 1}},
         300, 70 * kSecond);
    const struct {
        int row;
        unsigned long key;
        bool selected;
        uint32_t pair;
    } cases[] = {
        {0, 5, false, 0x204},
        {1, 5, false, 0x204},
        {2, 2, false, 0x206},
        {3, 8, false, 0x5},  // the red flag's colours in every column
    };
    for (const auto& c : cases) {
        COLORREF background = 1, text = 1;
        m_list.CellColors(*m_list.GetRow(c.row), c.selected, c.key, background, text);
        EXPECT_EQ(background, m_theme.GetColor(c.pair)) << c.row;
        EXPECT_EQ(text, m_theme.GetColor(0x10000000 + c.pair)) << c.row;
    }
    EXPECT_EQ(m_list.GetRow(3)->m_text, "Red Flag") << "the flag's name in English";
    COLORREF background = 0, text = 0;
    m_list.CellColors(*m_list.GetRow(0), true, 5, background, text);
    EXPECT_EQ(background, 0xFF9933u);
    EXPECT_EQ(text, 0xFFFFFFu);

    // The drawn cell shows it too.
    QTest::qWait(1);
    const QImage shot = m_list.viewport()->grab().toImage();
    const int column = m_list.FindColumnIndex(5);
    int x = 0;
    for (int position : m_list.GetColumnOrderArray()) {
        if (position == column)
            break;
        x += m_list.GetColumnWidth(position);
    }
    const QRect cell = m_list.GetItemRect(0);
    EXPECT_EQ(FromQColor(shot.pixelColor(x + 3, cell.top() + 3)), m_theme.GetColor(0x204));
    test::SaveScreenshot(m_list, "LapViewListColours");
}

// The photo commands of a passing read the camera parameters module 5 holds: the Al Kamel entry
// is grey without a host and opens the row's address with one; the FinishLynx entry sends the row's
// time to the host and port given.
TEST_F(LapViewListTest, PhotoCommandsReachTheCamerasOfTheParameters)
{
    TempFolder bin;
    const std::string opened = bin.Path() + "/opened";
    WriteWholeFile(bin.Path() + "/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + opened + "'\n");
    std::filesystem::permissions(bin.Path() + "/xdg-open", std::filesystem::perms::owner_all);
    EnvironmentGuard path("PATH", bin.Path() + ":/usr/bin:/bin");
    ScriptPeer finishLynx(
        {"/usr/bin/env", "python3", std::string(RAVELO_SOURCE_DIR) + "/tests/timingpage/finishlynx_standin.py", "ok"});
    const std::string port = finishLynx.ReadLine();
    ASSERT_EQ(port.rfind("port ", 0), 0u) << port;
    EnsureAlKamelUrlTemplate();

    const int64_t utc = 1700000000123456LL;
    Open({{1, "1"}}, {{10, 1, Clock(14, 5, 3, 123), 0, CRMLapViewRow::kFlagPit, 1001, 0, 1, 60 * kSecond, utc}});
    Select({0});
    const auto entryFlags = [&](unsigned command) {
        CZTLMenu menu;
        EXPECT_TRUE(m_list.BuildContextMenu(menu));
        for (int i = 0; i < menu.GetMenuItemCount(); ++i)
            if (menu.GetItem(i)->m_nCommand == command)
                return menu.GetItem(i)->m_nFlags;
        return 0xFFFFFFFFu;
    };
    EXPECT_NE(entryFlags(CLapViewListCtrl::kAlKamelPhoto) & MF_GRAYED, 0u);

    SetSetting(kAlKamelHostKey, "http://cam.local:8080");
    SetSetting(kFinishLynxHostKey, "127.0.0.1");
    SetSetting(kFinishLynxPortKey, port.substr(5));
    EXPECT_EQ(entryFlags(CLapViewListCtrl::kAlKamelPhoto) & MF_GRAYED, 0u);
    m_list.OnCommand(CLapViewListCtrl::kAlKamelPhoto);
    const std::string url =
        "http://cam.local:8080/Show_Event_TM?Event_Time=1700000000123&Event_Circuit_Point=3.0.0&GMT=" +
        std::to_string((Clock(14, 5, 3, 123) - utc) / 1000) + "\n";
    ASSERT_TRUE(WaitUntil([&] { return ReadWholeFile(opened).size() >= url.size(); }));
    EXPECT_EQ(ReadWholeFile(opened), url);

    m_list.OnCommand(CLapViewListCtrl::kFinishLynxPhoto);
    EXPECT_EQ(finishLynx.WaitLine("got ", std::chrono::seconds(5)),
              "got b'Command=ImageDraw;HashTime=14:05:03.123%;Center=1;\\n'");
}

// The passing export from the list: the writer follows the file's final extension (a ".csv" earlier
// in the name does not count), all of the list's columns are written when asked and the operator's
// columns come back; a path is needed.
TEST_F(LapViewListTest, ExportPassingsWritesTheListByThePathsKind)
{
    Open({{1, "1"}, {2, "2"}}, Passings(4, 2));
    m_list.HideColumn(13);  // the transponder column, hidden by the operator
    ASSERT_FALSE(m_list.IsColumnShown(13));
    TempFolder folder;
    const struct {
        const char* file;
        bool allColumns;
        const char* marker;  // what the writer's format shows
    } cases[] = {
        {"passings.csv.html", false, "<html"},
        {"passings.CSV", false, "\",\""},
        {"passings.txt", true, "\t"},
        {"passings.html", false, "<html"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = folder.Path() + "/" + c.file;
        bool wrote = false;
        WhenOpen<CExportPassingDialog>([&](CExportPassingDialog* wizard) {
            auto* page = wizard->GetGeneralPage();
            page->GetDlgItem<QLineEdit>(CExportPassingGeneralPage::kPathId)->setText(QString::fromStdString(path));
            page->GetDlgItem<QRadioButton>(c.allColumns ? CExportPassingGeneralPage::kAllId
                                                        : CExportPassingGeneralPage::kCurrentId)
                ->setChecked(true);
            if (std::string(c.file) == "passings.html")
                SaveScreenshot(*wizard, "export_passing_wizard");
            wizard->Next(true);
            wrote = wizard->GetCurrentPage() == wizard->GetFinishPage();
            wizard->Next(true);
        });
        m_list.ExportPassings();
        ASSERT_TRUE(wrote);
        const std::string text = ReadWholeFile(path);
        EXPECT_NE(text.find(c.marker), std::string::npos);
        EXPECT_NE(text.find("10:00:15"), std::string::npos) << "the last passing's time";
        EXPECT_EQ(text.find("1001") != std::string::npos, c.allColumns) << "the hidden transponder column";
        EXPECT_FALSE(m_list.IsColumnShown(13)) << "the operator's columns again";
        EXPECT_EQ(AppProfile().GetProfileInt("Export", "Current", -1), c.allColumns ? 0 : 1);
    }

    // No path: the page asks for one and stays.
    std::vector<std::string> asked;
    platform::SetMessageBoxHandler([&](const std::string& text, const std::string&, uint32_t) {
        asked.push_back(text);
        return IDOK;
    });
    WhenOpen<CExportPassingDialog>([&](CExportPassingDialog* wizard) {
        wizard->GetGeneralPage()->GetDlgItem<QLineEdit>(CExportPassingGeneralPage::kPathId)->clear();
        wizard->Next(true);
        EXPECT_EQ(wizard->GetCurrentPage(), wizard->GetGeneralPage());
        wizard->OnCancel();
    });
    m_list.ExportPassings();
    platform::SetMessageBoxHandler({});
    EXPECT_EQ(asked, std::vector<std::string>{"Please select a file."});
}

// Unassign and Make Unrelated ask first, and the server resends the lap list meanwhile (at each
// rebuild): the change goes out for the row and competitor the operator chose, the row looked up
// again by its key; a row gone by then sends nothing.
TEST_F(LapViewListTest, UnassignAndMakeUnrelatedLookTheRowUpAgainAfterTheirQuestion)
{
    const std::vector<SRow> rows = {{20, 1, Clock(10, 0, 1), 1, 0, 1001}, {21, 2, Clock(10, 0, 2), 1, 0, 1002}};
    Open({{1, "1"}, {2, "2"}}, rows);
    struct SCase {
        const char* name;
        unsigned command;
        bool rowKept;
        size_t rowChanges;
        size_t competitorChanges;
    };
    for (const SCase c : {SCase{"unassign", CLapViewListCtrl::kUnassign, true, 1, 0},
                          SCase{"unassign, row gone", CLapViewListCtrl::kUnassign, false, 0, 0},
                          SCase{"make unrelated", CLapViewListCtrl::kMakeUnrelated, true, 0, 1}}) {
        SCOPED_TRACE(c.name);
        Rows(RM_LAPVIEW_ALL_ROWS, rows);
        Clear();
        Select({1});
        int asked = 0;
        platform::SetMessageBoxHandler([&](const std::string&, const std::string&, uint32_t) {
            ++asked;
            Rows(RM_LAPVIEW_ALL_ROWS, c.rowKept ? rows : std::vector<SRow>{rows[0]});
            return IDYES;
        });
        m_list.OnCommand(c.command);
        platform::SetMessageBoxHandler({});
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(Sent(RM_LAPVIEW_CHANGED_ROWS).size(), c.rowChanges);
        for (const SSentRow& row : SentRows()) {
            EXPECT_EQ(row.key, 21u);
            EXPECT_EQ(row.transponder, 0xFFFFFFFFu) << "unassigned";
        }
        EXPECT_EQ(Sent(COMPETITOR_MODIFY).size(), c.competitorChanges);
    }
}

// Browse: a name that ends in an offered type keeps it whatever filter is chosen (passings.csv
// with the text filter is written as CSV, not as passings.csv.txt); the folder and type are kept.
TEST_F(LapViewListTest, ExportPassingsBrowseKeepsATypedOfferedEnding)
{
    Open({{1, "1"}}, Passings(2, 1));
    TempFolder folder;
    std::string shown;
    WhenOpen<CExportPassingDialog>([&](CExportPassingDialog* wizard) {
        auto* page = wizard->GetGeneralPage();
        WhenOpen<QFileDialog>([&](QFileDialog* files) {
            files->selectNameFilter(files->nameFilters().at(1));
            ChooseFile(files, folder.Path() + "/passings.csv");
        });
        page->OnBrowse();
        shown = page->GetDlgItem<QLineEdit>(CExportPassingGeneralPage::kPathId)->text().toStdString();
        wizard->Next(true);
        wizard->Next(true);
    });
    m_list.ExportPassings();
    EXPECT_EQ(shown, folder.Path() + "/passings.csv");
    const std::string text = ReadWholeFile(folder.Path() + "/passings.csv");
    EXPECT_NE(text.find("\",\""), std::string::npos) << "written as CSV";
    EXPECT_FALSE(std::filesystem::exists(folder.Path() + "/passings.csv.txt"));
    EXPECT_EQ(AppProfile().GetProfileString("Export", "LastType", ""), ".csv");
    EXPECT_EQ(AppProfile().GetProfileString("Export", "LastPath", ""), folder.Path() + "/");
}

}  // namespace
}  // namespace ravelo::test
