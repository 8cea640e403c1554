// The restore dialog in a console on the real RaveloServer, module 3 a scripted one of its computer: the
// restorable list (82) it offers against what the data manager already stored, the period and its
// exact edge, the pop-up, OK without and with an active run (83 and the operator's log line in the
// server's day file), a smaller second list and Remove All (94).
#include <gtest/gtest.h>

#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Libraries/SetupPage/RestoreDialog.h"
#include "Libraries/SetupPage/SetupPageTexts.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/UITheme.h"
#include "framework/data/ClientDataComm.h"
#include "framework/data/DataMessages.h"
#include "framework/data/PassingList.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/Package.h"
#include "framework/kernel/TTBuffer.h"
#include "framework/views/DMComm.h"
#include "framework/views/DMMessages.h"
#include "framework/views/FrameworkLanguageTables.h"
#include "platform/MessageBox.h"
#include "tests/setuppage/SetupConsoleFixture.h"
#include "tests/support/BufferBytes.h"
#include "tests/support/GlobalGuards.h"
#include "tests/support/LinkTestSupport.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/ServerProcess.h"

namespace ravelo::test {
namespace {

// The setup console with the commands of this test.
class RestoreModule : public SetupConsoleModule {
public:
    int RacePassings() { return RaceRun() != nullptr ? RaceRun()->GetPassingCount() : -1; }

private:
    void Run(const std::string& line) override
    {
        if (RunRaceCommand(line))
            return;
        // "stored <transponder> <time of day>": a passing of the race, stored by the data manager.
        if (line.starts_with("stored ") && RaceRun() != nullptr) {
            std::istringstream in(line.substr(7));
            uint32_t transponder = 0;
            int64_t time = 0;
            in >> transponder >> time;
            CModifyPassing* passing = RaceRun()->NewPassing();
            passing->m_transponder = transponder;
            passing->m_timelineId = kTimelineStartFinish;
            passing->SetTime(time);
            RaceRun()->Commit(9, 0);
            return;
        }
        // As the console's main module does once subscribed: the data manager's passings into the
        // direct store.
        if (line == "load") {
            std::unique_ptr<CMessage> request = Direct()->CreateMessage(PASSINGS);
            request->Write(0xFFFFFFFFu).Write(0u).Write(0xFFFFFFFFu);
            Direct()->SendMessage(std::move(request));
            return;
        }
        Note("done " + line);
    }
};

CBaseModule* MakeRestoreModule() { return new RestoreModule(); }

// A restorable passing: transponder (0 for a flag), time of day, decoder passing id, the flag code.
struct SCandidate {
    uint32_t transponder;
    int64_t timeOfDay;
    uint32_t decoderPassingId;
    int flag = -1;
};

std::string RestoreListHex(const std::vector<SCandidate>& candidates)
{
    CTTBuffer buffer(64 + 96 * candidates.size());
    buffer.Write(static_cast<uint32_t>(candidates.size()));
    uint32_t id = 0;
    for (const SCandidate& c : candidates) {
        CBasePassing p(++id);
        p.m_transponder = c.transponder;
        p.m_decoderId = 0x7A0001;
        p.m_decoderPassingId = c.decoderPassingId;
        p.m_timelineId = 0x0101;
        p.m_hits = 20;
        p.m_strength = 90;
        if (c.flag >= 0) {
            p.m_bits = CBasePassing::kKindFlag;
            p.m_calculatedBits = static_cast<uint32_t>(c.flag);
        }
        p.SetTime(c.timeOfDay);
        p.Serialize(buffer, false);  // with its id
    }
    return Hex(BytesOf(buffer));
}

class RestoreDialogServerTest : public SetupConsoleServerTest {
protected:
    void SetUp() override
    {
        // Candidates a microsecond apart stay apart in this console.
        TimeResolution.store(1);
        StartConsole(&MakeRestoreModule);
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(Pump([] { return Module()->Direct()->GetActiveRun() != nullptr; }));
    }
    void TearDown() override
    {
        SetupConsoleServerTest::TearDown();
        TimeResolution.store(m_resolution);
    }
    static RestoreModule* Module() { return static_cast<RestoreModule*>(SetupConsoleModule::Made()); }
    std::vector<std::string> Cells(CRestoreDialog& dialog, int column)
    {
        std::vector<std::string> cells;
        for (const CBasePassing* p : dialog.GetRows())
            cells.push_back(GetRestoreCellText(*p, nullptr, column));
        return cells;
    }

