/*
 * Lets the user pick one theme colour and stores it only on OK. The constructor parses the entry's
 * text into m_color, OnInitDialog shows that in the sample, and OnSample replaces m_color alone.
 * OnOK is the one place here that writes to the theme: it finds or makes the entry when none was
 * given, then stores m_color as text.
 */
#include "Libraries/ResultMonitor/EditColorDialog.h"

#include <QColorDialog>

#include "Libraries/ResultMonitor/DesignerDialog.h"
#include "Libraries/ResultMonitor/ResultTexts.h"
#include "Libraries/ResultMonitor/ResultTheme.h"
#include "console/controls/ZTLStatic.h"

namespace ravelo {

namespace {

void BuildEditColorDialog(CZTLDialog& d)
{
    auto* sample = DialogControl<CZTLStatic>(d, CEditColorDialog::kSample);
    themeentry::Build(d, "lgTitle_Color", "lgLabel_Select_a_Color", "lgLabel_Double_Click_to_Change_Color", sample);
}

}  // namespace

CEditColorDialog::CEditColorDialog(CResultTheme* theme, CColorInfo* entry, QWidget* parent)
    : CZTLDialog(kTemplateId, parent), m_pTheme(theme), m_pEntry(entry)
{
    static const bool registered = [] {
        RegisterDialogTemplate(kTemplateId, BuildEditColorDialog);
        return true;
    }();
    (void)registered;
    if (entry != nullptr)
        (void)TextToColor(entry->m_value, m_color);
}

bool CEditColorDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    themeentry::Init(*this, m_pEntry != nullptr ? &m_pEntry->m_name : nullptr, kHeaderPng, kSample,
                     [this] { OnSample(); });
    ShowSample();
    return true;
}

void CEditColorDialog::ShowSample() { findChild<CZTLStatic*>(QString::number(kSample))->SetBkColor(m_color); }

void CEditColorDialog::OnSample()
{
    QColorDialog dialog(QColor(GetRValue(m_color), GetGValue(m_color), GetBValue(m_color)), this);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QColor chosen = dialog.selectedColor();
    m_color = RGB(chosen.red(), chosen.green(), chosen.blue());
    ShowSample();
}

void CEditColorDialog::OnOK()
{
    if (m_pEntry == nullptr) {
        // The name is looked up only now, so a cancelled dialog adds no entry. A refused name
        // returns before EndDialog, with m_color kept for the next try.
        CColorInfo* entry = m_pTheme->FindOrAddColor(themeentry::TypedName(*this));
        if (entry == nullptr) {
            themeentry::RefuseName(*this);
            return;
        }
        // GetEntry hands this entry to the caller once the dialog has closed.
        m_pEntry = entry;
    }
    m_pEntry->m_value = ColorToText(m_color);
    EndDialog(IDOK);
}

}  // namespace ravelo
