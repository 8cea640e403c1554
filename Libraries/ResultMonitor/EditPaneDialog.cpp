/*
 * Copies a pane's name, timeout and skip flag into controls and back again on OK. The builder lays
 * out the controls with language keys as their texts; OnInitDialog translates them and then fills
 * in the pane's values. The pane is held by plain pointer, so it must outlive the dialog. Without
 * a pane the check box stays disabled and OK just closes.
 */
#include "Libraries/ResultMonitor/EditPaneDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

#include "Libraries/ResultMonitor/EditSequenceDialog.h"
#include "Libraries/ResultMonitor/ResultPane.h"
#include "console/controls/UTF8Controls.h"
#include "console/controls/ZTLStatic.h"

namespace ravelo {

namespace {

void BuildEditPaneDialog(CZTLDialog& d)
{
    d.setWindowTitle(QStringLiteral("lgTitle_Screen"));
    QVBoxLayout* column = AddDesignerHeader(d, 19636, "lgLabel_Screen_Settings");
    auto* group = new QGroupBox(QStringLiteral("lgLabel_General"), &d);
    auto* grid = new QGridLayout(group);
    grid->addWidget(DialogControl<CZTLStatic>(d, 19538, "lgLabel_Name:"), 0, 0);
    auto* name = DialogControl<CUTF8Edit>(d, CEditPaneDialog::kName);
    name->setMinimumWidth(240);
    grid->addWidget(name, 0, 1);
    grid->addWidget(DialogControl<CZTLStatic>(d, 19621, "lgLabel_Timeout:"), 1, 0);
    grid->addWidget(DialogControl<CUTF8Edit>(d, CEditPaneDialog::kTimeout), 1, 1);
    auto* disabled = DialogControl<QCheckBox>(d, CEditPaneDialog::kDisabled, "lgButton_Disabled_In_Sequence");
    // Stays disabled until OnInitDialog finds a pane whose flag it can show.
    disabled->setEnabled(false);
    grid->addWidget(disabled, 2, 1);
    AddDesignerBody(d, column, group);
}

}  // namespace

CEditPaneDialog::CEditPaneDialog(CResultPane* pane, QWidget* parent) : CZTLDialog(kTemplateId, parent), m_pPane(pane)
{
    static const bool registered = [] {
        RegisterDialogTemplate(kTemplateId, BuildEditPaneDialog);
        return true;
    }();
    (void)registered;
}

bool CEditPaneDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    TranslateDesignerTexts(*this);
    Item<CZTLStatic>(kDesignerHeaderPicture)->SetPng(kHeaderPng);
    if (m_pPane == nullptr)
        return true;
    Item<CUTF8Edit>(kName)->setText(Utf8ToQString(m_pPane->m_name));
    auto* disabled = Item<QCheckBox>(kDisabled);
    disabled->setEnabled(true);
    // The box means the opposite of the field: m_bEnabled 0 shows as checked, and OnOK turns
    // checked back into 0.
    disabled->setChecked(m_pPane->m_bEnabled == 0);
    Item<CUTF8Edit>(kTimeout)->setText(QString::number(m_pPane->m_nTimeout));
    return true;
}

void CEditPaneDialog::OnOK()
{
    if (m_pPane != nullptr) {
        // A text such as "15 s" stores 15, a text without digits stores 0, and a negative number
        // is stored as typed.
        m_pPane->m_nTimeout = LeadingInteger(Item<CUTF8Edit>(kTimeout)->GetWindowTextUTF8());
        m_pPane->m_name = Item<CUTF8Edit>(kName)->GetWindowTextUTF8();
        m_pPane->m_bEnabled = Item<QCheckBox>(kDisabled)->isChecked() ? 0 : 1;
    }
    EndDialog(IDOK);
}

}  // namespace ravelo
