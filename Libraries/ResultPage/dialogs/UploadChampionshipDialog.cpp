/*
 * Uploads the ticked championships one at a time, driven by the connection's answers rather than
 * by a loop. OnOK turns the ticks into m_queue and starts a login; OnDownloadComplete then takes
 * the answers, and m_login tells it whether one belongs to the login or to an upload. The queue's
 * front is the championship in transit and leaves when a reply confirms it, after which SendFirst
 * starts the next. OK is disabled meanwhile, so the queue is not rebuilt under a running transfer.
 */
#include "Libraries/ResultPage/dialogs/UploadChampionshipDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "Libraries/Online/AccountPassword.h"
#include "Libraries/Online/QueltoConnection.h"
#include "Libraries/ResultPage/championship/Championship.h"
#include "Libraries/ResultPage/championship/ChampionshipList.h"
#include "Libraries/ResultPage/dialogs/ChampionshipCheckList.h"
#include "Libraries/ResultPage/dialogs/ChampionshipDialogHeader.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/FramedGroup.h"
#include "console/controls/Profile.h"
#include "framework/kernel/XmlDocument.h"
#include "framework/views/RMComm.h"
#include "platform/BrowserLink.h"

namespace ravelo {

using Championship::CChampionship;

namespace {

constexpr const char* kProfileSection = "Quelto";
constexpr const char* kProfileOpen = "OpenChampionship";

// The ids set here are the ones OnInitDialog, OnOK and the status setters look up, so the two
// sides must change together. The 3 given to the list matches the three headings that OnInitDialog
// passes.
void BuildUploadDialog(CZTLDialog& d)
{
    using D = CUploadChampionshipDialog;
    d.setWindowTitle(QStringLiteral("lgTitle_Publish_Dialog"));
    d.setMinimumWidth(560);
    auto* column = new QVBoxLayout(&d);
    column->addLayout(ChampionshipDialogHeader(d, D::kTitle, "lgLabel_Upload_Championship_Page", D::kSubtitle,
                                               "lgLabel_Upload_Championship_Page_Special", D::kPicture));
    auto* groups = new QGridLayout();
    column->addLayout(groups);
    auto* account = new QGridLayout();
    auto* info = DialogControl<CZTLStatic>(d, -1, "lgLabel_Championship_Account_Info");
    info->setWordWrap(true);
    account->addWidget(info, 0, 0, 1, 2);
    account->addWidget(DialogControl<CZTLStatic>(d, -1, "lgLabel_UserName:"), 1, 0);
    account->addWidget(DialogControl<QLineEdit>(d, D::kUserName), 1, 1);
    account->addWidget(DialogControl<CZTLStatic>(d, -1, "lgLabel_Password:"), 2, 0);
    auto* password = DialogControl<QLineEdit>(d, D::kPassword);
    password->setEchoMode(QLineEdit::Password);
    account->addWidget(password, 2, 1);
    account->addWidget(DialogControl<CZTLStatic>(d, D::kStatus), 3, 0, 1, 2);
    account->setColumnStretch(1, 1);
    FramedGroup(d, *groups, 0, -1, "lgLabel_General", account);
    auto* listLayout = new QVBoxLayout();
    listLayout->addWidget(ChampionshipCheckList(d, D::kList, 3));
    listLayout->addWidget(DialogControl<QCheckBox>(d, D::kViewAfter, "lgButton_View_Championships_After_Upload"));
    FramedGroup(d, *groups, 1, -1, "lgLabel_Select_the_Championships_to_upload", listLayout);
    column->addLayout(DialogOkCancel(d));
}

}  // namespace

CUploadChampionshipDialog::CUploadChampionshipDialog(QWidget* parent) : CZTLDialog(kTemplateId, parent)
{
    // A function-local static runs its initializer once, so later dialogs do not register the
    // template again. The base constructor has already run by then, so the template must not be
    // needed before this body.
    static const bool registered = [] {
        RegisterDialogTemplate(kTemplateId, BuildUploadDialog);
        return true;
    }();
    (void)registered;
    // Created before the path is worked out, because a relative path is completed with the
    // connection's server name.
    m_connection = std::make_unique<CQueltoConnection>(this);
    m_uploadPath =
        AppProfile().GetProfileString(CQueltoConnection::kProfileSection, "UploadChampionshipURL", kDefaultPath);
    // rfind with position 0 tests for a prefix. A full address from the profile is kept as it is;
    // the default "servlet/championshipUpload" becomes the server name, a slash and that path.
    if (m_uploadPath.rfind("http://", 0) != 0 && m_uploadPath.rfind("https://", 0) != 0)
        m_uploadPath = m_connection->GetServerName() + "/" + m_uploadPath;
}

// Defined here because the header only declares CQueltoConnection, and unique_ptr needs the
// complete type to delete it.
CUploadChampionshipDialog::~CUploadChampionshipDialog() = default;

// Must be called before the dialog opens, since OnInitDialog fills the list from these values.
// Without a current championship the id is -1.
void CUploadChampionshipDialog::SetContext(CRMComm* comm, Championship::CChampionshipList* list,
                                           const CChampionship* current, bool showTies)
{
    m_pComm = comm;
    m_pList = list;
    m_currentId = current != nullptr ? current->entityId : -1;
    m_showTies = showTies;
}

bool CUploadChampionshipDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    SetChampionshipDialogHeader(*this, kTitle, kPicture, 10144);
    if (m_pComm != nullptr) {
        GetDlgItem<QLineEdit>(kUserName)->setText(QString::fromStdString(m_pComm->GetParameter(kAccountUserParameter)));
        GetDlgItem<QLineEdit>(kPassword)->setText(QString::fromStdString(ReadAccountPassword(*m_pComm)));
    }
    GetDlgItem<QCheckBox>(kViewAfter)->setChecked(AppProfile().GetProfileInt(kProfileSection, kProfileOpen, 1) != 0);
    // The map holds pointers to tree items, so entries of an earlier fill must go before the list
    // is filled anew.
    m_rows.clear();
    if (m_pList != nullptr)
        FillChampionshipCheckList(*GetDlgItem<QTreeWidget>(kList), *m_pList, m_pList->FindById(m_currentId),
                                  {{"lgHeader_Name", 250}, {"lgLabel_Season", 150}, {"lgHeader_Status", 100}});
    return true;
}

