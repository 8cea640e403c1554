// The style and text pages of the result table and the label, opened by the controls' own
// properties commands as the designer opens them: what a page shows of its control, what Apply
// stores back (the number rules of the height and border edits, the empty colour texts, the
// alignment flags), a page given a control of another kind applying nothing, and a label's view
// texts keeping their rows through the text pages.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <functional>
#include <string>
#include <vector>

#include "Libraries/ResultMonitor/ColorComboBox.h"
#include "Libraries/ResultMonitor/ColorStylePage.h"
#include "Libraries/ResultMonitor/ColumnStyleDialog.h"
#include "Libraries/ResultMonitor/FontComboBox.h"
#include "Libraries/ResultMonitor/LabelStylePage.h"
#include "Libraries/ResultMonitor/LabelTextPage.h"
#include "Libraries/ResultMonitor/LineStylePage.h"
#include "Libraries/ResultMonitor/ListColumnsDialog.h"
#include "Libraries/ResultMonitor/ListColumnsPage.h"
#include "Libraries/ResultMonitor/ListCtrlHiddenSB.h"
#include "Libraries/ResultMonitor/ListStylePage.h"
#include "Libraries/ResultMonitor/ListViewPage.h"
#include "Libraries/ResultMonitor/PicturePage.h"
#include "Libraries/ResultMonitor/PracticeStylePage.h"
#include "Libraries/ResultMonitor/ResultColor.h"
#include "Libraries/ResultMonitor/ResultColumn.h"
#include "Libraries/ResultMonitor/ResultDesigner.h"
#include "Libraries/ResultMonitor/ResultLabel.h"
#include "Libraries/ResultMonitor/ResultLine.h"
#include "Libraries/ResultMonitor/ResultListCtrl.h"
#include "Libraries/ResultMonitor/ResultPicture.h"
#include "Libraries/ResultMonitor/ResultPractice.h"
#include "Libraries/ResultMonitor/ResultPropertiesDialog.h"
#include "Libraries/ResultMonitor/ResultTheme.h"
#include "Libraries/ResultMonitor/ResultWeatherData.h"
#include "Libraries/ResultMonitor/ResultWebControl.h"
#include "Libraries/ResultMonitor/WeatherDataPage.h"
#include "Libraries/ResultMonitor/WebStylePage.h"
#include "console/controls/UTF8ListCtrl.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/XmlDocument.h"
#include "framework/views/TTColumn.h"
#include "framework/views/TTView.h"
#include "tests/resultmonitor/MonitorTestSupport.h"
#include "tests/resultmonitor/PropertiesAnswer.h"
#include "tests/resultmonitor/ViewClient.h"
#include "tests/support/GlobalGuards.h"
#include "tests/support/KernelTestHost.h"
#include "tests/support/TempFolder.h"

namespace ravelo::test {
namespace {

// The control's state as XML text; false makes Serialize write instead of read. Comparing two such
// texts shows a change in anything the control saves, without naming its fields one by one.
std::string Saved(CResultControl& control)
{
    CXmlDocument document;
    control.Serialize(document, false);
    return document.GetDocumentText();
}

// Picks the picker's entry of the id (a theme colour's, the default's or the custom one).
void Choose(CZTLComboBox* picker, int id) { picker->SelectItemById(id); }

// The words the console has from the tables of other libraries.
void RegisterSharedTexts()
{
    // The values are what the tests below compare with. The tabs are expected as \"Style\" and
    // \"Position\", and the alignment list is set by the word \"Centre\", so changing a word here
    // breaks the tests that look for it.
    static constexpr LanguageText kShared[] = {
        {"lgLabel_Position", "Position"},
        {"lgLabel_Style", "Style"},
        {"lgLabel_Text", "Text"},
        {"lgLabel_Left", "Left"},
        {"lgLabel_Center", "Centre"},
        {"lgLabel_Right", "Right"},
        {"lgLabel_Transparent", "Transparent"},
        {"lgHeader_Pos", "Pos"},
        {"lgLabel_None", "None"},
        {"lgLabel_Seconds", "seconds"},
    };
    // The static initialiser runs once in the process, although the constructor of a fixture calls
    // this function anew for every test. The table is therefore registered a single time.
    static const bool shared = RegisterLanguageTable(MakeLanguageTable("shared", kShared));
    (void)shared;
}

// Opens pages on controls that have no connection: the tests pass nullptr where ListViewPageTest
// passes a client's. It suits pages that need just the control and the theme; pages that wait for
// a view's columns are tested with the later fixtures.
class DesignerPagesTest : public ::testing::Test {
protected:
    DesignerPagesTest()
    {
        m_languages.Init("/nonexistent/");
        // FindOrAddColor creates the colour on the first call and finds it on later ones. The
        // tests call it again with the same name to get the m_nNumber by which the pickers know
        // the entry.
        m_theme.FindOrAddColor("gold")->m_value = "#d0a000";
        m_theme.FindOrAddColor("pit_lane")->m_value = "#204080";
        m_theme.FindOrAddFont("big");
        m_window.resize(800, 600);
        m_window.show();
        // Fills the designer's shared table, through which a control's properties command reaches
        // its dialog. It has to happen before a test calls Properties.
        InstallPropertiesDialog(ResultDesigner());
    }
    // The table outlives this test, so an empty one is assigned back and the next fixture starts
    // from nothing installed.
    ~DesignerPagesTest() override { ResultDesigner() = CResultDesigner(); }

