// The general message dialog: the title paragraph, two blank lines and the body; a message that
// cannot be clicked into; the "do not show again" box reported only after OK.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include "Libraries/SetupPage/settings/GeneralMessageDialog.h"
#include "Libraries/SetupPage/settings/SettingsLanguageTexts.h"
#include "console/controls/UITheme.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/ProductPackage.h"
#include "tests/support/GlobalGuards.h"
#include "tests/support/QtTestApp.h"

namespace ravelo::test {
namespace {

// Runs the dialog modally and works it from inside through a callback that WhenOpen is given
// before DoModal is called. The callback has to end the dialog itself, by OK or Escape, since
// DoModal returns only once the dialog has closed. Results such as the return code and the box's
// state are then read from the dialog object, which outlives its modal run. Both tests share the
// fixture's theme, languages and package.
class GeneralMessageDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The application object has to exist before a test creates its first widget.
        QtTestApp();
        m_theme.Build();
        RegisterSettingsTexts();
        m_languages.Init("/nonexistent/");
    }
    CUITheme m_theme;
    // Each guard is declared after the object it points to, so it is destroyed first and never
    // outlives its target.
    GlobalGuard<CUITheme, g_pUITheme> m_themeGuard{&m_theme};
    CLanguages m_languages;
    LanguagesGuard m_guard{&m_languages};
    CProductPackage m_package;
    PackageGuard m_current{&m_package};
};

TEST_F(GeneralMessageDialogTest, TitleAndBodyInAMessageThatCannotBeChanged)
{
    // With the empty title the expected text starts directly with the two line breaks, so the body
    // keeps its place.
    for (const std::string title : {"What is new in Ravelo 5.15.1", ""}) {
        GeneralMessageDialog dialog(nullptr);
        dialog.SetHeaderText("What is new");
        dialog.SetSubheaderText("Important information");
        dialog.SetMessageTitle(title);
        dialog.SetMessageBody(
            "Backups now keep the previous archive when the archiver fails.\nRestores check "
            "every name before anything is written.");
        dialog.SetOkText("OK");
        // The lambda captures by reference, which holds because it runs during DoModal, within
        // this loop pass.
        WhenOpen<GeneralMessageDialog>([&](GeneralMessageDialog* open) {
            auto* message = open->GetDlgItem<QTextEdit>(GeneralMessageDialog::kMessageId);
            EXPECT_TRUE(message->toPlainText().startsWith(QString::fromStdString(title) + "\n\nBackups now"));
            EXPECT_EQ(open->GetDlgItem<QPushButton>(IDOK)->text(), "OK");
            // One picture, of the titled pass; the second pass would save under the same name.
            if (!title.empty())
                SaveScreenshot(*open, "general_message_dialog");
            // A click and a drag into the message select nothing; typing changes nothing.
            QTest::mouseClick(message->viewport(), Qt::LeftButton, {}, QPoint(30, 12));
            // Mouse events go to the viewport, which receives them in a Qt scroll area, while keys
            // go to the text widget itself. The drag from (10, 10) to (200, 60) would select text
            // in an ordinary QTextEdit.
            QTest::mousePress(message->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
            QTest::mouseMove(message->viewport(), QPoint(200, 60));
            QTest::mouseRelease(message->viewport(), Qt::LeftButton, {}, QPoint(200, 60));
            QTest::keyClicks(message, "typed");
            EXPECT_FALSE(message->textCursor().hasSelection());
            EXPECT_FALSE(message->toPlainText().contains("typed"));
            open->GetDlgItem<QPushButton>(IDOK)->click();
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        // The window title is the product's name, not the header text set above.
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Ravelo");
    }
}

TEST_F(GeneralMessageDialogTest, OnlyOkReportsTheTickedBox)
{
    struct Case {
        const char* how;
        bool tick;
        bool escape;
        // The value expected from GetDoNotShowAgain: a ticked box left by Escape gives false.
        bool reported;
    } cases[] = {
        {"ticked, OK", true, false, true},
        {"unticked, OK", false, false, false},
        {"ticked, Escape", true, true, false},
    };
    for (const Case& c : cases) {
        GeneralMessageDialog dialog(nullptr);
        WhenOpen<GeneralMessageDialog>([&](GeneralMessageDialog* open) {
            open->GetDlgItem<QCheckBox>(GeneralMessageDialog::kDoNotShowId)->setChecked(c.tick);
            if (c.escape) {
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                // Sent straight to the dialog and handled before sendEvent returns, so keyboard
                // focus plays no part.
                QApplication::sendEvent(open, &escape);
            } else {
                open->GetDlgItem<QPushButton>(IDOK)->click();
            }
        });
        dialog.DoModal();
        EXPECT_EQ(dialog.GetDoNotShowAgain(), c.reported) << c.how;
    }
}

}  // namespace
}  // namespace ravelo::test
