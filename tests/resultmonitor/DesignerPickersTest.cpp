// The designer's font picker and the dialogs of one theme colour or font, answered as an operator
// would: the lists follow the ids the theme gave, a typed name is stored with "_" for its blanks
// onto an existing entry of that name, a name the theme's file could not hold keeps the dialog
// open, the sample opens the system dialog, and Cancel anywhere changes nothing.

#include <gtest/gtest.h>

#include <QColorDialog>
#include <QFontDialog>
#include <QLineEdit>
#include <QListView>
#include <QTest>

#include <functional>
#include <string>
#include <vector>

#include "Libraries/ResultMonitor/ColorComboBox.h"
#include "Libraries/ResultMonitor/EditColorDialog.h"
#include "Libraries/ResultMonitor/EditFontDialog.h"
#include "Libraries/ResultMonitor/FontComboBox.h"
#include "Libraries/ResultMonitor/ResultTheme.h"
#include "console/controls/FontConversion.h"
#include "console/controls/UITheme.h"
#include "framework/kernel/Languages.h"
#include "platform/MessageBox.h"
#include "tests/resultmonitor/MonitorTestSupport.h"
#include "tests/support/GlobalGuards.h"
#include "tests/support/KernelTestHost.h"

namespace ravelo::test {
namespace {

// A dialog under test blocks in DoModal, so its answer is registered beforehand and runs from
// inside the modal loop. Message boxes never wait for a user: their texts land in m_boxes and a
// test counts them afterwards.
class DesignerPickersTest : public ::testing::Test {
protected:
    DesignerPickersTest()
    {
        m_languages.Init("/nonexistent/");
        // Answering IDOK at once lets a refusal's box return inside OnOK, so the answer can go on
        // and look at the dialog that stayed open.
        platform::SetMessageBoxHandler([this](const std::string& text, const std::string&, uint32_t) {
            m_boxes.push_back(text);
            return IDOK;
        });
        m_parent.resize(600, 400);
        m_parent.show();
    }
    // The handler captures this, so it is taken out before the fixture and its m_boxes go away.
    ~DesignerPickersTest() override { platform::SetMessageBoxHandler({}); }

    // Opens the dialog modally and hands it to the answer once it shows.
    template <typename Dialog>
    int Run(Dialog& dialog, std::function<void(Dialog*)> answer)
    {
        // The answer has to be registered first: DoModal returns only when the dialog has closed,
        // and it is the answer that closes it.
        WhenOpen<Dialog>(std::move(answer));
        return dialog.DoModal();
    }
    // Controls are found by object name, which is the control's id written as decimal text.
    static QLineEdit* NameEdit(QWidget* dialog) { return dialog->findChild<QLineEdit*>(QStringLiteral("19537")); }
    static void ClickSample(QWidget* dialog, int id)
    {
        QWidget* sample = dialog->findChild<QWidget*>(QString::number(id));
        QTest::mouseClick(sample, Qt::LeftButton, {}, sample->rect().center());
    }

