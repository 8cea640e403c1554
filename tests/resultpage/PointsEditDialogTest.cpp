// The points scheme editor offscreen: the table typed row by row, the numbers read as the
// operator's locale writes them, the status methods with their fixed points, names refused, and
// built-in schemes whose name and table stay as they are. The list has no file module here, so
// every save it is given comes back as a refused store, which shows that OK wrote the file.

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <langinfo.h>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include "Libraries/ResultPage/PointsCallback.h"
#include "Libraries/ResultPage/PointsSchemeList.h"
#include "Libraries/ResultPage/dialogs/PointsEditDialog.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/UTF8ListCtrl.h"
#include "framework/data/PointsScheme.h"
#include "platform/MessageBox.h"
#include "platform/UserLocale.h"
#include "tests/resultpage/EnglishTexts.h"
#include "tests/support/EnvironmentGuard.h"
#include "tests/support/GeneratedLocale.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"

namespace ravelo::test {
namespace {

// Types into the editor's own controls, presses OK and then checks the scheme, its file name and
// the message boxes shown. The fixture joins a scheme list to a file module that is never
// connected and to a recorder of refused files, so a name in the recorder means that a save was
// tried. Accepting the last row opens an edit on the next one a little later, which is why the
// tests wait for that edit between entries. Two further tests run the same typing under a decimal
// point and a decimal comma, and skip when the process already holds the other locale.
class SavedSchemes : public CPointsCallback {
public:
    void OnSchemesLoaded() override {}
    void OnSchemeFileRefused(const std::string& fileName, bool deleting, const std::string&) override
    {
        // Refused deletions are left out, so the recorded names stand for attempted saves alone.
        if (!deleting)
            stored.push_back(fileName);
    }
    std::vector<std::string> stored;
};

// Records the captions of the message boxes and answers OK.
class Messages {
public:
    Messages()
    {
        platform::SetMessageBoxHandler([this](const std::string&, const std::string& caption, uint32_t) {
            captions.push_back(caption);
            return IDOK;
        });
    }
    // The handler points at this object and must not outlast it.
    ~Messages() { platform::SetMessageBoxHandler({}); }
    std::vector<std::string> captions;
};

// The application before any widget of the members.
struct WithApp {
    WithApp()
    {
        QtTestApp();
        UseEnglishTexts();
    }
};

// The order of the members matters: saved and files come before the list that keeps their
// addresses, and the dialog comes after the list. Boxes are recorded once messages, the last
// member, is built.
struct Editor : WithApp {
    Editor() { dialog.SetContext(nullptr, &list); }
    // A null scheme opens the editor for a new one. The scheme is set before Create so that the
    // controls come up with its values.
    void Open(CPointsScheme* scheme = nullptr)
    {
        dialog.SetScheme(scheme);
        dialog.Create();
        dialog.show();
    }
    CUTF8ListCtrl& Table() { return *dialog.GetDlgItem<CUTF8ListCtrl>(CPointsEditDialog::kTable); }
    // Types into the open edit of a row (opening one on row when none is open) and presses Enter.
    void Type(int row, const char* text)
    {
        // An open edit wins over the row argument. After 25 is accepted in row 0, for example, the
        // edit already stands in row 1 and the next text goes there.
        QLineEdit* edit = Table().GetEditControl();
        if (edit == nullptr)
            edit = Table().EditLabel(row);
        // A failed ASSERT leaves only this helper, not the calling test, and it needs a function
        // that returns void.
        ASSERT_NE(edit, nullptr);
        edit->setText(QString::fromUtf8(text));
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // Takes the data index of a column, not its place on screen: 0 is the points and 1 the
    // position, although the position is shown first.
    std::vector<std::string> Column(int column)
    {
        std::vector<std::string> texts;
        for (int row = 0; row < Table().GetItemCount(); ++row)
            texts.push_back(Table().GetItemTextUTF8(row, column));
        return texts;
    }
    void SetName(const char* name) { dialog.GetDlgItem<QLineEdit>(CPointsEditDialog::kName)->setText(name); }
    QComboBox* Method(int id) { return dialog.GetDlgItem<QComboBox>(id); }
    QLineEdit* Fixed(int id) { return dialog.GetDlgItem<QLineEdit>(id); }

    SavedSchemes saved;
    CWFComm files{nullptr};  // never connected
    CPointsSchemeList list{&files, &saved};
    CPointsEditDialog dialog;
    Messages messages;
};

using Texts = std::vector<std::string>;

TEST(PointsEditDialogTest, ANewSchemeIsTypedRowByRowAndSavedUnderItsCleanedFileName)
{
    Editor editor;
    editor.Open();
    EXPECT_EQ(editor.Column(1), Texts{"1"}) << "one empty row for the first position";
    EXPECT_EQ(editor.Column(0), Texts{""});
    EXPECT_EQ(editor.Table().GetColumnOrderArray(), (std::vector<int>{1, 0})) << "Pos shown before Points";
    // The numbers are entries of the method boxes: 0 gives no points, 1 fixed points and 2 points
    // by position. Only disqualification starts without points.
    const int defaults[][2] = {{CPointsEditDialog::kDnfMethod, 2},
                               {CPointsEditDialog::kDnsMethod, 2},
                               {CPointsEditDialog::kDqMethod, 0},
                               {CPointsEditDialog::kNotClassifiedMethod, 2}};
    for (const auto& [id, method] : defaults)
        EXPECT_EQ(editor.Method(id)->currentIndex(), method) << id;

    editor.Type(0, "25");
    EXPECT_EQ(editor.Column(1), (Texts{"1", "2"})) << "an accepted last row appends the next position";
    // The next edit is opened from the event loop and not within the key press, so the test runs
    // events for up to two seconds. The next line uses the edit, hence the ASSERT.
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor.Table().GetEditControl() != nullptr; }, 2000))
        << "the next row is edited at once";
    EXPECT_EQ(editor.Table().GetEditControl()->maxLength(), CPointsEditDialog::kLabelLimit);
    // The hyphen makes the text unacceptable. The row stays empty and no third row is appended, so
    // the next call still writes to row 1.
    editor.Type(1, "1-8");
    EXPECT_EQ(editor.messages.captions, Texts{TranslateKey("lgTitle_Enter_Numbers_Only")});
    EXPECT_EQ(editor.Column(0), (Texts{"25", ""})) << "a text with other characters is refused";
    // A typed zero counts as an entry, unlike an empty row: it is kept and brings up the following
    // position.
    editor.Type(1, "0");
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor.Table().GetEditControl() != nullptr; }, 2000));
    editor.Type(2, "15");
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor.Table().GetEditControl() != nullptr; }, 2000));
    // Closes the edit that opened in the fourth row, which leaves that row empty for the checks
    // below.
    editor.Table().CancelEditLabel();
    EXPECT_EQ(editor.Column(0), (Texts{"25", "0", "15", ""}));
    EXPECT_FALSE(SaveScreenshot(editor.dialog, "points_edit_dialog").empty());

    editor.dialog.OnOK();
    // Only the last caption is compared, because the refused text above has already left one in
    // the record.
    EXPECT_EQ(editor.messages.captions.back(), TranslateKey("lgTitle_Specify_Scheme_Name"));
    EXPECT_TRUE(editor.dialog.isVisible()) << "no name: the dialog stays open";
    EXPECT_EQ(editor.list.GetCount(), 0u);

    editor.SetName("Club: A");
    editor.dialog.OnOK();
    EXPECT_EQ(editor.dialog.result(), IDOK);
    ASSERT_NE(editor.dialog.GetScheme(), nullptr);
    const CPointsScheme& scheme = *editor.dialog.GetScheme();
    EXPECT_EQ(scheme.GetName(), "Club: A");
    // The colon becomes a blank and the blank after it stays, which makes two in the file name.
    // The scheme's own name keeps the colon.
    EXPECT_EQ(scheme.GetFileName(), "Points\\Club  A.xml");
    EXPECT_EQ(scheme.GetPositionPoints(), (std::vector<double>{25, 0, 15})) << "a 0 inside stays, the empty row goes";
    EXPECT_EQ(editor.saved.stored, Texts{"Points\\Club  A.xml"}) << "OK writes the file";

    // This second fixture installs its own message handler in place of the first one's, so its
    // captions start empty.
    Editor second;
    second.list.CreateScheme("Club: A");
    second.Open();
    // The name differs from the existing one only in case and is still taken as a duplicate.
    second.SetName("club: a");
    second.dialog.OnOK();
    EXPECT_EQ(second.messages.captions, Texts{TranslateKey("lgTitle_Scheme_Name_Already_Exists")});
    EXPECT_TRUE(second.dialog.isVisible());
    EXPECT_EQ(second.list.GetCount(), 1u);
    EXPECT_TRUE(second.saved.stored.empty());
}

