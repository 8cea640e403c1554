/*
 * Shows the four position texts of a control and writes them back unchanged in form, with no
 * parsing or range check here. OnInitDialog and Apply both find the edits by id and both ask
 * IsResizable, so a width or height that could not be edited is not stored either. Without a
 * control the page stays empty and Apply does nothing.
 */
#include "Libraries/ResultMonitor/PositionPage.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

#include "Libraries/ResultMonitor/DesignerDialog.h"
#include "Libraries/ResultMonitor/ResultControl.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/UTF8Controls.h"

namespace ravelo {

namespace {

// Pairs an edit's id with its label; the order here is the order of the rows on the page.
constexpr struct {
    int id;
    const char* label;
} kFields[] = {{CPositionPage::kX, "lgLabel_X:"},
               {CPositionPage::kY, "lgLabel_Y:"},
               {CPositionPage::kWidth, "lgLabel_Width:"},
               {CPositionPage::kHeight, "lgLabel_Height:"}};

void BuildPositionPage(CZTLDialog& d)
{
    auto* column = new QVBoxLayout(&d);
    auto* group = new QGroupBox(QStringLiteral("lgLabel_General"), &d);
    auto* grid = new QGridLayout(group);
    int row = 0;
    for (const auto& field : kFields) {
        grid->addWidget(DialogControl<CUTF8Static>(d, -1, field.label), row, 0);
        auto* edit = DialogControl<CUTF8Edit>(d, field.id);
        edit->setMinimumWidth(260);
        // The row advances only with the edit, after the label has been placed, so the two share a
        // line.
        grid->addWidget(edit, row++, 1);
    }
    column->addWidget(group);
    column->addStretch(1);
}

}  // namespace

CPositionPage::CPositionPage(QWidget* parent) : CBaseSettingsPage(kTemplateId, parent)
{
    // Registers the template once, with the first page constructed.
    static const bool registered = [] {
        RegisterDialogTemplate(kTemplateId, BuildPositionPage);
        return true;
    }();
    (void)registered;
}

std::string CPositionPage::GetCaption() { return TranslateKey("lgLabel_Position"); }

bool CPositionPage::OnInitDialog()
{
    CBaseSettingsPage::OnInitDialog();
    TranslateDesignerTexts(*this);
    if (m_pControl == nullptr)
        return true;
    // The lookup depends on the object name being the decimal id: kX is found as "19506". The
    // result is used without a null test, so the ids in kFields must cover the four used here.
    auto edit = [this](int id) { return findChild<QLineEdit*>(QString::number(id)); };
    edit(kX)->setText(Utf8ToQString(m_pControl->m_xpos));
    edit(kY)->setText(Utf8ToQString(m_pControl->m_ypos));
    edit(kWidth)->setText(Utf8ToQString(m_pControl->m_width));
    edit(kHeight)->setText(Utf8ToQString(m_pControl->m_height));
    edit(kWidth)->setEnabled(m_pControl->IsResizable());
    edit(kHeight)->setEnabled(m_pControl->IsResizable());
    return true;
}

void CPositionPage::Apply()
{
    if (m_pControl == nullptr)
        return;
    auto text = [this](int id) { return QStringToUtf8(findChild<QLineEdit*>(QString::number(id))->text()); };
    m_pControl->m_xpos = text(kX);
    m_pControl->m_ypos = text(kY);
    // X and Y are already stored at this point, so a control of fixed size can still be moved.
    if (!m_pControl->IsResizable())
        return;
    m_pControl->m_width = text(kWidth);
    m_pControl->m_height = text(kHeight);
}

}  // namespace ravelo
