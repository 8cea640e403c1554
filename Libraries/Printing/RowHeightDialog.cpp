/*
 * Asks the user for a row height, which can be typed or set with the spin box. OnInitDialog ties
 * the edit to the spin and shows the starting value, and OnOK reads the spin alone and keeps the
 * result in m_rowHeight.
 */
#include "Libraries/Printing/RowHeightDialog.h"

#include <algorithm>

#include <QGridLayout>
#include <QSpinBox>

#include "Libraries/Printing/LinePropDlg.h"
#include "console/controls/UTF8Controls.h"
#include "console/controls/ZTLStatic.h"

namespace ravelo {

namespace {

void BuildRowHeightDialog(CZTLDialog& d)
{
    d.setWindowTitle(QStringLiteral("lgLabel_Change_Row_Height"));
    auto* grid = new QGridLayout(&d);
    grid->addWidget(DialogControl<CZTLStatic>(d, -1, "lgLabel_RowHeight"), 0, 0);
    auto* edit = DialogControl<CUTF8Edit>(d, CRowHeightDialog::kEdit);
    edit->setMinimumWidth(60);
    grid->addWidget(edit, 0, 1);
    auto* spin = DialogControl<QSpinBox>(d, CRowHeightDialog::kSpin);
    spin->setRange(CRowHeightDialog::kMinimum, CRowHeightDialog::kMaximum);
    grid->addWidget(spin, 0, 2);
    grid->addLayout(DialogOkCancel(d), 1, 0, 1, 3);
}

}  // namespace

CRowHeightDialog::CRowHeightDialog(int rowHeight, QWidget* parent)
    : CZTLDialog(kTemplateId, parent), m_rowHeight(rowHeight)
{
    static const bool registered = [] {
        RegisterDialogTemplate(kTemplateId, BuildRowHeightDialog);
        return true;
    }();
    (void)registered;
}

bool CRowHeightDialog::OnInitDialog()
{
    if (!CZTLDialog::OnInitDialog())
        return false;
    auto* spin = GetDlgItem<QSpinBox>(kSpin);
    auto* edit = GetDlgItem<CUTF8Edit>(kEdit);
    PairEditWithSpin(edit, spin);
    // Silences the spin while it is set up, so its change signal does not reach the edit; the edit
    // is therefore filled by hand below.
    const QSignalBlocker block(spin);
    // The range has to come before the value, since QSpinBox forces a new value into the range in
    // force at that moment.
    spin->setRange(kMinimum, kMaximum);
    spin->setValue(m_rowHeight);
    edit->setText(QString::number(m_rowHeight));
    return true;
}

void CRowHeightDialog::OnOK()
{
    // A typed value reaches the spin, which holds it to its range.
    const int value = GetDlgItem<QSpinBox>(kSpin)->value();
    // Stored only on OK, so cancelling leaves the starting height in place.
    m_rowHeight = std::clamp(value, kMinimum, kMaximum);
    EndDialog(IDOK);
}

}  // namespace ravelo
