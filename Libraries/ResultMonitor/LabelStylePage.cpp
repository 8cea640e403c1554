/*
 * Edits the look of one label through a page of combo boxes and number fields. The constructor
 * registers the function that builds the controls, SetControl picks the label, OnInitDialog copies
 * its values into the controls, and Apply writes them back. SetControl has to come before
 * OnInitDialog, or the fields stay unfilled. Nothing changes in the label until Apply runs, and
 * without a label both steps leave everything as it is.
 */
#include "Libraries/ResultMonitor/LabelStylePage.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "Libraries/ResultMonitor/ColorComboBox.h"
#include "Libraries/ResultMonitor/DesignerDialog.h"
#include "Libraries/ResultMonitor/DesignerPages.h"
#include "Libraries/ResultMonitor/FontComboBox.h"
#include "Libraries/ResultMonitor/ResultLabel.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/SpinButtonCtrl.h"

namespace ravelo {

namespace {

using Page = CLabelStylePage;

// One entry of an alignment list: the text key to show and the bit it stands for. Flag 0 marks the
// entry that applies when no bit of its list is set.
struct SChoice {
    const char* key;
    uint32_t flag;
};
// The two tables use separate bits, 1 and 2 here and 4 and 8 below, so that one integer holds both
// choices: right and bottom give 2 | 8 = 10.
constexpr SChoice kHorizontalChoices[] = {{"lgLabel_Left", 0}, {"lgLabel_Center", 1}, {"lgLabel_Right", 2}};
constexpr SChoice kVerticalChoices[] = {{"lgLabel_Top", 0}, {"lgLabel_Center", 4}, {"lgLabel_Bottom", 8}};

// Creates the controls under the ids by which OnInitDialog and Apply find them again, so an id
// changed here must change there too.
void BuildLabelStylePage(CZTLDialog& d)
{
    auto* column = new QVBoxLayout(&d);
    auto* general = new QGroupBox(QStringLiteral("lgLabel_General"), &d);
    auto* grid = new QGridLayout(general);
    pagelayout::AddRow(d, grid, 0, "lgLabel_Select_a_Font:", DialogControl<CFontComboBox>(d, Page::kFont));
    pagelayout::AddRow(d, grid, 1,
                       "lgLabel_Select_a_Background_Color:", DialogControl<CColorComboBox>(d, Page::kBgColor));
    pagelayout::AddRow(d, grid, 2, "lgLabel_Select_a_Text_Color:", DialogControl<CColorComboBox>(d, Page::kColor));
    column->addWidget(general);

    auto* border = new QGroupBox(QStringLiteral("lgLabel_Border"), &d);
    grid = new QGridLayout(border);
    pagelayout::AddRow(d, grid, 0, "lgLabel_Select_a_Border_Width:",
                       pagelayout::NumberField(d, Page::kBorderWidth, Page::kBorderWidthSpin));
    pagelayout::AddRow(d, grid, 1,
                       "lgLabel_Select_a_Border_Color:", DialogControl<CColorComboBox>(d, Page::kBorderColor));
    pagelayout::AddRow(d, grid, 2, "lgLabel_Select_a_Border_Margin:",
                       pagelayout::NumberField(d, Page::kBorderMargin, Page::kBorderMarginSpin));
    column->addWidget(border);

    auto* alignment = new QGroupBox(QStringLiteral("lgLabel_Alignment"), &d);
    grid = new QGridLayout(alignment);
    pagelayout::AddRow(d, grid, 0, "lgLabel_Alignment:", DialogControl<CUTF8ComboBox>(d, Page::kHorizontal));
    pagelayout::AddRow(d, grid, 1, "lgLabel_Vertical_Alignment:", DialogControl<CUTF8ComboBox>(d, Page::kVertical));
    column->addWidget(alignment);
    // The stretch takes up the spare height and keeps the three groups together at the top.
    column->addStretch(1);
}

// Fills the list in the table's order; a later matching flag replaces an earlier selection.
template <size_t N>
void FillAlignment(CUTF8ComboBox* list, const SChoice (&choices)[N], uint32_t flags)
{
    list->clear();
    for (const SChoice& choice : choices) {
        const int index = list->AddStringUTF8(TranslateKey(choice.key).c_str());
        list->SetItemData(index, choice.flag);
        // The entry with flag 0 comes first and is selected provisionally. With flags 6 the
        // horizontal list goes from Left to Right (6 & 2), and the vertical one from Top to Center
        // (6 & 4).
        if (choice.flag == 0 || (flags & choice.flag) != 0)
            list->SetCurSel(index);
    }
}

// No selection counts as flag 0, which is left or top.
uint32_t SelectedFlag(const CUTF8ComboBox* list)
{
    const int index = list->GetCurSel();
    return index < 0 ? 0 : static_cast<uint32_t>(list->GetItemData(index));
}

}  // namespace

CLabelStylePage::CLabelStylePage(QWidget* parent) : CBaseSettingsPage(kTemplateId, parent)
{
    // The static makes the registration happen once, with the first page created, however many
    // pages follow.
    static const bool registered = [] {
        RegisterDialogTemplate(kTemplateId, BuildLabelStylePage);
        return true;
    }();
    (void)registered;
}

std::string CLabelStylePage::GetCaption() { return TranslateKey("lgLabel_Style"); }

void CLabelStylePage::SetControl(CResultControl* control)
{
    // The element name is checked before the cast because static_cast does not test the type. Any
    // other control, or null, leaves the page without a label.
    m_pLabel =
        control != nullptr && control->GetElementName() == "label" ? static_cast<CResultLabel*>(control) : nullptr;
}

bool CLabelStylePage::OnInitDialog()
{
    CBaseSettingsPage::OnInitDialog();
    TranslateDesignerTexts(*this);
    // The pattern also accepts an empty field, but no sign, so a negative number cannot be typed.
    const QRegularExpression digits(QStringLiteral("[0-9]*"));
    for (auto [edit, spin] : {std::pair{kBorderWidth, kBorderWidthSpin}, std::pair{kBorderMargin, kBorderMarginSpin}}) {
        PageItem<QLineEdit>(*this, edit)->setValidator(new QRegularExpressionValidator(digits, this));
        // The range binds the arrows; the validator looks at digits and not at size, so 500 can
        // still be typed.
        PageItem<CSpinButtonCtrl>(*this, spin)->SetRange(0, 400);
    }
    if (m_pLabel == nullptr)
        return true;
    CResultTheme* theme = m_pLabel->GetTheme();
    // No default entry is offered here, so a name that the theme does not have leaves the box
    // without a selection.
    PageItem<CFontComboBox>(*this, kFont)->Fill(theme, m_pLabel->m_font, false, "");
    // Of the three colours, only the background gets the extra entry, labelled as transparent.
    PageItem<CColorComboBox>(*this, kBgColor)
        ->Fill(theme, m_pLabel->m_bgColor, true, TranslateKey("lgLabel_Transparent"));
    PageItem<CColorComboBox>(*this, kColor)->Fill(theme, m_pLabel->m_color, false, "");
    PageItem<CColorComboBox>(*this, kBorderColor)->Fill(theme, m_pLabel->m_borderColor, false, "");
    // The numbers as stored, also beyond the arrows' range.
    PageItem<QLineEdit>(*this, kBorderWidth)->setText(QString::number(m_pLabel->m_nBorderWidth));
    PageItem<QLineEdit>(*this, kBorderMargin)->setText(QString::number(m_pLabel->m_nBorderMargin));
    FillAlignment(PageItem<CUTF8ComboBox>(*this, kHorizontal), kHorizontalChoices, m_pLabel->m_nAlignment);
    FillAlignment(PageItem<CUTF8ComboBox>(*this, kVertical), kVerticalChoices, m_pLabel->m_nAlignment);
    return true;
}

void CLabelStylePage::Apply()
{
    if (m_pLabel == nullptr)
        return;
    // The value is put together anew from both lists: Center with Bottom gives 1 | 8 = 9.
    m_pLabel->m_nAlignment = SelectedFlag(PageItem<CUTF8ComboBox>(*this, kHorizontal)) |
                             SelectedFlag(PageItem<CUTF8ComboBox>(*this, kVertical));
    m_pLabel->m_font = PageItem<CFontComboBox>(*this, kFont)->GetSelectedValue();
    m_pLabel->m_bgColor = PageItem<CColorComboBox>(*this, kBgColor)->GetSelectedValue();
    m_pLabel->m_color = PageItem<CColorComboBox>(*this, kColor)->GetSelectedValue();
    m_pLabel->m_borderColor = PageItem<CColorComboBox>(*this, kBorderColor)->GetSelectedValue();
    m_pLabel->m_nBorderWidth = LeadingNumber(QStringToUtf8(PageItem<QLineEdit>(*this, kBorderWidth)->text()));
    m_pLabel->m_nBorderMargin = LeadingNumber(QStringToUtf8(PageItem<QLineEdit>(*this, kBorderMargin)->text()));
}

}  // namespace ravelo
