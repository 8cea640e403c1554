// The designer's sequence and pane settings, the theme editor and the two choosers, answered as
// an operator would: sizes read from the leading digits (a bad one refused with the dialog kept
// open), timeouts as typed, the theme's lists in the order its entries were made (Add and Delete
// only where they apply, a name the file could not hold refused), themes saved and opened as
// files that xmllint accepts, and the sequences of the chosen screen size.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "Libraries/ResultMonitor/EditColorDialog.h"
#include "Libraries/ResultMonitor/EditPaneDialog.h"
#include "Libraries/ResultMonitor/EditSequenceDialog.h"
#include "Libraries/ResultMonitor/EditThemeDialog.h"
#include "Libraries/ResultMonitor/ResultPane.h"
#include "Libraries/ResultMonitor/ResultSequence.h"
#include "Libraries/ResultMonitor/ResultTheme.h"
#include "Libraries/ResultMonitor/SelectSequenceDialog.h"
#include "Libraries/ResultMonitor/SequenceEditorDialog.h"
#include "console/controls/ZTLBitmapDC.h"
#include "tests/resultmonitor/DesignerFixture.h"
#include "tests/support/Xmllint.h"

namespace ravelo::test {
namespace {

class SequenceDialogsTest : public DesignerFixture {
protected:
    // The catalogue and the parent window belong to the base class, so they exist before the
    // sequence is made and outlive its deletion in the destructor.
    SequenceDialogsTest() { m_sequence = CResultSequence::Create(&m_catalog, nullptr, &m_parent, false); }
    ~SequenceDialogsTest() override { delete m_sequence; }

    // The dialog type has to be named in each call: it cannot be deduced from a lambda passed for
    // a std::function.
    template <typename Dialog>
    int Run(Dialog& dialog, std::function<void(Dialog*)> answer)
    {
        // DoModal does not return before the dialog is closed, so the answer is registered first
        // and runs while the dialog is open. It has to end in a call that closes the dialog, or
        // the test hangs here.
        WhenOpen<Dialog>(std::move(answer));
        return dialog.DoModal();
    }
    static std::vector<std::string> Entries(QComboBox* box)
    {
        std::vector<std::string> entries;
        for (int i = 0; i < box->count(); ++i)
            entries.push_back(box->itemText(i).toStdString());
        return entries;
    }
    // The names a list of the theme editor shows, drawn as the list draws them.
    template <typename Item>
    static std::vector<int> Ids(CZTLListBox* list)
    {
        // Collects ids in row order, so one comparison checks which entries are listed, how often
        // and in what sequence. Every row has to be of the type Item, since the result of the cast
        // is used at once.
        std::vector<int> ids;
        for (int i = 0; i < list->GetCount(); ++i)
            ids.push_back(dynamic_cast<Item*>(list->GetItem(i))->GetId());
        return ids;
    }

