/*
 * Lets the operator switch the RIS feed on or off and see its port and outputs. Each show copies
 * the proxy's state into the controls and starts a one-second timer that refills the output list;
 * hiding stops the timer. OK goes the other way: it writes the controls into m_ris and then has
 * m_datafeed send the settings. Both proxy pointers may be null, and each path checks them first.
 */
#include "Libraries/DistributionPage/Page/RISFeedDialog.h"

#include <QCheckBox>
#include <QTimerEvent>

#include "Libraries/DistributionPage/DatafeedComm.h"
#include "Libraries/DistributionPage/Page/DistributionTexts.h"
#include "Libraries/DistributionPage/Page/FeedDialogSupport.h"
#include "console/controls/UTF8Controls.h"
#include "console/controls/ZTLListCtrl.h"
#include "console/resources/Resources.h"

namespace ravelo {

CRISFeedDialog::CRISFeedDialog(CRMComm* rmComm, CDatafeedComm* datafeed, CRISComm* ris, QWidget* parent)
    : CZTLDialog(kTemplateId, parent), m_rmComm(rmComm), m_datafeed(datafeed), m_ris(ris)
{
}

bool CRISFeedDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    setWindowTitle(QString::fromStdString(DistributionText("lgobsTitle_RISFeed_Settings")));
    setWindowIcon(QIcon(QPixmap::fromImage(LoadResourceImage(EResourceKind::kIcon, 11451))));
    SetupFeedHeader(*this, 18758, 18598, 18757, 18756);
    SetBold(GetDlgItem(kEnable));
    auto* clients = GetDlgItem<CZTLListCtrl>(kClients);
    // The columns are added just once, even if this runs again on the same list control.
    if (clients->GetColumnCount() == 0)
        AddFeedClientColumns(*clients);
    GetDlgItem(kPort)->setEnabled(false);
    return true;
}

void CRISFeedDialog::showEvent(QShowEvent* event)
{
    CZTLDialog::showEvent(event);
    auto* enable = GetDlgItem<QCheckBox>(kEnable);
    if (m_datafeed != nullptr && m_ris != nullptr && m_datafeed->IsAvailable()) {
        enable->setChecked(m_ris->GetEnable() != 0);
        // Port 0 is shown as an empty field, not as "0".
        GetDlgItem<CUTF8Edit>(kPort)->setText(m_ris->GetTcpPort() != 0 ? QString::number(m_ris->GetTcpPort())
                                                                       : QString());
        enable->setEnabled(true);
    } else {
        enable->setEnabled(false);
    }
    RefreshClients();
    // A second show without a hide between them must not start another timer, since m_timer holds
    // just one id.
    if (m_timer == 0)
        m_timer = startTimer(1000);
}

void CRISFeedDialog::hideEvent(QHideEvent* event)
{
    if (m_timer != 0)
        killTimer(m_timer);
    m_timer = 0;
    CZTLDialog::hideEvent(event);
}

void CRISFeedDialog::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timer)
        RefreshClients();
    else
        CZTLDialog::timerEvent(event);
}

void CRISFeedDialog::RefreshClients()
{
    if (m_ris != nullptr)
        RefreshFeedClients(*GetDlgItem<CZTLListCtrl>(kClients), *m_ris, true);
}

void CRISFeedDialog::OnOK()
{
    if (m_ris != nullptr) {
        // The field is disabled, so this writes back the port that showEvent put there. Both
        // setters run before SendAllSettings so that it finds the new values.
        m_ris->SetTcpPort(static_cast<uint32_t>(GetDlgItem<CUTF8Edit>(kPort)->GetInt64()));
        m_ris->SetEnable(GetDlgItem<QCheckBox>(kEnable)->isChecked() ? 1 : 0);
    }
    if (m_datafeed != nullptr)
        m_datafeed->SendAllSettings();
    CZTLDialog::OnOK();
}

void RegisterRISFeedDialogTemplate() { RegisterDialogTemplate(CRISFeedDialog::kTemplateId, BuildFeedClientsTemplate); }

}  // namespace ravelo