void CUploadChampionshipDialog::SetStatusText(const std::string& text)
{
    SetControlText(GetDlgItem<CZTLStatic>(kStatus), QString::fromStdString(text));
}

// Writes the third column, index 2, which OnInitDialog heads as the status. An id without a known
// row is ignored.
void CUploadChampionshipDialog::SetRowStatus(int32_t championship, const char* key)
{
    const auto row = m_rows.find(championship);
    if (row != m_rows.end())
        row->second->setText(2, QString::fromStdString(TranslateKey(key)));
}

void CUploadChampionshipDialog::OnOK()
{
    if (m_stopped)
        return;
    // The queue is rebuilt from the ticks on each OK, so what a failed run left in it is
    // forgotten. Unticking a row as it is queued means that a further OK sends only what is ticked
    // again.
    m_queue.clear();
    for (const auto& [item, id] : TickedChampionshipIds(*GetDlgItem<QTreeWidget>(kList))) {
        m_queue.push_back(id);
        m_rows[id] = item;
        item->setCheckState(0, Qt::Unchecked);
    }
    // With nothing ticked, OK simply closes the dialog, before the account or the check box is
    // stored.
    if (m_queue.empty()) {
        EndDialog(IDOK);
        return;
    }
    auto* ok = GetDlgItem<QPushButton>(IDOK);
    ok->setEnabled(false);
    const std::string user = GetDlgItem<QLineEdit>(kUserName)->text().toStdString();
    const std::string password = GetDlgItem<QLineEdit>(kPassword)->text().toStdString();
    AppProfile().WriteProfileInt(kProfileSection, kProfileOpen, GetDlgItem<QCheckBox>(kViewAfter)->isChecked() ? 1 : 0);
    if (m_pComm != nullptr) {
        m_pComm->SetParameter(kAccountUserParameter, user);
        // Sealed or not at all: never the password in clear.
        SealAccountPassword(*m_pComm, password);
    }
    // The connection sends a password only over https.
    if (!m_connection->Login(user.c_str(), password.c_str())) {
        SetStatusText(TranslateKey("lgLabel_Secure_Connection_Required"));
        ok->setEnabled(true);
        return;
    }
    // Marks the next answer as the login's. It is set after Login returns, so the answer must not
    // be delivered from inside that call.
    m_login = true;
    SetStatusText(TranslateKey("lgLabel_Verifying_Username_Password"));
}

