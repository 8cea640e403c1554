/*
 * Lets the operator choose which uploads go to the online results service and keeps the account
 * that goes with them. OnInitDialog fills the controls from the parameters of m_pComm and from the
 * application profile. OnOK stores options 0 and 1 at once, while 2 and 3 first start a login on
 * m_connection whose result comes back through OnDownloadComplete. m_checking marks that wait, and
 * the dialog closes with IDOK only after SaveSettings has run.
 */
#include "Libraries/Online/upload/UploadSettingsDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include "Libraries/Online/AccountPassword.h"
#include "Libraries/Online/OnlineLanguageTexts.h"
#include "Libraries/Online/OnlineSettings.h"
#include "Libraries/Online/QueltoConnection.h"
#include "console/controls/FramedGroup.h"
#include "console/controls/HeaderBand.h"
#include "console/controls/Profile.h"
#include "console/controls/UITheme.h"
#include "console/resources/Resources.h"
#include "console/shell/DialogLib.h"
#include "framework/kernel/LanguageTable.h"
#include "framework/views/RMComm.h"
#include "platform/BrowserLink.h"
#include "platform/UserSecret.h"

namespace ravelo {

namespace {

using D = CUploadSettingsDialog;

// The radio buttons in their order, which is the option's index; each with its explanation.
constexpr struct {
    int radio;
    const char* radioKey;
    int text;
    // Null for the live timing entry, whose text needs the timing name and address and is set in
    // OnInitDialog.
    const char* textKey;
} kOptions[] = {
    {D::kDisableRadio, "lgobsLabel_Disable_Uploads_Radio", D::kDisableText, "lgobsLabel_Disable_Uploads"},
    {D::kOnlyLiveRadio, "lgobsLabel_Only_Live_Uploads_Radio", D::kLiveLink, nullptr},
    {D::kBothRadio, "lgobsLabel_Both_Uploads_Radio", D::kBothText, "lgobsLabel_Both_Uploads"},
    {D::kOnlyEventsRadio, "lgobsLabel_Only_Events_Uploads_Radio", D::kOnlyEventsText, "lgobsLabel_Only_Events_Uploads"},
};

void BuildSettingsDialog(CZTLDialog& d)
{
    d.setWindowTitle(QStringLiteral("lgTitle_Quelto_Account_Settings"));
    d.setMinimumWidth(580);
    auto* column = new QVBoxLayout(&d);
    column->setContentsMargins(0, 0, 0, 8);
    column->addLayout(HeaderBand(d, D::kPicture, D::kTitle, "lgLabel_Account_Settings", D::kSubtitle,
                                 "lgobsLabel_Account_Settings_Details"));
    auto* body = new QGridLayout();
    body->setContentsMargins(9, 6, 9, 0);
    auto* options = new QVBoxLayout();
    options->setSpacing(2);
    for (const auto& option : kOptions) {
        options->addWidget(DialogControl<QRadioButton>(d, option.radio, option.radioKey));
        auto* text = DialogControl<QLabel>(d, option.text, option.textKey);
        text->setWordWrap(true);
        text->setContentsMargins(20, 0, 0, 6);
        options->addWidget(text);
    }
    FramedGroup(d, *body, 0, -1, "lgobs_Title_Upload_Options", options);
    auto* account = new QGridLayout();
    account->addWidget(DialogControl<QLabel>(d, -1, "lgLabel_UserName:"), 0, 0);
    account->addWidget(DialogControl<QLineEdit>(d, D::kUserName), 0, 1);
    account->addWidget(DialogControl<QLabel>(d, -1, "lgLabel_Password:"), 1, 0);
    auto* password = DialogControl<QLineEdit>(d, D::kPassword);
    password->setEchoMode(QLineEdit::Password);
    account->addWidget(password, 1, 1);
    auto* status = DialogControl<QLabel>(d, D::kStatus);
    status->setWordWrap(true);
    status->setMinimumWidth(180);
    account->addWidget(status, 0, 2, 2, 1);
    account->addWidget(DialogControl<QCheckBox>(d, D::kAutomaticUpload, "lgobsButton_Automatic_Upload"), 2, 0, 1, 3);
    account->addWidget(DialogControl<QCheckBox>(d, D::kCheckUploadedRuns, "lgobsButton_Check_Uploaded_Runs"), 3, 0, 1,
                       3);
    account->setColumnStretch(1, 1);
    FramedGroup(d, *body, 1, -1, "lgobs_Title_Upload_Settings", account);
    column->addLayout(body, 1);
    auto* buttons = DialogOkCancel(d);
    buttons->setContentsMargins(9, 0, 9, 0);
    column->addLayout(buttons);
}

bool HasResultUploads(int option) { return option == 2 || option == 3; }

}  // namespace

CUploadSettingsDialog::CUploadSettingsDialog(CRMComm* comm, QWidget* parent)
    : CZTLDialog(kTemplateId, parent), m_pComm(comm)
{
    // The static's initializer runs once in the process, so opening the dialog again does not
    // register the template a second time.
    static const bool registered = [] {
        RegisterDialogTemplate(kTemplateId, BuildSettingsDialog);
        return true;
    }();
    (void)registered;
    m_connection = std::make_unique<CQueltoConnection>(this);
}

// Defined here, where CQueltoConnection is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
CUploadSettingsDialog::~CUploadSettingsDialog() = default;

bool CUploadSettingsDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    if (auto* picture = GetDlgItem<QLabel>(kPicture))
        picture->setPixmap(QPixmap::fromImage(LoadResourceImage(EResourceKind::kPng, kPictureId)));
    if (g_pUITheme != nullptr) {
        for (int id : {kTitle, kStatus, kDisableRadio, kOnlyLiveRadio, kBothRadio, kOnlyEventsRadio})
            GetDlgItem<QWidget>(id)->setFont(g_pUITheme->m_pFontBold);
    }
    m_options = new QButtonGroup(this);
    // The button's id in the group is its index in kOptions. GetOption returns that id and
    // SaveSettings stores it, so reordering the table would change the meaning of stored settings.
    for (int i = 0; i < static_cast<int>(std::size(kOptions)); ++i)
        m_options->addButton(GetDlgItem<QRadioButton>(kOptions[i].radio), i);
    // idClicked comes from clicks and not from setChecked, which is why OnInitDialog calls
    // OnUploadOptionChanged itself after LoadSettings.
    QObject::connect(m_options, &QButtonGroup::idClicked, this, [this](int) { OnUploadOptionChanged(); });

