// The sequence designer's main window driven as an operator would: a new sequence from the
// chooser's New, a sequence made at 1920 x 1080 with its theme chosen, screens inserted,
// duplicated and deleted through the screen list's menu, a label added with its button, the
// saved ".xseq" judged by xmllint and against a golden copy; the save question whose save is
// cancelled keeps the sequence; the last screen stays; emptied grid and timeout fields give 0.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <string>

#include "Libraries/ResultMonitor/EditPaneDialog.h"
#include "Libraries/ResultMonitor/EditSequenceDialog.h"
#include "Libraries/ResultMonitor/EditThemeDialog.h"
#include "Libraries/ResultMonitor/ListColumnsPage.h"
#include "Libraries/ResultMonitor/ListCtrlHiddenSB.h"
#include "Libraries/ResultMonitor/ListStylePage.h"
#include "Libraries/ResultMonitor/ListViewPage.h"
#include "Libraries/ResultMonitor/PositionPage.h"
#include "Libraries/ResultMonitor/ResultLabel.h"
#include "Libraries/ResultMonitor/ResultListCtrl.h"
#include "Libraries/ResultMonitor/ResultPane.h"
#include "Libraries/ResultMonitor/ResultPropertiesDialog.h"
#include "Libraries/ResultMonitor/ResultSequence.h"
#include "Libraries/ResultMonitor/SelectSequenceDialog.h"
#include "Libraries/ResultMonitor/SequenceEditorDialog.h"
#include "console/controls/ZTLMenu.h"
#include "framework/views/TTView.h"
#include "tests/resultmonitor/DesignerFixture.h"
#include "tests/resultmonitor/PropertiesAnswer.h"
#include "tests/resultmonitor/ViewClient.h"
#include "tests/support/Xmllint.h"

namespace ravelo::test {
namespace {

// Drives the sequence editor from scripts and checks the sequence, the controls and the files it
// leaves. Edit sets a handler with WhenOpen and then calls RunSequenceEditor, so a test's steps
// run inside that call, while the window is up. Dialogs opened from a script are answered the same
// way, by a handler set before the click that opens them. Replies to message boxes are queued in
// m_answers beforehand, and the boxes shown are counted and read in m_boxes. Saved files are
// compared after Edit has returned.
class SequenceEditorTest : public DesignerFixture {
protected:
    // Runs the editor on the file; the script runs once it shows, then the editor is closed.
    void Edit(const std::string& file, std::function<void(CSequenceEditorDialog*)> script, CRMComm* comm = nullptr,
              int32_t runId = -1)
    {
        // Without this flag a window that did not open would skip the script with its
        // expectations, and the test would pass having checked nothing.
        bool ran = false;
        WhenOpen<CSequenceEditorDialog>([&](CSequenceEditorDialog* editor) {
            ran = true;
            // A failed ASSERT inside the script returns from the script's lambda, not from the
            // test, so the closing steps below still run and the editor is not left open.
            script(editor);
            // A script may have closed the editor itself, as the save question cases do; then
            // there is nothing left to close here.
            if (editor->isVisible()) {
                // No to a save question, when one comes.
                m_answers.push_back(IDNO);
                // The save question comes up inside this call, so its answer has to be in the
                // queue already.
                editor->OnCancel();
                // A sequence without changes closes unasked and the No stays at the back of the
                // queue. It is taken off again, or it would answer a box of a later Edit in the
                // same test.
                if (!m_answers.empty() && m_answers.back() == IDNO)
                    m_answers.pop_back();
            }
        });
        RunSequenceEditor(comm, &m_catalog, file, runId, &m_parent);
        EXPECT_TRUE(ran);
    }
    // Makes a screen current by a real click in the middle of its row. The event goes to the
    // viewport, because the row's rectangle is taken in that widget's coordinates; the row must
    // exist and be scrolled into view for the click to hit it.
    static void Select(CSequenceEditorDialog* editor, int row)
    {
        CPaneListBox* list = editor->GetPaneList();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->GetItemRect(row).center());
    }
};

}  // namespace

