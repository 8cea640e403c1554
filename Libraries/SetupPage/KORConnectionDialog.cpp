/*
 * Runs the connection pane: it sends connect and disconnect requests through the CDMComm client
 * and redraws itself when that client notifies it as an observer. The connect button takes one of
 * two routes, a listed appliance whose address is already known or a host name resolved in the
 * background, and both end in SendConnect. Two values kept side by side drive the display:
 * m_IsConnected, copied from the client's settings, and m_ConnectionState, copied from its state.
 * m_mode decides how they are combined, so each handler refreshes its copy before it updates the
 * button.
 */
#include "Libraries/SetupPage/KORConnectionDialog.h"

#include <algorithm>

#include <QCheckBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>

#include "Libraries/SetupPage/SetupPageTexts.h"
#include "console/controls/Colors.h"
#include "framework/kernel/BaseModule.h"
#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/KernelMessages.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/Package.h"
#include "framework/kernel/TextConversion.h"
#include "framework/views/DMComm.h"
#include "framework/views/DMRecords.h"
#include "platform/HostLookup.h"

namespace ravelo {

namespace {

using D = CKORConnectionDialog;

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kGreen = RGB(84, 177, 39);
constexpr COLORREF kYellow = RGB(255, 231, 15);
constexpr COLORREF kRed = RGB(222, 50, 50);

// The index is the connection state number, so the order of the rows is fixed. State 5, for
// example, gives "lgLabel_Connected" in white on green, and the tests on m_ConnectionState further
// down count on the same numbering.
constexpr SConnectionStateLook kStates[] = {
    {"lgLabel_Not_Connected", kRed, kWhite},         {"lgLabel_Trying_to_Connect", kRed, kWhite},
    {"lgLabel_Connection_Failed", kRed, kWhite},     {"lgLabel_Trying_to_Authenticate", kYellow, kBlack},
    {"lgLabel_Authentication_Failed", kRed, kWhite}, {"lgLabel_Connected", kGreen, kWhite},
    {"lgLabel_Disconnected", kRed, kWhite},          {"lgLabel_Reconnecting", kYellow, kBlack},
    {"lgLabel_Disconnection_Forced", kRed, kWhite},
};

// The position is the mode number: it serves as combo box index and as m_mode, 0 for "N6 Rezoze"
// and 1 for "N6 Link".
constexpr const char* kModes[] = {"N6 Rezoze", "N6 Link"};
constexpr int kLookupPollMs = 20;
// The labels the code never looks up.
constexpr int kNoId = -1;

void Place(CZTLDialog& d, QWidget* control, int x, int y, int cx, int cy)
{
    control->setGeometry(DialogUnits(d, x, y, cx, cy));
}

// A child widget does not paint its palette's Window colour by itself, so without the auto fill
// only the text colour would show.
void SetColors(QWidget* widget, COLORREF background, COLORREF text)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, ToQColor(background));
    palette.setColor(QPalette::WindowText, ToQColor(text));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// Positions are in dialog units, and y runs down the pane as controls are added: a label takes 9,
// a field its height plus a gap of 4. The mode label sits at 8, its combo box at 17, and the
// server label at 17 + 14 + 4 = 35. A control added in between moves all later ones down; the
// state field now ends at 163, inside the background's 3 to 192.
void BuildTemplate(CZTLDialog& d)
{
    auto* background = DialogControl<QWidget>(d, D::kBackground);
    SetColors(background, kWhite, kBlack);
    Place(d, background, 3, 3, 160, 189);
    auto* frame = DialogControl<QFrame>(d, D::kFrame);
    frame->setFrameShape(QFrame::Box);
    frame->setStyleSheet("color: rgb(160, 160, 160);");
    Place(d, frame, 2, 2, 162, 191);
    int y = 8;
    auto label = [&](int id, const char* key) {
        auto* l = DialogControl<CUTF8Static>(d, id, key);
        Place(d, l, 10, y, 146, 9);
        y += 9;
    };
    auto field = [&](QWidget* w, int height) {
        Place(d, w, 10, y, 146, height);
        y += height + 4;
    };
    label(D::kModeLabel, "lgLabel_Mode:");
    field(DialogControl<CUTF8ComboBox>(d, D::kMode), 14);
    label(D::kServerLabel, "lgLabel_KOR_Server:");
    auto* server = DialogControl<CUTF8ComboBox>(d, D::kServer);
    // Editable, so that a host outside the list can be typed. NoInsert keeps Enter from adding the
    // typed text as an item, which would have no appliance id as its data.
    server->setEditable(true);
    server->setInsertPolicy(QComboBox::NoInsert);
    field(server, 14);
    label(kNoId, "lgLabel_UserName:");
    field(DialogControl<CUTF8Edit>(d, D::kUserName), 13);
    label(kNoId, "lgLabel_Password:");
    auto* password = DialogControl<CUTF8Edit>(d, D::kPassword);
    password->setEchoMode(QLineEdit::Password);
    field(password, 13);
    field(DialogControl<QCheckBox>(d, D::kAllowChanges, "lgobsAllow_N6Server_Changes"), 11);
    auto* connect = DialogControl<QPushButton>(d, D::kConnect, "lgButton_Connect");
    connect->setDefault(true);
    field(connect, 16);
    auto* state = DialogControl<CUTF8Static>(d, D::kState, "lgLabel_Not_Connected");
    state->setAlignment(Qt::AlignCenter);
    field(state, 14);
    d.resize(DialogUnits(d, 0, 0, 166, 196).size());
}

// The comma expression registers the template as a side effect of initialising this constant, so
// no call elsewhere is needed before a dialog is created after static initialisation.
const bool kRegistered = (RegisterDialogTemplate(CKORConnectionDialog::kTemplateId, BuildTemplate), true);

const char* YesNo(bool value) { return value ? "true" : "false"; }

}  // namespace