TEST(PointsEditDialogTest, AnExistingTableIsShownRenamedInItsFileAndRowsDeletedAreRenumbered)
{
    Editor editor;
    CPointsScheme* scheme = editor.list.CreateScheme("Cup");
    // The last value is too small for the table and shows as 0. OK reads the table back, so the
    // scheme ends up with exactly 0 there.
    scheme->SetPositionPoints({25, 18, 15, 0.00001});
    scheme->SetOtherMethod(std::string("DQ"), CPointsScheme::kMethodFixed);
    scheme->SetOtherPoints(std::string("DQ"), 2.5);
    editor.Open(scheme);
    EXPECT_EQ(editor.Column(0), (Texts{"25", "18", "15", "0", ""}));
    EXPECT_EQ(editor.Column(1), (Texts{"1", "2", "3", "4", "5"}));
    // isVisibleTo tells whether the edit would show with its dialog, so it tests the edit's own
    // hidden state.
    EXPECT_TRUE(editor.Fixed(CPointsEditDialog::kDqPoints)->isVisibleTo(&editor.dialog));
    EXPECT_EQ(editor.Fixed(CPointsEditDialog::kDqPoints)->text().toStdString(), "2.5");
    EXPECT_FALSE(editor.Fixed(CPointsEditDialog::kDnfPoints)->isVisibleTo(&editor.dialog));

    editor.Table().SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    editor.Table().setFocus();
    // Deletes the 18 in row 1. The 15 moves up from position 3 to 2, and the positions are
    // numbered again without a gap.
    QTest::keyClick(&editor.Table(), Qt::Key_Delete);
    EXPECT_EQ(editor.Column(0), (Texts{"25", "15", "0", ""}));
    EXPECT_EQ(editor.Column(1), (Texts{"1", "2", "3", "4"}));

    editor.SetName("Cup 2026");
    editor.dialog.OnOK();
    EXPECT_EQ(scheme->GetName(), "Cup 2026");
    EXPECT_EQ(scheme->GetFileName(), "Points\\Cup.xml") << "a renamed scheme keeps its file";
    EXPECT_EQ(scheme->GetPositionPoints(), (std::vector<double>{25, 15, 0}));
    EXPECT_EQ(editor.saved.stored, Texts{"Points\\Cup.xml"});

    // Every row deleted: an empty table.
    Editor emptied;
    CPointsScheme* single = emptied.list.CreateScheme("Short");
    single->SetPositionPoints({3});
    emptied.Open(single);
    // One value means two rows, the 3 and the empty row after it, so it takes two deletions. The
    // remaining row moves up to 0 each time and has to be selected again.
    for (int left = 2; left > 0; --left) {
        emptied.Table().SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        QTest::keyClick(&emptied.Table(), Qt::Key_Delete);
    }
    EXPECT_EQ(emptied.Table().GetItemCount(), 0);
    emptied.dialog.OnOK();
    EXPECT_TRUE(single->GetPositionPoints().empty());
}