    CResultSequence* m_sequence = nullptr;
};

}  // namespace

TEST_F(SequenceDialogsTest, SequenceSettingsReadTheLeadingDigitsAndRefuseSizesBelowOne)
{
    struct SCase {
        const char* width;
        const char* height;
        int storedWidth;  // 0: refused
        int storedHeight;
    };
    // Reading stops at the first character that is no digit: "1920 (Monitor 1)" gives 1920 and
    // "600x" gives 600, while a leading space is skipped. "abc", "0" and an empty text all come to
    // less than 1. Width and height are each the bad one at least once, so checking one of the two
    // would not be enough.
    const SCase cases[] = {
        {"1920 (Monitor 1)", "1080 (Monitor 1)", 1920, 1080},
        {" 800", "600x", 800, 600},
        {"abc", "600", 0, 0},
        {"0", "600", 0, 0},
        {"800", "", 0, 0},
    };
    for (const SCase& c : cases) {
        // An accepted case writes size and name into the shared sequence, so each round starts
        // again from values that differ from everything typed below. The message boxes are cleared
        // for the same reason.
        m_sequence->SetSize(640, 360);
        m_sequence->m_name = "lgLabel_New_Sequence";
        m_boxes.clear();
        bool stayedOpen = false;
        CEditSequenceDialog dialog(m_sequence, &m_catalog, &m_parent);
        const int result = Run<CEditSequenceDialog>(dialog, [&](CEditSequenceDialog* d) {
            auto* width = d->Item<QComboBox>(CEditSequenceDialog::kWidth);
            auto* height = d->Item<QComboBox>(CEditSequenceDialog::kHeight);
            EXPECT_EQ(width->currentText(), "640") << "the sequence's own size";
            // The sizes of the two monitors come first with their label, then the fixed list. The
            // same number may appear twice, as "1920 (Monitor 1)" and as "1920". The comparison
            // includes the order.
            EXPECT_EQ(Entries(width), (std::vector<std::string>{"1920 (Monitor 1)", "1280 (Monitor 2)", "640", "800",
                                                                "1024", "1280", "1600", "1856", "1920"}));
            EXPECT_EQ(Entries(height), (std::vector<std::string>{"1080 (Monitor 1)", "1024 (Monitor 2)", "480", "600",
                                                                 "768", "1024", "1200", "1960", "1392", "1440"}));
            // The sequence holds the label's key, the field shows its translation. The refused
            // cases check below that the key is still stored.
            EXPECT_EQ(d->Item<QLineEdit>(CEditSequenceDialog::kName)->text(), "New sequence") << "shown translated";
            width->setEditText(QString::fromUtf8(c.width));
            height->setEditText(QString::fromUtf8(c.height));
            if (c.storedWidth == 1920)
                SaveScreenshot(*d, "SequenceDialogs_sequence");
            // Name and check box are changed in the refused cases too. Only so can the checks
            // after the dialog show that a bad size holds back all fields and not just the size.
            d->Item<QLineEdit>(CEditSequenceDialog::kName)->setText(QStringLiteral("Finish line"));
            d->Item<QCheckBox>(CEditSequenceDialog::kAdjustToScreen)->setChecked(true);
            d->OnOK();
            // Visible after OK means refused. The dialog then has to be cancelled here, otherwise
            // DoModal would not return; the IDCANCEL expected below comes from this call.
            stayedOpen = d->isVisible();
            if (stayedOpen)
                d->OnCancel();
        });
        if (c.storedWidth == 0) {
            EXPECT_TRUE(stayedOpen) << c.width;
            // Exactly one box, and an assertion, because the next lines read the first element.
            ASSERT_EQ(m_boxes.size(), 1u) << c.width;
            EXPECT_EQ(m_boxes[0].text, "Please enter a width and a height of at least 1 pixel.");
            EXPECT_EQ(m_boxes[0].caption, "Invalid size");
            EXPECT_EQ(result, IDCANCEL);
            EXPECT_EQ(m_sequence->m_nWidth, 640) << "nothing written";
            EXPECT_EQ(m_sequence->m_name, "lgLabel_New_Sequence");
            EXPECT_FALSE(m_sequence->m_bAdjustToScreen);
        } else {
            EXPECT_EQ(result, IDOK) << c.width;
            EXPECT_TRUE(m_boxes.empty());
            EXPECT_EQ(m_sequence->m_nWidth, c.storedWidth) << c.width;
            EXPECT_EQ(m_sequence->m_nHeight, c.storedHeight) << c.width;
            EXPECT_EQ(m_sequence->m_name, "Finish line") << "stored as typed";
            EXPECT_TRUE(m_sequence->m_bAdjustToScreen);
            // The flag is the one value the top of the loop does not reset, and the refused cases
            // that follow expect it to be off.
            m_sequence->SetAdjustToScreen(false);
        }
    }
}

TEST_F(SequenceDialogsTest, PaneSettingsTakeTimeoutsAsTypedAndTheDisabledFlag)
{
    CResultPane* pane = m_sequence->AddPane();
    // The number is taken as it stands, without a lower limit: "-3" is stored as -3. "7x" gives
    // its leading 7 and an empty field 0. No input is refused here, unlike the sizes of a
    // sequence.
    const struct {
        const char* timeout;
        int stored;
        bool disabled;
    } cases[] = {{"-3", -3, true}, {"7x", 7, false}, {"", 0, false}, {"5000", 5000, true}};
    for (const auto& c : cases) {
        pane->m_nTimeout = 12;
        // Starts as the opposite of what will be set. For a case with disabled true the pane
        // begins enabled, the box must be clear, and ticking it has to bring the 1 down to 0. A
        // dialog that ignored the box would fail in every case.
        pane->m_bEnabled = c.disabled ? 1 : 0;
        pane->m_name = "lgLabel_All";
        CEditPaneDialog dialog(pane, &m_parent);
        EXPECT_EQ(Run<CEditPaneDialog>(dialog,
                                       [&](CEditPaneDialog* d) {
                                           auto* check = d->Item<QCheckBox>(CEditPaneDialog::kDisabled);
                                           EXPECT_TRUE(check->isEnabled());
                                           // The box says "disabled" and the field "enabled", so
                                           // the value is turned round on reading and again on
                                           // writing.
                                           EXPECT_EQ(check->isChecked(), !c.disabled);
                                           EXPECT_EQ(d->Item<QLineEdit>(CEditPaneDialog::kTimeout)->text(), "12");
                                           EXPECT_EQ(d->Item<QLineEdit>(CEditPaneDialog::kName)->text(), "lgLabel_All")
                                               << "a pane's name is shown as stored";
                                           d->Item<QLineEdit>(CEditPaneDialog::kTimeout)->setText(c.timeout);
                                           d->Item<QLineEdit>(CEditPaneDialog::kName)->setText("Podium");
                                           SaveScreenshot(*d, "SequenceDialogs_pane");
                                           check->setChecked(c.disabled);
                                           d->OnOK();
                                       }),
                  IDOK);
        EXPECT_EQ(pane->m_nTimeout, c.stored) << c.timeout;
        EXPECT_EQ(pane->m_bEnabled, c.disabled ? 0 : 1) << c.timeout;
        EXPECT_EQ(pane->m_name, "Podium");
    }
    // Cancel writes nothing.
    CEditPaneDialog dialog(pane, &m_parent);
    Run<CEditPaneDialog>(dialog, [](CEditPaneDialog* d) {
        d->Item<QLineEdit>(CEditPaneDialog::kTimeout)->setText("99");
        d->OnCancel();
    });
    // 5000 is what the last case of the loop stored; the 99 typed before Cancel must not arrive.
    EXPECT_EQ(pane->m_nTimeout, 5000);
}

TEST_F(SequenceDialogsTest, ThemeEditorListsEntriesByIdEditsInPlaceAndSavesAndOpensThemeFiles)
{
    // A reference to the sequence's own theme. The dialog works on this object directly, so the
    // checks inside the answer see each change before OK is pressed.
    CResultTheme& theme = m_sequence->GetTheme();
    // The names are made in an order that is not alphabetical. Sorted by name the list would read
    // apple, score_back, zebra, with the ids 3, 2, 1, so the check for 1, 2, 3 below tells the two
    // orders apart.
    theme.FindOrAddColor("zebra")->m_value = "rgb(200, 40, 40)";
    // The value is the name of another colour, not a colour itself. It has to be followed to
    // zebra's value when the entry is drawn.
    theme.FindOrAddColor("score_back")->m_value = "zebra";
    theme.FindOrAddColor("apple")->m_value = "#10e020";
    LOGFONTW large;
    // In a LOGFONTW a negative height is the height of the characters, without the extra space of
    // the cell.
    large.lfHeight = -20;
    large.lfFaceName = u"DejaVu Sans";
    theme.FindOrAddFont("big_name")->SetLogFont(large);
    // A second theme for the Open button, without fonts and with names the first does not have, so
    // that leftovers of the first would be noticed.
    const std::string other = WriteTheme("other", "<mango>rgb(1, 2, 3)</mango><kiwi>mango</kiwi>");

    const std::filesystem::path startFolder = std::filesystem::current_path();
    CEditThemeDialog dialog(&theme, &m_parent);
    Run<CEditThemeDialog>(dialog, [&](CEditThemeDialog* d) {
        d->resize(620, 520);
        auto* tabs = d->Item<QTabWidget>(CEditThemeDialog::kTabs);
        auto* colours = d->Item<CZTLListBox>(CEditThemeDialog::kColors);
        auto* fonts = d->Item<CZTLListBox>(CEditThemeDialog::kFonts);
        auto* special = d->Item<CZTLListBox>(CEditThemeDialog::kSpecialColors);
        EXPECT_EQ(tabs->tabText(0), "Fonts");
        SaveScreenshot(*d, "SequenceDialogs_theme_fonts");
        tabs->setCurrentIndex(CEditThemeDialog::kColorsTab);
        // The tab change is worked off before the list is grabbed; until then the list may not
        // have its final size and contents.
        QCoreApplication::processEvents();
        EXPECT_EQ(Ids<CColorListItem>(colours), (std::vector<int>{1, 2, 3})) << "zebra, score_back, apple";
        // "score_back" draws as "score back" with the colour its value resolves to.
        const QImage shown = colours->viewport()->grab().toImage();
        SaveScreenshot(*d, "SequenceDialogs_theme_colours");
        // Rows are 25 pixels high, so 25 + 12 is the middle of the second row, score_back, and 50
        // + 12 that of the third, apple. At x 30 the point lies in the area filled with the
        // colour.
        EXPECT_EQ(PixelAt(shown, 30, 25 + 12), RGB(200, 40, 40)) << "score_back resolves through zebra";
        EXPECT_EQ(PixelAt(shown, 30, 50 + 12), RGB(0x10, 0xe0, 0x20));
        EXPECT_TRUE(d->Item<QPushButton>(CEditThemeDialog::kAdd)->isEnabled());

        // Add with a name the file could not hold: refused, nothing made, the dialog stays.
        WhenOpen<CEditColorDialog>([&](CEditColorDialog* add) {
            // "1st" begins with a digit, which no XML element name may, and the theme file uses
            // the names as elements. "Pit Lane" is accepted, but stored in lower case with an
            // underscore for the space.
            add->findChild<QLineEdit*>(QStringLiteral("19537"))->setText("1st");
            add->OnOK();
            EXPECT_TRUE(add->isVisible()) << "refused";
            add->findChild<QLineEdit*>(QStringLiteral("19537"))->setText("Pit Lane");
            add->OnOK();
        });
        // The click opens a modal dialog and returns once that is closed, so the answer had to be
        // registered before it, and the checks after it see the finished state. The one box
        // counted is the refusal of "1st".
        d->Item<QPushButton>(CEditThemeDialog::kAdd)->click();
        EXPECT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(theme.GetColors().count("1st"), 0u);
        ASSERT_EQ(theme.GetColors().count("pit_lane"), 1u);
        EXPECT_EQ(Ids<CColorListItem>(colours), (std::vector<int>{1, 2, 3, 4}));
        // A typed name of an existing colour changes that entry and lists it once.
        WhenOpen<CEditColorDialog>([](CEditColorDialog* add) {
            add->findChild<QLineEdit*>(QStringLiteral("19537"))->setText("Zebra");
            add->OnOK();
        });
        d->Item<QPushButton>(CEditThemeDialog::kAdd)->click();
        // "Zebra" becomes "zebra", which exists. The colour in the dialog was not touched, so its
        // starting black replaces the old value, and no fifth id appears.
        EXPECT_EQ(theme.GetColors().at("zebra")->m_value, "rgb(0, 0, 0)");
        EXPECT_EQ(Ids<CColorListItem>(colours), (std::vector<int>{1, 2, 3, 4}));

        // Delete the selected colour: gone from the list and the theme.
        colours->SetCurSel(2);
        d->Item<QPushButton>(CEditThemeDialog::kDelete)->click();
        EXPECT_EQ(theme.GetColors().count("apple"), 0u);
        EXPECT_EQ(Ids<CColorListItem>(colours), (std::vector<int>{1, 2, 4}));

        // Special colours: edit only; a double click edits too.
        tabs->setCurrentIndex(CEditThemeDialog::kSpecialColorsTab);
        EXPECT_FALSE(d->Item<QPushButton>(CEditThemeDialog::kAdd)->isEnabled());
        EXPECT_FALSE(d->Item<QPushButton>(CEditThemeDialog::kDelete)->isEnabled());
        EXPECT_TRUE(d->Item<QPushButton>(CEditThemeDialog::kEdit)->isEnabled());
        ASSERT_GT(special->GetCount(), 0);
        const size_t specials = theme.GetSpecialColors().size();
        special->SetCurSel(0);
        // Called directly, past the disabled button, so the handler itself has to refuse on this
        // tab. A row is selected, so a missing selection cannot be what stops it.
        d->OnDelete();
        EXPECT_EQ(theme.GetSpecialColors().size(), specials) << "nothing deleted on that tab";
        bool edited = false;
        WhenOpen<CEditColorDialog>([&](CEditColorDialog* edit) {
            edited = true;
            edit->OnCancel();
        });
        // The double click opens the colour dialog modally, so edited is decided by the time the
        // call returns. The row's rectangle counts from the viewport, which is why the click goes
        // there.
        QTest::mouseDClick(special->viewport(), Qt::LeftButton, {}, special->GetItemRect(0).center());
        EXPECT_TRUE(edited);
        SaveScreenshot(*d, "SequenceDialogs_theme_special");

        // Save as "mytheme": the extension added, a file xmllint accepts.
        WhenOpen<QFileDialog>([&](QFileDialog* files) {
            EXPECT_EQ(files->windowTitle(), "Save theme");
            // Chosen without an extension. The check after the dialog looks for "mytheme.xtheme",
            // so the editor has to append it.
            ChooseFile(files, m_themes.File("mytheme"));
        });
        d->Item<QPushButton>(CEditThemeDialog::kSave)->click();
        // Open replaces all three lists.
        EXPECT_EQ(fonts->GetCount(), 1);
        // Registered after the save is done, as the two file dialogs are of the same class and are
        // told apart by their title.
        WhenOpen<QFileDialog>([&](QFileDialog* files) {
            EXPECT_EQ(files->windowTitle(), "Open theme");
            EXPECT_EQ(files->directory().absolutePath().toStdString() + "/", DialogFolder(m_themes.Path()));
            ChooseFile(files, other);
        });
        d->Item<QPushButton>(CEditThemeDialog::kOpen)->click();
        // The opened file has two colours and no font, so the earlier colours and big_name must be
        // gone from the lists, not merged with the new ones.
        EXPECT_EQ(colours->GetCount(), 2) << "mango, kiwi";
        EXPECT_EQ(fonts->GetCount(), 0);
        EXPECT_EQ(special->GetCount(), static_cast<int>(theme.GetSpecialColors().size()));
        d->OnOK();
    });
    const std::string saved = m_themes.File("mytheme.xtheme");
    std::string messages;
    // Without the program on the machine this check is left out; the rereading below still tests
    // the file.
    if (HaveXmllint()) {
        EXPECT_TRUE(XmllintAccepts(saved, messages)) << messages;
    }
    // A fresh theme reads the file back, which shows the state at the time of saving: pit_lane
    // added, apple deleted, the font present. The live theme has since been replaced by the opened
    // one.
    CResultTheme reread;
    ASSERT_TRUE(reread.Load(saved));
    EXPECT_EQ(reread.GetColors().count("pit_lane"), 1u);
    EXPECT_EQ(reread.GetColors().count("apple"), 0u);
    EXPECT_EQ(reread.GetFonts().count("big_name"), 1u);
    EXPECT_EQ(theme.GetColors().count("mango"), 1u) << "the opened file is the live theme now";
    EXPECT_EQ(std::filesystem::current_path(), startFolder) << "the file dialogs leave the current folder alone";
}

// New... in the chooser opens the sequence editor; what it saved is offered as soon as it closes,
// the chooser still open: a stretching sequence under a new "All" row and under the monitor's own.
TEST_F(SequenceDialogsTest, TheChooserOffersASequenceSavedThroughItsNewButton)
{
    CMonitorInfo* main = m_catalog.GetMonitor(0);
    ASSERT_NE(main, nullptr);
    // Filled while the dialog is open and checked after it has closed, so a failed assertion
    // cannot leave the modal dialog without an answer.
    std::vector<std::string> before, after;
    std::set<std::string> listed;
    bool edited = false;
    CSelectSequenceDialog dialog(&m_catalog, nullptr, main, -1, &m_parent);
    const int result = Run<CSelectSequenceDialog>(dialog, [&](CSelectSequenceDialog* d) {
        auto* resolutions = d->Item<QListWidget>(CSelectSequenceDialog::kResolutions);
        // Reads the list anew at each call, so the same lambda gives the rows before and after the
        // editor was open.
        const auto rows = [resolutions] {
            std::vector<std::string> texts;
            for (int i = 0; i < resolutions->count(); ++i)
                texts.push_back(resolutions->item(i)->text().toStdString());
            return texts;
        };
        before = rows();
        WhenOpen<CSequenceEditorDialog>([&](CSequenceEditorDialog* editor) {
            edited = true;
            // The file is written while the editor is open, and the editor is then cancelled. The
            // chooser therefore has to look at the folder again after the editor closes, whatever
            // result it closed with.
            WriteSequence("board.xseq", 0, 0, true);
            editor->OnCancel();
        });
        d->Item<QPushButton>(CSelectSequenceDialog::kNew)->click();
        after = rows();
        // "All" is found by its text; the empty string stands for the last row, the monitor's own
        // size. Each sequence is noted with the row it was seen under, so one set shows that it is
        // offered under both.
        for (const char* row : {"All", ""}) {
            if (*row != 0)
                resolutions->setCurrentItem(resolutions->findItems(row, Qt::MatchExactly).value(0));
            else
                resolutions->setCurrentRow(resolutions->count() - 1);
            auto* list = d->Item<CZTLListBox>(CSelectSequenceDialog::kSequences);
            for (int i = 0; i < list->GetCount(); ++i) {
                const std::string path = static_cast<CSequenceListItem*>(list->GetItem(i))->GetSequence()->m_fileName;
                listed.insert(std::string(*row != 0 ? row : "own") + " " + path.substr(path.find_last_of('/') + 1));
            }
        }
        auto* list = d->Item<CZTLListBox>(CSelectSequenceDialog::kSequences);
        // With nothing to select, OK would keep the dialog open and DoModal would not return.
        // Cancelling turns that into a failed check of the result instead of a hang.
        if (list->GetCount() == 0)
            return d->OnCancel();
        list->SetCurSel(0);
        d->OnOK();
    });
    EXPECT_TRUE(edited);
    EXPECT_EQ(before.size(), 1u) << "only the monitor's own size before";
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0], "All");
    EXPECT_EQ(listed, (std::set<std::string>{"All board.xseq", "own board.xseq"}));
    EXPECT_EQ(result, IDOK);
    ASSERT_NE(dialog.GetResult(), nullptr);
    EXPECT_NE(dialog.GetResult()->m_fileName.find("board.xseq"), std::string::npos);
}