    // As the first member it creates the application and registers the words before m_languages is
    // initialised and before m_window, a widget, is built.
    struct SApp {
        SApp()
        {
            MonitorTestApp();
            RegisterSharedTexts();
        }
    } m_app;
    TestEnvironment m_kernel;
    CLanguages m_languages;
    // Declared after m_languages, so it is destroyed before the object it points at.
    LanguagesGuard m_guard{&m_languages};
    CResultTheme m_theme;
    QWidget m_window;
};

}  // namespace

// Each case loads a new table from XML, edits the open page, closes it with OK and then looks at
// the control. The row height and the header height have a box and a number each, and the cases
// show that the four values are stored independently.
TEST_F(DesignerPagesTest, ListStylePageStoresWhatItShowsAndEachHeightApart)
{
    // The edit function runs while the dialog is open and also checks what the page shows at
    // opening. The check function sees the control after OK.
    struct SCase {
        const char* name;
        const char* table;
        std::function<void(CListStylePage*)> edit;
        std::function<void(const CResultListCtrl&)> check;
    };
    const SCase cases[] = {
        {"empty colours: background on its default entry, text on the custom entry",
         "<table bg_color=\"\" color=\"\" font=\"nosuch\" header_color=\"gold\"/>",
         [this](CListStylePage* page) {
             // An empty colour text is shown in two ways. The background picker goes to its
             // default entry, while the text colour goes to the custom entry with nothing in it.
             // Both have to come back as empty text after OK, or opening and closing the page
             // would give the table a colour of its own.
             auto* bg = Item<CColorComboBox>(page, CListStylePage::kBgColor);
             EXPECT_EQ(bg->GetSelectedItemId(), CColorComboBox::kDefaultId);
             EXPECT_EQ(bg->GetItem(bg->GetCurSel())->GetId(), CColorComboBox::kDefaultId);
             EXPECT_EQ(Item<CColorComboBox>(page, CListStylePage::kColor)->GetSelectedItemId(),
                       CColorComboBox::kCustomId);
             // The theme has no font called \"nosuch\", so the picker selects nothing. OK then
             // stores an empty font, so the unknown name is not carried along.
             EXPECT_EQ(Item<CFontComboBox>(page, CListStylePage::kFont)->GetCurSel(), -1);
             // A theme colour's entry has the colour's number as its id, but the control stores
             // the colour's name: choosing pit_lane's number here ends as the text \"pit_lane\" in
             // m_oddBgColor.
             Choose(Item<CColorComboBox>(page, CListStylePage::kOddBgColor),
                    m_theme.FindOrAddColor("pit_lane")->m_nNumber);
         },
         [](const CResultListCtrl& t) {
             EXPECT_EQ(t.m_bgColor, "");
             EXPECT_EQ(t.m_color, "");
             EXPECT_EQ(t.m_font, "") << "a font the theme lacks";
             EXPECT_EQ(t.m_headerColor, "gold");
             EXPECT_EQ(t.m_oddBgColor, "pit_lane");
             EXPECT_EQ(t.m_evenBgColor, "");
         }},
        {"12abc is 12, an empty edit 0, only the header's flag checked",
         "<table has_fixed_rowheight=\"0\" fixed_rowheight=\"30\" has_fixed_header_rowheight=\"0\"/>",
         [](CListStylePage* page) {
             // An unchecked box disables its number but does not hide it: the 30 from the XML is
             // still shown.
             EXPECT_FALSE(Item(page, CListStylePage::kFixedRowHeight)->isEnabled());
             EXPECT_EQ(Item<QLineEdit>(page, CListStylePage::kFixedRowHeight)->text(), "30");
             // A click, unlike setting the state from code, also sends the button's clicked
             // signal, as a user's click would. Only the header's edit may become enabled by it;
             // the rows' edit stays as it was.
             Item<QCheckBox>(page, CListStylePage::kHasFixedHeaderHeight)->click();
             EXPECT_TRUE(Item(page, CListStylePage::kFixedHeaderHeight)->isEnabled());
             EXPECT_FALSE(Item(page, CListStylePage::kFixedRowHeight)->isEnabled());
             // Text set from code is not held back by the edit's check on typed keys, so letters
             // can get in. The number is read from the leading digits: \"12abc\" becomes 12 and an
             // empty text becomes 0.
             Item<QLineEdit>(page, CListStylePage::kFixedRowHeight)->setText("12abc");
             Item<QLineEdit>(page, CListStylePage::kFixedHeaderHeight)->setText("");
             Item<QCheckBox>(page, CListStylePage::kHideHeader)->click();
         },
         [](const CResultListCtrl& t) {
             // The box decides whether the height is used, not whether it is stored. The 12
             // replaces the earlier 30 while the flag stays 0, so checking the box later brings up
             // the last number entered.
             EXPECT_EQ(t.m_nFixedRowHeight, 12) << "stored though its box is unchecked";
             EXPECT_EQ(t.m_nHasFixedRowHeight, 0);
             EXPECT_EQ(t.m_nFixedHeaderHeight, 0);
             EXPECT_EQ(t.m_nHasFixedHeaderHeight, 1);
             EXPECT_EQ(t.m_nHideHeader, 1);
         }},
        {"only the rows' flag checked", "<table fixed_header_rowheight=\"7\"/>",
         [](CListStylePage* page) { Item<QCheckBox>(page, CListStylePage::kHasFixedRowHeight)->click(); },
         [](const CResultListCtrl& t) {
             // The header height of 7 passes through the page unchanged although its box is clear,
             // and checking the rows' box does not set the header's flag.
             EXPECT_EQ(t.m_nHasFixedRowHeight, 1);
             EXPECT_EQ(t.m_nHasFixedHeaderHeight, 0);
             EXPECT_EQ(t.m_nFixedHeaderHeight, 7);
         }},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CResultListCtrl table(&m_window, &m_theme, nullptr);
        ASSERT_TRUE(LoadElement(table, c.table, u"table"));
        // Properties opens the dialog by the control's command and runs the callback on the page.
        // A return of true closes it with OK, false with Cancel. The result is the list of tab
        // captions in their order.
        const auto tabs = Properties<CListStylePage>(table, true, [&](CListStylePage* page) {
            c.edit(page);
            return true;
        });
        c.check(table);
        EXPECT_EQ(tabs.back(), "Position");
    }
    // The screenshot of a filled page.
    CResultListCtrl table(&m_window, &m_theme, nullptr);
    // Returning false below cancels the dialog, so this part makes the picture and stores nothing.
    ASSERT_TRUE(LoadElement(table, "<table font=\"big\" color=\"gold\" has_fixed_rowheight=\"1\"/>", u"table"));
    Properties<CListStylePage>(table, true, [&](CListStylePage* page) {
        SaveScreenshot(*page->window(), "DesignerPages_list_style");
        return false;
    });
}

// The alignment is a sum of flags: 1 is centred and 2 right across, 4 is centred and 8 bottom
// down, and 0 is left and top. Centre with Centre is therefore 1 + 4 = 5, and right with bottom is
// 2 + 8 = 10. The page turns the number into two list choices and builds it anew from them on OK.
TEST_F(DesignerPagesTest, LabelStylePageKeepsAlignmentFlagsAndBorderNumbers)
{
    struct SCase {
        const char* name;
        const char* label;
        uint32_t flags;          // the label's alignment flags at opening
        const char* horizontal;  // chosen, or nullptr to leave
        const char* vertical;
        const char* width;
        const char* shownHorizontal;
        const char* shownVertical;
        uint32_t alignment;
        int borderWidth;
    };
    // In the first case 3 holds both the centre and the right flag. The page shows Right for it,
    // and since OK builds the number from the choice shown, 2 is stored even though nobody touched
    // the list.
    const SCase cases[] = {
        {"flags 3 open on Right and are stored as 2", "<label/>", 3, nullptr, nullptr, nullptr, "Right", "Top", 2, 0},
        {"Center and Center give 5", "<label/>", 0, "Centre", "Centre", nullptr, "Left", "Top", 5, 0},
        {"bottom right kept", "<label alignment=\"right;bottom\" border_width=\"2\"/>", 10, nullptr, nullptr, nullptr,
         "Right", "Bottom", 10, 2},
        {"900 beyond the arrows' range kept", "<label/>", 0, nullptr, nullptr, "900", "Left", "Top", 0, 900},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CResultLabel label(&m_theme, nullptr, &m_window);
        ASSERT_TRUE(LoadElement(label, c.label, u"label"));
        // Set after loading, because it replaces whatever the XML gave. This is how a case can
        // start from a mixed value such as 3; the bottom right case sets the same 10 that its XML
        // describes.
        label.m_nAlignment = c.flags;
        const auto tabs = Properties<CLabelStylePage>(label, true, [&](CLabelStylePage* page) {
            auto* h = Item<CUTF8ComboBox>(page, CLabelStylePage::kHorizontal);
            auto* v = Item<CUTF8ComboBox>(page, CLabelStylePage::kVertical);
            EXPECT_EQ(h->currentText().toStdString(), c.shownHorizontal);
            EXPECT_EQ(v->currentText().toStdString(), c.shownVertical);
            // With nullptr the list keeps the entry chosen at opening, so the case tests that an
            // untouched choice survives OK.
            if (c.horizontal != nullptr)
                h->setCurrentText(c.horizontal);
            if (c.vertical != nullptr)
                v->setCurrentText(c.vertical);
            // The number goes in as text, so the limits of the arrows beside the edit do not
            // apply: 900 is stored as 900.
            if (c.width != nullptr)
                Item<QLineEdit>(page, CLabelStylePage::kBorderWidth)->setText(c.width);
            // The border colour is empty: the custom entry, which stays empty.
            EXPECT_EQ(Item<CColorComboBox>(page, CLabelStylePage::kBorderColor)->GetSelectedItemId(),
                      CColorComboBox::kCustomId);
            // The background treats empty text differently from the border colour: it has a
            // default entry to show for it. Either way the stored text has to stay empty, as
            // checked after OK.
            EXPECT_EQ(Item<CColorComboBox>(page, CLabelStylePage::kBgColor)->GetSelectedItemId(),
                      CColorComboBox::kDefaultId);
            return true;
        });
        // The style page is the second tab of a label, so a test must not take the first tab for
        // the page it asked for.
        EXPECT_EQ(tabs, (std::vector<std::string>{"Text", "Style", "Position"}));
        EXPECT_EQ(label.m_nAlignment, c.alignment);
        EXPECT_EQ(label.m_nBorderWidth, c.borderWidth);
        EXPECT_EQ(label.m_bgColor, "");
        EXPECT_EQ(label.m_borderColor, "");
    }
    CResultLabel label(&m_theme, nullptr, &m_window);
    ASSERT_TRUE(
        LoadElement(label, "<label color=\"gold\" border_width=\"3\" alignment=\"hcenter;vcenter\"/>", u"label"));
    Properties<CLabelStylePage>(label, true, [&](CLabelStylePage* page) {
        // The digits-only edit refuses letters typed.
        auto* margin = Item<QLineEdit>(page, CLabelStylePage::kBorderMargin);
        // Key presses pass through the edit's own check, unlike setText in the list style test. Of
        // \"4x2\" the x is refused and the digits stay, which gives 42. The edit is cleared first
        // so that the digits are not added to the old number.
        margin->clear();
        QTest::keyClicks(margin, "4x2");
        EXPECT_EQ(margin->text(), "42");
        SaveScreenshot(*page->window(), "DesignerPages_label_style");
        return true;
    });
    EXPECT_EQ(label.m_nBorderMargin, 42);
    // The colour was not touched on the page, so OK has to hand back the same name and not its
    // value.
    EXPECT_EQ(label.m_color, "gold");
}

// The page classes are meant for one kind of control each, yet a dialog can be given any page
// together with any control. Here three pages get a label and three a table that are not theirs.
// OK applies them all, and the saved XML of both controls must be the same as before.
TEST_F(DesignerPagesTest, StylePagesGivenAnotherKindApplyNothing)
{
    CResultLabel label(&m_theme, nullptr, &m_window);
    // The controls start with values the foreign pages also have fields for, such as a colour, an
    // alignment and a fixed row height. With bare controls, a page that wrote its empty fields
    // could go unnoticed.
    ASSERT_TRUE(
        LoadElement(label, "<label color=\"gold\" alignment=\"right;vcenter\"><static text=\"A\"/></label>", u"label"));
    CResultListCtrl table(&m_window, &m_theme, nullptr);
    ASSERT_TRUE(
        LoadElement(table, "<table color=\"gold\" has_fixed_rowheight=\"1\" fixed_rowheight=\"33\"/>", u"table"));
    // Taken before any dialog is opened, since these texts are the yardstick for the comparison at
    // the end.
    const std::string labelBefore = Saved(label);
    const std::string tableBefore = Saved(table);
    CListStylePage listStyle;
    CLineStylePage lineStyle;
    CWeatherDataPage weather;
    CLabelStylePage labelStyle;
    CLabelTextPage labelText;
    CSimpleLabelTextPage simpleText;
    // Assembled by hand, because a control's own properties command brings the pages that fit it.
    // The pages are declared before both dialogs, so they outlive the dialogs that point at them.
    CResultPropertiesDialog onLabel(&m_window);
    onLabel.SetControl(&label);
    for (CBaseSettingsPage* page : std::vector<CBaseSettingsPage*>{&listStyle, &lineStyle, &weather})
        onLabel.AddPage(page);
    // Has to be registered before DoModal, which does not return until the dialog is closed. The
    // callback is what presses OK from inside that call.
    WhenOpen<CResultPropertiesDialog>([](CResultPropertiesDialog* open) { open->OnOK(); });
    EXPECT_EQ(onLabel.DoModal(), IDOK);
    CResultPropertiesDialog onTable(&m_window);
    onTable.SetControl(&table);
    for (CBaseSettingsPage* page : std::vector<CBaseSettingsPage*>{&labelStyle, &labelText, &simpleText})
        onTable.AddPage(page);
    WhenOpen<CResultPropertiesDialog>([](CResultPropertiesDialog* open) { open->OnOK(); });
    EXPECT_EQ(onTable.DoModal(), IDOK);
    EXPECT_EQ(Saved(label), labelBefore);
    EXPECT_EQ(Saved(table), tableBefore);
}

// The row number of a view text has no editor that these cases use, so it has to travel through
// the page unseen. Both the full and the simple page are tested, since OK rebuilds the label's
// texts from the rows of the list in either one.
TEST_F(DesignerPagesTest, LabelTextPagesKeepEachViewTextsRow)
{
    // Three texts, one of each interesting kind: plain words, a view's cell in row 3, and words
    // that are a language key. The key has to be stored as the key, although the list shows its
    // translation.
    const char* kLabel =
        "<label><static text=\"Leader: \"/><view name=\"lgView_RaceResults\" column=\"lgHeader_Pos\" "
        "row=\"3\"/><static text=\"lgLabel_Text\"/></label>";
    // Writes a text as type|name|column|row. A static text is type 0 and has row -1, as in
    // \"0|Leader: ||-1\"; a view text is type 1, as in \"1|lgView_RaceResults|lgHeader_Pos|3\".
    auto rows = [](const CResultLabel& label) {
        std::vector<std::string> out;
        for (const auto& text : label.GetTexts())
            out.push_back(std::to_string(text->GetType()) + "|" + text->GetName() + "|" + text->GetColumn() + "|" +
                          std::to_string(text->GetRow()));
        return out;
    };
    struct SCase {
        const char* name;
        bool full;
        std::function<void(CLabelTextListPage*)> edit;
        std::vector<std::string> texts;
    };
    const SCase cases[] = {
        {"OK unchanged on the full page",
         true,
         [](CLabelTextListPage*) {},
         {"0|Leader: ||-1", "1|lgView_RaceResults|lgHeader_Pos|3", "0|lgLabel_Text||-1"}},
        {"OK unchanged on the simple page",
         false,
         [](CLabelTextListPage*) {},
         {"0|Leader: ||-1", "1|lgView_RaceResults|lgHeader_Pos|3", "0|lgLabel_Text||-1"}},
        {"words typed into the first text; a view text added gets row 0",
         true,
         [](CLabelTextListPage* page) {
             // The first row is selected when the page opens, so the edit already belongs to
             // \"Leader: \" without a selection being made.
             auto* edit = Item<QLineEdit>(page, CLabelTextListPage::kText);
             EXPECT_TRUE(edit->isEnabled());
             // Selecting everything lets the first key replace the old words. The blank at the end
             // of \"P1 \" is part of the text and must be stored too.
             edit->selectAll();
             QTest::keyClicks(edit, "P1 ");
             auto* full = static_cast<CLabelTextPage*>(page);
             // The type has to be chosen before OnAdd, which makes the new row of the type then
             // selected; entry 1 is the view text. The row goes to the end with no view or column
             // chosen yet and row 0, so it is stored as \"1|||0\".
             Item<CUTF8ComboBox>(page, CLabelTextPage::kType)->SetCurSel(1);
             full->OnAdd();
             EXPECT_FALSE(edit->isEnabled()) << "a view text has no words";
             EXPECT_TRUE(Item(page, CLabelTextPage::kViews)->isEnabled());
         },
         {"0|P1 ||-1", "1|lgView_RaceResults|lgHeader_Pos|3", "0|lgLabel_Text||-1", "1|||0"}},
        {"the view text removed",
         true,
         [](CLabelTextListPage* page) {
             auto* list = Item<CUTF8ListCtrl>(page, CLabelTextListPage::kList);
             // The first row is selected from the opening, so it is deselected first. Otherwise
             // two rows would be selected and OnRemove would not clearly mean the view text.
             list->SetItemState(0, 0, LVIS_SELECTED);
             list->SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
             static_cast<CLabelTextPage*>(page)->OnRemove();
         },
         {"0|Leader: ||-1", "0|lgLabel_Text||-1"}},
        {"the simple page: a view text selected disables the edit",
         false,
         [](CLabelTextListPage* page) {
             auto* list = Item<CUTF8ListCtrl>(page, CLabelTextListPage::kList);
             auto* edit = Item<QLineEdit>(page, CLabelTextListPage::kText);
             list->SetItemState(0, 0, LVIS_SELECTED);
             // The simple page has no choice of views, so for a view text there is nothing to
             // edit. The edit must be disabled, or typed words would land on a row that has none.
             list->SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
             EXPECT_FALSE(edit->isEnabled());
             list->SetItemState(1, 0, LVIS_SELECTED);
             list->SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
             EXPECT_EQ(edit->text(), "lgLabel_Text") << "the stored words, untranslated";
             EXPECT_EQ(list->GetItemTextUTF8(2, CLabelTextListPage::kNameShown), "Text") << "shown translated";
             edit->selectAll();
             // The typed text happens to be a known key with the translation \"Style\". While it
             // is being typed the list shows the letters themselves, and the key is what gets
             // stored.
             QTest::keyClicks(edit, "lgLabel_Style");
             EXPECT_EQ(list->GetItemTextUTF8(2, CLabelTextListPage::kNameShown), "lgLabel_Style")
                 << "typed words shown as typed";
         },
         {"0|Leader: ||-1", "1|lgView_RaceResults|lgHeader_Pos|3", "0|lgLabel_Style||-1"}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CResultLabel label(&m_theme, nullptr, &m_window);
        ASSERT_TRUE(LoadElement(label, kLabel, u"label"));
        // Takes the base class of both pages, so the same edit function serves the full and the
        // simple page. Edits that need OnAdd or OnRemove cast to the full page, which is valid
        // because their cases set full to true.
        const auto check = [&](CLabelTextListPage* page) {
            c.edit(page);
            return true;
        };
        const auto tabs = c.full ? Properties<CLabelTextPage>(label, true, check)
                                 : Properties<CSimpleLabelTextPage>(label, false, check);
        EXPECT_EQ(tabs.front(), "Text");
        EXPECT_EQ(rows(label), c.texts);
    }

    // Every row removed: OK leaves the label without texts; opened again, all editors disabled.
    CResultLabel label(&m_theme, nullptr, &m_window);
    ASSERT_TRUE(LoadElement(label, kLabel, u"label"));
    Properties<CLabelTextPage>(label, true, [&](CLabelTextPage* page) {
        Item<CUTF8ComboBox>(page, CLabelTextPage::kViews)->SetCurSel(2);
        SaveScreenshot(*page->window(), "DesignerPages_label_text");
        auto* list = Item<CUTF8ListCtrl>(page, CLabelTextListPage::kList);
        // Row 0 is removed three times because the rows below move up after each removal. The 3 is
        // the number of texts in kLabel. The row is selected anew every time, so the loop does not
        // rely on what is selected after a removal.
        for (int i = 0; i < 3; ++i) {
            list->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
            page->OnRemove();
        }
        EXPECT_EQ(list->GetItemCount(), 0);
        return true;
    });
    // An empty list is a real result and not a reason to skip storing: the label loses its three
    // texts.
    EXPECT_FALSE(label.HasContent());
    // With no row there is nothing the editors could write to, so opening must leave them disabled
    // and not show them for a row that does not exist.
    Properties<CLabelTextPage>(label, true, [&](CLabelTextPage* page) {
        EXPECT_FALSE(Item(page, CLabelTextListPage::kText)->isEnabled());
        EXPECT_FALSE(Item(page, CLabelTextPage::kViews)->isEnabled());
        EXPECT_FALSE(Item(page, CLabelTextPage::kColumns)->isEnabled());
        return false;
    });
    CResultLabel again(&m_theme, nullptr, &m_window);
    ASSERT_TRUE(LoadElement(again, kLabel, u"label"));
    Properties<CSimpleLabelTextPage>(again, false, [&](CSimpleLabelTextPage* page) {
        SaveScreenshot(*page->window(), "DesignerPages_simple_label_text");
        return false;
    });
}

}  // namespace ravelo::test

namespace ravelo::test {

// With the flag picture in use, the line takes its size from the picture, so the page changes the
// control's width and height as well as its own fields. Without it the size of 300 by 40 from the
// XML must stay, whatever line width is typed.
TEST_F(DesignerPagesTest, LineStylePageStoresTheWidthAsTypedAndTheFlagPictureSizesTheLine)
{
    struct SCase {
        const char* name;
        const char* width;  // typed
        bool flagColor;
        bool flagImage;
        int32_t storedWidth;
    };
    // A width of 0 is stored as 0. The page does not raise it to 1, as the weather page does with
    // its rates.
    const SCase cases[] = {
        {"0 kept as 0", "0", false, false, 0},
        {"a width with the flag colour", "12", true, false, 12},
        {"the flag picture", "7", false, true, 7},
    };
    // The picture of the flag at 0, 0 supplies the expected size. The pointer is read in the loop
    // below, so the test stops here if there is none.
    const CZTLPng* flag = m_theme.GetFlagPicture(0, 0);
    ASSERT_NE(flag, nullptr);
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CResultLine line(&m_theme, nullptr, &m_window);
        ASSERT_TRUE(LoadElement(line,
                                "<line xpos=\"1\" ypos=\"2\" width=\"300\" height=\"40\" color=\"gold\" "
                                "line_width=\"9\"/>",
                                u"line"));
        const auto tabs = Properties<CLineStylePage>(line, true, [&](CLineStylePage* page) {
            EXPECT_EQ(Item<QLineEdit>(page, CLineStylePage::kWidth)->text(), "9");
            EXPECT_EQ(Item<CColorComboBox>(page, CLineStylePage::kColor)->GetSelectedItemId(),
                      m_theme.FindOrAddColor("gold")->m_nNumber);
            Item<QLineEdit>(page, CLineStylePage::kWidth)->setText(c.width);
            // The boxes are set from code and no clicked signal is sent, so the flags reach the
            // line by way of the page's boxes at OK.
            Item<QCheckBox>(page, CLineStylePage::kUseFlagColor)->setChecked(c.flagColor);
            Item<QCheckBox>(page, CLineStylePage::kUseFlagImage)->setChecked(c.flagImage);
            if (c.flagImage)
                SaveScreenshot(*page->window(), "DesignerPages_line_style");
            return true;
        });
        EXPECT_EQ(tabs, (std::vector<std::string>{"Style", "Position"}));
        EXPECT_EQ(line.m_nLineWidth, c.storedWidth);
        EXPECT_EQ(line.m_lineColor, "gold");
        EXPECT_EQ(line.m_bUseFlagColor, c.flagColor ? 1 : 0);
        EXPECT_EQ(line.m_bUseFlagImage, c.flagImage ? 1 : 0);
        // The control keeps its width and height as text, so the picture's numbers are turned into
        // text for the comparison.
        EXPECT_EQ(line.m_width, c.flagImage ? std::to_string(flag->m_nWidth) : std::string("300"));
        EXPECT_EQ(line.m_height, c.flagImage ? std::to_string(flag->m_nHeight) : std::string("40"));
    }
}

// Covers two separate things: the limits of the two rates, which hold at storing and not while
// typing, and the folder dialog with its starting folder, its Cancel and its OK.
TEST_F(DesignerPagesTest, WeatherDataPageClampsItsRatesAndBrowsesFromTheDataFolder)
{
    struct SCase {
        const char* name;
        const char* reload;
        const char* switching;
        int32_t storedReload;
        int32_t storedSwitch;
    };
    // Both rates are kept between 1 and 3600. \"0\" is below and becomes 1, \"5000\" is above and
    // becomes 3600, and an empty edit counts as 0 and so becomes 1 as well. The third case uses
    // both limits themselves, which must pass unchanged.
    const SCase cases[] = {
        {"0 is 1, 5000 is 3600", "0", "5000", 1, 3600},
        {"empty is 1", "", "30", 1, 30},
        {"inside the range kept", "3600", "1", 3600, 1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CResultWeatherData weather(&m_theme, &m_window);
        ASSERT_TRUE(
            LoadElement(weather, "<weatherdata reloadrate=\"2\" switchrate=\"5\" source=\"/srv/w\"/>", u"weatherdata"));
        const auto tabs = Properties<CWeatherDataPage>(weather, true, [&](CWeatherDataPage* page) {
            EXPECT_EQ(Item<QLineEdit>(page, CWeatherDataPage::kReloadRate)->text(), "2");
            Item<QLineEdit>(page, CWeatherDataPage::kReloadRate)->setText(c.reload);
            Item<QLineEdit>(page, CWeatherDataPage::kSwitchRate)->setText(c.switching);
            return true;
        });
        EXPECT_EQ(tabs, (std::vector<std::string>{"Weather data", "Position"}));
        EXPECT_EQ(weather.m_nReloadRate, c.storedReload);
        EXPECT_EQ(weather.m_nSwitchRate, c.storedSwitch);
        // The source was shown but not edited, so OK has to give it back as loaded.
        EXPECT_EQ(weather.m_source, "/srv/w");
    }

    // Browse with nothing typed and no source opens on the data folder (the current one);
    // Cancel leaves the edit, a chosen folder is shown and stored on OK.
    TempFolder data("weatherdata");
    // Makes the subfolder that the second browse chooses; a folder dialog accepts only one that
    // exists.
    QDir(QString::fromStdString(data.Path())).mkpath(QStringLiteral("station"));
    // The current folder is a setting of the whole process. It is remembered here and put back
    // after the dialog, so that later tests do not run in this test's temporary folder.
    const QString before = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(data.Path()));
    CResultWeatherData weather(&m_theme, &m_window);
    QString opened;
    std::string title;
    Properties<CWeatherDataPage>(weather, true, [&](CWeatherDataPage* page) {
        auto* source = Item<QLineEdit>(page, CWeatherDataPage::kSource);
        // Registered before OnBrowse, which stays inside the file dialog until it is closed. The
        // callback copies out the folder and the title, because the dialog can no longer be asked
        // afterwards.
        WhenOpen<QFileDialog>([&](QFileDialog* dialog) {
            opened = dialog->directory().absolutePath();
            title = dialog->windowTitle().toStdString();
            dialog->reject();
        });
        page->OnBrowse();
        // Cancel must not put the dialog's starting folder into the edit.
        EXPECT_EQ(source->text(), "");
        WhenOpen<QFileDialog>([&](QFileDialog* dialog) {
            // Typed, as the file model lists the folder only later.
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
                ->setText(QString::fromStdString(data.File("station")));
            // QFileDialog declares accept as protected, while QDialog has it public. The call
            // through the base class is therefore allowed, and since accept is virtual the file
            // dialog's own version still runs.
            static_cast<QDialog*>(dialog)->accept();
            // A file dialog stays open when it does not accept the name. Rejecting it then lets
            // OnBrowse return, and the test fails on the text below and does not hang.
            if (dialog->isVisible())
                dialog->reject();
        });
        page->OnBrowse();
        EXPECT_EQ(source->text().toStdString(), data.File("station"));
        SaveScreenshot(*page->window(), "DesignerPages_weather_data");
        return true;
    });
    QDir::setCurrent(before);
    EXPECT_EQ(opened.toStdString(), data.Path());
    EXPECT_EQ(title, "Weather data folder");
    EXPECT_EQ(weather.m_source, data.File("station"));
}

}  // namespace ravelo::test

