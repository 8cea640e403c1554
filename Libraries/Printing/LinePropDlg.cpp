/*
 * Lets the user change a line's thickness through a text field and a spin button that are kept in
 * step. The layout builder is registered once, when the first dialog is constructed, and
 * OnInitDialog then fills the controls from the line. The line itself changes only in OnOK, so its
 * old thickness stays until then.
 */
#include "Libraries/Printing/LinePropDlg.h"

#include <algorithm>

#include <QGridLayout>
#include <QGroupBox>
#include <QSpinBox>

#include "Libraries/Printing/Line.h"

namespace ravelo {

namespace {

void BuildLinePropDlg(CZTLDialog& d)
{
    d.setWindowTitle(QStringLiteral("lgTitle_Line_Properties"));
    auto* grid = new QGridLayout(&d);
    // The group box lies behind its controls, which stay the dialog's own children.
    grid->addWidget(DialogControl<QGroupBox>(d, CLinePropDlg::kSizeGroup, "lgLabel_Linesize"), 0, 0, 3, 4);
    grid->setRowMinimumHeight(0, 18);
    grid->setRowMinimumHeight(2, 8);
    grid->setColumnMinimumWidth(0, 10);
    grid->setColumnMinimumWidth(3, 10);
    auto* edit = DialogControl<CUTF8Edit>(d, CLinePropDlg::kThicknessEdit);
    edit->setMinimumWidth(60);
    // The spin's own field stays narrow: the edit beside it shows the value.
    auto* spin = DialogControl<QSpinBox>(d, CLinePropDlg::kThicknessSpin);
    spin->setRange(CLine::kMinThickness, CLine::kMaxThickness);
    grid->addWidget(edit, 1, 1);
    grid->addWidget(spin, 1, 2);
    grid->addLayout(DialogOkCancel(d), 3, 0, 1, 4);
}

}  // namespace

void PairEditWithSpin(CUTF8Edit* edit, QSpinBox* spin)
{
    // No loop arises between the two handlers: setText does not emit textEdited, which reports
    // typing alone.
    QObject::connect(spin, &QSpinBox::valueChanged, edit, [edit](int value) { edit->setText(QString::number(value)); });
    QObject::connect(edit, &QLineEdit::textEdited, spin, [spin](const QString& text) {
        bool ok = false;
        const int value = text.toInt(&ok);
        if (ok) {
            // With the spin's signal held back, the typed text is not rewritten while the user
            // types: 20 stays in the edit while the spin holds 13. Text that is no number leaves
            // the spin as it was.
            const QSignalBlocker block(spin);
            spin->setValue(value);
        }
    });
}

CLinePropDlg::CLinePropDlg(CLine* line, QWidget* parent) : CZTLDialog(kTemplateId, parent), m_line(line)
{
    static const bool registered = [] {
        RegisterDialogTemplate(kTemplateId, BuildLinePropDlg);
        return true;
    }();
    (void)registered;
}

bool CLinePropDlg::OnInitDialog()
{
    if (!CZTLDialog::OnInitDialog())
        return false;
    auto* spin = GetDlgItem<QSpinBox>(kThicknessSpin);
    auto* edit = GetDlgItem<CUTF8Edit>(kThicknessEdit);
    PairEditWithSpin(edit, spin);
    // The spin is silent during the filling, so the edit gets its text directly below.
    const QSignalBlocker block(spin);
    spin->setRange(CLine::kMinThickness, CLine::kMaxThickness);
    spin->setValue(m_line->m_thickness);
    edit->setText(QString::number(m_line->m_thickness));
    return true;
}

void CLinePropDlg::OnOK()
{
    // A typed value reaches the spin, which holds it to its range.
    const int value = GetDlgItem<QSpinBox>(kThicknessSpin)->value();
    m_line->m_thickness = std::clamp(value, CLine::kMinThickness, CLine::kMaxThickness);
    EndDialog(IDOK);
}

}  // namespace ravelo
