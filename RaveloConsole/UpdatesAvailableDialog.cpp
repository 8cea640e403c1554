/*
 * Fills the offer from a check that was already made and hands the OK button back to that check.
 * The latest version is read once, when the dialog opens, and shown in a translated sentence, or
 * bare when no language table is loaded.
 */
#include "RaveloConsole/UpdatesAvailableDialog.h"

#include "RaveloConsole/VersionCheckDialog.h"
#include "console/controls/UITheme.h"
#include "console/controls/ZTLButton.h"
#include "console/controls/ZTLStatic.h"
#include "console/shell/DialogTemplates.h"
#include "framework/kernel/Languages.h"

namespace ravelo {

CUpdatesAvailableDialog::CUpdatesAvailableDialog(QWidget* parent, std::unique_ptr<CVersionCheck> check)
    : CZTLDialog(kUpdatesAvailableTemplate, parent), m_check(std::move(check))
{
}

CUpdatesAvailableDialog::~CUpdatesAvailableDialog() = default;

bool CUpdatesAvailableDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    SetOnlineDialogHeader(*this, "lgobsLabel_Updates_New_Available", "lgobsLabel_Updates_Just_Do_It", 249);
    const std::string latest = m_check ? m_check->GetLatestVersion() : std::string();
    if (auto* text = GetDlgItem<CZTLStatic>(kText)) {
        const std::string shown =
            g_pLanguages != nullptr
                ? g_pLanguages->TranslateFormat(std::string_view("lgobsLabel_Updates_Install_Latest"), latest)
                : latest;
        text->setText(QString::fromStdString(shown));
        if (g_pUITheme != nullptr)
            text->setFont(g_pUITheme->m_pFontBold);
    }
    return true;
}

void CUpdatesAvailableDialog::OnOK()
{
    // A missing check, or any result other than 1, leaves the dialog open with nothing changed, so
    // OK can be pressed again.
    if (m_check && m_check->StartDownload() == 1)
        EndDialog(IDOK);
}

}  // namespace ravelo
