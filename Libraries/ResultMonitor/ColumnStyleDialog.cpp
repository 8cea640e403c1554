/*
 * Edits the fonts, colours and title of one result column through tables that tie each picker to a
 * string of the column's style. The builder lays the pickers out from these tables, OnInitDialog
 * walks them to load the column and OnOK walks them again to store it, so the three agree through
 * the ids in the tables. The title runs beside them by hand, as a check box and an edit that
 * together stand for one string, m_name.
 */
#include "Libraries/ResultMonitor/ColumnStyleDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

#include "Libraries/ResultMonitor/ColorComboBox.h"
#include "Libraries/ResultMonitor/DesignerDialog.h"
#include "Libraries/ResultMonitor/DesignerPages.h"
#include "Libraries/ResultMonitor/FontComboBox.h"
#include "Libraries/ResultMonitor/ResultColumn.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/ZTLStatic.h"

namespace ravelo {

namespace {

using Dialog = CColumnStyleDialog;

// Ties a picker to its data: the control's id, the language key of its label and the style member
// it edits. The pointer to member lets one loop load or store every picker of a table without
// naming the fields.
struct SPicker {
    int id;
    const char* label;
    std::string SCellStyle::*value;
};
constexpr SPicker kFonts[] = {{Dialog::kFont, "lgLabel_Select_a_Font:", &SCellStyle::m_font},
                              {Dialog::kHeaderFont, "lgLabel_Select_a_Font:", &SCellStyle::m_headerFont}};
// The order counts, because the builder takes entries by index: 0 and 1 for the general group, 2
// and 3 for the header, 4 to 7 for the rows. An entry put in the middle would push others into the
// wrong group. An entry that is added but not laid out gives a null PageItem in the load and store
// loops, which use it untested.
constexpr SPicker kColours[] = {
    {Dialog::kBgColor, "lgLabel_Select_a_Background_Color:", &SCellStyle::m_bgColor},
    {Dialog::kColor, "lgLabel_Select_a_Text_Color:", &SCellStyle::m_color},
    {Dialog::kHeaderBgColor, "lgLabel_Select_a_Header_Bg_Color:", &SCellStyle::m_headerBgColor},
    {Dialog::kHeaderColor, "lgLabel_Select_a_Header_Fg_Color:", &SCellStyle::m_headerColor},
    {Dialog::kEvenBgColor, "lgLabel_Select_a_Even_Bg_Color:", &SCellStyle::m_evenBgColor},
    {Dialog::kEvenColor, "lgLabel_Select_a_Even_Fg_Color:", &SCellStyle::m_evenColor},
    {Dialog::kOddBgColor, "lgLabel_Select_a_Odd_Bg_Color:", &SCellStyle::m_oddBgColor},
    {Dialog::kOddColor, "lgLabel_Select_a_Odd_Fg_Color:", &SCellStyle::m_oddColor},
};

void AddPicker(CZTLDialog& d, QGridLayout* grid, int row, const SPicker& picker, bool font)
{
    // The casts give both branches of the conditional the same type, which two different combo box
    // pointers would not have.
    QWidget* control = font ? static_cast<QWidget*>(DialogControl<CFontComboBox>(d, picker.id))
                            : static_cast<QWidget*>(DialogControl<CColorComboBox>(d, picker.id));
    pagelayout::AddRow(d, grid, row, picker.label, control);
}

void BuildColumnStyleDialog(CZTLDialog& d)
{
    d.setWindowTitle(QStringLiteral("lgTitle_Column_Style"));
    QVBoxLayout* column = AddDesignerHeader(d, Dialog::kHeaderTitle, "lgLabel_Column_Style");
    auto* caption = DialogControl<CZTLStatic>(d, Dialog::kCaption, "Column name");
    caption->setContentsMargins(12, 0, 12, 0);
    column->addWidget(caption);

    auto* body = new QVBoxLayout();
    body->setContentsMargins(12, 0, 12, 0);
    auto* general = new QGroupBox(QStringLiteral("lgLabel_General"), &d);
    auto* grid = new QGridLayout(general);
    AddPicker(d, grid, 0, kFonts[0], true);
    AddPicker(d, grid, 1, kColours[0], false);
    AddPicker(d, grid, 2, kColours[1], false);
    body->addWidget(general);

    auto* header = new QGroupBox(QStringLiteral("lgLabel_Header"), &d);
    grid = new QGridLayout(header);
    AddPicker(d, grid, 0, kFonts[1], true);
    AddPicker(d, grid, 1, kColours[2], false);
    AddPicker(d, grid, 2, kColours[3], false);
    grid->addWidget(DialogControl<QCheckBox>(d, Dialog::kUseTitle, "lgButton_Use_Different_Column_Name"), 3, 0);
    grid->addWidget(DialogControl<CUTF8Edit>(d, Dialog::kTitle), 3, 1);
    body->addWidget(header);

    auto* rows = new QGroupBox(QStringLiteral("lgLabel_Rows"), &d);
    grid = new QGridLayout(rows);
    // Colour entries 4 to 7 go to grid rows 0 to 3, so entry 6, the odd rows' background, lands in
    // row 2.
    for (int i = 4; i < 8; ++i)
        AddPicker(d, grid, i - 4, kColours[i], false);
    body->addWidget(rows);
    column->addLayout(body);
    column->addLayout(DialogOkCancel(d));
}

}  // namespace

// Keeps both pointers without taking ownership, so column and theme must outlive the dialog. A
// null column is accepted: the fields are then not loaded, and OK closes the dialog without
// storing.
CColumnStyleDialog::CColumnStyleDialog(CResultColumn* column, CResultTheme* theme, QWidget* parent)
    : CZTLDialog(kTemplateId, parent), m_pColumn(column), m_pTheme(theme)
{
    static const bool registered = [] {
        RegisterDialogTemplate(kTemplateId, BuildColumnStyleDialog);
        return true;
    }();
    (void)registered;
}

bool CColumnStyleDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    TranslateDesignerTexts(*this);
    auto* title = PageItem<QLineEdit>(*this, kTitle);
    auto* useTitle = PageItem<QCheckBox>(*this, kUseTitle);
    // QCheckBox::clicked comes from the user's click and not from setChecked, which is why the
    // edit's enabled state is also set by hand after loading.
    connect(useTitle, &QCheckBox::clicked, this, [title, useTitle] { title->setEnabled(useTitle->isChecked()); });
    if (m_pColumn == nullptr)
        return true;
    auto* caption = PageItem<CZTLStatic>(*this, kCaption);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    caption->setText(Utf8ToQString(TranslateKey(m_pColumn->m_caption)));
    const std::string useDefault = TranslateKey("lgLabel_Use_Default");
    for (const SPicker& f : kFonts)
        PageItem<CFontComboBox>(*this, f.id)->Fill(m_pTheme, m_pColumn->*f.value, true, useDefault);
    for (const SPicker& c : kColours)
        PageItem<CColorComboBox>(*this, c.id)->Fill(m_pTheme, m_pColumn->*c.value, true, useDefault);
    title->setText(Utf8ToQString(m_pColumn->m_name));
    // The box has no stored flag of its own; a non-empty m_name means ticked. The single space
    // OnOK stores for an edit left empty therefore comes back as a ticked box.
    useTitle->setChecked(!m_pColumn->m_name.empty());
    title->setEnabled(useTitle->isChecked());
    return true;
}

void CColumnStyleDialog::OnOK()
{
    if (m_pColumn != nullptr) {
        for (const SPicker& f : kFonts)
            m_pColumn->*f.value = PageItem<CFontComboBox>(*this, f.id)->GetSelectedValue();
        for (const SPicker& c : kColours)
            m_pColumn->*c.value = PageItem<CColorComboBox>(*this, c.id)->GetSelectedValue();
        const std::string typed = QStringToUtf8(PageItem<QLineEdit>(*this, kTitle)->text());
        // A blank title shows an empty header; an empty one gives the view's caption back.
        if (!PageItem<QCheckBox>(*this, kUseTitle)->isChecked())
            m_pColumn->m_name.clear();
        else
            m_pColumn->m_name = typed.empty() ? std::string(" ") : typed;
    }
    EndDialog(IDOK);
}

}  // namespace ravelo