namespace ravelo::test {

// The page keeps one row per picture, and OK replaces the control's pictures with those rows. The
// test follows that through three cases: edited rows, a control with no picture, and the quick
// page for a single name.
TEST_F(DesignerPagesTest, PicturePagesRebuildThePicturesFromTheirRows)
{
    TempFolder pictures("designer-pictures");
    TempFolder elsewhere("designer-elsewhere");
    // Names without a folder, such as a.png, are looked up here, so the folder must be set before
    // AddPicture. The slash is added because the folder is given with its closing slash.
    m_theme.SetPicturesFolder(pictures.Path() + "/");
    for (const char* name : {"a.png", "b.png", "c.png"}) {
        QImage image(8, 6, QImage::Format_RGB32);
        image.fill(Qt::red);
        ASSERT_TRUE(image.save(QString::fromStdString(pictures.File(name))));
    }
    {
        // The file lies outside the theme's folder under a name that folder lacks. A logo.png
        // found in the theme's folder at the end can therefore only be a copy made by the control.
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::blue);
        ASSERT_TRUE(image.save(QString::fromStdString(elsewhere.File("logo.png"))));
    }
    // Writes each picture as name:time, such as \"a.png:45\", so that one comparison covers names,
    // times, order and number.
    auto names = [](const CResultPicture& picture) {
        std::vector<std::string> out;
        for (const auto& image : picture.GetImages())
            out.push_back(image->GetFileName() + ":" + std::to_string(image->m_nDisplayTime));
        return out;
    };

