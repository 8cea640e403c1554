/*
 * Shows one table's line widths, row height and options as spins and checkboxes, and copies them
 * back on request. SetTable has to come first, since both OnInitDialog and ApplyLayoutSettings go
 * through the table pointer. kNumbers drives the builder, the loading loop and the storing loop
 * alike, so a further number needs an entry there and a matching one in Field.
 */
#include "Libraries/Printing/TableLayoutPage.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QSpinBox>

#include "Libraries/Printing/LinePropDlg.h"
#include "Libraries/Printing/Table.h"

namespace ravelo {

namespace {

using L = CTableLayoutPage;

void BuildTableLayoutPage(CZTLDialog& d)
{
    auto* grid = new QGridLayout(&d);
    // The group box spans the same grid cells as the fields instead of containing them. Row 0
    // leaves room for its title, and columns 0, 3 and 6 are margins.
    grid->addWidget(DialogControl<QGroupBox>(d, 17636, "lgLabel_Border_Thickness"), 0, 0, 8, 4);
    grid->setRowMinimumHeight(0, 18);
    grid->setColumnMinimumWidth(0, 10);
    int row = 1;
    for (const L::SNumber& n : L::kNumbers) {
        grid->addWidget(DialogControl<CUTF8Static>(d, -1, n.label), row, 1);
        auto* line = new QHBoxLayout();
        line->addWidget(DialogControl<CUTF8Edit>(d, n.edit));
        auto* spin = DialogControl<QSpinBox>(d, n.spin);
        spin->setRange(0, n.maximum);
        line->addWidget(spin);
        grid->addLayout(line, row++, 2);
    }
    grid->setColumnMinimumWidth(3, 10);
    grid->addWidget(DialogControl<QGroupBox>(d, 17637, "lgButton_Options"), 0, 4, 8, 3);
    grid->setColumnMinimumWidth(6, 10);
    row = 1;
    for (const auto& [id, label] :
         {std::pair{L::kTextShadow, "lgLabel_Textborder"}, std::pair{L::kVerticalHeaders, "lgButton_Vertical_Headers"},
          std::pair{L::kMarkSpecial, "lgLabel_Mark_Special_Fields"},
          std::pair{L::kHideHeaders, "lgCombo_Hide_Headers"}})
        grid->addWidget(DialogControl<QCheckBox>(d, id, label), row++, 5);
}

}  // namespace

CTableLayoutPage::CTableLayoutPage(QWidget* parent) : CZTLDialog(kTemplateId, parent)
{
    // A function-local static is initialised once, so the first page registers the builder and
    // later pages skip it.
    static const bool registered = [] {
        RegisterDialogTemplate(kTemplateId, BuildTableLayoutPage);
        return true;
    }();
    (void)registered;
}

void CTableLayoutPage::SetTable(CRMComm* rmComm, CTable* table)
{
    m_rmComm = rmComm;
    m_table = table;
}

// Returns the address of the field inside the table, so one loop can load the numbers and another
// can store them. The index has to be below the size of kNumbers.
int32_t* CTableLayoutPage::Field(size_t index) const
{
    int32_t* fields[] = {&m_table->m_borderWidth, &m_table->m_headerLineWidth, &m_table->m_vLineWidth,
                         &m_table->m_hLineWidth,  &m_table->m_rowHeight,       &m_table->m_underlineWidth};
    return fields[index];
}

bool CTableLayoutPage::OnInitDialog()
{
    if (!CZTLDialog::OnInitDialog())
        return false;
    for (size_t i = 0; i < std::size(kNumbers); ++i) {
        auto* edit = GetDlgItem<CUTF8Edit>(kNumbers[i].edit);
        auto* spin = GetDlgItem<QSpinBox>(kNumbers[i].spin);
        spin->setRange(0, kNumbers[i].maximum);
        PairEditWithSpin(edit, spin);
        spin->setValue(*Field(i));
        // The text comes from the spin and not from the field, so it shows the value after
        // clamping: a border width of 7 appears as 5, and 5 is what gets stored. It is set
        // explicitly because a spin emits no change signal when it already holds the value.
        edit->setText(QString::number(spin->value()));
    }
    GetDlgItem<QCheckBox>(kTextShadow)->setChecked(m_table->m_textShadow != 0);
    GetDlgItem<QCheckBox>(kVerticalHeaders)->setChecked(m_table->m_verticalHeaders != 0);
    GetDlgItem<QCheckBox>(kMarkSpecial)->setChecked(m_table->m_markSpecialFields != 0);
    // A header height of 0 is the hidden state; there is no separate flag in the table.
    m_headersHidden = m_table->m_headerHeight == 0;
    GetDlgItem<QCheckBox>(kHideHeaders)->setChecked(m_headersHidden);
    return true;
}

void CTableLayoutPage::ApplyLayoutSettings()
{
    for (size_t i = 0; i < std::size(kNumbers); ++i)
        *Field(i) = GetDlgItem<QSpinBox>(kNumbers[i].spin)->value();
    m_table->m_textShadow = GetDlgItem<QCheckBox>(kTextShadow)->isChecked() ? 1 : 0;
    m_table->m_verticalHeaders = GetDlgItem<QCheckBox>(kVerticalHeaders)->isChecked() ? 1 : 0;
    m_table->m_markSpecialFields = GetDlgItem<QCheckBox>(kMarkSpecial)->isChecked() ? 1 : 0;
    const bool hide = GetDlgItem<QCheckBox>(kHideHeaders)->isChecked();
    // Only a changed checkbox touches the header, so a header height other than kHeaderHeight
    // survives otherwise. Hiding a 30 high header turns a table of 200 into 170; showing it again
    // later gives 190 with a header of 20. The new height has to be computed before m_headerHeight
    // is overwritten.
    if (hide != m_headersHidden) {
        const int height = hide ? m_table->GetHeight() - m_table->m_headerHeight : m_table->GetHeight() + kHeaderHeight;
        m_table->m_headerHeight = hide ? 0 : kHeaderHeight;
        m_table->SetRect(m_table->GetX(), m_table->GetY(), m_table->GetWidth(), height);
    }
    m_table->Invalidate();
    m_table->ResizeByHandle(QPoint(RectRight(m_table->GetRect()), RectBottom(m_table->GetRect())), nullptr, 0);
}

}  // namespace ravelo
