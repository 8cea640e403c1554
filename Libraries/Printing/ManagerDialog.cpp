/*
 * Lays out a form with a header and a footer name and applies both to the window's workspace on
 * OK. A name set from outside is split at its last backslash into a folder member and the text of
 * an edit, and OnOK joins the halves again. Without a window or a workspace, OK just hides the
 * dialog.
 */
#include "Libraries/Printing/ManagerDialog.h"

#include <QGridLayout>

#include "Libraries/Printing/MainWnd.h"
#include "Libraries/Printing/Workspace.h"
#include "console/controls/ZTLButton.h"
#include "console/controls/ZTLStatic.h"

namespace ravelo {

namespace {

void BuildManagerDialog(CZTLDialog& d)
{
    d.setWindowTitle(QStringLiteral("lgTitle_PrintHeaderFooter"));
    auto* grid = new QGridLayout(&d);
    grid->addWidget(DialogControl<CZTLStatic>(d, 17706, "lgLabel_PrintHeader"), 0, 0);
    auto* header = DialogControl<CUTF8Edit>(d, CManagerDialog::kHeaderEdit);
    header->setMinimumWidth(260);
    grid->addWidget(header, 0, 1);
    grid->addWidget(DialogControl<CZTLStatic>(d, 17708, "lgLabel_PrintFooter"), 1, 0);
    grid->addWidget(DialogControl<CUTF8Edit>(d, CManagerDialog::kFooterEdit), 1, 1);
    // Kept for the ids; never shown.
    DialogControl<CZTLButton>(d, 17711, "...")->hide();
    DialogControl<CZTLButton>(d, 17713, "...")->hide();
    DialogControl<CZTLButton>(d, 17704, "lgButton_Printer_Settings")->hide();
    grid->addLayout(DialogOkCancel(d), 2, 0, 1, 2);
}

}  // namespace

CManagerDialog::CManagerDialog(CMainWnd* window, QWidget* parent) : CZTLDialog(kTemplateId, parent), m_window(window)
{
    // Registration runs once, when the first dialog is constructed; later ones skip it.
    static const bool registered = [] {
        RegisterDialogTemplate(kTemplateId, BuildManagerDialog);
        return true;
    }();
    (void)registered;
}

// The backslash stays with the folder, so folder plus edit text gives the name back: "a\b.txt"
// becomes "a\" and "b.txt". A name without one clears the folder, or OK would put the previous
// folder in front of it.
void CManagerDialog::SetName(int editId, std::string& folder, const std::string& name)
{
    const size_t cut = name.rfind('\\');
    folder = cut == std::string::npos ? std::string() : name.substr(0, cut + 1);
    SetControlText(GetDlgItem(editId), QString::fromStdString(cut == std::string::npos ? name : name.substr(cut + 1)));
}

void CManagerDialog::SetHeaderName(const std::string& name) { SetName(kHeaderEdit, m_headerFolder, name); }

void CManagerDialog::SetFooterName(const std::string& name) { SetName(kFooterEdit, m_footerFolder, name); }

void CManagerDialog::OnOK()
{
    const std::string header = m_headerFolder + GetControlText(GetDlgItem(kHeaderEdit)).toStdString();
    const std::string footer = m_footerFolder + GetControlText(GetDlgItem(kFooterEdit)).toStdString();
    CWorkspace* workspace = m_window != nullptr ? m_window->GetWorkspace() : nullptr;
    if (workspace != nullptr) {
        workspace->SetLinkedNames(header, footer);
        m_window->SetModified(true);
        // Both removals come before the requests, so they cannot take out objects that the new
        // templates bring.
        workspace->RemoveHeaderObjects();
        workspace->RemoveFooterObjects();
        workspace->RequestLinked(header);
        workspace->RequestLinked(footer);
    }
    hide();
}

}  // namespace ravelo
