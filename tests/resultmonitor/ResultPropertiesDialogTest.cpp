// The control properties dialog over a table, a label and a picture: the page left at a tab change
// is applied at once, OK applies every page, Cancel gives back the control exactly as it was, a
// page of another kind leaves the control alone, and the position page keeps the size of a control
// that cannot be resized. Also through a control's own properties command on a design screen.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <string>

#include "Libraries/ResultMonitor/BaseSettingsPage.h"
#include "Libraries/ResultMonitor/PositionPage.h"
#include "Libraries/ResultMonitor/ResultDesigner.h"
#include "Libraries/ResultMonitor/ResultLabel.h"
#include "Libraries/ResultMonitor/ResultListCtrl.h"
#include "Libraries/ResultMonitor/ResultPicture.h"
#include "Libraries/ResultMonitor/ResultPropertiesDialog.h"
#include "Libraries/ResultMonitor/ResultTheme.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/XmlDocument.h"
#include "tests/resultmonitor/MonitorTestSupport.h"
#include "tests/support/GlobalGuards.h"
#include "tests/support/KernelTestHost.h"

namespace ravelo::test {
namespace {

// A page of the "label" kind: one edit for the label's text colour.
class CLabelColourPage : public CBaseSettingsPage {
public:
    static constexpr unsigned kTemplateId = 29901;
    static constexpr int kColour = 29902;

    // The template creates the edit when it is run for the page, so Edit() returns null before
    // that.
    CLabelColourPage() : CBaseSettingsPage(kTemplateId, nullptr)
    {
        RegisterDialogTemplate(kTemplateId, [](CZTLDialog& d) {
            auto* column = new QVBoxLayout(&d);
            column->addWidget(DialogControl<QLineEdit>(d, kColour));
        });
    }
    // With no label held this does nothing, which is how a page of this kind leaves a table
    // untouched.
    void Apply() override
    {
        if (m_pLabel != nullptr)
            m_pLabel->m_color = Edit()->text().toStdString();
    }
    // Counted even without a label, so a test can see that the request arrived. It also overwrites
    // the edit with the label's stored colour, so text typed but not yet applied is lost.
    void Refresh() override
    {
        ++m_refreshes;
        if (m_pLabel != nullptr)
            Edit()->setText(QString::fromStdString(m_pLabel->m_color));
    }
    // The element name is compared first because static_cast checks nothing. Any other kind of
    // control clears the pointer, so a label set earlier is not changed by mistake. The control
    // must not be null.
    void SetControl(CResultControl* control) override
    {
        m_pLabel = control->GetElementName() == "label" ? static_cast<CResultLabel*>(control) : nullptr;
    }
    std::string GetCaption() override { return "Style"; }
    // Controls are found by object name, which is their id in decimal digits.
    QLineEdit* Edit() const { return findChild<QLineEdit*>(QString::number(kColour)); }

    // Borrowed from the test; the page never deletes it.
    CResultLabel* m_pLabel = nullptr;
    int m_refreshes = 0;
};

// Comparing the whole serialized text catches a change in any attribute that is written, not just
// in the one a test edits.
std::string Saved(CResultControl& control)
{
    CXmlDocument document;
    control.Serialize(document, false);
    return document.GetDocumentText();
}

QLineEdit* Field(CPositionPage& page, int id) { return page.findChild<QLineEdit*>(QString::number(id)); }

class ResultPropertiesDialogTest : public ::testing::Test {
protected:
    ResultPropertiesDialogTest()
    {
        // The folder does not exist, so the result does not depend on language files on the
        // machine.
        m_languages.Init("/nonexistent/");
        // The label and the table in the tests name this colour, so the theme has to know it.
        m_theme.FindOrAddColor("gold")->m_value = "#d0a000";
        m_window.resize(800, 600);
        m_window.show();
    }
    // The designer is shared by the whole process. Resetting it keeps the hooks one test installs
    // from reaching the next.
    ~ResultPropertiesDialogTest() override { ResultDesigner() = CResultDesigner(); }

