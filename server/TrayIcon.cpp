/*
 * Turns kernel link events, menu commands and clock ticks into balloons, boxes and one yes/no
 * question, all handed to an INoticeSink. Link events only show a balloon or set a deadline; the
 * deadline and the time zone are examined in OnTick, so both depend on the main loop calling it
 * regularly. The delayed close and the menu's exit meet in AskCloseServer, whose answer may ask
 * the kernel for the forced shutdown. m_questionOpen ties the question, its answer and
 * CloseQuestion together and has to change before control passes to the sink or the kernel.
 */
#include "server/TrayIcon.h"

#include <cstdio>
#include <utility>

#include "framework/kernel/KernelThread.h"
#include "platform/MessageBox.h"
#include "platform/ProgramStart.h"
#include "platform/SteadyClock.h"
#include "platform/SystemClock.h"
#include "server/DataManagerTexts.h"

namespace ravelo {

namespace {

uint64_t SteadyMilliseconds() { return static_cast<uint64_t>(platform::SteadyMicroseconds() / 1000); }

int64_t ZoneBiasSeconds() { return platform::LocalZoneBiasMicroseconds() / 1000000; }

}  // namespace

CTrayIcon::CTrayIcon(ITrayKernel& kernel, INoticeSink& notices, SIdentity identity, Clock clock, ZoneBias bias)
    : m_kernel(kernel),
      m_notices(notices),
      m_identity(std::move(identity)),
      m_clock(clock ? std::move(clock) : Clock(&SteadyMilliseconds)),
      m_bias(bias ? std::move(bias) : ZoneBias(&ZoneBiasSeconds))
{
    // The starting bias is the reference for OnTimeChange, so only a later change gives a notice;
    // the first check falls due kZoneCheckMs after construction.
    m_biasSeconds = m_bias();
    m_lastZoneCheck = m_clock();
}

// The answer callback holds this, so an open question is withdrawn before the object goes. The
// sink must therefore outlive the tray.
CTrayIcon::~CTrayIcon() { CloseQuestion(); }

std::string CTrayIcon::Text(const char* key) const { return FormatDataManagerText(key, m_identity.displayName); }

void CTrayIcon::ShowStartBalloon(bool show)
{
    if (!show)
        return;
    ShowBalloon(FormatDataManagerText("lgLabel_Server_Version_Has_Started", m_identity.displayName,
                                      m_identity.versionText, m_identity.hostName));
}

void CTrayIcon::ShowBalloon(const std::string& text) { m_notices.ShowBalloon(m_identity.displayName, text); }

void CTrayIcon::OnKernelConnected(uint8_t productId, int64_t computerId, const std::string& kernelName)
{
    // Programs of this computer come and go with the operator's own work: no notice.
    if (productId != m_identity.productId || computerId == m_identity.computerId)
        return;
    // Kept because OnKernelDisconnected receives only the computer's id; a later link from the
    // same computer overwrites the name.
    m_kernelNames[computerId] = kernelName;
    ShowBalloon(FormatDataManagerText("lgLabel_Connected_to_Kernel", kernelName, m_identity.displayName));
}

void CTrayIcon::OnKernelDisconnected(uint8_t productId, int64_t computerId)
{
    // Tested before the product id, so the closing of any link from this computer can start the
    // wait. With the last one closing at 10000 ms the question is due at 13000; another such
    // closing at 11000 moves it to 14000.
    if (computerId == m_identity.computerId) {
        // The count no longer holds the link that closed; a new departure restarts the wait.
        if (m_kernel.GetLocalLinkCount() < 1)
            m_closeAt = m_clock() + kCloseDelayMs;
        return;
    }
    if (productId != m_identity.productId)
        return;
    // A computer with no stored name gets an empty entry here, and the notice then shows an empty
    // name.
    ShowBalloon(
        FormatDataManagerText("lgLabel_Disconnected_From_Kernel", m_kernelNames[computerId], m_identity.displayName));
}

void CTrayIcon::AskCloseServer()
{
    const int remote = m_kernel.GetRemoteLinkCount();
    const std::string text = remote > 0 ? FormatDataManagerText("lgMsgGeneral_Close_Server_Program_Remote_Connections",
                                                                remote, m_identity.displayName)
                                        : Text("lgMsgGeneral_Close_Server_Program");
    if (m_questionOpen)
        return;
    // Set before the call, because the default AskQuestion runs the callback before it returns;
    // set afterwards, the flag would stay true and block every later question.
    m_questionOpen = true;
    const std::string caption = GetTooltip();
    // A question that blocked here would hold the main loop, and with it a SIGTERM.
    m_notices.AskQuestion(text, caption, MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION, [this](int answer) {
        // Cleared before the shutdown request, which leads through CServer::RequestStop back into
        // CloseQuestion; that call then finds nothing open and leaves the sink alone.
        m_questionOpen = false;
        if (answer != IDNO)
            m_kernel.RequestForcedShutdown();
    });
}

void CTrayIcon::CloseQuestion()
{
    if (!m_questionOpen)
        return;
    // A question closed this way brings no answer, so the callback will not clear the flag.
    m_questionOpen = false;
    m_notices.CloseQuestion();
}

CTrayIcon::SMenu CTrayIcon::GetMenu() const
{
    SMenu menu;
    menu.startConsoleEnabled = m_kernel.GetLocalLinkCount() < 1;
    menu.startConsoleDefault = menu.startConsoleEnabled;
    return menu;
}

void CTrayIcon::OnMenuCommand(uint32_t command)
{
    if (command == kCommandStartConsole)
        StartConsole(std::string());
    else if (command == kCommandExit)
        AskCloseServer();
}

std::string CTrayIcon::GetMenuText(uint32_t command) const
{
    return Text(command == kCommandStartConsole ? "lgMenu_Start_Console" : "lgMenu_Exit_Server");
}

std::string CTrayIcon::GetTooltip() const
{
    return FormatDataManagerText("lgHint_Name_Version_Server", m_identity.displayName, m_identity.versionText);
}

std::string CTrayIcon::GetStandbyText() const { return Text("lgMsgGeral_Standby_Program_Message"); }

std::string CTrayIcon::GetConsolePath() const { return m_identity.programFolder + m_identity.shortName + "Console"; }

bool CTrayIcon::StartConsole(const std::string& parameters)
{
    return static_cast<bool>(platform::StartDetachedProgram(GetConsolePath(), parameters, m_identity.programFolder));
}

void CTrayIcon::OnTick()
{
    const uint64_t now = m_clock();
    if (m_closeAt && now >= *m_closeAt) {
        // Cleared first, so one deadline asks once, whatever the answer.
        m_closeAt.reset();
        AskCloseServer();
    }
    // Counted from the last check made, without catching up: after a check at 5000 ms, a pass at
    // 6040 checks again and the next is due at 7040.
    if (now - m_lastZoneCheck >= kZoneCheckMs) {
        m_lastZoneCheck = now;
        OnTimeChange();
    }
}

void CTrayIcon::OnTimeChange()
{
    const int64_t bias = m_bias();
    if (bias == m_biasSeconds)
        return;
    // Stored before the box is shown, so each change is reported once; a return to the earlier
    // bias counts as a new change.
    m_biasSeconds = bias;
    const std::string& name = m_identity.displayName;
    m_notices.ShowBox(FormatDataManagerText("lgMsgGeral_Restart_Program_Timezone", name, name, name),
                      Text("lgTitle_Restart_Program"), MB_OK | MB_ICONWARNING);
}

std::string CTrayIcon::GetKernelName(int64_t computerId) const
{
    // Looked up with find, so that asking for an unknown computer adds no entry; the result is
    // then empty.
    const auto found = m_kernelNames.find(computerId);
    return found != m_kernelNames.end() ? found->second : std::string();
}

// --- Without a desktop ---------------------------------------------------------------

void CLogNotices::ShowBalloon(const std::string& title, const std::string& text)
{
    if (m_kernel != nullptr)
        m_kernel->WriteKernelLog("servernotice", text.c_str(), 100);
    std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
}

int CLogNotices::ShowBox(const std::string& text, const std::string& caption, uint32_t type)
{
    if (m_kernel != nullptr)
        m_kernel->WriteKernelLog("servernotice", text.c_str(), 100);
    // The inherited AskQuestion passes this button straight to its callback, so without a desktop
    // the close question is answered within the call.
    return platform::ShowMessageBox(nullptr, text, caption, type);
}

}  // namespace ravelo