    // Three rows, the middle one emptied; 45 typed for the first, 120 chosen for the last.
    CResultPicture picture(&m_theme, nullptr, &m_window);
    // All three start with a time of 5. Any other time at the end comes from the page.
    for (const char* name : {"a.png", "b.png", "c.png"})
        ASSERT_TRUE(picture.AddPicture(name, 5));
    const auto tabs = Properties<CPicturePage>(picture, true, [&](CPicturePage* page) {
        auto* list = Item<CUTF8ListCtrl>(page, CPicturePage::kList);
        auto* file = Item<QLineEdit>(page, CPicturePage::kFileName);
        auto* timeout = Item<CUTF8ComboBox>(page, CPicturePage::kTimeout);
        EXPECT_EQ(file->text(), "a.png");
        EXPECT_EQ(list->GetItemTextUTF8(0, 1), "5") << "opening leaves the row alone";
        // The time list can also be typed into. The old 5 is selected first, because otherwise the
        // 45 would be added to it.
        timeout->lineEdit()->selectAll();
        QTest::keyClicks(timeout->lineEdit(), "45");
        // The edits belong to the selected row. The old row is deselected before the new one is
        // selected, so that two rows are never selected at once and a change goes to the right
        // one.
        auto select = [&](int row) {
            list->SetItemState(list->GetNextSelectedItem(-1), 0, LVIS_SELECTED);
            list->SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
        };
        select(1);
        EXPECT_EQ(file->text(), "b.png");
        // The row stays in the list with an empty name. It is dropped at OK, which is why b.png
        // has gone from the result while its neighbours keep their order.
        file->clear();
        select(2);
        // Chosen from the list and not typed, so both ways of setting a time are covered. The
        // entry is found by its words, which keeps the test independent of its position.
        timeout->setCurrentIndex(timeout->findText("120"));
        SaveScreenshot(*page->window(), "DesignerPages_picture");
        return true;
    });
    EXPECT_EQ(tabs, (std::vector<std::string>{"Picture", "Position"}));
    EXPECT_EQ(names(picture), (std::vector<std::string>{"a.png:45", "c.png:120"}));

    // An empty control: the file dialog opens by itself; Cancel leaves an empty row that Apply
    // drops. Add then chooses a file elsewhere, which the control copies into its folder.
    CResultPicture empty(&m_theme, nullptr, &m_window);
    Properties<CPicturePage>(empty, true, [&](CPicturePage* page) {
        auto* list = Item<CUTF8ListCtrl>(page, CPicturePage::kList);
        int dialogs = 0;
        // The callback runs with the page already open, so the file dialog that opens by itself
        // must come after this point. That works because the page opens it from the event loop,
        // which qWaitFor then runs.
        WhenOpen<QFileDialog>([&](QFileDialog* dialog) {
            ++dialogs;
            dialog->reject();
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialogs == 1; }));
        EXPECT_EQ(list->GetItemCount(), 1);
        EXPECT_EQ(list->GetItemTextUTF8(0, 0), "");
        // Once the only row is removed, the name, the browse button and the time have no row to
        // belong to and must be disabled.
        page->OnRemove();
        EXPECT_FALSE(Item(page, CPicturePage::kFileName)->isEnabled());
        EXPECT_FALSE(Item(page, CPicturePage::kBrowse)->isEnabled());
        EXPECT_FALSE(Item(page, CPicturePage::kTimeout)->isEnabled());
        return true;
    });
    EXPECT_TRUE(empty.GetImages().empty());
    Properties<CPicturePage>(empty, true, [&](CPicturePage* page) {
        // The control is still empty, so the file dialog opens by itself a second time and this
        // time gets an answer. The wait ends when the chosen path stands in the edit; OK before
        // that would store an empty row.
        WhenOpen<QFileDialog>([&](QFileDialog* dialog) { ChooseFile(dialog, elsewhere.File("logo.png")); });
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return Item<QLineEdit>(page, CPicturePage::kFileName)->text().toStdString() == elsewhere.File("logo.png");
        }));
        return true;
    });
    // The edit showed the full path, but the control keeps the bare file name, as it now finds the
    // file in the theme's folder. No time was set, so it is stored as 0.
    EXPECT_EQ(names(empty), (std::vector<std::string>{"logo.png:0"}));
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(pictures.File("logo.png"))));

    // The quick page: one picture's name; emptied, the control has none.
    CResultPicture one(&m_theme, nullptr, &m_window);
    // The time of 9 is not shown on the quick page. Emptying the name removes the whole picture
    // and leaves no entry with a time and no name.
    ASSERT_TRUE(one.AddPicture("b.png", 9));
    const auto simple = Properties<CSimplePicturePage>(one, false, [&](CSimplePicturePage* page) {
        auto* file = Item<QLineEdit>(page, CSimplePicturePage::kFileName);
        EXPECT_EQ(file->text(), "b.png");
        SaveScreenshot(*page->window(), "DesignerPages_simple_picture");
        file->clear();
        return true;
    });
    EXPECT_EQ(simple, (std::vector<std::string>{"Picture"}));
    EXPECT_TRUE(one.GetImages().empty());
}

// For the row number and the border width the page adds 1 when showing and takes 1 away when
// storing. The other numbers pass as they are. Opening and closing the page must therefore leave a
// control unchanged, and a change to one side of this rule needs the same change to the other.
TEST_F(DesignerPagesTest, PracticePageShowsRowAndBorderOneHigherThanStored)
{
    struct SCase {
        const char* name;
        const char* practice;
        std::vector<std::pair<int, const char*>> shown;
        std::vector<std::pair<int, const char*>> typed;
        int32_t rowNumber, rowCount, borderWidth, lapsWidth;
    };
    using P = CPracticeStylePage;
    // In the second case a stored row of 3 shows as 4, and typing 0 stores 0 - 1 = -1. The border
    // of 250 is stored as 249. The letter x counts as 0 for the lap width, which has no offset, so
    // it is stored as 0. The row count was not typed and stays 4.
    const SCase cases[] = {
        {"0 and 0 show as 1 and 1 and are stored back",
         "<practice rownumber=\"0\" borderwidth=\"0\" rowcount=\"4\" lapwidth=\"20\" laptimewidth=\"30\"/>",
         {{P::kRowNumber, "1"}, {P::kBorderWidth, "1"}, {P::kRowCount, "4"}},
         {},
         0,
         4,
         0,
         20},
        {"0 typed for the row is -1; a number that is none is 0",
         "<practice rownumber=\"3\" borderwidth=\"2\" rowcount=\"4\" lapwidth=\"20\" laptimewidth=\"30\"/>",
         {{P::kRowNumber, "4"}, {P::kBorderWidth, "3"}},
         {{P::kRowNumber, "0"}, {P::kLapsWidth, "x"}, {P::kBorderWidth, "250"}},
         -1,
         4,
         249,
         0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CResultPractice practice(&m_theme, nullptr, &m_window);
        ASSERT_TRUE(LoadElement(practice, c.practice, u"practice"));
        // Set on the control directly, as the XML of the cases names neither. The font is unknown
        // to the theme and is emptied by OK; the colour is known and must be kept.
        practice.m_nameFont = "nosuch";
        practice.m_nameFgColor = "gold";
        Properties<CPracticeStylePage>(practice, true, [&](CPracticeStylePage* page) {
            // Only the listed fields are compared and only the typed ones changed, so the
            // remaining fields of a case show that an untouched number survives.
            for (const auto& [id, text] : c.shown)
                EXPECT_EQ(Item<QLineEdit>(page, id)->text().toStdString(), text) << id;
            for (const auto& [id, text] : c.typed)
                Item<QLineEdit>(page, id)->setText(text);
            EXPECT_EQ(Item<CFontComboBox>(page, P::kNameFont)->GetCurSel(), -1);
            return true;
        });
        EXPECT_EQ(practice.m_nRowNumber, c.rowNumber);
        EXPECT_EQ(practice.m_nRowCount, c.rowCount);
        EXPECT_EQ(practice.m_nBorderWidth, c.borderWidth);
        EXPECT_EQ(practice.m_nLapsWidth, c.lapsWidth);
        EXPECT_EQ(practice.m_nameFont, "");
        EXPECT_EQ(practice.m_nameFgColor, "gold");
    }
    // A new control's values.
    CResultPractice fresh(&m_theme, nullptr, &m_window);
    // By the same rule, the 0 shown for the row stands for a stored -1 and the 6 for the border
    // for a stored 5. The callback cancels, as this part only reads the page.
    Properties<CPracticeStylePage>(fresh, true, [&](CPracticeStylePage* page) {
        const std::pair<int, const char*> shown[] = {{P::kRowNumber, "0"},
                                                     {P::kRowCount, "10"},
                                                     {P::kBorderWidth, "6"},
                                                     {P::kLapsWidth, "20"},
                                                     {P::kLapTimeWidth, "30"}};
        for (const auto& [id, text] : shown)
            EXPECT_EQ(Item<QLineEdit>(page, id)->text().toStdString(), text) << id;
        SaveScreenshot(*page->window(), "DesignerPages_practice");
        return false;
    });
}

// Two rules are tested: what the page does to an address before storing it, and that the choice
// between address and code reaches the control when it is clicked, without waiting for OK.
TEST_F(DesignerPagesTest, WebPageCompletesTheAddressAndTheCodeChoiceAppliesAtOnce)
{
    struct SCase {
        const char* typed;
        bool local;
        const char* stored;
    };
    const SCase cases[] = {
        {"example.org/live", false, "http://example.org/live"},
        {"https://example.org", false, "https://example.org"},
        {"see http://x", false, "see http://x"},
        {"results/index.html", true, "results/index.html"},
        {"", false, ""},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.typed);
        CResultWebControl web(&m_theme, nullptr, &m_window);
        QString shown;
        Properties<CWebStylePage>(web, true, [&](CWebStylePage* page) {
            Item<QLineEdit>(page, CWebStylePage::kUrl)->setText(c.typed);
            Item<QCheckBox>(page, CWebStylePage::kLocalUrl)->setChecked(c.local);
            page->Apply();
            shown = Item<QLineEdit>(page, CWebStylePage::kUrl)->text();
            return true;
        });
        EXPECT_EQ(web.m_url, c.stored);
        EXPECT_EQ(shown.toStdString(), c.stored) << "the completed text shown";
        EXPECT_EQ(web.m_bLocalUrl, c.local);
        EXPECT_EQ(web.m_nMode, CResultWebControl::kAddress);
    }

    // The code radio stores the mode and the texts at once, before any Apply of the dialog.
    CResultWebControl web(&m_theme, nullptr, &m_window);
    Properties<CWebStylePage>(web, true, [&](CWebStylePage* page) {
        EXPECT_FALSE(Item(page, CWebStylePage::kCode)->isEnabled());
        // The code edit is still disabled, but text can be set from code all the same. Both texts
        // are entered before the radio button is clicked, because the click is the moment at which
        // they are stored.
        Item<QPlainTextEdit>(page, CWebStylePage::kCode)->setPlainText("<b>Live</b>");
        Item<QLineEdit>(page, CWebStylePage::kUrl)->setText("example.org");
        Item<QRadioButton>(page, CWebStylePage::kUseCode)->click();
        // The click has stored everything, the completed address included, although code is now
        // the mode in use. Switching back later thus finds the address again.
        EXPECT_EQ(web.m_nMode, CResultWebControl::kCode);
        EXPECT_EQ(web.m_code, "<b>Live</b>");
        EXPECT_EQ(web.m_url, "http://example.org");
        EXPECT_FALSE(Item(page, CWebStylePage::kUrl)->isEnabled());
        EXPECT_FALSE(Item(page, CWebStylePage::kLocalUrl)->isEnabled());
        EXPECT_TRUE(Item(page, CWebStylePage::kCode)->isEnabled());
        SaveScreenshot(*page->window(), "DesignerPages_web");
        // Cancel has to undo what the click already stored. The control was changed while the
        // dialog was open, so it is not enough for the dialog to leave out its last Apply.
        return false;
    });
    EXPECT_EQ(web.m_nMode, CResultWebControl::kAddress) << "Cancel gives back the control as it was";
}

