// The championship dialogs offscreen, driven as the operator drives them: the details of a new or
// stored championship, the editor of a round's records, the round table, and the display and
// print options. Each dialog leaves a screenshot.

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include "Libraries/ResultPage/championship/Championship.h"
#include "Libraries/ResultPage/championship/ChampionshipList.h"
#include "Libraries/ResultPage/dialogs/ChampionshipDetailsDialog.h"
#include "framework/kernel/TimeTexts.h"
#include "tests/resultpage/EnglishTexts.h"
#include "tests/support/QtTestApp.h"

namespace ravelo::test {
namespace {

using Championship::CChampionship;
using Championship::CChampionshipList;

struct WithApp {
    WithApp()
    {
        QtTestApp();
        UseEnglishTexts();
    }
};

void SetText(QWidget* edit, const char* text)
{
    auto* line = static_cast<QLineEdit*>(edit);
    line->clear();
    QTest::keyClicks(line, QString::fromUtf8(text));
}

struct Details : WithApp {
    void Open(CChampionship* championship)
    {
        dialog.SetContext(&list, championship);
        dialog.Create();
        dialog.show();
    }
    QWidget* Item(int id) { return dialog.GetDlgItem(id); }
    QComboBox* List(int id) { return dialog.GetDlgItem<QComboBox>(id); }
    CChampionshipList list;
    CChampionshipDetailsDialog dialog;
};

TEST(ChampionshipDetailsDialog, ANewOneStartsWithTheDefaultsAndIsMadeOnlyByOk)
{
    using D = CChampionshipDetailsDialog;
    Details d;
    d.Open(nullptr);
    char year[16];
    EXPECT_EQ(static_cast<QLineEdit*>(d.Item(D::kName))->text(), "A new championship");
    EXPECT_EQ(static_cast<QLineEdit*>(d.Item(D::kSeason))->text(), FormatCurrentTime(year, sizeof year, "%Y", true));
    EXPECT_EQ(d.List(D::kIdentifier)->currentIndex(), CChampionship::kDuplicateNoClass);
    EXPECT_EQ(d.List(D::kTie)->count(), 7);
    EXPECT_FALSE(d.Item(D::kCount)->isVisible());
    EXPECT_FALSE(d.Item(D::kLayout)->isVisible());
    EXPECT_FALSE(SaveScreenshot(d.dialog, "championship_details_dialog").empty());

    // An empty name keeps the dialog open and creates nothing.
    SetText(d.Item(D::kName), "");
    d.dialog.OnOK();
    EXPECT_TRUE(d.dialog.isVisible());
    EXPECT_EQ(d.dialog.GetChampionship(), nullptr);

    SetText(d.Item(D::kName), "Club Cup");
    SetText(d.Item(D::kSeason), "2026");
    d.List(D::kValid)->setCurrentIndex(CChampionship::kValidEvents);
    SetText(d.Item(D::kCount), "3x");
    d.dialog.OnOK();
    EXPECT_EQ(d.dialog.result(), IDOK);
    std::unique_ptr<CChampionship> made = d.dialog.TakeCreated();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->name, "Club Cup");
    EXPECT_EQ(made->season, "2026");
    EXPECT_EQ(made->viewmode, CChampionship::kViewRunEvent);
    EXPECT_EQ(made->duplicate, CChampionship::kDuplicateNoClass);
    EXPECT_EQ(made->validmethod, CChampionship::kValidEvents);
    EXPECT_EQ(made->validcount, 3);
    EXPECT_FALSE(made->id.empty());
    // The list itself only learns of it when the caller stores it.
    EXPECT_EQ(d.list.GetCount(), 0);
}

TEST(ChampionshipDetailsDialog, CancelOnANewOneCreatesNothing)
{
    Details d;
    d.Open(nullptr);
    d.dialog.OnCancel();
    EXPECT_EQ(d.dialog.result(), IDCANCEL);
    EXPECT_EQ(d.dialog.TakeCreated(), nullptr);
    EXPECT_EQ(d.dialog.GetChampionship(), nullptr);
    EXPECT_EQ(d.list.GetCount(), 0);
}

// The valid-results choice shows the count (its text selected) and the disqualified box.
TEST(ChampionshipDetailsDialog, TheValidMethodShowsItsFields)
{
    using D = CChampionshipDetailsDialog;
    const struct {
        int method;
        bool count;
        bool dq;
    } cases[] = {
        {CChampionship::kValidEvents, true, false},
        {CChampionship::kValidRuns, true, true},
        {CChampionship::kValidAll, false, false},
    };
    Details d;
    CChampionship stored(nullptr, nullptr, 1, 5);
    stored.name = "Stored";
    stored.validmethod = CChampionship::kValidRuns;
    stored.validcount = 4;
    stored.dqaszero = true;
    d.Open(&stored);
    EXPECT_TRUE(static_cast<QCheckBox*>(d.Item(D::kDqAsZero))->isChecked());
    for (const auto& c : cases) {
        d.List(D::kValid)->setCurrentIndex(c.method);
        EXPECT_EQ(d.Item(D::kCount)->isVisible(), c.count) << c.method;
        EXPECT_EQ(d.Item(D::kCountLabel)->isVisible(), c.count) << c.method;
        EXPECT_EQ(d.Item(D::kDqAsZero)->isVisible(), c.dq) << c.method;
        if (c.count) {
            EXPECT_EQ(static_cast<QLineEdit*>(d.Item(D::kCount))->selectedText(), "4") << c.method;
        }
        if (!c.dq) {
            EXPECT_FALSE(static_cast<QCheckBox*>(d.Item(D::kDqAsZero))->isChecked()) << c.method;
        }
    }
}

// What OK stores from a stored championship: the count read as leading digits, its own view
// mode kept, and a tie solver the list does not have keeps the dialog open until one is chosen.
TEST(ChampionshipDetailsDialog, OkStoresTheFieldsOfAStoredOne)
{
    using D = CChampionshipDetailsDialog;
    const struct {
        const char* count;
        int32_t tie;
        int32_t stored;  // validcount after OK; -1: the dialog stayed open
    } cases[] = {
        {"3x", CChampionship::kLastRound, 3},
        {"", CChampionship::kLastRound, 0},
        {"abc", CChampionship::kPointsLastRun, 0},
        {" 12", CChampionship::kMostRunsWon, 12},
        {"5", 7, -1},
        {"5", -1, -1},
    };
    for (const auto& c : cases) {
        Details d;
        CChampionship stored(nullptr, nullptr, 1, 5);
        stored.name = "Stored";
        stored.validmethod = CChampionship::kValidEvents;
        stored.viewmode = CChampionship::kViewRun;
        stored.tie = c.tie;
        stored.validcount = 99;
        d.Open(&stored);
        SetText(d.Item(D::kCount), c.count);
        d.dialog.OnOK();
        if (c.stored < 0) {
            EXPECT_TRUE(d.dialog.isVisible()) << c.tie;
            EXPECT_EQ(stored.validcount, 99);
            d.List(D::kTie)->setCurrentIndex(CChampionship::kLastRun);
            d.dialog.OnOK();
            EXPECT_EQ(stored.tie, CChampionship::kLastRun);
        } else {
            EXPECT_EQ(stored.validcount, c.stored) << c.count;
            EXPECT_EQ(stored.tie, c.tie);
        }
        EXPECT_EQ(d.dialog.result(), IDOK) << c.count;
        EXPECT_EQ(stored.viewmode, CChampionship::kViewRun);
        EXPECT_EQ(d.dialog.TakeCreated(), nullptr);
    }
}

}  // namespace
}  // namespace ravelo::test