TEST_F(SequenceEditorTest, NewFromTheChooserShowsAnEmptySequenceWithItsControlsEnabled)
{
    // The editor's handler is set inside the chooser's, since the editor opens from the chooser's
    // New button. The click on New returns once the editor has closed, and then the chooser itself
    // is cancelled.
    WhenOpen<CSelectSequenceDialog>([&](CSelectSequenceDialog* chooser) {
        WhenOpen<CSequenceEditorDialog>([&](CSequenceEditorDialog* editor) {
            ASSERT_NE(editor->GetSequence(), nullptr);
            EXPECT_TRUE(editor->GetSequence()->GetPanes().empty());
            EXPECT_EQ(editor->GetSequence()->m_name, "New sequence");
            EXPECT_TRUE(editor->Item(CSequenceEditorDialog::kAddPractice)->isEnabled());
            EXPECT_TRUE(editor->Item(CSequenceEditorDialog::kSave)->isEnabled());
            EXPECT_FALSE(editor->Item(CSequenceEditorDialog::kTimeout)->isEnabled()) << "no screen";
            EXPECT_FALSE(editor->Item(CSequenceEditorDialog::kBackground)->isEnabled());
            EXPECT_EQ(GetControlText(editor->Item(CSequenceEditorDialog::kFileLabel)), "");
            // Checked before the resize below, which gives the window a fixed size for the
            // screenshot.
            EXPECT_TRUE(editor->windowState() & Qt::WindowMaximized);
            editor->resize(1280, 800);
            QCoreApplication::processEvents();
            SaveScreenshot(*editor, "SequenceEditor_empty");
            // Play on a sequence never saved asks for a file first; cancelled, nothing plays.
            WhenOpen<QFileDialog>([](QFileDialog* files) { files->reject(); });
            // The file dialog opens and is rejected within this click, so the lines after it
            // already see the outcome: player hidden, file name still empty.
            editor->Item<QPushButton>(CSequenceEditorDialog::kPlay)->click();
            EXPECT_TRUE(editor->GetPlayer()->isHidden());
            EXPECT_TRUE(editor->GetSequence()->GetFileName().empty());
            // Saved without screens: still nothing plays, and Play stays.
            WhenOpen<QFileDialog>([&](QFileDialog* files) { ChooseFile(files, m_sequences.File("empty")); });
            // The name is chosen as "empty" and the file is looked for as "empty.xseq": saving
            // adds the extension.
            editor->Item<QPushButton>(CSequenceEditorDialog::kPlay)->click();
            EXPECT_TRUE(std::filesystem::exists(m_sequences.File("empty.xseq")));
            EXPECT_TRUE(editor->GetPlayer()->isHidden());
            EXPECT_FALSE(editor->Item(CSequenceEditorDialog::kPlay)->isHidden());
            EXPECT_TRUE(editor->Item(CSequenceEditorDialog::kExitPlay)->isHidden());
            // The screen list's menu inserts the first screen.
            editor->GetPaneList()->OnMenuCommand(CPaneListBox::kInsertPane);
            // The insertion comes after the save, so the sequence differs from its file again and
            // closing has something to ask about.
            EXPECT_EQ(editor->GetSequence()->GetPanes().size(), 1u);
            m_answers.push_back(IDNO);
            editor->OnCancel();
        });
        chooser->Item<QPushButton>(CSelectSequenceDialog::kNew)->click();
        chooser->OnCancel();
    });
    // The chooser was cancelled after the editor closed, so no sequence comes back although one
    // was made and saved in between.
    EXPECT_EQ(SelectSequence(&m_catalog, nullptr, m_catalog.GetMonitor(0), -1, &m_parent), nullptr);
    // Exactly one box also means that playing the saved sequence without screens brought up no
    // message. The check is an ASSERT because the first box is read right after it.
    ASSERT_EQ(m_boxes.size(), 1u) << "the save question on closing";
    EXPECT_EQ(m_boxes[0].text, "Do you want to save the sequence?");
    // The second of Yes, No and Cancel is the default button, so Enter alone answers No.
    EXPECT_EQ(m_boxes[0].type, MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2);
}

