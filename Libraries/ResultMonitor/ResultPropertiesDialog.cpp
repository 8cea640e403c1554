/*
 * Edits one control through a set of tabbed settings pages, applying changes as the user moves
 * between tabs. SetControl keeps the control's XML as a snapshot, and OnCancel loads it back to
 * undo what the pages have already applied. Pages are borrowed: they are added before the dialog
 * is initialised, placed in the tab control by OnInitDialog and released again by the destructor.
 * The position in the page list is also the tab index.
 */
#include "Libraries/ResultMonitor/ResultPropertiesDialog.h"

#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "Libraries/ResultMonitor/BaseSettingsPage.h"
#include "Libraries/ResultMonitor/ResultControl.h"
#include "console/controls/UTF8Controls.h"
#include "framework/kernel/XmlDocument.h"

namespace ravelo {

namespace {

void BuildResultPropertiesDialog(CZTLDialog& d)
{
    d.setWindowTitle(QStringLiteral("lgTitle_Properties"));
    auto* column = new QVBoxLayout(&d);
    column->addWidget(DialogControl<QTabWidget>(d, CResultPropertiesDialog::kTabs), 1);
    column->addLayout(DialogOkCancel(d));
}

}  // namespace

void CBaseSettingsPage::NotifySheet()
{
    // The sheet is set in OnInitDialog; before that a page's notification does nothing.
    if (m_pSheet != nullptr)
        m_pSheet->OnCommand(kRefreshCommand);
}

CResultPropertiesDialog::CResultPropertiesDialog(QWidget* parent) : CZTLDialog(kTemplateId, parent)
{
    // The static initialiser registers the template once, however many dialogs are created.
    static const bool registered = [] {
        RegisterDialogTemplate(kTemplateId, BuildResultPropertiesDialog);
        return true;
    }();
    (void)registered;
}

CResultPropertiesDialog::~CResultPropertiesDialog()
{
    // Only the pages still alive are in the tab control: one destroyed earlier has left it.
    QTabWidget* tabs = Tabs();
    if (tabs == nullptr)
        return;
    // Removing tabs moves the selection: no page is applied after OK or Cancel.
    QObject::disconnect(tabs, nullptr, this, nullptr);
    m_pCurrent = nullptr;
    while (tabs->count() > 0) {
        QWidget* page = tabs->widget(0);
        tabs->removeTab(0);
        // removeTab leaves the page a child widget within the tab control, so without this the
        // dialog would delete pages it does not own.
        page->setParent(nullptr);
    }
}

QTabWidget* CResultPropertiesDialog::Tabs() const { return GetDlgItem<QTabWidget>(kTabs); }

// The control must not be null. The snapshot is taken here, so changes made to the control before
// this call survive a cancel.
void CResultPropertiesDialog::SetControl(CResultControl* control)
{
    m_pControl = control;
    CXmlDocument document;
    control->Serialize(document, false);
    m_snapshot = document.GetDocumentText();
    for (CBaseSettingsPage* page : m_pages)
        page->SetControl(control);
}

void CResultPropertiesDialog::AddPage(CBaseSettingsPage* page)
{
    m_pages.push_back(page);
    if (m_pControl != nullptr)
        page->SetControl(m_pControl);
}

bool CResultPropertiesDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    QTabWidget* tabs = Tabs();
    for (CBaseSettingsPage* page : m_pages) {
        page->setParent(tabs);
        page->setWindowFlags(Qt::Widget);
        page->Create();
        page->SetSheet(this);
        tabs->addTab(page, Utf8ToQString(page->GetCaption()));
    }
    // The first page is shown before the signal is connected, so the selection changes caused by
    // adding tabs apply nothing.
    ShowPage(0);
    QObject::connect(tabs, &QTabWidget::currentChanged, this, [this](int index) { OnTabChanged(index); });
    return true;
}

void CResultPropertiesDialog::ShowPage(int index)
{
    m_pCurrent = nullptr;
    if (index < 0 || index >= static_cast<int>(m_pages.size()))
        return;
    m_pCurrent = m_pages[index];
    m_pCurrent->Refresh();
    Tabs()->setCurrentIndex(index);
}

void CResultPropertiesDialog::OnTabChanged(int index)
{
    if (index < 0)
        return;
    // The page being left is applied before the next one refreshes, so the new page shows values
    // that include those edits.
    if (m_pCurrent != nullptr)
        m_pCurrent->Apply();
    ShowPage(index);
}

void CResultPropertiesDialog::OnCommand(int id)
{
    if (id != CBaseSettingsPage::kRefreshCommand)
        return;
    for (CBaseSettingsPage* page : m_pages)
        page->Refresh();
}

void CResultPropertiesDialog::OnOK()
{
    // Applies every page in list order, not just the visible one, so a later page wins where two
    // write the same setting.
    for (CBaseSettingsPage* page : m_pages)
        page->Apply();
    EndDialog(IDOK);
}

void CResultPropertiesDialog::OnCancel()
{
    if (m_pControl != nullptr) {
        CXmlDocument document;
        // Serialize reads from the current element, so the document has to be positioned on the
        // control's element first. If the snapshot does not parse or lacks that element, the
        // control is left as it is.
        if (document.SetDocumentUtf8(m_snapshot) && document.FindElementUtf8(m_pControl->GetElementName()))
            m_pControl->Serialize(document, true);
    }
    EndDialog(IDCANCEL);
}

}  // namespace ravelo
