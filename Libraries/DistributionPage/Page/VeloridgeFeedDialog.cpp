/*
 * Owns the live-timing feed and decides when it may post. OnInitDialog creates the feed, claims or
 * compares the shared instance name, registers as a settings observer and starts the upload timer.
 * Later changes come in through Update and OnSettingChanged, which recompute m_thisInstance and
 * let RefreshLink derive m_active and pass it to the feed. RefreshInstanceText reads both flags,
 * so it runs after RefreshLink. OK and Cancel only hide the window, so the feed and its timer
 * carry on.
 */
#include "Libraries/DistributionPage/Page/VeloridgeFeedDialog.h"

#include <QTimerEvent>

#include "Libraries/DistributionPage/Page/DistributionTexts.h"
#include "Libraries/DistributionPage/Page/FeedDialogSupport.h"
#include "Libraries/Online/OnlineSettings.h"
#include "Libraries/Online/VeloridgeFeed.h"
#include "console/controls/Profile.h"
#include "console/controls/SpinButtonCtrl.h"
#include "console/controls/UTF8Controls.h"
#include "console/controls/ZTLStatic.h"
#include "console/shell/DialogLib.h"
#include "framework/data/Data.h"
#include "framework/data/ModifyNotification.h"
#include "framework/kernel/Package.h"
#include "framework/views/RMComm.h"
#include "platform/BrowserLink.h"
#include "platform/MessageBox.h"
#include "platform/SteadyClock.h"
#include "platform/SystemClock.h"

namespace ravelo {

namespace {

using D = CVeloridgeFeedDialog;
constexpr int kNoId = 0xFFFF;
constexpr const char* kSection = "Modules\\Distribution";
// Serves both as the default for a missing "TimerInterval" key and as the value written to retire
// that key.
constexpr int kOldKeyUnset = 0xFFFF;
// The limit is exclusive: a caption of 127 bytes is shown, one of 128 is not.
constexpr size_t kLinkCaptionLimit = 128;
constexpr const char* kFeedViews[] = {"lgView_Events",        "lgView_Tracks",  "lgView_EventSchedule",
                                      "lgView_Announcements", "lgView_Results", "lgView_ResultsByClass",
                                      "lgView_RunInfo"};

void BuildTemplate(CZTLDialog& d)
{
    d.resize(DialogUnits(d, 0, 0, 280, 150).size());
    PlaceFeedControl<CZTLStatic>(d, 11285, 0, 0, 280, 32);
    PlaceFeedControl<CUTF8Static>(d, 11286, 44, 4, 230, 10, "lgobsLabel_VeloridgeFeed_Settings");
    PlaceFeedControl<CUTF8Static>(d, 11287, 44, 15, 230, 16, "lgobsLabel_VeloridgeFeed_Settings_Extra")
        ->setWordWrap(true);
    PlaceFeedControl<CUTF8Static>(d, D::kLink, 7, 40, 266, 10);
    PlaceFeedControl<CUTF8Static>(d, kNoId, 7, 58, 80, 10, "lgobsLabel_TimerTrigger:");
    PlaceFeedControl<CUTF8Edit>(d, D::kInterval, 90, 56, 20, 13);
    PlaceFeedControl<CSpinButtonCtrl>(d, D::kIntervalSpin, 110, 56, 11, 13)
        ->SetBuddy(d.GetDlgItem<CUTF8Edit>(D::kInterval));
    PlaceFeedControl<CUTF8Static>(d, kNoId, 125, 58, 60, 10, "lgLabel_Seconds");
    PlaceFeedControl<CUTF8Button>(d, D::kAccountSettings, 180, 55, 93, 14, "lgobsLabel_Account_Settings");
    PlaceFeedControl<CUTF8Static>(d, D::kInstanceText, 7, 82, 170, 10);
    PlaceFeedControl<CUTF8Button>(d, D::kEnableThisInstance, 180, 79, 93, 14, "lgobsLabel_EnableThisInstance");
    auto* ok = PlaceFeedControl<CUTF8Button>(d, IDOK, 165, 130, 50, 14, "lgButton_OK");
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &d, [&d] { d.OnOK(); });
    auto* cancel = PlaceFeedControl<CUTF8Button>(d, IDCANCEL, 223, 130, 50, 14, "lgButton_Cancel");
    QObject::connect(cancel, &QPushButton::clicked, &d, [&d] { d.OnCancel(); });
}

}  // namespace

CVeloridgeFeedDialog::CVeloridgeFeedDialog(CRMComm* rmComm, CDMComm* dmComm, CDialogLib* dialogLib, QWidget* parentPage)
    : CZTLDialog(kTemplateId, parentPage), m_rmComm(rmComm), m_dmComm(dmComm), m_dialogLib(dialogLib)
{
    if (g_pPackage != nullptr)
        m_hostName = g_pPackage->GetHostName();
}