TEST(PointsEditDialogTest, BuiltInSchemesKeepNameAndTableButSaveTheirStatusRows)
{
    Editor editor;
    CPointsScheme* scheme = editor.list.CreateScheme("Ascending");
    scheme->SetAssignType(1);
    editor.Open(scheme);
    EXPECT_FALSE(editor.dialog.GetDlgItem(CPointsEditDialog::kName)->isEnabled());
    EXPECT_FALSE(editor.Table().isEnabled());
    EXPECT_EQ(editor.Column(1), Texts{"1"}) << "no rows of a table, the empty row only";

    // Fixed points for DQ show its edit; set back to based on position, the typed points stay.
    QLineEdit* dq = editor.Fixed(CPointsEditDialog::kDqPoints);
    EXPECT_FALSE(dq->isVisibleTo(&editor.dialog));
    // Entry 1 is the fixed method, the one that shows the edit for its points.
    editor.Method(CPointsEditDialog::kDqMethod)->setCurrentIndex(1);
    EXPECT_TRUE(dq->isVisibleTo(&editor.dialog));
    dq->setText("3");
    editor.Method(CPointsEditDialog::kDqMethod)->setCurrentIndex(2);
    EXPECT_FALSE(dq->isVisibleTo(&editor.dialog));
    editor.Method(CPointsEditDialog::kNotClassifiedMethod)->setCurrentIndex(0);
    EXPECT_FALSE(SaveScreenshot(editor.dialog, "points_edit_dialog_builtin").empty());
    editor.dialog.OnOK();
    EXPECT_EQ(scheme->GetAssignType(), 1);
    EXPECT_TRUE(scheme->GetPositionPoints().empty());
    EXPECT_EQ(scheme->GetOtherMethod(std::string("DQ")), CPointsScheme::kMethodPosition);
    // The points are saved although the method is now by position, so the number is still there if
    // fixed points are chosen again.
    EXPECT_EQ(scheme->GetOtherPoints(std::string("DQ")), 3.0);
    EXPECT_EQ(scheme->GetOtherMethod(std::string("NOT_CLASSIFIED")), CPointsScheme::kMethodNone);
    EXPECT_EQ(editor.saved.stored, Texts{"Points\\Ascending.xml"});
}