const SConnectionStateLook* GetConnectionStateLook(uint32_t state)
{
    return state < std::size(kStates) ? &kStates[state] : nullptr;
}

CKORConnectionDialog::CKORConnectionDialog(CBaseModule* kernelSender, CDMComm* comm, QWidget* parent)
    : CZTLDialog(kTemplateId, parent), m_kernelSender(kernelSender), m_comm(comm)
{
    // Plain widget flags embed the pane in its parent; with dialog flags it would open as a window
    // of its own.
    setWindowFlags(Qt::Widget);
    // OnServerRole starts this timer instead of showing the box itself, so the modal message opens
    // from the event loop and not inside the client's notification.
    m_slaveTimer.setSingleShot(true);
    m_slaveTimer.setInterval(kSlaveTimerMs);
    connect(&m_slaveTimer, &QTimer::timeout, this, [this] {
        platform::ShowMessageBox(this, SetupPageText("lgobsLabel_RaveloNotMasterButSlave"),
                                 SetupPageText("lgHeader_Ravelo_Timing_Console"), MB_OK);
    });
    m_lookupTimer.setInterval(kLookupPollMs);
    connect(&m_lookupTimer, &QTimer::timeout, this, [this] { OnLookupTick(); });
}

// The client holds a pointer to this observer from OnInitDialog on, so it must let go of it here.
// This also means that m_comm has to outlive the pane.
CKORConnectionDialog::~CKORConnectionDialog() { m_comm->RemoveObserver(this); }

