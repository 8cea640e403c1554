/*
 * Builds a small dialog from a registered template, reads the typed lap when OK is pressed and
 * keeps it in m_lap for the caller. The controls are found by their numeric id as object name, so
 * template and code must use the same ids.
 */
#include "Libraries/ResultPage/panes/ResultsOfLapDialog.h"

#include <algorithm>
#include <limits>

#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "Libraries/DecoderPage/widgets/DecoderSettingsDialog.h"
#include "framework/kernel/Languages.h"

namespace ravelo {

namespace {

void BuildTemplate(CZTLDialog& d)
{
    d.setWindowTitle(QStringLiteral("lgLabel_Result_Of_Lap"));
    auto* column = new QVBoxLayout(&d);
    auto* group = DialogControl<QGroupBox>(d, CResultsOfLapDialog::kLapGroupId, "lgLabel_Lap");
    auto* row = new QHBoxLayout(group);
    auto* edit = DialogControl<CUTF8Edit>(d, CResultsOfLapDialog::kLapEditId);
    edit->setMinimumWidth(120);
    row->addWidget(edit, 1);
    auto* spin = DialogControl<CSpinButton>(d, CResultsOfLapDialog::kLapSpinId);
    spin->SetBuddy(edit);
    row->addWidget(spin);
    column->addWidget(group);
    column->addLayout(DialogOkCancel(d));
}

// Runs during static initialisation, so the template is registered before a dialog is constructed
// in normal program flow.
const bool kRegistered = (RegisterDialogTemplate(CResultsOfLapDialog::kTemplateId, BuildTemplate), true);

}  // namespace

CResultsOfLapDialog::CResultsOfLapDialog(QWidget* parent) : CZTLDialog(kTemplateId, parent) {}

bool CResultsOfLapDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    // Limits the spin button; OnOK itself checks only the lower bound.
    findChild<CSpinButton*>(QString::number(kLapSpinId))->SetRange(1, kMaxLap);
    findChild<CUTF8Edit*>(QString::number(kLapEditId))->clear();
    return true;
}

void CResultsOfLapDialog::OnOK()
{
    const int64_t lap = findChild<CUTF8Edit*>(QString::number(kLapEditId))->GetInt64();
    // Clamped before the cast, since 4294967297 would otherwise typically turn into lap 1; it
    // becomes 2147483647 instead.
    m_lap =
        static_cast<int>(std::clamp<int64_t>(lap, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    if (m_lap >= 1) {
        EndDialog(IDOK);
        return;
    }
    MessageBoxUTF8(g_pLanguages->Translate("lgMsgGeneral_Please_Enter_a_Valid_Lap").c_str(),
                   g_pLanguages->Translate("lgLabel_Result_Of_Lap").c_str(), MB_OK | MB_ICONINFORMATION);
}

}  // namespace ravelo