// Points typed with either separator are accepted; the operator's own separator keeps the
// fraction and the other one ends the number.
void ExpectTypedPoints(double withPoint, double withComma)
{
    // With a decimal point, 2.5 is read as 2.5 and 2,5 as 2. With a decimal comma the two results
    // change places.
    Editor editor;
    editor.Open();
    editor.Type(0, "2.5");
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor.Table().GetEditControl() != nullptr; }, 2000));
    editor.Type(1, "2,5");
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor.Table().GetEditControl() != nullptr; }, 2000));
    editor.Table().CancelEditLabel();
    editor.SetName("Fractions");
    editor.dialog.OnOK();
    ASSERT_NE(editor.dialog.GetScheme(), nullptr);
    EXPECT_TRUE(editor.messages.captions.empty());
    // Both 2 and 2.5 have exact binary forms, so the vectors can be compared without a tolerance.
    EXPECT_EQ(editor.dialog.GetScheme()->GetPositionPoints(), (std::vector<double>{withPoint, withComma}));
}

TEST(PointsEditDialogTest, PointsFollowADecimalPointLocale)
{
    // The user's locale is made once per process: run alone, as ctest runs each test.
    EnvironmentGuard env("LC_ALL", "C.UTF-8");
    // Reads the separator from the locale the process really uses. If an earlier test fixed a
    // comma, the expected numbers would not apply.
    if (*nl_langinfo_l(RADIXCHAR, platform::UserLocale()) != '.')
        GTEST_SKIP() << "the process made the user's locale with a comma already";
    ExpectTypedPoints(2.5, 2);
}

TEST(PointsEditDialogTest, PointsFollowADecimalCommaLocale)
{
    TempFolder folder("locales");
    const std::string path = GenerateLocale(folder.Path(), "de_DE");
    if (path.empty())
        GTEST_SKIP() << "no locale sources: install the package locales";
    // LOCPATH tells the C library where to look for compiled locales. It and LC_ALL have to be set
    // before the first call of UserLocale, which keeps what it finds.
    EnvironmentGuard env("LOCPATH", path);
    env.Set("LC_ALL", "de_DE.UTF-8");
    if (*nl_langinfo_l(RADIXCHAR, platform::UserLocale()) != ',')
        GTEST_SKIP() << "the process made the user's locale with a point already";
    ExpectTypedPoints(2, 2.5);
}

}  // namespace
}  // namespace ravelo::test