bool CKORConnectionDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    m_comm->AddObserver(this);
    auto* mode = GetDlgItem<CUTF8ComboBox>(kMode);
    for (const char* name : kModes)
        mode->AddStringUTF8(name);
    // Set before the updates below, which read m_mode.
    m_mode = ServerMode();
    mode->SetCurSel(m_mode);
    // QComboBox::activated reports a user's choice only, so the SetCurSel calls in this class do
    // not bring up the restart question.
    connect(mode, &QComboBox::activated, this, [this] { OnModeChanged(); });
    connect(GetDlgItem<QPushButton>(kConnect), &QPushButton::clicked, this, [this] { OnConnectButton(); });
    GetDlgItem<CUTF8Edit>(kPassword)->SetCueBannerUTF8(SetupPageText("lgobsLabel_Password_On_Server").c_str(), true);
    // The list is filled first, because the first UpdateKORSettings then writes the stored server
    // name into the edit field. The button comes last, as it depends on both the settings and the
    // state.
    RefreshServerList(true);
    UpdateKORSettings();
    UpdateConnectionState();
    UpdateConnectButton();
    return true;
}

int CKORConnectionDialog::ServerMode() const
{
    // Either sign is enough. Without a package object the answer rests on the client alone.
    const bool appliance =
        m_comm->IsApplianceSource() || (g_pPackage != nullptr && g_pPackage->IsKORConnectionEnabled());
    return appliance ? 0 : 1;
}

void CKORConnectionDialog::OnRegistered()
{
    // The server's modules are known by its decoder manager's answer: the list shows its source.
    const int mode = ServerMode();
    if (mode == m_mode)
        return;
    // The server label, the check box and the button text all depend on m_mode, so they are
    // redrawn together with it.
    m_mode = mode;
    GetDlgItem<CUTF8ComboBox>(kMode)->SetCurSel(m_mode);
    UpdateKORSettings();
    UpdateConnectButton();
}

// Mode 0 trusts the settings flag alone. In mode 1 the states 2, 4 and 7 count as connected too,
// so that a failed or reconnecting link can still be ended: with m_IsConnected 0 and state 7 the
// result is true in mode 1 and false in mode 0.
bool CKORConnectionDialog::IsConnected() const
{
    if (m_mode == 0)
        return m_IsConnected != 0;
    return m_IsConnected != 0 || m_ConnectionState == 2 || m_ConnectionState == 4 || m_ConnectionState == 7;
}

void CKORConnectionDialog::UpdateConnectButton()
{
    // States 1 and 3 are steps of an attempt still under way. Leaving early keeps the button as
    // SendConnect left it, disabled, until a later state arrives.
    if (m_mode == 1 && (m_ConnectionState == 1 || m_ConnectionState == 3))
        return;
    const bool connected = m_mode == 0 ? m_IsConnected != 0 : IsConnected();
    auto* button = GetDlgItem<QPushButton>(kConnect);
    button->setText(QString::fromStdString(SetupPageText(connected ? "lgButton_Disconnect" : "lgButton_Connect")));
    button->setEnabled(true);
}

void CKORConnectionDialog::UpdateConnectionState()
{
    m_ConnectionState = m_comm->GetConnectionState();
    auto* state = GetDlgItem<CUTF8Static>(kState);
    // A state above 8 has no look and leaves the previous text and colours in place.
    if (const SConnectionStateLook* look = GetConnectionStateLook(m_ConnectionState)) {
        state->setText(QString::fromStdString(SetupPageText(look->key)));
        SetColors(state, look->background, look->text);
    }
    update();
    DebugPrint("CKORConnectionDialog::UpdateConnectionState() --> m_IsConnected = %s, m_ConnectionState = %d\r\n",
               YesNo(m_IsConnected != 0), static_cast<int>(m_ConnectionState));
    // Sent each time this runs in state 5, which includes opening the pane on a connection that
    // already stands.
    if (m_ConnectionState == 5)
        m_comm->RequestTrackData();
    // These states end an attempt or a connection, so the fields locked by SendConnect open again.
    // State 7 is left out: the inputs stay as they are while the link is being restored.
    if (m_ConnectionState == 2 || m_ConnectionState == 4 || m_ConnectionState == 6 || m_ConnectionState == 8)
        EnableInputs(true);
}