    int64_t m_resolution = TimeResolution.load();
};

TEST_F(RestoreDialogServerTest, OffersWhatTheServerLacksAndRestoresTheChoiceIntoTheActiveRun)
{
    // A passing the data manager stores (whole milliseconds, as the server keeps them).
    const int64_t now = g_pPackage->GetCurrentTime();
    const int64_t stored = (now - 10 * 60'000'000LL) / 1000 * 1000;
    m_console->Command("stored 1001 " + std::to_string(stored));
    // The direct store loads the data manager's passings, again until the new one is among them.
    QElapsedTimer asked;
    ASSERT_TRUE(Pump([&] {
        if (!asked.isValid() || asked.elapsed() > 1000) {
            m_console->Command("load");
            asked.restart();
        }
        for (CBasePassing* p = Module()->Direct()->GetFirstPassing(); p != nullptr;
             p = Module()->Direct()->GetNextPassing())
            if (p->GetTransponder() == 1001 && p->m_timeOfDay == stored)
                return true;
        return false;
    })) <<
        [&] {
            std::string held = "stored " + std::to_string(stored) + " loaded " +
                               std::to_string(Module()->DirectLoaded()) + " race " +
                               std::to_string(Module()->RacePassings()) + ":";
            for (CBasePassing* p = Module()->Direct()->GetFirstPassing(); p != nullptr;
                 p = Module()->Direct()->GetNextPassing())
                held += " " + std::to_string(p->GetTransponder()) + "@" + std::to_string(p->m_timeOfDay);
            return held;
        }();
    // No active run from here until the second OK.
    m_console->Command("stop");
    ASSERT_TRUE(Pump([] { return Module()->RM()->GetActiveRun() == nullptr; }));

    CRestoreDialog dialog(Module(), Module()->DM(), Module()->RM(), Module()->Direct());
    dialog.Create();
    ASSERT_FALSE(dialog.isVisible());
    const std::vector<SCandidate> candidates = {
        {1001, stored, 11},                         // held by the data manager: not offered
        {1001, stored + 1, 12},                     // a microsecond off: offered
        {1002, now - 61 * 60'000'000LL, 13},        // in the last two hours only
        {0, stored + 2'000'000, 14, 16},            // the finish flag
        {0, stored + 3'000'000, 15, 3},             // yellow, no count
        {1004, now - 2 * 24 * 3600'000'000LL, 16},  // in the last week only
    };
    ASSERT_TRUE(m_decoder->Send("3 send " + std::to_string(DM_RESTORE_LIST) + " " + RestoreListHex(candidates)));
    // The dialog pops up by itself 5 s after the list, all rows selected.
    ASSERT_TRUE(Pump([&] { return dialog.isVisible(); }, 30000));
    auto* list = dialog.GetDlgItem<CRestoreListCtrl>(CRestoreDialog::kList);
    EXPECT_EQ(Cells(dialog, 3), (std::vector<std::string>{"12", "14", "15"}));
    EXPECT_EQ(Cells(dialog, 2), (std::vector<std::string>{"1001", "Finish flag", "Yellow flag (no change)"}));
    EXPECT_EQ(list->GetSelectedCount(), 3);
    EXPECT_TRUE(dialog.GetDlgItem<QWidget>(IDOK)->isEnabled());
    EXPECT_EQ(GetRestoreCellColors(*dialog.GetRows()[2], 1).background, RGB(226, 199, 0));
    SaveScreenshot(dialog, "restore_passings");

    // The period widens the window: two hours, then a week.
    auto* period = dialog.GetDlgItem<QComboBox>(CRestoreDialog::kPeriod);
    period->setCurrentIndex(1);
    EXPECT_EQ(Cells(dialog, 3), (std::vector<std::string>{"12", "13", "14", "15"}));
    period->setCurrentIndex(3);
    EXPECT_EQ(Cells(dialog, 3), (std::vector<std::string>{"12", "13", "14", "15", "16"}));
    dialog.SelectAllRows(false);
    EXPECT_FALSE(dialog.GetDlgItem<QWidget>(IDOK)->isEnabled());
    dialog.SelectAllRows(true);

    // Without an active run OK refuses, keeps the selection and sends nothing.
    dialog.OnOK();
    EXPECT_EQ(m_shown,
              std::vector<std::string>{"Restore Passings: There is no active run to restore the passings into."});
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(list->GetSelectedCount(), 5);

    m_console->Command("start");
    ASSERT_TRUE(Pump([] { return Module()->RM()->GetActiveRun() != nullptr; }));
    list->SelectAll(false);
    for (int row : {0, 2, 4})
        list->SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    dialog.OnOK();
    EXPECT_FALSE(dialog.isVisible());
    // The first 83 module 3 gets is this one: decoder id and decoder passing id of each, in row order.
    const std::string restored = Got(DM_RESTORE);
    auto u32 = [](uint32_t v) { return Hex(std::string(reinterpret_cast<const char*>(&v), 4)); };
    EXPECT_NE(restored.find(u32(3) + u32(0x7A0001) + u32(12) + u32(0x7A0001) + u32(14) + u32(0x7A0001) + u32(16)),
              std::string::npos)
        << restored;
    EXPECT_EQ(
        std::ranges::count(TheJournal().Entries(),
                           std::string("log restoregui 100 Operator restored 3 passings. (First id 12, Last id 16)")),
        1);
    // The console's log server writes it into its day file, once.
    const std::string line = "Operator restored 3 passings. (First id 12, Last id 16)";
    EXPECT_TRUE(Pump([&] { return m_environment.DayLogCount(line) > 0; })) << m_environment.DayLog();

    // A second, smaller list refreshes the rows without popping the dialog up.
    ASSERT_TRUE(m_decoder->Send("3 send " + std::to_string(DM_RESTORE_LIST) + " " +
                                RestoreListHex({{1005, stored + 5'000'000, 21}})));
    ASSERT_TRUE(Pump([&] { return Module()->DM()->GetRestoreCandidates().GetCount() == 1; }));
    EXPECT_EQ(Cells(dialog, 3), std::vector<std::string>{"21"});
    EXPECT_FALSE(dialog.IsPopupPending());

    // Remove All empties the rows and the client's list and tells module 3.
    dialog.show();
    QTest::mouseClick(dialog.GetDlgItem<QPushButton>(CRestoreDialog::kRemoveAll), Qt::LeftButton);
    EXPECT_TRUE(dialog.GetRows().empty());
    EXPECT_EQ(Module()->DM()->GetRestoreCandidates().GetCount(), 0);
    Pump([] { return false; }, 200);
    EXPECT_FALSE(Got(DM_RESTORE_PASSINGS).empty());
    dialog.OnCancel();
    EXPECT_EQ(std::ranges::count(TheJournal().Entries(),
                                 std::string("log restoregui 100 Operator canceled restore passings.")),
              1);
    EXPECT_TRUE(Pump([&] { return m_environment.DayLogCount("Operator canceled restore passings.") > 0; }));
    EXPECT_EQ(m_environment.DayLogCount(line), 1u) << m_environment.DayLog();
}

// Each period reaches back exactly its minutes: a passing at the edge is left out, one a
// microsecond later is offered.
TEST_F(RestoreDialogServerTest, EachPeriodEndsExactlyAtItsEdge)
{
    const int64_t now = g_pPackage->GetCurrentTime();
    const int64_t minutes[] = {60, 120, 1440, 10080};
    std::vector<SCandidate> candidates;
    uint32_t id = 100;
    for (const int64_t m : minutes)
        for (const int64_t after : {0, 1})
            candidates.push_back({2000 + id, now - m * 60'000'000LL + after, id++});
    CRestoreDialog dialog(Module(), Module()->DM(), Module()->RM(), Module()->Direct());
    dialog.Create();
    ASSERT_TRUE(m_decoder->Send("3 send " + std::to_string(DM_RESTORE_LIST) + " " + RestoreListHex(candidates)));
    ASSERT_TRUE(Pump([] { return Module()->DM()->GetRestoreCandidates().GetCount() == 8; }));
    const struct {
        int period;
        std::vector<std::string> offered;
    } cases[] = {
        {0, {"101"}},
        {1, {"100", "101", "103"}},
        {2, {"100", "101", "102", "103", "105"}},
        {3, {"100", "101", "102", "103", "104", "105", "107"}},
    };
    auto* period = dialog.GetDlgItem<QComboBox>(CRestoreDialog::kPeriod);
    for (const auto& c : cases) {
        period->setCurrentIndex(c.period);
        dialog.Refresh(now);
        EXPECT_EQ(Cells(dialog, 3), c.offered) << "period " << c.period;
    }
}

}  // namespace
}  // namespace ravelo::test
