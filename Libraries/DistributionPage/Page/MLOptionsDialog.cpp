/*
 * Builds the multiloop settings dialog, fills its controls from the multiloop and data-feed
 * proxies and writes them back on OK. OnInitDialog prepares the list, the combo boxes and the
 * click handlers, then calls LoadFromProxy, which showEvent repeats so that a new showing starts
 * from the proxies' current values. While the dialog is shown, a timer drives RefreshClients.
 * Edits stay in the controls until OnOK copies them into the multiloop proxy and has the data-feed
 * proxy send them. The combo boxes must be filled before LoadFromProxy selects in them.
 */
#include "Libraries/DistributionPage/Page/MLOptionsDialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QTimerEvent>

#include "Libraries/DistributionPage/DatafeedComm.h"
#include "Libraries/DistributionPage/Page/DistributionTexts.h"
#include "Libraries/DistributionPage/Page/FeedDialogSupport.h"
#include "console/controls/UTF8Controls.h"
#include "console/controls/ZTLListCtrl.h"
#include "console/controls/ZTLStatic.h"
#include "framework/views/RMComm.h"

namespace ravelo {

namespace {

using D = CMLOptionsDialog;
// Shared by the labels and the group box that no method looks up, so it must not be used to find a
// control.
constexpr int kNoId = 0xFFFF;
// The value of TransponderUsageModeKey at which EnableControls lets the driver id box be used.
constexpr int kDriverIdUsage = 2;
// Building, filling, selecting and storing the serial controls all go through this one pair of
// ids, so the four steps address the same boxes.
const SSerialBoxes kSerial{D::kSerialPort, D::kBaud};

// Creates the controls under the ids that the dialog's methods later pass to GetDlgItem; an id
// changed in one place only would break those lookups. Positions and sizes are given in dialog
// units, not pixels.
void BuildTemplate(CZTLDialog& d)
{
    d.resize(DialogUnits(d, 0, 0, 300, 372).size());
    PlaceFeedControl<CZTLStatic>(d, 18613, 0, 0, 300, 32);
    PlaceFeedControl<CUTF8Static>(d, 18612, 44, 4, 250, 10, "lgLabel_Change_Multiloop_Settings");
    PlaceFeedControl<CUTF8Static>(d, 18611, 44, 15, 250, 16, "lgLabel_Change_Multiloop_Settings_Extra")
        ->setWordWrap(true);
    PlaceFeedControl<QCheckBox>(d, D::kEnable, 7, 38, 200, 10, "lgLabel_EnableFeed");
    PlaceFeedControl<QCheckBox>(d, D::kMilliseconds, 7, 52, 280, 10, "lgLabel_ML_UseMilliseconds");
    PlaceFeedControl<QCheckBox>(d, D::kEventDriven, 7, 64, 280, 10, "lgLabel_ML_EventDrivenRepetitions");
    PlaceFeedControl<QCheckBox>(d, D::kDriverId, 7, 76, 280, 10, "lgLabel_ML_SendDriverIdName");
    PlaceFeedControl<CUTF8Static>(d, kNoId, 7, 92, 80, 10, "lgLabel_StartOfRecord:");
    PlaceFeedControl<CUTF8Edit>(d, D::kStartOfRecord, 90, 90, 30, 13);
    PlaceFeedControl<CUTF8Static>(d, kNoId, 7, 108, 80, 10, "lgobsLabel_ML_Separator:");
    PlaceFeedControl<CUTF8Edit>(d, D::kSeparator, 90, 106, 30, 13);
    PlaceFeedControl<QCheckBox>(d, D::kUseDefaultSeparator, 130, 108, 150, 10, "lgobsLabel_ML_UseDefaultSeparator");
    PlaceFeedControl<CUTF8Static>(d, kNoId, 7, 124, 80, 10, "lgLabel_VersionInformation:");
    PlaceFeedControl<CUTF8Edit>(d, D::kVersion, 90, 122, 140, 13);
    PlaceFeedControl<CUTF8Button>(d, D::kDefaults, 236, 122, 57, 14, "lgLabel_Defaults");
    PlaceSerialGroup(d, kSerial, 142);
    PlaceHostGroup(d, D::kHostName, D::kHostAddress, D::kTcpPort, 228);
    PlaceFeedControl<QGroupBox>(d, kNoId, 7, 288, 286, 62, "lgLabel_Statistics");
    PlaceFeedControl<CZTLListCtrl>(d, D::kClients, 14, 299, 272, 46);
    auto* ok = PlaceFeedControl<CUTF8Button>(d, IDOK, 185, 354, 50, 14, "lgButton_OK");
    ok->setDefault(true);
    // The handler calls through the base reference, and as OnOK is virtual the click ends in
    // CMLOptionsDialog::OnOK.
    QObject::connect(ok, &QPushButton::clicked, &d, [&d] { d.OnOK(); });
    auto* cancel = PlaceFeedControl<CUTF8Button>(d, IDCANCEL, 243, 354, 50, 14, "lgButton_Cancel");
    QObject::connect(cancel, &QPushButton::clicked, &d, [&d] { d.OnCancel(); });
}

// Strips spaces at both ends, but not tabs or other white space. For " ab " first is 1 and the
// last non-space is 2, so two characters from position 1 are kept.
std::string Trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    // Text that is empty or all spaces has no first character to keep; without this return, substr
    // would throw for the position npos.
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

// Keeps plain pointers and owns none of the three objects. The methods check them before use, so
// the dialog also opens when one is null.
CMLOptionsDialog::CMLOptionsDialog(CRMComm* rmComm, CDatafeedComm* datafeed, CMultiloopComm* multiloop, QWidget* parent)
    : CZTLDialog(kTemplateId, parent), m_rmComm(rmComm), m_datafeed(datafeed), m_multiloop(multiloop)
{
}

// Written so that it can run again on the same dialog: rows and columns are cleared first and the
// click handlers are connected once.
bool CMLOptionsDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    setWindowTitle(QString::fromStdString(DistributionText("lgTitle_Multiloop_Feed_Settings")));
    auto* clients = GetDlgItem<CZTLListCtrl>(kClients);
    clients->DeleteAllItems();
    // Column 0 is removed until none is left, as the rest move down. LoadFromProxy creates its
    // columns only when it finds a count of zero.
    while (clients->GetColumnCount() > 0)
        clients->DeleteColumn(0);
    SetupFeedHeader(*this, 18613, 11443, 18612, 18611);
    SetBold(GetDlgItem(kEnable));
    GetDlgItem<CUTF8Edit>(kStartOfRecord)->setMaxLength(2);
    GetDlgItem<CUTF8Edit>(kSeparator)->setMaxLength(2);
    // Starts with the settings disabled, so they stay that way when there is no multiloop proxy or
    // its feed is off.
    EnableControls(false);
    if (m_multiloop != nullptr) {
        if (m_multiloop->GetEnable() != 0) {
            GetDlgItem<QCheckBox>(kEnable)->setChecked(true);
            EnableControls(true);
        }
        GetDlgItem<QCheckBox>(kMilliseconds)->setChecked(m_multiloop->GetUseMilliseconds() != 0);
        GetDlgItem<QCheckBox>(kEventDriven)->setChecked(m_multiloop->GetEventDrivenRepetitions() != 0);
        GetDlgItem<QCheckBox>(kDriverId)->setChecked(m_multiloop->GetSendDriverIdName() != 0);
    }
    auto* baud = GetDlgItem<CUTF8ComboBox>(kBaud);
    FillBaudBox(*baud);
    // A preselection that remains if the proxy's own baud rate has no index in the box.
    baud->SetCurSel(BaudIndex(230400));
    // Without a data-feed proxy the box is filled from an empty port mask.
    FillSerialBox(*GetDlgItem<CUTF8ComboBox>(kSerialPort), m_datafeed != nullptr ? m_datafeed->GetSerialPortMask() : 0);
    GetDlgItem<CUTF8ComboBox>(kSerialPort)->SetCurSel(0);
    FillBitBoxes(*this, kSerial);
    GetDlgItem<CUTF8ComboBox>(kDataBits)->SetCurSel(3);
    GetDlgItem<CUTF8ComboBox>(kStopBits)->SetCurSel(0);
    FillParityBox(*GetDlgItem<CUTF8ComboBox>(kParity));
    GetDlgItem<CUTF8ComboBox>(kParity)->SetCurSel(0);
    // Lambda connections cannot be made unique by Qt, so a second run would make one click act
    // twice.
    if (!m_initialised) {
        // Uses clicked, which setChecked does not emit, so ticking the box from code does not
        // reload the dialog. On a user's tick the controls are enabled first, because
        // LoadFromProxy then disables the separator again if the default one is in use.
        QObject::connect(GetDlgItem<QCheckBox>(kEnable), &QCheckBox::clicked, this, [this](bool on) {
            EnableControls(on);
            if (on)
                LoadFromProxy();
        });
        QObject::connect(GetDlgItem<QCheckBox>(kUseDefaultSeparator), &QCheckBox::clicked, this,
                         [this](bool on) { OnUseDefaultSeparator(on); });
        QObject::connect(GetDlgItem<QPushButton>(kDefaults), &QPushButton::clicked, this, [this] { OnDefaults(); });
        m_initialised = true;
    }
    // Comes last because it selects entries in the combo boxes filled above.
    LoadFromProxy();
    return true;
}

// Reloading here replaces text that was typed before the dialog was hidden and never confirmed
// with OK.
void CMLOptionsDialog::showEvent(QShowEvent* event)
{
    CZTLDialog::showEvent(event);
    LoadFromProxy();
    // Zero means that no timer runs; the test keeps a repeated show event from starting a second
    // one whose id would be lost.
    if (m_timer == 0)
        m_timer = startTimer(1000);
}

// Stops the polling while hidden and resets the id, so that the next showEvent can start a timer
// again.
void CMLOptionsDialog::hideEvent(QHideEvent* event)
{
    if (m_timer != 0)
        killTimer(m_timer);
    m_timer = 0;
    CZTLDialog::hideEvent(event);
}

// Timers with other ids are passed on to the base class.
void CMLOptionsDialog::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timer)
        RefreshClients();
    else
        CZTLDialog::timerEvent(event);
}

