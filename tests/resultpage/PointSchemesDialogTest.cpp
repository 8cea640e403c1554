// The list of points schemes offscreen: the order (table schemes by name, case aside, then the
// built-in ones), the points shown, deletion asked for and refused for built-in schemes, a
// refused file deletion said, the editor opened for a new or a changed scheme, and the choosing
// use that wants a selection.

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QLineEdit>
#include <QTest>

#include "Libraries/ResultPage/PointsSchemeList.h"
#include "Libraries/ResultPage/dialogs/PointSchemesDialog.h"
#include "Libraries/ResultPage/dialogs/PointsDialogs.h"
#include "Libraries/ResultPage/dialogs/PointsEditDialog.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/UTF8ListCtrl.h"
#include "console/shell/DialogLib.h"
#include "framework/data/PointsScheme.h"
#include "platform/MessageBox.h"
#include "tests/resultpage/EnglishTexts.h"
#include "tests/support/QtTestApp.h"

namespace ravelo::test {
namespace {

using Texts = std::vector<std::string>;

// Drives the scheme list window without a user and reads the result back from its table. A base
// class starts the Qt application, so it exists before the fixture builds its dialog member. The
// fixture fills a scheme list that reports to the dialog, opens the window, and lets a test select
// rows and call the button handlers directly. Message boxes go to a handler that keeps their
// captions and returns a preset answer, so no test waits for a click. Where a handler starts the
// editor, the test first leaves a callback that fills in and closes it.
struct WithApp {
    WithApp()
    {
        QtTestApp();
        UseEnglishTexts();
    }
};

// Message boxes answered with `answer`, their captions kept.
struct Messages {
    explicit Messages(int answer)
    {
        // The handler holds a pointer to this object, so the object has to stay where it is while
        // the handler is installed.
        platform::SetMessageBoxHandler([this, answer](const std::string&, const std::string& caption, uint32_t) {
            captions.push_back(caption);
            return answer;
        });
    }
    // Puts an empty handler back, because the installed one would still point at this object after
    // it is gone.
    ~Messages() { platform::SetMessageBoxHandler({}); }
    Texts captions;
};

// The list takes the addresses of files and dialog, so both are declared before it and outlive it.
// The dialog in turn gets the list's address in the constructor body, when every member exists.
// Pass 1 for managing schemes and 0 for choosing one.
struct Schemes : WithApp {
    explicit Schemes(int manage = 1)
    {
        dialog.m_bManage = manage;
        dialog.SetContext(nullptr, &list, nullptr);
    }
    CPointsScheme* Add(const char* name, int assignType, std::vector<double> points = {})
    {
        CPointsScheme* scheme = list.CreateScheme(name);
        scheme->SetAssignType(assignType);
        scheme->SetPositionPoints(std::move(points));
        return scheme;
    }
    // show returns at once, so the test goes on while the window is open. Schemes are added before
    // this call, and rows are read after it.
    void Open()
    {
        dialog.Create();
        dialog.show();
    }
    CUTF8ListCtrl& List() { return *dialog.GetDlgItem<CUTF8ListCtrl>(CPointSchemesDialog::kList); }
    Texts Column(int column)
    {
        Texts texts;
        for (int row = 0; row < List().GetItemCount(); ++row)
            texts.push_back(List().GetItemTextUTF8(row, column));
        return texts;
    }
    // As a click does: the one row selected.
    void Select(int row)
    {
        // Changing the state of one row leaves the others as they were, so every row is cleared
        // first. The last argument is the mask of bits to change; a state of 0 under it removes
        // selection and focus.
        for (int other = 0; other < List().GetItemCount(); ++other)
            List().SetItemState(other, 0, LVIS_SELECTED | LVIS_FOCUSED);
        List().SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }

    CWFComm files{nullptr};  // never connected: every store and deletion is refused
    CPointSchemesDialog dialog;
    CPointsSchemeList list{&files, &dialog};
};

TEST(PointSchemesDialogTest, TableSchemesComeByNameBeforeTheBuiltInOnesWithAtMostThirtyPoints)
{
    Schemes schemes;
    std::vector<double> many;
    // The values count down so that each tells its place: the 30th is 45 - 29 = 16. A last shown
    // value of 16 therefore proves that the display stops after thirty.
    for (int i = 45; i > 0; --i)
        many.push_back(i);
    // The schemes go in out of order, with Descending ahead of Ascending and gamma ahead of Alpha,
    // so the expected rows can only come from sorting.
    schemes.Add("Descending", 2);
    schemes.Add("gamma", 0, many);
    schemes.Add("Ascending", 1);
    schemes.Add("beta", 0, {25, 18, 15});
    schemes.Add("Alpha", 0, {2.5});
    schemes.Open();
    EXPECT_EQ(schemes.Column(0), (Texts{"Alpha", "beta", "gamma", "Ascending", "Descending"}));
    const Texts points = schemes.Column(1);
    ASSERT_EQ(points.size(), 5u);
    EXPECT_EQ(points[0], "2.5");
    EXPECT_EQ(points[1], "25 18 15");
    // Searching backwards from index 0 can match only at the very start, which makes this a test
    // for a prefix.
    EXPECT_EQ(points[2].rfind("45 44 ", 0), 0u) << points[2];
    EXPECT_EQ(points[2].substr(points[2].rfind(' ') + 1), "16") << "thirty values of forty-five";
    EXPECT_EQ(points[3], "") << "a built-in scheme has no table";
    EXPECT_FALSE(SaveScreenshot(schemes.dialog, "point_schemes_dialog").empty());
}

TEST(PointSchemesDialogTest, DeletingAsksKeepsBuiltInSchemesAndSaysWhenTheFileIsRefused)
{
    struct Case {
        const char* what;
        int answer;
        int row;  // Alpha, then Ascending
        Texts left;
        Texts captions;
    };
    // The expected captions are translated before any fixture exists, so the English texts have to
    // be set here already.
    UseEnglishTexts();
    // The question and the report of a refused file share this caption. A confirmed deletion of a
    // table scheme therefore expects it twice, while a built-in scheme is asked about but never
    // reaches the file.
    const std::string ask = TranslateKey("lgTitle_Delete_Points_Scheme");
    const Case cases[] = {
        {"no keeps the table scheme", IDNO, 0, {"Alpha", "Ascending"}, {ask}},
        {"yes keeps a built-in scheme", IDYES, 1, {"Alpha", "Ascending"}, {ask}},
        {"yes deletes a table scheme; the refused file is said", IDYES, 0, {"Ascending"}, {ask, ask}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared before the fixture, so the handler is in place when the dialog is built and is
        // removed only after the dialog is gone.
        Messages messages(c.answer);
        Schemes schemes;
        schemes.Add("Alpha", 0, {1});
        schemes.Add("Ascending", 1);
        schemes.Open();
        // The first call runs with no row selected. It also shows that opening the window does not
        // select one by itself.
        schemes.dialog.OnDelete();
        EXPECT_TRUE(messages.captions.empty()) << "nothing selected, nothing asked";
        schemes.Select(c.row);
        schemes.dialog.OnDelete();
        // In the last case Alpha leaves the list although the deletion of its file was refused:
        // the refusal is reported, not rolled back.
        EXPECT_EQ(schemes.Column(0), c.left);
        EXPECT_EQ(messages.captions, c.captions);
        EXPECT_TRUE(schemes.dialog.isVisible());
    }
}

TEST(PointSchemesDialogTest, NewAndEditRunTheEditorAndSelectItsScheme)
{
    Messages messages(IDOK);
    Schemes schemes;
    schemes.Add("Zulu", 0, {5});
    schemes.Add("Cup", 0, {3, 2, 1});
    schemes.Open();

    // Has to be set up before OnNew, which returns only when the editor has closed. The checks
    // after that call rely on the editor's work being finished.
    WhenOpen<CPointsEditDialog>([](CPointsEditDialog* editor) {
        editor->GetDlgItem<QLineEdit>(CPointsEditDialog::kName)->setText("Club: A");
        editor->OnOK();
    });
    schemes.dialog.OnNew();
    EXPECT_EQ(schemes.Column(0), (Texts{"Club: A", "Cup", "Zulu"}));
    ASSERT_NE(schemes.dialog.GetSelected(), nullptr);
    EXPECT_EQ(schemes.dialog.GetSelected()->GetName(), "Club: A");
    // Starting at -1 searches from the first row. The new scheme sorts to row 0, ahead of Cup and
    // Zulu.
    EXPECT_EQ(schemes.List().GetNextSelectedItem(-1), 0);
    EXPECT_EQ(messages.captions, Texts{TranslateKey("lgTitle_Edit_Points")})
        << "the refused store of the new file is said";

    // A double click in the managing use edits; the renamed scheme moves and stays selected.
    WhenOpen<CPointsEditDialog>([](CPointsEditDialog* editor) {
        // Row 1 is Cup in the order Club: A, Cup, Zulu, so this shows that the editor opens on the
        // selected scheme.
        EXPECT_EQ(editor->GetDlgItem<QLineEdit>(CPointsEditDialog::kName)->text().toStdString(), "Cup");
        editor->GetDlgItem<QLineEdit>(CPointsEditDialog::kName)->setText("Zz Cup");
        editor->OnOK();
    });
    schemes.Select(1);
    schemes.dialog.OnDoubleClick();
    // Zz Cup sorts after Zulu, so the edited scheme moves from row 1 to row 2. The selection has
    // to follow the scheme and not the row number, which now belongs to Zulu.
    EXPECT_EQ(schemes.Column(0), (Texts{"Club: A", "Zulu", "Zz Cup"}));
    EXPECT_EQ(schemes.List().GetNextSelectedItem(-1), 2);
    EXPECT_EQ(schemes.dialog.GetSelected()->GetName(), "Zz Cup");
    EXPECT_TRUE(schemes.dialog.isVisible());
}

TEST(PointSchemesDialogTest, ChoosingWantsASelectionAndADoubleClickChooses)
{
    Messages messages(IDOK);
    Schemes schemes(0);
    schemes.Add("Alpha", 0, {1});
    CPointsScheme* beta = schemes.Add("Beta", 0, {2});
    schemes.Open();
    schemes.dialog.OnOK();
    EXPECT_EQ(messages.captions, Texts{TranslateKey("lgTitle_Select_Scheme")});
    EXPECT_TRUE(schemes.dialog.isVisible());
    schemes.Select(1);
    const QRect row = schemes.List().GetItemRect(1);
    // The event goes to the viewport because an item view takes its mouse input there, and the
    // row's rectangle is given in the viewport's coordinates.
    QTest::mouseDClick(schemes.List().viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(schemes.dialog.result(), IDOK);
    // The dialog hands back the very object in the list, not a copy with the same name.
    EXPECT_EQ(schemes.dialog.GetSelected(), beta);

    // Opened on a chosen scheme, that one is selected.
    Schemes again(0);
    again.Add("Alpha", 0, {1});
    CPointsScheme* chosen = again.Add("Beta", 0, {2});
    // Replaces the context from the fixture's constructor, which named no chosen scheme. It comes
    // before Open so that the rows are filled with the choice known.
    again.dialog.SetContext(nullptr, &again.list, chosen);
    again.Open();
    EXPECT_EQ(again.List().GetNextSelectedItem(-1), 1);
}

TEST(PointSchemesDialogTest, TheCommandLibraryOpensTheListToManageTheSchemesItAsksFor)
{
    Messages messages(IDOK);
    QtTestApp();
    RegisterPointsDialogs();
    CWFComm files(nullptr);
    CDialogLib library(nullptr, nullptr, &files, nullptr, nullptr);
    // The expectations below sit in a callback. Without this flag the test would also pass if the
    // dialog never opened.
    bool seen = false;
    WhenOpen<CPointSchemesDialog>([&seen](CPointSchemesDialog* dialog) {
        seen = true;
        EXPECT_EQ(dialog->m_bManage, 1);
        EXPECT_EQ(dialog->GetDlgItem<CUTF8ListCtrl>(CPointSchemesDialog::kList)->GetItemCount(), 0)
            << "no file module: no schemes";
        // Ends the dialog so that ShowPointSchemes can return to the test.
        dialog->OnCancel();
    });
    library.ShowPointSchemes();
    EXPECT_TRUE(seen);
}

}  // namespace
}  // namespace ravelo::test
