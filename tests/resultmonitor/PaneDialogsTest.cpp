// The pane's dialogs in a design-mode sequence, answered as an operator would: the new-control
// dialog (one click on a kind adds that control; OK without a kind stays open), the colour picker
// of the designer and the background dialog behind the background command (colour, picture
// through the file dialog, original size; Cancel and a missing background write nothing).

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QColorDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "Libraries/ResultMonitor/ColorComboBox.h"
#include "Libraries/ResultMonitor/EditBackgroundDialog.h"
#include "Libraries/ResultMonitor/NewControlDialog.h"
#include "Libraries/ResultMonitor/ResultBackground.h"
#include "Libraries/ResultMonitor/ResultDesigner.h"
#include "Libraries/ResultMonitor/ResultMonitorCatalog.h"
#include "Libraries/ResultMonitor/ResultSequence.h"
#include "Libraries/ResultMonitor/ResultTheme.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "framework/kernel/FileHelpers.h"
#include "framework/kernel/Languages.h"
#include "tests/resultmonitor/MonitorTestSupport.h"
#include "tests/support/GlobalGuards.h"
#include "tests/support/KernelTestHost.h"
#include "tests/support/TempFolder.h"

namespace ravelo::test {
namespace {

// Answers the next colour dialog with the colour, or cancels it for an invalid one.
void AnswerColourDialog(const QColor& colour)
{
    // Register this before the step that opens the dialog: the handler runs later, while the
    // dialog is open. The colour is captured by copy because this function has returned by then,
    // and a default QColor() is invalid, so it takes the reject branch.
    WhenOpen<QColorDialog>([colour](QColorDialog* dialog) {
        if (colour.isValid()) {
            dialog->setCurrentColor(colour);
            dialog->accept();
        } else {
            dialog->reject();
        }
    });
}

// Each test gets a fresh sequence with one selected pane and sends its commands through
// m_sequence. Member order matters, since members are built top down and destroyed bottom up:
// m_app must come before any QWidget member because Qt needs its application first, and
// m_languages must come before the guard that takes its address.
class PaneDialogsTest : public ::testing::Test {
protected:
    PaneDialogsTest()
    {
        m_languages.Init("/nonexistent/");
        // ResultDesigner() is shared by the whole process, so the destructor puts a default one
        // back and the next test starts without these dialogs.
        InstallPaneDialogs(ResultDesigner());
        m_parent.resize(800, 600);
        m_parent.show();
        const std::string path = m_folder.File("design.xseq");
        // The pane's #102030 differs on purpose from the theme's only colour, "board" (#203040).
        // The background test relies on this to see the custom entry first and the theme's name
        // after OK.
        EXPECT_EQ(WriteFileAtomically(path,
                                      "<sequence name=\"Design\" width=\"640\" height=\"360\" adjusttoscreen=\"0\">"
                                      "<theme><colors><board>#203040</board></colors></theme>"
                                      "<pane name=\"one\"><background><color begin_color=\"#102030\"/></background>"
                                      "</pane></sequence>",
                                      0644),
                  0);
        m_sequence = CResultSequence::Create(&m_catalog, nullptr, &m_parent, false);
        EXPECT_TRUE(m_sequence->LoadFile(path));
        // A folder apart from the sequence's own, so the background test can tell that Browse
        // starts here and that the chosen file ends up under its bare name.
        m_sequence->GetTheme().SetPicturesFolder(m_pictures.Path() + "/");
        m_sequence->SelectPane(0, true, &m_parent);
    }
    ~PaneDialogsTest() override
    {
        // Deleted in the body, while the catalogue and the parent the sequence was created with
        // still exist; the members go only after the body has run.
        delete m_sequence;
        ResultDesigner() = CResultDesigner();
    }
    CResultPane& Pane() { return *m_sequence->GetPanes().at(0); }