// Stops outside calls before the feed goes: the timer is killed and the observer removed first, so
// neither can reach a feed that has been destroyed.
CVeloridgeFeedDialog::~CVeloridgeFeedDialog()
{
    // The feed exists only after OnInitDialog, so a dialog that was never initialised does not
    // overwrite the saved interval with its default.
    if (m_feed) {
        // Later starts read the new key.
        CProfile& profile = AppProfile();
        profile.WriteProfileInt(kSection, "VeloridgeFeedInterval", m_interval);
        profile.WriteProfileInt(kSection, "TimerInterval", kOldKeyUnset);
    }
    if (m_timer != 0)
        killTimer(m_timer);
    if (m_rmComm != nullptr && m_rmComm->GetData() != nullptr)
        m_rmComm->GetData()->CSettingSubject::RemoveObserver(this);
    m_feed.reset();
}

bool CVeloridgeFeedDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    setWindowTitle(QString::fromStdString(DistributionText("lgobsTitle_VeloridgeFeed_Dialog")));
    SetupFeedHeader(*this, 11285, 18638, 11286, 11287);
    // Created before RefreshLink, which passes the active state to the feed.
    m_feed = std::make_unique<CVeloridgeFeed>(m_rmComm, m_dmComm);
    m_feed->SetViewNames(static_cast<int>(std::size(kFeedViews)), kFeedViews);
    CProfile& profile = AppProfile();
    // The old key wins if it holds a real value. An old value of 3 is used now; the destructor
    // then writes 3 to the new key and the unset mark to the old one, so the next start reads the
    // new key. An old value of 1 counts as unset too, and without either key the interval is 5.
    m_interval = profile.GetProfileInt(kSection, "TimerInterval", kOldKeyUnset);
    if (m_interval == kOldKeyUnset || m_interval == 1)
        m_interval = profile.GetProfileInt(kSection, "VeloridgeFeedInterval", 5);
    auto* interval = GetDlgItem<CUTF8Edit>(kInterval);
    // One character is enough for the range of 1 to 9.
    interval->setMaxLength(1);
    interval->setText(QString::number(m_interval));
    GetDlgItem<CSpinButtonCtrl>(kIntervalSpin)->SetRange(1, 9);
    GetDlgItem<QLabel>(kLink)->clear();
    GetDlgItem(kAccountSettings)
        ->setToolTip(QString::fromStdString(DistributionText("lgobsLabel_Enable_Disable_Veloridge")));
    // The link's target is only "#", so the handler builds the real address.
    QObject::connect(GetDlgItem<QLabel>(kLink), &QLabel::linkActivated, this, [this] { OnLinkClicked(); });
    QObject::connect(GetDlgItem<QPushButton>(kEnableThisInstance), &QPushButton::clicked, this,
                     [this] { OnEnableThisInstance(); });
    QObject::connect(GetDlgItem<QPushButton>(kAccountSettings), &QPushButton::clicked, this, [this] {
        hide();
        if (m_dialogLib != nullptr)
            m_dialogLib->OpenUploadSettings();
    });
    // Claiming does not set m_thisInstance here. It turns true in OnSettingChanged, once the
    // change of "upload_id_instance" is reported.
    if (m_rmComm != nullptr) {
        if (m_rmComm->HasParameter("upload_id_instance"))
            m_thisInstance = m_rmComm->GetParameter("upload_id_instance") == m_hostName;
        else
            // The first console that opens the page uploads; the others hear it through the data.
            m_rmComm->SetParameter("upload_id_instance", m_hostName);
    }
    // The link comes first because it sets m_active, which the text depends on. Passing false
    // keeps the mere opening of the dialog from committing a notification.
    RefreshLink();
    RefreshInstanceText(false);
    if (m_rmComm != nullptr && m_rmComm->GetData() != nullptr)
        LinkObserver(static_cast<CSettingObserver*>(this), static_cast<CSettingSubject*>(m_rmComm->GetData()));
    // Runs from here on rather than from the first show, so uploads do not depend on the window
    // being visible.
    m_timer = startTimer(m_interval * 1000);
    return true;
}

std::string CVeloridgeFeedDialog::UploadName()
{
    return m_rmComm != nullptr ? m_rmComm->GetParameter("veloridge_upload_name") : std::string();
}

// Starts from the inactive state and builds up from there. With the setting at 1 or 2, the
// uploading console becomes active and gets the link, while another console gets the takeover
// button. With any other setting, or without m_rmComm, both stay hidden or empty and the feed is
// disabled.
void CVeloridgeFeedDialog::RefreshLink()
{
    auto* button = GetDlgItem(kEnableThisInstance);
    button->hide();
    m_active = false;
    auto* link = GetDlgItem<QLabel>(kLink);
    link->clear();
    const int64_t setting = m_rmComm != nullptr ? m_rmComm->GetInt64Parameter("upload_setting") : 0;
    if (setting == 1 || setting == 2) {
        if (m_thisInstance) {
            m_active = true;
            const std::string caption = ReadOnlineSettings().m_liveTimingBase + UploadName();
            // An overlong caption only leaves the link empty; the feed is active all the same.
            // Escaping keeps characters such as "&" or "<" in the name from being read as markup.
            if (caption.size() < kLinkCaptionLimit) {
                const QString text = QString::fromStdString(DistributionText("lgLabel_liveResultsAvailbale")) +
                                     ": <a href=\"#\">" + QString::fromStdString(caption).toHtmlEscaped() + "</a>";
                link->setText(text);
            }
        } else {
            button->show();
        }
    }
    if (m_feed)
        m_feed->Enable(m_active);
}