void CKORConnectionDialog::UpdateKORSettings()
{
    const SDMConnectionSettings& settings = m_comm->GetConnectionSettings();
    m_IsConnected = settings.m_connected;
    auto* check = GetDlgItem<QCheckBox>(kAllowChanges);
    if (m_mode == 1) {
        GetDlgItem<CUTF8Static>(kServerLabel)
            ->setText(QString::fromStdString(SetupPageText("lgobsLabel_N6_Link_Server")));
        // Clearing the hidden box matters, since its value is still read: OnConnectButton would
        // ask about it, SendConnect would pass 1 and OnServerRole could start the warning.
        check->setChecked(false);
        check->hide();
    } else {
        GetDlgItem<CUTF8Static>(kServerLabel)->setText(QString::fromStdString(SetupPageText("lgobsLabel_N6_Server")));
        check->setChecked(settings.m_connectValue != 0);
        check->show();
        check->setEnabled(m_IsConnected == 0);
    }
    // While not connected, only the first call fills the fields. Later notifications would
    // otherwise overwrite what the user is typing.
    if (m_IsConnected != 0 || m_firstFill) {
        GetDlgItem<CUTF8ComboBox>(kServer)->SetWindowTextUTF8(settings.m_name.c_str());
        GetDlgItem<CUTF8Edit>(kUserName)->SetWindowTextUTF8(settings.m_userName.c_str());
        // The server never hands the password out: the field stays empty, meaning the stored one.
        GetDlgItem<CUTF8Edit>(kPassword)->clear();
        m_firstFill = false;
    }
    for (int id : {kServer, kUserName, kPassword})
        GetDlgItem<QWidget>(id)->setEnabled(m_IsConnected == 0);
    DebugPrint("CKORConnectionDialog::UpdateKORSettings() --> m_IsConnected = %s, m_ConnectionState = %d\r\n",
               YesNo(m_IsConnected != 0), static_cast<int>(m_ConnectionState));
}

// With reset the list is rebuilt; without it names are only added, and those already listed stay
// where they are.
void CKORConnectionDialog::RefreshServerList(bool reset)
{
    auto* server = GetDlgItem<CUTF8ComboBox>(kServer);
    // Clearing the box or inserting into it can change the edit text, so the typed text is saved
    // here and put back at the end.
    const QString typed = server->currentText();
    if (reset)
        server->clear();
    CObjectMap<uint64_t, CKORAppliance>& appliances = m_comm->GetAppliances();
    for (CKORAppliance* a = appliances.GetFirst(); a != nullptr; a = appliances.GetNext()) {
        const QString name = QString::fromStdString(a->m_name);
        // Duplicates are judged with case, the sort order without: "Gate" and "gate" are both
        // listed. When two appliances share one exact name, the first one met supplies the id.
        if (server->findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive) >= 0)
            continue;
        // A sorted list.
        int at = 0;
        // Finds the first item not below the new name. With "Alpha" and "Gate" listed, "beta"
        // passes "Alpha", stops at "Gate" and goes in at 1.
        while (at < server->count() && QString::compare(server->itemText(at), name, Qt::CaseInsensitive) < 0)
            ++at;
        // OnConnectButton uses the id stored here to find the appliance again.
        server->insertItem(at, name, QVariant::fromValue<qulonglong>(a->m_id));
    }
    server->setEditText(typed);
}

