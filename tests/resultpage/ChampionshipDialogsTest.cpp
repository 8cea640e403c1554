// The championship dialogs offscreen, driven as the operator drives them: the details of a new or
// stored championship, the editor of a round's records, the round table, and the display and
// print options. Each dialog leaves a screenshot.

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

#include "Libraries/DecoderPage/widgets/DecoderWidgetTexts.h"
#include "Libraries/Printing/PrintingLanguageTexts.h"
#include "Libraries/RegistrationPage/RegistrationLanguageTexts.h"
#include "Libraries/ResultPage/championship/Championship.h"
#include "Libraries/ResultPage/championship/ChampionshipList.h"
#include "Libraries/ResultPage/dialogs/ChampionshipDetailsDialog.h"
#include "Libraries/ResultPage/dialogs/ChampionshipDisplayDialog.h"
#include "Libraries/ResultPage/dialogs/NewRoundDialog.h"
#include "Libraries/ResultPage/dialogs/PrintChampionshipDialog.h"
#include "Libraries/ResultPage/dialogs/RoundDialog.h"
#include "Libraries/ResultPage/dialogs/StandingsPrintJob.h"
#include "Libraries/ResultPage/dialogs/UTF8EditResultDialog.h"
#include "Libraries/SetupPage/SetupPageTexts.h"
#include "Libraries/Wizards/WizardsLanguageTexts.h"
#include "console/controls/Profile.h"
#include "console/controls/UTF8ListCtrl.h"
#include "console/controls/ZTLTasksControl.h"
#include "console/shell/DialogLib.h"
#include "console/widgets/RMTreeCtrl.h"
#include "framework/data/BaseChampionship.h"
#include "framework/kernel/TimeTexts.h"
#include "framework/kernel/XmlDocument.h"
#include "framework/views/RMComm.h"
#include "platform/MessageBox.h"
#include "tests/resultpage/EnglishTexts.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ZoneGuard.h"

