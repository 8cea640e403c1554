#pragma once
// The event wizards offscreen, driven as an operator drives them: their language texts, the
// wizard opened and shown, Next pressed, a screenshot of the page.

#include <gtest/gtest.h>

#include <string>

#include <QCoreApplication>
#include <QPushButton>

#include "Libraries/RegistrationPage/RegistrationLanguageTexts.h"
#include "Libraries/SetupPage/SetupPageTexts.h"
#include "Libraries/Wizards/WizardsLanguageTexts.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/ZTLWizardDialog.h"
#include "console/widgets/WidgetsLanguageTexts.h"
#include "framework/kernel/Languages.h"
#include "framework/views/FrameworkLanguageTables.h"
#include "tests/support/QtTestApp.h"

namespace ravelo::test {

inline void UseWizardTexts()
{
    static CLanguages* languages = [] {
        RegisterLanguageTable(WizardsLanguageTable());
        RegisterLanguageTable(SetupPageLanguageTable());
        RegisterLanguageTable(RegistrationLanguageTable());
        RegisterLanguageTable(ControlsLanguageTable());
        RegisterLanguageTable(WidgetsLanguageTable());
        RegisterFrameworkLanguageTables();
        auto* made = new CLanguages();
        made->Init("/nonexistent/");
        return made;
    }();
    g_pLanguages = languages;
}

inline void OpenWizard(CZTLWizardDialog& wizard)
{
    // Its result says whether the focus was set, not whether it was made.
    (void)wizard.Create();
    wizard.show();
    QCoreApplication::processEvents();
}

inline void PressNext(CZTLWizardDialog& wizard)
{
    wizard.GetDlgItem<QPushButton>(CZTLWizardDialog::ID_NEXT)->click();
    QCoreApplication::processEvents();
}

// Whether the frame, asked now, offers Next (or Finish).
inline bool NextEnabled(CZTLWizardDialog& wizard)
{
    wizard.UpdateButtons();
    return wizard.GetDlgItem<QPushButton>(CZTLWizardDialog::ID_NEXT)->isEnabled();
}

inline void WizardShot(CZTLWizardDialog& wizard, const std::string& name)
{
    QCoreApplication::processEvents();
    EXPECT_FALSE(SaveScreenshot(wizard, name).empty()) << name;
}

}  // namespace ravelo::test
