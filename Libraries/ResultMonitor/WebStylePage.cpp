/*
 * Edits what a web control shows, an address or page code. SetControl picks the control and
 * OnInitDialog fills the fields from it, so the control has to be set first. Apply completes the
 * address, writes all values back and then has EnableControls match the fields to the chosen radio
 * button. A click on either radio button runs Apply.
 */
#include "Libraries/ResultMonitor/WebStylePage.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "Libraries/ResultMonitor/DesignerDialog.h"
#include "Libraries/ResultMonitor/DesignerPages.h"
#include "Libraries/ResultMonitor/ResultWebControl.h"
#include "console/controls/ControlsLanguageTexts.h"

namespace ravelo {

namespace {

void BuildWebStylePage(CZTLDialog& d)
{
    using Page = CWebStylePage;
    auto* column = new QVBoxLayout(&d);
    auto* group = new QGroupBox(QStringLiteral("lgLabel_WebPage"), &d);
    auto* grid = new QGridLayout(group);
    grid->addWidget(DialogControl<QRadioButton>(d, Page::kUseUrl, "lgLabel_WebControlUseUrl"), 0, 0, 1, 2);
    auto* url = DialogControl<CUTF8Edit>(d, Page::kUrl);
    url->setMinimumWidth(380);
    grid->addWidget(url, 1, 1);
    grid->addWidget(DialogControl<QCheckBox>(d, Page::kLocalUrl, "lgLabel_Local_address"), 2, 1);
    grid->addWidget(DialogControl<QRadioButton>(d, Page::kUseCode, "lgLabel_WebControlUseCode"), 3, 0, 1, 2);
    auto* code = DialogControl<QPlainTextEdit>(d, Page::kCode);
    code->setMinimumHeight(160);
    grid->addWidget(code, 4, 1);
    // Column 0 holds nothing but the radio buttons, which span both columns. Its 20 pixels indent
    // the fields below them.
    grid->setColumnMinimumWidth(0, 20);
    column->addWidget(group);
    column->addStretch(1);
}

}  // namespace

CWebStylePage::CWebStylePage(QWidget* parent) : CBaseSettingsPage(kTemplateId, parent)
{
    // Runs for the first page constructed and not again, so the template is registered once.
    static const bool registered = [] {
        RegisterDialogTemplate(kTemplateId, BuildWebStylePage);
        return true;
    }();
    (void)registered;
}

std::string CWebStylePage::GetCaption() { return TranslateKey("lgLabel_View"); }

void CWebStylePage::SetControl(CResultControl* control)
{
    // The name test guards the static_cast. Anything but a "web" element, null included, clears
    // the pointer.
    m_pWeb =
        control != nullptr && control->GetElementName() == "web" ? static_cast<CResultWebControl*>(control) : nullptr;
}

bool CWebStylePage::OnInitDialog()
{
    CBaseSettingsPage::OnInitDialog();
    TranslateDesignerTexts(*this);
    auto* useUrl = PageItem<QRadioButton>(*this, kUseUrl);
    auto* useCode = PageItem<QRadioButton>(*this, kUseCode);
    if (m_pWeb != nullptr) {
        PageItem<QLineEdit>(*this, kUrl)->setText(Utf8ToQString(m_pWeb->m_url));
        PageItem<QPlainTextEdit>(*this, kCode)->setPlainText(Utf8ToQString(m_pWeb->m_code));
        useUrl->setChecked(m_pWeb->m_nMode == CResultWebControl::kAddress);
        useCode->setChecked(m_pWeb->m_nMode == CResultWebControl::kCode);
        PageItem<QCheckBox>(*this, kLocalUrl)->setChecked(m_pWeb->m_bLocalUrl);
    } else {
        // Without a control there is no mode to read, so the address is preselected and its fields
        // are usable.
        useUrl->setChecked(true);
    }
    // Has to follow the setChecked calls, since it reads the radio buttons to decide what is
    // enabled.
    EnableControls();
    // The signal is clicked, which setChecked does not emit, so filling the page above cannot
    // trigger Apply.
    for (QRadioButton* radio : {useUrl, useCode})
        connect(radio, &QRadioButton::clicked, this, [this] { Apply(); });
    return true;
}

void CWebStylePage::EnableControls()
{
    const bool address = PageItem<QRadioButton>(*this, kUseUrl)->isChecked();
    PageItem(*this, kLocalUrl)->setEnabled(address);
    PageItem(*this, kUrl)->setEnabled(address);
    // Testing both buttons matters when neither is checked: the code field is then disabled along
    // with the address fields.
    PageItem(*this, kCode)->setEnabled(!address && PageItem<QRadioButton>(*this, kUseCode)->isChecked());
}

void CWebStylePage::Apply()
{
    auto* edit = PageItem<QLineEdit>(*this, kUrl);
    QString url = edit->text();
    const bool local = PageItem<QCheckBox>(*this, kLocalUrl)->isChecked();
    // Text that is empty, marked local or already holds one of the schemes is left alone. A bare
    // host name gets the prefix, and the field is rewritten so that it shows what is stored.
    if (!url.isEmpty() && !local && !url.contains(QLatin1String("http://")) &&
        !url.contains(QLatin1String("https://"))) {
        url.prepend(QLatin1String("http://"));
        edit->setText(url);
    }
    // Only the storing depends on a control. Without one, the address is still completed and the
    // fields are still enabled to match.
    if (m_pWeb != nullptr) {
        m_pWeb->m_url = QStringToUtf8(url);
        m_pWeb->m_bLocalUrl = local;
        // Address and code are both stored whatever the mode, so switching between them loses
        // neither text.
        m_pWeb->m_code = QStringToUtf8(PageItem<QPlainTextEdit>(*this, kCode)->toPlainText());
        m_pWeb->m_nMode = PageItem<QRadioButton>(*this, kUseUrl)->isChecked() ? CResultWebControl::kAddress
                                                                              : CResultWebControl::kCode;
    }
    EnableControls();
}

}  // namespace ravelo