namespace ravelo::test {
namespace {

using Championship::CChampionship;
using Championship::CChampionshipList;
using Championship::CCompetitor;
using Championship::CResult;
using Championship::CRound;

// Base of the fixture structs below. A base is constructed before the members of the derived
// struct, so the Qt application and the language tables are there before a dialog member is built.
// Moving this work into a member or into the derived constructor bodies would come too late for
// those dialogs.
struct WithApp {
    WithApp()
    {
        QtTestApp();
        // The competitor labels and "lgLabel_Advanced" the console takes from the registration, decoder,
        // setup, printing and wizards libraries, so that the screenshots show texts.
        static const bool registered = [] {
            // The lambda initialises a function-local static, so the five tables are registered
            // once per process, by the first fixture made, however many fixtures the tests create
            // after it.
            RegisterLanguageTable(RegistrationLanguageTable());
            RegisterLanguageTable(DecoderWidgetLanguageTable());
            RegisterLanguageTable(SetupPageLanguageTable());
            RegisterLanguageTable(PrintingLanguageTable());
            RegisterLanguageTable(WizardsLanguageTable());
            return true;
        }();
        (void)registered;
        // Unlike the tables this runs for each fixture. The expectations compare with literal
        // English texts such as "A new championship" and "Confirm competitor delete", so they
        // depend on it.
        UseEnglishTexts();
    }
};

// Types the text as key presses instead of calling setText, so the limits of the field apply as
// they do for an operator: 120 typed characters end up as 100 in a footer. The widget must be a
// QLineEdit, since the cast is not checked. An empty text leaves the field empty.
void SetText(QWidget* edit, const char* text)
{
    auto* line = static_cast<QLineEdit*>(edit);
    // The fields open with their stored or default text, and key presses would be inserted into
    // it.
    line->clear();
    QTest::keyClicks(line, QString::fromUtf8(text));
}

struct Details : WithApp {
    // Null opens the dialog for a new championship, a pointer for an existing one. The context is
    // set before Create so that the fields can be filled from it, and the dialog is shown because
    // isVisible of a child is false in Qt as long as its window is hidden.
    void Open(CChampionship* championship)
    {
        dialog.SetContext(&list, championship);
        dialog.Create();
        dialog.show();
    }
    QWidget* Item(int id) { return dialog.GetDlgItem(id); }
    QComboBox* List(int id) { return dialog.GetDlgItem<QComboBox>(id); }
    // Declared before the dialog, which is given its address: members are destroyed in reverse
    // order, so the list outlives the dialog.
    CChampionshipList list;
    CChampionshipDetailsDialog dialog;
};

// Takes one dialog through a refused OK and then an accepted one. The refusal has to leave it
// usable: the same fields are filled in afterwards and the second OK makes the championship.
TEST(ChampionshipDetailsDialog, ANewOneStartsWithTheDefaultsAndIsMadeOnlyByOk)
{
    using D = CChampionshipDetailsDialog;
    Details d;
    d.Open(nullptr);
    char year[16];
    EXPECT_EQ(static_cast<QLineEdit*>(d.Item(D::kName))->text(), "A new championship");
    // The expected season is formatted from the current time as well, so the test holds in any
    // year.
    EXPECT_EQ(static_cast<QLineEdit*>(d.Item(D::kSeason))->text(), FormatCurrentTime(year, sizeof year, "%Y", true));
    // The position in the list box is the enumerator value itself, so the order of the entries and
    // the enum have to stay in step. The other list boxes in these tests are read and set the same
    // way.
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
    // Choosing the valid events brings up the count field, which was still hidden when the dialog
    // opened, and the next line types into it.
    d.List(D::kValid)->setCurrentIndex(CChampionship::kValidEvents);
    // The count is read as leading digits: "3x" gives 3 and the rest is dropped.
    SetText(d.Item(D::kCount), "3x");
    d.dialog.OnOK();
    EXPECT_EQ(d.dialog.result(), IDOK);
    // The new championship is handed over as a unique_ptr, so from here the test owns it, and the
    // list still counts 0.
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

// Cancel ends in the same state as if the dialog had not been opened: nothing to take, nothing to
// point at, and an empty list.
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
    // One row per valid method: whether the count with its label is shown, and whether the
    // disqualified box is shown. Valid runs is the one that shows both.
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
    // Opens on valid runs with the box ticked, so that the first case, valid events, has a tick to
    // remove.
    stored.validmethod = CChampionship::kValidRuns;
    stored.validcount = 4;
    stored.dqaszero = true;
    d.Open(&stored);
    EXPECT_TRUE(static_cast<QCheckBox*>(d.Item(D::kDqAsZero))->isChecked());
    for (const auto& c : cases) {
        // The order of the cases matters. A QComboBox signals a change only when the index
        // differs, and from the stored valid runs the steps go to events, back to runs and then to
        // all, so each of them is a real change.
        d.List(D::kValid)->setCurrentIndex(c.method);
        EXPECT_EQ(d.Item(D::kCount)->isVisible(), c.count) << c.method;
        EXPECT_EQ(d.Item(D::kCountLabel)->isVisible(), c.count) << c.method;
        EXPECT_EQ(d.Item(D::kDqAsZero)->isVisible(), c.dq) << c.method;
        if (c.count) {
            EXPECT_EQ(static_cast<QLineEdit*>(d.Item(D::kCount))->selectedText(), "4") << c.method;
        }
        // Hiding the disqualified box also clears its tick, so a setting the operator can no
        // longer see is not left on. For valid runs the tick is not checked, because the box was
        // cleared one step earlier.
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
    // The first four rows vary the text of the count: trailing letters are dropped, an empty or
    // wordy text gives 0, and a leading blank is skipped, so " 12" gives 12. The last two vary the
    // tie solver: the list has 7 entries, indexes 0 to 6, so 7 and -1 lie just outside it at
    // either end.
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
        // Differs from kViewRunEvent, which a new championship gets, so the check after OK can
        // tell a kept view mode from a default one.
        stored.viewmode = CChampionship::kViewRun;
        stored.tie = c.tie;
        // No row expects 99, so finding it after OK means that nothing was stored.
        stored.validcount = 99;
        d.Open(&stored);
        SetText(d.Item(D::kCount), c.count);
        d.dialog.OnOK();
        if (c.stored < 0) {
            // The refused OK must not store part of the fields: the count typed as "5" is still 99
            // in the championship. Choosing an entry of the list then lets the second OK through,
            // and the common checks below apply to these rows as well.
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

// A round of the given number of results, each with an id of 10 + its index, and records
// numbered 1, 2, ... with a row for every result except the second.
void MakeRound(CRound& round, int results, int records)
{
    // The ids start at 10, so a row is looked up by id and not by index: 10 is the first result,
    // 11 the second, 12 the third.
    for (int i = 0; i < results; ++i) {
        CResult* result = round.AddResult();
        result->id = 10 + i;
        result->name = "Run " + std::to_string(i + 1);
        result->shortname = "R" + std::to_string(i + 1);
    }
    for (int r = 0; r < records; ++r) {
        CCompetitor* record = round.AddCompetitor();
        record->no = std::to_string(r + 1);
        record->firstname = "First" + std::to_string(r + 1);
        record->lastname = "Last";
        record->classname = "A";
        record->position = std::to_string(r + 1);
        for (int i = 0; i < results; ++i) {
            // Leaves result id 11 without a row in each record, which gives the tests a missing
            // row to show and to save. With a single result there is no index 1 and nothing is
            // skipped.
            if (i == 1)
                continue;
            Championship::CResultRow* row = record->GetOrAddResultRow(10 + i);
            // The points fall by one per record: 12.5 for the first, 11.5 for the second, 10.5 for
            // the third. The place in the row equals the record's own round place, so a test can
            // see which of the two a save changed.
            row->points = 12.5 - r;
            row->position = std::to_string(r + 1);
        }
    }
}

// The result editor opened on one record of a round, or on none when the record is null. It works
// on the caller's round through a pointer, so saves are seen there directly, and the round has to
// be declared before the Editor in a test in order to outlive it.
struct Editor : WithApp {
    void Open(CRound& round, CCompetitor* record)
    {
        dialog.SetRound(&round, record);
        dialog.Create();
        dialog.show();
    }
    QLineEdit* Edit(int id) { return dialog.GetDlgItem<QLineEdit>(id); }
    CUTF8EditResultDialog dialog;
};

TEST(UTF8EditResultDialog, ShowsTheRoundsResultLinesAndSavesEveryShownLine)
{
    using D = CUTF8EditResultDialog;
    CRound round;
    MakeRound(round, 3, 2);
    CCompetitor* first = round.GetFirstCompetitor();
    Editor e;
    e.Open(round, first);
    for (int n = 0; n < D::kLines; ++n) {
        EXPECT_EQ(e.dialog.GetDlgItem(D::kLineName[n])->isVisible(), n < 3) << n;
        EXPECT_EQ(e.dialog.GetDlgItem(D::kLinePoints[n])->isVisible(), n < 3) << n;
        EXPECT_EQ(e.dialog.GetDlgItem(D::kLinePosition[n])->isVisible(), n < 3) << n;
    }
    EXPECT_EQ(e.dialog.GetDlgItem<QLabel>(D::kLineName[2])->text(), "Run 3");
    EXPECT_EQ(e.Edit(D::kLinePoints[0])->text(), "12.5");
    // No row for the second result: empty until saved, then 0 points.
    EXPECT_EQ(e.Edit(D::kLinePoints[1])->text(), "");
    EXPECT_EQ(e.Edit(D::kLinePosition[1])->text(), "");
    EXPECT_FALSE(SaveScreenshot(e.dialog, "championship_edit_result_dialog").empty());

    // Each typed value tries one rule: "abc" as points is stored as 0, "?" as a place leaves the
    // stored one, and ordinary values are taken as they are. The second line is left empty on
    // purpose.
    SetText(e.Edit(D::kNumber), "77");
    SetText(e.Edit(D::kLinePoints[0]), "abc");
    SetText(e.Edit(D::kLinePosition[0]), "?");
    SetText(e.Edit(D::kLinePoints[2]), "7.25");
    SetText(e.Edit(D::kLinePosition[2]), "4");
    e.dialog.OnOK();
    EXPECT_EQ(e.dialog.result(), IDOK);
    EXPECT_EQ(first->no, "77");
    EXPECT_EQ(first->FindResultRow(10)->points, 0.0);
    EXPECT_EQ(first->FindResultRow(10)->position, "1");  // "?" keeps it
    // Saving creates the row that was missing: result 11 had none before OK and now has one with 0
    // points, although nobody typed into its line. The assertion comes first because the next line
    // dereferences the row.
    ASSERT_NE(first->FindResultRow(11), nullptr);
    EXPECT_EQ(first->FindResultRow(11)->points, 0.0);
    EXPECT_EQ(first->FindResultRow(12)->points, 7.25);
    EXPECT_EQ(first->FindResultRow(12)->position, "4");
    // With several results the round place is left as it was.
    EXPECT_EQ(first->position, "1");
}

// Next and Previous: enabled only where there is a record to move to, each move saves, and a
// Cancel afterwards keeps what the moves saved but not the shown record's edits.
TEST(UTF8EditResultDialog, NextAndPreviousSaveAndCancelKeepsWhatTheySaved)
{
    using D = CUTF8EditResultDialog;
    CRound round;
    MakeRound(round, 1, 3);
    CCompetitor* first = round.GetFirstCompetitor();
    CCompetitor* second = round.GetNextCompetitor(first);
    CCompetitor* third = round.GetNextCompetitor(second);
    Editor e;
    e.Open(round, first);
    EXPECT_FALSE(e.dialog.GetDlgItem(D::kPrevious)->isEnabled());
    EXPECT_TRUE(e.dialog.GetDlgItem(D::kNext)->isEnabled());
    // Goes in as UTF-8, through the QString of the field, and has to come back as the same UTF-8
    // bytes in the record.
    SetText(e.Edit(D::kFirstName), "Änne");
    // A real click tests the connection of the button. The later moves call the handlers directly.
    QTest::mouseClick(e.dialog.GetDlgItem<QPushButton>(D::kNext), Qt::LeftButton);
    EXPECT_EQ(e.dialog.GetCompetitor(), second);
    EXPECT_EQ(first->firstname, "Änne");
    EXPECT_TRUE(e.dialog.GetDlgItem(D::kPrevious)->isEnabled());
    e.dialog.OnNext();
    EXPECT_EQ(e.dialog.GetCompetitor(), third);
    EXPECT_FALSE(e.dialog.GetDlgItem(D::kNext)->isEnabled());
    // The button is disabled here, but a direct call gets past that, so the handler itself has to
    // stop at the end of the round and keep the third record.
    e.dialog.OnNext();  // nothing after the last
    EXPECT_EQ(e.dialog.GetCompetitor(), third);
    e.dialog.OnPrevious();
    EXPECT_EQ(e.dialog.GetCompetitor(), second);
    // Typed into the second record and followed by no move, so Cancel discards it. The name typed
    // into the first record was stored by the move to the second and stays.
    SetText(e.Edit(D::kLastName), "Not saved");
    e.dialog.OnCancel();
    EXPECT_EQ(e.dialog.result(), IDCANCEL);
    EXPECT_EQ(first->firstname, "Änne");
    EXPECT_EQ(second->lastname, "Last");
}

// A round with one result: its record's round place follows the place typed for that result
// ("?" keeps both), so saving does not empty it.
TEST(UTF8EditResultDialog, OneResultSetsTheRoundPlaceFromTheTypedPlace)
{
    using D = CUTF8EditResultDialog;
    // The typed place, then the expected place in the result row and in the record. Both start as
    // "1". An empty text counts as a value and clears both, while "?" means no change.
    const struct {
        const char* typed;
        const char* row;
        const char* round;
    } cases[] = {{"3", "3", "3"}, {"?", "1", "1"}, {"", "", ""}};
    for (const auto& c : cases) {
        // A new round for each case, so that each one starts from place "1" and not from what the
        // case before it saved.
        CRound round;
        MakeRound(round, 1, 1);
        CCompetitor* record = round.GetFirstCompetitor();
        Editor e;
        e.Open(round, record);
        SetText(e.Edit(D::kLinePosition[0]), c.typed);
        e.dialog.OnOK();
        EXPECT_EQ(record->FindResultRow(10)->position, c.row) << c.typed;
        EXPECT_EQ(record->position, c.round) << c.typed;
    }
}

TEST(UTF8EditResultDialog, WithoutARecordOkAddsOneAndTheMovesAreOff)
{
    using D = CUTF8EditResultDialog;
    CRound round;
    MakeRound(round, 2, 1);
    Editor e;
    e.Open(round, nullptr);
    // A record that does not exist yet has no neighbours in the round, so both moves are off from
    // the start.
    EXPECT_FALSE(e.dialog.GetDlgItem(D::kNext)->isEnabled());
    EXPECT_FALSE(e.dialog.GetDlgItem(D::kPrevious)->isEnabled());
    EXPECT_EQ(e.Edit(D::kNumber)->text(), "");
    SetText(e.Edit(D::kNumber), "9");
    SetText(e.Edit(D::kLinePoints[1]), "4");
    // The class box is editable: "Open" is no class of this round, whose single record has class
    // "A", and it is still taken.
    e.dialog.GetDlgItem<QComboBox>(D::kClass)->setEditText("Open");
    e.dialog.OnOK();
    ASSERT_EQ(round.GetCompetitorCount(), 2);
    // The new record is appended: index 0 is the one from MakeRound. Its first result, left empty
    // in the dialog, gets a row with 0 points like any shown line.
    CCompetitor* added = round.Competitors().Get(1);
    EXPECT_EQ(added->no, "9");
    EXPECT_EQ(added->classname, "Open");
    EXPECT_EQ(added->FindResultRow(10)->points, 0.0);
    EXPECT_EQ(added->FindResultRow(11)->points, 4.0);
}

// Answers every question box with the given button and keeps the captions.
class Questions {
public:
    // The handler keeps a pointer to this object, so it may be installed only as long as the
    // object lives.
    explicit Questions(int answer)
    {
        platform::SetMessageBoxHandler([this, answer](const std::string&, const std::string& caption, uint32_t) {
            captions.push_back(caption);
            return answer;
        });
    }
    // Installs an empty handler and not the one that was set before, so two of these must not be
    // nested. The tests give each its own scope for that reason.
    ~Questions() { platform::SetMessageBoxHandler({}); }
    std::vector<std::string> captions;
};

// Looks through all groups for the command. A command that no group holds gives false as well, so
// false alone does not prove that the task exists; the tests also see the edit and delete tasks
// enabled once a row is selected.
bool TaskEnabled(CZTLTasksControl& tasks, int command)
{
    for (const auto& group : tasks.GetGroups())
        for (const auto& task : group->m_tasks)
            if (task->m_nCommand == command)
                return task->m_bEnabled;
    return false;
}

struct RoundTable : WithApp {
    RoundTable()
    {
        // The round is completed before SetContext, because the dialog works on its own copy and
        // would not see a change made to this member later.
        MakeRound(round, 2, 3);
        round.name = "Round 1";
        round.date = "12 May";
        round.importdate = "05/12/26";
        // MakeRound leaves the second result without a row. Giving the first record one with 0
        // points lets the table test tell a real 0 from a missing result, which is shown as "--".
        round.Competitors().Get(0)->GetOrAddResultRow(11)->points = 0;
        dialog.SetContext(nullptr, round);
        // The editor opens, records what it was given and saves what it shows.
        dialog.RunEditor = [this](CZTLDialog& editor) {
            // The cast relies on the round dialog passing nothing but its result editor to
            // RunEditor.
            auto& e = static_cast<CUTF8EditResultDialog&>(editor);
            e.Create();
            // Noted before OnOK, so that a record still to be added shows up here as null.
            edited.push_back(e.GetCompetitor());
            e.OnOK();
            return IDOK;
        };
        dialog.Create();
        dialog.show();
    }
    CUTF8ListCtrl& Table() { return *dialog.GetDlgItem<CUTF8ListCtrl>(CRoundDialog::kTable); }
    void Select(int row)
    {
        // Sets the state of each row, so an earlier selection is cleared. An index of -1 matches
        // no row and leaves none selected.
        for (int i = 0; i < Table().GetItemCount(); ++i)
            Table().SetItemState(i, i == row ? LVIS_SELECTED : 0, LVIS_SELECTED);
        // Called here by hand so that the dialog brings its tasks in line with the new selection.
        dialog.OnSelectionChanged();
    }
    // The round as the dialog leaves it, for its caller to take over.
    const CRound& Left() const { return dialog.GetRound(); }
    CRound round;
    CRoundDialog dialog;
    // One entry per opened editor: the record it was given, or null for an added one. The pointers
    // lead into the dialog's own copy of the round and hold only until that record is deleted.
    std::vector<CCompetitor*> edited;
};

TEST(RoundDialog, TheTableShowsEveryRecordWithItsPointsPerResult)
{
    RoundTable t;
    // Five fixed columns and then one per result: with two results that makes 7, and the first
    // result has column 5.
    ASSERT_EQ(t.Table().GetColumnCount(), 7);
    EXPECT_EQ(t.Table().GetColumnHeading(5), "Run 1");
    EXPECT_EQ(t.Table().GetItemCount(), 3);
    // Row, column and text. Row 1 has 11.5 points in column 5, one less than row 0, and "--" in
    // column 6 because it has no row for the second result.
    const struct {
        int row;
        int column;
        const char* text;
    } cells[] = {
        {0, 0, "1"},    {0, 1, "1"}, {0, 2, "First1"}, {0, 4, "A"},
        {0, 5, "12.5"}, {0, 6, "0"}, {1, 5, "11.5"},   {1, 6, "--"},
    };
    for (const auto& c : cells)
        EXPECT_EQ(t.Table().GetItemTextUTF8(c.row, c.column), c.text) << c.row << "," << c.column;
    EXPECT_EQ(t.dialog.GetDlgItem<QLabel>(CRoundDialog::kImportNote)->text(), "This result was added: 05/12/26");
    EXPECT_FALSE(SaveScreenshot(t.dialog, "championship_round_dialog").empty());
}

// The edit and delete tasks need a selected row; a double click without one adds a record.
TEST(RoundDialog, TheTasksFollowTheSelection)
{
    RoundTable t;
    CZTLTasksControl& tasks = *t.dialog.Tasks();
    EXPECT_TRUE(TaskEnabled(tasks, CRoundDialog::kAdd));
    EXPECT_FALSE(TaskEnabled(tasks, CRoundDialog::kEdit));
    // The command can arrive although its task is disabled. Without a selected row it must not
    // open the editor.
    t.dialog.OnCommand(CRoundDialog::kEdit);
    EXPECT_TRUE(t.edited.empty());
    t.Select(1);
    EXPECT_TRUE(TaskEnabled(tasks, CRoundDialog::kEdit));
    EXPECT_TRUE(TaskEnabled(tasks, CRoundDialog::kDelete));
    t.dialog.OnCommand(CRoundDialog::kEdit);
    ASSERT_EQ(t.edited.size(), 1u);
    // Compared with the record in the dialog's copy. The record at the same place in the fixture's
    // own round is a different object.
    EXPECT_EQ(t.edited[0], t.Left().Competitors().Get(1));
    t.Select(-1);
    EXPECT_FALSE(TaskEnabled(tasks, CRoundDialog::kDelete));
    t.dialog.OnDoubleClick();
    ASSERT_EQ(t.edited.size(), 2u);
    // Null tells the editor to add. Its OnOK appends a record, so the 3 records become 4, and the
    // add command below makes it 5.
    EXPECT_EQ(t.edited[1], nullptr);
    EXPECT_EQ(t.Left().GetCompetitorCount(), 4);
    EXPECT_EQ(t.Table().GetItemCount(), 4);
    t.dialog.OnCommand(CRoundDialog::kAdd);
    EXPECT_EQ(t.Table().GetItemCount(), 5);
}

TEST(RoundDialog, DeletingAsksAndCancelKeepsTheNameButNotTheDeletedRecord)
{
    RoundTable t;
    t.Select(0);
    {
        // Each answer has its own block, so the handler for "no" is gone before the one for "yes"
        // is installed. The same row stays selected between the two.
        Questions no(IDNO);
        t.dialog.OnCommand(CRoundDialog::kDelete);
        EXPECT_EQ(no.captions, std::vector<std::string>{"Confirm competitor delete"});
    }
    EXPECT_EQ(t.Left().GetCompetitorCount(), 3);
    {
        Questions yes(IDYES);
        t.dialog.OnCommand(CRoundDialog::kDelete);
    }
    EXPECT_EQ(t.Left().GetCompetitorCount(), 2);
    EXPECT_EQ(t.Table().GetItemCount(), 2);
    // The name is taken over only by OK, so Cancel drops it. A confirmed delete changes the
    // dialog's round at once, which is why 2 records remain after Cancel and not 3.
    SetText(t.dialog.GetDlgItem(CRoundDialog::kName), "Renamed");
    t.dialog.OnCancel();
    EXPECT_EQ(t.Left().name, "Round 1");
    EXPECT_EQ(t.Left().GetCompetitorCount(), 2);
}

TEST(RoundDialog, OkTakesTheNameAndTheDateAsTyped)
{
    RoundTable t;
    // Quotes and an ampersand have to stay as typed, neither escaped nor removed. The date is free
    // text as well: "next Sunday" is stored without being read as a date.
    SetText(t.dialog.GetDlgItem(CRoundDialog::kName), "Final \"A\" & B");
    SetText(t.dialog.GetDlgItem(CRoundDialog::kDate), "next Sunday");
    t.dialog.OnOK();
    EXPECT_EQ(t.Left().name, "Final \"A\" & B");
    EXPECT_EQ(t.Left().date, "next Sunday");
}

// A list of three championships as their entity notices bring them: "B" 2026, "A" 2025, "C" 2025.
struct ThreeChampionships : WithApp {
    ThreeChampionships()
    {
        const struct {
            uint32_t id;
            const char* name;
            const char* season;
        } made[] = {{10, "A", "2025"}, {11, "B", "2026"}, {12, "C", "2025"}};
        // Each championship goes the way a notice takes: written to XML, put into an entity as its
        // definition, and read by the list from there. The local object dies with each pass, so
        // the list has to hold one of its own, and view mode and footer must survive the XML.
        for (const auto& m : made) {
            CChampionship c(nullptr, nullptr, 0, -1);
            c.name = m.name;
            c.season = m.season;
            c.viewmode = CChampionship::kViewRun;
            c.footer1 = "old";
            CXmlDocument document;
            c.WriteXml(document);
            CBaseChampionship entity;
            entity.m_id = m.id;
            entity.m_definition = document.GetDocumentText();
            list.Update(1, &entity, 0, 0);
        }
    }
    // Dereferences the result of the lookup, so the id must be 10, 11 or 12 and still in the list.
    // A test that has removed one must not ask for it again.
    CChampionship& Get(uint32_t id) { return *list.FindById(static_cast<int32_t>(id)); }
    CChampionshipList list;
};

// Without "apply to all" only the dialog's own championship changes; with it every one does,
// and the dialog names them all so that each is stored.
TEST(ChampionshipDisplayDialog, ChangesItsOwnOrEveryChampionship)
{
    using D = CChampionshipDisplayDialog;
    // Each pass makes its own list and dialog, so the second one does not find the footers and
    // layout that the first one stored.
    for (const bool all : {false, true}) {
        ThreeChampionships t;
        D dialog;
        dialog.SetContext(nullptr, &t.list, &t.Get(10));
        dialog.Create();
        dialog.show();
        EXPECT_EQ(dialog.GetDlgItem<QComboBox>(D::kLayout)->currentIndex(), CChampionship::kViewRun);
        EXPECT_EQ(dialog.GetDlgItem<QLineEdit>(D::kFooters[0])->text(), "old");
        // A footer stops at 100 characters.
        SetText(dialog.GetDlgItem(D::kFooters[1]), std::string(120, 'x').c_str());
        EXPECT_EQ(dialog.GetDlgItem<QLineEdit>(D::kFooters[1])->text().size(), 100);
        SetText(dialog.GetDlgItem(D::kFooters[0]), "Club & Co");
        dialog.GetDlgItem<QComboBox>(D::kLayout)->setCurrentIndex(CChampionship::kViewEvent);
        dialog.GetDlgItem<QCheckBox>(D::kApplyToAll)->setChecked(all);
        if (all) {
            EXPECT_FALSE(SaveScreenshot(dialog, "championship_display_dialog").empty());
        }
        dialog.OnOK();
        EXPECT_EQ(dialog.result(), IDOK);
        std::vector<std::string> changed;
        for (const int32_t id : dialog.GetChanged())
            changed.push_back(t.Get(static_cast<uint32_t>(id)).name);
        // The changed ids come in the order of the list, newest season first: "B" of 2026, then
        // "A" and "C" of 2025. That differs from the order 10, 11, 12 in which they were added.
        const std::vector<std::string> expected =
            all ? std::vector<std::string>{"B", "A", "C"} : std::vector<std::string>{"A"};
        EXPECT_EQ(changed, expected);
        for (uint32_t id : {10u, 11u, 12u}) {
            // The dialog was opened for id 10, so that one changes in both passes. An untouched
            // championship keeps "old", an empty second footer and the run layout, while a touched
            // one gets the second footer cut to 100 characters.
            const bool touched = all || id == 10;
            EXPECT_EQ(t.Get(id).footer1, touched ? "Club & Co" : "old") << id;
            EXPECT_EQ(t.Get(id).footer2.size(), touched ? 100u : 0u) << id;
            EXPECT_EQ(t.Get(id).viewmode, touched ? CChampionship::kViewEvent : CChampionship::kViewRun) << id;
        }
    }
}

TEST(ChampionshipDisplayDialog, CancelChangesNothing)
{
    ThreeChampionships t;
    CChampionshipDisplayDialog dialog;
    dialog.SetContext(nullptr, &t.list, &t.Get(11));
    dialog.Create();
    SetText(dialog.GetDlgItem(CChampionshipDisplayDialog::kFooters[0]), "new");
    dialog.OnCancel();
    EXPECT_EQ(t.Get(11).footer1, "old");
    // Callers store what GetChanged names, so after Cancel it has to be empty and not just the
    // championship unchanged.
    EXPECT_TRUE(dialog.GetChanged().empty());
}

// A notice from the server under an open dialog reads a championship anew (its rounds become new
// objects) or deletes it. The round dialog goes on with its own copy; the details and display
// dialogs find their championship again at OK, and one deleted meanwhile is neither changed nor named.
struct ListedWithARound : WithApp {
    ListedWithARound() { Notice(1); }
    // The championship's notice as the server sends it: 1 read anew, 3 deleted.
    void Notice(int action)
    {
        // Built anew on each call with the same content. Sending action 1 again therefore changes
        // no text but makes the list replace its objects, and pointers taken from it before are no
        // longer valid. Action 3 passes the same entity to have id 30 removed.
        CChampionship c(nullptr, nullptr, 0, -1);
        c.name = "Cup";
        CRound* round = c.AddRound();
        MakeRound(*round, 1, 2);
        round->name = "Round 1";
        CXmlDocument document;
        c.WriteXml(document);
        CBaseChampionship entity;
        entity.m_id = 30;
        entity.m_definition = document.GetDocumentText();
        list.Update(action, &entity, 0, 0);
    }
    CChampionship* Listed() { return list.FindById(30); }
    CChampionshipList list;
};

TEST(DialogsOverNotices, TheRoundDialogKeepsEditingWhenItsRoundIsReadAnew)
{
    ListedWithARound t;
    CRoundDialog dialog;
    // The round is passed by reference, and the notice below replaces the object it refers to. The
    // dialog therefore has to copy it here and must not keep its address.
    dialog.SetContext(nullptr, *t.Listed()->GetRound(0));
    dialog.RunEditor = [](CZTLDialog& editor) {
        auto& e = static_cast<CUTF8EditResultDialog&>(editor);
        e.Create();
        e.OnOK();
        return IDOK;
    };
    dialog.Create();
    dialog.show();
    // From here the round given to SetContext no longer exists in the list. Selecting, deleting,
    // adding and OK all have to work on the copy.
    t.Notice(1);
    auto* table = dialog.GetDlgItem<CUTF8ListCtrl>(CRoundDialog::kTable);
    table->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    dialog.OnSelectionChanged();
    {
        Questions yes(IDYES);
        dialog.OnCommand(CRoundDialog::kDelete);
    }
    dialog.OnCommand(CRoundDialog::kAdd);
    SetText(dialog.GetDlgItem(CRoundDialog::kName), "Renamed");
    dialog.OnOK();
    EXPECT_EQ(dialog.GetRound().name, "Renamed");
    // Two records, one deleted and one added, make 2 again. The list's round has 2 as well, so it
    // is the name that tells the two rounds apart.
    EXPECT_EQ(dialog.GetRound().GetCompetitorCount(), 2);
    EXPECT_EQ(table->GetItemCount(), 2);
    // The list's round is left to the caller.
    EXPECT_EQ(t.Listed()->GetRound(0)->name, "Round 1");
    EXPECT_EQ(t.Listed()->GetRound(0)->GetCompetitorCount(), 2);
}

TEST(DialogsOverNotices, AChampionshipDeletedUnderItsDialogIsNeitherChangedNorNamed)
{
    {
        ListedWithARound t;
        Details d;
        // Sets the context by hand instead of through Open, because the championship is in the
        // list of the other fixture and not in the one that Details brings along.
        d.dialog.SetContext(&t.list, t.Listed());
        d.dialog.Create();
        d.dialog.show();
        SetText(d.Item(CChampionshipDetailsDialog::kName), "Renamed");
        t.Notice(3);
        d.dialog.OnOK();
        // OK finds no championship to write to and ends like a cancel. It must not offer the
        // edited one as newly created either, or the caller would store again what was just
        // deleted.
        EXPECT_EQ(d.dialog.result(), IDCANCEL);
        EXPECT_EQ(d.dialog.TakeCreated(), nullptr);
        EXPECT_EQ(t.list.GetCount(), 0);
    }
    ThreeChampionships t;
    CChampionshipDisplayDialog dialog;
    dialog.SetContext(nullptr, &t.list, &t.Get(10));
    dialog.Create();
    dialog.show();
    SetText(dialog.GetDlgItem(CChampionshipDisplayDialog::kFooters[0]), "Club");
    dialog.GetDlgItem<QCheckBox>(CChampionshipDisplayDialog::kApplyToAll)->setChecked(true);
    // For a delete the id is enough; the entity carries no definition.
    CBaseChampionship gone;
    gone.m_id = 10;
    t.list.Update(3, &gone, 0, 0);
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), IDOK);
    // The deleted id 10 is left out, and the other two are changed and named in list order. The
    // dialog still ends with OK because something was left to change.
    EXPECT_EQ(dialog.GetChanged(), (std::vector<int32_t>{11, 12}));
    EXPECT_EQ(t.Get(11).footer1, "Club");
}

// The print dialog over the three championships, opened on the given one. The job is not printed:
// RunJob copies its settings into the members below, where the tests read them. The list belongs
// to the base and so outlives the dialog.
struct Print : ThreeChampionships {
    explicit Print(uint32_t current)
    {
        // The profile is shared by the tests of the process, and one of them leaves portrait in
        // it. The value has to be written before Create, which sets the orientation buttons from
        // it.
        AppProfile().WriteProfileInt("championship", "landscape", 1);
        dialog.SetContext(nullptr, &list);
        dialog.SetChampionship(&Get(current));
        dialog.RunJob = [this](Championship::CStandingsPrintJob& job) {
            ++runs;
            layout = job.m_nLayout;
            landscape = job.m_bLandscape;
            pdf = job.m_bPdf;
        };
        dialog.Create();
        dialog.show();
    }
    QTreeWidget& List() { return *dialog.GetDlgItem<QTreeWidget>(CPrintChampionshipDialog::kList); }
    bool Checked(int id) { return dialog.GetDlgItem<QRadioButton>(id)->isChecked(); }
    CPrintChampionshipDialog dialog;
    int runs = 0;
    // None of these three start values can come from a job the tests expect: the layout codes are
    // 1 to 3, and the two flags are 0 or 1. A check on them therefore fails if no job ran.
    int32_t layout = 0;
    int32_t landscape = -1;
    int32_t pdf = -1;
};

TEST(PrintChampionshipDialog, OpensOnTheCurrentChampionshipAndPrintsItsLayoutCode)
{
    using D = CPrintChampionshipDialog;
    Print p(10);
    ASSERT_EQ(p.List().topLevelItemCount(), 3);
    EXPECT_EQ(p.List().topLevelItem(0)->text(0), "B");
    EXPECT_EQ(p.List().topLevelItem(1)->text(1), "2025");
    EXPECT_EQ(p.List().topLevelItem(1)->checkState(0), Qt::Checked);
    EXPECT_EQ(p.List().topLevelItem(0)->checkState(0), Qt::Unchecked);
    // "viewrun" checks the run totals.
    EXPECT_TRUE(p.Checked(D::kRunTotals));
    EXPECT_FALSE(p.Checked(D::kEventTotals));
    EXPECT_TRUE(p.Checked(D::kLandscape));
    EXPECT_FALSE(SaveScreenshot(p.dialog, "championship_print_dialog").empty());
    // Ticks "B" in addition to "A", which was ticked on opening. Both go into a single job, so the
    // count of runs is 1 and not 2.
    p.List().topLevelItem(0)->setCheckState(0, Qt::Checked);
    p.dialog.OnOK();
    EXPECT_EQ(p.runs, 1);
    EXPECT_EQ(p.layout, 2);
    EXPECT_EQ(p.landscape, 1);
    EXPECT_EQ(p.pdf, 0);
    EXPECT_EQ(p.dialog.result(), IDOK);
}

TEST(PrintChampionshipDialog, TheLayoutRadiosChooseTheCodeAndNothingTickedPrintsNothing)
{
    using D = CPrintChampionshipDialog;
    const struct {
        int radio;
        int32_t code;
    } cases[] = {{D::kEventTotals, 1}, {D::kRunTotals, 2}, {D::kEventRunTotals, 3}};
    for (const auto& c : cases) {
        Print p(11);
        // Starts from the stored run layout each time, so the row for the run totals clicks a
        // button that is already checked, and it has to stay checked.
        p.dialog.GetDlgItem<QRadioButton>(c.radio)->click();
        // Exactly one of the three buttons may be checked after the click.
        for (int radio : {D::kEventTotals, D::kRunTotals, D::kEventRunTotals})
            EXPECT_EQ(p.Checked(radio), radio == c.radio) << c.code;
        p.dialog.OnOK();
        EXPECT_EQ(p.layout, c.code);
    }
    Print none(12);
    // Id 12 is "C", third in list order, so index 2 is the only ticked line. With it cleared OK
    // still closes the dialog but starts no job.
    none.List().topLevelItem(2)->setCheckState(0, Qt::Unchecked);
    none.dialog.OnOK();
    EXPECT_EQ(none.runs, 0);
    EXPECT_EQ(none.dialog.result(), IDOK);
}

TEST(PrintChampionshipDialog, PortraitChosenBeforeCancelIsKept)
{
    using D = CPrintChampionshipDialog;
    {
        Print p(10);
        p.dialog.GetDlgItem<QRadioButton>(D::kPortrait)->click();
        p.dialog.OnCancel();
        EXPECT_EQ(p.runs, 0);
    }
    // The default passed here is 1, so a 0 can only come from the value that the dialog stored.
    EXPECT_EQ(AppProfile().GetProfileInt("championship", "landscape", 1), 0);
    // Built without the Print fixture, whose constructor would write landscape back into the
    // profile before the dialog reads it.
    CPrintChampionshipDialog again;
    ThreeChampionships t;
    again.SetContext(nullptr, &t.list);
    again.SetChampionship(&t.Get(10));
    again.Create();
    EXPECT_TRUE(again.GetDlgItem<QRadioButton>(D::kPortrait)->isChecked());
    EXPECT_FALSE(again.GetDlgItem<QRadioButton>(D::kLandscape)->isChecked());
}

// The wizard for a new round, next to a championship that it is not given. The dialog only builds
// a round; AddTaken then does the caller's part, so a test can check that nothing reaches the
// championship before that.
struct NewRound : WithApp {
    NewRound()
    {
        // With one round already there the counts start at 1, and a round taken from the wizard is
        // GetRound(1).
        championship.AddRound()->name = "Earlier";
        dialog.SetContext(nullptr, -1);
        dialog.Create();
        dialog.show();
    }
    void Choose(int source)
    {
        // Chooses the source on the first page and moves on to the round page. The next OnNext in
        // a test is therefore the one that reads the source.
        dialog.GetDlgItem<QRadioButton>(source)->click();
        dialog.OnNext();
    }
    // A points file of the text in the test's folder.
    std::string File(const std::string& text)
    {
        const std::string path = folder.Path() + "/points.xml";
        // The stream is a temporary, destroyed at the end of this statement, so the file is
        // written and closed before its path is handed on. A second call overwrites the first
        // file.
        std::ofstream(path) << text;
        return path;
    }
    QTreeWidget& Classes() { return *dialog.GetDlgItem<QTreeWidget>(CNewRoundDialog::kClasses); }
    // What the page does after OK: the wizard's round goes to the championship.
    void AddTaken()
    {
        // After a cancel, or for a source without a round, TakeRound gives null and nothing is
        // added. Otherwise the ownership moves on to the championship.
        if (std::unique_ptr<CRound> round = dialog.TakeRound())
            championship.AddRound(std::move(round));
    }
    TempFolder folder;
    CChampionship championship{nullptr, nullptr, 1, 5};
    CNewRoundDialog dialog;
};

// Class "B" comes first in the text and "A" has two records, so the class page has to sort and
// count: "A" with 2, then "B" with 1. The escaped ampersand must arrive as "Heat & Final".
const char* const kThreeRecords =
    "<round name=\"Heat &amp; Final\"><result id=\"1\" name=\"Final\"/>"
    "<competitor no=\"1\" class=\"B\" position=\"1\"/><competitor no=\"2\" class=\"A\" position=\"2\"/>"
    "<competitor no=\"3\" class=\"A\" position=\"3\"/></round>";

// The import date is the day of the package clock, which reads local time already: at 23:30 in a
// zone east of UTC it is still that day.
TEST(NewRoundDialog, TheImportDateIsTheDayOfThePackageClock)
{
    // In POSIX notation this is a zone one hour ahead of UTC. The clock value below already stands
    // for 23:30 local time, so applying the zone once more would give 00:30 of the next day and
    // the date "05/13/26".
    ZoneGuard zone("CET-1");
    // 2026-05-12 23:30 as the package clock gives it (local seconds since 1970).
    SetCurrentTimeSourceForTests([] { return int64_t{1778628600} * 1'000'000; });
    NewRound n;
    n.Choose(CNewRoundDialog::kFromFile);
    SetText(n.dialog.GetDlgItem(CNewRoundDialog::kPath), n.File(kThreeRecords).c_str());
    n.dialog.OnNext();
    // Reset before the assertion, because a failing ASSERT leaves the test at once and the fixed
    // clock would stay on for the tests after it. The import date was already set by the OnNext
    // above.
    SetCurrentTimeSourceForTests(nullptr);
    ASSERT_NE(n.dialog.GetRound(), nullptr);
    EXPECT_EQ(n.dialog.GetRound()->importdate, "05/12/26");
}

TEST(NewRoundDialog, APointsFileOfTwoClassesKeepsTheTickedOnes)
{
    using D = CNewRoundDialog;
    NewRound n;
    EXPECT_FALSE(n.dialog.GetDlgItem(D::kBack)->isEnabled());
    EXPECT_FALSE(SaveScreenshot(n.dialog, "championship_new_round_dialog").empty());
    n.Choose(D::kFromFile);
    EXPECT_EQ(n.dialog.GetPage(), D::kRoundPage);
    EXPECT_TRUE(n.dialog.GetDlgItem(D::kPath)->isVisible());
    // A file that is not there keeps the page.
    SetText(n.dialog.GetDlgItem(D::kPath), (n.folder.Path() + "/missing.xml").c_str());
    n.dialog.OnNext();
    EXPECT_EQ(n.dialog.GetPage(), D::kRoundPage);
    EXPECT_EQ(n.dialog.GetRound(), nullptr);

    SetText(n.dialog.GetDlgItem(D::kPath), n.File(kThreeRecords).c_str());
    n.dialog.OnNext();
    ASSERT_EQ(n.dialog.GetPage(), D::kClassPage);
    ASSERT_NE(n.dialog.GetRound(), nullptr);
    // The championship is the caller's: the wizard leaves it alone.
    EXPECT_EQ(n.championship.GetRoundCount(), 1);
    EXPECT_EQ(n.dialog.GetRound()->name, "Heat & Final");
    EXPECT_FALSE(n.dialog.GetRound()->importdate.empty());
    // One line per class, not per record: three records give two lines, with the number of records
    // in the second column.
    ASSERT_EQ(n.Classes().topLevelItemCount(), 2);
    EXPECT_EQ(n.Classes().topLevelItem(0)->text(0), "A");
    EXPECT_EQ(n.Classes().topLevelItem(0)->text(1), "2");
    EXPECT_EQ(n.Classes().topLevelItem(1)->text(0), "B");
    EXPECT_EQ(n.Classes().topLevelItem(1)->text(1), "1");
    EXPECT_EQ(n.Classes().topLevelItem(1)->checkState(0), Qt::Checked);
    EXPECT_FALSE(SaveScreenshot(n.dialog, "championship_new_round_classes").empty());
    // None ticked: nothing happens.
    for (int i = 0; i < 2; ++i)
        n.Classes().topLevelItem(i)->setCheckState(0, Qt::Unchecked);
    // With no class ticked the round would have no record left, so Next stays on the page and
    // waits for a tick.
    n.dialog.OnNext();
    EXPECT_EQ(n.dialog.GetPage(), D::kClassPage);
    n.Classes().topLevelItem(0)->setCheckState(0, Qt::Checked);
    n.dialog.OnNext();
    EXPECT_EQ(n.dialog.result(), IDOK);
    n.AddTaken();
    ASSERT_EQ(n.championship.GetRoundCount(), 2);
    CRound* round = n.championship.GetRound(1);
    // GetRound counts from 0 but the index of a round from 1, so the second round is GetRound(1)
    // with index 2.
    EXPECT_EQ(round->index, 2);
    ASSERT_EQ(round->GetCompetitorCount(), 2);
    EXPECT_EQ(round->Competitors().Get(0)->classname, "A");
}

TEST(NewRoundDialog, BackFromTheClassPageAndCancelLeaveTheRoundsAsBefore)
{
    using D = CNewRoundDialog;
    NewRound n;
    n.Choose(D::kFromFile);
    SetText(n.dialog.GetDlgItem(D::kPath), n.File(kThreeRecords).c_str());
    n.dialog.OnNext();
    ASSERT_NE(n.dialog.GetRound(), nullptr);
    // Going back discards the round that was read, so a different file or source can follow
    // without a trace of the first one.
    n.dialog.OnBack();
    EXPECT_EQ(n.dialog.GetPage(), D::kRoundPage);
    EXPECT_EQ(n.dialog.GetRound(), nullptr);
    // The path is still in its field, so Next reads the same file again without it being typed a
    // second time.
    n.dialog.OnNext();
    EXPECT_NE(n.dialog.GetRound(), nullptr);
    n.dialog.OnCancel();
    EXPECT_EQ(n.dialog.result(), IDCANCEL);
    EXPECT_EQ(n.dialog.GetRound(), nullptr);
    // Makes the call that follows a closed wizard: after Cancel there is nothing to take, and only
    // "Earlier" remains.
    n.AddTaken();
    ASSERT_EQ(n.championship.GetRoundCount(), 1);
    EXPECT_EQ(n.championship.GetRound(0)->name, "Earlier");
}

// Sources that finish at once: a round of one class, a file without a round, an empty round,
// and the pick-up page without a run or merge to take.
TEST(NewRoundDialog, SourcesThatFinishWithoutTheClassPage)
{
    using D = CNewRoundDialog;
    // The expected number of rounds includes "Earlier", so 2 means one was added and 1 means the
    // wizard closed with OK but had nothing to give, as for a file without a round. A typed name
    // is taken literally, while a name in a file is read as XML.
    const struct {
        int source;
        const char* file;  // the points file's text, or the empty round's name
        int rounds;        // after Next on the round page; 0: the dialog stays open
        const char* name;
    } cases[] = {
        {D::kFromFile, "<round name=\"One\"><competitor class=\"A\"/><competitor class=\"A\"/></round>", 2, "One"},
        {D::kFromFile, "<points><row/></points>", 1, nullptr},
        {D::kEmpty, "Heat \"2\" & more", 2, "Heat \"2\" & more"},
        {D::kPickUp, nullptr, 0, nullptr},
    };
    for (const auto& c : cases) {
        NewRound n;
        n.Choose(c.source);
        if (c.source == D::kFromFile)
            SetText(n.dialog.GetDlgItem(D::kPath), n.File(c.file).c_str());
        else if (c.source == D::kEmpty)
            SetText(n.dialog.GetDlgItem(D::kRoundName), c.file);
        n.dialog.OnNext();
        if (c.rounds == 0) {
            EXPECT_TRUE(n.dialog.isVisible());
            EXPECT_EQ(n.dialog.GetPage(), D::kRoundPage);
            EXPECT_EQ(n.dialog.GetRound(), nullptr);
            // The pick-up page without a choice stays open, so there is no result and no round for
            // the checks below.
            continue;
        }
        EXPECT_EQ(n.dialog.result(), IDOK) << c.source;
        n.AddTaken();
        ASSERT_EQ(n.championship.GetRoundCount(), c.rounds) << c.source;
        if (c.name != nullptr) {
            EXPECT_EQ(n.championship.GetRound(1)->name, c.name);
        }
        if (c.source == D::kEmpty) {
            CRound* round = n.championship.GetRound(1);
            // An empty round is not quite empty: it comes with one result named "R1", so there is
            // a result to enter points for.
            ASSERT_EQ(round->GetResultCount(), 1);
            EXPECT_EQ(round->GetResult(0)->name, "R1");
            EXPECT_EQ(round->GetResult(0)->shortname, "R1");
        }
    }
}

// The pick-up hands the tree's run or merge to the points export in its round mode and reads the
// round it gives back; an event gives nothing to export, and a wizard that gives no round (cancelled,
// or the results never came) keeps the pick-up page.
TEST(NewRoundDialog, ThePickUpReadsTheRoundOfTheChosenRunOrMerge)
{
    using D = CNewRoundDialog;
    // The tree item is a number with a bit for its kind and the id in the rest. A run with two
    // classes leads to the class page, a merge with one class closes at once, and an empty answer
    // stays on the page. The event stays there too, without the export having been asked, although
    // its row has a readable round.
    const struct {
        uint32_t item;
        const char* round;  // what the wizard gives back
        bool asked;
        int page;  // after Next; 0: closed with OK
        bool built;
    } cases[] = {
        {CRMComm::kRunBit | 5, kThreeRecords, true, D::kClassPage, true},
        {CRMComm::kMergeBit | 3, "<round name=\"M\"><competitor class=\"A\"/></round>", true, 0, true},
        {CRMComm::kRunBit | 5, "", true, D::kRoundPage, false},
        {CRMComm::kEventBit | 7, kThreeRecords, false, D::kRoundPage, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        std::vector<std::pair<uint32_t, int>> asked;
        // Takes the place of the export wizard: notes the id and mode of the request and answers
        // with the text of the case. It refers to variables of this pass of the loop, so it has to
        // be taken out again before the pass ends.
        RegisterDialogFactory(EDialogKind::kExportPoints, [&](CDialogLib&, const SDialogRequest& request) {
            asked.emplace_back(request.id, request.mode);
            SDialogResult result;
            result.code = IDOK;
            result.text = c.round;
            return result;
        });
        CDialogLib::Create(nullptr, nullptr, nullptr, nullptr, nullptr);
        NewRound n;
        n.Choose(D::kPickUp);
        auto* tree = n.dialog.GetDlgItem<CRMTreeCtrl>(D::kTree);
        // Created with the tree as its parent, which owns and deletes it.
        auto* item = new QTreeWidgetItem(tree, {"Race"});
        CRMTreeCtrl::SetItemData(item, c.item);
        tree->setCurrentItem(item);
        n.dialog.OnNext();
        using Asked = std::vector<std::pair<uint32_t, int>>;
        // The id is passed on with its kind bit, and the mode is 1. For the event the expected
        // list is empty, so any request at all would fail the comparison.
        const Asked expected = c.asked ? Asked{{c.item, 1}} : Asked{};
        EXPECT_EQ(asked, expected);
        EXPECT_EQ(n.dialog.isVisible(), c.page != 0);
        if (c.page == 0) {
            EXPECT_EQ(n.dialog.result(), IDOK);
        } else {
            EXPECT_EQ(n.dialog.GetPage(), c.page);
        }
        EXPECT_EQ(n.dialog.GetRound() != nullptr, c.built);
        // The checks above are EXPECTs and do not leave the loop, so these two cleanups run even
        // after a failure and the next case starts without the dialog library or the factory of
        // this one.
        CDialogLib::Destroy();
        RegisterDialogFactory(EDialogKind::kExportPoints, {});
    }
}

}  // namespace
}  // namespace ravelo::test
