// The question dialog's answers: each button closes it with its own answer, and Escape and the
// window's close box answer Cancel.

#include <gtest/gtest.h>

#include <string>

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>

#include "Libraries/RegistrationPage/QuestionDialog.h"
#include "Libraries/RegistrationPage/RegistrationLanguageTexts.h"
#include "framework/kernel/Languages.h"
#include "tests/support/GlobalGuards.h"
#include "tests/support/QtTestApp.h"

namespace ravelo::test {
namespace {

// Gives each test its own CLanguages, while the registered text table is shared by the whole
// process.
class QuestionDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QtTestApp();
        // A function-local static runs its initialiser once, so later tests in the process do not
        // register the table again.
        static const bool registered = RegisterLanguageTable(RegistrationLanguageTable());
        (void)registered;
        m_languages.Init("/nonexistent/");
    }

    CLanguages m_languages;
    // Declared after m_languages because members are destroyed in reverse order: the guard goes
    // while the object it points to still exists.
    LanguagesGuard m_guard{&m_languages};
};

TEST_F(QuestionDialogTest, EachWayOfClosingGivesItsAnswer)
{
    const struct {
        const char* how;
        int button;  // 0: Escape, -1: the close box
        // Written as plain numbers, so a changed constant behind a button fails here.
        int answer;
    } cases[] = {
        {"yes", IDYES, 6},       {"yes to all", CQuestionDialog::kYesToAll, 8},
        {"no", IDNO, 7},         {"no to all", CQuestionDialog::kNoToAll, 9},
        {"cancel", IDCANCEL, 2}, {"escape", 0, 2},
        {"close box", -1, 2},
    };
    for (const auto& c : cases) {
        CQuestionDialog dialog;
        dialog.SetTexts("Competitor 12 is already in the run. Add it again?", "Duplicate competitor");
        // Set up before DoModal, which returns only once the dialog has closed. Capturing c by
        // reference works because DoModal returns within the same pass of the loop.
        WhenOpen<CQuestionDialog>([&c](CQuestionDialog* open) {
            if (c.button == IDYES)
                SaveScreenshot(*open, "question_dialog");
            if (c.button > 0) {
                open->GetDlgItem<QPushButton>(c.button)->click();
            } else if (c.button == 0) {
                // sendEvent delivers at once and takes no ownership, so the event can live on the
                // stack.
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(open, &escape);
            } else {
                open->close();
            }
        });
        const int result = dialog.DoModal();
        EXPECT_EQ(result, c.answer) << c.how;
        EXPECT_EQ(dialog.GetAnswer(), c.answer) << c.how;
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Duplicate competitor") << c.how;
    }
}

}  // namespace
}  // namespace ravelo::test
