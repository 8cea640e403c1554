#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>

namespace ravelo {

class CMessage;
class CZTLMessageQueue;

// A hot key's code: the virtual-key code in bits 0-15, plus these bits while Ctrl or Alt is
// held. Shift is no part of the code.
inline constexpr uint32_t kHotKeyCtrl = 0x10000;
inline constexpr uint32_t kHotKeyAlt = 0x20000;

// One keyboard event as the console's key source sees it.
struct SKeyEvent {
    uint32_t virtualKey = 0;
    bool down = true;  // a press, auto-repeat included; false: a release
    bool ctrl = false;
    bool alt = false;
};

// The module a hot key belongs to.
struct CKeyClient {
    uint16_t moduleId = 0;
    uint32_t kernelId = 0;
    int64_t computerId = 0;

    bool operator==(const CKeyClient&) const = default;
};

// The console's hot keys: modules register key codes (REGISTER_HOT_KEY), and each press of a
// registered code in a window of this console goes to its module as KEY_PRESSED with the time
// of the press. The first registrant of a code keeps it; a module unregisters only its own; a
// linked program holds at most kMaxLinkHotKeys, which go with its link. A held key reaches its
// module at most every 100 ms. Ctrl+F4 never reaches the console's windows.
//
// Threads: HandleHotKeyMessage, Install and Remove run on the kernel thread; the hook
// procedure (OnKeyEvent) on the console's window thread, which is also the thread that destroys
// the kernel; RemoveClientsOf on any thread. m_lock guards the key clients; the last key sent
// and its time belong to the hook procedure alone.
class CKernelHooks {
public:
    static constexpr size_t kMaxLinkHotKeys = 64;
    static constexpr int64_t kRepeatMicros = 100000;
    static constexpr uint32_t kVirtualKeyF4 = 0x73;

    enum class EAnswer { kRegistered, kTakenByAnother, kUnregistered, kNotOwn, kOverBudget, kUnreadable };

    // kernel: the kernel thread's queue, where key presses go for routing; not owned.
    explicit CKernelHooks(CZTLMessageQueue* kernel);
    virtual ~CKernelHooks();
    CKernelHooks(const CKernelHooks&) = delete;
    CKernelHooks& operator=(const CKernelHooks&) = delete;

    // Makes this the process's hook: the key source's events reach OnKeyEvent from now on.
    virtual void Install();
    // Ends the hook when this one is installed.
    virtual void Remove();

    // A REGISTER_HOT_KEY (u32 enable, u32 key code) from the message's source. linkBudget:
    // whether the sender is a linked program, which holds at most kMaxLinkHotKeys codes.
    EAnswer HandleHotKeyMessage(CMessage& msg, bool linkBudget);
    // Every code that program (kernel id, computer id) holds goes.
    void RemoveClientsOf(uint32_t kernelId, int64_t computerId);
    size_t GetClientCount() const;
    std::optional<CKeyClient> FindClient(uint32_t key) const;

    // The hook procedure: a press of a registered code posts KEY_PRESSED (not within 100 ms of
    // the same code); true when the event is swallowed (Ctrl+F4).
    bool OnKeyEvent(const SKeyEvent& event);
    // The installed hook's procedure; without one every event passes.
    static bool HookProcedure(const SKeyEvent& event);
    static uint32_t KeyCode(const SKeyEvent& event);

private:
    static std::atomic<CKernelHooks*>& Installed();

    CZTLMessageQueue* m_kernel;
    mutable std::mutex m_lock;  // guards m_clients
    std::map<uint32_t, CKeyClient> m_clients;
    // The hook procedure's own.
    int64_t m_lastSentTime = 0;
    uint32_t m_lastSentKey = 0;
    bool m_sentAny = false;
};

}  // namespace ravelo
