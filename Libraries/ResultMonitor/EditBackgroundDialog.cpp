/*
 * Edits a background's colour, picture path and original-size flag in a modal dialog. OnInitDialog
 * copies the three values into the controls, OnBrowse changes just the path shown in the edit, and
 * OnOK copies all three back. The background therefore stays unchanged until OK, even after a
 * picture has been chosen. Theme and background are borrowed pointers that must outlive the
 * dialog.
 */
#include "Libraries/ResultMonitor/EditBackgroundDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

#include "Libraries/ResultMonitor/ColorComboBox.h"
#include "Libraries/ResultMonitor/DesignerDialog.h"
#include "Libraries/ResultMonitor/ResultBackground.h"
#include "Libraries/ResultMonitor/ResultTheme.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/FileDialog.h"
#include "console/controls/UTF8Controls.h"
#include "console/controls/ZTLStatic.h"

namespace ravelo {

namespace {

// The image row needs three grid columns for label, edit and button, so the colour box and the
// check box span columns 1 and 2 to line up with it.
void BuildEditBackgroundDialog(CZTLDialog& d)
{
    d.setWindowTitle(QStringLiteral("lgTitle_Background"));
    QVBoxLayout* column = AddDesignerHeader(d, 19512, "lgLabel_Background_Settings");

    auto* group = new QGroupBox(QStringLiteral("lgLabel_General"), &d);
    auto* grid = new QGridLayout(group);
    grid->addWidget(DialogControl<CZTLStatic>(d, 19545, "lgLabel_Color"), 0, 0);
    auto* colour = DialogControl<CColorComboBox>(d, CEditBackgroundDialog::kColor);
    colour->setMinimumWidth(260);
    grid->addWidget(colour, 0, 1, 1, 2);
    grid->addWidget(DialogControl<CZTLStatic>(d, 19588, "lgLabel_Image"), 1, 0);
    grid->addWidget(DialogControl<CUTF8Edit>(d, CEditBackgroundDialog::kPicture), 1, 1);
    grid->addWidget(DialogControl<CUTF8Button>(d, CEditBackgroundDialog::kBrowse, "lgButton_Browse"), 1, 2);
    grid->addWidget(DialogControl<QCheckBox>(d, CEditBackgroundDialog::kOriginalSize, "lgButton_Use_Original_Size"), 2,
                    1, 1, 2);
    AddDesignerBody(d, column, group);
}

}  // namespace

CEditBackgroundDialog::CEditBackgroundDialog(CResultTheme* theme, CResultBackground* background, QWidget* parent)
    : CZTLDialog(kTemplateId, parent), m_pTheme(theme), m_pBackground(background)
{
    // The builder is registered once, by the first dialog constructed.
    static const bool registered = [] {
        RegisterDialogTemplate(kTemplateId, BuildEditBackgroundDialog);
        return true;
    }();
    (void)registered;
}

bool CEditBackgroundDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    TranslateDesignerTexts(*this);
    Item<CZTLStatic>(kHeaderPicture)->SetPng(kHeaderPng);
    // Connected before the null test below, so Browse also works when there is no background to
    // edit.
    QObject::connect(Item<CUTF8Button>(kBrowse), &QPushButton::clicked, this, [this] { OnBrowse(); });
    if (m_pBackground == nullptr)
        return true;
    Item<CColorComboBox>(kColor)->Fill(m_pTheme, m_pBackground->GetColor(), false, "");
    SetControlText(Item<QWidget>(kPicture), Utf8ToQString(m_pBackground->GetPictureFile()));
    Item<QCheckBox>(kOriginalSize)->setChecked(m_pBackground->GetPictureOriginalSize());
    return true;
}

void CEditBackgroundDialog::OnBrowse()
{
    // The translated label stands before the bar and its patterns after it, and the double bar
    // ends the list. A translation that contained a bar would break this up.
    const std::string filter = TranslateKey("lgLabel_Picture_Files") + " |*.gif;*.jpeg;*.jpg;*.png;*.bmp; *.gif||";
    // A null theme is accepted here; the folder is then simply left empty.
    const std::string folder = m_pTheme != nullptr ? m_pTheme->GetPicturesFolder() : std::string();
    CFileDialog dialog(true, folder, OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST, filter, this);
    dialog.m_strTitle = TranslateKey("lgTitle_Open_Picture");
    // The chosen path as it stands; the process's current folder is never changed.
    if (dialog.DoModal() == IDOK)
        SetControlText(Item<QWidget>(kPicture), Utf8ToQString(dialog.GetPathName()));
}

void CEditBackgroundDialog::OnOK()
{
    // The controls are read after this call, so OnOK relies on EndDialog leaving the child widgets
    // in place. Coming first, it also closes the dialog when there is no background to store to.
    EndDialog(IDOK);
    if (m_pBackground == nullptr)
        return;
    m_pBackground->SetColor(Item<CColorComboBox>(kColor)->GetSelectedValue(), false);
    // Stores the text of the edit as it stands, whether typed or browsed; nothing here checks that
    // the file exists.
    m_pBackground->SetPicture(QStringToUtf8(GetControlText(Item<QWidget>(kPicture))));
    m_pBackground->SetPictureOriginalSize(Item<QCheckBox>(kOriginalSize)->isChecked());
}

}  // namespace ravelo
