/*
 * Keeps a table of the key codes that modules have claimed and turns presses of those keys into
 * KEY_PRESSED messages. Claims come in through HandleHotKeyMessage, presses through the static
 * HookProcedure, which hands them to the installed object's OnKeyEvent. A press is only pushed to
 * the kernel's queue, addressed to the claimant, so no module code runs inside the hook. Both
 * paths meet in m_clients, under m_lock.
 */
#include "framework/kernel/KernelHooks.h"

#include <iterator>

#include "framework/kernel/KernelMessages.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/TimeTexts.h"
#include "framework/kernel/ZTLMessageQueue.h"

namespace ravelo {

namespace {

bool IsCtrlF4(const SKeyEvent& event) { return event.ctrl && event.virtualKey == CKernelHooks::kVirtualKeyF4; }

}  // namespace

CKernelHooks::CKernelHooks(CZTLMessageQueue* kernel) : m_kernel(kernel) {}

CKernelHooks::~CKernelHooks() { Remove(); }

std::atomic<CKernelHooks*>& CKernelHooks::Installed()
{
    static std::atomic<CKernelHooks*> installed{nullptr};
    return installed;
}

void CKernelHooks::Install() { Installed().store(this); }

void CKernelHooks::Remove()
{
    // The exchange overwrites its first argument when it fails, so it needs a local copy of this.
    // If another object has been installed since, that one stays.
    CKernelHooks* self = this;
    Installed().compare_exchange_strong(self, nullptr);
}

uint32_t CKernelHooks::KeyCode(const SKeyEvent& event)
{
    // The mask keeps the key clear of the modifier bits. Ctrl+F4 gives 0x73 | 0x10000 = 0x10073.
    return (event.virtualKey & 0xFFFF) | (event.ctrl ? kHotKeyCtrl : 0) | (event.alt ? kHotKeyAlt : 0);
}

CKernelHooks::EAnswer CKernelHooks::HandleHotKeyMessage(CMessage& msg, bool linkBudget)
{
    uint32_t enable = 0;
    uint32_t key = 0;
    msg.Rewind();
    msg.Read(enable).Read(key);
    if (msg.IsReadFailed())
        return EAnswer::kUnreadable;
    const CKeyClient sender{msg.GetSourceModule(), msg.GetSourceKernel(), msg.GetSourceComputer()};
    std::lock_guard<std::mutex> hold(m_lock);
    const auto found = m_clients.find(key);
    if (enable == 0) {
        if (found == m_clients.end())
            return EAnswer::kUnregistered;
        // Any module could otherwise take another's key away.
        if (!(found->second == sender))
            return EAnswer::kNotOwn;
        m_clients.erase(found);
        return EAnswer::kUnregistered;
    }
    // Comes before the budget check, so a program that already holds 64 codes can still register
    // one of its own again.
    if (found != m_clients.end())
        return found->second == sender ? EAnswer::kRegistered : EAnswer::kTakenByAnother;
    if (linkBudget) {
        size_t held = 0;
        for (const auto& [code, client] : m_clients)
            held += client.kernelId == sender.kernelId && client.computerId == sender.computerId ? 1 : 0;
        // A peer that held every code would read all of the operator's presses.
        if (held >= kMaxLinkHotKeys)
            return EAnswer::kOverBudget;
    }
    m_clients.emplace(key, sender);
    return EAnswer::kRegistered;
}

void CKernelHooks::RemoveClientsOf(uint32_t kernelId, int64_t computerId)
{
    std::lock_guard<std::mutex> hold(m_lock);
    for (auto it = m_clients.begin(); it != m_clients.end();)
        it = it->second.kernelId == kernelId && it->second.computerId == computerId ? m_clients.erase(it)
                                                                                    : std::next(it);
}

size_t CKernelHooks::GetClientCount() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_clients.size();
}

std::optional<CKeyClient> CKernelHooks::FindClient(uint32_t key) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    const auto found = m_clients.find(key);
    return found != m_clients.end() ? std::optional<CKeyClient>(found->second) : std::nullopt;
}

bool CKernelHooks::OnKeyEvent(const SKeyEvent& event)
{
    if (!event.down)
        return false;
    const uint32_t code = KeyCode(event);
    // FindClient returns a copy, so the lock is free again before the message is pushed.
    if (const std::optional<CKeyClient> client = FindClient(code)) {
        const int64_t now = GetCurrentTimeMicros();
        // The time moves only when a message is sent. A key held from 0 and repeated at 60000 and
        // 100000 is sent at 0 and 100000. Another registered key in between resets the wait.
        if (!m_sentAny || code != m_lastSentKey || now - m_lastSentTime >= kRepeatMicros) {
            auto* press = new CMessage(KEY_PRESSED, client->moduleId, client->kernelId, client->computerId);
            press->SetSource(0, 0, 0);
            press->Write(now).Write(code);
            m_kernel->Push(press);
            m_sentAny = true;
            m_lastSentTime = now;
            m_lastSentKey = code;
        }
    }
    return IsCtrlF4(event);
}

bool CKernelHooks::HookProcedure(const SKeyEvent& event)
{
    CKernelHooks* hooks = Installed().load();
    return hooks != nullptr && hooks->OnKeyEvent(event);
}

}  // namespace ravelo