// Keeps the separator's text and state in step with the default box. With the default on, the
// field is empty and disabled; with it off, the field shows the proxy's separator and can be
// edited only while the feed's enable box is ticked.
void CMLOptionsDialog::OnUseDefaultSeparator(bool on)
{
    auto* separator = GetDlgItem<CUTF8Edit>(kSeparator);
    separator->setText(on || m_multiloop == nullptr ? QString()
                                                    : QString::fromStdString(m_multiloop->GetRecordSeparator()));
    separator->setEnabled(!on && GetDlgItem<QCheckBox>(kEnable)->isChecked());
}

// Copies the proxies' values into the controls, without touching the enable, event-driven and
// driver id boxes, which OnInitDialog sets. If either proxy is null, the controls stay as they
// are.
void CMLOptionsDialog::LoadFromProxy()
{
    if (m_multiloop == nullptr || m_datafeed == nullptr)
        return;
    const CMultiloopComm& ml = *m_multiloop;
    GetDlgItem<CUTF8Edit>(kVersion)->setText(QString::fromStdString(ml.GetVersionInformation()));
    GetDlgItem<CUTF8Edit>(kStartOfRecord)->setText(QString::fromStdString(ml.GetStartOfRecord()));
    GetDlgItem<QLabel>(kHostName)->setText(QString::fromStdString(m_datafeed->GetComputerName()));
    GetDlgItem<QLabel>(kHostAddress)->setText(QString::fromStdString(m_datafeed->GetAddressText()));
    GetDlgItem<QCheckBox>(kUseDefaultSeparator)->setChecked(ml.GetUseDefaultSeparator() != 0);
    // Called directly because setChecked does not emit the clicked signal that would otherwise run
    // it.
    OnUseDefaultSeparator(ml.GetUseDefaultSeparator() != 0);
    GetDlgItem<QCheckBox>(kMilliseconds)->setChecked(ml.GetUseMilliseconds() != 0);
    // When the data feed is not available, the texts above are already filled, but the serial
    // settings, the port and the list's columns are left alone.
    if (!m_datafeed->IsAvailable())
        return;
    SelectSerialSettings(*this, kSerial, ml);
    // A rate that the box does not offer gives a negative index, and the current selection is then
    // kept.
    if (const int baud = BaudIndex(ml.GetBaudRate()); baud >= 0)
        GetDlgItem<CUTF8ComboBox>(kBaud)->SetCurSel(baud);
    // Port 0 is shown as an empty field rather than as "0".
    GetDlgItem<CUTF8Edit>(kTcpPort)->setText(ml.GetTcpPort() != 0 ? QString::number(ml.GetTcpPort()) : QString());
    auto* clients = GetDlgItem<CZTLListCtrl>(kClients);
    clients->setEnabled(true);
    // This method runs on each showing, so the columns are added only when there are none.
    if (clients->GetColumnCount() == 0) {
        const std::string address =
            DistributionText("lgLabel_IPAddress") + "/" + DistributionText("lgLabel_Network_Port");
        clients->InsertColumnUTF8(0, address.c_str(), LVCFMT_CENTER, 160, 0);
        clients->InsertColumnUTF8(1, DistributionText("lgLabel_TotalSend").c_str(), LVCFMT_CENTER, 140, 1);
    }
    RefreshClients();
}

