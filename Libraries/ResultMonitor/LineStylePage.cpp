/*
 * Edits the width, colour and two flag options of one line element. SetControl chooses the line,
 * OnInitDialog loads its values into the controls and Apply stores them again, so SetControl has
 * to come before the other two. The controls are found by the ids under which BuildLineStylePage
 * created them. Without a line the page still opens, but loads and stores nothing.
 */
#include "Libraries/ResultMonitor/LineStylePage.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "Libraries/ResultMonitor/ColorComboBox.h"
#include "Libraries/ResultMonitor/DesignerDialog.h"
#include "Libraries/ResultMonitor/DesignerPages.h"
#include "Libraries/ResultMonitor/ResultLine.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/SpinButtonCtrl.h"

namespace ravelo {

namespace {

void BuildLineStylePage(CZTLDialog& d)
{
    using Page = CLineStylePage;
    auto* column = new QVBoxLayout(&d);
    auto* general = new QGroupBox(QStringLiteral("lgLabel_General"), &d);
    auto* grid = new QGridLayout(general);
    pagelayout::AddRow(d, grid, 0, "lgLabel_Select_a_Color:", DialogControl<CColorComboBox>(d, Page::kColor));
    pagelayout::AddRow(d, grid, 1,
                       "lgLabel_Select_Line_Width:", pagelayout::NumberField(d, Page::kWidth, Page::kWidthSpin));
    // The check boxes bring their own caption, so each spans both grid columns instead of going
    // through AddRow.
    grid->addWidget(DialogControl<QCheckBox>(d, Page::kUseFlagColor, "lgButton_Use_Flag_Color"), 2, 0, 1, 2);
    grid->addWidget(DialogControl<QCheckBox>(d, Page::kUseFlagImage, "lgButton_Use_Flag_Image"), 3, 0, 1, 2);
    column->addWidget(general);
    column->addStretch(1);
}

}  // namespace

CLineStylePage::CLineStylePage(QWidget* parent) : CBaseSettingsPage(kTemplateId, parent)
{
    // Registers the builder once, when the first page is created; later pages skip it.
    static const bool registered = [] {
        RegisterDialogTemplate(kTemplateId, BuildLineStylePage);
        return true;
    }();
    (void)registered;
}

std::string CLineStylePage::GetCaption() { return TranslateKey("lgLabel_Style"); }

void CLineStylePage::SetControl(CResultControl* control)
{
    // The name test comes before the cast, which does not check the type. Null or another element
    // leaves m_pLine null.
    m_pLine = control != nullptr && control->GetElementName() == "line" ? static_cast<CResultLine*>(control) : nullptr;
}

bool CLineStylePage::OnInitDialog()
{
    CBaseSettingsPage::OnInitDialog();
    TranslateDesignerTexts(*this);
    auto* width = PageItem<QLineEdit>(*this, kWidth);
    // Digits or nothing can be typed, so no negative width. The page is the validator's parent and
    // deletes it.
    width->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
    if (m_pLine == nullptr)
        return true;
    width->setText(QString::number(m_pLine->m_nLineWidth));
    // Limits the arrows; the validator sets no upper bound for typed numbers.
    PageItem<CSpinButtonCtrl>(*this, kWidthSpin)->SetRange(0, 400);
    PageItem<CColorComboBox>(*this, kColor)->Fill(m_pLine->GetTheme(), m_pLine->m_lineColor, false, "");
    // The options are stored as numbers, and a value other than 0 shows as checked.
    PageItem<QCheckBox>(*this, kUseFlagColor)->setChecked(m_pLine->m_bUseFlagColor != 0);
    PageItem<QCheckBox>(*this, kUseFlagImage)->setChecked(m_pLine->m_bUseFlagImage != 0);
    return true;
}

void CLineStylePage::Apply()
{
    if (m_pLine == nullptr)
        return;
    m_pLine->m_nLineWidth = LeadingNumber(QStringToUtf8(PageItem<QLineEdit>(*this, kWidth)->text()));
    m_pLine->m_lineColor = PageItem<CColorComboBox>(*this, kColor)->GetSelectedValue();
    // Both options are handed over in one call to the line, unlike the width and colour, which are
    // written straight into its fields.
    m_pLine->SetFlagOptions(PageItem<QCheckBox>(*this, kUseFlagColor)->isChecked(),
                            PageItem<QCheckBox>(*this, kUseFlagImage)->isChecked());
}

}  // namespace ravelo
