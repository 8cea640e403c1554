/*
 * Builds the dialog for one table column and ties its controls directly to the column's fields.
 * OnInitDialog fills a control first and connects it afterwards, so loading writes nothing back;
 * from then on the handlers store into the column through pointers. The column must therefore
 * outlive the dialog and stay at its address. Fonts and colours go through the Qt pickers, and a
 * dismissed picker leaves the field alone.
 */
#include "Libraries/Printing/HeaderAdjustDialog.h"

#include <QColorDialog>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>

#include "Libraries/Printing/Table.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/FontConversion.h"
#include "console/controls/Profile.h"

namespace ravelo {

namespace {

using H = CHeaderAdjustDialog;

void BuildHeaderAdjustDialog(CZTLDialog& d)
{
    d.setWindowTitle(QStringLiteral("lgCombo_Change_ColumnProps"));
    auto* grid = new QGridLayout(&d);
    const struct {
        int label, field;
        const char* key;
    } rows[] = {{17628, H::kCaption, "lgCombo_Change_Name"},
                {17629, H::kDisplayAs, "lgMenu_Display_as"},
                {17630, H::kHeaderAlign, "lgCombo_Header_Alignment"},
                {17562, H::kDataAlign, "lgCombo_Data_Alignment"}};
    // The counter is both the grid row and the switch between control kinds: rows 0 and 1 become
    // edits, 2 and 3 combo boxes. Reordering the table changes the kinds, while OnInitDialog looks
    // the controls up by type.
    int row = 0;
    for (const auto& r : rows) {
        grid->addWidget(DialogControl<CUTF8Static>(d, r.label, r.key), row, 0);
        QWidget* field = row < 2 ? static_cast<QWidget*>(DialogControl<CUTF8Edit>(d, r.field))
                                 : static_cast<QWidget*>(DialogControl<CUTF8ComboBox>(d, r.field));
        grid->addWidget(field, row++, 1, 1, 2);
    }
    d.GetDlgItem<CUTF8Edit>(H::kCaption)->setReadOnly(true);
    const struct {
        const char* group;
        int first;
        const char* firstKey;
        int second;
        const char* secondKey;
    } groups[] = {{"Font", H::kHeaderFont, "lgCombo_Header", H::kDataFont, "lgCombo_Data"},
                  {"Header Color", H::kHeaderText, "lgLabel_Text", H::kHeaderBack, "lgButton_Background"},
                  {"Data Color", H::kDataText, "lgLabel_Text", H::kDataBack, "lgButton_Background"}};
    // A group takes two grid rows, one at least 18 units high for its title and one for its
    // buttons, and its box spans both. With the fields in rows 0 to 3, the groups start at 4, 6
    // and 8, and the closing buttons land in row 10.
    for (const auto& g : groups) {
        // The group lies behind its buttons, which stay the dialog's own children.
        grid->addWidget(new QGroupBox(QString::fromUtf8(g.group), &d), row, 0, 2, 3);
        grid->setRowMinimumHeight(row++, 18);
        grid->addWidget(DialogControl<CUTF8Button>(d, g.first, g.firstKey), row, 1);
        grid->addWidget(DialogControl<CUTF8Button>(d, g.second, g.secondKey), row++, 2);
    }
    grid->setColumnMinimumWidth(0, 150);
    grid->addLayout(DialogOkCancel(d), row, 0, 1, 3);
}

}  // namespace

CHeaderAdjustDialog::CHeaderAdjustDialog(CRMComm* rmComm, CTable* table, CTableColumn* column, QWidget* parent)
    : CZTLDialog(kTemplateId, parent), m_column(column)
{
    static const bool registered = [] {
        RegisterDialogTemplate(kTemplateId, BuildHeaderAdjustDialog);
        return true;
    }();
    (void)registered;
}

bool CHeaderAdjustDialog::OnInitDialog()
{
    if (!CZTLDialog::OnInitDialog())
        return false;
    auto* display = GetDlgItem<CUTF8Edit>(kDisplayAs);
    // The display text can be edited only when the profile entry is non-zero. A missing entry
    // counts as 0, so by default the edit shows the text but is disabled.
    display->setEnabled(AppProfile().GetProfileInt("Modules\\PrintPrev\\UseDisplayAs", "UseDisplayAs", 0) != 0);
    GetDlgItem<CUTF8Edit>(kCaption)->setText(QString::fromStdString(m_column->caption));
    display->setText(QString::fromStdString(m_column->displayAs));
    connect(display, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_column->displayAs = text.toStdString(); });
    for (const auto& [id, field] :
         {std::pair{kHeaderAlign, &m_column->headerAlign}, std::pair{kDataAlign, &m_column->dataAlign}}) {
        auto* list = GetDlgItem<CUTF8ComboBox>(id);
        list->clear();
        for (const char* key : {"lgLabel_Left", "lgLabel_Center", "lgLabel_Right"})
            list->addItem(QString::fromStdString(TranslateKey(key)));
        // A stored alignment outside 0 to 2, say 7, shows as no selection and stays in the column
        // until the user picks an entry.
        list->setCurrentIndex(*field >= 0 && *field <= 2 ? *field : -1);
        // The pointer into the column is captured by value, so the handler stays valid after the
        // loop variable is gone.
        connect(list, &QComboBox::currentIndexChanged, this, [field](int index) {
            if (index >= 0 && index <= 2)
                *field = index;
        });
    }
    // The picker opens on the column's present font. The stored LOGFONT is replaced only on
    // acceptance, so a dismissed picker does not send it through the conversion to QFont and back.
    for (const auto& [id, font] :
         {std::pair{kHeaderFont, &m_column->headerFont}, std::pair{kDataFont, &m_column->dataFont}})
        connect(GetDlgItem<CUTF8Button>(id), &QPushButton::clicked, this, [this, font] {
            bool chosen = false;
            const QFont picked = QFontDialog::getFont(&chosen, FontFromLogFont(*font), this);
            if (chosen)
                *font = LogFontFromFont(picked);
        });
    // One handler body serves the four colours; the pointer captured here fixes which one a button
    // changes.
    for (const auto& [id, colour] :
         {std::pair{kHeaderText, &m_column->headerTextColour}, std::pair{kHeaderBack, &m_column->headerBackColour},
          std::pair{kDataText, &m_column->dataTextColour}, std::pair{kDataBack, &m_column->dataBackColour}})
        connect(GetDlgItem<CUTF8Button>(id), &QPushButton::clicked, this, [this, colour] {
            const QColor chosen = QColorDialog::getColor(ToQColor(*colour), this);
            if (chosen.isValid())
                *colour = FromQColor(chosen);
            update();
        });
    return true;
}

}  // namespace ravelo