// Leaves the enable box out of the list, since a disabled one could not be ticked again. The
// driver id box is set apart below because it needs a second condition.
void CMLOptionsDialog::EnableControls(bool on)
{
    for (int id : {kMilliseconds, kEventDriven, kStartOfRecord, kVersion, kSeparator, kTcpPort, kDefaults, kSerialPort,
                   kBaud, kDataBits, kStopBits, kParity, kUseDefaultSeparator})
        GetDlgItem(id)->setEnabled(on);
    // Without an RM proxy the usage mode is unknown and the driver id box stays disabled.
    const bool driverIds =
        m_rmComm != nullptr && m_rmComm->GetInt64Parameter("TransponderUsageModeKey") == kDriverIdUsage;
    GetDlgItem(kDriverId)->setEnabled(on && driverIds);
}

// Changes controls only; the proxy gets these values if the user confirms with OK, and Cancel
// drops them.
void CMLOptionsDialog::OnDefaults()
{
    if (m_multiloop == nullptr)
        return;
    GetDlgItem<CUTF8Edit>(kVersion)->setText(QString::fromStdString(m_multiloop->GetDefaultVersionInformation()));
    GetDlgItem<CUTF8Edit>(kStartOfRecord)->setText(QString::fromStdString(m_multiloop->GetDefaultStartOfRecord()));
    GetDlgItem<QCheckBox>(kMilliseconds)->setChecked(m_multiloop->GetUseMilliseconds() != 0);
    GetDlgItem<QCheckBox>(kUseDefaultSeparator)->setChecked(true);
    OnUseDefaultSeparator(true);
}

