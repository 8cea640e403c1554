/*
 * Owns the app feed and shows its clients. OnInitDialog creates the feed and switches it by the
 * stored setting; from then on one timer lets it take new clients, even while hidden, and a second
 * refreshes the list while shown. OK and Cancel only hide the dialog, so the feed lives until the
 * destructor, which also saves the setting.
 */
#include "Libraries/DistributionPage/Page/ProtoBufFeedDialog.h"

#include <QCheckBox>
#include <QTimerEvent>

#include "Libraries/DistributionPage/AppFeed/ProtoBufFeed.h"
#include "Libraries/DistributionPage/Page/DistributionTexts.h"
#include "Libraries/DistributionPage/Page/FeedDialogSupport.h"
#include "console/controls/Profile.h"
#include "console/controls/UTF8Controls.h"
#include "console/controls/ZTLListCtrl.h"
#include "console/controls/ZTLStatic.h"
#include "console/resources/Resources.h"
#include "framework/data/Run.h"

namespace ravelo {

namespace {

using D = CProtoBufFeedDialog;
constexpr int kNoId = 0xFFFF;
constexpr const char* kSection = "Modules\\Distribution";

// Returns the row whose item data is this client handle, or -1 if it is not listed.
int FindRow(const CZTLListCtrl& list, uint32_t handle)
{
    for (int row = 0; row < list.GetItemCount(); ++row)
        if (static_cast<uint32_t>(list.GetItemData(row)) == handle)
            return row;
    return -1;
}

}  // namespace

void BuildFeedClientsTemplate(CZTLDialog& d)
{
    d.resize(DialogUnits(d, 0, 0, 260, 190).size());
    PlaceFeedControl<CZTLStatic>(d, 18758, 0, 0, 260, 32);
    PlaceFeedControl<CUTF8Static>(d, 18757, 44, 4, 210, 10, "lgobsLabel_RISFeed_Settings");
    PlaceFeedControl<CUTF8Static>(d, 18756, 44, 15, 210, 16, "lgobsLabel_RISFeed_Settings_Extra")->setWordWrap(true);
    PlaceFeedControl<QCheckBox>(d, D::kEnable, 7, 40, 200, 10, "lgobsLabel_Enable_RISFeed");
    PlaceFeedControl<CUTF8Static>(d, kNoId, 7, 58, 50, 10, "lgLabel_Port:");
    // Disabled because the port is only displayed; showEvent fills it from the feed.
    PlaceFeedControl<CUTF8Edit>(d, D::kPort, 60, 56, 50, 13)->setEnabled(false);
    PlaceFeedControl<CZTLListCtrl>(d, D::kClients, 7, 76, 246, 88);
    auto* ok = PlaceFeedControl<CUTF8Button>(d, IDOK, 145, 170, 50, 14, "lgButton_OK");
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &d, [&d] { d.OnOK(); });
    auto* cancel = PlaceFeedControl<CUTF8Button>(d, IDCANCEL, 203, 170, 50, 14, "lgButton_Cancel");
    QObject::connect(cancel, &QPushButton::clicked, &d, [&d] { d.OnCancel(); });
}

CProtoBufFeedDialog::CProtoBufFeedDialog(CRMComm* rmComm, CDMComm* dmComm, QWidget* parentPage)
    : CZTLDialog(kTemplateId, parentPage), m_rmComm(rmComm), m_dmComm(dmComm)
{
}

CProtoBufFeedDialog::~CProtoBufFeedDialog()
{
    // A feed exists only after OnInitDialog has read the setting. Without this test, a dialog that
    // was never initialised would overwrite the stored value with the member's initial 1.
    if (m_feed)
        AppProfile().WriteProfileInt(kSection, "ProBufFeedEnabled", m_enabled);
    m_feed.reset();
}