    m_defaultName = m_pComm != nullptr ? DefaultLiveTimingName(*m_pComm) : std::string();
    // Both parts are escaped because the label shows rich text; an ampersand or angle bracket in
    // the name would otherwise be read as markup. The name is escaped once and joined to the
    // escaped base address.
    const QString name = QString::fromStdString(m_defaultName).toHtmlEscaped();
    const QString address = QString::fromStdString(ReadOnlineSettings().m_liveTimingBase).toHtmlEscaped() + name;
    auto* link = GetDlgItem<QLabel>(kLiveLink);
    link->setTextFormat(Qt::RichText);
    // The inner call fills the text's first placeholder with the name, the outer one the next with
    // the link. The href is a mere marker, since OnLiveLinkClick builds the address itself.
    link->setText(QString::fromStdString(
        FillPlaceholder(FillPlaceholder(TranslateOnlineText("lgobsLabel_Only_Live_Uploads"), name.toStdString()),
                        "<a href=\"live\">" + address.toStdString() + "</a>")));
    QObject::connect(link, &QLabel::linkActivated, this, [this] { OnLiveLinkClick(); });

    LoadSettings();
    OnUploadOptionChanged();
    return true;
}

void CUploadSettingsDialog::LoadSettings()
{
    // Without m_pComm no radio button is checked here, so GetOption stays at -1 and OnOK does
    // nothing until the operator picks one.
    if (m_pComm != nullptr) {
        GetDlgItem<QLineEdit>(kUserName)->setText(QString::fromStdString(m_pComm->GetParameter(kAccountUserParameter)));
        GetDlgItem<QLineEdit>(kPassword)->setText(QString::fromStdString(ReadAccountPassword(*m_pComm)));
        // The range is tested on the 64-bit value before the cast: 7 or -1 selects option 0, and
        // 4294967298, which would be cut to 2 as an int, selects 0 as well.
        const int64_t option = m_pComm->GetInt64Parameter("upload_setting");
        if (QAbstractButton* button = m_options->button(option >= 0 && option <= 3 ? static_cast<int>(option) : 0))
            button->setChecked(true);
    }
    CProfile& profile = AppProfile();
    GetDlgItem<QCheckBox>(kAutomaticUpload)->setChecked(profile.GetProfileInt("General", "AutomaticUpload", 1) != 0);
    auto* check = GetDlgItem<QCheckBox>(kCheckUploadedRuns);
    check->setChecked(profile.GetProfileInt("General", "UploadedRunsCheck", 1) != 0);
    // Hidden, yet still loaded: SaveSettings writes its state back, so the stored value survives a
    // save.
    check->hide();
}