// Stores the controls in the multiloop proxy, then sends everything once. Without that proxy there
// is nothing to store and the dialog just closes.
void CMLOptionsDialog::OnOK()
{
    if (m_multiloop == nullptr) {
        CZTLDialog::OnOK();
        return;
    }
    CMultiloopComm& ml = *m_multiloop;
    const auto checked = [this](int id) { return GetDlgItem<QCheckBox>(id)->isChecked() ? 1u : 0u; };
    // With the feed switched off only the enable flag is written, so the proxy keeps its other
    // settings for the next time it is switched on.
    if (checked(kEnable) == 0) {
        ml.SetEnable(0);
    } else {
        ml.SetEnable(1);
        ml.SetUseMilliseconds(checked(kMilliseconds));
        ml.SetEventDrivenRepetitions(checked(kEventDriven));
        ml.SetSendDriverIdName(checked(kDriverId));
        ml.SetVersionInformation(GetDlgItem<CUTF8Edit>(kVersion)->GetWindowTextUTF8());
        const std::string start = Trimmed(GetDlgItem<CUTF8Edit>(kStartOfRecord)->GetWindowTextUTF8());
        // A blank field stands for the default start of record, so an empty one is never stored
        // from here. " $" is stored as "$".
        ml.SetStartOfRecord(start.empty() ? ml.GetDefaultStartOfRecord() : start);
        if (checked(kUseDefaultSeparator) != 0) {
            ml.SetUseDefaultSeparator(1);
        } else {
            const std::string separator = Trimmed(GetDlgItem<CUTF8Edit>(kSeparator)->GetWindowTextUTF8());
            // A custom separator needs at least one character other than a space; a blank field
            // falls back to the default and the box is ticked to match.
            if (!separator.empty()) {
                ml.SetRecordSeparator(separator);
                ml.SetUseDefaultSeparator(0);
            } else {
                ml.SetUseDefaultSeparator(1);
                GetDlgItem<QCheckBox>(kUseDefaultSeparator)->setChecked(true);
            }
        }
        ml.SetTcpPort(static_cast<uint32_t>(GetDlgItem<CUTF8Edit>(kTcpPort)->GetInt64()));
        StoreSerialSettings(*this, kSerial, ml);
    }
    // Comes after all setters, so that one send covers the complete set, including a feed just
    // switched off.
    if (m_datafeed != nullptr)
        m_datafeed->SendAllSettings();
    CZTLDialog::OnOK();
}