// Meant to run once per dialog: another call would add a second column, replace the feed and start
// a further tick timer.
bool CProtoBufFeedDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    setWindowTitle(QString::fromStdString(DistributionText("lgobsTitle_RISFeed_Settings")));
    setWindowIcon(QIcon(QPixmap::fromImage(LoadResourceImage(EResourceKind::kIcon, 11451))));
    SetupFeedHeader(*this, 18758, 18598, 18757, 18756);
    SetBold(GetDlgItem(kEnable));
    const std::string column = DistributionText("lgLabel_IPAddress") + "/" + DistributionText("lgLabel_Network_Port");
    GetDlgItem<CZTLListCtrl>(kClients)->InsertColumnUTF8(0, column.c_str(), LVCFMT_CENTER, 150, 0);
    m_feed = std::make_unique<CProtoBufFeed>(m_rmComm, m_dmComm);
    m_enabled = AppProfile().GetProfileInt(kSection, "ProBufFeedEnabled", 1);
    m_feed->Enable(m_enabled != 0);
    GetDlgItem<QCheckBox>(kEnable)->setChecked(m_enabled != 0);
    // New clients are taken whether or not the dialog is shown.
    m_tick = startTimer(1000);
    return true;
}

void CProtoBufFeedDialog::showEvent(QShowEvent* event)
{
    CZTLDialog::showEvent(event);
    // Read again on each showing, so the field follows the feed's current port.
    if (m_feed)
        GetDlgItem<CUTF8Edit>(kPort)->setText(QString::number(m_feed->GetPort()));
    RefreshClients();
    // Avoids a second list timer if a show event comes while one is running.
    if (m_listTimer == 0)
        m_listTimer = startTimer(5000);
}

// Stops only the list timer; the tick goes on so that clients are still accepted.
void CProtoBufFeedDialog::hideEvent(QHideEvent* event)
{
    if (m_listTimer != 0)
        killTimer(m_listTimer);
    m_listTimer = 0;
    CZTLDialog::hideEvent(event);
}

void CProtoBufFeedDialog::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_tick && m_feed)
        m_feed->ProcessNewClient();
    else if (event->timerId() == m_listTimer)
        RefreshClients();
    else
        CZTLDialog::timerEvent(event);
}

// Has the feed update its own client list first, then adds missing clients at the end and removes
// rows whose handle the feed no longer knows. Handles identify clients, as two may share an
// address.
void CProtoBufFeedDialog::RefreshClients()
{
    if (!m_feed)
        return;
    auto* list = GetDlgItem<CZTLListCtrl>(kClients);
    m_feed->RefreshClientList();
    for (CProtoBufFeed::QueueInfo_t* client = m_feed->GetFirstClient(); client != nullptr;
         client = m_feed->GetNextClient())
        if (FindRow(*list, client->handle) < 0)
            list->SetItemData(list->InsertItemUTF8(list->GetItemCount(), DottedAddress(client->address).c_str(), -1),
                              client->handle);
    // Goes backwards so that a deleted row does not shift those still to be checked.
    for (int row = list->GetItemCount() - 1; row >= 0; --row)
        if (m_feed->FindClient(static_cast<uint32_t>(list->GetItemData(row))) == nullptr)
            list->DeleteItem(row);
}

// Applies the switch to the feed at once, but the profile is written only in the destructor. It
// hides the dialog instead of calling the base class, since the feed must go on running.
void CProtoBufFeedDialog::OnOK()
{
    m_enabled = GetDlgItem<QCheckBox>(kEnable)->isChecked() ? 1 : 0;
    if (m_feed)
        m_feed->Enable(m_enabled != 0);
    hide();
}

void CProtoBufFeedDialog::SelectRun(CBaseRun* run)
{
    // A run that is not a CRun, or a null one, reaches the feed as null.
    if (m_feed)
        m_feed->SetRun(dynamic_cast<CRun*>(run));
}

// Empty until OnInitDialog has created the feed.
std::string CProtoBufFeedDialog::GetStatusText() const { return m_feed ? m_feed->GetStatusText() : std::string(); }

void RegisterProtoBufFeedDialogTemplate()
{
    RegisterDialogTemplate(CProtoBufFeedDialog::kTemplateId, BuildFeedClientsTemplate);
}

}  // namespace ravelo