// A colour text that is no name in the theme still has to be shown and kept. The picker's custom
// entry carries the text itself, and the swatch drawn in the closed picker has to have that
// colour.
TEST_F(DesignerPagesTest, ColourPageShowsACustomTextAsItsCustomEntry)
{
    CResultColor color(&m_theme, nullptr, &m_window);
    ASSERT_TRUE(LoadElement(color, "<color begin_color=\"rgb(255, 0, 0)\" end_color=\"gold\" type=\"2\"/>", u"color"));
    const auto tabs = Properties<CColorStylePage>(color, true, [&](CColorStylePage* page) {
        auto* begin = Item<CColorComboBox>(page, CColorStylePage::kBeginColor);
        EXPECT_EQ(begin->GetSelectedItemId(), CColorComboBox::kCustomId);
        EXPECT_EQ(begin->GetSelectedValue(), "rgb(255, 0, 0)");
        const QImage shot = page->grab().toImage();
        SaveScreenshot(*page->window(), "DesignerPages_colour");
        // The swatch of the begin colour is red.
        const QPoint swatch = begin->mapTo(page, QPoint(20, begin->height() / 2));
        // The picture is measured in device pixels and the point in logical ones. On a screen with
        // a ratio of 2 the point 20, 10 lies at 40, 20 in the picture.
        EXPECT_EQ(QColor(shot.pixel(swatch * shot.devicePixelRatio())), QColor(Qt::red));
        Choose(Item<CColorComboBox>(page, CColorStylePage::kEndColor), m_theme.FindOrAddColor("pit_lane")->m_nNumber);
        return true;
    });
    EXPECT_EQ(tabs, (std::vector<std::string>{"Style", "Position"}));
    EXPECT_EQ(color.m_beginColor, "rgb(255, 0, 0)");
    // The chosen end colour is stored by its name. The begin colour and the type were not touched
    // and come back as loaded, the former with the same blanks in its text.
    EXPECT_EQ(color.m_endColor, "pit_lane");
    EXPECT_EQ(color.m_nType, 2);
}

}  // namespace ravelo::test

namespace ravelo::test {
namespace {

// The view page on views of the client's own view list, fed as the result manager feeds them.
class ListViewPageTest : public ::testing::Test {
protected:
    ListViewPageTest()
    {
        m_window.resize(800, 600);
        m_window.show();
        InstallPropertiesDialog(ResultDesigner());
    }
    ~ListViewPageTest() override { ResultDesigner() = CResultDesigner(); }

    // A layout of three columns that the tests apply to whichever view a page has opened, so one
    // writer serves the race, merge, qualifying and practice views. It is built on the first call
    // and shared after that.
    static const CViewWriter& Results()
    {
        static const CViewWriter writer({{"lgHeader_Pos", kCellString, "Pos"},
                                         {"lgHeader_No", kCellString, "No"},
                                         {"lgHeader_DisplayName", kCellString, "Name"}});
        return writer;
    }