TEST_F(SequenceDialogsTest, SequenceChooserListsTheSequencesOfTheChosenSize)
{
    // Two sequences of the main monitor's size, one of another size, one that stretches without a
    // size and one that stretches and has a size. The last must appear under its own size and
    // under the others as well, without a second "1920x1080" row.
    WriteSequence("full_a.xseq", 1920, 1080, false);
    WriteSequence("full_b.xseq", 1920, 1080, false);
    WriteSequence("small.xseq", 800, 600, false);
    WriteSequence("stretch.xseq", 0, 0, true);
    WriteSequence("stretch_sized.xseq", 1920, 1080, true);
    CMonitorInfo* main = m_catalog.GetMonitor(0);

    struct SCase {
        const char* name;
        bool monitor;
        const char* row;  // the row to select; null keeps the start, "" clears the selection
        std::vector<std::string> rows;
        std::set<std::string> listed;
    };
    // With a monitor, "All" lists just the stretching sequences and a cleared selection lists all
    // five. Without a monitor it is the other way round: the start, with no row chosen by the
    // test, lists the stretching ones, and choosing "All" lists all five.
    const SCase cases[] = {
        // Rows by width as they were inserted; a stretching sequence fits every row.
        {"monitor",
         true,
         nullptr,
         {"All", "800x600", "1920x1080"},
         {"full_a.xseq", "full_b.xseq", "stretch.xseq", "stretch_sized.xseq"}},
        {"monitor, all", true, "All", {"All", "800x600", "1920x1080"}, {"stretch.xseq", "stretch_sized.xseq"}},
        {"monitor, small",
         true,
         "800x600",
         {"All", "800x600", "1920x1080"},
         {"small.xseq", "stretch.xseq", "stretch_sized.xseq"}},
        {"monitor, none",
         true,
         "",
         {"All", "800x600", "1920x1080"},
         {"full_a.xseq", "full_b.xseq", "small.xseq", "stretch.xseq", "stretch_sized.xseq"}},
        {"no monitor", false, nullptr, {"All"}, {"stretch.xseq", "stretch_sized.xseq"}},
        {"no monitor, all",
         false,
         "All",
         {"All"},
         {"full_a.xseq", "full_b.xseq", "small.xseq", "stretch.xseq", "stretch_sized.xseq"}},
    };
    for (const SCase& c : cases) {
        std::vector<std::string> rows;
        std::set<std::string> listed;
        std::string selectedRow;
        CSelectSequenceDialog dialog(&m_catalog, nullptr, c.monitor ? main : nullptr, -1, &m_parent);
        const int result = Run<CSelectSequenceDialog>(dialog, [&](CSelectSequenceDialog* d) {
            auto* resolutions = d->Item<QListWidget>(CSelectSequenceDialog::kResolutions);
            for (int i = 0; i < resolutions->count(); ++i)
                rows.push_back(resolutions->item(i)->text().toStdString());
            // Read before the test changes the selection, so it is the row the dialog chose by
            // itself. A list can have a current item that is not selected, hence both conditions.
            if (resolutions->currentItem() != nullptr && resolutions->currentItem()->isSelected())
                selectedRow = resolutions->currentItem()->text().toStdString();
            if (c.row != nullptr && *c.row == 0)
                resolutions->clearSelection();
            else if (c.row != nullptr)
                resolutions->setCurrentItem(resolutions->findItems(c.row, Qt::MatchExactly).value(0));
            auto* list = d->Item<CZTLListBox>(CSelectSequenceDialog::kSequences);
            for (int i = 0; i < list->GetCount(); ++i) {
                const std::string path = static_cast<CSequenceListItem*>(list->GetItem(i))->GetSequence()->m_fileName;
                // The folder is cut off, as it differs from run to run. Being a set, listed checks
                // which sequences are offered but not their order.
                listed.insert(path.substr(path.find_last_of('/') + 1));
            }
            if (c.row == nullptr && c.monitor)
                SaveScreenshot(*d, "SequenceDialogs_choose_sequence");
            // No sequence has been selected at this point, so this OK must do nothing. It comes
            // after the row was chosen, which shows that choosing a row does not select a sequence
            // by itself.
            d->OnOK();
            EXPECT_TRUE(d->isVisible()) << "OK without a sequence stays open";
            if (list->GetCount() == 0) {
                d->OnCancel();
                return;
            }
            list->SetCurSel(0);
            d->OnOK();
        });
        EXPECT_EQ(rows, c.rows) << c.name;
        EXPECT_EQ(listed, c.listed) << c.name;
        if (c.monitor) {
            // The monitor's own size is preselected. The cases with a monitor that choose another
            // row check it too, as the value was taken before that.
            EXPECT_EQ(selectedRow, "1920x1080") << c.name;
        }
        // IDOK also shows that the list was not empty, since the answer cancels in that case.
        EXPECT_EQ(result, IDOK) << c.name;
        EXPECT_NE(dialog.GetResult(), nullptr);
    }
    // Cancel returns none.
    WhenOpen<CSelectSequenceDialog>([](CSelectSequenceDialog* d) { d->OnCancel(); });
    // The function makes its dialog itself, so there is no object to pass to Run, and the answer
    // is registered on its own before the call.
    EXPECT_EQ(SelectSequence(&m_catalog, nullptr, main, -1, &m_parent), nullptr);

    // The theme chooser: the catalogue's themes; Cancel none.
    WriteTheme("dark", "");
    WriteTheme("light", "");
    std::set<std::string> themes;
    WhenOpen<CSelectThemeDialog>([&](CSelectThemeDialog* d) {
        auto* list = d->Item<CZTLListBox>(CSelectThemeDialog::kThemes);
        for (int i = 0; i < list->GetCount(); ++i)
            themes.insert(static_cast<CThemeListItem*>(list->GetItem(i))->GetTheme()->m_name);
        // The second of the two rows. Which theme it holds is not checked, just that a selection
        // followed by OK gives a theme back.
        list->SetCurSel(1);
        SaveScreenshot(*d, "SequenceDialogs_choose_theme");
        d->OnOK();
    });
    const CAvailableTheme* chosen = SelectTheme(&m_catalog, &m_parent);
    EXPECT_EQ(themes, (std::set<std::string>{"dark", "light"}));
    ASSERT_NE(chosen, nullptr);
    WhenOpen<CSelectThemeDialog>([](CSelectThemeDialog* d) { d->OnCancel(); });
    // The same catalogue still holds two themes, so the null comes from Cancel and not from an
    // empty list.
    EXPECT_EQ(SelectTheme(&m_catalog, &m_parent), nullptr);
}

}  // namespace ravelo::test