// Brings the list in line with the proxy's entries in two passes: the first adds rows for new
// entries, the second removes rows whose entry is gone and updates the totals of the others. Rows
// are updated in place rather than rebuilt.
void CMLOptionsDialog::RefreshClients()
{
    if (m_multiloop == nullptr)
        return;
    auto* list = GetDlgItem<CZTLListCtrl>(kClients);
    CMultiloopComm& ml = *m_multiloop;
    // GetNextEntry takes no argument, so the proxy itself holds the position; do not start another
    // walk inside this loop.
    for (const CFeedComm::QueueInfo_t* entry = ml.GetFirstEntry(); entry != nullptr; entry = ml.GetNextEntry()) {
        // Entries with owner 0 get no row.
        if (entry->m_owner == 0)
            continue;
        bool listed = false;
        // Rows are matched by the key kept as item data, not by their text, which two entries
        // could share.
        for (int row = 0; row < list->GetItemCount() && !listed; ++row)
            listed = static_cast<uint32_t>(list->GetItemData(row)) == entry->m_key;
        if (listed)
            continue;
        // Owner -1 is shown by its network address, another owner as a serial port: owner 3
        // becomes "COM 3".
        const std::string name =
            entry->m_owner == -1 ? DottedAddress(entry->m_address) : "COM " + std::to_string(entry->m_owner);
        list->SetItemData(list->InsertItemUTF8(0, name.c_str(), -1), entry->m_key);
    }
    // Runs from the last row up, because deleting a row shifts those below it and a forward loop
    // would skip one.
    for (int row = list->GetItemCount() - 1; row >= 0; --row) {
        // The total is shown in whole kilobytes, rounded down: 1023 gives "0 KB" and 2047 gives "1
        // KB".
        const CFeedComm::QueueInfo_t* entry = ml.FindEntry(static_cast<uint32_t>(list->GetItemData(row)));
        if (entry == nullptr)
            list->DeleteItem(row);
        else
            list->SetItemTextUTF8(row, 1, (std::to_string(entry->m_sent / 1024) + " KB").c_str());
    }
}

// Ties BuildTemplate to the id that the constructor hands to CZTLDialog.
void RegisterMLOptionsDialogTemplate() { RegisterDialogTemplate(CMLOptionsDialog::kTemplateId, BuildTemplate); }

}  // namespace ravelo