    // Members are built in declaration order and a QWidget needs a running QApplication, so this
    // one stands ahead of m_parent.
    struct SApp {
        SApp() { MonitorTestApp(); }
    } m_app;
    TestEnvironment m_kernel;
    CLanguages m_languages;
    // Takes the address of m_languages, so it is declared after it and destroyed before it.
    LanguagesGuard m_guard{&m_languages};
    QWidget m_parent;
    // One text per message box, in order; tests that loop over cases clear it before each case.
    std::vector<std::string> m_boxes;
};

}  // namespace

TEST_F(DesignerPickersTest, FontPickerListsTheDefaultFirstThenTheFontsByTheirIds)
{
    CResultTheme theme;
    LOGFONTW large;
    // A negative lfHeight is the height of the characters, a positive one that of the whole cell.
    large.lfHeight = -24;
    large.lfFaceName = u"DejaVu Serif";
    // The names are added out of alphabetical order on purpose for the id check: zebra gets 1,
    // apple 2, pit_lane 3. A list sorted by name would give 2, 3, 1 and fail.
    for (const char* name : {"zebra", "apple", "pit_lane"})
        theme.FindOrAddFont(name)->SetLogFont(large);
    struct SCase {
        const char* value;
        bool withDefault;
        int selectedId;
        const char* selectedValue;
    };
    // An empty or unknown name selects the default entry where it is offered and nothing, id -1,
    // where it is not. The selected value is then empty, not the name asked for.
    const SCase cases[] = {
        {"apple", true, 2, "apple"},
        {"apple", false, 2, "apple"},
        {"", true, CFontComboBox::kDefaultId, ""},
        {"", false, -1, ""},
        {"gone", true, CFontComboBox::kDefaultId, ""},  // a name the theme lacks
        {"Apple", false, -1, ""},                       // names match exactly
    };
    for (const SCase& c : cases) {
        CFontComboBox picker;
        picker.Fill(&theme, c.value, c.withDefault, "Use default");
        std::vector<int> ids;
        for (int i = 0; i < picker.GetItemCount(); ++i)
            ids.push_back(picker.GetItem(i)->GetId());
        std::vector<int> expected{1, 2, 3};
        // The default goes in front of the fonts, so the picker then holds four entries.
        if (c.withDefault)
            expected.insert(expected.begin(), CFontComboBox::kDefaultId);
        EXPECT_EQ(ids, expected) << c.value;
        EXPECT_EQ(picker.GetSelectedItemId(), c.selectedId) << c.value;
        EXPECT_EQ(picker.GetSelectedValue(), c.selectedValue) << c.value;
    }

    // Both pickers opened side by side, as a page shows them.
    theme.FindOrAddColor("pit_lane")->m_value = "rgb(200, 40, 40)";
    // The value is the name of another colour, so drawing board means following it to pit_lane's
    // rgb(200, 40, 40).
    theme.FindOrAddColor("board")->m_value = "pit_lane";
    QWidget page;
    auto* fonts = new CFontComboBox(&page);
    fonts->Fill(&theme, "pit_lane", true, "Use default");
    fonts->setGeometry(10, 10, 280, 30);
    auto* colours = new CColorComboBox(&page);
    // This value is no name in the theme, so the picker has to carry it as an entry of its own.
    colours->Fill(&theme, "rgb(10, 20, 30)", true, "Use default");
    colours->setGeometry(300, 10, 280, 30);
    page.resize(600, 60);
    page.show();
    SaveScreenshot(page, "DesignerPickers_closed");
    fonts->showPopup();
    QWidget* popup = fonts->view()->window();
    // The popup must be on screen before it is grabbed, or the image could miss its final size and
    // contents.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
    const QImage list = popup->grab().toImage();
    SaveImage(list, "DesignerPickers_font_list");
    fonts->hidePopup();
    // The default and three fonts need at least 4 * 50 = 200 pixels; a frame around the list may
    // add to that.
    EXPECT_EQ(list.height() >= 4 * 50, true) << "four entries of 50 pixels";
    colours->showPopup();
    popup = colours->view()->window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
    const QImage swatches = popup->grab().toImage();
    SaveImage(swatches, "DesignerPickers_colour_list");
    colours->hidePopup();
    // The custom entry, last, shows its own text's colour; the theme's "board" its resolved one.
    EXPECT_EQ(PixelAt(swatches, 25, swatches.height() - 14), RGB(10, 20, 30));
    // pit_lane and board both resolve to this colour, so the check at y = 37 does not depend on
    // which of them is drawn there.
    EXPECT_EQ(PixelAt(swatches, 25, 25 + 12), RGB(200, 40, 40));
}

TEST_F(DesignerPickersTest, ColourDialogStoresTypedNamesOntoTheThemeAndRefusesBadOnes)
{
    struct SCase {
        const char* label;
        const char* entry;  // null: a new colour
        const char* typed;
        QColor pick;  // invalid: the sample is not clicked
        bool cancelPick;
        const char* shown;    // the name edit on opening
        const char* started;  // the colour dialog's first colour
        int result;
        bool refused;
        const char* name;
        const char* value;
        size_t colours;
    };
    const SCase cases[] = {
        {"typed onto an existing name", nullptr, "Pit Lane", QColor(10, 20, 30), false, "", "#000000", IDOK, false,
         "pit_lane", "rgb(10, 20, 30)", 2},
        {"a new name", nullptr, "Finish Line", QColor(1, 2, 3), false, "", "#000000", IDOK, false, "finish_line",
         "rgb(1, 2, 3)", 3},
        {"a digit first", nullptr, "1st", QColor(), false, "", nullptr, IDCANCEL, true, nullptr, nullptr, 2},
        {"no name", nullptr, "", QColor(), false, "", nullptr, IDCANCEL, true, nullptr, nullptr, 2},
        {"an entry naming another colour", "board", nullptr, QColor(), true, "board", "#000000", IDOK, false, "board",
         "rgb(0, 0, 0)", 2},
        {"an existing entry", "pit_lane", nullptr, QColor(90, 91, 92), false, "pit lane", "#808080", IDOK, false,
         "pit_lane", "rgb(90, 91, 92)", 2},
        {"cancelled", "pit_lane", nullptr, QColor(90, 91, 92), false, "pit lane", "#808080", IDCANCEL, false,
         "pit_lane", "#808080", 2},
    };
    // The theme is rebuilt for each case and starts with two colours, pit_lane and board. A count
    // of 3 therefore means a new entry, and 2 means an existing one was used or nothing was
    // stored.
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.label);
        m_boxes.clear();
        CResultTheme theme;
        CColorInfo* pitLane = theme.FindOrAddColor("pit_lane");
        pitLane->m_value = "#808080";
        pitLane->m_description = "the pit lane's colour";
        theme.FindOrAddColor("board")->m_value = "pit_lane";
        // Both names used here are already in the theme, so the call finds the entry and does not
        // add to the count.
        CColorInfo* edited = c.entry != nullptr ? theme.FindOrAddColor(c.entry) : nullptr;
        std::string shown;
        std::string started;
        bool stayedOpen = false;
        CEditColorDialog dialog(&theme, edited, &m_parent);
        // The locals captured by reference stay valid, as the answer runs before DoModal returns.
        const int result = Run<CEditColorDialog>(dialog, [&](CEditColorDialog* open) {
            shown = NameEdit(open)->text().toStdString();
            if (c.typed != nullptr)
                NameEdit(open)->setText(QString::fromUtf8(c.typed));
            if (c.pick.isValid() || c.cancelPick) {
                // Registered before the click, because the click opens the system dialog and this
                // inner answer has to be waiting for it.
                WhenOpen<QColorDialog>([&](QColorDialog* colours) {
                    started = colours->currentColor().name().toStdString();
                    if (c.cancelPick) {
                        colours->reject();
                        return;
                    }
                    colours->setCurrentColor(c.pick);
                    colours->accept();
                });
                ClickSample(open, CEditColorDialog::kSample);
            }
            SaveScreenshot(*open, "DesignerPickers_edit_colour");
            // The cancelled case has neither IDOK nor refused, so it skips OK and leaves through
            // OnCancel below, after a colour was already picked.
            if (c.result == IDOK || c.refused) {
                open->OnOK();
                stayedOpen = open->isVisible();
            }
            // After a refusal the dialog is still open and would keep DoModal from returning;
            // after an accepted OK it is hidden and this is skipped.
            if (open->isVisible())
                open->OnCancel();
        });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(shown, c.shown);
        // Null marks the cases that never open the colour dialog, where started stays empty.
        if (c.started != nullptr) {
            EXPECT_EQ(started, c.started);
        }
        EXPECT_EQ(stayedOpen, c.refused);
        EXPECT_EQ(m_boxes.size(), c.refused ? 1u : 0u);
        EXPECT_EQ(theme.GetColors().size(), c.colours) << "a refused name makes no entry";
        if (c.name != nullptr) {
            // A new colour has no edited entry, so after OK the dialog is asked for it. After
            // Cancel the entry passed in is checked for its old value.
            CColorInfo* entry = result == IDOK ? dialog.GetEntry() : edited;
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->m_name, c.name);
            EXPECT_EQ(entry->m_value, c.value);
        }
        // pit_lane was added first and holds number 1. Typing "Pit Lane" must reuse that entry
        // with its number and description, not replace it.
        EXPECT_EQ(pitLane->m_nNumber, 1) << "an existing name changes that entry";
        EXPECT_EQ(pitLane->m_description, "the pit lane's colour");
    }
}