TEST_F(SequenceEditorTest, NewSequenceIsBuiltScreenByScreenAndSavedAsTheGoldenFile)
{
    WriteTheme("dark", "<board>rgb(10, 20, 30)</board>");
    WriteTheme("light", "<board>rgb(240, 240, 240)</board>");
    // The theme files were written after the fixture set up its catalog; the rescan makes both
    // known before the editor opens the theme chooser.
    m_catalog.RescanThemes();
    const std::string saved = m_sequences.File("finish.xseq");
    Edit("", [&](CSequenceEditorDialog* editor) {
        editor->resize(1280, 800);
        // New: the question (No), the sequence settings, then the theme chooser of two themes.
        m_answers.push_back(IDNO);
        // The handlers are nested in the order the dialogs come: the settings' OnOK opens the
        // theme chooser, so the chooser's handler has to be set before that call.
        WhenOpen<CEditSequenceDialog>([&](CEditSequenceDialog* settings) {
            settings->Item<QComboBox>(CEditSequenceDialog::kWidth)->setEditText("1920");
            settings->Item<QComboBox>(CEditSequenceDialog::kHeight)->setEditText("1080");
            settings->Item<QLineEdit>(CEditSequenceDialog::kName)->setText("Finish");
            WhenOpen<CSelectThemeDialog>([](CSelectThemeDialog* themes) {
                auto* list = themes->Item<CZTLListBox>(CSelectThemeDialog::kThemes);
                // The theme is found by its name and not by its row, so the test does not depend
                // on the order in which the chooser lists the themes.
                for (int i = 0; i < list->GetCount(); ++i)
                    if (static_cast<CThemeListItem*>(list->GetItem(i))->GetTheme()->m_name == "dark")
                        list->SetCurSel(i);
                themes->OnOK();
            });
            settings->OnOK();
        });
        editor->Item<QPushButton>(CSequenceEditorDialog::kNew)->click();
        CResultSequence* sequence = editor->GetSequence();
        ASSERT_NE(sequence, nullptr);
        EXPECT_EQ(sequence->m_nWidth, 1920);
        EXPECT_EQ(sequence->GetTheme().m_name, "dark");
        // A sequence made through the settings dialog starts with one screen, already current,
        // while the one from the chooser's New starts with none. The two insertions below
        // therefore make three.
        ASSERT_EQ(sequence->GetPanes().size(), 1u);
        EXPECT_EQ(editor->GetCurrentPane(), sequence->GetPanes()[0].get());

        // Two screens inserted; the list follows row by row.
        editor->GetPaneList()->OnMenuCommand(CPaneListBox::kInsertPane);
        editor->GetPaneList()->OnMenuCommand(CPaneListBox::kInsertPane);
        ASSERT_EQ(editor->GetPaneList()->GetCount(), 3);
        // Compares pointers, so each row must refer to the very screen at the same index of the
        // sequence and not just to one that looks alike.
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(static_cast<CPaneListItem*>(editor->GetPaneList()->GetItem(row))->GetPane(),
                      sequence->GetPanes()[static_cast<size_t>(row)].get());

        // A label on the first screen through its button: its properties open at once.
        Select(editor, 0);
        // Set by the handler, so that a label added without its properties opening fails the test.
        bool propertiesShown = false;
        WhenOpen<CResultPropertiesDialog>([&](CResultPropertiesDialog* properties) {
            propertiesShown = true;
            properties->OnOK();
        });
        // The label goes to the current screen, which is why the first row was selected before the
        // click.
        editor->Item<QPushButton>(CSequenceEditorDialog::kAddLabel)->click();
        EXPECT_TRUE(propertiesShown);
        ASSERT_EQ(sequence->GetPanes()[0]->GetControls().size(), 1u);
        EXPECT_EQ(sequence->GetPanes()[0]->GetControls()[0]->GetElementName(), "label");

        // The first screen duplicated, the second deleted while it is the current one.
        editor->GetPaneList()->SetCurSel(0);
        // The copy is added at the end and not beside its source: with three screens before, it is
        // found at index 3.
        editor->GetPaneList()->OnMenuCommand(CPaneListBox::kDuplicatePane);
        ASSERT_EQ(sequence->GetPanes().size(), 4u);
        EXPECT_EQ(sequence->GetPanes()[3]->GetControls().size(), 1u) << "a copy with its label";
        Select(editor, 1);
        EXPECT_EQ(editor->GetCurrentPane(), sequence->GetPanes()[1].get());
        EXPECT_TRUE(editor->Item(CSequenceEditorDialog::kTimeout)->isEnabled());
        // Removes index 1 of four. The copy with the label moves from index 3 to 2, the row that
        // is selected further down.
        editor->GetPaneList()->OnMenuCommand(CPaneListBox::kDeletePane);
        ASSERT_EQ(sequence->GetPanes().size(), 3u);
        EXPECT_EQ(editor->GetPaneList()->GetCount(), 3);
        // No neighbour takes over as the current screen after a deletion, so the fields that
        // belong to a screen have nothing to edit and are disabled.
        EXPECT_EQ(editor->GetCurrentPane(), nullptr);
        EXPECT_FALSE(editor->Item(CSequenceEditorDialog::kTimeout)->isEnabled()) << "until a screen is chosen";
        EXPECT_FALSE(editor->Item(CSequenceEditorDialog::kBackground)->isEnabled());

        // Grid and timeout fields: emptied give 0, a timeout above the up-down's range as typed.
        Select(editor, 2);
        auto* grid = editor->Item<QLineEdit>(CSequenceEditorDialog::kGrid);
        // Setting the text emits the field's change signal, so the value reaches the screens at
        // once, without Enter or a change of focus.
        grid->setText("");
        // The grid step goes to every screen of the sequence, while the timeout below is checked
        // on the selected one alone.
        for (const auto& pane : sequence->GetPanes())
            EXPECT_EQ(pane->m_nGridStep, 0);
        grid->setText("10");
        auto* timeout = editor->Item<QLineEdit>(CSequenceEditorDialog::kTimeout);
        timeout->setText("1500");
        EXPECT_EQ(sequence->GetPanes()[2]->m_nTimeout, 1500);
        timeout->setText("");
        EXPECT_EQ(sequence->GetPanes()[2]->m_nTimeout, 0);
        // The values left in the fields from here on are the ones the saved file holds: grid 10,
        // timeout 30 and the screen disabled. Changing them means changing the golden file too.
        timeout->setText("30");
        editor->Item<QCheckBox>(CSequenceEditorDialog::kDisabled)->click();
        EXPECT_EQ(sequence->GetPanes()[2]->m_bEnabled, 0);
        QCoreApplication::processEvents();
        // The thumbnails are brought up to date before the list is repainted, so that the
        // screenshot shows the edits just made.
        for (const auto& pane : sequence->GetPanes())
            pane->UpdateThumbnail();
        editor->GetPaneList()->viewport()->repaint();
        SaveScreenshot(*editor, "SequenceEditor_three_screens");

        // Closing: Yes, then the save dialog cancelled: the editor stays with its sequence.
        m_answers.push_back(IDYES);
        WhenOpen<QFileDialog>([](QFileDialog* files) { files->reject(); });
        // Two dialogs are answered within this call: the question with Yes, then the file dialog
        // by its rejection. A cancelled save must cancel the closing as well, or the edits would
        // be lost.
        editor->OnCancel();
        EXPECT_TRUE(editor->isVisible());
        EXPECT_EQ(editor->GetSequence(), sequence);
        // New the same way keeps it too.
        m_answers.push_back(IDYES);
        WhenOpen<QFileDialog>([](QFileDialog* files) { files->reject(); });
        // No handler is set for the settings dialog here, because New has to stop at the cancelled
        // save before it gets that far.
        editor->Item<QPushButton>(CSequenceEditorDialog::kNew)->click();
        // The same pointer as before, so the sequence was kept and not made anew.
        EXPECT_EQ(editor->GetSequence(), sequence);
        EXPECT_EQ(sequence->GetPanes().size(), 3u);

        // Save: the name typed without its extension.
        WhenOpen<QFileDialog>([&](QFileDialog* files) {
            EXPECT_EQ(files->windowTitle(), "Save sequence");
            ChooseFile(files, m_sequences.File("finish"));
        });
        editor->Item<QPushButton>(CSequenceEditorDialog::kSave)->click();
        // The chosen name "finish" becomes "finish.xseq" in the sequence itself and in the label,
        // not just on disk.
        EXPECT_EQ(sequence->GetFileName(), saved);
        EXPECT_EQ(GetControlText(editor->Item(CSequenceEditorDialog::kFileLabel)).toStdString(), saved);
    });
    ASSERT_TRUE(std::filesystem::exists(saved));
    std::string messages;
    // Where xmllint is not installed this check is skipped and the golden comparison alone judges
    // the file.
    if (HaveXmllint()) {
        EXPECT_TRUE(XmllintAccepts(saved, messages)) << messages;
    }
    // Compares the whole text, so a change in the order of attributes, in a default value or in
    // line ends fails here. The golden file is found through the source directory, whatever
    // directory the test runs in.
    EXPECT_EQ(ReadAll(saved), ReadAll(std::string(RAVELO_SOURCE_DIR) + "/tests/resultmonitor/golden/finish.xseq"));
}

