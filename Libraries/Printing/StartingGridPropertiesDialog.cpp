/*
 * Builds the property dialog of a starting grid and moves values between its controls and the
 * grid. The constructor registers a builder for the template number, OnInitDialog fills the
 * controls from the grid, and OnOK writes them back and reopens the grid's view on the selected
 * run. Nothing is written to the grid before OnOK, so OnCancel has nothing to undo. The dialog
 * does not own the grid, which has to outlive it.
 */
#include "Libraries/Printing/StartingGridPropertiesDialog.h"

#include <algorithm>
#include <tuple>

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>
#include <QSpinBox>

#include "Libraries/Printing/LapchartProperties.h"
#include "Libraries/Printing/LinePropDlg.h"
#include "Libraries/Printing/StartingGrid.h"
#include "console/widgets/RMTreeCtrl.h"
#include "framework/kernel/Parameters.h"

namespace ravelo {

namespace {

using D = CStartingGridPropertiesDialog;

// A pole radio and its unnamed partner, exclusive between themselves only.
void PoleChoice(CZTLDialog& d, QGridLayout* grid, int row, const char* group, int id, const char* text,
                const char* other)
{
    auto* box = new QGroupBox(QString::fromUtf8(group), &d);
    grid->addWidget(box, row, 2, 2, 2);
    auto* choice = DialogControl<QRadioButton>(d, id, text);
    auto* partner = new QRadioButton(QString::fromUtf8(other), &d);
    auto* buttons = new QButtonGroup(&d);
    // The order matters: OnInitDialog finds the partner, which has no control number, as the last
    // button of this group.
    buttons->addButton(choice);
    buttons->addButton(partner);
    grid->addWidget(choice, row + 1, 2);
    grid->addWidget(partner, row + 1, 3);
    // Leaves height for the group box title above the two radio buttons, which share the box's
    // lower row.
    grid->setRowMinimumHeight(row, 18);
}

void BuildStartingGridProperties(CZTLDialog& d)
{
    d.setWindowTitle(QStringLiteral("Starting grid properties"));
    auto* grid = new QGridLayout(&d);
    grid->addWidget(DialogControl<CUTF8Static>(d, 0, "Selected Qualifying Run"), 0, 0, 1, 2);
    auto* tree = DialogControl<CRMTreeCtrl>(d, D::kRunTree);
    tree->setHeaderHidden(true);
    tree->setMinimumSize(260, 240);
    grid->addWidget(tree, 1, 0, 9, 2);
    grid->addWidget(DialogControl<CUTF8Static>(d, 0, "Additional information"), 0, 2, 1, 2);
    grid->addWidget(DialogControl<CUTF8Edit>(d, D::kAdditionalInfo), 1, 2, 1, 2);
    grid->addWidget(DialogControl<CUTF8ComboBox>(d, D::kUnusedList), 2, 2, 1, 2);
    // Both number rows are built alike: a label, then an edit field and a spin box side by side.
    const struct {
        int edit, spin, row;
        const char* label;
    } numbers[] = {{D::kSetBackEdit, D::kSetBackSpin, 3, "Set back percentage"},
                   {D::kNewRowEdit, D::kNewRowSpin, 4, "New row percentage"}};
    for (const auto& n : numbers) {
        grid->addWidget(DialogControl<CUTF8Static>(d, 0, n.label), n.row, 2);
        auto* pair = new QHBoxLayout();
        pair->addWidget(DialogControl<CUTF8Edit>(d, n.edit));
        auto* spin = DialogControl<QSpinBox>(d, n.spin);
        // Limits the spin box only; the edit field beside it is what OnOK reads.
        spin->setRange(1, 99);
        pair->addWidget(spin);
        grid->addLayout(pair, n.row, 3);
    }
    for (const auto& [id, row, label] :
         {std::tuple{D::kOddRows, 5, "Odd rows"}, std::tuple{D::kEvenRows, 6, "Even rows"}}) {
        grid->addWidget(DialogControl<CUTF8Static>(d, 0, label), row, 2);
        auto* list = DialogControl<CUTF8ComboBox>(d, id);
        // The order is part of the contract: OnInitDialog and OnOK take the list index plus one as
        // the number of boxes in a row.
        list->addItems({QStringLiteral("1 Competitor"), QStringLiteral("2 Competitors"),
                        QStringLiteral("3 Competitors"), QStringLiteral("4 Competitors")});
        grid->addWidget(list, row, 3);
    }
    PoleChoice(d, grid, 7, "Pole horizontal", D::kPoleLeft, "Pole left", "Pole right");
    PoleChoice(d, grid, 9, "Pole vertical", D::kPoleTop, "Pole top", "Pole bottom");
    grid->addWidget(DialogControl<QCheckBox>(d, D::kShowRowNumbers, "Show row numbers"), 11, 2, 1, 2);
    grid->addWidget(DialogControl<QCheckBox>(d, D::kCompact, "Compact mode"), 12, 2, 1, 2);
    grid->addLayout(DialogOkCancel(d), 13, 0, 1, 4);
}

}  // namespace

CStartingGridPropertiesDialog::CStartingGridPropertiesDialog(CRMComm* rmComm, CStartingGrid* grid, QWidget* parent)
    : CZTLDialog(kTemplateId, parent), m_rmComm(rmComm), m_grid(grid)
{
    // The static initialiser runs once in the process, at the first construction, so later dialogs
    // do not register the template again.
    static const bool registered = [] {
        RegisterDialogTemplate(kTemplateId, BuildStartingGridProperties);
        return true;
    }();
    (void)registered;
}

bool CStartingGridPropertiesDialog::OnInitDialog()
{
    if (!CZTLDialog::OnInitDialog())
        return false;
    for (const auto& [edit, spin, value] : {std::tuple{kSetBackEdit, kSetBackSpin, m_grid->m_setBack},
                                            std::tuple{kNewRowEdit, kNewRowSpin, m_grid->m_newRowDistance}}) {
        auto* field = GetDlgItem<CUTF8Edit>(edit);
        auto* buttons = GetDlgItem<QSpinBox>(spin);
        PairEditWithSpin(field, buttons);
        // Keeps the spin box from signalling while it is set. It limits the value to 1 to 99, so a
        // set back of 0 leaves it at 1; the field is filled afterwards from the grid's own value
        // and shows 0.
        const QSignalBlocker block(buttons);
        buttons->setValue(value);
        field->setText(QString::number(value));
    }
    GetDlgItem<CUTF8Edit>(kAdditionalInfo)->setText(QString::fromStdString(m_grid->m_additionalInfo));
    // The lists offer 1 to 4, so a count outside that range shows the nearest entry: 6 selects
    // index 3, "4 Competitors".
    GetDlgItem<CUTF8ComboBox>(kOddRows)->setCurrentIndex(std::clamp(m_grid->m_oddRowCount, 1, 4) - 1);
    GetDlgItem<CUTF8ComboBox>(kEvenRows)->setCurrentIndex(std::clamp(m_grid->m_evenRowCount, 1, 4) - 1);
    GetDlgItem<QCheckBox>(kShowRowNumbers)->setChecked(m_grid->m_showRowNumbers != 0);
    GetDlgItem<QCheckBox>(kCompact)->setChecked(m_grid->m_compact != 0);
    // The partner of each pole choice is the other button of its group.
    for (const auto& [id, on] :
         {std::pair{kPoleLeft, m_grid->m_poleLeft != 0}, std::pair{kPoleTop, m_grid->m_poleTop != 0}}) {
        auto* choice = GetDlgItem<QRadioButton>(id);
        // A checked button in an exclusive group cannot be cleared directly, so "off" is shown by
        // checking the partner.
        QAbstractButton* partner = choice->group()->buttons().back();
        (on ? static_cast<QAbstractButton*>(choice) : partner)->setChecked(true);
    }
    BindRunTree(GetDlgItem<CRMTreeCtrl>(kRunTree), m_rmComm, m_grid->m_runId);
    return true;
}

void CStartingGridPropertiesDialog::OnOK()
{
    m_grid->m_additionalInfo = GetDlgItem<CUTF8Edit>(kAdditionalInfo)->GetWindowTextUTF8();
    // Read from the edit field, so a typed value is not held to the spin box's range.
    m_grid->m_setBack = static_cast<int32_t>(GetDlgItem<CUTF8Edit>(kSetBackEdit)->GetInt64());
    // The row arithmetic divides by this distance, hence the floor of 1: an entry of 0 is stored
    // as 1.
    m_grid->m_newRowDistance =
        std::max<int32_t>(static_cast<int32_t>(GetDlgItem<CUTF8Edit>(kNewRowEdit)->GetInt64()), 1);
    m_grid->m_oddRowCount = GetDlgItem<CUTF8ComboBox>(kOddRows)->currentIndex() + 1;
    m_grid->m_evenRowCount = GetDlgItem<CUTF8ComboBox>(kEvenRows)->currentIndex() + 1;
    // Only the named button is asked; if it is not checked, its partner is, which stands for right
    // or bottom.
    m_grid->m_poleLeft = GetDlgItem<QRadioButton>(kPoleLeft)->isChecked() ? 1 : 0;
    m_grid->m_poleTop = GetDlgItem<QRadioButton>(kPoleTop)->isChecked() ? 1 : 0;
    m_grid->m_showRowNumbers = GetDlgItem<QCheckBox>(kShowRowNumbers)->isChecked() ? 1 : 0;
    m_grid->m_compact = GetDlgItem<QCheckBox>(kCompact)->isChecked() ? 1 : 0;
    auto* tree = GetDlgItem<CRMTreeCtrl>(kRunTree);
    // The selection has to be read before the tree is cleared below. OpenView drops the old run
    // before it takes this one.
    m_grid->OpenView(std::string(), CParameters("UniqueID", tree->GetSelectedRunId()));
    tree->Clear();
    EndDialog(IDOK);
}

void CStartingGridPropertiesDialog::OnCancel()
{
    // The tree is emptied on both ways out of the dialog, before it ends.
    GetDlgItem<CRMTreeCtrl>(kRunTree)->Clear();
    EndDialog(IDCANCEL);
}

}  // namespace ravelo
