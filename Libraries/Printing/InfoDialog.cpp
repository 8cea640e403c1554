/*
 * Shows a hint with a check box that decides whether it appears again. The constructor loads the
 * choice from the profile, OnInitDialog puts it in the box, and OnOK reads the box and stores the
 * choice back.
 */
#include "Libraries/Printing/InfoDialog.h"

#include <QCheckBox>
#include <QVBoxLayout>

#include "console/controls/Profile.h"
#include "console/controls/UITheme.h"
#include "console/controls/ZTLButton.h"
#include "console/controls/ZTLStatic.h"

namespace ravelo {

namespace {

// Read by the constructor and written by OnOK. Under another name the stored choice is no longer
// found, and the default of 1 shows the hint again.
const char kSection[] = "Modules\\PrintPrev\\Dialog";
const char kEntry[] = "ShowInfoNextTime";

void BuildInfoDialog(CZTLDialog& d)
{
    auto* column = new QVBoxLayout(&d);
    auto* text = DialogControl<CZTLStatic>(d, CInfoDialog::kText, "lgLabel_Right_Click_to_Edit");
    text->setWordWrap(true);
    text->setMinimumWidth(260);
    column->addWidget(text);
    column->addWidget(DialogControl<QCheckBox>(d, CInfoDialog::kShowAgain, "lgLabel_ShowDialogNextTime"));
    column->addLayout(DialogOkCancel(d, false));
}

}  // namespace

CInfoDialog::CInfoDialog(QWidget* parent)
    : CZTLDialog(kTemplateId, parent), m_showAgain(AppProfile().GetProfileInt(kSection, kEntry, 1))
{
    static const bool registered = [] {
        RegisterDialogTemplate(kTemplateId, BuildInfoDialog);
        return true;
    }();
    (void)registered;
}

bool CInfoDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    // Without a theme the controls keep their default look.
    if (g_pUITheme != nullptr) {
        if (auto* text = GetDlgItem(kText))
            text->setFont(g_pUITheme->m_pFontBold);
        if (auto* ok = GetDlgItem<CZTLButton>(IDOK))
            g_pUITheme->StyleButton(ok, 0, 0);
    }
    if (auto* box = GetDlgItem<QCheckBox>(kShowAgain))
        box->setChecked(m_showAgain != 0);
    return true;
}

int CInfoDialog::DoModal()
{
    // Switched off: it closes through OnOK before the user sees it.
    if (m_showAgain == 0) {
        Create();
        OnOK();
        return IDOK;
    }
    return CZTLDialog::DoModal();
}

void CInfoDialog::OnOK()
{
    const auto* box = GetDlgItem<QCheckBox>(kShowAgain);
    // A missing box counts as unchecked. When DoModal skips the hint the box is unchecked as well,
    // so 0 is written again and the choice stands.
    m_showAgain = box != nullptr && box->isChecked() ? 1 : 0;
    AppProfile().WriteProfileInt(kSection, kEntry, m_showAgain);
    EndDialog(IDOK);
}

}  // namespace ravelo
