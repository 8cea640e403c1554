/*
 * Puts two colour pickers on a settings tab and moves their values to and from one CResultColor.
 * SetControl chooses the object, OnInitDialog fills the pickers from it and Apply stores the
 * picks, so SetControl has to run before OnInitDialog or the pickers stay unfilled. The page holds
 * a bare pointer and owns nothing, so the control must live for as long as the page may still read
 * or write it.
 */
#include "Libraries/ResultMonitor/ColorStylePage.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

#include "Libraries/ResultMonitor/ColorComboBox.h"
#include "Libraries/ResultMonitor/DesignerDialog.h"
#include "Libraries/ResultMonitor/DesignerPages.h"
#include "Libraries/ResultMonitor/ResultColor.h"
#include "console/controls/ControlsLanguageTexts.h"

namespace ravelo {

namespace {

void BuildColorStylePage(CZTLDialog& d)
{
    using Page = CColorStylePage;
    auto* column = new QVBoxLayout(&d);
    auto* group = new QGroupBox(QStringLiteral("lgLabel_General"), &d);
    auto* grid = new QGridLayout(group);
    pagelayout::AddRow(d, grid, 0, "lgLabel_Type:", DialogControl<CUTF8ComboBox>(d, Page::kType));
    pagelayout::AddRow(d, grid, 1,
                       "lgLabel_Select_a_Begin_Color:", DialogControl<CColorComboBox>(d, Page::kBeginColor));
    pagelayout::AddRow(d, grid, 2, "lgLabel_Select_an_End_Color:", DialogControl<CColorComboBox>(d, Page::kEndColor));
    column->addWidget(group);
    column->addStretch(1);
}

}  // namespace

CColorStylePage::CColorStylePage(QWidget* parent) : CBaseSettingsPage(kTemplateId, parent)
{
    // A function-local static is initialised once, so the first page constructed registers the
    // builder and later ones skip it.
    static const bool registered = [] {
        RegisterDialogTemplate(kTemplateId, BuildColorStylePage);
        return true;
    }();
    (void)registered;
}

std::string CColorStylePage::GetCaption() { return TranslateKey("lgLabel_Style"); }

void CColorStylePage::SetControl(CResultControl* control)
{
    // The name is tested before the static_cast because the cast checks nothing at run time. Null
    // or another kind of control gives null, and the page then neither loads nor stores.
    m_pColor =
        control != nullptr && control->GetElementName() == "color" ? static_cast<CResultColor*>(control) : nullptr;
}

bool CColorStylePage::OnInitDialog()
{
    CBaseSettingsPage::OnInitDialog();
    TranslateDesignerTexts(*this);
    if (m_pColor == nullptr)
        return true;
    PageItem<CColorComboBox>(*this, kBeginColor)->Fill(m_pColor->GetTheme(), m_pColor->m_beginColor, false, "");
    PageItem<CColorComboBox>(*this, kEndColor)->Fill(m_pColor->GetTheme(), m_pColor->m_endColor, false, "");
    return true;
}

void CColorStylePage::Apply()
{
    if (m_pColor == nullptr)
        return;
    m_pColor->m_beginColor = PageItem<CColorComboBox>(*this, kBeginColor)->GetSelectedValue();
    m_pColor->m_endColor = PageItem<CColorComboBox>(*this, kEndColor)->GetSelectedValue();
}

}  // namespace ravelo