TEST_F(DesignerPickersTest, FontDialogGivesTheEntryTheChosenFont)
{
    CResultTheme theme;
    CFontInfo* bare = theme.FindOrAddFont("big_board");
    bare->m_description = "the board's font";

    // An entry without a font starts from a zeroed description; the chosen font shows at once.
    std::string sampleFamily;
    // Starts at 0, so the check against -20 further down also fails if the font dialog was never
    // answered.
    int32_t chosenHeight = 0;
    CEditFontDialog existing(&theme, bare, &m_parent);
    EXPECT_EQ(existing.GetWorkingFont().lfHeight, 0);
    EXPECT_TRUE(existing.GetWorkingFont().lfFaceName.empty());
    const int ok = Run<CEditFontDialog>(existing, [&](CEditFontDialog* open) {
        EXPECT_EQ(NameEdit(open)->text(), "big board");
        WhenOpen<QFontDialog>([&](QFontDialog* fonts) {
            QFont chosen(QStringLiteral("DejaVu Serif"));
            chosen.setPixelSize(30);
            fonts->setCurrentFont(chosen);
            // The dialog rounds the size through its point list.
            chosenHeight = LogFontFromFont(fonts->currentFont()).lfHeight;
            fonts->accept();
        });
        ClickSample(open, CEditFontDialog::kSample);
        // Read before OnOK, so it proves that the sample follows the choice while the dialog is
        // still open.
        sampleFamily =
            open->findChild<QWidget*>(QString::number(CEditFontDialog::kSample))->font().family().toStdString();
        SaveScreenshot(*open, "DesignerPickers_edit_font");
        open->OnOK();
    });
    EXPECT_EQ(ok, IDOK);
    EXPECT_EQ(sampleFamily, "DejaVu Serif");
    // Fatal on failure, since the checks that follow read the font this pointer stands for.
    ASSERT_NE(bare->GetFont(), nullptr);
    EXPECT_EQ(bare->GetLogFont().lfFaceName, u"DejaVu Serif");
    EXPECT_EQ(bare->GetLogFont().lfHeight, chosenHeight);
    // Rounding may move the size a little, but 30 pixels must stay a negative character height
    // well beyond -20.
    EXPECT_LT(chosenHeight, -20);
    EXPECT_EQ(bare->m_description, "the board's font");

    // New fonts: a typed name lands on the existing entry; one the file could not hold is refused.
    struct SCase {
        const char* typed;
        int result;
        size_t fonts;
    };
    // The theme starts with big_board alone: "Big Board" maps to it and leaves 1 font, "Lap Times"
    // adds a second, and "1st" is refused for its leading digit.
    const SCase cases[] = {{"Big Board", IDOK, 1}, {"Lap Times", IDOK, 2}, {"1st", IDCANCEL, 1}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.typed);
        m_boxes.clear();
        CResultTheme fresh;
        fresh.FindOrAddFont("big_board");
        CEditFontDialog dialog(&fresh, nullptr, &m_parent);
        // With no entry to edit, the dialog starts from the normal font of the UI theme, or from
        // an empty description if there is no UI theme. Families are compared after conversion, as
        // an empty description also turns into some real font.
        EXPECT_EQ(FontFromLogFont(dialog.GetWorkingFont()).family(),
                  g_pUITheme != nullptr ? g_pUITheme->m_pFontNormal.family() : FontFromLogFont({}).family());
        const int result = Run<CEditFontDialog>(dialog, [&](CEditFontDialog* open) {
            NameEdit(open)->setText(QString::fromUtf8(c.typed));
            open->OnOK();
            if (open->isVisible())
                open->OnCancel();
        });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(fresh.GetFonts().size(), c.fonts);
        EXPECT_EQ(m_boxes.size(), c.result == IDOK ? 0u : 1u);
        if (result == IDOK) {
            // The sample was not clicked here, so OK alone must give the entry the font the dialog
            // started with.
            EXPECT_NE(dialog.GetEntry()->GetFont(), nullptr);
        }
    }
}

}  // namespace ravelo::test