// Clears the form first because SendFirst reuses one form for the whole run. Calculate comes
// before the standings and the file are written out.
void CUploadChampionshipDialog::FillForm(CHttpForm& form, CChampionship& championship, bool showTies)
{
    form.Clear();
    championship.Calculate();
    CXmlDocument file;
    championship.WriteXml(file);
    form.AddField("encoding", "UTF-8");
    form.AddField("appname", "Ravelo");
    form.AddField("version", "5.15.1");
    form.AddField("id", championship.id);
    form.AddField("name", championship.name);
    form.AddField("season", championship.season);
    form.AddField("xml", championship.GetStandingsXml());
    form.AddField("html", championship.GetStandingsHtml(false, false));
    form.AddField("backupxml", file.GetDocumentText());
    form.AddField("showties", showTies ? "1" : "0");
}

// The id sent stays at the front of the queue until its reply arrives. With 4, 7 and 9 queued and
// 4 deleted, 4 is dropped and 7 is sent but not yet removed. True means that a championship was
// found, even if its transfer did not start.
bool CUploadChampionshipDialog::SendFirst()
{
    // The answers come while the dialog runs, and a notice meanwhile may have deleted a championship.
    CChampionship* first = nullptr;
    while (!m_queue.empty() && (first = m_pList != nullptr ? m_pList->FindById(m_queue.front()) : nullptr) == nullptr)
        m_queue.pop_front();
    if (first == nullptr)
        return false;
    SetRowStatus(m_queue.front(), "lgLabel_Uploading_Data");
    FillForm(m_form, *first, m_showTies);
    // Kept for OnDownloadComplete, which compares it with the reply, so it has to be set before
    // Send. The form is a member, so the pointer given to Send outlives this call.
    m_sentId = first->id;
    // A transfer that does not start counts as a failed one.
    if (m_connection->Send(m_uploadPath, &m_form, 1) < 0)
        GetDlgItem<QPushButton>(IDOK)->setEnabled(true);
    return true;
}

// Joins the two texts and compares the parsed result with the service, since the joined text alone
// may mislead: a url starting with "@b/" makes b the host. QUrl gives port -1 when none is
// written, so an explicit 443 on one side only counts as a difference.
std::string CUploadChampionshipDialog::PageAddress(const std::string& serverName, const std::string& url)
{
    const QUrl service(QString::fromStdString(serverName));
    const QUrl page(QString::fromStdString(serverName + url), QUrl::StrictMode);
    if (!service.isValid() || !page.isValid() || service.host().isEmpty())
        return {};
    // "@host" and the like turn the service into user information of another host.
    if (page.scheme() != service.scheme() || page.host() != service.host() || page.port() != service.port() ||
        !page.userInfo().isEmpty())
        return {};
    return page.toString().toStdString();
}

// Handles the login's answer first, judged by IsLoggedIn and not by success, and then the answers
// to uploads. Where it enables OK again, the operator can start another run.
void CUploadChampionshipDialog::OnDownloadComplete(int32_t success)
{
    auto* ok = GetDlgItem<QPushButton>(IDOK);
    if (m_login) {
        m_login = false;
        if (m_connection->IsLoggedIn() != 0) {
            SetStatusText(std::string());
            // Every ticked one deleted meanwhile: nothing to publish.
            if (!SendFirst())
                ok->setEnabled(true);
            return;
        }
        SetStatusText(TranslateKey(m_connection->GetFailure() == "NOTANORGANIZATION" ? "lgLabel_No_Organization"
                                                                                     : "lgLabel_Invalid_Password"));
        ok->setEnabled(true);
        return;
    }
    if (success == 0) {
        ok->setEnabled(true);
        return;
    }
    // A reply naming another championship ends the run for good: OK stays disabled, and OnOK would
    // return at once because of m_stopped.
    if (m_connection->GetValue("general", "championship") != m_sentId) {
        m_stopped = true;
        return;
    }
    // The front is still the championship just confirmed, so its row is marked before it is
    // popped.
    SetRowStatus(m_queue.front(), "lgLabel_Done");
    m_queue.pop_front();
    if (SendFirst())
        return;
    // Reached once nothing is left to send. The address comes from the last reply, so one page
    // opens however many championships went up.
    if (GetDlgItem<QCheckBox>(kViewAfter)->isChecked()) {
        const std::string page = PageAddress(m_connection->GetServerName(), m_connection->GetValue("general", "url"));
        if (!page.empty())
            (void)platform::OpenInBrowser(page);
    }
    EndDialog(IDCANCEL);
}

}  // namespace ravelo