void CKORConnectionDialog::OnApplianceRemoved(CKORAppliance* appliance)
{
    auto* server = GetDlgItem<CUTF8ComboBox>(kServer);
    const QString typed = server->currentText();
    const int at =
        server->findText(QString::fromStdString(appliance->m_name), Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (at >= 0)
        server->removeItem(at);
    // The name stays in the field after its item is gone; connecting to it then goes through the
    // host lookup.
    server->setEditText(typed);
}

void CKORConnectionDialog::OnConnectionState(uint32_t)
{
    // The argument is not used; the state is read from the client again. It has to be stored
    // before the button is worked out from it.
    UpdateConnectionState();
    UpdateConnectButton();
}

void CKORConnectionDialog::OnConnectionSettings(const std::string&, const std::string&, const std::string&,
                                                const std::string&, uint32_t, uint32_t, uint32_t)
{
    UpdateKORSettings();
    UpdateConnectButton();
}

void CKORConnectionDialog::EnableInputs(bool enabled)
{
    for (int id : {kServer, kUserName, kPassword, kAllowChanges})
        GetDlgItem<QWidget>(id)->setEnabled(enabled);
}

void CKORConnectionDialog::OnConnectButton()
{
    DebugPrint("\tCKORConnectionDialog::OnConnectButton() --> Disconnect = %s\r\n", YesNo(IsConnected()));
    if (IsConnected()) {
        // No is the default button, so a stray Enter does not cut the connection.
        if (platform::ShowMessageBox(this, SetupPageText("lgMsgGeneral_Disconnect_From_KOR"),
                                     SetupPageText("lgTitle_Confirm_Disconnect"),
                                     MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
            return;
        // In mode 1 the button stays disabled until a notification leads to UpdateConnectButton,
        // which prevents a second request.
        if (m_mode == 1)
            GetDlgItem<QWidget>(kConnect)->setEnabled(false);
        m_comm->DisconnectAppliance();
        return;
    }
    // A lookup is still running. The button alone does not rule out a second click, because a
    // notification may enable it again through UpdateConnectButton.
    if (m_lookup != nullptr)
        return;
    auto* check = GetDlgItem<QCheckBox>(kAllowChanges);
    // Answering No only clears the box; the connect goes on without the permission.
    if (check->isChecked() && platform::ShowMessageBox(this, SetupPageText("lgobsLabel_SureAllowN6ServerChanges"),
                                                       SetupPageText("lgHeader_Ravelo_Timing_Console"),
                                                       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        check->setChecked(false);
    auto* serverBox = GetDlgItem<CUTF8ComboBox>(kServer);
    std::string server;
    serverBox->GetWindowTextUTF8(server);
    // An empty user name stops the connect; an empty password connects with the server's stored one.
    if (GetDlgItem<CUTF8Edit>(kUserName)->text().isEmpty()) {
        GetDlgItem<QWidget>(kUserName)->setFocus();
        return;
    }
    const int listed =
        serverBox->findText(QString::fromStdString(server), Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (listed >= 0) {
        // A listed name needs no lookup, as the appliance carries its address. If the id is no
        // longer in the map, the name is resolved like a typed one.
        const CKORAppliance* a = m_comm->GetAppliances().Lookup(serverBox->itemData(listed).toULongLong());
        if (a != nullptr) {
            SendConnect(server, a->m_value, a->m_state);
            return;
        }
    }
    if (server.empty()) {
        server = "localhost";
        serverBox->SetWindowTextUTF8(server.c_str());
    }
    // The name lookup may take long: it runs off the GUI thread while the inputs wait.
    EnableInputs(false);
    GetDlgItem<QWidget>(kConnect)->setEnabled(false);
    // Kept for SendConnect, which runs after this method has returned if the lookup takes longer.
    m_lookupHost = server;
    m_lookup = std::make_unique<platform::CHostLookup>(server);
    m_lookupTimer.start();
    // Handles a lookup that is already done without waiting 20 ms for the first tick.
    OnLookupTick();
}

void CKORConnectionDialog::OnLookupTick()
{
    if (m_lookup == nullptr || !m_lookup->IsDone())
        return;
    m_lookupTimer.stop();
    // The address is copied out before the reset destroys the lookup. With m_lookup null again,
    // IsResolving turns false and a new click is accepted.
    const std::optional<uint32_t> address = m_lookup->GetAddress();
    m_lookup.reset();
    if (!address) {
        // Only the text changes: m_ConnectionState and the colours stay as the client last
        // reported them.
        GetDlgItem<CUTF8Static>(kState)->setText(
            QString::fromStdString(SetupPageText("lgLabel_Could_Not_Connect_N6_Server")));
        EnableInputs(true);
        GetDlgItem<QWidget>(kConnect)->setEnabled(true);
        return;
    }
    // A resolved host has no appliance entry whose m_state could be passed, so 255 goes in its
    // place.
    SendConnect(m_lookupHost, *address, 255);
}

// Locks the pane for the attempt. UpdateConnectionState opens the inputs again when the client
// reports one of the states that end it.
void CKORConnectionDialog::SendConnect(const std::string& server, uint32_t address, uint8_t applianceByte)
{
    EnableInputs(false);
    GetDlgItem<QWidget>(kConnect)->setEnabled(false);
    // Each new connection may give the slave warning once more.
    m_slaveWarned = false;
    char dotted[32];
    FormatIpAddress(dotted, sizeof dotted, address);
    std::string user;
    std::string password;
    GetDlgItem<CUTF8Edit>(kUserName)->GetWindowTextUTF8(user);
    GetDlgItem<CUTF8Edit>(kPassword)->GetWindowTextUTF8(password);
    m_comm->ConnectAppliance(server, dotted, user, password, applianceByte,
                             GetDlgItem<QCheckBox>(kAllowChanges)->isChecked() ? 1 : 0);
}

void CKORConnectionDialog::OnModeChanged()
{
    auto* mode = GetDlgItem<CUTF8ComboBox>(kMode);
    const int chosen = mode->GetCurSel();
    if (chosen < 0 || chosen == m_mode)
        return;
    if (platform::ShowMessageBox(this, SetupPageText("lgobsMsgGeneral_Restart_Program_to_Apply_Changes"),
                                 SetupPageText("lgTitle_Confirm_Restart_Program"),
                                 MB_YESNO | MB_ICONWARNING) != IDYES) {
        // m_mode still holds the running mode, so the box returns to it.
        mode->SetCurSel(m_mode);
        return;
    }
    m_mode = chosen;
    // The value is the reverse of the mode number: mode 0 sends 1, mode 1 sends 0. The setting is
    // sent ahead of the two shutdown requests, since it takes effect at the next start.
    SendKernelCommand(MODIFY_KOR_CONNECTION, m_mode == 0 ? 1 : 0);
    SendKernelCommand(REQUEST_SERVER_SHUTDOWN, 1);
    SendKernelCommand(REQUEST_SHUTDOWN, 1);
}

void CKORConnectionDialog::SendKernelCommand(uint16_t type, uint32_t value)
{
    auto* command = new CMessage(type, 0, 0, 0);
    command->Write(value);
    m_kernelSender->SendMessage(command);
}

// The first role reported while connected settles the matter, whatever it is: after role 1, a
// later role 2 starts no timer until SendConnect clears m_slaveWarned.
void CKORConnectionDialog::OnServerRole(uint32_t role)
{
    if (m_comm->GetConnectionSettings().m_connected == 0 || m_slaveWarned)
        return;
    if (role == 2 && GetDlgItem<QCheckBox>(kAllowChanges)->isChecked())
        m_slaveTimer.start();
    m_slaveWarned = true;
}

void CKORConnectionDialog::resizeEvent(QResizeEvent* event)
{
    CZTLDialog::resizeEvent(event);
    const QSize size = event->size();
    // The left offset is repeated on the right: at x = 2 and a width of 400 the frame becomes 396
    // wide. The null checks cover a resize that arrives while the controls do not exist.
    if (auto* frame = GetDlgItem<QWidget>(kFrame))
        frame->setGeometry(frame->x(), frame->y(), size.width() - 2 * frame->x(), size.height() - 3);
    if (auto* background = GetDlgItem<QWidget>(kBackground))
        background->setGeometry(background->x(), background->y(), size.width() - 2 * background->x(),
                                size.height() - 4);
    update();
}

CKORConnectionDialog* CreateKORConnectionPane(QWidget* host, CBaseModule* kernelSender, CDMComm* comm)
{
    auto* pane = new CKORConnectionDialog(kernelSender, comm, host);
    pane->Create();
    pane->show();
    return pane;
}

}  // namespace ravelo
