/*
 * Keeps the XML export's switch and folder and drives the objects that write the export: one
 * CXMLViewExport and four CRDSServerTable pages. OnInitDialog creates them and loads the profile,
 * and Apply hands m_folder and m_enabled to all of them. The controls hold only a draft until OK
 * copies it into those members. SelectRun passes the chosen run on to the same objects. Closing
 * only hides the window, so they keep working.
 */
#include "Libraries/DistributionPage/Page/XMLExportDialog.h"

#include <QCheckBox>

#include "Libraries/DistributionPage/Page/DistributionTexts.h"
#include "Libraries/DistributionPage/Page/FeedDialogSupport.h"
#include "Libraries/Online/RDSServerTable.h"
#include "Libraries/Online/XMLViewExport.h"
#include "console/controls/Profile.h"
#include "console/controls/UTF8Controls.h"
#include "console/controls/ZTLImage.h"
#include "console/controls/ZTLStatic.h"
#include "platform/Folders.h"

namespace ravelo {

namespace {

using D = CXMLExportDialog;
constexpr int kNoId = 0xFFFF;
constexpr const char* kSection = "Modules\\Distribution";
// The order matters: SelectRun takes index 0 as the run information and index 1 as the results.
constexpr const char* kPageViews[D::kPageCount] = {"lgView_RunInfo", "lgView_Results", "lgView_EventSchedule",
                                                   "lgView_Announcements"};
constexpr const char* kExportViews[] = {"lgView_Results", "lgView_EventSchedule", "lgView_RunInfo",
                                        "lgView_Announcements"};

void BuildTemplate(CZTLDialog& d)
{
    d.resize(DialogUnits(d, 0, 0, 280, 120).size());
    PlaceFeedControl<CZTLStatic>(d, 18603, 0, 0, 280, 32);
    PlaceFeedControl<CUTF8Static>(d, 18604, 44, 4, 230, 10, "lgLabel_Change_XML_Export_Settings");
    PlaceFeedControl<CUTF8Static>(d, 18605, 44, 15, 230, 16, "lgLabel_Change_XML_Export_Settings_Extra")
        ->setWordWrap(true);
    PlaceFeedControl<QCheckBox>(d, D::kEnable, 7, 40, 200, 10, "lgLabel_Enable_XML_Export");
    PlaceFeedControl<CUTF8Static>(d, kNoId, 7, 56, 200, 10, "lgLabel_Select_Export_Path");
    // Disabled for typing, so the path changes through Browse.
    PlaceFeedControl<CUTF8Edit>(d, D::kFolder, 7, 68, 206, 13)->setEnabled(false);
    PlaceFeedControl<CUTF8Button>(d, D::kBrowse, 218, 67, 55, 14, "lgButton_Browse");
    auto* ok = PlaceFeedControl<CUTF8Button>(d, IDOK, 165, 100, 50, 14, "lgButton_OK");
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &d, [&d] { d.OnOK(); });
    auto* cancel = PlaceFeedControl<CUTF8Button>(d, IDCANCEL, 223, 100, 50, 14, "lgButton_Cancel");
    QObject::connect(cancel, &QPushButton::clicked, &d, [&d] { d.OnCancel(); });
}

}  // namespace

CXMLExportDialog::CXMLExportDialog(CRMComm* rmComm, QWidget* parent) : CZTLDialog(kTemplateId, parent), m_rmComm(rmComm)
{
}

// Releases the view export first, then the pages by index, so page 0 goes before page 1, to which
// SelectRun links it.
CXMLExportDialog::~CXMLExportDialog()
{
    m_viewExport.reset();
    for (auto& page : m_pages)
        page.reset();
}

bool CXMLExportDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    setWindowTitle(QString::fromStdString(DistributionText("lgTitle_XML_Export_Dialog")));
    SetupFeedHeader(*this, 18603, 11440, 18604, 18605);
    SetBold(GetDlgItem(kEnable));
    // The pages and the view export must exist before Apply, which uses them without a null check.
    for (int i = 0; i < kPageCount; ++i)
        m_pages[i] = std::make_unique<CRDSServerTable>(m_rmComm, kPageViews[i]);
    m_viewExport = std::make_unique<CXMLViewExport>(m_rmComm);
    m_viewExport->SetViewNames(static_cast<int>(std::size(kExportViews)), kExportViews);
    CProfile& profile = AppProfile();
    m_folder = profile.GetProfileString(kSection, "XMLExportPath", platform::DocumentsFolder());
    m_enabled = profile.GetProfileInt(kSection, "XMLExportEnabled", 0);
    GetDlgItem<CUTF8Edit>(kFolder)->setText(QString::fromStdString(m_folder));
    GetDlgItem<QCheckBox>(kEnable)->setChecked(m_enabled != 0);
    QObject::connect(GetDlgItem<QPushButton>(kBrowse), &QPushButton::clicked, this, [this] { OnBrowse(); });
    // Puts the stored settings into effect at once, without waiting for OK.
    Apply();
    return true;
}

void CXMLExportDialog::Apply()
{
    // The folder is set before the switch, here and for the pages, so that nothing is enabled
    // while it still has the previous folder.
    m_viewExport->SetFolder(m_folder);
    m_viewExport->Enable(m_enabled != 0);
    for (auto& page : m_pages) {
        page->SetFolder(m_folder);
        page->Enable(m_enabled != 0);
    }
}

// Takes the draft into the members first, because both the profile and Apply get their values from
// there.
void CXMLExportDialog::OnOK()
{
    m_enabled = GetDlgItem<QCheckBox>(kEnable)->isChecked() ? 1 : 0;
    m_folder = GetDlgItem<CUTF8Edit>(kFolder)->GetWindowTextUTF8();
    CProfile& profile = AppProfile();
    profile.WriteProfileInt(kSection, "XMLExportEnabled", m_enabled);
    profile.WriteProfileString(kSection, "XMLExportPath", m_folder);
    Apply();
    hide();
}

// The same window can be shown again, so the controls are put back to the last accepted values;
// otherwise a dropped edit would reappear and be stored by a later OK.
void CXMLExportDialog::OnCancel()
{
    GetDlgItem<CUTF8Edit>(kFolder)->setText(QString::fromStdString(m_folder));
    GetDlgItem<QCheckBox>(kEnable)->setChecked(m_enabled != 0);
    hide();
}

// Starts from the path in the field, which may be a draft. The choice goes only into the field and
// takes effect with OK; if Browse returns false, the text stays.
void CXMLExportDialog::OnBrowse()
{
    CZTLDirDialog browser;
    browser.m_strInitialFolder = GetDlgItem<CUTF8Edit>(kFolder)->text();
    if (browser.Browse(this))
        GetDlgItem<CUTF8Edit>(kFolder)->setText(browser.m_strPath);
}

void CXMLExportDialog::SelectRun(CBaseRun* run)
{
    // Nothing is created before OnInitDialog. It makes the pages and the view export together, so
    // this one check covers them all.
    if (!m_pages[0])
        return;
    // The run-information page carries the results table.
    m_pages[0]->SetLinkedTable(m_pages[1].get());
    // The link above is made first, so page 0 already has its results table when the run arrives.
    for (auto& page : m_pages)
        page->SetRun(run);
    m_viewExport->SetRun(run);
}

void RegisterXMLExportDialogTemplate() { RegisterDialogTemplate(CXMLExportDialog::kTemplateId, BuildTemplate); }

}  // namespace ravelo
