// Who a linked peer is and what CKernelThread lets it do. A message that came
// in on a link carries the link's peer as its source (the link stamps it) and
// the link's reference; its standing is decided from that link alone: a peer
// on this computer (a link from one of this computer's addresses whose hello
// names this computer), a peer that proved the remote password, or any other.

#include <algorithm>
#include <string>

#include "framework/kernel/KernelHooks.h"
#include "framework/kernel/KernelMessages.h"
#include "framework/kernel/KernelThread.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/Package.h"
#include "framework/kernel/SocketPair.h"
#include "framework/kernel/TextConversion.h"
#include "framework/kernel/ThreadCheck.h"
#include "framework/kernel/TimerThread.h"

namespace ravelo {

namespace {

// What a kernel sends to the modules of another kernel: the events of the
// timers and the presses of the hot keys they registered there, and the log
// history the log server answers. Everything else a kernel tells modules
// (their start and stop, shutdown questions, links, topology) it tells its
// own only.
bool IsKernelMessageForRemoteModules(uint16_t type)
{
    return type == TIMER_EVENT || type == KEY_PRESSED || type == GET_LOG_HISTORY;
}

std::string TypeText(uint16_t type)
{
    const std::string name = CMessage::GetTypeName(type);
    return name == "----" ? "message " + std::to_string(type) : name;
}

}  // namespace

CSocketPair* CKernelThread::ArrivalLink(const CMessage& msg) const
{
    if (!msg.CameOverLink())
        return nullptr;
    CSocketPair* link = FindLink(msg.GetSourceComputer(), msg.GetSourceKernel());
    return link != nullptr && link->GetReference() == msg.GetArrivalLink() ? link : nullptr;
}

bool CKernelThread::FromThisComputer(const CMessage& msg) const
{
    if (!msg.CameOverLink())
        return true;
    const CSocketPair* link = ArrivalLink(msg);
    return link != nullptr && link->IsLocalPeer();
}

bool CKernelThread::HasRemotePassword() const
{
    std::string root;
    m_parameters.GetString("root", root);
    return !root.empty();
}

bool CKernelThread::AdmitFromLink(const CMessage& msg)
{
    RAVELO_CHECK_THREAD(m_handlingThread);
    bool admitted = true;
    if (msg.GetDestModule() != 0)
        admitted = msg.GetSourceModule() != 0 || IsKernelMessageForRemoteModules(msg.GetType());
    else if (msg.GetDestKernel() != 0 && msg.GetDestKernel() != m_ownKernelId)
        // Kernels speak to each other over their own link, never through a
        // third, which would pass the message on in its own name.
        admitted = false;
    else
        admitted = MayCommand(msg);
    if (!admitted)
        LogRefusal(msg);
    return admitted;
}

bool CKernelThread::MayCommand(const CMessage& msg) const
{
    const CSocketPair* link = ArrivalLink(msg);
    const bool local = link != nullptr && link->IsLocalPeer();
    const bool proven = link != nullptr && link->IsProven();
    switch (msg.GetType()) {
    case ALL_MODULES:
    case TIMER_MESSAGES:
    case GET_LOG_HISTORY:
    case ADD_LOG:
    case ADD_LOG_ERROR:
    case ADD_LOG_REMOTE:
    case MODULE_MODIFY_REMOTE:
    case MODULE_CONFIGURATION:
    case LINK_CHALLENGE:
    case LINK_PROOF:
    case LINK_VERDICT:
        return true;
    // The log items of a log server, and nothing else, are relayed.
    case BROADCAST_LOCAL_MESSAGE:
        return (msg.GetContext() & 0xFFFF) == ADD_LOG;
    case BROADCAST_REMOTE_MESSAGE:
        return (msg.GetContext() & 0xFFFF) == ADD_LOG_REMOTE;
    // Only a console watches keys: within the link's budget, only its own (HotKeyCommand).
    case REGISTER_HOT_KEY:
        return ProgramType() == CPackage::kProgramConsole;
    // A console whose server runs on its computer shuts it down.
    case REQUEST_SHUTDOWN:
        return local || proven;
    case MODIFY_PASSWORD:
        return local;
    // Consoles send these to every kernel they are linked with.
    case MODIFY_LANGUAGE:
    case MODIFY_KOR_CONNECTION:
        return link != nullptr && link->GetPeerProductId() == (g_pPackage ? g_pPackage->GetProductId() : 0) &&
               link->GetPeerProgramType() == CPackage::kProgramConsole && (local || proven || !HasRemotePassword());
    default:
        return false;
    }
}

void CKernelThread::LogRefusal(const CMessage& msg)
{
    std::string peer = "this program";
    if (msg.CameOverLink()) {
        char address[32];
        const CSocketPair* link = ArrivalLink(msg);
        peer = link != nullptr ? link->GetPeerName() + " (" +
                                     FormatIpAddress(address, sizeof address, link->GetPeerIpAddress()) + ")"
                               : std::string("a link that has closed");
    }
    const std::string text =
        "Refused " + TypeText(msg.GetType()) + " for module " + std::to_string(msg.GetDestModule()) + " from " + peer;
    WriteKernelLog("commandrefused", text.c_str(), 50);
}

bool CKernelThread::AdmitLinkTimer(CMessage& msg)
{
    RAVELO_CHECK_THREAD(m_handlingThread);
    const CSocketPair* link = ArrivalLink(msg);
    // A registration that arrives after its link closed would outlive it.
    if (link == nullptr || link->IsClosing())
        return false;
    int64_t key = 0;
    int32_t period = 0;
    msg.Read(key).Read(period);
    const bool complete = !msg.IsReadFailed();
    msg.Rewind();
    if (!complete)
        return true;  // the timer service takes nothing from it
    SLinkTimers& timers = m_linkTimers[link->GetReference()];
    const std::pair<uint16_t, int64_t> registration(msg.GetSourceModule(), key);
    if (period <= 0) {
        timers.keys.erase(registration);
        return true;
    }
    if (timers.keys.count(registration) != 0 || timers.keys.size() < kMaxLinkTimers) {
        timers.keys.insert(registration);
        return true;
    }
    if (!timers.refusalLogged) {
        timers.refusalLogged = true;
        LogRefusal(msg);
    }
    return false;
}

void CKernelThread::HotKeyCommand(CMessage& msg)
{
    RAVELO_CHECK_THREAD(m_handlingThread);
    if (m_keyboardHook == nullptr)
        return;
    const CSocketPair* link = msg.CameOverLink() ? ArrivalLink(msg) : nullptr;
    // A registration that arrives after its link closed would outlive it.
    if (msg.CameOverLink() && (link == nullptr || link->IsClosing()))
        return;
    using EAnswer = CKernelHooks::EAnswer;
    const EAnswer answer = m_keyboardHook->HandleHotKeyMessage(msg, link != nullptr);
    if (answer != EAnswer::kOverBudget && answer != EAnswer::kNotOwn)
        return;
    const uint32_t reference = link != nullptr ? link->GetReference() : 0;
    if (m_hotKeyRefusalsLogged.insert(reference).second)
        LogRefusal(msg);
}

void CKernelThread::ForgetLink(const CSocketPair& link)
{
    // What it holds goes out before it closes, and the link leaves the wake list before it goes.
    const auto waking = std::find(m_linksToWake.begin(), m_linksToWake.end(), &link);
    if (waking != m_linksToWake.end()) {
        (*waking)->WakeHeld();
        m_linksToWake.erase(waking);
    }
    m_hotKeyRefusalsLogged.erase(link.GetReference());
    // The peer's hot keys end with its link, as its timers do.
    if (m_keyboardHook != nullptr)
        m_keyboardHook->RemoveClientsOf(link.GetPeerKernelId(), link.GetPeerComputerId());
    const auto timers = m_linkTimers.find(link.GetReference());
    if (timers == m_linkTimers.end())
        return;
    const bool held = !timers->second.keys.empty();
    m_linkTimers.erase(timers);
    if (held && m_timerService != nullptr)
        m_timerService->RemoveClientsOf(link.GetPeerKernelId(), link.GetPeerComputerId());
}

}  // namespace ravelo