    // Runs the dialog on the control with a style page and the position page.
    int Run(CResultControl& control, CLabelColourPage& style, CPositionPage& position,
            std::function<void(CResultPropertiesDialog*)> answer)
    {
        // The style page is added before the control is set and the position page after it, so
        // both orders are covered: either way the page must end up with the control.
        CResultPropertiesDialog dialog(&m_window);
        dialog.AddPage(&style);
        dialog.SetControl(&control);
        dialog.AddPage(&position);
        // Registered before DoModal, which does not return until the dialog is closed. The answer
        // therefore runs while the dialog is open and has to close it.
        WhenOpen<CResultPropertiesDialog>(std::move(answer));
        return dialog.DoModal();
    }

    // Declared first because members are built in this order, and the QWidget below needs the
    // application to exist.
    struct SApp {
        SApp()
        {
            MonitorTestApp();
            // The console has the word from the wizards' table, which this library does not link.
            static constexpr LanguageText kShared[] = {{"lgLabel_Position", "Position"}};
            // A function-local static registers the table once, although the fixture is built anew
            // for every test.
            static const bool shared = RegisterLanguageTable(MakeLanguageTable("shared", kShared));
            (void)shared;
        }
    } m_app;
    TestEnvironment m_kernel;
    CLanguages m_languages;
    // Declared after the languages it points to, so it is destroyed before them.
    LanguagesGuard m_guard{&m_languages};
    CResultTheme m_theme;
    QWidget m_window;
};

}  // namespace

TEST_F(ResultPropertiesDialogTest, TabChangeAppliesAndCancelRestoresTheControl)
{
    CResultLabel label(&m_theme, nullptr, &m_window);
    ASSERT_TRUE(LoadElement(label,
                            "<label xpos=\"10\" ypos=\"20\" width=\"300\" height=\"40\" color=\"gold\">"
                            "<static text=\"Leader\"/></label>",
                            u"label"));
    CResultListCtrl table(&m_window, &m_theme, nullptr);
    ASSERT_TRUE(LoadElement(table, "<table xpos=\"0\" ypos=\"0\" width=\"screenwidth\" height=\"400\" color=\"gold\"/>",
                            u"table"));
    struct SCase {
        const char* label;
        CResultControl* control;
        bool styleApplies;
    };
    const SCase cases[] = {{"label", &label, true}, {"table: a label page holds none", &table, false}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string before = Saved(*c.control);
        CLabelColourPage style;
        CPositionPage position;
        std::string afterSwitch;
        // Capturing by reference works because Run returns after the answer has finished.
        const int result = Run(*c.control, style, position, [&](CResultPropertiesDialog* open) {
            style.Edit()->setText("rgb(1, 2, 3)");
            // Tabs follow the order of AddPage, so index 1 is the position page and the page being
            // left is the style page.
            open->findChild<QTabWidget*>()->setCurrentIndex(1);
            EXPECT_EQ(open->GetCurrentPage(), &position);
            // Taken between the tab change and Cancel, the one moment at which the applied colour
            // can be seen in the control.
            afterSwitch = Saved(*c.control);
            // This edit is never applied by a tab change, so Cancel has to drop it as well as undo
            // the colour that already reached the control.
            Field(position, CPositionPage::kX)->setText("screenwidth-410");
            SaveScreenshot(*open, std::string("ResultProperties_position_") + c.control->GetElementName());
            open->OnCancel();
        });
        EXPECT_EQ(result, IDCANCEL);
        EXPECT_EQ(afterSwitch.find("rgb(1, 2, 3)") != std::string::npos, c.styleApplies)
            << "the page left is applied at the tab change: " << afterSwitch;
        EXPECT_EQ(Saved(*c.control), before) << "Cancel gives back the control as it was";
    }

    // OK without a tab change applies every page; a refresh request reaches every page.
    CLabelColourPage style;
    CPositionPage position;
    const int result = Run(label, style, position, [&](CResultPropertiesDialog* open) {
        // Opening the dialog may already have refreshed the page, so the check compares with the
        // count at this point.
        const int shown = style.m_refreshes;
        open->OnCommand(CBaseSettingsPage::kRefreshCommand);
        EXPECT_EQ(style.m_refreshes, shown + 1);
        // Typed after the refresh request, since Refresh would put the stored colour back into the
        // edit.
        style.Edit()->setText("rgb(4, 5, 6)");
        Field(position, CPositionPage::kX)->setText("abc");
        Field(position, CPositionPage::kWidth)->setText("screenwidth-width");
        open->OnOK();
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(label.m_color, "rgb(4, 5, 6)");
    EXPECT_EQ(label.m_xpos, "abc") << "stored as typed";
    EXPECT_EQ(label.m_width, "screenwidth-width");
    // Positions are worked out from the pane size. The text abc gives 0, and screenwidth-width
    // gives 1920, so the word width counts as 0 inside the width's own expression.
    label.SetPaneSize(1920, 1080);
    EXPECT_EQ(label.GetX(), 0);
    EXPECT_EQ(label.GetWidth(), 1920);
}

TEST_F(ResultPropertiesDialogTest, PositionPageKeepsTheSizeOfAControlThatCannotBeResized)
{
    CResultPicture picture(&m_theme, nullptr, &m_window);
    ASSERT_TRUE(LoadElement(picture, "<picture xpos=\"5\" ypos=\"6\" width=\"70\" height=\"80\"/>", u"picture"));
    ASSERT_FALSE(picture.IsResizable());
    CResultPropertiesDialog dialog(&m_window);
    CPositionPage position;
    dialog.SetControl(&picture);
    dialog.AddPage(&position);
    WhenOpen<CResultPropertiesDialog>([&](CResultPropertiesDialog* open) {
        EXPECT_FALSE(Field(position, CPositionPage::kWidth)->isEnabled());
        EXPECT_FALSE(Field(position, CPositionPage::kHeight)->isEnabled());
        EXPECT_EQ(Field(position, CPositionPage::kWidth)->text(), "70");
        Field(position, CPositionPage::kX)->setText("50");
        // setText works on a disabled edit too, so this checks that applying the page ignores the
        // two fields, not just that a user cannot type in them.
        Field(position, CPositionPage::kWidth)->setText("999");
        Field(position, CPositionPage::kHeight)->setText("999");
        // One page: one tab, and the page fills the tab's area.
        auto* tabs = open->findChild<QTabWidget*>();
        EXPECT_EQ(tabs->count(), 1);
        EXPECT_EQ(position.size(), tabs->findChild<QStackedWidget*>()->size());
        SaveScreenshot(*open, "ResultProperties_one_page");
        open->OnOK();
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(picture.m_xpos, "50");
    EXPECT_EQ(picture.m_width, "70");
    EXPECT_EQ(picture.m_height, "80");
}

TEST_F(ResultPropertiesDialogTest, ControlsOwnPropertiesCommandOpensThePositionPage)
{
    // Puts the dialog behind the shared designer, which ShowProperties below goes through; the
    // fixture's destructor takes it out again.
    InstallPropertiesDialog(ResultDesigner());
    CResultLabel label(&m_theme, nullptr, &m_window);
    ASSERT_TRUE(LoadElement(label, "<label xpos=\"10\" ypos=\"20\" width=\"300\" height=\"40\"/>", u"label"));
    label.SetPaneSize(1920, 1080);
    // Kept outside the answer because the dialog is gone by the time the caption is compared.
    std::string caption;
    WhenOpen<CResultPropertiesDialog>([&](CResultPropertiesDialog* open) {
        // The label's own pages come first, the position page last.
        auto* tabs = open->findChild<QTabWidget*>();
        caption = tabs->tabText(tabs->count() - 1).toStdString();
        auto* position = dynamic_cast<CPositionPage*>(tabs->widget(tabs->count() - 1));
        // With another page in last place the edit is skipped but OnOK still runs, so the test
        // fails on its expectations instead of hanging in an open dialog.
        if (position != nullptr)
            Field(*position, CPositionPage::kX)->setText("screenwidth-410");
        open->OnOK();
    });
    label.ShowProperties();
    EXPECT_EQ(caption, "Position");
    EXPECT_EQ(label.m_xpos, "screenwidth-410");
    // The pane is 1920 wide, and 1920 - 410 = 1510.
    EXPECT_EQ(label.GetX(), 1510);
}

}  // namespace ravelo::test