// With notify set, also announces through the shared data that this console is uploading. The
// early return for a console that is not uploading means that it announces nothing.
void CVeloridgeFeedDialog::RefreshInstanceText(bool notify)
{
    auto* text = GetDlgItem<QLabel>(kInstanceText);
    if (!(m_thisInstance && m_active)) {
        text->setText(QString::fromStdString(DistributionText("lgobsLabel_ThisInstanceIsNotUploading")));
        return;
    }
    text->setText(QString::fromStdString(DistributionText("lgobsLabel_ThisInstanceIsUploading")));
    if (!notify || m_rmComm == nullptr || m_rmComm->GetData() == nullptr)
        return;
    CModifyNotification* notification = m_rmComm->GetData()->NewNotification(nullptr);
    if (notification == nullptr)
        return;
    notification->m_text = DistributionFormat("lgobsLabel_IsUploading", m_hostName);
    // Microseconds become whole seconds: 5'250'000 gives 5. The fields are filled in before
    // Commit.
    notification->m_dateTime = static_cast<uint32_t>(platform::UtcMicroseconds() / 1'000'000);
    m_rmComm->Commit(0, 0);
}

void CVeloridgeFeedDialog::Update(int, const std::string& key, int, int) { OnSettingChanged(key); }

// A change of instance reaches the old and the new uploader alike. Both recompute their state, but
// only the one whose host name matches can get as far as the notification. Changes to the setting
// or the upload name refresh the display without one.
void CVeloridgeFeedDialog::OnSettingChanged(const std::string& name)
{
    if (name == "upload_setting" || name == "veloridge_upload_name") {
        RefreshLink();
        RefreshInstanceText(false);
    } else if (name == "upload_id_instance" && m_rmComm != nullptr) {
        m_thisInstance = m_rmComm->GetParameter("upload_id_instance") == m_hostName;
        RefreshLink();
        RefreshInstanceText(true);
    }
}

// Only writes the shared name; the flags and the display follow when the change comes back through
// Update.
void CVeloridgeFeedDialog::OnEnableThisInstance()
{
    if (m_rmComm != nullptr)
        m_rmComm->SetParameter("upload_id_instance", m_hostName);
}

// Reads the base address and upload name again at the click, so it does not rely on the caption
// shown.
void CVeloridgeFeedDialog::OnLinkClicked()
{
    (void)platform::OpenInBrowser(ReadOnlineSettings().m_liveTimingBase + UploadName());
}

// Hides the window instead of calling the base class. A value outside 1 to 9, such as 0, leaves
// m_interval as it was and the dialog open with the focus on the field.
void CVeloridgeFeedDialog::OnOK()
{
    const int64_t value = GetDlgItem<CUTF8Edit>(kInterval)->GetInt64();
    if (value >= 1 && value <= 9) {
        m_interval = static_cast<int>(value);
        hide();
        return;
    }
    GetDlgItem(kInterval)->setFocus();
    platform::ShowMessageBox(nullptr, DistributionFormat("lgMsg_EnterValueBetween", 1, 9),
                             DistributionText("lgLabel_Error"), MB_OK | MB_ICONERROR);
}

void CVeloridgeFeedDialog::SelectRun(CBaseRun* run)
{
    if (m_feed)
        m_feed->SetRun(run);
}

// Reports idle when the last completed upload is older than the interval plus one second. With an
// interval of 5 the limit is 6000 ms, so an age of 6001 counts as idle and 6000 does not.
std::string CVeloridgeFeedDialog::GetStatusText() const
{
    if (!m_active || !m_feed)
        return DistributionText("lgLabel_Disabled");
    // Milliseconds cut to 32 bits wrap around, but unsigned subtraction still gives the age: a
    // last tick of 4294967000 and a current one of 704 are 1000 ms apart.
    const uint32_t now = static_cast<uint32_t>(platform::SteadyMicroseconds() / 1000);
    if (now - m_feed->GetLastCompletionTick() > static_cast<uint32_t>(m_interval) * 1000 + 1000)
        return DistributionText("lgLabel_Status") + ": " + DistributionText("lgLabel_Idle");
    return m_feed->GetStatusText();
}

void CVeloridgeFeedDialog::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timer && m_feed)
        m_feed->OnTimer();
    else
        CZTLDialog::timerEvent(event);
}

void RegisterVeloridgeFeedDialogTemplate() { RegisterDialogTemplate(CVeloridgeFeedDialog::kTemplateId, BuildTemplate); }

}  // namespace ravelo
