/*
 * Wraps the run page and the layout page of one table in a dialog with OK and Cancel, and passes
 * both the same table and CRMComm pointers. The pages are made in OnInitDialog, so their getters
 * return null before that.
 */
#include "Libraries/Printing/TableProperties.h"

#include <QGridLayout>
#include <QTabWidget>

#include "Libraries/Printing/TableLayoutPage.h"
#include "Libraries/Printing/TableRunPage.h"
#include "console/controls/ControlsLanguageTexts.h"

namespace ravelo {

namespace {

void BuildTableProperties(CZTLDialog& d)
{
    d.setWindowTitle(QStringLiteral("lgTitle_Table_Properties"));
    auto* grid = new QGridLayout(&d);
    grid->addWidget(DialogControl<QTabWidget>(d, CTableProperties::kTabs), 0, 0);
    grid->addLayout(DialogOkCancel(d), 1, 0);
}

}  // namespace

CTableProperties::CTableProperties(CRMComm* rmComm, CTable* table, QWidget* parent)
    : CZTLDialog(kTemplateId, parent), m_rmComm(rmComm), m_table(table)
{
    static const bool registered = [] {
        RegisterDialogTemplate(kTemplateId, BuildTableProperties);
        return true;
    }();
    (void)registered;
}

bool CTableProperties::OnInitDialog()
{
    if (!CZTLDialog::OnInitDialog())
        return false;
    auto* tabs = GetDlgItem<QTabWidget>(kTabs);
    m_runPage = new CTableRunPage(tabs);
    // The table is set before Create because the page's OnInitDialog reads the table to fill its
    // controls.
    m_runPage->SetTable(m_rmComm, m_table);
    m_runPage->Create();
    m_layoutPage = new CTableLayoutPage(tabs);
    m_layoutPage->SetTable(m_rmComm, m_table);
    m_layoutPage->Create();
    tabs->addTab(m_runPage, QString::fromStdString(TranslateKey("lgTitle_Run_Properties")));
    tabs->addTab(m_layoutPage, QString::fromStdString(TranslateKey("lgTitle_Layout_Properties")));
    tabs->setCurrentIndex(0);
    return true;
}

// Both pages write through the same table pointer, and the dialog ends only after both are done.
void CTableProperties::OnOK()
{
    m_runPage->ApplyRunSettings();
    m_layoutPage->ApplyLayoutSettings();
    EndDialog(IDOK);
}

void CTableProperties::OnCancel()
{
    // ApplyRunSettings empties the tree itself at its end; Cancel skips that method and has to do
    // it here.
    m_runPage->ClearTree();
    EndDialog(IDCANCEL);
}

}  // namespace ravelo