// Gives -1 before OnInitDialog has made the group and while no button is checked.
int CUploadSettingsDialog::GetOption() const { return m_options != nullptr ? m_options->checkedId() : -1; }

void CUploadSettingsDialog::EnableAccount(bool enable)
{
    for (int id : {kUserName, kPassword, kAutomaticUpload, kCheckUploadedRuns})
        GetDlgItem<QWidget>(id)->setEnabled(enable);
}

void CUploadSettingsDialog::OnUploadOptionChanged() { EnableAccount(HasResultUploads(GetOption())); }

void CUploadSettingsDialog::OnLiveLinkClick()
{
    const std::string name = m_pComm != nullptr ? m_pComm->GetParameter("veloridge_upload_name") : std::string();
    (void)platform::OpenInBrowser(ReadOnlineSettings().m_liveTimingBase + name);
}

void CUploadSettingsDialog::OnOK()
{
    const int option = GetOption();
    // A second OK during the account check is ignored, so one login runs at a time.
    if (option < 0 || m_checking)
        return;
    if (!HasResultUploads(option)) {
        SaveSettings();
        EndDialog(IDOK);
        return;
    }
    SetControlText(GetDlgItem<QLabel>(kStatus),
                   QString::fromStdString(TranslateOnlineText("lgobslabel_Checking_Account")));
    EnableAccount(false);
    // Set before Login, because OnDownloadComplete drops every report that arrives while it is
    // false, including the failure posted below when Login cannot start.
    m_checking = true;
    const std::string user = GetDlgItem<QLineEdit>(kUserName)->text().toStdString();
    const std::string password = GetDlgItem<QLineEdit>(kPassword)->text().toStdString();
    // A service that cannot be asked (no https address) fails the check like a failed transfer.
    if (!m_connection->Login(user.c_str(), password.c_str()))
        QTimer::singleShot(0, this, [this] { OnDownloadComplete(0); });
}

void CUploadSettingsDialog::OnDownloadComplete(int32_t success)
{
    if (!m_checking)
        return;
    m_checking = false;
    // A completed transfer is not yet an accepted account: success 1 with IsLoggedIn 0 still ends
    // in the error message.
    if (success != 0 && m_connection->IsLoggedIn() != 0) {
        SaveSettings();
        EndDialog(IDOK);
        return;
    }
    SetControlText(GetDlgItem<QLabel>(kStatus),
                   QString::fromStdString(TranslateOnlineText("lgMsgGeneral_Invalid_Username_Password")));
    // Nothing has been stored at this point; the dialog stays open so that the operator can
    // correct the account and press OK again.
    EnableAccount(true);
}

// The option goes to two places, the parameter "upload_setting" and the profile's section
// "Upload"; LoadSettings reads the parameter.
void CUploadSettingsDialog::SaveSettings()
{
    const std::string user = GetDlgItem<QLineEdit>(kUserName)->text().toStdString();
    const std::string password = GetDlgItem<QLineEdit>(kPassword)->text().toStdString();
    const int option = GetOption();
    if (m_pComm != nullptr) {
        m_pComm->SetParameter(kAccountUserParameter, user);
        // A password sealed by another user reads as empty here; an empty edit leaves it as it was.
        if (!password.empty() || !platform::IsProtectedUserSecret(m_pComm->GetParameter(kAccountPasswordParameter)))
            SealAccountPassword(*m_pComm, password);
        m_pComm->SetInt64Parameter("upload_setting", option);
    }
    CProfile& profile = AppProfile();
    profile.WriteProfileInt("Upload", "UploadSetting", option);
    profile.WriteProfileInt("General", "AutomaticUpload", GetDlgItem<QCheckBox>(kAutomaticUpload)->isChecked() ? 1 : 0);
    profile.WriteProfileInt("General", "UploadedRunsCheck",
                            GetDlgItem<QCheckBox>(kCheckUploadedRuns)->isChecked() ? 1 : 0);
    // The stored upload name follows the option: 1 stores the default name, 2 the account's user,
    // 0 and 3 clear it.
    if (m_pComm != nullptr)
        m_pComm->SetParameter("veloridge_upload_name", option == 1   ? m_defaultName
                                                       : option == 2 ? user
                                                                     : std::string());
}

void RegisterUploadSettingsDialog()
{
    // A repeated call keeps the factory that is registered already.
    if (HasDialogFactory(EDialogKind::kUploadSettings))
        return;
    RegisterDialogFactory(EDialogKind::kUploadSettings, [](CDialogLib& library, const SDialogRequest&) {
        CUploadSettingsDialog dialog(library.GetRMComm());
        SDialogResult result;
        result.code = dialog.DoModal();
        return result;
    });
}

}  // namespace ravelo
