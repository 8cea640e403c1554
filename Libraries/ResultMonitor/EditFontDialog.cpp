/*
 * Works on its own LOGFONTW copy of one theme font and hands it to the entry on OK. StartFont
 * seeds the copy, OnSample replaces it with the font chosen in the modal QFontDialog, and
 * ShowSample refreshes the sample from it. OnOK is the first step that writes to the theme.
 */
#include "Libraries/ResultMonitor/EditFontDialog.h"

#include <QFontDialog>

#include "Libraries/ResultMonitor/DesignerDialog.h"
#include "Libraries/ResultMonitor/ResultTheme.h"
#include "console/controls/FontConversion.h"
#include "console/controls/UITheme.h"
#include "console/controls/UTF8Controls.h"

namespace ravelo {

namespace {

void BuildEditFontDialog(CZTLDialog& d)
{
    auto* sample = DialogControl<CUTF8Static>(d, CEditFontDialog::kSample, "SAMPLE");
    sample->setAlignment(Qt::AlignCenter);
    themeentry::Build(d, "lgTitle_Font", "lgLabel_Select_a_Font", "lgLabel_Double_Click_To_Change_the_Font", sample);
}

LOGFONTW StartFont(const CFontInfo* entry)
{
    // An entry's own font wins over the UI theme's; with neither at hand the start is a
    // value-initialised LOGFONTW.
    if (entry != nullptr)
        return entry->GetLogFont();
    return g_pUITheme != nullptr ? LogFontFromFont(g_pUITheme->m_pFontNormal) : LOGFONTW{};
}

}  // namespace

CEditFontDialog::CEditFontDialog(CResultTheme* theme, CFontInfo* entry, QWidget* parent)
    : CZTLDialog(kTemplateId, parent), m_pTheme(theme), m_pEntry(entry), m_logFont(StartFont(entry))
{
    static const bool registered = [] {
        RegisterDialogTemplate(kTemplateId, BuildEditFontDialog);
        return true;
    }();
    (void)registered;
}

bool CEditFontDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    themeentry::Init(*this, m_pEntry != nullptr ? &m_pEntry->m_name : nullptr, kHeaderPng, kSample,
                     [this] { OnSample(); });
    ShowSample();
    return true;
}

void CEditFontDialog::ShowSample()
{
    // m_font is derived from m_logFont, so a change of m_logFont has to be followed by a call of
    // this method, or the sample shows the old font.
    m_font = FontFromLogFont(m_logFont);
    findChild<QWidget*>(QString::number(kSample))->setFont(m_font);
}

void CEditFontDialog::OnSample()
{
    QFontDialog dialog(FontFromLogFont(m_logFont), this);
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_logFont = LogFontFromFont(dialog.selectedFont());
    ShowSample();
}

void CEditFontDialog::OnOK()
{
    if (m_pEntry == nullptr) {
        // A refused name returns with m_logFont intact, so the user can type another name without
        // choosing the font again.
        CFontInfo* entry = m_pTheme->FindOrAddFont(themeentry::TypedName(*this));
        if (entry == nullptr) {
            themeentry::RefuseName(*this);
            return;
        }
        m_pEntry = entry;
    }
    m_pEntry->SetLogFont(m_logFont);
    EndDialog(IDOK);
}

}  // namespace ravelo