    // A member rather than a call in the constructor body, because the body runs after m_parent is
    // built and a QWidget needs the application by then. The static registers the table once per
    // process although the fixture is built for each test.
    struct SApp {
        SApp()
        {
            MonitorTestApp();
            static const bool buttons = RegisterLanguageTable(ControlsLanguageTable());
            (void)buttons;
        }
    } m_app;
    TestEnvironment m_kernel;
    CLanguages m_languages;
    LanguagesGuard m_guard{&m_languages};
    TempFolder m_folder{"panedialogs"};
    TempFolder m_pictures{"panepictures"};
    // The display source names one monitor of 1024 by 768, so the result does not depend on the
    // screens of the machine.
    CResultMonitorCatalog m_catalog{
        m_folder.Path(), m_folder.Path(), [] {
            return std::vector<SDisplayDevice>{{"DP-1", "Main", QRect(0, 0, 1024, 768), false, nullptr}};
        }};
    QWidget m_parent;
    CResultSequence* m_sequence = nullptr;
};

}  // namespace

// The handler works inside the dialog that OnCommand opens, and leaves what it saw in listed and
// stayedOpen. These are checked after OnCommand returns, together with the control the pane
// received.
TEST_F(PaneDialogsTest, NewControlDialogAddsTheKindClickedOnce)
{
    std::vector<std::pair<std::string, int>> listed;
    bool stayedOpen = false;
    WhenOpen<CNewControlDialog>([&](CNewControlDialog* dialog) {
        // Dialog controls carry their numeric id as object name, so the lookup is by the id
        // written in decimal.
        auto* list = dialog->findChild<QListWidget*>(QString::number(CNewControlDialog::kKindList));
        for (int i = 0; i < list->count(); ++i)
            listed.emplace_back(list->item(i)->text().toStdString(), list->item(i)->data(Qt::UserRole).toInt());
        EXPECT_FALSE(list->item(0)->icon().isNull());
        SaveScreenshot(*dialog, "PaneDialogs_new_control");
        // Nothing is selected yet, so OK must leave the dialog open. The visibility has to be read
        // here, before the click below picks a kind and ends the dialog.
        dialog->OnOK();
        stayedOpen = dialog->isVisible();
        // value(0) gives null for an empty result instead of failing on the index, so a missing
        // "Line" entry is reported by the assertion.
        QListWidgetItem* line = list->findItems(QStringLiteral("Line"), Qt::MatchExactly).value(0);
        ASSERT_NE(line, nullptr);
        // visualItemRect is in viewport coordinates, so the click goes to the viewport and not to
        // the list widget itself.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(line).center());
    });
    m_sequence->OnCommand(CResultPane::kNewCommand);
    // The pairs are compared in row order, which follows neither the kind numbers nor the
    // alphabet. The row clicked, "Line", carries kind 1 and must give the element "line" below.
    EXPECT_EQ(
        listed,
        (std::vector<std::pair<std::string, int>>{
            {"Weather data", 7}, {"Practice", 6}, {"Web", 5}, {"List", 3}, {"Line", 1}, {"Label", 4}, {"Picture", 2}}));
    EXPECT_TRUE(stayedOpen) << "OK without a kind does nothing";
    ASSERT_EQ(Pane().GetControls().size(), 1u);
    EXPECT_EQ(Pane().GetControls()[0]->GetElementName(), "line");
    EXPECT_EQ(Pane().GetSelected(), Pane().GetControls()[0].get());

    // Cancel adds nothing; the Insert key opens the same dialog.
    WhenOpen<CNewControlDialog>([](CNewControlDialog* dialog) { dialog->OnCancel(); });
    m_sequence->OnCommand(CResultSequence::kInsertKey);
    EXPECT_EQ(Pane().GetControls().size(), 1u);
}

TEST_F(PaneDialogsTest, ColourPickerListsTheThemeByIdAndKeepsCustomColours)
{
    CResultTheme theme;
    // Ids count from 1 in the order of adding: zebra 1, apple 2, mango 3, pit_lane 4. The names
    // are unsorted so that a sorted list would show, and all share one value so that only the name
    // can decide the selection.
    for (const char* name : {"zebra", "apple", "mango", "pit_lane"})
        theme.FindOrAddColor(name)->m_value = "#808080";
    struct SCase {
        const char* value;
        bool withDefault;
        int selectedId;
        const char* selectedValue;
    };
    // An empty value selects the default entry when there is one and otherwise the custom entry
    // with empty text. A value that is no theme name, such as "rgb(10, 20, 30)", also lands on the
    // custom entry and is kept as written.
    const SCase cases[] = {
        {"apple", false, 2, "apple"},
        {"rgb(10, 20, 30)", false, CColorComboBox::kCustomId, "rgb(10, 20, 30)"},
        {"", true, CColorComboBox::kDefaultId, ""},
        {"", false, CColorComboBox::kCustomId, ""},
        {"Apple", false, CColorComboBox::kCustomId, "Apple"},  // names match exactly
    };
    for (const SCase& c : cases) {
        CColorComboBox picker;
        picker.Fill(&theme, c.value, c.withDefault, "Use default");
        std::vector<int> ids;
        for (int i = 0; i < picker.GetItemCount(); ++i)
            ids.push_back(picker.GetItem(i)->GetId());
        std::vector<int> expected{1, 2, 3, 4};
        // The default entry sits between the theme's colours and the custom entry, which stays
        // last. With the default the ids are 1, 2, 3, 4, kDefaultId, kCustomId.
        if (c.withDefault)
            expected.push_back(CColorComboBox::kDefaultId);
        expected.push_back(CColorComboBox::kCustomId);
        EXPECT_EQ(ids, expected) << "the order the theme received them: " << c.value;
        EXPECT_EQ(picker.GetSelectedItemId(), c.selectedId) << c.value;
        EXPECT_EQ(picker.GetSelectedValue(), c.selectedValue) << c.value;
    }

    // Moving onto the custom entry with the keys opens the colour dialog; Cancel keeps the text.
    CColorComboBox picker;
    picker.Fill(&theme, "apple", false, "");
    picker.show();
    picker.setFocus();
    AnswerColourDialog(QColor(1, 2, 3));
    // Without a default entry the rows are 0 to 3 for the theme and 4 for custom, so this is
    // "pit_lane" and one Down reaches the custom entry.
    picker.setCurrentIndex(3);
    QTest::keyClick(&picker, Qt::Key_Down);
    EXPECT_EQ(picker.GetSelectedItemId(), CColorComboBox::kCustomId);
    EXPECT_EQ(picker.GetSelectedValue(), "rgb(1, 2, 3)");
    // Back to the first row, so that End has to move onto the custom entry again and reopen the
    // colour dialog.
    picker.setCurrentIndex(0);
    AnswerColourDialog(QColor());
    QTest::keyClick(&picker, Qt::Key_End);
    EXPECT_EQ(picker.GetSelectedValue(), "rgb(1, 2, 3)") << "cancelled";
}

TEST_F(PaneDialogsTest, BackgroundDialogWritesColourPictureAndSizeOnOkOnly)
{
    QImage logo(100, 50, QImage::Format_RGB32);
    logo.fill(QColor(250, 200, 0));
    // The picture lies outside the pictures folder, so the bare "logo.png" after OK shows that it
    // was copied.
    TempFolder elsewhere("logos");
    ASSERT_TRUE(logo.save(QString::fromStdString(elsewhere.File("logo.png"))));
    CResultBackground& background = Pane().GetBackground();

    // Cancel after changing everything writes nothing.
    WhenOpen<CEditBackgroundDialog>([&](CEditBackgroundDialog* dialog) {
        auto* colour = dialog->Item<CColorComboBox>(CEditBackgroundDialog::kColor);
        EXPECT_EQ(colour->GetSelectedValue(), "#102030") << "a colour of its own shows as the custom entry";
        EXPECT_EQ(GetControlText(dialog->Item<QWidget>(CEditBackgroundDialog::kPicture)), "");
        EXPECT_TRUE(dialog->Item<QCheckBox>(CEditBackgroundDialog::kOriginalSize)->isChecked()) << "no picture";
        // Row 0 is "board", the theme's only colour. Both fields are changed so that Cancel has
        // something to discard.
        colour->setCurrentIndex(0);
        dialog->Item<QCheckBox>(CEditBackgroundDialog::kOriginalSize)->setChecked(false);
        dialog->OnCancel();
    });
    m_sequence->OnCommand(CResultPane::kBackgroundCommand);
    EXPECT_EQ(background.GetColor(), "#102030");
    EXPECT_EQ(background.GetPictureLayer(), nullptr);

    // OK: the theme's "board", the picture chosen with Browse, stretched.
    WhenOpen<CEditBackgroundDialog>([&](CEditBackgroundDialog* dialog) {
        dialog->Item<CColorComboBox>(CEditBackgroundDialog::kColor)->setCurrentIndex(0);
        // Registered inside the outer handler because the file dialog opens from the Browse click
        // below, while the background dialog is still open.
        WhenOpen<QFileDialog>([&](QFileDialog* files) {
            EXPECT_EQ(files->windowTitle(), "Open picture");
            EXPECT_EQ(files->directory().absolutePath().toStdString(), m_pictures.Path());
            // The whole path typed, as an operator may: the answer waits for no folder listing.
            auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setText(QString::fromStdString(elsewhere.File("logo.png")));
            // QFileDialog declares accept() protected, while it is public in QDialog. The cast
            // only opens the access: the call is virtual and still runs the file dialog's own
            // version.
            static_cast<QDialog*>(files)->accept();
        });
        dialog->Item<QPushButton>(CEditBackgroundDialog::kBrowse)->click();
        // Until OK the field holds the full path of the chosen file; the background itself holds
        // only the file name afterwards.
        EXPECT_EQ(GetControlText(dialog->Item<QWidget>(CEditBackgroundDialog::kPicture)).toStdString(),
                  elsewhere.File("logo.png"));
        dialog->Item<QCheckBox>(CEditBackgroundDialog::kOriginalSize)->setChecked(false);
        SaveScreenshot(*dialog, "PaneDialogs_background");
        dialog->OnOK();
    });
    m_sequence->OnCommand(CResultPane::kBackgroundCommand);
    // The background stores the name of the theme colour, not its value #203040.
    EXPECT_EQ(background.GetColor(), "board");
    EXPECT_FALSE(background.FollowsTheme());
    EXPECT_EQ(background.GetPictureFile(), "logo.png") << "copied into the pictures folder";
    EXPECT_FALSE(background.GetPictureOriginalSize());
    m_sequence->resize(660, 380);
    // Lets the pending resize and paint events run before the viewport is grabbed.
    QCoreApplication::processEvents();
    const QImage shown = m_sequence->viewport()->grab().toImage();
    SaveImage(shown, "PaneDialogs_background_applied");
    EXPECT_EQ(PixelAt(shown, 302, 202), RGB(250, 200, 0))
        << "the picture stretched over the pane (between the grid dots)";

    // Without a background the fields stay empty and OK writes nothing.
    CEditBackgroundDialog none(&m_sequence->GetTheme(), nullptr, &m_parent);
    WhenOpen<CEditBackgroundDialog>([](CEditBackgroundDialog* dialog) {
        // With a null background not even the custom entry is filled in, unlike a picker filled
        // with an empty value.
        EXPECT_EQ(dialog->Item<CColorComboBox>(CEditBackgroundDialog::kColor)->GetItemCount(), 0);
        EXPECT_EQ(GetControlText(dialog->Item<QWidget>(CEditBackgroundDialog::kPicture)), "");
        dialog->OnOK();
    });
    // DoModal returns only once the dialog has ended, so the handler had to be registered first.
    // IDOK shows that OK still closes the dialog with nothing to write.
    EXPECT_EQ(none.DoModal(), IDOK);
}

}  // namespace ravelo::test