    struct STexts {
        STexts()
        {
            MonitorTestApp();
            RegisterSharedTexts();
        }
    } m_texts;  // before the client, whose languages read the tables
    // Declared after the texts and before the window. The controls that use its connection are
    // locals of the tests and are gone before it is destroyed.
    ViewClient m_client;
    CResultTheme m_theme;
    QWidget m_window;
};

}  // namespace

// The page opens a view of its own, apart from the table's, and has no sort list until that view's
// columns arrive. The test plays the server: it opens the page, sees an empty list, delivers the
// columns and expects the list to be filled and the sort column to be applied at that moment.
TEST_F(ListViewPageTest, ChoosingAViewReopensTheTableAndFillsTheSortListWhenItsColumnsArrive)
{
    // An id of -1 stands for none, so a case sets either a run or a merge. The stored start row
    // counts from 0 while the page shows it from 1.
    struct SCase {
        const char* name;
        const char* table;
        int32_t runId, mergeId;
        int chosenView;          // the entry chosen, -1 to keep
        const char* sortColumn;  // stored after the columns arrive
        const char* startTyped;  // nullptr to keep
        int32_t startRow;
    };
    // In the second case the old sort column lgHeader_No also exists in the new view, yet the
    // first column is taken, because the view was changed before any columns were there. The 5
    // typed as the start row is stored as 5 - 1 = 4.
    const SCase cases[] = {
        {"a stored sort column the view lacks: the first column at once",
         "<table view=\"lgView_RaceResults\" sort_column=\"lgHeader_Gone\" startrow=\"0\"/>", 0x40000001, -1, -1,
         "lgHeader_Pos", nullptr, 0},
        {"another view chosen before the columns came: its first column; 5 typed as the start row",
         "<table view=\"lgView_RaceResults\" sort_column=\"lgHeader_No\"/>", 0x40000001, -1, 3, "lgHeader_Pos", "5", 4},
        {"a merge table gets its sort list",
         "<table view=\"lgView_MergeResults\" sort_column=\"lgHeader_DisplayName\"/>", -1, 0x20000002, -1,
         "lgHeader_DisplayName", nullptr, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CResultListCtrl table(&m_window, &m_theme, m_client.Comm());
        ASSERT_TRUE(LoadElement(table, c.table, u"table"));
        if (c.runId != -1)
            table.SetRunId(c.runId);
        if (c.mergeId != -1)
            table.SetMergeId(c.mergeId);
        int refreshes = 0;
        Properties<CListViewPage>(table, true, [&](CListViewPage* page) {
            auto* views = Item<CUTF8ComboBox>(page, CListViewPage::kView);
            auto* sort = Item<CUTF8ComboBox>(page, CListViewPage::kSortColumn);
            EXPECT_EQ(Item<QLineEdit>(page, CListViewPage::kStartRow)->text().toStdString(),
                      std::to_string(table.m_nStartRow + 1));
            if (c.chosenView >= 0) {
                views->setCurrentIndex(c.chosenView);
                // Setting the index from code does not send activated, which Qt keeps for a choice
                // made by the user. The signal is sent by hand so that the page reacts as it would
                // to a person.
                Q_EMIT views->activated(c.chosenView);
                EXPECT_EQ(table.m_view, CResultListCtrl::GetAvailableViewName(c.chosenView)) << "applied at once";
            }
            CTTView* opened = page->GetOpenedView();
            EXPECT_NE(opened, nullptr);
            // The callback returns a bool, and the ASSERT macros work only in functions that
            // return nothing. An EXPECT followed by a return does the same job and cancels the
            // dialog.
            if (opened == nullptr)
                return false;
            EXPECT_EQ(sort->count(), 0) << "no columns yet";
            auto* sheet = static_cast<CResultPropertiesDialog*>(page->window());
            (void)sheet;
            // Delivers the columns within this call, so the list and the table can be checked on
            // the next lines without waiting.
            Results().ApplyLayout(*opened);
            EXPECT_EQ(sort->count(), 3);
            // Neither Apply nor OK has been pressed yet. The value has to be there because the
            // arrival of the columns alone chose and stored it.
            EXPECT_EQ(table.m_sortColumn, c.sortColumn) << "applied when the columns arrived";
            ++refreshes;
            if (c.startTyped != nullptr)
                Item<QLineEdit>(page, CListViewPage::kStartRow)->setText(c.startTyped);
            SaveScreenshot(*page->window(), "DesignerPages_list_view");
            return true;
        });
        // The counter is raised after the columns arrived. If the callback was left early or did
        // not run at all, it is still 0 and this check says so.
        EXPECT_EQ(refreshes, 1);
        EXPECT_EQ(table.m_sortColumn, c.sortColumn);
        EXPECT_EQ(table.m_nStartRow, c.startRow);
        ASSERT_NE(table.GetOpenView(), nullptr) << "the table shows the chosen view";
        EXPECT_EQ(table.GetOpenView()->GetName(), table.m_view);
    }
}

// Only a change of view is a reason to open another one. The test compares pointers, because a
// reopened view would have the same name and would look alike to a comparison by name.
TEST_F(ListViewPageTest, ADecimalsChangeAloneKeepsTheTablesView)
{
    CResultListCtrl table(&m_window, &m_theme, m_client.Comm());
    ASSERT_TRUE(LoadElement(table, "<table view=\"lgView_Announcements\" sort_column=\"\"/>", u"table"));
    table.SetRunId(0x40000001);
    CTTView* shown = table.GetOpenView();
    ASSERT_NE(shown, nullptr);
    Properties<CListViewPage>(table, true, [&](CListViewPage* page) {
        // This number concerns how cells are written and not which data is shown, so OK stores it
        // and the table goes on with the view it has.
        Item<QLineEdit>(page, CListViewPage::kSectionDecimals)->setText("2");
        return true;
    });
    EXPECT_EQ(table.m_nSectionDecimals, 2);
    EXPECT_EQ(table.GetOpenView(), shown);

    // A view that is none of the offered ones: nothing chosen, and Apply hands empty names over.
    CResultListCtrl other(&m_window, &m_theme, m_client.Comm());
    ASSERT_TRUE(LoadElement(other, "<table view=\"lgView_Nothing\" sort_column=\"lgHeader_Pos\"/>", u"table"));
    other.SetRunId(0x40000001);
    Properties<CListViewPage>(other, true, [&](CListViewPage* page) {
        // An unknown view leaves the list without a choice, and with no choice the page opens no
        // view and never gets columns to sort by. OK then stores what is shown, which is nothing,
        // so both names end up empty.
        EXPECT_EQ(Item<CUTF8ComboBox>(page, CListViewPage::kView)->currentIndex(), -1);
        EXPECT_EQ(page->GetOpenedView(), nullptr);
        return true;
    });
    EXPECT_EQ(other.m_view, "");
    EXPECT_EQ(other.m_sortColumn, "");
}

}  // namespace ravelo::test

namespace ravelo::test {

// A column's own title has three states in one text. Empty means that the view's caption is used,
// a single blank means a header left blank on purpose, and anything else is the title. The box on
// the dialog tells the first two apart.
TEST_F(DesignerPagesTest, ColumnStyleDialogStoresTheTitleByTheBlankRuleAndLeavesDefaultsEmpty)
{
    struct SCase {
        const char* name;
        const char* title;  // the column's at opening
        bool use;           // the box at OK
        const char* typed;
        const char* stored;
        const char* header;  // what the table's header then shows
    };
    // In the second case the edit still says \"Driver\" at OK, but with the box clear an empty
    // title is stored and the header goes back to \"Name\". In the first case the box is set and
    // the edit empty, so a blank is stored.
    const SCase cases[] = {
        {"box set, edit empty: a single blank, a header with nothing to read", "", true, "", " ", " "},
        {"box cleared: the view's caption again", "Driver", false, "Driver", "", "Name"},
        {"a title typed", "", true, "Who", "Who", "Who"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CResultListCtrl table(&m_window, &m_theme, nullptr);
        auto column = std::make_unique<CResultColumn>(1);
        column->m_column = "lgHeader_DisplayName";
        column->m_caption = "Name";
        column->m_name = c.title;
        // The plain pointer is taken before the column is moved into the table, which owns it from
        // then on. Moving a unique_ptr does not move the object, so the pointer still names the
        // column the table shows.
        CResultColumn* edited = column.get();
        std::vector<std::unique_ptr<CResultColumn>> columns;
        columns.push_back(std::move(column));
        table.SetColumns(std::move(columns));
        CColumnStyleDialog dialog(edited, &m_theme, &m_window);
        WhenOpen<CColumnStyleDialog>([&](CColumnStyleDialog* open) {
            for (int id : {CColumnStyleDialog::kFont, CColumnStyleDialog::kHeaderFont})
                EXPECT_EQ(Item<CFontComboBox>(open, id)->GetSelectedItemId(), CFontComboBox::kDefaultId) << id;
            for (int id :
                 {CColumnStyleDialog::kBgColor, CColumnStyleDialog::kOddColor, CColumnStyleDialog::kHeaderColor})
                EXPECT_EQ(Item<CColorComboBox>(open, id)->GetSelectedItemId(), CColorComboBox::kDefaultId) << id;
            auto* edit = Item<QLineEdit>(open, CColumnStyleDialog::kTitle);
            // At opening the box follows from the title: a column with none starts with the box
            // clear and the edit disabled.
            EXPECT_EQ(edit->isEnabled(), *c.title != '\0');
            auto* box = Item<QCheckBox>(open, CColumnStyleDialog::kUseTitle);
            // The box is clicked only if it differs from what the case wants, since a click on a
            // box already right would turn it over.
            if (box->isChecked() != c.use)
                box->click();
            EXPECT_EQ(edit->isEnabled(), c.use);
            edit->setText(c.typed);
            if (c.use && *c.typed == '\0')
                SaveScreenshot(*open, "DesignerPages_column_style");
            open->OnOK();
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(edited->m_name, c.stored);
        // The stored text alone would not show what a reader sees, so the table is asked for the
        // header as well. This is where empty and blank part ways.
        EXPECT_EQ(table.GetHeaderText(*edited), c.header);
        // The pickers stood on their default entry. It has to be stored as empty text and not as
        // the colour or font the default stands for now, or the column would no longer follow the
        // table when that changes.
        for (const std::string* value : {&edited->m_font, &edited->m_headerFont, &edited->m_bgColor, &edited->m_color,
                                         &edited->m_evenBgColor, &edited->m_oddColor})
            EXPECT_EQ(*value, "") << "left to the table";
    }

    // Cancel changes nothing.
    CResultColumn column(2);
    column.m_name = "Kept";
    column.m_oddBgColor = "gold";
    CColumnStyleDialog dialog(&column, &m_theme, &m_window);
    // Both the title box and a colour are changed before Cancel, so the checks below would notice
    // a dialog that writes to the column while it is open.
    WhenOpen<CColumnStyleDialog>([&](CColumnStyleDialog* open) {
        EXPECT_EQ(Item<CColorComboBox>(open, CColumnStyleDialog::kOddBgColor)->GetSelectedValue(), "gold");
        Item<QCheckBox>(open, CColumnStyleDialog::kUseTitle)->click();
        Choose(Item<CColorComboBox>(open, CColumnStyleDialog::kOddBgColor), CColorComboBox::kDefaultId);
        open->OnCancel();
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(column.m_name, "Kept");
    EXPECT_EQ(column.m_oddBgColor, "gold");
}

}  // namespace ravelo::test

namespace ravelo::test {

// The four cases pair a column that fits the 300 pixels of the list with one that does not, on the
// hiding list and on a plain one. Only the plain list with the column of 2000 may show the bar,
// which proves that the hiding list had one to hide.
TEST_F(DesignerPagesTest, ColumnsListNeverShowsAHorizontalScrollBar)
{
    const struct {
        int width;
        bool hidden;  // the list that hides it
    } cases[] = {{100, true}, {2000, true}, {2000, false}, {100, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + (c.hidden ? " hidden" : " plain"));
        std::unique_ptr<QTreeWidget> list;
        if (c.hidden)
            list = std::make_unique<CListCtrlHiddenSB>(&m_window);
        else
            list = std::make_unique<QTreeWidget>(&m_window);
        list->resize(300, 200);
        list->setHeaderLabels({"Name"});
        // By default the header stretches its last column to the width of the list. This list has
        // one column, so the width set on the next line would not hold.
        list->header()->setStretchLastSection(false);
        list->setColumnWidth(0, c.width);
        // The list takes over the item and deletes it with itself.
        list->addTopLevelItem(new QTreeWidgetItem({"Pos"}));
        list->show();
        // Scroll bars are worked out when the pending layout events run, so they have to run
        // before the bar is asked for.
        QApplication::processEvents();
        // The plain list is the check that the case makes a scroll bar at all.
        EXPECT_EQ(list->horizontalScrollBar()->isVisible(), !c.hidden && c.width > 300);
    }
}

}  // namespace ravelo::test

namespace ravelo::test {

// A view text has a view, a column and a row, and the page edits the first two. The test changes
// the view of one text and only looks at the other, then checks that neither lost its row number
// and that the untouched one is stored exactly as loaded.
TEST_F(ListViewPageTest, LabelTextPageOffersTheChosenViewsColumnsAndKeepsTheRow)
{
    CResultLabel label(&m_theme, m_client.Comm(), &m_window);
    // The second text names a view that the page does not offer. It must still survive the page,
    // since the user may only have come to change the first.
    ASSERT_TRUE(LoadElement(label,
                            "<label><view name=\"lgView_RaceResults\" column=\"lgHeader_No\" row=\"3\"/>"
                            "<view name=\"lgView_Elsewhere\" column=\"lgHeader_Pos\" row=\"2\"/></label>",
                            u"label"));
    label.SetRunId(0x40000001);
    Properties<CLabelTextPage>(label, true, [&](CLabelTextPage* page) {
        auto* views = Item<CUTF8ComboBox>(page, CLabelTextPage::kViews);
        auto* columns = Item<CUTF8ComboBox>(page, CLabelTextPage::kColumns);
        auto* list = Item<CUTF8ListCtrl>(page, CLabelTextListPage::kList);
        EXPECT_EQ(views->currentIndex(), 2) << "the row's view";
        CTTView* opened = page->GetOpenedView();
        EXPECT_NE(opened, nullptr);
        if (opened == nullptr)
            return false;
        // The columns arrive after the row was selected, so the page has to find the row's column
        // once they are there: lgHeader_No shows as \"No\".
        Results().ApplyLayout(*opened);
        EXPECT_EQ(columns->count(), 3);
        EXPECT_EQ(columns->currentText(), "No") << "the row's column";
        // The second row's view is none of the page's: the list stays on its choice, and the
        // columns come from that view.
        list->SetItemState(0, 0, LVIS_SELECTED);
        // The row before has been deselected, so the editors now belong to the second text.
        // Selecting it must not write the view list's standing choice into it, which the key read
        // below and the final comparison confirm.
        list->SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
        EXPECT_EQ(views->currentIndex(), 2);
        EXPECT_EQ(list->GetItemTextUTF8(1, CLabelTextListPage::kKeyColumn), "lgHeader_Pos");
        // The first row moved to the practice view: the new view's first column at once.
        list->SetItemState(1, 0, LVIS_SELECTED);
        list->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
        views->setCurrentIndex(5);
        // Entry 5 is the practice view. As with the sort list, activated has to be sent by hand
        // after the index is set from code.
        Q_EMIT views->activated(5);
        // The view change may have made the page open another view, so it is asked for again and
        // the earlier pointer is not used any more.
        if (page->GetOpenedView() != nullptr)
            Results().ApplyLayout(*page->GetOpenedView());
        EXPECT_EQ(list->GetItemTextUTF8(0, CLabelTextListPage::kNameColumn), "lgView_Practice");
        EXPECT_EQ(list->GetItemTextUTF8(0, CLabelTextListPage::kKeyColumn), "lgHeader_No")
            << "the key it had is among the new view's columns";
        return true;
    });
    std::vector<std::string> texts;
    for (const auto& text : label.GetTexts())
        texts.push_back(text->GetName() + "|" + text->GetColumn() + "|" + std::to_string(text->GetRow()));
    // Rows 3 and 2 are as loaded. In the first text only the view changed, as its column key was
    // also found in the new view.
    EXPECT_EQ(texts, (std::vector<std::string>{"lgView_Practice|lgHeader_No|3", "lgView_Elsewhere|lgHeader_Pos|2"}));
}

}  // namespace ravelo::test

namespace ravelo::test {
namespace {

// A column as the server describes it. Its alignment is 1 for right and 2 for centre, while a
// result column uses 2 for right and 1 for centre, so a column taken from a view has to have the
// two exchanged.
struct SGroupedColumn {
    const char* key;
    uint8_t group;  // CTTColumn::kNoGroup: none
    uint8_t alignment;
    uint32_t width;
};

// A view layout with column groups, as the server sends it: the groups' captions come from their
// keys, the columns' own captions from theirs.
void ApplyGroupedLayout(CTTView& view, const std::vector<const char*>& groups,
                        const std::vector<SGroupedColumn>& columns)
{
    // The order is that in which the view reads it: the number of groups, the groups, the number
    // of columns, the columns. A count that differs from what follows it would shift everything
    // after it.
    CTTBuffer buffer(1024);
    buffer.Write(static_cast<uint32_t>(groups.size()));
    for (size_t i = 0; i < groups.size(); ++i) {
        // A group's number is its place in the list, and the columns refer to it by that number.
        // With Timing first and Driver second, a column of group 1 belongs to Driver.
        CTTColumnGroup group(static_cast<uint8_t>(i), groups[i]);
        group.Serialize(buffer, false);
    }
    buffer.Write(static_cast<uint32_t>(columns.size()));
    for (size_t i = 0; i < columns.size(); ++i) {
        const SGroupedColumn& c = columns[i];
        // The column's number is its place as well, and its own caption is left empty, so the
        // words come from the key.
        CTTColumn column(static_cast<uint32_t>(i), c.group, kCellString, c.key, "", c.width, c.alignment, 0);
        column.Serialize(buffer, false);
    }
    SBytes message(WrittenBytes(buffer));
    // Written with false and read back with true: the view gets its layout from bytes, the way it
    // would from a message.
    view.SerializeLayout(message.buffer, true);
}

// The view every columns case shows: two runs of "Timing" around a "Driver" group and a column
// of no group, an internal column among them.
void ApplyTimingLayout(CTTView& view)
{
    // Position, number and run id are in Timing, the name is in Driver, the gap is in no group,
    // and the speed is in Timing again. Since Timing is interrupted, the columns page makes four
    // groups of this: Timing, Driver, General and a second Timing.
    ApplyGroupedLayout(view, {"lgGroup_Timing", "lgGroup_Driver"},
                       {{"lgHeader_Pos", 0, 0, 40},
                        {"lgHeader_No", 0, 1, 45},
                        {"lgHeader_RunID", 0, 0, 30},
                        {"lgHeader_DisplayName", 1, 0, 180},
                        {"lgHeader_Gap", CTTColumn::kNoGroup, 1, 70},
                        {"lgHeader_Speed", 0, 2, 60}});
}

// Adds the words of the group layout to the shared ones. The text of lgHeader_General is the
// heading under which a column without a group is listed.
struct SColumnTexts {
    SColumnTexts()
    {
        MonitorTestApp();
        RegisterSharedTexts();
        static constexpr LanguageText kTexts[] = {
            {"lgGroup_Timing", "Timing"}, {"lgGroup_Driver", "Driver"},     {"lgHeader_No", "No"},
            {"lgHeader_RunID", "Run"},    {"lgHeader_DisplayName", "Name"}, {"lgHeader_Gap", "Gap"},
            {"lgHeader_Speed", "Speed"},  {"lgHeader_General", "General"},
        };
        static const bool registered = RegisterLanguageTable(MakeLanguageTable("columns test", kTexts));
        (void)registered;
    }
};

// The columns page and the column dialogs on a table showing a view of the client's view list.
class ListColumnsPageTest : public ::testing::Test {
protected:
    ListColumnsPageTest()
    {
        m_window.resize(800, 600);
        m_window.show();
        InstallPropertiesDialog(ResultDesigner());
        m_theme.FindOrAddColor("gold")->m_value = "#d0a000";
    }
    ~ListColumnsPageTest() override { ResultDesigner() = CResultDesigner(); }

    // A table of the columns given as XML, showing the timing view.
    std::unique_ptr<CResultListCtrl> Table(const std::string& columns, bool withView = true)
    {
        // Given as text so that a case can hold what the page itself would not produce, such as a
        // key used twice or one the view does not have.
        auto table = std::make_unique<CResultListCtrl>(&m_window, &m_theme, m_client.Comm());
        EXPECT_TRUE(LoadElement(
            *table,
            "<table view=\"lgView_RaceResults\" sort_column=\"lgHeader_Pos\" sort_ascending=\"1\" width=\"300\" "
            "height=\"120\">" +
                columns + "</table>",
            u"table"));
        if (withView) {
            table->SetRunId(0x40000001);
            EXPECT_NE(table->GetOpenView(), nullptr);
            if (table->GetOpenView() != nullptr)
                ApplyTimingLayout(*table->GetOpenView());
        }
        return table;
    }

    // The keys in the table's order, which is also the order of its columns on the screen. The
    // tests compare it to see both which columns are there and where.
    static std::vector<std::string> Keys(const CResultListCtrl& table)
    {
        std::vector<std::string> keys;
        for (const auto& column : table.GetColumns())
            keys.push_back(column->m_column);
        return keys;
    }

    // Writes a row as group/key with a plus sign when its box is checked, for example
    // \"Timing/lgHeader_Pos+\". One comparison then covers grouping, order and boxes.
    static std::vector<std::string> Listed(const CListCtrlHiddenSB& list)
    {
        std::vector<std::string> rows;
        for (int i = 0; i < list.GetItemCount(); ++i)
            rows.push_back(list.GetGroupHeader(list.GetItemGroup(i)).toStdString() + "/" +
                           list.GetItemText(i, CListColumnsPage::kKeyColumn).toStdString() +
                           (list.GetCheck(i) ? "+" : ""));
        return rows;
    }

    SColumnTexts m_texts;  // before the client, whose languages read the tables
    ViewClient m_client;
    CResultTheme m_theme;
    QWidget m_window;
};

}  // namespace

// The list shows the columns of the view in the view's order, with those the table has checked. A
// change of a box rebuilds the table's columns: those kept stay in the table's order, the new one
// goes to the end.
TEST_F(ListColumnsPageTest, ListsTheViewsColumnsInItsGroupsAndEachBoxAppliesAtOnce)
{
    struct SCase {
        const char* name;
        const char* columns;
        std::vector<std::string> listed;  // group/key, "+" when checked
        const char* check;                // key whose box is flipped, nullptr for none
        std::vector<std::string> after;   // the table's keys after that
        std::vector<std::string> refilled;
    };
    // The first table has No, Lost, Pos and No again. The later No wins, so its place after Pos
    // counts. Lost is not in the view and is dropped, and Gap is added last, which gives Pos, No,
    // Gap. The run id is an internal column and is not offered, unless the table already uses it,
    // as in the second case.
    const SCase cases[] = {
        {"two columns of one key collapse to the later, a key the view lacks goes, a new one comes last",
         "<column column=\"lgHeader_No\" width=\"77\" name=\"First\"/><column column=\"lgHeader_Lost\"/>"
         "<column column=\"lgHeader_Pos\" width=\"41\"/><column column=\"lgHeader_No\" width=\"33\" "
         "bg_color=\"gold\"/>",
         {"Timing/lgHeader_Pos+", "Timing/lgHeader_No+", "Driver/lgHeader_DisplayName", "General/lgHeader_Gap",
          "Timing/lgHeader_Speed"},
         "lgHeader_Gap",
         {"lgHeader_Pos", "lgHeader_No", "lgHeader_Gap"},
         {"Timing/lgHeader_Pos+", "Timing/lgHeader_No+", "Driver/lgHeader_DisplayName", "General/lgHeader_Gap+",
          "Timing/lgHeader_Speed"}},
        {"an internal key in use is listed until unchecked",
         "<column column=\"lgHeader_RunID\"/><column column=\"lgHeader_Pos\"/>",
         {"Timing/lgHeader_Pos+", "Timing/lgHeader_No", "Timing/lgHeader_RunID+", "Driver/lgHeader_DisplayName",
          "General/lgHeader_Gap", "Timing/lgHeader_Speed"},
         "lgHeader_RunID",
         {"lgHeader_Pos"},
         {"Timing/lgHeader_Pos+", "Timing/lgHeader_No", "Driver/lgHeader_DisplayName", "General/lgHeader_Gap",
          "Timing/lgHeader_Speed"}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto table = Table(c.columns);
        // Opened with false, the dialog is the quick one with this page alone, as the single tab
        // checked below shows.
        const std::vector<std::string> tabs = Properties<CListColumnsPage>(*table, false, [&](CListColumnsPage* page) {
            auto* list = Item<CListCtrlHiddenSB>(page, CListColumnsPage::kList);
            EXPECT_EQ(Listed(*list), c.listed);
            EXPECT_EQ(list->GetGroupCount(), 4) << "the second run of Timing is a group of its own";
            EXPECT_TRUE(Item<QLabel>(page, CListColumnsPage::kLink)->isVisibleTo(page));
            // Turns over the box of the one row the case names; the page reacts to it as a change
            // by the user, with no Apply here.
            for (int i = 0; i < list->GetItemCount(); ++i)
                if (list->GetItemText(i, CListColumnsPage::kKeyColumn).toStdString() == c.check)
                    list->SetCheck(i, !list->GetCheck(i));
            EXPECT_EQ(Keys(*table), c.after) << "applied at once";
            // Fills the list anew from the table. The run id, unchecked a moment ago, is no longer
            // in use and so is no longer offered, while the gap now has its box checked.
            page->Refresh();
            EXPECT_EQ(Listed(*list), c.refilled);
            SaveScreenshot(*page->window(), "DesignerPages_list_columns");
            return true;
        });
        EXPECT_EQ(tabs, (std::vector<std::string>{"Columns"}));
        EXPECT_EQ(Keys(*table), c.after);
    }

    // What stays of the columns kept, and what a new column takes from its view column.
    auto table = Table(
        "<column column=\"lgHeader_No\" width=\"77\"/><column column=\"lgHeader_No\" width=\"33\" "
        "bg_color=\"gold\" name=\"Own\"/>");
    Properties<CListColumnsPage>(*table, false, [&](CListColumnsPage* page) {
        auto* list = Item<CListCtrlHiddenSB>(page, CListColumnsPage::kList);
        // Every box but that of lgHeader_No, which is already checked, is set in the order of the
        // list. The new columns therefore follow it in the view's order.
        for (int i = 0; i < list->GetItemCount(); ++i)
            if (list->GetItemText(i, CListColumnsPage::kKeyColumn) != "lgHeader_No")
                list->SetCheck(i, true);
        return true;
    });
    const auto& columns = table->GetColumns();
    // Stops the test if the columns are not these five, because they are read by index below.
    ASSERT_EQ(Keys(*table), (std::vector<std::string>{"lgHeader_No", "lgHeader_Pos", "lgHeader_DisplayName",
                                                      "lgHeader_Gap", "lgHeader_Speed"}));
    // Width, colour and title are those of the second of the two columns with this key; nothing of
    // the first, with its width of 77, is mixed in.
    EXPECT_EQ(columns[0]->m_nWidth, 33);
    EXPECT_EQ(columns[0]->m_bgColor, "gold");
    EXPECT_EQ(columns[0]->m_name, "Own");
    // The values come from the timing layout. The gap has width 70 and alignment 1, right in the
    // view's numbering, and becomes 2 here; the speed has 2, centred, and becomes 1. Its own title
    // stays empty, so the header goes on following the view.
    const struct {
        size_t index;
        int32_t width;
        uint32_t alignment;
        const char* caption;
    } added[] = {{1, 40, 0, "Pos"}, {3, 70, 2, "Gap"}, {4, 60, 1, "Speed"}};
    for (const auto& a : added) {
        SCOPED_TRACE(a.caption);
        EXPECT_EQ(columns[a.index]->m_nWidth, a.width);
        EXPECT_EQ(columns[a.index]->m_nAlignment, a.alignment) << "right → 2, centre → 1";
        EXPECT_EQ(columns[a.index]->m_caption, a.caption);
        EXPECT_EQ(columns[a.index]->m_name, "");
        EXPECT_EQ(columns[a.index]->m_bgColor, "");
    }
}

// An empty list because there is no view, or because its columns are still on the way, must not be
// read as \"no box is checked\". If it were, Apply would delete the table's columns.
TEST_F(ListColumnsPageTest, WithoutAViewsColumnsNothingIsListedAndTheColumnsStay)
{
    const struct {
        const char* name;
        const char* table;
        int32_t runId;
    } cases[] = {
        {"a table showing no view", "<table view=\"\">", 0x40000001},
        {"a view whose columns have not arrived", "<table view=\"lgView_RaceResults\">", 0x40000001},
        {"a table without a run", "<table view=\"lgView_RaceResults\">", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CResultListCtrl table(&m_window, &m_theme, m_client.Comm());
        // The case gives only the opening tag, so the columns and the closing tag are added here.
        // One of the two keys is unknown to the views, and it too has to stay, as nothing is there
        // to compare it with.
        ASSERT_TRUE(LoadElement(
            table, std::string(c.table) + "<column column=\"lgHeader_No\"/><column column=\"lgHeader_Lost\"/></table>",
            u"table"));
        if (c.runId != -1)
            table.SetRunId(c.runId);
        Properties<CListColumnsPage>(table, false, [&](CListColumnsPage* page) {
            EXPECT_EQ(Item<CListCtrlHiddenSB>(page, CListColumnsPage::kList)->GetItemCount(), 0);
            EXPECT_FALSE(Item<QLabel>(page, CListColumnsPage::kLink)->isVisibleTo(page));
            // Applied once by hand and once more by OK, and neither may touch the columns.
            page->Apply();
            return true;
        });
        EXPECT_EQ(Keys(table), (std::vector<std::string>{"lgHeader_No", "lgHeader_Lost"}));
    }
}

// A row has two targets. Its box adds or removes the column, and the rest of it opens the style
// dialog for a column that the table has. The test clicks both, and also a row whose column the
// table does not have.
TEST_F(ListColumnsPageTest, ARowClickOpensTheStyleOfItsColumnAndABoxClickOnlyApplies)
{
    auto table = Table("<column column=\"lgHeader_No\"/><column column=\"lgHeader_Pos\"/>");
    int styles = 0;
    Properties<CListColumnsPage>(*table, false, [&](CListColumnsPage* page) {
        auto* list = Item<CListCtrlHiddenSB>(page, CListColumnsPage::kList);
        // The rows are Pos, No, DisplayName, Gap and Speed. The table has the first two, so row 1
        // has a style to open, row 3 has a box to check and row 2 is in the view only.
        QTreeWidgetItem* no = list->GetItem(1);
        QTreeWidgetItem* gap = list->GetItem(3);
        EXPECT_EQ(no->text(CListColumnsPage::kKeyColumn), "lgHeader_No");
        EXPECT_EQ(gap->text(CListColumnsPage::kKeyColumn), "lgHeader_Gap");
        // A click on the row's text, right of its box.
        const auto click = [&](QTreeWidgetItem* item, bool onBox) {
            QRect rect = list->visualItemRect(item);
            QPoint point =
                onBox ? QPoint(rect.left() + 12, rect.center().y()) : QPoint(rect.left() + 100, rect.center().y());
            // Where the box is drawn depends on the style in use, so the style is asked for its
            // rectangle and its centre is clicked.
            if (onBox) {
                // Where the style draws the box of the row.
                QStyleOptionViewItem option;
                option.initFrom(list);
                option.rect = rect;
                // Without this flag the style takes the row for one without a box and has no place
                // for it.
                option.features |= QStyleOptionViewItem::HasCheckIndicator;
                point = list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list).center();
            }
            QTest::mouseMove(list->viewport(), point);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, point);
        };
        // Registered before the click, because the style dialog runs inside it and the click
        // returns when that dialog is closed.
        WhenOpen<CColumnStyleDialog>([&](CColumnStyleDialog* open) {
            ++styles;
            EXPECT_EQ(Item<QLabel>(open, CColumnStyleDialog::kCaption)->text(), "No");
            Item<QCheckBox>(open, CColumnStyleDialog::kUseTitle)->setChecked(true);
            Item<QLineEdit>(open, CColumnStyleDialog::kTitle)->setText("Car");
            open->OnOK();
        });
        click(no, false);
        // The dialog was opened once, and since it is closed by now its title is already in the
        // table, before OK of the page.
        EXPECT_EQ(styles, 1);
        EXPECT_EQ(table->GetColumns()[0]->m_name, "Car");
        click(gap, true);
        EXPECT_EQ(Keys(*table), (std::vector<std::string>{"lgHeader_No", "lgHeader_Pos", "lgHeader_Gap"}))
            << "the box applied at once";
        EXPECT_EQ(styles, 1) << "checking opens no dialog";
        // A row not among the table's columns opens nothing.
        click(list->GetItem(2), false);
        // A dialog might be opened from the event loop and not from the click itself, so the loop
        // is run before looking. The properties dialog being still the active modal window shows
        // that nothing opened on top of it.
        QApplication::processEvents();
        EXPECT_EQ(QApplication::activeModalWidget(), page->window());
        return true;
    });
    EXPECT_EQ(styles, 1);
}

// Goes the whole way from the link on the columns page to the table: the preview dialog's OK sets
// order and widths, and the page's own OK afterwards must not undo them.
TEST_F(ListColumnsPageTest, TheLinkOpensThePreviewWhoseOrderAndWidthsTheTableTakes)
{
    auto table = Table(
        "<column column=\"lgHeader_Pos\" width=\"40\"/><column column=\"lgHeader_No\" width=\"45\"/>"
        "<column column=\"lgHeader_DisplayName\" width=\"150\"/>");
    Properties<CListColumnsPage>(*table, false, [&](CListColumnsPage* page) {
        WhenOpen<CListColumnsDialog>([&](CListColumnsDialog* open) {
            CUTF8ListCtrl* preview = open->GetPreview();
            EXPECT_EQ(preview->width(), 300) << "the table's width";
            // Moves the third header to the front on the screen. The columns keep their own
            // numbers, so SetColumnWidth(0, 55) on the next line still means the position column,
            // which is now shown second. The result is name 150, position 55, number 45.
            preview->GetHeaderCtrl()->moveSection(2, 0);
            preview->SetColumnWidth(0, 55);
            SaveScreenshot(*open, "DesignerPages_list_columns_dialog");
            open->OnOK();
        });
        // Sent directly in place of a click on the link. The preview opens and closes within this
        // call, so the table can be checked on the next line.
        Item<QLabel>(page, CListColumnsPage::kLink)->linkActivated("#");
        EXPECT_EQ(Keys(*table), (std::vector<std::string>{"lgHeader_DisplayName", "lgHeader_Pos", "lgHeader_No"}));
        return true;
    });
    const auto& columns = table->GetColumns();
    ASSERT_EQ(columns.size(), 3u);
    EXPECT_EQ(columns[0]->m_nWidth, 150);
    EXPECT_EQ(columns[1]->m_nWidth, 55) << "the preview's width";
    EXPECT_EQ(columns[2]->m_nWidth, 45);
}

// The preview is a list of its own that imitates the table: row 0 stands for the header, and the
// rows after it for the table's rows from its start row on. OK takes over the order, the widths
// and the size of the preview, and Cancel takes over nothing.
TEST_F(ListColumnsPageTest, PreviewShowsTheTableAndOKSetsItsSize)
{
    // A height of nullptr means the height the preview list had, which is known only once the
    // dialog is open.
    struct SCase {
        const char* name;
        bool drag;  // the third header to the front
        bool ok;
        std::vector<std::string> keys;
        std::vector<int32_t> widths;
        const char* width;  // the table's size afterwards
        const char* height;
    };
    const SCase cases[] = {
        {"the third header dragged to the front",
         true,
         true,
         {"lgHeader_DisplayName", "lgHeader_Pos", "lgHeader_No"},
         {150, 40, 45},
         "300",
         nullptr},
        {"OK unchanged keeps order and widths and sets the size",
         false,
         true,
         {"lgHeader_Pos", "lgHeader_No", "lgHeader_DisplayName"},
         {40, 45, 150},
         "300",
         nullptr},
        {"Cancel after a drag changes nothing",
         true,
         false,
         {"lgHeader_Pos", "lgHeader_No", "lgHeader_DisplayName"},
         {40, 45, 150},
         "300",
         "120"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto table = Table(
            "<column column=\"lgHeader_Pos\" width=\"40\"/><column column=\"lgHeader_No\" width=\"45\" "
            "alignment=\"hcenter\"/><column column=\"lgHeader_DisplayName\" width=\"150\"/>");
        // Rows in the layout's six cells: the preview shows the first 19 from the table's start row.
        const CViewWriter rows({{"lgHeader_Pos", kCellString},
                                {"lgHeader_No", kCellString},
                                {"lgHeader_RunID", kCellString},
                                {"lgHeader_DisplayName", kCellString},
                                {"lgHeader_Gap", kCellString},
                                {"lgHeader_Speed", kCellString}});
        // Twenty-five rows are more than the preview shows. The positions below ten get a zero in
        // front because the table sorts by them as text; without it \"10\" would come before
        // \"2\". Only the first four cells are filled.
        std::vector<SRowDef> defs;
        for (uint32_t i = 0; i < 25; ++i)
            defs.push_back({i + 1,
                            0,
                            {(i < 9 ? "0" : "") + std::to_string(i + 1), std::to_string(10 + i), "",
                             "Driver " + std::to_string(i + 1)}});
        rows.ApplyWhole(*table->GetOpenView(), {}, defs);
        // Counted from 0, so the table begins with its third row. Preview row 1 is then \"Driver
        // 3\", and preview row 19 is entry 2 + 18 = 20, whose position is \"21\".
        table->m_nStartRow = 2;
        // Three clearly different colours for the odd rows, the table and the header, so that a
        // pixel tells which of them was used. The even rows get none, which makes row 2 fall back
        // on the table's.
        table->m_oddBgColor = "gold";
        table->m_bgColor = "rgb(0, 0, 255)";
        table->m_headerBgColor = "rgb(0, 128, 0)";
        CResultListCtrl& t = *table;
        CListColumnsDialog dialog(&t, &m_theme, &m_window);
        // Copied while the dialog is open; after OK it is compared with the height stored in the
        // table.
        int listHeight = 0;
        WhenOpen<CListColumnsDialog>([&](CListColumnsDialog* open) {
            CUTF8ListCtrl* preview = open->GetPreview();
            listHeight = preview->height();
            EXPECT_EQ(preview->GetItemCount(), CListColumnsDialog::kRowCount);
            EXPECT_EQ(preview->GetColumnFormat(1), LVCFMT_RIGHT) << "a centred column previews right-aligned";
            EXPECT_EQ(preview->GetItemTextUTF8(0, 2), "Name") << "row 0 holds the header";
            EXPECT_EQ(preview->GetItemTextUTF8(1, 2), "Driver 3") << "row 1 the table's first row shown";
            EXPECT_EQ(preview->GetItemTextUTF8(19, 0), "21");
            EXPECT_FALSE(preview->horizontalScrollBar()->isVisible());
            // Row 0 in the header's colour, row 1 in the odd rows' and row 2, without an even
            // colour, in the table's.
            const QImage image = preview->viewport()->grab().toImage();
            const struct {
                int row;
                QColor color;
            } rows[] = {{0, QColor(0, 128, 0)}, {1, QColor(0xd0, 0xa0, 0x00)}, {2, QColor(0, 0, 255)}};
            for (const auto& r : rows) {
                const QRect rect = preview->GetItemRect(r.row);
                // The pixel is taken 2 from the left edge, as one from the middle of a row could
                // hit a letter.
                EXPECT_EQ(image.pixelColor(2, rect.center().y()), r.color) << "row " << r.row;
            }
            // Dragging comes after the checks of cells and colours, which count on the columns
            // being in their first order.
            if (c.drag)
                preview->GetHeaderCtrl()->moveSection(2, 0);
            SaveScreenshot(*open, "DesignerPages_list_columns_preview");
            if (c.ok)
                open->OnOK();
            else
                open->OnCancel();
        });
        EXPECT_EQ(dialog.DoModal(), c.ok ? IDOK : IDCANCEL);
        EXPECT_EQ(Keys(t), c.keys);
        std::vector<int32_t> widths;
        for (const auto& column : t.GetColumns())
            widths.push_back(column->m_nWidth);
        EXPECT_EQ(widths, c.widths);
        EXPECT_EQ(t.m_width, c.width);
        // After Cancel the height is still the 120 of the XML. After OK it is the preview's, while
        // the width is 300 either way, as the preview was opened with the table's width.
        EXPECT_EQ(t.m_height, c.height != nullptr ? std::string(c.height) : std::to_string(listHeight));
    }
}

// The table and the view page each hold a view object of the same name, and the columns arrive at
// each one separately. The columns tab is to follow when the page's view has them, so the test
// delivers the two layouts one after the other and looks at the tab in between.
TEST_F(ListColumnsPageTest, AnotherViewsColumnsReachTheColumnsTabWhenTheViewPageHasThem)
{
    auto table = Table("<column column=\"lgHeader_Pos\"/><column column=\"lgHeader_No\"/>");
    const auto listed = [](CListColumnsPage* columns) {
        std::vector<std::string> keys;
        auto* list = Item<CListCtrlHiddenSB>(columns, CListColumnsPage::kList);
        for (int i = 0; i < list->GetItemCount(); ++i)
            keys.push_back(list->GetItemText(i, CListColumnsPage::kKeyColumn).toStdString());
        return keys;
    };
    Properties<CListViewPage>(*table, true, [&](CListViewPage* page) {
        auto* views = Item<CUTF8ComboBox>(page, CListViewPage::kView);
        CListColumnsPage* columns = nullptr;
        // The columns page is not the one Properties hands over, so it is looked for among all
        // widgets of the dialog by its type.
        for (QWidget* w : page->window()->findChildren<QWidget*>())
            if (auto* found = dynamic_cast<CListColumnsPage*>(w))
                columns = found;
        EXPECT_NE(columns, nullptr);
        if (columns == nullptr)
            return false;
        // The sort list of the race view, so that the table keeps its sort column throughout.
        if (page->GetOpenedView() != nullptr)
            ApplyTimingLayout(*page->GetOpenedView());
        // Entry 3 is the qualifying view. Its columns have not arrived here, so the tab goes on
        // listing those of the race view.
        views->setCurrentIndex(3);
        Q_EMIT views->activated(3);
        EXPECT_EQ(table->m_view, "lgView_QualifyResults");
        EXPECT_EQ(table->m_sortColumn, "lgHeader_Pos");
        // The table's new view first: the columns tab, not shown, still lists the old one's.
        EXPECT_NE(table->GetOpenView(), nullptr);
        // Both views are used below, so the callback leaves with Cancel if either is not open.
        if (table->GetOpenView() == nullptr || page->GetOpenedView() == nullptr)
            return false;
        const std::vector<const char*> groups = {"lgGroup_Timing"};
        const std::vector<SGroupedColumn> qualifying = {{"lgHeader_Pos", 0, 0, 40}, {"lgHeader_BestTm", 0, 1, 90}};
        ApplyGroupedLayout(*table->GetOpenView(), groups, qualifying);
        // Five are the race view's six columns without the internal run id. The table's own view
        // already has its two new columns, but that alone does not refill the tab.
        EXPECT_EQ(listed(columns).size(), 5u) << "the race view's, until the sheet refreshes";
        // The page's own view of the same name: its command refreshes every tab.
        ApplyGroupedLayout(*page->GetOpenedView(), groups, qualifying);
        // The same layout delivered to the page's view makes the sheet refresh its tabs, and the
        // columns tab now reads the table's new view.
        EXPECT_EQ(listed(columns), (std::vector<std::string>{"lgHeader_Pos", "lgHeader_BestTm"}));
        return true;
    });
    EXPECT_EQ(table->m_view, "lgView_QualifyResults");
}

// The preview has to follow the same title rule as the table, in its header and in row 0 alike. A
// single blank must not be taken for an empty title there, or the view's caption would appear
// where none is wanted.
TEST_F(ListColumnsPageTest, PreviewHeadersFollowTheColumnsOwnTitles)
{
    const struct {
        const char* name;
        const char* title;  // the column's own title
        const char* shown;  // in the preview's header and its row 0
    } cases[] = {
        {"a single blank: an empty caption", " ", ""},
        {"no title: the view's caption", "", "Name"},
        {"an own title", "Driver", "Driver"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto table = Table("<column column=\"lgHeader_DisplayName\" width=\"150\"/>");
        // Set before the dialog is built, so the preview has the title from the start.
        table->GetColumns()[0]->m_name = c.title;
        CListColumnsDialog dialog(table.get(), &m_theme, &m_window);
        WhenOpen<CListColumnsDialog>([&](CListColumnsDialog* open) {
            // Trimmed on both sides of the rule: whether the blank title is shown as a blank or as
            // nothing makes no difference to the reader, but the word \"Name\" would.
            EXPECT_EQ(open->GetPreview()->GetColumnHeading(0).trimmed().toStdString(), c.shown);
            EXPECT_EQ(QString::fromStdString(open->GetPreview()->GetItemTextUTF8(0, 0)).trimmed().toStdString(),
                      c.shown);
            open->OnCancel();
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    }
}

}  // namespace ravelo::test
