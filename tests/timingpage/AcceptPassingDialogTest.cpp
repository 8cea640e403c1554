// The short-lap question on a result-manager client fed module 5's messages: which passings are
// asked, the queue one at a time, what Yes sends, and what empties the queue.

#include <gtest/gtest.h>

#include <QLabel>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Libraries/TimingPage/AcceptPassingDialog.h"
#include "framework/data/BaseRun.h"
#include "framework/views/RMMessages.h"
#include "tests/timingpage/OperatorDialogFixture.h"

namespace ravelo::test {
namespace {

constexpr int64_t kMinimum = 60 * 1000000;
constexpr uint32_t kDeleted = CRMLapViewRow::kFlagDeleted;
constexpr uint32_t kNotNormal = CRMLapViewRow::kFlagSecondMarker;  // set by the result manager on a short lap
constexpr uint32_t kRed = 4u << 16;

class AcceptPassingDialogTest : public OperatorDialogFixture {
protected:
    void SetUp() override
    {
        OperatorDialogFixture::SetUp();
        Run().m_minimumLapTime = kMinimum;
    }
    // The dialog on the run, with competitors 7 and 8 shown and 9 hidden, and an empty lap view.
    void Open(CAcceptPassingDialog& dialog)
    {
        dialog.Initialize(&m_module, &Comm(), nullptr, nullptr, nullptr, nullptr);
        dialog.SetRun(&Run());
        Competitors({{1, "7", "F1"}, {2, "8", "F1"}, {3, "9", "F1", true}});
        Rows(RM_LAPVIEW_ALL_ROWS, {});
        Clear();
    }
    static SRMLapRowFields Lap(uint32_t competitor, int64_t lapTime, uint32_t flags = kNotNormal)
    {
        SRMLapRowFields f;
        f.m_competitorId = competitor;
        f.m_flags = flags;
        f.m_lapCount = 3;
        f.m_lapTime = lapTime;
        f.m_passingTime = 10 * 3600 * kOneSecond + lapTime;
        return f;
    }
    void Add(uint32_t key, const SRMLapRowFields& f) { Rows(RM_LAPVIEW_NEW_ROW, {{key, f}}); }
    // The rows the client sent as changed: key and flags.
    std::vector<std::pair<uint32_t, uint32_t>> SentRows() const
    {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        for (const SSentRow& row : SentChangedRows())
            out.emplace_back(row.key, row.flags);
        return out;
    }
    static std::string Label(CAcceptPassingDialog& d, int id) { return d.GetDlgItem<QLabel>(id)->text().toStdString(); }
};

// Only a shown competitor's passing under the minimum, not deleted and not under a red flag, is
// asked; a run without minimum asks nothing.
TEST_F(AcceptPassingDialogTest, OnlyAPassingUnderTheMinimumIsAsked)
{
    const struct {
        const char* name;
        int64_t minimum;
        SRMLapRowFields lap;
        bool asked;
    } cases[] = {
        {"one microsecond under", kMinimum, Lap(1, kMinimum - 1), true},
        {"exactly the minimum", kMinimum, Lap(1, kMinimum), false},
        {"well over", kMinimum, Lap(1, kMinimum + kOneSecond), false},
        {"no minimum", SRMLapRowFields::kNoTime, Lap(1, kOneSecond), false},
        {"hidden competitor", kMinimum, Lap(3, kOneSecond), false},
        {"deleted passing", kMinimum, Lap(1, kOneSecond, kNotNormal | kDeleted), false},
        {"under a red flag", kMinimum, Lap(1, kOneSecond, kNotNormal | kRed), false},
        {"a yellow flag asks", kMinimum, Lap(1, kOneSecond, kNotNormal | (2u << 16)), true},
        // The result manager counts it normally after all: nothing to ask.
        {"counted normally", kMinimum, Lap(1, kOneSecond, 0), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Run().m_minimumLapTime = c.minimum;
        CAcceptPassingDialog dialog;
        Open(dialog);
        Add(100, c.lap);
        EXPECT_EQ(dialog.GetQueue().size(), c.asked ? 1u : 0u);
        EXPECT_EQ(dialog.isVisible(), c.asked);
        dialog.ClearRun();
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_TRUE(dialog.GetQueue().empty());
    }
}

// Three short laps together are asked one after the other: Yes deletes the first in one commit,
// No keeps the second, No on the third hides the window.
TEST_F(AcceptPassingDialogTest, ShortLapsAreAskedInTurnAndYesDeletes)
{
    CAcceptPassingDialog dialog;
    Open(dialog);
    for (const auto& [key, lap] : std::vector<std::pair<uint32_t, SRMLapRowFields>>{
             {100, Lap(1, 42 * kOneSecond + 500000)}, {101, Lap(2, 59 * kOneSecond)}, {102, Lap(1, 30 * kOneSecond)}})
        Add(key, lap);
    ASSERT_EQ(dialog.GetQueue(), (std::deque<uint32_t>{100, 101, 102}));
    ASSERT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Short lap time detected");
    EXPECT_EQ(Label(dialog, CAcceptPassingDialog::kQuestionId),
              "Passing of [7] Driver 7 is below the minimum lap time.");
    EXPECT_EQ(Label(dialog, CAcceptPassingDialog::kDetailId),
              "Detected lap time 42.5 is 17.5 faster then the minimum lap time.\nDelete this passing?");
    SaveScreenshot(dialog, "accept_passing_dialog");

    dialog.OnYes();
    EXPECT_EQ(Sent(RM_LAPVIEW_CHANGED_ROWS).size(), 1u);
    EXPECT_EQ(SentRows(), (std::vector<std::pair<uint32_t, uint32_t>>{{100, kNotNormal | kDeleted}}));
    ASSERT_TRUE(dialog.isVisible());
    EXPECT_EQ(Label(dialog, CAcceptPassingDialog::kQuestionId),
              "Passing of [8] Driver 8 is below the minimum lap time.");
    EXPECT_EQ(Label(dialog, CAcceptPassingDialog::kDetailId),
              "Detected lap time 59.0 is 1.0 faster then the minimum lap time.\nDelete this passing?");

    Clear();
    dialog.OnNo();
    EXPECT_EQ(dialog.GetQueue(), (std::deque<uint32_t>{102}));
    EXPECT_TRUE(dialog.isVisible());
    dialog.OnNo();
    EXPECT_TRUE(m_sent.Messages().empty()) << "No keeps the passing";
    EXPECT_TRUE(dialog.GetQueue().empty());
    EXPECT_FALSE(dialog.isVisible());
}

// A queued passing that the result manager drops, deletes elsewhere or counts normally after all
// leaves the queue without a question; closing the window and a cleared lap view empty it.
TEST_F(AcceptPassingDialogTest, TheQueueFollowsTheLapViewAndEmpties)
{
    CAcceptPassingDialog dialog;
    Open(dialog);
    Add(100, Lap(1, 10 * kOneSecond));
    Add(101, Lap(2, 20 * kOneSecond));
    Add(102, Lap(1, 30 * kOneSecond));
    ASSERT_EQ(dialog.GetQueue().size(), 3u);

    // Another operator validated the first: the second is asked.
    Rows(RM_LAPVIEW_CHANGED_ROWS, {{100, Lap(1, 10 * kOneSecond, 0)}});
    EXPECT_EQ(dialog.GetQueue(), (std::deque<uint32_t>{101, 102}));
    EXPECT_EQ(Label(dialog, CAcceptPassingDialog::kQuestionId),
              "Passing of [8] Driver 8 is below the minimum lap time.");
    // The whole list again without the asked row: Yes then has nothing to delete.
    Rows(RM_LAPVIEW_ROW_SYNC, {{100, Lap(1, 10 * kOneSecond, 0)}, {102, Lap(1, 30 * kOneSecond)}});
    EXPECT_EQ(dialog.GetQueue(), (std::deque<uint32_t>{102}));
    ASSERT_TRUE(dialog.isVisible());

    dialog.OnCancel();
    EXPECT_TRUE(dialog.GetQueue().empty());
    EXPECT_FALSE(dialog.isVisible());

    Add(103, Lap(2, 5 * kOneSecond));
    ASSERT_EQ(dialog.GetQueue().size(), 1u);
    Comm().ResetLapView(kRun);  // the run's passings were cleared
    EXPECT_TRUE(dialog.GetQueue().empty());
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(SentRows().empty());
}

}  // namespace
}  // namespace ravelo::test