TEST_F(SequenceEditorTest, TheLastScreenStaysAndAnOpenedFileReplacesTheSequence)
{
    // Without the last argument the file gets a single screen; the second file is given two, so
    // the two sequences can be told apart by their count.
    const std::string one = WriteSequence("one.xseq", 800, 600, false);
    const std::string two = WriteSequence("two.xseq", 800, 600, false, "<pane name=\"a\"/><pane name=\"b\"/>");
    Edit(one, [&](CSequenceEditorDialog* editor) {
        CResultSequence* sequence = editor->GetSequence();
        ASSERT_EQ(sequence->GetPanes().size(), 1u);
        EXPECT_EQ(GetControlText(editor->Item(CSequenceEditorDialog::kFileLabel)).toStdString(), one);
        // A row is selected first, so that the delete command has a screen to act on and is
        // refused because it is the last one.
        editor->GetPaneList()->SetCurSel(0);
        editor->GetPaneList()->OnMenuCommand(CPaneListBox::kDeletePane);
        EXPECT_EQ(sequence->GetPanes().size(), 1u) << "the last screen cannot be deleted";
        EXPECT_EQ(editor->GetPaneList()->GetCount(), 1);
        // The screen's settings from the menu: the editor's fields follow.
        WhenOpen<CEditPaneDialog>([](CEditPaneDialog* settings) {
            settings->Item<QLineEdit>(CEditPaneDialog::kTimeout)->setText("9");
            settings->Item<QCheckBox>(CEditPaneDialog::kDisabled)->setChecked(true);
            settings->OnOK();
        });
        // The dialog is answered within the command, so the screen and the editor's own fields
        // must both show the new values when it returns.
        editor->GetPaneList()->OnMenuCommand(CPaneListBox::kEditPane);
        EXPECT_EQ(sequence->GetPanes()[0]->m_nTimeout, 9);
        EXPECT_EQ(editor->Item<QLineEdit>(CSequenceEditorDialog::kTimeout)->text(), "9");
        EXPECT_TRUE(editor->Item<QCheckBox>(CSequenceEditorDialog::kDisabled)->isChecked());
        // The theme button opens the editor on the sequence's own theme.
        sequence->GetTheme().FindOrAddColor("track_grey")->m_value = "#808080";
        int listed = 0;
        WhenOpen<CEditThemeDialog>([&](CEditThemeDialog* themes) {
            listed = themes->Item<CZTLListBox>(CEditThemeDialog::kColors)->GetCount();
            themes->OnOK();
        });
        editor->Item<QPushButton>(CSequenceEditorDialog::kEditTheme)->click();
        EXPECT_EQ(listed, 1) << "the sequence's own theme";
        // A right click shows the screen menu with its four commands.
        CPaneListBox* list = editor->GetPaneList();
        QTest::mouseClick(list->viewport(), Qt::RightButton, {}, list->GetItemRect(0).center());
        ASSERT_NE(list->GetContextMenu(), nullptr);
        EXPECT_EQ(list->GetContextMenu()->GetMenuItemCount(), 5);
        list->GetContextMenu()->GetMenu()->close();

        // Open replaces the sequence without the question.
        WhenOpen<QFileDialog>([&](QFileDialog* files) {
            EXPECT_EQ(files->windowTitle(), "Open sequence");
            ChooseFile(files, two);
        });
        // The sequence has unsaved changes by now, among them the timeout of 9, so an unchanged
        // count of boxes shows that Open asks nothing even then.
        const size_t before = m_boxes.size();
        editor->Item<QPushButton>(CSequenceEditorDialog::kOpen)->click();
        EXPECT_EQ(m_boxes.size(), before) << "no save question";
        // The sequence is fetched from the editor again: the pointer taken at the start of the
        // script belongs to the one that was replaced and must not be used from here on.
        ASSERT_EQ(editor->GetSequence()->GetPanes().size(), 2u);
        EXPECT_EQ(editor->GetPaneList()->GetCount(), 2);
        EXPECT_EQ(editor->GetSequence()->GetFileName(), two);

        // New with its settings cancelled leaves no sequence: only New and Open stay enabled.
        m_answers.push_back(IDNO);
        WhenOpen<CEditSequenceDialog>([](CEditSequenceDialog* settings) { settings->OnCancel(); });
        editor->Item<QPushButton>(CSequenceEditorDialog::kNew)->click();
        // The old sequence is given up before the settings are confirmed, so cancelling them does
        // not bring it back. The editor has to cope with a null sequence and an empty list.
        EXPECT_EQ(editor->GetSequence(), nullptr);
        EXPECT_EQ(editor->GetPaneList()->GetCount(), 0);
        for (int id : {CSequenceEditorDialog::kAddPractice, CSequenceEditorDialog::kAddTable,
                       CSequenceEditorDialog::kSave, CSequenceEditorDialog::kPlay, CSequenceEditorDialog::kTimeout})
            EXPECT_FALSE(editor->Item(id)->isEnabled()) << id;
        EXPECT_TRUE(editor->Item(CSequenceEditorDialog::kNew)->isEnabled());
        EXPECT_TRUE(editor->Item(CSequenceEditorDialog::kOpen)->isEnabled());
        const size_t asked = m_boxes.size();
        // The script closes the editor itself to count the boxes around the closing; Edit then
        // finds it hidden and does nothing more.
        editor->OnCancel();
        EXPECT_FALSE(editor->isVisible()) << "nothing to save: closed without the question";
        EXPECT_EQ(m_boxes.size(), asked);
    });
}

