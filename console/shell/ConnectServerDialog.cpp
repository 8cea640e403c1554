/*
 * Runs the server bar: it finds servers in a repeating timer cycle, lists them, and switches
 * between the list and a status text as the link goes up and down. The resolve timer asks the
 * kernel thread to look for servers, answers arrive in OnKernelInfo and are kept in m_kernels, and
 * FillHostList turns that map into rows. OnConnectClicked only starts or closes a link;
 * OnConnected and OnDisconnected then settle m_state and the controls. The computer id written to
 * the profile on connecting is what later fills use to preselect a server.
 */
#include "console/shell/ConnectServerDialog.h"

#include <QTimerEvent>

#include "console/controls/EventWait.h"
#include "console/controls/Profile.h"
#include "console/controls/ZTLButton.h"
#include "console/controls/ZTLStatic.h"
#include "console/shell/DialogTemplates.h"
#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/KernelThread.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/Package.h"
#include "platform/Overrides.h"
#include "platform/Socket.h"

namespace ravelo {

namespace {

// Control ids in the dialog template: the list, the button, and the status text that takes the
// list's place.
constexpr int kListId = 265;
constexpr int kButtonId = 251;
constexpr int kStatusId = 241;
constexpr const char* kSection = "Modules\\Ravelo";
constexpr const char* kLastHost = "LastConnectedHost";
// The wait between a fill and the next resolve, and the lower bound handed to PeriodOverride with
// it.
constexpr uint32_t kPassWaitMs = 30000;
constexpr uint32_t kLeastPassWaitMs = 100;

// Without a language object the key itself is shown, so callers need no null check.
std::string Translate(const std::string& key) { return g_pLanguages != nullptr ? g_pLanguages->Translate(key) : key; }

// Without a language object the arguments are dropped and the bare key is returned.
template <typename... A>
std::string TranslateWith(const char* key, const A&... args)
{
    return g_pLanguages != nullptr ? g_pLanguages->TranslateFormat(std::string_view(key), args...) : key;
}

}  // namespace

CConnectServerDialog::CConnectServerDialog(QWidget* parent, CKernelThread* kernel)
    : CZTLDialog(kConnectServerTemplate, parent), m_kernel(kernel)
{
    // Qt::Widget removes the window flags of a dialog, so the bar sits inside its parent instead
    // of opening as a window of its own.
    setWindowFlags(Qt::Widget);
}

CConnectServerDialog::~CConnectServerDialog() = default;

// Takes the low six bytes and ignores the upper two. For 0x665544332211 the first pass gives "11"
// and the last "66", so the result is "112233445566". The text is stored in the profile and
// compared there, so a changed format would no longer match a saved server.
std::string CConnectServerDialog::ComputerIdText(int64_t computerId)
{
    std::string text;
    // Two hexadecimal digits and the terminating zero.
    char pair[3];
    for (int i = 0; i < 6; ++i) {
        std::snprintf(pair, sizeof pair, "%02X",
                      static_cast<unsigned>((static_cast<uint64_t>(computerId) >> (8 * i)) & 0xFF));
        text += pair;
    }
    return text;
}

bool CConnectServerDialog::OnInitDialog()
{
    // The list is filled once right away, so it has its refresh row before the first search starts
    // 100 ms later. QComboBox::activated reports only choices made by the user, so a selection set
    // by FillHostList does not come back as OnHostSelected.
    CZTLDialog::OnInitDialog();
    if (auto* list = GetDlgItem<CUTF8ComboBox>(kListId))
        connect(list, QOverload<int>::of(&QComboBox::activated), this, [this] { OnHostSelected(); });
    if (auto* button = GetDlgItem<CZTLButton>(kButtonId))
        connect(button, &QPushButton::clicked, this, [this] { OnConnectClicked(); });
    FillHostList(true);
    Arm(kResolveTimer, 100);
    return true;
}

// Starts the timer of this id, or restarts it: a pending one is killed first, so an id never has
// two Qt timers running. The map leads from the dialog's own id to the number Qt gave out.
void CConnectServerDialog::Arm(int id, int ms)
{
    const auto old = m_timers.find(id);
    if (old != m_timers.end())
        killTimer(old->second);
    m_timers[id] = startTimer(ms);
}

void CConnectServerDialog::timerEvent(QTimerEvent* event)
{
    for (auto it = m_timers.begin(); it != m_timers.end(); ++it)
        if (it->second == event->timerId()) {
            // Copied before the entry goes: OnTimer arms the next one.
            const int id = it->first;
            // Qt timers repeat until killed, and this is what makes them one-shot. The loop must
            // end after the erase, since the iterator is no longer valid.
            killTimer(it->second);
            m_timers.erase(it);
            OnTimer(id);
            return;
        }
}

// Each step arms the other, which keeps the cycle going. With the default wait, a resolve at 100
// ms is followed by a fill at about 1100 ms and the next resolve at about 31100 ms. The second in
// between gives servers time to answer.
void CConnectServerDialog::OnTimer(int id)
{
    if (id == kResolveTimer) {
        if (m_kernel != nullptr)
            m_kernel->ResolveKernels();
        Arm(kFillTimer, 1000);
    } else if (id == kFillTimer) {
        FillHostList(false);
        Arm(kResolveTimer,
            static_cast<int>(platform::PeriodOverride(platform::kEnvDiscoveryPassMs, kPassWaitMs, kLeastPassWaitMs)));
    }
}

// Keeps its own copy under the info's key, so a repeated report replaces the earlier one instead
// of adding a second entry.
void CConnectServerDialog::OnKernelInfo(const CKernelInfo& info)
{
    auto& stored = m_kernels[info.GetKey()];
    stored = std::make_unique<CKernelInfo>(info);
    FillHostList(false);
}

// Brings the rows in line with m_kernels. With reset the list is rebuilt from nothing; without it
// existing rows stay, new names are added and servers that reached the miss limit are removed. The
// local and refresh rows are taken out and put back each time, which keeps the first on top and
// the second at the end.
void CConnectServerDialog::FillHostList(bool reset)
{
    auto* list = GetDlgItem<CUTF8ComboBox>(kListId);
    if (list == nullptr || g_pPackage == nullptr)
        return;
    const std::string last = AppProfile().GetProfileString(kSection, kLastHost, "");
    if (reset)
        list->clear();
    bool localServer = false;
    std::string select;
    for (const auto& [key, info] : m_kernels) {
        const std::string& name = info->GetName();
        if (info->GetMissCount() < CKernelInfo::kMaxMissCount) {
            // Servers of another product or program type are not offered.
            if (info->GetProductId() != g_pPackage->GetProductId() || info->GetProgramType() != 0)
                continue;
            // This computer's own server is shown as the translated local row, not under its name.
            if (static_cast<uint64_t>(info->GetComputerId()) == g_pPackage->GetComputerId()) {
                localServer = true;
                continue;
            }
            // A row counts as present only if its text also equals the name exactly; a looser
            // match by the find call does not keep the server out.
            if (list->FindStringExactUTF8(-1, name.c_str()) == CB_ERR ||
                list->itemText(list->FindStringExactUTF8(-1, name.c_str())) != QString::fromStdString(name)) {
                const int index = list->AddStringUTF8(name.c_str());
                // The address travels as item data, and OnConnectClicked uses it without resolving
                // the name. The local and refresh rows carry none.
                list->SetItemData(index, info->GetAddress());
            }
            if (ComputerIdText(info->GetComputerId()) == last)
                select = name;
        } else {
            const int index = list->FindStringExactUTF8(-1, name.c_str());
            if (index != CB_ERR)
                list->DeleteString(index);
        }
    }
    const std::string localText = Translate("lgLabel_Local_Host");
    int index = list->FindStringExactUTF8(-1, localText.c_str());
    if (index != CB_ERR)
        list->DeleteString(index);
    if (localServer)
        list->InsertStringUTF8(0, localText.c_str());
    const std::string refresh = Translate("lgLabel_Refresh_Hosts");
    index = list->FindStringExactUTF8(-1, refresh.c_str());
    if (index != CB_ERR)
        list->DeleteString(index);
    list->AddStringUTF8(refresh.c_str());
    // The last connected server is selected if it is listed, otherwise the first row. A last
    // connection to this computer never sets select, because the loop skips the local server
    // earlier; row 0 is then the local row.
    const int chosen = select.empty() ? -1 : list->FindStringExactUTF8(-1, select.c_str());
    if (chosen != CB_ERR)
        list->SetCurSel(chosen);
    else if (list->GetCount() > 0)
        list->SetCurSel(0);
    list->setEnabled(true);
    TraceHostList();
}

void CConnectServerDialog::TraceHostList()
{
    // What the operator can choose from, traced when it changes: discovery problems on site are
    // read from the trace.
    auto* list = GetDlgItem<CUTF8ComboBox>(kListId);
    if (list == nullptr)
        return;
    // Builds a line such as "Local host", "Refresh list ...", selected "Local host", quotes
    // included. It is compared with the previous line, so the repeating fills add nothing to the
    // trace while the list stays the same.
    std::string text;
    for (int i = 0; i < list->GetCount(); ++i)
        text += (i > 0 ? "\", \"" : "\"") + list->itemText(i).toStdString();
    if (!text.empty())
        text += "\"";
    if (list->GetCurSel() >= 0)
        text += ", selected \"" + list->currentText().toStdString() + "\"";
    if (text == m_tracedList)
        return;
    m_tracedList = text;
    DebugPrint("Servers listed: %s\r\n", text.c_str());
}

void CConnectServerDialog::SetStatusText(const std::string& text)
{
    if (auto* status = GetDlgItem<CZTLStatic>(kStatusId))
        status->SetWindowTextUTF8(text.c_str());
    DebugPrint("Connect bar: %s\r\n", text.c_str());
}

// Only the refresh row acts here; choosing a server waits for the button. The known servers are
// forgotten, so the list shrinks to the refresh row until new answers reach OnKernelInfo.
void CConnectServerDialog::OnHostSelected()
{
    auto* list = GetDlgItem<CUTF8ComboBox>(kListId);
    if (list == nullptr || list->currentText() != QString::fromStdString(Translate("lgLabel_Refresh_Hosts")))
        return;
    if (m_kernel != nullptr)
        m_kernel->ResolveKernels();
    list->setEnabled(false);
    m_kernels.clear();
    FillHostList(true);
}

void CConnectServerDialog::OnConnectClicked()
{
    // The same button disconnects. m_state is left alone here, and OnDisconnected changes it.
    if (m_state == kConnected || m_state == kConnecting) {
        if (m_kernel != nullptr)
            m_kernel->CloseAllConnections();
        return;
    }
    auto* list = GetDlgItem<CUTF8ComboBox>(kListId);
    if (list == nullptr || g_pPackage == nullptr)
        return;
    const uint16_t port = g_pPackage->GetPort(CPackage::kProgramServer, 255);
    std::string host;
    list->GetWindowTextUTF8(host);
    std::optional<uint32_t> address;
    const int selected = list->GetCurSel();
    // The stored address applies only while the text shown is still that of the selected row. The
    // local row, or a text that differs from the row, has to be resolved by name.
    if (selected >= 0 && list->itemText(selected) == list->currentText() && list->itemData(selected).isValid()) {
        address = static_cast<uint32_t>(list->GetItemData(selected));
    } else {
        const std::string name = host == Translate("lgLabel_Local_Host") ? "localhost" : host;
        // Off the window thread, at most 3 seconds.
        address = ResolveHostWaiting(name);
        // Nothing has been changed yet, so a name that does not resolve leaves the bar ready for
        // another try.
        if (!address)
            return;
    }
    if (auto* button = GetDlgItem<CZTLButton>(kButtonId))
        button->setEnabled(false);
    list->hide();
    SetStatusText(TranslateWith("lgLabel_Connecting_To_Host", host));
    if (auto* status = GetDlgItem<CZTLStatic>(kStatusId))
        status->show();
    // Set before the connection is opened, since OnDisconnected chooses its message by this state.
    m_state = kConnecting;
    if (m_kernel != nullptr)
        m_kernel->OpenConnection(*address, port);
}

void CConnectServerDialog::OnConnected(const CKernelInfo& server)
{
    m_state = kConnected;
    auto* status = GetDlgItem<CZTLStatic>(kStatusId);
    if (g_pPackage != nullptr && static_cast<uint64_t>(server.GetComputerId()) == g_pPackage->GetComputerId()) {
        // A computer name that does not resolve leaves the link's own address to show.
        const std::optional<uint32_t> address = ResolveHostWaiting(server.GetName());
        SetStatusText(TranslateWith("lgLabel_Connected_To_Local_Host",
                                    platform::DottedAddress(address.value_or(server.GetAddress()))));
    } else {
        SetStatusText(
            TranslateWith("lgLabel_Connected_to_Host", server.GetName(), platform::DottedAddress(server.GetAddress())));
    }
    if (auto* button = GetDlgItem<CZTLButton>(kButtonId)) {
        button->SetWindowTextUTF8(Translate("lgLabel_Disconnect_From_Host").c_str());
        button->setEnabled(true);
    }
    if (auto* list = GetDlgItem<CUTF8ComboBox>(kListId))
        list->hide();
    if (status != nullptr)
        status->show();
    // Saves the id rather than the name; FillHostList compares it with the ids of the servers
    // found.
    AppProfile().WriteProfileString(kSection, kLastHost, ComputerIdText(server.GetComputerId()));
}

void CConnectServerDialog::OnDisconnected()
{
    // Kept before the reset, because it tells a lost link (kConnected) from an attempt that never
    // succeeded.
    const EState previous = m_state;
    m_state = kNotConnected;
    m_kernels.clear();
    FillHostList(true);
    if (m_kernel != nullptr)
        m_kernel->ResolveKernels();
    if (auto* button = GetDlgItem<CZTLButton>(kButtonId)) {
        button->SetWindowTextUTF8(Translate("lgLabel_Connect_To_Host").c_str());
        button->setEnabled(true);
    }
    if (auto* list = GetDlgItem<CUTF8ComboBox>(kListId))
        list->show();
    if (auto* status = GetDlgItem<CZTLStatic>(kStatusId))
        status->hide();
    // The message comes last, when the list and button are already usable again.
    if (previous == kConnected)
        MessageBoxUTF8(Translate("lgMsgGeneral_Lost_Server_Connection").c_str(),
                       Translate("lgTitle_Connection_Problem").c_str(), MB_OK | MB_ICONERROR);
    else
        MessageBoxUTF8(Translate("lgMsgGeneral_Unable_To_Connect_Error").c_str(),
                       Translate("lgTitle_Unable_To_Connect_To_Server").c_str(), MB_OK | MB_ICONERROR);
}

}  // namespace ravelo