// The save question comes only for a sequence that changed since it was last saved or opened:
// not after "Save as" (also of a new sequence that adjusts to the screen, shown larger since),
// nor for a file opened and left as it was; a change brings it back.
TEST_F(SequenceEditorTest, ClosingAsksToSaveOnlyWhatChangedSinceTheLastSave)
{
    const std::string one = WriteSequence("one.xseq", 800, 600, false);
    const std::string copy = m_sequences.File("copy.xseq");
    const std::string board = m_sequences.File("board.xseq");
    // Each case runs on a newly opened "one.xseq" with its first screen selected: "before" brings
    // the editor into a state and "asked" tells whether closing it must bring the question. The
    // cases share that file, so what one saves under its name is what the next one opens.
    const struct {
        const char* name;
        std::function<void(CSequenceEditorDialog*)> before;
        bool asked;
    } cases[] = {
        {"opened", [](CSequenceEditorDialog*) {}, false},
        {"saved as",
         [&](CSequenceEditorDialog* editor) {
             editor->Item<QLineEdit>(CSequenceEditorDialog::kTimeout)->setText("12");
             WhenOpen<QFileDialog>([&](QFileDialog* files) {
                 // Another name over the current file's, which the dialog proposes.
                 files->selectFile(QString::fromStdString(copy));
                 // QFileDialog declares accept as protected, so it is called through QDialog,
                 // where it is public. The call is virtual and still runs the file dialog's own
                 // version.
                 static_cast<QDialog*>(files)->accept();
             });
             editor->Item<QPushButton>(CSequenceEditorDialog::kSaveAs)->click();
             ASSERT_EQ(editor->GetSequence()->GetFileName(), copy);
         },
         false},
        {"new, saved as",
         [&](CSequenceEditorDialog* editor) {
             // This test writes no themes, so no theme chooser is expected after the settings and
             // none is answered.
             WhenOpen<CEditSequenceDialog>([](CEditSequenceDialog* settings) {
                 settings->Item<QLineEdit>(CEditSequenceDialog::kName)->setText("Board");
                 settings->Item<QCheckBox>(CEditSequenceDialog::kAdjustToScreen)->setChecked(true);
                 settings->OnOK();
             });
             editor->Item<QPushButton>(CSequenceEditorDialog::kNew)->click();
             ASSERT_NE(editor->GetSequence(), nullptr);
             WhenOpen<QFileDialog>([&](QFileDialog* files) { ChooseFile(files, board); });
             editor->Item<QPushButton>(CSequenceEditorDialog::kSaveAs)->click();
             ASSERT_EQ(editor->GetSequence()->GetFileName(), board);
             // The preview grows, as when the editor lays itself out anew after the file dialog:
             // the panes of a sequence that adjusts to the screen follow, which is no change.
             editor->resize(editor->width() + 40, editor->height() + 20);
             // Lets the new size reach the preview and its panes. Without it the editor would be
             // closed before the resize had any effect and the case would prove nothing.
             QCoreApplication::processEvents();
         },
         false},
        {"changed",
         [](CSequenceEditorDialog* editor) { editor->Item<QLineEdit>(CSequenceEditorDialog::kTimeout)->setText("13"); },
         true},
        {"changed after saving",
         [&](CSequenceEditorDialog* editor) {
             // The file has its name from the opening, so Save writes without a file dialog. The
             // edit that follows must count as a change against this save.
             editor->Item<QPushButton>(CSequenceEditorDialog::kSave)->click();
             editor->Item<QLineEdit>(CSequenceEditorDialog::kTimeout)->setText("14");
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Edit(one, [&](CSequenceEditorDialog* editor) {
            // Makes the timeout field edit a screen. In the "opened" case it also shows that
            // choosing a screen is not a change.
            Select(editor, 0);
            c.before(editor);
            // Counted after the case's own steps, so that a box shown by them is not taken for the
            // closing question.
            const size_t boxes = m_boxes.size();
            // Queued even where no question is expected, so that an unexpected one is answered and
            // shows up in the count below.
            m_answers.push_back(IDNO);
            editor->OnCancel();
            EXPECT_FALSE(editor->isVisible());
            EXPECT_EQ(m_boxes.size() - boxes, c.asked ? 1u : 0u);
            if (!c.asked)
                m_answers.pop_back();
        });
    }
    // The edit made before "Save as" is in the new file: no question must not mean that the change
    // was dropped.
    EXPECT_NE(ReadAll(copy).find("timeout=\"12\""), std::string::npos) << ReadAll(copy);
}

// Yes to the save question on closing, with a save that fails (the file has become a folder):
// the failure is told and the editor stays open with the edits.
TEST_F(SequenceEditorTest, ASaveThatFailsIsToldAndTheEditorStays)
{
    const std::string one = WriteSequence("one.xseq", 800, 600, false);
    Edit(one, [&](CSequenceEditorDialog* editor) {
        Select(editor, 0);
        editor->Item<QLineEdit>(CSequenceEditorDialog::kTimeout)->setText("15");
        std::filesystem::remove(one);
        // A file can be neither written nor renamed onto a folder, so the save fails for root too,
        // which a read-only permission would not ensure.
        std::filesystem::create_directories(one + "/inside");
        const size_t boxes = m_boxes.size();
        m_answers.push_back(IDYES);
        editor->OnCancel();
        EXPECT_TRUE(editor->isVisible());
        // The save question comes first and the failure message second; an ASSERT, because the
        // last box is read next.
        ASSERT_EQ(m_boxes.size() - boxes, 2u);
        EXPECT_EQ(m_boxes.back().text, "The file could not be written:\n" + one);
        // The editor is still visible when the script ends, so Edit closes it with No and does not
        // try the save again.
        EXPECT_EQ(editor->Item<QLineEdit>(CSequenceEditorDialog::kTimeout)->text(), "15");
    });
}

namespace {

// The sequence editor on a sequence whose table and label show views of the client's view list.
class SequencePropertiesTest : public SequenceEditorTest {
protected:
    // Describes the view's four columns. It is built on the first call and then shared;
    // ApplyLayout gives these columns to whichever opened view it is handed.
    static const CViewWriter& Results()
    {
        static const CViewWriter writer({{"lgHeader_Pos", kCellString, "Pos"},
                                         {"lgHeader_No", kCellString, "No"},
                                         {"lgHeader_DisplayName", kCellString, "Name"},
                                         {"lgHeader_Laps", kCellString, "Laps"}});
        return writer;
    }
    // Read from the source tree, and used both as the input of the test and as the base of what it
    // expects.
    static std::string Golden()
    {
        return ReadAll(std::string(RAVELO_SOURCE_DIR) + "/tests/resultmonitor/golden/board.xseq");
    }

    // A member, so that the connection handed to the editor outlives the call to Edit.
    ViewClient m_client;
};

// The text with each (from, to) replaced once, in order.
std::string Replaced(std::string text, const std::vector<std::pair<std::string, std::string>>& changes)
{
    // Each search starts at the beginning of the text as already changed and takes the first
    // match, so an earlier replacement can affect a later one.
    for (const auto& [from, to] : changes) {
        const size_t at = text.find(from);
        // An EXPECT, since ASSERT cannot be used in a function that returns a value. The check
        // below it keeps a text that was not found from reaching replace, which would throw.
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos)
            text.replace(at, from.size(), to);
    }
    return text;
}

}  // namespace

TEST_F(SequencePropertiesTest, ATablesPropertiesReachTheFileOnOKAndNothingOnCancel)
{
    const struct {
        const char* name;
        bool ok;
    } cases[] = {{"OK", true}, {"Cancel", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = m_sequences.File(std::string("board_") + (c.ok ? "ok" : "cancel") + ".xseq");
        // The editor works on a copy under a name of its own for each case, so that saving does
        // not touch the golden file or the other case.
        ASSERT_EQ(WriteFileAtomically(path, Golden(), 0644), 0);
        Edit(
            path,
            [&](CSequenceEditorDialog* editor) {
                editor->resize(1280, 800);
                Select(editor, 0);
                CResultSequence* sequence = editor->GetSequence();
                CResultPane* pane = sequence->GetCurrentPane();
                ASSERT_NE(pane, nullptr);
                ASSERT_EQ(pane->GetControls().size(), 2u);
                // The cast gives null for a control of another class, so the checks below also pin
                // the order of the controls: first the table, then the label.
                auto* table = dynamic_cast<CResultListCtrl*>(pane->GetControls()[0].get());
                auto* label = dynamic_cast<CResultLabel*>(pane->GetControls()[1].get());
                ASSERT_NE(table, nullptr);
                ASSERT_NE(label, nullptr);
                ASSERT_NE(table->GetOpenView(), nullptr);
                Results().ApplyLayout(*table->GetOpenView());

                // Each tab of the table changed, through the editor's properties command.
                std::vector<std::string> tabs;
                // The dialog's steps are the same in both cases and just the closing button
                // differs, so the Cancel case shows that nothing typed on a tab reaches the table
                // before OK.
                WhenOpen<CResultPropertiesDialog>([&](CResultPropertiesDialog* open) {
                    auto* tabWidget = open->findChild<QTabWidget*>();
                    // The tabs' pages in order, by their types.
                    for (int i = 0; i < tabWidget->count(); ++i) {
                        QWidget* tab = tabWidget->widget(i);
                        // A page of an unknown type is listed as "other", so an added or reordered
                        // tab fails the comparison of the names instead of going unnoticed.
                        tabs.push_back(dynamic_cast<CListViewPage*>(tab)      ? "view"
                                       : dynamic_cast<CListColumnsPage*>(tab) ? "columns"
                                       : dynamic_cast<CListStylePage*>(tab)   ? "style"
                                       : dynamic_cast<CPositionPage*>(tab)    ? "position"
                                                                              : "other");
                    }
                    auto* view = ShowTab<CListViewPage>(tabWidget->widget(0));
                    if (view != nullptr && view->GetOpenedView() != nullptr)
                        Results().ApplyLayout(*view->GetOpenedView());
                    if (view != nullptr) {
                        // The field counts rows from 1 and the file from 0: the 5 typed here is
                        // expected as startrow 4. The paging of 10 is stored as typed.
                        Item<QLineEdit>(view, CListViewPage::kStartRow)->setText("5");
                        Item<QLineEdit>(view, CListViewPage::kPaging)->setText("10");
                    }
                    // A page that is not found is passed over, and its missing change then shows
                    // in the comparison of the files.
                    if (auto* columns = ShowTab<CListColumnsPage>(tabWidget->widget(0))) {
                        auto* list = Item<CListCtrlHiddenSB>(columns, CListColumnsPage::kList);
                        // The column is looked up by its key, as its row in the list is not fixed
                        // by the test. Ticking it adds it to the table after the columns already
                        // there.
                        for (int i = 0; i < list->GetItemCount(); ++i)
                            if (list->GetItemText(i, CListColumnsPage::kKeyColumn) == "lgHeader_Laps")
                                list->SetCheck(i, true);
                    }
                    if (auto* style = ShowTab<CListStylePage>(tabWidget->widget(0)))
                        Item<QCheckBox>(style, CListStylePage::kHideHeader)->setChecked(true);
                    if (auto* position = ShowTab<CPositionPage>(tabWidget->widget(0)))
                        Item<QLineEdit>(position, CPositionPage::kX)->setText("25");
                    SaveScreenshot(*open, "SequenceEditor_table_properties");
                    if (c.ok)
                        open->OnOK();
                    else
                        open->OnCancel();
                });
                // The properties command acts on the selected control, so the selection decides
                // whether the table's dialog opens or, further down, the label's.
                pane->Select(table);
                sequence->OnCommand(CResultPane::kPropertiesCommand);
                EXPECT_EQ(tabs, (std::vector<std::string>{"view", "columns", "style", "position"}));

                // The label's own properties, OK without a change.
                bool labelShown = false;
                WhenOpen<CResultPropertiesDialog>([&](CResultPropertiesDialog* open) {
                    labelShown = true;
                    open->OnOK();
                });
                // OK on an untouched dialog must write back what it read: the expected text has no
                // change for the label.
                pane->Select(label);
                sequence->OnCommand(CResultPane::kPropertiesCommand);
                EXPECT_TRUE(labelShown);
                // Saves in the Cancel case as well, so that the file is written anew from the
                // sequence and an edit that slipped through would be seen.
                editor->Item<QPushButton>(CSequenceEditorDialog::kSave)->click();
            },
            m_client.Comm(), 0x40000001);
        // After OK the golden text is expected with one replacement for each edit, such as xpos 10
        // to 25, the new column standing last before the closing tag with its default width of 50.
        // After Cancel the text is expected unchanged, so loading and saving must reproduce it
        // exactly.
        const std::string expected =
            c.ok ? Replaced(Golden(), {{"<table xpos=\"10\"", "<table xpos=\"25\""},
                                       {"startrow=\"0\"", "startrow=\"4\""},
                                       {"paging=\"0\"", "paging=\"10\""},
                                       {"hideheader=\"0\"", "hideheader=\"1\""},
                                       {"</table>",
                                        "<column name=\"\" column=\"lgHeader_Laps\" alignment=\"left;top\" "
                                        "width=\"50\" margin=\"0\"/>\r\n</table>"}})
                 : Golden();
        EXPECT_EQ(ReadAll(path), expected);
    }
}

}  // namespace ravelo::test
